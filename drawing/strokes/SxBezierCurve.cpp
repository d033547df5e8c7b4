/*
 * Models a path as a list of points, each an anchor with an incoming and an outgoing handle,
 * joined pairwise into cubic segments that wrap to the first point when closed. Sampling walks
 * every segment in parameter steps of 1/s, and flattening and piece splitting build on it. Other
 * members edit the points in place (move, turn and scale, smooth, thin) or cut by chord length,
 * and the curve round-trips through a property set as an XML value.
 */
#include "SxBezierCurve.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"

#include <cmath>

namespace
{
    /** A point with only x and y carried over (the other fields at their defaults). */
    SxPoint plainPoint (double x, double y) noexcept
    {
        return SxPoint ((float) x, (float) y);
    }

    // Rejects zero, negative and non-finite sample counts; a negative count would never end the
    // sampling loops.
    bool samplesAreUsable (float s) noexcept
    {
        return s > 0.0f && std::isfinite (s);
    }
}

//==============================================================================
SxBezierSegment::SxBezierSegment (const SxPoint& p0, const SxPoint& p1, const SxPoint& p2, const SxPoint& p3)
    : P0 (p0), P1 (p1), P2 (p2), P3 (p3)
{
    // Converts the controls to power-basis coefficients so pointAt is a plain cubic. Example: x
    // controls 0, 1, 2, 3 give c = 3, b = 0, a = 0, so x = 3t.
    cx = 3.0 * ((double) P1.x - (double) P0.x);
    bx = 3.0 * ((double) P2.x - (double) P1.x) - cx;
    ax = (double) P3.x - (double) P0.x - cx - bx;
    cy = 3.0 * ((double) P1.y - (double) P0.y);
    by = 3.0 * ((double) P2.y - (double) P1.y) - cy;
    ay = (double) P3.y - (double) P0.y - cy - by;
}

SxPoint SxBezierSegment::pointAt (double t) const noexcept
{
    const double t2 = t * t, t3 = t2 * t;
    // Evaluates in double; t = 0 gives P0 and t = 1 gives P0 + a + b + c, which is P3.
    return plainPoint (ax * t3 + bx * t2 + cx * t + (double) P0.x,
                       ay * t3 + by * t2 + cy * t + (double) P0.y);
}

//==============================================================================
SxBezierCurve* SxBezierCurve::clone() const
{
    // Returns a new heap copy that the caller owns.
    return new SxBezierCurve (*this);
}

int SxBezierCurve::getNumSegments() const noexcept
{
    const int n = (int) points.size();

    if (n == 0)
        return 0;

    // n points give n - 1 segments open and n closed; a single point still gives one. Example:
    // three points give 2 open, 3 closed.
    return juce::jmax (1, closed ? n : n - 1);
}

SxBezierSegment SxBezierCurve::getSegment (int i) const
{
    const int n = (int) points.size();
    jassert (i >= 0 && i < getNumSegments());

    // A lone point becomes a degenerate segment that bends only toward its outgoing handle.
    if (n == 1)
        return { points[0].mAnchor, points[0].mHandle2, points[0].mAnchor, points[0].mAnchor };

    const auto& a = points[(size_t) i];
    // The modulo matters only for a closed curve's last segment, whose end is point 0.
    const auto& b = points[(size_t) ((i + 1) % n)];
    return { a.mAnchor, a.mHandle2, b.mHandle1, b.mAnchor };
}

template <typename Fn>
void SxBezierCurve::forEachSample (float s, Fn&& fn) const
{
    if (! samplesAreUsable (s))
        return;

    // t = k / s rather than a running sum, so the last sample of a span with a whole
    // number of steps lands exactly on t = 1 (its end anchor) instead of just short of it.
    const double end = 1.0 + 0.1 / (double) s;

    for (int i = 0; i < getNumSegments(); ++i)
    {
        const auto segment = getSegment (i);

        // With s = 4 each segment yields t = 0, 0.25, 0.5, 0.75 and 1, so a shared anchor is
        // emitted twice. With s = 4.5 the samples stop at t of about 0.89.
        for (int64_t k = 0; (double) k / (double) s <= end; ++k)
            fn (segment.pointAt ((double) k / (double) s));
    }
}

void SxBezierCurve::flatten (SxPointList& out, float s) const
{
    // Appends without clearing; first marks where this call's samples begin, so the closing check
    // ignores earlier contents.
    const size_t first = out.size();
    forEachSample (s, [&] (const SxPoint& p) { out.push_back (p); });

    if (closed && out.size() > first)
    {
        const auto start = out[first];
        const auto& last = out.back();

        // The start is appended to shut the loop unless the last sample already matches it
        // exactly.
        if (last.x != start.x || last.y != start.y)
            out.push_back (start);
    }
}

void SxBezierCurve::splitIntoPieces (std::vector<SxPointList>& out, float maxLength, float s) const
{
    if (getNumSegments() == 0)
        return;

    SxPointList piece;
    // previous starts on the first sample, so that sample adds no length.
    SxPoint previous = getSegment (0).pointAt (0.0);
    float running = 0.0f;

    forEachSample (s, [&] (const SxPoint& p)
    {
        piece.push_back (p);
        running += distanceBetween (previous, p);
        previous = p;

        // A piece is emitted as soon as its summed chord length passes maxLength, and its last
        // point also starts the next piece.
        if (running > maxLength)
        {
            out.push_back (piece);
            piece.clear();
            piece.push_back (p);
            running = 0.0f;
        }
    });
}

void SxBezierCurve::flattenThroughAnchors (SxPointList& out, float s) const
{
    const int spans = getNumSegments();

    if (spans == 0 || ! samplesAreUsable (s))
        return;

    // Handles are ignored here and only anchors feed interpolatePoint. The extra entry is the
    // first anchor when closed and the last anchor again when open.
    std::vector<SxPoint> ext;
    ext.reserve (points.size() + 1);

    for (auto& p : points)
        ext.push_back (p.mAnchor);

    ext.push_back (closed ? points.front().mAnchor : points.back().mAnchor);

    const float end = 1.0f + 1.0f / s;

    for (int i = 0; i < spans; ++i)
    {
        // Neighbours are clamped at the ends: the first span reuses its start as p0 and the last
        // span reuses its end as p3.
        const auto& p0 = ext[(size_t) juce::jmax (0, i - 1)];
        const auto& p1 = ext[(size_t) i];
        const auto& p2 = ext[(size_t) i + 1];
        const auto& p3 = i == spans - 1 ? ext[(size_t) i + 1] : ext[(size_t) i + 2];

        // k < s + 1, so s = 4 gives t = 0, 0.25, ..., 1.
        for (int k = 0; (float) k / s < end; ++k)
        {
            SxPoint p;
            interpolatePoint (p, p0, p1, p2, p3, (float) k / s);
            out.push_back (SxPoint (p.x, p.y));
        }
    }
}

SxPoint SxBezierCurve::getCentre() const noexcept
{
    if (points.empty())
        return {};

    // Takes the box over the anchors and the handles between points; the first incoming and last
    // outgoing handles are left out. Example: anchors (0,0) and (10,0) with an outgoing handle at
    // (5,8) give centre (5,4).
    float left = points[0].mAnchor.x, right = left, top = points[0].mAnchor.y, bottom = top;

    auto include = [&] (const SxPoint& p)
    {
        left = juce::jmin (left, p.x);
        right = juce::jmax (right, p.x);
        top = juce::jmin (top, p.y);
        bottom = juce::jmax (bottom, p.y);
    };

    for (size_t i = 0; i < points.size(); ++i)
    {
        include (points[i].mAnchor);

        if (i > 0)
            include (points[i].mHandle1);

        if (i + 1 < points.size())
            include (points[i].mHandle2);
    }

    return SxPoint ((left + right) * 0.5f, (top + bottom) * 0.5f);
}

bool SxBezierCurve::isNoLongerThan (float length) const noexcept
{
    float sum = 0.0f;

    // Sums straight anchor-to-anchor distances, ignoring handles and any closing span.
    for (size_t i = 1; i < points.size(); ++i)
        sum += distanceBetween (points[i - 1].mAnchor, points[i].mAnchor);

    return length >= sum;
}

void SxBezierCurve::translate (SxPoint offset) noexcept
{
    for (auto& p : points)
        for (auto* q : { &p.mAnchor, &p.mHandle1, &p.mHandle2 })
        {
            q->x += offset.x;
            q->y += offset.y;
        }
}

void SxBezierCurve::rotateAndScale (double angle, SxPoint c, float k) noexcept
{
    const double cosA = std::cos (angle), sinA = std::sin (angle);

    for (auto& p : points)
        for (auto* q : { &p.mAnchor, &p.mHandle1, &p.mHandle2 })
        {
            // Each anchor and handle is turned about c by angle in radians and its offset scaled
            // by k. Example: (c.x + 1, c.y) with angle pi/2 and k = 2 becomes (c.x, c.y + 2).
            const double dx = (double) q->x - (double) c.x, dy = (double) q->y - (double) c.y;
            *q = plainPoint ((double) c.x + (cosA * dx - sinA * dy) * (double) k,
                             (double) c.y + (sinA * dx + cosA * dy) * (double) k);
        }
}

void SxBezierCurve::smoothHandles (float amount) noexcept
{
    // An amount of 0 keeps the present handles and 1 uses only the computed ones.
    const float keep = 1.0f - amount;

    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        const auto& before = points[i - 1].mAnchor;
        const auto& after = points[i + 1].mAnchor;
        auto& p = points[i];

        // The tangent runs from the previous anchor to the next, and each handle sits along it at
        // half the distance to its own neighbour. Example: anchors at x 0, 10, 30 with amount 1
        // give handles at 5 and 20.
        float dx = after.x - before.x, dy = after.y - before.y;
        const float len = std::sqrt (dx * dx + dy * dy);

        if (len > 0.0f)
        {
            dx /= len;
            dy /= len;
        }
        else
        {
            dx = dy = 0.0f;   // neighbours on top of each other: no tangent to follow
        }

        const float hp = distanceBetween (before, p.mAnchor) * 0.5f;
        const float hn = distanceBetween (p.mAnchor, after) * 0.5f;

        SxPoint h1 = p.mAnchor, h2 = p.mAnchor;
        h1.x = (p.mAnchor.x - dx * hp) * amount + p.mHandle1.x * keep;
        h1.y = (p.mAnchor.y - dy * hp) * amount + p.mHandle1.y * keep;
        h2.x = (p.mAnchor.x + dx * hn) * amount + p.mHandle2.x * keep;
        h2.y = (p.mAnchor.y + dy * hn) * amount + p.mHandle2.y * keep;
        p.mHandle1 = h1;
        p.mHandle2 = h2;
    }
}

void SxBezierCurve::smoothAnchors (float amount) noexcept
{
    const float keep = 1.0f - amount;

    // Works in place from left to right, so each anchor moves toward a midpoint that uses the
    // already-moved predecessor. The handles are then rebuilt against the moved anchors.
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        auto& a = points[i].mAnchor;
        const auto mid = midPointBetween (points[i - 1].mAnchor, points[i + 1].mAnchor);
        a.x = mid.x * amount + a.x * keep;
        a.y = mid.y * amount + a.y * keep;
    }

    smoothHandles (amount);
}

void SxBezierCurve::thinPoints (float minDistance)
{
    if (points.empty())
        return;

    std::vector<SxBezierPoint> kept;
    kept.push_back (points[0]);

    for (size_t i = 1; i < points.size(); ++i)
    {
        const bool last = i + 1 == points.size();

        // The first and last points are always kept. Example: anchors at x 0, 1, 5, 6 with
        // minDistance 3 keep 0, 5 and 6.
        if (last || distanceBetween (kept.back().mAnchor, points[i].mAnchor) >= minDistance)
            kept.push_back (points[i]);
    }

    points.swap (kept);
}

void SxBezierCurve::splitByLength (std::vector<SxBezierCurve*>& out, float maxLength) const
{
    // The new curves go into out and the caller owns them; fewer than two points emit nothing.
    if (points.size() < 2)
        return;

    auto current = std::make_unique<SxBezierCurve>();
    current->points.push_back (points[0]);
    float running = 0.0f;

    for (size_t i = 1; i < points.size(); ++i)
    {
        running += distanceBetween (points[i - 1].mAnchor, points[i].mAnchor);
        current->points.push_back (points[i]);

        // Once the summed anchor distance passes maxLength, the part ends at point i and the next
        // part starts from that same point.
        if (running > maxLength)
        {
            out.push_back (current.release());
            current = std::make_unique<SxBezierCurve>();
            current->points.push_back (points[i]);
            running = 0.0f;
        }
    }

    // A final part is emitted only when length has built up since the last cut.
    if (running != 0.0f)
    {
        current->points.push_back (points.back());
        out.push_back (current.release());
    }
}

//==============================================================================
void SxBezierCurve::saveToPropertySet (juce::PropertySet& set, const juce::String& key) const
{
    SxPropertySet inner;
    inner.setIntValue ("Closed", closed ? 1 : 0);
    inner.setIntValue ("PositivePath", positivePath ? 1 : 0);
    inner.setIntValue ("PointCount", (int) points.size());

    for (size_t i = 0; i < points.size(); ++i)
    {
        // Keys are the index followed by the field, such as "0mAnchor.x", held in an inner set
        // saved under key.
        const juce::String prefix ((int) i);
        const auto& p = points[i];
        inner.setFloatValue (prefix + "mAnchor.x", p.mAnchor.x);
        inner.setFloatValue (prefix + "mAnchor.y", p.mAnchor.y);
        inner.setFloatValue (prefix + "mHandle1.x", p.mHandle1.x);
        inner.setFloatValue (prefix + "mHandle1.y", p.mHandle1.y);
        inner.setFloatValue (prefix + "mHandle2.x", p.mHandle2.x);
        inner.setFloatValue (prefix + "mHandle2.y", p.mHandle2.y);
    }

    inner.saveAsXmlValue (set, key);
}

void SxBezierCurve::restoreFromPropertySet (const juce::PropertySet& set, const juce::String& key)
{
    SxPropertySet inner;

    // If the stored value can't be read, the curve is left unchanged.
    if (! inner.restoreFromXmlValue (set, key))
        return;

    const int stored = inner.getAllProperties().size();
    // The count is clamped to the number of stored properties, and missing coordinates read as 0.
    const int count = juce::jlimit (0, stored, inner.getIntValue ("PointCount", 0));
    std::vector<SxBezierPoint> read;
    read.reserve ((size_t) count);

    auto readPoint = [&] (const juce::String& name)
    {
        return SxPoint ((float) inner.getDoubleValue (name + ".x", 0.0), (float) inner.getDoubleValue (name + ".y", 0.0));
    };

    for (int i = 0; i < count; ++i)
    {
        const juce::String prefix (i);
        read.push_back ({ readPoint (prefix + "mAnchor"), readPoint (prefix + "mHandle1"), readPoint (prefix + "mHandle2") });
    }

    // Replaces all points at once; both flags default to false when absent.
    points.swap (read);
    closed = inner.getIntValue ("Closed", 0) != 0;
    positivePath = inner.getIntValue ("PositivePath", 0) != 0;
}
