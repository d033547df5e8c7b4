#pragma once

//==============================================================================
/**
    General polygon clipping: the difference, intersection, exclusive-or or union of
    two polygons of any number of contours (holes and self-intersections allowed,
    inside decided by the even-odd rule), as a polygon of closed contours with hole
    flags. A scanbeam sweep in double precision; no state is kept between calls.

    With the y axis pointing up, a simple external contour comes out clockwise and a
    simple hole anticlockwise; result contours are listed newest first.

    The polygons are plain records with arrays from malloc, owned by the polygon and
    released by gpcFreePolygon. An empty polygon is all zero: `GpcPolygon p {};`.
*/
struct GpcVertex
{
    double x, y;
};

/** One contour, closed implicitly (the last vertex joins the first). */
struct GpcVertexList
{
    int numVertices;
    GpcVertex* vertices;    ///< owned; null when numVertices is 0
};

struct GpcPolygon
{
    int numContours;
    int* hole;                   ///< one flag per contour: 1 hole, 0 external; owned
    GpcVertexList* contours;     ///< owned
};

/** The operation codes of gpcPolygonClip. */
namespace GpcOperation
{
    enum : int
    {
        difference   = 0,   ///< subject minus clip
        intersection = 1,
        exclusiveOr  = 2,
        unionOf      = 3
    };
}

/** Appends a deep copy of contour with the hole flag. False (polygon unchanged)
    when memory runs out. */
bool gpcAddContour (GpcPolygon* polygon, const GpcVertexList* contour, int hole);

/** Writes subject (operation) clip into result. The former contents of result are
    overwritten, except when result is subject or clip: that input is then freed, so
    a polygon can be clipped in place. The inputs are otherwise left as they were
    (the call marks contours by negating their counts and restores them).

    False, with an empty result and nothing leaked, for an operation code outside
    0..3, a coordinate that is not finite, or memory running out. */
bool gpcPolygonClip (int operation, GpcPolygon* subject, GpcPolygon* clip, GpcPolygon* result);

/** Frees every contour and both arrays and leaves the polygon empty. */
void gpcFreePolygon (GpcPolygon* polygon);
