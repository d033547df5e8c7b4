/*
 * Tests grain generation and application. A grain byte is centred on 127: applying it adds (grain
 * - 127) × amount to red, green and blue with clamping, and leaves alpha and the grain buffer
 * unchanged. Generation is repeatable per seed, the threaded generator must match the
 * single-threaded one, and a null grain pointer makes applyGrain generate grain from the image
 * size, scale and seed. Further tests cover area clipping, the refusal of grain that is too small,
 * wide rows checked against a float formula, and images taller than 32767 rows.
 */
#include <gtest/gtest.h>

#include "filters/SxGrain.h"

namespace
{
    SxPixel px (uint8_t a, uint8_t r, uint8_t g, uint8_t b)    { return { a, r, g, b }; }

    // The size, scale and seed fully determine the bytes, because the origin is always (0,0).
    SxImageAlphaByte makeGrain (int width, int height, int seed)
    {
        SxImageAlphaByte grain (width, height);
        generateGrain (grain, 6.0f, 1.0f, seed, SxPoint (0.0f, 0.0f));
        return grain;
    }

    bool sameBytes (const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
            && std::equal (a.data, a.data + (size_t) a.width * (size_t) a.height, b.data);
    }
}

TEST (Grain, AddsCentredGrainToColourOnly)
{
    // Each expected value is 100 + (grain - 127) × amount, clamped to 0..255. For example, 228 at
    // amount 2 gives 100 + 101 × 2 = 302, which clamps to 255.
    struct Case { uint8_t grain; float amount; int expected; };
    const Case cases[] = {
        { 127, 1.0f, 100 },    // neutral
        { 0,   1.0f, 0 },      // -127, clamped at 0
        { 255, 1.0f, 228 },    // +128
        { 255, 0.0f, 100 },    // amount 0 changes nothing
        { 27,  0.5f, 50 },     // -100 x 0.5
        { 228, 2.0f, 255 },    // clamped at 255
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes image (1, 1);
        image.setPixel (px (42, 100, 100, 100).toWord(), 0, 0);
        SxImageAlphaByte grain (1, 1);
        grain.data[0] = c.grain;

        applyGrain (image, &grain, 6.0f, 1.0f, 0, c.amount);
        EXPECT_EQ (image.getPixel (0, 0).toWord(), px (42, (uint8_t) c.expected, (uint8_t) c.expected, (uint8_t) c.expected).toWord())
            << (int) c.grain << " x " << c.amount;
        EXPECT_EQ (grain.data[0], c.grain);
    }
}

TEST (Grain, AreaIsClippedAndGrainMustCoverIt)
{
    SxImageAlphaByte grain (4, 3);
    std::fill (grain.data, grain.data + 12, (uint8_t) 0);

    // All grain bytes are 0, which gives an offset of -127 and pulls 100 down to 0. The number of
    // pixels whose red is 0 therefore equals the number of pixels processed.
    auto countDark = [] (const SxImageRgbaBytes& image)
    {
        int n = 0;
        for (int i = 0; i < image.width * image.height; ++i)
            n += image.pixels[i].r == 0 ? 1 : 0;
        return n;
    };

    struct Case { SxRect area; int changed; };
    // The first area reaches far below the 3-row image and is clipped to rows 1 and 2. An empty
    // rectangle processes all 12 pixels.
    const Case cases[] = {
        { { 1.5f, 1.0f, 2.5f, 9.0f }, 4 },     // columns 1 and 2, rows 1 and 2
        { { -3.0f, -3.0f, 0.0f, 0.0f }, 1 },   // clipped onto the corner
        { emptyRect, 12 },
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes image (4, 3);
        image.fill (px (255, 100, 100, 100).toWord());
        applyGrain (image, &grain, 6.0f, 1.0f, 0, 1.0f, &c.area);
        EXPECT_EQ (countDark (image), c.changed);
    }

    // A grain image that does not reach every processed position is refused.
    SxImageRgbaBytes image (5, 3);
    image.fill (px (255, 100, 100, 100).toWord());
    // Without an area, the whole 5-column image needs grain, but the grain is only 4 columns wide,
    // so nothing changes.
    applyGrain (image, &grain, 6.0f, 1.0f, 0, 1.0f);
    EXPECT_EQ (countDark (image), 0);

    const SxRect inside { 0.0f, 0.0f, 3.0f, 2.0f };
    // With the area limited to corners (0,0) to (3,2), the 4×3 grain covers it, and all 4 × 3 = 12
    // pixels turn dark.
    applyGrain (image, &grain, 6.0f, 1.0f, 0, 1.0f, &inside);
    EXPECT_EQ (countDark (image), 12);
}

TEST (Grain, GenerationIsRepeatableAndThreadedMatchesSingle)
{
    const auto a = makeGrain (61, 37, 5);
    const auto b = makeGrain (61, 37, 5);
    const auto other = makeGrain (61, 37, 6);

    EXPECT_TRUE (sameBytes (a, b));
    EXPECT_FALSE (sameBytes (a, other));

    // A spread between the lowest and highest byte shows that the generated grain is not a flat
    // fill.
    int low = 255, high = 0;
    for (int i = 0; i < 61 * 37; ++i)
    {
        low = std::min (low, (int) a.data[i]);
        high = std::max (high, (int) a.data[i]);
    }
    EXPECT_LT (low, high);

    // Heights 37, 38 and 1 (odd, even and a single row) are each split across threads, and each
    // result must equal the single-threaded grain.
    for (int height : { 37, 38, 1 })
    {
        SxImageAlphaByte threaded (61, height);
        generateGrainThreaded (threaded, 6.0f, 1.0f, 5);
        EXPECT_TRUE (sameBytes (threaded, makeGrain (61, height, 5))) << height;
    }

    // A null grain is generated from size, scale and seed.
    SxImageRgbaBytes generated (61, 37), given (61, 37);
    generated.fill (px (255, 128, 128, 128).toWord());
    given.fill (px (255, 128, 128, 128).toWord());
    // With a null grain pointer, grain is generated from the 61×37 size, scale 6 and seed 5, which
    // matches grain a passed explicitly below.
    applyGrain (generated, nullptr, 6.0f, 1.0f, 5, 0.5f);
    applyGrain (given, &a, 6.0f, 1.0f, 5, 0.5f);
    EXPECT_TRUE (generated.equals (given));

    GenerateGrainThread thread (nullptr);
    EXPECT_EQ (thread.getThreadName(), juce::String ("GenerateGrainThread"));
}

TEST (Grain, SingleChannelAndSinglePixelForms)
{
    struct Case { uint8_t grain; float amount; int expected; };
    const Case cases[] = {
        { 0,   1.0f, 0 },
        { 255, 1.0f, 228 },
        { 255, 0.0f, 100 },
        { 227, 0.5f, 150 },    // m = 200, o = 128: (200 x 128 + 100 x 128 + 127) >> 8
    };

    for (const auto& c : cases)
    {
        SxImageAlphaByte image (1, 1), grain (1, 1);
        image.data[0] = 100;
        grain.data[0] = c.grain;
        // The single-channel form must follow the same mapping as the colour form. pixelApplyGrain
        // must also keep alpha at 42.
        applyGrainAlpha (image, &grain, 6.0f, 1.0f, 0, c.amount);
        EXPECT_EQ (image.data[0], c.expected) << (int) c.grain << " x " << c.amount;

        auto p = px (42, 100, 100, 100);
        pixelApplyGrain (p, c.grain, c.amount);
        EXPECT_EQ (p.toWord(), px (42, (uint8_t) c.expected, (uint8_t) c.expected, (uint8_t) c.expected).toWord());
    }

    auto p = px (42, 100, 100, 100);
    // Each channel takes its own grain byte: 0 pulls 100 to 0, 127 leaves 100 unchanged, and 255
    // adds 128 to give 228.
    pixelApplyGrainRgb (p, 0, 127, 255, 1.0f);
    EXPECT_EQ (p.toWord(), px (42, 0, 100, 228).toWord());
}

TEST (Grain, WideImagesMatchThePerPixelFormula)
{
    // Amounts whose offsets are whole, fractional, beyond the byte range, and one that
    // lands on float rounding edges; widths that leave remainders.
    for (float amount : { 1.0f, 0.175f, 0.3f, 3.7f, -0.6f, 1.0e-7f })
    {
        constexpr int w = 37, h = 3;
        SxImageRgbaBytes image (w, h);
        SxImageAlphaByte grain (w, h);
        // A linear congruential sequence gives repeatable random pixels. Each grain byte comes
        // from the sequence value shifted right by 13 and truncated to a byte.
        uint32_t v = 5;

        for (int i = 0; i < w * h; ++i)
        {
            v = v * 1103515245u + 12345u;
            image.pixels[i] = SxPixel::fromWord (v);
            grain.data[i] = (uint8_t) (v >> 13);
        }

        SxImageRgbaBytes before (image);
        applyGrain (image, &grain, 6.0f, 1.0f, 0, amount);

        for (int i = 0; i < w * h; ++i)
        {
            // The expected pixel is computed in float and passed through clampToByte. The row code
            // must therefore round the same way for whole, fractional, negative, very large and
            // very small amounts.
            const float d = (float) ((int) grain.data[i] - 127) * amount;
            SxPixel e = before.pixels[i];
            e.r = SxPixel::clampToByte ((float) e.r + d);
            e.g = SxPixel::clampToByte ((float) e.g + d);
            e.b = SxPixel::clampToByte ((float) e.b + d);
            ASSERT_EQ (image.pixels[i].toWord(), e.toWord()) << "amount " << amount << ", pixel " << i;
        }
    }
}

TEST (Grain, RowsBeyond32767AreGenerated)
{
    // Rows from 32768 to 32999 lie beyond 32767. Requiring more than 200 of those 232 rows to be
    // non-zero shows that the tail is generated rather than left at zero.
    SxImageAlphaByte tall (2, 33000);
    generateGrain (tall, 6.0f, 1.0f, 1, SxPoint (0.0f, 0.0f));

    int nonZero = 0;
    for (int y = 32768; y < 33000; ++y)
        nonZero += tall.getValue (0, y) != 0 ? 1 : 0;

    EXPECT_GT (nonZero, 200);
}
