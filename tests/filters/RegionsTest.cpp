/*
 * Tests polygon filling into alpha masks and the search for connected regions above a threshold,
 * with labels, bounding boxes and seed points. It also tests labelling and graded marking of one
 * region from a start pixel, and the mask simplifier. twoSquares supplies two separate squares of
 * 255 and 230, both above the threshold 128 used here. The expected boxes show that rectangle
 * corners are inclusive.
 */
#include <gtest/gtest.h>

#include "filters/SxRegions.h"
#include "EffectsTestImages.h"

using namespace effectstest;

namespace
{
    SxImageAlphaByte twoSquares()
    {
        SxImageAlphaByte mask (20, 12);
        mask.fillRect (SxRect (2, 2, 5, 5), 255);
        mask.fillRect (SxRect (10, 4, 14, 9), 230);
        return mask;
    }
}

TEST (Regions, TriangleFillsWithoutEdgeColumnsOrLastRow)
{
    SxImageAlphaByte mask (40, 40);
    std::vector<SxPoint> triangle { { 10, 10 }, { 30, 10 }, { 20, 30 } };
    // Coverage 0.5 is written as 127, and the open triangle gets its first point appended to close
    // it.
    fillPolygonAlpha (mask, triangle, 0.5f);

    ASSERT_EQ (triangle.size(), 4u);     // closed in place
    EXPECT_EQ (triangle.back().x, 10.0f);

    for (int y = 0; y < 40; ++y)
    {
        int first = -1, last = -1, count = 0;

        for (int x = 0; x < 40; ++x)
            if (mask.getValue (x, y) != 0)
            {
                EXPECT_EQ (mask.getValue (x, y), 127);
                first = first < 0 ? x : first;
                last = x;
                ++count;
            }

        // Rows 10 to 29 each hold one span; row 30, where the edges meet, gets nothing.
        if (y < 10 || y >= 30)
        {
            EXPECT_EQ (count, 0) << y;
            continue;
        }

        EXPECT_EQ (count, last - first + 1) << y;    // one span
        EXPECT_GT (count, 0) << y;
    }

    // The top row runs between the two edge columns, which stay unfilled.
    EXPECT_EQ (mask.getValue (10, 10), 0);
    EXPECT_EQ (mask.getValue (11, 10), 127);
    EXPECT_EQ (mask.getValue (29, 10), 127);
    EXPECT_EQ (mask.getValue (30, 10), 0);

    // A closed polygon is not extended; values above 1 are taken as bytes.
    std::vector<SxPoint> closed { { 1, 1 }, { 8, 1 }, { 8, 8 }, { 1, 8 }, { 1, 1 } };
    SxImageAlphaByte square (10, 10);
    // A value above 1 is written as the byte 200, and row 8 on the bottom edge stays 0, as with
    // the triangle.
    fillPolygonAlpha (square, closed, 200.0f);
    EXPECT_EQ (closed.size(), 5u);
    EXPECT_EQ (square.getValue (4, 4), 200);
    EXPECT_EQ (square.getValue (4, 8), 0);
}

TEST (Regions, OutOfRangePolygonsFillNothing)
{
    SxImageAlphaByte mask (16, 16);
    // Coordinates as large as 200000 or -150000, a NaN coordinate or an empty list must write
    // nothing. A bounds right of 0 then shows that no pixel is above 0.
    const std::vector<std::vector<SxPoint>> bad {
        { { 0, 0 }, { 200000, 0 }, { 5, 10 } },
        { { 0, -150000 }, { 10, 0 }, { 5, 10 } },
        { { 0, 0 }, { std::nanf (""), 5 }, { 5, 10 } },
        {},
    };

    for (auto polygon : bad)
        fillPolygonAlpha (mask, polygon, 1.0f);

    EXPECT_EQ (mask.getBoundsAbove (0).right, 0.0f);

    // Partly outside the mask: only the inside is written.
    std::vector<SxPoint> wide { { -20, -5 }, { 50, -5 }, { 50, 8 }, { -20, 8 } };
    // A rectangle larger than the mask is clipped to it, and row 8, its bottom edge, stays 0.
    fillPolygonAlpha (mask, wide, 1.0f);
    EXPECT_EQ (mask.getValue (0, 0), 255);
    EXPECT_EQ (mask.getValue (15, 7), 255);
    EXPECT_EQ (mask.getValue (15, 8), 0);
}

TEST (Regions, TwoSquaresGiveTwoLabelledBoxes)
{
    const auto mask = twoSquares();
    LabelBuffer labels (mask.width, mask.height);
    std::vector<SxRect> rects;
    std::vector<SxPoint> seeds;
    // With separate regions on, each square gets its own box and seed. Labels count from 1 in scan
    // order, with 0 for background. The seed is the first pixel met in the scan, the corner (10,
    // 4).
    findRegions (mask, &labels, rects, seeds, 128, true, nullptr);

    ASSERT_EQ (rects.size(), 2u);
    ASSERT_EQ (seeds.size(), 2u);
    EXPECT_EQ (rects[0].left, 2.0f);   EXPECT_EQ (rects[0].top, 2.0f);
    EXPECT_EQ (rects[0].right, 5.0f);  EXPECT_EQ (rects[0].bottom, 5.0f);
    EXPECT_EQ (rects[1].left, 10.0f);  EXPECT_EQ (rects[1].top, 4.0f);
    EXPECT_EQ (rects[1].right, 14.0f); EXPECT_EQ (rects[1].bottom, 9.0f);
    EXPECT_EQ (seeds[1].x, 10.0f);     EXPECT_EQ (seeds[1].y, 4.0f);
    EXPECT_EQ (labels.getLabel (3, 3), 1);
    EXPECT_EQ (labels.getLabel (14, 9), 2);
    EXPECT_EQ (labels.getLabel (8, 8), 0);

    // Not separate: one box around both, labelled 1; an area limits the search.
    std::vector<SxRect> one;
    std::vector<SxPoint> none;
    LabelBuffer all (mask.width, mask.height);
    // With separate regions off, one box encloses every bright pixel, no seed is appended and
    // every bright pixel gets label 1.
    findRegions (mask, &all, one, none, 128, false, nullptr);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0].left, 2.0f);
    EXPECT_EQ (one[0].bottom, 9.0f);
    EXPECT_TRUE (none.empty());
    EXPECT_EQ (all.getLabel (12, 6), 1);

    std::vector<SxRect> inArea;
    const SxRect area (8, 0, 100, 100);
    // The area starting at x = 8 leaves only the second square, and the call works without a label
    // buffer.
    findRegions (mask, nullptr, inArea, seeds, 128, true, &area);
    ASSERT_EQ (inArea.size(), 1u);
    EXPECT_EQ (inArea[0].left, 10.0f);

    // Nothing bright, or labels of another size: nothing appended.
    SxImageAlphaByte black (10, 10);
    std::vector<SxRect> empty;
    findRegions (black, nullptr, empty, seeds, 1, true, nullptr);
    findRegions (black, nullptr, empty, seeds, 1, false, nullptr);
    LabelBuffer wrong (3, 3);
    // A label buffer not matching the mask size makes the call append nothing.
    findRegions (mask, &wrong, empty, seeds, 128, true, nullptr);
    EXPECT_TRUE (empty.empty());
}

TEST (Regions, LabelFollowsWindingShapesAndGradedMarksAreAtLeastOne)
{
    // A U shape: one region although its arms meet only at the bottom.
    SxImageAlphaByte mask (9, 7);
    mask.fillRect (SxRect (1, 1, 2, 5), 255);
    mask.fillRect (SxRect (6, 1, 7, 5), 255);
    mask.fillRect (SxRect (1, 5, 7, 5), 160);

    LabelBuffer labels (9, 7);
    SxRect bounds;
    // From (7, 1) on the right arm with threshold 100, the fill runs down to the 160 row and up
    // the left arm. Every pixel of the U gets label 5, and the bounds span columns 1 to 7.
    labelRegion (mask, labels, 100, bounds, 7, 1, 5);
    EXPECT_EQ (bounds.left, 1.0f);
    EXPECT_EQ (bounds.right, 7.0f);
    EXPECT_EQ (bounds.top, 1.0f);
    EXPECT_EQ (bounds.bottom, 5.0f);
    EXPECT_EQ (labels.getLabel (1, 1), 5);
    EXPECT_EQ (labels.getLabel (4, 3), 0);

    SxImageAlphaByte marks (9, 7);
    // Marks are graded by how far a pixel lies above the threshold; pixels outside the region,
    // such as the inside of the U, stay 0.
    fillRegionGraded (mask, marks, 100, bounds, 1, 1);
    EXPECT_EQ (marks.getValue (1, 1), 255);                                   // w = 255
    EXPECT_EQ (marks.getValue (4, 5), (int) (60.0 / 155.0 * 255.0) + 1);      // w + 1
    EXPECT_EQ (marks.getValue (4, 3), 0);

    // Threshold 255 (no division by zero) and a marks image of another size.
    SxImageAlphaByte full (9, 7);
    // At threshold 255 only the 255 arms count, and the 160 row is left unmarked.
    fillRegionGraded (mask, full, 255, bounds, 1, 1);
    EXPECT_EQ (full.getValue (2, 2), 255);
    EXPECT_EQ (full.getValue (4, 5), 0);
    SxImageAlphaByte small (3, 3);
    // A marks image of another size is left as it was.
    fillRegionGraded (mask, small, 100, bounds, 1, 1);
    EXPECT_EQ (small.getBoundsAbove (0).right, 0.0f);
}

TEST (Regions, SimplifyKeepsFewRegionsAndRefusesEmptyOrMany)
{
    SxImageAlphaByte empty (30, 30);
    // An empty mask has no region, so the call returns false.
    EXPECT_FALSE (simplifyMaskRegions (empty, 4));

    auto mask = twoSquares();
    // With a limit of 2 both squares are kept, and both 230 and 255 end up as 255.
    EXPECT_TRUE (simplifyMaskRegions (mask, 2));
    EXPECT_EQ (mask.getValue (3, 3), 255);       // posterized to two levels
    EXPECT_EQ (mask.getValue (12, 6), 255);
    EXPECT_EQ (mask.getValue (8, 8), 0);

    auto many = twoSquares();
    const SxImageAlphaByte before (many);
    // A limit of 1 is below the two regions present, so the call returns false and leaves the mask
    // bytes as they were.
    EXPECT_FALSE (simplifyMaskRegions (many, 1));
    EXPECT_TRUE (sameBytes (many, before));

    // An all-bright mask is inverted first, leaving no region.
    SxImageAlphaByte bright (12, 12);
    bright.fillRect (SxRect (0, 0, 11, 11), 255);
    EXPECT_FALSE (simplifyMaskRegions (bright, 3));
}
