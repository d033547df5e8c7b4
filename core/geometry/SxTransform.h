#pragma once

#include <juce_core/juce_core.h>

#include "SxGeometry.h"
#include "SxSegment.h"

class SxImageRgbaBytes;
class SxImageAlphaByte;

//==============================================================================
/**
    An oriented rectangle (centre, size, orientation in radians) that maps between
    image positions and its own unit square. At orientation 0 corner 0 is top-left
    (unit position (0, 0)), corner 1 bottom-left (0, 1), corner 2 top-right (1, 0)
    and corner 3 bottom-right (1, 1); u runs from corner 0 to corner 2 and v from
    corner 0 to corner 1.

    The constructor computes nothing: the corners and the mapping are valid only
    after update(), and every other operation expects them to be current.

    A transform of zero width or height covers nothing: its mapping sends every
    point outside the unit square, so nothing is drawn and nothing overlaps it.
*/
class SxTransform
{
public:
    SxTransform() = default;
    SxTransform (const SxPoint& centre, double orientation, const SxPoint& size);
    virtual ~SxTransform() = default;

    SxTransform (const SxTransform&) = default;
    SxTransform& operator= (const SxTransform&) = default;

    /** Computes the corners and the mapping coefficients. */
    virtual void update() noexcept;

    /** SxPoint::rescale with the same arguments on the centre and on the size. */
    virtual void rescale (const SxPoint& newSize, const SxPoint& oldSize, int mode) noexcept;

    /** Whole-number rectangle around the corners (truncated), right and bottom less 1. */
    SxRect getBounds() const noexcept;

    /** In place: image position to unit square. */
    void mapToUnitSquare (float& x, float& y) const noexcept;

    /** In place: unit square to image position (bilinear in the corners). */
    void mapFromUnitSquare (float& u, float& v) const noexcept;

    /** 1 inside [0, 1) x [0, 1) of the unit square, else 0; with soft edges a
        one-pixel ramp outside the sides. */
    float getCoverage (float x, float y, bool softEdges) const noexcept;

    /** Soft-edged coverage is not 0. */
    bool contains (const SxPoint& p) const noexcept;

    /** 0..3 the corners, 4 top, 5 bottom, 6 left, 7 right midpoint; any other number
        gives the centre. */
    SxPoint getHandlePosition (int handle) const noexcept;

    /** Resizes by dragging one of the eight handles to p; does not call update. */
    void dragHandle (int handle, const SxPoint& p, bool constrain, bool keepCentre,
                     const SxPoint& minimumSize) noexcept;

    /** Carries the corners from source's frame into target's and takes the
        centre, size and orientation of the result. */
    void remap (const SxTransform& target, const SxTransform& source) noexcept;

    bool intersectsRect (const SxRect& rect) const noexcept;
    bool overlaps (const SxTransform& other) const noexcept;

    /** Bounds of the polygon intersection of the two corner quadrilaterals; the
        empty sentinel when they do not overlap. */
    SxRect getIntersectionBounds (const SxTransform& other) const;

    //==============================================================================
    // Drawing through the transform. Each calls update() first, visits the bounds
    // grown by 2 and clipped to the destination and to clip (when given), and draws
    // the pixels whose unit position lies in [0, 1) x [0, 1).

    /** Source pixel at (u x width, v x height), nearest or bilinear; soft edges
        scale its alpha by the coverage, an opacity other than 1 multiplies it
        (truncated); composited over the destination. */
    void drawImage (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const SxRect* clip,
                    bool softEdges, bool bilinear, float opacity);

    /** Source placed by other (nearest), visible only inside this transform. */
    void drawImageClipped (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                           SxTransform other, const SxRect* clip, bool softEdges);

    /** d + (255 - d) x s / 255 with the scaled source byte s. */
    void drawAlphaImage (SxImageAlphaByte& destination, const SxImageAlphaByte& source, const SxRect* clip,
                         bool softEdges, bool bilinear, float opacity);

    /** One colour (straight ARGB word of SxPixel) composited with the source byte as coverage. */
    void drawColourThroughAlpha (SxImageRgbaBytes& destination, const SxImageAlphaByte& source, uint32_t colour,
                                 const SxRect* clip, bool softEdges, bool bilinear, float opacity);

    /** d + int (c x 255) x (255 - d) / 255 with the coverage c. */
    void renderCoverage (SxImageAlphaByte& destination, const SxRect* clip, bool softEdges);

    /** A band inside the edges, max (w, h) x 0.08 x amount wide, with a one-pixel soft
        inner edge; every visited byte is overwritten. */
    void renderBorderMask (SxImageAlphaByte& destination, float amount, const SxRect* clip);

    //==============================================================================
    SxPoint centre { 0.0f, 0.0f };
    double orientation = 0.0;
    SxPoint size { 100.0f, 100.0f };
    SxPoint corners[4];

    float mapShear = 0.0f, mapU = 0.0f, mapV = 0.0f;
    SxPoint mapOrigin;
    float mapInvLength = 0.0f;
    float mapAxisX = 0.0f, mapAxisY = 0.0f;
    float mapInvHeight = 0.0f;

private:
    bool degenerate = true;     // zero width or height, or not updated yet: covers nothing

    SxRect getVisitedArea (int width, int height, const SxRect* clip) noexcept;
};

/** Side 0 (corner 0 -> 1), 1 (1 -> 3), 2 (3 -> 2) or 3 (2 -> 0) as a segment with zero
    derived fields; any other side gives a zero-length segment at corner 0. */
SxSegment makeSideSegment (const SxTransform& transform, int side) noexcept;

//==============================================================================
/**
    A transform with a selection flag and persistence: the base of placed items,
    which are moved, resized and rotated by their eight handles.

    Saved sizes and positions are stored against the source image size, or (mode 1)
    against a 1000 x 1000 reference, so a placement survives a change of image size.
*/
class SxPlacement  : public SxTransform
{
public:
    SxPlacement() = default;
    SxPlacement (const SxPoint& c, double o, const SxPoint& s) : SxTransform (c, o, s) {}

    /** Scales the size by target / source, carries the centre through both unit
        squares, adds the orientation difference and updates. */
    virtual void remap (SxTransform target, SxTransform source) noexcept;

    virtual void saveToPropertySet (juce::PropertySet& target, const juce::String& key,
                                    const SxPoint& sourceImageSize, int mode) const;
    virtual void restoreFromPropertySet (const juce::PropertySet& source, const juce::String& key,
                                         const SxPoint& imageSize, int mode);

    bool isSelected = false;
};

//==============================================================================
/**
    A free quadrilateral with the transform's mapping scheme, scaled by `scale`
    (unit positions are multiplied by it on the way in and divided on the way out).
    The mapping is exact at the corners and an approximation inside.
*/
class SxQuadTransform
{
public:
    SxQuadTransform() = default;
    SxQuadTransform (const SxPoint& c0, const SxPoint& c1, const SxPoint& c2, const SxPoint& c3);
    virtual ~SxQuadTransform() = default;

    virtual void update() noexcept;

    /** Average of the corners, with the other fields of corner 0. */
    virtual SxPoint getCentre() const noexcept;

    /** Corner i (0..3); any other index gives corner 0. */
    virtual SxPoint getCorner (int i) const noexcept;

    /** Sets corner i (0..3; others ignored) without updating. */
    virtual void setCorner (int i, const SxPoint& p) noexcept;

    void mapToUnitSquare (float& x, float& y) const noexcept;
    void mapFromUnitSquare (float& u, float& v) const noexcept;

    /** corner0.x <= x <= corner2.x and corner0.y <= y <= corner3.y. */
    bool boxContains (const SxPoint& p) const noexcept;

    SxPoint corners[4];
    SxPoint localCorner1, localCorner3;
    float mapInvLocalHeight = 0.0f;
    float mapShear = 0.0f, mapN1 = 0.0f, mapM1 = 0.0f, mapU = 0.0f, mapV = 0.0f;
    SxPoint mapOrigin;
    float mapInvLength = 0.0f, mapAxisX = 0.0f, mapAxisY = 0.0f, mapInvHeight = 0.0f;
    SxPoint scale { 1.0f, 1.0f };

private:
    bool degenerate = true;
};
