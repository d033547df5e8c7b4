#pragma once

#include <functional>

/**
    Turns SIGTERM and SIGINT into an ordinary quit request on the message thread, so a
    session logout or Ctrl+C runs the same quit path as the close button (and the
    settings are saved).
*/
namespace SxQuitSignals
{
    /** Installs the handlers; the callback runs on the message thread once per signal
        received. Installing again replaces the callback. */
    void install (std::function<void()> onQuitRequested);

    /** Restores the default handlers and stops the watcher thread. */
    void uninstall();
}
