#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/util/SxRowBands.h"

#include <cstdlib>

// The full-size decode of a photograph as the batch opens it (a buffered file stream
// straight into the system's image), with one decoder (threads 1) and in strips (0: one
// thread per processor the process may use; run under taskset for fewer). The second
// argument 1 decodes in strips even on a busy machine; with 0 the load decides.
//
// The photograph: OSTRELLE_BENCH_JPEG names one; without it, a made-up 5640 x 3172 one.

namespace
{
    juce::File photograph()
    {
        if (const char* named = std::getenv ("OSTRELLE_BENCH_JPEG"))
            return juce::File (juce::String::fromUTF8 (named));

        static const juce::File made = []
        {
            constexpr int width = 5640, height = 3172;
            const auto image = cameraLikeImage (width, height, 12);

            SxJpegImageFormat jpeg;
            jpeg.setQuality (0.95f);
            juce::MemoryOutputStream out;
            jpeg.writeImageToStream (image, out);

            const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("bench_decode", ".jpg");
            file.replaceWithData (out.getData(), out.getDataSize());
            return file;
        }();

        return made;
    }

    void fullSizeDecode (benchmark::State& state)
    {
        const auto file = photograph();
        setFilterThreadCount ((int) state.range (0));
        SxJpegImageFormat::setStripsWhenBusy (state.range (1) != 0);

        for (auto _ : state)
        {
            juce::FileInputStream fileStream (file);
            juce::BufferedInputStream stream (fileStream, 65536);
            juce::NamedValueSet properties;
            auto* image = SxJpegImageFormat::decodeToRgbaImage (stream, &properties);
            benchmark::DoNotOptimize (image);

            if (image == nullptr)
            {
                state.SkipWithError ("the photograph does not decode");
                break;
            }

            image->release();
        }

        state.counters["threads"] = getFilterThreadCount();
        setFilterThreadCount (0);
        SxJpegImageFormat::setStripsWhenBusy (false);
    }
}

BENCHMARK (fullSizeDecode)->Args ({ 1, 0 })->Args ({ 0, 0 })->Args ({ 0, 1 })->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
