// The style browser's thumbnail strip: rebuilding it for a folder of 33 factory
// presets (the previews decoded once and kept, as after the first showing), and the
// first showing itself with every preview decoded.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/util/SxAppHost.h"
#include "layers/FactoryPresets.h"
#include "layers/styles/EffectStyle.h"
#include "presets/PresetBrowserHost.h"
#include "presets/PresetImageList.h"

namespace
{
    // Both constructor loops work toward exactly this many .pre files in the style folder: the
    // first copies presets while there are fewer, the second deletes while there are more.
    constexpr int presetCount = 33;

    /** A data folder of its own holding one style folder with 33 factory presets and
        their previews (the factory set, repeated under new names as needed). */
    struct PresetFolder  : SxAppHost, PresetBrowserHost
    {
        // Both host instances are set before the style is created and the factory presets are
        // installed, so any lookup made through either host during that work is answered by this
        // object, whose data folder is temp.
        PresetFolder()
        {
            SxAppHost::setInstance (this);
            PresetBrowserHost::setInstance (this);

            std::unique_ptr<EffectStyle> style (createEffectStyle ("Antique"));
            installFactoryPresets (*style);
            folderName = style->getPresetFolderName();
            const auto folder = style->getPresetFolder();

            // The list is taken once, before any copies exist, so every copy is made from an
            // installed preset and never from another copy.
            auto presets = folder.findChildFiles (juce::File::findFiles, false, "*.pre");

            // The presets.size() guard stops the loop at once on an empty folder, which also keeps
            // the modulo below from dividing by zero. With 10 installed presets, i runs from 0 to
            // 22, the sources cycle through all 10, and the copies are named from "copy 1" to
            // "copy 23", each with its .jpg preview beside it.
            for (int i = 0; presets.size() > 0 && folder.getNumberOfChildFiles (juce::File::findFiles, "*.pre") < presetCount; ++i)
            {
                const auto& source = presets.getReference (i % presets.size());
                const auto name = source.getFileNameWithoutExtension() + " copy " + juce::String (i + 1);
                source.copyFileTo (folder.getChildFile (name + ".pre"));
                source.withFileExtension ("jpg").copyFileTo (folder.getChildFile (name + ".jpg"));
            }

            // The count is read again for every file, so deleting stops at exactly presetCount.
            // With 40 presets, the first 7 in the listing lose their .pre and their .jpg.
            for (auto& extra : folder.findChildFiles (juce::File::findFiles, false, "*.pre"))
                if (folder.getNumberOfChildFiles (juce::File::findFiles, "*.pre") > presetCount)
                {
                    extra.deleteFile();
                    extra.withFileExtension ("jpg").deleteFile();
                }
        }

        // Both instances are cleared in the reverse order of registration before the temporary
        // tree is removed.
        ~PresetFolder() override
        {
            PresetBrowserHost::setInstance (nullptr);
            SxAppHost::setInstance (nullptr);
            temp.deleteRecursively();
        }

        juce::String getApplicationName() const override        { return "OstrelleBench"; }
        juce::File getApplicationDataFolder() const override     { return temp; }
        // With no settings file, no layers and both images reported present, the strip is built
        // from nothing but the preset folder.
        juce::PropertiesFile* getPresetSettings() override       { return nullptr; }
        bool hasSourceImage() override                           { return true; }
        bool hasDocumentImage() override                         { return true; }
        std::vector<Layer*> getCurrentGroupEffects() override    { return {}; }
        Layer* getEffectLayer() override                         { return nullptr; }

        // Every file the fixture writes lives under this path, and the destructor deletes it
        // recursively.
        juce::File temp { juce::File::createTempFile ("presets-bench") };
        juce::String folderName;
    };

    // The fixture is built on the first call only, shared by both benchmarks, and destroyed at
    // program exit.
    PresetFolder& folder()
    {
        static PresetFolder f;
        return f;
    }

    // Hover previews are off and the size is fixed, so every list lays out the same strip.
    std::unique_ptr<PresetImageList> makeList()
    {
        auto list = std::make_unique<PresetImageList> ("presetImageList", false);
        list->hoverPreviewsEnabled = false;
        list->folderName = folder().folderName;
        list->setSize (1024, 113);
        return list;
    }

    void BM_PresetStripReload (benchmark::State& state)
    {
        // The initialiser is declared before the list, so the list is destroyed first, while the
        // framework is still initialised.
        juce::ScopedJuceInitialiser_GUI gui;
        auto list = makeList();
        // This untimed reload decodes and keeps the previews, so the loop times only the rebuild.
        list->reload();

        for (auto _ : state)
            list->reload();

        // The counter records the number of buttons left by the last reload.
        state.counters["presets"] = (double) list->getButtons().size();
    }

    void BM_PresetStripFirstShowing (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;

        for (auto _ : state)
        {
            // A new list each time has no kept previews, so every iteration decodes them all
            // again.
            auto list = makeList();
            list->reload();
            benchmark::DoNotOptimize (list->getButtons().size());
        }
    }
}

BENCHMARK (BM_PresetStripReload)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetStripFirstShowing)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
