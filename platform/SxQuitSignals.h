#pragma once

#include <functional>

/**
    Turns SIGTERM and SIGINT into an ordinary quit request on the message thread, so a
    session logout or Ctrl+C runs the same quit path as the close button (and the
    settings are saved).
*/
namespace SxQuitSignals
{
    /** Installs the handlers; the first signal runs the callback on the message thread.
        From then on the quit counts as running: a further signal ends the process at
        once (see setEmergencyCleanup), until quitRefused says the quit was turned down.
        Installing again replaces the callback. */
    void install (std::function<void()> onQuitRequested);

    /** The quit a signal asked for was turned down (the user answered Cancel): the
        next signal asks again instead of ending the process. */
    void quitRefused();

    /** Restores the default handlers and stops the watcher thread. */
    void uninstall();

    /** For a process with no window to ask (the batch mode): SIGTERM and SIGINT stop
        it at once. The handler runs cleanup (which must be async-signal-safe), prints
        one line on stderr and exits with 128 + the signal number. */
    void installStopNow (void (*cleanup)() noexcept);

    /** What a second SIGTERM or SIGINT runs before ending the process at once, when
        the first one's ordinary quit has not finished (async-signal-safe). */
    void setEmergencyCleanup (void (*cleanup)() noexcept);
}
