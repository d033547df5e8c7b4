/*
 * Times one image operation after another on the 6000 by 4000 picture that fillPhoto draws, using
 * Google Benchmark. Each benchmark allocates its input and output images before the timed loop, so
 * allocation and filling stay out of the measured time. Each iteration of the loop then makes one
 * call to the operation. Greyscale inputs come from greyPhoto, which the benchmarks hold in a
 * unique_ptr. Operations that rewrite their only image get fresh pixels before each call, either
 * inside the timed region or with timing paused. BENCHMARK_MAIN at the end supplies main.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include <algorithm>
#include <memory>

#include "algorithms/colour/SxColourSpaceConversions.h"
#include "algorithms/lighting/SxDropShadows.h"
#include "algorithms/lighting/SxFibreStrokes.h"
#include "algorithms/masks/SxAutoLevels.h"
#include "algorithms/masks/SxMaskedBlends.h"
#include "algorithms/masks/SxOutlineMasks.h"
#include "algorithms/masks/SxSketchEffects.h"
#include "algorithms/masks/SxThinning.h"
#include "algorithms/tone/SxGlowToneColourise.h"
#include "algorithms/warp/SxDisplacementWarp.h"

// One operation of each family on a 24-megapixel photograph, one core. Operations built
// on running sums take the radius as the argument: their time must not grow with it.

namespace
{
    // Returns a new heap image that the caller must delete; each caller here hands it to a
    // unique_ptr. The RGBA picture it converts from is a local and is freed on return.
    SxImageAlphaByte* greyPhoto()
    {
        SxImageRgbaBytes image (benchWidth, benchHeight);
        fillPhoto (image);
        return new SxImageAlphaByte (image);
    }
}

static void BM_ImageRgbToLabBytes (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        imageRgbToLabBytes (image, out);
}
// Reports each run in milliseconds, since one pass over 24 million pixels is far longer than the
// default nanoseconds.
BENCHMARK (BM_ImageRgbToLabBytes)->Unit (benchmark::kMillisecond);

static void BM_LevelsRgba (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        levelsRgba (image, 20, 200, 0.6f, 0.8f, nullptr);
}
BENCHMARK (BM_LevelsRgba)->Unit (benchmark::kMillisecond);

static void BM_SobelAlpha (benchmark::State& state)
{
    std::unique_ptr<SxImageAlphaByte> grey (greyPhoto());
    SxImageAlphaByte out (grey->width, grey->height);

    for (auto _ : state)
        sobelEdgesAlpha (*grey, out);
}
BENCHMARK (BM_SobelAlpha)->Unit (benchmark::kMillisecond);

static void BM_AdaptiveThresholdAlpha (benchmark::State& state)
{
    std::unique_ptr<SxImageAlphaByte> grey (greyPhoto());
    SxImageAlphaByte out (grey->width, grey->height);

    for (auto _ : state)
        adaptiveThresholdAlpha (*grey, out, (float) state.range (0), 0.5f);
}
// Registers two runs, and state.range (0) reads back 4 or 64 as the radius.
BENCHMARK (BM_AdaptiveThresholdAlpha)->Arg (4)->Arg (64)->Unit (benchmark::kMillisecond);

static void BM_SusanEdges (benchmark::State& state)
{
    std::unique_ptr<SxImageAlphaByte> grey (greyPhoto());
    SxImageAlphaByte work (grey->width, grey->height);

    for (auto _ : state)
    {
        // susanEdgesAlpha is given only work, so the copy resets it to the grey picture each time.
        // This keeps every iteration on the same pixels, and the copy's cost is included in the
        // timing.
        work.copyFrom (*grey);
        susanEdgesAlpha (work);
    }
}
BENCHMARK (BM_SusanEdges)->Unit (benchmark::kMillisecond);

static void BM_ThinBinaryMask (benchmark::State& state)
{
    std::unique_ptr<SxImageAlphaByte> grey (greyPhoto());
    SxImageAlphaByte work (grey->width, grey->height);

    for (auto _ : state)
    {
        // Resets work for the same reason as in the SUSAN benchmark, because thinBinaryMask takes
        // its only image by reference.
        work.copyFrom (*grey);
        thinBinaryMask (work);
    }
}
BENCHMARK (BM_ThinBinaryMask)->Unit (benchmark::kMillisecond);

static void BM_SketchColourToned (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        sketchColourToned (out, image, 1.0f, 1.0f, 1.0f);
}
BENCHMARK (BM_SketchColourToned)->Unit (benchmark::kMillisecond);

static void BM_MultiplyThroughMask (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);
    std::unique_ptr<SxImageAlphaByte> mask (greyPhoto());

    // The single photograph fills both source arguments, and the grey version of the same picture
    // serves as the mask.
    for (auto _ : state)
        multiplyThroughMask (out, image, image, *mask, 0.8f);
}
BENCHMARK (BM_MultiplyThroughMask)->Unit (benchmark::kMillisecond);

static void BM_WarpByDisplacement (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);
    SxDisplacementField field (benchWidth, benchHeight);

    // The displacement values cycle with period 13 through -2.0 to 2.44. For example, i = 1 gives
    // 7 * 0.37 - 2 = 0.59, and i = 2 gives 14 % 13 = 1, so 0.37 - 2 = -1.63.
    for (size_t i = 0; i < field.cells.size(); ++i)
        field.cells[i] = (float) ((i * 7) % 13) * 0.37f - 2.0f;

    for (auto _ : state)
        warpByDisplacement (out, image, field, 1.0f, nullptr);
}
BENCHMARK (BM_WarpByDisplacement)->Unit (benchmark::kMillisecond);

static void BM_SoftGlow (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);

    for (auto _ : state)
    {
        // softGlow writes into image itself, so the picture is redrawn before every call. Timing
        // is paused while it is redrawn, which keeps fillPhoto's cost out of the result.
        state.PauseTiming();
        fillPhoto (image);
        state.ResumeTiming();
        softGlow (image, sxPackColour (80, 255, 200, 150), 0.5f, (float) state.range (0), 0.5f, 0.2f);
    }
}
BENCHMARK (BM_SoftGlow)->Arg (4)->Arg (64)->Unit (benchmark::kMillisecond);

static void BM_ToneCurveTint (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), out (benchWidth, benchHeight);
    fillPhoto (image);

    for (auto _ : state)
        toneCurveTint (out, image, 0.1f, 0.3f, sxPackColour (100, 255, 180, 120), 1.0f, 0.05f);
}
BENCHMARK (BM_ToneCurveTint)->Unit (benchmark::kMillisecond);

static void BM_ScatterFibres (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    SxImageAlphaByte mask (benchWidth, benchHeight);

    // Sets a 40-row band to 255, rows 1980 to 2019, across the full width of the mask.
    for (int y = benchHeight / 2 - 20; y < benchHeight / 2 + 20; ++y)
        std::fill (mask.getLinePointer (y), mask.getLinePointer (y) + benchWidth, (uint8_t) 255);

    for (auto _ : state)
        scatterFibres (image, nullptr, mask, 4.0f, 20.0f, false, sxPackColour (200, 120, 90, 60), 1.0f, 5.0f);
}
BENCHMARK (BM_ScatterFibres)->Unit (benchmark::kMillisecond);

static void BM_DropShadowFromMask (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    fillPhoto (image);
    std::unique_ptr<SxImageAlphaByte> mask (greyPhoto());

    // The shadow radius comes from state.range (0), which is 4 or 64. The two 10.0f arguments stay
    // the same in both runs.
    for (auto _ : state)
        dropShadowFromMask (image, *mask, sxPackColour (40, 0, 0, 0), (float) state.range (0), 10.0f, 10.0f);
}
BENCHMARK (BM_DropShadowFromMask)->Arg (4)->Arg (64)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
