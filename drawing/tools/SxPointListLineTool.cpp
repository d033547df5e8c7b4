/*
 * Records a freehand line in image coordinates as points one pixel apart, shows it over the view
 * while it is drawn, and hands it to the owner at the release. A one-touch press starts a line;
 * each drag fills the gap from lastPoint to the pointer with unit steps; the release appends the
 * exact end point and reports either a click or the resampled line. Two touches start a gesture
 * passed to SxTool, and no line is drawn until every touch has lifted. paintOverImage turns only
 * the points added since its last call into stroked outline, with convertedCount marking how far
 * it has got.
 */
#include "SxPointListLineTool.h"
#include "SxToolPoints.h"
#include "core/geometry/SxPointList.h"

#include <cmath>

namespace
{
    /** A line longer than this many points (a drag across a huge image at a high
        zoom) stops growing: the owner gets a resampled line anyway. */
    constexpr size_t maxPointListLength = 4000000;
}

SxPointListLineTool::SxPointListLineTool (const juce::String& name, const juce::Image& normalImage,
                                          const juce::Image& overImage, const juce::Image& downImage, bool flag)
    : SxTool (name, normalImage, overImage, downImage),
      lineFlag (flag)
{
}

SxPointListLineTool::~SxPointListLineTool() = default;

void SxPointListLineTool::setSelected (bool shouldBeSelected)
{
    SxTool::setSelected (shouldBeSelected);
    updateCursor();
}

void SxPointListLineTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    const auto touches = view.getTouches();

    // A second finger hands the event to the base tool. inGesture stays set until a release with
    // no touches left, so a one-finger press in between draws nothing.
    if (touches.size() == 2)
    {
        inGesture = true;
        SxTool::mouseDown (e, view);
        return;
    }

    if (touches.size() != 1 || inGesture)
        return;

    // The outline paths and convertedCount start empty, so painting begins a fresh outline for the
    // new line.
    drawing = true;
    outlinePath.clear();
    innerPath.clear();
    convertedCount = 0;

    const auto p = view.viewToImage (SxToolPoints::viewPointOf (e));
    lastPoint = p;
    linePoints.assign (1, p);
    view.getViewComponent().repaint();
}

void SxPointListLineTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    const auto touches = view.getTouches();

    if (touches.size() == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    if (touches.size() != 1 || inGesture || ! drawing)
        return;

    const auto q = view.viewToImage (SxToolPoints::viewPointOf (e));
    // The rectangle spanned by the old and new points, with each corner truncated to a whole
    // pixel; only this area is repainted.
    const SxRect box ((float) (int) juce::jmin (lastPoint.x, q.x), (float) (int) juce::jmin (lastPoint.y, q.y),
                      (float) (int) juce::jmax (lastPoint.x, q.x), (float) (int) juce::jmax (lastPoint.y, q.y));

    const float dx = q.x - lastPoint.x, dy = q.y - lastPoint.y;
    const float d = distanceBetween (lastPoint, q);

    // Moves shorter than one pixel add nothing and leave lastPoint in place, so slow moves add up
    // until they reach a pixel. The isfinite check skips a NaN or infinite distance.
    if (d >= 1.0f && std::isfinite (d))
    {
        // The step count is the distance truncated, capped by the room left under
        // maxPointListLength. For example, from (0,0) to (3.7,0) it takes 3 steps, adding x = 1, 2
        // and 3. lastPoint then jumps to 3.7, so the next drag starts from there. Once the list is
        // full, no steps are added, but lastPoint still follows the pointer.
        const int steps = (int) juce::jmin ((float) (maxPointListLength - juce::jmin (linePoints.size(), maxPointListLength)), d);

        for (int i = 1; i <= steps; ++i)
        {
            auto p = lastPoint;
            p.x = lastPoint.x + (float) i * dx / d;
            p.y = lastPoint.y + (float) i * dy / d;
            linePoints.push_back (p);
        }

        lastPoint = q;
    }

    auto area = view.imageRectToView (box);
    // The padding covers the 10-pixel end dots and the stroke width around the box.
    view.getViewComponent().repaint (juce::Rectangle<int>::leftTopRightBottom ((int) area.left - 10, (int) area.top - 10,
                                                                              (int) area.right + 11, (int) area.bottom + 11));
}

void SxPointListLineTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    const auto touches = view.getTouches();

    if (touches.empty() && ! inGesture && drawing)
    {
        drawing = false;
        const auto p = view.viewToImage (SxToolPoints::viewPointOf (e));
        // The exact release point is appended, so the line ends where the pointer was let go, even
        // after a sub-pixel move.
        linePoints.push_back (p);
        lastPoint = p;

        auto resampled = resamplePoints (linePoints, resampleSpacing);
        view.getViewComponent().repaint();

        if (callback != nullptr)
        {
            // A press with no real drag reports only the point. Otherwise the resampled line is
            // reported.
            if (e.mouseWasClicked())
                callback->pointListClicked (p, lineFlag);
            else
                callback->pointListFinished (resampled, lineFlag);
        }
    }
    else if (touches.size() == 1)
    {
        SxTool::mouseUp (e, view);
    }

    if (touches.empty())
        inGesture = false;

    // drawing is cleared on every release, so a line interrupted by a gesture is dropped without
    // being reported.
    drawing = false;
}

void SxPointListLineTool::paintOverImage (juce::Graphics& g, const SxRect&)
{
    if (! drawing || inGesture || document == nullptr || linePoints.empty() || document->getImageSize().x <= 0.0f)
        return;

    const auto first = document->imageToView (linePoints.front());
    const auto last = document->imageToView (linePoints.back());

    juce::Path ends;
    ends.addEllipse (first.x - 5.0f, first.y - 5.0f, 10.0f, 10.0f);
    ends.addEllipse (last.x - 5.0f, last.y - 5.0f, 10.0f, 10.0f);
    g.setColour (juce::Colour (128, 128, 128));
    g.strokePath (ends, juce::PathStrokeType (3.0f));
    g.setColour (juce::Colours::white);
    g.strokePath (ends, juce::PathStrokeType (2.0f));

    // Only the points added since the last repaint are turned into outline.
    const int count = (int) linePoints.size();

    if (count > convertedCount)
    {
        juce::Path piece;
        // The new piece starts at the last point already converted, so pieces join up. For
        // example, with convertedCount 5 and 9 points, it runs from point 4 to point 8.
        const int from = juce::jmax (0, convertedCount - 1);
        const auto start = document->imageToView (linePoints[(size_t) from]);
        piece.startNewSubPath (start.x, start.y);

        for (int i = from + 1; i < count; ++i)
        {
            const auto v = document->imageToView (linePoints[(size_t) i]);
            piece.lineTo (v.x, v.y);
        }

        juce::Path outline, inner;
        // The grey outline is one pixel wider than the white one, so filling white over grey
        // leaves a half-pixel grey border on each side.
        juce::PathStrokeType (3.0f).createStrokedPath (outline, piece);
        juce::PathStrokeType (2.0f).createStrokedPath (inner, piece);
        outlinePath.addPath (outline);
        innerPath.addPath (inner);
        convertedCount = count;
    }

    g.setColour (juce::Colour (128, 128, 128));
    g.fillPath (outlinePath);
    g.setColour (juce::Colours::white);
    g.fillPath (innerPath);
}
