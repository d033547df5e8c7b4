/*
 * Splits an image's rows into bands and lights them in parallel. getLightingBands picks the split
 * from the thread count and the worker limit. runLightingBands starts one LightingBandThread per
 * non-empty worker band, runs the caller's band on the calling thread, then waits for every
 * worker. Each thread holds only a reference to the band function, so that function must outlive
 * the workers; the final wait ensures this.
 */
#include "SxLightingBands.h"

#include "core/util/SxRowBands.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
    /** One band on its own thread. */
    class LightingBandThread  : public juce::Thread
    {
    public:
        LightingBandThread (const char* name, const std::function<void (const SxRect&)>& fn, SxRect r)
            : juce::Thread (name), band (fn), rect (r)
        {
        }

        void run() override     { band (rect); }

    private:
        // A reference, not a copy: it stays valid because runLightingBands joins every thread
        // before returning.
        const std::function<void (const SxRect&)>& band;
        const SxRect rect;
    };

    SxRect rows (int width, int first, int last, int height)
    {
        // Clamps to the image's rows; a first row above the last gives an empty band.
        return { 0.0f, (float) std::max (first, 0), (float) (width - 1), (float) std::min (last, height - 1) };
    }
}

int getLightingThreadCount() noexcept
{
    return getFilterThreadCount();
}

SxLightingBandSplit getLightingBands (int width, int height, int workerLimit, int threadCount)
{
    SxLightingBandSplit split;
    split.caller = rows (width, 0, height - 1, height);

    if (threadCount >= 3 && workerLimit >= 3)
    {
        // With height 5, q = 1: worker bands 0..0, 1..0 and 1..0 (the last two empty), and the
        // caller gets 1..4.
        const int q = height / 4;
        split.workers = { rows (width, 0, q - 1, height), rows (width, q, 2 * q - 2, height),
                          rows (width, 2 * q - 1, 3 * q - 3, height) };
        split.caller = rows (width, 3 * q - 2, height - 1, height);
    }
    else if (threadCount >= 2 && workerLimit >= 1)
    {
        split.workers = { rows (width, 0, height / 2 - 1, height) };
        split.caller = rows (width, height / 2, height - 1, height);
    }

    return split;
}

void runLightingBands (const char* threadName, int width, int height, int workerLimit,
                       const std::function<void (const SxRect&)>& band)
{
    if (width <= 0 || height <= 0)
        return;

    const auto split = getLightingBands (width, height, workerLimit, getLightingThreadCount());
    const auto& workerBands = split.workers;
    const auto& callerBand = split.caller;

    std::vector<std::unique_ptr<LightingBandThread>> workers;

    for (const auto& r : workerBands)
    {
        if (r.top > r.bottom)
            continue;

        workers.push_back (std::make_unique<LightingBandThread> (threadName, band, r));

        // When a thread cannot start, its band runs here on the caller instead, so no rows are
        // skipped.
        if (! workers.back()->startThread())
            workers.back()->run();
    }

    if (callerBand.top <= callerBand.bottom)
        band (callerBand);

    for (auto& w : workers)
        w->waitForThreadToExit (-1);
}
