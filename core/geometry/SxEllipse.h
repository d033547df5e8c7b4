#pragma once

#include "SxGeometry.h"

namespace juce { class Random; }
class SxImageRgbaBytes;
class SxImageAlphaByte;

//==============================================================================
/**
    An oriented ellipse with a soft fall-off: the vignette of the effect styles,
    and the shape that ellipse editing draws with its outline and handles.

    The normalised distance d of a point is 0 at the centre and 1 on the ellipse.
    The fall-off t runs from 0 at d = innerRatio to 1 at d = 1 and is shaped with
    smoothstep, s = t x t x (3 - 2t).

    Degenerate ellipses: a radius component of 0 leaves no inside, so every point
    has an infinite normalised distance (fall-off 1; in mapToUnit that axis maps to 0).
    An inner ratio of exactly 1 turns the fall-off into a hard edge: 0 inside the
    ellipse, 1 on and outside it. Neither case divides by zero or yields a value that
    is not a number.

    The cache (cosines, sines and inverse radii) is filled by prepare; renderMask and
    the drawing operations refill it on entry, every other operation expects it to be
    current.
*/
struct SxEllipse
{
    SxPoint centre { 0.0f, 0.0f };
    SxPoint radius { 1.0f, 1.0f };   ///< semi-axes along the ellipse's own axes
    double orientation = 0.0;         ///< rotation in radians
    double innerRatio = 0.0;          ///< normalised distance at which the fall-off starts
    bool marked = false;              ///< set by whoever creates the ellipse for editing

    double cosAngle = 1.0, sinAngle = 0.0;
    double cosNegAngle = 1.0, sinNegAngle = 0.0;
    double invRadiusX = 1.0, invRadiusY = 1.0;

    //==============================================================================
    /** Fills the cache from the orientation and the radii. */
    void prepare() noexcept;

    /** In place: scales a unit-circle point by the radii, rotates it, adds the centre. */
    void mapFromUnit (SxPoint& point) const noexcept;

    /** In place: the inverse of mapFromUnit. */
    void mapToUnit (SxPoint& point) const noexcept;

    /** 1 on the ellipse, 0 at the centre (double arithmetic). */
    double getNormalisedDistance (const SxPoint& point) const noexcept;

    /** Length of (cos (angle) x radius.x, sin (angle) x radius.y). */
    double getRadiusAtAngle (double angle) const noexcept;

    /** True where the fall-off has not reached 1: d < 1 for an inner ratio below 1. */
    bool contains (const SxPoint& point) const noexcept;

    /** Whole-number rectangle around the rotated radius box: (left, top, right - 1,
        bottom - 1) of the truncated corner extremes, the maxima starting at 0. */
    SxRect getBounds() const noexcept;

    /** Midpoint of a side of the rotated radius box: 0 top, 1 right, 2 bottom, 3 left;
        any other side gives (0, 0). */
    SxPoint getSideMidPoint (int side) const noexcept;

    /** Corner of the rotated radius box: 0 top-left, 1 top-right, 2 bottom-left,
        3 bottom-right. */
    SxPoint getCorner (int index) const noexcept;

    /** The point at the parameter angle on the ellipse. */
    SxPoint getPointAtAngle (double angle) const noexcept;

    /** SxPoint::rescale with the same arguments on the centre and on the radii. */
    void rescale (const SxPoint& newSize, const SxPoint& oldSize, int mode) noexcept;

    /** Writes the fall-off into the mask: byte = (random - 0.5) x 3 + s x 255 (float,
        truncated, clamped to 0..255) with s inverted when asked, one randomFloat draw per
        visited pixel in raster order. Without clipping every pixel is written; with it
        only those inside getBounds. Allocates nothing. */
    void renderMask (SxImageAlphaByte& mask, bool invert, bool clipToBounds);

    /** The unclipped renderMask over rows [firstRow, endRow) only, the dither drawn from
        the given generator, so a mask can be split across threads: with each band's
        generator advanced to the band's first pixel (skipRandomDraws) the bytes equal one
        renderMask. Expects the cache to be current (prepare). */
    void renderMaskRows (SxImageAlphaByte& mask, bool invert, int firstRow, int endRow,
                         juce::Random& random) const;

    /** renderMaskRows for a width x height mask that is not kept whole: row y of it is
        written to rows + (y - firstRow) x width, so a few rows at a time can be made
        where they are used. */
    void renderMaskRowsInto (uint8_t* rows, int width, int height, bool invert, int firstRow, int endRow,
                             juce::Random& random) const;

    /** The outline as a polygon of mask lines, 0 when erasing, else 255. */
    void drawOutlineAlpha (SxImageAlphaByte& mask, bool erase);

    /** The outline as a polygon of colour lines, 0 when erasing, else opaque white. */
    void drawOutline (SxImageRgbaBytes& image, bool erase);

    /** The editing handles: a centre cross of the given size, optionally a ringed
        centre circle, and a circle at each side midpoint. */
    void drawHandles (SxImageRgbaBytes& image, bool erase, float handleRadius, float crossSize, bool withCentreCircle);

    /** Composites the colour over every pixel with its alpha scaled by the fall-off
        (no dither), inverted when asked. */
    void renderColourFalloff (SxImageRgbaBytes& image, uint32_t colour, bool invert);
};
