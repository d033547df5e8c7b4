/*
 * Edits one placement from the owner's list with the mouse and the arrow keys. When group editing
 * is allowed and two or more placements are selected, each mouse event goes to the base placement
 * tool instead, and two touches go to the plain tool. mouseDown picks a mode from where the press
 * lands: near a corner it scales and turns about the centre, and inside the placement it moves it.
 * mouseDrag applies that mode, and mouseUp reports against the state saved at the press and then
 * renders the whole image. Arrow keys move the centre in steps, and the nudge timer's callback
 * sends the closing report. lastReported holds the state the callback saw last, so each step
 * report carries the state before that step.
 */
#include "SxCenterResizePlacementTool.h"

#include "SxPlacementHost.h"

SxCenterResizePlacementTool::SxCenterResizePlacementTool (const juce::String& name, const juce::Image& normalImage,
                                                          const juce::Image& overImage, const juce::Image& downImage)
    : SxPlacementTool (name, normalImage, overImage, downImage)
{
    lastReported.update();
}

SxCenterResizePlacementTool::~SxCenterResizePlacementTool()
{
    // Stops the nudge timer so a pending delayed report cannot call back into a tool that is being
    // destroyed.
    stopTimer (nudgeTimerId);
}

bool SxCenterResizePlacementTool::isGroupCase()
{
    // Both conditions are needed: with only one placement selected, this tool's single-placement
    // editing runs even when group editing is allowed.
    return allowGroupEditing && getSelectedPlacements().size() >= 2;
}

SxPlacement* SxCenterResizePlacementTool::currentPlacement()
{
    // The stored pointer is checked against the current list because the owner may have removed
    // that placement since it was stored; in that case null is returned.
    if (editedPlacement == nullptr || indexIn (getPlacementList(), editedPlacement) < 0)
        return nullptr;

    return editedPlacement;
}

void SxCenterResizePlacementTool::renderOrRepaint (const SxRect& area)
{
    // With no callback the area is rendered. A callback can turn rendering off for this tool, and
    // then only the image area is repainted.
    if (callback == nullptr || callback->shouldRenderWhileDragging (this))
        SxPlacementHost::requestRender (area, true);
    else
        repaintImageArea (area);
}

//==============================================================================
void SxCenterResizePlacementTool::setSelected (bool shouldBeSelected)
{
    // Whether the tool is being selected or deselected, the first listed placement becomes the
    // edited and selected one. With an empty list or a null first entry, nothing is edited.
    editedPlacement = nullptr;
    const auto list = getPlacementList();

    if (! list.empty() && list.front() != nullptr)
    {
        editedPlacement = list.front();
        selectPlacement (editedPlacement, false);
    }

    SxPlacementTool::setSelected (shouldBeSelected);
}

void SxCenterResizePlacementTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    if (isGroupCase())
    {
        SxPlacementTool::mouseDown (e, view);
        return;
    }

    // Two touches start a gesture that the plain tool handles. inGesture then makes single-touch
    // presses return early until mouseUp clears it.
    if (view.getTouches().size() == 2)
    {
        inGesture = true;
        SxTool::mouseDown (e, view);
        return;
    }

    if (inGesture)
        return;

    // Each press starts with no mode and ends any arrow-key nudge sequence, so the next arrow
    // press saves a fresh start state.
    editMode = 0;
    nudging = false;
    auto list = getPlacementList();

    if (list.empty())
        return;

    viewMouseDownPoint = SxPoint (e.position.x, e.position.y);
    // viewMouseDownPoint stays in view pixels, while pressPoint is in image units.
    pressPoint = toImage (viewMouseDownPoint);
    bool hit = false;

    // Only selected placements are tested for handles, and each is updated first so its corners
    // match its centre, size and angle. Each selected placement visited becomes the edited one in
    // turn, so on a miss the last selected one stays edited unless the search below replaces it.
    for (auto* p : list)
    {
        if (p == nullptr)
            continue;

        p->update();

        if (! p->isSelected)
            continue;

        editedPlacement = p;
        activeAtMouseDown = *p;
        lastReported = *p;

        bool nearCorner = false;
        // The corner radius of 15 is measured in view pixels, so the grab zone keeps the same size
        // on screen at any zoom.
        for (int i = 0; i < 4; ++i)
            nearCorner = nearCorner || distance (viewMouseDownPoint, toView (p->corners[i])) < 15.0f;

        // Corners are tested before the interior, so a press near a corner that is also inside the
        // placement scales it rather than moving it.
        if (nearCorner)
        {
            editMode = 2;
            // The press angle, the distance from the centre and the starting orientation are kept,
            // so the drag can turn and scale relative to the press.
            mouseAngleAtMouseDown = angleAround (pressPoint, p->centre);
            grabDistance = distance (pressPoint, p->centre);
            angleAtMouseDown = (float) p->orientation;
            hit = true;
            break;
        }

        if (p->contains (pressPoint))
        {
            editMode = 1;
            // pressPoint becomes the grab offset from the centre. A press at (120, 80) on a centre
            // at (100, 100) stores (20, -20); a drag to (150, 90) then puts the centre at (130,
            // 110), which keeps the grabbed spot under the pointer.
            pressPoint = SxPoint (pressPoint.x - p->centre.x, pressPoint.y - p->centre.y);
            hit = true;
            break;
        }
    }

    if (! hit)
    {
        SxPlacement* picked = nullptr;

        // The search runs from the end of the list, so the last listed placement that contains the
        // press wins. editMode stays 0, so this press only selects and the drag that follows does
        // nothing.
        for (int i = (int) list.size() - 1; i >= 0 && picked == nullptr; --i)
            if (list[(size_t) i] != nullptr && list[(size_t) i]->contains (pressPoint))
                picked = list[(size_t) i];

        if (picked != nullptr)
        {
            selectPlacement (picked, false);
            editedPlacement = picked;
            activeAtMouseDown = *picked;
            lastReported = *picked;
            repaintView();
        }
        else if (emptyClickDeselects)
        {
            editedPlacement = nullptr;
            selectPlacement (nullptr, false);
            repaintView();
        }
    }

    // Whatever path ran above, the edited placement's state at the press becomes both the
    // reference for the release report and the last reported state.
    if (editedPlacement != nullptr)
    {
        editedPlacement->update();
        activeAtMouseDown = *editedPlacement;
        lastReported = *editedPlacement;
    }
}

void SxCenterResizePlacementTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    if (isGroupCase())
    {
        SxPlacementTool::mouseDrag (e, view);
        return;
    }

    if (view.getTouches().size() == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    // Drags after a press that only selected (mode 0), and drags during a two-touch gesture, do
    // nothing.
    if (inGesture || editMode == 0)
        return;

    auto* p = currentPlacement();
    if (p == nullptr)
        return;

    const auto q = toImage (SxPoint (e.position.x, e.position.y));
    p->update();
    // The bounds are taken before the change so that the redrawn area covers both the old and the
    // new position.
    const auto oldBounds = p->getBounds();

    if (editMode == 1)
    {
        const auto previous = p->centre;
        p->centre.x = q.x - pressPoint.x;
        p->centre.y = q.y - pressPoint.y;

        // The step is rejected rather than clamped: a drag past the edge leaves the centre at its
        // last position inside the image.
        if (keepCentreInImage && ! centreInsideImage (p->centre, view.getImageSize()))
            p->centre = previous;

        p->update();
    }
    else
    {
        turnAndScale (*p, q, ! e.mods.isShiftDown(), true);     // Shift scales without turning
    }

    // Step reports pass the state last reported, so each one describes a single step. lastReported
    // is updated even when no report is sent.
    if (reportEveryStep && callback != nullptr)
        callback->placementChanged (this, p, lastReported, false);

    lastReported = *p;
    // The margin is 25 view pixels at any zoom; at zoom 2 the area grows by 12.5 image units.
    renderOrRepaint (grown (unionOf (p->getBounds(), oldBounds), 25.0f / getZoom()));
}

void SxCenterResizePlacementTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    if (isGroupCase())
    {
        SxPlacementTool::mouseUp (e, view);
        return;
    }

    if (view.getTouches().size() == 1)
    {
        SxTool::mouseUp (e, view);
        return;
    }

    // The release that ends a two-touch gesture only clears the flag, and no report is made.
    if (inGesture)
    {
        inGesture = false;
        return;
    }

    if (editMode == 1 || editMode == 2)
    {
        // Reported even when nothing moved: the owner commits at every release.
        if (auto* p = currentPlacement(); p != nullptr && callback != nullptr)
            callback->placementChanged (this, p, activeAtMouseDown, true);

        // After the edit the whole image is rendered non-interactively, following the interactive
        // renders made during the drag.
        const auto whole = SxPlacementView::getImageBounds (&view);
        if (! whole.isEmpty())
            SxPlacementHost::requestRender (whole, false);

        repaintView();
    }

    editMode = 0;
}

//==============================================================================
bool SxCenterResizePlacementTool::keyPressed (const juce::KeyPress& key, SxToolDocument& view)
{
    document = &view;
    // Keys act only while the edited placement is still listed. Returning false leaves the key to
    // other handlers.
    auto* p = currentPlacement();

    if (p == nullptr)
        return false;

    // Delete is forwarded to the callback, but the method still returns false.
    if (isDeleteKey (key))
    {
        if (callback != nullptr)
            callback->deleteKeyPressed (this);
        return false;
    }

    if (! isArrowKey (key))
        return false;

    // Arrow presses are counted here. From the 21st press on, the step grows from 1 to 5 image
    // units, so holding a key speeds the nudge up.
    ++nudgeRepeats;

    // Only the first press of a nudge sequence saves the start state; later presses keep it until
    // the timer ends the sequence.
    if (! nudging)
    {
        activeAtMouseDown = *p;
        lastReported = *p;
    }

    const float zoom = getZoom();
    p->update();
    const auto before = grown (p->getBounds(), 25.0f / zoom);
    const float step = nudgeRepeats < 21 ? 1.0f : 5.0f;
    const auto dir = arrowDirection (key);
    p->centre.x += dir.x * step;
    p->centre.y += dir.y * step;
    p->update();
    const auto area = unionOf (before, grown (p->getBounds(), 25.0f / zoom));

    if (reportEveryStep && callback != nullptr)
    {
        callback->placementChanged (this, p, lastReported, false);
        lastReported = *p;
    }

    renderOrRepaint (area);
    // Each key press stops the pending timer, so the closing report waits for the keys to settle.
    // nudging marks the sequence as running.
    stopTimer (nudgeTimerId);
    nudging = true;
    return true;
}

bool SxCenterResizePlacementTool::keyStateChanged (bool isKeyDown, SxToolDocument& view)
{
    document = &view;
    // Key state changes go to the base tool's delayed report, using this tool's delay of 1500 ms.
    return delayNudgeReport (isKeyDown, nudgeReportDelayMs);
}

void SxCenterResizePlacementTool::timerCallback (int timerId)
{
    // Timers with other ids belong to the base tool.
    if (timerId != nudgeTimerId)
    {
        SxPlacementTool::timerCallback (timerId);
        return;
    }

    // The timer is stopped first, so the closing report is sent only once.
    stopTimer (nudgeTimerId);

    if (auto* p = currentPlacement())
    {
        // Without step reports, lastReported still holds the state saved at the first arrow press,
        // so this one committed report covers the whole nudge sequence.
        if (callback != nullptr)
            callback->placementChanged (this, p, lastReported, true);

        lastReported = *p;
    }

    // Clearing nudging makes the next arrow press save a new start state.
    nudging = false;
}
