#pragma once

#include <cstdint>
#include <vector>

/**
    The two small value records shared by the whole system: SxPoint, the point
    of every point list and shape, and SxRect, the float rectangle with inclusive
    edges that bounds every area argument of the image operations.
*/
struct SxPoint
{
    SxPoint() = default;
    SxPoint (float px, float py) : x (px), y (py) {}

    float x = 0.0f;        ///< image pixels, growing to the right
    float y = 0.0f;        ///< image pixels, growing downwards
    float aux1 = 1.0f;     ///< carried with the point, never read here
    float aux2 = 0.0f;     ///< carried with the point, never read here
    int64_t aux3 = 0;      ///< carried with the point, never read here

    /** True when x and y are both exactly 0. */
    bool isOrigin() const noexcept    { return x == 0.0f && y == 0.0f; }

    /** Clamps the point into the rectangle, in place. */
    void clampTo (const struct SxRect& rect) noexcept;

    /** Adapts a position or size measured against oldSize to newSize.
        Modes: 1 stretch, 2 fill, 3 fit, 4 fit and centre; any other mode leaves
        the point unchanged. A zero component of oldSize also leaves the point
        unchanged, since the ratios would be infinite. */
    void rescale (const SxPoint& newSize, const SxPoint& oldSize, int mode) noexcept;
};

using SxPointList = std::vector<SxPoint>;

/**
    Float rectangle with inclusive edges: a whole image of width w and height h
    is (0, 0, w - 1, h - 1). Both the sentinel emptyRect and all-zero count as
    empty.
*/
struct SxRect
{
    float left = 50000.0f, top = 50000.0f, right = -50000.0f, bottom = -50000.0f;

    SxRect() = default;
    SxRect (float l, float t, float r, float b) : left (l), top (t), right (r), bottom (b) {}

    /** True for the sentinel exactly or for all four fields exactly 0. */
    bool isEmpty() const noexcept;

    /** An empty rectangle becomes a copy of other and the result is true;
        otherwise every edge is clamped into other's range (never to empty) and
        the result is false. */
    bool clipTo (const SxRect& other) noexcept;

    /** False for an empty rectangle, else whether the point lies on or inside the edges. */
    bool contains (const SxPoint& p) const noexcept;

    /** Grows the rectangle to include the point; the sentinel becomes (x, y, x, y). */
    void expandToInclude (const SxPoint& p) noexcept;

    /** Makes this rectangle cover target with its own aspect ratio kept and centred
        on target (double arithmetic); does nothing when this has no pixel width or height. */
    void fitAround (const SxRect& target) noexcept;

    /** Fits this rectangle's aspect ratio inside the spans of bounds, centred, in
        integer arithmetic; bounds' own left and top are not added. */
    void fitInside (const SxRect& bounds) noexcept;

    /** Tests the edges top, right, bottom, left (each a fresh segment, clockwise)
        against the segment and gives the first crossing point. */
    bool intersectSegment (const struct SxSegment& segment, SxPoint& out) const noexcept;

    bool operator== (const SxRect& o) const noexcept
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!= (const SxRect& o) const noexcept   { return ! operator== (o); }
};

/** The shared empty sentinel (50000, 50000, -50000, -50000). */
extern const SxRect emptyRect;

float square (float v) noexcept;
float distanceBetween (const SxPoint& a, const SxPoint& b) noexcept;
float distanceSquaredBetween (const SxPoint& a, const SxPoint& b) noexcept;
SxPoint midPointBetween (const SxPoint& a, const SxPoint& b) noexcept;

/** Distance of p from the infinite line through a and b; for a == b the
    distance from that point. */
float distanceFromLine (const SxPoint& p, const SxPoint& a, const SxPoint& b) noexcept;
float pointLength (const SxPoint& p) noexcept;
SxPoint perpendicularPoint (const SxPoint& p, bool clockwise) noexcept;

/** In place: x' = x cos + y sin, y' = y cos - x sin (radians). */
void rotatePoint (SxPoint& p, float angle) noexcept;
void rotatePointAround (SxPoint& p, float angle, const SxPoint& centre) noexcept;

/** Smooth interpolation between p1 (t = 0) and p2 (t = 1), blending the parabolas
    through p0,p1,p2 and p1,p2,p3 with a smoothstep weight; float arithmetic. */
float interpolateFourPoints (float t, float p0, float p1, float p2, float p3) noexcept;

/** Sets out.x and out.y from interpolateFourPoints of the four points; other fields stay. */
void interpolatePoint (SxPoint& out, const SxPoint& p0, const SxPoint& p1,
                       const SxPoint& p2, const SxPoint& p3, float t) noexcept;

/** A random point on the rectangle's border, relative to its own origin, drawn
    from randomFloat. Only x and y of out are written. */
void randomPointOnRectBorder (const SxRect& rect, SxPoint& out);
