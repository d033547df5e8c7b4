/*
 * Checks the SLIC superpixel class: its sRGB to Lab and XYZ conversions, segmentation into a
 * caller's label array by requested count and by grid step, boundary drawing into packed pixels,
 * and the paintRandomSuperpixels filter. fillScene makes a repeatable scene, and colourComponents
 * counts flat regions on its own. Together they check that a painted result has one connected
 * region per colour. The random float seed is reset before each paint, so two runs can be compared
 * pixel for pixel.
 */
#include <gtest/gtest.h>

#include "algorithms/segmentation/SxSlic.h"
#include "core/util/SxRandom.h"

#include <cmath>
#include <set>

namespace
{
    /** A small "photograph": a sky gradient, a dark hill, a bright disc and some grain. */
    void fillScene (SxImageRgbaBytes& image)
    {
        // A linear congruential sequence from a fixed start, so every call paints the same grain.
        // Bits 16 to 18 give a grain from -4 to 3.
        uint32_t v = 99;

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                v = v * 1103515245u + 12345u;
                const int grain = (int) ((v >> 16) & 7) - 4;
                int r = 90 + y / 2, g = 140 + y / 3, b = 230 - y / 4;

                // The hill edge is a sawtooth about two thirds of the way down. The disc, radius
                // 20 (400 = 20^2) around (140, 40), is painted after the hill, so it covers sky or
                // hill.
                if (y > image.height * 2 / 3 - (x % 60) / 4)
                    r = 40, g = 90 + x / 8, b = 30;

                if ((x - 140) * (x - 140) + (y - 40) * (y - 40) < 400)
                    r = 250, g = 220, b = 120;

                image.setPixel (sxPackColour (255, (uint8_t) std::clamp (r + grain, 0, 255), (uint8_t) std::clamp (g + grain, 0, 255),
                                              (uint8_t) std::clamp (b + grain, 0, 255)), x, y);
            }
    }

    /** Number of 4-connected components of equal colour, by flood fill. */
    int colourComponents (const SxImageRgbaBytes& image)
    {
        // A pixel is marked when it is pushed, not when popped, so no pixel enters the stack
        // twice. Each unmarked pixel starts a new component, grown through 4-neighbours of exactly
        // the same packed colour.
        std::vector<uint8_t> seen ((size_t) image.width * (size_t) image.height, 0);
        std::vector<std::pair<int, int>> stack;
        int components = 0;

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                if (seen[(size_t) (y * image.width + x)])
                    continue;

                ++components;
                const auto colour = image.getPixel (x, y).toWord();
                stack.push_back ({ x, y });
                seen[(size_t) (y * image.width + x)] = 1;

                while (! stack.empty())
                {
                    const auto [px, py] = stack.back();
                    stack.pop_back();

                    for (const auto& [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } })
                    {
                        const int nx = px + dx, ny = py + dy;

                        if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height)
                            continue;

                        auto& s = seen[(size_t) (ny * image.width + nx)];

                        if (! s && image.getPixel (nx, ny).toWord() == colour)
                        {
                            s = 1;
                            stack.push_back ({ nx, ny });
                        }
                    }
                }
            }

        return components;
    }
}

TEST (Slic, ColourConversion)
{
    double L, a, b;
    SLIC::pixelToLab (255, 255, 255, L, a, b);
    EXPECT_NEAR (L, 100.0, 0.01);
    EXPECT_NEAR (a, 0.0, 0.01);
    EXPECT_NEAR (b, 0.0, 0.01);

    SLIC::pixelToLab (0, 0, 0, L, a, b);
    EXPECT_DOUBLE_EQ (L, 0.0);

    // Pure red, the usual sRGB figures.
    SLIC::pixelToLab (255, 0, 0, L, a, b);
    EXPECT_NEAR (L, 53.24, 0.05);
    EXPECT_NEAR (a, 80.09, 0.1);
    EXPECT_NEAR (b, 67.20, 0.1);

    double X, Y, Z;
    SLIC::pixelToXyz (255, 255, 255, X, Y, Z);
    EXPECT_NEAR (Y, 1.0, 1e-6);
}

TEST (Slic, RandomSuperpixelsAreOpaqueAndConnected)
{
    SxImageRgbaBytes image (200, 150);
    fillScene (image);
    seedRandomFloat (11);

    SLIC slic;
    ASSERT_TRUE (paintRandomSuperpixels (slic, image, 100));

    std::set<uint32_t> colours;

    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            ASSERT_EQ (image.getPixel (x, y).a, 255);
            colours.insert (image.getPixel (x, y).toWord());
        }

    // Each colour is one 4-connected region, found again by an independent labelling.
    EXPECT_EQ (colourComponents (image), (int) colours.size());
    // Asking for 100 on 200x150 is expected to give between 50 and 200 regions.
    EXPECT_GT (colours.size(), 50u);
    EXPECT_LT (colours.size(), 200u);

    // The same seed paints the same picture.
    SxImageRgbaBytes again (200, 150);
    fillScene (again);
    seedRandomFloat (11);
    SLIC other;
    ASSERT_TRUE (paintRandomSuperpixels (other, again, 100));
    EXPECT_TRUE (again.equals (image));
}

// A flat grey image gives the cells no colour pull, so they follow the seed positions, and every
// label must lie in 0..count-1.
TEST (Slic, UniformImageGivesPositionalCells)
{
    const std::vector<uint32_t> pixels (100 * 100, 0x808080u);
    std::vector<int> labels (pixels.size());
    int count = 0;
    SLIC slic;
    ASSERT_TRUE (slic.segmentByCount (pixels.data(), 100, 100, labels.data(), count, 100));

    // 10 seed rows, of 10 and 9 seeds by turns; every cell keeps its seed.
    EXPECT_EQ (count, 95);

    for (int l : labels)
        ASSERT_TRUE (l >= 0 && l < count);
}

// The colour edge at x = 27 is off the 10-pixel grid. side records the half each label is first
// seen in, and every later pixel of that label must agree.
TEST (Slic, ByStepKeepsTwoColoursApart)
{
    std::vector<uint32_t> pixels (60 * 40);

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            pixels[(size_t) (y * 60 + x)] = x < 27 ? 0xc02010u : 0x1030d0u;

    std::vector<int> labels (pixels.size());
    int count = 0;
    SLIC slic;
    ASSERT_TRUE (slic.segmentByStep (pixels.data(), 60, 40, labels.data(), count, 10));
    EXPECT_GT (count, 4);

    std::vector<int> side ((size_t) count, -1);

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const int l = labels[(size_t) (y * 60 + x)];
            ASSERT_TRUE (l >= 0 && l < count);
            const int s = x < 27 ? 0 : 1;

            if (side[(size_t) l] < 0)
                side[(size_t) l] = s;

            ASSERT_EQ (side[(size_t) l], s) << "label " << l << " straddles the edge at " << x << "," << y;
        }
}

// A count of 0 is refused and sets count to 0, and -3 is refused without writing labels, which
// still hold 7. A step of 0, a step of 9 on a 4x4 image and a width of 0 are refused as well.
TEST (Slic, RefusedAndClampedCounts)
{
    const std::vector<uint32_t> pixels (16, 0x102030u);
    std::vector<int> labels (16, 7);
    int count = 5;
    SLIC slic;

    EXPECT_FALSE (slic.segmentByCount (pixels.data(), 4, 4, labels.data(), count, 0));
    EXPECT_EQ (count, 0);
    EXPECT_FALSE (slic.segmentByCount (pixels.data(), 4, 4, labels.data(), count, -3));
    EXPECT_EQ (labels[0], 7);
    EXPECT_FALSE (slic.segmentByStep (pixels.data(), 4, 4, labels.data(), count, 0));
    EXPECT_FALSE (slic.segmentByStep (pixels.data(), 4, 4, labels.data(), count, 9));
    EXPECT_FALSE (slic.segmentByCount (pixels.data(), 0, 4, labels.data(), count, 4));

    // More superpixels than pixels: one per pixel at most.
    ASSERT_TRUE (slic.segmentByCount (pixels.data(), 4, 4, labels.data(), count, 1000000));
    EXPECT_GE (count, 1);
    EXPECT_LE (count, 16);

    // Odd sizes whose grid leftovers are negative keep every seed on the image.
    const std::vector<uint32_t> odd (11 * 5, 0x405060u);
    std::vector<int> oddLabels (odd.size());
    ASSERT_TRUE (slic.segmentByStep (odd.data(), 11, 5, oddLabels.data(), count, 2));
    EXPECT_GE (count, 1);

    // A refused paint leaves the image as it was, alpha 9 included.
    SxImageRgbaBytes image (4, 4);
    image.fill (sxPackColour (9, 1, 2, 3));
    SxImageRgbaBytes before (image);
    EXPECT_FALSE (paintRandomSuperpixels (slic, image, 0));
    EXPECT_TRUE (image.equals (before));
}

// Six rows with the seam between columns 2 and 3. The two-tone pass is expected to whiten both
// seam columns, blacken columns 1 and 4 beside them and leave column 0 alone.
TEST (Slic, Boundaries)
{
    // Labels: left 3 columns 0, right 3 columns 1, six rows.
    std::vector<int> labels (36);

    for (int i = 0; i < 36; ++i)
        labels[(size_t) i] = (i % 6) < 3 ? 0 : 1;

    std::vector<uint32_t> pixels (36, 0x555555u);
    SLIC::drawBoundariesTwoTone (pixels.data(), labels.data(), 6, 6);

    for (int y = 0; y < 6; ++y)
    {
        // Rows 1-4 see three differing neighbours at x = 2, 3; the corner rows two.
        EXPECT_EQ (pixels[(size_t) (y * 6 + 2)], 0xffffffu);
        EXPECT_EQ (pixels[(size_t) (y * 6 + 3)], 0xffffffu);
        EXPECT_EQ (pixels[(size_t) (y * 6 + 1)], 0u);
        EXPECT_EQ (pixels[(size_t) (y * 6 + 4)], 0u);
        EXPECT_EQ (pixels[(size_t) (y * 6 + 0)], 0x555555u);
    }

    // Single colour: a pixel written earlier no longer counts for its neighbours, so
    // only the left side of the seam is drawn.
    std::vector<uint32_t> single (36, 0x555555u);
    SLIC::drawBoundaries (single.data(), labels.data(), 6, 6, 0xff00ffu);

    for (int y = 0; y < 6; ++y)
    {
        EXPECT_EQ (single[(size_t) (y * 6 + 2)], 0xff00ffu) << y;
        EXPECT_EQ (single[(size_t) (y * 6 + 3)], 0x555555u) << y;
    }
}
