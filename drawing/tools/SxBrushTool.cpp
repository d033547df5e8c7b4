/*
 * Paints a brush stroke into the owner's 8-bit mask and keeps the on-screen ring cursor. A press
 * places one dab and remembers it as lastDabPoint. Each drag that has moved at least one spacing
 * from it fills the gap with evenly spaced dabs and moves lastDabPoint to the new point. A release
 * without a drag places a second dab, then tells the owner the stroke ended. Every dab returns its
 * rectangle so only that area is rendered again. Events with two touches go to SxTool, and
 * painting stays off until all touches are lifted. Size, softness and opacity setters rebuild the
 * ring only while the tool is selected on a view.
 */
#include "SxBrushTool.h"
#include "SxToolPoints.h"
#include "core/images/SxRetained.h"
#include "drawing/strokes/SxDabStamping.h"

#include <cmath>

namespace
{
    /** The ring's side is limited so a huge brush at a high zoom cannot ask for a
        picture of hundreds of megabytes; the ring is only a guide. */
    constexpr int maxBrushCursorSide = 4096;
}

SxBrushTool::SxBrushTool (const juce::String& name, const juce::Image& normalImage,
                          const juce::Image& overImage, const juce::Image& downImage, bool shouldErase)
    : SxTool (name, normalImage, overImage, downImage),
      erase (shouldErase)
{
}

SxBrushTool::~SxBrushTool() = default;

void SxBrushTool::setOpacity (float newOpacity)
{
    brush.setOpacity (newOpacity);

    if (isSelected() && document != nullptr)
        updateCursor();
}

void SxBrushTool::setSoftness (float newSoftness)
{
    brush.setSoftness (newSoftness);

    if (isSelected() && document != nullptr)
        updateCursor();
}

void SxBrushTool::setBrushSize (float newSize)
{
    // Read before the change, so the repaint below can also cover the old, larger ring.
    const float oldSize = brush.getSize();
    brush.setSize (newSize);

    if (isSelected() && document != nullptr)
        updateCursor();

    // The larger of the two rings, so the old ring disappears when the brush shrinks.
    float r = juce::jmax (oldSize, newSize) * 0.5f + 1.0f;

    if (document != nullptr)
    {
        // The radius is in image units until this line; the cursor position is in view units. For
        // example, going from size 40 to 20 at zoom 2 gives r = (20 + 1) * 2 = 42, so a square of
        // side 84 is repainted around the cursor.
        r *= document->getZoom();

        if (cursorPosition.x != noCursor && cursorPosition.y != noCursor)
            document->getViewComponent().repaint ((int) (cursorPosition.x - r), (int) (cursorPosition.y - r),
                                                  (int) (2.0f * r), (int) (2.0f * r));
    }
}

//==============================================================================
float SxBrushTool::dabSpacing() const
{
    const float dabWidth = (float) brush.getDabWidth();
    // An owner that does not override getDabSpacing gives an eighth of the dab's width, not the
    // fifth used when there is no owner.
    return callback != nullptr ? callback->getDabSpacing (dabWidth) : dabWidth / 5.0f;
}

SxPoint SxBrushTool::mapEvent (const juce::MouseEvent& e, SxToolDocument& view) const
{
    // View point to image point, then through the owner's mapping into the mask.
    const auto imagePoint = view.viewToImage (SxToolPoints::viewPointOf (e));
    return callback != nullptr ? callback->mapBrushPoint (imagePoint) : imagePoint;
}

SxRect SxBrushTool::placeDab (const SxPoint& p, float pressure)
{
    auto* mask = callback != nullptr ? callback->getBrushMask() : nullptr;

    // With no owner or no mask, nothing is painted and the empty rectangle makes the callers skip
    // the render request.
    if (mask == nullptr)
        return {};

    if (erase)
    {
        // Erasing uses 35% of the opacity, scaled by the pressure.
        stampBrushDab (*mask, nullptr, p, brush.get(), brush.getOpacity() * 0.35f * pressure);
    }
    else
    {
        // Example: opacity 0.5 at full pressure gives 127.5, which becomes byte 127. A value at or
        // below 1, and also NaN, goes through the scaling below.
        float v = brush.getOpacity() * 255.0f * pressure;

        // Opacities given on a 0..1 byte scale by mistake still paint.
        if (! (v > 1.0f))
            v *= 255.0f;

        paintBrushDab (*mask, nullptr, p, juce::jlimit (0, 255, (int) v), brush.get());
    }

    // Half the dab plus one pixel on each side, so a 20-pixel dab gives a square of half-size 11
    // around the point.
    const int h = brush.getDabWidth() / 2 + 1;
    return SxToolPoints::rectAround (p, h);
}

//==============================================================================
void SxBrushTool::repaintCursorArea (SxToolDocument& view)
{
    if (cursorJuceImage.isNull() || cursorPosition.x == noCursor || cursorPosition.y == noCursor)
        return;

    // The ring's image is twice its on-screen size, so w / 4 is its on-screen radius. For w = 200,
    // r = 51 and the repaint runs from 51 before the position to 102 past it.
    const float r = (float) cursorJuceImage.getWidth() * 0.25f + 1.0f;
    const int l = (int) (cursorPosition.x - r), t = (int) (cursorPosition.y - r);
    const int rr = (int) (cursorPosition.x + 2.0f * r), b = (int) (cursorPosition.y + 2.0f * r);
    view.getViewComponent().repaint (l, t, rr - l + 1, b - t + 1);
}

void SxBrushTool::moveCursorTo (SxPoint position, SxToolDocument& view)
{
    // The ring's width is known once the tool was selected on a view; before that the
    // position is only remembered.
    repaintCursorArea (view);
    // The old area is repainted first, so the ring does not leave a trace where it was.
    cursorPosition = position;
    repaintCursorArea (view);
}

void SxBrushTool::paintCursorRing (juce::Graphics& g) const
{
    if (cursorJuceImage.isNull() || cursorPosition.x == noCursor || cursorPosition.y == noCursor)
        return;

    // Drawn at twice its on-screen size, halved here, so the ring stays smooth.
    const float w = (float) cursorJuceImage.getWidth();
    g.drawImage (cursorJuceImage, juce::Rectangle<float> (cursorPosition.x - w / 4.0f, cursorPosition.y - w / 4.0f, w / 2.0f, w / 2.0f));
}

void SxBrushTool::updateCursor()
{
    if (document == nullptr || ! isSelected())
        return;

    // Both copies are dropped first, so a size that gives no ring leaves no stale ring behind.
    cursorImage.reset();
    cursorJuceImage = {};

    // Softness shrinks the ring by up to 15%. For example, size 40 at full softness gives k = 0.15
    // and a diameter of (int) 34 * 2 = 68 image units, drawn at 34 on screen at zoom 1.
    const float k = juce::jlimit (0.0f, 0.15f, brush.getSoftness() * 0.15f);
    const float diameter = (float) (int) ((1.0f - k) * brush.getSize()) * 2.0f;
    const float z = document->getZoom();
    const float side = diameter * z;

    // A ring under one pixel, or a zoom that makes the side infinite or NaN, leaves no ring. The
    // system cursor is still hidden below.
    if (side >= 1.0f && std::isfinite (side))
    {
        const int s = juce::jmin (maxBrushCursorSide, (int) side);
        juce::Image ring (juce::Image::ARGB, s, s, true);
        {
            juce::Graphics g (ring);
            // Inset by 3 pixels so the 4-pixel outline is not clipped at the image's edges.
            const auto area = juce::Rectangle<float> (3.0f, 3.0f, (float) s - 6.0f, (float) s - 6.0f);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 100));
            g.drawEllipse (area, 4.0f);
            g.setColour (juce::Colours::white);
            g.drawEllipse (area, 2.0f);
        }

        cursorJuceImage = ring;
        cursorImage = std::make_unique<SxImageRgbaBytes> (ring);
    }

    document->getViewComponent().setMouseCursor (juce::MouseCursor::NoCursor);
}

void SxBrushTool::setSelected (bool shouldBeSelected)
{
    SxTool::setSelected (shouldBeSelected);
    // Deselecting also reaches updateCursor, which returns at once because the tool is no longer
    // selected.
    updateCursor();
}

void SxBrushTool::paintOverImage (juce::Graphics& g, const SxRect&)
{
    auto* mask = callback != nullptr ? callback->getBrushMask() : nullptr;

    // The overlay is shown only while the button is held.
    if (mask != nullptr && ! hideMaskOverlay && mouseIsDown && document != nullptr)
    {
        // On the heap: the framework image keeps a reference to the picture it copied.
        auto tint = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (mask->width, mask->height));
        tint->clear();
        // Every pixel the mask covers gets the overlay colour, and all other pixels stay clear.
        tint->fillThroughMask (SxPixel { 255, 255, 0, 0 }.toWord(), *mask);

        // The mask's corners are mapped as image points, so the overlay covers the mask's size in
        // image coordinates, whatever mapping the owner applies to dab points.
        const auto a = document->imageToView ({ 0.0f, 0.0f });
        const auto b = document->imageToView ({ (float) mask->width, (float) mask->height });
        g.drawImage (tint->toJuceImage(), juce::Rectangle<float> (a.x, a.y, b.x - a.x, b.y - a.y));
    }

    paintCursorRing (g);
}

//==============================================================================
void SxBrushTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    mouseIsDown = true;
    strokeWasDragged = false;
    // The touch count decides the path: one touch paints, two touches start a view gesture that
    // SxTool handles.
    const auto touches = view.getTouches();

    if (touches.size() == 1 && ! inGesture)
    {
        const auto p = mapEvent (e, view);
        // Set before the dab, so the first drag measures from the press point.
        lastDabPoint = p;
        const auto area = placeDab (p, SxToolPoints::pressureOf (e));

        if (! area.isEmpty())
            view.requestRender (area);
    }
    else if (touches.size() == 2)
    {
        inGesture = true;
        SxTool::mouseDown (e, view);
    }
}

void SxBrushTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    const auto touches = view.getTouches();

    if (touches.size() == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    // While a gesture is active, a single touch that remains does not paint, and neither do other
    // counts.
    if (touches.size() != 1 || inGesture)
        return;

    moveCursorTo (SxToolPoints::viewPointOf (e), view);

    const auto q = mapEvent (e, view);
    const float d = distanceBetween (lastDabPoint, q);
    const float s = dabSpacing();

    // Slow movements add up from the last dab until they pass the spacing.
    if (d < s)
        return;

    const float pressure = SxToolPoints::pressureOf (e);
    const auto area = SxToolPoints::placeDabsBetween (lastDabPoint, q, s, [this, pressure] (const SxPoint& p)
                                                      { return placeDab (p, pressure); });

    // The rest beyond the last whole spacing is dropped: the next event measures from
    // this event's point.
    lastDabPoint = q;
    strokeWasDragged = true;

    if (! area.isEmpty())
        view.requestRender (area);
}

void SxBrushTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    mouseIsDown = false;
    const auto touches = view.getTouches();

    // Any release that starts a gesture is skipped, so a pinch neither places dabs nor reports a
    // stroke.
    if (touches.empty() && ! inGesture)
    {
        // A click places its second dab where it was released.
        if (! strokeWasDragged)
        {
            const auto area = placeDab (mapEvent (e, view), SxToolPoints::pressureOf (e));

            if (! area.isEmpty())
                view.requestRender (area);
        }

        if (callback != nullptr)
            callback->brushStrokeFinished (this);
    }
    else if (touches.size() == 1)
    {
        SxTool::mouseUp (e, view);
    }

    // The gesture ends only once every touch is lifted.
    if (touches.empty())
        inGesture = false;
}

void SxBrushTool::mouseMove (const juce::MouseEvent& e, SxToolDocument& view)
{
    moveCursorTo (SxToolPoints::viewPointOf (e), view);
}

void SxBrushTool::mouseEnter (const juce::MouseEvent&, SxToolDocument& view)
{
    view.getViewComponent().setMouseCursor (juce::MouseCursor::NoCursor);
}

void SxBrushTool::mouseExit (const juce::MouseEvent&, SxToolDocument& view)
{
    // Called while the old position is still stored, because the repaint needs it.
    repaintCursorArea (view);
    cursorPosition = { noCursor, noCursor };
    view.getViewComponent().setMouseCursor (juce::MouseCursor::NormalCursor);
}
