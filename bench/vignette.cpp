#include <benchmark/benchmark.h>

#include "core/geometry/SxEllipse.h"
#include "core/images/SxImage.h"
#include "core/util/SxRandom.h"

#include <cstring>

// The working image (1301 x 975) and a 24-megapixel photograph.
static void maskSizes (benchmark::internal::Benchmark* b)
{
    b->Args ({ 1301, 975 })->Args ({ 6000, 4000 })->Unit (benchmark::kMillisecond);
}

// The vignette as the effect styles set it up: centred, inverted, unclipped.
static SxEllipse styleVignette (int w, int h)
{
    SxEllipse e;
    e.centre = { (float) w * 0.5f, (float) h * 0.5f };
    e.radius = { (float) w * 0.75f, (float) h * 0.75f };
    return e;
}

static void BM_RenderMask (benchmark::State& state)
{
    SxImageAlphaByte mask ((int) state.range (0), (int) state.range (1));
    auto e = styleVignette (mask.width, mask.height);
    seedRandomFloat (1);

    for (auto _ : state)
    {
        e.renderMask (mask, true, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_RenderMask)->Apply (maskSizes);

// The floor: one plain pass writing the same mask bytes.
static void BM_WriteSameBytes (benchmark::State& state)
{
    SxImageAlphaByte rendered ((int) state.range (0), (int) state.range (1)), mask (rendered.width, rendered.height);
    auto e = styleVignette (mask.width, mask.height);
    e.renderMask (rendered, true, false);

    for (auto _ : state)
    {
        std::memcpy (mask.data, rendered.data, (size_t) mask.width * (size_t) mask.height);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_WriteSameBytes)->Apply (maskSizes);

// For reading the figures: the one randomFloat draw per pixel on its own, which
// the dither needs and which no faster loop can avoid.
static void BM_RandomDrawsOnly (benchmark::State& state)
{
    const int64_t count = state.range (0) * state.range (1);
    seedRandomFloat (1);

    for (auto _ : state)
    {
        float sum = 0.0f;

        for (int64_t i = 0; i < count; ++i)
            sum += randomFloat();

        benchmark::DoNotOptimize (sum);
    }
}
BENCHMARK (BM_RandomDrawsOnly)->Apply (maskSizes);

BENCHMARK_MAIN();
