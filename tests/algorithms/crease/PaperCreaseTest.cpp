/*
 * Checks the paper-crease height field renderer and the paper-fold compositor. Crease tests render
 * segments with crease settings into one or two height fields and verify that results are
 * bit-identical across thread counts, that way-up flips the sign, where each crease type may
 * write, and which settings add nothing. Fold tests cover the bump profile, the border helpers
 * that stretch a segment and pick the side to fold, and how a fold clears the near side and draws
 * a mirrored flap. Geometry and persistence of crease data are checked by hand-worked numbers.
 */
#include <gtest/gtest.h>

#include "algorithms/crease/SxPaperFold.h"
#include "algorithms/lighting/SxLightingBands.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRowBands.h"

#include <cmath>
#include <cstring>

namespace
{
    // Sets the filter thread count for one scope and sets it back to 0 on exit, so later tests see
    // the same setting.
    struct ScopedThreads
    {
        explicit ScopedThreads (int n)    { setFilterThreadCount (n); }
        ~ScopedThreads()                  { setFilterThreadCount (0); }
    };

    // Unevenness and bumps default to 0.25 and 0.65 unless a test passes its own.
    SxCreaseData makeCrease (int type, float depth, float width, int wayup, float uneven = 0.25f, float bumps = 0.65f)
    {
        SxCreaseData c;
        c.mCreaseType = type;
        c.mDepth = depth;
        c.mWidth = width;
        c.mWayup = wayup;
        c.mUneven = uneven;
        c.mBumps = bumps;
        return c;
    }

    SxSegment segment (float x1, float y1, float x2, float y2)
    {
        return SxSegment (SxPoint (x1, y1), SxPoint (x2, y2));
    }

    // Position-dependent bytes wrapped to 0..255, so any use of the texture shows in the heights.
    SxImageAlphaByte paperTexture (int w, int h)
    {
        SxImageAlphaByte t (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t.data[y * w + x] = (uint8_t) ((x * 37 + y * 91 + (x * y) % 13) & 255);

        return t;
    }

    /** A mixed set of every drawn type, crossing the bands. */
    void mixedCreases (std::vector<SxSegment>& s, std::vector<SxCreaseData>& c, int wayup)
    {
        // Segments cross the field in several directions; the fourth has equal end points and so
        // is a dot.
        s = { segment (10, 5, 280, 190), segment (150, 2, 160, 205), segment (20, 150, 290, 60),
              segment (40, 40, 40, 40), segment (5, 100, 295, 110) };
        // Types 2 and 9 get pixel widths such as 18 and 12; types 0 and 1 get fractional widths.
        c = { makeCrease (0, 0.6f, 0.3f, wayup), makeCrease (1, 0.4f, 0.2f, wayup, 0.5f, 0.8f),
              makeCrease (2, 0.7f, 18.0f, wayup, 0.6f), makeCrease (1, 0.5f, 0.1f, wayup),
              makeCrease (9, 0.3f, 12.0f, wayup) };
    }

    // Copies width x height floats from data, treating the field as one contiguous block.
    std::vector<float> fieldValues (const SxHeightField& f)
    {
        return std::vector<float> (f.data, f.data + (size_t) f.width * (size_t) f.height);
    }
}

TEST (PaperCrease, HeightFieldIsTheSameBytesAtOneTwoAndEightThreads)
{
    const auto texture = paperTexture (64, 48);
    std::vector<std::vector<float>> mains, seconds;

    for (int threads : { 1, 2, 8 })
    {
        ScopedThreads scoped (threads);
        std::vector<SxSegment> s;
        std::vector<SxCreaseData> c;
        mixedCreases (s, c, 1);
        SxHeightField field (301, 211), second (301, 211);
        // Both the main and the second field are filled, with the texture supplying unevenness.
        renderPaperCreases (field, &second, s, c, &texture);
        mains.push_back (fieldValues (field));
        seconds.push_back (fieldValues (second));
    }

    ASSERT_EQ (mains[0].size(), mains[1].size());
    // Bitwise equality, not closeness: band splits must not change a single float.
    EXPECT_EQ (0, std::memcmp (mains[0].data(), mains[1].data(), mains[0].size() * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (mains[0].data(), mains[2].data(), mains[0].size() * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (seconds[0].data(), seconds[2].data(), seconds[0].size() * sizeof (float)));

    const auto nonZero = std::count_if (mains[0].begin(), mains[0].end(), [] (float v) { return v != 0.0f; });
    // More than 10000 non-zero cells show the creases really drew, so equal results are not just
    // empty fields.
    EXPECT_GT (nonZero, 10000);
}

TEST (PaperCrease, BandsSplitTheRowsLikeTheLightingPasses)
{
    struct Case { int threads; std::vector<std::pair<int, int>> workers; std::pair<int, int> caller; };
    // Eight and three threads split alike, into three worker bands plus the caller's rows 4 to 9;
    // two threads give one worker band; one thread leaves all rows to the caller.
    const Case cases[] = {
        { 8, { { 0, 1 }, { 2, 2 }, { 3, 3 } }, { 4, 9 } },
        { 3, { { 0, 1 }, { 2, 2 }, { 3, 3 } }, { 4, 9 } },
        { 2, { { 0, 4 } }, { 5, 9 } },
        { 1, {}, { 0, 9 } },
    };

    for (const auto& c : cases)
    {
        // Seven columns and ten rows: every band spans columns 0 to 6 inclusive.
        const auto split = getLightingBands (7, 10, 3, c.threads);
        ASSERT_EQ (split.workers.size(), c.workers.size()) << c.threads;

        for (size_t i = 0; i < c.workers.size(); ++i)
        {
            EXPECT_EQ ((int) split.workers[i].top, c.workers[i].first) << c.threads;
            EXPECT_EQ ((int) split.workers[i].bottom, c.workers[i].second) << c.threads;
            EXPECT_EQ ((int) split.workers[i].left, 0);
            EXPECT_EQ ((int) split.workers[i].right, 6);
        }

        EXPECT_EQ ((int) split.caller.top, c.caller.first) << c.threads;
        EXPECT_EQ ((int) split.caller.bottom, c.caller.second) << c.threads;
    }
}

TEST (PaperCrease, OneSidedStepChangesOnlyTheNegativeSide)
{
    SxHeightField field (120, 90), second (120, 90);
    const auto s = segment (10, 20, 110, 70);
    renderPaperCreases (field, &second, { s }, { makeCrease (2, 0.5f, 15.0f, 1, 0.4f) }, nullptr);

    SxSegment g = s;
    g.updateGeometry();
    int negativeChanged = 0;

    for (int y = 0; y < 90; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            // Cross product of the direction with the offset from the first end point; its sign
            // tells which side of the line the pixel lies on.
            const double p = g.dirX * (y - 20.0) - g.dirY * (x - 10.0);
            const float v = field.getLinePointer (y)[x], w = second.getLinePointer (y)[x];

            // A one-sided step must leave both fields zero on the non-negative side.
            if (p >= 0.0)
            {
                EXPECT_EQ (v, 0.0f) << x << "," << y;
                EXPECT_EQ (w, 0.0f) << x << "," << y;
            }
            else if (v != 0.0f)
            {
                ++negativeChanged;
                // On the changed side the main field rises while the second field falls.
                EXPECT_GT (v, 0.0f);
                EXPECT_LT (w, 0.0f);
            }
        }
    }

    EXPECT_GT (negativeChanged, 500);
}

TEST (PaperCrease, WayUpZeroNegatesWayUpOne)
{
    for (int type : { 0, 1, 2, 9 })
    {
        std::vector<SxHeightField> mains, seconds;
        SxHeightField up (160, 100), upSecond (160, 100), down (160, 100), downSecond (160, 100);
        const auto texture = paperTexture (40, 30);
        // Types 2 and 9 take a width in pixels, the others a fraction.
        const float width = type >= 2 ? 14.0f : 0.3f;
        renderPaperCreases (up, &upSecond, { segment (12, 80, 150, 15) }, { makeCrease (type, 0.6f, width, 1, 0.5f) }, &texture);
        renderPaperCreases (down, &downSecond, { segment (12, 80, 150, 15) }, { makeCrease (type, 0.6f, width, 0, 0.5f) }, &texture);

        int nonZero = 0;

        for (size_t i = 0; i < (size_t) (160 * 100); ++i)
        {
            // Exact negation, for both fields and every type, texture included.
            ASSERT_EQ (down.data[i], -up.data[i]) << "type " << type << " at " << i;
            ASSERT_EQ (downSecond.data[i], -upSecond.data[i]) << "type " << type << " at " << i;
            nonZero += up.data[i] != 0.0f ? 1 : 0;
        }

        EXPECT_GT (nonZero, 100) << type;
    }
}

TEST (PaperCrease, RidgesNeverTouchTheLastRowOrColumnButStepsMay)
{
    const int w = 80, h = 60;

    for (int type : { 0, 1, 2, 9 })
    {
        SxHeightField field (w, h);
        const float width = type >= 2 ? 30.0f : 1.0f;
        // The three segments run along the diagonal, the last column x = 79 and the last row y =
        // 59.
        renderPaperCreases (field, nullptr, { segment (0, 0, 79, 59), segment (79, 0, 79, 59), segment (0, 59, 79, 59) },
                            { makeCrease (type, 1.0f, width, 1), makeCrease (type, 1.0f, width, 1), makeCrease (type, 1.0f, width, 1) },
                            nullptr);

        bool edgeTouched = false;

        for (int y = 0; y < h; ++y)
            edgeTouched |= field.getLinePointer (y)[w - 1] != 0.0f;

        for (int x = 0; x < w; ++x)
            edgeTouched |= field.getLinePointer (h - 1)[x] != 0.0f;

        // Only types 2 and 9 may write the last row or column.
        EXPECT_EQ (edgeTouched, type >= 2) << "type " << type;
    }
}

TEST (PaperCrease, ZeroWidthStepsAndRampsAreSkippedAndOtherTypesAddNothing)
{
    SxHeightField field (50, 40);
    // The test expects widths of 0.5 and 0.9 to draw nothing for types 2 and 9, and types 3 and 7
    // to add nothing here.
    renderPaperCreases (field, nullptr, { segment (5, 5, 45, 35), segment (5, 35, 45, 5), segment (0, 20, 49, 20), segment (25, 0, 25, 39) },
                        { makeCrease (2, 1.0f, 0.5f, 1), makeCrease (9, 1.0f, 0.9f, 0), makeCrease (3, 1.0f, 0.5f, 1),
                          makeCrease (7, 1.0f, 0.5f, 1) }, nullptr);

    for (int i = 0; i < 50 * 40; ++i)
        ASSERT_EQ (field.data[i], 0.0f);
}

TEST (PaperCrease, UnevennessZeroIgnoresTheTextureAndACoincidentSegmentIsADot)
{
    const auto texture = paperTexture (33, 21);
    SxHeightField with (100, 100), without (100, 100);
    // Unevenness and bumps are both zero, so passing a texture must not alter a single float.
    const auto crease = makeCrease (1, 0.5f, 0.1f, 1, 0.0f, 0.0f);
    renderPaperCreases (with, nullptr, { segment (50, 50, 50, 50) }, { crease }, &texture);
    renderPaperCreases (without, nullptr, { segment (50, 50, 50, 50) }, { crease }, nullptr);
    EXPECT_EQ (0, std::memcmp (with.data, without.data, sizeof (float) * 100 * 100));

    // Radius trunc (100 x 0.5 x (0.1 x 0.5 + 0.125)) = 8: heights within 0.75 r = 6 of the dot.
    EXPECT_GT (with.getLinePointer (50)[50], 0.0f);
    EXPECT_GT (with.getLinePointer (50)[55], 0.0f);
    EXPECT_EQ (with.getLinePointer (50)[57], 0.0f);
    // The dot is round: equal heights at the same distance along a row and a column.
    EXPECT_EQ (with.getLinePointer (50)[55], with.getLinePointer (55)[50]);
    EXPECT_EQ (with.getLinePointer (50)[45], with.getLinePointer (45)[50]);
}

TEST (PaperCrease, SingleRidgeUsesTheCreaseDepthAsItStands)
{
    SxHeightField field (64, 64);
    SxSegment s = segment (10, 32, 54, 32);
    SxCreaseData c = makeCrease (0, 2.0f, 0.125f, 1, 0.0f, 0.0f);
    s.updateGeometry();
    // Derived values must be filled from the segment before the crease is applied.
    updateCreaseDerived (c, s, c.mSeed);
    applyCreaseToHeightField (s, field, c, nullptr);

    // On the line rho = 0 lies in the core: rho becomes core / 2 with core = 3 x (64 / 1024) / 8.
    const float core = 64.0f / 1024.0f * 3.0f / 8.0f;
    const float h = 1.0f - 0.5f * core;
    EXPECT_NEAR (field.getLinePointer (32)[30], h * h * h * 2.0f, 1.0e-3f);
    // Seven rows away from the line the ridge has already ended.
    EXPECT_EQ (field.getLinePointer (32 + 7)[30], 0.0f);
}

TEST (PaperCrease, DerivedValuesAndPersistence)
{
    SxCreaseData c;
    EXPECT_EQ (c.mCreaseType, 1);
    EXPECT_FLOAT_EQ (c.mBumps, 0.65f);
    EXPECT_EQ (c.mSeed, 5);

    // Segment (0, 0) to (3, 4): length 5, inverse 0.2, and normal (-4 / 5, 3 / 5).
    updateCreaseDerived (c, segment (0, 0, 3, 4), 7);
    EXPECT_FLOAT_EQ (c.length, 5.0f);
    EXPECT_FLOAT_EQ (c.invLength, 0.2f);
    EXPECT_FLOAT_EQ (c.sign, -1.0f);
    EXPECT_FLOAT_EQ (c.normalX, -0.8f);
    EXPECT_FLOAT_EQ (c.normalY, 0.6f);
    // The noise seed combines the stored seed 5 with the argument 7: 5 x 33 + 7 = 172.
    EXPECT_FLOAT_EQ (c.noise.seed, 5.0f * 33.0f + 7.0f);
    EXPECT_EQ (c.noise.octaveCount, 7);

    c.mCreaseType = 9;
    c.mDepth = 0.8f;
    c.mWayup = 1;
    juce::PropertySet parent;
    c.saveToPropertySet (parent, "crease");
    SxCreaseData back;
    back.restoreFromPropertySet (parent, "crease");
    EXPECT_EQ (back.mCreaseType, 9);
    EXPECT_FLOAT_EQ (back.mDepth, 0.8f);
    EXPECT_EQ (back.mWayup, 1);

    SxCreaseData untouched;
    // Restoring from a key that was never saved leaves the defaults in place.
    untouched.restoreFromPropertySet (parent, "missing");
    EXPECT_EQ (untouched.mCreaseType, 1);
}

//==============================================================================
TEST (PaperFold, BumpProfileTable)
{
    // The profile is 0 at 0 and at 1, peaks near 0.99 at 0.25, gives 0 below the range and 1 above
    // it.
    const std::pair<float, float> table[] = {
        { 0.0f, 0.0f }, { 0.5f, 0.703125f }, { 1.0f, 0.0f }, { 0.25f, 0.98876953125f }, { 2.0f, 1.0f }, { -0.5f, 0.0f },
    };

    for (const auto& [s, v] : table)
        EXPECT_FLOAT_EQ (foldBumpProfile (s), v) << s;
}

TEST (PaperFold, NearestBorderPointPrefersTopThenBottomThenLeftThenRight)
{
    const SxRect r (0, 0, 10, 6);
    // Ties are broken in order top, bottom, left, right: (3, 3) is 3 from top, bottom and left and
    // picks the top; outside points are clamped onto the rectangle.
    const struct { SxPoint p; float x, y; } cases[] = {
        { { 5, 1 }, 5, 0 },  { { 5, 5 }, 5, 6 },   { { 1, 3 }, 0, 3 },  { { 9, 3 }, 10, 3 },
        { { 3, 3 }, 3, 0 },  { { -4, 9 }, 0, 6 },  { { 12, 2 }, 10, 2 }, { { 0, 0 }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto b = nearestBorderPoint (r, c.p);
        EXPECT_EQ (b.x, c.x) << c.p.x << "," << c.p.y;
        EXPECT_EQ (b.y, c.y) << c.p.x << "," << c.p.y;
    }
}

TEST (PaperFold, SegmentsStretchToTheBorderOnlyFromInside)
{
    SxSegment s = segment (20, 10, 30, 20);
    // Slope 1 through (20, 10) meets y = 0 at x = 10 and y = 49 at x = 59.
    extendSegmentToRect (s, SxRect (0, 0, 99, 49));
    EXPECT_EQ (s.mPt1.x, 10.0f);
    EXPECT_EQ (s.mPt1.y, 0.0f);
    EXPECT_EQ (s.mPt2.x, 59.0f);
    EXPECT_EQ (s.mPt2.y, 49.0f);

    SxSegment outside = segment (120, 10, 130, 20);
    // A segment starting outside the rectangle is left untouched.
    extendSegmentToRect (outside, SxRect (0, 0, 99, 49));
    EXPECT_EQ (outside.mPt1.x, 120.0f);
    EXPECT_EQ (outside.mPt2.y, 20.0f);

    SxSegment dot = segment (20, 10, 20, 10);
    extendSegmentToRect (dot, SxRect (0, 0, 99, 49));
    // A zero-length segment has no direction and is not stretched.
    EXPECT_EQ (dot.mPt2.x, 20.0f);

    // Walking down a line at x = 20.5, the top edge is nearest until y = 20; from y = 21 on
    // the left edge is, 20.5 away, and no later sample lies deeper.
    const auto b = deepestBorderPoint (segment (20.5f, 0, 20.5f, 79), SxRect (0, 0, 99, 79), 1.0f);
    EXPECT_EQ (b.x, 0.0f);
    EXPECT_EQ (b.y, 21.0f);
}

namespace
{
    // Fully opaque, with colour varying by position so any moved or mirrored pixel shows.
    SxImageRgbaBytes opaquePicture (int w, int h)
    {
        SxImageRgbaBytes image (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.getLinePointer (y)[x] = SxPixel { 255, (uint8_t) (x * 3), (uint8_t) (y * 5), 90 };

        return image;
    }
}

TEST (PaperFold, TheNearSideTurnsOverOntoTheFarSide)
{
    auto image = opaquePicture (64, 100);
    const SxImageRgbaBytes original (image);
    SxHeightField field (64, 100);
    const auto c = makeCrease (3, 0.5f, 0.5f, 1, 0.0f);
    // The same image serves as source and destination, folding in place.
    applyPaperFolds (image, image, field, { segment (20, 0, 24, 99) }, { c }, nullptr, 1.0f);

    // The left border comes closest to the line, so the left part is cleared and its
    // mirror image (a red flap, the picture's alpha) lies right of the line.
    for (int y = 2; y < 98; ++y)
    {
        EXPECT_EQ (image.getPixel (5, y).toWord(), 0u) << y;
        EXPECT_EQ (image.getPixel (55, y).toWord(), original.getPixel (55, y).toWord()) << y;
        EXPECT_EQ (field.getLinePointer (y)[5], 0.0f);
        EXPECT_EQ (field.getLinePointer (y)[55], 0.0f);
    }

    EXPECT_EQ (image.getPixel (30, 50).toWord(), sxPackColour (255, 255, 0, 0));
    // The flap also raises the height field just right of the line.
    EXPECT_GT (field.getLinePointer (50)[26], 0.0f);

    SxCreaseData prepared = c;
    SxSegment s = segment (20, 0, 24, 99);
    // The returned depth is the fold's reach, about the 20 to 24 pixels from the line to the left
    // border.
    const int depth = prepareFold (prepared, s, 64, 100);
    EXPECT_GE (depth, 23);
    EXPECT_LE (depth, 24);
    EXPECT_GT (s.mPt1.y, s.mPt2.y);    // turned so that the folding side is the negative one
}

TEST (PaperFold, ZeroAmountDrawsNoFlapButStillCutsAndOtherTypesAreSkipped)
{
    auto image = opaquePicture (64, 100);
    const SxImageRgbaBytes original (image);
    SxHeightField field (64, 100);
    // The second segment has type 1, which the fold pass skips, so column 50 keeps its colour.
    applyPaperFolds (image, image, field, { segment (20, 0, 24, 99), segment (50, 0, 50, 99) },
                     { makeCrease (3, 0.5f, 0.5f, 1), makeCrease (1, 0.5f, 0.5f, 1) }, nullptr, 0.0f);

    // Zero amount draws no flap, so no heights are written.
    for (int i = 0; i < 64 * 100; ++i)
        ASSERT_EQ (field.data[i], 0.0f);

    // With R = 0 the box is the segment's own columns: only the far side inside it is cleared.
    EXPECT_EQ (image.getPixel (20, 50).toWord(), 0u);
    EXPECT_EQ (image.getPixel (19, 50).toWord(), original.getPixel (19, 50).toWord());
    EXPECT_EQ (image.getPixel (30, 50).toWord(), original.getPixel (30, 50).toWord());
    EXPECT_EQ (image.getPixel (50, 50).toWord(), original.getPixel (50, 50).toWord());
}

TEST (PaperFold, AFoldIntoAnotherImageSamplesTheUntouchedSource)
{
    auto source = opaquePicture (48, 48);
    SxImageRgbaBytes destination (48, 48);
    SxHeightField smallField (10, 10);
    applyPaperFolds (source, destination, smallField, { segment (12, 0, 14, 47) }, { makeCrease (3, 0.5f, 0.5f, 1) },
                     nullptr, 1.0f);

    // The cut clears the source's near side while the flap is drawn into the destination.
    EXPECT_EQ (source.getPixel (3, 20).toWord(), 0u);
    EXPECT_EQ (destination.getPixel (18, 20).toWord(), sxPackColour (255, 255, 0, 0));
    // Far from the flap the empty destination stays 0.
    EXPECT_EQ (destination.getPixel (40, 20).toWord(), 0u);
}

TEST (PaperCrease, SegmentGeometryNudgesLevelEndPoints)
{
    SxSegment s = segment (4, 7, 4, 7);
    s.updateGeometry();
    // Equal end points are nudged by 0.01 in both x and y, giving length 0.01 x sqrt (2) and a
    // 45-degree direction.
    EXPECT_FLOAT_EQ (s.mPt2.x, 4.01f);
    EXPECT_FLOAT_EQ (s.mPt2.y, 7.01f);
    EXPECT_NEAR (s.length, std::sqrt (2.0) * 0.01, 1.0e-6);
    EXPECT_NEAR (s.dirX, std::sqrt (0.5), 1.0e-3);

    SxSegment t = segment (0, 0, 6, 8);
    t.updateGeometry();
    // A 6-8-10 triangle: direction (0.6, 0.8) and inverse length 0.1.
    EXPECT_DOUBLE_EQ (t.length, 10.0);
    EXPECT_DOUBLE_EQ (t.dirX, 0.6);
    EXPECT_DOUBLE_EQ (t.dirY, 0.8);
    EXPECT_DOUBLE_EQ (t.invLength, 0.1);
}
