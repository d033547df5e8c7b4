#include <benchmark/benchmark.h>

#include "core/images/SxImage.h"
#include "drawing/strokes/SxBitmapTracing.h"
#include "drawing/strokes/SxDabStamping.h"
#include "drawing/strokes/SxStrokeRendering.h"

#include <cmath>

// The working image (1301 x 975) and a 24-megapixel photograph.
static void maskSizes (benchmark::internal::Benchmark* b)
{
    b->Args ({ 1301, 975 })->Args ({ 6000, 4000 })->Unit (benchmark::kMillisecond);
}

// A 2000-point wavy stroke across the mask, points about two pixels apart on the
// working image and farther apart on the large one.
static SxStroke wavyStroke (int w, int h, float diameter)
{
    SxStroke s;
    s.mDiameter = diameter;

    for (int i = 0; i < 2000; ++i)
    {
        const float t = (float) i / 1999.0f;
        s.mLine.emplace_back (t * (float) (w - 1), (float) h * 0.5f + std::sin (t * 20.0f) * (float) h * 0.3f);
    }

    return s;
}

// Painting the stroke dab by dab with a 60-pixel brush.
static void BM_StampStroke60 (benchmark::State& state)
{
    SxImageAlphaByte mask ((int) state.range (0), (int) state.range (1));
    const std::vector<SxStroke> strokes { wavyStroke (mask.width, mask.height, 60.0f) };

    for (auto _ : state)
    {
        renderStrokesIntoMask (mask, strokes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_StampStroke60)->Apply (maskSizes);

// The same dabs through the erasing stamp.
static void BM_EraseStroke60 (benchmark::State& state)
{
    SxImageAlphaByte mask ((int) state.range (0), (int) state.range (1));
    auto stroke = wavyStroke (mask.width, mask.height, 60.0f);
    stroke.strokeStyle = 1;
    const std::vector<SxStroke> strokes { stroke };

    for (auto _ : state)
    {
        renderStrokesIntoMask (mask, strokes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_EraseStroke60)->Apply (maskSizes);

// Tracing a mask of scattered discs and rings, the kind of mask the generators trace.
static void BM_TraceMask (benchmark::State& state)
{
    SxImageAlphaByte mask ((int) state.range (0), (int) state.range (1));
    const int cell = 150;

    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
        {
            const float dx = (float) (x % cell) - cell * 0.5f, dy = (float) (y % cell) - cell * 0.5f;
            const float r = std::sqrt (dx * dx + dy * dy);
            mask.getLinePointer (y)[x] = (r < 60.0f && (r > 30.0f || ((x / cell + y / cell) % 2) == 0)) ? 255 : 0;
        }

    for (auto _ : state)
    {
        std::vector<SxBezierCurve> curves;
        traceMaskToCurveList (curves, mask, 2, -1, 0);
        benchmark::DoNotOptimize (curves.data());
    }
}
BENCHMARK (BM_TraceMask)->Apply (maskSizes);

BENCHMARK_MAIN();
