#pragma once

#include "core/images/SxImage.h"

/**
    Pixel blends shared by the compositing filters, the lighting passes and the stroke
    rendering: a straight-alpha colour composited over a pixel at a fractional coverage.
*/

/** Composites the colour over the pixel with the colour's alpha scaled by coverage
    (0..1): b = trunc (colour alpha x coverage). b <= 0 leaves the pixel, b >= 255
    replaces all four bytes by the colour; otherwise c = (255 - b) x A / 255 rounded,
    alpha b + c, and each colour byte trunc ((colour x b + pixel x c) x (1 / (b + c)))
    with the reciprocal rounded to single precision. */
void pixelBlendOverWithCoverage (SxPixel& pixel, uint32_t colour, float coverage) noexcept;
