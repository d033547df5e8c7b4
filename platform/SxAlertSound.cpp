#include "SxAlertSound.h"
#include "SxX11Library.h"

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
    const auto* x11 = SxX11Library::get();
    Display* display = x11 != nullptr ? x11->openDisplay (nullptr) : nullptr;

    if (display == nullptr)
        return false;

    x11->bell (display, 0);
    x11->flush (display);
    x11->closeDisplay (display);
    return true;
}

int SxAlertSound::getPlayCount() noexcept
{
    return playCount.load();
}
