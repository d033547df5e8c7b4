/*
 * Checks the graph segmentation pieces from the bottom up. It covers Gaussian masks and a
 * convolution that writes its result transposed, then the disjoint-set forest and segmentGraph's
 * threshold merging. Last come the image entry points, which paint each component with its mean or
 * a palette colour and report the component count. Returned forests and images belong to the
 * caller and are held in unique_ptr.
 */
#include <gtest/gtest.h>

#include "algorithms/segmentation/SxGraphSegmentation.h"
#include "core/util/SxRandom.h"

#include <set>

namespace
{
    void fillQuadrants (SxImageRgbaBytes& image)
    {
        // Each quadrant has its own colour and its own alpha (255, 200, 150, 100), so both can be
        // traced per component.
        const uint32_t colours[4] = { sxPackColour (255, 250, 10, 5), sxPackColour (200, 20, 240, 10),
                                      sxPackColour (150, 5, 15, 250), sxPackColour (100, 230, 230, 240) };

        // The index is 2 for the bottom half plus 1 for the right half: 0 is top-left, 1
        // top-right, 2 bottom-left and 3 bottom-right.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.setPixel (colours[(y >= image.height / 2 ? 2 : 0) + (x >= image.width / 2 ? 1 : 0)], x, y);
    }
}

TEST (GraphSegmentation, Masks)
{
    EXPECT_EQ (makeGaussianMask (0.5f).size(), 3u);
    EXPECT_EQ (makeGaussianMask (1.0f).size(), 5u);

    // A vanishing sigma still gives two entries: the centre 1 and a single 0 tail.
    auto tiny = makeGaussianMask (0.001f);
    ASSERT_EQ (tiny.size(), 2u);
    EXPECT_EQ (tiny[0], 1.0f);
    EXPECT_EQ (tiny[1], 0.0f);

    auto mask = makeGaussianMask (1.0f);
    normalizeMask (mask);
    float sum = mask[0];

    // The mask holds one side only, so each off-centre entry counts twice in the full symmetric
    // sum.
    for (size_t i = 1; i < mask.size(); ++i)
        sum += 2.0f * mask[i];

    EXPECT_NEAR (sum, 1.0f, 1e-6f);

    // The convolution stores its result transposed.
    FloatGridImage source (3, 2, true);
    source (2, 1) = 5.0f;
    FloatGridImage transposed (2, 3, false);
    // A one-tap kernel of 1 leaves values unchanged, so only the transposition is tested: source
    // (2, 1) reappears at (1, 2).
    convolveEven (source, transposed, { 1.0f });
    EXPECT_EQ (transposed (1, 2), 5.0f);
}

TEST (GraphSegmentation, ForestAndGraph)
{
    DisjointSetForest forest (4);
    EXPECT_EQ (forest.numSets(), 4);
    // After this join, 1 is the root of both, with size 2.
    forest.join (0, 1);
    EXPECT_EQ (forest.find (0), 1);
    EXPECT_EQ (forest.size (1), 2);
    EXPECT_EQ (forest.numSets(), 3);

    // k = 0: only edges of weight 0 merge.
    GraphEdge edges[3] = { { 0.5f, 0, 1 }, { 0.0f, 1, 2 }, { 0.0f, 2, 3 } };
    // With k = 0 the two zero-weight edges join 1, 2 and 3 while the 0.5 edge stays cut, leaving
    // {0} and {1, 2, 3}.
    std::unique_ptr<DisjointSetForest> merged (segmentGraph (4, 3, edges, 0.0f));
    EXPECT_EQ (merged->numSets(), 2);
    // The call reorders the caller's edge array by weight, so the 0.5 edge ends up last.
    EXPECT_EQ (edges[2].weight, 0.5f);
}

TEST (GraphSegmentation, QuadrantsAndTinyImages)
{
    SxImageRgbaBytes image (64, 64);
    fillQuadrants (image);
    SxImageRgbaBytes original (image);
    int count = 0;

    segmentImageMeanColours (image, 0.0f, 300.0f, 20.0f, &count);
    EXPECT_EQ (count, 4);
    // Every quadrant is uniform, so its mean equals its own colour and alpha is kept, leaving the
    // image unchanged.
    EXPECT_TRUE (image.equals (original));

    std::unique_ptr<DisjointSetForest> forest (segmentImageForest (original, 0.0f, 300.0f, 20.0f, &count));
    EXPECT_EQ (count, 4);
    EXPECT_EQ (forest->elements[(size_t) forest->find (0)].colour.toWord(), sxPackColour (255, 250, 10, 5));

    SxImageRgbaBytes one (1, 1);
    one.fill (sxPackColour (9, 1, 2, 3));
    segmentImageMeanColours (one, 0.8f, 300.0f, 20.0f, &count);
    EXPECT_EQ (count, 1);
    // A single pixel is one component and keeps its colour and its alpha of 9.
    EXPECT_EQ (one.getPixel (0, 0).toWord(), sxPackColour (9, 1, 2, 3));

    // A 2 x 1 image has one edge: k large enough joins it, k = 0 keeps two components.
    SxImageRgbaBytes pair (2, 1);
    pair.setPixel (sxPackColour (255, 0, 0, 0), 0, 0);
    pair.setPixel (sxPackColour (255, 100, 0, 0), 1, 0);
    SxImageRgbaBytes work (pair);
    segmentImageMeanColours (work, 0.0f, 0.0f, 0.0f, &count);
    EXPECT_EQ (count, 2);
    segmentImageMeanColours (work, 0.0f, 1000.0f, 0.0f, &count);
    EXPECT_EQ (count, 1);
    // The merged mean of red 0 and red 100 is 50.
    EXPECT_EQ (work.getPixel (0, 0).toWord(), sxPackColour (255, 50, 0, 0));

    // minSize 2.9 acts as 2: the two single pixels merge.
    work.copyFrom (pair);
    // Both components hold one pixel, which is below a minimum size of 2, so they merge despite k
    // = 0.
    segmentImageMeanColours (work, 0.0f, 0.0f, 2.9f, &count);
    EXPECT_EQ (count, 1);
}

TEST (GraphSegmentation, PaletteAndRandomColours)
{
    SxImageRgbaBytes image (32, 32);
    fillQuadrants (image);
    const std::vector<SxPixel> palette { SxPixel::fromWord (sxPackColour (255, 1, 2, 3)), SxPixel::fromWord (sxPackColour (255, 4, 5, 6)) };

    // Seeding the shared generator makes the palette choice repeatable.
    setSharedRandomSeed (3);
    int count = 0;
    segmentImagePaletteColours (image, 0.0f, 300.0f, 10.0f, palette, &count);
    EXPECT_EQ (count, 4);

    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const auto p = image.getPixel (x, y);
            EXPECT_TRUE ((p.r == 1 && p.g == 2 && p.b == 3) || (p.r == 4 && p.g == 5 && p.b == 6));
        }

    // Alpha of the input is kept.
    EXPECT_EQ (image.getPixel (31, 31).a, 100);

    SxImageRgbaBytes empty (image);
    // An empty palette leaves the image untouched.
    segmentImagePaletteColours (empty, 0.5f, 300.0f, 10.0f, {}, &count);
    EXPECT_TRUE (empty.equals (image));

    RgbGridImage grid (16, 8, true);

    for (int x = 8; x < 16; ++x)
        for (int y = 0; y < 8; ++y)
            grid (x, y)[0] = 255;

    std::unique_ptr<RgbGridImage> coloured (segmentToRgb (grid, 0.0f, 100.0f, 0, &count, true));
    EXPECT_EQ (count, 2);
    // Rows 0 and 7 both begin in the left half, which is one component, so their first pixels get
    // the same colour.
    EXPECT_EQ (std::vector<uint8_t> (coloured->rows[0], coloured->rows[0] + 3), std::vector<uint8_t> (coloured->rows[7], coloured->rows[7] + 3));
}
