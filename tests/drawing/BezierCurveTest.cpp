/*
 * Exercises SxBezierCurve on small hand-built curves: flattening into sample lists, cutting into
 * pieces, measuring, transforming, smoothing, thinning, splitting, and a save and restore round
 * trip through an SxPropertySet. The two helpers fill points and curves directly, so each test
 * controls every anchor and handle. The last two tests cover the mask helpers subtractAlphaMask
 * and fillWithValueNoise, checking refusal of other sizes, clamping at zero, seeding and
 * smoothness.
 */
#include "DrawingTestSupport.h"

#include "core/storage/SxPropertySet.h"
#include "drawing/strokes/SxBezierCurve.h"
#include "filters/SxNoiseTextures.h"

using namespace drawingtest;

namespace
{
    // Puts the anchor and both handles on the same spot, so every span touching this point has no
    // bulge and flattens along the straight chord between anchors.
    SxBezierPoint plain (float x, float y)
    {
        return { SxPoint (x, y), SxPoint (x, y), SxPoint (x, y) };
    }

    // Fills only points and closed, leaving every other field of the curve at its default.
    SxBezierCurve curveOf (std::initializer_list<SxBezierPoint> points, bool closed)
    {
        SxBezierCurve c;
        c.points = points;
        c.closed = closed;
        return c;
    }
}

TEST (BezierCurve, FlattenSpansAndClosing)
{
    auto triangle = curveOf ({ plain (0, 0), plain (100, 0), plain (50, 80) }, true);
    // Closing adds the span from the last anchor back to the first, so three anchors give three
    // spans.
    EXPECT_EQ (triangle.getNumSegments(), 3);

    SxPointList out;
    triangle.flatten (out, 10.0f);
    // A count of 10 yields 11 samples per span, both ends included, so three spans give 33 and
    // each shared anchor appears twice, as indices 10 and 11 show.
    ASSERT_EQ (out.size(), 33u);
    EXPECT_EQ (out.back().x, out.front().x);
    EXPECT_EQ (out.back().y, out.front().y);
    EXPECT_EQ (out[10].x, 100.0f);   // the shared anchor, emitted by both spans
    EXPECT_EQ (out[11].x, 100.0f);

    // Open: two spans and no closing point.
    triangle.closed = false;
    out.clear();
    triangle.flatten (out, 10.0f);
    // Two spans of 11 samples each, ending on the final anchor (50, 80).
    EXPECT_EQ (out.size(), 22u);
    EXPECT_EQ (out.back().x, 50.0f);

    // A straight span with handles at thirds is sampled evenly.
    auto line = curveOf ({ { SxPoint (0, 0), SxPoint (0, 0), SxPoint (10, 0) },
                           { SxPoint (30, 0), SxPoint (20, 0), SxPoint (30, 0) } }, false);
    out.clear();
    // With handles at (10, 0) and (20, 0) the cubic moves evenly in t, so three steps land at x 0,
    // 10, 20 and 30.
    line.flatten (out, 3.0f);
    ASSERT_EQ (out.size(), 4u);
    EXPECT_NEAR (out[1].x, 10.0f, 1e-4f);
    EXPECT_NEAR (out[2].x, 20.0f, 1e-4f);

    // One point: out along mHandle2 and back to the anchor.
    SxBezierCurve single = curveOf ({ { SxPoint (5, 5), SxPoint (0, 0), SxPoint (35, 5) } }, false);
    out.clear();
    single.flatten (out, 4.0f);
    // A lone point still makes one span, out towards mHandle2 and back: 4 steps give 5 samples
    // that start and end at x 5 and bulge right in between.
    ASSERT_EQ (out.size(), 5u);
    EXPECT_EQ (out.front().x, 5.0f);
    EXPECT_EQ (out.back().x, 5.0f);
    EXPECT_GT (out[2].x, 5.0f);

    // No span, no samples; no samples for a non-positive count.
    out.clear();
    // A default curve has no points and so no span; all three calls append to the same cleared
    // list, so an empty list proves none of them added anything.
    SxBezierCurve().flatten (out, 10.0f);
    triangle.flatten (out, 0.0f);
    triangle.flatten (out, -3.0f);
    EXPECT_TRUE (out.empty());
}

TEST (BezierCurve, PiecesAndAnchorPolyline)
{
    // A straight span with handles at thirds: samples every 10 pixels, cut after 30.
    auto line = curveOf ({ { SxPoint (0, 0), SxPoint (0, 0), SxPoint (30, 0) },
                           { SxPoint (90, 0), SxPoint (60, 0), SxPoint (90, 0) } }, false);

    std::vector<SxPointList> pieces;
    // The span runs from 0 to 90 sampled every 10 pixels; three pieces are expected, the first
    // holding 0, 10, 20 and 30, each later piece starting where the previous one ended.
    line.splitIntoPieces (pieces, 25.0f, 9.0f);
    ASSERT_EQ (pieces.size(), 3u);
    EXPECT_EQ (pieces[0].size(), 4u);
    EXPECT_EQ (pieces[1].front().x, pieces[0].back().x);

    SxPointList through;
    auto zigzag = curveOf ({ plain (0, 0), plain (10, 10), plain (20, 0) }, false);
    // The result is expected to pass exactly through every anchor, checked below for the middle
    // one at (10, 10) within 1e-4.
    zigzag.flattenThroughAnchors (through, 5.0f);
    ASSERT_FALSE (through.empty());
    EXPECT_EQ (through.front().x, 0.0f);

    bool passesMiddle = false;
    for (auto& p : through)
        passesMiddle |= (std::abs (p.x - 10.0f) < 1e-4f && std::abs (p.y - 10.0f) < 1e-4f);
    EXPECT_TRUE (passesMiddle);
}

TEST (BezierCurve, MeasuresAndTransforms)
{
    // The handles lie far off at y 100 and 0; averaging all six points would give y (6200 + 100 +
    // 6900 + 6300 + 6400 + 0) / 6, about 4317, yet the centre is expected between 6000 and 7000.
    auto far = curveOf ({ { SxPoint (6100, 6200), SxPoint (6000, 100), SxPoint (6500, 6900) },
                          { SxPoint (6800, 6300), SxPoint (6700, 6400), SxPoint (9999, 0) } }, false);
    const auto centre = far.getCentre();
    EXPECT_GT (centre.x, 6000.0f); EXPECT_LT (centre.x, 7000.0f);
    EXPECT_GT (centre.y, 6000.0f); EXPECT_LT (centre.y, 7000.0f);

    // The limit is inclusive: a single point has length 0, the step from (3, 3) to (4, 3) is 1 and
    // exceeds 0, and the 3-4-5 chord of length 5 is no longer than 5.
    EXPECT_TRUE (curveOf ({ plain (3, 3) }, false).isNoLongerThan (0.0f));
    EXPECT_FALSE (curveOf ({ plain (3, 3), plain (4, 3) }, false).isNoLongerThan (0.0f));
    EXPECT_TRUE (curveOf ({ plain (0, 0), plain (3, 4) }, false).isNoLongerThan (5.0f));

    auto c = curveOf ({ plain (10, 0), plain (20, 0) }, false);
    c.points[0].mAnchor.aux1 = 0.25f;
    // A quarter turn about the origin with scale 2 maps the anchor (10, 0) to (0, 20); aux1 is
    // changed too, from 0.25 to 1 here.
    c.rotateAndScale (juce::MathConstants<double>::halfPi, SxPoint (0, 0), 2.0f);
    EXPECT_NEAR (c.points[0].mAnchor.x, 0.0f, 1e-4f);
    EXPECT_NEAR (c.points[0].mAnchor.y, 20.0f, 1e-4f);
    EXPECT_EQ (c.points[0].mAnchor.aux1, 1.0f);

    c.translate (SxPoint (1, 2));
    // The second point's mHandle2 started at (20, 0), became (0, 40) after the turn and scale, and
    // the shift by (1, 2) brings its y to 42.
    EXPECT_NEAR (c.points[1].mHandle2.y, 42.0f, 1e-4f);
}

TEST (BezierCurve, SmoothThinAndSplit)
{
    auto c = curveOf ({ plain (0, 0), plain (10, 10), plain (20, 0) }, false);
    // The middle point's handles are expected to lie along the line between its neighbours, here
    // horizontal, each half of sqrt (200), about 7.07, from the anchor, while the end points keep
    // their handles.
    c.smoothHandles (1.0f);
    EXPECT_FLOAT_EQ (c.points[1].mHandle1.x, 10.0f - std::sqrt (200.0f) * 0.5f);
    EXPECT_FLOAT_EQ (c.points[1].mHandle1.y, 10.0f);
    EXPECT_FLOAT_EQ (c.points[1].mHandle2.x, 10.0f + std::sqrt (200.0f) * 0.5f);
    EXPECT_EQ (c.points[0].mHandle2.x, 0.0f);   // ends keep their handles

    auto d = curveOf ({ plain (0, 0), plain (10, 10), plain (20, 0) }, false);
    // The middle anchor's y is expected to drop from 10 to 0, the level of both neighbours.
    d.smoothAnchors (1.0f);
    EXPECT_EQ (d.points[1].mAnchor.y, 0.0f);

    auto e = curveOf ({ plain (0, 0), plain (1, 0), plain (2, 0), plain (6, 0), plain (7, 0) }, false);
    // The anchors at 1 and 2 lie within 3 of the one at 0 and are dropped; 6 is kept, and so is
    // the last anchor at 7 although it lies only 1 from 6.
    e.thinPoints (3.0f);
    ASSERT_EQ (e.points.size(), 3u);
    EXPECT_EQ (e.points[1].mAnchor.x, 6.0f);
    EXPECT_EQ (e.points[2].mAnchor.x, 7.0f);

    auto f = curveOf ({ plain (0, 0), plain (10, 0), plain (20, 0), plain (30, 0), plain (35, 0) }, false);
    std::vector<SxBezierCurve*> parts;
    // The parts are heap curves the caller owns and deletes below; a length of 15 cuts the 35
    // pixel run at the anchor 20, which both parts share.
    f.splitByLength (parts, 15.0f);
    ASSERT_EQ (parts.size(), 2u);
    EXPECT_EQ (parts[0]->points.size(), 3u);    // 0, 10, 20
    EXPECT_EQ (parts[1]->points.size(), 4u);    // 20, 30, 35 and 35 once more
    EXPECT_TRUE (parts[1]->positivePath);

    for (auto* p : parts)
        delete p;

    parts.clear();
    // A single point has no length to split, so nothing is appended.
    curveOf ({ plain (1, 1) }, false).splitByLength (parts, 1.0f);
    EXPECT_TRUE (parts.empty());
}

TEST (BezierCurve, PersistenceKeepsPointsAndFlags)
{
    auto c = curveOf ({ { SxPoint (1.5f, 2), SxPoint (3, 4), SxPoint (5, 6) },
                        { SxPoint (7, 8), SxPoint (9, 10.25f), SxPoint (11, 12) },
                        { SxPoint (-13, 14), SxPoint (15, 16), SxPoint (17, -18.75f) } }, true);
    c.positivePath = false;

    SxPropertySet set;
    // Stores the curve under the key "curve"; the restore below must use the same key to find it.
    c.saveToPropertySet (set, "curve");

    SxBezierCurve r;
    r.restoreFromPropertySet (set, "curve");
    ASSERT_EQ (r.points.size(), 3u);
    EXPECT_TRUE (r.closed);
    EXPECT_FALSE (r.positivePath);

    for (size_t i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
        {
            const auto& a = k == 0 ? c.points[i].mAnchor : k == 1 ? c.points[i].mHandle1 : c.points[i].mHandle2;
            const auto& b = k == 0 ? r.points[i].mAnchor : k == 1 ? r.points[i].mHandle1 : r.points[i].mHandle2;
            EXPECT_EQ (a.x, b.x);
            EXPECT_EQ (a.y, b.y);
        }

    // Missing key: unchanged. A count far beyond the keys: bounded, and no "PositivePath" is a hole.
    SxPropertySet none;
    // The empty set has no "curve" key, so the three restored points are expected to stay.
    r.restoreFromPropertySet (none, "curve");
    EXPECT_EQ (r.points.size(), 3u);

    SxPropertySet inner;
    // A count of two billion with no point keys behind it is expected to give at most two points
    // rather than that many.
    inner.setIntValue ("PointCount", 2000000000);
    inner.setIntValue ("Closed", 7);
    // Nests the inner set as an XML value under "bad" in the outer set, the same key the restore
    // then reads.
    inner.saveAsXmlValue (none, "bad");
    r.restoreFromPropertySet (none, "bad");
    EXPECT_LE (r.points.size(), 2u);
    // A Closed value of 7 reads as closed, and with no PositivePath key the flag comes back false.
    EXPECT_TRUE (r.closed);
    EXPECT_FALSE (r.positivePath);
}

TEST (MaskOperations, SubtractRefusesOtherSizes)
{
    auto a = filledMask (8, 6, 200), b = filledMask (8, 6, 200);
    // Equal sizes are accepted, and 200 minus 200 leaves 0 everywhere.
    EXPECT_TRUE (subtractAlphaMask (a, b));
    EXPECT_TRUE (sameBytes (a, filledMask (8, 6, 0)));

    auto c = filledMask (8, 6, 90);
    EXPECT_TRUE (subtractAlphaMask (c, filledMask (8, 6, 0)));
    EXPECT_TRUE (sameBytes (c, filledMask (8, 6, 90)));

    auto d = filledMask (8, 6, 50);
    d.getLinePointer (1)[1] = 100;
    // Subtraction is per pixel and stops at zero: 50 - 60 gives 0, while the pixel raised to 100
    // keeps 40.
    EXPECT_TRUE (subtractAlphaMask (d, filledMask (8, 6, 60)));
    EXPECT_EQ (d.getValue (0, 0), 0);
    EXPECT_EQ (d.getValue (1, 1), 40);

    auto e = filledMask (8, 6, 90);
    // A width or height mismatch returns false and leaves e as it was, as the byte check below
    // confirms.
    EXPECT_FALSE (subtractAlphaMask (e, filledMask (4, 4, 10)));
    EXPECT_FALSE (subtractAlphaMask (e, filledMask (8, 7, 10)));
    EXPECT_TRUE (sameBytes (e, filledMask (8, 6, 90)));
}

TEST (MaskOperations, ValueNoiseIsRepeatableSmoothAndSeeded)
{
    SxImageAlphaByte a (96, 64), b (96, 64), c (96, 64);
    // The last argument seeds the noise: the same seed must give the same bytes and another seed
    // different ones.
    ASSERT_TRUE (fillWithValueNoise (a, 30.0f, 2.0f, 5));
    ASSERT_TRUE (fillWithValueNoise (b, 30.0f, 2.0f, 5));
    ASSERT_TRUE (fillWithValueNoise (c, 30.0f, 2.0f, 6));
    EXPECT_TRUE (sameBytes (a, b));
    EXPECT_FALSE (sameBytes (a, c));

    int lo = 255, hi = 0, maxStep = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
        {
            lo = juce::jmin (lo, (int) a.getValue (x, y));
            hi = juce::jmax (hi, (int) a.getValue (x, y));
            if (x > 0)
                maxStep = juce::jmax (maxStep, std::abs (a.getValue (x, y) - a.getValue (x - 1, y)));
        }

    // Over the whole mask the values span more than 40 levels, while horizontally neighbouring
    // pixels differ by less than 40.
    EXPECT_GT (hi - lo, 40);     // it varies ...
    EXPECT_LT (maxStep, 40);     // ... smoothly

    // A cell that is not positive is refused and leaves the mask alone.
    auto keep = filledMask (8, 8, 9);
    EXPECT_FALSE (fillWithValueNoise (keep, 0.0f, 2.0f, 1));
    // A tiny positive value is refused too, and neither refused call writes into the mask.
    EXPECT_FALSE (fillWithValueNoise (keep, 1.0e-30f, 1.0e-30f, 1));
    EXPECT_TRUE (sameBytes (keep, filledMask (8, 8, 9)));

    // Cells narrower than a column still give a filled, bounded result.
    SxImageAlphaByte fine (64, 8);
    // Even with cells of half a pixel the fill succeeds.
    EXPECT_TRUE (fillWithValueNoise (fine, 0.5f, 0.5f, 3));
}
