/*
 * Point-list operations for recorded paths and masks: in-place smoothing, thinning and pruning,
 * copies that subdivide or resample, a scan-line polygon fill, polyline drawing, a convex overlap
 * test and a 3-vector normaliser. resamplePoints thins the caller's list in place before stepping
 * along it, while the drawing functions thin a private copy and leave their input alone.
 * scanFillPolygon closes the caller's list in place, builds an edge per non-horizontal side, sorts
 * the edges by top row and walks the rows with an active-edge list, filling between pairs of
 * sorted edge columns.
 */
#include "SxPointList.h"
#include "core/images/SxImage.h"
#include "core/images/SxDrawingSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
    // x and y from the computation, the other fields from the point before.
    SxPoint withFieldsOf (const SxPoint& fieldsFrom, float x, float y)
    {
        // The copy takes every field of fieldsFrom, including aux1, aux2 and aux3, so only x and y
        // come from the computation.
        auto p = fieldsFrom;
        p.x = x;
        p.y = y;
        return p;
    }

    // The per-segment counters of the resampling operations are 16 bits wide.
    constexpr int maxPointsPerSegment = 32767;

    // An edge of the polygon fill, from its upper end (smaller y) down.
    struct FillEdge
    {
        // x is the edge's column on its top row. Horizontal sides never become edges and each edge
        // is stored top-down, so dy is always positive and columnAt never divides by zero.
        int64_t x, top, bottom, dx, dy;

        // The edge's column on row y. Stepping the edge a row at a time adds dx / dy
        // (truncated) and corrects by one whenever the doubled error leaves -dy..dy;
        // that walk always lands on the column below, so any row is reached directly.
        int64_t columnAt (int64_t y) const noexcept
        {
            // n counts rows below the top row, and den is doubled so that the half-step offset of
            // dy stays in integers.
            const int64_t n = y - top, den = 2 * dy;

            if (dx > 0)
            {
                // Example with x = 0, dx = 3, dy = 2 and n = 1: num = 6 - 2 = 4 and den = 4, so
                // the ceiling is 1 and the column is 1. A negative num truncates towards zero,
                // which is already its ceiling.
                const int64_t num = 2 * dx * n - dy;   // ceiling of num / den
                return x + (num >= 0 ? (num + den - 1) / den : -((-num) / den));
            }

            if (dx < 0)
            {
                const int64_t num = 2 * dx * n + dy;   // floor of num / den
                // The mirror case with dx = -3, dy = 2 and n = 1 gives num = -4 and floor(-4 / 4)
                // = -1. The extra den - 1 turns the truncation of a negative quotient into a
                // floor.
                return x + (num >= 0 ? num / den : -((-num + den - 1) / den));
            }

            // A vertical edge keeps its top column on every row.
            return x;
        }
    };

    // Thinning a copy with distance 1 drops points closer than a pixel to the last kept one, so no
    // zero-length lines are drawn and the caller's list stays unchanged. Starting the loop at
    // index 2 is what leaves the first segment undrawn.
    template <typename DrawLine>
    void drawThinnedPolyline (const SxPointList& list, DrawLine&& drawLine)
    {
        auto copy = list;
        thinPoints (copy, 1.0f);

        for (size_t i = 2; i < copy.size(); ++i)
            drawLine (copy[i - 1], copy[i]);
    }
}

//==============================================================================
void translatePoints (SxPointList& list, const SxPoint& offset)
{
    // Only x and y move; the other fields are left as they are.
    for (auto& p : list)
    {
        p.x += offset.x;
        p.y += offset.y;
    }
}

void assignPoints (SxPointList& list, const SxPointList& other)
{
    // Without this guard, clear() would empty other too, because it is the same list, and nothing
    // would be copied back.
    if (&list == &other)
        return;

    list.clear();
    list.insert (list.end(), other.begin(), other.end());
}

void smoothCurveThroughPoints (SxPointList& list)
{
    if (list.empty())
        return;

    const size_t n = list.size();
    // Point 0 is kept as the result's first point, and its other fields are the ones every sample
    // carries.
    SxPointList result { list[0] };

    for (size_t j = 1; j + 1 < n; ++j)
    {
        const auto& p0 = list[j - 1];
        const auto& p1 = list[j];
        const auto& p2 = list[j + 1];
        // On the last segment j + 2 equals n, so the fourth control point wraps to point 0. With
        // three points, j = 1 is the only segment and it uses points 0, 1, 2 and 0 again.
        const auto& p3 = j + 2 < n ? list[j + 2] : list[0];

        // t runs from 0 in float steps of 0.05 while it stays below 1, so the segment's end point
        // p2 is reached only as the next segment's t = 0 sample.
        for (float t = 0.0f; t < 1.0f; t += 0.05f)
        {
            // The sample starts as a copy of point 0 because interpolatePoint writes only x and y.
            auto sample = list[0];
            interpolatePoint (sample, p0, p1, p2, p3, t);
            result.push_back (sample);
        }
    }

    list.swap (result);
}

void smoothPoints (SxPointList& list, float amount)
{
    for (size_t i = 1; i + 1 < list.size(); ++i)
    {
        // list[i - 1] has already been moved on this pass. Example with amount 0.5, neighbours
        // (0,0) and (4,0) and point (2,2): the midpoint is (2,0), so the point becomes (2,1).
        const auto mid = midPointBetween (list[i - 1], list[i + 1]);
        list[i] = withFieldsOf (list[i - 1],
                                mid.x * amount + list[i].x * (1.0f - amount),
                                mid.y * amount + list[i].y * (1.0f - amount));
    }
}

void thinPoints (SxPointList& list, float minDistance)
{
    if (list.empty())
        return;

    SxPointList result { list[0] };

    // Distance is measured against the last kept point, not the previous input point. With
    // minDistance 1 and x values 0, 0.5, 1.2 and 1.3, the kept points are 0 and 1.2, and 1.3 is
    // kept only because it is the last.
    for (size_t i = 1; i < list.size(); ++i)
        if (distanceBetween (list[i], result.back()) >= minDistance || i == list.size() - 1)
            result.push_back (list[i]);

    list.swap (result);
}

SxPointList subdividePoints (const SxPointList& list, int count)
{
    // The clamp keeps count within the per-segment limit before it sizes the reserve below.
    count = std::min (count, maxPointsPerSegment);

    if ((float) count <= 1.0f)
        return list;

    SxPointList result;
    // Each of the n - 1 segments emits exactly count points. An empty list reserves nothing and
    // returns empty.
    result.reserve ((list.empty() ? 0 : list.size() - 1) * (size_t) count);
    const float inverse = 1.0f / (float) count;

    for (size_t i = 1; i < list.size(); ++i)
    {
        const auto& a = list[i - 1];
        const auto& b = list[i];

        // Using k + 1 puts the last point of each segment on b and never emits a. With count 2 and
        // segment (0,0)-(4,0), it emits (2,0) and (4,0).
        for (int k = 0; k < count; ++k)
            result.emplace_back (a.x + (b.x - a.x) * inverse * (float) (k + 1),
                                 a.y + (b.y - a.y) * inverse * (float) (k + 1));
    }

    return result;
}

SxPointList resamplePoints (SxPointList& list, float spacing)
{
    // The caller's list is changed here and stays thinned after the call.
    thinPoints (list, spacing);

    // A spacing of 0 would step by nothing and repeat the start point 32767 times for
    // every segment; the thinned list is returned as it is instead.
    if (list.empty() || spacing == 0.0f)
        return list;

    SxPointList result { list[0] };
    SxPoint start = list[0];

    for (size_t i = 1; i < list.size(); ++i)
    {
        const auto& target = list[i];
        // f is how many spacings fit into the distance. It is at least 1, so a negative spacing
        // yields f = 1 and no steps.
        const float f = std::max (distanceBetween (start, target) / spacing, 1.0f);
        const float stepX = (target.x - start.x) / f;
        const float stepY = (target.y - start.y) / f;
        const SxPoint from = start;

        // Example with start (0,0), target (10,0) and spacing 3: f = 3.33 and the steps are 3, so
        // k = 0, 1, 2 emit 3, 6 and 9 and stop before the kept point itself.
        for (int k = 0; (float) k < f - 1.0f && k < maxPointsPerSegment; ++k)
        {
            result.emplace_back (from.x + stepX * (float) (k + 1), from.y + stepY * (float) (k + 1));
            // The next segment is measured from the last emitted point, (9,0) in the example
            // above, not from the kept point (10,0), which is never emitted.
            start = result.back();
        }
    }

    // The last point is added unconditionally, so the result always ends on the list's final
    // point.
    result.push_back (list.back());
    return result;
}

void prunePoints (SxPointList& list)
{
    for (size_t i = 1; i + 1 < list.size(); ++i)
    {
        const float ax = list[i].x - list[i - 1].x, ay = list[i].y - list[i - 1].y;
        const float bx = list[i + 1].x - list[i].x, by = list[i + 1].y - list[i].y;
        // The dot product of the incoming and outgoing steps is below 0.1 at a turn of about 90
        // degrees or more. It is also below 0.1 on very short steps, e.g. two straight steps of
        // (0.2, 0) give 0.04.
        const float dot = ax * bx + ay * by;

        if ((double) dot < 0.1)
        {
            // After the erase, i is not decremented, so the loop's ++i moves past the point that
            // has just shifted into position i.
            list.erase (list.begin() + (std::ptrdiff_t) i);

            const auto n = (std::ptrdiff_t) list.size();
            // The window runs from i - 3 to i + 3, clipped to 1 .. n - 2 so that j - 1 and j + 1
            // are always valid indices. Each point is set to the midpoint of neighbours that may
            // already have moved.
            const auto last = std::min ((std::ptrdiff_t) i + 3, n - 2);

            for (auto j = std::max ((std::ptrdiff_t) i - 3, (std::ptrdiff_t) 1); j <= last; ++j)
            {
                const auto mid = midPointBetween (list[(size_t) j - 1], list[(size_t) j + 1]);
                list[(size_t) j] = withFieldsOf (list[(size_t) j - 1], mid.x, mid.y);
            }
        }
        else if (distanceBetween (list[i], list[i - 1]) < 4.0f)
        {
            list.erase (list.begin() + (std::ptrdiff_t) i);
        }
    }
}

void scanFillPolygon (SxPointList& list, SxImageAlphaByte& image, uint8_t value)
{
    if (list.empty())
        return;

    // The list is closed before the null-image check, so the caller's list is closed even when
    // nothing is drawn.
    if (list.back().x != list.front().x || list.back().y != list.front().y)
        list.push_back (list.front());

    if (image.isNull())
        return;

    // Coordinates are truncated; far-out ones are pinned so the edge arithmetic
    // below stays inside 64 bits.
    auto pin = [] (float v) { return std::clamp<int64_t> ((int64_t) sximage::truncToInt (v), -(1 << 24), 1 << 24); };

    const size_t n = list.size();
    // Only each edge's start y is examined; because the list is closed, every vertex starts some
    // edge.
    int64_t minY = 5000000, maxY = 0;
    std::vector<FillEdge> edges;
    edges.reserve (n);

    for (size_t i = 0; i < n; ++i)
    {
        const auto& a = list[i];
        // Because the list is closed, the last pair wraps from the duplicate end point back to
        // point 0. That side has zero length and is skipped as horizontal.
        const auto& b = list[(i + 1) % n];
        const int64_t ax = pin (a.x), ay = pin (a.y), bx = pin (b.x), by = pin (b.y);

        minY = std::min (minY, ay);
        maxY = std::max (maxY, ay);

        // A horizontal side adds no crossing on any row; its row is filled between the sloped
        // sides that meet it.
        if (ay == by)
            continue;

        // Each edge is stored from its smaller y, so top < bottom and dy > 0.
        if (ay < by)
            edges.push_back ({ ax, ay, by, bx - ax, by - ay });
        else
            edges.push_back ({ bx, by, ay, ax - bx, ay - by });
    }

    // Edges enter the active list on their top row and leave on their bottom row,
    // so an edge covers rows top .. bottom - 1.
    std::stable_sort (edges.begin(), edges.end(), [] (const FillEdge& a, const FillEdge& b) { return a.top < b.top; });

    // Rows are clipped to the image; edges that start above row 0 are still found through
    // columnAt.
    const int64_t firstRow = std::max<int64_t> (minY, 0);
    const int64_t lastRow = std::min<int64_t> (maxY, image.height - 1);
    std::vector<const FillEdge*> active;
    std::vector<int64_t> columns;
    size_t next = 0;

    for (int64_t y = firstRow; y <= lastRow; ++y)
    {
        // An edge covers rows top to bottom - 1, so a vertex shared by two edges is counted once
        // and a peak or valley vertex is counted zero or two times.
        active.erase (std::remove_if (active.begin(), active.end(), [y] (const FillEdge* e) { return e->bottom <= y; }),
                      active.end());

        // The edges are sorted by top, so next only moves forward. An edge that ended before
        // firstRow is passed over here and never activated.
        for (; next < edges.size() && edges[next].top <= y; ++next)
            if (edges[next].bottom > y)
                active.push_back (&edges[next]);

        // The spans lie between neighbouring columns in x order; which of two edges
        // with the same column comes first does not change them.
        columns.clear();

        for (auto* e : active)
            columns.push_back (e->columnAt (y));

        std::sort (columns.begin(), columns.end());
        auto* line = image.getLinePointer ((int) y);

        // Columns pair up left to right as inside spans; an odd leftover column is ignored.
        for (size_t k = 0; k + 1 < columns.size(); k += 2)
        {
            // Fill is exclusive of both edges: columns 2 and 6 fill 3 to 5, while columns 2 and 3
            // fill nothing.
            const int64_t from = std::max<int64_t> (columns[k] + 1, 0);
            const int64_t to = std::min<int64_t> (columns[k + 1] - 1, image.width - 1);

            if (from <= to)
                std::fill (line + from, line + to + 1, value);
        }
    }
}

void drawPointList (const SxPointList& list, SxImageRgbaBytes& image)
{
    drawThinnedPolyline (list, [&image] (const SxPoint& a, const SxPoint& b) { image.drawLine (a, b, 0xffffffffu); });
}

void drawPointListAlpha (const SxPointList& list, SxImageAlphaByte& image)
{
    drawThinnedPolyline (list, [&image] (const SxPoint& a, const SxPoint& b) { image.drawLine (a, b, 255); });
}

bool convexPolygonsOverlap (const SxPointList& a, const SxPointList& b)
{
    // lo and hi start at ±655350 and each projected vertex narrows them; the normal is left
    // unnormalised because only comparisons are made.
    auto project = [] (const SxPointList& poly, double nx, double ny, double& lo, double& hi)
    {
        lo = 655350.0;
        hi = -655350.0;

        for (const auto& p : poly)
        {
            const double v = nx * (double) p.x + ny * (double) p.y;
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
    };

    auto anEdgeSeparates = [&] (const SxPointList& poly)
    {
        for (size_t j = 0; j < poly.size(); ++j)
        {
            const auto& p0 = poly[j];
            const auto& p1 = poly[(j + 1) % poly.size()];
            // (-dy, dx) is perpendicular to the edge p0 to p1. Every edge of both polygons is
            // tried as an axis.
            const double nx = -(p1.y - p0.y), ny = p1.x - p0.x;
            double minA, maxA, minB, maxB;
            project (a, nx, ny, minA, maxA);
            project (b, nx, ny, minB, maxB);

            // Strict comparisons let projections that share only an endpoint count as overlapping.
            if (minB > maxA || minA > maxB)
                return true;
        }

        return false;
    };

    return ! (anEdgeSeparates (a) || anEdgeSeparates (b));
}

float normaliseVector3 (float* v)
{
    // A vector of NaN or infinite components gives a non-zero length and is scaled anyway.
    const float length = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);

    if (length == 0.0f)
        return 0.0f;

    const float inverse = 1.0f / length;
    v[0] *= inverse;
    v[1] *= inverse;
    v[2] *= inverse;
    return length;
}
