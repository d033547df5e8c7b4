#pragma once

#include "LayerControllerDelegate.h"
#include "LayerItem.h"

#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/controls/SxPopoverComboBox.h"

#include <functional>
#include <memory>
#include <vector>

class LayerManager;
class LayerStackEditor;
class SxCallOutBox;
class SxScroller;

//==============================================================================
/**
    The layer panel of the layer mode: a panel titled "LAYERS" listing one row per
    layer of the stack above the base image layer, the topmost layer at the top.

    The user selects layers (a control-click adds or removes one), renames, hides and
    fades them in their rows, adds a layer of a style the delegate offers, deletes,
    duplicates and resets layers, saves the selected layers as a layer preset, drags
    rows (alone or the selected block) to reorder the stack, and adds sub-layers of
    the sub-layer registry. rows[i] shows the layer at stack index i + 1.

    The host sets delegate and layerManager and calls update, which builds the panel
    and its rows; it calls update again whenever it replaced or changed the stack.
    The panel changes the stack only through stackEditor (removing, inserting,
    duplicating and reordering layers, each user action closed as one undo step of the
    document); it selects layers and asks for renders itself. It reaches the main
    component through LayerPanelHost (photograph, resets), SxToolkitHost (overlay,
    document view, window) and LayerHost (the maximum layer count). While no
    photograph is loaded every button and mouse gesture does nothing.

    Timers: 100 arms a drag after the pointer rested 400 ms, 1000 renders again 160 ms
    after a drag moved rows, 150 fades the rows in after a layout.

    Everything runs on the message thread.
*/
class LayerController  : public SxColorComponent,
                         public juce::Button::Listener,
                         public SxControlChangedCallback,
                         public juce::MultiTimer,
                         public SxPopoverComboBoxCallback
{
public:
    LayerController();
    ~LayerController() override;

    enum TimerIds { armDragTimer = 100, rowsFadeInTimer = 150, dragRenderTimer = 1000 };

    //==============================================================================
    /** The first sub-row or row whose layer is selected, from the bottom row up and
        within a row its sub-rows first; null when none. */
    virtual LayerItem* getSelectedItem();

    /** Adds the layer to the stack (index -1: above the selected layer; else on top)
        and its row to the panel, selects it and takes an undo snapshot. */
    virtual LayerItem* addLayer (Layer* layer, int index);

    virtual void selectAllLayers();
    virtual void deselectAll();

    /** selectItem on the layer's row (none: nothing); null deselects everything. */
    virtual void selectLayer (Layer* layer, bool add);

    /** The selection step behind every click: add toggles (control-click), keepScroll
        leaves the list where it is. */
    virtual void selectItem (LayerItem* item, bool add, bool keepScroll);

    /** Removes a row or sub-row together with its layer or sub-layer. */
    virtual void removeItem (LayerItem* item);
    virtual void removeItemAt (int index);
    virtual void removeLayer (Layer* layer);

    /** Stacks the rows from the top, animated, then fades them in. */
    virtual void layoutItems();

    /** The row showing the layer (sub-rows are not searched), or null. */
    virtual LayerItem* getItemForLayer (Layer* layer);

    /** Enables the add-layer button exactly while there is room for another layer. */
    virtual void updateAddButton();

    /** The row position whose slot centre is nearest the row's centre. */
    virtual int getDropIndex (LayerItem* row);

    virtual void addLayerChangedListener (LayerChangedDelegate* listener);
    virtual void removeLayerChangedListener (LayerChangedDelegate* listener);

    /** Scrolls the first selected row into view when its centre is outside it. */
    virtual void scrollToSelected();

    /** Makes the rows again from the stack. */
    virtual void rebuildItems();

    /** Builds the fixed part: title, buttons, list background, scroller. */
    virtual void buildUI();

    //==============================================================================
    /** Builds the panel the first time, then makes the rows again. */
    void update() override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback (int timerId) override;

    /** The panel's buttons, the sub-layer call-out's entries and its closing. */
    void controlChanged (juce::Component* sender) override;
    void buttonClicked (juce::Button* button) override          { controlChanged (button); }
    void itemChosen (SxPopoverComboBox* box, int index) override;
    void popoverClosed (SxPopoverComboBox* box) override;

    //==============================================================================
    // Dragging rows.

    /** Moves the dragged set so that the pressed row takes position drop. */
    void dragLayer (int drop, std::vector<LayerItem*> set, LayerItem* pressed);

    /** The new order of the rows when the selected block is dragged by pressed. */
    void reorderSelectedRows (std::vector<LayerItem*> set, LayerItem* pressed);

    /** The rows' layers become the stack above the base, rows[0] first. */
    void rebuildStackFromRows();

    //==============================================================================
    /** What the panel's stack edits go through: the registered LayerStackEditor (the
        document's), or with none the panel's own, which edits the stack and takes its
        undo steps through LayerPanelHost. */
    static LayerStackEditor& stackEditor();

    /** Closes a user action of the panel as one undo step of the document (without a
        stack: the host's snapshot). */
    static void recordUndoStep (LayerManager* stack);

    /** Asks whether to reset the layers; answers through the callback (true: OK).
        The panel shows an OK / Cancel box; tests replace the question. */
    std::function<void (std::function<void (bool)>)> confirmReset;

    //==============================================================================
    EaseComponentAnimator animator;
    juce::Component* dragShadow = nullptr;               ///< a child of the row container while dragging
    LayerControllerDelegate* delegate = nullptr;         ///< not owned
    int maxLayerCount = -1;                              ///< negative: no limit
    LayerManager* layerManager = nullptr;                ///< not owned
    std::vector<LayerItem*> rows;                        ///< owned by the row container
    std::vector<LayerChangedDelegate*> listeners;        ///< not owned
    SxCallOutBox* subLayerCallOut = nullptr;             ///< owned while open
    juce::ImageButton* addSubLayerButton = nullptr;
    juce::ImageButton* addLayerButton = nullptr;
    bool dragging = false;
    bool dragArmed = false;
    int lastDragY = 0;
    LayerItem* pressedRow = nullptr;
    int lowestChangedIndex = -1;
    juce::ImageButton* duplicateLayerButton = nullptr;
    juce::ImageButton* removeLayerButton = nullptr;
    SxScroller* scroller = nullptr;
    SxComponent* rowContainer = nullptr;

    /** The popovers last opened (held until they closed and the next one opens). */
    SxPopoverComboBox* getAddLayerPopover() const noexcept       { return addLayerPopover.get(); }
    SxPopoverComboBox* getLayerActionsPopover() const noexcept   { return layerActionsPopover.get(); }

private:
    std::unique_ptr<SxPopoverComboBox> addLayerPopover, layerActionsPopover;
    std::unique_ptr<juce::Component> subLayerCallOutContent;
    juce::Point<int> pressPoint;
    bool rebuildingRows = false;

    /** Whether the main component has a photograph (every action needs one). */
    static bool hasPhotograph();

    juce::ImageButton* makeToolButton (const juce::String& name, const juce::String& image, bool keepProportions,
                                       const juce::String& bounds, const juce::String& tooltip, bool add);

    /** Sizes the row container to the rows' total height (at least the scroller's). */
    void sizeContainer (int width);

    /** The row for a new layer, named, placed at the top and built, invisible. */
    LayerItem* makeRow (Layer* layer, int y);

    void bringRowsToFront();

    /** Enabled unless rows are selected and every selected one is pinned. */
    void refreshDeleteButton();
    void tellListeners (Layer* layer);
    bool atMaximum() const;
    bool hasUnpinnedSelection() const;
    void deleteSelected();
    void openAddLayerPopover();
    void openLayerActionsPopover();
    void openSubLayerCallOut();
    void chooseSubLayer (juce::Component* sender);
    void closeSubLayerCallOut();
    void duplicateSelected();
    void releasePopoverLater (SxPopoverComboBox* box);
    void dragStep (juce::Point<int> p);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerController)
};
