/*
 * Tests mask growing and bevelled edge rendering. For mask growing, featherGrowMask grows or
 * shrinks an alpha mask with a soft cone, or with a bevel profile when one is given;
 * featherBorderBand keeps only the band round the shape; and blurGrowMask grows by blurring. For
 * bevels, renderBevelEdges composites content into a target through a mask for the straight,
 * plain, torn paper and ripped types, and for an unknown type. fillRect fills the half-open
 * rectangle [x0, x1) by [y0, y1), countAbove counts mask bytes above a threshold, and sameBytes
 * compares two images byte for byte.
 */
#include <gtest/gtest.h>

#include "algorithms/lighting/SxBevelEdges.h"
#include "algorithms/lighting/SxMaskGrow.h"

#include <cstring>

namespace
{
    void fillRect (SxImageAlphaByte& mask, int x0, int y0, int x1, int y1, uint8_t v)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                mask.getLinePointer (y)[x] = v;
    }

    int countAbove (const SxImageAlphaByte& mask, int threshold)
    {
        int n = 0;

        for (int i = 0; i < mask.width * mask.height; ++i)
            n += mask.data[i] > threshold ? 1 : 0;

        return n;
    }

    bool sameBytes (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        // The compare reads width x height x 4 bytes from row 0, treating the rows as one
        // contiguous block, so both images must have the same size.
        return std::memcmp (a.getLinePointer (0), b.getLinePointer (0), (size_t) a.width * (size_t) a.height * 4) == 0;
    }
}

TEST (MaskGrow, SinglePixelCone)
{
    SxImageAlphaByte dot (21, 21), grown (21, 21);
    dot.getLinePointer (10)[10] = 255;

    // A single 255 dot grown by radius 4 is 255 at the centre and 223 at its four neighbours. It
    // falls off more slowly on the diagonal and reaches 0 at distance 5.
    featherGrowMask (dot, grown, 4, true, nullptr);
    EXPECT_EQ (grown.getValue (10, 10), 255);
    EXPECT_EQ (grown.getValue (11, 10), 223);
    EXPECT_EQ (grown.getValue (10, 11), 223);
    EXPECT_EQ (grown.getValue (9, 10), 223);
    EXPECT_EQ (grown.getValue (15, 10), 0);
    EXPECT_GT (grown.getValue (12, 12), 0);
    EXPECT_LT (grown.getValue (12, 12), 223);

    // The straight profile turns the cone into a solid disc.
    SxBevelStraight straight;
    SxImageAlphaByte disc (21, 21);
    // With the straight profile every byte is either 0 or 255: distance 4 stays inside the disc
    // and distance 5 falls outside.
    featherGrowMask (dot, disc, 4, true, &straight);

    for (int i = 0; i < 21 * 21; ++i)
        EXPECT_TRUE (disc.data[i] == 0 || disc.data[i] == 255);

    EXPECT_EQ (disc.getValue (14, 10), 255);
    EXPECT_EQ (disc.getValue (10, 6), 255);
    EXPECT_EQ (disc.getValue (15, 10), 0);

    // In place gives the same bytes.
    SxImageAlphaByte inPlace (dot);
    // The same image as source and destination must give the same bytes as a separate destination.
    featherGrowMask (inPlace, inPlace, 4, true, nullptr);
    EXPECT_EQ (std::memcmp (inPlace.data, grown.data, 21 * 21), 0);

    // A radius far beyond the image costs no more than the image.
    SxImageAlphaByte wide (21, 21);
    // A radius of fifty million still finishes, with the far corner at 254 or more.
    featherGrowMask (dot, wide, 50000000, true, nullptr);
    EXPECT_EQ (wide.getValue (10, 10), 255);
    EXPECT_GE (wide.getValue (20, 20), 254);

    // The band keeps only the ring round the shape.
    SxImageAlphaByte band (21, 21);
    // The band is the grown mask with the original shape removed: the dot becomes 0 and the ring
    // keeps the cone's 223, while the source stays unchanged.
    featherBorderBand (dot, band, 4, true, nullptr);
    EXPECT_EQ (band.getValue (10, 10), 0);
    EXPECT_EQ (band.getValue (11, 10), 223);
    EXPECT_EQ (dot.getValue (10, 10), 255);
}

TEST (MaskGrow, FullEmptyAndInward)
{
    SxImageAlphaByte full (30, 20), out (30, 20);
    std::memset (full.data, 255, 600);

    for (bool outward : { true, false })
    {
        // A full mask stays full whether the edge moves outward or inward.
        featherGrowMask (full, out, 5, outward, nullptr);
        EXPECT_EQ (countAbove (out, 254), 600) << outward;
    }

    SxImageAlphaByte empty (30, 20);
    featherGrowMask (empty, out, 5, true, nullptr);
    EXPECT_EQ (countAbove (out, 0), 0);

    // Shrinking a square: the rim softens inward, the centre stays, the source is untouched.
    SxImageAlphaByte square (40, 40), shrunk (40, 40);
    fillRect (square, 10, 10, 30, 30, 255);
    featherGrowMask (square, shrunk, 4, false, nullptr);
    EXPECT_EQ (shrunk.getValue (20, 20), 255);
    EXPECT_LT (shrunk.getValue (10, 20), 255);
    EXPECT_GT (shrunk.getValue (14, 20), shrunk.getValue (11, 20));
    EXPECT_EQ (shrunk.getValue (5, 20), 0);
    EXPECT_EQ (square.getValue (10, 20), 255);

    // An inward band is the ring inside the edge.
    SxImageAlphaByte ring (40, 40);
    featherBorderBand (square, ring, 4, false, nullptr);
    EXPECT_EQ (ring.getValue (20, 20), 0);
    EXPECT_GT (ring.getValue (10, 20), 0);
    EXPECT_EQ (ring.getValue (5, 20), 0);

    // Growing by blur: every covered value becomes 255; radius 0 copies.
    SxImageAlphaByte blurred (40, 40);
    // Growing by blur with radius 3 reaches x 8, two pixels outside the square's edge at 10, but
    // not x 3.
    blurGrowMask (square, blurred, 3, nullptr);
    EXPECT_EQ (blurred.getValue (8, 20), 255);
    EXPECT_EQ (blurred.getValue (3, 20), 0);
    // A radius of 0 copies the source unchanged.
    blurGrowMask (square, blurred, 0, nullptr);
    EXPECT_EQ (std::memcmp (blurred.data, square.data, 1600), 0);

    // Near the bottom edge the last row's edges count for the rows below: the same cone
    // as at the top.
    SxImageAlphaByte bar (20, 20), grownBar (20, 20);
    fillRect (bar, 5, 0, 15, 20, 255);
    featherGrowMask (bar, grownBar, 3, true, nullptr);
    // The bar runs from the top row to the bottom row, so equal values at rows 0, 10 and 19 mean
    // the image's top and bottom limits do not shape the cone.
    EXPECT_EQ (grownBar.getValue (3, 19), grownBar.getValue (3, 10));
    EXPECT_EQ (grownBar.getValue (3, 0), grownBar.getValue (3, 10));
}

TEST (BevelEdges, StraightFramePlainAndUnknown)
{
    const uint32_t white = sxPackColour (255, 255, 255, 255), red = sxPackColour (255, 255, 0, 0);
    SxImageRgbaBytes content (80, 80);
    content.fill (sxPackColour (255, 0, 0, 255));

    SxImageAlphaByte mask (80, 80);
    fillRect (mask, 20, 20, 60, 60, 255);
    SxImageRgbaBytes target (80, 80);
    target.fill (white);

    // The straight type paints a 6-pixel frame in the edge colour at columns 20 to 25 and 54 to
    // 59. Inside the frame the content shows through, and outside the mask the target stays white.
    renderBevelEdges (target, content, mask, nullptr, nullptr, 0.0f, 0.5f, red, 1, sxBevelStraight, 1.0f, 1.0f,
                      false, nullptr, 0.0f);

    for (int x : { 20, 25, 54, 59 })
        EXPECT_EQ (target.getPixel (x, 40).toWord(), red) << x;

    for (int x : { 26, 40, 53 })
        EXPECT_EQ (target.getPixel (x, 40).toWord(), content.getPixel (x, 40).toWord()) << x;

    EXPECT_EQ (target.getPixel (19, 40).toWord(), white);
    EXPECT_EQ (target.getPixel (40, 25).toWord(), red);
    EXPECT_EQ (target.getPixel (40, 26).toWord(), content.getPixel (40, 26).toWord());
    // The straight type leaves the mask as it was.
    EXPECT_EQ (mask.getValue (20, 40), 255);
    EXPECT_EQ (mask.getValue (19, 40), 0);

    // Plain: half-transparent content comes through at alpha a x a / 255.
    SxImageRgbaBytes ghost (80, 80), plainTarget (80, 80);
    ghost.fill (sxPackColour (100, 10, 20, 30));
    SxImageAlphaByte fullMask (80, 80);
    std::memset (fullMask.data, 255, 6400);
    renderBevelEdges (plainTarget, ghost, fullMask, nullptr, nullptr, 0.5f, 0.5f, red, 1, sxBevelPlain, 1.0f, 1.0f,
                      false, nullptr, 0.0f);
    // Alpha 100 through alpha 100 gives 100 x 100 / 255, about 39.2, truncated in float to 39,
    // while the colour channels pass through unchanged.
    EXPECT_EQ (plainTarget.getPixel (3, 3).a, (int) (100.0f / 255.0f * 100.0f));
    EXPECT_EQ (plainTarget.getPixel (3, 3).r, 10);

    // An unknown type leaves the target as it was and the mask empty.
    SxImageRgbaBytes untouched (80, 80), before (80, 80);
    untouched.fill (white);
    before.fill (white);
    SxImageAlphaByte shape (80, 80);
    fillRect (shape, 20, 20, 60, 60, 255);
    // Type 7 is none of the types tested here; the target is left untouched and the mask is
    // cleared.
    renderBevelEdges (untouched, content, shape, nullptr, nullptr, 0.5f, 0.5f, red, 1, 7, 1.0f, 1.0f,
                      false, nullptr, 0.0f);
    EXPECT_TRUE (sameBytes (untouched, before));
    EXPECT_EQ (countAbove (shape, 0), 0);
}

TEST (BevelEdges, TornPaperAndRippedEdges)
{
    const uint32_t paper = sxPackColour (255, 240, 235, 220);
    SxImageRgbaBytes content (160, 120);
    content.fill (sxPackColour (255, 30, 60, 120));

    for (int type : { sxBevelTornPaper, sxBevelRipped })
    {
        SxImageAlphaByte mask (160, 120), fringe (160, 120);
        fillRect (mask, 40, 30, 120, 90, 255);
        SxImageRgbaBytes flat (160, 120);
        SxHeightField field (160, 120);
        // Both types are given a height field and a fringe mask to fill. The middle keeps the
        // content, a fringe is drawn, and the corner outside the cut stays transparent.
        renderBevelEdges (flat, content, mask, &field, &fringe, 0.5f, 0.5f, paper, 3, type, 1.0f, 1.0f,
                          false, nullptr, 0.5f);

        // The middle shows the content; a fringe appears near the cut.
        EXPECT_EQ (flat.getPixel (80, 60).toWord(), content.getPixel (80, 60).toWord()) << type;
        EXPECT_GT (countAbove (fringe, 0), 0) << type;
        EXPECT_EQ (flat.getPixel (2, 2).a, 0) << type;

        float highest = 0.0f;

        for (int i = 0; i < 160 * 120; ++i)
            highest = std::max (highest, field.data[i]);

        // Only torn paper raises the height field.
        if (type == sxBevelTornPaper)
            EXPECT_GT (highest, 0.0f);
        else
            EXPECT_EQ (highest, 0.0f);    // only torn paper has relief
    }

    // With a shading the torn paper is lit (the newsprint texture may be absent) and repeatable.
    SxImageRgbaBytes litA (160, 120), litB (160, 120), flat (160, 120);

    // litA and litB run with a shading, while flat runs without one. Equal lit results show the
    // lit render repeats exactly, and a different unlit result shows the shading changes the
    // output.
    for (auto* target : { &litA, &litB, &flat })
    {
        SxImageAlphaByte mask (160, 120);
        fillRect (mask, 40, 30, 120, 90, 255);
        SxShading shading;
        renderBevelEdges (*target, content, mask, nullptr, nullptr, 0.5f, 0.5f, paper, 3, sxBevelTornPaper, 1.0f,
                          1.0f, false, target == &flat ? nullptr : &shading, 0.5f);
    }

    EXPECT_TRUE (sameBytes (litA, litB));
    EXPECT_FALSE (sameBytes (litA, flat));
}
