#pragma once

#include "RenderParams.h"

#include <juce_core/juce_core.h>

namespace juce { class Component; }
class Layer;
class SxTool;
class SxPropertySet;
class SxImageRgbaBytes;

//==============================================================================
/**
    The host of a layer: where it finds the photograph and how it reports changes.
    Every operation has a harmless default, so a thumbnail renderer or a test only
    implements what it needs.
*/
class LayerCallback
{
public:
    virtual ~LayerCallback() = default;

    /** The working (preview-size) source image; null while no photograph is loaded. */
    virtual SxImageRgbaBytes* getSourceImage()           { return nullptr; }

    /** The full-size image. */
    virtual SxImageRgbaBytes* getOriginalImage()         { return nullptr; }

    /** Repaints the document view. */
    virtual void repaintDocument() {}

    /** Takes an undo snapshot after a settings change. */
    virtual void saveUndoState() {}

    /** Makes a tool current and deselects the previous one; null resets to no tool. */
    virtual void toolSelected (SxTool* tool)             { juce::ignoreUnused (tool); }
};

//==============================================================================
/**
    The host of a LayerManager: schedules renders and answers the preview scale.
*/
class LayerManagerCallback
{
public:
    virtual ~LayerManagerCallback() = default;

    /** Schedules a render of the area (null: the whole image); the busy spinner shows
        only when showSpinner is true. */
    virtual void requestRender (bool showSpinner, const SxRect* area)       { juce::ignoreUnused (showSpinner, area); }

    /** Render-relevant settings changed; hosts usually request a render. */
    virtual void parametersChanged (bool showSpinner, const SxRect* area)   { juce::ignoreUnused (showSpinner, area); }

    /** The scale of preview renders. */
    virtual float getRenderScale()                                          { return 1.0f; }

    /** The selection of the stack changed. */
    virtual void layerSelectionChanged() {}
};

//==============================================================================
/**
    A layer addon: an object that gives a layer extra tools and settings. It belongs
    to its layer: construction registers it with Layer::addAddon, destruction takes it
    out again, and the layer deletes the addons it still holds when it goes.
*/
class AddonCallback
{
public:
    /** Registers with the owning layer (which must not be null). */
    explicit AddonCallback (Layer& owningLayer);

    /** Takes itself out of the owning layer's list. */
    virtual ~AddonCallback();

    /** Reloads the addon's controls from its values. */
    virtual void updateControls() {}

    /** One of the addon's controls changed. */
    virtual void controlChanged (juce::Component* sender) = 0;

    /** Makes the addon's tools. The layer never calls it. */
    virtual void createTools() {}

    /** Builds the addon's controls for the layer's tool bar. */
    virtual void createControls (Layer* layer) = 0;

    virtual void loadSettings (const SxPropertySet& set, const bool& asChildSets) = 0;
    virtual void saveSettings (SxPropertySet& set, const bool& asChildSets) = 0;

    /** The layer's source image changed (flag: a new document). */
    virtual void sourceImageChanged (SxImageRgbaBytes* image, bool flag) = 0;

    virtual void deleteControls() = 0;

    virtual void beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage) = 0;
    virtual void endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage) = 0;

    /** Runs before the layer's own render. */
    virtual void render (RenderParams& params)     { juce::ignoreUnused (params); }

    Layer& getLayer() const noexcept               { return layer; }

    /** When set, the addon makes no tools of its own. */
    bool suppressTools = false;

private:
    Layer& layer;

    JUCE_DECLARE_NON_COPYABLE (AddonCallback)
};
