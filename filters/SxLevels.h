#pragma once

#include "core/images/SxImage.h"

#include <array>

/**
    Levels: a black point, a white point, a gamma control and a mix amount, applied
    through one 256-entry table.

    The gamma control g (0..1, 0.5 neutral) becomes the exponent (g - 0.49) x 15 + 1 above
    0.5 and g + 0.5 otherwise, so 0 gives 0.5, 0.5 gives 1 and 1 gives 8.65.
*/

/** Entry i: 255 from the white point up, 0 up to the black point, between them the range
    stretched to 0..255 and bent by the exponent; then mixed with i by the amount
    (trunc ((1 - amount) x i + amount x entry)) unless the amount is 1. */
std::array<uint8_t, 256> makeLevelsTable (int blackPoint, int whitePoint, float gamma, float amount) noexcept;

/** Every non-zero byte of the area (inclusive, truncated; the whole image when null;
    clipped to the image) goes through the table; zero bytes stay 0. */
void levelsAlpha (SxImageAlphaByte& image, int blackPoint, int whitePoint, float gamma,
                  float amount, const SxRect* area);
