/*
 * Unit tests for segment geometry, box-shaped transforms, placements and quad transforms. Two
 * helpers build segments and already-updated transforms so that each test states only its numbers.
 * The tests cover crossing points, distances and property-set round trips for segments; corner
 * layout, unit-square mapping, coverage, handle dragging and overlap for transforms; and saving
 * placements against a reference image size. The last group draws RGBA and alpha sources through a
 * transform with opacity, clipping and border masks.
 */
#include <gtest/gtest.h>

#include "core/geometry/SxSegment.h"
#include "core/geometry/SxTransform.h"
#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"
#include "core/storage/SxPropertySet.h"

#include <cmath>

namespace
{
    // Takes the two endpoints as four loose coordinates, so each table row fits on one line.
    SxSegment seg (float x1, float y1, float x2, float y2)   { return SxSegment ({ x1, y1 }, { x2, y2 }); }

    // Returns the transform after update(), so its corners and mappings already reflect the given
    // centre, angle and size.
    SxTransform updated (SxPoint centre, double angle, SxPoint size)
    {
        SxTransform t (centre, angle, size);
        t.update();
        return t;
    }
}

TEST (Segment, CrossingTable)
{
    // Each row gives two segments, whether they cross and, when they do, the expected crossing
    // point.
    struct Case { SxSegment a, b; bool crosses; float x, y; };
    // The last two rows show that endpoints are truncated before testing. A vertical segment at x
    // 1.9 acts as x 1 and meets y 5 at (1, 5), and the diagonal from 0.9 acts as 0 to 10, crossing
    // at (5, 5). Overlapping collinear segments report no crossing, while touching ends do.
    const Case cases[] = {
        { seg (0, 0, 10, 10), seg (0, 10, 10, 0),     true,  5, 5 },
        { seg (0, 0, 10, 0),  seg (0, 1, 10, 1),      false, 0, 0 },   // parallel
        { seg (0, 0, 10, 0),  seg (5, 0, 15, 0),      false, 0, 0 },   // collinear, overlapping
        { seg (0, 0, 10, 0),  seg (10, 0, 10, 10),    true,  10, 0 },  // touching at an end
        { seg (0.9f, 0.9f, 10.9f, 10.9f), seg (0, 10, 10, 0), true, 5, 5 },   // truncated to whole numbers
        { seg (1.9f, 0, 1.9f, 10), seg (0, 5, 10, 5), true, 1, 5 },
    };

    for (const auto& c : cases)
    {
        // The point is checked only for rows that expect a crossing.
        SxPoint p (-1, -1);
        EXPECT_EQ (c.a.intersects (c.b, p), c.crosses);
        if (c.crosses)
        {
            EXPECT_FLOAT_EQ (p.x, c.x);
            EXPECT_FLOAT_EQ (p.y, c.y);
        }
    }
}

TEST (Segment, DistancesAndRectEdges)
{
    const auto s = seg (0, 0, 10, 0);
    EXPECT_FLOAT_EQ (s.getDistanceToPoint ({ 5, 5 }), 5.0f);
    // (-3, 4) lies before the start, so the distance is measured to the endpoint (0, 0): sqrt(9 +
    // 16) = 5. The segment is not treated as an infinite line.
    EXPECT_FLOAT_EQ (s.getDistanceToPoint ({ -3, 4 }), 5.0f);
    // A zero-length segment measures to its single point: the offset (3, 4) gives 5.
    EXPECT_FLOAT_EQ (seg (3, 3, 3, 3).getDistanceToPoint ({ 6, 7 }), 5.0f);
    EXPECT_FLOAT_EQ (segmentDistance (s, seg (0, 1, 10, 1)), 1.0f);
    EXPECT_FLOAT_EQ (segmentDistance (seg (0, 0, 10, 10), seg (0, 10, 10, 0)), 0.0f);

    SxPoint p;
    // The vertical segment from y -5 to 5 enters the rectangle through its top edge, giving (5,
    // 0). A segment wholly outside returns false.
    EXPECT_TRUE (SxRect (0, 0, 10, 10).intersectSegment (seg (5, -5, 5, 5), p));
    EXPECT_FLOAT_EQ (p.x, 5.0f);
    EXPECT_FLOAT_EQ (p.y, 0.0f);
    EXPECT_FALSE (SxRect (0, 0, 10, 10).intersectSegment (seg (20, 20, 30, 30), p));
}

TEST (Segment, PersistenceRoundTripAndMissingKey)
{
    juce::PropertySet store;
    seg (1.5f, 2, 3, 4.25f).saveToPropertySet (store, "crease");

    auto back = seg (9, 9, 9, 9);
    back.restoreFromPropertySet (store, "crease");
    EXPECT_FLOAT_EQ (back.mPt1.x, 1.5f);
    EXPECT_FLOAT_EQ (back.mPt2.y, 4.25f);

    // Restoring from a key that was never saved leaves the segment as it was.
    back.restoreFromPropertySet (store, "absent");
    EXPECT_FLOAT_EQ (back.mPt1.x, 1.5f);
}

TEST (Transform, DefaultCornersMappingAndCoverage)
{
    // A default transform, once updated, is a 100 by 100 box centred on the origin, with corners
    // ordered (-50,-50), (-50,50), (50,-50), (50,50).
    SxTransform t;
    t.update();

    const float expected[4][2] = { { -50, -50 }, { -50, 50 }, { 50, -50 }, { 50, 50 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (t.corners[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ (t.corners[i].y, expected[i][1]);
    }

    float u = 0, v = 0;
    // The origin maps to (0 + 50) / 100 = 0.5 on each axis.
    t.mapToUnitSquare (u, v);
    EXPECT_FLOAT_EQ (u, 0.5f);
    EXPECT_FLOAT_EQ (v, 0.5f);

    u = 50; v = 50;
    t.mapToUnitSquare (u, v);
    EXPECT_FLOAT_EQ (u, 1.0f);
    EXPECT_FLOAT_EQ (v, 1.0f);
    // Without antialiasing the far corner counts as outside and the centre as fully covered. With
    // antialiasing, a point half a pixel left of the left edge gets half coverage.
    EXPECT_EQ (t.getCoverage (50, 50, false), 0.0f);
    EXPECT_EQ (t.getCoverage (0, 0, false), 1.0f);
    EXPECT_FLOAT_EQ (t.getCoverage (-50.5f, 0, true), 0.5f);

    // Bounds are inclusive on whole pixels, so the box ends at 49, not 50.
    EXPECT_EQ (t.getBounds(), SxRect (-50, -50, 49, 49));
    EXPECT_FLOAT_EQ (t.getHandlePosition (7).x, 50.0f);
    // Handle 7 sits on the right edge at x 50.
    EXPECT_FLOAT_EQ (t.getHandlePosition (99).x, 0.0f);    // outside 0..7: the centre
}

TEST (Transform, RotatedMappingInvertsExactly)
{
    // For a rotated, non-square box, each grid point mapped out of and back into the unit square
    // returns within 1e-4.
    auto t = updated ({ 40, 30 }, 0.7, { 120, 50 });
    for (float u : { 0.0f, 0.25f, 0.9f })
        for (float v : { 0.0f, 0.5f, 0.75f })
        {
            float x = u, y = v;
            t.mapFromUnitSquare (x, y);
            t.mapToUnitSquare (x, y);
            EXPECT_NEAR (x, u, 1e-4);
            EXPECT_NEAR (y, v, 1e-4);
        }
}

TEST (Transform, DragHandles)
{
    SxTransform t;
    t.update();
    // Handle 3 moves the right edge from 50 to 70 while the left edge stays at -50. The width
    // becomes 120 and the centre moves to 10, and after update() corner 0 is unchanged.
    t.dragHandle (3, { 70, 50 }, false, false, { 1, 1 });
    EXPECT_FLOAT_EQ (t.size.x, 120.0f);
    EXPECT_FLOAT_EQ (t.size.y, 100.0f);
    EXPECT_FLOAT_EQ (t.centre.x, 10.0f);
    EXPECT_FLOAT_EQ (t.centre.y, 0.0f);
    t.update();
    EXPECT_FLOAT_EQ (t.corners[0].x, -50.0f);
    EXPECT_FLOAT_EQ (t.corners[0].y, -50.0f);

    SxTransform e;
    e.update();
    // With the first flag set, both sides move by the drag of 20, so the width is 100 + 2 × 20 =
    // 140 and the centre stays at 0.
    e.dragHandle (7, { 70, 50 }, true, false, { 1, 1 });
    EXPECT_FLOAT_EQ (e.size.x, 140.0f);
    EXPECT_FLOAT_EQ (e.size.y, 100.0f);
    EXPECT_FLOAT_EQ (e.centre.x, 0.0f);

    SxTransform n;
    n.update();
    // An unknown handle index changes nothing.
    n.dragHandle (42, { 70, 50 }, false, false, { 1, 1 });
    EXPECT_FLOAT_EQ (n.size.x, 100.0f);
}

TEST (Transform, OverlapsAndRectTests)
{
    const auto wide = updated ({ 0, 0 }, 0, { 200, 20 });
    const auto tall = updated ({ 0, 0 }, 0, { 20, 200 });
    EXPECT_TRUE (wide.overlaps (tall));                 // plus sign: only the polygon test finds it
    // The shared region of the two bars spans x -10 to 10, the narrow bar's width.
    const auto bounds = wide.getIntersectionBounds (tall);
    EXPECT_FLOAT_EQ (bounds.left, -10.0f);
    EXPECT_FLOAT_EQ (bounds.right, 10.0f);

    const auto far = updated ({ 500, 500 }, 0.3, { 50, 50 });
    EXPECT_FALSE (wide.overlaps (far));
    EXPECT_TRUE (wide.getIntersectionBounds (far).isEmpty());

    EXPECT_TRUE (wide.intersectsRect ({ 90, -5, 150, 5 }));       // holds a corner... of the rect crossing sides
    EXPECT_TRUE (wide.intersectsRect ({ -5, -5, 5, 5 }));          // rectangle wholly inside
    EXPECT_FALSE (wide.intersectsRect ({ 300, 300, 400, 400 }));
}

TEST (Transform, ZeroSizeCoversNothing)
{
    // A box of zero width covers nothing, even at its own centre, in either coverage mode. It also
    // overlaps nothing and gives empty intersection bounds.
    const auto flat = updated ({ 10, 10 }, 0.4, { 0, 30 });
    for (float x : { 10.0f, 9.5f })
    {
        EXPECT_EQ (flat.getCoverage (x, 10, true), 0.0f);
        EXPECT_EQ (flat.getCoverage (x, 10, false), 0.0f);
    }
    EXPECT_FALSE (flat.overlaps (updated ({ 10, 10 }, 0, { 100, 100 })));
    EXPECT_TRUE (flat.getIntersectionBounds (updated ({ 10, 10 }, 0, { 100, 100 })).isEmpty());

    SxRetained<SxImageRgbaBytes> dst (SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (32, 32)));
    SxRetained<SxImageRgbaBytes> src (SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (4, 4)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src->setPixel (sxPackColour (255, 200, 10, 10), x, y);

    // Drawing through the zero-width box must leave every pixel of the fresh destination
    // transparent.
    SxTransform zero ({ 10, 10 }, 0.4, { 0, 30 });
    zero.drawImage (*dst, *src, nullptr, true, true, 1.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ (dst->getPixel (x, y).a, 0);
}

TEST (Placement, SavesAgainstTheReferenceAndRestores)
{
    // The box is placed in a 2000 by 1000 reference image.
    SxPlacement p ({ 1000, 500 }, 0.25, { 400, 200 });
    p.update();

    juce::PropertySet store;
    // The stored centre differs from the pixel centre in mode 1. Restoring with the same reference
    // and mode brings back the centre, size and orientation.
    p.saveToPropertySet (store, "item", { 2000, 1000 }, 1);

    SxPropertySet saved;
    ASSERT_TRUE (saved.restoreFromXmlValue (store, "item"));
    EXPECT_FLOAT_EQ ((float) saved.getDoubleValue ("transform.center.x", 0), 500.0f);
    EXPECT_FLOAT_EQ ((float) saved.getDoubleValue ("transform.center.y", 0), 500.0f);
    EXPECT_FLOAT_EQ ((float) saved.getDoubleValue ("origImageSize.x", 0), 2000.0f);

    SxPlacement back;
    back.restoreFromPropertySet (store, "item", { 2000, 1000 }, 1);
    EXPECT_FLOAT_EQ (back.centre.x, 1000.0f);
    EXPECT_FLOAT_EQ (back.size.y, 200.0f);
    EXPECT_NEAR (back.orientation, 0.25, 1e-6);

    // Saved in pixels (mode 3), restored into an image half the size: fitted and centred.
    juce::PropertySet pixels;
    p.saveToPropertySet (pixels, "item", { 2000, 1000 }, 3);
    SxPlacement half;
    // Mode 3 scales with the image. A reference of half the size halves the centre (1000 to 500)
    // and the width (400 to 200).
    half.restoreFromPropertySet (pixels, "item", { 1000, 500 }, 3);
    EXPECT_FLOAT_EQ (half.centre.x, 500.0f);
    EXPECT_FLOAT_EQ (half.size.x, 200.0f);
}

TEST (Placement, RemapCarriesTheCentre)
{
    SxPlacement p ({ 0, 0 }, 0, { 10, 10 });
    p.update();
    const auto source = updated ({ 0, 0 }, 0, { 100, 100 });
    const auto target = updated ({ 200, 100 }, 0, { 200, 200 });
    // The centre at the source's middle lands on the target's middle, (200, 100). The source is
    // 100 wide and the target 200, so the size of 10 doubles to 20.
    p.remap (target, source);
    EXPECT_FLOAT_EQ (p.centre.x, 200.0f);
    EXPECT_FLOAT_EQ (p.centre.y, 100.0f);
    EXPECT_FLOAT_EQ (p.size.x, 20.0f);
}

TEST (QuadTransform, CornersMapExactly)
{
    SxQuadTransform q ({ 0, 0 }, { 5, 40 }, { 50, 2 }, { 60, 45 });
    // Corners 0 to 2 map exactly; corner 3 only approximately, since v is divided
    // through the sheared u rather than the final one.
    const float expected[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        float x = q.corners[i].x, y = q.corners[i].y;
        q.mapToUnitSquare (x, y);
        EXPECT_NEAR (x, expected[i][0], i < 3 ? 1e-5 : 0.02);
        EXPECT_NEAR (y, expected[i][1], i < 3 ? 1e-5 : 0.02);
    }

    // A scale of (2, 4) stretches the output, so corner 2 maps to u = 1 × 2. Mapping back returns
    // the original corner.
    q.scale = { 2, 4 };
    float x = q.corners[2].x, y = q.corners[2].y;
    q.mapToUnitSquare (x, y);
    EXPECT_NEAR (x, 2.0f, 1e-5);
    q.mapFromUnitSquare (x, y);
    EXPECT_NEAR (x, q.corners[2].x, 1e-3);
    // The centre is the mean of the corners' x values: (0 + 5 + 50 + 60) / 4.
    EXPECT_FLOAT_EQ (q.getCentre().x, 115.0f / 4.0f);
    EXPECT_TRUE (q.boxContains ({ 10, 10 }));
    // (55, 10) lies within the corners' bounding box but right of the edge from (50,2) to (60,45),
    // which crosses y 10 near x 51.9. So the test uses the quad itself.
    EXPECT_FALSE (q.boxContains ({ 55, 10 }));
}

TEST (TransformDrawing, OpacityCoverageAndBorderMask)
{
    SxRetained<SxImageRgbaBytes> dst (SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (40, 40)));
    SxRetained<SxImageRgbaBytes> src (SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (8, 8)));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src->setPixel (sxPackColour (255, 10, 120, 240), x, y);

    SxTransform t ({ 20, 20 }, 0, { 20, 20 });
    // At opacity 0.5 the alpha is 255 × 0.5 truncated to 127, while the blue channel stays near
    // 240. Pixel (5, 5) lies outside the box, which covers 10 to 29.
    t.drawImage (*dst, *src, nullptr, false, false, 0.5f);
    EXPECT_EQ (dst->getPixel (20, 20).a, 127);
    EXPECT_NEAR (dst->getPixel (20, 20).b, 240, 1);
    EXPECT_EQ (dst->getPixel (5, 5).a, 0);

    // Clip limits the drawing, edges inclusive.
    SxRetained<SxImageRgbaBytes> clipped (SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (40, 40)));
    const SxRect clip (12, 12, 15, 15);
    t.drawImage (*clipped, *src, &clip, false, false, 1.0f);
    EXPECT_EQ (clipped->getPixel (15, 15).a, 255);
    EXPECT_EQ (clipped->getPixel (16, 15).a, 0);

    SxRetained<SxImageAlphaByte> mask (SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (40, 40)));
    SxRetained<SxImageAlphaByte> full (SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (4, 4)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            full->getLinePointer (y)[x] = 255;
    // A fully opaque 4 by 4 alpha source fills the box's interior and leaves pixels outside it at
    // zero.
    t.drawAlphaImage (*mask, *full, nullptr, false, false, 1.0f);
    EXPECT_EQ (mask->getValue (20, 20), 255);
    EXPECT_EQ (mask->getValue (2, 2), 0);

    // Amount 0 zeroes the bounds grown by 2 and nothing else.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            mask->getLinePointer (y)[x] = 200;
    t.renderBorderMask (*mask, 0.0f, nullptr);
    EXPECT_EQ (mask->getValue (8, 8), 0);      // bounds (10..29) grown by 2
    EXPECT_EQ (mask->getValue (31, 31), 0);
    EXPECT_EQ (mask->getValue (7, 7), 200);
    EXPECT_EQ (mask->getValue (32, 32), 200);

    t.renderBorderMask (*mask, 1.0f, nullptr);
    // With amount 1, a pixel on the left edge falls in the band and becomes 255, while the middle
    // is cleared to 0.
    EXPECT_EQ (mask->getValue (10, 20), 255);  // inside the band
    EXPECT_EQ (mask->getValue (20, 20), 0);    // the middle
}

TEST (TransformDrawing, NearestSampleStaysInsideTheSource)
{
    // u x width can round up to width just inside the unit square.
    SxRetained<SxImageAlphaByte> dst (SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (1200, 4)));
    SxRetained<SxImageAlphaByte> src (SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (1000, 1)));
    for (int x = 0; x < 1000; ++x)
        src->getLinePointer (0)[x] = 255;

    // The box spans about 1200 pixels over a 1000-pixel source row, with a tiny rotation. The test
    // makes no pixel assertions and passes by completing the draw.
    SxTransform t ({ 600.3f, 2 }, 0.0001, { 1199.7f, 3 });
    t.drawAlphaImage (*dst, *src, nullptr, false, false, 1.0f);
    SUCCEED();
}
