/*
 * Times halftone, oil paint with and without a brush mask, and colour scatter on the shared
 * photograph. The oil paint benchmarks refill their image before each pass with the clock paused
 * and run a single iteration.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include "filters/SxHalftone.h"
#include "filters/SxOilPaint.h"

static void BM_Halftone (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);

    // Screen type 0 (one cell position for all channels) and per-channel type 1.
    for (auto _ : state)
        halftone (image, out, 8.0f, 3, (int) state.range (0), 0);
}
BENCHMARK (BM_Halftone)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

static void BM_OilPaint (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);

    for (auto _ : state)
    {
        state.PauseTiming();
        // oilify overwrites the image, so each pass refills it first to start from the photograph.
        fillPhoto (image);
        state.ResumeTiming();
        oilify (image, 8.0f);
    }
}
BENCHMARK (BM_OilPaint)->Unit (benchmark::kMillisecond)->Iterations (1);

static void BM_OilPaintBrush (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    SxImageAlphaByte brush (16, 16);
    brush.fillRect (SxRect (2, 0, 13, 15), 255);

    for (auto _ : state)
    {
        state.PauseTiming();
        fillPhoto (image);
        state.ResumeTiming();

        // Argument 0 times the single-threaded call and 1 the threaded one; UseRealTime makes the
        // two wall times comparable.
        if (state.range (0) == 0)
            oilifyWithMask (image, brush, 8.0f);
        else
            oilifyWithMaskThreaded (image, brush, 8.0f);
    }
}
BENCHMARK (BM_OilPaintBrush)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

static void BM_Scatter (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    fillPhoto (image);

    // Runs in place, so each pass works on the previous pass's output.
    for (auto _ : state)
        scatterColour (image, 6.0f, 3);
}
BENCHMARK (BM_Scatter)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
