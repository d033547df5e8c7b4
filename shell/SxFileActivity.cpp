/*
 * Runs a file job on a worker thread behind a busy window while the owner is on screen, and inline
 * otherwise. The worker sets done when the job ends; if done is still false after runThread, the
 * job runs again here on the calling thread.
 */
#include "SxFileActivity.h"

#include "toolkit/base/SxActivityWindow.h"

#include <atomic>

namespace
{
    class FileActivityWindow  : public ThreadedActivityWindow
    {
    public:
        FileActivityWindow (const juce::String& message, const std::function<void()>& w)
            : ThreadedActivityWindow (message, 10000), work (w)
        {
        }

        void run() override
        {
            work();
            done = true;
        }

        // Kept as a reference, which is valid because the window lives only within
        // runFileActivity, where the caller's function outlives it.
        const std::function<void()>& work;
        std::atomic<bool> done { false };
    };
}

void runFileActivity (const juce::Component& owner, const juce::String& message, const std::function<void()>& work)
{
    if (! owner.isShowing())
    {
        work();
        return;
    }

    FileActivityWindow window (message, work);
    window.runThread (5);

    // A worker that never started (no thread could be made) leaves the work undone.
    if (! window.done)
        work();
}
