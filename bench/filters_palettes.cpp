/*
 * Times palette replacement, gradient mapping, posterizing, two median filters, a difference of
 * Gaussians on an alpha mask and a hue-saturation pass on the shared photograph. Benchmarks that
 * rewrite their input refill it before each pass with the clock stopped, and those that write into
 * a separate out image fill the input only once. Where there are arguments, they choose between
 * the single-threaded and threaded versions or set a filter parameter.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include <memory>

#include "filters/SxEdgeMasks.h"
#include "filters/SxHueSaturation.h"
#include "filters/SxMedianFilter.h"
#include "filters/SxPalettes.h"

static void BM_Palette16 (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    std::vector<uint32_t> palette;

    for (int i = 0; i < 16; ++i)
        palette.push_back (sxPackColour (255, (uint8_t) (i * 16), (uint8_t) (255 - i * 13), (uint8_t) (i * 7)));

    for (auto _ : state)
    {
        state.PauseTiming();
        fillPhoto (image);
        state.ResumeTiming();

        // 0 times the plain replacement and 1 the threaded one, both on identical input.
        if (state.range (0) == 0)
            replaceWithPalette (image, palette, true);
        else
            replaceWithPaletteThreaded (image, palette, true);
    }
}
BENCHMARK (BM_Palette16)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_GradientMap (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    const std::vector<uint32_t> colours { 0xff000000u, 0xff000050u, 0xff0050a0u, 0xff50c8dcu, 0xffffffffu };

    for (auto _ : state)
    {
        state.PauseTiming();
        fillPhoto (image);
        state.ResumeTiming();
        gradientMap (colours, image);
    }
}
BENCHMARK (BM_GradientMap)->Unit (benchmark::kMillisecond);

static void BM_Posterize (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        posterize (image, 6);
}
BENCHMARK (BM_Posterize)->Unit (benchmark::kMillisecond);

static void BM_ConstantTimeMedian (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        medianFilterRgba (image, out, (int) state.range (0));
}
// The third argument goes from 2 to 40, so the two figures show how the time changes with it.
BENCHMARK (BM_ConstantTimeMedian)->Arg (2)->Arg (40)->Unit (benchmark::kMillisecond);

static void BM_ConstantTimeMedianThreaded (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        medianFilterRgbaThreaded (image, 2);
}
BENCHMARK (BM_ConstantTimeMedianThreaded)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_HistogramMedian (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        medianFilterHistogram (image, out, 2.0f);
}
BENCHMARK (BM_HistogramMedian)->Unit (benchmark::kMillisecond);

static void BM_DifferenceOfGaussians (benchmark::State& state)
{
    SxImageAlphaByte mask (benchWidth, benchHeight), out (benchWidth, benchHeight);

    for (int y = 0; y < benchHeight; ++y)
        for (int x = 0; x < benchWidth; ++x)
            mask.getLinePointer (y)[x] = (uint8_t) ((x / 30 + y / 20) & 255);

    for (auto _ : state)
        differenceOfGaussiansAlpha (mask, out, 3.0f);
}
BENCHMARK (BM_DifferenceOfGaussians)->Unit (benchmark::kMillisecond);

static void BM_HueSaturation (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);
    auto record = std::make_unique<HueSaturation>();
    // Only these three fields are set; the rest keep what value-initialisation by make_unique and
    // the HueSaturation constructor give them.
    record->hue[0] = 20.0;
    record->saturation[2] = 30.0;
    record->overlap = 40.0;

    for (auto _ : state)
        hueSaturationImage (*record, image, out);
}
BENCHMARK (BM_HueSaturation)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
