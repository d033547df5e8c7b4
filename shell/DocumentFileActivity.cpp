#include "DocumentFileActivity.h"

#include "toolkit/base/SxActivityWindow.h"

#include <atomic>

namespace
{
    /** One piece of file work on the busy box's worker thread. */
    class FileWorkWindow  : public ThreadedActivityWindow
    {
    public:
        FileWorkWindow (const juce::String& message, const std::function<void()>& w)
            : ThreadedActivityWindow (message, stopTimeoutMs), work (w)
        {
        }

        void run() override
        {
            ran = true;
            work();
        }

        std::atomic<bool> ran { false };

    private:
        // A worker is never killed: the time-out only decides when a stop is reported as slow.
        static constexpr int stopTimeoutMs = 10000;
        const std::function<void()>& work;
    };
}

DocumentSession::WorkRunner DocumentFileActivity::behindBusyBox (juce::Component* view, const juce::String& message)
{
    if (view == nullptr || ! view->isShowing())
        return nullptr;

    return [message] (const std::function<void()>& work)
    {
        FileWorkWindow window (message, work);

        window.runThread (5);

        // The work must have run whatever became of the worker: the session reads its
        // result next. (A stop only ever waits for a started worker to finish.)
        if (! window.ran)
            work();
    };
}
