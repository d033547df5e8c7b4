#pragma once

#include "layers/LayerCallbacks.h"
#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class Layer;
class LayerManager;
class PresetImageList;

//==============================================================================
/**
    The host of a thumbnail's layer stack: hands every layer the small photograph and
    answers the thumbnail's render scale, so a stack renders without the main component.
*/
class PresetRenderingLayerCallback  : public LayerCallback,
                                      public LayerManagerCallback
{
public:
    SxImageRgbaBytes* getSourceImage() override          { return image; }
    SxImageRgbaBytes* getOriginalImage() override        { return image; }
    float getRenderScale() override                      { return scale; }

    float scale = 1.0f;
    SxImageRgbaBytes* image = nullptr;      ///< not owned
};

//==============================================================================
/**
    Renders one preset at a time over a small photograph, each on a stack that holds
    the base layer and a new effect instance: the thumbnail renderer's work, also run
    on its own by the benchmark.

    Ownership: the renderer owns its stack and the small photograph; render takes over
    the effect instance (the stack deletes it after the render).
*/
class PresetThumbnailRenderer
{
public:
    /** Takes over the photograph and makes it a thumbnailSide square covering it. */
    explicit PresetThumbnailRenderer (SxRetained<SxImageRgbaBytes> photograph);
    ~PresetThumbnailRenderer();

    /** Applies the preset file to the effect and renders it over the small photograph.
        In layer mode the effect is added on top and a container or XML preset replaces
        the layers above the base; otherwise the effect becomes the stack's effect layer
        and loads the preset. A file that cannot be read leaves the effect as made.
        Null when the photograph is empty. The caller owns the result. */
    SxRetained<SxImageRgbaBytes> render (const juce::File& presetFile, std::unique_ptr<Layer> effect, bool layerMode);

    /** The thumbnails' side. */
    static constexpr int thumbnailSide = 299;

    /** The larger side of the small photograph divided by 1024. */
    float getScale() const noexcept                      { return callback.scale; }

private:
    SxRetained<SxImageRgbaBytes> small;
    PresetRenderingLayerCallback callback;
    std::unique_ptr<LayerManager> manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetThumbnailRenderer)
};

//==============================================================================
/**
    Renders, from the current photograph, a thumbnail for every preset of the style
    browser's list that has no rendered thumbnail yet, and hands each one to the browser
    in its own RenderPresetImagePreviewsCallbackMessage.

    The main component makes it, starts it with start() and stops it (waiting without
    limit) before it opens another photograph, saves the start-up settings or quits.

    start() takes everything the worker reads on the message thread: the list's files
    and its cached thumbnails, a copy of the working photograph and one new effect
    instance per preset to render. The worker then touches only its own objects; each
    thumbnail leaves it with the preset's path inside the message that carries it.

    A stop request ends the run after the preset being rendered; that thumbnail stays
    in renderedImages unannounced (the thread deletes it when it goes).
*/
class RenderPresetImagePreviewsThread  : public juce::Thread
{
public:
    RenderPresetImagePreviewsThread();

    /** Stops the run (waiting for it) and deletes the thumbnails never handed over. */
    ~RenderPresetImagePreviewsThread() override;

    /** Takes the work from the registered hosts (PresetPreviewHost, PresetBrowserHost)
        and starts the thread. False, without starting, when there is no browser list,
        photograph or effect layer, or while the thread still runs. Message thread. */
    bool start();

    /** Takes the work from these objects (see start); false when one is missing or the
        thread still runs. Message thread. */
    bool prepare (PresetImageList& list, const SxImageRgbaBytes& workingImage, const Layer& effect, bool layerMode);

    /** The paths prepare chose for the next (or current) run, in list order; unchanged
        while the thread runs. */
    const juce::StringArray& getPendingFiles() const noexcept   { return pendingFiles; }

    void run() override;

    //==============================================================================
    /** The run's thumbnails not handed over (null once handed over) and their preset
        paths at the same index. Written by the worker: read them only once the
        thread has ended. */
    std::vector<SxImageRgbaBytes*> renderedImages;
    std::vector<juce::String> renderedFiles;

private:
    void releaseRendered();

    // Taken by prepare on the message thread; used by the next run only.
    juce::StringArray pendingFiles;
    std::vector<std::unique_ptr<Layer>> pendingEffects;
    SxRetained<SxImageRgbaBytes> pendingPhotograph;
    bool pendingLayerMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderPresetImagePreviewsThread)
};

//==============================================================================
/**
    One rendered thumbnail on its way to the message thread: it gives the image to the
    style browser of the registered PresetPreviewHost (PresetManager::cacheRenderedPreview)
    and repaints the browser. With no host or browser registered by then, the image is
    dropped with the message.
*/
class RenderPresetImagePreviewsCallbackMessage  : public juce::CallbackMessage
{
public:
    RenderPresetImagePreviewsCallbackMessage (SxRetained<SxImageRgbaBytes> image, const juce::String& presetPath);

    void messageCallback() override;

    SxRetained<SxImageRgbaBytes> image;
    juce::String presetPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderPresetImagePreviewsCallbackMessage)
};
