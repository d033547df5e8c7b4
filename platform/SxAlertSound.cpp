#include "SxAlertSound.h"

#include <X11/Xlib.h>
#include <atomic>

namespace
{
    std::atomic<int> playCount { 0 };
}

bool SxAlertSound::play()
{
    ++playCount;

    // A connection of its own: the framework's display connection is private to it,
    // and a beep is rare enough that opening one each time costs nothing noticeable.
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XBell (display, 0);
    XFlush (display);
    XCloseDisplay (display);
    return true;
}

int SxAlertSound::getPlayCount() noexcept
{
    return playCount.load();
}
