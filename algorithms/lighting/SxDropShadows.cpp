/*
 * Draws soft drop shadows. Each entry point rejects unusable input, takes a copy of its shadow
 * source: a window of a mask, channel 0 of the image, or a whole mask. It softens the copy with
 * two box blurs and composites the shadow colour, its alpha scaled by each blurred byte, at a
 * whole-pixel offset. dropShadowFromMask and dropShadowFromMaskAt draw the shadow over the
 * existing pixels, while dropShadowBehindImage puts it underneath them. The helpers in the
 * anonymous namespace keep no state and are shared by all three.
 */
#include "SxDropShadows.h"

#include "filters/SxBlur.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Offsets and radii at or beyond this magnitude, or non-finite ones, are refused by usable,
    // which keeps the later int conversions of the offsets in range.
    constexpr float offsetLimit = 1.0e8f;

    bool usable (float v) noexcept      { return std::isfinite (v) && std::fabs (v) < offsetLimit; }

    /** Two box passes at half the radius: mask -> scratch -> mask. */
    void softenMask (SxImageAlphaByte& mask, float radius)
    {
        // The scratch buffer lets each pass read an unchanged source, and the second pass writes
        // back, so callers find the blurred result in the mask they passed.
        SxImageAlphaByte scratch (mask.width, mask.height);
        boxBlurAlpha (mask, scratch, radius * 0.5f);
        boxBlurAlpha (scratch, mask, radius * 0.5f);
    }

    uint32_t shadowColour (const SxPixel& colour, uint8_t v) noexcept
    {
        SxPixel c = colour;
        // Example: colour alpha 200 and blurred byte 128 give div255 (25600), about 100, so a
        // half-covered pixel gets about half the colour's opacity.
        c.a = (uint8_t) SxPixel::div255 ((int) v * colour.a);
        return c.toWord();
    }
}

void dropShadowFromMask (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour,
                         float radius, float dx, float dy, const SxRect* area)
{
    // Sizes must match because the mask is read at the image's own coordinates; a NaN, infinite or
    // huge offset or radius draws nothing.
    if (image.isNull() || mask.width != image.width || mask.height != image.height
        || ! usable (dx) || ! usable (dy) || ! usable (radius))
        return;

    // Without an area the whole image is used; bounds are inclusive, hence width - 1.
    SxRect region = area != nullptr ? *area : SxRect (0.0f, 0.0f, (float) (image.width - 1), (float) (image.height - 1));

    // The negated test also catches NaN bounds in a caller's area, since every comparison with NaN
    // is false.
    if (! (region.left <= region.right && region.top <= region.bottom))
        return;

    // Truncation is toward zero: dx = -2.7 gives -2, not -3.
    const int offsetX = (int) dx, offsetY = (int) dy;

    // The region grows by the blur's reach but stays where the mask is: the offset is
    // applied once, when drawing. (Moving the region as well would cut off the shadow of
    // whatever lies within the offset of the region's leading edges.)
    if (! region.isEmpty())
    {
        // Example: radius 8 grows each side by 10 pixels, the reach allowed for the blur.
        const float grow = radius * 1.25f;
        region = { region.left - grow, region.top - grow, region.right + grow, region.bottom + grow };
    }

    // Clamped to the mask so the window copy and the scratch size stay inside it.
    const int left = (int) std::max (region.left, 0.0f);
    const int top = (int) std::max (region.top, 0.0f);
    const int right = (int) std::min (region.right, (float) (mask.width - 1));
    const int bottom = (int) std::min (region.bottom, (float) (mask.height - 1));

    if (left > right || top > bottom)
        return;

    // Scratch holds only the window, so the blur cost follows the region's size; scratch (0, 0) is
    // mask (left, top).
    SxImageAlphaByte scratch (right - left + 1, bottom - top + 1);
    scratch.copyRect (mask, SxRect ((float) left, (float) top, (float) right, (float) bottom), 0, 0);
    softenMask (scratch, radius);

    const SxPixel c = SxPixel::fromWord (colour);

    for (int y = 0; y < scratch.height; ++y)
    {
        // Scratch row y is mask row y + top, drawn offsetY lower; rows pushed off the image are
        // skipped.
        const int iy = y + top + offsetY;

        if (iy < 0 || iy >= image.height)
            continue;

        const auto* s = scratch.getLinePointer (y);
        auto* row = image.getLinePointer (iy);

        for (int x = 0; x < scratch.width; ++x)
        {
            const int ix = x + left + offsetX;

            // Zero bytes add nothing and are skipped.
            if (ix >= 0 && ix < image.width && s[x] != 0)
                row[ix].blendOver (shadowColour (c, s[x]));
        }
    }
}

void dropShadowBehindImage (SxImageRgbaBytes& image, uint32_t colour, float radius, float dx, float dy)
{
    if (image.isNull() || ! usable (dx) || ! usable (dy) || ! usable (radius))
        return;

    SxImageAlphaByte scratch (image.width, image.height);
    // Channel 0 of every pixel is copied into a full-size scratch, so no area or size check is
    // needed here.
    image.copyChannelTo (scratch, 0);
    softenMask (scratch, radius);

    const int offsetX = (int) dx, offsetY = (int) dy;
    const SxPixel c = SxPixel::fromWord (colour);

    for (int y = 0; y < image.height; ++y)
    {
        const int ty = y + offsetY;

        if (ty < 0 || ty >= image.height)
            continue;

        const auto* s = scratch.getLinePointer (y);
        auto* row = image.getLinePointer (ty);

        for (int x = 0; x < image.width; ++x)
        {
            const int tx = x + offsetX;

            if (tx < 0 || tx >= image.width)
                continue;

            // The order is reversed: the shadow is the base and the existing pixel is composited
            // over it, so the image stays on top of its own shadow.
            SxPixel under = SxPixel::fromWord (shadowColour (c, s[x]));
            under.blendOver (row[tx].toWord());
            row[tx] = under;
        }
    }
}

void dropShadowFromMaskAt (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour,
                           float radius, float ox, float oy, SxPoint position)
{
    if (image.isNull() || mask.isNull() || ! usable (radius) || ! usable (ox) || ! usable (oy)
        || ! usable (position.x) || ! usable (position.y))
        return;

    // The whole mask is copied because it may have any size and is only read, never written.
    SxImageAlphaByte blurred (mask);
    softenMask (blurred, radius);
    const SxPixel c = SxPixel::fromWord (colour);

    for (int y = 0; y < image.height; ++y)
    {
        // Inverse mapping: each image pixel looks up its mask position, so every image pixel is
        // visited once; e.g. y = 10, position.y = 5 and oy = 3 read mask row 12.
        const int my = (int) ((float) y + position.y - oy);

        if (my < 0 || my >= blurred.height)
            continue;

        const auto* s = blurred.getLinePointer (my);
        auto* row = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            const int mx = (int) ((float) x + position.x - ox);

            // Positions outside the mask are skipped, not clamped; since (int) truncates toward
            // zero, -0.5 becomes 0 and still passes the check.
            if (mx >= 0 && mx < blurred.width && s[mx] != 0)
                row[x].blendOver (shadowColour (c, s[mx]));
        }
    }
}
