#include <benchmark/benchmark.h>

#include "core/images/SxImage.h"
#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "shell/OstrelleAppComponent.h"


// The preview render of each style on the 1301 x 975 working image on one core (the
// batch path and its floor are in bench_batch).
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

    /** One style's preview render of the whole 1301 x 975 working image, one core. */
    void BM_PreviewRender (benchmark::State& state)
    {
        static auto working = makePhoto (1301, 975);
        setFilterThreadCount (1);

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

        for (auto _ : state)
        {
            style->setNeedsRender (true);
            benchmark::DoNotOptimize (manager.render (nullptr, false, false));
        }

        state.SetLabel (style->getEffectName().toStdString());
        manager.detachLayer (style);
        style->releaseImages();
        setFilterThreadCount (0);
    }
}

BENCHMARK (BM_PreviewRender)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
