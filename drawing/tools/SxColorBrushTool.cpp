/*
 * Paints a colour into, or erases from, the owner's RGBA picture with soft round dabs. It follows
 * the same press, drag and release steps as the brush tool: one dab on press, spaced dabs once a
 * drag passes the spacing, and a second dab for a click. It ignores pen pressure and reports
 * nothing when a stroke ends. The cursor is the dab itself at the current zoom, used as the system
 * mouse cursor; a crosshair is used when the dab is empty or too large. While the button is held,
 * the picture can be drawn over the view.
 */
#include "SxColorBrushTool.h"
#include "SxToolPoints.h"
#include "core/images/SxRetained.h"
#include "drawing/strokes/SxDabStamping.h"

#include <cmath>

namespace
{
    /** Cursors larger than this are refused by some window systems; the dab shown is
        only a guide. */
    constexpr int maxColorCursorSide = 512;
}

SxColorBrushTool::SxColorBrushTool (const juce::String& name, const juce::Image& normalImage,
                                    const juce::Image& overImage, const juce::Image& downImage, bool shouldErase)
    : SxTool (name, normalImage, overImage, downImage),
      erase (shouldErase)
{
}

SxColorBrushTool::~SxColorBrushTool() = default;

void SxColorBrushTool::setOpacity (float newOpacity)
{
    brush.setOpacity (newOpacity);

    if (isSelected() && document != nullptr)
        updateCursor();
}

void SxColorBrushTool::setBrushSize (float newSize)
{
    brush.setSize (newSize);

    if (isSelected() && document != nullptr)
        updateCursor();
}

void SxColorBrushTool::setSoftness (float newSoftness)
{
    brush.setSoftness (newSoftness);

    if (isSelected() && document != nullptr)
        updateCursor();
}

//==============================================================================
SxPoint SxColorBrushTool::mapEvent (const juce::MouseEvent& e, SxToolDocument& view) const
{
    const auto imagePoint = view.viewToImage (SxToolPoints::viewPointOf (e));
    return callback != nullptr ? callback->mapBrushPoint (imagePoint) : imagePoint;
}

SxRect SxColorBrushTool::placeColorDab (const SxPoint& p)
{
    auto* picture = callback != nullptr ? callback->getBrushColorImage() : nullptr;

    if (picture == nullptr)
        return {};

    // The pen pressure is not used: the point carries the full weight.
    auto point = p;
    // aux1 is set only on the copy, so the returned rectangle still centres on the caller's point.
    point.aux1 = 1.0f;

    if (erase)
        eraseColorDab (*picture, nullptr, point, brush.get());
    else
        paintColorDab (*picture, nullptr, point, brush.get(), brushColor, 1.0f);

    // The margin is three pixels here, not one as in the brush tool's dabs.
    const int h = brush.getDabWidth() / 2 + 3;
    return SxToolPoints::rectAround (p, h);
}

void SxColorBrushTool::updateCursor()
{
    if (document == nullptr || ! isSelected())
        return;

    const float z = document->getZoom();
    // A zero or negative zoom falls back to 1, so a dab is always asked for.
    const auto* dab = brush.get().getDab (z > 0.0f ? z : 1.0f, 0.0f);

    // An empty dab, or one larger than 512 on either side, drops the custom cursor and uses a
    // crosshair.
    if (dab == nullptr || dab->width < 1 || dab->height < 1
        || dab->width > maxColorCursorSide || dab->height > maxColorCursorSide)
    {
        cursorJuceImage = {};
        document->getViewComponent().setMouseCursor (juce::MouseCursor::CrosshairCursor);
        return;
    }

    // On the heap: the framework image keeps a reference to the picture it copied.
    auto picture = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (dab->width, dab->height));

    for (int y = 0; y < dab->height; ++y)
    {
        for (int x = 0; x < dab->width; ++x)
        {
            const auto k = dab->getValue (x, y);
            // The dab's value becomes the alpha. Weak values up to 25 get grey 150 in the colour
            // channels, and stronger values get white.
            const uint8_t c = k <= 25 ? 150 : 255;
            picture->setPixel (SxPixel { k, c, c, c }.toWord(), x, y);
        }
    }

    cursorJuceImage = picture->toJuceImage();
    // The hotspot is the dab's centre, so the dab sits where it will be painted.
    document->getViewComponent().setMouseCursor (juce::MouseCursor (cursorJuceImage, dab->width / 2, dab->height / 2));
}

void SxColorBrushTool::setSelected (bool shouldBeSelected)
{
    SxTool::setSelected (shouldBeSelected);
    updateCursor();
}

void SxColorBrushTool::paintOverImage (juce::Graphics& g, const SxRect&)
{
    auto* picture = callback != nullptr ? callback->getBrushColorImage() : nullptr;

    // Shown only while the button is held, and only if the owner has not switched it off.
    if (picture == nullptr || hideMaskOverlay || ! mouseIsDown || document == nullptr)
        return;

    const auto a = document->imageToView ({ 0.0f, 0.0f });
    const auto b = document->imageToView ({ (float) picture->width, (float) picture->height });
    // The whole picture is stretched over the image's view rectangle by mapping its corners.
    g.drawImage (picture->toJuceImage(), juce::Rectangle<float> (a.x, a.y, b.x - a.x, b.y - a.y));
}

//==============================================================================
void SxColorBrushTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    mouseIsDown = true;
    strokeWasDragged = false;
    const auto touches = view.getTouches();

    if (touches.size() == 1 && ! inGesture)
    {
        // The dab point is remembered before painting, so the first drag measures from the press.
        lastDabPoint = mapEvent (e, view);
        const auto area = placeColorDab (lastDabPoint);

        if (! area.isEmpty())
            view.requestRender (area);
    }
    else if (touches.size() == 2)
    {
        inGesture = true;
        SxTool::mouseDown (e, view);
    }
}

void SxColorBrushTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    const auto touches = view.getTouches();

    if (touches.size() == 2)
    {
        SxTool::mouseDrag (e, view);
        return;
    }

    if (touches.size() != 1 || inGesture)
        return;

    const auto q = mapEvent (e, view);
    const float d = distanceBetween (lastDabPoint, q);
    const float dabWidth = (float) brush.getDabWidth();
    // The same spacing rule as the brush tool, but computed here, since this class does not derive
    // from it.
    const float s = callback != nullptr ? callback->getDabSpacing (dabWidth) : dabWidth / 5.0f;

    // Movement shorter than one spacing is kept until later events add up past it.
    if (d < s)
        return;

    const auto area = SxToolPoints::placeDabsBetween (lastDabPoint, q, s, [this] (const SxPoint& p) { return placeColorDab (p); });

    // The remainder past the last whole spacing is dropped.
    lastDabPoint = q;
    strokeWasDragged = true;

    if (! area.isEmpty())
        view.requestRender (area);
}

void SxColorBrushTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    mouseIsDown = false;
    const auto touches = view.getTouches();

    // A click places a second dab at the release point. A dragged stroke ends with no dab.
    if (touches.empty() && ! inGesture && ! strokeWasDragged)
    {
        const auto area = placeColorDab (mapEvent (e, view));

        if (! area.isEmpty())
            view.requestRender (area);
    }
    else if (touches.size() == 1)
    {
        SxTool::mouseUp (e, view);
    }

    // Single-touch painting resumes only after every touch is lifted.
    if (touches.empty())
        inGesture = false;
}
