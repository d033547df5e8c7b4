#pragma once

#include "core/images/SxImage.h"

/**
    Value noise made into image content: a grey noise image with free octave settings,
    a coloured grain with its own noise field per colour channel, and a plain fill
    through ValueNoise::noise2D. The first two share the row-wise lattice walk of the
    film grain (lattice spacing size / 15 x scale, smoothstep weights, values cached
    per row and octave).

    Octave counts are limited to 0..8. A lattice spacing or frequency of 0 or less
    (or not finite) leaves the image as it is, as does an image with no pixels.
*/

/** Fills every byte with trunc (acc / 257) of the octave sum, limited to 0..255.
    The noise runs at frequency 20 and scale 10 with the given octaves and persistence. */
void generateNoiseAlpha (SxImageAlphaByte& image, float size, float scale, int octaves,
                         float persistence, int seed);

/** Adds (trunc (acc / 257) - 127) x amount to each of R, G and B (single precision,
    trunc, limited to 0..255), each channel from the noise of seed, seed + 1 and seed + 2
    (frequency 5, scale 20, four octaves, persistence 0.75). Alpha is untouched; amount 0
    changes nothing. */
void applyColourGrain (SxImageRgbaBytes& image, float size, float scale, int seed, float amount);

/** Each byte becomes the low 8 bits of trunc (noise2D (x, y) x 255) with the frequency
    frequency x frequencyFactor, the scale and trunc (octaves) octaves. */
void fillValueNoise (SxImageAlphaByte& image, int seed, float frequency, float scale,
                     float octaves, float frequencyFactor);

//==============================================================================
/** a = max (0, a - b) per byte. Masks of different sizes are refused (false, a unchanged). */
bool subtractAlphaMask (SxImageAlphaByte& a, const SxImageAlphaByte& b);

/** Overwrites every byte with smooth value noise (four octaves, persistence 0.75) whose
    lattice cell is a / 15 x b pixels at the base frequency; the same seed, a and b give
    the same mask. A cell size that is not above 0 is refused (false, nothing written). */
bool fillWithValueNoise (SxImageAlphaByte& mask, float a, float b, int seed);
