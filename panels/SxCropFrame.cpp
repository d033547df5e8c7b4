/*
 * Provides the shared crop frame. It fits a picture into the component as an inset area and holds
 * a crop rectangle in component pixels over that area. A mouse press picks a corner or the inside,
 * and dragging then resizes or moves the crop within the area. Resizes pass through the virtual
 * constrainDraggedSize and repaints through the virtual repaintChange, so a subclass can impose a
 * ratio and choose the repaint shape. Paint reads the preview and both rectangles, dimming the
 * picture outside the crop and drawing a white frame with a handle on each corner.
 */
#include "SxCropFrame.h"

#include "toolkit/base/SxUiImages.h"

namespace
{
    // Margin around every repainted area; it exceeds the 10 pixels a handle reaches past its
    // corner.
    constexpr float handlePad = 45.0f;

    // The right and bottom edges count as included pixels, hence the extra pixel before rounding
    // outward.
    juce::Rectangle<int> toArea (const SxRect& r, float pad)
    {
        return juce::Rectangle<float>::leftTopRightBottom (r.left - pad, r.top - pad, r.right + pad + 1.0f, r.bottom + pad + 1.0f)
                 .getSmallestIntegerContainer();
    }

    SxRect unionOf (const SxRect& a, const SxRect& b) noexcept
    {
        return { juce::jmin (a.left, b.left), juce::jmin (a.top, b.top), juce::jmax (a.right, b.right), juce::jmax (a.bottom, b.bottom) };
    }

    // For frames that do not overlap the result is inverted, and repaintBand then subtracts
    // nothing.
    SxRect commonOf (const SxRect& a, const SxRect& b) noexcept
    {
        return { juce::jmax (a.left, b.left), juce::jmax (a.top, b.top), juce::jmin (a.right, b.right), juce::jmin (a.bottom, b.bottom) };
    }

    /** The handle pictures, decoded once for every editor. */
    const juce::Image& handleImage (int index)
    {
        // Cached once per index for all editors; a picture that fails to load is tried again on
        // the next call. The index must be 0 to 3.
        static juce::Image images[4];

        if (! images[index].isValid())
            images[index] = SxUiImages::get (SxCropFrameComponent::handleNames[index]);

        return images[index];
    }
}

SxCropFrameComponent::SxCropFrameComponent()
    : SxComponent ({})
{
}

SxRect SxCropFrameComponent::placePicture (float W, float H, int cw, int ch)
{
    // A zero or negative size yields the empty rectangle, which placeOnce treats as not placed.
    if (W <= 0 || H <= 0 || cw <= 0 || ch <= 0)
        return { 0, 0, 0, 0 };

    const float s = juce::jmin ((float) cw / W, (float) ch / H);
    // The margin is 10 pixels along the picture's longer side and proportionally less along the
    // shorter one: a 3000 x 2000 picture gets 10 across and about 6.67 down.
    const float mx = W / H < 1.0f ? 10.0f * W / H : 10.0f;
    const float my = W / H < 1.0f ? 10.0f : 10.0f * H / W;

    SxRect box (0, 0, W - 1.0f, H - 1.0f);
    box.fitInside (SxRect (0, 0, (float) (int) (W * s) - 1.0f, (float) (int) (H * s) - 1.0f));
    const float bw = box.right - box.left + 1.0f, bh = box.bottom - box.top + 1.0f;

    SxRect area;
    // The integer division centres the area. If the box comes out 600 x 400 in a 600 x 400 editor
    // with margins of 10 and 6.67, the area gets left 20, right 579, top about 12.67 and bottom
    // about 385 before truncation.
    area.left = (float) ((int) ((float) cw - (bw - 2.0f * mx)) / 2) + mx;
    area.right = area.left + bw - 4.0f * mx - 1.0f;
    area.top = (float) ((int) ((float) ch - (bh - 2.0f * my)) / 2) + my;
    area.bottom = area.top + bh - 4.0f * my - 1.0f;

    // A box too small for its margins falls back to 85 percent of the box, centred without integer
    // rounding.
    if (area.left > area.right || area.top > area.bottom)
    {
        const float sw = (box.right - box.left) * 0.85f, sh = (box.bottom - box.top) * 0.85f;
        area.left = ((float) cw - sw) / 2.0f;
        area.right = area.left + sw;
        area.top = ((float) ch - sh) / 2.0f;
        area.bottom = area.top + sh;
    }

    // Edges are truncated to whole pixels; right and bottom are the last pixels inside.
    return SxRect ((float) (int) area.left, (float) (int) area.top, (float) (int) area.right, (float) (int) area.bottom);
}

juce::Image SxCropFrameComponent::makePreview (const SxImageRgbaBytes& picture, int w, int h)
{
    // The framework image keeps a reference to the pixels it wraps: a counted image.
    auto* preview = new SxImageRgbaBytes (juce::jmax (1, w), juce::jmax (1, h));
    juce::Image result;

    // A null picture or a failed allocation leaves the result invalid, and paint then draws
    // nothing.
    if (! preview->isNull() && ! picture.isNull())
    {
        preview->copyResampled (picture, SxRect (0, 0, (float) picture.width - 1.0f, (float) picture.height - 1.0f),
                                SxRect (0, 0, (float) preview->width - 1.0f, (float) preview->height - 1.0f), 4);
        result = preview->toJuceImage();
    }

    preview->release();
    return result;
}

bool SxCropFrameComponent::placeOnce (const SxImageRgbaBytes* picture)
{
    // Places only once: an area already set, no picture, or a component still too small returns
    // false and leaves both rectangles as they were, so a later call can try again.
    if (! imageArea.isEmpty() || picture == nullptr || picture->isNull())
        return false;

    const auto area = placePicture ((float) picture->width, (float) picture->height, getWidth(), getHeight());

    if (area.isEmpty())
        return false;

    imageArea = area;
    cropRect = area;
    return true;
}

juce::Point<float> SxCropFrameComponent::cornerPoint (int index) const
{
    // Bit 0 picks the right edge and bit 1 the bottom: 0 top left, 1 top right, 2 bottom left, 3
    // bottom right, the same order paint draws the handles in.
    return { (index & 1) != 0 ? cropRect.right : cropRect.left, (index & 2) != 0 ? cropRect.bottom : cropRect.top };
}

void SxCropFrameComponent::mouseDown (const juce::MouseEvent& e)    { pressAt (e.position); }
void SxCropFrameComponent::mouseDrag (const juce::MouseEvent& e)    { dragTo (e.position); }

void SxCropFrameComponent::pressAt (juce::Point<float> p)
{
    dragAnchor = p;
    dragMode = 0;

    // Corners are tested in index order and win over the inside, so a press near a corner of a
    // small crop resizes rather than moves; dragMode holds the corner index plus one, 5 for moving
    // and 0 for nothing.
    for (int i = 0; i < 4; ++i)
        if (p.getDistanceFrom (cornerPoint (i)) <= cornerGrab)
        {
            dragMode = i + 1;
            break;
        }

    if (dragMode == 0 && cropRect.contains (SxPoint (p.x, p.y)))
        dragMode = 5;

    repaint();
}

void SxCropFrameComponent::dragTo (juce::Point<float> p)
{
    if (dragMode == 0)
        return;

    // The jmax keeps the clamp range valid even for an inverted area.
    auto intoImage = [this] (float& x, float& y)
    {
        x = juce::jlimit (imageArea.left, juce::jmax (imageArea.left, imageArea.right), x);
        y = juce::jlimit (imageArea.top, juce::jmax (imageArea.top, imageArea.bottom), y);
    };

    intoImage (p.x, p.y);
    const auto before = cropRect;

    if (dragMode >= 1 && dragMode <= 4)
    {
        // Modes 1 and 3 are the left corners and modes 1 and 2 the top ones; the opposite corner
        // stays fixed.
        const bool leftEdge = dragMode == 1 || dragMode == 3, topEdge = dragMode == 1 || dragMode == 2;
        const float fixedX = leftEdge ? cropRect.right : cropRect.left;
        const float fixedY = topEdge ? cropRect.bottom : cropRect.top;
        float x = p.x, y = p.y;

        // The point is kept at least minimumSide from the fixed corner and then clamped to the
        // picture, so at the picture's edge the clamp wins over the minimum.
        x = leftEdge ? juce::jmin (x, fixedX - minimumSide) : juce::jmax (x, fixedX + minimumSide);
        y = topEdge ? juce::jmin (y, fixedY - minimumSide) : juce::jmax (y, fixedY + minimumSide);
        intoImage (x, y);

        // The subclass may change the size, for instance to a ratio, and the moved edges are then
        // set from the fixed corner.
        const auto size = constrainDraggedSize ({ std::abs (fixedX - x), std::abs (fixedY - y) });

        if (leftEdge) cropRect.left = fixedX - size.x;  else cropRect.right = fixedX + size.x;
        if (topEdge)  cropRect.top = fixedY - size.y;   else cropRect.bottom = fixedY + size.y;

        repaintChange (before, cropRect, true);
    }
    else if (dragMode == 5)
    {
        // Example: with the crop's left at 30 and the area's left at 20, a 15-pixel drag to the
        // left gives dx 15, cut to 10, so the crop stops at 20.
        float dx = dragAnchor.x - p.x, dy = dragAnchor.y - p.y;

        // The frame moves by minus the offset and stays on the picture.
        if (cropRect.left - dx < imageArea.left)      dx = cropRect.left - imageArea.left;
        if (cropRect.right - dx > imageArea.right)    dx = cropRect.right - imageArea.right;
        if (cropRect.top - dy < imageArea.top)        dy = cropRect.top - imageArea.top;
        if (cropRect.bottom - dy > imageArea.bottom)  dy = cropRect.bottom - imageArea.bottom;

        cropRect.left -= dx;
        cropRect.right -= dx;
        cropRect.top -= dy;
        cropRect.bottom -= dy;
        repaintChange (before, cropRect, false);
    }

    // The anchor follows the pointer even when the move was clamped, so travel past the edge is
    // not made up later.
    dragAnchor = p;
}

void SxCropFrameComponent::repaintChange (const SxRect& before, const SxRect& after, bool)
{
    // The base class repaints one band for both kinds of change.
    repaintBand (before, after);
}

void SxCropFrameComponent::repaintBand (const SxRect& before, const SxRect& after)
{
    // Repaints the joint bounds of the old and new frames, widened by the pad. When the middle
    // they share is more than two pads wide and tall, that middle shrunk by the pad is left out,
    // so the frame lines and handles are still repainted.
    juce::RectangleList<int> region (toArea (unionOf (before, after), handlePad));
    const auto inner = commonOf (before, after);

    if (inner.right - inner.left > 2 * handlePad && inner.bottom - inner.top > 2 * handlePad)
        region.subtract (toArea (SxRect (inner.left + handlePad, inner.top + handlePad, inner.right - handlePad,
                                         inner.bottom - handlePad), 0.0f));

    for (auto& r : region)
        repaint (r);
}

void SxCropFrameComponent::repaintEdgeStrips (const SxRect& before, const SxRect& after)
{
    // A vertical strip for the moved left or right edge, a horizontal one for the moved
    // top or bottom edge, each the full length of that edge.
    const bool leftMoved = before.left != after.left;
    // An unchanged left edge means the right one moved; both strips span the new frame's extent
    // along the edge.
    const float x0 = leftMoved ? before.left : before.right, x1 = leftMoved ? after.left : after.right;
    repaint (toArea (SxRect (juce::jmin (x0, x1), after.top, juce::jmax (x0, x1), after.bottom), handlePad));

    const bool topMoved = before.top != after.top;
    const float y0 = topMoved ? before.top : before.bottom, y1 = topMoved ? after.top : after.bottom;
    repaint (toArea (SxRect (after.left, juce::jmin (y0, y1), after.right, juce::jmax (y0, y1)), handlePad));
}

void SxCropFrameComponent::paint (juce::Graphics& g)
{
    // Nothing is painted until a picture is placed and its preview exists.
    if (! hasPicture() || ! previewImage.isValid())
        return;

    // The picture area gets the extra pixel for its inclusive right and bottom; the crop is drawn
    // as it stands.
    const auto area = juce::Rectangle<float>::leftTopRightBottom (imageArea.left, imageArea.top, imageArea.right + 1.0f,
                                                                  imageArea.bottom + 1.0f);
    const auto crop = juce::Rectangle<float>::leftTopRightBottom (cropRect.left, cropRect.top, cropRect.right, cropRect.bottom);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        // First the picture is drawn everywhere outside the crop.
        g.excludeClipRegion (crop.getSmallestIntegerContainer());
        g.drawImage (previewImage, area, juce::RectanglePlacement::stretchToFit);
    }

    {
        // The darkening over the whole picture, then the inside of the frame again at
        // full brightness.
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.6f);
        g.setColour (juce::Colour ((juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 160));
        g.fillRect (area);
        g.reduceClipRegion (crop.getSmallestIntegerContainer());
        g.setOpacity (1.0f);
        g.drawImage (previewImage, area, juce::RectanglePlacement::stretchToFit);
    }

    g.setOpacity (1.0f);
    g.setColour (juce::Colours::white);
    g.drawLine (crop.getX(), crop.getY(), crop.getRight(), crop.getY(), 3.0f);
    g.drawLine (crop.getRight(), crop.getY(), crop.getRight(), crop.getBottom(), 3.0f);
    g.drawLine (crop.getRight(), crop.getBottom(), crop.getX(), crop.getBottom(), 3.0f);
    g.drawLine (crop.getX(), crop.getBottom(), crop.getX(), crop.getY(), 3.0f);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Same order as cornerPoint, so each handle picture sits 20 x 20 and centred on its own
    // corner.
    const juce::Point<float> corners[4] = { crop.getTopLeft(), crop.getTopRight(), crop.getBottomLeft(), crop.getBottomRight() };

    for (int i = 0; i < 4; ++i)
        if (handleImage (i).isValid())
            g.drawImage (handleImage (i), juce::Rectangle<float> (20.0f, 20.0f).withCentre (corners[i]));
}
