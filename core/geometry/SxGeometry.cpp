/*
 * Float helpers for points and rectangles: clamping and rescaling points, clipping, growing and
 * aspect-fitting rectangles, distances, rotation, a four-point curve and random border points.
 * Rectangles use emptyRect, a sentinel with inverted 50000 extremes, and isEmpty also treats an
 * all-zero rect as empty, so clipTo and contains handle both. expandToInclude resets only on the
 * exact sentinel. The fitting routines work on truncated integer spans: fitAround uses inclusive
 * widths and fitInside uses exclusive ones.
 */
#include "SxGeometry.h"
#include "core/util/SxRandom.h"

#include <algorithm>
#include <cmath>

// The extremes are inverted, so the first expandToInclude replaces the sentinel with the point
// itself.
const SxRect emptyRect { 50000.0f, 50000.0f, -50000.0f, -50000.0f };

//==============================================================================
void SxPoint::clampTo (const SxRect& rect) noexcept
{
    x = std::min (std::max (rect.left, x), rect.right);
    y = std::min (std::max (rect.top, y), rect.bottom);
}

void SxPoint::rescale (const SxPoint& newSize, const SxPoint& oldSize, int mode) noexcept
{
    // A zero old size would divide by zero, so the point is left unchanged, as it is for any
    // unknown mode.
    if (oldSize.x == 0.0f || oldSize.y == 0.0f)
        return;

    const float rx = newSize.x / oldSize.x;
    const float ry = newSize.y / oldSize.y;

    switch (mode)
    {
        case 1:
            x = rx * x;
            y = ry * y;
            break;

        case 2:
        {
            const float s = std::max (rx, ry);
            x *= s;
            y *= s;
            break;
        }

        case 3:
        {
            const float s = std::min (rx, ry);
            x *= s;
            y *= s;
            break;
        }

        case 4:
        {
            // The smaller ratio, with the leftover space split evenly: old 100 x 50 and new 200 x
            // 200 give s = 2 and y offset (200 - 100) / 2 = 50, so (10, 10) becomes (20, 70).
            const double s = std::min ((double) newSize.x / (double) oldSize.x,
                                       (double) newSize.y / (double) oldSize.y);
            x = (float) (((double) newSize.x - (double) oldSize.x * s) * 0.5 + (double) x * s);
            y = (float) (((double) newSize.y - (double) oldSize.y * s) * 0.5 + (double) y * s);
            break;
        }

        default:
            break;
    }
}

//==============================================================================
bool SxRect::isEmpty() const noexcept
{
    return *this == emptyRect || (left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f);
}

bool SxRect::clipTo (const SxRect& other) noexcept
{
    if (isEmpty())
    {
        *this = other;
        return true;
    }

    // Each edge is clamped into other's range, so a rect wholly outside collapses onto other's
    // nearest edge: [0, 50] against [100, 200] becomes [100, 100].
    left   = std::min (std::max (left, other.left), other.right);
    right  = std::max (std::min (right, other.right), other.left);
    top    = std::min (std::max (top, other.top), other.bottom);
    bottom = std::max (std::min (bottom, other.bottom), other.top);
    return false;
}

bool SxRect::contains (const SxPoint& p) const noexcept
{
    if (isEmpty())
        return false;

    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

void SxRect::expandToInclude (const SxPoint& p) noexcept
{
    // Only the sentinel is replaced; an all-zero rect, though isEmpty, grows from (0, 0) and keeps
    // the origin.
    if (*this == emptyRect)
    {
        *this = { p.x, p.y, p.x, p.y };
        return;
    }

    left = std::min (p.x, left);
    right = std::max (p.x, right);
    top = std::min (p.y, top);
    bottom = std::max (p.y, bottom);
}

void SxRect::fitAround (const SxRect& target) noexcept
{
    const int g = (int) (right - left + 1.0f);
    const int h = (int) (bottom - top + 1.0f);

    if (g == 0 || h == 0)
        return;

    const double aspect = (double) g / (double) h;
    const double l = (double) (int) (target.bottom - target.top + 1.0f);
    const double m = (double) (int) (target.right - target.left + 1.0f);

    // The rect keeps its own aspect and grows to cover the target, centred on it: this 200 x 100
    // over a target of 100 x 100 gives cover height 50, which is below 100, so the result is 200 x
    // 100 starting 50 left of the target.
    double coverHeight = m / aspect;
    double coverWidth = m;

    if (l > coverHeight)
    {
        coverHeight = l;
        coverWidth = aspect * l;
    }

    const double newLeft = (double) target.left - (coverWidth - m) / 2.0;
    const double newTop = (double) target.top - (coverHeight - l) / 2.0;

    left = (float) newLeft;
    top = (float) newTop;
    right = (float) (newLeft + coverWidth - 1.0);
    bottom = (float) (newTop + coverHeight - 1.0);
}

void SxRect::fitInside (const SxRect& bounds) noexcept
{
    const int thisW = (int) (right - left);
    const int thisH = (int) (bottom - top);

    if (thisW == 0 || thisH == 0)
        return;

    const int boundsW = (int) (bounds.right - bounds.left);
    const int boundsH = (int) (bounds.bottom - bounds.top);

    // 64-bit products: large spans must not wrap.
    int a = (int) ((int64_t) thisH * boundsW / thisW);
    int b = boundsW;

    if (boundsH < a)
    {
        a = boundsH;
        b = (int) ((int64_t) boundsH * thisW / thisH);
    }

    // Offsets are measured from 0, not from bounds.left or bounds.top, and integer division
    // truncates: this 200 x 100 in bounds 100 x 100 gives a = 50, b = 100 and the rect (0, 25,
    // 100, 75).
    const int newLeft = (boundsW - b) / 2;
    const int newTop = (boundsH - a) / 2;
    left = (float) newLeft;
    right = (float) (b + newLeft);
    top = (float) newTop;
    bottom = (float) (a + newTop);
}

//==============================================================================
float square (float v) noexcept                                          { return v * v; }

float distanceSquaredBetween (const SxPoint& a, const SxPoint& b) noexcept
{
    return (b.y - a.y) * (b.y - a.y) + (b.x - a.x) * (b.x - a.x);
}

float distanceBetween (const SxPoint& a, const SxPoint& b) noexcept
{
    return std::sqrt (distanceSquaredBetween (a, b));
}

SxPoint midPointBetween (const SxPoint& a, const SxPoint& b) noexcept
{
    return { (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f };
}

float distanceFromLine (const SxPoint& p, const SxPoint& a, const SxPoint& b) noexcept
{
    const float len = distanceBetween (a, b);

    // Coincident endpoints define no line, so the distance to a is used. Otherwise the cross
    // product divided by the length gives the distance to the infinite line.
    if (len == 0.0f)
        return distanceBetween (p, a);

    return std::abs ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / len;
}

float pointLength (const SxPoint& p) noexcept
{
    return std::sqrt (p.x * p.x + p.y * p.y);
}

SxPoint perpendicularPoint (const SxPoint& p, bool clockwise) noexcept
{
    return clockwise ? SxPoint (p.y, -p.x) : SxPoint (-p.y, p.x);
}

void rotatePoint (SxPoint& p, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    // A point (1, 0) rotated by pi / 2 becomes (0, -1).
    const float nx = p.x * c + p.y * s;
    const float ny = p.y * c - p.x * s;
    p.x = nx;
    p.y = ny;
}

void rotatePointAround (SxPoint& p, float angle, const SxPoint& centre) noexcept
{
    p.x -= centre.x;
    p.y -= centre.y;
    rotatePoint (p, angle);
    p.x += centre.x;
    p.y += centre.y;
}

float interpolateFourPoints (float t, float p0, float p1, float p2, float p3) noexcept
{
    // The curve is the smoothstep blend of two curves and passes through p1 at t = 0 and p2 at t =
    // 1. p0 and p3 only shape the curve between those points.
    const float f = t * t * (3.0f - 2.0f * t);
    const float a = (p1 - (p0 + p2) * 0.5f) * (1.0f - t * t * t) + (p2 - p0) * ((t + 1.0f) * 0.5f) + p0;
    const float u = 1.0f - t;
    const float b = (1.0f - u * u * u) * (p2 - (p1 + p3) * 0.5f) + (p3 - p1) * (t * 0.5f) + p1;
    return a * (1.0f - f) + b * f;
}

void interpolatePoint (SxPoint& out, const SxPoint& p0, const SxPoint& p1,
                       const SxPoint& p2, const SxPoint& p3, float t) noexcept
{
    out.x = interpolateFourPoints (t, p0.x, p1.x, p2.x, p3.x);
    out.y = interpolateFourPoints (t, p0.y, p1.y, p2.y, p3.y);
}

void randomPointOnRectBorder (const SxRect& rect, SxPoint& out)
{
    const int side = (int) (randomFloat() * 4.0f);

    // Further draws only advance the generator, until one names another side.
    while ((int) (randomFloat() * 4.0f) == side) {}

    const int w = (int) (rect.right - rect.left + 1.0f);
    const int h = (int) (rect.bottom - rect.top + 1.0f);

    // Coordinates are offsets from (0, 0) with inclusive spans w and h: side 0 is the top, 1 the
    // right at x = w, 2 the bottom at y = h, 3 the left. Each call takes at least three
    // randomFloat draws.
    switch (side)
    {
        case 0:  out.x = randomFloat() * (float) w; out.y = 0.0f; break;
        case 1:  out.x = (float) w; out.y = randomFloat() * (float) h; break;
        case 2:  out.x = randomFloat() * (float) w; out.y = (float) h; break;
        default: out.x = 0.0f; out.y = randomFloat() * (float) h; break;
    }
}
