/*
 * Measures the soft-light and multiply blends, grain application and a plain copy on fixed 6000 x
 * 4000 images. fillPattern fills every pixel word from a linear congruential sequence, so alpha is
 * arbitrary too. fillTextureLayer then overwrites alpha with an edge ramp, and each blend runs
 * once against each kind of layer. Each timed loop ends in ClobberMemory so the compiler keeps the
 * writes.
 */
#include <benchmark/benchmark.h>

#include "filters/SxBlendModes.h"
#include "filters/SxGrain.h"

#include <cstring>

// A 24-megapixel photograph, one core. The plain copy is the yardstick.
static constexpr int benchWidth = 6000, benchHeight = 4000;

static void fillPattern (SxImageRgbaBytes& image, uint32_t seed)
{
    uint32_t v = seed;

    for (int i = 0; i < image.width * image.height; ++i)
    {
        // A linear congruential step: the same seed always gives the same picture, and seeds 1 and
        // 2 give different ones.
        v = v * 1103515245u + 12345u;
        image.pixels[i] = SxPixel::fromWord (v);
    }
}

/** A texture layer as the effect styles use one: opaque over most of the picture,
    with a soft-edged band of partial alpha along the top and bottom. */
static void fillTextureLayer (SxImageRgbaBytes& image)
{
    fillPattern (image, 777);

    for (int y = 0; y < image.height; ++y)
    {
        // Distance in rows to the nearer of the top and bottom edges; alpha doubles it and stops
        // at 255. Row 0 gets 0, row 100 gets 200, and rows 128 to 3871 are opaque.
        const int edge = std::min (y, image.height - 1 - y);
        const uint8_t alpha = (uint8_t) std::min (255, edge * 2);
        auto* row = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
            row[x].a = alpha;
    }
}

static void BM_Memcpy (benchmark::State& state)
{
    SxImageRgbaBytes a (benchWidth, benchHeight), b (benchWidth, benchHeight);
    fillPattern (a, 1);

    for (auto _ : state)
    {
        // 6000 x 4000 x 4 = 96,000,000 bytes per copy.
        std::memcpy (b.pixels, a.pixels, (size_t) a.width * (size_t) a.height * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_Memcpy)->Unit (benchmark::kMillisecond);

static void BM_SoftLightBlend (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), layer (benchWidth, benchHeight);
    fillPattern (image, 1);
    fillTextureLayer (layer);

    for (auto _ : state)
    {
        softLightBlend (image, image, layer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_SoftLightBlend)->Unit (benchmark::kMillisecond);

static void BM_MultiplyBlend (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), layer (benchWidth, benchHeight);
    fillPattern (image, 1);
    fillTextureLayer (layer);

    for (auto _ : state)
    {
        multiplyBlend (image, image, layer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MultiplyBlend)->Unit (benchmark::kMillisecond);

static void BM_ApplyGrain (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight);
    SxImageAlphaByte grain (benchWidth, benchHeight);
    fillPattern (image, 1);
    // Generated once before the loop, so the figure is applyGrain alone.
    generateGrainThreaded (grain, 6.0f, 1.0f, 0);

    for (auto _ : state)
    {
        applyGrain (image, &grain, 6.0f, 1.0f, 0, 0.175f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_ApplyGrain)->Unit (benchmark::kMillisecond);

// Every layer pixel partly transparent: the slowest case of both blends.
static void BM_SoftLightBlendPartialAlpha (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), layer (benchWidth, benchHeight);
    fillPattern (image, 1);
    // A full pattern instead of the ramp, so alpha varies pixel by pixel rather than staying at
    // 255 over most rows.
    fillPattern (layer, 2);

    for (auto _ : state)
    {
        softLightBlend (image, image, layer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_SoftLightBlendPartialAlpha)->Unit (benchmark::kMillisecond);

static void BM_MultiplyBlendPartialAlpha (benchmark::State& state)
{
    SxImageRgbaBytes image (benchWidth, benchHeight), layer (benchWidth, benchHeight);
    fillPattern (image, 1);
    fillPattern (layer, 2);

    for (auto _ : state)
    {
        multiplyBlend (image, image, layer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MultiplyBlendPartialAlpha)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
