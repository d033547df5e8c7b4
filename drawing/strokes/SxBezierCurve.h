#pragma once

#include <juce_core/juce_core.h>
#include <vector>

#include "core/geometry/SxGeometry.h"

class SxImageAlphaByte;

/** One anchor of a curve with its two handles; only x and y of each carry meaning. */
struct SxBezierPoint
{
    SxPoint mAnchor;    ///< the point the path passes through
    SxPoint mHandle1;   ///< before the anchor: second control point of the span ending here
    SxPoint mHandle2;   ///< after the anchor: first control point of the span starting here
};

/** One cubic span P0 .. P3 with its power-basis coefficients, evaluated in double
    precision and stored as float. */
struct SxBezierSegment
{
    SxBezierSegment() = default;
    SxBezierSegment (const SxPoint& p0, const SxPoint& p1, const SxPoint& p2, const SxPoint& p3);

    /** (ax t^3 + bx t^2 + cx t + P0.x, likewise y); the other fields 1.0, 0, 0. */
    SxPoint pointAt (double t) const noexcept;

    SxPoint P0, P1, P2, P3;
    double ax = 0, bx = 0, cx = 0, ay = 0, by = 0, cy = 0;
};

//==============================================================================
/**
    A vector path: anchors with an incoming and an outgoing handle each, open or
    closed, with a flag telling an outer outline (positive) from a hole.

    A curve of n points has n - 1 spans when open and n when closed, at least 1; a
    one-point curve's single span runs from the anchor out along mHandle2 and back.
    An empty curve has no span and every output stays empty. Operations that take a
    sample count s do nothing unless s > 0 (callers pass 10 to 200).
*/
class SxBezierCurve
{
public:
    SxBezierCurve() = default;
    SxBezierCurve (const SxBezierCurve&) = default;
    SxBezierCurve& operator= (const SxBezierCurve&) = default;
    virtual ~SxBezierCurve() = default;

    /** "Closed", "PositivePath", "PointCount" and six floats per point
        (i + "mAnchor.x" .. i + "mHandle2.y") in a fresh set whose XML text goes under the key. */
    virtual void saveToPropertySet (juce::PropertySet& set, const juce::String& key) const;

    /** Nothing happens without XML text under the key; otherwise the points and both flags
        are replaced (a missing "PositivePath" reads as a hole). A "PointCount" beyond what
        the set holds is limited to the stored pairs. */
    virtual void restoreFromPropertySet (const juce::PropertySet& set, const juce::String& key);

    /** A new heap curve with the same points and flags; the caller owns it. */
    SxBezierCurve* clone() const;

    int getNumSegments() const noexcept;
    SxBezierSegment getSegment (int i) const;

    /** Appends, per span, the points at t = 0, 1/s, 2/s ... while t <= 1 + 0.1/s, so
        neighbouring spans both emit their shared anchor; a closed curve's first point is
        appended once more unless the last point already equals it. */
    void flatten (SxPointList& out, float s) const;

    /** Samples as flatten does and cuts the polyline into pieces each a little longer than
        maxLength (consecutive pieces share their cut sample); the short rest is dropped. */
    void splitIntoPieces (std::vector<SxPointList>& out, float maxLength, float s) const;

    /** A polyline through the anchors alone (interpolateFourPoints), ignoring the handles. */
    void flattenThroughAnchors (SxPointList& out, float s) const;

    /** The centre of the box around every anchor and every handle that belongs to a span. */
    SxPoint getCentre() const noexcept;

    /** True when the polyline through the anchors is no longer than the length. */
    bool isNoLongerThan (float length) const noexcept;

    void translate (SxPoint offset) noexcept;

    /** Turns every anchor and handle about the centre by the angle (radians) and scales
        its distance by the scale. */
    void rotateAndScale (double angle, SxPoint centre, float scale) noexcept;

    /** Moves the handles of every interior point toward the tangent through its
        neighbours (half the distance to each neighbour), by amount 0..1. */
    void smoothHandles (float amount) noexcept;

    /** Moves each interior anchor toward the midpoint of its neighbours (the previous
        already moved), by amount 0..1, then smoothHandles (amount). */
    void smoothAnchors (float amount) noexcept;

    /** Keeps point 0, every point at least minDistance from the last kept one, and the last. */
    void thinPoints (float minDistance);

    /** Cuts the curve into open positive curves whose anchor polylines are a little longer
        than maxLength; appends them as new heap curves the caller owns. */
    void splitByLength (std::vector<SxBezierCurve*>& out, float maxLength) const;

    std::vector<SxBezierPoint> points;
    bool closed = false;
    bool positivePath = true;

private:
    template <typename Fn>
    void forEachSample (float s, Fn&& fn) const;
};
