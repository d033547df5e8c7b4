/*
 * Tests the noise generators: per-channel colour grain, fractal noise in a mask and value noise.
 * Results depend only on the settings and the seed, so the tests compare repeated runs. Zero or
 * negative sizes, spacing, frequency or factor, and empty images, must leave the pixels alone.
 * Octave counts above 8 must be limited to 8, and rows longer than 32767 pixels must be filled to
 * the end.
 */
#include <gtest/gtest.h>

#include "filters/SxNoiseTextures.h"
#include "EffectsTestImages.h"

using namespace effectstest;

TEST (NoiseTextures, ColourGrainAmountZeroIsIdentityAndChannelsDiffer)
{
    SxImageRgbaBytes image (64, 40), original (64, 40);
    paintPattern (image);
    original.copyFrom (image);

    // An amount of 0 must return every pixel unchanged.
    applyColourGrain (image, 6.0f, 1.0f, 5, 0.0f);
    EXPECT_TRUE (image.equals (original));

    SxImageRgbaBytes grey (64, 40);
    grey.fill (argb (77, 128, 128, 128));
    // Grey 128 at alpha 77 reveals the noise. More than half the pixels must differ between red
    // and green, and between green and blue, so each channel gets its own noise, while alpha stays
    // 77.
    applyColourGrain (grey, 6.0f, 1.0f, 5, 1.0f);

    int redGreen = 0, greenBlue = 0, changed = 0;

    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x)
        {
            const auto p = grey.getPixel (x, y);
            EXPECT_EQ (p.a, 77);
            redGreen += p.r != p.g;
            greenBlue += p.g != p.b;
            changed += p.r != 128;
        }

    EXPECT_GT (redGreen, 64 * 40 / 2);
    EXPECT_GT (greenBlue, 64 * 40 / 2);
    EXPECT_GT (changed, 64 * 40 / 2);
}

TEST (NoiseTextures, RepeatablePerSeed)
{
    auto make = [] (int seed)
    {
        SxImageAlphaByte a (50, 30);
        generateNoiseAlpha (a, 6.0f, 1.0f, 8, 0.6f, seed);
        return a;
    };

    const auto a = make (3), b = make (3), c = make (4);
    EXPECT_TRUE (sameBytes (a, b));
    EXPECT_FALSE (sameBytes (a, c));

    SxImageAlphaByte f1 (40, 40), f2 (40, 40);
    // The arguments are seed 9, frequency 2, then 50, 4 and factor 1.5, with meanings as in the
    // out-of-range checks below. Two calls with the same arguments must fill identical bytes.
    fillValueNoise (f1, 9, 2.0f, 50.0f, 4.0f, 1.5f);
    fillValueNoise (f2, 9, 2.0f, 50.0f, 4.0f, 1.5f);
    EXPECT_TRUE (sameBytes (f1, f2));

    int distinct = 0;

    // More than 100 of the 1599 other bytes must differ from the first, showing that the noise
    // varies.
    for (int i = 1; i < 40 * 40; ++i)
        distinct += f1.data[i] != f1.data[0];

    EXPECT_GT (distinct, 100);

    SxImageRgbaBytes g1 (30, 20), g2 (30, 20);
    paintPattern (g1);
    paintPattern (g2);
    applyColourGrain (g1, 4.0f, 2.0f, 11, 0.7f);
    applyColourGrain (g2, 4.0f, 2.0f, 11, 0.7f);
    EXPECT_TRUE (g1.equals (g2));
}

TEST (NoiseTextures, OutOfRangeSettingsLeaveTheImage)
{
    SxImageAlphaByte mask (20, 10);
    paintMask (mask);
    SxImageAlphaByte original (mask);

    generateNoiseAlpha (mask, 0.0f, 1.0f, 4, 0.5f, 1);          // size 0: no lattice
    generateNoiseAlpha (mask, 6.0f, -1.0f, 4, 0.5f, 1);         // negative spacing
    fillValueNoise (mask, 1, 0.0f, 10.0f, 4.0f, 1.0f);          // frequency 0
    fillValueNoise (mask, 1, 2.0f, 10.0f, 4.0f, 0.0f);          // factor 0
    EXPECT_TRUE (sameBytes (mask, original));

    SxImageRgbaBytes image (20, 10), copy (20, 10);
    paintPattern (image);
    copy.copyFrom (image);
    // Colour grain with size 0 must leave the colour image unchanged.
    applyColourGrain (image, 0.0f, 1.0f, 1, 1.0f);
    EXPECT_TRUE (image.equals (copy));

    // 20 octaves are taken as 8: the same bytes as asking for 8.
    SxImageAlphaByte many (30, 12), eight (30, 12);
    generateNoiseAlpha (many, 6.0f, 1.0f, 20, 0.6f, 2);
    generateNoiseAlpha (eight, 6.0f, 1.0f, 8, 0.6f, 2);
    EXPECT_TRUE (sameBytes (many, eight));

    // Images without pixels are left alone.
    SxImageAlphaByte empty;
    generateNoiseAlpha (empty, 6.0f, 1.0f, 4, 0.5f, 1);
    fillValueNoise (empty, 1, 2.0f, 10.0f, 4.0f, 1.0f);
    SxImageRgbaBytes emptyColour;
    applyColourGrain (emptyColour, 6.0f, 1.0f, 1, 1.0f);
    // Only the empty mask's null state is asserted. The other calls on empty images simply must
    // not fail.
    EXPECT_TRUE (empty.isNull());
}

TEST (NoiseTextures, WideImagesBeyondSixteenBitCounters)
{
    // A single row of 33000 pixels must receive noise past index 32767, not just zeros there.
    SxImageAlphaByte wide (33000, 1);
    generateNoiseAlpha (wide, 6.0f, 1.0f, 3, 0.5f, 1);

    int nonZeroTail = 0;

    for (int x = 32768; x < 33000; ++x)
        nonZeroTail += wide.data[x] != 0;

    EXPECT_GT (nonZeroTail, 0);
}
