/*
 * Lets the user select, move, resize and rotate ellipses owned by a callback owner, drawn as
 * outlines over the image. The marked flag on each ellipse is the selection. mouseDown decides
 * what the press grabbed: a side handle, the centre or inside of a marked ellipse, or another
 * ellipse to mark. It records dragMode, the press position and a copy of the ellipse. mouseDrag
 * applies that grab to the marked ellipse. mouseUp toggles the outlines on a click that grabbed
 * nothing, and calls ellipsesChanged only when the shape differs from the copy taken at the press.
 * Two-finger drags and one-finger releases are left to SxTool.
 */
#include "SxEllipseTool.h"
#include "SxShapeToolSupport.h"

#include <algorithm>
#include <cmath>

using namespace SxShapeTools;

namespace
{
    // Handles 0 to 3 are the sides, so this distinct value stands for moving the whole ellipse.
    // Any other grab is passed to dragSideHandle as a side.
    constexpr int ellipseMoveGrab = 5;
    // This distance is in view pixels, because it is compared against distances between view
    // points.
    constexpr float handleGrabDistance = 30.0f;
    // This is in image units, because it is compared with the distance between the pointer and the
    // centre, both in image coordinates.
    constexpr float minimumDragRadius = 20.0f;

    // Compares exact geometry and ignores the marked flag, so a release that only changed the
    // selection reports no edit.
    bool sameShape (const SxEllipse& a, const SxEllipse& b)
    {
        return a.centre.x == b.centre.x && a.centre.y == b.centre.y && a.radius.x == b.radius.x
            && a.radius.y == b.radius.y && a.orientation == b.orientation;
    }
}

SxEllipseTool::SxEllipseTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                              const juce::Image& downImage)
    : SxTool (name, normalImage, overImage, downImage)
{
}

SxEllipseTool::~SxEllipseTool()
{
    deleteAllChildren();
}

// Returns null when there is no owner; every caller checks for this before touching the list.
std::vector<SxEllipse>* SxEllipseTool::ellipseList() const
{
    return callback != nullptr ? &callback->getEllipses() : nullptr;
}

// Searches from the back, so if several ellipses are marked, the last one in the list is the one
// edited.
SxEllipse* SxEllipseTool::findSelected (std::vector<SxEllipse>& ellipses)
{
    for (auto it = ellipses.rbegin(); it != ellipses.rend(); ++it)
        if (it->marked)
            return &*it;

    return nullptr;
}

// The ellipse is taken by value so that marking it changes only the copy that gets appended.
void SxEllipseTool::addEllipse (SxEllipse ellipse)
{
    auto* ellipses = ellipseList();

    // A full list refuses silently.
    if (ellipses == nullptr || (int) ellipses->size() >= maxEllipses)
        return;

    for (auto& e : *ellipses)
        e.marked = false;

    ellipse.marked = true;
    ellipses->push_back (ellipse);
    // callback cannot be null here, because a non-null list can only come from it.
    callback->ellipsesChanged();
}

// With allowLast false, a lone ellipse is never removed. If nothing is marked, nothing is erased,
// yet the front ellipse still becomes marked and the owner is still told.
void SxEllipseTool::removeSelectedEllipse (bool allowLast)
{
    auto* ellipses = ellipseList();

    if (ellipses == nullptr || ellipses->empty() || (ellipses->size() == 1 && ! allowLast))
        return;

    ellipses->erase (std::remove_if (ellipses->begin(), ellipses->end(), [] (const SxEllipse& e) { return e.marked; }),
                     ellipses->end());

    if (! ellipses->empty())
        ellipses->front().marked = true;

    callback->ellipsesChanged();
}

// x, y and cx, cy are the pointer and the centre in view coordinates, and q is the pointer in
// image coordinates. Note that atan2 is given dx before dy. Example: side 1 with the pointer level
// with and right of the centre gives atan2(dx>0, 0) = π/2, so angle = π/2 − π/2 = 0. Side 3 with
// the pointer to the left gives π/2 + π/2 + π = 2π, which is the same orientation.
void SxEllipseTool::dragSideHandle (SxEllipse& e, int side, float x, float y, float cx, float cy,
                                    const SxPoint& q, bool keepRatio)
{
    const double pi = juce::MathConstants<double>::pi;
    const double towardPointer = std::atan2 ((double) (x - cx), (double) (y - cy));
    const float distance = distanceBetween (q, e.centre);
    const bool vertical = side == 0 || side == 2;

    double angle = vertical ? -towardPointer : pi / 2.0 - towardPointer;

    if (side == 2 || side == 3)
        angle += pi;

    float& dragged = vertical ? e.radius.y : e.radius.x;
    float& other = vertical ? e.radius.x : e.radius.y;
    const float before = dragged;

    // Near the centre the radius stays, and so does the other one: scaling it by a
    // distance the radius did not take would squash it (to 0 at the centre itself).
    if (distance > minimumDragRadius)
    {
        dragged = distance;

        // Example: with the dragged radius going from 40 to 60, an other radius of 30 becomes 45.
        // The before > 0 test avoids dividing by zero.
        if (keepRatio && before > 0.0f)
            other *= distance / before;
    }

    // The rotation follows the pointer even when the radius is held near the centre.
    e.orientation = angle;
}

//==============================================================================
void SxEllipseTool::setSelected (bool shouldBeSelected)
{
    // Any change of tool selection brings back outlines that a click had hidden.
    if (shouldBeSelected != isSelected())
        outlinesHidden = false;

    SxTool::setSelected (shouldBeSelected);
}

void SxEllipseTool::paintOverImage (juce::Graphics& g, const SxRect&)
{
    auto* ellipses = ellipseList();

    if (outlinesHidden || ellipses == nullptr || document == nullptr)
        return;

    auto& view = *document;
    const juce::Colour grey (128, 128, 128);

    for (const auto& ellipse : *ellipses)
    {
        // The rectangle spanned by the side midpoints of an orientation-0 copy bounds the path,
        // which is then rotated by the real orientation about the centre in the view.
        auto upright = ellipse;
        upright.orientation = 0.0;
        upright.prepare();
        const auto c = toView (view, upright.centre);
        const auto top = toView (view, upright.getSideMidPoint (0));
        const auto right = toView (view, upright.getSideMidPoint (1));
        const auto bottom = toView (view, upright.getSideMidPoint (2));
        const auto left = toView (view, upright.getSideMidPoint (3));

        juce::Path outline;
        outline.addEllipse (left.x, top.y, right.x - left.x, bottom.y - top.y);
        outline.applyTransform (juce::AffineTransform::rotation ((float) ellipse.orientation, c.x, c.y));

        // A 3 px grey stroke under a 2 px white one gives a white line with a grey rim.
        g.setColour (grey.withAlpha ((juce::uint8) 150));
        g.strokePath (outline, juce::PathStrokeType (3.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 150));
        g.strokePath (outline, juce::PathStrokeType (2.0f));
    }

    // Iterating by value means prepare works on copies and leaves the owner's list untouched.
    // Handles are drawn for every marked ellipse.
    for (auto ellipse : *ellipses)
    {
        if (! ellipse.marked)
            continue;

        ellipse.prepare();
        SxPoint handles[5];

        for (int side = 0; side < 4; ++side)
            handles[side] = toView (view, ellipse.getSideMidPoint (side));

        handles[4] = toView (view, ellipse.centre);

        // Each handle is a 16 px grey disc with a 14 px white disc on top.
        for (const auto& h : handles)
        {
            g.setColour (grey);
            g.fillEllipse (h.x - 8.0f, h.y - 8.0f, 16.0f, 16.0f);
            g.setColour (juce::Colours::white);
            g.fillEllipse (h.x - 7.0f, h.y - 7.0f, 14.0f, 14.0f);
        }
    }
}

void SxEllipseTool::mouseMove (const juce::MouseEvent&, SxToolDocument&)  {}
void SxEllipseTool::mouseEnter (const juce::MouseEvent&, SxToolDocument&) {}
void SxEllipseTool::mouseExit (const juce::MouseEvent&, SxToolDocument&)  {}

void SxEllipseTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    if (! isSinglePointerPress (*this, inGesture, e, view))
        return;

    mousePressed = true;
    pressPosition = eventPoint (e);
    const auto p = toImage (view, pressPosition);
    // Each press starts with nothing grabbed, so a stale grab from an earlier press cannot carry
    // over.
    dragMode = grabNothing;

    auto* ellipses = ellipseList();

    if (ellipses == nullptr || ellipses->empty())
        return;

    // Only marked ellipses can be grabbed here. The first marked ellipse that yields a grab ends
    // the loop.
    for (auto& ellipse : *ellipses)
    {
        if (! ellipse.marked)
        {
            dragMode = grabNothing;
            continue;
        }

        ellipse.prepare();
        ellipseAtPress = ellipse;

        // Sides first in order, then the centre: a tie goes to the earlier one.
        float nearest = handleGrabDistance;
        int grabbed = grabNothing;

        for (int handle = 0; handle < 5; ++handle)
        {
            // Indices 0 to 3 are side midpoints and index 4 is the centre, which maps to the move
            // grab. The distances are measured in view pixels.
            const auto at = handle < 4 ? ellipse.getSideMidPoint (handle) : ellipse.centre;
            const float d = distanceBetween (pressPosition, toView (view, at));

            if (d < nearest)
            {
                nearest = d;
                grabbed = handle < 4 ? handle : ellipseMoveGrab;
            }
        }

        // A press inside the marked ellipse but away from every handle also moves it; contains
        // uses the image point.
        if (grabbed == grabNothing && ellipse.contains (p))
            grabbed = ellipseMoveGrab;

        dragMode = grabbed;
        // The offset keeps the same part of the ellipse under the pointer while it moves.
        grabOffset[0] = ellipse.centre.x - p.x;
        grabOffset[1] = ellipse.centre.y - p.y;

        if (dragMode != grabNothing)
            break;
    }

    if (dragMode != grabNothing)
        return;

    // Marks the first ellipse in list order that contains the press. If no other ellipse was
    // marked, dragMode stays grabNothing, so the release still counts as a miss and can toggle the
    // outlines.
    for (auto& candidate : *ellipses)
    {
        candidate.prepare();

        if (! candidate.contains (p))
            continue;

        for (auto& other : *ellipses)
        {
            if (&other != &candidate && other.marked)
            {
                other.marked = false;
                dragMode = grabOtherSelected;
            }
        }

        candidate.marked = true;
        ellipseAtPress = candidate;
        view.getViewComponent().repaint();
        break;
    }
}

void SxEllipseTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    const int touches = touchCount (view);

    // A two-finger drag goes to the SxTool base and never edits an ellipse.
    if (touches == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    if (touches != 1 || inGesture || ! mousePressed || dragMode == grabNothing || dragMode == grabOtherSelected)
        return;

    auto* ellipses = ellipseList();
    auto* ellipse = ellipses != nullptr ? findSelected (*ellipses) : nullptr;

    if (ellipse == nullptr)
        return;

    const auto pointer = eventPoint (e);
    const auto q = toImage (view, pointer);

    // Example: with the centre at (100,100) and a press at (90,95), the offset is (10,5). Dragging
    // to (120,130) then puts the centre at (130,135).
    if (dragMode == ellipseMoveGrab)
    {
        auto centre = q;
        centre.x = q.x + grabOffset[0];
        centre.y = q.y + grabOffset[1];
        ellipse->centre = centre;
        pressPosition = pointer;
    }
    else
    {
        const auto c = toView (view, ellipse->centre);
        // dragMode is the side index here, and holding shift keeps the ratio between the two
        // radii.
        dragSideHandle (*ellipse, dragMode, pointer.x, pointer.y, c.x, c.y, q, e.mods.isShiftDown());
    }

    // Refreshes the ellipse's prepared data after the edit, before the next paint or hit test uses
    // it.
    ellipse->prepare();
    view.getViewComponent().repaint();
}

void SxEllipseTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    const int touches = touchCount (view);

    // While one finger is still down, the release is handled by SxTool.
    if (touches == 1)
    {
        SxTool::mouseUp (e, view);
    }
    else if (touches == 0 && ! inGesture && mousePressed)
    {
        // Only a click that grabbed nothing toggles the outlines; any other release shows them
        // again.
        if (dragMode == grabNothing && e.mouseWasClicked())
            outlinesHidden = ! outlinesHidden;
        else
            outlinesHidden = false;

        view.getViewComponent().repaint();

        // A press that missed or only selected edited nothing.
        if (dragMode == grabNothing || dragMode == grabOtherSelected)
        {
            mousePressed = false;
            return;
        }

        auto* ellipses = ellipseList();
        auto* ellipse = ellipses != nullptr ? findSelected (*ellipses) : nullptr;

        // Compares against the copy taken at the press, so a drag that ends where it began does
        // not notify the owner.
        if (ellipse != nullptr && ! sameShape (*ellipse, ellipseAtPress))
            callback->ellipsesChanged();

        pressPosition = SxPoint();
    }

    mousePressed = false;

    // inGesture is cleared only once every finger is up, so the rest of a two-finger gesture
    // cannot start an edit.
    if (touches == 0)
        inGesture = false;
}
