/*
 * Tests the point-list geometry routines: thinning, subdividing, resampling, smoothing, pruning,
 * scan filling, polyline drawing, convex overlap and vector normalising. Helpers compare lists
 * point by point and tag points through their aux fields, so a test can tell which source point's
 * fields a result carries. A step-by-step edge-table fill and a simple-polygon check serve as the
 * reference against which scanFillPolygon is compared on random star-shaped polygons.
 */
#include <gtest/gtest.h>

#include "core/geometry/SxPointList.h"
#include "core/images/SxImage.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
    void expectPoints (const SxPointList& list, std::initializer_list<std::pair<float, float>> expected)
    {
        // The size is asserted first so that indexing stays in range; a failing ASSERT here leaves
        // only this helper, not the calling test.
        ASSERT_EQ (list.size(), expected.size());
        size_t i = 0;

        for (auto [x, y] : expected)
        {
            EXPECT_FLOAT_EQ (list[i].x, x) << "point " << i;
            EXPECT_FLOAT_EQ (list[i].y, y) << "point " << i;
            ++i;
        }
    }

    SxPoint withAux (float x, float y, int64_t tag)
    {
        SxPoint p (x, y);
        // The same tag goes into aux1 as a float and into aux3 as an integer; the tests check aux3
        // to see whose fields a moved or new point inherited.
        p.aux1 = (float) tag;
        p.aux3 = tag;
        return p;
    }

    // The edge-table fill written step by step: row buckets, active edges stepped
    // with their error term and kept in insertion order.
    void referenceScanFill (SxPointList list, SxImageAlphaByte& image, uint8_t value)
    {
        // Closes the ring by repeating the first point; the list was taken by value, so the
        // caller's list stays unclosed.
        if (list.back().x != list.front().x || list.back().y != list.front().y)
            list.push_back (list.front());

        // x is the edge's current column, yMax the row on which it retires, dx and dy its integer
        // run and rise (dy always positive), and error the doubled remainder of the stepping.
        struct Edge { int x, yMax, dx, dy, error; };
        const int n = (int) list.size();
        int minY = 5000000, maxY = 0;

        for (auto& p : list)
        {
            minY = std::min (minY, (int) p.y);
            // maxY starts at 0, so the rows scanned always reach at least row 0.
            maxY = std::max (maxY, (int) p.y);
        }

        // One bucket per row from minY to maxY; each edge is filed under its lower end.
        std::vector<std::vector<Edge>> buckets ((size_t) (maxY - minY + 1));

        for (int i = 0; i < n; ++i)
        {
            int x0 = (int) list[(size_t) i].x, y0 = (int) list[(size_t) i].y;
            int x1 = (int) list[(size_t) ((i + 1) % n)].x, y1 = (int) list[(size_t) ((i + 1) % n)].y;

            // Horizontal edges add no crossings and are skipped.
            if (y0 == y1)
                continue;

            if (y0 > y1)
            {
                std::swap (x0, x1);
                std::swap (y0, y1);
            }

            buckets[(size_t) (y0 - minY)].push_back ({ x0, y1, x1 - x0, y1 - y0, 0 });
        }

        std::vector<Edge> active;

        for (int y = minY; y <= maxY; ++y)
        {
            // An edge retires on the row equal to its yMax, before stepping, so an edge from y 0
            // to 4 serves rows 0 to 3 only.
            active.erase (std::remove_if (active.begin(), active.end(), [y] (const Edge& e) { return e.yMax == y; }), active.end());

            for (auto& e : active)
            {
                if (e.dx == 0)
                    continue;

                // x advances by the truncated quotient, and error gathers twice the leftover; past
                // dy it adds one more column. For dx 3, dy 2: row 1 gives x 1, error 2; row 2
                // gives x 2, error 4, which exceeds 2, so x 3, error 0.
                const int q = e.dx / e.dy;
                e.x += q;
                e.error += 2 * e.dx - 2 * e.dy * q;

                if (e.error > e.dy || e.error < -e.dy)
                {
                    if (e.dx > 0) { e.x += 1; e.error -= 2 * e.dy; }
                    else          { e.x -= 1; e.error += 2 * e.dy; }
                }
            }

            for (auto e : buckets[(size_t) (y - minY)])
            {
                // New edges come after the stepping, so they start at their own x0; a tie in x is
                // ordered by slope, compared by cross-multiplying in 64 bits.
                auto at = std::find_if (active.begin(), active.end(), [&e] (const Edge& a)
                {
                    return a.x > e.x || (a.x == e.x && (int64_t) a.dx * e.dy >= (int64_t) e.dx * a.dy);
                });
                active.insert (at, e);
            }

            // Spans run strictly between paired edges, so the edge columns themselves stay unset;
            // pixels outside the image are skipped.
            for (size_t k = 0; k + 1 < active.size(); k += 2)
                for (int x = active[k].x + 1; x <= active[k + 1].x - 1; ++x)
                    if (x >= 0 && y >= 0 && x < image.width && y < image.height)
                        image.getLinePointer (y)[x] = value;
        }
    }

    // True when no two edges of the closed polygon cross or touch, apart from
    // neighbours sharing their vertex.
    bool isSimple (const SxPointList& p)
    {
        const int n = (int) p.size();
        auto cross = [] (const SxPoint& o, const SxPoint& a, const SxPoint& b)
        {
            return (double) (a.x - o.x) * (b.y - o.y) - (double) (a.y - o.y) * (b.x - o.x);
        };

        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
            {
                // Neighbouring edges, including the last with the first, share a vertex and are
                // not compared.
                if (j == i + 1 || (i == 0 && j == n - 1))
                    continue;

                const auto &a = p[(size_t) i], &b = p[(size_t) ((i + 1) % n)];
                const auto &c = p[(size_t) j], &d = p[(size_t) ((j + 1) % n)];
                const double d1 = cross (a, b, c), d2 = cross (a, b, d), d3 = cross (c, d, a), d4 = cross (c, d, b);

                // A zero product, as for collinear or touching segments, also counts, so such
                // polygons are rejected as well.
                if (d1 * d2 <= 0 && d3 * d4 <= 0)
                    return false;
            }

        // Neighbouring edges folding back onto each other also make it degenerate.
        for (int i = 0; i < n; ++i)
            if (cross (p[(size_t) i], p[(size_t) ((i + 1) % n)], p[(size_t) ((i + 2) % n)]) == 0)
                return false;

        return true;
    }

    int countSet (const SxImageAlphaByte& m)
    {
        int c = 0;
        // Reads data as width times height contiguous bytes.
        for (int i = 0; i < m.width * m.height; ++i)
            c += m.data[i] != 0;
        return c;
    }
}

TEST (PointList, ThinSubdivideAndResample)
{
    SxPointList thin { { 0, 0 }, { 0.5f, 0 }, { 2, 0 }, { 2.2f, 0 } };
    // (0.5, 0) is within 1 of the kept (0, 0) and goes; the end point (2.2, 0) stays although only
    // 0.2 from (2, 0).
    thinPoints (thin, 1.0f);
    expectPoints (thin, { { 0, 0 }, { 2, 0 }, { 2.2f, 0 } });

    expectPoints (subdividePoints ({ { 0, 0 }, { 10, 0 } }, 2), { { 5, 0 }, { 10, 0 } });
    // Three steps per segment, the start point left out: (1,1), (2,2), (3,3) up the diagonal, then
    // (3,5), (3,7), (3,9).
    expectPoints (subdividePoints ({ { 0, 0 }, { 3, 3 }, { 3, 9 } }, 3), { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 3, 5 }, { 3, 7 }, { 3, 9 } });
    expectPoints (subdividePoints ({ { 0, 0 }, { 10, 0 } }, 1), { { 0, 0 }, { 10, 0 } });
    // However many steps are asked for, the result stops at 32767 points.
    EXPECT_EQ (subdividePoints ({ { 0, 0 }, { 1, 0 } }, 1000000).size(), 32767u);

    SxPointList line { { 0, 0 }, { 9, 0 } };
    expectPoints (resamplePoints (line, 3.0f), { { 0, 0 }, { 3, 0 }, { 6, 0 }, { 9, 0 } });

    // The list is thinned in place; steps continue from the last emitted point and a
    // step landing exactly on a kept point is not emitted.
    SxPointList path { { 0, 0 }, { 1, 0 }, { 4, 0 }, { 4, 4 } };
    // After (2, 0) the next step would land exactly on (4, 0) and is dropped; (2.894, 1.789) is
    // then straight-line distance 2 from (2, 0), since 0.8 + 3.2 is 4.
    expectPoints (resamplePoints (path, 2.0f), { { 0, 0 }, { 2, 0 }, { 2.8944273f, 1.7888544f }, { 3.7888544f, 3.5777087f }, { 4, 4 } });
    expectPoints (path, { { 0, 0 }, { 4, 0 }, { 4, 4 } });

    // A negative spacing keeps every point when thinning, and each segment's step
    // count max (d / spacing, 1) is then 1, so nothing lies between the two ends.
    SxPointList backwards { { 0, 0 }, { 1, 0 }, { 4, 0 }, { 4, 4 } };
    expectPoints (resamplePoints (backwards, -2.0f), { { 0, 0 }, { 4, 4 } });
    expectPoints (backwards, { { 0, 0 }, { 1, 0 }, { 4, 0 }, { 4, 4 } });

    // A spacing of 0 would repeat the start point without end: the thinned list
    // comes back as it is.
    SxPointList still { { 0, 0 }, { 1, 0 }, { 4, 0 } };
    expectPoints (resamplePoints (still, 0.0f), { { 0, 0 }, { 1, 0 }, { 4, 0 } });

    SxPointList empty;
    EXPECT_TRUE (resamplePoints (empty, 3.0f).empty());
    thinPoints (empty, 1.0f);
    EXPECT_TRUE (empty.empty());
}

TEST (PointList, SmoothingKeepsFieldsFromThePointBefore)
{
    SxPointList two { withAux (1, 2, 7), { 5, 5 } };
    smoothCurveThroughPoints (two);
    // With two points only the first comes back.
    expectPoints (two, { { 1, 2 } });

    SxPointList curve { withAux (0, 0, 3), { 10, 0 }, { 20, 10 }, { 30, 10 } };
    const auto original = curve;
    smoothCurveThroughPoints (curve);
    ASSERT_EQ (curve.size(), 41u);   // point 0, then twenty samples for each of two segments

    for (int j = 1; j <= 2; ++j)
    {
        const auto& first = curve[(size_t) (1 + (j - 1) * 20)];
        EXPECT_FLOAT_EQ (first.x, original[(size_t) j].x);   // t = 0 starts on point j
        EXPECT_FLOAT_EQ (first.y, original[(size_t) j].y);
    }

    // Every sample, even those on later segments, carries point 0's aux3 of 3.
    for (auto& p : curve)
        EXPECT_EQ (p.aux3, 3);

    SxPointList bend { withAux (0, 0, 1), withAux (10, 10, 2), { 20, 0 } };
    smoothPoints (bend, 0.5f);
    // At 0.5 the middle point moves halfway from (10, 10) to its neighbours' midpoint (10, 0),
    // giving (10, 5), and takes aux3 1 from the point before it.
    expectPoints (bend, { { 0, 0 }, { 10, 5 }, { 20, 0 } });
    EXPECT_EQ (bend[1].aux3, 1);

    // Each point sees its already moved predecessor.
    SxPointList chain { { 0, 0 }, { 6, 0 }, { 6, 0 }, { 6, 0 } };
    smoothPoints (chain, 1.0f);
    // (6, 0) moves to the midpoint 3, the next sees that 3 and gets 4.5, and the last point is
    // left alone.
    expectPoints (chain, { { 0, 0 }, { 3, 0 }, { 4.5f, 0 }, { 6, 0 } });
}

TEST (PointList, Pruning)
{
    // A reversal removes the point and re-smooths its neighbours.
    SxPointList reversal { { 0, 0 }, withAux (10, 0, 4), { 20, 0 }, { 10, 0.5f } };
    prunePoints (reversal);
    // The result's middle point (5, 0.25) is the midpoint of its neighbours (0, 0) and (10, 0.5).
    expectPoints (reversal, { { 0, 0 }, { 5, 0.25f }, { 10, 0.5f } });
    EXPECT_EQ (reversal[1].aux3, 0);   // fields of the point before it

    SxPointList crowded { { 0, 0 }, { 1, 0 }, { 10, 0 }, { 20, 0 } };
    prunePoints (crowded);
    // (1, 0) lies within the pruning distance of (0, 0) and is removed.
    expectPoints (crowded, { { 0, 0 }, { 10, 0 }, { 20, 0 } });

    SxPointList moved { { 1, 1 } };
    translatePoints (moved, { 2, -3 });
    SxPointList copy { { 9, 9 }, { 8, 8 } };
    // The two target points are replaced wholly by the translated (3, -2).
    assignPoints (copy, moved);
    expectPoints (copy, { { 3, -2 } });
}

TEST (PointList, ScanFillIsExclusiveOfEdges)
{
    SxPointList square { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } };
    SxImageAlphaByte mask (6, 6);
    scanFillPolygon (square, mask, 9);
    EXPECT_EQ (square.size(), 5u);   // closed in place

    // Columns 1 to 3 are filled, the edge columns 0 and 4 are not; rows 0 to 3 are filled, and row
    // 4 is not, as edges retire on their top row.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ (mask.getValue (x, y), (x >= 1 && x <= 3 && y <= 3) ? 9 : 0) << x << "," << y;

    SxPointList closed { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 0 } };
    scanFillPolygon (closed, mask, 1);
    // A list already closed is not extended.
    EXPECT_EQ (closed.size(), 4u);

    SxPointList none;
    scanFillPolygon (none, mask, 1);
    EXPECT_TRUE (none.empty());

    // Far-out coordinates are pinned, not allowed to allocate or overflow.
    SxPointList huge { { -1.0e12f, -1.0e12f }, { 1.0e12f, -1.0e12f }, { 1.0e12f, 1.0e12f }, { -1.0e12f, 1.0e12f } };
    SxImageAlphaByte all (5, 4);
    scanFillPolygon (huge, all, 255);
    // The far corners are pinned, so all 5 x 4 = 20 pixels are set.
    EXPECT_EQ (countSet (all), 20);
}

TEST (PointList, ScanFillMatchesTheStepwiseEdgeTable)
{
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    int tested = 0;

    for (int round = 0; round < 300; ++round)
    {
        // Star-shaped polygons around a centre that may lie partly outside the 40 x 30
        // mask; rounding can still make one cross itself, and those are left out.
        const float cx = -10.0f + 60.0f * unit (rng), cy = -10.0f + 50.0f * unit (rng);
        // Between 4 and 12 vertices.
        const int count = 4 + (int) (unit (rng) * 9.0f);
        SxPointList polygon;

        for (int i = 0; i < count; ++i)
        {
            // Each angle stays inside its own slot, so the vertices go round the centre in order.
            const float a = ((float) i + 0.8f * unit (rng)) / (float) count * 6.2831853f;
            const float r = 3.0f + 25.0f * unit (rng);
            // Coordinates are floored to whole numbers, as the reference truncates with int casts,
            // which agree with floor only on whole values.
            polygon.emplace_back (std::floor (cx + r * std::cos (a)), std::floor (cy + r * std::sin (a)));
        }

        if (! isSimple (polygon))
            continue;

        ++tested;
        SxImageAlphaByte actual (40, 30), expected (40, 30);
        // A copy, since scanFillPolygon closes its list in place.
        auto copy = polygon;
        scanFillPolygon (copy, actual, 200);
        referenceScanFill (polygon, expected, 200);

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (actual.getValue (x, y), expected.getValue (x, y)) << "round " << round << " at " << x << "," << y;
    }

    // Most rounds must give simple polygons, or the comparison would prove little.
    EXPECT_GT (tested, 200);
}

TEST (PointList, ScanFillOfACrossingPolygonIsEvenOdd)
{
    // A bow-tie: edges that cross are re-ordered by column, so each row fills between
    // alternate crossings and the two triangles come out.
    SxPointList bowTie { { 0, 0 }, { 8, 8 }, { 8, 0 }, { 0, 8 } };
    SxImageAlphaByte mask (10, 10);
    scanFillPolygon (bowTie, mask, 1);

    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const int d = std::min (y, 8 - y);
            // d is the distance to the nearer of the top and bottom rows; at y 3, d is 3, so
            // columns 1 to 2 and 6 to 7 are set.
            const bool inside = y < 8 && ((x >= 1 && x <= d - 1) || (x >= 9 - d && x <= 7));
            EXPECT_EQ (mask.getValue (x, y), inside ? 1 : 0) << x << "," << y;
        }
}

TEST (PointList, PolylinesSkipTheirFirstSegment)
{
    SxImageAlphaByte mask (8, 8);
    drawPointListAlpha ({ { 0, 0 }, { 5, 0 }, { 5.4f, 0.5f }, { 5, 5 } }, mask);   // (5.4, 0.5) is thinned away

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ (mask.getValue (x, y), (x == 5 && y <= 5) ? 255 : 0) << x << "," << y;

    SxImageRgbaBytes image (8, 8);
    drawPointList ({ { 0, 0 }, { 5, 0 }, { 5, 5 }, { 1, 5 } }, image);
    EXPECT_EQ (image.getPixel (5, 3).toWord(), 0xffffffffu);
    EXPECT_EQ (image.getPixel (2, 5).toWord(), 0xffffffffu);
    // (2, 0) lies on the skipped first segment and stays clear, while the later two segments are
    // drawn white.
    EXPECT_EQ (image.getPixel (2, 0).toWord(), 0u);
}

TEST (PointList, ConvexOverlapAndVectors)
{
    auto square = [] (float x, float y) { return SxPointList { { x, y }, { x + 1, y }, { x + 1, y + 1 }, { x, y + 1 } }; };
    auto triangle = [] (float x) { return SxPointList { { x, 0 }, { x + 2, 0 }, { x, 2 } }; };

    struct Case { SxPointList a, b; bool overlap; };
    const Case cases[] = {
        { square (0, 0), square (3, 0), false },      // two unit squares 2 apart
        { square (0, 0), square (1, 0), true },       // sharing an edge
        { square (0, 0), square (0.5f, 0.5f), true },
        { triangle (0), square (1.2f, 1.2f), false }, // only the diagonal separates them
        { triangle (0), square (0.8f, 0.8f), true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (convexPolygonsOverlap (c.a, c.b), c.overlap);
        // Overlap must not depend on argument order.
        EXPECT_EQ (convexPolygonsOverlap (c.b, c.a), c.overlap);
    }

    float v[3] = { 3, 0, 4 };
    // The length of (3, 0, 4) is 5, returned after each component is divided by it.
    EXPECT_FLOAT_EQ (normaliseVector3 (v), 5.0f);
    EXPECT_FLOAT_EQ (v[0], 0.6f);
    EXPECT_FLOAT_EQ (v[2], 0.8f);

    float zero[3] = { 0, 0, 0 };
    EXPECT_EQ (normaliseVector3 (zero), 0.0f);
    // A zero vector returns 0 and is left as zeros.
    EXPECT_EQ (zero[0], 0.0f);
}
