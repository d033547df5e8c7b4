#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The size the main window gives its content at start-up, from the total width of
    the displays' user areas: w0 = 0.3 of it (truncated); the width is w0 clamped to
    1024..1920, the height 0.65 of w0 (not of the clamped width), truncated, and at
    least 601.
*/
namespace SxWindowSizeRule
{
    constexpr int minimumWidth = 1024, maximumWidth = 1920, minimumHeight = 601;
    constexpr int maximumWindowSize = 15000;
    constexpr int titleBarHeight = 22;

    /** The content size for a total display width. */
    juce::Point<int> contentSize (int totalDisplayWidth);

    /** The total width of the bounding box of every display's user area (0 with no
        display). */
    int totalDisplayWidth();
}
