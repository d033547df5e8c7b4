/*
 * Renders preset thumbnails on a worker thread and hands each one to the style browser. start
 * takes its inputs from the registered hosts. prepare copies the working photograph and makes one
 * effect instance for each preset without a cached preview. run passes each file and instance to
 * one PresetThumbnailRenderer, which reuses a single layer stack and clears it back after every
 * render. Each finished image travels in its own callback message, which looks up the registered
 * host only when it arrives.
 */
#include "RenderPresetImagePreviewsThread.h"

#include "PresetBrowserHost.h"
#include "PresetImageList.h"
#include "PresetManager.h"
#include "PresetPreviewHost.h"
#include "layers/LayerManager.h"
#include "layers/PresetFile.h"
#include "layers/StaticImageLayer.h"
#include "core/util/SxPresetFolders.h"

namespace
{
    // The single registered host, set and read only through PresetPreviewHost's static accessors.
    PresetPreviewHost* registeredPreviewHost = nullptr;

    /** Layer presets hold stacks, not one style's settings: they get no thumbnail. */
    bool isLayerPreset (const juce::File& file)
    {
        return file.hasFileExtension ("prel") || file.getParentDirectory().getFileName() == SxPresetFolders::name (SxPresetFolders::Kind::layer);
    }
}

void PresetPreviewHost::setInstance (PresetPreviewHost* host) noexcept   { registeredPreviewHost = host; }
PresetPreviewHost* PresetPreviewHost::getInstance() noexcept             { return registeredPreviewHost; }

//==============================================================================
PresetThumbnailRenderer::PresetThumbnailRenderer (SxRetained<SxImageRgbaBytes> photograph)
    : small (std::move (photograph)), manager (std::make_unique<LayerManager>())
{
    // Resizing aims at a square of thumbnailSide - 1, which is 298.
    const float side = (float) (thumbnailSide - 1);

    // A missing or empty photograph, or a failed resize, drops the photograph, and from then on
    // render returns null for every preset. Scale example: a 298 by 397 result gives 397 / 1024,
    // about 0.39.
    if (small != nullptr && ! small->isNull() && small->resizeToFill (SxRect (0.0f, 0.0f, side, side), 1))
        callback.scale = (float) juce::jmax (small->width, small->height) / 1024.0f;
    else
        small.reset();

    // Every layer of the stack receives this one pointer; small keeps the image alive.
    callback.image = small.get();

    // The stack's host is this renderer, never the main component: nothing the
    // message thread uses is reached from here.
    manager->callback = &callback;
}

PresetThumbnailRenderer::~PresetThumbnailRenderer()
{
    // The stack (with its base layer) goes before the photograph it points at.
    manager.reset();
}

SxRetained<SxImageRgbaBytes> PresetThumbnailRenderer::render (const juce::File& presetFile, std::unique_ptr<Layer> effect,
                                                              bool layerMode)
{
    // An early return here still deletes the effect, because the unique_ptr goes out of scope.
    if (small == nullptr || effect == nullptr)
        return {};

    // The base layer: the first one of the stack when there is one, else a new one.
    const auto layers = manager->getLayers();

    // A base layer is added only when the stack is empty or its first layer is not a
    // StaticImageLayer.
    if (layers.empty() || dynamic_cast<StaticImageLayer*> (layers.front()) == nullptr)
    {
        auto* base = new StaticImageLayer();
        base->sourceImage = small.get();
        manager->addLayer (base);
    }

    // From here the stack owns the instance, through addLayer or setEffectLayer.
    auto* e = effect.release();
    e->layerManager = manager.get();
    e->layerCallback = &callback;

    if (layerMode)
        manager->addLayer (e);
    else
        manager->setEffectLayer (e, false);

    manager->selectLayer (e, true);
    e->setNeedsRender (true);

    const auto contents = PresetFile::readFile (presetFile);

    // In layer mode, a non-text preset with settings replaces the stack through loadState. In
    // every other case the preset applies to the effect alone, and if that fails the effect keeps
    // the settings it was made with.
    if (layerMode && contents.form != PresetFile::Form::text && contents.hasSettings())
        manager->loadState (contents.settings, &callback, false, true);
    else if (PresetFile::applyTo (*e, contents))
        e->setNeedsRender (true);

    // A scaled thumbnail render rather than a full-size one.
    RenderParams params;
    params.scale = callback.scale;
    params.fullSize = false;
    params.regionFlag = false;
    params.thumbnail = true;
    manager->setPendingRenderParams (params);

    auto image = SxRetained<SxImageRgbaBytes>::adopt (manager->render (nullptr, false, true));

    // Every preset starts again from the base layer alone.
    manager->removeLayers (false, true);
    return image;
}

//==============================================================================
RenderPresetImagePreviewsThread::RenderPresetImagePreviewsThread()
    : juce::Thread (juce::String())
{
}

RenderPresetImagePreviewsThread::~RenderPresetImagePreviewsThread()
{
    // Waits without limit, so the preset being rendered is finished first; only then are the
    // worker's vectors released.
    stopThread (-1);
    releaseRendered();
}

void RenderPresetImagePreviewsThread::releaseRendered()
{
    // Null entries were handed to messages already; the only thumbnail left is the one kept when a
    // stop arrived.
    for (auto* image : renderedImages)
        if (image != nullptr)
            image->release();

    renderedImages.clear();
    renderedFiles.clear();
}

bool RenderPresetImagePreviewsThread::start()
{
    // A missing link anywhere in the chain makes start return false without starting the thread.
    auto* host = PresetPreviewHost::getInstance();
    auto* browser = host != nullptr ? host->getStyleBrowser() : nullptr;
    auto* list = browser != nullptr ? browser->getPresetList() : nullptr;
    auto* photograph = host != nullptr ? host->getWorkingImage() : nullptr;
    auto* effect = PresetBrowserHost::effectLayer();

    if (list == nullptr || photograph == nullptr || effect == nullptr)
        return false;

    if (! prepare (*list, *photograph, *effect, PresetBrowserHost::layerMode()))
        return false;

    startThread();
    return true;
}

bool RenderPresetImagePreviewsThread::prepare (PresetImageList& list, const SxImageRgbaBytes& workingImage,
                                               const Layer& effect, bool layerMode)
{
    // A running worker still reads the pending members, so they are not replaced while it runs.
    if (isThreadRunning() || workingImage.isNull())
        return false;

    // A copy, so the worker never touches the message thread's photograph.
    auto photograph = SxRetained<SxImageRgbaBytes>::adopt (workingImage.createCopy());

    if (photograph == nullptr || photograph->isNull())
        return false;

    juce::StringArray files;
    std::vector<std::unique_ptr<Layer>> effects;
    const auto& cached = list.getRenderedPreviews();

    // For example, 10 files with 3 cached and 1 layer preset give 6 instances.
    for (auto& file : list.listAllPresetFiles())
    {
        if (isLayerPreset (file))
            continue;

        if (std::any_of (cached.begin(), cached.end(), [&file] (const PresetRenderedCacheImage* c) { return c->presetFile == file; }))
            continue;

        // Made here rather than on the worker: a new style draws its first settings
        // from the shared random generator, which the message thread also uses.
        std::unique_ptr<Layer> instance (effect.createInstance());

        // One failed instance discards the whole batch and leaves the previous pending work as it
        // was.
        if (instance == nullptr)
            return false;

        if (layerMode)
            instance->randomize();

        files.add (file.getFullPathName());
        effects.push_back (std::move (instance));
    }

    // The pending members are assigned only after every instance exists.
    pendingFiles = files;
    pendingEffects = std::move (effects);
    pendingPhotograph = std::move (photograph);
    pendingLayerMode = layerMode;
    return true;
}

void RenderPresetImagePreviewsThread::run()
{
    // Releases anything left over from the previous run.
    releaseRendered();

    // pendingFiles stays as it is while the run lasts: the message thread may read it.
    const auto& files = pendingFiles;
    // Emptied explicitly, so the moved-from vector is known to be empty.
    auto effects = std::move (pendingEffects);
    pendingEffects.clear();

    // A second run without a new prepare finds the photograph already moved away and ends.
    if (pendingPhotograph == nullptr)
        return;

    PresetThumbnailRenderer renderer (std::move (pendingPhotograph));

    // Stops at the shorter of the two lists; prepare makes them equal.
    for (int i = 0; i < files.size() && i < (int) effects.size(); ++i)
    {
        auto image = renderer.render (juce::File (files[i]), std::move (effects[(size_t) i]), pendingLayerMode);

        // Recorded before the stop check. On a stop, image.release() gives up its reference and
        // leaves the thumbnail owned by renderedImages, for releaseRendered to free.
        renderedImages.push_back (image.get());
        renderedFiles.push_back (files[i]);

        // A stop ends the run here: the finished thumbnail stays unannounced.
        if (threadShouldExit())
        {
            (void) image.release();
            break;
        }

        // The entry is handed over whole: the message carries the image and its path.
        renderedImages.back() = nullptr;

        // A null render posts no message; its entry has already been cleared.
        if (image != nullptr)
            (new RenderPresetImagePreviewsCallbackMessage (std::move (image), files[i]))->post();
    }
}

//==============================================================================
RenderPresetImagePreviewsCallbackMessage::RenderPresetImagePreviewsCallbackMessage (SxRetained<SxImageRgbaBytes> i,
                                                                                    const juce::String& path)
    : image (std::move (i)), presetPath (path)
{
}

void RenderPresetImagePreviewsCallbackMessage::messageCallback()
{
    // Looked up at delivery time, so whichever host is registered then gets the thumbnail.
    auto* host = PresetPreviewHost::getInstance();
    auto* browser = host != nullptr ? host->getStyleBrowser() : nullptr;

    // With no browser, the image goes with the message.
    if (browser == nullptr)
        return;

    if (image != nullptr)
        browser->cacheRenderedPreview (presetPath, image.get());

    // Drops the message's reference now, not when the message itself is deleted.
    image.reset();
    browser->repaint();
}
