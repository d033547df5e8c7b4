/*
 * Checks gpcPolygonClip against hand-worked results and against two independent area references,
 * using operation codes 0 to 3 as the four Boolean operations. The local Polygon wrapper owns a
 * GpcPolygon for each operand and result and frees it on scope exit. Simple cases pin exact
 * vertices, hole order, empty and degenerate inputs, and clipping in place. A Sutherland-Hodgman
 * clipper checks random rotated rectangles. A scanline even-odd rasteriser checks self-crossing
 * and touching shapes, both through the result's rings and through its hole flags.
 */
#include <gtest/gtest.h>

#include "core/geometry/SxPolygonClipper.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    using Ring = std::vector<GpcVertex>;

    // Owns one GpcPolygon and releases it with gpcFreePolygon when it leaves scope. Copying is
    // deleted so two wrappers can never free the same contours.
    struct Polygon
    {
        // Zero-initialised, so a default Polygon is an empty operand or a blank target for a clip
        // result.
        GpcPolygon p {};
        Polygon() = default;
        explicit Polygon (std::initializer_list<Ring> rings)
        {
            for (const auto& r : rings)
                add (r);
        }
        // Also frees results written into a wrapper's p, which is why tests can pass &r.p to the
        // clipper without freeing it by hand.
        ~Polygon()                 { gpcFreePolygon (&p); }
        void add (Ring r, int hole = 0)
        {
            // The contour list points straight into the ring's vector, with its size narrowed to
            // int.
            GpcVertexList c { (int) r.size(), r.data() };
            // An ASSERT inside a void helper ends only this helper, not the calling test, though
            // the failure is still recorded.
            ASSERT_TRUE (gpcAddContour (&p, &c, hole));
        }
        Polygon (const Polygon&) = delete;
    };

    // Corners run counter-clockwise (with y pointing up) from the corner at (x, y), so ringArea of
    // a square is positive.
    Ring square (double x, double y, double side)
    {
        return { { x, y }, { x + side, y }, { x + side, y + side }, { x, y + side } };
    }

    // Signed shoelace area: positive for counter-clockwise rings. For square(0, 0, 1) the edge
    // terms are 0, 1, 1 and 0, giving 2 / 2 = 1. With n = 0 the loop is skipped, so there is no
    // modulo by zero, and the result is 0.
    double ringArea (const GpcVertex* v, int n)
    {
        double a = 0;
        for (int i = 0; i < n; ++i)
        {
            const auto& p = v[i];
            const auto& q = v[(i + 1) % n];
            a += p.x * q.y - q.x * p.y;
        }
        return a / 2;
    }

    // Area of a clip result: external contours add, holes subtract.
    double resultArea (const GpcPolygon& r)
    {
        double a = 0;
        for (int c = 0; c < r.numContours; ++c)
            a += (r.hole[c] ? -1 : 1) * std::fabs (ringArea (r.contours[c].vertices, r.contours[c].numVertices));
        return a;
    }

    // Independent reference: Sutherland-Hodgman clipping of a polygon by a convex one.
    Ring clipConvex (Ring subject, Ring clip)
    {
        // The clip ring is turned counter-clockwise so that "inside" always means the left of each
        // edge, which the cross-product test below relies on.
        if (ringArea (clip.data(), (int) clip.size()) < 0)
            std::reverse (clip.begin(), clip.end());

        // Stops early once the subject has been clipped away entirely.
        for (size_t i = 0; i < clip.size() && ! subject.empty(); ++i)
        {
            const auto a = clip[i], b = clip[(i + 1) % clip.size()];
            // Cross product of the edge and the point. Zero means the point is on the edge line,
            // and such points count as inside.
            auto inside = [&] (const GpcVertex& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0; };
            Ring out;
            for (size_t j = 0; j < subject.size(); ++j)
            {
                const auto p = subject[j], q = subject[(j + 1) % subject.size()];
                const bool pin = inside (p), qin = inside (q);
                if (pin)
                    out.push_back (p);
                // Exactly one end is inside, so one of d1 and d2 is at least 0 and the other is
                // below 0. That makes d1 - d2 nonzero. For example, d1 = 2 and d2 = -1 give t =
                // 2/3 along p to q.
                if (pin != qin)
                {
                    const double d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                    const double d2 = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
                    const double t = d1 / (d1 - d2);
                    out.push_back ({ p.x + t * (q.x - p.x), p.y + t * (q.y - p.y) });
                }
            }
            subject = out;
        }
        return subject;
    }

    // Centre in [0, 100), side lengths in [5, 60) and angle in [0, pi). The corners are rotated
    // about the centre. They start counter-clockwise, and a rotation keeps that order.
    Ring rotatedRect (std::mt19937& rng)
    {
        std::uniform_real_distribution<double> pos (0, 100), size (5, 60), angle (0, 3.14159);
        const double cx = pos (rng), cy = pos (rng), w = size (rng), h = size (rng), a = angle (rng);
        const double c = std::cos (a), s = std::sin (a);
        Ring r;
        for (auto [dx, dy] : { std::pair { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } })
            r.push_back ({ cx + dx * w / 2 * c - dy * h / 2 * s, cy + dx * w / 2 * s + dy * h / 2 * c });
        return r;
    }
}

TEST (PolygonClipper, OffsetSquaresIntersect)
{
    // Coordinates are all halves, so the clipper's output can be compared with exact equality
    // below.
    Polygon a { square (0, 0, 1) }, b { square (0.5, 0.5, 1) }, r;
    ASSERT_TRUE (gpcPolygonClip (GpcOperation::intersection, &a.p, &b.p, &r.p));
    ASSERT_EQ (r.p.numContours, 1);
    EXPECT_EQ (r.p.hole[0], 0);
    ASSERT_EQ (r.p.contours[0].numVertices, 4);

    // Pins both the output's starting vertex and its winding, not only its shape.
    const double expected[4][2] = { { 1, 0.5 }, { 0.5, 0.5 }, { 0.5, 1 }, { 1, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ (r.p.contours[0].vertices[i].x, expected[i][0]);
        EXPECT_DOUBLE_EQ (r.p.contours[0].vertices[i].y, expected[i][1]);
    }

    // The inputs keep their counts after the call.
    EXPECT_EQ (a.p.contours[0].numVertices, 4);
    EXPECT_EQ (b.p.contours[0].numVertices, 4);
}

TEST (PolygonClipper, RingUnionListsTheHoleFirst)
{
    // Both squares are added as non-hole contours. The result still flags the inner one as a hole,
    // so nesting decides holes here.
    Polygon ring { square (0, 0, 10), square (3, 3, 4) }, empty, r;
    ASSERT_TRUE (gpcPolygonClip (GpcOperation::unionOf, &ring.p, &empty.p, &r.p));
    ASSERT_EQ (r.p.numContours, 2);
    EXPECT_EQ (r.p.hole[0], 1);
    EXPECT_EQ (r.p.hole[1], 0);
    // The first contour is the 4 by 4 hole, area 16. The total of 84 is 100 minus that hole.
    EXPECT_DOUBLE_EQ (std::fabs (ringArea (r.p.contours[0].vertices, r.p.contours[0].numVertices)), 16.0);
    EXPECT_DOUBLE_EQ (resultArea (r.p), 84.0);
}

TEST (PolygonClipper, EmptyAndDegenerateCases)
{
    Polygon a { square (0, 0, 1) }, edgeNeighbour { square (1, 0, 1) }, empty, r;

    // Squares that only share an edge overlap in zero area, and that result has no contour array
    // at all.
    ASSERT_TRUE (gpcPolygonClip (GpcOperation::intersection, &a.p, &edgeNeighbour.p, &r.p));
    EXPECT_EQ (r.p.numContours, 0);
    EXPECT_EQ (r.p.contours, nullptr);

    // An empty subject yields nothing under both operations whatever the clip is.
    for (int op : { GpcOperation::difference, GpcOperation::intersection })
    {
        ASSERT_TRUE (gpcPolygonClip (op, &empty.p, &a.p, &r.p));
        EXPECT_EQ (r.p.numContours, 0);
        EXPECT_EQ (r.p.hole, nullptr);
    }

    // Far-away clip under difference: the subject comes back normalised.
    Polygon far { square (50, 50, 1) };
    ASSERT_TRUE (gpcPolygonClip (GpcOperation::difference, &a.p, &far.p, &r.p));
    ASSERT_EQ (r.p.numContours, 1);
    EXPECT_DOUBLE_EQ (resultArea (r.p), 1.0);
    gpcFreePolygon (&r.p);

    // A zero-vertex contour is stored as such and contributes nothing.
    Polygon withEmpty { square (0, 0, 2) };
    // Appends a ring with no vertices after the 2 by 2 square.
    withEmpty.add ({});
    EXPECT_EQ (withEmpty.p.contours[1].numVertices, 0);
    EXPECT_EQ (withEmpty.p.contours[1].vertices, nullptr);
    ASSERT_TRUE (gpcPolygonClip (GpcOperation::unionOf, &withEmpty.p, &empty.p, &r.p));
    EXPECT_DOUBLE_EQ (resultArea (r.p), 4.0);
    gpcFreePolygon (&r.p);

    // Unknown operation codes and non-finite input: empty result, reported.
    EXPECT_FALSE (gpcPolygonClip (7, &a.p, &edgeNeighbour.p, &r.p));
    EXPECT_EQ (r.p.numContours, 0);
    // A NaN coordinate in one vertex makes the whole call fail.
    Polygon bad { { { 0, 0 }, { NAN, 1 }, { 1, 1 } } };
    EXPECT_FALSE (gpcPolygonClip (GpcOperation::unionOf, &bad.p, &a.p, &r.p));
    EXPECT_EQ (r.p.numContours, 0);
}

TEST (PolygonClipper, ClipInPlaceReplacesTheSubject)
{
    Polygon a { square (0, 0, 2) }, b { square (1, 1, 2) };
    // The result pointer is the subject itself, so the clipper must read its inputs before
    // overwriting the output.
    ASSERT_TRUE (gpcPolygonClip (GpcOperation::intersection, &a.p, &b.p, &a.p));
    ASSERT_EQ (a.p.numContours, 1);
    EXPECT_DOUBLE_EQ (resultArea (a.p), 1.0);
}

TEST (PolygonClipper, AreasAgreeWithAnIndependentClipper)
{
    // Fixed seed, so all 300 trials are the same on every run.
    std::mt19937 rng (1234);
    for (int trial = 0; trial < 300; ++trial)
    {
        const auto ra = rotatedRect (rng), rb = rotatedRect (rng);
        const double areaA = std::fabs (ringArea (ra.data(), 4)), areaB = std::fabs (ringArea (rb.data(), 4));
        const auto common = clipConvex (ra, rb);
        // Fewer than three points from the reference clipper means no overlap.
        const double inter = common.size() >= 3 ? std::fabs (ringArea (common.data(), (int) common.size())) : 0.0;

        // Indexed by operation code: difference A - I, intersection I, exclusive-or A + B - 2I,
        // and union A + B - I. For example, A = 10, B = 6 and I = 4 give 6, 4, 8 and 12.
        const double expected[4] = { areaA - inter, inter, areaA + areaB - 2 * inter, areaA + areaB - inter };
        for (int op = 0; op < 4; ++op)
        {
            Polygon a { ra }, b { rb }, r;
            ASSERT_TRUE (gpcPolygonClip (op, &a.p, &b.p, &r.p));
            // Tolerance scales with the input areas, since rectangles range from 25 to 3600 square
            // units.
            EXPECT_NEAR (resultArea (r.p), expected[op], 1e-6 * (areaA + areaB)) << "trial " << trial << " op " << op;
        }
    }
}

namespace
{
    /** The area where the operation's result holds, by the even-odd rule over the
        input rings, measured on many scanlines with each line's inside lengths exact. */
    double rasterisedArea (const std::vector<Ring>& subject, const std::vector<Ring>& clip, int op, int linesPerSlab = 400)
    {
        // Slabs between the vertices' heights, so no band straddles a jump in width.
        std::vector<double> ys;
        // Heights come from both operands so that slab boundaries cover every vertex of either.
        for (auto* rings : { &subject, &clip })
            for (auto& r : *rings)
                for (auto& v : r)
                    ys.push_back (v.y);

        std::sort (ys.begin(), ys.end());
        // Repeated heights would make zero-height slabs, and so are removed. With fewer than two
        // distinct heights the area is 0.
        ys.erase (std::unique (ys.begin(), ys.end()), ys.end());

        // Adds the x of each edge crossing scanline y, tagged 0 for subject and 1 for clip. The
        // half-open test counts a vertex once and never counts a horizontal edge. It also
        // guarantees the two y values differ, so the division is defined.
        const auto crossings = [] (const std::vector<Ring>& rings, double y, std::vector<std::pair<double, int>>& out, int which)
        {
            for (auto& r : rings)
                for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
                    if ((r[i].y > y) != (r[j].y > y))
                        out.push_back ({ r[i].x + (y - r[i].y) * (r[j].x - r[i].x) / (r[j].y - r[i].y), which });
        };

        double area = 0;

        for (size_t slab = 0; slab + 1 < ys.size(); ++slab)
        {
            // Each slab gets the same number of scanlines however thin it is.
            const double step = (ys[slab + 1] - ys[slab]) / linesPerSlab;

            for (int k = 0; k < linesPerSlab; ++k)
            {
                // Sampling at sub-band midpoints keeps y strictly between vertex heights.
                const double y = ys[slab] + (k + 0.5) * step;
                std::vector<std::pair<double, int>> xs;
                crossings (subject, y, xs, 0);
                crossings (clip, y, xs, 1);
                // Sorts by x so that consecutive crossings bound the spans of one scanline.
                std::sort (xs.begin(), xs.end());

                bool in[2] = { false, false };
                // Each crossing flips the even-odd parity of its own operand. The span up to the
                // next crossing then counts if the operation's rule holds for the two parities.
                for (size_t i = 0; i + 1 < xs.size(); ++i)
                {
                    in[xs[i].second] = ! in[xs[i].second];
                    const bool s = in[0], c = in[1];
                    // Any code that is not difference, intersection or exclusive-or is treated as
                    // union here.
                    const bool kept = op == GpcOperation::difference ? (s && ! c)
                                    : op == GpcOperation::intersection ? (s && c)
                                    : op == GpcOperation::exclusiveOr ? (s != c) : (s || c);
                    if (kept)
                        area += (xs[i + 1].first - xs[i].first) * step;
                }
            }
        }

        return area;
    }

    // Copies every contour and ignores the hole flags. Rasterising these rings by even-odd
    // therefore tests the geometry independently of the flags.
    std::vector<Ring> ringsOf (const GpcPolygon& p)
    {
        std::vector<Ring> rings;
        for (int c = 0; c < p.numContours; ++c)
            rings.emplace_back (p.contours[c].vertices, p.contours[c].vertices + p.contours[c].numVertices);
        return rings;
    }
}

TEST (PolygonClipper, SelfCrossingAndTouchingInputsGiveTheEvenOddResult)
{
    const struct { const char* name; Ring subject, clip; } cases[] = {
        // A triangle whose edge runs through the other's own crossing point.
        { "through a self-crossing", { { 0, 12 }, { 20, 0 }, { 20, 4 } }, { { 8, 12 }, { 0, 4 }, { 20, 12 }, { 0, 8 } } },
        { "bow-tie and square",      { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } }, square (2, 2, 6) },
        { "bow-tie against itself",  { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } }, { { 0, 0 }, { 10, 0 }, { 0, 10 }, { 10, 10 } } },
        { "vertex on an edge",       { { 0, 0 }, { 10, 0 }, { 5, 8 } }, { { 5, 0 }, { 12, 4 }, { 12, -4 } } },
        { "shared edge part",        square (0, 0, 10), square (10, 3, 5) },
        { "corners touching",        square (0, 0, 4), square (4, 4, 4) },
        { "same square",             square (1, 1, 5), square (1, 1, 5) },
        { "star (pentagram)",        { { 0, 10 }, { 6, -8 }, { -9.5, 3 }, { 9.5, 3 }, { -6, -8 } }, square (-3, -3, 6) },
        { "figure eight by a line",  { { 0, 0 }, { 4, 4 }, { 8, 0 }, { 8, 4 }, { 4, 0 }, { 0, 4 } }, { { 2, -1 }, { 6, -1 }, { 6, 2 }, { 2, 2 } } },
    };

    for (auto& c : cases)
    {
        for (int op = 0; op < 4; ++op)
        {
            SCOPED_TRACE (std::string (c.name) + " op " + std::to_string (op));
            Polygon a { c.subject }, b { c.clip }, r;
            ASSERT_TRUE (gpcPolygonClip (op, &a.p, &b.p, &r.p));

            // Single-ring operands, rasterised straight from the inputs without the clipper.
            const double expected = rasterisedArea ({ c.subject }, { c.clip }, op);
            // Tolerance is mostly relative, with a floor of 0.001 for results of near-zero area.
            const double scale = 1e-4 * std::max (1.0, expected) + 1e-3;

            // The contours fill the expected area by the even-odd rule, and the hole flags
            // agree: externals add, holes take away.
            EXPECT_NEAR (rasterisedArea (ringsOf (r.p), {}, GpcOperation::difference), expected, scale);
            EXPECT_NEAR (resultArea (r.p), expected, scale);
        }
    }
}
