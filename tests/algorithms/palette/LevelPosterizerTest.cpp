/*
 * Checks posterizeLevels, which moves each colour channel onto a small set of levels, along with
 * the maps and level refinement beneath it. Distances are judged in linear light through
 * posterizeLinearLight, so the helpers here compute expected results the same way. The cases cover
 * fully transparent input, plain nearest-level mapping, parity dithering between two neighbouring
 * levels, alpha that falls to zero, and the nearest, lower-biased and upper-biased maps on a
 * hand-built table.
 */
#include <gtest/gtest.h>

#include "algorithms/palette/SxLevelPosterizer.h"
#include "algorithms/SyntheticPhoto.h"

#include <cmath>
#include <set>

namespace
{
    // A level is a value the table maps to itself, so a zero-filled table always keeps 0 as a
    // level because table[0] is 0.
    std::set<int> levelsOf (const unsigned table[256])
    {
        std::set<int> levels;

        for (unsigned v = 0; v < 256; ++v)
            if (table[v] == v)
                levels.insert ((int) v);

        return levels;
    }

    /** The nearest entry of the set in linear light (a tie takes the upper). */
    int nearestIn (const std::set<int>& levels, int v)
    {
        // Starts from the smallest level, so the set must not be empty. Walking upward, a later
        // level replaces best on an exact tie, which is how the upper one wins.
        int best = *levels.begin();

        for (int l : levels)
        {
            const double d = std::fabs (posterizeLinearLight (l) - posterizeLinearLight (v));
            // Recomputed on each pass because best may have changed in the previous iteration.
            const double e = std::fabs (posterizeLinearLight (best) - posterizeLinearLight (v));

            if (d < e || (d == e && l > best))
                best = l;
        }

        return best;
    }
}

TEST (LevelPosterizer, TransparentInputBecomesAllZero)
{
    SxImageRgbaBytes image (37, 21);

    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.setPixel (sxPackColour (0, (uint8_t) (x * 6), (uint8_t) (y * 11), 200), x, y);

    for (bool dither : { false, true })
    {
        // Each pass posterizes a fresh copy, so the dithered run does not start from the plain
        // run's output.
        SxImageRgbaBytes copy (image);
        posterizeLevels (copy, 4, dither);

        for (int y = 0; y < copy.height; ++y)
            for (int x = 0; x < copy.width; ++x)
                ASSERT_EQ (copy.getPixel (x, y).toWord(), 0u);
    }
}

TEST (LevelPosterizer, WithoutDitherEveryChannelGoesToTheNearestLevel)
{
    SxImageRgbaBytes image (160, 120);
    fillSyntheticPhoto (image, false);
    const SxImageRgbaBytes before (image);

    posterizeLevels (image, 5, false);

    std::set<int> used;

    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto p = image.getPixel (x, y);
            used.insert (p.r);
            used.insert (p.g);
            used.insert (p.b);
            ASSERT_EQ (p.a, 255);
        }

    // 0 and 255 are added so the nearest-level check sees the ends of the range even if no channel
    // landed on them. The size check then still holds everything to five levels.
    used.insert (0);
    used.insert (255);
    EXPECT_LE (used.size(), 5u);

    // Each output is the level nearest its input in linear light.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto in = before.getPixel (x, y), out = image.getPixel (x, y);
            // Rebuilding the levels from the output is enough, because a level that no pixel used
            // was never the nearest for any input.
            ASSERT_EQ (out.r, nearestIn (used, in.r));
            ASSERT_EQ (out.g, nearestIn (used, in.g));
            ASSERT_EQ (out.b, nearestIn (used, in.b));
        }
}

TEST (LevelPosterizer, DitherAlternatesOnParityBetweenTwoLevels)
{
    // A horizontal ramp: every column is flat, so between two levels the column's pixels
    // alternate with x + y.
    SxImageRgbaBytes image (256, 8);

    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.setPixel (sxPackColour (255, (uint8_t) x, (uint8_t) x, (uint8_t) x), x, y);

    SxImageRgbaBytes plain (image);
    posterizeLevels (plain, 4, false);
    posterizeLevels (image, 4, true);

    int alternating = 0;

    for (int x = 0; x < image.width; ++x)
    {
        // For even x, row 0 has x + y even; for odd x, row 1 does. So even and odd name the two
        // parity classes of the column.
        const int even = image.getPixel (x, x & 1 ? 1 : 0).r;   // x + y even
        const int odd = image.getPixel (x, x & 1 ? 0 : 1).r;

        for (int y = 0; y < image.height; ++y)
            ASSERT_EQ (image.getPixel (x, y).r, ((x + y) & 1) == 0 ? even : odd) << x << "," << y;

        ASSERT_GE (even, odd);   // the upward-biased map sits on the even squares

        if (even != odd)
            ++alternating;
    }

    // More than 20 columns actually switch between two levels, so dithering is not a no-op on the
    // ramp.
    EXPECT_GT (alternating, 20);

    // Both choices are the levels of the plain result, and the plain result is one of them.
    std::set<int> levels;

    for (int x = 0; x < 256; ++x)
        levels.insert (plain.getPixel (x, 0).r);

    for (int x = 0; x < 256; ++x)
    {
        EXPECT_EQ (levels.count (image.getPixel (x, 0).r), 1u);
        EXPECT_EQ (levels.count (image.getPixel (x, 1).r), 1u);
        // The plain level lies between the odd-square (lower) and even-square (upper) choices of
        // the same column.
        EXPECT_GE (plain.getPixel (x, 0).r, image.getPixel (x, (x & 1) ? 0 : 1).r);
        EXPECT_LE (plain.getPixel (x, 0).r, image.getPixel (x, (x & 1) ? 1 : 0).r);
    }
}

TEST (LevelPosterizer, PixelWhoseAlphaFallsToZeroIsCleared)
{
    SxImageRgbaBytes image (4, 1);
    image.setPixel (sxPackColour (255, 200, 100, 50), 0, 0);
    // Alpha 3 is low enough that posterizing to three levels sends it to zero, and the whole word
    // must then be zero.
    image.setPixel (sxPackColour (3, 250, 240, 230), 1, 0);
    image.setPixel (sxPackColour (255, 20, 100, 150), 2, 0);
    image.setPixel (sxPackColour (255, 220, 180, 60), 3, 0);

    posterizeLevels (image, 3, false);
    EXPECT_EQ (image.getPixel (1, 0).toWord(), 0u);
    EXPECT_EQ (image.getPixel (0, 0).a, 255);
}

TEST (LevelPosterizer, MapsAndRefinement)
{
    // The table is zero-initialised, so 0 is a level alongside 100 and 255.
    unsigned table[256] {};
    table[255] = 255;
    table[100] = 100;

    unsigned map[256], up[256], down[256];
    nearestLevelMap (table, map, false);
    nearestLevelMap (table, down, true);
    upperBiasedLevelMap (table, up);

    for (int v = 0; v < 256; ++v)
    {
        // These are the levels bracketing v: 0 and 100 below 100 (0 and 0 at v = 0), and 100 and
        // 255 above it.
        const int lower = v < 100 ? 0 : (v < 255 ? 100 : 255);
        const int upper = v <= 100 ? (v == 0 ? 0 : 100) : 255;
        const double dl = posterizeLinearLight (v) - posterizeLinearLight (lower);
        const double du = posterizeLinearLight (upper) - posterizeLinearLight (v);
        const bool isLevel = v == 0 || v == 100 || v == 255;

        // The nearest map takes the upper level on an exact tie, since only du > dl picks the
        // lower.
        ASSERT_EQ ((int) map[(size_t) v], isLevel ? v : (du > dl ? lower : upper)) << v;
        // With the flag set the lower distance is halved, which biases toward the lower level: the
        // upper wins only when du is at most half of dl.
        ASSERT_EQ ((int) down[(size_t) v], isLevel ? v : (du > dl * 0.5 ? lower : upper)) << v;
        // The upper-biased map halves the upper distance instead, taking the upper level whenever
        // du / 2 <= dl.
        ASSERT_EQ ((int) up[(size_t) v], isLevel ? v : (du * 0.5 <= dl ? upper : lower)) << v;
    }

    // Refinement: the level moves to the floor of its bucket's weighted mean; a value
    // without weight never makes a level.
    double histogram[256] {};
    histogram[50] = 2.0;                                             // nearer 0 in linear light
    histogram[80] = 1.0;
    histogram[95] = 3.0;
    // Only the interior level moves: 80 and 95 fall in its bucket, while 0 and 255 stay put, as
    // the expected set shows.
    refineLevels (histogram, table);
    EXPECT_EQ (levelsOf (table), (std::set<int> { 0, 91, 255 }));   // (80 + 285) / 4 = 91.25

    double empty[256] {};
    // With no weight anywhere the interior level disappears and only 0 and 255 remain.
    refineLevels (empty, table);
    EXPECT_EQ (levelsOf (table), (std::set<int> { 0, 255 }));
}
