/*
 * Times the image-filter wrappers and the graph segmentation, once each, on a generated photograph
 * of 6 or 24 megapixels chosen by the benchmark argument. runOnPhoto builds the source once and
 * gives every iteration a working copy restored with timing paused. Each filter therefore starts
 * from the same pixels, and only the call itself is measured. Every operation's return value goes
 * through DoNotOptimize, so its result stays in use.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include <memory>

#include "algorithms/cimg/SxAnisotropicSmoothing.h"
#include "algorithms/cimg/SxCImgBridge.h"
#include "algorithms/cimg/SxCImgEdges.h"
#include "algorithms/cimg/SxTensorDiffusion.h"
#include "algorithms/segmentation/SxGraphSegmentation.h"

// The template-library filters and the graph segmentation on a photograph of 6 (argument 6)
// or 24 (argument 24) megapixels, one run each: every call includes the planar copies and
// the write-back.

namespace
{
    std::unique_ptr<SxImageRgbaBytes> photo (int megapixels)
    {
        // Argument 24 takes benchWidth by benchHeight; any other argument gives 3000 x 2000, which
        // is 6,000,000 pixels.
        const int w = megapixels == 24 ? benchWidth : 3000, h = megapixels == 24 ? benchHeight : 2000;
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);
        // The same generated content at either size, so the two sizes differ only in pixel count.
        fillPhoto (*image);
        return image;
    }

    template <typename Operation>
    void runOnPhoto (benchmark::State& state, Operation&& operation)
    {
        // The source is generated once per benchmark, outside the timed loop.
        const auto source = photo ((int) state.range (0));
        // The working buffer is allocated once, so no allocation falls inside the timed part.
        SxImageRgbaBytes image (source->width, source->height);

        for (auto _ : state)
        {
            // The operations take the image by non-const reference. Restoring it from the source
            // while the clock is stopped gives each run identical input without counting the copy.
            state.PauseTiming();
            image.copyFrom (*source);
            state.ResumeTiming();
            // The lambda's return value is the only result the benchmark observes.
            benchmark::DoNotOptimize (operation (image));
        }
    }
}

static void BM_CImgBlur (benchmark::State& state)            { runOnPhoto (state, [] (SxImageRgbaBytes& i) { return cimgBlurRgba (i, 8.0f); }); }
static void BM_CImgBilateral (benchmark::State& state)       { runOnPhoto (state, [] (SxImageRgbaBytes& i) { return cimgBilateralRgba (i, 4.0f, 20.0f, 5.0f, 1); }); }
static void BM_LanczosHalf (benchmark::State& state)         { runOnPhoto (state, [] (SxImageRgbaBytes& i) { return resizeRgbaLanczos (i, -50.0f, -50.0f); }); }
static void BM_GradientEdges (benchmark::State& state)       { runOnPhoto (state, [] (SxImageRgbaBytes& i) { return gradientEdgesRgba (i, 1.0f, 1.0f, true); }); }
static void BM_Watershed (benchmark::State& state)           { runOnPhoto (state, [] (SxImageRgbaBytes& i) { return watershedRgba (i, 10.0f, 2.0f, false); }); }
static void BM_AnisotropicRgba (benchmark::State& state)     { runOnPhoto (state, [] (SxImageRgbaBytes& i) { return anisotropicSmoothRgba (i, 0.8f, 0.6f, 1); }); }
static void BM_TensorDiffuseRgba (benchmark::State& state)   { runOnPhoto (state, [] (SxImageRgbaBytes& i) { return tensorDiffuseRgba (i, 1.0f, false); }); }
static void BM_Streamline (benchmark::State& state)          { runOnPhoto (state, [] (SxImageRgbaBytes& i) { return streamlineSmoothRgba (i, 8.0f, 1.0f, 45.0f, 1.0f, nullptr, nullptr); }); }

static void BM_GraphSegmentMeanColours (benchmark::State& state)
{
    runOnPhoto (state, [] (SxImageRgbaBytes& i)
    {
        // segmentImageMeanColours writes the number of segments through the pointer. Returning it
        // keeps the call's result in use.
        int count = 0;
        segmentImageMeanColours (i, 0.8f, 300.0f, 50.0f, &count);
        return count;
    });
}

// Iterations (1) times exactly one call per size, so a slow filter at 24 megapixels runs only
// once.
BENCHMARK (BM_CImgBlur)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_CImgBilateral)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_LanczosHalf)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_GradientEdges)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_Watershed)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_AnisotropicRgba)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_TensorDiffuseRgba)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_Streamline)->Arg (6)->Arg (24)->Unit (benchmark::kMillisecond)->Iterations (1);
// The edge list of a 24-megapixel graph alone takes over a gigabyte: 6 megapixels only.
BENCHMARK (BM_GraphSegmentMeanColours)->Arg (6)->Unit (benchmark::kMillisecond)->Iterations (1);

BENCHMARK_MAIN();
