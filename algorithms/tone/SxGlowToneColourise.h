#pragma once

#include "core/images/SxImage.h"

/**
    Three colour adjustments: a soft glow, a tone curve with hue shift and luminance tint,
    and a colourise through a mask. Colours are packed SxPixel words.
*/

/** In place: brightness and contrast lifted (brightness x 0.25, brightness x 0.45), a box
    blur of radius over a sharp copy, and the glow combination of the two blended back by
    1 - glow and tinted with the colour by tintAmount. */
void softGlow (SxImageRgbaBytes& image, uint32_t tintColour, float tintAmount, float radius,
               float glow, float brightness);

/** Brightness table, contrast power curves mirrored about mid-grey (contrast limited to
    -0.99..0.99; above 0 steeper, below flatter), the hue byte shifted by hueShift x 100
    (wrapping), and pixelTintByLuminance with the colour whose alpha is scaled by
    tintStrength. Alpha is kept. Source and destination must have the same size
    (otherwise nothing is written) and may be the same image. */
void toneCurveTint (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                    float contrast, uint32_t tintColour, float tintStrength, float hueShift);

/** In place: each colour byte multiplied by the colour's ((v x c) >> 8), then moved back
    toward the original by 1 - ((mask x colour alpha) >> 8) / 255. The mask must have the
    image's size; otherwise nothing changes. */
void colouriseThroughMask (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour);
