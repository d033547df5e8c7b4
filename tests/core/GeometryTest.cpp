/*
 * Checks SxRect and SxPoint and the free geometry functions against hand-worked values: clipping,
 * emptiness, containment and growth of rectangles, the numbered rescale modes, four-point
 * interpolation, rotation, distances, aspect-preserving fits and random points on a rectangle's
 * border. Each test builds values inline and compares them with float tolerance, with rectangles
 * checked edge by edge through expectRect.
 */
#include <gtest/gtest.h>

#include "core/geometry/SxGeometry.h"
#include "core/util/SxRandom.h"

#include <cmath>

namespace
{
    // Checks each edge separately, so one failure reports exactly which of the four edges is off.
    void expectRect (const SxRect& r, float l, float t, float rt, float b)
    {
        EXPECT_FLOAT_EQ (r.left, l);
        EXPECT_FLOAT_EQ (r.top, t);
        EXPECT_FLOAT_EQ (r.right, rt);
        EXPECT_FLOAT_EQ (r.bottom, b);
    }
}

TEST (Geometry, ClipTo)
{
    const SxRect bounds { 0, 0, 9, 9 };

    SxRect a { -10, -10, 20, 20 };
    // A non-empty rectangle that overhangs the bounds is cut down to them and clipTo reports
    // false, while an empty one becomes the whole bounds and reports true.
    EXPECT_FALSE (a.clipTo (bounds));
    expectRect (a, 0, 0, 9, 9);

    SxRect b = emptyRect;
    EXPECT_TRUE (b.clipTo (bounds));
    expectRect (b, 0, 0, 9, 9);

    SxRect c { 30, 30, 40, 40 };
    c.clipTo (bounds);
    // A rectangle lying wholly outside the bounds collapses onto the bounds' nearest corner, 9,9.
    expectRect (c, 9, 9, 9, 9);

    SxRect zero { 0, 0, 0, 0 };
    EXPECT_TRUE (zero.clipTo (bounds));   // all-zero counts as empty
    expectRect (zero, 0, 0, 9, 9);
}

TEST (Geometry, EmptyContainsAndExpand)
{
    const SxRect zero { 0, 0, 0, 0 };
    EXPECT_TRUE (zero.isEmpty());
    EXPECT_TRUE (emptyRect.isEmpty());
    EXPECT_FALSE (zero.contains ({ 0, 0 }));
    // Containment includes the right and bottom edges: 2,2 lies inside 0,0,2,2, but 2.1 does not.
    EXPECT_TRUE (SxRect (0, 0, 2, 2).contains ({ 2, 2 }));
    EXPECT_FALSE (SxRect (0, 0, 2, 2).contains ({ 2.1f, 2 }));

    SxRect s = emptyRect;
    s.expandToInclude ({ 3, 4 });
    expectRect (s, 3, 4, 3, 4);

    SxRect z = zero;
    z.expandToInclude ({ 3, 4 });
    // The all-zero rectangle counts as empty, yet it grows from its own corner to 0,0,3,4 instead
    // of restarting at the point as emptyRect does.
    expectRect (z, 0, 0, 3, 4);
}

TEST (Geometry, RescaleModes)
{
    const SxPoint newSize (200, 100), oldSize (100, 100);
    // The ratios are 2 across and 1 down; modes 1 and 4 scale each axis by its own ratio (50,50 to
    // 100,50), mode 2 applies 2 to both axes, and modes 0, 3 and 5 leave the point at 50,50.
    const float expected[][2] = { { 50, 50 }, { 100, 50 }, { 100, 100 }, { 50, 50 }, { 100, 50 }, { 50, 50 } };

    for (int mode = 0; mode <= 5; ++mode)
    {
        SxPoint p (50, 50);
        p.rescale (newSize, oldSize, mode);
        EXPECT_FLOAT_EQ (p.x, expected[mode][0]) << "mode " << mode;
        EXPECT_FLOAT_EQ (p.y, expected[mode][1]) << "mode " << mode;
    }

    SxPoint p (5, 5);
    p.rescale (newSize, SxPoint (0, 100), 1);   // a zero reference leaves the point
    EXPECT_FLOAT_EQ (p.x, 5);
}

TEST (Geometry, InterpolateFourPoints)
{
    // At t = 0.5 the result lies midway between the two inner values, 0 and 10; the t = 0 and t =
    // 1 checks below show the curve passes through the second and third values.
    EXPECT_FLOAT_EQ (interpolateFourPoints (0.5f, 0, 0, 10, 10), 5.0f);

    for (float t : { 0.0f, 0.3f, 0.5f, 0.9f, 1.0f })
        EXPECT_FLOAT_EQ (interpolateFourPoints (t, 7, 7, 7, 7), 7.0f);

    EXPECT_FLOAT_EQ (interpolateFourPoints (0.0f, 1, 2, 4, 8), 2.0f);
    EXPECT_FLOAT_EQ (interpolateFourPoints (1.0f, 1, 2, 4, 8), 4.0f);

    SxPoint out;
    // aux3 is set beforehand to show interpolatePoint leaves that field as it was.
    out.aux3 = 9;
    interpolatePoint (out, { 0, 0 }, { 0, 2 }, { 10, 4 }, { 10, 6 }, 0.5f);
    EXPECT_FLOAT_EQ (out.x, 5.0f);
    EXPECT_EQ (out.aux3, 9);
}

TEST (Geometry, PointFunctions)
{
    SxPoint p (1, 0);
    // Near rather than exact comparison, because the float cosine of a half pi is not exactly
    // zero; the expected y of -1 fixes the sign of the turn.
    rotatePoint (p, juce::MathConstants<float>::halfPi);
    EXPECT_NEAR (p.x, 0.0f, 1e-6f);
    EXPECT_NEAR (p.y, -1.0f, 1e-6f);

    EXPECT_FLOAT_EQ (distanceBetween ({ 0, 0 }, { 3, 4 }), 5.0f);
    EXPECT_FLOAT_EQ (distanceFromLine ({ 0, 5 }, { -1, 0 }, { 1, 0 }), 5.0f);
    // When both line ends coincide, the result is the distance to that single point: 3, 4, 5.
    EXPECT_FLOAT_EQ (distanceFromLine ({ 3, 4 }, { 0, 0 }, { 0, 0 }), 5.0f);

    auto perp = perpendicularPoint ({ 1, 2 }, true);
    // With true, 1,2 turns into 2,-1.
    EXPECT_FLOAT_EQ (perp.x, 2);
    EXPECT_FLOAT_EQ (perp.y, -1);

    SxPoint q (5, -5);
    // Each coordinate is clamped on its own: x from 5 to 3, y from -5 to 0.
    q.clampTo ({ 0, 0, 3, 3 });
    EXPECT_FLOAT_EQ (q.x, 3);
    EXPECT_FLOAT_EQ (q.y, 0);
}

TEST (Geometry, FitAroundAndInside)
{
    // A 2:1 rectangle covering a 100 x 100 target: 200 wide, centred.
    SxRect wide { 0, 0, 19, 9 };
    wide.fitAround ({ 0, 0, 99, 99 });
    expectRect (wide, -50, 0, 149, 99);

    SxRect tall { 0, 0, 9, 19 };
    tall.fitInside ({ 0, 0, 100, 100 });
    // spans 9 x 19 inside 100 x 100: a = 19*100/9 = 211 > 100 -> a = 100, b = 100*9/19 = 47
    expectRect (tall, 26, 0, 73, 100);

    SxRect degenerate { 5, 5, 5, 9 };
    degenerate.fitInside ({ 0, 0, 100, 100 });
    // A rectangle with zero width is left exactly as it was.
    expectRect (degenerate, 5, 5, 5, 9);
}

TEST (Geometry, RandomPointOnBorderLiesOnTheBorder)
{
    // A fixed seed makes the 50 draws the same on every run.
    seedRandomFloat (42);

    for (int i = 0; i < 50; ++i)
    {
        SxPoint p;
        randomPointOnRectBorder ({ 10, 10, 19, 29 }, p);
        // The accepted values match offsets from the rectangle's left and top: 0 or 19-10+1 = 10
        // across, and 0 or 29-10+1 = 20 down.
        const bool onBorder = p.x == 0.0f || p.x == 10.0f || p.y == 0.0f || p.y == 20.0f;
        EXPECT_TRUE (onBorder) << p.x << "," << p.y;
    }
}
