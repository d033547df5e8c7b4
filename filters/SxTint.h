#pragma once

#include "core/images/SxImage.h"

/**
    Luminance tint: dark pixels are pulled toward black, light ones toward white and
    middle tones toward the colour itself, and the result is mixed into the pixel by an
    amount. Gives the aged photographs their colour cast. Also the single-pixel forms
    (two of them through lookup tables) and two brightness-driven colour casts.

    Colours are packed SxPixel words. The lookup tables are process-wide, built once on
    first use (thread-safely) and never freed.
*/

/** In place over the area (clipped to the image; null or empty means the whole image).
    Per pixel lum = (R + G + B) / 765; tone = black moved toward the colour by 2 lum, or
    white moved toward it by 1 - 2 (lum - 0.5); the pixel moves toward the tone by amount
    (SxPixel::lerpTowards); alpha never changes. The colour's alpha has no effect. */
void tintByLuminance (SxImageRgbaBytes& image, uint32_t colour, float amount, const SxRect* area = nullptr);

/** One pixel, all in single precision; the alpha is lerped toward itself. */
void tintPixelByLuminance (SxPixel& pixel, uint32_t colour, float amount);

/** Table form: the colour's alpha is the amount; the result is opaque. */
void pixelTintByLuminance (SxPixel& pixel, uint32_t colour);

/** Table form with the weight trunc (colour alpha x amount), limited to 0..255; a
    transparent colour changes nothing; alpha kept. */
void pixelTintByLuminanceScaled (SxPixel& pixel, uint32_t colour, float amount);

/** Whole image: tone = white moved toward the colour by 1 - mean / 255 (mean = (R + G + B) / 3
    in integers), the pixel moves toward the tone by amount. */
void tintTowardColourByDarkness (SxImageRgbaBytes& image, uint32_t colour, float amount);

/** Whole image: R, G, B = trunc (dark x (1 - t) + light x t) with t = mean / 255; alpha kept. */
void duotoneByMean (SxImageRgbaBytes& image, uint32_t darkColour, uint32_t lightColour);

/** Fill the lookup tables when they are still missing (buildTintRamps builds the blend
    tables too). Safe to call from any thread. */
void buildBlendTables();
void buildTintRamps();

/** R, G, B move toward the source's by the source's alpha (table lerp); alpha kept. */
void pixelBlendBySourceAlpha (SxPixel& destination, const SxPixel& source);

/** As above with the weight (source alpha x opacity) >> 8; opacity is limited to 0..255. */
void pixelBlendBySourceAlphaScaled (SxPixel& destination, const SxPixel& source, int opacity);

//==============================================================================
/** The tables themselves (each call makes sure they exist):
    blendMultiplyTable[j][i] = trunc (i x (j / 255)), blendInverseTable[j][i] = trunc ((1 - j / 255) x i),
    tintRampLow[s] = s / 765 x 2 x 255, tintRampHigh[s] = (1 - (s / 765 - 0.5) x 2) x 255, s = 0..765. */
const int32_t* getBlendMultiplyTable();
const int32_t* getBlendInverseTable();
const float* getTintRampLow();
const float* getTintRampHigh();
