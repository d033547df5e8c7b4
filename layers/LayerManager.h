#pragma once

#include "Layer.h"

#include <vector>

class SxPropertySet;

//==============================================================================
/**
    The layer stack of a document, and its renderer.

    layers holds the base image layer at index 0 and the layers above it, bottom to
    top. The application keeps exactly two (the base and the active effect style) and
    swaps the effect with setEffectLayer; the general operations serve layer mode and
    the preset-thumbnail renderer.

    Ownership: the manager deletes the layers it holds when it goes and when
    removeLayer or a deleting removeLayers removes them, except registered prototypes
    (the application's kept effect styles), which it only detaches. detachLayer and the
    non-deleting removals hand a layer back to whoever took it out.

    No lock: the stack changes on the message thread only, and render runs while the
    host keeps its interface blocked.
*/
class LayerManager
{
public:
    LayerManager();

    /** Deletes every layer still in the stack (detaching registered prototypes) and
        the pending parameters. */
    virtual ~LayerManager();

    //==============================================================================
    virtual void resetAllLayers();
    virtual void randomizeAllLayers();
    virtual void randomizeLoadedPresets();
    virtual void beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage);
    virtual void endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage);

    /** Inserts right after the selected layer (or the selected sub-layer's parent);
        appends when nothing is selected. */
    virtual void insertAboveSelected (Layer* layer);

    virtual std::vector<Layer*> getLayers() const        { return layers; }

    /** The layer's position; the stack size when absent; 0 for null. */
    virtual size_t findLayer (Layer* layer) const;

    /** Selects the layer among the layers and their sub-layers, deselecting the others
        when asked, then tells the callback. */
    virtual void selectLayer (Layer* layer, bool deselectOthers);

    /** Deselects the layer, or with allOthers every other top-level layer. */
    virtual void deselectLayer (Layer* layer, bool allOthers);

    /** The first selected layer, or a layer's first selected sub-layer, bottom up. */
    virtual Layer* getSelectedLayer() const;

    /** The index of the first selected layer; 0 when none is selected. */
    virtual int getSelectedLayerIndex() const;

    virtual std::vector<Layer*> getSelectedLayers() const;

    /** The first layer above the base that is pinned above the base, or null. */
    virtual Layer* getPinnedLayer() const;

    /** Moves the first pinned layer to index 1 unless index 1 is pinned already. */
    virtual void movePinnedLayerDown();

    /** Whether a visible layer lies above the layer (or above its parent). */
    virtual bool hasVisibleLayerAbove (Layer* layer);

    virtual void setAllNeedRender();

    /** Marks the layer and every layer above it that depends on the layers below. */
    virtual void invalidateFrom (Layer* layer, bool requestRender);

    /** Marks the dependent layers above the layer; true when any layer above needs a render. */
    virtual bool invalidateAbove (Layer* layer, bool requestRender);

    /** Asks the callback to render the area (null: the whole image). */
    virtual void requestRender (const SxRect* area);

    /** Parameters that the next render takes over whole, once. */
    virtual void setPendingRenderParams (const RenderParams& params);

    /** Composites the stack bottom up and returns the result: owned by its layer, or
        with detachResult handed over to the caller (who deletes it with release()).
        Null for an empty stack or when the base layer has no image. */
    virtual SxImageRgbaBytes* render (const SxRect* area, bool regionFlag, bool detachResult);

    //==============================================================================
    /** Has every layer (and sub-layer) copy the settings its next render reads; called
        on the message thread before a render is handed to a worker, so the worker never
        reads a value that a control is writing. */
    void captureRenderSettings();

    /** Appends the layer on top. */
    void addLayer (Layer* layer);

    /** Inserts at index + 1; an index outside the stack appends on top. */
    void insertLayerAfter (Layer* layer, int index);

    void replaceLayer (Layer* newLayer, Layer* oldLayer);

    /** Single-effect mode: the layer at index 1 leaves the stack (deleted through
        removeLayer when deleteOld, else only taken out) and the new layer goes on top. */
    void setEffectLayer (Layer* layer, bool deleteOld);

    /** Inserts at the reference's position; nothing when the reference is absent. */
    void insertLayerBefore (Layer* layer, Layer* reference);

    /** Invalidates, deletes (or detaches a prototype) and takes the layer out, then
        marks the dependent layers from its old position upward. */
    void removeLayer (Layer* layer);

    /** Takes the layer out without deleting it. */
    void detachLayer (Layer* layer);

    /** all: every layer, the base included; otherwise from the top down to the base. */
    void removeLayers (bool all, bool deleteThem);

    /** The layer at index 1, or null with fewer than two layers. */
    Layer* getEffectLayer() const;

    //==============================================================================
    /** Writes the stack above the base: "LayerCount", "SelectedLayer", and per layer
        i from 1 "ClassName" + i, "EffectDictionary" + i (XML text, or a child set with
        asChildSets), "SubLayerCount" + i and the sub-layer keys. */
    void saveState (SxPropertySet& set, const bool& asChildSets);

    /** Rebuilds the stack above the base from a saved set (see the implementation for
        the quick path of unchanged undo snapshots and single-effect mode). */
    void loadState (const SxPropertySet& set, LayerCallback* host, const bool& asChildSets, bool requestRender);

    /** Writes the selected layers that belong in a layer preset, indexed from 0. */
    void saveSelectedLayers (SxPropertySet& set);

    /** Appends a layer preset's layers; false, with nothing changed, when the stack
        would exceed the maximum layer count. */
    bool addLayersFromState (const SxPropertySet& set, LayerCallback* host);

    //==============================================================================
    /** In single-effect mode (set by the application's main component) loading a
        stored stack loads into the kept effect style instead of building new layers. */
    void setSingleEffectMode (bool shouldBeSingleEffect) noexcept   { singleEffectMode = shouldBeSingleEffect; }
    bool isSingleEffectMode() const noexcept                        { return singleEffectMode; }

    /** The host; not owned. */
    LayerManagerCallback* callback = nullptr;

    /** True while the host renders at full size for saving. */
    bool fullSize = false;

private:
    std::vector<Layer*> layers;
    std::unique_ptr<RenderParams> pendingParams;
    bool singleEffectMode = false;

    int indexOf (const Layer* layer) const;

    /** Deletes the layer, or only detaches it from this manager when it is a kept prototype. */
    void disposeLayer (Layer* layer);

    /** The single-effect path of loadState. */
    void loadIntoKeptEffect (const SxPropertySet& set, int count, LayerCallback* host, const bool& asChildSets);

    /** A layer's settings stored under the key: a child set, or restored from XML text. */
    static SxPropertySet readLayerSettings (const SxPropertySet& set, const juce::String& key, bool asChildSets);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerManager)
};

/** Stores a set as XML text under a key of another set. */
void writeChildPropertySet (SxPropertySet& target, const juce::String& key, const SxPropertySet& child);

/** A new set from the XML text under the key; empty when the key is absent or not XML. */
std::unique_ptr<SxPropertySet> readChildPropertySet (const SxPropertySet& source, const juce::String& key);
