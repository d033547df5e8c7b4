#pragma once

#include "SxToolCommon.h"
#include "panels/SxPanelHost.h"

namespace sxtool
{
    /** User settings in memory (a file that is never written) for the panels' commands;
        opened links are printed instead of opened. */
    struct ToolPanelHost  : SxPanelHost
    {
        ToolPanelHost()
            : settings (juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("sxtool-panels", ".settings", false),
                        juce::PropertiesFile::Options())
        {
            SxPanelHost::setInstance (this);
        }

        ~ToolPanelHost() override                            { SxPanelHost::setInstance (nullptr); }

        juce::PropertiesFile* getUserSettings() override    { return &settings; }
        void saveUserSettings() override                    { ++saves; }
        void openURL (const juce::String& url) override     { print ("open-url", url); }

        juce::PropertiesFile settings;
        int saves = 0;
    };
}
