#pragma once

class PresetManager;
class SxImageRgbaBytes;

//==============================================================================
/**
    What the preset-thumbnail renderer (RenderPresetImagePreviewsThread) needs of the
    main component beyond PresetBrowserHost (which answers the effect layer and layer
    mode): the style browser the thumbnails go to and the working photograph.

    The main component implements it and registers itself before it starts the
    renderer; tests and the developer tool register their own. The thumbnail messages
    find the browser through getInstance when they arrive, so a message that outlives
    its thread, or its browser, hands its thumbnail to whoever is registered then (or
    to nobody).

    Every call runs on the message thread.
*/
class PresetPreviewHost
{
public:
    virtual ~PresetPreviewHost() = default;

    /** The style browser that caches rendered thumbnails; may be null. */
    virtual PresetManager* getStyleBrowser() = 0;

    /** The working (preview-size) photograph; null while none is loaded. */
    virtual SxImageRgbaBytes* getWorkingImage() = 0;

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (PresetPreviewHost* host) noexcept;

    /** The registered host, or null. */
    static PresetPreviewHost* getInstance() noexcept;
};
