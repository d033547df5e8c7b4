#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include "algorithms/equalise/SxFourierEqualise.h"
#include "algorithms/palette/SxLevelPosterizer.h"
#include "algorithms/palette/SxPaletteReduction.h"

#include <memory>

// The equalisation, the level posterizer and the palette reduction at 6 and 24 megapixels
// (argument: megapixels), one core. The equalisation's passes are running sums: its time
// per pixel must not grow with the window, so it is also measured with a window four
// times as wide.

namespace
{
    std::unique_ptr<SxImageRgbaBytes> photo (int megapixels)
    {
        const int width = megapixels == 24 ? benchWidth : 3000;
        const int height = megapixels == 24 ? benchHeight : 2000;
        auto image = std::make_unique<SxImageRgbaBytes> (width, height);
        fillPhoto (*image);
        return image;
    }
}

static void BM_EqualiseDefault (benchmark::State& state)
{
    auto source = photo ((int) state.range (0));
    SxImageRgbaBytes out (source->width, source->height);

    for (auto _ : state)
        equalizeHistogramFourier (out, *source, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
}
BENCHMARK (BM_EqualiseDefault)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond);

static void BM_EqualiseWideWindow (benchmark::State& state)
{
    auto source = photo ((int) state.range (0));
    SxImageRgbaBytes out (source->width, source->height);

    for (auto _ : state)
        equalizeHistogramFourier (out, *source, 2.0f + 0.1f, 1.0f, 3.0f, 0.0f, 0.45f);
}
BENCHMARK (BM_EqualiseWideWindow)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond);

static void BM_PosterizeLevels (benchmark::State& state)
{
    auto source = photo ((int) state.range (0));
    SxImageRgbaBytes work (source->width, source->height);

    for (auto _ : state)
    {
        work.copyFrom (*source);
        posterizeLevels (work, 6, true);
    }
}
BENCHMARK (BM_PosterizeLevels)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond);

static void BM_ReducePalette (benchmark::State& state)
{
    auto source = photo ((int) state.range (0));
    SxImageRgbaBytes work (source->width, source->height);

    for (auto _ : state)
    {
        work.copyFrom (*source);
        reducePalette (work, 16, false, nullptr);
    }
}
BENCHMARK (BM_ReducePalette)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
