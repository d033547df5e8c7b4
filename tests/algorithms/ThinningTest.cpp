/*
 * Checks mask thinning and the SUSAN edge detector on small byte masks. Thinning is checked
 * through its deletion table, indexed by neighbourhood bits, and then on whole masks. A filled
 * rectangle must become one connected, one-pixel skeleton that a second pass leaves alone. Lines,
 * dots, grey bytes and one-row or one-column images must be kept. The SUSAN tests cover the
 * symmetric brightness table, reached through its centre pointer, then flat, narrow and stepped
 * images and the large-mask response on raw arrays. countAbove and components measure the results,
 * treating bytes of 200 and above as set.
 */
#include <gtest/gtest.h>

#include "algorithms/masks/SxThinning.h"

#include <cstring>
#include <vector>

namespace
{
    int countAbove (const SxImageAlphaByte& mask, int threshold)
    {
        int n = 0;

        for (int i = 0; i < mask.width * mask.height; ++i)
            n += mask.data[i] >= threshold ? 1 : 0;

        return n;
    }

    /** Number of 8-connected groups of bytes >= 200. */
    int components (const SxImageAlphaByte& mask)
    {
        // seen marks bytes already pushed, so each byte enters the stack once, and the explicit
        // stack needs no recursion on large groups.
        std::vector<int> seen ((size_t) (mask.width * mask.height), 0);
        int groups = 0;

        for (int start = 0; start < mask.width * mask.height; ++start)
        {
            if (mask.data[start] < 200 || seen[(size_t) start])
                continue;

            ++groups;
            std::vector<int> stack { start };
            seen[(size_t) start] = 1;

            while (! stack.empty())
            {
                const int p = stack.back();
                stack.pop_back();
                // Indices are row-major: p % width is x and p / width is y.
                const int px = p % mask.width, py = p / mask.width;

                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int x = px + dx, y = py + dy;

                        // Neighbours off the image are skipped, and the centre adds nothing since
                        // it is already seen.
                        if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
                            continue;

                        const int q = y * mask.width + x;

                        if (mask.data[q] >= 200 && ! seen[(size_t) q])
                        {
                            seen[(size_t) q] = 1;
                            stack.push_back (q);
                        }
                    }
            }
        }

        return groups;
    }

    void fillRect (SxImageAlphaByte& mask, int x0, int y0, int x1, int y1, uint8_t v)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                mask.getLinePointer (y)[x] = v;
    }
}

TEST (Thinning, DeletionTable)
{
    const auto& table = thinningDeletionTable();
    int ones = 0;

    for (auto f : table)
        ones += f;

    EXPECT_EQ (ones, 124);
    EXPECT_EQ (table[16], 0);                    // isolated pixel
    EXPECT_EQ (table[16 | 128 | 8], 1);          // upper and right neighbours touch
    EXPECT_EQ (table[16 | 128 | 2], 0);          // upper and lower: two groups
    EXPECT_EQ (table[0x1FF], 1);                 // interior: one group (kept by the pass masks)
}

TEST (Thinning, RectangleBecomesOneThinSkeleton)
{
    SxImageAlphaByte mask (60, 40);
    fillRect (mask, 10, 10, 50, 30, 255);
    // A grey 120 byte, below the set threshold, must be left as it is.
    mask.getLinePointer (2)[2] = 120;            // background grey stays

    thinBinaryMask (mask);

    // The rectangle must thin to a single 8-connected group of more than 10 pixels.
    EXPECT_EQ (components (mask), 1);
    EXPECT_GT (countAbove (mask, 200), 10);
    EXPECT_EQ (mask.getValue (2, 2), 120);

    // One pixel wide: no 2 x 2 block is wholly set.
    for (int y = 0; y + 1 < 40; ++y)
        for (int x = 0; x + 1 < 60; ++x)
            ASSERT_FALSE (mask.getValue (x, y) >= 200 && mask.getValue (x + 1, y) >= 200
                          && mask.getValue (x, y + 1) >= 200 && mask.getValue (x + 1, y + 1) >= 200) << x << "," << y;

    // Thinning a skeleton again changes nothing.
    SxImageAlphaByte again (mask);
    thinBinaryMask (again);
    // A second pass must change nothing, so one call reaches a fixed point.
    EXPECT_EQ (std::memcmp (again.data, mask.data, 60 * 40), 0);
}

TEST (Thinning, LinesAndDotsStay)
{
    SxImageAlphaByte mask (20, 20);
    fillRect (mask, 3, 5, 17, 6, 230);     // a horizontal line
    mask.getLinePointer (15)[10] = 255;    // a dot
    fillRect (mask, 0, 0, 1, 20, 150);     // sub-threshold column

    SxImageAlphaByte before (mask);
    thinBinaryMask (mask);
    // Nothing here is thicker than one pixel, so all 400 bytes, the grey column included, must be
    // unchanged.
    EXPECT_EQ (std::memcmp (before.data, mask.data, 400), 0);

    // Images of one row or column do not break the scan.
    SxImageAlphaByte row (9, 1), column (1, 9);
    fillRect (row, 0, 0, 9, 1, 255);
    fillRect (column, 0, 0, 1, 9, 255);
    // A 9 × 1 row and a 1 × 9 column have no neighbours on one axis, and each must keep at least
    // one set pixel.
    thinBinaryMask (row);
    thinBinaryMask (column);
    EXPECT_GT (countAbove (row, 200), 0);
    EXPECT_GT (countAbove (column, 200), 0);
}

TEST (Susan, BrightnessTable)
{
    uint8_t* table = nullptr;
    // The returned pointer is the table's centre, indexable from −256 to 256, and the same pointer
    // is stored through the first argument.
    uint8_t* centre = susanBrightnessTable (&table, 20, 6);
    EXPECT_EQ (centre, table);
    EXPECT_EQ (centre[0], 100);
    // A difference of 20, equal to the first parameter, gives 36, a little over a third of the
    // centre's 100, and 256 gives 0.
    EXPECT_EQ (centre[20], 36);
    EXPECT_EQ (centre[-20], 36);
    EXPECT_EQ (centre[256], 0);

    for (int k = 1; k <= 256; ++k)
        ASSERT_EQ (centre[k], centre[-k]);

    // It is the centre pointer that is passed back for release.
    susanReleaseBrightnessTable (centre);
}

TEST (Susan, UniformAndTinyImagesComeOutWhite)
{
    SxImageAlphaByte uniform (30, 30), tiny (4, 30);
    std::fill (uniform.data, uniform.data + 900, (uint8_t) 90);
    // Flat 90 bytes, and a 4 × 30 image, both come out 255 everywhere.
    susanEdgesAlpha (uniform);
    susanEdgesAlpha (tiny);
    EXPECT_EQ (countAbove (uniform, 255), 900);
    EXPECT_EQ (countAbove (tiny, 255), 120);
}

TEST (Susan, VerticalStepGivesOneLine)
{
    SxImageAlphaByte image (40, 40);
    fillRect (image, 20, 0, 40, 40, 200);
    fillRect (image, 0, 0, 20, 40, 40);
    // The output is binary: 0 marks an edge and 255 everything else.
    susanEdgesAlpha (image);

    // Rows away from the ends: exactly one black pixel, next to the step.
    for (int y = 6; y < 34; ++y)
    {
        int black = 0, where = -1;

        for (int x = 0; x < 40; ++x)
            if (image.getValue (x, y) == 0)
            {
                ++black;
                where = x;
            }

        ASSERT_EQ (black, 1) << "row " << y;
        // The single edge pixel sits on either side of the step, and rows within 6 of the ends are
        // not checked.
        EXPECT_TRUE (where == 19 || where == 20) << where;
    }

    for (int i = 0; i < 1600; ++i)
        ASSERT_TRUE (image.data[i] == 0 || image.data[i] == 255);
}

TEST (Susan, LargeMaskFindsTheStep)
{
    const int w = 30, h = 30;
    std::vector<uint8_t> in ((size_t) (w * h), 50), edgeMap ((size_t) (w * h), 100);
    std::vector<int32_t> response ((size_t) (w * h));

    for (int y = 0; y < h; ++y)
        for (int x = 15; x < w; ++x)
            in[(size_t) (y * w + x)] = 220;

    // A null first argument is accepted, and only the returned centre pointer is kept.
    uint8_t* table = susanBrightnessTable (nullptr, 20, 6);
    // edgeMap starts at 100 everywhere, so any entry below 8 was written by the call.
    susanEdgeResponseLarge (in.data(), response.data(), edgeMap.data(), table, 2650, w, h);
    susanReleaseBrightnessTable (table);

    int edges = 0;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (edgeMap[(size_t) (y * w + x)] < 8)
            {
                ++edges;
                EXPECT_TRUE (x == 14 || x == 15) << x;
                // No edge may lie within 4 rows of the top or bottom.
                EXPECT_GE (y, 4);
                EXPECT_LE (y, h - 5);
            }

    EXPECT_GT (edges, 10);
}
