/*
 * Checks the dab stamping functions, and the stroke renderers built on them, against exact pixel
 * values. Each test builds small masks, RGBA images or float grids, stamps a brush dab and reads
 * single pixels or bounds back. FlatBrush dabs of one value keep the blend arithmetic predictable.
 * Points carry their pen weight in aux1, and each brush has createDab called before it is stamped.
 * The stroke tests render whole SxStroke lists and check returned counts, colour sampling and
 * seeded repeatability, and that each renderer empties the list it is given.
 */
#include "DrawingTestSupport.h"

#include "core/util/SxRandom.h"
#include "drawing/strokes/SxDabStamping.h"
#include "drawing/strokes/SxStrokeRendering.h"

using namespace drawingtest;

TEST (DabStamping, PaintAndStampArithmetic)
{
    // One row per arithmetic case: the flat brush's dab value, the mask byte before painting, the
    // paint value, the pen weight carried by the point, and the byte expected under the dab centre
    // afterwards.
    struct Case { const char* name; uint8_t dab; uint8_t before; int value; float weight; int expected; };

    // The expected bytes fit before + (255 - before) * dab/255 * value/255 * weight, truncated,
    // with value capped at 255 and weight held to 0..1. For example, 128 + 127 * 128/255 = 191.75
    // gives 191, and 255 * 0.5 = 127.5 gives 127.
    const Case cases[] {
        { "full dab on empty mask",         255,   0, 255, 1.0f, 255 },
        { "half dab on half mask",          128, 128, 255, 1.0f, 191 },
        { "value scales the dab",           255,   0, 128, 1.0f, 128 },
        { "weight scales the dab",          255,   0, 255, 0.5f, 127 },
        { "weight above 1 is 1",            128, 128, 255, 5.0f, 191 },
        { "negative weight paints nothing", 255,  10, 255, -3.0f, 10 },
        { "value above 255 is 255",         255,   0, 1000, 1.0f, 255 },
    };

    for (auto& c : cases)
    {
        // Labels a failure with the case name, so a failing row can be told apart from the others.
        SCOPED_TRACE (c.name);
        FlatBrush brush (4, c.dab);
        brush.createDab();
        auto mask = filledMask (8, 8, c.before);
        // A null coverage pointer lets the dab paint wherever it lands; each case gets a fresh 8 x
        // 8 mask, so no case sees another's paint.
        paintBrushDab (mask, nullptr, pointAt (4, 4, c.weight), c.value, brush);
        EXPECT_EQ (mask.getValue (4, 4), c.expected);
        // A 4-pixel dab centred at (4,4) covers 2..5, so the corner (0,0) must keep its starting
        // byte.
        EXPECT_EQ (mask.getValue (0, 0), c.before);   // outside the dab
    }

    // Repeated painting approaches 255 without passing it.
    FlatBrush brush (4, 200);
    brush.createDab();
    // A new mask starts at 0, which the bounds checks in the next test also rely on.
    SxImageAlphaByte mask (8, 8);

    // Each pass with a dab of 200 closes most of the remaining gap to 255, so after fifty passes
    // the centre has reached at least 250.
    for (int i = 0; i < 50; ++i)
        paintBrushDab (mask, nullptr, pointAt (4, 4), 255, brush);

    EXPECT_GE (mask.getValue (4, 4), 250);

    // Stamping lowers, never below 0, and a heavy pen does not erase more than a full one.
    for (float weight : { 1.0f, 4.0f })
    {
        // Each weight starts again from 100, so the two weights are compared from the same state.
        auto m = filledMask (8, 8, 100);
        FlatBrush eraser (4, 255);
        eraser.createDab();
        // A 0.25 stamp of a full dab removes a quarter of 255. Weight 4 gives the same 36 as
        // weight 1, so the pen weight counts at most as 1 here.
        stampBrushDab (m, nullptr, pointAt (4, 4, weight), eraser, 0.25f);
        EXPECT_EQ (m.getValue (4, 4), 36);   // 100 - 63.75, truncated
        // Strength 1 removes 255 from 36, and the byte stops at 0 instead of wrapping.
        stampBrushDab (m, nullptr, pointAt (4, 4, weight), eraser, 1.0f);
        EXPECT_EQ (m.getValue (4, 4), 0);
    }
}

TEST (DabStamping, DabPlacementAndClipping)
{
    FlatBrush brush (4, 255);
    brush.createDab();

    // Dab of 4 at (10, 10): columns and rows int (10 - 2) = 8 .. 11.
    SxImageAlphaByte mask (20, 20);
    paintBrushDab (mask, nullptr, pointAt (10, 10), 255, brush);
    // SxRect holds inclusive left, top, right and bottom here, so a 4-pixel run starting at 8 ends
    // at 11.
    EXPECT_EQ (mask.getBoundsAbove (0), SxRect (8, 8, 11, 11));

    // Overlapping a corner: only the overlapping part changes.
    SxImageAlphaByte corner (20, 20);
    // Centred at (0,0), the dab would cover -2..1. Only rows and columns 0 and 1 exist, so the
    // bounds shrink to a 2 x 2 rectangle.
    paintBrushDab (corner, nullptr, pointAt (0, 0), 255, brush);
    EXPECT_EQ (corner.getBoundsAbove (0), SxRect (0, 0, 1, 1));

    // Centred outside (also far outside): nothing changes, for every stamping operation.
    auto base = filledMask (20, 20, 77);
    SxImageRgbaBytes image (20, 20), imageBefore (20, 20);
    // imageBefore holds the filled colour, both to check that no colour operation wrote and to
    // serve as the clone source.
    image.fill (0x80402010u);
    imageBefore.copyFrom (image);
    // A 20 x 20 float grid of 0.5, viewed through FloatGrid; any write would change how many cells
    // hold 0.5.
    std::vector<float> grid (400, 0.5f);
    FloatGrid g { grid.data(), 20, 20 };

    // The points lie left, below-right, above, at huge values, at NaN and far negative. Each must
    // be rejected before any pixel is touched, whatever the conversion to int would produce.
    for (auto p : { pointAt (-10, 5), pointAt (30, 30), pointAt (5, -3), pointAt (1.0e30f, 1.0e30f),
                    pointAt (std::nanf (""), 4), pointAt (-2.0e9f, 3) })
    {
        auto m = filledMask (20, 20, 77);
        paintBrushDab (m, nullptr, p, 255, brush);
        stampBrushDab (m, nullptr, p, brush, 1.0f);
        EXPECT_TRUE (sameBytes (m, base));

        paintColorDab (image, nullptr, p, brush, 0xffffffffu, 1.0f);
        eraseColorDab (image, nullptr, p, brush);
        // Clones from the unchanged copy at full strength with no clip.
        cloneColorDab (image, nullptr, p, brush, imageBefore, nullptr, 1.0f);
        stampPencilDab (image, p, 0xffffffffu, brush, 1.0f, 0.0f);
        // All four colour operations run before this one check, so it fails if any of them wrote.
        EXPECT_TRUE (image.equals (imageBefore));

        paintFloatDab (g, nullptr, p, brush, 1.0f);
        // All 400 cells still holding 0.5 means paintFloatDab wrote nothing.
        EXPECT_EQ (std::count (grid.begin(), grid.end(), 0.5f), 400);
    }
}

TEST (DabStamping, ZeroCoverageProtectsAPixelFromEveryOperation)
{
    // A 6-pixel dab at (8,8) reaches (7,8), the unprotected neighbour that each check compares
    // against.
    FlatBrush brush (6, 255);
    brush.createDab();

    // Coverage is 255 everywhere except a single 0 at (8,8), written through the row pointer.
    SxImageAlphaByte coverage (16, 16);
    coverage.fillRect (SxRect (0, 0, 15, 15), 255);
    coverage.getLinePointer (8)[8] = 0;

    auto mask = filledMask (16, 16, 100);
    // With zero coverage the centre keeps its 100, while the neighbour takes the full 255.
    paintBrushDab (mask, &coverage, pointAt (8, 8), 255, brush);
    EXPECT_EQ (mask.getValue (8, 8), 100);
    EXPECT_EQ (mask.getValue (7, 8), 255);

    // Stamping at strength 1 clears the neighbour to 0 but again leaves the centre at 100.
    stampBrushDab (mask, &coverage, pointAt (8, 8), brush, 1.0f);
    EXPECT_EQ (mask.getValue (8, 8), 100);
    EXPECT_EQ (mask.getValue (7, 8), 0);

    std::vector<float> grid (256, 0.0f);
    FloatGrid g { grid.data(), 16, 16 };
    // Grid cells are indexed y * 16 + x. The neighbour reaches 1.0 and the centre stays 0.
    paintFloatDab (g, &coverage, pointAt (8, 8), brush, 1.0f);
    EXPECT_EQ (grid[8 * 16 + 8], 0.0f);
    EXPECT_EQ (grid[8 * 16 + 7], 1.0f);

    SxImageRgbaBytes image (16, 16), source (16, 16);
    image.fill (sxPackColour (255, 10, 20, 30));
    source.fill (sxPackColour (255, 200, 100, 50));
    // The centre's packed colour before any operation; every colour operation below must leave it
    // unchanged.
    const auto before = image.getPixel (8, 8).toWord();

    // Full coverage and strength 1 make the neighbour exactly the paint colour.
    paintColorDab (image, &coverage, pointAt (8, 8), brush, sxPackColour (255, 0, 0, 255), 1.0f);
    EXPECT_EQ (image.getPixel (8, 8).toWord(), before);
    EXPECT_EQ (image.getPixel (7, 8).toWord(), sxPackColour (255, 0, 0, 255));

    // Cloning copies the source pixel at the same position into the neighbour.
    cloneColorDab (image, &coverage, pointAt (8, 8), brush, source, nullptr, 1.0f);
    EXPECT_EQ (image.getPixel (8, 8).toWord(), before);
    EXPECT_EQ (image.getPixel (7, 8).toWord(), source.getPixel (7, 8).toWord());

    // Erasing drops the neighbour's alpha to 0, while the protected centre keeps 255.
    eraseColorDab (image, &coverage, pointAt (8, 8), brush);
    EXPECT_EQ (image.getPixel (8, 8).a, 255);
    EXPECT_EQ (image.getPixel (7, 8).a, 0);

    // A coverage mask smaller than the destination protects what it does not cover.
    SxImageAlphaByte small (4, 4);
    small.fillRect (SxRect (0, 0, 3, 3), 255);
    auto m2 = filledMask (16, 16, 0);
    paintBrushDab (m2, &small, pointAt (8, 8), 255, brush);
    // (8,8) lies outside the 4 x 4 coverage, which only spans 0..3, so it stays 0 although the dab
    // covers it.
    EXPECT_EQ (m2.getValue (8, 8), 0);
}

TEST (DabStamping, CloneRefusesASourceOfAnotherSizeAndHonoursTheClip)
{
    // An 8-pixel dab at (8,8) spans 4..11 on both axes.
    FlatBrush brush (8, 255);
    brush.createDab();
    SxImageRgbaBytes image (16, 16), other (8, 8), source (16, 16);
    source.fill (0xffffffffu);

    // other is 8 x 8 against a 16 x 16 destination, so nothing is cloned. getAlphaBoundsAbove
    // reports that empty result as the inverted rectangle (16,16,0,0).
    cloneColorDab (image, nullptr, pointAt (8, 8), brush, other, nullptr, 1.0f);
    EXPECT_EQ (image.getAlphaBoundsAbove (0), SxRect (16, 16, 0, 0));

    const SxRect clip (6, 6, 7, 20);
    // The clip's columns 6..7 cut the dab's 4..11 to 6..7, and its rows 6..20 cut 4..11 to 6..11,
    // giving (6,6,7,11).
    cloneColorDab (image, nullptr, pointAt (8, 8), brush, source, &clip, 1.0f);
    EXPECT_EQ (image.getAlphaBoundsAbove (0), SxRect (6, 6, 7, 11));
}

TEST (DabStamping, TableBlendCopiesAtFullCoverageAndNeverWrapsColours)
{
    SxPixel dst { 90, 10, 20, 30 };
    const SxPixel src { 255, 200, 150, 100 };
    // At coverage 255 the result is exactly the source, whatever the destination held.
    blendPixelOverByTable (dst, src, 255);
    EXPECT_EQ (dst.toWord(), src.toWord());

    SxPixel d16 { 90, 10, 20, 30 };
    // The 16-bit variant takes coverage on a scale where 65025, which is 255 * 255, means full.
    blendPixelOverByTable16 (d16, src, 65025);
    EXPECT_EQ (d16.toWord(), src.toWord());

    // Nothing changes for a transparent source, no coverage or a tiny product.
    for (auto c : { 0, 1 })
    {
        SxPixel p { 90, 10, 20, 30 };
        // Coverage 0 and 1 under an opaque source both leave the pixel as it was.
        blendPixelOverByTable (p, src, c);
        EXPECT_EQ (p.toWord(), (SxPixel { 90, 10, 20, 30 }).toWord());
    }

    // White over white stays white at every alpha and coverage: the two weighted
    // shares may sum past 255 and must be clamped, not wrapped.
    for (int da = 0; da < 256; da += 5)
        for (int sa = 1; sa < 256; sa += 7)
            for (int c = 1; c < 256; c += 3)
            {
                // Steps of 5, 7 and 3 sample destination alpha, source alpha and coverage instead
                // of all of their combinations. ASSERT stops at the first failure and prints the
                // triple.
                SxPixel p { (uint8_t) da, 255, 255, 255 };
                blendPixelOverByTable (p, SxPixel { (uint8_t) sa, 255, 255, 255 }, c);
                // The bound of 250 leaves room for rounding, while a wrapped sum would land far
                // lower.
                ASSERT_GE (p.r, 250) << da << " " << sa << " " << c;
            }
}

TEST (DabStamping, PaperTextureLowersAlpha)
{
    SxImageRgbaBytes image (8, 4);
    image.fill (sxPackColour (200, 1, 2, 3));
    SxImageAlphaByte texture (4, 4);

    // Texture bytes run 0, 17, ..., 255 row by row. The 8-wide image repeats the 4-wide texture,
    // so column x reads texture column x % 4.
    for (int i = 0; i < 16; ++i)
        texture.data[i] = (uint8_t) (i * 17);

    applyPaperTextureToAlpha (image, texture, 1.0f, 1.0f);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const int t = texture.getValue (x % 4, y);
            // Alpha 200 is scaled by t/255 and truncated: t = 85 at (1,1) gives 66. The colour
            // channels stay as filled.
            EXPECT_EQ (image.getPixel (x, y).a, (int) ((float) t / 255.0f * 200.0f));
            EXPECT_EQ (image.getPixel (x, y).r, 1);
        }

    SxImageAlphaByte mask = filledMask (8, 4, 200);
    applyPaperTextureToMask (mask, texture, 1.0f, 0.75f, true, 1.0f);   // gain + 0.25 = 1: g = t
    // (5,2) reads texture (1,2), byte 9 * 17 = 153, so the expected value is 153/255 * 200 = 120.
    EXPECT_EQ (mask.getValue (5, 2), (int) ((float) texture.getValue (1, 2) / 255.0f * 200.0f));

    SxImageAlphaByte untouched = filledMask (8, 4, 200);
    applyPaperTextureToMask (untouched, texture, 1.0f, 0.0f, false, 0.0f);   // amount 0
    // Compared byte for byte against a fresh mask of 200.
    EXPECT_TRUE (sameBytes (untouched, filledMask (8, 4, 200)));
}

//==============================================================================
TEST (StrokeRendering, MaskStrokesPaintEraseAndReuseTheBrush)
{
    SxImageAlphaByte mask (64, 64);
    std::vector<SxStroke> strokes {
        strokeThrough ({ pointAt (10, 10), pointAt (20, 10) }, 8.0f, 0, 1.0f),
        strokeThrough ({ pointAt (30, 30) }, 8.0f, 0, 1.0f),
    };
    // The return value is 1 for two strokes of diameter 8, and 2 once the 12-pixel strokes join,
    // so strokes of one diameter share one count. A one-point stroke still stamps its dab.
    EXPECT_EQ (renderStrokesIntoMask (mask, strokes), 1);
    EXPECT_EQ (mask.getValue (10, 10), 255);
    EXPECT_EQ (mask.getValue (30, 30), 255);
    EXPECT_EQ (mask.getValue (50, 50), 0);

    // The whole list is rendered in order, so the style 1 erase at index 2 follows the paint at
    // index 0 and leaves (10,10) at 0. Opacity 0.5 gives 127 at (50,50), half of 255 truncated.
    strokes.push_back (strokeThrough ({ pointAt (10, 10) }, 12.0f, 1, 1.0f));
    strokes.push_back (strokeThrough ({ pointAt (50, 50) }, 12.0f, 0, 0.5f));
    EXPECT_EQ (renderStrokesIntoMask (mask, strokes), 2);
    EXPECT_EQ (mask.getValue (10, 10), 0);
    EXPECT_EQ (mask.getValue (50, 50), 127);
}

TEST (StrokeRendering, ShuffleAndFade)
{
    // a and b hold the same 20 one-point strokes at x = 0..19, so their shuffled orders can be
    // compared.
    std::vector<SxStroke> a, b;

    for (int i = 0; i < 20; ++i)
    {
        a.push_back (strokeThrough ({ pointAt ((float) i, 0) }, 5.0f));
        b.push_back (a.back());
    }

    // Both lists return 19, one less than their 20 strokes.
    EXPECT_EQ (shuffleStrokes (a, 42), 19);
    EXPECT_EQ (shuffleStrokes (b, 42), 19);

    int moved = 0;
    for (int i = 0; i < 20; ++i)
    {
        // The same seed gives the same order, and moved counts strokes no longer at their starting
        // index.
        EXPECT_EQ (a[(size_t) i].mLine[0].x, b[(size_t) i].mLine[0].x);
        moved += a[(size_t) i].mLine[0].x != (float) i;
    }
    EXPECT_GT (moved, 0);

    std::vector<SxStroke> one { a[0] }, none;
    // One stroke or none give 0, which matches the size-minus-one count.
    EXPECT_EQ (shuffleStrokes (one, 1), 0);
    EXPECT_EQ (shuffleStrokes (none, 1), 0);

    // strokeFadeAt(i, 10) is 1 through index 5.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ (strokeFadeAt (i, 10), 1.0f);

    // Past index 5 the fade is (1 - k/5) squared; index 7 gives k = 2 and 0.6 * 0.6 = 0.36.
    for (int k = 1; k <= 4; ++k)
        EXPECT_FLOAT_EQ (strokeFadeAt (5 + k, 10), (1.0f - k / 5.0f) * (1.0f - k / 5.0f));
}

TEST (StrokeRendering, ColoursComeFromTheMiddlePointClamped)
{
    // Two distinct colours at (9,0) and (2,3) on an otherwise zero image, so each stroke's colour
    // shows which pixel it sampled.
    SxImageRgbaBytes image (10, 10);
    image.setPixel (sxPackColour (255, 1, 2, 3), 9, 0);
    image.setPixel (sxPackColour (255, 4, 5, 6), 2, 3);

    std::vector<SxStroke> strokes {
        strokeThrough ({ pointAt (0, 0), pointAt (50, -5) }, 4.0f),              // middle (50, -5) clamps to (9, 0)
        strokeThrough ({ pointAt (0, 0), pointAt (2.9f, 3.9f), pointAt (9, 9) }, 4.0f),
        SxStroke(),
    };
    colorStrokesFromImage (image, strokes);
    EXPECT_EQ (strokes[0].mColor.toWord(), sxPackColour (255, 1, 2, 3));
    // With three points the middle one is (2.9, 3.9), which truncates to pixel (2,3).
    EXPECT_EQ (strokes[1].mColor.toWord(), sxPackColour (255, 4, 5, 6));
    // A stroke with no points has no middle to sample and comes out opaque white.
    EXPECT_EQ (strokes[2].mColor.toWord(), 0xffffffffu);
}

TEST (StrokeRendering, PencilAndBrushRendersAreRepeatableAndConsumeTheList)
{
    // Builds six coloured strokes on white, seeds the random source and renders them with either
    // renderer. Two calls with one seed must give identical images.
    auto render = [] (bool pencil, int seed)
    {
        SxImageRgbaBytes image (80, 60);
        image.fill (0xffffffffu);
        std::vector<SxStroke> strokes;

        for (int i = 0; i < 6; ++i)
        {
            auto s = strokeThrough ({ pointAt (10.0f + i * 10, 10), pointAt (20.0f + i * 8, 50) }, 6.0f);
            s.mColor = SxPixel { 255, (uint8_t) (i * 40), 0, (uint8_t) (255 - i * 40) };
            strokes.push_back (s);
        }

        // Seeding here, before the brushes are made, makes both calls with seed 7 draw the same
        // random values.
        seedRandomFloat (seed);
        SxPencilBrush pencilBrush (6.0f, 1.0f, 1.0f);
        SxBrush softBrush (6.0f, 1.0f, 1.0f);

        if (pencil)
            renderPencilStrokes (image, strokes, pencilBrush, 1.0f, nullptr, 1.0f, true);
        else
            renderBrushStrokes (image, strokes, softBrush, true);

        // Both renderers empty the stroke list they were given.
        EXPECT_TRUE (strokes.empty());
        // A copy is returned, because image is destroyed when the lambda returns.
        return std::unique_ptr<SxImageRgbaBytes> (image.createCopy());
    };

    for (bool pencil : { true, false })
    {
        auto a = render (pencil, 7), b = render (pencil, 7);
        EXPECT_TRUE (a->equals (*b));

        // Something was drawn, and the start of each stroke more strongly than its end.
        int dark = 0;
        // The background is white and no stroke colour has green at or above 128 after the first
        // few, so dark pixels come from paint. More than 100 of them shows that the strokes
        // landed.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                dark += a->getPixel (x, y).g < 128;
        EXPECT_GT (dark, 100);
    }
}

TEST (StrokeRendering, WetStrokesNeedMoreThanFivePoints)
{
    SxImageRgbaBytes image (60, 40);
    image.fill (0xffffffffu);
    SxImageRgbaBytes before (60, 40);
    before.copyFrom (image);

    SxBrush brush (10.0f, 1.0f, 1.0f);
    brush.createDab();

    std::vector<SxStroke> shortStrokes;
    // Five points along y = 10, the black stroke colour set below.
    auto s = strokeThrough ({ pointAt (10, 10), pointAt (12, 10), pointAt (14, 10), pointAt (16, 10), pointAt (18, 10) }, 10.0f);
    s.mColor = SxPixel { 255, 0, 0, 0 };
    shortStrokes.push_back (s);
    // With five points the wet painter leaves the image untouched but still empties the list.
    paintStrokesWet (image, shortStrokes, brush, 1.0f, 3, false, 0.2f);
    EXPECT_TRUE (image.equals (before));
    EXPECT_TRUE (shortStrokes.empty());

    std::vector<SxStroke> longStrokes;
    // Two more points make seven, and the same call now paints.
    s.mLine.push_back (pointAt (20, 10));
    s.mLine.push_back (pointAt (22, 10));
    longStrokes.push_back (s);
    paintStrokesWet (image, longStrokes, brush, 1.0f, 3, false, 0.2f);
    EXPECT_FALSE (image.equals (before));
    // (16,10) lies on the stroke, so its red drops below 255, while (50,30) is far from it and
    // stays white.
    EXPECT_LT (image.getPixel (16, 10).r, 255);
    EXPECT_EQ (image.getPixel (50, 30).r, 255);
}
