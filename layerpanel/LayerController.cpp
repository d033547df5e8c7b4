/*
 * Shows a layer stack as a scrolling column of rows and turns the panel's buttons, popovers and
 * sub-layer call-out into edits of that stack. update() builds the widgets once, then
 * rebuildItems() makes one LayerItem per stack entry above index 0. The rows vector is kept
 * bottom-first, so rows[p] shows stack index p + 1 and the top of the stack is drawn at y = 0.
 * User actions arrive through controlChanged() and itemChosen(). They edit the stack through
 * stackEditor(), then refresh the rows, tell the registered listeners and record an undo step
 * through recordUndoStep(). Popovers and the call-out are deleted later from the message queue,
 * behind a SafePointer, because they are still running their own notifications when the panel acts
 * on them.
 */
#include "LayerController.h"

#include "LayerPanelHost.h"

#include "layers/Layer.h"
#include "layers/LayerControls.h"
#include "layers/LayerHost.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "layers/LayerStackEditor.h"
#include "layers/SubLayer.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"

#include <algorithm>

namespace
{
    /** The toolkit's packed colour: bytes alpha, red, green, blue in memory. */
    juce::uint32 packedColour (juce::uint32 r, juce::uint32 g, juce::uint32 b, juce::uint32 a = 255)
    {
        // Each channel must be 0–255, because the parts are added rather than masked and a larger
        // value would carry into the next byte. For example, (65, 65, 65) gives 255 + (65 << 8) +
        // (65 << 16) + (65 << 24).
        return a + (r << 8) + (g << 16) + (b << 24);
    }

    // Builds a plain LayerItem for any layer. The caller becomes the owner of the new row.
    LayerItem* makeLayerRow (Layer& layer)
    {
        return new LayerItem (&layer);
    }

    // Prefix of every entry name in the sub-layer call-out. controlChanged routes any sender whose
    // name contains it to chooseSubLayer, which strips the prefix and reads the remaining digits
    // as the prototype index.
    const juce::String subLayerEntryName ("gSubLayerEffectRegistry");
}

//==============================================================================
LayerController::LayerController()
{
    setColor (packedColour (65, 65, 65));
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // A negative count means no limit: atMaximum() and updateAddButton() only apply the limit when
    // it is zero or more.
    maxLayerCount = LayerHost::maximumLayerCount();

    // Layers make their rows through the registered maker; a panel is what needs them.
    LayerControls::setLayerItemMaker (&makeLayerRow);

    // The default confirmation uses a native OK/Cancel box and turns any non-zero result into
    // true. It can be replaced, and itemChosen skips the reset entirely when it is empty.
    confirmReset = [] (std::function<void (bool)> answer)
    {
        juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Reset Layers?",
                                                 "This will clear your layers and set them to the defaults", nullptr,
                                                 juce::ModalCallbackFunction::create ([answer] (int result)
                                                                                      { answer (result != 0); }));
    };
}

LayerController::~LayerController()
{
    // Timers and animations are stopped first, so that no callback or animation step reaches this
    // panel while its members are being destroyed.
    stopTimer (armDragTimer);
    stopTimer (rowsFadeInTimer);
    stopTimer (dragRenderTimer);
    animator.cancelAllAnimations (false);

    addLayerPopover.reset();
    layerActionsPopover.reset();
    closeSubLayerCallOut();

    // The add-sub-layer button is no child (see buildUI); the others go with the panel.
    if (addSubLayerButton != nullptr && addSubLayerButton->getParentComponent() == nullptr)
        delete addSubLayerButton;
}

// Every user action in controlChanged and itemChosen (apart from closing the call-out) is ignored
// while the host has no source image.
bool LayerController::hasPhotograph()
{
    return LayerPanelHost::sourceImage() != nullptr;
}

//==============================================================================
juce::ImageButton* LayerController::makeToolButton (const juce::String& name, const juce::String& image,
                                                    bool keepProportions, const juce::String& bounds,
                                                    const juce::String& tooltip, bool add)
{
    // The normal image is used for both the normal and the hover states, and the image name with
    // "_down" added is used for the pressed state.
    auto* button = new juce::ImageButton (name);
    const auto normal = SxUiImages::get (image);
    const auto down = SxUiImages::get (image + "_down");
    button->setImages (false, true, keepProportions,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       down, 1.0f, juce::Colours::transparentBlack, 0.0f);

    // With add false, the button is given no parent, so the caller owns it and must delete it.
    if (add)
        addAndMakeVisible (button);

    button->setBounds (bounds);
    button->setTooltip (tooltip);
    button->addListener (this);
    return button;
}

// Called once, from update(), while scroller is still null. The tool buttons are placed 35 px wide
// at parent.width minus 150, 115, 80 and 45.
void LayerController::buildUI()
{
    auto* titleBar = new SxColorComponent();
    titleBar->setComponentID ("titleBar");
    titleBar->setColor (packedColour (65, 65, 65));
    addAndMakeVisible (titleBar);
    titleBar->setBounds (juce::String ("0,0,parent.width,30"));

    auto* caption = new SxLabel ({}, {});
    caption->setFont (juce::Font (15.0f));
    caption->setJustificationType (juce::Justification::centredLeft);
    caption->setColour (juce::Label::textColourId, juce::Colours::white);
    caption->setText ("LAYERS", juce::dontSendNotification);
    addAndMakeVisible (caption);
    caption->setBounds (juce::String ("4, 1, 95, top + 30"));

    // Made like the others but not shown: the product decides whether to offer
    // sub-layers (the call-out still opens through controlChanged).
    addSubLayerButton = makeToolButton ("addSubLayerButton", "tool_M_layer_fx", false,
                                        "parent.width - 150, -6, left + 35, top + 44", {}, false);
    // The sub-layer button is never added as a child, so its bounds only serve to anchor the
    // call-out in openSubLayerCallOut.
    addLayerButton = makeToolButton ("addLayerButton", "tool_M_add", false, "parent.width - 115, -6, left + 35, top + 44",
                                     "Add a layer using one of the included layer styles", true);
    removeLayerButton = makeToolButton ("removeLayerButton", "tool_M_delete", true,
                                        "parent.width - 80, -6, left + 35, top + 44", "Delete the selected layer", true);
    duplicateLayerButton = makeToolButton ("duplicateLayerButton", "tool_M_layer_duplicate", true,
                                           "parent.width - 45, -6, left + 35, top + 44",
                                           "Duplicate the chosen layer or reset layers to default", true);

    auto* listBackground = new SxColorComponent();
    listBackground->setName ("layerColorComponent");
    listBackground->setColor (packedColour (77, 77, 77));
    addAndMakeVisible (listBackground);
    listBackground->setBounds (juce::String ("1, titleBar.bottom, parent.width-1, parent.height-1"));

    rowContainer = new SxComponent ("layerContainer");
    rowContainer->setComponentID ("layerContainer");
    // The 1000 px height lasts only until sizeContainer or rebuildItems gives the container its
    // real size.
    rowContainer->setSize (getWidth(), 1000);

    scroller = new SxScroller ("ImageListScroller");
    scroller->horizontal = false;
    scroller->addMouseListener (this, true);
    scroller->setComponentID ("scrollerComponent");
    scroller->setInterceptsMouseClicks (true, true);
    addAndMakeVisible (scroller);
    scroller->setBounds (juce::String ("1, titleBar.bottom, parent.width-1, parent.height-1"));
    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (10);
    // The row container becomes the scroller's viewed content, so every row lives inside the
    // scrolling area.
    scroller->setViewedComponent (rowContainer, true);
}

void LayerController::update()
{
    if (scroller == nullptr)
        buildUI();

    rebuildItems();
}

// Each row counts its height plus a 1 px gap, the same pitch used by layoutItems. For example,
// three 40 px rows give sum = 123. In a 200 px scroller the container is then stretched to fill
// the view; once the sum reaches the scroller height, it gets a fixed height of sum.
void LayerController::sizeContainer (int width)
{
    if (scroller == nullptr || rowContainer == nullptr)
        return;

    int sum = 0;

    for (auto* row : rows)
        sum += row->getItemHeight() + 1;

    if (sum < scroller->getHeight())
    {
        rowContainer->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    }
    else
    {
        // The positioner is removed first so that the relative bounds expression set in the other
        // branch cannot resize the container back.
        rowContainer->setPositioner (nullptr);
        rowContainer->setSize (width, sum);
    }
}

// Deletes every row and makes new ones from the current stack. dragShadow and pressedRow are
// cleared because they may point at the deleted children, and so may any LayerItem pointer a
// caller still holds.
void LayerController::rebuildItems()
{
    if (rowContainer != nullptr)
    {
        animator.cancelAllAnimations (false);
        rowContainer->deleteAllChildren();
    }

    rows.clear();
    dragShadow = nullptr;
    pressedRow = nullptr;

    if (layerManager == nullptr || scroller == nullptr)
        return;

    const auto stack = layerManager->getLayers();
    int sum = 0;

    // Walks from the top of the stack down to index 1, so stack entry 0 never gets a row. For
    // example, a stack of 4 gives rows for indices 3, 2 and 1 at y = 0, h + 1 and 2h + 2, named
    // Layer2, Layer1 and Layer0.
    for (int k = (int) stack.size() - 1; k >= 1; --k)
    {
        auto* layer = stack[(size_t) k];
        auto* row = layer->createLayerItem();

        if (row == nullptr)
            row = new LayerItem (layer);

        row->controller = this;
        row->setName ("Layer" + juce::String (k - 1));
        row->setBounds ("0, " + juce::String (sum) + ", left + parent.width, top + " + juce::String (row->getItemHeight()));
        rowContainer->addAndMakeVisible (row);
        row->buildItem();
        row->update();
        rows.push_back (row);
        sum += row->getItemHeight() + 1;
    }

    // After reversing, rows[0] is stack index 1 and rows.back() is the top, which is the order
    // every other method relies on.
    std::reverse (rows.begin(), rows.end());

    if (sum < scroller->getHeight())
    {
        rowContainer->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    }
    else
    {
        rowContainer->setPositioner (nullptr);
        rowContainer->setSize (getWidth(), sum);
    }

    refreshDeleteButton();

    // With only the base entry there is nothing to select, so the view goes back to the top.
    if (stack.size() > 1)
        scrollToSelected();
    else
        scroller->setViewPosition (0, 0);
}

// The delete button is disabled only when at least one row is selected and every selected row is
// pinned above the base. With no selection, or with one unpinned row among the selected ones, it
// stays enabled.
void LayerController::refreshDeleteButton()
{
    bool anySelected = false, allSelectedPinned = true;

    for (auto* row : rows)
    {
        if (row->layer->isSelected())
        {
            anySelected = true;
            allSelectedPinned = allSelectedPinned && row->layer->isPinnedAboveBase();
        }
    }

    if (removeLayerButton != nullptr)
        removeLayerButton->setEnabled (! (anySelected && allSelectedPinned));
}

void LayerController::resized()
{
    if (scroller == nullptr)
        return;

    sizeContainer (scroller->getWidth());
}

//==============================================================================
void LayerController::layoutItems()
{
    // Rows are visited from last to first, so the top of the stack is placed at y = 0 and each row
    // below it one item height plus 1 px further down. Each row moves there in a 150 ms animation.
    // The fade-in timer fires 25 ms later so that rows created with alpha 0 by makeRow become
    // visible.
    int y = 0;

    for (int i = (int) rows.size() - 1; i >= 0; --i)
    {
        auto* row = rows[(size_t) i];
        row->layoutSubItems();
        // Without dropping the positioner, the row's relative bounds would override the animated
        // position.
        row->setPositioner (nullptr);
        animator.animateComponent (row, { 0, y, row->getWidth(), row->getItemHeight() }, row->getAlpha(), 150, false,
                                   0.5, 0.5, (SxEaseCurve) 0);
        y += row->getItemHeight() + 1;
    }

    startTimer (rowsFadeInTimer, 175);
}

// The int parameter is ignored. The row is not put into rows; the caller decides where it goes,
// and it stays invisible until layoutItems' fade-in timer fires.
LayerItem* LayerController::makeRow (Layer* layer, int)
{
    auto* row = layer->createLayerItem();

    if (row == nullptr)
        row = new LayerItem (layer);

    row->controller = this;
    // The name uses the row count before the caller inserts the row, so a new row with three
    // existing rows is named Layer2.
    row->setName ("Layer" + juce::String ((int) rows.size() - 1));
    row->setBounds ("0, 1, left + parent.width, top + " + juce::String (row->getBaseHeight()));
    rowContainer->addAndMakeVisible (row);
    row->buildItem();
    row->setAlpha (0.0f);
    return row;
}

// Runs down to index 0, so rows[0], the bottom of the stack, is brought to the front last and ends
// up frontmost.
void LayerController::bringRowsToFront()
{
    for (int i = (int) rows.size() - 1; i >= 0; --i)
        rows[(size_t) i]->toFront (false);
}

void LayerController::tellListeners (Layer* layer)
{
    // Iterates over a copy, so a listener may add or remove listeners during the call without
    // breaking the loop.
    for (auto* listener : std::vector<LayerChangedDelegate*> (listeners))
        listener->selectedLayerChanged (layer);
}

namespace
{
    /** With no document's editor registered: the stack's own edits, and undo steps
        through the panel's host, as the host's other changes take theirs. */
    struct PanelStackEditor  : LayerStackEditor
    {
        void recordStep (LayerManager&) override      { LayerPanelHost::takeUndoSnapshot(); }
    };
}

// A registered editor is always preferred. Otherwise every panel shares this one function-local
// PanelStackEditor.
LayerStackEditor& LayerController::stackEditor()
{
    static PanelStackEditor own;
    auto* registered = LayerStackEditor::getInstance();
    return registered != nullptr ? *registered : own;
}

void LayerController::recordUndoStep (LayerManager* stack)
{
    // A panel not given its stack yet has nothing of the document's to record: the
    // host takes its snapshot as before.
    if (stack != nullptr)
        stackEditor().recordStep (*stack);
    else
        LayerPanelHost::takeUndoSnapshot();
}

// Only rows are counted, so stack entry 0 is not included. For example, with maxLayerCount 8 and 8
// rows this returns true.
bool LayerController::atMaximum() const
{
    return maxLayerCount >= 0 && (int) rows.size() >= maxLayerCount;
}

// True as soon as one selected row is not pinned above the base. duplicateSelected and the actions
// popover use it to decide whether copying is possible.
bool LayerController::hasUnpinnedSelection() const
{
    for (auto* row : rows)
        if (row->layer->isSelected() && ! row->layer->isPinnedAboveBase())
            return true;

    return false;
}

// With index -1 the layer goes in through insertLayer(..., true), and its row is placed right
// after the first selected row in rows, which is directly above it on screen. The new row starts
// at that row's y, so it animates up from there. Any other index value only selects
// insertLayer(..., false) and adds the row at the top; the number itself is not used. Each call
// records its own undo step and returns null when the panel has no stack or container.
LayerItem* LayerController::addLayer (Layer* layer, int index)
{
    if (layer == nullptr || layerManager == nullptr || rowContainer == nullptr)
        return nullptr;

    auto* row = makeRow (layer, 1);

    if (index == -1)
    {
        stackEditor().insertLayer (*layerManager, layer, true);

        auto found = std::find_if (rows.begin(), rows.end(), [] (LayerItem* r) { return r->layer->isSelected(); });

        if (found != rows.end())
        {
            // The row starts at the selected row's y, so the layout animation appears to push it
            // up out of that row.
            row->setBounds ("0, " + juce::String ((*found)->getY()) + ", left + parent.width, top + "
                            + juce::String (row->getBaseHeight()));
            rows.insert (found + 1, row);
        }
        else
        {
            rows.push_back (row);
        }
    }
    else
    {
        stackEditor().insertLayer (*layerManager, layer, false);
        rows.push_back (row);
    }

    bringRowsToFront();
    layoutItems();
    selectItem (row, false, false);
    resized();
    tellListeners (layer);

    // The add button is disabled here when the limit is reached. deleteSelected and
    // updateAddButton are what enable it again.
    if (atMaximum() && addLayerButton != nullptr)
        addLayerButton->setEnabled (false);

    recordUndoStep (layerManager);
    return row;
}

//==============================================================================
LayerItem* LayerController::getSelectedItem()
{
    // Each row's sub-rows are checked before the row itself, so a selected sub-layer is returned
    // ahead of its selected owner. Rows are searched bottom of the stack first.
    for (auto* row : rows)
    {
        for (auto* sub : row->subRows)
            if (sub->layer != nullptr && sub->layer->isSelected())
                return sub;

        if (row->layer->isSelected())
            return row;
    }

    return nullptr;
}

LayerItem* LayerController::getItemForLayer (Layer* layer)
{
    // Only top-level rows are searched, so passing a sub-layer finds nothing and selectLayer then
    // does nothing.
    for (auto* row : rows)
        if (row->layer == layer)
            return row;

    return nullptr;
}

// There are three paths. A null item clears the selection and empties the delegate's panel. When
// add is true, the item's layer is toggled in a multi-selection. Otherwise the item becomes the
// only selection. The last two tell listeners and, unless keepScroll is set, scroll to the first
// selected row.
void LayerController::selectItem (LayerItem* item, bool add, bool keepScroll)
{
    if (layerManager == nullptr)
        return;

    if (item == nullptr || item->layer == nullptr)
    {
        layerManager->selectLayer (nullptr, true);

        if (delegate != nullptr)
            delegate->buildLayerPanel (nullptr);

        for (auto* row : rows)
            row->update();

        return;
    }

    auto* layer = item->layer;

    if (add)
    {
        if (layer->isSelected())
            layerManager->deselectLayer (layer, false);
        else
            layerManager->selectLayer (layer, false);

        // The delegate shows a panel only when exactly one layer ends up selected. That is the
        // toggled layer if it is still selected, otherwise the one that remains.
        const auto selected = layerManager->getSelectedLayers();

        if (delegate != nullptr)
        {
            if (selected.size() == 1)
                delegate->buildLayerPanel (layer->isSelected() ? layer : selected.front());
            else
                delegate->buildLayerPanel (nullptr);
        }

        for (auto* row : rows)
            row->update();

        // The delete button follows the whole selection: a pinned row selected first
        // must not keep it disabled once deletable rows join.
        refreshDeleteButton();
    }
    else
    {
        const auto selected = layerManager->getSelectedLayers();
        // The item is already the only selection if it is the single entry in getSelectedLayers.
        // It also counts when nothing is listed, it has a parentLayer, and the manager's
        // getSelectedLayer is this layer. In that case the method returns before notifying
        // listeners or scrolling.
        const bool onlySelection = layer->isSelected()
                                    && (selected.size() == 1 ? selected.front() == layer
                                                             : (selected.empty() && layer->parentLayer != nullptr
                                                                && layerManager->getSelectedLayer() == layer));

        if (onlySelection)
            return;

        layerManager->selectLayer (layer, true);

        if (delegate != nullptr)
            delegate->buildLayerPanel (layer);

        for (auto* row : rows)
            row->update();

        // Only the row's own pinned flag is checked here, unlike refreshDeleteButton, which checks
        // isPinnedAboveBase on each selected layer.
        if (removeLayerButton != nullptr)
            removeLayerButton->setEnabled (! item->pinned);
    }

    tellListeners (layer);

    if (! keepScroll)
        scrollToSelected();
}

void LayerController::selectLayer (Layer* layer, bool add)
{
    // A null layer clears the selection, which is how deselectAll works.
    if (layer == nullptr)
    {
        selectItem (nullptr, false, false);
        return;
    }

    if (auto* row = getItemForLayer (layer))
        selectItem (row, add, false);
}

void LayerController::deselectAll()
{
    selectLayer (nullptr, false);
}

void LayerController::selectAllLayers()
{
    if (layerManager == nullptr)
        return;

    // The delegate's panel is emptied once per row. Listeners are told once, with the bottom row's
    // layer.
    for (auto* row : rows)
    {
        layerManager->selectLayer (row->layer, false);

        if (delegate != nullptr)
            delegate->buildLayerPanel (nullptr);

        row->update();
    }

    if (! rows.empty())
        tellListeners (rows.front()->layer);
}

// Finds the centre c of the first selected row and scrolls only when c lies outside the visible
// area. For example, a row at y = 400 with h = 40 gives c = 420; with a 300 px panel the view
// moves to 420 + 20 - 150 = 290. With no selected row, c and h stay 0.
void LayerController::scrollToSelected()
{
    if (scroller == nullptr)
        return;

    const int panelHeight = getHeight();
    int h = 0, c = 0;

    for (auto* row : rows)
    {
        if (row->layer->isSelected())
        {
            h = row->getHeight();
            c = row->getY() + h / 2;
            break;
        }
    }

    const auto visible = scroller->getViewArea();

    if (c < visible.getY() || c > visible.getY() + visible.getHeight())
        scroller->setViewPosition (0, c + h / 2 - panelHeight / 2);
}

//==============================================================================
void LayerController::removeItem (LayerItem* item)
{
    // A sub-row is taken out of its owner's subRows list. The selection then moves to the sub-row
    // now at the same position, clamped to the last one, or to the owner if none are left. The row
    // is deleted and the sub-layer removed, and the owner is re-rendered. A top-level row is
    // removed from the stack and deleted, and the row below it is selected. For example, removing
    // rows[3] of 5 selects rows[2], and removing rows[0] selects the new rows[0] because jlimit
    // clamps -1 to 0. Either way update() then rebuilds every row, so callers must not use row
    // pointers afterwards. No undo step is recorded here; callers record it.
    if (item == nullptr || layerManager == nullptr)
        return;

    if (auto* subRow = dynamic_cast<SubLayerItem*> (item))
    {
        LayerItem* owner = nullptr;
        int p = 0;

        for (auto* row : rows)
        {
            auto found = std::find (row->subRows.begin(), row->subRows.end(), subRow);

            if (found != row->subRows.end())
            {
                owner = row;
                p = (int) std::distance (row->subRows.begin(), found);
                row->subRows.erase (found);
                break;
            }
        }

        if (owner == nullptr)
            return;

        // The neighbour is selected before subRow is deleted, so selectItem never sees the deleted
        // row.
        if (! owner->subRows.empty())
            selectItem (owner->subRows[(size_t) juce::jmin (p, (int) owner->subRows.size() - 1)], false, false);
        else
            selectItem (owner, false, false);

        auto* subLayer = subRow->layer;
        delete subRow;
        stackEditor().removeSubLayer (*owner->layer, subLayer);
        layerManager->invalidateFrom (owner->layer, true);
    }
    else
    {
        auto found = std::find (rows.begin(), rows.end(), item);

        if (found == rows.end())
            return;

        const int p = (int) std::distance (rows.begin(), found);
        stackEditor().removeLayer (*layerManager, item->layer);
        rows.erase (found);
        delete item;

        if (rows.empty())
            selectItem (nullptr, false, false);
        else
            selectItem (rows[(size_t) juce::jlimit (0, (int) rows.size() - 1, p - 1)], false, false);

        layerManager->requestRender (nullptr);
    }

    update();
    tellListeners (nullptr);
}

void LayerController::removeItemAt (int index)
{
    // Indices outside the range of rows are ignored.
    if (index >= 0 && index < (int) rows.size())
        removeItem (rows[(size_t) index]);
}

void LayerController::removeLayer (Layer* layer)
{
    // Only top-level layers can be removed this way, because getItemForLayer does not search
    // sub-rows.
    if (layer != nullptr)
        if (auto* row = getItemForLayer (layer))
            removeItem (row);
}

void LayerController::updateAddButton()
{
    // With no limit set, the add button is never changed here. It is also left alone until all
    // three tool buttons exist.
    if (maxLayerCount < 0)
        return;

    if (addLayerButton != nullptr && duplicateLayerButton != nullptr && removeLayerButton != nullptr)
        addLayerButton->setEnabled ((int) rows.size() < maxLayerCount);
}

void LayerController::addLayerChangedListener (LayerChangedDelegate* listener)
{
    // Removing the listener first keeps each listener in the list at most once; it moves to the
    // end and is notified last.
    removeLayerChangedListener (listener);
    listeners.push_back (listener);
}

void LayerController::removeLayerChangedListener (LayerChangedDelegate* listener)
{
    auto found = std::find (listeners.begin(), listeners.end(), listener);

    if (found != listeners.end())
        listeners.erase (found);
}

//==============================================================================
void LayerController::controlChanged (juce::Component* sender)
{
    // Dispatches on the sender's component name. The call-out check comes before the photograph
    // check, so the call-out can close even when the host has no source image.
    if (sender == nullptr)
        return;

    // The sub-layer call-out closed without a choice: it touches nothing of itself
    // after this call returns, so it goes from the message queue.
    if (subLayerCallOut != nullptr && sender == subLayerCallOut)
    {
        juce::Component::SafePointer<LayerController> self (this);
        auto* closing = subLayerCallOut;
        juce::MessageManager::callAsync ([self, closing]
        {
            if (self != nullptr && self->subLayerCallOut == closing)
                self->closeSubLayerCallOut();
        });
        return;
    }

    if (! hasPhotograph())
        return;

    const auto name = sender->getName();

    // contains() also matches the entry labels, whose names start with the same prefix, but those
    // labels are set not to take mouse clicks.
    if (name.contains (subLayerEntryName))
        chooseSubLayer (sender);
    else if (name == "addLayerButton")
        openAddLayerPopover();
    else if (name == "addSubLayerButton")
        openSubLayerCallOut();
    else if (name == "removeLayerButton")
        deleteSelected();
    else if (name == "duplicateLayerButton")
        openLayerActionsPopover();
}

// A selected sub-layer has priority: the first one found is removed alone and the method returns.
// Otherwise every selected row that is not pinned above the base is deleted. Two or more are
// removed in one pass here and the top row is selected. A single row goes through removeItem. When
// nothing can be deleted, only the resize, the add-button check and the undo step run.
void LayerController::deleteSelected()
{
    if (layerManager == nullptr)
        return;

    for (auto* row : rows)
    {
        for (auto* sub : row->subRows)
        {
            if (sub->layer != nullptr && sub->layer->isSelected())
            {
                // A deleted sub-layer is a step of its own too, or undo would skip it.
                removeItem (sub);
                recordUndoStep (layerManager);
                return;
            }
        }
    }

    std::vector<LayerItem*> doomed;

    for (auto* row : rows)
        if (row->layer->isSelected() && ! row->layer->isPinnedAboveBase())
            doomed.push_back (row);

    if (doomed.size() >= 2)
    {
        for (auto* row : doomed)
        {
            // Each layer leaves the stack before its row is erased and deleted, so the layer
            // pointer is read while the row still exists.
            stackEditor().removeLayer (*layerManager, row->layer);
            rows.erase (std::find (rows.begin(), rows.end(), row));
            delete row;
        }

        selectItem (rows.empty() ? nullptr : rows.back(), false, false);
        layerManager->requestRender (nullptr);
        update();
        tellListeners (nullptr);
    }
    else if (doomed.size() == 1)
    {
        removeItem (doomed.front());
    }

    resized();

    // Deleting can bring the count back under the limit, so the add button that addLayer disabled
    // is enabled again here.
    if (maxLayerCount >= 0 && (int) rows.size() < maxLayerCount && addLayerButton != nullptr)
        addLayerButton->setEnabled (true);

    recordUndoStep (layerManager);
}

void LayerController::releasePopoverLater (SxPopoverComboBox* box)
{
    // The box is still inside its own notification; it goes once that has returned,
    // unless a newer popover already replaced it.
    juce::Component::SafePointer<LayerController> self (this);
    juce::MessageManager::callAsync ([self, box]
    {
        if (self == nullptr)
            return;

        // The comparison uses the address only, and the lambda never dereferences box. If the slot
        // already holds a newer popover, nothing is reset.
        if (self->addLayerPopover.get() == box)
            self->addLayerPopover.reset();
        else if (self->layerActionsPopover.get() == box)
            self->layerActionsPopover.reset();
    });
}

void LayerController::openAddLayerPopover()
{
    // Assigning to the unique_ptr destroys any previous add-layer popover. The entries come only
    // from the delegate, so without a delegate the box is empty.
    addLayerPopover = std::make_unique<SxPopoverComboBox> ("addLayerButtonComboBox", 125, 500, 1);
    addLayerPopover->callback = this;

    if (delegate != nullptr)
        delegate->addLayerItems (addLayerPopover.get());

    addLayerPopover->showPopover (addLayerButton);
}

void LayerController::openLayerActionsPopover()
{
    // Replaces any earlier actions popover. itemChosen treats the entries by position: 0
    // duplicates, 1 resets, 2 saves a preset and 3 saves the defaults.
    layerActionsPopover = std::make_unique<SxPopoverComboBox> ("duplicateLayerPopoverBox", 150, 150, 0);
    auto* box = layerActionsPopover.get();
    box->callback = this;
    box->addItem ("Duplicate Layer");
    box->addItem ("Reset Layers");
    box->addItem ("Save Layer Preset");

    auto* host = LayerPanelHost::getInstance();

    // The fourth entry exists only when the host uses startup layer settings, so index 3 can only
    // be chosen then.
    if (host != nullptr && host->usesStartupLayerSettings())
        box->addItem ("Save Layers as Defaults");

    const bool canCopy = hasUnpinnedSelection();
    // Duplicating needs an unpinned selected layer and room below the limit. Saving a preset needs
    // only the unpinned selection.
    box->setItemEnabled ("Duplicate Layer", canCopy && ! atMaximum());
    box->setItemEnabled ("Save Layer Preset", canCopy);
    box->showPopover (duplicateLayerButton);
}

void LayerController::itemChosen (SxPopoverComboBox* box, int index)
{
    if (box == nullptr)
        return;

    // The box is scheduled for release before anything else, so it goes even on the early returns
    // below.
    releasePopoverLater (box);

    if (box->getName() == "addLayerButtonComboBox")
    {
        if (delegate != nullptr && hasPhotograph())
            delegate->addLayerFromGroup (box, index);

        return;
    }

    if (box->getName() != "duplicateLayerPopoverBox" || ! hasPhotograph())
        return;

    switch (index)
    {
        case 0:
            duplicateSelected();
            break;

        case 1:
        {
            // The confirmation can answer after this panel is gone, so the SafePointer is checked
            // before the host resets the layers.
            juce::Component::SafePointer<LayerController> self (this);

            if (confirmReset)
                confirmReset ([self] (bool ok)
                {
                    if (ok && self != nullptr)
                        if (auto* host = LayerPanelHost::getInstance())
                            host->resetLayers();
                });
            break;
        }

        case 2:
            if (delegate != nullptr)
                delegate->showSaveLayerPresetDialog();
            break;

        case 3:
            if (auto* host = LayerPanelHost::getInstance())
                host->saveLayersAsDefaults();
            break;

        default:
            break;
    }
}

void LayerController::popoverClosed (SxPopoverComboBox* box)
{
    if (box != nullptr)
        releasePopoverLater (box);
}

// With zero or one selected layer, the first selected row's layer is copied directly above itself.
// With several, every unpinned selected row is copied through addLayer until the limit is reached.
// Either way one more undo step is recorded and keyboard focus goes back to the document view if
// it is showing.
void LayerController::duplicateSelected()
{
    if (layerManager == nullptr || rowContainer == nullptr)
        return;

    const auto focusDocument = []
    {
        if (auto* host = SxToolkitHost::getInstance())
            if (auto* view = host->getDocumentView())
                if (view->isShowing())
                    view->grabKeyboardFocus();
    };

    if (layerManager->getSelectedLayers().size() <= 1)
    {
        auto* s = getSelectedItem();

        // getSelectedItem can return a sub-row, whose own pinned flag is also checked. Nothing is
        // copied at the limit.
        if (s == nullptr || s->pinned || s->layer->isPinnedAboveBase() || atMaximum())
            return;

        for (size_t p = 0; p < rows.size(); ++p)
        {
            auto* original = rows[p]->layer;

            if (! original->isSelected())
                continue;

            // Directly above the original, at stack index p + 2.
            auto* copy = stackEditor().duplicateLayer (*layerManager, *original, (int) p + 2);

            if (copy == nullptr)
                break;

            auto* row = makeRow (copy, 1);
            rows.insert (rows.begin() + (long) p + 1, row);
            bringRowsToFront();
            layoutItems();
            selectItem (row, false, false);
            resized();
            copy->layerChanged (nullptr);
            break;
        }
    }
    else
    {
        std::vector<LayerItem*> originals;

        for (auto* row : rows)
            if (row->layer->isSelected() && ! row->layer->isPinnedAboveBase())
                originals.push_back (row);

        // The originals are deselected first so they no longer count as selected when
        // addLayer(copy, -1) looks for a selected row to place the copy after.
        for (auto* row : originals)
            layerManager->deselectLayer (row->layer, false);

        Layer* firstCopied = nullptr;

        for (auto* row : originals)
        {
            // A stack holds at most the product's maximum: copies stop there.
            if (atMaximum())
                break;

            // A layer that makeCopy cannot copy is skipped, and the remaining originals are still
            // copied.
            auto* copy = LayerStackEditor::makeCopy (*row->layer);

            if (copy == nullptr)
                continue;

            addLayer (copy, -1);

            if (firstCopied == nullptr)
                firstCopied = row->layer;
        }

        // Rendering is invalidated above the first original that was copied.
        if (firstCopied != nullptr)
            layerManager->invalidateAbove (firstCopied, true);

        layoutItems();
        resized();
    }

    if (atMaximum() && addLayerButton != nullptr)
        addLayerButton->setEnabled (false);

    recordUndoStep (layerManager);
    focusDocument();
}

//==============================================================================
void LayerController::openSubLayerCallOut()
{
    // Builds one entry per sub-layer prototype: a 32 px button with a centred label and a
    // separator, placed every 37 px. The content is n * 35 px tall with a minimum of 50; for
    // example, n = 2 gives 70 px, with entries at y = 0 and y = 37.
    closeSubLayerCallOut();

    const auto prototypes = getSubLayerPrototypes();
    const int n = (int) prototypes.size();
    auto content = std::make_unique<SxComponent> (juce::String());
    content->setSize (150, juce::jmax (n * 35, 50));

    const auto rowImage = SxUiImages::get ("ShareTableButton_Down");
    const auto separator = SxUiImages::get ("breaker-bar_share");
    int y = 0;

    for (int j = 0; j < n; ++j)
    {
        // The name is the prefix followed by the entry index, which chooseSubLayer reads back as
        // the prototype index.
        auto* entry = new SxImageButton (subLayerEntryName + juce::String (j));
        content->addAndMakeVisible (entry);
        entry->setImages (false, true, false,
                          rowImage, 0.0f, juce::Colours::transparentBlack,
                          rowImage, 0.9f, juce::Colours::transparentBlack,
                          rowImage, 1.0f, juce::Colours::transparentBlack, 0.0f);
        entry->setBounds (0, y, content->getWidth(), 32);
        entry->addListener (this);
        entry->setEnabled (true);

        auto* label = new juce::Label (subLayerEntryName + "Label" + juce::String (j),
                                       prototypes[(size_t) j]->getEffectName());
        label->setFont (juce::Font (14.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        entry->addAndMakeVisible (label);
        label->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

        auto* line = new SxImageComponent ({});
        line->setImage (separator, juce::RectanglePlacement::stretchToFit);
        content->addAndMakeVisible (line);
        line->setBounds (3, y + entry->getHeight() + 5, content->getWidth(), separator.getHeight() / 2);
        line->setInterceptsMouseClicks (false, false);

        y += 37;
    }

    auto* host = SxToolkitHost::getInstance();
    auto* window = host != nullptr ? host->getMainWindow() : nullptr;

    // When the host has no main window, the toolkit's main component is used instead.
    if (window == nullptr)
        window = SxToolkitHost::mainComponent();

    juce::Rectangle<int> target;

    if (addSubLayerButton != nullptr)
    {
        const auto area = addSubLayerButton->getBounds();
        // The button has no parent, so its bounds are taken as being in this panel's space and
        // converted to the window's, or to screen space when there is no window.
        target = window != nullptr ? window->getLocalArea (this, area) : localAreaToGlobal (area);
    }

    // The panel keeps ownership of the content, and the call-out box only receives its raw
    // pointer.
    subLayerCallOutContent = std::move (content);
    subLayerCallOut = new SxCallOutBox (subLayerCallOutContent.get(), target, window, false);
    subLayerCallOut->closeCallback = this;
    SxToolkitHost::enterOverlay (subLayerCallOut, false);
    resized();
}

// subLayerCallOut is cleared before deletion, so any call that arrives while the box is being
// destroyed sees null. The overlay is exited only if the box is still modal, because
// chooseSubLayer may already have exited it. The content is released after the box.
void LayerController::closeSubLayerCallOut()
{
    if (subLayerCallOut != nullptr)
    {
        auto* closing = subLayerCallOut;
        subLayerCallOut = nullptr;

        if (closing->isCurrentlyModal())
            SxToolkitHost::exitOverlay (closing);

        delete closing;
    }

    if (subLayerCallOutContent != nullptr)
    {
        // Its children are deleted with it (SxComponent).
        subLayerCallOutContent.reset();
    }
}

void LayerController::chooseSubLayer (juce::Component* sender)
{
    // The prefix is removed and the rest read as an integer; for example, prefix + "2" gives j =
    // 2.
    const int j = sender->getName().replace (subLayerEntryName, {}).getIntValue();

    if (subLayerCallOut != nullptr)
    {
        // The entry that reported this is inside the call-out: both go once the click
        // has returned.
        auto* chosen = subLayerCallOut;
        // The call-out is taken off screen now, but deleted later through the queue, because the
        // clicked entry inside it is still running.
        SxToolkitHost::exitOverlay (chosen);
        chosen->setVisible (false);
        juce::Component::SafePointer<LayerController> self (this);
        juce::MessageManager::callAsync ([self, chosen]
        {
            if (self != nullptr && self->subLayerCallOut == chosen)
                self->closeSubLayerCallOut();
        });
    }

    if (rows.empty())
        return;

    const auto prototypes = getSubLayerPrototypes();

    if (j < 0 || j >= (int) prototypes.size())
        return;

    // Until ownership passes, made owns the new instance, so it is deleted on each early return
    // below, including when it is not a SubLayer.
    std::unique_ptr<Layer> made (prototypes[(size_t) j]->createInstance());
    auto* sub = dynamic_cast<SubLayer*> (made.get());

    if (sub == nullptr)
        return;

    LayerItem* target = nullptr;

    // The target is the first row, bottom first, that is selected itself or holds a selected
    // sub-layer.
    for (auto* row : rows)
    {
        if (row->layer->isSelected() || row->hasSelectedSubLayer())
        {
            target = row;
            break;
        }
    }

    if (target == nullptr)
        return;

    // Ownership is handed to addSubLayer only once a target row is known.
    made.release();
    auto* subRow = target->addSubLayer (sub, -1);
    selectItem (subRow, false, false);
    sub->subLayerChanged();
    resized();
    recordUndoStep (layerManager);
}

//==============================================================================
void LayerController::timerCallback (int timerId)
{
    // Each timer is stopped as it fires, so all three act as one-shot timers.
    stopTimer (timerId);

    switch (timerId)
    {
        case armDragTimer:
            dragArmed = true;
            break;

        case rowsFadeInTimer:
            for (auto* row : rows)
                animator.fadeIn (row, 150);
            break;

        case dragRenderTimer:
            if (layerManager != nullptr)
            {
                const auto stack = layerManager->getLayers();

                if (lowestChangedIndex != 0)
                {
                    // The changed index is offset by one to give the stack index. For example, 2
                    // invalidates from stack[3], and an index outside the stack does nothing. A
                    // value of 0 instead marks the whole stack for rendering.
                    const int k = lowestChangedIndex + 1;

                    if (k >= 0 && k < (int) stack.size())
                        layerManager->invalidateFrom (stack[(size_t) k], true);
                }
                else
                {
                    layerManager->setAllNeedRender();
                    layerManager->requestRender (nullptr);
                }

                recordUndoStep (layerManager);
            }
            break;

        default:
            break;
    }
}
