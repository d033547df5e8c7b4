#pragma once

#include "core/images/SxImage.h"

/**
    Painterly filters: oil paint (every pixel becomes the weighted dominant colour of its
    neighbourhood, circular or shaped by a brush mask) and two scatter filters that throw
    every value to a random nearby position.

    The intensity of a pixel is trunc (0.2126 R + 0.7152 G + 0.0722 B) in double
    precision. A neighbourhood histogram counts the neighbours per intensity and sums
    their red, green and blue bytes per intensity.
*/

/** In place: the neighbours of (x, y) within columns and rows +-r (r = trunc (size) / 2),
    clipped to the image, with dx^2 + dy^2 <= r^2, read from a copy of the image; R, G and
    B come from weightedAverageColour with exponent 8; alpha stays. The divisor's start
    lowers every non-zero colour byte of a lone pixel by 1. */
void oilify (SxImageRgbaBytes& image, float size);

/** As oilify with the neighbourhood shaped by the brush: with a = trunc (size) and
    g = a / 2, the brush is resampled bilinearly to (a + 1) x (a + 1) and the neighbour at
    offset (dx, dy), |dx|, |dy| <= g, counts when the brush's value at (dx + g, dy + g) is
    128 or more; the brush stays aligned with the window where the image clips it. */
void oilifyWithMask (SxImageRgbaBytes& image, const SxImageAlphaByte& brush, float size);

/** oilifyWithMask over a top and a bottom band on two threads (one of them a
    WeightedMaskThread), overlapping by trunc (size) rows; the same bytes as
    oilifyWithMask. One thread allowed (getFilterThreadCount) or an image shorter than
    twice the size runs on the calling thread alone. */
void oilifyWithMaskThreaded (SxImageRgbaBytes& image, const SxImageAlphaByte& brush, float size);

/** Writes bytes 1 .. bytesPerPixel - 1 of destination (alpha, byte 0, untouched) with the
    count-weighted average of the channel sums: weight (count / maxCount)^exponent per
    intensity, accumulated with sum / count per channel, divided by 0.000001 plus the
    weights, truncated to 0..255. An exponent within 0.001 above a whole number up to 255
    is taken as that whole number by repeated squaring. sums holds bytesPerPixel - 1
    arrays of 256 sums. */
void weightedAverageColour (const int* counts, const int* const* sums, float exponent,
                            uint8_t* destination, int bytesPerPixel);

/** In place, from the shared generator seeded with the seed: every position, row by row,
    draws r1, r2, r3 and moves its current value to (x + floor (sin (a) x (2 r2 d - d)),
    y + floor (cos (a) x (2 r3 d - d))) when that lies inside, with a = r1 pi - pi for the
    colour image and r1 2 pi - pi for the alpha image. */
void scatterColour (SxImageRgbaBytes& image, float distance, int seed);
void spreadAlpha (SxImageAlphaByte& image, float distance, int seed);

//==============================================================================
/** The worker of oilifyWithMaskThreaded: oilifyWithMask on its band. */
class WeightedMaskThread : public juce::Thread
{
public:
    WeightedMaskThread (SxImageRgbaBytes* image, const SxImageAlphaByte* brush, float size);
    void run() override;

    SxImageRgbaBytes* image;
    const SxImageAlphaByte* brush;
    float size;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WeightedMaskThread)
};
