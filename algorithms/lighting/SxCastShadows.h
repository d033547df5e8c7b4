#pragma once

#include "SxShading.h"

/**
    The shadows a raised object casts behind itself: every covered pixel of the mask,
    lifted by its height and by each light's shadow height, is projected away from the
    light onto the ground; the projections are rasterised (optionally supersampled),
    blurred by the light's shadow radius and laid under the image, so the object stays on
    top. Only pixels whose mask byte is below 255 change, and only inside the rectangle.

    scale is the render scale (1 for a 1024-pixel picture); length scales the lift by the
    heights. The mask (the image's alpha without one) and the field have the image's size.
*/
void castShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                  const SxHeightField& heightField, const SxRect* rectangle, float scale, float length,
                  bool supersample);

/** castShadows through the image's own alpha, supersampled. */
void castShadowsOfImage (const SxShading& shading, SxImageRgbaBytes& image, const SxHeightField& heightField,
                         const SxRect* rectangle, float scale, float length);

/** The rectangle the shadows of the pixels in `in` can reach: `in` clipped to the field
    (written back), grown by every light's shift and blur, clipped to the field. */
SxRect& castShadowBounds (const SxShading& shading, SxRect& out, SxRect& in, const SxHeightField& heightField,
                          float scale, float length);
