#include <benchmark/benchmark.h>

#include "filters/SxBlur.h"
#include "filters/SxRowBands.h"
#include "filters/SxTint.h"
#include "filters/SxUnsharpMask.h"

#include <cstring>
#include <memory>

// A 24-megapixel photograph-sized pair of images, shared by every benchmark here.
// Arguments: radius, then threads (1 = one core, 0 = one per processor).
namespace
{
    constexpr int width = 6000, height = 4000;

    SxImageRgbaBytes& source()
    {
        static SxImageRgbaBytes image = []
        {
            SxImageRgbaBytes made (width, height);
            uint32_t v = 12345;

            // Smooth gradients with noise, closer to a photograph than pure noise.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    v = v * 1103515245u + 12345u;
                    const int n = (int) (v >> 27);
                    made.getLinePointer (y)[x] = { 255, (uint8_t) ((x / 24 + n) & 255), (uint8_t) ((y / 16 + n) & 255),
                                                   (uint8_t) (((x + y) / 40 + n) & 255) };
                }

            return SxImageRgbaBytes (made, SxImageRgbaBytes::RawCopy {});
        }();
        return image;
    }

    SxImageRgbaBytes& destination()
    {
        static SxImageRgbaBytes image (width, height);
        return image;
    }

    /** Sets the thread count and runs the operation once untimed: the images exist and
        the scratch pool holds its buffers, as in every render after the first. */
    template <typename Operation>
    void prepare (benchmark::State& state, int argument, Operation&& operation)
    {
        source();
        destination();
        setFilterThreadCount ((int) state.range (argument));
        operation();
        state.SetLabel (state.range (argument) == 1 ? "one core" : "all cores");
    }
}

static void BM_MemcpyFloor (benchmark::State& state)
{
    auto& src = source();
    auto& dst = destination();

    for (auto _ : state)
    {
        std::memcpy (dst.pixels, src.pixels, (size_t) width * height * sizeof (SxPixel));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MemcpyFloor)->Unit (benchmark::kMillisecond);

static void BM_BoxBlur (benchmark::State& state)
{
    auto operation = [&] { boxBlur (source(), destination(), (float) state.range (0)); };
    prepare (state, 1, operation);

    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }

    setFilterThreadCount (0);
}
BENCHMARK (BM_BoxBlur)->ArgsProduct ({ { 2, 140, 440 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_FastBlurSmooth (benchmark::State& state)
{
    auto operation = [&] { fastBlurSmooth (source(), destination(), (float) state.range (0)); };
    prepare (state, 1, operation);

    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }

    setFilterThreadCount (0);
}
// 2 is one box pass by definition; 3 and up are two passes; 83 is 18 x a 4.6 render scale rounded.
BENCHMARK (BM_FastBlurSmooth)->ArgsProduct ({ { 2, 4, 83, 440 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_FastBlurSmoothFractional (benchmark::State& state)
{
    auto operation = [&] { fastBlurSmooth (source(), destination(), 82.8f); };
    prepare (state, 0, operation);

    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }

    setFilterThreadCount (0);
}
BENCHMARK (BM_FastBlurSmoothFractional)->Args ({ 1 })->Args ({ 0 })->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_FastUnsharpMask (benchmark::State& state)
{
    auto operation = [&] { fastUnsharpMask (destination(), source(), (double) state.range (0), 0.5); };
    prepare (state, 1, operation);

    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }

    setFilterThreadCount (0);
}
BENCHMARK (BM_FastUnsharpMask)->ArgsProduct ({ { 2, 440 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_TintByLuminance (benchmark::State& state)
{
    auto operation = [&] { tintByLuminance (destination(), sxPackColour (255, 180, 150, 120), 0.6f, nullptr); };
    prepare (state, 0, operation);

    // Tinting the destination again and again keeps its range of values.
    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }

    setFilterThreadCount (0);
}
BENCHMARK (BM_TintByLuminance)->Args ({ 1 })->Args ({ 0 })->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
