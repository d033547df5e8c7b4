#pragma once

#include "core/images/SxImage.h"

#include <array>

/**
    Line extraction on masks: table-driven thinning of a binary mask, and the SUSAN edge
    detector drawing one-pixel black lines on white.

    Thinning treats bytes >= 200 as foreground. A pixel's neighbourhood map has 9 bits:
    bit 8 (x-1, y-1), 7 (x, y-1), 6 (x+1, y-1), 5 (x-1, y), 4 (x, y), 3 (x+1, y),
    2 (x-1, y+1), 1 (x, y+1), 0 (x+1, y+1); outside the image is background.

    SUSAN edge maps hold one byte per pixel: 100 for no edge, below 8 an edge point
    (1 found by the centroid direction, 2 by the second moments, 3 moved into line by the
    thinning, 4 and up added by line-end extension).
*/

/** Thins in place until a cycle of four passes (upper, lower, left, right neighbour
    background) deletes nothing; deleted pixels become 0, every other byte keeps its value. */
void thinBinaryMask (SxImageAlphaByte& image);

/** The deletion flags by map: 1 where the centre is set, at least two of its eight
    neighbours are, and those form one 8-connected group on the ring (124 entries). */
const std::array<uint8_t, 512>& thinningDeletionTable() noexcept;

/** Replaces the image by its SUSAN edge drawing (threshold 20, the sixth-power table,
    the 3 x 3 mask): 255 background, 0 edge points. Images below 5 pixels a side come
    out all white. */
void susanEdgesAlpha (SxImageAlphaByte& image);

/** Allocates a 516-byte brightness table, fills the entries for differences -256..256
    with trunc (100 exp (-t)), t = (k / threshold)^2 (cubed again for form 6), stores the
    pointer to the entry of 0 in *table and returns it. Release with
    susanReleaseBrightnessTable. A threshold below 1 counts as 1. */
uint8_t* susanBrightnessTable (uint8_t** table, int threshold, int form);
void susanReleaseBrightnessTable (uint8_t* centre) noexcept;

/** 3 x 3 mask, geometric threshold 730: fills response (width x height ints) and marks
    edge points 1 or 2 in the edge map with direction-aware non-maximum suppression. */
void susanEdgeResponseSmall (const uint8_t* in, int32_t* response, uint8_t* edgeMap, const uint8_t* table,
                             int width, int height);

/** The 37-pixel disc mask with the caller's geometric threshold. */
void susanEdgeResponseLarge (const uint8_t* in, int32_t* response, uint8_t* edgeMap, const uint8_t* table,
                             int maxNumber, int width, int height);

/** Thins the edge map in place: removes isolated points, extends line ends, moves
    points into line and removes points that do not break connectivity. */
void susanThin (const int32_t* response, uint8_t* edgeMap, int width, int height);

/** Mode 0 first whitens a block around every edge point; then every edge point becomes 0. */
void susanEdgeDraw (uint8_t* image, const uint8_t* edgeMap, int width, int height, int mode);
