/*
 * Lets the fun-stuff tool edit items that live in layers: every layer after index 0 that
 * implements SxFunStuffPlacementToolCallback owns a list of items, and an item counts as selected
 * when the layer controller has selected its layer. A press picks a dragMode code (0 to 3 corners,
 * 5 move, 10 idle, 20 to 23 edge handles, 50 marquee, 100 to 104 buttons); drags apply that mode
 * to the selected items or to the group selectionFrame; a release performs clicked buttons or
 * reports the change to each item's owning layer and asks for a render. Arrow keys nudge the
 * selection, and the nudge timer sends the final report. Before-states for reports are copies
 * taken at the press or first key, matched back to items by pointer.
 */
#include "SxLayerFunStuffPlacementTool.h"

#include "SxFunItem.h"
#include "SxPlacementHost.h"

#include "layerpanel/LayerController.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

#include <algorithm>
#include <cmath>

// Turns marquee selection on and outlines only the hovered item, not every unselected one. With
// itemCallback null, renderDragArea always takes its render branch.
SxLayerFunStuffPlacementTool::SxLayerFunStuffPlacementTool (const juce::String& name, const juce::Image& normalImage,
                                                            const juce::Image& overImage, const juce::Image& downImage)
    : SxFunStuffPlacementTool (name, normalImage, overImage, downImage)
{
    allowMarqueeSelection = true;
    itemCallback = nullptr;
    activeIndex = 0;
    outlineUnselected = false;
    outlineHovered = true;
}

SxLayerFunStuffPlacementTool::~SxLayerFunStuffPlacementTool()
{
    // Stopping the nudge timer first keeps a pending final nudge report from calling into a tool
    // that is being destroyed.
    stopTimer (nudgeTimerId);
    deleteAllChildren();
}

//==============================================================================
Layer* SxLayerFunStuffPlacementTool::findLayerOfItem (SxFunItem* item)
{
    if (item == nullptr || layerController == nullptr || layerManager == nullptr)
        return nullptr;

    const auto layers = layerManager->getLayers();

    // Layer 0 is never treated as an item owner.
    for (size_t i = 1; i < layers.size(); ++i)
    {
        if (auto* owner = dynamic_cast<SxFunStuffPlacementToolCallback*> (layers[i]))
        {
            const auto& items = owner->getItems (this);
            if (std::find (items.begin(), items.end(), item) != items.end())
                return layers[i];
        }
    }

    return nullptr;
}

// findLayerOfItem only returns layers that passed this same cast, so the result is null only when
// no owning layer was found.
SxFunStuffPlacementToolCallback* SxLayerFunStuffPlacementTool::findCallbackOfItem (SxFunItem* item)
{
    return dynamic_cast<SxFunStuffPlacementToolCallback*> (findLayerOfItem (item));
}

bool SxLayerFunStuffPlacementTool::isItemLayerSelected (SxFunItem* item)
{
    auto* layer = findLayerOfItem (item);
    return layer != nullptr && layer->isSelected();
}

bool SxLayerFunStuffPlacementTool::isItemLayerVisible (SxFunItem* item)
{
    auto* layer = findLayerOfItem (item);
    return layer != nullptr && layer->isVisible();
}

// Gathers items in layer order, then in each owner's list order, and skips null entries. Picking
// and hovering walk this list from the end, so items of later layers and later list entries count
// as topmost. The list is empty without a controller or a manager.
std::vector<SxFunItem*> SxLayerFunStuffPlacementTool::getAllItems()
{
    std::vector<SxFunItem*> result;

    if (layerController == nullptr || layerManager == nullptr)
        return result;

    const auto layers = layerManager->getLayers();

    for (size_t i = 1; i < layers.size(); ++i)
        if (auto* owner = dynamic_cast<SxFunStuffPlacementToolCallback*> (layers[i]))
            for (auto* item : owner->getItems (this))
                if (item != nullptr)
                    result.push_back (item);

    return result;
}

// Selection is per layer, so every item of a selected layer is returned, in the same order as
// getAllItems.
std::vector<SxFunItem*> SxLayerFunStuffPlacementTool::getSelectedItems()
{
    std::vector<SxFunItem*> result;

    for (auto* item : getAllItems())
        if (isItemLayerSelected (item))
            result.push_back (item);

    return result;
}

// Each item is updated before its bounds are read, so the union reflects the latest centre and
// orientation. An empty union comes back as a zero rect at the origin.
SxRect SxLayerFunStuffPlacementTool::getItemsBounds (const std::vector<SxFunItem*>& items)
{
    SxRect r;

    for (auto* item : items)
    {
        if (item != nullptr)
        {
            item->update();
            r = unionOf (r, item->getBounds());
        }
    }

    return r.isEmpty() ? SxRect (0.0f, 0.0f, 0.0f, 0.0f) : r;
}

// taken and copies are parallel lists. Example: taken {A, B} and copies {a, b} give b for B. An
// item not in taken returns its current state, so for it the before-state equals the after-state.
SxPlacement SxLayerFunStuffPlacementTool::snapshotOf (SxFunItem* item, const std::vector<SxFunItem*>& taken,
                                                      const std::vector<SxPlacement>& copies)
{
    for (size_t i = 0; i < taken.size() && i < copies.size(); ++i)
        if (taken[i] == item)
            return copies[i];

    return *item;
}

//==============================================================================
void SxLayerFunStuffPlacementTool::selectItems (SxFunItem* item, bool add)
{
    // The frame is reset to a unit placement at the origin before any early return, so it is
    // rebuilt only when the call reaches buildFrameAround.
    selectionFrame = SxPlacement (SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f));
    selectionFrame.update();

    if (layerController == nullptr)
        return;

    if (item == nullptr)
    {
        layerController->selectLayer (nullptr, add);
        return;
    }

    auto* layer = findLayerOfItem (item);
    if (layer == nullptr)
        return;

    // A plain press on an item whose layer is already selected changes nothing, which keeps a
    // multi-selection intact so it can be dragged as a group.
    if (layer->isSelected())
    {
        if (! add)
            return;

        layerController->selectLayer (layer, true);
    }
    else
    {
        layerController->selectLayer (layer, add);
    }

    std::vector<SxPlacement*> selected;
    for (auto* i : getSelectedItems())
        selected.push_back (i);

    buildFrameAround (selected, false);
}

// Deletes whole layers, not single items. Several selected items can share one layer, so the
// layers are first reduced to a list of distinct entries.
void SxLayerFunStuffPlacementTool::deleteSelectedItems()
{
    if (layerController == nullptr)
        return;

    std::vector<Layer*> doomed;
    for (auto* item : getSelectedItems())
        if (auto* layer = findLayerOfItem (item))
            if (std::find (doomed.begin(), doomed.end(), layer) == doomed.end())
                doomed.push_back (layer);

    // These pointers are cleared before removal so none of them is left pointing into a removed
    // layer.
    currentItem = nullptr;
    hoveredItem = nullptr;
    nudgedItems.clear();

    for (auto* layer : doomed)
        layerController->removeLayer (layer);
}

void SxLayerFunStuffPlacementTool::resetSelectedItems()
{
    for (auto* item : getSelectedItems())
        if (auto* owner = findCallbackOfItem (item))
            owner->resetItem (item);
}

// Sends each item the union of the current bounds of all reported items as the changed area,
// together with its before-state from snapshotOf. Items whose owning layer is gone are skipped. A
// final report records a single undo step, through the first reporting layer's layerCallback when
// it has one and through the host otherwise.
void SxLayerFunStuffPlacementTool::reportItems (const std::vector<SxFunItem*>& items, const std::vector<SxFunItem*>& taken,
                                                const std::vector<SxPlacement>& copies, bool isFinal)
{
    const auto area = getItemsBounds (items);
    Layer* firstLayer = nullptr;

    for (auto* item : items)
    {
        auto* layer = findLayerOfItem (item);
        auto* owner = dynamic_cast<SxFunStuffPlacementToolCallback*> (layer);

        if (owner == nullptr)
            continue;

        if (firstLayer == nullptr)
            firstLayer = layer;

        owner->itemChanged (this, item, snapshotOf (item, taken, copies), area, isFinal);
    }

    if (isFinal)
    {
        if (firstLayer != nullptr && firstLayer->layerCallback != nullptr)
            firstLayer->layerCallback->saveUndoState();
        else
            SxPlacementHost::takeUndoSnapshot();
    }
}

void SxLayerFunStuffPlacementTool::reportSelectedItems (bool isFinal)
{
    reportItems (getSelectedItems(), snapshotItems, snapshots, isFinal);
}

// Only nudged items still present in some layer are reported, but the full nudgedItems list is
// passed as taken, so its indices stay aligned with nudgeSnapshots.
void SxLayerFunStuffPlacementTool::reportNudge (bool isFinal)
{
    const auto all = getAllItems();
    std::vector<SxFunItem*> alive;

    for (auto* item : nudgedItems)
        if (std::find (all.begin(), all.end(), item) != all.end())
            alive.push_back (item);

    reportItems (alive, nudgedItems, nudgeSnapshots, isFinal);
}

// The owner is told only when exactly one item is selected.
void SxLayerFunStuffPlacementTool::reportSelection()
{
    const auto selected = getSelectedItems();

    if (selected.size() == 1)
        if (auto* owner = findCallbackOfItem (selected.front()))
            owner->itemSelected (this, selected.front());
}

//==============================================================================
void SxLayerFunStuffPlacementTool::setOptionsAlpha (bool oneSelected)
{
    // The option panel stays in place but becomes fully transparent unless exactly one item is
    // selected.
    if (auto* panel = getOptionPanel())
        panel->setAlpha (oneSelected ? 1.0f : 0.0f);
}

void SxLayerFunStuffPlacementTool::setSelected (bool shouldBeSelected)
{
    // When the tool is activated with two or more items already selected, the group frame is
    // rebuilt so its handles appear at once.
    SxPlacementTool::setSelected (shouldBeSelected);

    if (! shouldBeSelected)
        return;

    const auto selected = getSelectedItems();
    if (selected.size() >= 2)
        buildFrameAround (std::vector<SxPlacement*> (selected.begin(), selected.end()), false);
}

// Runs after the layer selection changes: repaints, updates the panel, and rebuilds the group
// frame for two or more items. With one item or none the frame stays at its unit reset.
void SxLayerFunStuffPlacementTool::selectedLayerChanged (Layer*)
{
    repaintView();

    const auto selected = getSelectedItems();
    setOptionsAlpha (selected.size() == 1);

    selectionFrame = SxPlacement (SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f));
    selectionFrame.update();

    if (selected.size() >= 2)
        buildFrameAround (std::vector<SxPlacement*> (selected.begin(), selected.end()), false);
}

void SxLayerFunStuffPlacementTool::buttonClicked (juce::Button* button)
{
    // The reset button is handled here and acts on every selected item; any other button goes to
    // SxTool.
    if (button != nullptr && button->getComponentID() == "resetToolButton")
        resetSelectedItems();
    else
        SxTool::buttonClicked (button);
}

//==============================================================================
SxPoint SxLayerFunStuffPlacementTool::getLayerItemButtonPosition (SxFunItem* item, float d, int which)
{
    if (item == nullptr)
        return {};

    item->update();

    if (which == 4)
        return handleInView (*item, 5);

    const float sa = (float) std::sin (item->orientation), ca = (float) std::cos (item->orientation);
    const auto top = handleInView (*item, 4);
    const SxPoint p (top.x + d * sa, top.y + d * ca);
    const SxPoint u (ca, -sa);
    // n is at least 1 because delete is always counted, whether or not it is shown.
    const int n = 1 + ((item->showLockButton || item->showEditButton) ? 1 : 0) + (item->showCloneButton ? 1 : 0);
    const float side = n != 3 ? d * 0.5f : d;

    switch (which)
    {
        case 0:
            if (n == 2 && isLargeEnoughForButtons (item, document))
                return item->showCloneButton ? SxPoint (p.x - u.x * d * 0.5f, p.y - u.y * d * 0.5f)
                                             : SxPoint (p.x + u.x * d * 0.5f, p.y + u.y * d * 0.5f);
            return p;

        case 1:  return { p.x - u.x * side, p.y - u.y * side };
        case 2:  return { p.x + u.x * side, p.y + u.y * side };
        default: return p;
    }
}

// point is in image space, but handle and button nearness is measured in view pixels from
// viewMouseDownPoint, which the caller must set first. Returns true when the press would hit any
// item body (locked and hidden ones included), a handle of the group frame or of the single
// selected item, an enabled button, or the group frame's interior. mouseDown starts a marquee when
// this is false.
bool SxLayerFunStuffPlacementTool::hitTestPlacements (const SxPoint& point)
{
    const auto all = getAllItems();

    for (auto* item : all)
    {
        item->update();
        if (item->contains (point))
            return true;
    }

    const auto selected = getSelectedItems();
    auto near = [this] (const SxPoint& viewPoint) { return distance (viewMouseDownPoint, viewPoint) < 15.0f; };

    if (selected.size() >= 2)
    {
        selectionFrame.update();

        for (int i = 0; i < 4; ++i)
            if (near (handleInView (selectionFrame, i)))
                return true;

        if (frameEdgeHandles)
            for (int h = 4; h < 8; ++h)
                if (near (handleInView (selectionFrame, h)))
                    return true;

        return selectionFrame.contains (point);
    }

    if (selected.size() == 1)
    {
        auto* item = selected.front();

        for (int i = 0; i < 4; ++i)
            if (near (handleInView (*item, i)))
                return true;

        if (showEdgeHandles)
            for (int h = 4; h < 8; ++h)
                if (near (handleInView (*item, h)))
                    return true;

        if ((enableCloseButton && near (getLayerItemButtonPosition (item, buttonDistance, 0)))
            || (enableEditButton && near (getLayerItemButtonPosition (item, buttonDistance, 1)))
            || (enableCloneButton && near (getLayerItemButtonPosition (item, buttonDistance, 2))))
            return true;

        return item->contains (point);
    }

    return false;
}

//==============================================================================
void SxLayerFunStuffPlacementTool::renderDragArea (const SxRect& area)
{
    // No owner of this tool answers shouldRenderWhileDragging: the region is rendered.
    if (itemCallback == nullptr || itemCallback->shouldRenderWhileDragging())
        SxPlacementHost::requestRender (area, true);
    else
        repaintImageArea (area);
}

// Works out what the press should do, stores it in dragMode, and may change the selection.
// mouseDrag and mouseUp act only on the dragMode chosen here.
void SxLayerFunStuffPlacementTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    // A press while a nudge waits for its final report is ignored.
    if (nudging)
    {
        dragMode = 10;
        return;
    }

    const auto touches = view.getTouches().size();

    // Two touches start a gesture handled by the base class. While more than one touch is down or
    // a gesture is running, only the marquee anchor is updated.
    if (touches == 2)
    {
        inGesture = true;
        SxTool::mouseDown (e, view);
    }

    if (touches > 1 || inGesture)
    {
        marqueeAnchor = pressPoint;
        return;
    }

    // Clears the axis lock from the previous drag and starts idle, which does nothing on drag.
    axisLock = 0;
    dragMode = 10;

    // Before-states are copied before this press changes the selection. An item that becomes
    // selected only by this press has no copy, so snapshotOf returns its current state for it.
    snapshotItems = getSelectedItems();
    snapshots.clear();
    for (auto* item : snapshotItems)
        snapshots.push_back (*item);

    auto all = getAllItems();
    if (all.empty())
        return;

    // Must be set before hitTestPlacements, which measures handle distances from it.
    viewMouseDownPoint = SxPoint (e.position.x, e.position.y);
    pressPoint = toImage (viewMouseDownPoint);
    const auto press = pressPoint;
    const auto& v = viewMouseDownPoint;
    const bool ctrl = e.mods.isCommandDown();

    if (allowMarqueeSelection && ! hitTestPlacements (press))
    {
        dragMode = 50;
        marqueeAnchor = marqueeCorner = press;
        return;
    }

    const auto selected = getSelectedItems();
    bool selectByPress = true;

    // With two or more items selected and no command key, corners of the group frame scale and
    // turn the group and its interior moves it.
    if (selected.size() >= 2 && ! ctrl)
    {
        frameAtLastStep = selectionFrame;
        selectionFrame.update();

        float cd[4];
        bool cornerNear = false;
        for (int i = 0; i < 4; ++i)
        {
            cd[i] = distance (v, handleInView (selectionFrame, i));
            cornerNear = cornerNear || cd[i] < 15.0f;
        }

        if (cornerNear || selectionFrame.contains (press))
        {
            // l is the distance to the nearest corner, capped at 5000. When corners 0 and 3 lie
            // under 50 view pixels apart, the centre also competes. Example: 8 pixels from the
            // centre and 12 from corner 0 gives l 8, so the press is not taken as a corner and
            // moves the group if it lies inside the frame.
            float l = juce::jmin (5000.0f, cd[0], cd[1], cd[2]);
            l = juce::jmin (l, cd[3]);
            if (distance (handleInView (selectionFrame, 0), handleInView (selectionFrame, 3)) < 50.0f)
                l = juce::jmin (l, distance (v, toView (selectionFrame.centre)));

            selectByPress = false;

            if (cornerNear && (l == cd[0] || l == cd[1] || l == cd[2] || l == cd[3]))
            {
                mouseAngleAtMouseDown = angleAround (press, selectionFrame.centre);
                grabDistance = distance (press, selectionFrame.centre);
                angleAtMouseDown = (float) selectionFrame.orientation;

                // When several corners lie within 15 pixels, they are tried in the order 0, 2, 3,
                // 1.
                const int order[] = { 0, 2, 3, 1 };
                for (int i : order)
                {
                    if (cd[i] < 15.0f)
                    {
                        dragMode = i;
                        break;
                    }
                }
            }
            else if (selectionFrame.contains (press))
            {
                dragMode = 5;
            }
            else
            {
                // A corner was near but the centre won and the press is outside the frame, so the
                // press selects an item instead.
                dragMode = 10;
                selectByPress = true;
            }
        }
    }
    else if (ctrl && ! selected.empty())
    {
        // A command-press on an already selected, unlocked, visible item adds its layer and
        // returns before the picking step. If no selected item is hit, the press falls through to
        // picking with add on.
        for (auto* item : selected)
        {
            if (! item->isCurrentlyLocked && item->contains (press) && isItemLayerVisible (item))
            {
                selectItems (item, true);
                dragMode = 10;
                return;
            }
        }
    }
    else if (selected.size() == 1 && ! ctrl)
    {
        auto* n = selected.front();
        n->update();
        // activeAtMouseDown keeps a copy of the item as it was at the press.
        currentItem = n;
        activeAtMouseDown = *n;

        float hd[4];
        for (int i = 0; i < 4; ++i)
            hd[i] = distance (v, toView (n->corners[i]));

        // Top, bottom, left and right midpoints: handles 4 to 7.
        float md[4];
        for (int i = 0; i < 4; ++i)
            md[i] = distance (v, handleInView (*n, 4 + i));

        const bool freeForm = n->isFreeFormAspect;
        const float cd = distance (v, toView (n->centre));
        const float b0 = distance (v, getLayerItemButtonPosition (n, buttonDistance, 0));
        const float b1 = distance (v, getLayerItemButtonPosition (n, buttonDistance, 1));
        const float b4 = distance (v, getLayerItemButtonPosition (n, buttonDistance, 4));

        const bool cornerNear = hd[0] < 15.0f || hd[1] < 15.0f || hd[2] < 15.0f || hd[3] < 15.0f;
        const bool midNear = freeForm && (md[0] < 15.0f || md[1] < 15.0f || md[2] < 15.0f || md[3] < 15.0f);
        const bool anyNear = cornerNear || midNear || cd < 15.0f || b0 < 15.0f || b1 < 15.0f || b4 < 15.0f;

        if (anyNear || n->contains (press))
        {
            // r is the nearest of the four corners and the delete button, plus the edge midpoints
            // for free-form items and the centre when the item is under 50 view pixels across. The
            // edit, lock and reset buttons do not compete for r.
            float r = juce::jmin (5000.0f, hd[0], hd[1], hd[2]);
            r = juce::jmin (r, hd[3], b0);
            if (freeForm)
                r = juce::jmin (r, juce::jmin (md[0], md[1], md[2]), md[3]);
            if (distance (toView (n->corners[0]), toView (n->corners[3])) < 50.0f)
                r = juce::jmin (r, cd);

            const bool locked = n->isCurrentlyLocked;
            const bool large = isLargeEnoughForButtons (n, &view);
            const bool rIsHandle = r == hd[0] || r == hd[1] || r == hd[2] || r == hd[3]
                                || (freeForm && (r == md[0] || r == md[1] || r == md[2] || r == md[3]));
            selectByPress = false;

            // Unlocked items with a handle nearest start a rotate or scale. Corners are tried
            // first in the order 0, 2, 3, 1, then edge midpoints; each edge mode is mapped back to
            // its own handle in mouseDrag.
            if (! locked && (cornerNear || midNear) && rIsHandle)
            {
                mouseAngleAtMouseDown = angleAround (press, n->centre);
                grabDistance = distance (press, n->centre);
                angleAtMouseDown = (float) n->orientation;

                const int cornerOrder[] = { 0, 2, 3, 1 };
                const int midModes[] = { 20, 21, 23, 22 };     // top, bottom, left, right
                dragMode = -1;

                for (int i : cornerOrder)
                    if (dragMode < 0 && hd[i] < 15.0f)
                        dragMode = i;

                for (int i = 0; i < 4 && freeForm; ++i)
                    if (dragMode < 0 && md[i] < 15.0f)
                        dragMode = midModes[i];

                if (dragMode < 0)
                    dragMode = 10;
            }
            else if (n->showDeleteButton && b0 < 15.0f && r == b0)     dragMode = 101;
            else if (n->showEditButton && b1 < 15.0f && large)         dragMode = 100;
            // The clone button has nothing to do in the layer mode: it is neither
            // drawn nor pressed.
            else if (n->showLockButton && b1 < 15.0f && large)         dragMode = 103;
            else if (b4 < 15.0f && ! locked && n->showResetButton)     dragMode = 104;
            else if (locked || ! n->contains (press) || b4 < 15.0f)
            {
                dragMode = 10;
                selectByPress = true;
            }
            else
            {
                dragMode = 5;
                // pressPoint becomes the grab offset from the centre. Example: centre (100, 100)
                // and press (110, 95) give (10, -5); dragging to (200, 200) puts the centre at
                // (190, 205).
                pressPoint = SxPoint (press.x - n->centre.x, press.y - n->centre.y);
            }
        }
    }

    if (selectByPress)
    {
        SxFunItem* picked = nullptr;

        // Picks the topmost unlocked item on a visible layer under the press, walking getAllItems
        // from its end. The command key adds to the selection instead of replacing it.
        for (int i = (int) all.size() - 1; i >= 0 && picked == nullptr; --i)
        {
            auto* item = all[(size_t) i];
            if (! item->isCurrentlyLocked && item->contains (press) && isItemLayerVisible (item))
                picked = item;
        }

        if (picked != nullptr)
        {
            selectItems (picked, ctrl);
        }
        else
        {
            dragMode = 10;
            currentItem = nullptr;
            selectItems (nullptr, ctrl);
        }

        repaintView();
    }

    // A press that starts a move or a handle drag renders the whole image at once through
    // renderDragArea.
    const bool editing = (dragMode >= 0 && dragMode <= 3) || dragMode == 5 || (dragMode >= 20 && dragMode <= 23);

    if (currentItem != nullptr && editing)
        renderDragArea (SxPlacementView::getImageBounds (&view));

    // For a group move this anchor is the image press point, which decideAxis measures from.
    marqueeAnchor = pressPoint;

    if (dragMode == 10 && ctrl)
        repaintView();
}

// Applies the dragMode chosen at the press to the selected items, then renders the changed region.
// Nothing is reported here unless reportEveryNudgeStep is set.
void SxLayerFunStuffPlacementTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;
    const auto q = toImage (SxPoint (e.position.x, e.position.y));
    const float zoom = getZoom();

    // The marquee is checked before touches, so a marquee drag is never taken over by a gesture.
    if (dragMode == 50)
    {
        dragMarquee (q);
        return;
    }

    if (view.getTouches().size() == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    // Idle and button modes ignore drags; buttons act only on release.
    if (inGesture || dragMode == 10 || (dragMode >= 100 && dragMode <= 104))
        return;

    const auto selected = getSelectedItems();
    if (selected.empty())
        return;

    currentItem = selected.front();
    const auto boundsBefore = getItemsBounds (selected);
    const bool shift = e.mods.isShiftDown();
    const auto imageSize = view.getImageSize();
    const bool several = selected.size() >= 2;
    SxRect areaBase = boundsBefore;

    // The axis is fixed once per press, as soon as the drag reaches 10 image units on either axis,
    // and it holds until the next press. Example: dx 12 and dy 4 lock the horizontal axis, so y
    // stays at the before-state.
    auto decideAxis = [this] (float dx, float dy)
    {
        if (axisLock == 0 && (std::abs (dx) >= 10.0f || std::abs (dy) >= 10.0f))
            axisLock = std::abs (dx) > std::abs (dy) ? 1 : 2;
    };

    if (dragMode == 5 && ! several)
    {
        auto* item = selected.front();
        const auto snap = snapshotOf (item, snapshotItems, snapshots);
        SxPoint c (q.x - pressPoint.x, q.y - pressPoint.y);

        if (shift)
        {
            decideAxis (c.x - snap.centre.x, c.y - snap.centre.y);
            if (axisLock == 1) c.y = snap.centre.y;
            if (axisLock == 2) c.x = snap.centre.x;
        }

        // A centre outside the image is refused, so the item stays at its last accepted position.
        if (centreInsideImage (c, imageSize))
        {
            item->centre.x = c.x;
            item->centre.y = c.y;
        }

        item->update();
    }
    else if (dragMode == 5)
    {
        // A group moves by the step since the previous drag event, since pressPoint is moved to q
        // at the end. Unlike the single move, this path does not check the image edges.
        float dx = q.x - pressPoint.x, dy = q.y - pressPoint.y;

        if (shift)
        {
            decideAxis (q.x - marqueeAnchor.x, q.y - marqueeAnchor.y);

            // Under shift each item's locked coordinate is pinned to its before-state, and the
            // matching step is zeroed below.
            for (auto* item : selected)
            {
                const auto snap = snapshotOf (item, snapshotItems, snapshots);
                if (axisLock == 1) item->centre.y = snap.centre.y;
                if (axisLock == 2) item->centre.x = snap.centre.x;
            }

            if (axisLock == 1) dy = 0.0f;
            if (axisLock == 2) dx = 0.0f;
        }

        for (auto* item : selected)
        {
            item->centre.x += dx;
            item->centre.y += dy;
            item->update();
        }

        selectionFrame.centre.x += dx;
        selectionFrame.centre.y += dy;
        selectionFrame.update();
        pressPoint = q;
    }
    else if (dragMode >= 0 && dragMode <= 3 && ! several)
    {
        auto* item = selected.front();
        if (item->isCurrentlyLocked)
            return;

        turnAndScale (*item, q, ! shift, true);
    }
    else if (dragMode >= 20 && dragMode <= 23 && ! several)
    {
        auto* item = selected.front();
        if (item->isCurrentlyLocked)
            return;

        // Maps the edge modes back to their handles: 20 top 4, 21 bottom 5, 23 left 6, 22 right 7,
        // matching the midpoint order in mouseDown.
        const int handle = dragMode == 20 ? 4 : dragMode == 21 ? 5 : dragMode == 22 ? 7 : 6;
        item->dragHandle (handle, q, shift, false, SxPoint (50.0f, 50.0f));
        item->update();
    }
    else if (dragMode >= 0 && dragMode <= 3)
    {
        const auto frameBefore = selectionFrame.getBounds();
        turnAndScaleFrame (q, ! shift, true, std::vector<SxPlacement*> (selected.begin(), selected.end()));
        // The frame transform moves the items too. The region covers the frame before and after,
        // and areaBase makes the render below include the frame's old bounds.
        renderDragArea (grown (unionOf (frameBefore, selectionFrame.getBounds()), 95.0f / zoom));
        frameAtLastStep = selectionFrame;
        areaBase = frameBefore;
    }
    else
    {
        return;
    }

    if (dragMode == 5 && reportEveryNudgeStep)
        reportSelectedItems (false);

    const bool wide = several || selected.front()->isFreeFormAspect;
    // The margin is 95 or 25 view pixels turned into image units: at zoom 2, 25 becomes 12.5.
    // Groups and free-form items get the wider margin.
    renderDragArea (grown (unionOf (getItemsBounds (selected), areaBase), (wide ? 95.0f : 25.0f) / zoom));
}

// Finishes the press: completes a marquee, ends a gesture, runs a clicked button, or sends a final
// report, then returns to idle.
void SxLayerFunStuffPlacementTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;
    const auto selectedNow = getSelectedItems();
    setOptionsAlpha (selectedNow.size() == 1);

    if (dragMode == 50)
    {
        const auto rect = rectSpanning (marqueeAnchor, marqueeCorner);

        // Without the command key the marquee replaces the selection. Items are added one by one,
        // and an item whose layer was already selected by an earlier item in the same pass is
        // skipped.
        if (! e.mods.isCommandDown())
            selectItems (nullptr, false);

        for (auto* item : getAllItems())
        {
            item->update();
            if (item->intersectsRect (rect) && ! isItemLayerSelected (item))
                selectItems (item, true);
        }

        repaintView();
        const auto whole = SxPlacementView::getImageBounds (&view);
        if (! whole.isEmpty())
            SxPlacementHost::requestRender (whole, false);

        dragMode = 10;
        return;
    }

    const auto touches = view.getTouches().size();

    // A release with one touch still down is passed to the base class and nothing else is done.
    if (touches == 1)
    {
        SxTool::mouseUp (e, view);
        return;
    }

    if (inGesture)
    {
        inGesture = false;
        dragMode = 10;
        return;
    }

    const auto selected = getSelectedItems();

    if (! selected.empty())
    {
        currentItem = selected.front();
        // Buttons act only when mouseWasClicked is true, so a press that drags off a button does
        // nothing.
        const bool click = e.mouseWasClicked();
        bool rendered = false;

        switch (dragMode)
        {
            case 101:
                if (click) deleteSelectedItems();
                break;

            case 100:
                if (click && selected.size() == 1)
                    selected.front()->showEditCallout();
                break;

            case 104:
                if (click) resetSelectedItems();
                break;

            case 103:
                if (click)
                {
                    currentItem->toggleLocked();
                    repaintView();
                }
                break;

            case 5:
                if (selected.size() == 1)
                {
                    const auto snap = snapshotOf (currentItem, snapshotItems, snapshots);
                    // A single item that moved under 5 image units on a click counts as clicked
                    // and is not reported. A group is reported only after moving more than 2
                    // units.
                    if (click && distance (currentItem->centre, snap.centre) < 5.0f)
                        currentItem->itemClicked();
                    else
                        reportSelectedItems (true);
                }
                else if (distance (currentItem->centre, snapshotOf (currentItem, snapshotItems, snapshots).centre) > 2.0f)
                {
                    reportSelectedItems (true);
                }

                rendered = true;
                break;

            case 0: case 1: case 2: case 3:
            case 20: case 21: case 22: case 23:
                reportSelectedItems (true);
                rendered = true;
                break;

            default:
                break;
        }

        // After a move or handle drag, the whole image is rendered with the flag false, unlike the
        // renders made while dragging.
        if (rendered)
        {
            const auto whole = SxPlacementView::getImageBounds (&view);
            if (! whole.isEmpty())
                SxPlacementHost::requestRender (whole, false);
        }
    }

    dragMode = 10;
}

// Tracks the hovered item and repaints only when it changes. The pointer is also stored in
// viewMouseDownPoint and pressPoint, which other methods read.
void SxLayerFunStuffPlacementTool::mouseMove (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;
    viewMouseDownPoint = SxPoint (e.position.x, e.position.y);
    pressPoint = toImage (viewMouseDownPoint);

    const auto all = getAllItems();
    SxFunItem* hovered = nullptr;

    // The first pass looks only at unlocked items and the second only at locked ones, each topmost
    // first and on visible layers only, so an unlocked item wins over a locked one beneath the
    // same point.
    for (int pass = 0; pass < 2 && hovered == nullptr; ++pass)
    {
        for (int i = (int) all.size() - 1; i >= 0; --i)
        {
            auto* item = all[(size_t) i];
            if (item->isCurrentlyLocked != (pass == 1) || ! isItemLayerVisible (item))
                continue;

            item->update();
            if (item->contains (pressPoint))
            {
                hovered = item;
                break;
            }
        }
    }

    if (hovered == hoveredItem)
        return;

    SxRect area;
    // The old hovered item's bounds are used only while it is still listed, since its layer may
    // have been removed.
    if (hoveredItem != nullptr && std::find (all.begin(), all.end(), hoveredItem) != all.end())
        area = hoveredItem->getBounds();
    if (hovered != nullptr)
        area = unionOf (area, hovered->getBounds());

    hoveredItem = hovered;
    repaintImageArea (grown (area, 5.0f * getZoom()));
}

// Repaints on enter and exit because the hover outline is drawn only while the mouse is over the
// view.
void SxLayerFunStuffPlacementTool::mouseEnter (const juce::MouseEvent&, SxToolDocument& view)
{
    document = &view;
    repaintView();
}

void SxLayerFunStuffPlacementTool::mouseExit (const juce::MouseEvent&, SxToolDocument& view)
{
    document = &view;
    repaintView();
}

//==============================================================================
bool SxLayerFunStuffPlacementTool::keyPressed (const juce::KeyPress& key, SxToolDocument& view)
{
    document = &view;

    // Delete runs the layer panel's own remove action through a temporary button with the remove
    // id. The pointers are cleared first, and the key is reported as unused even after a removal.
    if (isDeleteKey (key))
    {
        if (layerController != nullptr)
        {
            // The panel's own removal, as if its remove button had been used.
            juce::ImageButton removeButton ("removeLayerButton");
            removeButton.setComponentID ("removeLayerButton");
            currentItem = nullptr;
            hoveredItem = nullptr;
            nudgedItems.clear();
            layerController->controlChanged (&removeButton);
        }

        return false;
    }

    if (! isArrowKey (key))
        return false;

    // The step grows from 1 to 5 image units from the 21st counted press on.
    ++nudgeRepeats;

    // Copies are taken only at the first key of a nudge sequence, so the final report's
    // before-state is the state before that first key.
    if (! nudging)
    {
        nudgedItems = getSelectedItems();
        nudgeSnapshots.clear();
        for (auto* item : nudgedItems)
            nudgeSnapshots.push_back (*item);
    }

    const auto all = getAllItems();
    std::vector<SxFunItem*> alive;
    for (auto* item : nudgedItems)
        if (std::find (all.begin(), all.end(), item) != all.end())
            alive.push_back (item);

    const auto before = getItemsBounds (alive);
    const float step = nudgeRepeats < 21 ? 1.0f : 5.0f;
    const auto dir = arrowDirection (key);

    for (auto* item : alive)
    {
        item->centre.x += dir.x * step;
        item->centre.y += dir.y * step;
        item->update();
    }

    const bool wide = alive.size() >= 2 || (alive.size() == 1 && alive.front()->isFreeFormAspect);
    const auto area = grown (unionOf (before, getItemsBounds (alive)), (wide ? 95.0f : 25.0f) / getZoom());

    if (reportEveryNudgeStep)
        reportNudge (false);

    if (! alive.empty())
        SxPlacementHost::requestRender (area, true);

    // Stopping the timer on each key keeps the final report from firing while keys still repeat.
    // nudging also makes mouseDown ignore presses until timerCallback clears it.
    stopTimer (nudgeTimerId);
    nudging = true;
    return true;
}

bool SxLayerFunStuffPlacementTool::keyStateChanged (bool isKeyDown, SxToolDocument& view)
{
    document = &view;
    return delayNudgeReport (isKeyDown, 1000);
}

// When the nudge timer fires, the nudge is reported as final and mouse presses work again. Other
// timers go to the base class.
void SxLayerFunStuffPlacementTool::timerCallback (int timerId)
{
    if (timerId != nudgeTimerId)
    {
        SxFunStuffPlacementTool::timerCallback (timerId);
        return;
    }

    stopTimer (nudgeTimerId);
    reportNudge (true);
    nudging = false;
}

//==============================================================================
void SxLayerFunStuffPlacementTool::paintEdgeHandles (juce::Graphics& g, const SxRect& area, SxPlacement* p)
{
    SxPlacementTool::paintEdgeHandles (g, area, p);
}

void SxLayerFunStuffPlacementTool::paintItemFrame (juce::Graphics& g, const SxRect& area, SxFunItem* item, bool withHandles,
                                                   bool withEdgeHandles, bool locked, float opacity)
{
    paintFrameOf (g, area, item, withHandles, withEdgeHandles, locked, opacity);
}

// Draws an outline, grey 140 when locked and 200 otherwise, over a black shadow 3 pixels wide.
// Without handles the line is 1 pixel: at opacity 0.5 the shadow alpha is 22 and the line alpha
// 127. With handles the line is 2 pixels, the shadow alpha is 100 times opacity, and white discs
// mark the four corners and the centre.
void SxLayerFunStuffPlacementTool::paintFrameOf (juce::Graphics& g, const SxRect& area, SxPlacement* p, bool withHandles,
                                                 bool withEdgeHandles, bool locked, float opacity)
{
    if (p == nullptr)
        return;

    p->update();
    const juce::uint8 grey = locked ? 140 : 200;
    const juce::Colour tone (grey, grey, grey);

    if (! withHandles)
    {
        strokeOutline (g, *p, juce::Colours::black.withAlpha ((juce::uint8) (int) (opacity * 45.0f)), 3.0f);
        strokeOutline (g, *p, tone.withAlpha ((juce::uint8) (int) (opacity * 255.0f)), 1.0f);
        return;
    }

    strokeOutline (g, *p, juce::Colours::black.withAlpha ((juce::uint8) (int) (opacity * 100.0f)), 3.0f);
    strokeOutline (g, *p, tone.withAlpha ((juce::uint8) (int) (opacity * 255.0f)), 2.0f);

    for (int i = 0; i < 4; ++i)
        paintHandleDisc (g, toView (p->corners[i]), 12.0f, 10.0f, juce::Colours::white);
    paintHandleDisc (g, toView (p->centre), 12.0f, 10.0f, juce::Colours::white);

    if (withEdgeHandles)
        paintEdgeHandles (g, area, p);
}

void SxLayerFunStuffPlacementTool::paintOverImage (juce::Graphics& g, const SxRect& area)
{
    // When paintWhileRendering is off, nothing is drawn while the host is rendering.
    if (! paintWhileRendering && SxPlacementHost::rendering())
        return;

    const auto all = getAllItems();
    const bool mouseOverView = document != nullptr && document->getViewComponent().isMouseOver (true);

    for (auto* item : all)
    {
        item->update();

        if (isItemLayerSelected (item))
            continue;

        // With outlineUnselected off, as the constructor sets it, only the hovered unselected item
        // is outlined, and only while the mouse is over the view.
        if (item == hoveredItem && ! outlineUnselected && outlineHovered && mouseOverView)
            paintItemFrame (g, area, item, false, false, item->isCurrentlyLocked, 0.6f);
        else if (outlineUnselected)
            paintItemFrame (g, area, item, false, false, item->isCurrentlyLocked, 0.5f);
    }

    const auto selected = getSelectedItems();

    // Two or more selected items get thin outlines each, plus the group frame with corner handles
    // only.
    if (selected.size() >= 2)
    {
        for (auto* item : selected)
            paintItemFrame (g, area, item, false, false, item->isCurrentlyLocked, 0.5f);

        paintFrameOf (g, area, &selectionFrame, true, false, false, 1.0f);
    }
    else if (selected.size() == 1)
    {
        auto* item = selected.front();
        const bool locked = item->isCurrentlyLocked;
        // A single item gets its frame with handles, edge handles when it is free-form, and its
        // buttons. Lock or unlock is drawn in place of edit when both are shown, and both need a
        // large enough top edge.
        const bool large = isLargeEnoughForButtons (item, document);
        paintItemFrame (g, area, item, true, item->isFreeFormAspect, locked, 1.0f);

        if (item->showDeleteButton)
            drawButton (g, "butn_close", getLayerItemButtonPosition (item, buttonDistance, 0));
        if (item->showLockButton && large)
            drawButton (g, locked ? "butn_lock" : "butn_unlock", getLayerItemButtonPosition (item, buttonDistance, 1));
        else if (item->showEditButton && large)
            drawButton (g, "butn_edit", getLayerItemButtonPosition (item, buttonDistance, 1));
        if (item->showResetButton)
            drawButton (g, "butn_reset", getLayerItemButtonPosition (item, buttonDistance, 4));
    }

    if (dragMode == 50)
        paintMarquee (g);
}
