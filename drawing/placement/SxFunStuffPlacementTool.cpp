/*
 * Edits the picture items that an item callback lists. It handles selection, moving, scaling and
 * turning, plus the small buttons drawn around the selected item: delete, edit or lock, clone and
 * reset. getItemList returns the callback's list by reference, so reordering and cloning change
 * that list directly; without a callback an empty list is returned. mouseDown picks a dragMode
 * from what lies near the press: 1 move, 2 handle, 666 delete, 10 edit, 11 clone, 12 reset, 20
 * lock. mouseDrag applies modes 1 and 2, and mouseUp acts on button modes only for a click and
 * commits changes. currentItem and hoveredItem are checked against the list before they are used.
 */
#include "SxFunStuffPlacementTool.h"

#include "SxFunItem.h"
#include "SxPlacementHost.h"

#include "toolkit/base/SxUiImages.h"

#include <algorithm>
#include <cmath>

SxFunStuffPlacementTool::SxFunStuffPlacementTool (const juce::String& name, const juce::Image& normalImage,
                                                  const juce::Image& overImage, const juce::Image& downImage)
    : SxPlacementTool (name, normalImage, overImage, downImage)
{
    activeIndex = 0;
    dragMode = 10;
}

SxFunStuffPlacementTool::~SxFunStuffPlacementTool()
{
    deleteAllChildren();
}

//==============================================================================
std::vector<SxFunItem*>& SxFunStuffPlacementTool::getItemList()
{
    if (itemCallback == nullptr)
    {
        // The empty list is cleared on every call, so entries pushed into it without a callback do
        // not persist.
        noItems.clear();
        return noItems;
    }

    return itemCallback->getItems (this);
}

std::vector<SxFunItem*> SxFunStuffPlacementTool::getSelectedItemList()
{
    std::vector<SxFunItem*> result;

    for (auto* item : getItemList())
        if (item != nullptr && item->isSelected)
            result.push_back (item);

    return result;
}

bool SxFunStuffPlacementTool::isListed (const SxFunItem* item)
{
    const auto& list = getItemList();
    // A null item never counts as listed.
    return item != nullptr && std::find (list.begin(), list.end(), item) != list.end();
}

void SxFunStuffPlacementTool::renderWholeImage (bool interactive)
{
    const auto whole = SxPlacementView::getImageBounds (document);
    if (! whole.isEmpty())
        SxPlacementHost::requestRender (whole, interactive);
}

//==============================================================================
void SxFunStuffPlacementTool::bringToFront()
{
    auto& list = getItemList();

    // This needs a valid active index and at least two items. It moves the active item to the end
    // and follows it: A B C with index 0 becomes B C A with index 2.
    if (activeIndex < 0 || activeIndex >= (int) list.size() || list.size() < 2)
        return;

    auto* item = list[(size_t) activeIndex];
    list.erase (list.begin() + activeIndex);
    list.push_back (item);
    activeIndex = (int) list.size() - 1;
}

void SxFunStuffPlacementTool::sendToBack()
{
    auto& list = getItemList();

    // sendToBack is the mirror of bringToFront: A B C with index 2 becomes C A B with index 0.
    if (activeIndex < 0 || activeIndex >= (int) list.size() || list.size() < 2)
        return;

    auto* item = list[(size_t) activeIndex];
    list.erase (list.begin() + activeIndex);
    list.insert (list.begin(), item);
    activeIndex = 0;
}

void SxFunStuffPlacementTool::selectItem (SxFunItem* item)
{
    auto& list = getItemList();

    // Every selected item is updated and deselected, so at most one stays selected after this
    // call.
    for (auto* other : list)
    {
        if (other != nullptr && other->isSelected)
        {
            other->update();
            other->isSelected = false;
        }
    }

    activeIndex = -1;

    if (item != nullptr)
    {
        item->isSelected = true;
        const auto it = std::find (list.begin(), list.end(), item);
        // activeIndex is the item's position, or -1 when the item is not listed.
        activeIndex = it == list.end() ? -1 : (int) (it - list.begin());

        if (bringToFrontOnSelect)
            bringToFront();
    }

    if (itemCallback != nullptr)
    {
        auto& current = getItemList();
        // The item is read again at the final index, after a possible reorder. The callback
        // receives null when nothing was selected or the item was not listed.
        itemCallback->itemSelected (this, activeIndex >= 0 && activeIndex < (int) current.size() ? current[(size_t) activeIndex]
                                                                                                 : nullptr);
    }
}

void SxFunStuffPlacementTool::setSelected (bool shouldBeSelected)
{
    SxPlacementTool::setSelected (shouldBeSelected);

    // This acts only when selecting the tool, with a callback and at least one item.
    if (! shouldBeSelected || itemCallback == nullptr)
        return;

    auto& list = getItemList();
    if (list.empty())
        return;

    const auto selected = getSelectedItemList();

    // An item that is already selected is only reported; otherwise the first listed item is
    // selected.
    if (! selected.empty())
        itemCallback->itemSelected (this, selected.front());
    else
        selectItem (list.front());
}

//==============================================================================
bool SxFunStuffPlacementTool::isLargeEnoughForButtons (SxFunItem* item, SxToolDocument* view)
{
    if (item == nullptr)
        return false;

    item->update();
    const auto a = SxPlacementView::imageToView (view, item->corners[0]);
    const auto b = SxPlacementView::imageToView (view, item->corners[2]);
    // The edit, lock and clone buttons appear only when corners 0 and 2 are at least 110 view
    // pixels apart.
    return distance (a, b) >= 110.0f;
}

SxPoint SxFunStuffPlacementTool::getItemButtonPosition (SxFunItem* item, SxToolDocument* view, float d, int which)
{
    if (item == nullptr)
        return {};

    item->update();
    const auto h0 = SxPlacementView::imageToView (view, item->corners[0]);
    const auto h1 = SxPlacementView::imageToView (view, item->corners[1]);
    const auto h2 = SxPlacementView::imageToView (view, item->corners[2]);
    const auto h3 = SxPlacementView::imageToView (view, item->corners[3]);

    // Position 4, the reset button, is the view midpoint between corners 1 and 3.
    if (which == 4)
        return { (h1.x + h3.x) * 0.5f, (h1.y + h3.y) * 0.5f };

    // n counts the buttons on the line from corner 0 to corner 2: delete always, one more when
    // lock or edit is shown (they share a slot), and one for clone.
    const int n = 1 + ((item->showLockButton || item->showEditButton) ? 1 : 0) + (item->showCloneButton ? 1 : 0);
    const SxPoint m ((h0.x + h2.x) * 0.5f, (h0.y + h2.y) * 0.5f);
    const float length = distance (h0, h2);
    // A zero distance gives a zero direction, which puts every button at the middle.
    const SxPoint u = length > 0.0f ? SxPoint ((h2.x - h0.x) / length, (h2.y - h0.y) / length) : SxPoint (0.0f, 0.0f);
    // With three buttons the side ones sit d from the middle, and otherwise d/2 from it; with d =
    // 40 that is 40 or 20 pixels.
    const float side = n != 3 ? d * 0.5f : d;

    switch (which)
    {
        case 0:
            // With two buttons on a large enough item, delete moves d/2 to the side opposite its
            // partner, so the pair sits evenly about the middle.
            if (n == 2 && isLargeEnoughForButtons (item, view))
                return item->showCloneButton ? SxPoint (m.x - u.x * d * 0.5f, m.y - u.y * d * 0.5f)
                                             : SxPoint (m.x + u.x * d * 0.5f, m.y + u.y * d * 0.5f);
            return m;

        case 1:  return { m.x - u.x * side, m.y - u.y * side };
        case 2:  return { m.x + u.x * side, m.y + u.y * side };
        default: return m;
    }
}

SxPoint SxFunStuffPlacementTool::getRotationHandlePosition (SxPlacement* p)
{
    const auto c = toView (p->centre);
    // The handle sits 25 view pixels beyond half the item's height, along the orientation; at
    // angle 0 it lies straight along +y. Zoom 2 and height 100 put it 125 pixels from the centre.
    const float reach = getZoom() * p->size.y * 0.5f + 25.0f;
    return { c.x + reach * (float) std::sin (p->orientation), c.y + reach * (float) std::cos (p->orientation) };
}

//==============================================================================
void SxFunStuffPlacementTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    // Two touches start a gesture that the plain tool handles, and single-touch presses are
    // ignored until mouseUp ends it.
    if (view.getTouches().size() == 2)
    {
        inGesture = true;
        SxTool::mouseDown (e, view);
        return;
    }

    if (inGesture)
        return;

    dragMode = 0;
    auto& list = getItemList();

    if (list.empty())
        return;

    viewMouseDownPoint = SxPoint (e.position.x, e.position.y);
    pressPoint = toImage (viewMouseDownPoint);
    // The press is copied, because pressPoint becomes a grab offset in move mode.
    const auto press = pressPoint;
    const auto& v = viewMouseDownPoint;

    auto selected = getSelectedItemList();
    currentItem = selected.empty() ? nullptr : selected.front();
    bool decided = false;

    // Only selected items are tested. The first one with a control near the press, or containing
    // it, decides the mode and ends the loop.
    for (auto* p : selected)
    {
        p->update();
        currentItem = p;
        activeAtMouseDown = *p;

        float hd[4];
        for (int i = 0; i < 4; ++i)
            hd[i] = distance (v, toView (p->corners[i]));

        const float cd = distance (v, toView (p->centre));
        const float rd = distance (v, getRotationHandlePosition (p));
        const float b0 = distance (v, getItemButtonPosition (p, &view, buttonDistance, 0));
        const float b1 = distance (v, getItemButtonPosition (p, &view, buttonDistance, 1));
        const float b2 = distance (v, getItemButtonPosition (p, &view, buttonDistance, 2));
        const float b4 = distance (v, getItemButtonPosition (p, &view, buttonDistance, 4));

        // Every control is hit when it lies within 15 view pixels of the press.
        const bool cornerNear = hd[0] < 15.0f || hd[1] < 15.0f || hd[2] < 15.0f || hd[3] < 15.0f;
        const bool rotationNear = ! cornersRotateAndScale && rd < 15.0f;
        const bool anyNear = cornerNear || rotationNear || cd < 15.0f || b0 < 15.0f || b1 < 15.0f
                          || b2 < 15.0f || b4 < 15.0f;

        if (! anyNear && ! p->contains (press))
            continue;

        // k is the nearest of the corners and the delete button, capped at 5000. The centre counts
        // only when corners 0 and 3 are under 50 view pixels apart, and the rotation handle counts
        // only when corners do not rotate.
        float k = juce::jmin (5000.0f, hd[0], hd[2]);
        k = juce::jmin (k, hd[1], hd[3], b0);

        if (distance (toView (p->corners[0]), toView (p->corners[3])) < 50.0f)
            k = juce::jmin (k, cd);
        if (! cornersRotateAndScale)
            k = juce::jmin (k, rd);

        const bool locked = p->isCurrentlyLocked;
        const bool large = isLargeEnoughForButtons (p, &view);
        const bool kIsHandle = k == hd[0] || k == hd[1] || k == hd[2] || k == hd[3] || (! cornersRotateAndScale && k == rd);
        decided = true;

        // A handle drag needs an unlocked item and a handle that is the nearest control. The
        // buttons are tried after it in order: delete (only when nearest), edit, clone, lock,
        // reset. Edit and lock share slot 1, so edit wins when both are shown. The reset spot on a
        // locked item gives mode 0.
        if (! locked && (cornerNear || rotationNear) && kIsHandle)
        {
            dragMode = 2;
            mouseAngleAtMouseDown = angleAround (press, p->centre);
            grabDistance = distance (press, p->centre);
            angleAtMouseDown = (float) p->orientation;
            // Handle 4 stands for the rotation handle. Corners are checked in the order 0, 2, 3,
            // 1, and the first one within 15 pixels is taken.
            activeHandle = 4;

            const int order[] = { 0, 2, 3, 1 };
            for (int i : order)
            {
                if (hd[i] < 15.0f)
                {
                    activeHandle = i;
                    break;
                }
            }
        }
        else if (b0 < 15.0f && p->showDeleteButton && k == b0)          dragMode = 666;
        else if (b1 < 15.0f && p->showEditButton && large)              dragMode = 10;
        else if (b2 < 15.0f && p->showCloneButton && large)             dragMode = 11;
        else if (b1 < 15.0f && p->showLockButton && large)              dragMode = 20;
        else if (b4 < 15.0f && (locked || p->showResetButton))          dragMode = locked ? 0 : 12;
        else if (locked || ! p->contains (press))                       dragMode = 0;
        else
        {
            dragMode = 1;
            // In move mode pressPoint becomes the offset from the centre, so the grabbed spot
            // stays under the pointer.
            pressPoint = SxPoint (press.x - p->centre.x, press.y - p->centre.y);
        }

        break;
    }

    if (! decided || dragMode == 0)
    {
        // The press selects what lies under it; an unlocked item wins over a locked one.
        SxFunItem* picked = nullptr;

        // Pass 0 looks for unlocked items and pass 1 for locked ones, each from the end of the
        // list.
        for (int pass = 0; pass < 2 && picked == nullptr; ++pass)
        {
            for (int i = (int) list.size() - 1; i >= 0; --i)
            {
                auto* item = list[(size_t) i];
                if (item != nullptr && item->isCurrentlyLocked == (pass == 1) && item->contains (press))
                {
                    picked = item;
                    break;
                }
            }
        }

        // A press over nothing selects null, which deselects every item.
        selectItem (picked);
        currentItem = picked;
        repaintView();
        return;
    }

    // A move or handle drag starts with an interactive render of the whole image, unless the
    // callback turns rendering off while dragging.
    if (currentItem != nullptr && (dragMode == 1 || dragMode == 2)
        && (itemCallback == nullptr || itemCallback->shouldRenderWhileDragging()))
        renderWholeImage (true);
}

void SxFunStuffPlacementTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    if (view.getTouches().size() == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    if (inGesture || (dragMode != 1 && dragMode != 2) || getItemList().empty())
        return;

    auto* p = currentItem;
    // Items that were removed from the list or are locked are not changed.
    if (p == nullptr || ! isListed (p) || p->isCurrentlyLocked)
        return;

    const auto q = toImage (SxPoint (e.position.x, e.position.y));
    p->update();
    const auto oldBounds = p->getBounds();
    const bool shift = e.mods.isShiftDown();

    if (dragMode == 1)
    {
        const auto previous = p->centre;
        p->centre.x = q.x - pressPoint.x;
        p->centre.y = q.y - pressPoint.y;

        // A step that would take the centre outside the image is rejected, and the centre stays
        // where it was.
        if (! centreInsideImage (p->centre, view.getImageSize()))
            p->centre = previous;
    }
    else if (cornersRotateAndScale)
    {
        turnAndScale (*p, q, ! shift, true);
    }
    else if (activeHandle >= 0 && activeHandle <= 3)
    {
        // A corner drag goes to the item itself, with Shift passed on.
        p->dragHandle (activeHandle, q, shift, false, SxPoint (15.0f, 15.0f));
    }
    else
    {
        // The orientation changes by how far the pointer has turned around the centre since the
        // press: a start of 0.5, a press angle of 1.0 and a current angle of 1.3 give 0.8.
        p->orientation = (double) (angleAtMouseDown - (mouseAngleAtMouseDown - angleAround (q, p->centre)));
    }

    p->update();

    // The margin is 25 view pixels, or 75 when corners do not rotate so that the rotation handle's
    // area is covered too.
    const auto area = grown (unionOf (p->getBounds(), oldBounds), (cornersRotateAndScale ? 25.0f : 75.0f) / getZoom());

    if (itemCallback != nullptr)
        itemCallback->itemChanged (this, p, activeAtMouseDown, area, false);

    if (itemCallback == nullptr || itemCallback->shouldRenderWhileDragging())
        SxPlacementHost::requestRender (area, true);
    else
        repaintImageArea (area);
}

void SxFunStuffPlacementTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    if (view.getTouches().size() == 1)
    {
        SxTool::mouseUp (e, view);
        return;
    }

    // The release that ends a two-touch gesture only clears the flag and the mode.
    if (inGesture)
    {
        inGesture = false;
        dragMode = 0;
        return;
    }

    auto* item = currentItem;

    if (item == nullptr || ! isListed (item) || itemCallback == nullptr)
    {
        dragMode = 0;
        return;
    }

    // Buttons act only on a click; a press on a button followed by a drag does nothing on release.
    const bool click = e.mouseWasClicked();

    switch (dragMode)
    {
        case 666:
            if (click)
            {
                // currentItem is cleared before the callback deletes the item, so it no longer
                // points at it.
                currentItem = nullptr;
                itemCallback->deleteItem (item);
            }
            return;

        case 10:
            if (click)
                item->showEditCallout();
            return;

        case 12:
            if (click)
                itemCallback->resetItem (item);
            return;

        case 11:
            if (click)
            {
                item->isSelected = false;
                // createInstance gives an item of the same kind; it takes the original's state, is
                // offset 30 image units, is appended to the callback's list, and becomes the
                // selected and current item.
                auto* clone = item->createInstance();
                clone->copyFrom (*item);
                clone->isSelected = true;
                clone->centre.x += 30.0f;
                clone->centre.y += 30.0f;
                clone->update();

                auto& list = getItemList();
                list.push_back (clone);
                activeIndex = (int) list.size() - 1;
                currentItem = clone;

                itemCallback->itemSelected (this, clone);
                itemCallback->itemChanged (this, clone, *clone, clone->getBounds(), true);
                SxPlacementHost::requestRender (clone->getBounds(), false);
                // An undo snapshot is taken after the clone is reported and its area rendered.
                SxPlacementHost::takeUndoSnapshot();
                repaintView();
            }
            return;

        case 20:
            if (click)
            {
                item->toggleLocked();
                repaintView();
            }
            return;

        case 1:
            // A click that left the centre less than 10 image units from its start counts as a
            // click on the item. Anything else commits the move.
            if (click && distance (item->centre, activeAtMouseDown.centre) < 10.0f)
                item->itemClicked();
            else
                itemCallback->itemChanged (this, item, activeAtMouseDown, item->getBounds(), true);

            // The release renders the whole image non-interactively after the interactive renders
            // made during the drag.
            renderWholeImage (false);
            break;

        case 2:
            itemCallback->itemChanged (this, item, activeAtMouseDown, item->getBounds(), true);
            renderWholeImage (false);
            break;

        default:
            break;
    }

    dragMode = 0;
}

void SxFunStuffPlacementTool::mouseMove (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;
    viewMouseDownPoint = SxPoint (e.position.x, e.position.y);
    // Hover reuses the press fields; this runs only while no button is down.
    pressPoint = toImage (viewMouseDownPoint);

    auto& list = getItemList();
    SxFunItem* hovered = nullptr;

    // The same two passes as at a press, so an unlocked item is hovered before a locked one.
    for (int pass = 0; pass < 2 && hovered == nullptr; ++pass)
    {
        for (int i = (int) list.size() - 1; i >= 0; --i)
        {
            auto* item = list[(size_t) i];
            if (item == nullptr || item->isCurrentlyLocked != (pass == 1))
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
    // The old hovered item's area is repainted only while it is still listed.
    if (hoveredItem != nullptr && isListed (hoveredItem))
        area = hoveredItem->getBounds();
    if (hovered != nullptr)
        area = unionOf (area, hovered->getBounds());

    hoveredItem = hovered;
    repaintImageArea (grown (area, 5.0f * getZoom()));
}

//==============================================================================
void SxFunStuffPlacementTool::drawButton (juce::Graphics& g, const juce::String& imageName, const SxPoint& position)
{
    // Images are cached by name and loaded the first time they are found null.
    auto& image = buttonImages[imageName];
    if (image.isNull())
        image = SxUiImages::get (imageName);

    // Each button is drawn 23 pixels square, centred on its position.
    if (image.isValid())
        g.drawImage (image, juce::Rectangle<float> (position.x - 11.0f, position.y - 11.0f, 23.0f, 23.0f));
}

void SxFunStuffPlacementTool::paintOverImage (juce::Graphics& g, const SxRect& area)
{
    // Painting is skipped while a render runs, unless paintWhileRendering allows it.
    if (! paintWhileRendering && SxPlacementHost::rendering())
        return;

    auto& list = getItemList();
    if (list.empty())
        return;

    const juce::Colour grey150 ((juce::uint8) 150, (juce::uint8) 150, (juce::uint8) 150);

    for (auto* item : list)
    {
        if (item == nullptr || item->isSelected)
            continue;

        item->update();
        // Locked items are outlined in grey and unlocked ones in white.
        const auto colour = item->isCurrentlyLocked ? grey150 : juce::Colours::white;

        if (outlineUnselected)
        {
            juce::Graphics::ScopedSaveState state (g);
            strokeOutline (g, *item, colour, 2.0f);
        }
        else if (item == hoveredItem && outlineHovered)
        {
            strokeOutline (g, *item, colour.withAlpha ((juce::uint8) 150), 1.1f);
        }
    }

    // activeIndex is recomputed from the list on every paint and ends up at the last selected
    // item.
    activeIndex = -1;
    for (int i = 0; i < (int) list.size(); ++i)
        if (list[(size_t) i] != nullptr && list[(size_t) i]->isSelected)
            activeIndex = i;

    if (activeIndex >= 0)
    {
        auto* item = list[(size_t) activeIndex];
        const bool locked = item->isCurrentlyLocked;
        const auto colour = locked ? grey150 : juce::Colours::white;
        const bool large = isLargeEnoughForButtons (item, document);

        strokeOutline (g, *item, colour, 2.0f);

        if (! cornersRotateAndScale)
            paintRotationHandle (g, area, item);

        // Buttons use the same positions as the press test in mouseDown, so what is drawn lines up
        // with what is hit.
        if (item->showDeleteButton)
            drawButton (g, "butn_close", getItemButtonPosition (item, document, buttonDistance, 0));
        if (item->showCloneButton && large)
            drawButton (g, "butn_clone", getItemButtonPosition (item, document, buttonDistance, 2));
        // When the lock is shown it takes slot 1, and edit is drawn there only without it.
        if (item->showLockButton && large)
            drawButton (g, locked ? "butn_lock" : "butn_unlock", getItemButtonPosition (item, document, buttonDistance, 1));
        else if (item->showEditButton && large)
            drawButton (g, "butn_edit", getItemButtonPosition (item, document, buttonDistance, 1));
        if (item->showResetButton)
            drawButton (g, "butn_reset", getItemButtonPosition (item, document, buttonDistance, 4));

        // Handle discs are drawn on all four corners and on the centre.
        for (int i = 0; i < 4; ++i)
            paintHandleDisc (g, toView (item->corners[i]), 16.0f, 14.0f, colour);
        paintHandleDisc (g, toView (item->centre), 16.0f, 14.0f, colour);
    }

    // The callback's overlay is painted last, on top of the outlines and buttons.
    if (itemCallback != nullptr)
        itemCallback->paintItemsOverlay (this, g, document);
}
