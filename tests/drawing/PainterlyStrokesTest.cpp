/*
 * Tests the painterly stroke generators against a synthetic picture and hand-made masks. It covers
 * mask tracing and banding, segment extraction along bright pixels, patterned strokes with
 * mask-driven opacity, image-derived outline, sketch and hatching strokes, and pencil drawing into
 * a target image. Repeatability is checked by running a generator twice with identical arguments
 * and comparing the results stroke by stroke with sameStrokes. For the pencil drawers it is
 * checked pixel by pixel after reseeding with seedRandomFloat (11) before each run.
 */
#include "DrawingTestSupport.h"

#include "core/util/SxRandom.h"
#include "drawing/strokes/SxPainterlyStrokes.h"

#include <functional>

using namespace drawingtest;

namespace
{
    /** A small photograph stand-in: a dark disc and a dark bar on a light gradient. */
    SxImageRgbaBytes testPicture (int w = 160, int h = 120)
    {
        SxImageRgbaBytes image (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The light background ramps left to right; with w = 160, x = 0 gives 150 and x =
                // 159 gives 150 + 15900 / 160 = 249.
                const int base = 150 + (x * 100) / w;
                // With the default size the disc is centred at (56, 60) with radius 30.
                const bool disc = std::hypot ((float) x - w * 0.35f, (float) y - h * 0.5f) < h * 0.25f;
                // With the default size the bar spans x in (104, 120) and y in (18, 102), so it
                // never overlaps the disc.
                const bool bar = x > w * 0.65f && x < w * 0.75f && y > h * 0.15f && y < h * 0.85f;
                const int v = disc ? 40 : bar ? 20 : base;
                // The first packed value is 255 and the rest are v, v * 3 / 4 and v / 2; for
                // example, the disc's v = 40 packs 40, 30 and 20.
                image.setPixel (sxPackColour (255, (uint8_t) v, (uint8_t) (v * 3 / 4), (uint8_t) (v / 2)), x, y);
            }

        return image;
    }

    // Floats are compared with exact equality, so two runs count as the same only if they produce
    // bit-identical strokes, points and colour words.
    bool sameStrokes (const std::vector<SxStroke>& a, const std::vector<SxStroke>& b)
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
        {
            if (a[i].mLine.size() != b[i].mLine.size() || a[i].mColor.toWord() != b[i].mColor.toWord()
                 || a[i].mOpacity != b[i].mOpacity || a[i].mDiameter != b[i].mDiameter)
                return false;

            for (size_t k = 0; k < a[i].mLine.size(); ++k)
                if (a[i].mLine[k].x != b[i].mLine[k].x || a[i].mLine[k].y != b[i].mLine[k].y)
                    return false;
        }

        return true;
    }
}

TEST (PainterlyStrokes, MaskGeneratorsFollowTheMask)
{
    const auto image = testPicture();
    std::vector<SxStroke> out;

    // A freshly constructed 160×120 mask yields no strokes from either mask generator.
    strokesFromMask (image, SxImageAlphaByte (160, 120), out, 1.0f, 0.5f, 5.0f);
    strokesFromMaskBand (image, SxImageAlphaByte (160, 120), 1, 255, out);
    EXPECT_TRUE (out.empty());

    // The checks below measure radii from (60, 60), so this 120-pixel mask holds a 255-valued ring
    // with outer radius 50 and inner radius 25.
    const auto ring = ringMask (120, 50.0f, 25.0f, 255);
    strokesFromMask (image, ring, out, 1.0f, 0.5f, 5.0f);
    ASSERT_FALSE (out.empty());

    // Every stroke runs along one of the ring's two edges. The traced curves take potrace's
    // control points as anchors, which lie off the outline, so the strokes wander a little.
    for (auto& s : out)
        for (auto& p : s.mLine)
        {
            const float r = std::hypot (p.x - 60.0f, p.y - 60.0f);
            // A point passes if it lies within 9 pixels of either the outer or the inner radius.
            EXPECT_TRUE (std::abs (r - 50.0f) < 9.0f || std::abs (r - 25.0f) < 9.0f) << r;
        }

    std::vector<SxStroke> band;
    // The ring's value 255 falls inside the band 200–255, so strokes appear; the band 1–100
    // excludes it, so none do.
    strokesFromMaskBand (image, ring, 200, 255, band);
    EXPECT_FALSE (band.empty());
    std::vector<SxStroke> outsideBand;
    strokesFromMaskBand (image, ring, 1, 100, outsideBand);
    EXPECT_TRUE (outsideBand.empty());
}

TEST (PainterlyStrokes, SegmentsLieAlongABrightLine)
{
    SxImageAlphaByte mask (100, 60);
    // The rectangle's corners are inclusive, so x runs from 30 to 69 on row 20.
    mask.fillRect (SxRect (30, 20, 69, 20), 255);   // 40 pixels in a row

    std::vector<SxSegment> segments;
    extractSegments (mask, segments, 5.0f, 50.0f, 4.0f, 1.0f);
    ASSERT_FALSE (segments.empty());

    for (auto& s : segments)
    {
        // Every segment stays on the lit row and spans at least 4 pixels.
        EXPECT_EQ (s.mPt1.y, 20.0f);
        EXPECT_EQ (s.mPt2.y, 20.0f);
        EXPECT_GE (std::abs (s.mPt2.x - s.mPt1.x), 4.0f);
    }

    // Exactly the lit run passes; reaching x = 70 touches an unlit pixel, and x = -5 leaves the
    // image, so both fail.
    EXPECT_TRUE (lineStaysAbove (SxPoint (30, 20), SxPoint (69, 20), 100, mask));
    EXPECT_FALSE (lineStaysAbove (SxPoint (30, 20), SxPoint (70, 20), 100, mask));
    EXPECT_FALSE (lineStaysAbove (SxPoint (30, 20), SxPoint (-5, 20), 100, mask));

    // A wide bright area floods far more points than a queue of maxReach^3 entries holds.
    auto bright = filledMask (200, 200, 255);
    std::vector<SxSegment> small;
    extractSegments (bright, small, 1.0f, 2.0f, 4.0f, 1.0f);
    EXPECT_TRUE (small.empty());     // reaches of 0 and 1 pixel leave no segment length
    extractSegments (bright, small, 3.0f, 6.0f, 4.0f, 1.0f);
    EXPECT_FALSE (small.empty());

    for (auto& s : small)
        EXPECT_LE (std::max (std::abs (s.mPt2.x - s.mPt1.x), std::abs (s.mPt2.y - s.mPt1.y)), 4.0f);
}

TEST (PainterlyStrokes, PatternTypesMaskOpacityAndRepeatability)
{
    const auto image = testPicture();
    SxBrush brush (4.0f, 0.0f, 1.0f);
    // Starting with one preset stroke shows that generateStrokePattern clears its output rather
    // than appending to it.
    std::vector<SxStroke> out { SxStroke() };

    // Type 3 with the value 1, where the loop below passes 5 or 6, yields no strokes at all.
    generateStrokePattern (image, nullptr, 3, 100, 1, 20.0f, 0.5f, 6.0f, 0.0f, brush, out, 360.0f, false, true, SxPixel {});
    EXPECT_TRUE (out.empty());

    for (int type : { 0, 1, 7, 9 })
    {
        SCOPED_TRACE (type);
        std::vector<SxStroke> a, b;
        generateStrokePattern (image, nullptr, type, 100, 5, 20.0f, 0.5f, 6.0f, 0.0f, brush, a, 360.0f, false, true, SxPixel {});
        generateStrokePattern (image, nullptr, type, 100, 5, 20.0f, 0.5f, 6.0f, 0.0f, brush, b, 360.0f, false, true, SxPixel {});
        EXPECT_FALSE (a.empty());
        EXPECT_TRUE (sameStrokes (a, b));
        // The brush was built with diameter 4, but after the call it reports 6, the value of the
        // 6.0f argument.
        EXPECT_EQ (brush.getDiameter(), 6.0f);
        EXPECT_EQ (brush.getSoftness(), 1.0f);

        std::vector<SxStroke> other;
        generateStrokePattern (image, nullptr, type, 100, 6, 20.0f, 0.5f, 6.0f, 0.0f, brush, other, 360.0f, false, true, SxPixel {});
        // Changing only the 5 to a 6 must change the strokes.
        EXPECT_FALSE (sameStrokes (a, other));
    }

    // A mask of 128 everywhere: every type 0 stroke takes opacity 128 / 255; a mask of 10
    // keeps none; a fixed colour with too little alpha keeps none.
    auto half = filledMask (160, 120, 128);
    generateStrokePattern (image, &half, 0, 100, 5, 20.0f, 0.5f, 6.0f, 0.0f, brush, out, 360.0f, true, true, SxPixel {});
    ASSERT_FALSE (out.empty());
    for (auto& s : out)
        EXPECT_EQ (s.mOpacity, 128.0f / 255.0f);

    auto faint = filledMask (160, 120, 10);
    generateStrokePattern (image, &faint, 1, 100, 5, 20.0f, 0.5f, 6.0f, 0.0f, brush, out, 360.0f, true, true, SxPixel {});
    EXPECT_TRUE (out.empty());

    generateStrokePattern (image, nullptr, 1, 100, 5, 20.0f, 0.5f, 6.0f, 0.0f, brush, out, 360.0f, false, false, SxPixel { 10, 0, 0, 0 });
    EXPECT_TRUE (out.empty());
}

TEST (PainterlyStrokes, ImageGeneratorsAreRepeatable)
{
    const auto image = testPicture();
    SxPencilBrush brush (3.0f, 1.0f, 1.0f);

    using Generator = std::function<void (std::vector<SxStroke>&)>;
    const std::vector<std::pair<const char*, Generator>> generators {
        { "outlines",  [&] (auto& out) { strokesFromImageOutlines (image, out, 1.0f, 0.5f, 5.0f); } },
        { "sketch",    [&] (auto& out) { sketchStrokesFromImage (image, out, 10.0f, 1.0f, 0.5f, 5.0f); } },
        { "hatching",  [&] (auto& out) { pencilHatchingStrokes (image, out, 50, 3, 10.0f, brush); } },
        { "outline hatching", [&] (auto& out) { outlineHatchingStrokes (image, out, 50, 3, brush, 0.3f); } },
        { "working size", [&] (auto& out) { outlineHatchingAtWorkingSize (image, out, 50, 3, 3.0f, SxPixel { 255, 9, 8, 7 }, 0.3f); } },
    };

    for (auto& [name, generate] : generators)
    {
        SCOPED_TRACE (name);
        std::vector<SxStroke> a, b;
        generate (a);
        generate (b);
        EXPECT_FALSE (a.empty());
        EXPECT_TRUE (sameStrokes (a, b));

        // Every point stays within a 20-pixel margin around the 160×120 picture.
        for (auto& s : a)
            for (auto& p : s.mLine)
            {
                EXPECT_GT (p.x, -20.0f); EXPECT_LT (p.x, 180.0f);
                EXPECT_GT (p.y, -20.0f); EXPECT_LT (p.y, 140.0f);
            }
    }

    // Density 0 or less gives nothing at once.
    std::vector<SxStroke> none;
    pencilHatchingStrokes (image, none, 0, 3, 10.0f, brush);
    outlineHatchingStrokes (image, none, -5, 3, brush, 0.3f);
    EXPECT_TRUE (none.empty());
}

TEST (PainterlyStrokes, PencilPicturesDrawIntoTheTarget)
{
    const auto source = testPicture();

    auto draw = [&] (int which)
    {
        // Each run starts from a fresh white target and the same seed, so two runs of one drawer
        // must match pixel for pixel.
        SxImageRgbaBytes target (160, 120);
        target.fill (0xffffffffu);
        seedRandomFloat (11);

        if (which == 0)
            drawPencilSketch (source, target, 200, 4, 12.0f, 0.5f, 3.0f, 0.0f, 1.0f, nullptr, 1.0f);
        else if (which == 1)
            drawPencilHatching (source, target, 60, 4, 3.0f, 1.0f, nullptr, 1.0f);
        else
            drawPencilOutline (source, target, 60, 4, 3.0f, 1.0f, nullptr, 1.0f, SxPixel { 255, 0, 0, 0 }, 0.3f);

        // The copy outlives the local target and is owned by the returned unique_ptr.
        return std::unique_ptr<SxImageRgbaBytes> (target.createCopy());
    };

    for (int which = 0; which < 3; ++which)
    {
        SCOPED_TRACE (which);
        auto a = draw (which), b = draw (which);
        EXPECT_TRUE (a->equals (*b));

        int marked = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                marked += a->getPixel (x, y).toWord() != 0xffffffffu;
        EXPECT_GT (marked, 50);
    }

    // Source and target the same image.
    SxImageRgbaBytes same (source);
    seedRandomFloat (11);
    // Drawing with the source as its own target must still change the image.
    drawPencilHatching (same, same, 60, 4, 3.0f, 1.0f, nullptr, 1.0f);
    EXPECT_FALSE (same.equals (source));
}
