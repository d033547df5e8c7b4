/*
 * Checks the SEEDS superpixel classes and the whole-image filters built on them: grid sizes chosen
 * from a requested count, histogram bins, block-level labels right after initialize and pixel
 * labels after iterate, boundary split checks, the running sums of the mean-pixel variant, and the
 * refusal of counts and sizes that give no grid. Each test builds an image, constructs a
 * segmenter, calls initialize before iterate or getLabels, and reads labels through the returned
 * row pointers. Two probe subclasses lift protected members into view. Local helpers make
 * repeatable noise, a two-colour split and a count of superpixels crossing a column.
 */
#include <gtest/gtest.h>

#include "algorithms/segmentation/SxLabelMaps.h"
#include "algorithms/segmentation/SxSeeds.h"

#include <cstdlib>
#include <set>

namespace
{
    /** Opens the protected tables for inspection. */
    struct SeedsProbe : SEEDSRevised
    {
        using SEEDSRevised::SEEDSRevised;
        using SEEDSRevised::pixelBinData;
        using SEEDSRevised::pixelCountAt;
    };

    // Only pixelCountAt is lifted here; MeanFeatures uses it to turn the stored sums into means.
    struct MeanProbe : SEEDSRevisedMeanPixels
    {
        using SEEDSRevisedMeanPixels::SEEDSRevisedMeanPixels;
        using SEEDSRevisedMeanPixels::pixelCountAt;
    };

    // Fills every pixel from a linear congruential sequence started at seed, so the same seed
    // gives the same image. The whole 32-bit state becomes the packed pixel, alpha included,
    // unless noisyAlpha is false; then alpha is forced back to 255 after the write.
    void fillNoise (SxImageRgbaBytes& image, uint32_t seed, bool noisyAlpha)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                seed = seed * 1664525u + 1013904223u;
                image.setPixel (seed, x, y);

                if (! noisyAlpha)
                    image.getLinePointer (y)[x].a = 255;
            }
    }

    // Two flat opaque colours side by side: columns below splitX get the first and the rest the
    // second. splitX is the edge that the iteration tests expect superpixels to follow.
    void fillTwoColours (SxImageRgbaBytes& image, int splitX)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.setPixel (x < splitX ? sxPackColour (255, 200, 40, 30) : sxPackColour (255, 20, 60, 210), x, y);
    }

    /** Superpixels with pixels on both sides of column splitX. */
    int straddling (int** labels, int width, int height, int splitX)
    {
        // Collects the labels seen left of splitX and those seen right of it. A label in both sets
        // straddles, so the result is the number of left labels also found on the right, each
        // counted once.
        std::set<int> left, right;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                (x < splitX ? left : right).insert (labels[y][x]);

        int both = 0;

        for (int l : left)
            both += (int) right.count (l);

        return both;
    }
}

// With 100 requested on 100x100, the expected top blocks are 2 x 2^2 = 8 wide and 3 x 2^2 = 12
// tall. That gives 100/8 = 12 columns times 100/12 = 8 rows, or 96 superpixels.
TEST (Seeds, BlockChoiceFromDesiredCount)
{
    SxImageRgbaBytes image (100, 100);
    SEEDSRevised seeds (image, 100, 5, 1, 0.1f);
    EXPECT_EQ (seeds.minimumBlockWidth, 2);
    EXPECT_EQ (seeds.minimumBlockHeight, 3);
    EXPECT_EQ (seeds.levels, 3);
    EXPECT_EQ (seeds.getNumberOfSuperpixels(), 96);
    EXPECT_EQ (seeds.getBlockWidth (3), 8);
    EXPECT_EQ (seeds.getBlocksY (3), 8);
    EXPECT_EQ (seeds.getBlocksX (0), 0);

    ASSERT_TRUE (seeds.initialize());
    EXPECT_EQ (seeds.superpixelsX * seeds.superpixelsY, 96);
    EXPECT_EQ (seeds.getCurrentLevel(), 2);
}

// Five bins per channel give 5^3 = 125 histogram entries. The probe reads the per-pixel bin table
// to check that every index lies in 0..124 and that noisy input spreads over more than 20 of them.
TEST (Seeds, BinsSpanTheHistogram)
{
    SxImageRgbaBytes image (30, 20);
    fillNoise (image, 3, false);
    SeedsProbe seeds (image, 1, 2, 2, 5, 1, 0.1f);
    ASSERT_TRUE (seeds.initialize());
    EXPECT_EQ (seeds.histogramSize, 125);

    std::set<int> used (seeds.pixelBinData.begin(), seeds.pixelBinData.end());
    EXPECT_GE (*used.begin(), 0);
    EXPECT_LE (*used.rbegin(), 124);
    EXPECT_GT (used.size(), 20u);
}

// 10x7 with 2x2 blocks and 2 levels: 4x4 top blocks fit 10/4 = 2 across and 7/4 = 1 down, and 2x2
// blocks fit 5 across and 3 down. The leftover 2 columns and 3 rows join the last superpixel, so
// superpixel 1 takes block columns 2 to 4 and, after iterate, pixel columns 4 to 9.
TEST (Seeds, LeftoverPixelsGoToTheLastRowAndColumn)
{
    SxImageRgbaBytes image (10, 7);
    fillNoise (image, 8, false);
    SEEDSRevised seeds (image, 2, 2, 2, 4, 1, 0.1f);
    ASSERT_TRUE (seeds.initialize());
    EXPECT_EQ (seeds.superpixelsX, 2);
    EXPECT_EQ (seeds.superpixelsY, 1);
    EXPECT_EQ (seeds.blocksX, 5);
    EXPECT_EQ (seeds.blocksY, 3);

    // Right after initialize the label rows are indexed by block, not by pixel, so only 3x5
    // entries are read here.
    int** labels = seeds.getLabels();

    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ (labels[r][c], c < 2 ? 0 : 1);

    // Zero iterations still turn the labels into per-pixel ones and bring the current level to 0.
    seeds.iterate (0);
    EXPECT_EQ (seeds.getCurrentLevel(), 0);

    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ (labels[y][x], x < 4 ? 0 : 1);
}

TEST (Seeds, NoIterationsGiveTheRegularGrid)
{
    // Both the histogram segmenter and the mean-pixel segmenter must leave the initial grid
    // untouched when given no iterations. Labels run row-major with 12 superpixels per row.
    SxImageRgbaBytes image (100, 100);
    fillNoise (image, 17, false);

    for (const bool mean : { false, true })
    {
        std::unique_ptr<SEEDSRevised> seeds (mean ? (SEEDSRevised*) new SEEDSRevisedMeanPixels (image, 100, 5, 1, 0.1f, 0.25f)
                                                  : new SEEDSRevised (image, 100, 5, 1, 0.1f));
        ASSERT_TRUE (seeds->initialize());
        seeds->iterate (0);
        int** labels = seeds->getLabels();

        // Columns of 8 pixels (the last 12), rows of 12 (the last 16).
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ (labels[y][x], std::min (y / 12, 7) * 12 + std::min (x / 8, 11)) << x << "," << y;
    }

    // The whole-image filter paints those rectangles flat.
    SxImageRgbaBytes painted (image);
    // seedsRandomColourImage draws its colours from rand, so reseeding keeps the run repeatable.
    // The check only needs each rectangle to be flat, so every pixel is compared with its
    // rectangle's top-left corner.
    std::srand (4);
    ASSERT_TRUE (seedsRandomColourImage (painted, 100, 0, 5, 1, 0.1f, 0.25f));

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const int cornerX = std::min (x / 8, 11) * 8, cornerY = std::min (y / 12, 7) * 12;
            ASSERT_EQ (painted.getPixel (x, y).toWord(), painted.getPixel (cornerX, cornerY).toWord());
        }
}

// Seeding with 21 before both the table and the filter makes table hold exactly the first six
// values the filter draws, three per colour.
TEST (Seeds, RandomColoursFollowFirstAppearance)
{
    SxImageRgbaBytes image (64, 48);
    fillTwoColours (image, 20);

    std::srand (21);
    int table[6];

    for (int& v : table)
        v = std::rand() % 256;

    std::srand (21);
    ASSERT_TRUE (seedsRandomColourImage (image, 12, 2, 4, 1, 0.1f, 0.25f));

    // Label 0 (top-left) takes the second colour drawn: R = c2, G = c1, B = c0.
    const auto p = image.getPixel (0, 0);
    EXPECT_EQ (p.r, table[5]);
    EXPECT_EQ (p.g, table[4]);
    EXPECT_EQ (p.b, table[3]);
}

// Noise with random alpha must come back from mean colouring with every alpha unchanged. Then, on
// a vertical edge at x = 50, four iterations must reduce the number of superpixels that cross it.
TEST (Seeds, IterationsKeepAlphaAndFollowTheEdge)
{
    SxImageRgbaBytes noise (100, 100);
    fillNoise (noise, 5, true);
    SxImageRgbaBytes original (noise);
    ASSERT_TRUE (seedsMeanColourImage (noise, 100, 4, 5, 1, 0.1f, 0.25f));

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (noise.getPixel (x, y).a, original.getPixel (x, y).a);

    SxImageRgbaBytes edge (100, 100);
    fillTwoColours (edge, 50);

    for (const bool mean : { false, true })
    {
        int before = 0, after = 0;

        for (const int iterations : { 0, 4 })
        {
            std::unique_ptr<SEEDSRevised> seeds (mean ? (SEEDSRevised*) new SEEDSRevisedMeanPixels (edge, 100, 5, 1, 0.1f, 0.25f)
                                                      : new SEEDSRevised (edge, 100, 5, 1, 0.1f));
            ASSERT_TRUE (seeds->initialize());
            seeds->iterate (iterations);
            (iterations == 0 ? before : after) = straddling (seeds->getLabels(), 100, 100, 50);

            // Every superpixel keeps at least one pixel and the labels stay in range.
            EXPECT_EQ (countLabels (seeds->getLabels(), 100, 100), 96u);
        }

        // With 8-pixel top columns, x = 50 falls inside the column spanning 48 to 55. Each of the
        // 8 superpixel rows therefore has one straddler, giving 8 on the initial grid.
        EXPECT_EQ (before, 8);
        EXPECT_LT (after, before) << (mean ? "mean pixels" : "histograms");
    }

    // The mean colour filter paints the two halves in their own colours where it is sure.
    SxImageRgbaBytes painted (edge);
    ASSERT_TRUE (seedsMeanColourImage (painted, 100, 4, 5, 1, 0.1f, 0.25f));
    // Pixels far from the edge are expected to keep their exact source colour.
    EXPECT_EQ (painted.getPixel (5, 5).toWord(), edge.getPixel (5, 5).toWord());
    EXPECT_EQ (painted.getPixel (95, 95).toWord(), edge.getPixel (95, 95).toWord());
}

// A 3x3 image with 1x1 blocks and one level. Writing through getLabels replaces the labels that
// the split checks read with the hand-made layout.
TEST (Seeds, SplitChecks)
{
    SxImageRgbaBytes image (3, 3);
    SEEDSRevised seeds (image, 1, 1, 1, 2, 0, 0.0f);
    ASSERT_TRUE (seeds.initialize());
    int** labels = seeds.getLabels();

    // Only T, C and B carry label 4: joining the left neighbour would cut C's column.
    const int layout[3][3] = { { 0, 4, 1 }, { 2, 4, 3 }, { 5, 4, 6 } };

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            labels[y][x] = layout[y][x];

    EXPECT_TRUE (seeds.splitsMovingLeft (1, 1, 2, 0, 2, 0));
    EXPECT_TRUE (seeds.splitsMovingRight (1, 1, 2, 0, 2, 0));
    EXPECT_FALSE (seeds.splitsMovingUp (1, 1, 2, 0, 2, 0));

    // The corner sees L, T, TL and BL as outside the image.
    EXPECT_FALSE (seeds.splitsMovingRight (0, 0, 1, 0, 1, 0));
}

// 300x200 noise with 40 requested. The normalisers hold 1 before initialize. After one pass they
// hold the squared diagonal, 300^2 + 200^2 = 130000, and three squared channel ranges, 3 x 255^2 =
// 195075.
TEST (Seeds, MeanFeatures)
{
    SxImageRgbaBytes image (300, 200);
    fillNoise (image, 9, false);
    MeanProbe seeds (image, 40, 4, 0, 0.1f, 0.5f);
    EXPECT_FLOAT_EQ (seeds.spatialNormaliser, 1.0f);
    ASSERT_TRUE (seeds.initialize());
    seeds.iterate (1);
    EXPECT_FLOAT_EQ (seeds.spatialNormaliser, 130000.0f);
    EXPECT_FLOAT_EQ (seeds.colourNormaliser, 195075.0f);

    // The sums follow every move: each superpixel's x sum is that of its pixels.
    std::vector<double> sumX ((size_t) (seeds.superpixelsX * seeds.superpixelsY), 0.0);
    int** labels = seeds.getLabels();

    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            sumX[(size_t) labels[y][x]] += x;

    // There are five floats per superpixel, with the x sum at index 3 and the y sum at index 4.
    // The tolerance is relative because float sums of many coordinates lose low digits.
    for (size_t s = 0; s < sumX.size(); ++s)
        EXPECT_NEAR (seeds.superpixelSums[s * 5 + 3], sumX[s], sumX[s] * 1e-5) << s;

    // Weight 1 compares positions only, weight 0 colours only.
    const int own = labels[0][0];
    // The pixel count at index levels turns sums into means. own / superpixelsX and own %
    // superpixelsX recover the row and column of a row-major label.
    const double n = seeds.pixelCountAt (seeds.levels, own / seeds.superpixelsX, own % seeds.superpixelsX);
    const float* sums = &seeds.superpixelSums[(size_t) own * 5];
    const double mx = sums[3] / n, my = sums[4] / n;
    const auto lab = seeds.image->getPixel (0, 0);
    // Sums 0, 1 and 2 are compared with the b, g and r channels of the image the segmenter holds.
    const double db = sums[0] / n - lab.b, da = sums[1] / n - lab.g, dl = sums[2] / n - lab.r;
    const int spRow = own / seeds.superpixelsX, spCol = own % seeds.superpixelsX;

    // Each expected value is a squared distance divided by its normaliser: positions by 130000,
    // colours by 195075.
    seeds.setSpatialWeight (1.0f);
    EXPECT_NEAR (seeds.pixelOwnSimilarity (0, 0, spRow, spCol), (mx * mx + my * my) / 130000.0, 1e-5);
    seeds.setSpatialWeight (0.0f);
    EXPECT_NEAR (seeds.pixelOwnSimilarity (0, 0, spRow, spCol), (db * db + da * da + dl * dl) / 195075.0, 1e-5);
}

// Counts of zero or below are refused before the image is touched, a count far above the pixel
// count is accepted, and a 3x3 image asked for 4 is refused.
TEST (Seeds, RefusedCountsAndSizes)
{
    SxImageRgbaBytes image (20, 20);
    fillNoise (image, 2, false);
    SxImageRgbaBytes before (image);

    EXPECT_FALSE (seedsRandomColourImage (image, 0, 2, 5, 1, 0.1f, 0.25f));
    EXPECT_FALSE (seedsMeanColourImage (image, -4, 2, 5, 1, 0.1f, 0.25f));
    EXPECT_TRUE (image.equals (before));

    // More superpixels than pixels: the finest grid the block sizes allow.
    EXPECT_TRUE (seedsMeanColourImage (image, 1000000, 1, 5, 1, 0.1f, 0.25f));

    SxImageRgbaBytes tiny (3, 3);
    EXPECT_FALSE (seedsRandomColourImage (tiny, 4, 1, 5, 1, 0.1f, 0.25f));

    // Levels or block sizes whose top blocks cannot be held give no superpixel.
    SEEDSRevised deep (before, 40, 2, 2, 5, 1, 0.1f);
    EXPECT_EQ (deep.getNumberOfSuperpixels(), 0);
    EXPECT_EQ (deep.getBlockWidth (40), 0);
    EXPECT_FALSE (deep.initialize());
    SEEDSRevised wide (before, 30, 1 << 20, 2, 5, 1, 0.1f);
    EXPECT_FALSE (wide.initialize());

    // With zero bins, initialize fails and no label table is made.
    SEEDSRevised zeroBins (before, 2, 2, 2, 0, 1, 0.1f);
    EXPECT_FALSE (zeroBins.initialize());
    EXPECT_EQ (zeroBins.getLabels(), nullptr);
}
