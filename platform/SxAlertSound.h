#pragma once

//==============================================================================
/**
    The system's alert sound: the X bell of the default display.

    The framework's own Linux beep writes a BEL character to standard output, which
    would end up in the developer tool's and the batch mode's output; this rings the
    display's bell through a connection of its own instead, and does nothing when there
    is no display.

    Message thread only.
*/
namespace SxAlertSound
{
    /** Rings the bell once. Returns false when no display could be reached. */
    bool play();

    /** How many times play() was called since the process started (tests count the
        alerts with it, whether a display rang or not). */
    int getPlayCount() noexcept;
}
