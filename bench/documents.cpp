#include <benchmark/benchmark.h>

#include "core/images/SxImage.h"
#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "shell/OstrelleAppComponent.h"


// The preview render of each style on the 1301 x 975 working image (the batch path and
// its floor are in bench_batch). BM_PreviewRender/STYLE/THREADS: THREADS 1 keeps every
// step on the calling thread, 0 lets the band-splitting steps use one thread per
// processor. "Time" is wall time, "CPU" the whole process's CPU time (all threads), so
// the one-thread CPU and the all-thread wall figures read straight off the table.
//
// Run from the build's bin folder (the styles read Ostrelle.bin beside the program).

namespace
{
    /** A smooth photograph-like picture with some detail. */
    SxRetained<SxImageRgbaBytes> makePhoto (int w, int h)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (w, h));

        for (int y = 0; y < h; ++y)
        {
            auto* p = image->getLinePointer (y);

            for (int x = 0; x < w; ++x)
                p[x] = { 255, (uint8_t) (x * 255 / w), (uint8_t) (y * 255 / h), (uint8_t) ((x * 3 + y * 5) & 0xff) };
        }

        return image;
    }

    /** FNV-1a over the pixel bytes: the label carries it, so runs of two builds show at a
        glance whether they rendered the same bytes. */
    uint64_t hashOf (const SxImageRgbaBytes* image)
    {
        uint64_t h = 14695981039346656037ull;

        if (image == nullptr || image->isNull())
            return h;

        const auto* bytes = reinterpret_cast<const uint8_t*> (image->getLinePointer (0));
        const size_t n = (size_t) image->width * (size_t) image->height * sizeof (SxPixel);

        for (size_t i = 0; i < n; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;

        return h;
    }

    /** One style's preview render of the whole 1301 x 975 working image on the given
        number of threads (0: one per processor). */
    void BM_PreviewRender (benchmark::State& state)
    {
        static auto working = makePhoto (1301, 975);
        setFilterThreadCount ((int) state.range (1));

        auto* style = OstrelleAppComponent::getEffectStyles()[(size_t) state.range (0)];
        LayerManager manager;
        auto* base = new StaticImageLayer();
        base->sourceImage = working.get();
        manager.addLayer (base);
        style->layerManager = &manager;
        manager.setEffectLayer (style, false);
        style->sourceImageChanged (working.get(), true);
        seedRandomFloat (3);
        style->randomize();
        manager.render (nullptr, false, false);   // loads the style's textures once

        SxImageRgbaBytes* rendered = nullptr;

        for (auto _ : state)
        {
            // The vignette's dither draws from the shared generator: seeded alike, every
            // render gives the same bytes.
            seedRandomFloat (7);
            style->setNeedsRender (true);
            rendered = manager.render (nullptr, false, false);
            benchmark::DoNotOptimize (rendered);
        }

        char hash[24];
        std::snprintf (hash, sizeof (hash), "%016llx", (unsigned long long) hashOf (rendered));
        state.SetLabel (style->getEffectName().toStdString() + ", threads: " + std::to_string (getFilterThreadCount())
                          + ", bytes " + hash);
        manager.detachLayer (style);
        style->releaseImages();
        setFilterThreadCount (0);
    }
}

BENCHMARK (BM_PreviewRender)->ArgNames ({ "style", "threads" })->ArgsProduct ({ { 0, 1, 2 }, { 1, 0 } })
    ->MeasureProcessCPUTime()->UseRealTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
