/*
 * Tests halftone spot threshold matrices, the halftone filter and thresholding by a mask.
 * makeSpotThreshold returns a cell × cell byte matrix, or an empty vector for an unknown spot or
 * an out-of-range cell. halftone compares each channel against that matrix, optionally
 * oversampled, and falls back to a plain copy when the settings are invalid. thresholdByMask sets
 * each channel to 255 or 0 by comparing it with the mask.
 */
#include <gtest/gtest.h>

#include "filters/SxHalftone.h"
#include "EffectsTestImages.h"

using namespace effectstest;

TEST (Halftone, SpotThresholds)
{
    // A cell of 2 gives four ranks, and rank i maps to 255 × i / 4: 0, 63, 127 and 191.
    const auto round2 = makeSpotThreshold (0, 2);
    EXPECT_EQ (round2, (std::vector<uint8_t> { 0, 63, 127, 191 }));

    // Ranked spots spread evenly over 0..254; the balanced diamond uses its values.
    for (int spot = 0; spot < numHalftoneSpots; ++spot)
    {
        const auto m = makeSpotThreshold (spot, 8);
        ASSERT_EQ (m.size(), 64u) << spot;
        EXPECT_LE (*std::max_element (m.begin(), m.end()), 254) << spot;

        // Unbalanced spots are pure rank matrices. The i-th smallest value is 255 × i / 64, so the
        // largest is 255 × 63 / 64 = 251, which stays within the 254 limit checked above.
        if (! getHalftoneSpot (spot).balanced)
        {
            auto sorted = m;
            std::sort (sorted.begin(), sorted.end());

            for (size_t i = 0; i < sorted.size(); ++i)
                EXPECT_EQ (sorted[i], 255 * i / 64) << spot;
        }
    }

    EXPECT_STREQ (getHalftoneSpot (3).name, "PS Square (Euclidean Dot)");
    EXPECT_EQ (makeSpotThreshold (2, 3)[4], 0);                    // diamond centre
    EXPECT_EQ (makeSpotThreshold (2, 3)[0], 254);                  // corner: d = 2 gives 1
    // A cell of 1, spots 5 and -1, and a cell above maxHalftoneCell all return an empty matrix.
    EXPECT_TRUE (makeSpotThreshold (0, 1).empty());
    EXPECT_TRUE (makeSpotThreshold (5, 8).empty());
    EXPECT_TRUE (makeSpotThreshold (-1, 8).empty());
    EXPECT_TRUE (makeSpotThreshold (0, maxHalftoneCell + 1).empty());
}

TEST (Halftone, WhiteAndBlackSurviveEveryMode)
{
    SxImageRgbaBytes image (21, 17), out (21, 17);

    // Every threshold is at most 254, so white (255) always exceeds it and stays 255, while black
    // (0) never exceeds it and stays 0. This holds for every mode and spot, and alpha 200 must be
    // kept too.
    for (uint32_t colour : { argb (200, 255, 255, 255), argb (255, 0, 0, 0) })
        for (int type : { 0, 1, 3 })
            for (int spot = 0; spot < numHalftoneSpots; ++spot)
            {
                image.fill (colour);
                halftone (image, out, 6.0f, 3, type, spot);
                EXPECT_TRUE (out.equals (image)) << type << " " << spot;
            }
}

TEST (Halftone, OversampleOneIsAPlainThreshold)
{
    SxImageRgbaBytes image (12, 12), out (12, 12);
    paintPattern (image);
    // Cell 4, oversample 1, mode 1 and spot 0 make each output byte a single comparison with the
    // 4×4 matrix.
    halftone (image, out, 4.0f, 1, 1, 0);
    const auto matrix = makeSpotThreshold (0, 4);

    // Per-channel mode: blue runs at 0 degrees, so its cell position is (col, row) mod 4.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const auto in = image.getPixel (x, y), o = out.getPixel (x, y);
            // For example, a blue value of 100 at a cell position whose threshold is 63 becomes
            // 255.
            EXPECT_EQ (o.b, matrix[(size_t) ((y % 4) * 4 + x % 4)] < in.b ? 255 : 0);
            EXPECT_EQ (o.a, in.a);
            EXPECT_TRUE (o.r == 0 || o.r == 255);
        }

    // Mid grey gives a screen of both, with in-between values once oversampled.
    image.fill (argb (255, 128, 128, 128));
    // At oversample 3, mid grey must produce green bytes strictly between 0 and 255 along the
    // screen's edges.
    halftone (image, out, 6.0f, 3, 0, 0);
    int partial = 0;

    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            partial += out.getPixel (x, y).g > 0 && out.getPixel (x, y).g < 255;

    EXPECT_GT (partial, 0);
}

TEST (Halftone, BadSettingsCopyAndSizesMustMatch)
{
    SxImageRgbaBytes image (10, 8), out (10, 8);
    paintPattern (image);

    // The cases are a cell too small (1 and 0.2), an oversample of zero, a negative oversample, a
    // NaN cell and an oversample of 5000. The destination is cleared first, so equality proves
    // that the source was copied.
    for (auto [cell, oversample] : { std::pair<float, int> { 1.0f, 1 }, { 0.2f, 1 }, { 4.0f, 0 }, { 4.0f, -2 },
                                     { std::nanf (""), 2 }, { 4.0f, 5000 } })
    {
        out.clear();
        halftone (image, out, cell, oversample, 0, 0);
        EXPECT_TRUE (out.equals (image)) << cell << " " << oversample;
    }

    out.clear();
    halftone (image, out, 4.0f, 2, 0, 9);     // no such spot
    EXPECT_TRUE (out.equals (image));

    // A huge cell is limited rather than allocated.
    halftone (image, out, 1.0e9f, 2, 0, 1);

    // A 4×4 destination for a 10×8 source is refused, and its pixel stays at zero.
    SxImageRgbaBytes small (4, 4);
    halftone (image, small, 4.0f, 2, 0, 0);
    EXPECT_EQ (small.getPixel (1, 1).toWord(), 0u);
}

TEST (Halftone, ThresholdByMask)
{
    SxImageRgbaBytes image (4, 2), out (4, 2);
    const int values[] { 0, 127, 128, 129, 200, 255, 64, 130 };

    for (int i = 0; i < 8; ++i)
        image.setPixel (argb (i * 30, values[i], 255 - values[i], 128), i % 4, i / 4);

    SxImageAlphaByte mask (4, 2);
    // The mask fills the 4×2 image with 128. A channel becomes 255 only when it is strictly above
    // 128, so 128 gives 0 and 129 gives 255. Blue, fixed at 128, is always 0, and alpha passes
    // through.
    mask.fillRect (SxRect (0, 0, 3, 1), 128);
    thresholdByMask (image, out, mask);

    for (int i = 0; i < 8; ++i)
    {
        const auto p = out.getPixel (i % 4, i / 4);
        EXPECT_EQ (p.a, i * 30);
        EXPECT_EQ (p.r, values[i] > 128 ? 255 : 0) << values[i];
        EXPECT_EQ (p.g, 255 - values[i] > 128 ? 255 : 0);
        EXPECT_EQ (p.b, 0);
    }

    SxImageAlphaByte small (2, 2);
    SxImageRgbaBytes untouched (4, 2);
    // A 2×2 mask does not match the 4×2 image, so the destination is left at zero.
    thresholdByMask (image, untouched, small);
    EXPECT_EQ (untouched.getPixel (3, 1).toWord(), 0u);
}
