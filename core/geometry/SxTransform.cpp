/*
 * Maps points between image space and a unit square, for a rotated rectangle (SxTransform) and a
 * free quadrilateral (SxQuadTransform). Hit tests, handle dragging, remapping and persistence are
 * built on that mapping. update turns centre, size and orientation into corners, and QuadMapping
 * turns corners into the cached terms that mapToUnitSquare reads; mapFromUnitSquare interpolates
 * the corners directly. After any change to the shape, update must run before mapping or
 * corner-based tests. Polygon intersection goes through the gpc clipper.
 */
#include "SxTransform.h"
#include "SxPolygonClipper.h"
#include "core/storage/SxPropertySet.h"

#include <cmath>

namespace
{
    // The mapping shared by the rectangle and the free quadrilateral: a local frame
    // at corner 0 along corner 0 -> corner 2, scaled by 1 / L, and the shear and
    // perspective terms that send corners 1 and 3 to (0, 1) and (1, 1).
    struct QuadMapping
    {
        SxPoint origin;
        float invLength = 0.0f, axisX = 0.0f, axisY = 0.0f, invHeight = 0.0f;
        float shear = 0.0f, u = 0.0f, v = 0.0f;
        // Corner 1 sits at (localAx, localAy) in the local frame and corner 3 at (localBx, localAy
        // * n).
        float localAx = 0.0f, localAy = 0.0f, localBx = 0.0f, n = 0.0f;
        bool degenerate = true;

        explicit QuadMapping (const SxPoint* c)
        {
            origin = c[0];
            const double ex = (double) c[2].x - (double) c[0].x;
            const double ey = (double) c[2].y - (double) c[0].y;
            const double length = std::sqrt (ex * ex + ey * ey);

            // Each early return leaves degenerate true and every term 0, and mapThrough then skips
            // the terms.
            if (! (length > 0.0) || ! std::isfinite (length))
                return;

            invLength = (float) (1.0 / length);
            axisX = (float) (ex / length);
            axisY = (float) (ey / length);

            auto local = [&] (const SxPoint& p, float& lx, float& ly)
            {
                const float dx = p.x - c[0].x, dy = p.y - c[0].y;
                lx = (dx * axisX + dy * axisY) * invLength;
                // Both are in units of the corner 0 to 2 length, so corner 0 lands at (0, 0) and
                // corner 2 at (1, 0).
                ly = (axisX * dy - axisY * dx) * invLength;
            };

            float bx, by;
            local (c[1], localAx, localAy);
            local (c[3], bx, by);

            if (localAy == 0.0f || ! std::isfinite (localAy))
                return;

            n = by / localAy;
            if (n == 0.0f || ! std::isfinite (n))
                return;

            localBx = bx;
            shear = -localAx;
            // u puts corner 3 at x = 1: its sheared x is ub = bx - localAx * n, and the
            // denominator u * n + 1 equals that same ub.
            u = (bx - localAx * n - 1.0f) / n;
            v = n - 1.0f;
            // Folding 1 / localAy into the height scale gives corner 1 va = 1 and corner 3 va = n.
            invHeight = invLength * (1.0f / localAy);
            degenerate = false;
        }
    };

    // Degenerate shapes (zero width or height) map every point outside the square,
    // so they cover nothing instead of producing NaN.
    constexpr float outsideUnit = -1.0f;

    // A 20 by 10 rectangle at orientation 0 with corner 0 at (40, 45) has axis (1, 0), invLength
    // 0.05, invHeight 0.1 and zero shear and perspective, so (50, 50) maps to (0.5, 0.5).
    void mapThrough (float& x, float& y, const SxPoint& origin, float axisX, float axisY,
                     float invLength, float invHeight, float shear, float mu, float mv, bool degenerate) noexcept
    {
        if (degenerate)
        {
            x = y = outsideUnit;
            return;
        }

        const float dx = x - origin.x;
        const float dy = y - origin.y;
        const float ua = (axisX * dx + axisY * dy) * invLength;
        const float va = (axisX * dy - axisY * dx) * invHeight;
        // Removing the shear puts corner 1 at x = 0; the divisions apply the perspective terms,
        // which are 0 for a rectangle.
        const float ub = shear * va + ua;
        x = (float) ((double) ub / (double) (mu * va + 1.0f));
        y = (float) ((double) va / (double) (ub * mv + 1.0f));
    }

    void interpolateCorners (const SxPoint* c, float& u, float& v) noexcept
    {
        // This is a bilinear blend: (0,0), (1,0), (0,1) and (1,1) give corners 0, 2, 1 and 3.
        const float topX = c[0].x + (c[2].x - c[0].x) * u, topY = c[0].y + (c[2].y - c[0].y) * u;
        const float botX = c[1].x + (c[3].x - c[1].x) * u, botY = c[1].y + (c[3].y - c[1].y) * u;
        const float x = topX + (botX - topX) * v;
        const float y = topY + (botY - topY) * v;
        u = x;
        v = y;
    }

    SxPoint withXY (const SxPoint& fields, double x, double y) noexcept
    {
        SxPoint p (fields);
        p.x = (float) x;
        p.y = (float) y;
        return p;
    }

    bool hasCoverage (const SxTransform& t, const SxPoint& p) noexcept
    {
        return t.getCoverage (p.x, p.y, true) != 0.0f;
    }
}

//==============================================================================
SxTransform::SxTransform (const SxPoint& c, double o, const SxPoint& s)
    : centre (c), orientation (o), size (s)
{
}

void SxTransform::update() noexcept
{
    // The width half-axis runs along (cos, -sin) and the height half-axis along (sin, cos). Centre
    // (50, 50), size (20, 10) and orientation 0 give (40,45), (40,55), (60,45) and (60,55).
    const double s = std::sin (orientation), c = std::cos (orientation);
    const double hw = size.x / 2.0f, hh = size.y / 2.0f;
    const double ux = hw * c, uy = hw * -s;
    const double vx = hh * s, vy = hh * c;

    corners[0] = withXY (centre, centre.x - ux - vx, centre.y - uy - vy);
    corners[1] = withXY (centre, centre.x - ux + vx, centre.y - uy + vy);
    corners[2] = withXY (centre, centre.x + ux - vx, centre.y + uy - vy);
    corners[3] = withXY (centre, centre.x + ux + vx, centre.y + uy + vy);

    const QuadMapping m (corners);
    mapOrigin = m.origin;
    mapInvLength = m.invLength;
    mapAxisX = m.axisX;
    mapAxisY = m.axisY;
    mapShear = m.shear;
    mapU = m.u;
    mapV = m.v;
    mapInvHeight = m.invHeight;
    // The negated test also catches a zero, negative or NaN size.
    degenerate = m.degenerate || ! (size.x > 0.0f) || ! (size.y > 0.0f);
}

void SxTransform::rescale (const SxPoint& newSize, const SxPoint& oldSize, int mode) noexcept
{
    // Corners and the mapping keep their old values until update runs.
    centre.rescale (newSize, oldSize, mode);
    size.rescale (newSize, oldSize, mode);
}

SxRect SxTransform::getBounds() const noexcept
{
    // Corners are truncated toward zero; the example corners give left 40, top 45 and, after the
    // drop by 1, right 59 and bottom 54.
    SxRect r (50000.0f, 50000.0f, 0.0f, 0.0f);

    for (const auto& c : corners)
    {
        const auto x = (float) (int) c.x, y = (float) (int) c.y;
        if (x < r.left)   r.left = x;
        if (y < r.top)    r.top = y;
        if (x > r.right)  r.right = x;
        if (y > r.bottom) r.bottom = y;
    }

    r.right -= 1.0f;
    r.bottom -= 1.0f;
    return r;
}

void SxTransform::mapToUnitSquare (float& x, float& y) const noexcept
{
    mapThrough (x, y, mapOrigin, mapAxisX, mapAxisY, mapInvLength, mapInvHeight,
                mapShear, mapU, mapV, degenerate);
}

void SxTransform::mapFromUnitSquare (float& u, float& v) const noexcept
{
    interpolateCorners (corners, u, v);
}

float SxTransform::getCoverage (float x, float y, bool softEdges) const noexcept
{
    float u = x, v = y;
    mapToUnitSquare (u, v);

    // The test is half-open, so a point mapping to exactly u = 1 or v = 1 is outside.
    const float inside = (u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f) ? 1.0f : 0.0f;
    if (! softEdges)
        return inside;

    // Gives the distance beyond the nearer edge in size units, capped at 1; any t from 0 to 1
    // gives 0.
    auto outsideBy = [] (float t, float extent)
    {
        if (t < 0.5f)
            return t < 0.0f ? std::fmin (-t * extent, 1.0f) : 0.0f;
        return t > 1.0f ? std::fmin ((t - 1.0f) * extent, 1.0f) : 0.0f;
    };

    const float m = outsideBy (u, size.x);
    const float o = outsideBy (v, size.y);
    // With size.x 20 and u = -0.025 the point is 0.5 outside, so m is 0.5 and r is 0.5.
    const float r = (1.0f - o) * (1.0f - m);
    // r is 1 only when neither fade applies, and then the hard test decides.
    return r < 1.0f ? r : inside;
}

bool SxTransform::contains (const SxPoint& p) const noexcept
{
    return getCoverage (p.x, p.y, true) != 0.0f;
}

SxPoint SxTransform::getHandlePosition (int handle) const noexcept
{
    switch (handle)
    {
        // Handles 4 and 5 are the midpoints of the corner 0 to 2 and corner 1 to 3 edges; 6 and 7
        // are the midpoints of the 0 to 1 and 2 to 3 edges; any other number gives the centre.
        case 0: case 1: case 2: case 3:  return corners[handle];
        case 4:  return midPointBetween (corners[0], corners[2]);
        case 5:  return midPointBetween (corners[1], corners[3]);
        case 6:  return midPointBetween (corners[0], corners[1]);
        case 7:  return midPointBetween (corners[2], corners[3]);
        default: return centre;
    }
}

void SxTransform::dragHandle (int handle, const SxPoint& p, bool constrain, bool keepCentre,
                              const SxPoint& minimumSize) noexcept
{
    // The corner handles read corners, which must be current from update; this method changes only
    // centre and size and never calls update.
    const double c = std::cos (orientation), s = std::sin (orientation);
    auto projU = [&] (double dx, double dy) { return dx * c - dy * s; };
    auto projV = [&] (double dx, double dy) { return dx * s + dy * c; };

    const double oldW = size.x, oldH = size.y;
    const double ux = oldW / 2.0 * c, uy = oldW / 2.0 * -s;
    const double vx = oldH / 2.0 * s, vy = oldH / 2.0 * c;

    // Moves the centre by `amount` along the width axis (c, -s) and `amountV` along
    // the height axis (s, c).
    auto moveCentre = [&] (double amountU, double amountV)
    {
        centre.x = (float) (centre.x + amountU * c + amountV * s);
        centre.y = (float) (centre.y - amountU * s + amountV * c);
    };

    if (handle >= 0 && handle <= 3)
    {
        // Corner 3 - handle is diagonally across and stays fixed; the signs give the dragged
        // corner's side of it along each axis.
        const SxPoint& opposite = corners[3 - handle];
        const double signU = (handle >= 2) ? 1.0 : -1.0;
        const double signV = (handle == 1 || handle == 3) ? 1.0 : -1.0;
        const double dx = p.x - opposite.x, dy = p.y - opposite.y;

        // Dragging past the opposite corner makes the projection negative, so the minimum size
        // applies.
        double newW = std::fmax (signU * projU (dx, dy), (double) minimumSize.x);
        double newH = std::fmax (signV * projV (dx, dy), (double) minimumSize.y);

        // The larger proposal wins: at aspect 2, a drag that gives 30 by 10 becomes 30 by 15.
        if (constrain && oldH != 0.0)
        {
            const double aspect = oldW / oldH;
            if (newW > std::fabs (newH * aspect))
                newH = newW / aspect;
            else
                newW = newH * aspect;
        }

        size.x = (float) newW;
        size.y = (float) newH;

        // Widening from 20 to 30 at handle 3 moves the centre 5 along the width axis, so corner 0
        // stays where it was.
        if (! keepCentre)
            moveCentre (signU * (newW - oldW) / 2.0, signV * (newH - oldH) / 2.0);
        return;
    }

    if (handle == 4 || handle == 5)
    {
        const double sign = handle == 5 ? 1.0 : -1.0;
        const double ox = centre.x - sign * vx, oy = centre.y - sign * vy;   // the opposite edge's midpoint
        // Only the component along the height axis counts, so sideways motion is ignored.
        const double newH = std::fmax (sign * projV (p.x - ox, p.y - oy), (double) minimumSize.y);

        if (constrain)
        {
            // The centre stays and both sides grow alike: with height 10 and p 12 from the
            // opposite edge, p is 7 from the centre, so the height becomes 14.
            size.y = (float) (2.0 * newH - oldH);
        }
        else
        {
            size.y = (float) newH;
            // Moving the centre by half the change keeps the opposite edge in place.
            moveCentre (0.0, sign * (newH - oldH) / 2.0);
        }
        return;
    }

    if (handle == 6 || handle == 7)
    {
        // Handle 7 is on the positive width side; a handle outside 0 to 7 changes nothing.
        const double sign = handle == 7 ? 1.0 : -1.0;
        const double ox = centre.x - sign * ux, oy = centre.y - sign * uy;
        const double newW = std::fmax (sign * projU (p.x - ox, p.y - oy), (double) minimumSize.x);

        if (constrain)
        {
            size.x = (float) (2.0 * newW - oldW);
        }
        else
        {
            size.x = (float) newW;
            moveCentre (sign * (newW - oldW) / 2.0, 0.0);
        }
    }
}

void SxTransform::remap (const SxTransform& target, const SxTransform& source) noexcept
{
    SxPoint n[4];
    // Each corner passes through source's unit square into target's quadrilateral.
    for (int i = 0; i < 4; ++i)
    {
        float x = corners[i].x, y = corners[i].y;
        source.mapToUnitSquare (x, y);
        target.mapFromUnitSquare (x, y);
        n[i] = corners[i];
        n[i].x = x;
        n[i].y = y;
    }

    // The mapped corners can form any quadrilateral; segmentDistance gives 0 for crossing sides.
    const float height = segmentDistance (SxSegment (n[0], n[2]), SxSegment (n[1], n[3]));
    const float width  = segmentDistance (SxSegment (n[0], n[1]), SxSegment (n[2], n[3]));
    size.x = width;
    size.y = height;
    centre.x = (n[0].x + n[3].x) / 2.0f;
    centre.y = (n[0].y + n[3].y) / 2.0f;

    // Centre minus the corner 0 to 1 midpoint points along (cos, -sin), whose atan2 (x first) is
    // orientation + pi/2; centre minus the corner 0 to 2 midpoint points along (sin, cos), whose
    // atan2 is the orientation itself; the longer half-axis is used.
    if (height < width)
    {
        const auto mid = midPointBetween (n[0], n[1]);
        orientation = (double) (std::atan2 (centre.x - mid.x, centre.y - mid.y) - (float) juce::MathConstants<double>::halfPi);
    }
    else
    {
        const auto mid = midPointBetween (n[0], n[2]);
        orientation = (double) std::atan2 (centre.x - mid.x, centre.y - mid.y);
    }

    // The corners are rebuilt as a rectangle from the new centre, size and orientation.
    update();
}

bool SxTransform::intersectsRect (const SxRect& rect) const noexcept
{
    for (int i : { 0, 2, 1, 3 })
        if (rect.contains (corners[i]))
            return true;

    // All four rect corners covered means the rect lies within this shape or its soft edge.
    const SxPoint rectCorners[] = { { rect.left, rect.top }, { rect.right, rect.top },
                                    { rect.left, rect.bottom }, { rect.right, rect.bottom } };
    bool allCovered = true;
    for (const auto& p : rectCorners)
        allCovered = allCovered && hasCoverage (*this, p);
    if (allCovered)
        return true;

    const SxSegment edges[] = {
        { { rect.left,  rect.top },    { rect.left,  rect.bottom } },   // left
        { { rect.left,  rect.bottom }, { rect.right, rect.bottom } },   // bottom
        { { rect.right, rect.bottom }, { rect.right, rect.top } },      // right
        { { rect.right, rect.top },    { rect.left,  rect.top } },      // top
    };

    // A crossing at a rect corner touches two edges, so it counts twice.
    SxRect crossings;
    int count = 0;
    for (int side = 0; side < 4; ++side)
    {
        const auto segment = makeSideSegment (*this, side);
        for (const auto& edge : edges)
        {
            SxPoint p;
            if (segment.intersects (edge, p))
            {
                crossings.expandToInclude (p);
                ++count;
            }
        }
    }

    return count >= 1 && count <= 4 && ! crossings.isEmpty();
}

bool SxTransform::overlaps (const SxTransform& other) const noexcept
{
    if (degenerate || other.degenerate)
        return false;

    bool otherInside = true, thisInside = true;
    for (int i = 0; i < 4; ++i)
    {
        // Containment either way is tested by soft coverage before the polygon clip.
        otherInside = otherInside && hasCoverage (*this, other.corners[i]);
        thisInside = thisInside && hasCoverage (other, corners[i]);
    }

    if (otherInside || thisInside)
        return true;

    return ! getIntersectionBounds (other).isEmpty();
}

SxRect SxTransform::getIntersectionBounds (const SxTransform& other) const
{
    if (degenerate || other.degenerate)
        return emptyRect;

    auto makePolygon = [] (const SxPoint* c, GpcPolygon& polygon)
    {
        // The order 0, 1, 3, 2 follows the perimeter rather than the diagonal.
        GpcVertex v[5] = { { c[0].x, c[0].y }, { c[1].x, c[1].y }, { c[3].x, c[3].y },
                           { c[2].x, c[2].y }, { c[0].x, c[0].y } };
        GpcVertexList contour { 5, v };
        // The vertices are copied, so the stack array may go out of scope.
        gpcAddContour (&polygon, &contour, 0);
    };

    GpcPolygon a {}, b {}, result {};
    makePolygon (corners, a);
    makePolygon (other.corners, b);
    // If the clip fails, result is empty and the default SxRect is returned.
    gpcPolygonClip (GpcOperation::intersection, &a, &b, &result);
    gpcFreePolygon (&a);
    gpcFreePolygon (&b);

    SxRect bounds;
    // Only the first contour is read; two convex rectangles meet in at most one convex region.
    if (result.numContours > 0 && result.contours[0].numVertices > 0)
        for (int i = 0; i < result.contours[0].numVertices; ++i)
            bounds.expandToInclude (SxPoint ((float) result.contours[0].vertices[i].x,
                                             (float) result.contours[0].vertices[i].y));

    gpcFreePolygon (&result);
    return bounds;
}

// Any other side number gives a zero-length segment, whose line terms are all 0, so intersects
// returns false.
SxSegment makeSideSegment (const SxTransform& t, int side) noexcept
{
    switch (side)
    {
        case 0:  return SxSegment (t.corners[0], t.corners[1]);
        case 1:  return SxSegment (t.corners[1], t.corners[3]);
        case 2:  return SxSegment (t.corners[3], t.corners[2]);
        case 3:  return SxSegment (t.corners[2], t.corners[0]);
        default: return SxSegment (t.corners[0], t.corners[0]);
    }
}

//==============================================================================
void SxPlacement::remap (SxTransform target, SxTransform source) noexcept
{
    // A zero source size leaves that axis unchanged; a source width of 100 and a target width of
    // 200 double the width.
    if (source.size.x != 0.0f)  size.x *= target.size.x / source.size.x;
    if (source.size.y != 0.0f)  size.y *= target.size.y / source.size.y;

    // Only the centre goes through the quadrilaterals.
    float x = centre.x, y = centre.y;
    source.mapToUnitSquare (x, y);
    target.mapFromUnitSquare (x, y);
    centre.x = x;
    centre.y = y;

    orientation += target.orientation - source.orientation;
    update();
}

void SxPlacement::saveToPropertySet (juce::PropertySet& target, const juce::String& key,
                                     const SxPoint& sourceImageSize, int mode) const
{
    SxPoint c = centre, s = size;
    // Mode 1 stores values relative to a 1000 by 1000 reference, and a mode 1 restore scales back
    // from that same reference.
    if (mode == 1)
    {
        const SxPoint reference (1000.0f, 1000.0f);
        c.rescale (reference, sourceImageSize, 1);
        s.rescale (reference, sourceImageSize, 1);
    }

    SxPropertySet set;
    // The source image size is written in every mode, so a restore can fit the values to another
    // size.
    set.setFloatValue ("origImageSize.x", sourceImageSize.x);
    set.setFloatValue ("origImageSize.y", sourceImageSize.y);
    set.setFloatValue ("transform.center.x", c.x);
    set.setFloatValue ("transform.center.y", c.y);
    set.setFloatValue ("transform.scale.x", s.x);
    set.setFloatValue ("transform.scale.y", s.y);
    set.setFloatValue ("transform.orientation", (float) orientation);
    set.setIntValue ("isSelected", isSelected ? 1 : 0);
    set.saveAsXmlValue (target, key);
}

void SxPlacement::restoreFromPropertySet (const juce::PropertySet& source, const juce::String& key,
                                          const SxPoint& imageSize, int mode)
{
    SxPropertySet set;
    // The result is not checked; the defaults passed below are all 0.
    set.restoreFromXmlValue (source, key);

    SxPoint c ((float) set.getDoubleValue ("transform.center.x", 0.0), (float) set.getDoubleValue ("transform.center.y", 0.0));
    SxPoint s ((float) set.getDoubleValue ("transform.scale.x", 0.0),  (float) set.getDoubleValue ("transform.scale.y", 0.0));
    const double o = set.getDoubleValue ("transform.orientation", 0.0);
    const SxPoint orig ((float) set.getDoubleValue ("origImageSize.x", 0.0), (float) set.getDoubleValue ("origImageSize.y", 0.0));
    isSelected = set.getIntValue ("isSelected", 0) != 0;

    // A stored image size of 0 also takes the reference branch.
    if (mode == 1 || orig.x == 0.0f || orig.y == 0.0f)
    {
        const SxPoint reference (1000.0f, 1000.0f);
        c.rescale (imageSize, reference, mode);
        s.rescale (imageSize, reference, mode);
    }
    else
    {
        // Fits uniformly and centres: a source of 1000 by 500 into 2000 by 2000 gives k = 2 and
        // adds (2000 - 1000) * 0.5 = 500 to y.
        const double k = std::fmin ((double) imageSize.x / orig.x, (double) imageSize.y / orig.y);
        s.x = (float) (s.x * k);
        s.y = (float) (s.y * k);
        c.x = (float) ((imageSize.x - orig.x * k) * 0.5 + c.x * k);
        c.y = (float) ((imageSize.y - orig.y * k) * 0.5 + c.y * k);
    }

    centre = c;
    size = s;
    orientation = o;
    update();
}

//==============================================================================
SxQuadTransform::SxQuadTransform (const SxPoint& c0, const SxPoint& c1, const SxPoint& c2, const SxPoint& c3)
{
    corners[0] = c0;
    corners[1] = c1;
    corners[2] = c2;
    corners[3] = c3;
    update();
}

void SxQuadTransform::update() noexcept
{
    const QuadMapping m (corners);
    mapOrigin = m.origin;
    mapInvLength = m.invLength;
    mapAxisX = m.axisX;
    mapAxisY = m.axisY;
    localCorner1 = SxPoint (m.localAx, m.localAy);
    // These are corner 3's ub and va from mapThrough: x = localBx - localAx * n, y = n.
    localCorner3 = SxPoint (m.localBx - m.localAx * m.n, m.n);
    mapInvLocalHeight = m.localAy != 0.0f ? 1.0f / m.localAy : 0.0f;
    mapShear = m.shear;
    // mapN1 equals mapV and mapM1 equals mapU * n; here degenerate depends on the corners only.
    mapN1 = m.degenerate ? 0.0f : m.n - 1.0f;
    mapM1 = m.degenerate ? 0.0f : m.localBx - m.localAx * m.n - 1.0f;
    mapU = m.u;
    mapV = m.v;
    mapInvHeight = m.invHeight;
    degenerate = m.degenerate;
}

SxPoint SxQuadTransform::getCentre() const noexcept
{
    SxPoint c (corners[0]);
    // Members other than x and y come from corner 0.
    c.x = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4.0f;
    c.y = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4.0f;
    return c;
}

SxPoint SxQuadTransform::getCorner (int i) const noexcept
{
    // An index outside 0..3 reads corner 0.
    return (i >= 0 && i < 4) ? corners[i] : corners[0];
}

void SxQuadTransform::setCorner (int i, const SxPoint& p) noexcept
{
    // update is not called, so the mapping keeps the old corners until it is.
    if (i >= 0 && i < 4)
        corners[i] = p;
}

void SxQuadTransform::mapToUnitSquare (float& x, float& y) const noexcept
{
    mapThrough (x, y, mapOrigin, mapAxisX, mapAxisY, mapInvLength, mapInvHeight,
                mapShear, mapU, mapV, degenerate);
    // mapFromUnitSquare divides by scale first, which undoes this scaling.
    x *= scale.x;
    y *= scale.y;
}

void SxQuadTransform::mapFromUnitSquare (float& u, float& v) const noexcept
{
    u /= scale.x;
    v /= scale.y;
    interpolateCorners (corners, u, v);
}

bool SxQuadTransform::boxContains (const SxPoint& p) const noexcept
{
    // Corner 0 gives the low x and y, corner 2's x and corner 3's y the high ones, edges included;
    // the mapping is not used.
    return corners[0].x <= p.x && p.x <= corners[2].x && corners[0].y <= p.y && p.y <= corners[3].y;
}
