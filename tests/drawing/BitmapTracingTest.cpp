#include "DrawingTestSupport.h"

#include "drawing/strokes/SxBitmapTracing.h"

#include <memory>

using namespace drawingtest;

namespace
{
    /** The signs of the traced paths in order, as "+-" text. */
    std::string signsOf (const SxImageAlphaByte& mask, int turdsize = 2, int low = -1, int high = 0)
    {
        std::vector<SxBezierCurve> curves;
        EXPECT_TRUE (traceMaskToCurveList (curves, mask, turdsize, low, high));
        std::string s;

        for (auto& c : curves)
            s += c.positivePath ? '+' : '-';

        return s;
    }
}

TEST (BitmapTracing, ThresholdsDecideWhatIsInside)
{
    struct Case { const char* name; uint8_t value; int low, high; const char* signs; };

    const Case cases[] {
        { "empty mask",           0,   -1,   0, "" },
        { "grey 200, fixed",      200, -1,   0, "+" },
        { "grey 75, fixed",       75,  -1,   0, "" },
        { "grey 76, fixed",       76,  -1,   0, "+" },
        { "grey 200, band",       200, 100, 150, "" },
        { "grey 120, band",       120, 100, 150, "+" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (signsOf (rectMask (140, 140, 20, 20, 119, 119, c.value), 2, c.low, c.high), c.signs);
    }
}

TEST (BitmapTracing, RingGivesOuterThenHoleAndSpecksBelowTurdsizeGo)
{
    const auto ring = ringMask (120, 50.0f, 25.0f, 255);
    EXPECT_EQ (signsOf (ring), "+-");

    // The outline lies on the ring's edges: the outer path reaches about 50 from the centre.
    std::vector<SxBezierCurve> curves;
    traceMaskToCurveList (curves, ring, 2, -1, 0);
    ASSERT_EQ (curves.size(), 2u);
    EXPECT_TRUE (curves[0].closed);
    EXPECT_NEAR (curves[0].getCentre().x, 60.0f, 1.5f);

    float maxRadius = 0.0f;
    for (auto& p : curves[0].points)
        maxRadius = juce::jmax (maxRadius, std::hypot (p.mAnchor.x - 60.0f, p.mAnchor.y - 60.0f));
    EXPECT_NEAR (maxRadius, 50.0f, 1.5f);

    // A 3 x 3 speck survives turdsize 2 and goes with turdsize 20.
    auto specks = rectMask (60, 60, 10, 10, 12, 12, 255);
    specks.fillRect (SxRect (30, 30, 49, 49), 255);
    EXPECT_EQ (signsOf (specks, 2), "++");
    EXPECT_EQ (signsOf (specks, 20), "+");
}

TEST (BitmapTracing, HeapCurvesFollowTheOpenForm)
{
    std::vector<SxBezierCurve*> out;
    ASSERT_TRUE (traceMaskToCurves (out, rectMask (50, 50, 10, 10, 39, 39, 255), 2, -1, 0));
    ASSERT_EQ (out.size(), 1u);
    std::unique_ptr<SxBezierCurve> curve (out[0]);

    EXPECT_FALSE (curve->closed);
    EXPECT_TRUE (curve->positivePath);
    ASSERT_GE (curve->points.size(), 2u);

    // The first point is plain (anchor and both handles equal), and every point lies on
    // or near the square's outline from (10, 10) to (40, 40).
    const auto& first = curve->points[0];
    EXPECT_EQ (first.mAnchor.x, first.mHandle1.x);
    EXPECT_EQ (first.mAnchor.y, first.mHandle2.y);

    for (auto& p : curve->points)
    {
        EXPECT_GE (p.mAnchor.x, 9.0f); EXPECT_LE (p.mAnchor.x, 41.0f);
        EXPECT_GE (p.mAnchor.y, 9.0f); EXPECT_LE (p.mAnchor.y, 41.0f);
    }

    // Nothing traced, nothing appended.
    std::vector<SxBezierCurve*> none;
    EXPECT_TRUE (traceMaskToCurves (none, SxImageAlphaByte (30, 30), 2, -1, 0));
    EXPECT_TRUE (none.empty());
}

TEST (BitmapTracing, FillDrawsTheDiscAndThenTheHole)
{
    const auto ring = ringMask (120, 50.0f, 25.0f, 255);
    SxImageAlphaByte filled (120, 120);
    ASSERT_TRUE (traceMaskAndFill (ring, filled, 2, -1, 0, 0.0f));

    EXPECT_EQ (filled.getValue (60, 60), 0);       // the hole
    EXPECT_EQ (filled.getValue (60, 22), 255);     // on the ring, above the hole
    EXPECT_EQ (filled.getValue (98, 60), 255);     // on the ring, right of the hole
    EXPECT_EQ (filled.getValue (2, 2), 0);         // outside

    // Agreement with the mask away from the edges.
    int mismatches = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const float d = std::hypot (x + 0.5f - 60.0f, y + 0.5f - 60.0f);

            if (std::abs (d - 50.0f) > 2.0f && std::abs (d - 25.0f) > 2.0f)
                mismatches += (filled.getValue (x, y) != 0) != (ring.getValue (x, y) != 0);
        }
    EXPECT_EQ (mismatches, 0);

    // The destination is drawn over, not cleared; another size is refused.
    auto over = filledMask (120, 120, 9);
    ASSERT_TRUE (traceMaskAndFill (rectMask (120, 120, 40, 40, 79, 79, 255), over, 2, -1, 0, 0.5f));
    EXPECT_EQ (over.getValue (5, 5), 9);
    EXPECT_EQ (over.getValue (60, 60), 255);

    SxImageAlphaByte wrong (60, 60);
    EXPECT_FALSE (traceMaskAndFill (ring, wrong, 2, -1, 0, 0.0f));

    // With a band the border pixels stay outside: a mask full of the band value traces
    // as the inner square only.
    auto full = filledMask (40, 40, 120);
    SxImageAlphaByte banded (40, 40);
    ASSERT_TRUE (traceMaskAndFill (full, banded, 2, 100, 150, 0.0f));
    EXPECT_EQ (banded.getValue (20, 20), 255);
    EXPECT_EQ (banded.getValue (0, 20), 0);
}
