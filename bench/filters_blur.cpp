#include <benchmark/benchmark.h>

#include "filters/SxBlur.h"
#include "filters/SxRowBands.h"
#include "filters/SxTint.h"
#include "filters/SxUnsharpMask.h"

#include <cstring>
#include <memory>

#include <sys/resource.h>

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

    /** User and system time of the whole process so far, in milliseconds. */
    double processCpuMilliseconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
        return ms (usage.ru_utime) + ms (usage.ru_stime);
    }

    /** Runs the timed loop and reports the processor time of all threads per iteration
        ("cpu_ms"): with bands on every thread the wall time alone hides work done twice. */
    template <typename Operation>
    void timeWithProcessCpu (benchmark::State& state, Operation&& operation)
    {
        const double before = processCpuMilliseconds();

        for (auto _ : state)
        {
            operation();
            benchmark::ClobberMemory();
        }

        state.counters["cpu_ms"] = (processCpuMilliseconds() - before) / (double) std::max<int64_t> (1, (int64_t) state.iterations());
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

    timeWithProcessCpu (state, operation);

    setFilterThreadCount (0);
}
BENCHMARK (BM_BoxBlur)->ArgsProduct ({ { 2, 140, 440 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_FastBlurSmooth (benchmark::State& state)
{
    auto operation = [&] { fastBlurSmooth (source(), destination(), (float) state.range (0)); };
    prepare (state, 1, operation);

    timeWithProcessCpu (state, operation);

    setFilterThreadCount (0);
}
// 2 is one box pass by definition; 3 and up are two passes; 83 is 18 x a 4.6 render scale rounded.
BENCHMARK (BM_FastBlurSmooth)->ArgsProduct ({ { 2, 4, 83, 440 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_FastBlurSmoothFractional (benchmark::State& state)
{
    auto operation = [&] { fastBlurSmooth (source(), destination(), 82.8f); };
    prepare (state, 0, operation);

    timeWithProcessCpu (state, operation);

    setFilterThreadCount (0);
}
BENCHMARK (BM_FastBlurSmoothFractional)->Args ({ 1 })->Args ({ 0 })->Unit (benchmark::kMillisecond)->UseRealTime();

// The soften of a full-size render of a 5640-pixel-wide photograph: 18 x 5640 / 1024.
static void BM_FastBlurSmoothFullSize (benchmark::State& state)
{
    auto operation = [&] { fastBlurSmooth (source(), destination(), 18.0f * 5640.0f / 1024.0f); };
    prepare (state, 0, operation);
    timeWithProcessCpu (state, operation);
    setFilterThreadCount (0);
}
BENCHMARK (BM_FastBlurSmoothFullSize)->Args ({ 1 })->Args ({ 0 })->Unit (benchmark::kMillisecond)->UseRealTime();

// The unsharp mask of the same render: radius 80 x 5640 / 1024 (a half window of 771 rows).
static void BM_FastUnsharpMaskFullSize (benchmark::State& state)
{
    auto operation = [&] { fastUnsharpMask (destination(), source(), 80.0 * 5640.0 / 1024.0, 0.5); };
    prepare (state, 0, operation);
    timeWithProcessCpu (state, operation);
    setFilterThreadCount (0);
}
BENCHMARK (BM_FastUnsharpMaskFullSize)->Args ({ 1 })->Args ({ 0 })->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_FastUnsharpMask (benchmark::State& state)
{
    auto operation = [&] { fastUnsharpMask (destination(), source(), (double) state.range (0), 0.5); };
    prepare (state, 1, operation);

    timeWithProcessCpu (state, operation);

    setFilterThreadCount (0);
}
BENCHMARK (BM_FastUnsharpMask)->ArgsProduct ({ { 2, 440 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_TintByLuminance (benchmark::State& state)
{
    auto operation = [&] { tintByLuminance (destination(), sxPackColour (255, 180, 150, 120), 0.6f, nullptr); };
    prepare (state, 0, operation);

    // Tinting the destination again and again keeps its range of values.
    timeWithProcessCpu (state, operation);

    setFilterThreadCount (0);
}
BENCHMARK (BM_TintByLuminance)->Args ({ 1 })->Args ({ 0 })->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
