// Rendering the thumbnails of 33 presets from a 1301 x 975 working image: by the
// preset-thumbnail thread (one worker; the message thread waits for it), and the same
// renders one after another on the calling thread (the baseline). The worker's time
// should stay within 1.5 x the baseline divided by the number of workers (1).

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/util/SxAppHost.h"
#include "core/util/SxRandom.h"
#include "layers/FactoryPresets.h"
#include "layers/styles/EffectStyle.h"
#include "presets/PresetImageList.h"
#include "presets/RenderPresetImagePreviewsThread.h"

namespace
{
    constexpr int presetCount = 33;

    /** A data folder of its own holding the Antique factory presets, repeated under new
        names up to 33, and the working image they render from. Nothing here asks the
        browser's host: the renderer is handed the list, the image and the style. */
    struct ThumbnailFolder  : SxAppHost
    {
        ThumbnailFolder()
        {
            SxAppHost::setInstance (this);

            style.reset (createEffectStyle ("Antique"));
            installFactoryPresets (*style);
            folderName = style->getPresetFolderName();
            const auto folder = style->getPresetFolder();
            const auto presets = folder.findChildFiles (juce::File::findFiles, false, "*.pre");

            for (auto& extra : presets)
                if (folder.getNumberOfChildFiles (juce::File::findFiles, "*.pre") > presetCount)
                    extra.deleteFile();

            for (int i = 0; presets.size() > 0 && folder.getNumberOfChildFiles (juce::File::findFiles, "*.pre") < presetCount; ++i)
                presets.getReference (i % presets.size()).copyFileTo (folder.getChildFile ("Copy " + juce::String (i + 1) + ".pre"));

            juce::Image picture (juce::Image::ARGB, 1301, 975, true);
            juce::Graphics g (picture);
            g.setGradientFill (juce::ColourGradient (juce::Colour (214, 180, 140), 0.0f, 0.0f,
                                                     juce::Colour (40, 70, 110), 1301.0f, 975.0f, false));
            g.fillAll();
            g.setColour (juce::Colour (240, 230, 200));
            g.fillEllipse (820.0f, 120.0f, 260.0f, 260.0f);
            photo = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (picture));
        }

        ~ThumbnailFolder() override
        {
            SxAppHost::setInstance (nullptr);
            temp.deleteRecursively();
        }

        juce::String getApplicationName() const override        { return "OstrelleThumbnailBench"; }
        juce::File getApplicationDataFolder() const override     { return temp; }

        std::unique_ptr<PresetImageList> makeList() const
        {
            auto list = std::make_unique<PresetImageList> ("presetImageList", false);
            list->folderName = folderName;
            return list;
        }

        juce::File temp { juce::File::createTempFile ("thumbnails-bench") };
        juce::String folderName;
        std::unique_ptr<EffectStyle> style;
        SxRetained<SxImageRgbaBytes> photo;
    };

    /** Renders every preset once, so the content pictures both runs read are decoded
        and cached before either is timed. */
    int renderOneAfterAnother (ThumbnailFolder& f, const PresetImageList& list)
    {
        PresetThumbnailRenderer renderer (SxRetained<SxImageRgbaBytes>::adopt (f.photo->createCopy()));
        int rendered = 0;

        for (auto& file : const_cast<PresetImageList&> (list).listAllPresetFiles())
        {
            auto image = renderer.render (file, std::unique_ptr<Layer> (f.style->createInstance()), false);
            rendered += image != nullptr ? 1 : 0;
        }

        return rendered;
    }

    ThumbnailFolder& folder()
    {
        static ThumbnailFolder f;
        static const int warm = renderOneAfterAnother (f, *f.makeList());
        juce::ignoreUnused (warm);
        return f;
    }

    void BM_ThumbnailsOnTheThread (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        seedRandomFloat (5);
        auto& f = folder();
        auto list = f.makeList();
        RenderPresetImagePreviewsThread thread;
        int rendered = 0;

        for (auto _ : state)
        {
            if (! thread.prepare (*list, *f.photo, *f.style, false))
                state.SkipWithError ("nothing to render");

            rendered = thread.getPendingFiles().size();
            thread.startThread();
            thread.waitForThreadToExit (-1);

            // No browser is registered: the thumbnails' messages are dropped.
            state.PauseTiming();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            state.ResumeTiming();
        }

        state.counters["thumbnails"] = (double) rendered;
        state.counters["threads"] = 1.0;
    }

    void BM_ThumbnailsOneAfterAnother (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        seedRandomFloat (5);
        auto& f = folder();
        auto list = f.makeList();
        int rendered = 0;

        for (auto _ : state)
            rendered = renderOneAfterAnother (f, *list);

        state.counters["thumbnails"] = (double) rendered;
    }
}

BENCHMARK (BM_ThumbnailsOnTheThread)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (BM_ThumbnailsOneAfterAnother)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);

BENCHMARK_MAIN();
