#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/**
    The X display the window needs, checked before the framework touches it (the
    framework ends with a crash when it has none), and the clean end when it goes away
    while the window is up.
*/
namespace SxDisplayCheck
{
    /** Tries to open the display DISPLAY names, waiting at most maxMs for one that does
        not answer. Empty when it opens; otherwise the one-line reason, naming the
        display and what to do instead. */
    juce::String checkDisplay (int maxMs = 4000);

    /** From now on a lost connection to the display runs beforeExit (on the thread
        that noticed, usually the message thread) and ends the process with status 1
        instead of the library's abrupt exit. Call after the window exists. */
    void onDisplayLost (std::function<void()> beforeExit);
}
