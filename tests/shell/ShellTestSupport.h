/*
 * Shared helpers for the shell tests: TemporaryHome redirects HOME into a fresh temporary folder
 * while it exists and then puts the environment back, and answerAlert clicks a named button on the
 * current modal alert by feeding mouse events to that alert's peer.
 */
#pragma once

#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "toolkit/ToolkitTestSupport.h"

#include <cstdlib>

/** Points HOME at a fresh temporary folder (and drops XDG_CONFIG_HOME) while it
    exists, so the settings and preset folders of the code under test land there. */
struct TemporaryHome
{
    /* A variable that is not set is saved as an empty string. */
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

        /* XDG_CONFIG_HOME is put back only when it held a value; otherwise it stays unset. */
        if (savedConfig.isNotEmpty())
            ::setenv ("XDG_CONFIG_HOME", savedConfig.toRawUTF8(), 1);
    }

    /* These paths follow the .config folder under the temp home, which is used because
       XDG_CONFIG_HOME was dropped. */
    juce::File config() const       { return temp.getFolder().getChildFile (".config"); }
    juce::File appFolder() const    { return config().getChildFile ("Ostrelle"); }
    juce::File settingsFile() const { return appFolder().getChildFile ("Ostrelle.plist"); }

    /* Declared before the saved strings, and the folder exists before the constructor body points
       HOME at it. */
    UniqueTempFolder temp { "home" };
    juce::String savedHome, savedConfig;
};

/** Clicks a button of the alert that is modal now, through the alert's own peer. */
inline bool answerAlert (const juce::String& buttonText)
{
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

    /* Returns false when no alert is modal, the alert has no peer, or no direct child button
       carries the text. */
    if (alert == nullptr || alert->getPeer() == nullptr)
        return false;

    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
        {
            /* The button is a direct child, so the centre of its bounds is already in the alert's
               coordinates, which the peer expects. */
            const auto p = button->getBounds().getCentre().toFloat();
            auto& peer = *alert->getPeer();
            auto time = juce::Time::currentTimeMillis() + 20000;
            /* A move, a left-button press and a release at the same point, 10 ms apart, make one
               click. */
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, {}, 1.0f, 0.0f, time);
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                                   juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time + 10);
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, {}, 1.0f, 0.0f, time + 20);
            return true;
        }

    return false;
}
