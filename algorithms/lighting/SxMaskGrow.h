#pragma once

#include "core/images/SxImage.h"

class SxBevelCallback;

/**
    Grows or shrinks a mask by a radius with a soft cone-shaped fall-off measured from its
    edge, optionally passing every value through an edge profile (SxBevelCallback) that
    turns the soft ramp into a hard, straight or torn edge.

    A byte of 128 or more counts as inside. The image border is not an edge. Every
    operation takes the source first and the destination second; both must have the same
    size and may be the same mask (the source is then read from a copy). The profile is
    called with scale 1.
*/

/** Grows the mask outward (outward true) or shrinks it inward by the radius: each value
    is the larger of the source and the fall-off 255 x (1 - distance / radius) from the
    nearest edge row of each column within reach. A radius <= 0 copies. */
void featherGrowMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                      SxBevelCallback* profile);

/** Grows by a box blur of the radius: non-zero values become 255, or with a profile the
    soft values (strictly between 0 and 255) go through it. A radius <= 0 copies. */
void blurGrowMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius,
                   SxBevelCallback* profile);

/** Only the band between the old and the new edge: the ring outside the shape (outward)
    or inside it (inward). */
void featherBorderBand (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                        SxBevelCallback* profile);

/** output[x] = 255 where the middle row's pixel is inside and one of its (existing) eight
    neighbours in the three rows is outside, else 0. */
void computeTransitionRow (uint8_t* output, const uint8_t* above, const uint8_t* at, const uint8_t* below, int width) noexcept;
