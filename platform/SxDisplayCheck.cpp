/*
 * Checks the X display by opening it on a detached thread while the caller waits at most maxMs on
 * a condition variable, so a display that never answers cannot hang the caller. The Attempt is
 * held by a shared_ptr on both sides, so a thread still blocked after the wait gave up writes into
 * memory that stays alive. onDisplayLost stores a callback and installs an I/O error handler that
 * prints one line, runs the callback once and exits with status 1.
 */
#include "SxDisplayCheck.h"
#include "SxX11Library.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
    std::function<void()> displayLostCallback;

    int onIoError (Display*)
    {
        // The static flag keeps a re-entered handler, for example one reached from inside the
        // callback, from running the callback a second time.
        static bool ending = false;

        if (! ending)
        {
            ending = true;
            std::fputs ("Ostrelle: the connection to the display was lost; the settings were saved\n", stderr);

            if (displayLostCallback)
                displayLostCallback();
        }

        std::fflush (stderr);
        ::_exit (1);
    }

    /** The result of one opening attempt, shared with a thread that may outlive the
        wait when the display never answers. */
    struct Attempt
    {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false, opened = false;
    };
}

namespace SxDisplayCheck
{
    juce::String checkDisplay (int maxMs)
    {
        // DISPLAY is read only to test for it and to name it in messages; the display actually
        // opened is the one the library picks for a null name.
        const char* name = std::getenv ("DISPLAY");
        const juce::String shown (name != nullptr ? name : "");
        const juce::String advice (": run Ostrelle inside a desktop session, or use -r in,out for batch mode");

        if (shown.isEmpty())
            return "cannot open a display (DISPLAY is not set)" + advice;

        const auto* x11 = SxX11Library::get();

        if (x11 == nullptr)
            return "cannot open the display '" + shown + "' (the X library libX11.so.6 could not be loaded)" + advice;

        auto attempt = std::make_shared<Attempt>();

        std::thread ([attempt, x11]
        {
            Display* display = x11->openDisplay (nullptr);
            const bool ok = display != nullptr;

            if (display != nullptr)
                x11->closeDisplay (display);

            const std::lock_guard<std::mutex> l (attempt->lock);
            attempt->finished = true;
            attempt->opened = ok;
            attempt->done.notify_all();
        }).detach();

        std::unique_lock<std::mutex> l (attempt->lock);

        // The predicate covers spurious wakeups and a notify sent before the wait began; false
        // means finished never became true within maxMs.
        if (! attempt->done.wait_for (l, std::chrono::milliseconds (maxMs), [&] { return attempt->finished; }))
            return "cannot open the display '" + shown + "' (it does not answer)" + advice;

        if (! attempt->opened)
            return "cannot open the display '" + shown + "'" + advice;

        return {};
    }

    void onDisplayLost (std::function<void()> beforeExit)
    {
        // The callback is stored even when libX11 cannot be loaded, but then no handler is
        // installed and it never runs.
        displayLostCallback = std::move (beforeExit);

        if (const auto* x11 = SxX11Library::get())
            x11->setIOErrorHandler (onIoError);
    }
}
