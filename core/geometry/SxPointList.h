#pragma once

#include "SxGeometry.h"

class SxImageRgbaBytes;
class SxImageAlphaByte;

/**
    Operations on point lists (SxPointList): the paths that drawing tools record are
    smoothed, thinned, resampled and pruned here; closed lists are filled into masks
    and open ones drawn as polylines.

    Where a point is recomputed from its neighbours, x and y are written and the other
    fields are copied from the point before it; newly made points carry the default
    other fields. Operations that start from point 0 leave an empty list unchanged and
    return an empty list.
*/

/** Adds the offset's x and y to every point. */
void translatePoints (SxPointList& list, const SxPoint& offset);

/** Empties the list, then appends every point of other in order. */
void assignPoints (SxPointList& list, const SxPointList& other);

/** Replaces the list by twenty samples of interpolateFourPoints per segment from
    point 1 on (the segment 0-1 and the last point are not emitted); the wrap-around
    neighbour of the last segment is point 0. Every sample carries point 0's other
    fields. A list of one or two points becomes its first point. */
void smoothCurveThroughPoints (SxPointList& list);

/** In order, each interior point moves to amount x (midpoint of its neighbours) +
    (1 - amount) x itself; the neighbour before it has already moved. Ends stay. */
void smoothPoints (SxPointList& list, float amount);

/** Keeps point 0, every point at least minDistance from the last kept point, and the
    last point. */
void thinPoints (SxPointList& list, float minDistance);

/** count points per segment, each segment ending exactly on its end point; point 0
    itself is not emitted. A count of at most 1 gives a copy; counts above 32767 are
    treated as 32767. */
SxPointList subdividePoints (const SxPointList& list, int count);

/** Thins the list in place with the spacing, then returns point 0, evenly stepped
    points between the kept points (at most 32767 per segment, none landing exactly
    on a kept point) and the last point. A spacing of 0 leaves the thinned list's
    points as they are; a negative one emits no steps, giving point 0 and the last. */
SxPointList resamplePoints (SxPointList& list, float spacing);

/** Removes sharp corners (the steps before and after a point have a dot product
    below 0.1, after which the neighbours up to three away are re-smoothed) and points
    closer than 4 to the point before them. */
void prunePoints (SxPointList& list);

/** Fills the inside of the polygon with the value, exclusive of its edges: an edge
    from x = a to x = b on a row fills a + 1 .. b - 1. The polygon is closed in place
    (point 0 appended when the last point differs). Coordinates are truncated. */
void scanFillPolygon (SxPointList& list, SxImageAlphaByte& image, uint8_t value);

/** A thinned copy of the list (min distance 1) drawn as a polyline in opaque white,
    from point 1 on: the segment from point 0 to point 1 is not drawn. */
void drawPointList (const SxPointList& list, SxImageRgbaBytes& image);

/** The same into a mask with the value 255. */
void drawPointListAlpha (const SxPointList& list, SxImageAlphaByte& image);

/** Separating-axis test of two convex polygons: false when an edge normal of either
    separates their projections, true otherwise (touching counts as overlapping). */
bool convexPolygonsOverlap (const SxPointList& a, const SxPointList& b);

/** Scales the vector to length 1 in place and returns its former length. The zero
    vector has no direction: it is left as it is and 0 is returned. */
float normaliseVector3 (float* v);
