#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include "core/images/SxImage.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "shell/OstrelleAppComponent.h"
#include "document/SxProjectFiles.h"

// Saving a project of an 18-megapixel photograph against the floor it stands on:
// writing the photograph's pixels through zlib at level 9, the level of the project's
// compressed image form. The goal is a ratio of at most 2 (BM_ProjectSave18MP over
// BM_ZlibPixels18MP, measured in one run).

namespace
{
    constexpr int photoWidth = 5184, photoHeight = 3472;      // 18.0 megapixels

    const SxImageRgbaBytes& photograph()
    {
        static SxImageRgbaBytes image (photoWidth, photoHeight);
        static bool filled = [] { fillPhoto (image); return true; }();
        juce::ignoreUnused (filled);
        return image;
    }

    juce::File scratchFile (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    }

    /** The floor: the payload of the compressed image form (flag, 16-bit sides, the
        pixels) through zlib level 9 into a file. */
    void BM_ZlibPixels18MP (benchmark::State& state)
    {
        const auto& image = photograph();
        const auto file = scratchFile ("ostrelle-bench-pixels.z");

        for (auto _ : state)
        {
            file.deleteFile();
            juce::FileOutputStream out (file, 1 << 16);
            juce::GZIPCompressorOutputStream zipped (out, 9);
            zipped.writeByte (0);
            zipped.writeShort ((short) image.width);
            zipped.writeShort ((short) image.height);
            zipped.write (image.pixels, (size_t) image.width * (size_t) image.height * 4);
            zipped.flush();
            out.flush();
            state.counters["bytes"] = (double) out.getPosition();
        }

        file.deleteFile();
    }

    /** The whole project save: the stack, the photograph in its compressed form, the
        resolution and the 400 x 400 preview of a preview-size render, written through a
        temporary file. */
    void BM_ProjectSave18MP (benchmark::State& state)
    {
        const auto& image = photograph();
        static SxImageRgbaBytes render (1301, 868);
        static bool filled = [] { fillPhoto (render); return true; }();
        juce::ignoreUnused (filled);

        LayerManager manager;
        manager.setSingleEffectMode (true);
        auto* base = new StaticImageLayer();
        base->sourceImage = &render;
        manager.addLayer (base);
        auto* style = OstrelleAppComponent::getEffectStyles()[0];
        manager.setEffectLayer (style, false);

        const auto file = scratchFile ("ostrelle-bench-project.vzp");

        for (auto _ : state)
        {
            PresetFileWriter::Layout layout;
            const auto error = SxProjectFiles::writeProject (file, manager, nullptr, image, 300.0f, 300.0f, &render, &layout);

            if (error.isNotEmpty())
            {
                state.SkipWithError (error.toRawUTF8());
                break;
            }

            state.counters["bytes"] = (double) layout.fileSize;
        }

        manager.detachLayer (style);
        file.deleteFile();
    }
}

BENCHMARK (BM_ZlibPixels18MP)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ProjectSave18MP)->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
