#pragma once

#include "SxShading.h"

/**
    Gives a relief a perspective look: every pixel of an image moves radially, away from or
    toward a viewpoint, by the height under it (the higher, the further), through the
    material's textureWarp. A flat field or a warp of 0 leaves the image as it was.
*/

/** About the image centre, by renderScale x textureWarp of the material. */
void displaceByHeight (SxImageRgbaBytes& image, const SxHeightField& heightField, const SxMaterial& material);

/** About the viewpoint, by textureWarp x the image's larger side / 1024, with the rows in
    bands over worker threads (the same bytes for any count). */
void renderPerspective (SxImageRgbaBytes& image, const SxHeightField& heightField, const SxMaterial& material,
                        SxPoint viewpoint);

/** One band (inclusive rows and columns, truncated) of renderPerspective: destination
    pixels sampled bilinearly from the source at their moved positions. */
void perspectiveBand (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxHeightField& heightField,
                      const SxMaterial& material, SxPoint viewpoint, const SxRect& band);

/** x' = x - (x - cx) / (w / 2) x g x 2.75 x factor (y alike), g the height at the truncated
    position clamped into the field of w x h; kept inside 0 .. w - 1 and 0 .. h - 1. */
void warpAboutCentre (float& x, float& y, SxPoint viewpoint, const SxHeightField& heightField, float factor) noexcept;
