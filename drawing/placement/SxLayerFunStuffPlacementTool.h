#pragma once

#include "SxFunStuffPlacementTool.h"

#include "layerpanel/LayerControllerDelegate.h"

class Layer;
class LayerManager;
class LayerController;

//==============================================================================
/**
    The fun-stuff tool of the layer mode, where every decorative item lives in a layer
    of its own. It gathers the items of every layer that offers them (layers that are
    SxFunStuffPlacementToolCallback), and its selection is the layer panel's: an item is
    selected when its layer is, and selecting an item selects its layer. Several items
    are edited together through a frame, moved with Shift locking the motion to one
    axis, nudged with the arrow keys, deleted with the Delete key (which removes their
    layers), reset from the tool strip's reset button and picked with a rubber band.

    Until the owner sets both the layer manager and the layer panel the tool sees no
    items and does nothing.
*/
class SxLayerFunStuffPlacementTool  : public SxFunStuffPlacementTool,
                                     public LayerChangedDelegate
{
public:
    SxLayerFunStuffPlacementTool (const juce::String& name, const juce::Image& normalImage,
                                  const juce::Image& overImage, const juce::Image& downImage);
    ~SxLayerFunStuffPlacementTool() override;

    //==============================================================================
    /** View position of button 0 delete, 1 lock or edit, 2 clone, 4 reset: d pixels
        inside the top edge, d apart. */
    virtual SxPoint getLayerItemButtonPosition (SxFunItem* item, float d, int which);

    /** The union of the items' bounds; (0, 0, 0, 0) for none. */
    virtual SxRect getItemsBounds (const std::vector<SxFunItem*>& items);

    /** The layer whose items hold the item, or null. */
    virtual Layer* findLayerOfItem (SxFunItem* item);
    virtual SxFunStuffPlacementToolCallback* findCallbackOfItem (SxFunItem* item);
    virtual bool isItemLayerSelected (SxFunItem* item);

    /** The items of every item layer above the base, bottom first. */
    virtual std::vector<SxFunItem*> getAllItems();

    virtual void paintItemFrame (juce::Graphics& g, const SxRect& area, SxFunItem* item, bool withHandles,
                                 bool withEdgeHandles, bool locked, float opacity);

    /** Selects the item's layer (or, with add, toggles it); null deselects. */
    virtual void selectItems (SxFunItem* item, bool addToSelection);
    virtual void deleteSelectedItems();
    virtual void resetSelectedItems();
    virtual void reportSelectedItems (bool isFinal);
    virtual void reportSelection();
    virtual void reportNudge (bool isFinal);

    /** The items whose layer is selected, in getAllItems order. */
    std::vector<SxFunItem*> getSelectedItems();

    //==============================================================================
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    bool keyPressed (const juce::KeyPress& key, SxToolDocument& view) override;
    bool keyStateChanged (bool isKeyDown, SxToolDocument& view) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseExit (const juce::MouseEvent& e, SxToolDocument& view) override;
    void paintEdgeHandles (juce::Graphics& g, const SxRect& area, SxPlacement* p) override;
    bool hitTestPlacements (const SxPoint& imagePoint) override;
    void bringToFront() override    {}
    void sendToBack() override      {}
    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerId) override;
    void selectedLayerChanged (Layer* layer) override;

    using SxFunStuffPlacementTool::keyPressed;
    using SxFunStuffPlacementTool::keyStateChanged;
    using SxFunStuffPlacementTool::mouseUp;
    using SxFunStuffPlacementTool::mouseMove;
    using SxFunStuffPlacementTool::mouseDown;
    using SxFunStuffPlacementTool::mouseDrag;
    using SxFunStuffPlacementTool::mouseEnter;
    using SxFunStuffPlacementTool::mouseExit;

    //==============================================================================
    LayerManager* layerManager = nullptr;           ///< not owned
    LayerController* layerController = nullptr;     ///< not owned
    std::vector<SxPlacement> snapshots;             ///< the selected items at the press
    std::vector<SxFunItem*> nudgedItems;            ///< not owned
    int axisLock = 0;                               ///< 0 free, 1 horizontal, 2 vertical

private:
    /** Whether the item's layer is shown. */
    bool isItemLayerVisible (SxFunItem* item);

    /** The snapshot taken at the press of the item, or its current state. */
    SxPlacement snapshotOf (SxFunItem* item, const std::vector<SxFunItem*>& taken, const std::vector<SxPlacement>& copies);

    /** The items of the last press, in the order their snapshots were taken. */
    std::vector<SxFunItem*> snapshotItems;

    void reportItems (const std::vector<SxFunItem*>& items, const std::vector<SxFunItem*>& taken,
                      const std::vector<SxPlacement>& copies, bool isFinal);

    /** Renders the area interactively while dragging (no owner answers otherwise). */
    void renderDragArea (const SxRect& area);

    void setOptionsAlpha (bool oneSelected);

    /** The frame of an item or of the selection frame. */
    void paintFrameOf (juce::Graphics& g, const SxRect& area, SxPlacement* p, bool withHandles,
                       bool withEdgeHandles, bool locked, float opacity);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLayerFunStuffPlacementTool)
};
