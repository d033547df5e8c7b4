/*
 * Times paper creases, a corner fold, the tile mosaic and the first build of the cached grain
 * texture on one shared photograph, in milliseconds of wall time. photo() builds the source once
 * and hands out a const reference, so benchmarks that change pixels copy it first with the clock
 * paused. Threads sets the filter thread count for the length of a creases run, and crease() and
 * printCreases() build the segment and crease lists that the crease and fold calls take.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include "algorithms/crease/SxPaperFold.h"
#include "algorithms/mosaic/SxTileMosaic.h"
#include "algorithms/texture/SxPaintTextures.h"
#include "core/util/SxRowBands.h"

// Paper creases, folds, the tile mosaic and the generated grain on a 24-megapixel
// photograph. Creases run on one thread (argument 1) and on every processor (argument 0):
// the two figures of one run give the speed-up.

namespace
{
    const SxImageRgbaBytes& photo()
    {
        // A function-local static, so the picture is filled on first use only and every later
        // benchmark reuses the same pixels.
        static const SxImageRgbaBytes image = []
        {
            SxImageRgbaBytes i (benchWidth, benchHeight);
            fillPhoto (i);
            return i;
        }();

        return image;
    }

    struct Threads
    {
        // Scoped to one benchmark run: the argument's thread count lasts until the destructor sets
        // 0 again, so the fold, mosaic and grain benchmarks never inherit a one-thread setting.
        explicit Threads (const benchmark::State& state)   { setFilterThreadCount ((int) state.range (0)); }
        ~Threads()                                          { setFilterThreadCount (0); }
    };

    SxCreaseData crease (int type, float depth, float width, int wayup)
    {
        SxCreaseData c;
        c.mCreaseType = type;
        c.mDepth = depth;
        c.mWidth = width;
        c.mWayup = wayup;
        return c;
    }

    /** Three crossing creases of a worn print: two soft ones and a sharp one. */
    void printCreases (std::vector<SxSegment>& segments, std::vector<SxCreaseData>& creases)
    {
        const float w = (float) benchWidth, h = (float) benchHeight;
        segments = { SxSegment (SxPoint (0, h * 0.4f), SxPoint (w, h * 0.55f)),
                     SxSegment (SxPoint (w * 0.5f, 0), SxPoint (w * 0.45f, h)),
                     SxSegment (SxPoint (w * 0.1f, h), SxPoint (w * 0.9f, 0)) };
        // Three entries, as many as there are segments above.
        creases = { crease (0, 0.6f, 0.3f, 0), crease (1, 0.5f, 0.2f, 1), crease (1, 0.4f, 0.15f, 0) };
    }
}

static void BM_PaperCreases (benchmark::State& state)
{
    Threads threads (state);
    std::vector<SxSegment> segments;
    std::vector<SxCreaseData> creases;
    printCreases (segments, creases);
    // Allocated once outside the loop, so only renderPaperCreases is timed.
    SxHeightField field (benchWidth, benchHeight);

    for (auto _ : state)
        renderPaperCreases (field, nullptr, segments, creases, nullptr);
}
BENCHMARK (BM_PaperCreases)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_PaperFold (benchmark::State& state)
{
    // Runs from 70% of the way along the top edge to the right edge at 35% of the height, cutting
    // across the top-right corner.
    const std::vector<SxSegment> segments { SxSegment (SxPoint (benchWidth * 0.7f, 0), SxPoint (benchWidth, benchHeight * 0.35f)) };
    const std::vector<SxCreaseData> creases { crease (3, 0.5f, 0.5f, 1) };
    SxHeightField field (benchWidth, benchHeight);

    for (auto _ : state)
    {
        // The fold writes into the image it reads, so each iteration starts from a fresh copy of
        // the photograph made while the clock is stopped.
        state.PauseTiming();
        SxImageRgbaBytes image (photo());
        state.ResumeTiming();
        applyPaperFolds (image, image, field, segments, creases, nullptr, 1.0f);
    }
}
BENCHMARK (BM_PaperFold)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_TileMosaic (benchmark::State& state)
{
    SxImageAlphaByte mask (benchWidth, benchHeight);

    for (auto _ : state)
    {
        state.PauseTiming();
        SxImageRgbaBytes image (photo());
        state.ResumeTiming();
        renderTileMosaic (image, &mask, (int) state.range (0), 2, 0, 0.65f, 0, false);
    }
}
BENCHMARK (BM_TileMosaic)->Arg (15)->Arg (40)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_CachedGrainFirstCall (benchmark::State& state)
{
    SxImageAlphaByte mask (benchWidth, benchHeight);

    for (auto _ : state)
    {
        // Dropping the cache first makes every iteration build the texture, as a first call would,
        // instead of finding it cached.
        releaseCachedGrainTexture();
        cachedGrainTexture (mask, 7, 1.0f);
    }

    // Leaves nothing cached once the benchmark ends.
    releaseCachedGrainTexture();
}
BENCHMARK (BM_CachedGrainFirstCall)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
