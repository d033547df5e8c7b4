#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Reading and writing a large photograph takes seconds. While the window shows, the
    work runs on an activity window's worker behind the busy box with the message, so
    the window keeps painting and the user sees what is happening; without a visible
    window (batch mode, tests off screen) it runs right here.

    The work must not touch components or the document: it reads or writes files into
    temporaries that the caller takes over afterwards.
*/
void runFileActivity (const juce::Component& owner, const juce::String& message, const std::function<void()>& work);
