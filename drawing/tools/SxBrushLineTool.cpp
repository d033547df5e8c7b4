/*
 * Turns pointer input into a brush line of evenly spaced dabs. A press resets the collected points
 * and anchors lastDabPoint. Drags that move at least the spacing hand each dab to the lineCallback
 * as a segment and append it to linePoints, and the release hands the whole list to
 * brushLineFinished. Two touches switch to the base tool's gesture handling, and inGesture keeps
 * one-finger input ignored until every touch has lifted. The ...At variants drive the same line
 * from integer view coordinates through document.
 */
#include "SxBrushLineTool.h"
#include "SxToolPoints.h"

#include <cmath>

SxBrushLineTool::SxBrushLineTool (const juce::String& name, const juce::Image& normalImage,
                                  const juce::Image& overImage, const juce::Image& downImage, bool shouldErase)
    : SxBrushTool (name, normalImage, overImage, downImage, shouldErase)
{
}

SxBrushLineTool::~SxBrushLineTool() = default;

int SxBrushLineTool::renderMargin() const
{
    // A dab 20 pixels wide gives a margin of 13 around each point for the render request.
    return brush.getDabWidth() / 2 + 3;
}

float SxBrushLineTool::lineSpacing() const
{
    const float dabWidth = (float) brush.getDabWidth();
    // Without a callback, dabs fall a fifth of their width apart: 4 pixels for a 20-pixel dab.
    return lineCallback != nullptr ? lineCallback->getDabSpacing (dabWidth) : dabWidth / 5.0f;
}

void SxBrushLineTool::addSegment (const SxPoint& end, const SxPoint& start)
{
    if (lineCallback != nullptr)
        lineCallback->paintLineSegment (this, end, start, brush.get(), erase);

    // Every dab is recorded, whether or not a callback painted it.
    linePoints.push_back (end);
}

void SxBrushLineTool::renderArea (const SxRect& area, SxToolDocument& view)
{
    if (lineCallback != nullptr && lineCallback->shouldRenderLineRegion())
        view.requestRender (area);
}

SxRect SxBrushLineTool::appendInterpolated (const SxPoint& q, SxRect area)
{
    const float dx = q.x - lastDabPoint.x, dy = q.y - lastDabPoint.y;
    const float d = distanceBetween (lastDabPoint, q);
    const float s = lineSpacing();
    const int n = SxToolPoints::dabCount (d, s);
    const int h = renderMargin();

    // When the count is below one, the new point is joined directly and becomes the anchor.
    if (n < 1)
    {
        const auto previous = lastDabPoint;
        addSegment (q, previous);
        lastDabPoint = q;
        return SxToolPoints::joinRects (area, SxToolPoints::rectAround (q, h));
    }

    const auto start = lastDabPoint;
    auto previous = lastDabPoint;

    for (int i = 1; i <= n; ++i)
    {
        // Interpolated points start as copies of q, so each keeps the pressure, orientation and
        // tilt of the new event.
        auto p = q;
        // With s = 4 over a 10-pixel move and n = 2, dabs land at fractions 0.4 and 0.8 of the
        // way.
        const float f = (float) i * s / d;
        p.x = start.x + f * dx;
        p.y = start.y + f * dy;
        addSegment (p, previous);
        area = SxToolPoints::joinRects (area, SxToolPoints::rectAround (p, h));
        previous = p;
    }

    // The rest beyond the last whole spacing carries into the next event.
    lastDabPoint = previous;
    return area;
}

//==============================================================================
void SxBrushLineTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    lineMouseIsDown = true;
    lineStarted = false;
    const auto touches = view.getTouches();

    // One touch outside a gesture starts a line, and the press point takes the event's pen state
    // through takePen.
    if (touches.size() == 1 && ! inGesture)
    {
        lastDabPoint = view.viewToImage (SxToolPoints::viewPointOf (e));
        SxToolPoints::takePen (lastDabPoint, e);
        linePoints.clear();
        renderArea (SxToolPoints::rectAround (lastDabPoint, renderMargin()), view);
    }
    else if (touches.size() == 2)
    {
        inGesture = true;
        SxTool::mouseDown (e, view);
    }
}

void SxBrushLineTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    const auto touches = view.getTouches();

    if (touches.size() == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    if (touches.size() != 1 || inGesture)
        return;

    moveCursorTo (SxToolPoints::viewPointOf (e), view);

    auto q = view.viewToImage (SxToolPoints::viewPointOf (e));
    SxToolPoints::takePen (q, e);
    const float d = distanceBetween (lastDabPoint, q);
    const float s = lineSpacing();
    auto area = SxToolPoints::rectAround (q, renderMargin());

    // A spacing that is zero, negative or NaN fails s > 0, so every event then appends.
    if (d >= s || ! (s > 0.0f))
    {
        if (lineStarted)
        {
            area = appendInterpolated (q, area);
        }
        else
        {
            // The first piece is a single dab at the press point; the interpolation
            // starts with the next event.
            const auto first = lastDabPoint;
            // q is dropped here and lastDabPoint stays at the press point, so the next qualifying
            // event's interpolation also covers the distance this event moved.
            addSegment (first, first);
        }

        lineStarted = true;
    }
    else if (! lineStarted && lineMouseIsDown)
    {
        // Before the line starts, the press point takes the firmest pressure seen.
        lastDabPoint.aux1 = juce::jmax (lastDabPoint.aux1, SxToolPoints::pressureOf (e));
        lastDabPoint.aux2 = e.orientation;
        SxToolPoints::setTilt (lastDabPoint, e.tiltX, e.tiltY);
    }

    renderArea (area, view);
}

void SxBrushLineTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    // The flags are cleared first, so their earlier values decide whether this release finishes a
    // line.
    const bool wasDown = lineMouseIsDown, wasStarted = lineStarted;
    lineMouseIsDown = false;
    lineStarted = false;
    const auto touches = view.getTouches();

    if (touches.empty() && ! inGesture && (wasDown || wasStarted))
    {
        auto q = view.viewToImage (SxToolPoints::viewPointOf (e));
        // The release point takes the pen state last held by lastDabPoint, so a closing dab
        // carries that pressure, orientation and tilt rather than what viewToImage produced.
        q.aux1 = lastDabPoint.aux1;
        q.aux2 = lastDabPoint.aux2;
        q.aux3 = lastDabPoint.aux3;
        lastDabPoint = q;

        // A click, or a movement shorter than the spacing: one dab where it ended.
        if (! wasStarted)
            addSegment (q, q);

        if (lineCallback != nullptr)
            lineCallback->brushLineFinished (this, linePoints);

        renderArea (SxToolPoints::rectAround (q, renderMargin()), view);
    }
    else if (touches.size() == 1)
    {
        // With one touch still down, the release goes to the base tool's gesture handling.
        SxTool::mouseUp (e, view);
    }

    // inGesture lasts until the last touch lifts, so a finger left down after a two-finger gesture
    // cannot start painting.
    if (touches.empty())
        inGesture = false;
}

//==============================================================================
void SxBrushLineTool::mouseDownAt (int x, int y)
{
    lineMouseIsDown = true;
    lineStarted = false;

    if (document == nullptr)
        return;

    lastDabPoint = document->viewToImage (SxPoint ((float) x, (float) y));
    linePoints.clear();
    // Unlike mouseDown, this places the press dab at once, so mouseDragAt interpolates from its
    // first event without a separate first-dab step.
    addSegment (lastDabPoint, lastDabPoint);
    renderArea (SxToolPoints::rectAround (lastDabPoint, renderMargin()), *document);
}

void SxBrushLineTool::mouseDragAt (int x, int y)
{
    if (document == nullptr)
        return;

    const SxPoint viewPoint ((float) x, (float) y);
    moveCursorTo (viewPoint, *document);

    const auto q = document->viewToImage (viewPoint);
    const float d = distanceBetween (lastDabPoint, q);
    const float s = lineSpacing();
    auto area = SxToolPoints::rectAround (q, renderMargin());

    if (d >= s || ! (s > 0.0f))
    {
        area = appendInterpolated (q, area);
        lineStarted = true;
    }

    renderArea (area, *document);
}

void SxBrushLineTool::mouseUpAt (int x, int y)
{
    lineMouseIsDown = false;
    lineStarted = false;

    if (document == nullptr)
        return;

    // No closing dab is added here, so the list reaches the callback as the press and drags built
    // it.
    lastDabPoint = document->viewToImage (SxPoint ((float) x, (float) y));

    if (lineCallback != nullptr)
        lineCallback->brushLineFinished (this, linePoints);

    renderArea (SxToolPoints::rectAround (lastDabPoint, renderMargin()), *document);

    if (document->getTouches().empty())
        inGesture = false;
}

//==============================================================================
void SxBrushLineTool::paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds)
{
    // The callback's overlay is drawn first, so the cursor ring stays on top.
    if (lineCallback != nullptr && document != nullptr)
        lineCallback->paintLineOverlay (this, g, *document, imageViewBounds);

    paintCursorRing (g);
}

void SxBrushLineTool::setSelected (bool shouldBeSelected)
{
    SxTool::setSelected (shouldBeSelected);
    // updateCursor runs after the base class call for the new selection state.
    updateCursor();
}
