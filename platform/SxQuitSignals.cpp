/*
 * Routes SIGTERM and SIGINT through a self-pipe: the handler writes one byte, and a watcher thread
 * reading the pipe posts the quit callback to the message thread, where any work may run.
 * quitRequested marks a quit under way; the handler's exchange sends a second signal to stopNow,
 * which runs the emergency cleanup and calls _exit. uninstall wakes the watcher with the stop
 * byte, joins it and closes the pipe. installStopNow replaces the handlers with ones that stop at
 * once.
 */
#include "SxQuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <mutex>
#include <thread>

namespace
{
    int signalPipe[2] = { -1, -1 };
    std::thread watcher;
    std::mutex callbackLock;
    std::function<void()> quitCallback;

    constexpr char quitByte = 'q', stopByte = 's';

    // Atomic because signal handlers read them, and a handler may run on any thread at any moment.
    std::atomic<void (*)() noexcept> emergencyCleanup { nullptr };
    std::atomic<bool> quitRequested { false };

    void writeLine (const char* text) noexcept
    {
        [[maybe_unused]] auto written = ::write (2, text, std::strlen (text));
    }

    [[noreturn]] void stopNow (int signalNumber) noexcept
    {
        if (auto cleanup = emergencyCleanup.load())
            cleanup();

        // The status is 128 plus the signal: SIGINT (2) gives 130, SIGTERM (15) gives 143.
        writeLine (signalNumber == SIGINT ? "Ostrelle: stopped (interrupted)\n" : "Ostrelle: stopped (terminated)\n");
        ::_exit (128 + signalNumber);
    }

    extern "C" void onStopSignal (int signalNumber)
    {
        stopNow (signalNumber);
    }

    extern "C" void onQuitSignal (int signalNumber)
    {
        // A second signal while the first quit still runs (a long save, a hung
        // dialog, the question about unsaved edits left open) ends the process,
        // cleaning up what it can.
        if (quitRequested.exchange (true))
            stopNow (signalNumber);

        // Only async-signal-safe work here: the watcher thread does the rest.
        const int saved = errno;
        // errno is saved and restored around the write so the interrupted code sees it unchanged.
        [[maybe_unused]] auto written = ::write (signalPipe[1], &quitByte, 1);
        errno = saved;
    }

    void watch()
    {
        for (;;)
        {
            char c = 0;
            const auto n = ::read (signalPipe[0], &c, 1);

            // EINTR retries; end of file, any other error or the stop byte ends the watcher.
            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0 || c == stopByte)
                return;

            // Each quit byte posts one call; the callback is copied under the lock so an install
            // or uninstall replacing it meanwhile does not race the call.
            juce::MessageManager::callAsync ([]
            {
                // The quit runs until it ends the process or is refused (quitRefused).
                std::function<void()> cb;
                {
                    std::lock_guard<std::mutex> l (callbackLock);
                    cb = quitCallback;
                }

                if (cb)
                    cb();
            });
        }
    }
}

namespace SxQuitSignals
{
    void install (std::function<void()> onQuitRequested)
    {
        {
            std::lock_guard<std::mutex> l (callbackLock);
            quitCallback = std::move (onQuitRequested);
        }

        // A second install only replaces the callback, keeping the pipe, thread and handlers. If
        // pipe2 fails nothing is installed and the signals keep their previous handling.
        if (watcher.joinable() || ::pipe2 (signalPipe, O_CLOEXEC) != 0)
            return;

        // The pipe exists before the handlers are installed, so the handler never writes to
        // descriptor -1.
        watcher = std::thread (watch);

        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);
        // SA_RESTART lets most system calls interrupted by the handler resume instead of failing
        // with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction (SIGTERM, &action, nullptr);
        ::sigaction (SIGINT, &action, nullptr);
    }

    void quitRefused()
    {
        // Clearing the flag makes the next signal write a quit byte again rather than stop the
        // process.
        quitRequested = false;
    }

    void uninstall()
    {
        if (! watcher.joinable())
            return;

        ::signal (SIGTERM, SIG_DFL);
        ::signal (SIGINT, SIG_DFL);

        // The handlers were restored first, so no signal writes into the pipe once it is closed.
        [[maybe_unused]] auto written = ::write (signalPipe[1], &stopByte, 1);
        watcher.join();

        ::close (signalPipe[0]);
        ::close (signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;

        std::lock_guard<std::mutex> l (callbackLock);
        quitCallback = nullptr;
    }
}

namespace SxQuitSignals
{
    void installStopNow (void (*cleanup)() noexcept)
    {
        // Set before the handlers, so the first signal already sees the cleanup.
        emergencyCleanup = cleanup;

        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset (&action.sa_mask);
        // No SA_RESTART is needed: stopNow exits and the handler never returns.
        action.sa_flags = 0;
        ::sigaction (SIGTERM, &action, nullptr);
        ::sigaction (SIGINT, &action, nullptr);
    }

    void setEmergencyCleanup (void (*cleanup)() noexcept)
    {
        emergencyCleanup = cleanup;
    }
}
