/*
 * Implements the segment's geometry and persistence: a crossing test in 64-bit integers,
 * point-to-segment distance by projection, the distance between two segments built from those two,
 * and a crossing test against a rectangle's edges. intersects feeds segmentDistance, which returns
 * 0 on any crossing, and SxRect::intersectSegment, which tries each edge in turn. Only
 * updateGeometry writes the derived fields; the other methods here read only the end points.
 */
#include "SxSegment.h"

#include <cmath>

#include "core/storage/SxPropertySet.h"

namespace
{
    // r values of both end points against the other line: a crossing is ruled out
    // when both are non-zero and of the same sign.
    bool sameSide (int64_t r1, int64_t r2) noexcept
    {
        // A zero means an end point lies on the other line, so touching stays a possible crossing.
        return r1 != 0 && r2 != 0 && ((r1 < 0) == (r2 < 0));
    }

    // (num +- |denom| / 2) / denom with truncating division: rounds to nearest.
    int64_t roundedQuotient (int64_t num, int64_t denom, int64_t offset) noexcept
    {
        // The offset takes num's sign before truncation, so halves round away from zero: 7 / 2
        // gives (7 + 1) / 2 = 4, and -7 / 2 gives -4.
        return (num < 0 ? num - offset : num + offset) / denom;
    }
}

bool SxSegment::intersects (const SxSegment& other, SxPoint& out) const noexcept
{
    const auto x1 = (int64_t) mPt1.x, y1 = (int64_t) mPt1.y;
    const auto x2 = (int64_t) mPt2.x, y2 = (int64_t) mPt2.y;
    const auto x3 = (int64_t) other.mPt1.x, y3 = (int64_t) other.mPt1.y;
    const auto x4 = (int64_t) other.mPt2.x, y4 = (int64_t) other.mPt2.y;

    // The line through this segment is a1*x + b1*y + c1 = 0; putting the other segment's end
    // points into it gives their signed sides.
    const int64_t a1 = y2 - y1, b1 = x1 - x2, c1 = x2 * y1 - x1 * y2;
    if (sameSide (a1 * x3 + b1 * y3 + c1, a1 * x4 + b1 * y4 + c1))
        return false;

    const int64_t a2 = y4 - y3, b2 = x3 - x4, c2 = x4 * y3 - x3 * y4;
    if (sameSide (a2 * x1 + b2 * y1 + c2, a2 * x2 + b2 * y2 + c2))
        return false;

    // Collinear segments pass both side tests with zeros and stop here at denom 0. For (0,0)-(4,4)
    // against (0,4)-(4,0), denom is -32 and both numerators are -64, so out is (2, 2).
    const int64_t denom = a1 * b2 - a2 * b1;
    if (denom == 0)
        return false;

    const int64_t offset = (denom < 0 ? -denom : denom) / 2;
    out.x = (float) roundedQuotient (b1 * c2 - b2 * c1, denom, offset);
    out.y = (float) roundedQuotient (a2 * c1 - a1 * c2, denom, offset);
    return true;
}

void SxSegment::updateGeometry() noexcept
{
    if (mPt2.x == mPt1.x)
        mPt2.x += 0.01f;

    if (mPt2.y == mPt1.y)
        mPt2.y += 0.01f;

    // dx and dy are taken after any nudge, so they match the stored end points.
    dx = (double) mPt2.x - (double) mPt1.x;
    dy = (double) mPt2.y - (double) mPt1.y;
    length = std::sqrt (dx * dx + dy * dy);
    dirX = dx / length;
    dirY = dy / length;
    invLength = 1.0 / length;
}

float SxSegment::getDistanceToPoint (const SxPoint& p) const noexcept
{
    const float ddx = mPt2.x - mPt1.x, ddy = mPt2.y - mPt1.y;
    if (ddx == 0.0f && ddy == 0.0f)
        return distanceBetween (p, mPt1);

    // t is p's projection along the segment; with (0,0)-(10,0), p (5,3) gives t 0.5 and distance
    // 3, and p (-4,3) gives t -0.4 and distance 5 to mPt1.
    const float t = ((p.x - mPt1.x) * ddx + (p.y - mPt1.y) * ddy) / (ddx * ddx + ddy * ddy);
    if (t < 0.0f)  return distanceBetween (p, mPt1);
    if (t > 1.0f)  return distanceBetween (p, mPt2);
    return distanceBetween (p, SxPoint (mPt1.x + t * ddx, mPt1.y + t * ddy));
}

void SxSegment::saveToPropertySet (juce::PropertySet& target, const juce::String& key) const
{
    SxPropertySet set;
    set.setFloatValue ("mPt1.x", mPt1.x);
    set.setFloatValue ("mPt1.y", mPt1.y);
    set.setFloatValue ("mPt2.x", mPt2.x);
    set.setFloatValue ("mPt2.y", mPt2.y);
    set.saveAsXmlValue (target, key);
}

void SxSegment::restoreFromPropertySet (const juce::PropertySet& source, const juce::String& key)
{
    SxPropertySet set;
    if (! set.restoreFromXmlValue (source, key))
        return;

    mPt1.x = (float) set.getDoubleValue ("mPt1.x", 0.0);
    mPt1.y = (float) set.getDoubleValue ("mPt1.y", 0.0);
    mPt2.x = (float) set.getDoubleValue ("mPt2.x", 0.0);
    mPt2.y = (float) set.getDoubleValue ("mPt2.y", 0.0);
}

float segmentDistance (const SxSegment& a, const SxSegment& b) noexcept
{
    SxPoint crossing;
    if (a.intersects (b, crossing))
        return 0.0f;

    // The start value caps each distance at 65535.
    float best = 65535.0f;
    best = std::fmin (best, b.getDistanceToPoint (a.mPt1));
    best = std::fmin (best, b.getDistanceToPoint (a.mPt2));
    best = std::fmin (best, a.getDistanceToPoint (b.mPt1));
    best = std::fmin (best, a.getDistanceToPoint (b.mPt2));
    return best;
}

bool SxRect::intersectSegment (const SxSegment& segment, SxPoint& out) const noexcept
{
    const SxSegment edges[] = {
        { { left,  top },    { right, top } },
        { { right, top },    { right, bottom } },
        { { right, bottom }, { left,  bottom } },
        { { left,  bottom }, { left,  top } },
    };

    // Edges are tried top, right, bottom, left, and out holds the first crossing found; intersects
    // writes out only when it returns true.
    for (const auto& edge : edges)
        if (edge.intersects (segment, out))
            return true;

    return false;
}
