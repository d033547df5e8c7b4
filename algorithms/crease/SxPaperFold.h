#pragma once

#include "SxPaperCrease.h"

/**
    Paper folds (crease type 3): the line is stretched to the image border and the paper
    on one side of it is turned over. The far side is cleared to transparent black, the
    flap (the mirror image of the far side's outline, alpha from the picture, coloured
    opaque red for a caller to tint) is laid over the near side, and the flap's curl is
    added to the height field so that a lighting pass shades it.

    The side that turns over holds the border point nearest to the line's deepest point
    inside the image: the side where the border comes closest to the line.
*/

/** Renders every pair whose crease has type 3 (others are skipped). The source's far
    side is cleared in place; the flap goes into the destination (the same size as the
    source, or the source itself: the flap is sampled from a copy taken first). The
    field is indexed with source coordinates; heights outside it are not written. A
    foldAmount of 0 draws no flap. */
void applyPaperFolds (SxImageRgbaBytes& source, SxImageRgbaBytes& destination, SxHeightField& field,
                      const std::vector<SxSegment>& segments, const std::vector<SxCreaseData>& creases,
                      const SxImageAlphaByte* texture, float foldAmount);

/** Stretches the segment to the border of a width x height image, derives the crease,
    turns the segment so that the folding side lies where ux (y - y1) - uy (x - x1) <= 0
    and returns the fold depth: the largest distance of a pixel of that side (within the
    segment's length) from the line, truncated. */
int prepareFold (SxCreaseData& crease, SxSegment& segment, int width, int height);

/** Moves each end point to where the line from the segment's midpoint outward (5000
    pixels) crosses the rectangle's border. Nothing happens for an empty rectangle, a
    segment without length or a midpoint outside the rectangle. */
void extendSegmentToRect (SxSegment& segment, const SxRect& rect);

/** Walks the segment from its first end point in steps, and gives the border point
    nearest to the sample that lies farthest from the border. A segment without length
    (or a step that is not above 0) gives its first end point or the first sample's. */
SxPoint deepestBorderPoint (const SxSegment& segment, const SxRect& rect, float step);

/** The point of the rectangle's border nearest to p (p clamped into the rectangle first);
    on ties the top edge wins, then the bottom, then left, then right. */
SxPoint nearestBorderPoint (const SxRect& rect, const SxPoint& p);

/** The curl across the flap, s = 0 at the fold line to 1 at its far edge: with t = s - 1,
    4.5 (t^3 + t^2 + t^4 + t^5), limited to 0..1. 0 at 0 and 1, 0.703125 at 0.5. */
float foldBumpProfile (float s);
