#pragma once

#include "ToolkitTestSupport.h"
#include "toolkit/base/SxUiImages.h"

/** Registers a plain image of the artwork's pixel size under a name. */
inline void registerTestImage (const juce::String& name, int width, int height,
                               juce::Colour colour = juce::Colour (90, 90, 90))
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics (image).fillAll (colour);
    SxUiImages::registerImage (name, image);
}

/** Sends one key through the window's peer, as the keyboard would. */
inline void pressKey (DesktopWindow& window, int keyCode, juce::juce_wchar character = 0)
{
    window.peer().handleKeyPress (juce::KeyPress (keyCode, juce::ModifierKeys(), character));
}

/** Gives the component the keyboard focus before keys are sent through the peer.
    Other test programs share the virtual display and can hold its input focus for a
    moment, and the framework then refuses the grab: keep asking until it is granted. */
inline bool focusForTyping (juce::Component& component)
{
    return pumpMessagesUntil ([&component]
    {
        if (! component.hasKeyboardFocus (false))
            component.grabKeyboardFocus();

        return component.hasKeyboardFocus (false);
    }, 5000);
}

inline void typeText (DesktopWindow& window, const juce::String& text)
{
    for (auto c : text)
        pressKey (window, (int) c, c);
}
