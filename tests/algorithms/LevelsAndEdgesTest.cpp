/*
 * Checks the levels, auto-levels and edge-mask functions on small hand-built images against
 * expected pixel values. Levels results are compared with referenceLevel, a step-by-step float
 * formula, over the 0..255 ramp from ramp(). In that ramp green runs the opposite way, so each
 * call checks two channels. The edge tests build masks with fillMask or loops. They check for
 * binary output, untouched borders, the same result in place, and a destination of another size
 * being left alone.
 */
#include <gtest/gtest.h>

#include "algorithms/masks/SxAutoLevels.h"
#include "algorithms/masks/SxOutlineMasks.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    /** The levels entry written out step by step. */
    int referenceLevel (int i, int black, int white, float gamma, float amount)
    {
        // Gamma 0.5 takes the else branch and gives exponent 1. Above 0.5 the exponent rises 15
        // per unit, so gamma 0.75 gives about 0.26 × 15 + 1 = 4.9.
        const float e = gamma > 0.5f ? (gamma - 0.49f) * 15.0f + 1.0f : gamma + 0.5f;
        int v;

        // Inputs at or beyond the white or black point snap to 255 or 0 before any gamma, and the
        // amount mix below still blends from them.
        if (i >= white)
            v = 255;
        else if (i <= black)
            v = 0;
        else
        {
            // Stretches black..white over 0..255 by dividing by (white − black)/255. For black 20
            // and white 200, i = 110 gives 90 / 0.706 ≈ 127.
            const double q = (double) (i - black) / ((double) ((float) white / 255.0f) - (double) ((float) black / 255.0f));
            v = q <= 0.0 ? 0 : (q >= 255.0 ? 255 : (int) q);
            // Gamma acts on the stretched value: 127 with exponent 4.9 becomes about 8.
            v = (int) (std::pow ((float) v / 255.0f, e) * 255.0f);
        }

        // Mixes back toward the input. With amount 0.6, i = 110 and v = 8, this gives 0.4 × 110 +
        // 0.6 × 8 = 48.8, truncated to 48.
        if (amount != 1.0f)
            v = (int) ((1.0f - amount) * (float) i + amount * (float) v);

        return v < 0 ? 0 : (v > 255 ? 255 : v);
    }

    // Opaque 256 × 1 ramp with red and blue equal to x and green 255 − x, so one levels call meets
    // every input value twice. The caller owns the image.
    SxImageRgbaBytes* ramp()
    {
        auto* image = new SxImageRgbaBytes (256, 1);

        for (int i = 0; i < 256; ++i)
            image->setPixel (sxPackColour (255, (uint8_t) i, (uint8_t) (255 - i), (uint8_t) i), i, 0);

        return image;
    }

    void fillMask (SxImageAlphaByte& mask, uint8_t v)
    {
        // Treats the mask as width × height contiguous bytes.
        std::fill (mask.data, mask.data + (size_t) mask.width * (size_t) mask.height, v);
    }
}

TEST (Levels, RgbaRampAgainstReference)
{
    std::unique_ptr<SxImageRgbaBytes> image (ramp());
    // Green holds 255 − i, so its expected value is the reference for that input.
    levelsRgba (*image, 20, 200, 0.75f, 0.6f, nullptr);

    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (image->getPixel (i, 0).r, referenceLevel (i, 20, 200, 0.75f, 0.6f)) << i;
        EXPECT_EQ (image->getPixel (i, 0).g, referenceLevel (255 - i, 20, 200, 0.75f, 0.6f)) << i;
        EXPECT_EQ (image->getPixel (i, 0).a, 255);
    }
}

TEST (Levels, IdentitiesTransparencyAndArea)
{
    std::unique_ptr<SxImageRgbaBytes> original (ramp()), image (ramp());
    // Black 0, white 255, exponent 1 and amount 1 is the identity, so the ramp must match its
    // copy.
    levelsRgba (*image, 0, 255, 0.5f, 1.0f, nullptr);
    EXPECT_TRUE (image->equals (*original));
    // Amount 0 mixes all the way back to the input, so even a narrow 40..90 window changes
    // nothing.
    levelsRgba (*image, 40, 90, 0.9f, 0.0f, nullptr);
    EXPECT_TRUE (image->equals (*original));

    // Transparent pixels stay as they are, colour included.
    SxImageRgbaBytes clear (4, 1);
    clear.fill (sxPackColour (0, 100, 100, 100));
    // On an opaque pixel, value 100 with a 50..60 window would become 255. Here alpha is 0, so the
    // whole word must survive.
    levelsRgba (clear, 50, 60, 0.5f, 1.0f, nullptr);
    EXPECT_EQ (clear.getPixel (2, 0).toWord(), sxPackColour (0, 100, 100, 100));

    // An area reaching outside changes only what lies inside the image and the area.
    const SxRect area (250.0f, -5.0f, 400.0f, 3.0f);
    // The area reaches past the image edges, and pixels left of x = 250 keep their ramp values.
    levelsRgba (*image, 0, 100, 0.5f, 1.0f, &area);
    EXPECT_EQ (image->getPixel (249, 0).r, 249);
    EXPECT_EQ (image->getPixel (250, 0).r, 255);
    // Green at x = 250 is 5, and 5 / (100/255) = 12.75 gives an expected 12.
    EXPECT_EQ (image->getPixel (250, 0).g, referenceLevel (5, 0, 100, 0.5f, 1.0f));
}

TEST (Levels, AutoLevelsFindsTheRange)
{
    // Greys 60..180 over the whole picture.
    SxImageRgbaBytes image (200, 100);

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
        {
            // x = 0 gives 60 and x = 199 gives 60 + 24079/200 = 180, so every grey from 60 to 180
            // appears.
            const auto v = (uint8_t) (60 + (x * 121) / 200);
            image.setPixel (sxPackColour (255, v, v, v), x, y);
        }

    const auto counts = thumbnailGreyHistogram (image);
    int total = 0;

    for (int c : counts)
        total += c;

    // The image holds 20 000 pixels but the counts total 10 000, so the histogram is scaled to a
    // fixed total.
    EXPECT_EQ (total, 10000);
    EXPECT_EQ (counts[59], 0);
    EXPECT_GT (counts[60], 10);

    // With amount 1 the found range is stretched: grey 60 lands at 10 or below and 180 at 255.
    autoLevelsRgba (image, 1.0f, nullptr);
    EXPECT_LE (image.getPixel (0, 0).r, 10);
    EXPECT_EQ (image.getPixel (199, 0).r, 255);

    // Half transparent: the counts are scaled to the opaque pixels, so the same range is found.
    SxImageRgbaBytes half (100, 100);

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            half.setPixel (sxPackColour (x < 50 ? 0 : 255, 128, 128, 128), x, y);

    // Half the pixels have alpha 0, and the 5 000 opaque ones alone fill the whole 10 000 count at
    // grey 128.
    EXPECT_EQ (thumbnailGreyHistogram (half)[128], 10000);

    SxImageRgbaBytes empty (10, 10);
    for (int c : thumbnailGreyHistogram (empty))
        ASSERT_EQ (c, 0);
}

TEST (EdgeMasks, SobelStep)
{
    SxImageAlphaByte mask (32, 32), edges (32, 32);

    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            mask.getLinePointer (y)[x] = 100;

    // The step between columns 15 and 16 marks both columns 255. Rows 0 and 31 and the outer
    // columns stay 0, where the 3 × 3 kernel has no full neighbourhood.
    sobelEdgesAlpha (mask, edges);

    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const bool line = (x == 15 || x == 16) && y >= 1 && y <= 30;
            ASSERT_EQ (edges.getValue (x, y), line ? 255 : 0) << x << "," << y;
        }

    // In place gives the same.
    sobelEdgesAlpha (mask, mask);
    // With one image as both source and destination, edges already written must not feed later
    // rows.
    EXPECT_EQ (std::memcmp (mask.data, edges.data, 32 * 32), 0);

    SxImageAlphaByte other (31, 32);
    fillMask (other, 9);
    // A 31-wide destination does not match the 32-wide source, so its bytes must stay 9.
    sobelEdgesAlpha (edges, other);
    EXPECT_EQ (other.getValue (3, 3), 9);
}

TEST (EdgeMasks, SobelColourKeepsAlpha)
{
    SxImageRgbaBytes image (8, 8), out (8, 8);
    out.fill (sxPackColour (77, 1, 1, 1));

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel (sxPackColour (200, x >= 4 ? 50 : 0, 0, x >= 4 ? 10 : 0), x, y);

    // Each channel gets its own gradient. The red step of 50 gives (1 + 2 + 1) × 50 = 200 beside
    // it, blue gives 4 × 10 = 40, and green has no step.
    sobelEdgesRgba (image, out);
    EXPECT_EQ (out.getPixel (3, 3).r, 200);
    EXPECT_EQ (out.getPixel (3, 3).g, 0);
    EXPECT_EQ (out.getPixel (3, 3).b, 40);
    // The destination keeps its own alpha of 77, and column 0, a border, gets 0.
    EXPECT_EQ (out.getPixel (3, 3).a, 77);
    EXPECT_EQ (out.getPixel (0, 3).r, 0);

    sobelEdgesRgba (image, image);
    EXPECT_EQ (image.getPixel (4, 4).r, 200);
    // In place, the source alpha 200 is therefore what remains.
    EXPECT_EQ (image.getPixel (4, 4).a, 200);
}

TEST (EdgeMasks, PencilUniform)
{
    SxImageAlphaByte mask (20, 20), out (20, 20);
    pencilSketchAlpha (mask, out, 3.0f, 1.0f);
    EXPECT_EQ (out.getValue (10, 10), 0);

    fillMask (mask, 200);
    // A uniform 200 mask must come out 255 in all 400 bytes, while the all-zero one gave 0.
    pencilSketchAlpha (mask, out, 3.0f, 1.0f);

    for (int i = 0; i < 400; ++i)
        ASSERT_EQ (out.data[i], 255);
}

TEST (EdgeMasks, AdaptiveThresholds)
{
    // A dark spot 10 levels below a flat surround.
    SxImageAlphaByte mask (21, 21), out (21, 21);
    fillMask (mask, 120);
    mask.getLinePointer (10)[10] = 110;

    // The spot 10 below its surround turns 0 and the flat area turns 255. With 0.0 as the last
    // argument the same spot gives 255, so that argument changes whether a 10-level dip counts.
    adaptiveThresholdAlpha (mask, out, 4.0f, 1.0f);
    EXPECT_EQ (out.getValue (10, 10), 0);
    EXPECT_EQ (out.getValue (2, 2), 255);

    adaptiveThresholdAlpha (mask, out, 4.0f, 0.0f);
    EXPECT_EQ (out.getValue (10, 10), 255);

    SxImageRgbaBytes image (21, 21), colour (21, 21);
    image.fill (sxPackColour (90, 120, 120, 120));
    image.setPixel (sxPackColour (90, 20, 20, 20), 10, 10);
    adaptiveThresholdRgba (image, colour, 4.0f, 0.5f);
    // Colour channels become black or white while the source alpha of 90 is kept.
    EXPECT_EQ (colour.getPixel (10, 10).toWord(), sxPackColour (90, 0, 0, 0));
    EXPECT_EQ (colour.getPixel (1, 1).toWord(), sxPackColour (90, 255, 255, 255));
}

TEST (EdgeMasks, OutlineAndScaledEdges)
{
    // A bright square on black: the outline runs along its edge and the inside stays dark.
    SxImageAlphaByte square (64, 64);

    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x)
            square.getLinePointer (y)[x] = 220;

    SxImageAlphaByte source (square), out (64, 64);
    // The square's edge at x = 16 must be marked strongly, while its flat inside and the far
    // background stay 0.
    outlineEdgesAlpha (source, out, 1.0f, 0.0f, 0.0f, true, 1.0f);
    EXPECT_GT (out.getValue (16, 32), 100);
    EXPECT_EQ (out.getValue (32, 32), 0);
    EXPECT_EQ (out.getValue (2, 2), 0);

    // The result does not depend on the polarity; the work source does.
    SxImageAlphaByte inverted (square), out2 (64, 64);
    // The copy passed with false ends up holding 255 minus the source values, yet the output
    // matches the first call byte for byte.
    outlineEdgesAlpha (inverted, out2, 1.0f, 0.0f, 0.0f, false, 1.0f);
    EXPECT_EQ (std::memcmp (out.data, out2.data, 64 * 64), 0);
    EXPECT_EQ (inverted.getValue (32, 32), 255 - source.getValue (32, 32));

    // Dark fill unites a blurred mask of the dark bytes.
    SxImageAlphaByte filled (square), out3 (64, 64);
    // With dark fill 2.0, the far corner, which is dark in the source, becomes 255.
    outlineEdgesAlpha (filled, out3, 1.0f, 0.0f, 2.0f, true, 1.0f);
    EXPECT_EQ (out3.getValue (2, 2), 255);

    SxImageAlphaByte scaledOut (64, 64);
    scaledEdgesAlpha (square, scaledOut, 1.0f, 32.0f);
    EXPECT_GT (scaledOut.getValue (16, 32), 50);
    EXPECT_EQ (scaledOut.getValue (32, 32), 0);

    SxImageAlphaByte small (square);
    // Works in place on one image: the edge stays above 50 and the inside below 20.
    outlineEdgesAlphaScaled (small, 1.0f, 0.5f, 32.0f);
    EXPECT_GT (small.getValue (16, 32), 50);
    EXPECT_LT (small.getValue (32, 32), 20);

    // A size below 1 writes nothing.
    SxImageAlphaByte untouched (64, 64);
    scaledEdgesAlpha (square, untouched, 1.0f, 0.0f);
    EXPECT_EQ (untouched.getValue (16, 32), 0);
}

TEST (EdgeMasks, PhotocopyPreset)
{
    SxImageAlphaByte mask (40, 40), out (40, 40);
    fillMask (mask, 200);

    for (int y = 10; y < 30; ++y)
        mask.getLinePointer (y)[20] = 20;

    // The one-pixel dark line must come out darker than the flat 200 background, and the input
    // mask must keep its values.
    photocopyPresetAlpha (mask, out, 8.0f);
    EXPECT_LT (out.getValue (20, 20), out.getValue (5, 5));
    EXPECT_EQ (mask.getValue (20, 20), 20);
}
