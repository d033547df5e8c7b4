#pragma once

#include "SxImage.h"

/**
    Free functions that go with the sampling members of the image types.

    Resample types, one int in every resampling call: 0 nearest, 1 bilinear,
    2 bicubic, 3 box average, 4 automatic, 5 bilinear in the colour resampler,
    50 no resampling at all (resize only).
*/

/** Keys cubic-convolution weight with a = -0.5, on s = |t|: 1.5 s^3 - 2.5 s^2 + 1 below 1,
    else -0.5 s^3 + 2.5 s^2 - 4 s + 2 (callers pass 0 <= s <= 2). Float arithmetic. */
float cubicKernel (float t) noexcept;

/** Reduces rect (inclusive float edges, changed in place) towards the size of bounds with
    its aspect ratio kept, and returns it.

    Sizes are whole pixel counts (right - left + 1, truncated). Nothing changes unless the
    rectangle is wider or taller than the bounds; then, when it is wider than tall, its height
    becomes the bounds' height and its width follows the aspect ratio, otherwise its width
    becomes the bounds' width and its height follows. A result that would be larger than the
    rectangle in either direction is dropped and the rectangle keeps its size. Left and top
    never move.
*/
SxRect shrinkRectToBounds (SxRect& rect, const SxRect& bounds) noexcept;
