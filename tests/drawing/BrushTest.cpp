/*
 * Checks SxBrush dab building: the soft fall-off from 255 at the centre to 0 at the rim, the hard
 * disc at a given opacity, the steeper pencil profile, the cache behind getDab, and the limits on
 * huge and NaN diameters. createDab builds the full-size dab and getDab returns a pointer owned by
 * the brush.
 */
#include "DrawingTestSupport.h"

#include <cmath>

using namespace drawingtest;

namespace
{
    // Counts bytes equal to value, treating data as width x height contiguous bytes with no row
    // padding.
    int countValue (const SxImageAlphaByte& m, int value)
    {
        return (int) std::count (m.data, m.data + (size_t) m.width * (size_t) m.height, (uint8_t) value);
    }
}

TEST (Brush, SoftDabProfile)
{
    SxBrush brush (40.0f, 1.0f, 1.0f);
    brush.createDab();
    auto* dab = brush.getDab (1.0f, 0.0f);
    ASSERT_EQ (dab->width, 40);
    ASSERT_EQ (dab->height, 40);

    struct Case { int x, y, value; };
    // For diameter 40 the centre is (20, 20); x 10 lies halfway to the rim and reads 127, while
    // the rim and the corner read 0.
    for (auto c : { Case { 20, 20, 255 }, Case { 10, 20, 127 }, Case { 0, 20, 0 }, Case { 20, 0, 0 }, Case { 39, 39, 0 } })
        EXPECT_EQ (dab->getValue (c.x, c.y), c.value) << c.x << "," << c.y;

    // The fall-off only decreases away from the centre.
    for (int x = 21; x < 40; ++x)
        EXPECT_LE (dab->getValue (x, 20), dab->getValue (x - 1, 20));
}

TEST (Brush, HardDiscAndTinyDab)
{
    SxBrush hard (40.0f, 0.0f, 1.0f);
    hard.createDab();
    auto* dab = hard.getDab (1.0f, 0.0f);
    EXPECT_EQ (countValue (*dab, 255), 1245);
    EXPECT_EQ (countValue (*dab, 0), 40 * 40 - 1245);

    // Every pixel nearer than r has int (opacity x 255), the others 0.
    SxBrush half (21.0f, 0.0f, 0.5f);
    half.createDab();
    auto* h = half.getDab (1.0f, 0.0f);
    ASSERT_EQ (h->width, 21);

    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
        {
            const float d = std::sqrt ((x - 10.5f) * (x - 10.5f) + (y - 10.5f) * (y - 10.5f));
            // Pixel centres sit at x + 0.5, so the disc centre is 10.5; opacity 0.5 x 255 = 127.5
            // truncates to 127.
            EXPECT_EQ (h->getValue (x, y), d < 10.5f ? 127 : 0);
        }

    SxBrush tiny (0.5f, 1.0f, 1.0f);
    tiny.createDab();
    // A diameter under one pixel still gives a 1 x 1 dab.
    EXPECT_EQ (tiny.getDab (1.0f, 0.0f)->width, 1);
    EXPECT_EQ (tiny.getDab (1.0f, 0.0f)->height, 1);
}

TEST (Brush, PencilDabIsHarderThanTheSoftOne)
{
    SxBrush soft (40.0f, 1.0f, 1.0f);
    SxPencilBrush pencil (40.0f, 1.0f, 1.0f);
    soft.createDab();
    pencil.createDab();
    auto* s = soft.getDab (1.0f, 0.0f);
    auto* p = pencil.getDab (1.0f, 0.0f);

    EXPECT_EQ (p->getValue (20, 20), 255);
    // Halfway out, 0.5 to the fourth power times 255 is 15.9, truncated to 15.
    EXPECT_EQ (p->getValue (10, 20), (int) (0.5f * 0.5f * 0.5f * 0.5f * 255.0f));   // t = 0.5: t^4

    for (int x = 1; x < 20; ++x)
        EXPECT_LE (p->getValue (x, 20), s->getValue (x, 20));
}

TEST (Brush, ScaledDabsAreCachedPerScale)
{
    SxBrush brush (40.0f, 1.0f, 1.0f);
    brush.createDab();
    auto* full = brush.getDab (1.0f, 0.0f);
    // Changing only the second argument returns the same cached pointer.
    EXPECT_EQ (brush.getDab (1.0f, 2.0f), full);

    auto* half = brush.getDab (0.5f, 0.0f);
    EXPECT_NE (half, full);
    EXPECT_EQ (half->width, 20);
    EXPECT_EQ (brush.getDab (0.5f, 0.0f), half);
    EXPECT_GT (half->getValue (10, 10), 200);
    // getDabValue reads the dab fetched last, here the half-scale one.
    EXPECT_EQ (brush.getDabValue (10, 10), half->getValue (10, 10));

    // Another scale rebuilds the one cached entry.
    auto* quarter = brush.getDab (0.25f, 0.0f);
    // 40 x 0.25 gives a 10 pixel dab.
    EXPECT_EQ (quarter->width, 10);

    // A brush used without createDab builds its dab on the first getDab.
    SxBrush lazy (8.0f, 0.5f, 1.0f);
    EXPECT_EQ (lazy.getDab (1.0f, 0.0f)->width, 8);
}

TEST (Brush, AbsurdDiametersAreLimited)
{
    SxBrush huge (1.0e12f, 1.0f, 1.0f);
    huge.createDab();
    // The diameter is held to sxMaxBrushDiameter, and a NaN diameter falls back to one pixel.
    EXPECT_EQ (huge.getDab (1.0f, 0.0f)->width, (int) sxMaxBrushDiameter);

    SxBrush nan (std::nanf (""), 1.0f, 1.0f);
    nan.createDab();
    EXPECT_EQ (nan.getDab (1.0f, 0.0f)->width, 1);
}
