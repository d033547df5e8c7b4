/*
 * Checks the tone curve with tint, colourise through a mask, and soft glow. fillPattern gives
 * every pixel its own colour, with alpha rising from 100 by row. toneCurveTint must copy the
 * source when neutral, wrap a hue shift past 255, and move a grey ramp as contrast and brightness
 * require. colouriseThroughMask is checked for mask weights and for refusing a wrong size.
 * softGlow must brighten, and with glow 0 it must match a plain brightness and contrast lift.
 */
#include <gtest/gtest.h>

#include "algorithms/tone/SxGlowToneColourise.h"
#include "filters/SxToneCurves.h"

#include <cstdlib>

namespace
{
    void fillPattern (SxImageRgbaBytes& image)
    {
        // Red rises and green falls by 8 per column and blue rises by 8 per row, which stays in
        // byte range for sizes up to 32.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.setPixel (sxPackColour ((uint8_t) (100 + y), (uint8_t) (x * 8), (uint8_t) (255 - x * 8), (uint8_t) (y * 8)), x, y);
    }
}

TEST (ToneCurve, NeutralCopies)
{
    SxImageRgbaBytes source (32, 32), dest (32, 32);
    fillPattern (source);
    // With every amount 0 the tint colour has no effect, its alpha 200 included, and dest must
    // equal source.
    toneCurveTint (dest, source, 0.0f, 0.0f, sxPackColour (200, 255, 0, 0), 0.0f, 0.0f);
    EXPECT_TRUE (dest.equals (source));
}

TEST (ToneCurve, HueShiftWraps)
{
    // A pixel whose hue byte is 250 moves to 4.
    SxPixel p { 255, 0, 0, 0 }, check {};
    bool found = false;

    // Searches red and blue in steps of 5, with green at 40, for a colour whose HSL hue byte, held
    // in r, is exactly 250.
    for (int r = 255; r >= 0 && ! found; r -= 5)
        for (int b = 0; b < 256 && ! found; b += 5)
        {
            p = { 255, (uint8_t) r, 40, (uint8_t) b };
            check = p;
            pixelRgbToHsl (check);
            found = check.r == 250;
        }

    ASSERT_TRUE (found);

    SxImageRgbaBytes source (1, 1), dest (1, 1);
    source.setPixel (p.toWord(), 0, 0);
    // A shift of 0.1 takes hue 250 to 4, wrapping past 255 rather than stopping there.
    toneCurveTint (dest, source, 0.0f, 0.0f, 0u, 0.0f, 0.1f);

    SxPixel out = dest.getPixel (0, 0);
    pixelRgbToHsl (out);
    EXPECT_NEAR (out.r, 4, 1);

    SxPixel expected = check;
    expected.r = 4;
    pixelHslToRgb (expected);
    // Only the hue may change: the expected word is the found HSL pixel with hue 4, turned back
    // into RGB.
    EXPECT_EQ (dest.getPixel (0, 0).toWord(), expected.toWord());
}

TEST (ToneCurve, ContrastAndBrightness)
{
    SxImageRgbaBytes source (256, 1), steeper (256, 1), flatter (256, 1), clamped (256, 1), brighter (256, 1);

    for (int i = 0; i < 256; ++i)
        source.setPixel (sxPackColour (255, (uint8_t) i, (uint8_t) i, (uint8_t) i), i, 0);

    // Positive contrast pushes 60 down and 200 up, and negative contrast pulls both toward the
    // middle.
    toneCurveTint (steeper, source, 0.0f, 0.5f, 0u, 0.0f, 0.0f);
    toneCurveTint (flatter, source, 0.0f, -0.5f, 0u, 0.0f, 0.0f);
    EXPECT_LT (steeper.getPixel (60, 0).r, 60);
    EXPECT_GT (steeper.getPixel (200, 0).r, 200);
    EXPECT_GT (flatter.getPixel (60, 0).r, 60);
    EXPECT_LT (flatter.getPixel (200, 0).r, 200);

    // Contrast 1 behaves as 0.99.
    SxImageRgbaBytes ninetyNine (256, 1);
    toneCurveTint (clamped, source, 0.0f, 1.0f, 0u, 0.0f, 0.0f);
    toneCurveTint (ninetyNine, source, 0.0f, 0.99f, 0u, 0.0f, 0.0f);
    // Contrast 1 must give exactly the result of 0.99.
    EXPECT_TRUE (clamped.equals (ninetyNine));

    toneCurveTint (brighter, source, 0.5f, 0.0f, 0u, 0.0f, 0.0f);
    // The values fit v + (255 − v) × 0.5 for positive brightness and v × 0.5 for negative: 0 →
    // 127, 255 → 255, 200 → 100.
    EXPECT_EQ (brighter.getPixel (0, 0).r, 127);
    EXPECT_EQ (brighter.getPixel (255, 0).r, 255);
    toneCurveTint (brighter, source, -0.5f, 0.0f, 0u, 0.0f, 0.0f);
    EXPECT_EQ (brighter.getPixel (200, 0).r, 100);
}

TEST (Colourise, MaskWeights)
{
    SxImageRgbaBytes image (3, 1);
    image.fill (sxPackColour (255, 255, 255, 255));
    SxImageAlphaByte mask (3, 1);
    mask.getLinePointer (0)[1] = 255;
    mask.getLinePointer (0)[2] = 128;

    const uint32_t colour = sxPackColour (255, 200, 100, 0);
    colouriseThroughMask (image, mask, colour);

    EXPECT_EQ (image.getPixel (0, 0).toWord(), sxPackColour (255, 255, 255, 255));

    // Weight 254 / 255 toward the multiply (200 x 255) >> 8 = 199.
    const float t = 1.0f - 254.0f / 255.0f;
    // t = 1/255, so red is 1 + 199 × 254/255 ≈ 199.2, truncated to 199.
    EXPECT_EQ (image.getPixel (1, 0).r, (int) (255.0f * t + 199.0f * (1.0f - t)));
    EXPECT_EQ (image.getPixel (1, 0).b, (int) (255.0f * t + 0.0f * (1.0f - t)));
    EXPECT_EQ (image.getPixel (1, 0).a, 255);
    // The half-weight mask at pixel 2 leaves it closer to white.
    EXPECT_GT (image.getPixel (2, 0).r, image.getPixel (1, 0).r);

    SxImageAlphaByte wrong (2, 1);
    SxImageRgbaBytes kept (3, 1);
    kept.fill (sxPackColour (255, 9, 9, 9));
    // A 2 × 1 mask on a 3 × 1 image is refused, and the 9s remain.
    colouriseThroughMask (kept, wrong, colour);
    EXPECT_EQ (kept.getPixel (0, 0).r, 9);
}

TEST (SoftGlow, BrightensAndKeepsSize)
{
    SxImageRgbaBytes image (40, 30);
    fillPattern (image);
    // Holds the pixels from before softGlow changes the image in place.
    SxImageRgbaBytes before (image, SxImageRgbaBytes::RawCopy {});

    softGlow (image, sxPackColour (0, 0, 0, 0), 0.0f, 4.0f, 0.5f, 0.3f);
    EXPECT_FALSE (image.equals (before));

    long sumBefore = 0, sumAfter = 0;

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            sumBefore += before.getPixel (x, y).g;
            sumAfter += image.getPixel (x, y).g;
            ASSERT_NEAR (image.getPixel (x, y).a, before.getPixel (x, y).a, 2);
        }

    // Summing green over all 1200 pixels shows a net brightening, while alpha moves by at most 2.
    EXPECT_GT (sumAfter, sumBefore);
}

TEST (SoftGlow, NoGlowKeepsTheSharpPicture)
{
    // Glow 0 blends the combination all the way back to the sharp picture: a hard step stays
    // hard (only the brightness and contrast lift remains).
    SxImageRgbaBytes image (40, 20), lifted (40, 20);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel (x < 20 ? sxPackColour (255, 40, 40, 40) : sxPackColour (255, 220, 220, 220), x, y);

    // The expected lift is the last softGlow argument scaled: 0.2 × 0.25 = 0.05 brightness and 0.2
    // × 0.45 = 0.09 contrast.
    brightnessContrast (lifted, image, 0.2f * 0.25f, 0.2f * 0.45f);
    softGlow (image, 0u, 0.0f, 6.0f, 0.0f, 0.2f);

    // Every column of row 10, the step included, must stay within 1 of the lifted picture, so no
    // blur spreads across the step.
    for (int x = 0; x < 40; ++x)
        ASSERT_LE (std::abs ((int) image.getPixel (x, 10).r - (int) lifted.getPixel (x, 10).r), 1) << x;
}
