/*
 * Implements an eye-dropper tool and a click tool that work over a tool document. On each paint
 * the eye dropper draws the owner's overlay, then a round swatch of the colour under the pointer.
 * mouseMove keeps that swatch current by repainting around the old and new pointer positions. Each
 * release reports the image point and the shift key to the owner. The click tool reports a release
 * as a click unless a multi-touch gesture took over the press; mouseUp sets a flag for that case
 * and mouseDown clears it.
 */
#include "SxEyeDropperTool.h"
#include "SxToolPoints.h"
#include "toolkit/base/SxUiImages.h"

SxPixel SxEyeDropperToolCallback::getEyeDropperPixel (SxEyeDropperTool* tool, const SxPoint& imagePoint)
{
    return getWorkingImagePixel (tool, imagePoint);
}

// Reads the pixel from the source image of the tool's document. It gives transparent black when
// there is no tool, document or image, when the image has no area, or when the point is not
// finite, such as a view-to-image mapping that divided by a zero scale.
SxPixel SxEyeDropperToolCallback::getWorkingImagePixel (SxEyeDropperTool* tool, const SxPoint& imagePoint)
{
    auto* view = tool != nullptr ? tool->getDocument() : nullptr;
    auto* image = view != nullptr ? view->getToolSourceImage() : nullptr;

    if (image == nullptr || image->width <= 0 || image->height <= 0 || ! std::isfinite (imagePoint.x) || ! std::isfinite (imagePoint.y))
        return { 0, 0, 0, 0 };

    // Clamped to the last column and row, so a point on the far edge still reads the
    // image instead of a transparent pixel beyond it.
    const int x = (int) juce::jlimit (0.0f, (float) (image->width - 1), imagePoint.x);
    const int y = (int) juce::jlimit (0.0f, (float) (image->height - 1), imagePoint.y);
    return image->getPixel (x, y);
}

//==============================================================================
SxEyeDropperTool::SxEyeDropperTool (const juce::String& name, const juce::Image& normalImage,
                                    const juce::Image& overImage, const juce::Image& downImage,
                                    SxEyeDropperToolCallback* owner)
    : SxTool (name, normalImage, overImage, downImage),
      callback (owner)
{
}

juce::MouseCursor SxEyeDropperTool::getEyeDropperCursor()
{
    // The interface images decode each picture once and keep it.
    const auto picture = SxUiImages::get (cursorPictureName);

    if (picture.isNull())
        return juce::MouseCursor::CrosshairCursor;

    // The picture is given at scale 2, so it shows at half size. For a 32-pixel picture the
    // hotspot is (1, 15): the lower left of the 16-point cursor.
    return juce::MouseCursor (picture, 1, (int) ((float) picture.getHeight() * 0.5f - 1.0f), 2.0f);
}

// The cursor is set only on selection. Deselecting leaves it to whatever the base or the next tool
// sets.
void SxEyeDropperTool::setSelected (bool shouldBeSelected)
{
    SxTool::setSelected (shouldBeSelected);

    if (shouldBeSelected && document != nullptr)
        document->getViewComponent().setMouseCursor (getEyeDropperCursor());
}

void SxEyeDropperTool::mouseMove (const juce::MouseEvent&, SxToolDocument& view)
{
    const auto m = view.getMousePositionInView();
    // The swatch spans x+10 to x+40 and y-30 to y around the pointer, so an 81-pixel square around
    // each position covers both the old swatch and the new one.
    const auto area = juce::Rectangle<int>::leftTopRightBottom (lastMousePosition.x - 40, lastMousePosition.y - 40,
                                                               lastMousePosition.x + 41, lastMousePosition.y + 41)
                          .getUnion (juce::Rectangle<int>::leftTopRightBottom (m.x - 40, m.y - 40, m.x + 41, m.y + 41));
    view.getViewComponent().repaint (area);
    lastMousePosition = m;
}

std::optional<juce::Rectangle<int>> SxEyeDropperTool::getSwatchArea (SxToolDocument& view) const
{
    const auto m = view.getMousePositionInView();
    const auto p = view.viewToImage (SxPoint ((float) m.x, (float) m.y));
    const auto bounds = view.getImageBounds();

    // The first row and column show no swatch, nor does anything outside the image.
    if (! (p.x > 0.0f && p.y > 0.0f && p.x < bounds.right + 1.0f && p.y < bounds.bottom + 1.0f))
        return std::nullopt;

    // The swatch sits 10 pixels right of the pointer and 30 above it, held back from the right
    // edge and the top. For example, in a 500-wide view a pointer at x 480 puts the swatch at
    // min(490, 464) = 464.
    const int x = juce::jmin (m.x + 10, view.getViewComponent().getWidth() - swatchRightMargin);
    const int y = juce::jmax (m.y - 30, 4);
    return juce::Rectangle<int> (x, y, swatchDiameter, swatchDiameter);
}

void SxEyeDropperTool::paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds)
{
    if (document == nullptr)
        return;

    if (callback != nullptr)
        callback->paintEyeDropperOverlay (this, g, *document, imageViewBounds);

    const auto swatch = getSwatchArea (*document);

    if (! swatch.has_value())
        return;

    const auto m = document->getMousePositionInView();
    const auto p = document->viewToImage (SxPoint ((float) m.x, (float) m.y));
    // An owner's answer takes priority; without an owner the same default lookup it would inherit
    // is used.
    const auto pixel = callback != nullptr ? callback->getEyeDropperPixel (this, p)
                                           : SxEyeDropperToolCallback::getWorkingImagePixel (this, p);

    // Restores the graphics opacity and colour after the swatch, so later painting is not
    // affected.
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    const auto circle = swatch->toFloat();
    g.setColour (juce::Colour (pixel.r, pixel.g, pixel.b, pixel.a));
    g.fillEllipse (circle);
    g.setColour (juce::Colours::white);
    g.drawEllipse (circle, 2.0f);
}

void SxEyeDropperTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    if (callback == nullptr)
        return;

    const auto p = view.viewToImage (SxToolPoints::viewPointOf (e));
    // Every release reports, including one without a prior press in this tool, because mouseDown
    // does nothing here.
    callback->eyeDropperPicked (this, p, e.mods.isShiftDown());
}

//==============================================================================
SxClickTool::SxClickTool (const juce::String& name, const juce::Image& normalImage,
                          const juce::Image& overImage, const juce::Image& downImage,
                          SxClickToolCallback* owner)
    : SxTool (name, normalImage, overImage, downImage),
      callback (owner)
{
}

void SxClickTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    // Cleared on each press, so a gesture only suppresses clicks until the next press.
    clickWasGesture = false;
    SxTool::mouseDown (e, view);
}

void SxClickTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    // A non-zero base gesture centre while touches remain means the release belongs to a
    // multi-finger gesture. The base handles it, and any further release before the next press
    // reports nothing.
    if (gestureCentre.x != 0.0f && gestureCentre.y != 0.0f && ! view.getTouches().empty())
    {
        SxTool::mouseUp (e, view);
        clickWasGesture = true;
        return;
    }

    if (clickWasGesture || callback == nullptr)
        return;

    callback->clickToolClicked (this, view.viewToImage (SxToolPoints::viewPointOf (e)), e.mods.isShiftDown());
}
