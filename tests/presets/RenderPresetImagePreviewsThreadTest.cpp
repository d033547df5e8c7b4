#include "PresetTestSupport.h"

#include "presets/PresetManagerCategory.h"
#include "presets/PresetPreviewHost.h"
#include "presets/RenderPresetImagePreviewsThread.h"
#include "layers/PresetFileWriter.h"
#include "layers/styles/EffectStyle.h"
#include "layers/styles/StyleTestArchive.h"
#include "core/util/SxRandom.h"

namespace
{
    /** The thumbnails of one folder, plus the layer presets a folder named
        "Layer_Presets" beside them holds (as layer mode would list them). */
    struct FolderList  : PresetImageListCategory
    {
        explicit FolderList (const juce::File& folder)
        {
            presetsRoot = folder.getParentDirectory().getFullPathName() + juce::File::getSeparatorString();
            folderName = folder.getFileName();
            hoverPreviewsEnabled = false;
        }

        juce::Array<juce::File> listAllPresetFiles() override
        {
            auto files = PresetImageListCategory::listAllPresetFiles();
            files.addArray (juce::File (getPresetFolder ("Layer_Presets")).findChildFiles (juce::File::findFiles, false, "*.pre"));
            return files;
        }
    };

    /** A browser over a folder that records every thumbnail handed to it. */
    struct RecordingBrowser  : PresetManager
    {
        explicit RecordingBrowser (const juce::File& f) : folder (f) {}

        PresetImageList* createPresetList() override        { return new FolderList (folder); }

        void cacheRenderedPreview (const juce::String& path, SxImageRgbaBytes* image) override
        {
            received.add (juce::File (path).getFileName());
            sizes.add (image != nullptr ? juce::String (image->width) + "x" + juce::String (image->height) : "none");
            PresetManager::cacheRenderedPreview (path, image);
        }

        juce::File folder;
        juce::StringArray received, sizes;
    };

    struct FakePreviewHost  : PresetPreviewHost
    {
        FakePreviewHost()                                   { PresetPreviewHost::setInstance (this); }
        ~FakePreviewHost() override                         { PresetPreviewHost::setInstance (nullptr); }

        PresetManager* getStyleBrowser() override           { return browser; }
        SxImageRgbaBytes* getWorkingImage() override        { return photo.get(); }

        PresetManager* browser = nullptr;
        SxRetained<SxImageRgbaBytes> photo;
    };

    /** A folder of presets in every form, a photograph and a style, wired as the main
        component wires them. */
    struct ThumbnailScene
    {
        explicit ThumbnailScene (int numPresets = 3)
        {
            registerBrowserImages();
            folder = home.config().getChildFile ("Ostrelle/EffectPresets/Antique Photo");
            folder.createDirectory();

            for (int i = 0; i < numPresets; ++i)
                writePreset (i);

            folder.getChildFile ("layers.prel").replaceWithText ("LayerCount");
            folder.getChildFile ("Layer_Presets").getChildFile ("stack.pre").create();
            folder.getChildFile ("Layer_Presets").getChildFile ("stack.pre").replaceWithText ("1\n2\n");

            style.reset (createEffectStyle ("Antique"));
            host.effectLayer = style.get();
            previewHost.photo = SxRetained<SxImageRgbaBytes>::adopt (styletest::makePhoto (400, 300).release());
            previewHost.browser = &browser;
            browser.setSize (1024, 140);
            browser.buildUI();
        }

        /** Preset i: a container, XML or a legacy text, in turn. */
        void writePreset (int i)
        {
            const auto file = folder.getChildFile ("Preset " + juce::String (i + 1) + ".pre");
            std::unique_ptr<EffectStyle> source (createEffectStyle ("Antique"));
            source->strength = 0.1f * (float) (i % 10);
            SxPropertySet set;
            source->saveSettings (set, false);

            if (i % 3 == 0)
                EXPECT_TRUE (PresetFileWriter::writeFile (file, set, nullptr).isEmpty());
            else if (i % 3 == 1)
                EXPECT_TRUE (file.replaceWithText (set.createXml()->toString()));
            else
                EXPECT_TRUE (file.replaceWithText ("0.5\n0.4\n0.3\n"));
        }

        juce::StringArray names (int count) const
        {
            juce::StringArray result;
            for (int i = 0; i < count; ++i)
                result.add ("Preset " + juce::String (i + 1) + ".pre");
            return result;
        }

        bool finished (RenderPresetImagePreviewsThread& thread)
        {
            return thread.waitForThreadToExit (120000) && pumpPostedMessages();
        }

        ScopedHome home;
        styletest::TestArchive archive;
        FakePresetHost host { home.config().getChildFile ("Ostrelle/Ostrelle.plist") };
        FakePreviewHost previewHost;
        juce::File folder;
        std::unique_ptr<EffectStyle> style;
        RecordingBrowser browser { home.config().getChildFile ("Ostrelle/EffectPresets/Antique Photo") };
    };
}

TEST (RenderPresetImagePreviewsThread, RendersEachStylePresetOnceInListOrder)
{
    ThumbnailScene scene (3);
    RenderPresetImagePreviewsThread thread;

    // The ".prel" and the "Layer_Presets" entry are listed but get no thumbnail.
    EXPECT_EQ (5, scene.browser.getPresetList()->listAllPresetFiles().size());

    ASSERT_TRUE (thread.start());
    EXPECT_EQ (3, thread.getPendingFiles().size());

    // Meanwhile the message thread goes on changing what the worker was started from:
    // the worker reads none of it (ThreadSanitizer watches this in its own build).
    for (int i = 0; i < 20; ++i)
    {
        scene.previewHost.photo->fill (0xff00ff00u);
        scene.style->strength = 0.01f * (float) i;
        scene.browser.getPresetList()->reload();
        pumpPendingMessages();
    }

    ASSERT_TRUE (scene.finished (thread));

    EXPECT_EQ (scene.names (3), scene.browser.received);
    EXPECT_EQ (juce::StringArray ({ "299x299", "299x299", "299x299" }), scene.browser.sizes);
    EXPECT_EQ (3, scene.browser.getPresetList()->getRenderedPreviews().size());

    // Every thumbnail was handed over: none is left with the thread.
    EXPECT_EQ (3u, thread.renderedImages.size());
    for (auto* image : thread.renderedImages)
        EXPECT_EQ (nullptr, image);

    // A second run finds every preset rendered already.
    ASSERT_TRUE (thread.start());
    EXPECT_TRUE (thread.getPendingFiles().isEmpty());
    ASSERT_TRUE (scene.finished (thread));
    EXPECT_EQ (3, scene.browser.received.size());

    // A new preset is the only one the next run renders.
    scene.writePreset (3);
    ASSERT_TRUE (thread.start());
    EXPECT_EQ (juce::StringArray ({ scene.folder.getChildFile ("Preset 4.pre").getFullPathName() }), thread.getPendingFiles());
    ASSERT_TRUE (scene.finished (thread));
    EXPECT_EQ (scene.names (4), scene.browser.received);
}

TEST (RenderPresetImagePreviewsThread, AStopEndsTheRunAfterThePresetBeingRendered)
{
    ThumbnailScene scene (6);
    auto thread = std::make_unique<RenderPresetImagePreviewsThread>();

    ASSERT_TRUE (thread->start());
    thread->signalThreadShouldExit();
    ASSERT_TRUE (thread->waitForThreadToExit (120000));
    ASSERT_TRUE (pumpPostedMessages());

    // The first preset was finished but never announced; it stays with the thread,
    // which frees it when it goes (LeakSanitizer watches this).
    ASSERT_EQ (1u, thread->renderedImages.size());
    ASSERT_NE (nullptr, thread->renderedImages[0]);
    EXPECT_EQ (299, thread->renderedImages[0]->width);
    EXPECT_EQ (scene.folder.getChildFile ("Preset 1.pre").getFullPathName(), thread->renderedFiles[0]);
    EXPECT_TRUE (scene.browser.received.isEmpty());

    // Stopping and deleting while a run is under way waits for it.
    ASSERT_TRUE (thread->start());
    thread.reset();
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_LT (scene.browser.received.size(), 6);
}

TEST (RenderPresetImagePreviewsThread, StartsOnlyWithEverythingItRendersFrom)
{
    ThumbnailScene scene (1);
    RenderPresetImagePreviewsThread thread;

    scene.host.effectLayer = nullptr;
    EXPECT_FALSE (thread.start());
    scene.host.effectLayer = scene.style.get();

    auto photo = scene.previewHost.photo;
    scene.previewHost.photo.reset();
    EXPECT_FALSE (thread.start());
    scene.previewHost.photo = photo;

    scene.previewHost.browser = nullptr;
    EXPECT_FALSE (thread.start());
    EXPECT_FALSE (thread.isThreadRunning());
}

TEST (RenderPresetImagePreviewsThread, AMessageFindsWhicheverBrowserIsRegisteredWhenItArrives)
{
    ThumbnailScene scene (0);
    RecordingBrowser other (scene.folder);
    auto image = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (299, 299));

    (new RenderPresetImagePreviewsCallbackMessage (image, scene.folder.getChildFile ("x.pre").getFullPathName()))->post();
    scene.previewHost.browser = &other;
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (juce::StringArray ({ "x.pre" }), other.received);
    EXPECT_TRUE (scene.browser.received.isEmpty());

    // With nobody registered the thumbnail goes with its message.
    (new RenderPresetImagePreviewsCallbackMessage (image, "y.pre"))->post();
    PresetPreviewHost::setInstance (nullptr);
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (1, other.received.size());
    PresetPreviewHost::setInstance (&scene.previewHost);
}

TEST (RenderPresetImagePreviewsThread, ThumbnailsShowTheRenderedPreset)
{
    styletest::TestArchive archive;
    auto photo = SxRetained<SxImageRgbaBytes>::adopt (styletest::makePhoto (640, 360).release());
    PresetThumbnailRenderer renderer (photo);
    EXPECT_FLOAT_EQ (0.2919921875f, renderer.getScale());

    // Rendered twice from the same settings (a fixed seed), a preset gives the same
    // thumbnail; another preset another one.
    juce::TemporaryFile a (".pre"), b (".pre");
    ASSERT_TRUE (a.getFile().replaceWithText ("0.9\n0.9\n0.9\n"));
    ASSERT_TRUE (b.getFile().replaceWithText ("0.1\n0.2\n0.3\n"));

    auto make = [] { return std::unique_ptr<Layer> (createEffectStyle ("Faded")); };
    seedRandomFloat (7);
    auto first = renderer.render (a.getFile(), make(), false);
    seedRandomFloat (7);
    auto again = renderer.render (a.getFile(), make(), false);
    seedRandomFloat (7);
    auto other = renderer.render (b.getFile(), make(), false);

    ASSERT_NE (nullptr, first.get());
    EXPECT_EQ (299, first->width);
    EXPECT_EQ (299, first->height);
    EXPECT_TRUE (first->equals (*again));
    EXPECT_FALSE (first->equals (*other));

    // An empty photograph renders nothing.
    PresetThumbnailRenderer none (SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes()));
    EXPECT_EQ (nullptr, none.render (a.getFile(), make(), false).get());
}
