#include <gtest/gtest.h>

#include "algorithms/warp/SxDisplacementWarp.h"

#include <cmath>

namespace
{
    void fillPattern (SxImageRgbaBytes& image)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.setPixel (sxPackColour (255, (uint8_t) (x * 7), (uint8_t) (y * 9), (uint8_t) (x ^ y)), x, y);
    }

    bool fieldIsZero (const SxDisplacementField& field)
    {
        for (float v : field.cells)
            if (v != 0.0f)
                return false;

        return true;
    }
}

TEST (Warp, ZeroFieldCopiesInsideTheAreaOnly)
{
    SxImageRgbaBytes source (20, 16), dest (20, 16);
    fillPattern (source);
    dest.fill (sxPackColour (1, 2, 3, 4));
    SxDisplacementField field (20, 16);

    const SxRect area (3.0f, 2.0f, 9.0f, 12.0f);
    warpByDisplacement (dest, source, field, 1.0f, &area);

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool inside = x >= 3 && x <= 9 && y >= 2 && y <= 12;
            ASSERT_EQ (dest.getPixel (x, y).toWord(), inside ? source.getPixel (x, y).toWord() : sxPackColour (1, 2, 3, 4));
        }

    warpByDisplacement (dest, source, field, 1.0f, nullptr);
    EXPECT_TRUE (dest.equals (source));
}

TEST (Warp, DisplacementSamplesAndFallsBack)
{
    SxImageRgbaBytes source (20, 16), dest (20, 16);
    fillPattern (source);
    SxDisplacementField field (20, 16);

    // A whole-pixel shift samples the neighbour; one pointing outside shows the pixel itself.
    field.cellAt (5, 5)[0] = 2.0f;
    field.cellAt (6, 6)[0] = -50.0f;
    warpByDisplacement (dest, source, field, 1.0f, nullptr);
    EXPECT_EQ (dest.getPixel (5, 5).toWord(), source.getPixel (7, 5).toWord());
    EXPECT_EQ (dest.getPixel (6, 6).toWord(), source.getPixel (6, 6).toWord());

    // Strength scales the field; in place works on the image as it was.
    SxImageRgbaBytes inPlace (source, SxImageRgbaBytes::RawCopy {});
    warpByDisplacement (inPlace, inPlace, field, 0.5f, nullptr);
    EXPECT_EQ (inPlace.getPixel (5, 5).toWord(), source.getPixel (6, 5).toWord());

    // Sizes that differ are refused.
    SxDisplacementField wrong (19, 16);
    SxImageRgbaBytes kept (20, 16);
    warpByDisplacement (kept, source, wrong, 1.0f, nullptr);
    EXPECT_EQ (kept.getPixel (3, 3).toWord(), 0u);
}

TEST (Warp, DabModes)
{
    SxRoundWarpBrush brush (9, 1.0f);
    brush.renderDab();
    ASSERT_NE (brush.getDab (1.0f), nullptr);
    EXPECT_EQ (brush.getDab (1.0f)->getValue (4, 4), 255);
    EXPECT_EQ (brush.getDab (1.0f)->getValue (0, 0), 0);

    // Push with one point: no offset, nothing changes.
    SxDisplacementField field (30, 30);
    applyWarpDab (field, { 15, 15 }, { 15, 15 }, 1.0f, brush, 1);
    EXPECT_TRUE (fieldIsZero (field));

    // Restore halves the displacement under full weight.
    field.cellAt (15, 15)[0] = 4.0f;
    field.cellAt (15, 15)[1] = -2.0f;
    // The dab's full-weight byte sits at (4, 4): with the centre at 15.5 the left edge is 11.
    applyWarpDab (field, { 15.5f, 15.5f }, { 15.5f, 15.5f }, 1.0f, brush, 0);
    EXPECT_FLOAT_EQ (field.cellAt (15, 15)[0], 2.0f);
    EXPECT_FLOAT_EQ (field.cellAt (15, 15)[1], -1.0f);

    // Push along +x: content follows the stroke, so the field points back (negative dx).
    SxDisplacementField push (30, 30);
    applyWarpDab (push, { 15.5f, 15.5f }, { 11.5f, 15.5f }, 1.0f, brush, 1);
    EXPECT_LT (push.cellAt (15, 15)[0], 0.0f);
    EXPECT_FLOAT_EQ (push.cellAt (15, 15)[1], 0.0f);

    // Enlarge moves toward the centre; shrink by the same dab moves back.
    SxDisplacementField scale (30, 30);
    applyWarpDab (scale, { 15.5f, 15.5f }, { 15.5f, 15.5f }, 1.0f, brush, 2);
    const float enlarged = scale.cellAt (17, 15)[0];
    EXPECT_LT (enlarged, 0.0f);
    applyWarpDab (scale, { 15.5f, 15.5f }, { 15.5f, 15.5f }, 1.0f, brush, 3);
    EXPECT_NEAR (scale.cellAt (17, 15)[0], 0.0f, 1e-4f);

    // Twirls turn opposite ways.
    SxDisplacementField left (30, 30), right (30, 30);
    applyWarpDab (left, { 15.5f, 15.5f }, { 15.5f, 15.5f }, 1.0f, brush, 4);
    applyWarpDab (right, { 15.5f, 15.5f }, { 15.5f, 15.5f }, 1.0f, brush, 5);
    EXPECT_GT (left.cellAt (17, 15)[1] * right.cellAt (17, 15)[1], -1.0e9f);
    EXPECT_LT (left.cellAt (17, 15)[1] * right.cellAt (17, 15)[1], 0.0f);

    // Unknown modes leave the field.
    SxDisplacementField other (30, 30);
    applyWarpDab (other, { 15.5f, 15.5f }, { 10.0f, 10.0f }, 1.0f, brush, 9);
    EXPECT_TRUE (fieldIsZero (other));
}

TEST (Warp, DabOutsideTheFieldAndStrokes)
{
    SxRoundWarpBrush brush (9, 1.0f);
    brush.renderDab();

    // Centred just outside the top-left corner: only the overlapping cells change.
    SxDisplacementField field (10, 10);
    applyWarpDab (field, { -2.0f, -2.0f }, { -6.0f, -2.0f }, 1.0f, brush, 1);

    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (x > 3 || y > 3)
            {
                ASSERT_EQ (field.cellAt (x, y)[0], 0.0f);
            }

    SxDisplacementField far (10, 10);
    applyWarpDab (far, { -200.0f, 5.0f }, { -210.0f, 5.0f }, 1.0f, brush, 1);
    EXPECT_TRUE (fieldIsZero (far));

    // A stroke pushes along its path; the same strokes give the same field.
    SxWarpStroke stroke;
    stroke.points = { { 5, 20 }, { 35, 20 } };
    stroke.brushSize = 15.0f;
    stroke.mode = 1;

    SxDisplacementField a (40, 40), b (40, 40);
    applyWarpStrokes (a, { stroke, stroke });
    applyWarpStrokes (b, { stroke, stroke });
    EXPECT_EQ (a.cells, b.cells);
    EXPECT_LT (a.cellAt (20, 20)[0], -1.0f);

    SxWarpStroke empty;
    SxDisplacementField c (40, 40);
    applyWarpStroke (c, empty);
    EXPECT_TRUE (fieldIsZero (c));
}
