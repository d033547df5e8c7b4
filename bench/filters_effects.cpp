/*
 * Times one call each of a row of colour and tone filters on the shared photograph, beside a plain
 * memcpy of the same bytes as the floor. Most benchmarks allocate and fill their images once
 * before the loop and then run the filter again and again, several of them in place on the same
 * image. Where there are arguments, they pick a filter setting (Photocopy, Glow) or how many
 * colours LabSelection matches against.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include "filters/SxColourSelection.h"
#include "filters/SxCompositing.h"
#include "filters/SxNoiseTextures.h"
#include "filters/SxPhotocopy.h"
#include "filters/SxRandomTone.h"
#include "filters/SxRowBands.h"

#include <cstring>

// A 24-megapixel photograph, one core. The plain copy is the yardstick.
static void BM_Memcpy (benchmark::State& state)
{
    SxImageRgbaBytes a (benchWidth, benchHeight), b (benchWidth, benchHeight);
    fillPhoto (a);

    for (auto _ : state)
    {
        // Four bytes per pixel, the size of the whole RGBA image.
        std::memcpy (b.pixels, a.pixels, (size_t) a.width * (size_t) a.height * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_Memcpy)->Unit (benchmark::kMillisecond);

static void BM_ColourGrain (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    fillPhoto (image);

    // Works in place, so later iterations grain an image that is already grained.
    for (auto _ : state)
        applyColourGrain (image, 6.0f, 1.0f, 3, 0.3f);
}
BENCHMARK (BM_ColourGrain)->Unit (benchmark::kMillisecond);

static void BM_NoiseEightOctaves (benchmark::State& state)
{
    SxImageAlphaByte image (benchWidth, benchHeight);

    for (auto _ : state)
        generateNoiseAlpha (image, 6.0f, 1.0f, 8, 0.6f, 3);
}
BENCHMARK (BM_NoiseEightOctaves)->Unit (benchmark::kMillisecond);

static void BM_Photocopy (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        photocopy (image, out, (float) state.range (0), 0.5f, 0.4f);
}
// The two runs differ only in the third argument, 2 or 200, to compare a small and a large
// setting.
BENCHMARK (BM_Photocopy)->Arg (2)->Arg (200)->Unit (benchmark::kMillisecond);

static void BM_ToneCurves (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        applyRandomToneCurves (out, image, 7, 1.0f, 0.5f, 0.8f);
}
BENCHMARK (BM_ToneCurves)->Unit (benchmark::kMillisecond);

static void BM_BrightnessContrast (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        brightnessContrastDirect (image, 0.1f, 0.2f);
}
BENCHMARK (BM_BrightnessContrast)->Unit (benchmark::kMillisecond);

static void BM_SoftLightThrice (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), layer (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);
    // One flat colour over the whole layer, so every pixel blends against the same value.
    layer.fill (0xff9070a0u);

    for (auto _ : state)
        softLightThrice (out, image, layer);
}
BENCHMARK (BM_SoftLightThrice)->Unit (benchmark::kMillisecond);

static void BM_Glow (benchmark::State& state)
{
    // Set before the loop and kept for the run, so the timings for both arguments come from one
    // thread.
    setFilterThreadCount (1);
    SxImageRgbaBytes image (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        glowByBrightness (image, 0xff40c0ffu, 0.2f, (float) state.range (0), 0.8f);
}
BENCHMARK (BM_Glow)->Arg (2)->Arg (200)->Unit (benchmark::kMillisecond);

static void BM_HueShift (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), copy (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        shiftHue (image, copy, 0.2f);
}
BENCHMARK (BM_HueShift)->Unit (benchmark::kMillisecond);

static void BM_LabSelection (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    SxImageAlphaByte mask (benchWidth, benchHeight);
    fillPhoto (image);
    std::vector<uint32_t> colours { 0xff2060c0u, 0xff80a040u, 0xff6030e0u };
    // Keeps the first range(0) colours: argument 1 matches against 0xff2060c0u alone, and 3
    // matches against all three.
    colours.resize ((size_t) state.range (0));

    for (auto _ : state)
        selectByLabDistance (image, mask, colours, 12.0f);
}
BENCHMARK (BM_LabSelection)->Arg (1)->Arg (3)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
