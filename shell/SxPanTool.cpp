/*
 * Turns pointer events on the document view into panning and zooming. mouseDown records an anchor:
 * the press point, or the midpoint of two touches together with the distance between where they
 * went down. mouseDrag moves the view by how far the pointer or midpoint has moved from that
 * anchor, then re-anchors at the new point. mouseUp settles the zoom and clears the anchor, the
 * panning flag and the pinch distance, so every gesture must begin with a fresh press; a drag with
 * no anchor does nothing.
 */
#include "SxPanTool.h"

SxPanTool::SxPanTool (const juce::String& name, const juce::Image& normalImage,
                      const juce::Image& overImage, const juce::Image& downImage)
    : SxTool (name, normalImage, overImage, downImage)
{
}

// Example: a 1000×800 view and a 4000×2000 image give min(850/4000, 680/2000) = min(0.2125, 0.34)
// = 0.2125, so the smaller ratio decides.
float SxPanTool::doubleClickFit (SxToolDocument& view)
{
    const auto size = view.getImageSize();
    const auto& component = view.getViewComponent();

    // Guards the two divisions below against an empty image.
    if (size.x <= 0.0f || size.y <= 0.0f)
        return 0.0f;

    return juce::jmin ((float) component.getWidth() * doubleClickFitShare / size.x,
                       (float) component.getHeight() * doubleClickFitShare / size.y);
}

void SxPanTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    // Cleared first, so a press that is neither two touches nor an enabled one-finger pan leaves
    // no anchor, and the drags after it are ignored.
    hasAnchor = false;
    const auto touches = view.getTouches();

    if (touches.size() == 2)
    {
        const auto p0 = touches[0].getPosition(), p1 = touches[1].getPosition();
        setAnchor ({ (p0.x + p1.x) / 2, (p0.y + p1.y) / 2 });
        // Measured between where the two touches went down, not where they are now; mouseDrag
        // scales the zoom by the ratio of the current distance to this one.
        pinchDistance = touches[0].mouseDownPosition.getDistanceFrom (touches[1].mouseDownPosition);
    }
    else if (panEnabled && touches.size() == 1)
    {
        setAnchor (e.getPosition());
    }
}

void SxPanTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    if (! hasAnchor)
        return;

    const auto touches = view.getTouches();
    const auto position = e.getPosition();

    // Once panning has started the threshold is no longer checked, so small later moves still pan;
    // because the anchor is reset after each move, the view moves by the pointer's step since the
    // last event.
    if (panEnabled && touches.size() == 1
         && (panning || e.getDistanceFromDragStart() > panThreshold))
    {
        panning = true;
        SxPoint delta ((float) (position.x - anchor.x), (float) (position.y - anchor.y));
        view.panBy (delta);
        setAnchor (position);
        return;
    }

    // Only drag events from source index 0 update the pinch; the other finger's events fall
    // through both branches and do nothing.
    if (touches.size() == 2 && e.source.getIndex() == 0)
    {
        const float d = touches[0].position.getDistanceFrom (touches[1].position);
        // Example: fingers 200 px apart last time and 240 now, at zoom 1.0, give wanted 1.2; a
        // zero pinchDistance keeps the current zoom. The next line clamps the result to 0.125..3.
        const float wanted = pinchDistance > 0.0f ? d / pinchDistance * view.getZoom() : view.getZoom();
        // Storing the current distance makes the next step relative to this one, so the zoom
        // compounds step by step.
        pinchDistance = d;
        view.setZoom (juce::jlimit (0.125f, 3.0f, wanted), false);

        const auto p0 = touches[0].getPosition(), p1 = touches[1].getPosition();
        const juce::Point<int> mid ((p0.x + p1.x) / 2, (p0.y + p1.y) / 2);
        SxPoint delta ((float) (mid.x - anchor.x), (float) (mid.y - anchor.y));
        view.panBy (delta);
        setAnchor (mid);
    }
}

void SxPanTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    const float fit = doubleClickFit (view);

    if (e.getNumberOfClicks() < 2)
    {
        // One finger left after a pinch at or below the fit: settle on the fitted view.
        if (hasAnchor && view.getTouches().size() == 1 && fit >= view.getZoom())
            view.zoomToFit (true);
    }
    else if (view.getZoom() >= fit + 0.1f || view.getZoom() <= fit - 0.1f)
    {
        // Reached by a double click whose zoom is at least 0.1 from the fit. With fit 0.25, zoom
        // 0.5 lands here and returns to the fit, while zoom 0.3 goes to the branch below and
        // animates to 0.5 about the clicked point.
        view.zoomToFit (true);
    }
    else
    {
        view.animateZoomTo (2.0f * fit, { (float) e.x, (float) e.y }, true);
    }

    // Reset on every release, whatever branch ran above, so the next press starts a new gesture.
    pinchDistance = 0.0f;
    panning = false;
    hasAnchor = false;
}
