// The layer panel's mouse handling: a press on a row, a drag that scrolls the list or
// moves the row (or the selected block) to another place in the stack, and the
// release that commits the order and renders again.

#include "LayerController.h"

#include "LayerPanelHost.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerStackEditor.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxUiImages.h"

#include <algorithm>

namespace
{
    /** The strip above a row's name field from which a row drags at once. */
    const juce::Rectangle<int> gripArea (88, 2, 163 - 88 + 1, 10 - 2 + 1);

    // Returns the row's position in list, or list.size() when the row is absent, so a missing row
    // maps one past the end rather than to a valid slot.
    int indexIn (const std::vector<LayerItem*>& list, const LayerItem* row)
    {
        auto found = std::find (list.begin(), list.end(), row);
        return found != list.end() ? (int) std::distance (list.begin(), found) : (int) list.size();
    }

    // Moves the row to top y at its own width and item height, over 150 ms, with the given alpha;
    // the animation is cancelled elsewhere before a row is pinned to the pressed row by a bounds
    // expression.
    void animateTo (EaseComponentAnimator& animator, LayerItem* row, int y, float alpha)
    {
        animator.animateComponent (row, { 0, y, row->getWidth(), row->getItemHeight() }, alpha, 150, false, 0.5, 0.5,
                                   (SxEaseCurve) 0);
    }
}

//==============================================================================
int LayerController::getDropIndex (LayerItem* row)
{
    // Taken before the null check, so a null row answers rows.size(), the position indexIn gives
    // for a row that is not listed.
    const int position = indexIn (rows, row);

    if (row == nullptr)
        return position;

    // Passes the row's vertical centre and its current position; each row's height and its step
    // (height plus the 1-pixel gap the layout loops below also use) come from the two lambdas.
    return nearestSlotIndex (rows, row->getY() + row->getHeight() / 2, position,
                             [] (LayerItem* r) { return r->getItemHeight(); },
                             [] (LayerItem* r) { return r->getItemHeight() + 1; });
}

// rows is bottom-first, so order lists the layers from just above the base to the top, the form
// moveLayers receives.
void LayerController::rebuildStackFromRows()
{
    if (layerManager == nullptr)
        return;

    std::vector<Layer*> order;

    for (auto* row : rows)
        order.push_back (row->layer);

    stackEditor().moveLayers (*layerManager, order);
}

//==============================================================================
void LayerController::mouseDown (const juce::MouseEvent& e)
{
    // A shadow left by a drag that never saw its release is removed on the next press.
    if (dragShadow != nullptr)
    {
        delete dragShadow;
        dragShadow = nullptr;
    }

    if (! hasPhotograph() || rowContainer == nullptr || scroller == nullptr)
        return;

    // 1000 means nothing moved; mouseUp starts the render timer only when a step lowered it.
    lowestChangedIndex = 1000;
    dragging = false;

    auto* under = e.originalComponent;
    auto* parent = under != nullptr ? under->getParentComponent() : nullptr;

    // The press may land on a row, on its centre part, or on a child of either; a centre part
    // stands for the row that owns it.
    auto* centre = dynamic_cast<LayerCenterItem*> (parent);
    if (centre == nullptr)
        centre = dynamic_cast<LayerCenterItem*> (under);

    auto* row = dynamic_cast<LayerItem*> (parent);
    if (row == nullptr)
        row = dynamic_cast<LayerItem*> (under);

    if (centre != nullptr)
        row = centre->ownerRow;

    // Layers pinned above the base get no pressedRow, so mouseDrag ignores them: they neither
    // scroll the list nor move.
    if (row != nullptr && row->layer != nullptr && ! row->layer->isPinnedAboveBase())
    {
        row->dragged = false;
        dragArmed = false;
        // lastDragY is in row-container coordinates so each drag step can move the row by the
        // change since the previous step; pressPoint is row-relative for the grip test.
        lastDragY = e.getEventRelativeTo (rowContainer).getPosition().y;
        pressPoint = e.getEventRelativeTo (row).getMouseDownPosition();
        startTimer (armDragTimer, 400);
        // The scroller also sees the press, so a drag that never arms can still scroll the list.
        scroller->mouseDown (e.getEventRelativeTo (scroller));
        pressedRow = row;
    }
    else
    {
        pressedRow = nullptr;
    }
}

void LayerController::mouseDrag (const juce::MouseEvent& e)
{
    if (! hasPhotograph() || rowContainer == nullptr || scroller == nullptr)
        return;

    // A sub-row scrolls the list but never moves rows (see the notes on sub-rows).
    const bool pressedSubRow = dynamic_cast<SubLayerItem*> (pressedRow) != nullptr;
    bool justArmed = false;

    // The grip is tested only on the first drag event; afterwards only the arm timer can arm a
    // drag.
    if (! dragging && ! dragArmed && pressedRow != nullptr && ! pressedSubRow)
    {
        // Measured on the pressed row, so every row has its grip.
        dragArmed = gripArea.contains (pressPoint);
        justArmed = dragArmed;
    }

    // Nothing happens until the pointer has moved more than 8 pixels, unless a drag is already
    // running or the grip has just armed one.
    if (pressedRow == nullptr || ! (e.getDistanceFromDragStart() > 8 || dragging || justArmed))
        return;

    // Restarting the 400 ms timer on every move means it fires only once the pointer rests.
    stopTimer (armDragTimer);
    startTimer (armDragTimer, 400);

    if (dragArmed && ! pressedSubRow)
    {
        dragStep (e.getEventRelativeTo (rowContainer).getPosition());

        const auto inScroller = e.getEventRelativeTo (scroller).getPosition();

        // While autoScroll reports scrolling, beginDragAutoRepeat keeps mouseDrag events coming
        // every 50 ms, so rows keep following a pointer held still near the edge.
        if (scroller->autoScroll (inScroller.x, inScroller.y, 15, 30))
            beginDragAutoRepeat (50);
    }
    else
    {
        // An unarmed drag only scrolls the list.
        pressedRow->dragged = true;
        scroller->mouseDrag (e.getEventRelativeTo (scroller));
    }
}

void LayerController::dragStep (juce::Point<int> p)
{
    std::vector<LayerItem*> set;

    if (! pressedRow->layer->isSelected())
    {
        set.push_back (pressedRow);
    }
    else
    {
        // Collected from the top row down, so set.back() is the lowest selected row.
        for (int i = (int) rows.size() - 1; i >= 0; --i)
            if (rows[(size_t) i]->layer->isSelected())
                set.push_back (rows[(size_t) i]);

        // A pressed row is always part of what it drags.
        if (std::find (set.begin(), set.end(), pressedRow) == set.end())
            set.assign (1, pressedRow);
    }

    for (auto* row : set)
        row->dragged = true;

    // The shadow is made once per drag, 15 pixels taller than the row, its picture filling the
    // bottom 15-pixel strip; mouseDown and mouseUp delete it.
    if (dragShadow == nullptr)
    {
        auto* shadow = new SxComponent ({});
        shadow->setSize (pressedRow->getWidth(), pressedRow->getHeight() + 15);
        shadow->setInterceptsMouseClicks (false, false);
        rowContainer->addAndMakeVisible (shadow);

        auto* picture = new juce::ImageComponent (juce::String());
        picture->setImage (SxUiImages::get ("bar_top-shadow"), juce::RectanglePlacement::stretchToFit);
        picture->setComponentID ("topBarShadow");
        shadow->addAndMakeVisible (picture);
        picture->setBounds (juce::String ("0, parent.height - 15, left + parent.width, top + 15"));
        dragShadow = shadow;
    }

    dragging = true;
    // dy is the movement since the last step, so the row moves by increments, not from the press
    // point.
    const int dy = p.y - lastDragY;
    int drop = 0;

    if (set.size() == 1)
    {
        // The drop is measured before this step's move, from where the row stood after the
        // previous step.
        drop = getDropIndex (pressedRow);
        pressedRow->setPositioner (nullptr);
        pressedRow->setTopLeftPosition (pressedRow->getX(), pressedRow->getY() + dy);
        dragShadow->toFront (false);
        pressedRow->toFront (false);
        dragShadow->setTopLeftPosition (pressedRow->getPosition());

        const int index = indexIn (rows, pressedRow);

        // Example: a row at index 3 whose drop is 1 lowers lowestChangedIndex to 1.
        if (index != drop)
            lowestChangedIndex = juce::jmin (lowestChangedIndex, index, drop);
    }
    else
    {
        for (auto* row : set)
            row->toFront (false);

        pressedRow->setPositioner (nullptr);
        pressedRow->setTopLeftPosition (pressedRow->getX(), pressedRow->getY() + dy);
        dragShadow->toFront (false);
        dragShadow->setTopLeftPosition (pressedRow->getPosition());

        auto* last = set.back();
        // A block takes its drop from its lowest selected row.
        drop = getDropIndex (last);
        const int index = indexIn (rows, last);

        if (index != drop)
            lowestChangedIndex = juce::jmin (lowestChangedIndex, index, drop);
    }

    lastDragY = p.y;
    dragLayer (drop, set, pressedRow);
}

void LayerController::dragLayer (int drop, std::vector<LayerItem*> set, LayerItem* pressed)
{
    if (pressed == nullptr || set.empty())
        return;

    if (set.size() == 1)
    {
        const int pos = indexIn (rows, pressed);

        if (pos >= (int) rows.size() || drop == pos)
            return;

        // Remove, then insert at the drop clamped to the shortened list; a drop past the end puts
        // the row on top.
        rows.erase (rows.begin() + pos);
        rows.insert (rows.begin() + juce::jlimit (0, (int) rows.size(), drop), pressed);
        rebuildStackFromRows();

        int y = 0;

        // Lays the other rows from the top down: with 40-pixel rows the top row goes to y 0, the
        // next to 41, the next to 82; the pressed row stays under the pointer.
        for (int i = (int) rows.size() - 1; i >= 0; --i)
        {
            auto* row = rows[(size_t) i];

            if (row != pressed)
                animateTo (animator, row, y, 1.0f);

            y += row->getItemHeight() + 1;
        }

        return;
    }

    // Only the pressed row may carry the ID "draggingLayer", since the bounds expressions below
    // name it.
    for (auto* row : rows)
        row->setComponentID ({});

    pressed->setComponentID ("draggingLayer");
    reorderSelectedRows (set, pressed);

    int above = 0;

    // Counts the selected rows above the pressed one in the new order.
    for (int i = (int) rows.size() - 1; i >= 0 && rows[(size_t) i] != pressed; --i)
        if (rows[(size_t) i]->layer->isSelected())
            ++above;

    // Assumes the pressed row's height for each row above: with two such rows of height 40, the
    // first sits 82 pixels above the pressed row, the next 41.
    int offsetAbove = above * (pressed->getItemHeight() + 1);
    int offsetBelow = 0;
    bool passed = false;
    int y = 0;

    for (int i = (int) rows.size() - 1; i >= 0; --i)
    {
        auto* row = rows[(size_t) i];

        if (! row->layer->isSelected())
        {
            animateTo (animator, row, y, 1.0f);
        }
        else if (row == pressed)
        {
            passed = true;
        }
        else if (passed)
        {
            // The offset grows before use, so the first selected row below sits one step (height
            // plus 1) under the pressed row.
            offsetBelow += row->getItemHeight() + 1;
            animator.cancelAnimation (row, false);
            row->setBounds ("0, draggingLayer.top + " + juce::String (offsetBelow) + ", left + "
                            + juce::String (row->getWidth()) + ", top + " + juce::String (row->getHeight()));
        }
        else
        {
            animator.cancelAnimation (row, false);
            row->setBounds ("0, draggingLayer.top - " + juce::String (offsetAbove) + ", left + "
                            + juce::String (row->getWidth()) + ", top + " + juce::String (row->getHeight()));
            offsetAbove -= row->getItemHeight() + 1;
        }

        y += row->getItemHeight() + 1;
    }
}

void LayerController::reorderSelectedRows (std::vector<LayerItem*> set, LayerItem* pressed)
{
    set.clear();

    if (pressed == nullptr || rows.empty())
        return;

    std::vector<LayerItem*> topFirst (rows.rbegin(), rows.rend());

    int above = 0;
    LayerItem* topmostSelected = nullptr;

    for (auto* row : topFirst)
    {
        if (row == pressed)
            break;

        if (row->layer->isSelected())
        {
            ++above;

            if (topmostSelected == nullptr)
                topmostSelected = row;
        }
    }

    // Estimates the block's top: the pressed row's y less one topmost-row height per selected row
    // above it.
    const int topY = above == 0 ? pressed->getY()
                                : pressed->getY() - above * topmostSelected->getItemHeight();
    const int h = juce::jmax (1, pressed->getItemHeight());
    // Example: h 40 and topY 90 give (20 + 90) / 40, which truncates to slot 2, two unselected
    // rows above the block; a topY of -30 gives -0.25, which truncates to 0.
    const int slot = (int) ((double) (h / 2 + topY) / (double) h);

    std::vector<LayerItem*> order, unselected;

    for (auto* row : topFirst)
        if (! row->layer->isSelected())
            unselected.push_back (row);

    // Clamped, so a block dragged past either end lands at that end.
    const int lead = juce::jlimit (0, (int) unselected.size(), slot);

    order.insert (order.end(), unselected.begin(), unselected.begin() + lead);

    for (auto* row : topFirst)
        if (row->layer->isSelected())
            order.push_back (row);

    order.insert (order.end(), unselected.begin() + lead, unselected.end());

    // order is top-first; rows keeps bottom-first, hence the reversal.
    rows.assign (order.rbegin(), order.rend());
    rebuildStackFromRows();
}

void LayerController::mouseUp (const juce::MouseEvent& e)
{
    if (dragShadow != nullptr)
    {
        delete dragShadow;
        dragShadow = nullptr;
    }

    if (scroller == nullptr || ! hasPhotograph())
        return;

    auto* under = e.originalComponent;
    auto* subRow = under != nullptr ? dynamic_cast<SubLayerItem*> (under->getParentComponent()) : nullptr;

    // Every row and sub-row loses its dragged flag, whatever the gesture was.
    for (auto* row : rows)
    {
        row->dragged = false;

        for (auto* sub : row->subRows)
            sub->dragged = false;
    }

    scroller->mouseUp (e.getEventRelativeTo (scroller));
    stopTimer (armDragTimer);

    if (dragging && pressedRow != nullptr && layerManager != nullptr)
    {
        rebuildStackFromRows();

        // When the editor returns a layer, its row moves to rows[0] so the panel matches the
        // stack, and rendering restarts from index 1.
        if (auto* pinnedLayer = stackEditor().keepPinnedLayerLowest (*layerManager))
        {
            lowestChangedIndex = 1;

            if (auto* pinnedRow = getItemForLayer (pinnedLayer))
            {
                rows.erase (std::find (rows.begin(), rows.end(), pinnedRow));
                rows.insert (rows.begin(), pinnedRow);
            }
        }

        // The block's rows followed the pressed one by expressions naming it.
        for (auto* row : rows)
        {
            // The positioner is dropped before the ID is cleared, so these rows keep their place
            // instead of following an expression that no longer resolves.
            if (row->getLastLayoutExpression().contains ("draggingLayer"))
                row->setPositioner (nullptr);

            row->setComponentID ({});
        }

        // Render again only when some step moved a row.
        if (lowestChangedIndex < 1000)
            startTimer (dragRenderTimer, 160);

        // A release over a sub-row lays out only that row's sub-rows; otherwise the whole list is
        // laid out again.
        if (subRow != nullptr && subRow->parentRow != nullptr)
            subRow->parentRow->layoutSubItems();
        else
            layoutItems();
    }

    dragging = false;

    // A release on an image inside a sub-row is passed on to the sub-row itself.
    if (subRow != nullptr && dynamic_cast<juce::ImageComponent*> (under) != nullptr)
        subRow->mouseUp (e);
}
