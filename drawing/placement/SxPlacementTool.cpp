/*
 * An editing tool for rotatable rectangular placements drawn over an image. It selects placements
 * by click, Command-click, marquee or Command-A, then moves, turns, scales and edge-resizes either
 * one placement or a whole group through a shared selection frame, and nudges the selection with
 * the arrow keys. A press picks a numeric drag mode from how near it lands to the centre, corners,
 * edge midpoints and buttons. Each drag step applies that mode, runs the constraints in order and
 * reports an interim change. The release, or for nudges a timer after the keys are let go, reports
 * the final change. The placement list is fetched from the callback on every call, so stored
 * pointers are checked against a fresh list before use.
 */
#include "SxPlacementTool.h"

#include "SxPlacementHost.h"

#include "toolkit/base/SxUiImages.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** The placement an empty click re-selects after an empty click deselected it; one
        value for every placement tool, as a user moving between tools expects. */
    int rememberedIndex = 0;
}

//==============================================================================
SxPlacementTool::SxPlacementTool (const juce::String& name, const juce::Image& normalImage,
                                  const juce::Image& overImage, const juce::Image& downImage)
    : SxTool (name, normalImage, overImage, downImage)
{
    // Each frame snapshot is brought up to date here, so its corners are valid before any hit test
    // or paint reads them.
    selectionFrame.update();
    frameAtLastStep.update();
    frameAtMouseDown.update();
}

SxPlacementTool::~SxPlacementTool()
{
    // Stopping the nudge timer first keeps a pending final nudge report from arriving after the
    // tool is gone.
    stopTimer (nudgeTimerId);
    deleteAllChildren();
}

//==============================================================================
SxPoint SxPlacementTool::toView (const SxPoint& p) const      { return SxPlacementView::imageToView (document, p); }
// `document` is reassigned at the start of every mouse and key handler, so these conversions
// follow the view that sent the latest event.
SxPoint SxPlacementTool::toImage (const SxPoint& p) const     { return SxPlacementView::viewToImage (document, p); }
float SxPlacementTool::getZoom() const                        { return SxPlacementView::getZoom (document); }

// Uses exact float equality on centre, size and orientation only. A drag that ends exactly where
// it began therefore counts as unchanged, and mouse up sends no final report.
bool SxPlacementTool::sameState (const SxTransform& a, const SxTransform& b)
{
    return a.centre.x == b.centre.x && a.centre.y == b.centre.y
        && a.size.x == b.size.x && a.size.y == b.size.y
        && a.orientation == b.orientation;
}

// Compares pointers only, and the first match wins. A result of -1 is how callers detect a
// placement that has left the owner's list.
int SxPlacementTool::indexIn (const std::vector<SxPlacement*>& list, const SxPlacement* p)
{
    const auto it = std::find (list.begin(), list.end(), p);
    return it == list.end() ? -1 : (int) (it - list.begin());
}

float SxPlacementTool::angleAround (const SxPoint& p, const SxPoint& c)
{
    // The arguments are (dx, dy), not (dy, dx), so the angle is measured from the +y axis. A point
    // straight below the centre gives 0 and one straight to the right gives pi/2, matching the
    // sin/cos pair used in paintRotationHandle.
    return (float) std::atan2 ((double) (p.x - c.x), (double) (p.y - c.y));
}

SxRect SxPlacementTool::rectSpanning (const SxPoint& a, const SxPoint& b)
{
    // Normalises the rectangle whatever the drag direction. For example, anchor (10,20) and corner
    // (4,30) give left 4, top 20, right 10, bottom 30.
    return { juce::jmin (a.x, b.x), juce::jmin (a.y, b.y), juce::jmax (a.x, b.x), juce::jmax (a.y, b.y) };
}

SxPoint SxPlacementTool::handleInView (const SxTransform& t, int handle) const
{
    // Handles 0 to 3 are the corners and 4 to 7 are the edge midpoints. The result is in view
    // pixels, so it can be compared with the 15-pixel grab radius.
    return toView (t.getHandlePosition (handle));
}

float SxPlacementTool::distance (const SxPoint& a, const SxPoint& b)
{
    return (float) std::hypot ((double) (a.x - b.x), (double) (a.y - b.y));
}

SxRect SxPlacementTool::grown (SxRect r, float amount)
{
    // An empty rectangle passes through unchanged, so "nothing to repaint" never grows into a real
    // region.
    if (r.isEmpty())
        return r;

    return { r.left - amount, r.top - amount, r.right + amount, r.bottom + amount };
}

SxRect SxPlacementTool::unionOf (const SxRect& a, const SxRect& b)
{
    // An empty rectangle acts as the identity, so a default-constructed SxRect can seed an
    // accumulating union.
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return { juce::jmin (a.left, b.left), juce::jmin (a.top, b.top), juce::jmax (a.right, b.right), juce::jmax (a.bottom, b.bottom) };
}

std::vector<SxPlacement*> SxPlacementTool::getPlacementList()
{
    // Without a callback there are no placements at all. Every caller re-fetches the list instead
    // of caching it.
    return callback != nullptr ? callback->getPlacements (this) : std::vector<SxPlacement*>();
}

std::vector<SxPlacement*> SxPlacementTool::getSelectedPlacements()
{
    std::vector<SxPlacement*> result;

    for (auto* p : getPlacementList())
        if (p != nullptr && p->isSelected)
            result.push_back (p);

    return result;
}

SxRect SxPlacementTool::getPlacementsBounds (const std::vector<SxPlacement*>& placements)
{
    SxRect r;

    for (auto* p : placements)
        if (p != nullptr)
            r = unionOf (r, p->getBounds());

    // When nothing contributed any bounds, the result is an explicit zero rectangle rather than
    // whatever a default SxRect holds.
    return r.isEmpty() ? SxRect (0.0f, 0.0f, 0.0f, 0.0f) : r;
}

void SxPlacementTool::buildFrameAround (const std::vector<SxPlacement*>& placements, bool selectAllRule)
{
    SxRect r;

    for (auto* p : placements)
        if (p != nullptr)
            r = unionOf (r, p->getBounds());

    // With no bounds, the frame falls back to a unit square at the origin, so later corner and
    // handle reads stay defined.
    if (r.isEmpty())
    {
        selectionFrame = SxPlacement (SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f));
        selectionFrame.update();
        return;
    }

    // The select-all rule moves the centre up and left by half a pixel. For example, left 10 and
    // right 29.5 give a centre x of 19.75 normally and 19.25 with the rule.
    const float shift = selectAllRule ? 1.0f : 0.0f;
    // The size is the inclusive pixel span truncated to a whole number. Left 10 and right 29.5
    // give (int) 20.5 = 20. The orientation below is reset, so a rebuilt frame is always
    // axis-aligned.
    selectionFrame.size = SxPoint ((float) (int) (r.right - r.left + 1.0f), (float) (int) (r.bottom - r.top + 1.0f));
    selectionFrame.centre = SxPoint ((r.left + r.right - shift) / 2.0f, (r.top + r.bottom - shift) / 2.0f);
    selectionFrame.orientation = 0.0;
    selectionFrame.update();
}

void SxPlacementTool::repaintView()
{
    if (document != nullptr)
        document->getViewComponent().repaint();
}

void SxPlacementTool::repaintImageArea (const SxRect& imageArea)
{
    if (document == nullptr || imageArea.isEmpty())
        return;

    const auto v = SxPlacementView::imageRectToView (document, imageArea);
    const auto area = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (v.left, v.right), juce::jmin (v.top, v.bottom),
                                                                   juce::jmax (v.left, v.right), juce::jmax (v.top, v.bottom));
    document->getViewComponent().repaint (area.getSmallestIntegerContainer().expanded (1));
}

float SxPlacementTool::cornerDragRatio (float d, float largerSide)
{
    // The ratio is relative to the previous step, not to the press, and grabDistance then
    // advances, so the ratios multiply across steps. A distance of 100 followed by 110 gives 1.1.
    float ratio = grabDistance > 0.0f ? d / grabDistance : 1.0f;
    grabDistance = d;

    // The handles must stay apart: a shrinking step that would leave the larger side
    // below three handle radii is refused (the turn still applies).
    const int r = (int) (15.0f / getZoom());
    if ((float) (r * 3) > largerSide * ratio && ratio < 1.0f)
        ratio = 1.0f;

    return ratio;
}

void SxPlacementTool::turnAndScale (SxPlacement& p, const SxPoint& mouse, bool turn, bool scale)
{
    // The orientation is recomputed absolutely as the angle at the press plus how far the mouse
    // angle has moved since then, so rounding does not build up over many steps.
    const float a = angleAround (mouse, p.centre);
    // The ratio is computed even when scaling is off, because that keeps grabDistance tracking the
    // mouse. Releasing Shift mid-drag then does not make the size jump.
    const float ratio = cornerDragRatio (distance (mouse, p.centre), juce::jmax (p.size.x, p.size.y));

    if (turn)
        p.orientation = (double) (angleAtMouseDown - (mouseAngleAtMouseDown - a));

    if (scale)
    {
        p.size.x *= ratio;
        p.size.y *= ratio;
    }

    p.update();
}

void SxPlacementTool::turnAndScaleFrame (const SxPoint& mouse, bool turn, bool scale, const std::vector<SxPlacement*>& carried)
{
    const auto fc = selectionFrame.centre;
    const float a = angleAround (mouse, fc);
    const float ratio = cornerDragRatio (distance (mouse, fc), juce::jmax (selectionFrame.size.x, selectionFrame.size.y));

    // The frame turns exactly as a single placement does: absolutely, from the angle at the press.
    if (turn)
        selectionFrame.orientation = (double) (angleAtMouseDown - (mouseAngleAtMouseDown - a));

    if (scale)
    {
        selectionFrame.size.x *= ratio;
        selectionFrame.size.y *= ratio;
    }

    selectionFrame.update();
    // frameAtLastStep holds the frame as it was after the previous drag step. It is set at the
    // press and at the end of every group drag, and each carried placement is moved by the
    // difference between it and the new frame.
    frameAtLastStep.update();

    for (auto* p : carried)
    {
        if (turn)
            p->orientation += selectionFrame.orientation - frameAtLastStep.orientation;

        if (scale)
        {
            p->size.x *= ratio;
            p->size.y *= ratio;
        }

        // The centre is expressed in the old frame's unit square and then mapped out of the new
        // frame. Each member therefore keeps its relative position while the frame turns and
        // scales about its own centre.
        float x = p->centre.x, y = p->centre.y;
        frameAtLastStep.mapToUnitSquare (x, y);
        selectionFrame.mapFromUnitSquare (x, y);
        p->centre.x = x;
        p->centre.y = y;
        p->update();
    }
}

void SxPlacementTool::dragMarquee (const SxPoint& mouse)
{
    const float zoom = getZoom();
    // Both the old and the new marquee are grown by 50 view pixels in image units (25 at zoom 2).
    // Repainting their union clears the area the outline left as well as the area it now covers.
    const auto before = grown (rectSpanning (marqueeAnchor, marqueeCorner), 50.0f / zoom);
    marqueeCorner = mouse;
    const auto after = grown (rectSpanning (marqueeAnchor, marqueeCorner), 50.0f / zoom);
    repaintImageArea (unionOf (before, after));
}

bool SxPlacementTool::centreInsideImage (const SxPoint& c, const SxPoint& imageSize)
{
    // The lower bound is exclusive and the upper bound inclusive, so a centre exactly at x = 0
    // counts as outside while x equal to the image width counts as inside.
    return c.x > 0.0f && c.x <= imageSize.x && c.y > 0.0f && c.y <= imageSize.y;
}

bool SxPlacementTool::isArrowKey (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    return code == juce::KeyPress::rightKey || code == juce::KeyPress::leftKey
        || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
}

bool SxPlacementTool::isDeleteKey (const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey;
}

SxPoint SxPlacementTool::arrowDirection (const juce::KeyPress& key)
{
    // The live keyboard state decides the direction, checked in this order. Holding right and up
    // together moves right only.
    const int order[] = { juce::KeyPress::rightKey, juce::KeyPress::leftKey, juce::KeyPress::upKey, juce::KeyPress::downKey };
    int chosen = 0;

    for (int code : order)
    {
        if (juce::KeyPress::isKeyCurrentlyDown (code))
        {
            chosen = code;
            break;
        }
    }

    // Keys that arrive without a keyboard state behind them (sent by another program)
    // move the way they name.
    if (chosen == 0)
        chosen = key.getKeyCode();

    // An unknown key code gives a zero direction, so the nudge moves nothing.
    if (chosen == juce::KeyPress::rightKey) return { 1.0f, 0.0f };
    if (chosen == juce::KeyPress::leftKey)  return { -1.0f, 0.0f };
    if (chosen == juce::KeyPress::upKey)    return { 0.0f, -1.0f };
    if (chosen == juce::KeyPress::downKey)  return { 0.0f, 1.0f };
    return { 0.0f, 0.0f };
}

//==============================================================================
void SxPlacementTool::runConstraintsResize (SxPlacement& p, const SxPlacement& before)
{
    // Constraints run in the order they were added. The first one that returns true ends the
    // chain, and later ones never see the step.
    for (auto* c : constraints)
        if (c != nullptr && c->constrainResize (p, before))
            break;
}

void SxPlacementTool::runConstraintsMove (SxPlacement& p, const SxPlacement& before)
{
    for (auto* c : constraints)
        if (c != nullptr && c->constrainMove (p, before))
            break;
}

// The group variants receive the live selectionFrame together with the frame and member states
// from before the step, so a constraint can correct the frame as well as the members.
void SxPlacementTool::runConstraintsGroup (bool resize, const std::vector<SxPlacement*>& selected,
                                           const std::vector<SxPlacement>& before, const SxPlacement& frameBefore)
{
    for (auto* c : constraints)
    {
        if (c == nullptr)
            continue;

        const bool stop = resize ? c->constrainGroupResize (selected, before, selectionFrame, frameBefore)
                                 : c->constrainGroupMove (selected, before, selectionFrame, frameBefore);
        if (stop)
            break;
    }
}

// A null argument is ignored and returned as null. Adding the same constraint twice makes it run
// twice per step.
SxPlacementConstraint* SxPlacementTool::addConstraint (SxPlacementConstraint* constraint)
{
    if (constraint != nullptr)
    {
        constraints.push_back (constraint);
        constraint->tool = this;
    }

    return constraint;
}

//==============================================================================
void SxPlacementTool::refreshSelectionFrame()
{
    buildFrameAround (getSelectedPlacements(), false);

    // The render request covers the whole source image with an inclusive last pixel (size minus
    // 1), and is skipped while the image has no positive size.
    const auto s = SxPlacementHost::sourceImageSize();
    if (s.x > 0.0f && s.y > 0.0f)
        SxPlacementHost::requestRender ({ 0.0f, 0.0f, s.x - 1.0f, s.y - 1.0f }, false);
}

void SxPlacementTool::selectPlacement (SxPlacement* p, bool add)
{
    // The frame is reset before the selection changes and rebuilt afterwards, so it never
    // describes a stale selection.
    selectionFrame = SxPlacement (SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f));
    selectionFrame.update();

    auto list = getPlacementList();

    // Clearing the selection leaves activeIndex untouched; callers that mean "nothing active" set
    // it to -1 themselves.
    if (p == nullptr)
    {
        for (auto* q : list)
            if (q != nullptr)
                q->isSelected = false;

        if (callback != nullptr)
            callback->placementSelected (this, nullptr);
        return;
    }

    if (! add)
    {
        for (auto* q : list)
        {
            if (q != nullptr)
            {
                q->update();
                q->isSelected = false;
            }
        }
    }

    // In additive mode a press toggles the placement, so Command-clicking a selected placement
    // deselects it. activeIndex still moves to it even when it was just deselected.
    p->isSelected = add ? ! p->isSelected : true;
    activeIndex = indexIn (list, p);
    buildFrameAround (getSelectedPlacements(), false);

    if (callback != nullptr)
        callback->placementSelected (this, p);
}

SxPoint SxPlacementTool::getButtonPosition (SxPlacement* p, int which)
{
    if (p == nullptr)
        return {};

    p->update();
    const auto h0 = toView (p->corners[0]), h2 = toView (p->corners[2]), h3 = toView (p->corners[3]);
    // Corners 0 and 2 share an edge (see the outline order 0, 2, 3, 1). So m is that edge's
    // midpoint, u runs along the edge and v runs from it toward the opposite edge.
    const SxPoint m ((h0.x + h2.x) * 0.5f, (h0.y + h2.y) * 0.5f);

    auto unit = [] (const SxPoint& from, const SxPoint& to)
    {
        const float d = distance (from, to);
        // A collapsed edge yields a zero vector instead of dividing by zero, which puts the
        // affected buttons on the midpoint.
        return d > 0.0f ? SxPoint ((to.x - from.x) / d, (to.y - from.y) / d) : SxPoint (0.0f, 0.0f);
    };

    const auto u = unit (h0, h2), v = unit (h2, h3);
    const int switchedOn = (enableCloseButton ? 1 : 0) + (enableEditButton ? 1 : 0) + (enableCloneButton ? 1 : 0);

    switch (which)
    {
        // When exactly one button is enabled, the close position sits 24 pixels out from the edge,
        // away from the body. Otherwise close sits 24 pixels along the edge, edit 24 pixels the
        // other way, and clone 24 pixels inward.
        case 0:  return switchedOn == 1 ? SxPoint (m.x - 24.0f * v.x, m.y - 24.0f * v.y)
                                        : SxPoint (m.x + 24.0f * u.x, m.y + 24.0f * u.y);
        case 1:  return { m.x - 24.0f * u.x, m.y - 24.0f * u.y };
        case 2:  return { m.x + 24.0f * v.x, m.y + 24.0f * v.y };
        default: return m;
    }
}

bool SxPlacementTool::hitTestPlacements (const SxPoint& point)
{
    auto list = getPlacementList();

    for (auto* p : list)
    {
        if (p != nullptr)
        {
            p->update();
            if (p->contains (point))
                return true;
        }
    }

    const auto selected = getSelectedPlacements();
    // Handle and button proximity is measured from viewMouseDownPoint, not from `point`, so that
    // field must already hold the press position. mouseDown sets it before calling here.
    auto near = [this] (const SxPoint& viewPoint) { return distance (viewMouseDownPoint, viewPoint) < 15.0f; };

    // With a group selected, only the frame's handles, its close button and its interior count.
    // Members' handles are never tested.
    if (selected.size() >= 2)
    {
        selectionFrame.update();

        for (int i = 0; i < 4; ++i)
            if (near (handleInView (selectionFrame, i)))
                return true;

        if (enableCloseButton && near (getButtonPosition (&selectionFrame, 0)))
            return true;

        if (frameEdgeHandles)
            for (int h = 4; h < 8; ++h)
                if (near (handleInView (selectionFrame, h)))
                    return true;

        return selectionFrame.contains (point);
    }

    if (selected.size() == 1)
    {
        auto* p = selected.front();

        // With one placement selected, its corners, its optional edge handles and its enabled
        // buttons count as hits even when they lie outside its body.
        for (int i = 0; i < 4; ++i)
            if (near (handleInView (*p, i)))
                return true;

        if (showEdgeHandles)
            for (int h = 4; h < 8; ++h)
                if (near (handleInView (*p, h)))
                    return true;

        if ((enableCloseButton && near (getButtonPosition (p, 0)))
            || (enableEditButton && near (getButtonPosition (p, 1)))
            || (enableCloneButton && near (getButtonPosition (p, 2))))
            return true;
    }

    return false;
}

//==============================================================================
void SxPlacementTool::setSelected (bool shouldBeSelected)
{
    SxTool::setSelected (shouldBeSelected);

    // Rebuilding on activation makes the frame match whatever is selected at the moment the tool
    // is chosen.
    if (shouldBeSelected)
        buildFrameAround (getSelectedPlacements(), false);
}

void SxPlacementTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    // A two-finger touch is handed to the base tool, and inGesture then blocks single-pointer
    // editing until the next mouse up clears it.
    if (view.getTouches().size() == 2)
    {
        inGesture = true;
        SxTool::mouseDown (e, view);
        return;
    }

    if (inGesture)
        return;

    // Mode 10 means the press only selects. Presses that land on a handle or button replace it
    // with the matching mode.
    dragMode = 10;
    viewMouseDownPoint = SxPoint (e.position.x, e.position.y);
    imageMousePoint = toImage (viewMouseDownPoint);

    if (callback == nullptr)
        return;

    // A marquee starts only when the press misses every placement and every handle or button of
    // the selection.
    if (allowMarqueeSelection && ! hitTestPlacements (imageMousePoint))
    {
        dragMode = 50;
        marqueeAnchor = marqueeCorner = imageMousePoint;
        return;
    }

    const bool ctrl = e.mods.isCommandDown();
    const auto selected = getSelectedPlacements();
    auto list = getPlacementList();

    // The single-placement path applies when group editing is off, nothing is selected, or exactly
    // one placement is selected and Command is up. Every other case goes to the group frame.
    if (! allowGroupEditing || selected.empty() || (! ctrl && selected.size() == 1))
    {
        singlePathPress (e, list);
    }
    else if (! groupPathPress (e))
    {
        // Nothing of the frame was hit: the press selects what lies under it.
        dragMode = 10;
        bool hit = false;

        // Searching from the end makes the last matching entry in the list win when placements
        // overlap.
        for (int i = (int) list.size() - 1; i >= 0; --i)
        {
            auto* p = list[(size_t) i];
            if (p != nullptr && p->contains (imageMousePoint))
            {
                selectPlacement (p, ctrl);
                repaintView();
                hit = true;
                break;
            }
        }

        // An empty plain press clears the selection. A Command press on empty space leaves it as
        // it is.
        if (! hit && ! ctrl && emptyClickDeselects)
        {
            activeIndex = -1;
            selectPlacement (nullptr, false);
            repaintView();
        }
    }

    marqueeAnchor = imageMousePoint;
    // Edge-resize drags rebuild each member from these snapshots by index. The snapshots are taken
    // in the order getSelectedPlacements returns, so mouseDrag must see the same order.
    selectionAtMouseDown.clear();

    for (auto* p : getSelectedPlacements())
        selectionAtMouseDown.push_back (*p);
}

void SxPlacementTool::singlePathPress (const juce::MouseEvent&, std::vector<SxPlacement*>& list)
{
    for (int i = (int) list.size() - 1; i >= 0; --i)
    {
        auto* p = list[(size_t) i];
        if (p == nullptr)
            continue;

        p->update();

        if (! p->isSelected)
            continue;

        // Both snapshots start at the placement's state at the press. Drag steps report against
        // the last-step copy, and mouse up reports against the press copy.
        activeAtMouseDown = *p;
        activeAtLastStep = *p;

        const auto c = toView (p->centre);
        const SxPoint h[4] = { toView (p->corners[0]), toView (p->corners[1]), toView (p->corners[2]), toView (p->corners[3]) };
        const auto b0 = getButtonPosition (p, 0), b1 = getButtonPosition (p, 1), b2 = getButtonPosition (p, 2);
        const auto& v = viewMouseDownPoint;

        int mode = 10;

        // Precedence is: the centre within 15 pixels, then the close button within a tight 7.5,
        // then corners 0, 2, 3, 1, then edge handles, then the buttons within 15, then the body. A
        // press near both a corner and a button therefore goes to the corner unless it is almost
        // on the button.
        if (distance (v, c) < 15.0f)                                        mode = 5;
        else if (enableCloseButton && distance (v, b0) < 7.5f)              mode = 101;
        else if (distance (v, h[0]) < 15.0f)                                mode = 0;
        else if (distance (v, h[2]) < 15.0f)                                mode = 2;
        else if (distance (v, h[3]) < 15.0f)                                mode = 3;
        else if (distance (v, h[1]) < 15.0f)                                mode = 1;
        else if (showEdgeHandles && distance (v, handleInView (*p, 4)) < 15.0f)   mode = 20;
        else if (showEdgeHandles && distance (v, handleInView (*p, 5)) < 15.0f)   mode = 21;
        else if (showEdgeHandles && distance (v, handleInView (*p, 6)) < 15.0f)   mode = 23;
        else if (showEdgeHandles && distance (v, handleInView (*p, 7)) < 15.0f)   mode = 22;
        else if (enableCloseButton && distance (v, b0) < 15.0f)             mode = 101;
        else if (enableEditButton && distance (v, b1) < 15.0f)              mode = 100;
        else if (enableCloneButton && distance (v, b2) < 15.0f)             mode = 102;
        else if (p->contains (imageMousePoint))                             mode = 5;

        dragMode = mode;
        angleAtMouseDown = (float) p->orientation;
        mouseAngleAtMouseDown = angleAround (v, c);
        // The offset keeps the grabbed point fixed relative to the centre. With the centre at
        // (100,100) and a press at (90,95), the offset is (10,5), so the mouse at (50,50) puts the
        // centre at (60,55).
        grabOffset = SxPoint (p->centre.x - imageMousePoint.x, p->centre.y - imageMousePoint.y);
        grabDistance = distance (imageMousePoint, p->centre);

        // The grab values above are written for every selected placement examined. Only the first
        // one, counted from the end of the list, that the press actually hit becomes active and
        // stops the search.
        if (mode != 10)
        {
            activeIndex = i;
            return;
        }
    }

    // Nothing of a selected placement was hit: the press only selects.
    for (int i = (int) list.size() - 1; i >= 0; --i)
    {
        auto* p = list[(size_t) i];
        if (p != nullptr && p->contains (imageMousePoint))
        {
            selectPlacement (p, false);
            activeAtMouseDown = *p;
            activeAtLastStep = *p;
            repaintView();
            return;
        }
    }

    // Repeated empty clicks toggle: with an active placement the click remembers its index and
    // deselects it, and with none active it re-selects the remembered index, or index 0 when that
    // index no longer exists.
    if (emptyClickDeselects)
    {
        if (activeIndex >= 0)
        {
            rememberedIndex = activeIndex;
            activeIndex = -1;
            selectPlacement (nullptr, false);
        }
        else if (! list.empty())
        {
            const int index = rememberedIndex >= 0 && rememberedIndex < (int) list.size() ? rememberedIndex : 0;
            if (list[(size_t) index] != nullptr)
                selectPlacement (list[(size_t) index], false);
        }

        repaintView();
    }
}

bool SxPlacementTool::groupPathPress (const juce::MouseEvent& e)
{
    const bool ctrl = e.mods.isCommandDown();

    if (ctrl)
    {
        // Command-pressing a member of the group removes it from the selection. Missing every
        // member returns false, so mouseDown falls back to selecting what lies under the press.
        for (auto* p : getSelectedPlacements())
        {
            if (p->contains (imageMousePoint))
            {
                selectPlacement (p, true);
                dragMode = 10;
                return true;
            }
        }

        return false;
    }

    // The frame is captured at the press. Edge drags remap from frameAtMouseDown, corner drags
    // step from frameAtLastStep, and mouse up compares against frameAtMouseDown.
    frameAtMouseDown = selectionFrame;
    frameAtLastStep = selectionFrame;
    selectionFrame.update();

    const auto& v = viewMouseDownPoint;
    float cd[4];
    bool cornerNear = false;

    for (int i = 0; i < 4; ++i)
    {
        cd[i] = distance (v, handleInView (selectionFrame, i));
        cornerNear = cornerNear || cd[i] < 15.0f;
    }

    float md[4];    // top, bottom, left, right midpoints (handles 4..7)
    bool midNear = false;

    for (int i = 0; i < 4; ++i)
    {
        md[i] = distance (v, handleInView (selectionFrame, 4 + i));
        midNear = midNear || md[i] < 15.0f;
    }

    const float bd = distance (v, getButtonPosition (&selectionFrame, 0));
    const bool inside = selectionFrame.contains (imageMousePoint);

    if (! (cornerNear || midNear || (enableCloseButton && bd < 15.0f) || inside))
        return false;

    // l is the smallest corner distance, capped at 5000 so the minimum is always defined.
    float l = juce::jmin (5000.0f, cd[0], cd[1], cd[2]);
    l = juce::jmin (l, cd[3]);

    // For a frame whose corners 0 and 3 are less than 50 view pixels apart, the centre also
    // competes. A press closer to the centre than to any corner then skips the corner branch and
    // usually becomes a move.
    if (distance (handleInView (selectionFrame, 0), handleInView (selectionFrame, 3)) < 50.0f)
        l = juce::jmin (l, distance (v, toView (selectionFrame.centre)));

    // A press almost on the close button, within 7 pixels, beats every handle.
    if (enableCloseButton && bd < 7.0f)
    {
        dragMode = 101;
        return true;
    }

    if (cornerNear && (l == cd[0] || l == cd[1] || l == cd[2] || l == cd[3]))
    {
        // The group turn reference is taken in image coordinates, the same space turnAndScaleFrame
        // measures in.
        mouseAngleAtMouseDown = angleAround (imageMousePoint, selectionFrame.centre);
        grabDistance = distance (imageMousePoint, selectionFrame.centre);
        angleAtMouseDown = (float) selectionFrame.orientation;

        // The first corner within 15 pixels in the order 0, 2, 3, 1 is chosen, which is not
        // necessarily the nearest one.
        const int order[] = { 0, 2, 3, 1 };
        for (int i : order)
        {
            if (cd[i] < 15.0f)
            {
                dragMode = i;
                return true;
            }
        }
    }

    if (showEdgeHandles && frameEdgeHandles)
    {
        if (md[0] < 15.0f) { dragMode = 20; return true; }
        if (md[1] < 15.0f) { dragMode = 21; return true; }
        if (md[2] < 15.0f) { dragMode = 23; return true; }
        if (md[3] < 15.0f) { dragMode = 22; return true; }
    }

    if (enableCloseButton && bd < 15.0f)
    {
        dragMode = 101;
        return true;
    }

    if (inside)
    {
        dragMode = 5;
        return true;
    }

    return false;
}

//==============================================================================
void SxPlacementTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    if (view.getTouches().size() == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    if (inGesture)
        return;

    const auto q = toImage (SxPoint (e.position.x, e.position.y));
    const float zoom = getZoom();

    // The marquee is handled before the callback check, so it tracks the mouse even without a
    // callback.
    if (dragMode == 50)
    {
        dragMarquee (q);
        return;
    }

    if (callback == nullptr)
        return;

    const bool shift = e.mods.isShiftDown();
    auto selected = getSelectedPlacements();
    auto list = getPlacementList();

    if (selected.size() >= 2)
    {
        const bool corner = dragMode >= 0 && dragMode <= 3;
        const bool edge = dragMode >= 20 && dragMode <= 23;

        // Modes 10, 50 and 100 to 102 do nothing while a group is dragged.
        if (! corner && ! edge && dragMode != 5)
            return;

        // These copies are the "before" states that the group constraints compare against.
        std::vector<SxPlacement> before;
        for (auto* p : selected)
            before.push_back (*p);

        const SxPlacement previousFrame = selectionFrame;
        // The repaint area starts from the old frame and member extents, so the region the group
        // leaves is redrawn too.
        SxRect area = unionOf (selectionFrame.getBounds(), getPlacementsBounds (selected));

        if (corner)
        {
            // Shift turns the group without scaling it.
            turnAndScaleFrame (q, true, ! shift, std::vector<SxPlacement*> (selected.begin(), selected.end()));
            runConstraintsGroup (true, selected, before, previousFrame);
        }
        else if (dragMode == 5)
        {
            // The move uses the delta since the previous step, and imageMousePoint advances
            // afterwards. A constraint that holds members back therefore does not make them snap
            // forward on the next step.
            const float dx = q.x - imageMousePoint.x, dy = q.y - imageMousePoint.y;

            for (auto* p : selected)
            {
                p->centre.x += dx;
                p->centre.y += dy;
                p->update();
            }

            selectionFrame.centre.x += dx;
            selectionFrame.centre.y += dy;
            runConstraintsGroup (false, selected, before, previousFrame);
            selectionFrame.update();
            imageMousePoint = q;
        }
        else
        {
            // For edge drags the frame's handle is dragged, and each member is rebuilt from its
            // press snapshot and remapped from the press frame to the current frame. This avoids
            // piling up error across steps. Members are paired with snapshots by index, and the
            // loop stops at the shorter list.
            const auto minimum = callback->getMinimumPlacementSize();
            const int handle = dragMode == 20 ? 4 : dragMode == 21 ? 5 : dragMode == 22 ? 7 : 6;
            selectionFrame.dragHandle (handle, q, shift, false, minimum);
            selectionFrame.update();
            frameAtLastStep.update();

            for (size_t i = 0; i < selected.size() && i < selectionAtMouseDown.size(); ++i)
            {
                SxPlacement moved (selectionAtMouseDown[i].centre, selectionAtMouseDown[i].orientation, selectionAtMouseDown[i].size);
                moved.update();
                moved.remap (selectionFrame, frameAtMouseDown);
                selected[i]->centre = moved.centre;
                selected[i]->size = moved.size;
                selected[i]->orientation = moved.orientation;
                selected[i]->update();
            }

            runConstraintsGroup (true, selected, before, previousFrame);
        }

        area = unionOf (area, unionOf (selectionFrame.getBounds(), getPlacementsBounds (selected)));
        // Growing by 95 view pixels in image units keeps the handles and buttons, which are drawn
        // past the bounds, inside the repainted region.
        area = grown (area, 95.0f / zoom);

        if (callback->shouldRenderWhileDragging (this))
            SxPlacementHost::requestRender (area, true);
        else
            repaintImageArea (area);

        // This is the baseline for the next corner step's member mapping.
        frameAtLastStep = selectionFrame;
        return;
    }

    // The single-placement edits need exactly one selected placement and a valid active index.
    // Otherwise the drag is ignored.
    if (selected.size() != 1 || activeIndex == -1)
        return;

    if (dragMode == 10)
    {
        repaintView();
        return;
    }

    // Button presses do nothing while dragging. They act only on mouse up.
    if (dragMode >= 100 && dragMode <= 102)
        return;

    auto* p = selected.front();
    activeIndex = indexIn (list, p);
    p->update();
    const auto oldBounds = p->getBounds();
    const SxPlacement before = *p;

    if (dragMode >= 0 && dragMode <= 3)
    {
        turnAndScale (*p, q, true, ! shift);    // Shift turns without scaling
        runConstraintsResize (*p, before);
    }
    else if (dragMode == 5)
    {
        p->centre.x = q.x + grabOffset.x;
        p->centre.y = q.y + grabOffset.y;
        p->update();
        runConstraintsMove (*p, before);
    }
    else if (dragMode >= 20 && dragMode <= 23)
    {
        const auto minimum = callback->getMinimumPlacementSize();
        const int handle = dragMode == 20 ? 4 : dragMode == 21 ? 5 : dragMode == 22 ? 7 : 6;
        p->dragHandle (handle, q, shift, false, minimum);
        p->update();
        runConstraintsResize (*p, before);
    }

    p->update();
    const auto area = grown (unionOf (p->getBounds(), oldBounds), 50.0f / zoom);

    // Each step is reported as not final against the previous step's state, and that state is then
    // advanced. The final report on mouse up compares with the state at the press instead.
    callback->placementChanged (this, p, activeAtLastStep, false);
    activeAtLastStep = *p;

    if (callback->shouldRenderWhileDragging (this))
        SxPlacementHost::requestRender (area, true);

    repaintImageArea (area);
}

void SxPlacementTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;

    // With exactly one touch still reported, the release goes to the base tool and none of the
    // placement handling below runs.
    if (view.getTouches().size() == 1)
    {
        SxTool::mouseUp (e, view);
        return;
    }

    // The first release after a two-finger gesture only ends the gesture. It reports nothing.
    if (inGesture)
    {
        inGesture = false;
        return;
    }

    if (callback == nullptr)
        return;

    auto list = getPlacementList();

    if (dragMode == 50)
    {
        const auto rect = rectSpanning (marqueeAnchor, marqueeCorner);
        const bool ctrl = e.mods.isCommandDown();

        for (auto* p : list)
        {
            if (p == nullptr)
                continue;

            p->update();

            // Placements touching the marquee become selected. With Command held, ones outside it
            // keep their previous state; without Command, they are deselected.
            if (p->intersectsRect (rect))
                p->isSelected = true;
            else if (! ctrl)
                p->isSelected = false;
        }

        const auto selected = getSelectedPlacements();
        buildFrameAround (selected, false);
        // The callback is named a placement only when exactly one ends up selected, and null
        // otherwise.
        callback->placementSelected (this, selected.size() == 1 ? selected.front() : nullptr);
        repaintView();
        dragMode = 10;
        return;
    }

    const auto selected = getSelectedPlacements();

    if (selected.size() <= 1)
    {
        // The active index follows the selected placement in the fresh list, since the list may
        // have been reordered since the press.
        if (! selected.empty())
            activeIndex = indexIn (list, selected.back());

        SxPlacement* p = activeIndex >= 0 && activeIndex < (int) list.size() ? list[(size_t) activeIndex] : nullptr;

        if (dragMode == 10)
        {
            repaintView();
            return;
        }

        if (dragMode >= 100 && dragMode <= 102)
        {
            // A button press released with no valid active placement is dropped silently.
            if (p != nullptr)
            {
                if (dragMode == 100)      callback->placementEditRequested (this, p);
                else if (dragMode == 101) callback->placementCloseRequested (this, p);
                else                      callback->placementCloneRequested (this, p);
            }
            return;
        }

        repaintView();

        if (p != nullptr)
        {
            p->update();

            // Only a real change produces a final report, while the render request is sent either
            // way.
            if (! sameState (*p, activeAtMouseDown))
                callback->placementChanged (this, p, activeAtMouseDown, true);

            SxPlacementHost::requestRender (p->getBounds(), false);
        }

        viewMouseDownPoint = SxPoint (0.0f, 0.0f);
        dragMode = 10;
        return;
    }

    repaintView();

    if (dragMode == 101)
    {
        // The group close request names no member. It passes null instead.
        callback->placementCloseRequested (this, nullptr);
        return;
    }

    // A press that only changed the selection has nothing to report.
    if (dragMode == 100 || dragMode == 102 || dragMode == 10)
        return;

    if (! sameState (selectionFrame, frameAtMouseDown))
        callback->placementChanged (this, &selectionFrame, frameAtMouseDown, true);

    SxPlacementHost::requestRender (selectionFrame.getBounds(), false);
    viewMouseDownPoint = SxPoint (0.0f, 0.0f);
    dragMode = 10;
}

void SxPlacementTool::mouseMove (const juce::MouseEvent& e, SxToolDocument& view)
{
    document = &view;
    const auto point = toImage (SxPoint (e.position.x, e.position.y));
    auto list = getPlacementList();
    SxPlacement* hovered = nullptr;

    // The hovered placement is found from the end of the list, matching the order presses use, so
    // the outline goes to the one a click would pick.
    for (int i = (int) list.size() - 1; i >= 0; --i)
    {
        auto* p = list[(size_t) i];
        if (p == nullptr)
            continue;

        p->update();
        if (p->contains (point))
        {
            hovered = p;
            break;
        }
    }

    // Nothing is repainted while the mouse stays over the same placement, or over none.
    if (hovered == hoveredPlacement)
        return;

    // The old one may have left the list since: only its recorded pointer is compared.
    SxRect area;
    // The old placement's bounds are read only when it is still in the list, since its pointer is
    // not dereferenced otherwise.
    if (hoveredPlacement != nullptr && indexIn (list, hoveredPlacement) >= 0)
        area = hoveredPlacement->getBounds();
    if (hovered != nullptr)
        area = unionOf (area, hovered->getBounds());

    hoveredPlacement = hovered;
    repaintImageArea (grown (area, 5.0f * getZoom()));
}

//==============================================================================
bool SxPlacementTool::keyPressed (const juce::KeyPress& key, SxToolDocument& view)
{
    document = &view;

    // Delete and Backspace are forwarded to the callback but return false, leaving the key
    // unconsumed.
    if (isDeleteKey (key))
    {
        if (callback != nullptr)
            callback->deleteKeyPressed (this);
        return false;
    }

    if (key.getModifiers().isCommandDown() && (key.getKeyCode() == 'A' || key.getKeyCode() == 'a'))
    {
        auto list = getPlacementList();

        // Select-all needs group editing and a non-empty list. It builds the frame with the
        // select-all centre rule and names no single placement to the callback.
        if (allowGroupEditing && ! list.empty())
        {
            for (auto* p : list)
                if (p != nullptr)
                    p->isSelected = true;

            hoveredPlacement = list.front();
            buildFrameAround (getSelectedPlacements(), true);
            callback->placementSelected (this, nullptr);
            repaintView();
        }

        return false;
    }

    if (! isArrowKey (key))
        return false;

    const auto selected = getSelectedPlacements();
    // Arrow keys are consumed even with nothing selected.
    if (selected.empty())
        return true;

    ++nudgeRepeats;
    // The first 20 repeats move 1 unit each, and from the 21st on each move is 5 units. The
    // counter resets only when the keys are released (delayNudgeReport).
    const float step = nudgeRepeats < 21 ? 1.0f : 5.0f;

    // The set of placements and their snapshots are fixed at the first arrow press of a burst.
    // Later repeats keep moving that same set even if the selection changes meanwhile.
    if (! nudging)
    {
        nudgedPlacements = selected;
        nudgeSnapshots.clear();
        for (auto* p : selected)
            nudgeSnapshots.push_back (*p);
    }

    // Placements the owner removed since the nudge began are left out.
    const auto list = getPlacementList();
    nudgedPlacements.erase (std::remove_if (nudgedPlacements.begin(), nudgedPlacements.end(),
                                            [&list] (SxPlacement* p) { return indexIn (list, p) < 0; }),
                            nudgedPlacements.end());

    if (nudgedPlacements.empty())
        return true;

    const auto dir = arrowDirection (key);
    SxRect area = getPlacementsBounds (nudgedPlacements);

    for (auto* p : nudgedPlacements)
    {
        const SxPlacement before = *p;
        p->centre.x += dir.x * step;
        p->centre.y += dir.y * step;
        p->update();
        runConstraintsMove (*p, before);
    }

    area = grown (unionOf (area, getPlacementsBounds (nudgedPlacements)), 95.0f / getZoom());

    // The interim report compares against the snapshot from the start of the burst, not against
    // the previous step.
    if (! nudgeSnapshots.empty())
        callback->placementChanged (this, nudgedPlacements.front(), nudgeSnapshots.front(), false);

    SxPlacementHost::requestRender (area, true);
    // Pressing again before the delay runs out cancels the pending final report, so a burst split
    // by short pauses is reported once.
    stopTimer (nudgeTimerId);
    nudging = true;
    return true;
}

bool SxPlacementTool::delayNudgeReport (bool isKeyDown, int delayMs)
{
    // A key going down, or a release outside a nudge burst, is not consumed.
    if (isKeyDown || ! nudging)
        return false;

    nudgeRepeats = 0;
    // The acceleration resets on release, and the final nudge report waits for the timer.
    startTimer (nudgeTimerId, delayMs);
    return true;
}

bool SxPlacementTool::keyStateChanged (bool isKeyDown, SxToolDocument& view)
{
    document = &view;
    return delayNudgeReport (isKeyDown, 1000);
}

void SxPlacementTool::timerCallback (int timerId)
{
    // Other timer ids belong to the base tool.
    if (timerId != nudgeTimerId)
    {
        SxTool::timerCallback (timerId);
        return;
    }

    stopTimer (nudgeTimerId);

    const auto list = getPlacementList();
    nudgedPlacements.erase (std::remove_if (nudgedPlacements.begin(), nudgedPlacements.end(),
                                            [&list] (SxPlacement* p) { return indexIn (list, p) < 0; }),
                            nudgedPlacements.end());

    // The final nudge report is sent only when some nudged placement still exists. The burst ends
    // either way.
    if (callback != nullptr && ! nudgedPlacements.empty() && ! nudgeSnapshots.empty())
    {
        callback->placementChanged (this, nudgedPlacements.front(), nudgeSnapshots.front(), true);
        SxPlacementHost::requestRender (getPlacementsBounds (nudgedPlacements), false);
    }

    nudging = false;
}

//==============================================================================
void SxPlacementTool::strokeOutline (juce::Graphics& g, SxTransform& t, juce::Colour colour, float width)
{
    t.update();
    // Corners 0 and 3 are diagonal, so visiting them as 0, 2, 3, 1 traces the perimeter without
    // crossing.
    const int order[] = { 0, 2, 3, 1 };
    juce::Path path;

    for (int i = 0; i < 4; ++i)
    {
        const auto p = toView (t.corners[order[i]]);
        if (i == 0) path.startNewSubPath (p.x, p.y);
        else        path.lineTo (p.x, p.y);
    }

    path.closeSubPath();
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width));
}

void SxPlacementTool::paintHandleDisc (juce::Graphics& g, const SxPoint& p, float outer, float inner, juce::Colour innerColour)
{
    g.setColour (juce::Colour (128, 128, 128));
    // A 12-pixel grey disc under a 10-pixel coloured one leaves a 1-pixel grey ring.
    g.fillEllipse (p.x - outer * 0.5f, p.y - outer * 0.5f, outer, outer);
    g.setColour (innerColour);
    g.fillEllipse (p.x - inner * 0.5f, p.y - inner * 0.5f, inner, inner);
}

void SxPlacementTool::paintMarquee (juce::Graphics& g)
{
    const auto a = toView (marqueeAnchor), b = toView (marqueeCorner);
    const auto r = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (a.x, b.x), juce::jmin (a.y, b.y),
                                                               juce::jmax (a.x, b.x), juce::jmax (a.y, b.y));
    // A translucent fill sits under three nested 1-pixel borders (dark, white, dark), so the
    // outline stays visible on both light and dark images.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 85));
    g.fillRect (r);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 55));
    g.drawRect (r, 1.0f);
    g.setColour (juce::Colours::white);
    g.drawRect (r.expanded (1.0f), 1.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 55));
    g.drawRect (r.expanded (2.0f), 1.0f);
}

void SxPlacementTool::paintPlacementFrame (juce::Graphics& g, const SxRect& area, SxPlacement* p, bool withHandles, float opacity)
{
    // Unselected placements are skipped, which is why the group frame sets isSelected on itself
    // before calling here.
    if (p == nullptr || ! p->isSelected)
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Opacity scales both strokes. At 0.65, the black alpha is 65 and the white alpha is 165.
    strokeOutline (g, *p, juce::Colours::black.withAlpha ((juce::uint8) (int) (opacity * 100.0f)), 3.0f);
    strokeOutline (g, *p, juce::Colours::white.withAlpha ((juce::uint8) (int) (opacity * 255.0f)), 2.0f);

    if (withHandles)
    {
        for (int i = 0; i < 4; ++i)
            paintHandleDisc (g, toView (p->corners[i]), 12.0f, 10.0f, juce::Colours::white);

        paintHandleDisc (g, toView (p->centre), 12.0f, 10.0f, juce::Colours::white);
        paintEdgeHandles (g, area, p);
    }
}

void SxPlacementTool::paintEdgeHandles (juce::Graphics& g, const SxRect&, SxPlacement* p)
{
    if (! showEdgeHandles || p == nullptr)
        return;

    for (int h = 4; h < 8; ++h)
        paintHandleDisc (g, handleInView (*p, h), 12.0f, 10.0f, juce::Colours::white);
}

void SxPlacementTool::paintRotationHandle (juce::Graphics& g, const SxRect&, SxPlacement* p)
{
    if (p == nullptr)
        return;

    const auto c = toView (p->centre);
    // The reach is half the height in view pixels plus 25. At zoom 2 with a height of 40, the
    // handle sits 65 pixels from the centre, in the direction angleAround measures from the +y
    // axis.
    const float reach = getZoom() * p->size.y * 0.5f + 25.0f;
    const SxPoint handle (c.x + reach * (float) std::sin (p->orientation), c.y + reach * (float) std::cos (p->orientation));

    g.setColour (juce::Colours::white);
    g.drawLine (c.x, c.y, handle.x, handle.y, 2.0f);
    paintHandleDisc (g, handle, 12.0f, 10.0f, juce::Colours::white);
}

void SxPlacementTool::paintPlacementButtons (juce::Graphics& g, const SxRect&, SxPlacement* p)
{
    if (p == nullptr)
        return;

    // Images are loaded lazily on the first paint. One that fails to load stays null, is tried
    // again on each paint and is simply not drawn.
    if (closeImage.isNull()) closeImage = SxUiImages::get ("butn_close");
    if (editImage.isNull())  editImage = SxUiImages::get ("butn_edit");
    if (cloneImage.isNull()) cloneImage = SxUiImages::get ("butn_clone");

    // Edit and clone are shown only for a single selection. Close is shown for a group as well, on
    // the frame.
    const bool one = getSelectedPlacements().size() == 1;

    auto draw = [&] (const juce::Image& im, int which)
    {
        const auto pos = getButtonPosition (p, which);
        if (im.isValid())
            g.drawImage (im, juce::Rectangle<float> (pos.x - 11.0f, pos.y - 11.0f, 23.0f, 23.0f));
    };

    if (enableCloseButton)        draw (closeImage, 0);
    if (enableEditButton && one)  draw (editImage, 1);
    if (enableCloneButton && one) draw (cloneImage, 2);
}

void SxPlacementTool::paintOverImage (juce::Graphics& g, const SxRect& area)
{
    if (callback == nullptr)
        return;

    auto list = getPlacementList();
    if (list.empty())
        return;

    const auto selected = getSelectedPlacements();

    // At most one placement can be painted here, drawn with its full frame, handles and buttons.
    if (selected.size() <= 1)
    {
        for (auto* p : selected)
        {
            paintPlacementFrame (g, area, p, true, 1.0f);
            paintPlacementButtons (g, area, p);
        }
    }
    else
    {
        // Members are outlined faded and without handles, so that only the frame's handles can be
        // grabbed.
        if (outlineSelected)
        {
            juce::Graphics::ScopedSaveState state (g);
            for (auto* p : selected)
                paintPlacementFrame (g, area, p, false, 0.65f);
        }

        if (frameEdgeHandles)
        {
            // The flag is set because paintPlacementFrame skips anything not marked selected.
            selectionFrame.isSelected = true;
            paintPlacementFrame (g, area, &selectionFrame, true, 1.0f);
        }
        else
        {
            strokeOutline (g, selectionFrame, juce::Colour ((juce::uint8) 40, 40, 40, (juce::uint8) 100), 3.0f);
            strokeOutline (g, selectionFrame, juce::Colours::white.withAlpha ((juce::uint8) 225), 1.0f);

            for (int i = 0; i < 4; ++i)
                paintHandleDisc (g, toView (selectionFrame.corners[i]), 12.0f, 10.0f, juce::Colours::white);
            paintHandleDisc (g, toView (selectionFrame.centre), 12.0f, 10.0f, juce::Colours::white);
        }

        paintPlacementButtons (g, area, &selectionFrame);
    }

    // The hover outline is drawn only for a placement still in the list and not selected, so it
    // never doubles a selection frame.
    if (showHoverOutline && hoveredPlacement != nullptr && indexIn (list, hoveredPlacement) >= 0
        && ! hoveredPlacement->isSelected)
    {
        juce::Graphics::ScopedSaveState state (g);
        strokeOutline (g, *hoveredPlacement, juce::Colours::white.withAlpha ((juce::uint8) 150), 1.1f);
    }

    if (dragMode == 50)
        paintMarquee (g);

    // The callback's overlay is painted last, so it draws over everything above.
    callback->paintPlacementOverlay (this, g, document);
}
