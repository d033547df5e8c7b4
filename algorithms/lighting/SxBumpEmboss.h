#pragma once

#include "SxShading.h"

/**
    Lighting an image with the relief of an 8-bit texture (a paper grain, a canvas): a
    single-light bump shader that brightens slopes facing a white light and darkens the
    others, optionally weighted by a mask, and an emboss shader over the whole image. Both
    first scale and tile the texture over the image. Alpha is never changed.
*/

/** Fills the destination with the texture scaled by s and repeated, shifted by offset.
    Below s = 0.5 a reduced copy is tiled; otherwise each byte is a bilinear sample. */
void tileTextureMask (SxImageAlphaByte& destination, const SxImageAlphaByte& texture, float scale, SxPoint offset);

/** The bump shader: the light comes from azimuth / elevation in degrees; depth steepens
    the relief; brightness (-1..1) is added to every channel; highlight adds a specular
    glint. A weight byte w (weight mask, the image's size) scales the light by 1 - w / 255.
    Only the rectangle (inclusive; null for all) changes. */
void bumpLightTexture (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte* weight,
                       float scale, float azimuth, float elevation, float depth, float brightness, float highlight,
                       const SxRect* rectangle = nullptr);

/** The texture effects' entry to the bump shader (the same arguments). */
void applyTextureRelief (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte* weight,
                         float scale, float azimuth, float elevation, float depth, float brightness, float highlight,
                         const SxRect* rectangle = nullptr);

/** One pixel under the light for the normal (need not be unit): each channel
    c + brightness x 255, plus the light's colour x (d - h) x weight (and the highlight)
    where the surface faces the light more than a flat one would (d > h = D.z), else minus
    the colour x (h - d) x weight. Truncated and clamped; alpha unchanged. */
void lightPixelWithLight (SxPixel& pixel, const float normal[3], float weight, const SxLight& light,
                          float brightness, float highlight) noexcept;

/** Emboss from an azimuth and an elevation in degrees (below 1 degree counts as 1): each
    colour channel is scaled by the shade of the tiled texture's slope over the brightness
    of a flat surface; slopes facing away get the shadow level. A flat texture at 90 degrees
    leaves the image as it was. The outermost rows and columns the 3 x 3 slope cannot
    reach stay as they were. */
void embossWithTexture (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, float scale, float azimuth,
                        float elevation, float depth, float shadowLevel);
