#pragma once

#include <juce_core/juce_core.h>

#include "SxGeometry.h"

//==============================================================================
/**
    A line segment between two points, with an exact integer crossing test, point
    and segment distances, and property-set persistence. Crease and segment editing
    keep the derived fields current; segments built from rectangle edges or transform
    sides leave them at 0, and nothing here reads them.
*/
struct SxSegment
{
    SxSegment() = default;
    SxSegment (const SxPoint& a, const SxPoint& b) : mPt1 (a), mPt2 (b) {}

    SxPoint mPt1, mPt2;
    double dx = 0.0, dy = 0.0;         ///< mPt2 - mPt1, kept by the editing tools
    double length = 0.0;
    double dirX = 0.0, dirY = 0.0;
    double invLength = 0.0;

    /** True, with the crossing point in out, when the two segments cross. Coordinates
        are truncated toward zero and the test runs in 64-bit integers; touching at an
        end point counts as crossing; parallel and collinear segments never cross. */
    bool intersects (const SxSegment& other, SxPoint& out) const noexcept;

    /** Recomputes the derived fields from the end points. An end point level with the
        start on an axis is first moved 0.01 along it, so the length is never 0. */
    void updateGeometry() noexcept;

    /** Distance from p to the nearest point of the segment (float). */
    float getDistanceToPoint (const SxPoint& p) const noexcept;

    /** Writes "mPt1.x", "mPt1.y", "mPt2.x", "mPt2.y" as the XML value of key. */
    virtual void saveToPropertySet (juce::PropertySet& target, const juce::String& key) const;

    /** Reads the end points back (default 0) when key holds XML; otherwise leaves the
        segment unchanged. The derived fields are neither written nor read. */
    virtual void restoreFromPropertySet (const juce::PropertySet& source, const juce::String& key);
};

/** 0 when a and b cross; otherwise the smallest of the four end-point-to-segment
    distances, each capped at 65535. */
float segmentDistance (const SxSegment& a, const SxSegment& b) noexcept;
