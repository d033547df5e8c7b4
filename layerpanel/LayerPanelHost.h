#pragma once

#include <juce_core/juce_core.h>

class LayerCallback;
class SxImageRgbaBytes;

//==============================================================================
/**
    What the layer panel needs of the application's main component beyond the
    toolkit's host (modal overlay, document view, main window) and the layers' host
    (the maximum layer count): the photograph, undo snapshots, starting the layers
    again, the start-up layer defaults and the one-shot render-overlay suppression.

    The layer-mode main component implements this and registers itself; tests and the
    developer tool register a fake. With nothing registered there is no photograph, so
    every button and mouse gesture of the panel does nothing.

    Every call runs on the message thread.
*/
class LayerPanelHost
{
public:
    virtual ~LayerPanelHost() = default;

    /** The main component's layer callback: its source image (null while no
        photograph is loaded) and its undo snapshots. May be null. */
    virtual LayerCallback* getLayerCallback() = 0;

    /** Starts the document again from the current photograph with the default layers
        ("Reset Layers"). */
    virtual void resetLayers() = 0;

    /** Stores the current layers as the start-up defaults ("Save Layers as Defaults"). */
    virtual void saveLayersAsDefaults() = 0;

    /** Whether the product keeps start-up layer defaults (offers "Save Layers as Defaults"). */
    virtual bool usesStartupLayerSettings() const = 0;

    /** The next render shows no "Rendering..." overlay (a row's visibility change that
        needs nothing above it rendered). */
    virtual void suppressNextRenderOverlay() = 0;

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (LayerPanelHost* host) noexcept;

    /** The registered host, or null. */
    static LayerPanelHost* getInstance() noexcept;

    /** The registered host's source image, or null (no host, no callback, no photograph). */
    static SxImageRgbaBytes* sourceImage();

    /** The registered host's undo snapshot, when there is one. */
    static void takeUndoSnapshot();
};
