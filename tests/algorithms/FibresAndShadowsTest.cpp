#include <gtest/gtest.h>

#include "algorithms/lighting/SxDropShadows.h"
#include "algorithms/lighting/SxFibreStrokes.h"

namespace
{
    int changedPixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        int n = 0;

        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                n += a.getPixel (x, y).toWord() != b.getPixel (x, y).toWord() ? 1 : 0;

        return n;
    }

    void fillRect (SxImageAlphaByte& mask, int x0, int y0, int x1, int y1, uint8_t v)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                mask.getLinePointer (y)[x] = v;
    }
}

TEST (Fibres, TaperedSegment)
{
    SxImageRgbaBytes image (40, 20);
    image.fill (sxPackColour (255, 255, 255, 255));
    const uint32_t red = sxPackColour (255, 255, 0, 0);

    drawTaperedSegment (image, red, 5.0f, 10.0f, 3.0f, 1.0f, 35.0f, 10.0f, 3.0f, 1.0f, 1.0f);
    EXPECT_EQ (image.getPixel (20, 10).toWord(), red);              // on the axis: full coverage
    EXPECT_EQ (image.getPixel (20, 15).toWord(), sxPackColour (255, 255, 255, 255));
    EXPECT_EQ (image.getPixel (0, 10).toWord(), sxPackColour (255, 255, 255, 255));
    EXPECT_LT (image.getPixel (20, 12).g, 255);                     // soft edge
    EXPECT_GT (image.getPixel (20, 12).g, 0);

    // Coinciding ends draw a round dab instead of dividing by zero.
    SxImageRgbaBytes dot (20, 20);
    drawTaperedSegment (dot, red, 10.0f, 10.0f, 4.0f, 1.0f, 10.0f, 10.0f, 4.0f, 1.0f, 1.0f);
    EXPECT_EQ (dot.getPixel (10, 10).toWord(), red);
    EXPECT_EQ (dot.getPixel (12, 10).a, dot.getPixel (10, 12).a);
    EXPECT_EQ (dot.getPixel (8, 10).a, dot.getPixel (10, 8).a);
    EXPECT_EQ (dot.getPixel (15, 10).a, 0);

    // A zero minimum radius and zero radii draw nothing rather than dividing by zero.
    SxImageRgbaBytes none (20, 20);
    drawTaperedSegment (none, red, 10.0f, 10.0f, 0.0f, 1.0f, 10.0f, 10.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ (none.getPixel (10, 10).a, 0);
}

TEST (Fibres, ScatterIsRepeatableAndFollowsTheMask)
{
    SxImageAlphaByte mask (60, 40);
    SxImageRgbaBytes a (60, 40), b (60, 40), empty (60, 40);
    const uint32_t brown = sxPackColour (255, 120, 90, 60);

    scatterFibres (empty, nullptr, mask, 1.0f, 8.0f, false, brown, 1.0f, 1.0f);
    EXPECT_EQ (changedPixels (empty, SxImageRgbaBytes (60, 40)), 0);

    fillRect (mask, 20, 10, 40, 30, 255);
    scatterFibres (a, nullptr, mask, 1.0f, 8.0f, false, brown, 1.0f, 1.0f);
    scatterFibres (b, nullptr, mask, 1.0f, 8.0f, false, brown, 1.0f, 1.0f);
    EXPECT_TRUE (a.equals (b));
    EXPECT_GT (changedPixels (a, empty), 50);
    EXPECT_EQ (a.getPixel (2, 2).a, 0);    // far from the mask

    // Colours from a source of another size.
    SxImageRgbaBytes source (30, 20), c (60, 40);
    source.fill (sxPackColour (255, 0, 200, 0));
    scatterFibres (c, &source, mask, 1.0f, 8.0f, true, brown, 1.0f, 1.0f);
    EXPECT_NEAR (c.getPixel (30, 20).g, 200, 1);
    EXPECT_EQ (c.getPixel (30, 20).r, 0);

    // A mask of another size is refused.
    SxImageAlphaByte wrong (59, 40);
    SxImageRgbaBytes d (60, 40);
    fillRect (wrong, 0, 0, 59, 40, 255);
    scatterFibres (d, nullptr, wrong, 1.0f, 8.0f, false, brown, 1.0f, 1.0f);
    EXPECT_EQ (changedPixels (d, empty), 0);
}

TEST (DropShadows, FromMask)
{
    SxImageRgbaBytes image (40, 40), original (40, 40);
    image.fill (sxPackColour (255, 255, 255, 255));
    original.copyFrom (image);

    SxImageAlphaByte mask (40, 40);
    dropShadowFromMask (image, mask, sxPackColour (255, 0, 0, 0), 4.0f, 3.0f, 3.0f);
    EXPECT_TRUE (image.equals (original));     // an empty mask changes nothing

    fillRect (mask, 10, 10, 20, 20, 255);
    dropShadowFromMask (image, mask, sxPackColour (0, 0, 0, 0), 4.0f, 3.0f, 3.0f);
    EXPECT_TRUE (image.equals (original));     // a transparent colour changes nothing

    // Radius below 2: the mask unblurred, shifted by the offset.
    dropShadowFromMask (image, mask, sxPackColour (128, 0, 0, 0), 1.0f, 5.0f, 2.0f);
    EXPECT_EQ (image.getPixel (20, 15).r, 127);
    EXPECT_EQ (image.getPixel (14, 15).r, 255);
    EXPECT_EQ (image.getPixel (20, 11).r, 255);

    // Mask at the leading edge: its whole shadow is drawn, none of it cut off by the offset.
    SxImageAlphaByte edgeMask (40, 40);
    fillRect (edgeMask, 0, 0, 3, 40, 255);
    image.copyFrom (original);
    dropShadowFromMask (image, edgeMask, sxPackColour (255, 0, 0, 0), 1.0f, 5.0f, 0.0f);
    EXPECT_EQ (image.getPixel (5, 20).r, 0);
    EXPECT_EQ (image.getPixel (7, 20).r, 0);
    EXPECT_EQ (image.getPixel (8, 20).r, 255);

    // Blurred: soft edge.
    image.copyFrom (original);
    dropShadowFromMask (image, mask, sxPackColour (255, 0, 0, 0), 8.0f, 0.0f, 0.0f);
    EXPECT_LT (image.getPixel (15, 15).r, 128);
    EXPECT_GT (image.getPixel (21, 15).r, 20);
    EXPECT_LT (image.getPixel (21, 15).r, 250);

    // An inverted area draws nothing.
    image.copyFrom (original);
    const SxRect inverted (30.0f, 0.0f, 10.0f, 5.0f);
    dropShadowFromMask (image, mask, sxPackColour (255, 0, 0, 0), 1.0f, 0.0f, 0.0f, &inverted);
    EXPECT_TRUE (image.equals (original));
}

TEST (DropShadows, BehindImageAndPlaced)
{
    SxImageRgbaBytes opaque (20, 20), original (20, 20);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            opaque.setPixel (sxPackColour (255, (uint8_t) (x * 10), (uint8_t) (y * 10), 7), x, y);

    original.copyFrom (opaque);
    dropShadowBehindImage (opaque, sxPackColour (255, 0, 0, 0), 4.0f, 2.0f, 2.0f);
    EXPECT_TRUE (opaque.equals (original));

    // A small opaque square on a transparent image casts a shadow behind it.
    SxImageRgbaBytes sprite (20, 20);

    for (int y = 5; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            sprite.setPixel (sxPackColour (255, 200, 0, 0), x, y);

    dropShadowBehindImage (sprite, sxPackColour (200, 0, 0, 0), 1.0f, 3.0f, 3.0f);
    EXPECT_EQ (sprite.getPixel (7, 7).toWord(), sxPackColour (255, 200, 0, 0));
    EXPECT_EQ (sprite.getPixel (11, 11).a, 200);
    EXPECT_EQ (sprite.getPixel (2, 2).a, 0);

    // Placed mask: image pixel (x, y) reads mask (x + 4 - 1, y + 0 - 2).
    SxImageRgbaBytes image (20, 20);
    image.fill (sxPackColour (255, 255, 255, 255));
    SxImageAlphaByte mask (6, 6);
    fillRect (mask, 0, 0, 6, 6, 255);
    dropShadowFromMaskAt (image, mask, sxPackColour (255, 0, 0, 0), 1.0f, 1.0f, 2.0f, { 4.0f, 0.0f });
    EXPECT_EQ (image.getPixel (0, 2).r, 0);
    EXPECT_EQ (image.getPixel (0, 1).r, 255);
    EXPECT_EQ (image.getPixel (2, 7).r, 0);
    EXPECT_EQ (image.getPixel (3, 7).r, 255);
}
