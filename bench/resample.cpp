/*
 * Times whole-image work on a 6000 x 4000 pseudo-random texture: a memcpy floor, resampling onto
 * the working size, the full size and one pixel less each way with resample types 1 and 3,
 * single-channel resampling, blending over, flattening onto a colour, and a clockwise rotation.
 * The texture is made once and shared by every benchmark. Benchmarks that change their destination
 * in place restore it from a copy while timing is paused, so only the operation itself is counted.
 */
#include <benchmark/benchmark.h>

#include "core/images/SxImage.h"

#include <cstring>
#include <memory>

// A 24-megapixel texture resampled onto the working image (1301 x 975) and onto a
// full-size photograph, and compositing at full size. A plain memcpy of the same
// image is the floor that the others compare against.

namespace
{
    // 6000 x 4000 is 24,000,000 pixels.
    constexpr int bigWidth = 6000, bigHeight = 4000;

    // A linear congruential sequence gives each pixel the word seed ^ (seed >> 15), so the same
    // seed always gives the same image: seed 1 makes the texture and seed 2 makes the blend base.
    void fillPattern (SxImageRgbaBytes& image, uint32_t seed)
    {
        for (int i = 0; i < image.width * image.height; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            image.pixels[i] = SxPixel::fromWord (seed ^ (seed >> 15));
        }
    }

    const SxImageRgbaBytes& texture()
    {
        // The image is built on the first call and never freed, so it lives until exit.
        static const auto* image = []
        {
            auto* i = new SxImageRgbaBytes (bigWidth, bigHeight);
            fillPattern (*i, 1);
            return i;
        }();

        return *image;
    }

    // The rectangle runs from the first pixel coordinate to the last, so 1301 x 975 gives 0..1300
    // by 0..974.
    SxRect wholeOf (int w, int h)    { return { 0.0f, 0.0f, (float) (w - 1), (float) (h - 1) }; }
}

static void BM_Memcpy24MP (benchmark::State& state)
{
    const auto& source = texture();
    SxImageRgbaBytes copy (source.width, source.height);

    for (auto _ : state)
    {
        // The byte count is computed in size_t, so 24 million pixels times the pixel size cannot
        // overflow an int. ClobberMemory keeps the copy from being dropped.
        std::memcpy (copy.pixels, source.pixels, (size_t) source.width * (size_t) source.height * sizeof (SxPixel));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_Memcpy24MP)->Unit (benchmark::kMillisecond);

// Arguments: destination width, destination height, resample type.
static void BM_CopyResampled (benchmark::State& state)
{
    const auto& source = texture();
    const int w = (int) state.range (0), h = (int) state.range (1), type = (int) state.range (2);
    SxImageRgbaBytes dest (w, h);

    for (auto _ : state)
    {
        dest.copyResampled (source, wholeOf (source.width, source.height), wholeOf (w, h), type);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_CopyResampled)
    ->ArgNames ({ "w", "h", "type" })
    ->Args ({ 1301, 975, 1 })->Args ({ 1301, 975, 3 })
    ->Args ({ bigWidth, bigHeight, 1 })->Args ({ bigWidth, bigHeight, 3 })
    // One pixel less each way: the same work without the equal-size copy.
    ->Args ({ bigWidth - 1, bigHeight - 1, 1 })->Args ({ bigWidth - 1, bigHeight - 1, 3 })
    ->Unit (benchmark::kMillisecond);

static void BM_CopyResampledSingleChannel (benchmark::State& state)
{
    // The single-channel mask is made from the texture once and kept for every argument set.
    static const auto* mask = [] { return new SxImageAlphaByte (texture()); }();
    const int w = (int) state.range (0), h = (int) state.range (1), type = (int) state.range (2);
    SxImageAlphaByte dest (w, h);

    for (auto _ : state)
    {
        dest.copyResampled (*mask, wholeOf (mask->width, mask->height), wholeOf (w, h), type);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_CopyResampledSingleChannel)
    ->ArgNames ({ "w", "h", "type" })
    ->Args ({ 1301, 975, 1 })->Args ({ 1301, 975, 3 })
    ->Unit (benchmark::kMillisecond);

static void BM_BlendOver24MP (benchmark::State& state)
{
    const auto& layer = texture();
    SxImageRgbaBytes original (layer.width, layer.height), base (layer.width, layer.height);
    fillPattern (original, 2);

    for (auto _ : state)
    {
        // blendOver changes base, so the untimed copy restores it to the same start for each
        // iteration.
        state.PauseTiming();
        base.copyFrom (original);
        state.ResumeTiming();

        base.blendOver (layer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_BlendOver24MP)->Unit (benchmark::kMillisecond);

static void BM_FlattenOntoColour24MP (benchmark::State& state)
{
    const auto& original = texture();
    SxImageRgbaBytes image (original.width, original.height);

    for (auto _ : state)
    {
        state.PauseTiming();
        // The untimed copy restores the texture's pixels, because flattening works in place.
        image.copyFrom (original);
        state.ResumeTiming();

        image.flattenOntoColour (0xffffffffu);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_FlattenOntoColour24MP)->Unit (benchmark::kMillisecond);

static void BM_RotateClockwise24MP (benchmark::State& state)
{
    for (auto _ : state)
    {
        // Each iteration allocates a new rotated image and frees it at the end of the loop body,
        // so the allocation is timed too.
        std::unique_ptr<SxImageRgbaBytes> turned (texture().createRotatedClockwise());
        benchmark::DoNotOptimize (turned->pixels);
    }
}
BENCHMARK (BM_RotateClockwise24MP)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
