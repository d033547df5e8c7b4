#pragma once

#include "GenericAppComponent.h"
#include "GenericAppLayerSplitter.h"

#include "layerpanel/LayerController.h"
#include "layerpanel/LayerPanelHost.h"
#include "toolkit/base/SxPanelComponent.h"

/**
    The product's extension of the main component: finishes start-up through timer
    1000, handles the save choices of its popover, and hosts the layer panel of the
    layer mode.

    In layer mode (a product answering isLayerMode yes) the interface build puts a
    LayerController in the top half of the effect panel and the adjustment pages in
    the bottom half; this component is the panel's delegate (makes layers of the
    current group's styles, shows the selected layer's pages, asks for a layer
    preset's name) and its LayerPanelHost. A new document starts with one layer of
    the first style; choosing a style adds a layer of it; undo and redo restore the
    whole stack. Outside layer mode nothing of this is built.
*/
class GenericAppComponentLayers  : public GenericAppComponent,
                                   public LayerControllerDelegate,
                                   public LayerPanelHost
{
public:
    GenericAppComponentLayers();
    ~GenericAppComponentLayers() override;

    /** The one main component (the panel host's accessor of the same name is the same
        object in a window). */
    using GenericAppComponent::getInstance;

    void initialiseComplete() override;
    void timerCallback (int timerId) override;

    //==============================================================================
    // Layer mode.
    void buildUI() override;
    void newProject (bool fresh) override;
    void selectEffect (int index, bool render) override;
    void undo() override;
    void redo() override;

    /** The layer panel (layer mode only), else null. */
    LayerController* getLayerPanel() const noexcept             { return layerPanel; }

    /** The split of the effect panel between the layer panel and the adjustment pages,
        which follows the panel and remembers its sizes (layer mode only). */
    GenericAppLayerSplitter& getLayerSplitter() noexcept        { return splitter; }
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    // LayerControllerDelegate
    Layer* createLayer (Layer* prototype) override;
    void buildLayerPanel (Layer* layer) override;
    void addLayerItems (SxPopoverComboBox* box) override;
    void addLayerFromGroup (SxPopoverComboBox* box, int index) override;
    void showSaveLayerPresetDialog() override           { GenericAppComponent::showSaveLayerPresetDialog(); }

    // LayerPanelHost
    LayerCallback* getLayerCallback() override                  { return this; }
    void resetLayers() override                                 { newProject (true); }
    void saveLayersAsDefaults() override                        { saveStartupLayerSettings(); }
    bool usesStartupLayerSettings() const override              { return usesStartupSettings(); }
    void suppressNextRenderOverlay() override                   { suppressRenderOverlayOnce(); }

private:
    bool startUpFinished = false;
    LayerController* layerPanel = nullptr;      ///< a child of the effect panel (layer mode)
    GenericAppLayerSplitter splitter;

    /** The adjustment pages take the effect panel's bottom half in layer mode. */
    void placeAdjustmentPages();

    /** The view stops showing a layer's output (it shows the working image until the
        next render), before layers go or release their images. */
    void letGoOfShownResult();

    /** Applies an undo or redo snapshot of the whole stack. */
    void applyLayerSnapshot (SxPropertySet snapshot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponentLayers)
};
