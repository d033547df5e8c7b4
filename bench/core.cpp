/*
 * Times basic pixel-buffer operations at the working-image size and on a 24-megapixel photograph.
 * The operations are a raw memcpy as the floor, a premultiply and unpremultiply round trip, and
 * conversions to, from and into juce::Image. Every benchmark fills its source with the same
 * pseudo-random pattern before the loop, so only the operation is timed.
 */
#include <benchmark/benchmark.h>

#include "core/images/SxImage.h"

#include <cstring>

// The working image (1301 x 975) and a 24-megapixel photograph.
static void imageSizes (benchmark::internal::Benchmark* b)
{
    // The second size is 6000 x 4000, which is 24,000,000 pixels.
    b->Args ({ 1301, 975 })->Args ({ 6000, 4000 })->Unit (benchmark::kMillisecond);
}

static void fillPattern (SxImageRgbaBytes& image)
{
    // A fixed seed gives every run and every benchmark the same pixel sequence.
    uint32_t v = 12345;

    for (int i = 0; i < image.width * image.height; ++i)
    {
        v = v * 1103515245u + 12345u;
        image.pixels[i] = SxPixel::fromWord (v);
    }
}

static void BM_Memcpy (benchmark::State& state)
{
    SxImageRgbaBytes a ((int) state.range (0), (int) state.range (1)), b (a.width, a.height);
    fillPattern (a);

    for (auto _ : state)
    {
        // At 4 bytes per pixel, the large size copies 6000 * 4000 * 4 = 96,000,000 bytes per
        // iteration.
        std::memcpy (b.pixels, a.pixels, (size_t) a.width * (size_t) a.height * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_Memcpy)->Apply (imageSizes);

static void BM_PremultiplyUnpremultiply (benchmark::State& state)
{
    SxImageRgbaBytes a ((int) state.range (0), (int) state.range (1));
    fillPattern (a);

    for (auto _ : state)
    {
        // Both directions run in one iteration, so the reported time is their sum.
        a.premultiply();
        a.unpremultiply();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_PremultiplyUnpremultiply)->Apply (imageSizes);

static void BM_ToJuceImage (benchmark::State& state)
{
    SxImageRgbaBytes a ((int) state.range (0), (int) state.range (1));
    fillPattern (a);

    for (auto _ : state)
        benchmark::DoNotOptimize (a.toJuceImage());
}
BENCHMARK (BM_ToJuceImage)->Apply (imageSizes);

static void BM_FromJuceImage (benchmark::State& state)
{
    SxImageRgbaBytes a ((int) state.range (0), (int) state.range (1));
    fillPattern (a);
    auto framework = a.toJuceImage();

    for (auto _ : state)
    {
        // Each iteration constructs a new buffer from the juce::Image, so allocation is part of
        // the time.
        SxImageRgbaBytes back (framework);
        benchmark::DoNotOptimize (back.pixels);
    }
}
BENCHMARK (BM_FromJuceImage)->Apply (imageSizes);

static void BM_WriteToJuceImage (benchmark::State& state)
{
    SxImageRgbaBytes a ((int) state.range (0), (int) state.range (1));
    fillPattern (a);
    // The target is allocated once outside the loop; false leaves it uncleared, since every run
    // writes into it.
    juce::Image target (juce::Image::ARGB, a.width, a.height, false);

    for (auto _ : state)
        a.writeToJuceImage (target, emptyRect, false);
}
BENCHMARK (BM_WriteToJuceImage)->Apply (imageSizes);

BENCHMARK_MAIN();
