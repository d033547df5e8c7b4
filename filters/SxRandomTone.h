#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Tone adjustments for colour images: random tone curves that shift each colour channel
    by a smooth bump (zero at black and white, largest in the middle) with a repeatable
    strength per channel from a seed, and a brightness-contrast curve.

    The curve offsets come from hashRandomFloat, which reseeds the shared generator.
*/

/** Fills red, green and blue (emptied first) with 256 entries each. The offset of
    channel c is k = (hashRandomFloat (c, seed) x 0.7 - 0.35) x strength x 128; a value
    v moves by k x (1 - cos (v pi / 128)) / 2 below 128 and by k x (1 + cos ((v - 127) pi / 128)) / 2
    from 128, truncated and limited to 0..255. 0 and 255 never move. */
void buildRandomToneCurves (int seed, float redStrength, float greenStrength, float blueStrength,
                            std::vector<uint8_t>& red, std::vector<uint8_t>& green, std::vector<uint8_t>& blue);

/** One pixel through the curves of these arguments; alpha kept. */
void pixelRandomToneCurves (SxPixel& pixel, int seed, float redStrength, float greenStrength, float blueStrength);

/** Every position of the destination gets the source pixel (getPixel: transparent black
    outside the source) through the curves; alpha copied. */
void applyRandomToneCurves (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int seed,
                            float redStrength, float greenStrength, float blueStrength);

/** In place. Brightness (-1..1) first: below 0 trunc (c x (brightness + 1)), above 0
    trunc ((1 - c / 255) x brightness x 255 + c); then contrast (limited to -0.99..0.99)
    around 0.5 by a power curve. Single precision; alpha kept. */
void brightnessContrastDirect (SxImageRgbaBytes& image, float brightness, float contrast);
