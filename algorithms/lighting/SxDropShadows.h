#pragma once

#include "core/images/SxImage.h"

/**
    Soft drop shadows: a mask (or the image's own alpha) blurred by two box passes at half
    the radius and drawn in the shadow colour at an offset. The shadow alpha at a pixel is
    the colour's alpha times the blurred byte / 255 (rounded). Offsets are truncated to
    whole pixels. A radius below 2 draws the mask unblurred.
*/

/** The shadow of the mask (addressed like the image; it must have the image's size)
    composited over the image, shifted by (dx, dy). With an area (inclusive) only the mask
    inside it, grown by radius x 1.25, casts a shadow; an inverted
    area (left > right or top > bottom) draws nothing. */
void dropShadowFromMask (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour,
                         float radius, float dx, float dy, const SxRect* area = nullptr);

/** The image's own alpha casts the shadow, which is drawn behind the image's pixels:
    every shifted position becomes the image pixel composited over the shadow colour. */
void dropShadowBehindImage (SxImageRgbaBytes& image, uint32_t colour, float radius, float dx, float dy);

/** The mask placed so that image pixel (x, y) reads mask position
    (trunc (x + position.x - ox), trunc (y + position.y - oy)); the blurred shadow is
    composited over the image where that lies inside the mask. The mask may have any size. */
void dropShadowFromMaskAt (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour,
                           float radius, float ox, float oy, SxPoint position);
