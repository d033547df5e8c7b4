/*
 * Checks SxEllipse against a vignette written out by hand: referenceMask rebuilds each pixel from
 * the normalised distance, a smoothstep fall-off and one noise draw per pixel, and rendered masks
 * must match it byte for byte. The noise comes from a random stream, so each render is preceded by
 * a reseed (seedRandomFloat, or a juce::Random built from the same seed), and some tests count how
 * many draws a render takes. Other tests cover clipping to the bounds, zero radii, a hard edge at
 * inner ratio 1, bounds and handle points, unit mapping, rescaling, and the outline, handle and
 * colour fall-off drawing.
 */
#include <gtest/gtest.h>

#include "core/geometry/SxEllipse.h"
#include "core/images/SxImage.h"
#include "core/util/SxRandom.h"

#include <cmath>
#include <vector>

namespace
{
    // Sets the four shape fields before calling prepare(), so prepare works from their final
    // values; each test builds its ellipses through this helper.
    SxEllipse makeEllipse (SxPoint centre, SxPoint radius, double orientation = 0.0, double inner = 0.0)
    {
        SxEllipse e;
        e.centre = centre;
        e.radius = radius;
        e.orientation = orientation;
        e.innerRatio = inner;
        e.prepare();
        return e;
    }

    // The vignette written out directly from its definition, one random draw per pixel.
    std::vector<uint8_t> referenceMask (const SxEllipse& e, int w, int h, bool invert, int64_t seed)
    {
        // Reseeds the shared stream so the draws below, one per pixel in row order (y outer, x
        // inner), line up with the renderer's when it starts from the same seed.
        seedRandomFloat (seed);
        std::vector<uint8_t> out;
        const double c = std::cos (e.orientation), s = std::sin (e.orientation);
        // Passed through float, so 0.3 becomes 0.30000001192...; the hard-edge case below compares
        // this rounded value with 1.0.
        const double r = (double) (float) e.innerRatio;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The offset from the centre is taken in float before widening; for x = 0 and a
                // centre at 18.5, dx is -18.5.
                double dx = (double) ((float) x - e.centre.x), dy = (double) ((float) y - e.centre.y);

                if (e.orientation != 0.0)
                {
                    // Rotates the offset by minus the orientation into the ellipse's own axes; the
                    // new dy needs the old dx, so u is held until dx is overwritten. At a quarter
                    // turn u = dy and dy = -dx, so a pixel below the centre lands on the ellipse's
                    // own right side.
                    const double u = dx * c + dy * s;
                    dy = dy * c - dx * s;
                    dx = u;
                }

                // d is 1 on the ellipse and below 1 inside; with radius (20, 6) the offset (10, 3)
                // gives sqrt (0.25 + 0.25) ≈ 0.707.
                const double d = std::sqrt ((dx / e.radius.x) * (dx / e.radius.x) + (dy / e.radius.y) * (dy / e.radius.y));
                // An inner ratio of 1 is a hard edge: 0 inside, 1 on the ellipse and outside.
                float t = r == 1.0 ? (d < 1.0 ? 0.0f : 1.0f)
                                   : std::min (1.0f, std::max (0.0f, (float) ((d - r) / (1.0 - r))));
                // The ramp maps d from r..1 onto 0..1 (r = 0.3, d = 0.65 gives t = 0.5), then
                // smoothstep bends it: t = 0.5 stays 0.5, t = 0.25 gives 0.15625.
                float smooth = t * t * (3.0f - 2.0f * t);

                if (invert)
                    smooth = 1.0f - smooth;

                // Noise in [-1.5, 1.5) is added before the cast truncates toward zero, then
                // clamped to 0..255. Smooth 0 thus yields 0 or 1 (a draw of 0.9 gives 1.2, so 1)
                // and smooth 1 yields 253 to 255, which is why the tests accept at most 1 and at
                // least 253.
                const int v = (int) ((randomFloat() - 0.5f) * 3.0f + smooth * 255.0f);
                out.push_back ((uint8_t) std::min (255, std::max (0, v)));
            }

        return out;
    }

    // Copies width × height bytes from data as one run, so comparisons treat the mask as its rows
    // laid end to end.
    std::vector<uint8_t> bytesOf (const SxImageAlphaByte& m)
    {
        return { m.data, m.data + (size_t) m.width * (size_t) m.height };
    }

    // The 1e-4 tolerance leaves room for float arithmetic in the points.
    void expectPoint (const SxPoint& p, float x, float y)
    {
        EXPECT_NEAR (p.x, x, 1e-4);
        EXPECT_NEAR (p.y, y, 1e-4);
    }
}

TEST (Ellipse, SmallMaskCentreAndEdges)
{
    for (bool invert : { true, false })
    {
        // Reseeding inside the loop gives both passes the same noise.
        seedRandomFloat (7);
        auto e = makeEllipse ({ 1, 1 }, { 1, 1 });
        SxImageAlphaByte mask (3, 3);
        // With the last argument false every pixel of the 3 × 3 mask is written, as the clipping
        // test shows for a far-away ellipse.
        e.renderMask (mask, invert, false);

        // Centre at distance 0, the other eight at 1 (edge neighbours) or sqrt 2 (corners).
        const int centre = mask.getValue (1, 1);
        EXPECT_TRUE (invert ? (centre >= 253) : (centre <= 1)) << "centre " << centre << " invert " << invert;

        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                if (x != 1 || y != 1)
                {
                    const int v = mask.getValue (x, y);
                    EXPECT_TRUE (invert ? (v <= 1) : (v >= 253)) << x << "," << y << " = " << v;
                }
    }
}

TEST (Ellipse, RenderMaskIsReproducibleAndFollowsItsDefinition)
{
    struct Case { SxPoint centre, radius; double orientation, inner; bool invert; };
    // A half-pixel centre, a rotated ramp from 0.3, a negative turn with a narrow ramp from 0.85,
    // and a centre above the mask's top row.
    const Case cases[] = {
        { { 18.5f, 11 }, { 15, 9 }, 0.0, 0.0, true },
        { { 18, 11 }, { 20, 6 }, 0.7, 0.3, false },
        { { 5, 20 }, { 30, 12 }, -2.1, 0.85, true },
        { { 40, -3 }, { 9, 25 }, 0.0, 0.5, false },
    };

    for (const auto& c : cases)
    {
        auto e = makeEllipse (c.centre, c.radius, c.orientation, c.inner);
        SxImageAlphaByte first (37, 23), second (37, 23);

        // Both renders start from seed 99, so any difference between them would come from the
        // renderer, not the noise.
        seedRandomFloat (99);
        e.renderMask (first, c.invert, false);
        seedRandomFloat (99);
        e.renderMask (second, c.invert, false);

        EXPECT_EQ (bytesOf (first), bytesOf (second));
        // referenceMask reseeds with 99 itself, so it consumes the same draws as each render here.
        EXPECT_EQ (bytesOf (first), referenceMask (e, 37, 23, c.invert, 99));
    }
}

TEST (Ellipse, RowsFromALocalGeneratorFollowTheDefinitionAndContinueIt)
{
    // Widths that leave pixels over after groups of four; every fall-off form (soft, a
    // ramp from an inner ratio, a hard edge with pixels exactly on it, rotated).
    struct Case { SxPoint centre, radius; double orientation, inner; bool invert; int w, h; };
    // Widths 61, 37 and 42 leave 1, 1 and 2 pixels after groups of four.
    const Case cases[] = {
        { { 650.5f, 487.5f }, { 781, 585 }, 0.0, 0.0, true, 61, 9 },
        { { 18, 11 }, { 20, 6 }, 0.0, 0.3, false, 37, 23 },
        { { 5, 20 }, { 30, 12 }, 0.0, 1.0, true, 42, 17 },
        { { 18, 11 }, { 20, 6 }, 0.7, 0.3, true, 37, 23 },
    };

    for (const auto& c : cases)
    {
        auto e = makeEllipse (c.centre, c.radius, c.orientation, c.inner);
        SxImageAlphaByte mask (c.w, c.h);
        // A local generator instead of the shared stream; the comparison below holds only if
        // juce::Random seeded with 4242 yields the same floats as the shared stream after
        // seedRandomFloat (4242).
        juce::Random random (4242);
        // Rows 0 to h cover the whole mask, so it must match the reference from its first pixel.
        e.renderMaskRows (mask, c.invert, 0, c.h, random);

        EXPECT_EQ (bytesOf (mask), referenceMask (e, c.w, c.h, c.invert, 4242)) << c.w << " x " << c.h;

        // The generator stands after the last pixel's draw, as if drawn one by one.
        juce::Random oneByOne (4242);
        for (int i = 0; i < c.w * c.h; ++i)
            oneByOne.nextFloat();
        // Equal seeds show exactly w × h draws were taken, none skipped or added for the leftover
        // pixels.
        EXPECT_EQ (random.getSeed(), oneByOne.getSeed());
    }
}

TEST (Ellipse, ClippingVisitsOnlyTheBoundsWithOneDrawEach)
{
    // Bounds run from centre minus radius to centre plus radius minus one: 10 − 4 = 6 to 10 + 4 −
    // 1 = 13 across, 8 − 3 = 5 to 8 + 3 − 1 = 10 down.
    auto e = makeEllipse ({ 10, 8 }, { 4, 3 });
    const auto bounds = e.getBounds();   // (6, 5, 13, 10): 8 x 6 pixels
    EXPECT_EQ (bounds.left, 6.0f);
    EXPECT_EQ (bounds.bottom, 10.0f);

    SxImageAlphaByte mask (20, 16);
    // 77 marks pixels the render leaves alone.
    mask.fillRect ({ 0, 0, 19, 15 }, 77);
    seedRandomFloat (5);
    // Inverted, with clipping on through the last argument.
    e.renderMask (mask, true, true);
    const float next = randomFloat();

    seedRandomFloat (5);
    // 48 = 8 × 6 draws, one per pixel of the bounds; had the render taken more or fewer, the next
    // value would differ.
    for (int i = 0; i < 48; ++i)
        randomFloat();
    EXPECT_EQ (next, randomFloat());

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool inside = x >= 6 && x <= 13 && y >= 5 && y <= 10;
            if (! inside)
            {
                EXPECT_EQ (mask.getValue (x, y), 77) << x << "," << y;
            }
        }

    // The centre is inside and the mask inverted, so it reads near 255.
    EXPECT_GE (mask.getValue (10, 8), 253);

    // Bounds wholly outside the mask clip onto its edge; without clipping every pixel
    // is written.
    auto outside = makeEllipse ({ -50, -50 }, { 3, 3 });
    SxImageAlphaByte edge (4, 4);
    edge.fillRect ({ 0, 0, 3, 3 }, 77);
    // Not inverted and far from the ellipse, so each of the 16 pixels is outside and its 77 is
    // overwritten with 253 to 255.
    outside.renderMask (edge, false, false);

    for (auto v : bytesOf (edge))
        EXPECT_GE (v, 253);
}

TEST (Ellipse, DegenerateShapesGiveCleanBytes)
{
    // A zero radius has no inside: everything is outside the ellipse.
    for (SxPoint radius : { SxPoint (0, 5), SxPoint (5, 0), SxPoint (0, 0) })
    {
        // A zero radius is tried on each axis alone and on both.
        auto e = makeEllipse ({ 3, 3 }, radius);
        SxImageAlphaByte plain (7, 7), inverted (7, 7);
        e.renderMask (plain, false, false);
        e.renderMask (inverted, true, false);

        for (auto v : bytesOf (plain))
            EXPECT_GE (v, 253);
        for (auto v : bytesOf (inverted))
            EXPECT_LE (v, 1);

        // Even the centre is outside, with an infinite normalised distance rather than 0.
        EXPECT_FALSE (e.contains (e.centre));
        EXPECT_TRUE (std::isinf (e.getNormalisedDistance (e.centre)));
    }

    // An inner ratio of 1 is a hard edge at the ellipse.
    auto hard = makeEllipse ({ 5, 5 }, { 3, 3 }, 0.0, 1.0);
    SxImageAlphaByte mask (11, 11);
    // Inverted, so d < 1 reads near 255 and d ≥ 1 near 0; pixels such as (8, 5) sit exactly at d =
    // 1 and fall outside.
    hard.renderMask (mask, true, false);

    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
        {
            const double d = std::hypot (x - 5.0, y - 5.0) / 3.0;
            const int v = mask.getValue (x, y);
            EXPECT_TRUE (d < 1.0 ? v >= 253 : v <= 1) << x << "," << y << " = " << v;
        }

    // (7.9, 5) is at d = 2.9 / 3 ≈ 0.967 and (8, 5) at exactly 1, so the edge itself is outside.
    EXPECT_TRUE (hard.contains ({ 7.9f, 5 }));
    EXPECT_FALSE (hard.contains ({ 8, 5 }));
}

TEST (Ellipse, BoundsAndHandlePoints)
{
    struct Case { SxPoint centre, radius; double orientation; SxRect bounds; };
    // Same rule as the clipping test: (10, 10) with radius (3, 2) gives 7, 8, 12, 11; a quarter
    // turn swaps the radii; a centre at 10.6 gives 7.6 and 12.6, both cut to 7 and 12.
    const Case cases[] = {
        { { 10, 10 }, { 3, 2 }, 0.0, { 7, 8, 12, 11 } },
        { { -20, -20 }, { 3, 2 }, 0.0, { -23, -22, -1, -1 } },   // maxima start at 0
        { { 10, 10 }, { 3, 2 }, 1.5707963267948966, { 8, 7, 11, 12 } },
        { { 10.6f, 10.6f }, { 3, 3 }, 0.0, { 7, 7, 12, 12 } },
    };

    for (const auto& c : cases)
    {
        const auto b = makeEllipse (c.centre, c.radius, c.orientation).getBounds();
        EXPECT_EQ (b, c.bounds) << b.left << " " << b.top << " " << b.right << " " << b.bottom;
    }

    auto e = makeEllipse ({ 10, 20 }, { 4, 2 });
    // Sides run top, right, bottom, left from index 0; index 5 is outside that range and yields
    // (0, 0).
    expectPoint (e.getSideMidPoint (0), 10, 18);
    expectPoint (e.getSideMidPoint (1), 14, 20);
    expectPoint (e.getSideMidPoint (2), 10, 22);
    expectPoint (e.getSideMidPoint (3), 6, 20);
    expectPoint (e.getSideMidPoint (5), 0, 0);
    // Corners run top-left, top-right, bottom-left, bottom-right.
    expectPoint (e.getCorner (0), 6, 18);
    expectPoint (e.getCorner (1), 14, 18);
    expectPoint (e.getCorner (2), 6, 22);
    expectPoint (e.getCorner (3), 14, 22);
    // Angle π reaches the left end of the long axis; π/2 gives the short radius 2.
    expectPoint (e.getPointAtAngle (3.14159265358979), 6, 20);
    EXPECT_NEAR (e.getRadiusAtAngle (1.5707963267948966), 2.0, 1e-9);

    // A quarter turn carries the ellipse's own right side to the bottom.
    auto turned = makeEllipse ({ 10, 20 }, { 4, 2 }, 1.5707963267948966);
    // The radius 4 turned onto the y axis: (10, 20 + 4).
    expectPoint (turned.getSideMidPoint (1), 10, 24);

    SxPoint p (13, 23);
    // The round trip through unit space must return the same point on a rotated ellipse.
    turned.mapToUnit (p);
    turned.mapFromUnit (p);
    expectPoint (p, 13, 23);

    auto scaled = makeEllipse ({ 50, 50 }, { 10, 20 });
    // The numbers show x scaled by 200 / 100 and y kept: centre 50 → 100 and radius 10 → 20
    // across, both y values unchanged.
    scaled.rescale ({ 200, 100 }, { 100, 100 }, 1);
    expectPoint (scaled.centre, 100, 50);
    expectPoint (scaled.radius, 20, 20);
}

TEST (Ellipse, ContainsWithInnerRatio)
{
    auto e = makeEllipse ({ 0, 0 }, { 100, 100 }, 0.0, 0.5);
    // contains uses the outer ellipse, not the inner ratio: 0.99 lies past 0.5 and still counts as
    // inside.
    EXPECT_TRUE (e.contains ({ 99, 0 }));    // normalised distance 0.99
    EXPECT_FALSE (e.contains ({ 100, 0 }));  // 1.0
    EXPECT_DOUBLE_EQ (e.getNormalisedDistance ({ 0, 50 }), 0.5);
}

TEST (Ellipse, OutlinesHandlesAndColourFalloff)
{
    auto e = makeEllipse ({ 20, 20 }, { 10, 10 });
    SxImageAlphaByte mask (41, 41);
    // With false the outline is drawn; the call with true further down leaves 0 at the same pixel.
    e.drawOutlineAlpha (mask, false);
    int count = 0;

    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if (mask.getValue (x, y) != 0)
            {
                ++count;
                // Coarse segments (0.5 radians here) between truncated corners: the
                // polygon strays from the circle by up to about two pixels.
                const double d = std::hypot (x - 20.0, y - 20.0);
                EXPECT_TRUE (d >= 7.5 && d <= 11.5) << x << "," << y << " at " << d;
            }

    // The circumference is about 2π × 10 ≈ 63 pixels; at least 51 must be set.
    EXPECT_GT (count, 50);
    EXPECT_EQ (mask.getValue (30, 20), 255);
    e.drawOutlineAlpha (mask, true);
    EXPECT_EQ (mask.getValue (30, 20), 0);

    SxImageRgbaBytes image (41, 41);
    e.drawOutline (image, false);
    EXPECT_EQ (image.getPixel (20, 10).toWord(), 0xffffffffu);

    SxImageRgbaBytes handles (41, 41);
    e.drawHandles (handles, false, 2.0f, 4.0f, true);
    EXPECT_EQ (handles.getPixel (20, 24).toWord(), 0xffffffffu);           // cross
    EXPECT_EQ (handles.getPixel (23, 20).toWord(), sxPackColour (255, 0, 0, 0)); // dark ring, radius 3
    // (20, 8) and (32, 20) lie two pixels beyond the side points (20, 10) and (30, 20).
    EXPECT_EQ (handles.getPixel (20, 8).toWord(), 0xffffffffu);            // circle at the top side
    EXPECT_EQ (handles.getPixel (32, 20).toWord(), 0xffffffffu);           // and the right one

    // Opaque red through the inverted fall-off: full inside, nothing outside.
    SxImageRgbaBytes falloff (41, 41);
    // Inverted, so the colour is full at the centre and gone at d ≥ 1; (0, 0) lies at d ≈ 2.83.
    e.renderColourFalloff (falloff, sxPackColour (255, 255, 0, 0), true);
    EXPECT_EQ (falloff.getPixel (20, 20).toWord(), sxPackColour (255, 255, 0, 0));
    EXPECT_EQ (falloff.getPixel (0, 0).toWord(), 0u);
    const auto half = falloff.getPixel (25, 20);   // d = 0.5: s = 0.5, alpha trunc (127.5)
    EXPECT_EQ (half.a, 127);
    // Only alpha falls off; red stays 255 at half strength.
    EXPECT_EQ (half.r, 255);
}
