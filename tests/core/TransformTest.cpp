/*
 * Tests the SxImage pixel and mask operations against worked examples and against the single-pixel
 * formulas. The helpers build images where every pixel differs (numbered, numberedMask) or where
 * all pixels share one value (filled, flatMask). Each test applies one operation, then compares
 * words from getPixel or bytes from getValue. Turns and flips are checked by mapping every source
 * coordinate to where it must land. Compositing cases give expected words, with the arithmetic
 * worked in the comments. The area test checks that only the overlap of the area and every image
 * involved changes. The last test checks that the whole-image blendOver and flattenOntoColour
 * agree with the per-pixel formulas for every alpha pair.
 */
#include <gtest/gtest.h>

#include "core/images/SxImage.h"

#include <memory>

namespace
{
    // Both helpers take channels in a, r, g, b order: px builds an SxPixel and word packs the same
    // four values with sxPackColour, so expectations read in one order throughout.
    SxPixel px (uint8_t a, uint8_t r, uint8_t g, uint8_t b)    { return { a, r, g, b }; }
    uint32_t word (uint8_t a, uint8_t r, uint8_t g, uint8_t b)  { return sxPackColour (a, r, g, b); }

    /** Every pixel different: its word is its index + 1. */
    SxImageRgbaBytes numbered (int w, int h)
    {
        SxImageRgbaBytes image (w, h);

        // Words start at 1, not 0, so no pixel equals an all-zero word; any pixel copied from the
        // wrong place, or not written at all, then shows as a mismatch.
        for (int i = 0; i < w * h; ++i)
            image.pixels[i] = SxPixel::fromWord ((uint32_t) i + 1u);

        return image;
    }

    SxImageAlphaByte numberedMask (int w, int h)
    {
        SxImageAlphaByte mask (w, h);

        // The byte is i * 7 + 1 truncated to 8 bits. Because 7 is odd, values repeat only every
        // 256 indices, so neighbouring rows and columns of the mask differ.
        for (int i = 0; i < w * h; ++i)
            mask.data[i] = (uint8_t) (i * 7 + 1);

        return mask;
    }

    SxImageRgbaBytes filled (int w, int h, uint32_t colour)
    {
        SxImageRgbaBytes image (w, h);
        image.fill (colour);
        return image;
    }

    SxImageAlphaByte flatMask (int w, int h, uint8_t value)
    {
        SxImageAlphaByte mask (w, h);
        // This treats the mask's bytes as one run of w * h values, the same layout that
        // numberedMask indexes.
        std::fill (mask.data, mask.data + w * h, value);
        return mask;
    }
}

//==============================================================================
TEST (Transforms, QuarterTurnsAndFlipsMoveEveryPixel)
{
    // 70 x 130 crosses the turning tiles in both directions.
    for (auto [w, h] : { std::pair<int, int> { 3, 2 }, { 70, 130 }, { 1, 5 } })
    {
        const auto source = numbered (w, h);
        // The create forms return new images, which the unique_ptrs own; source stays unchanged
        // for the per-pixel comparison below.
        std::unique_ptr<SxImageRgbaBytes> cw (source.createRotatedClockwise());
        std::unique_ptr<SxImageRgbaBytes> ccw (source.createRotatedAntiClockwise());
        std::unique_ptr<SxImageRgbaBytes> half (source.createRotated180());
        // A quarter turn swaps width and height; a half turn keeps them.
        ASSERT_EQ (cw->width, h);
        ASSERT_EQ (cw->height, w);
        ASSERT_EQ (ccw->width, h);
        ASSERT_EQ (half->width, w);

        auto flippedX = numbered (w, h), flippedY = numbered (w, h);
        // flip (true) mirrors left to right and flip (false) mirrors top to bottom, as the fourth
        // and fifth checks in the loop require.
        flippedX.flip (true);
        flippedY.flip (false);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto p = source.getPixel (x, y).toWord();
                // Clockwise sends (x, y) to (h - 1 - y, x). Anticlockwise sends it to (y, w - 1 -
                // x), and a half turn to (w - 1 - x, h - 1 - y).
                ASSERT_EQ (cw->getPixel (h - 1 - y, x).toWord(), p);
                ASSERT_EQ (ccw->getPixel (y, w - 1 - x).toWord(), p);
                ASSERT_EQ (half->getPixel (w - 1 - x, h - 1 - y).toWord(), p);
                ASSERT_EQ (flippedX.getPixel (w - 1 - x, y).toWord(), p);
                ASSERT_EQ (flippedY.getPixel (x, h - 1 - y).toWord(), p);
            }

        // Unlike the RGBA image, the mask turns in place, so each mask gets its own copy and the
        // const mask is kept as the reference.
        auto mcw = numberedMask (w, h), mccw = numberedMask (w, h), mhalf = numberedMask (w, h);
        const auto mask = numberedMask (w, h);
        mcw.rotateClockwise();
        mccw.rotateAntiClockwise();
        mhalf.rotate180();
        ASSERT_EQ (mcw.width, h);
        ASSERT_EQ (mccw.height, w);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The masks must follow the same coordinate mapping as the RGBA turns.
                ASSERT_EQ (mcw.getValue (h - 1 - y, x), mask.getValue (x, y));
                ASSERT_EQ (mccw.getValue (y, w - 1 - x), mask.getValue (x, y));
                ASSERT_EQ (mhalf.getValue (w - 1 - x, h - 1 - y), mask.getValue (x, y));
            }
    }

    // The clockwise turn of a 3 x 2 image puts the source's top-left pixel top-right.
    const auto small = numbered (3, 2);
    // With w 3 and h 2, the clockwise mapping sends (0, 0) to (2 - 1 - 0, 0), which is (1, 0): the
    // right-hand column of the 2-wide result.
    std::unique_ptr<SxImageRgbaBytes> turned (small.createRotatedClockwise());
    EXPECT_EQ (turned->getPixel (1, 0).toWord(), small.getPixel (0, 0).toWord());

    // A default-constructed image is null, and turning it must still return an object, one that is
    // itself null.
    SxImageRgbaBytes empty;
    std::unique_ptr<SxImageRgbaBytes> emptyTurned (empty.createRotatedClockwise());
    ASSERT_NE (emptyTurned, nullptr);
    EXPECT_TRUE (emptyTurned->isNull());
}

TEST (Transforms, PixelCompositingExamples)
{
    // An opacity of -1 selects plain blendOver; 0 to 255 selects blendOverWithOpacity with that
    // integer.
    struct Case { const char* name; SxPixel pixel; uint32_t colour; int opacity; SxPixel expected; };
    const Case cases[] = {
        // (128, 255, 0, 0) over opaque black: alpha 128 + div255 (127 x 255) = 255, red trunc (255 x 128 / 255) = 128.
        { "half red over black",       px (255, 0, 0, 0),    word (128, 255, 0, 0),    -1, px (255, 128, 0, 0) },
        { "alpha 0 changes nothing",   px (10, 20, 30, 40),  word (0, 255, 255, 255),  -1, px (10, 20, 30, 40) },
        { "alpha 255 replaces",        px (0, 0, 0, 0),      word (255, 1, 2, 3),      -1, px (255, 1, 2, 3) },
        { "over transparent",          px (0, 9, 9, 9),      word (128, 200, 100, 50), -1, px (128, 200, 100, 50) },
        // D = div255 (155 x 100) = 61, alpha 161, red trunc (20000 / 161), green trunc (12200 / 161).
        { "two half-transparent",      px (100, 0, 200, 0),  word (100, 200, 0, 0),    -1, px (161, 124, 75, 0) },
        // Opacity 127 makes the effective alpha div255 (255 x 127) = 127.
        { "with opacity 127",          px (255, 0, 0, 0),    word (255, 200, 100, 50), 127, px (255, 99, 49, 24) },
        { "with opacity 0",            px (3, 4, 5, 6),      word (255, 200, 100, 50), 0,   px (3, 4, 5, 6) },
        { "with opacity 255",          px (3, 4, 5, 6),      word (255, 200, 100, 50), 255, px (255, 200, 100, 50) },
    };

    for (auto& c : cases)
    {
        auto p = c.pixel;

        if (c.opacity < 0)
            p.blendOver (c.colour);
        else
            p.blendOverWithOpacity (SxPixel::fromWord (c.colour), c.opacity);

        // The name goes into the failure message so a failing case can be told apart.
        EXPECT_EQ (p.toWord(), c.expected.toWord()) << c.name;

        // The image forms do the same at every pixel.
        auto base = filled (3, 2, c.pixel.toWord());
        const auto layer = filled (3, 2, c.colour);

        // The image forms take opacity as a fraction. 0.001 is added so that scaling back by 255
        // is never below the integer opacity: 127 gives 0.49904, and 0.49904 times 255 is 127.26.
        if (c.opacity < 0)
            base.blendOver (layer);
        else
            base.blendOverWithOpacity (layer, (float) c.opacity / 255.0f + 0.001f);

        // (2, 1) is the last pixel of the 3 x 2 image, so a pass that stops early fails here.
        EXPECT_EQ (base.getPixel (2, 1).toWord(), c.expected.toWord()) << c.name << " (image)";
    }
}

TEST (Transforms, MaskCompositingExamples)
{
    // Each case fills whole 4 x 3 images with pixel, source and mask, applies the form chosen by
    // form, and reads one pixel.
    struct Case { const char* name; uint32_t pixel, source; uint8_t mask; int form; uint32_t expected; };
    // form 0 through the mask, 1 inverted mask, 2 mask with opacity 0.5
    const Case cases[] = {
        { "mask 0 leaves it",              word (100, 10, 20, 30), word (255, 250, 0, 100), 0,   0, word (100, 10, 20, 30) },
        { "mask 255 copies an opaque source", word (100, 10, 20, 30), word (255, 250, 0, 100), 255, 0, word (255, 250, 0, 100) },
        // c = 128: e = 255, red trunc (255 x 128 / 255 + 0.5) = 128.
        { "half over opaque",              word (255, 0, 0, 0),    word (255, 255, 255, 255), 128, 0, word (255, 128, 128, 128) },
        { "onto transparent",              word (0, 0, 0, 0),      word (200, 100, 50, 25), 255, 0, word (200, 100, 50, 25) },
        // c = 200 x 128 / 255 = 100; e = 15500 / 255 + 100 = 160.78.
        { "partial",                       word (100, 10, 20, 30), word (128, 250, 0, 100), 200, 0, word (160, 159, 8, 74) },
        { "inverted mask 55 is mask 200",  word (100, 10, 20, 30), word (128, 250, 0, 100), 55,  1, word (160, 159, 8, 74) },
        { "inverted mask 255",             word (100, 10, 20, 30), word (128, 250, 0, 100), 255, 1, word (100, 10, 20, 30) },
        // c = trunc (255 x 0.5 x 255 / 255) = 127: e = 255, red trunc (200 x 127 / 255 + 0.5) = 100.
        { "opacity halves the mask",       word (255, 0, 0, 0),    word (255, 200, 0, 0), 255,  2, word (255, 100, 0, 0) },
    };

    for (auto& c : cases)
    {
        auto image = filled (4, 3, c.pixel);
        const auto source = filled (4, 3, c.source);
        const auto mask = flatMask (4, 3, c.mask);

        // The inverted form uses 255 minus the mask byte, which is why the mask-55 case expects
        // the same word as the mask-200 case.
        if (c.form == 0)
            image.blendOverThroughMask (source, mask);
        else if (c.form == 1)
            image.blendOverThroughInvertedMask (source, mask);
        else
            image.blendOverThroughMaskWithOpacity (source, mask, 0.5f);

        // (3, 2) is the far corner of the 4 x 3 image, so a loop that stops short fails.
        EXPECT_EQ (image.getPixel (3, 2).toWord(), c.expected) << c.name;
    }

    // Filling through a mask: colour (200, 255, 0, 0) at mask 128 has alpha trunc (200 / 255 x 128) = 100.
    auto black = filled (4, 3, word (255, 0, 0, 0));
    black.fillThroughMask (word (200, 255, 0, 0), flatMask (4, 3, 128));
    EXPECT_EQ (black.getPixel (1, 1).toWord(), word (255, 100, 0, 0));

    auto inverted = filled (4, 3, word (255, 0, 0, 0));
    // The inverted mask 127 acts as 255 - 127 = 128, so the result must match the non-inverted
    // fill at 128 above.
    inverted.fillThroughInvertedMask (word (200, 255, 0, 0), flatMask (4, 3, 127));
    EXPECT_EQ (inverted.getPixel (1, 1).toWord(), word (255, 100, 0, 0));

    // At an offset, the mask's pixels that land outside the image are skipped.
    auto shifted = filled (4, 3, 0);
    const auto mask = flatMask (3, 3, 255);
    // The 3 x 3 mask's top-left lands at (2, -1). Its columns 0 and 1 fall on x 2 and 3, and
    // column 2 falls past the right edge. Row 0 falls above the image, and rows 1 and 2 fall on y
    // 0 and 1.
    shifted.fillThroughMaskAt (word (255, 9, 9, 9), mask, 2, -1);

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const bool covered = x >= 2 && y <= 1;
            EXPECT_EQ (shifted.getPixel (x, y).toWord(), covered ? word (255, 9, 9, 9) : 0u) << x << ", " << y;
        }
}

TEST (Transforms, FlattenOntoColour)
{
    struct Case { uint32_t pixel, colour, expected; };
    const Case cases[] = {
        { 0u,                       word (255, 255, 255, 255), word (255, 255, 255, 255) },
        // f = div255 (127 x 255) = 127, each colour trunc (127 x 255 / 255) = 127.
        { word (128, 0, 0, 0),      word (255, 255, 255, 255), word (255, 127, 127, 127) },
        { word (128, 200, 100, 0),  word (255, 255, 255, 255), word (255, 227, 177, 127) },
        { word (255, 1, 2, 3),      word (255, 255, 255, 255), word (255, 1, 2, 3) },
        // Onto a translucent colour: f = div255 (205 x 100) = 80, g = 130, colour trunc (80 x 255 / 130) = 156.
        { word (50, 0, 0, 0),       word (100, 255, 255, 255), word (130, 156, 156, 156) },
        { 0u,                       word (100, 1, 2, 3),       word (100, 1, 2, 3) },
    };

    for (auto& c : cases)
    {
        // Each case fills a 3 x 3 image and reads the last pixel, (2, 2). A fully transparent
        // pixel takes the colour as it is, and an opaque one stays unchanged.
        auto image = filled (3, 3, c.pixel);
        image.flattenOntoColour (c.colour);
        EXPECT_EQ (image.getPixel (2, 2).toWord(), c.expected) << std::hex << c.pixel << " onto " << c.colour;
    }
}

TEST (Transforms, AlphaOperations)
{
    auto image = filled (4, 4, word (255, 10, 20, 30));
    image.multiplyAlphaByMask (flatMask (4, 4, 128));
    EXPECT_EQ (image.getPixel (3, 3).toWord(), word (128, 10, 20, 30));   // 128 / 255 x 255 in float

    // Mask 200 on alpha 128: trunc (0.78431374 x 128) = 100.
    image.multiplyAlphaByImageAlpha (filled (4, 4, word (200, 0, 0, 0)));
    EXPECT_EQ (image.getPixel (0, 0).a, 100);

    // As the checks below assume, the area reads as left, top, right, bottom, with both edges
    // included, so this one covers x 1 to 2 and y 1 to 2.
    const SxRect area { 1, 1, 2, 2 };
    image.fadeAlpha (1.0f, &area);
    EXPECT_EQ (image.getPixel (1, 2).toWord(), word (0, 10, 20, 30));
    EXPECT_EQ (image.getPixel (0, 1).a, 100);
    EXPECT_EQ (image.getPixel (3, 2).a, 100);

    // Pixels outside the area fade from 100 to 100 x 0.75 = 75. Those inside are already 0 and
    // stay 0.
    image.fadeAlpha (0.25f);
    EXPECT_EQ (image.getPixel (0, 0).a, 75);

    // 75 x 0.5 + 127.5 = 165
    image.raiseAlpha (0.5f);
    EXPECT_EQ (image.getPixel (0, 0).a, 165);
    // A pixel faded to 0 inside the area rises to 0 x 0.5 + 127.5 = 127.5, stored as 127.
    EXPECT_EQ (image.getPixel (1, 1).a, 127);
}

TEST (Transforms, Lerps)
{
    auto image = filled (4, 3, word (0, 0, 100, 255));
    const auto other = filled (2, 2, word (255, 255, 0, 0));

    // No area means the other image's extent.
    image.lerpTowards (other, 0.5f);
    // Every channel moves halfway and is truncated: alpha 0 to 255 gives 127.5, stored as 127;
    // green 100 to 0 gives 50; blue 255 to 0 gives 127. (2, 1) lies outside the 2 x 2 other image,
    // so it keeps its colour.
    EXPECT_EQ (image.getPixel (1, 1).toWord(), word (127, 127, 50, 127));
    EXPECT_EQ (image.getPixel (2, 1).toWord(), word (0, 0, 100, 255));

    // This area covers the single pixel (3, 2), and amount 1.0 makes it the target's colour.
    const SxRect area { 3, 2, 3, 2 };
    image.lerpTowards (filled (4, 3, word (255, 255, 0, 0)), 1.0f, &area);
    EXPECT_EQ (image.getPixel (3, 2).toWord(), word (255, 255, 0, 0));
    EXPECT_EQ (image.getPixel (3, 1).toWord(), word (0, 0, 100, 255));

    auto colour = filled (2, 2, word (0, 0, 100, 255));
    colour.lerpTowardsColour (word (255, 255, 0, 0), 0.25f);
    // A quarter of the way: alpha 63.75 is stored as 63, green 100 - 25 = 75, and blue 255 - 63.75
    // = 191.25 is stored as 191.
    EXPECT_EQ (colour.getPixel (0, 0).toWord(), word (63, 63, 75, 191));

    // Through a mask: b = mask / 255 x amount.
    auto masked = filled (3, 1, word (0, 0, 100, 255));
    SxImageAlphaByte mask (3, 1);
    // data[0] is never set; the first check below expects a new mask to start at 0 there.
    mask.data[1] = 255;
    mask.data[2] = 51;
    masked.lerpTowardsThroughMask (filled (3, 1, word (255, 255, 0, 0)), mask, 1.0f);
    EXPECT_EQ (masked.getPixel (0, 0).toWord(), word (0, 0, 100, 255));
    EXPECT_EQ (masked.getPixel (1, 0).toWord(), word (255, 255, 0, 0));
    // Mask 51 gives b = 51 / 255 = 0.2: alpha and red become 51, green 100 - 20 = 80, and blue 255
    // - 51 = 204.
    EXPECT_EQ (masked.getPixel (2, 0).toWord(), word (51, 51, 80, 204));
}

TEST (Transforms, AreasAreClippedToEveryImage)
{
    // Areas partly or wholly outside, and images of different sizes: only the common part changes.
    const SxRect areas[] = { { -5, -5, 2, 1 }, { 2, 1, 50, 50 }, { 10, 10, 20, 20 }, { -3e9f, 0, 3e9f, 0 }, { 3, 3, 1, 1 } };
    // The layer is 3 wide and covers the 4 x 4 images only where x < 3. The mask is 2 high and
    // covers them only where y < 2. Each expectation below combines these limits with the area.
    const auto layer = filled (3, 5, word (255, 1, 2, 3));
    const auto mask = flatMask (5, 2, 255);

    for (auto& area : areas)
    {
        // The images start at word 0, so any painted pixel outside the expected overlap shows as
        // non-zero.
        auto a = filled (4, 4, 0), b = filled (4, 4, 0), c = filled (4, 4, 0), d = filled (4, 4, 0);
        a.blendOver (layer, &area);
        b.blendOverThroughMask (layer, mask, &area);
        c.fillThroughMask (word (255, 1, 2, 3), mask, &area);
        d.lerpTowards (layer, 1.0f, &area);
        auto e = filled (4, 4, word (255, 0, 0, 0));
        e.fadeAlpha (1.0f, &area);
        e.multiplyAlphaByImageAlpha (filled (1, 1, 0), &area);
        e.fillThroughMaskAt (word (255, 1, 2, 3), mask, -3, 2, &area);

        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // Converting ±3e9 to int would overflow, so the edges are first clamped to -1 and
                // 9, both already outside the image. The area { 3, 3, 1, 1 } has right below left
                // and covers nothing.
                const bool inArea = x >= (int) std::max (area.left, -1.0f) && x <= (int) std::min (area.right, 9.0f)
                                 && y >= (int) std::max (area.top, -1.0f) && y <= (int) std::min (area.bottom, 9.0f);
                const uint32_t painted = word (255, 1, 2, 3);
                EXPECT_EQ (a.getPixel (x, y).toWord(), inArea && x < 3 ? painted : 0u);
                EXPECT_EQ (b.getPixel (x, y).toWord(), inArea && x < 3 && y < 2 ? painted : 0u);
                EXPECT_EQ (c.getPixel (x, y).toWord(), inArea && y < 2 ? painted : 0u);
                EXPECT_EQ (d.getPixel (x, y).toWord(), inArea && x < 3 ? painted : 0u);
            }
    }
}

TEST (Transforms, ImageFormsMatchThePixelFormulas)
{
    // Every alpha pair appears: base alpha is the column, layer alpha the row.
    SxImageRgbaBytes base (256, 256), layer (256, 256);
    // A linear congruential step gives the same pseudo-random colours on every run.
    uint32_t seed = 5;

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            seed = seed * 1103515245u + 12345u;
            // The low byte is replaced by x for base and by y for layer, so across the 256 x 256
            // grid every pair of the two values meets exactly once.
            base.setPixel ((seed & 0xffffff00u) | (uint32_t) x, x, y);
            seed = seed * 1103515245u + 12345u;
            layer.setPixel ((seed & 0xffffff00u) | (uint32_t) y, x, y);
        }

    SxImageRgbaBytes blended (base);
    blended.blendOver (layer);

    // The colours cover opaque, translucent and fully transparent backgrounds.
    for (auto colour : { word (255, 255, 255, 255), word (255, 10, 200, 77), word (100, 255, 0, 128), word (0, 1, 2, 3) })
    {
        SxImageRgbaBytes flat (base);
        flat.flattenOntoColour (colour);
        const auto c = SxPixel::fromWord (colour);

        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                const auto p = base.getPixel (x, y);
                SxPixel expected = p;

                if (p.a == 0)
                    expected = c;
                else if (p.a < 255)
                {
                    // The expectation uses a float reciprocal and truncating casts, so it rounds
                    // exactly as the flattened pixels must. An alpha of 0 takes the colour as it
                    // is, and 255 leaves the pixel unchanged.
                    const int f = SxPixel::div255 ((255 - p.a) * c.a), g = p.a + f;
                    const float reciprocal = 1.0f / (float) g;
                    expected = { (uint8_t) g, (uint8_t) ((float) (f * c.r + p.a * p.r) * reciprocal),
                                 (uint8_t) ((float) (f * c.g + p.a * p.g) * reciprocal), (uint8_t) ((float) (f * c.b + p.a * p.b) * reciprocal) };
                }

                ASSERT_EQ (flat.getPixel (x, y).toWord(), expected.toWord()) << x << ", " << y;
            }
    }

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            auto expected = base.getPixel (x, y);
            // The whole-image blendOver must give, at each pixel, the same word as
            // SxPixel::blendOver.
            expected.blendOver (layer.getPixel (x, y).toWord());
            ASSERT_EQ (blended.getPixel (x, y).toWord(), expected.toWord()) << x << ", " << y;
        }
}
