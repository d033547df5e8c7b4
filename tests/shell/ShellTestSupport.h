#pragma once

#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "toolkit/ToolkitTestSupport.h"

#include <cstdlib>

/** Points HOME at a fresh temporary folder (and drops XDG_CONFIG_HOME) while it
    exists, so the settings and preset folders of the code under test land there. */
struct TemporaryHome
{
    TemporaryHome()
        : savedHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""),
          savedConfig (std::getenv ("XDG_CONFIG_HOME") != nullptr ? std::getenv ("XDG_CONFIG_HOME") : "")
    {
        ::setenv ("HOME", temp.getFolder().getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~TemporaryHome()
    {
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);

        if (savedConfig.isNotEmpty())
            ::setenv ("XDG_CONFIG_HOME", savedConfig.toRawUTF8(), 1);
    }

    juce::File config() const       { return temp.getFolder().getChildFile (".config"); }
    juce::File appFolder() const    { return config().getChildFile ("Ostrelle"); }
    juce::File settingsFile() const { return appFolder().getChildFile ("Ostrelle.plist"); }

    UniqueTempFolder temp { "home" };
    juce::String savedHome, savedConfig;
};
