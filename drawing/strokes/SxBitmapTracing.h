#pragma once

#include "SxBezierCurve.h"

#include <vector>

class SxImageAlphaByte;

/**
    Turning an 8-bit mask into vector outlines: the mask is thresholded into a
    one-bit bitmap, potrace traces it (turdsize from the caller, alphamax 1, the other
    defaults kept), and each traced path becomes an SxBezierCurve whose positivePath
    tells an outer outline ('+') from a hole ('-'). Paths come in potrace's order.

    Thresholds: low = -1 selects the fixed one (inside from 76 up); otherwise a pixel is
    inside when low <= value <= high.

    A failure (bitmap or parameter allocation, tracing) appends and draws nothing and
    returns false; the last two also write a line to stderr. The bitmap, the parameters
    and the traced state are freed on every path.
*/

/** One new open heap curve per path, the caller owning them. Its points: the path's
    start as a plain point; then per segment one point (anchor = second control point,
    handles = first control point and end point) for a curve, two plain points (corner,
    end) for a corner. */
bool traceMaskToCurves (std::vector<SxBezierCurve*>& out, const SxImageAlphaByte& mask,
                        int turdsize, int low, int high);

/** One closed curve per path, whose spans run between the segments' end points with the
    segments' control points as handles. */
bool traceMaskToCurveList (std::vector<SxBezierCurve>& out, const SxImageAlphaByte& mask,
                           int turdsize, int low, int high);

/** Redraws the traced outlines, smoothed (smoothAnchors and smoothHandles by the
    smoothing, 0..1), as filled polygons into the destination: 255 inside outer paths, 0
    inside holes, in potrace's order, over what the destination holds. With a band
    threshold the source's border pixels stay outside. A destination of another size
    than the source is refused. */
bool traceMaskAndFill (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                       int turdsize, int low, int high, float smoothing);
