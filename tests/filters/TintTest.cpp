/*
 * Checks the luminance tint filter and the filters around it against pixels worked by hand,
 * against other forms of the same filter, and against each other. Most tests run tintByLuminance
 * on whole images, single rows or clipped areas and compare bytes. That ties the per-pixel,
 * vector, table and threaded paths to one result. Other tests read the shared blend tables and
 * tone ramps directly, and call the single-pixel table and float forms. One test makes the first
 * use of the tables from several threads at once. BlurTestImages supplies the seeded random images
 * and the ScopedThreads scope.
 */
#include <gtest/gtest.h>

#include "BlurTestImages.h"
#include "filters/SxTint.h"

#include <thread>

using namespace blurtest;

namespace
{
    // Opaque tint colour with alpha 255 and channels 200, 100, 50. Most tests reuse it so that
    // their expected bytes can be worked out by hand.
    constexpr uint32_t rust = sxPackColour (255, 200, 100, 50);

    // Runs the whole-image filter on a one-pixel image, so a single pixel goes through the same
    // path as a real image. The pixel read back holds the result.
    SxPixel tintedPixel (SxPixel p, uint32_t colour, float amount)
    {
        SxImageRgbaBytes image (1, 1);
        image.getLinePointer (0)[0] = p;
        tintByLuminance (image, colour, amount);
        return image.getPixel (0, 0);
    }
}

// The channel sum decides which ramp applies. Up to 382, black is moved toward the colour; from
// 383, white is. At amount 1 the low side lands one step short of the colour and the high side
// lands on it exactly. Pure black and pure white stay put because both ramps are zero at their
// outer ends.
TEST (Tint, ToneAtTheMiddleBoundary)
{
    struct Case { SxPixel pixel; SxPixel expected; };
    const Case cases[] = {
        { { 255, 128, 127, 127 }, { 255, 199, 99, 49 } },    // sum 382: black moved toward the colour
        { { 255, 128, 128, 127 }, { 255, 200, 100, 50 } },   // sum 383: white moved toward it
        { { 90, 0, 0, 0 },        { 90, 0, 0, 0 } },          // black stays black
        { { 30, 255, 255, 255 },  { 30, 255, 255, 255 } },    // white stays white
    };

    for (auto& c : cases)
        EXPECT_EQ (tintedPixel (c.pixel, rust, 1.0f).toWord(), c.expected.toWord())
            << (int) c.pixel.r << "," << (int) c.pixel.g << "," << (int) c.pixel.b;

    // Black and white hold for any colour and amount.
    for (float amount : { 0.3f, 1.0f, 2.0f })
    {
        // The expected words keep the source alpha 255, so the alpha of pure black and pure white
        // survives along with their channels.
        EXPECT_EQ (tintedPixel ({ 255, 0, 0, 0 }, 0x80ff20ffu, amount).toWord(), sxPackColour (255, 0, 0, 0));
        EXPECT_EQ (tintedPixel ({ 255, 255, 255, 255 }, 0x80ff20ffu, amount).toWord(), 0xffffffffu);
    }
}

// Amount zero must leave every byte alone. Any other amount must leave alpha alone, whether the
// tint colour is opaque or has alpha 0.
TEST (Tint, AmountZeroKeepsAndAlphaNeverChanges)
{
    // 20 x 20 is 400 pixels and 300 x 300 is 90000, so the two sizes fall on either side of the
    // switch to the mix table.
    for (int size : { 20, 300 })   // small areas per pixel, large ones through the mix table
    {
        auto image = randomImage (size, size, 21);
        // Copy taken before any filtering. Each colour below restarts from it, so every pass sees
        // the original pixels.
        SxImageRgbaBytes untouched (*image);
        tintByLuminance (*image, rust, 0.0f);
        EXPECT_TRUE (image->equals (untouched)) << size;

        for (uint32_t colour : { rust, sxPackColour (0, 10, 200, 90) })
        {
            SxImageRgbaBytes tinted (untouched);
            tintByLuminance (tinted, colour, 0.7f);

            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    ASSERT_EQ (tinted.getPixel (x, y).a, untouched.getPixel (x, y).a);
        }
    }
}

// Each amount runs once on the whole image and once row by row through a one-row area, and the two
// results must be byte equal. The amounts cover fractions, exactly 1, values above 1, a negative
// value and a huge 3e6.
TEST (Tint, MixTableAgreesWithThePixelForm)
{
    // The whole 300 x 300 image takes the fast forms (vector mix, or the table for huge
    // amounts); one row at a time stays per pixel.
    auto image = randomImage (300, 300, 22);
    SxImageRgbaBytes rowByRow (*image);

    for (float amount : { 0.25f, 0.8f, 1.0f, 1.7f, -0.5f, 3.0e6f })
    {
        SxImageRgbaBytes whole (*image), rows (*image);
        tintByLuminance (whole, rust, amount);

        for (int y = 0; y < 300; ++y)
        {
            // Area edges are inclusive: right 299 with top and bottom both y covers all 300
            // columns of row y and nothing else.
            const SxRect row (0.0f, (float) y, 299.0f, (float) y);
            tintByLuminance (rows, rust, amount, &row);
        }

        EXPECT_TRUE (whole.equals (rows)) << amount;
    }
}

// Splitting the work across six threads must not change a single byte compared with one thread.
// The braces end each ScopedThreads before the next one starts.
TEST (Tint, ThreadsGiveTheSameBytes)
{
    auto image = randomImage (700, 600, 23);
    SxImageRgbaBytes one (*image), many (*image);
    {
        ScopedThreads threads (1);
        tintByLuminance (one, rust, 0.6f);
    }
    {
        ScopedThreads threads (6);
        tintByLuminance (many, rust, 0.6f);
    }
    EXPECT_TRUE (one.equals (many));
}

// Each case gives an area and the inclusive x and y spans expected to change on a 5 x 5 grey
// image; every pixel outside them must keep its grey. Start edges truncate, so 0.7 and 0.2 begin
// at column 0 and row 0. End edges compare as floats, so 2.5 takes in column 2 and 1.9 stops at
// row 1. A negative start clips to 0. Both the empty rectangle and the all-zero one tint the whole
// image.
TEST (Tint, Areas)
{
    struct Case { SxRect area; int x0, x1, y0, y1; };   // inclusive spans that change
    const Case cases[] = {
        { SxRect (0.7f, 0.2f, 2.5f, 1.9f), 0, 2, 0, 1 },     // truncated start, float compare at the end
        { SxRect (-3.0f, -3.0f, 1.0f, 10.0f), 0, 1, 0, 4 },  // clipped to the image
        { emptyRect, 0, 4, 0, 4 },                           // empty means the whole image
        { SxRect (0.0f, 0.0f, 0.0f, 0.0f), 0, 4, 0, 4 },
    };

    SxImageRgbaBytes grey (5, 5);
    // Grey 100 sums to 300, on the low ramp, and every pixel inside an area is expected to differ
    // from it afterwards.
    grey.fill (sxPackColour (255, 100, 100, 100));

    for (auto& c : cases)
    {
        SxImageRgbaBytes image (grey);
        tintByLuminance (image, rust, 1.0f, &c.area);

        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                EXPECT_EQ (image.getPixel (x, y).toWord() != grey.getPixel (x, y).toWord(), inside)
                    << c.area.left << " " << x << "," << y;
            }
    }
}

TEST (Tint, VeryWideImagesAreTintedOnlyInside)
{
    // Past 2^24 columns the last column's float edge rounds up to the width: the span
    // must still end at the last column. Four guard pixels follow the image's row.
    const int w = (1 << 24) + 40;
    // The guard word sits just past the row. If the span ran one column too far, a guard would be
    // tinted and the final check would fail.
    const uint32_t grey = sxPackColour (255, 100, 100, 100), guard = 0x01010101u;
    // Only the tail is touched, so only the tail needs values.
    std::unique_ptr<uint32_t[]> buffer (new uint32_t[(size_t) w + 4]);
    std::fill (buffer.get() + w - 16, buffer.get() + w, grey);
    std::fill (buffer.get() + w, buffer.get() + w + 4, guard);

    // The image wraps the caller's buffer, so the filter writes straight into buffer and the
    // results can be checked there.
    SxImageRgbaBytes image (w, 1, buffer.get());
    const SxRect tail ((float) (w - 8), 0.0f, (float) (w - 1), 0.0f);
    tintByLuminance (image, rust, 1.0f, &tail);

    // The last column must change. That proves the span reached it even though its float edge
    // rounds up to w.
    EXPECT_NE (buffer[(size_t) w - 1], grey);
    EXPECT_TRUE (std::all_of (buffer.get() + w, buffer.get() + w + 4, [guard] (uint32_t v) { return v == guard; }));
}

// The multiply table is indexed row x 256 + i. Row 255 returns i and row 0 returns 0. The inverse
// table does the reverse, returning i at row 0 and 0 at row 255. The double loop checks that the
// inverse of a full 255 plus the multiply of any i never passes 255 in any row, so mixing the two
// cannot overflow a byte.
TEST (Tint, TablesAndRamps)
{
    const int32_t* multiply = getBlendMultiplyTable();
    const int32_t* inverse = getBlendInverseTable();

    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (multiply[255 * 256 + i], i);
        EXPECT_EQ (multiply[i], 0);
        EXPECT_EQ (inverse[i], i);
        EXPECT_EQ (inverse[255 * 256 + i], 0);
    }

    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i)
            ASSERT_LE (inverse[j * 256 + 255] + multiply[j * 256 + i], 255) << j << " " << i;

    // The low ramp covers sums 0 to 382 and the high ramp 383 to 765. Both are zero at the outer
    // end and truncate to 254 at the middle boundary, matching the one-step shortfall seen at sum
    // 382.
    EXPECT_EQ (getTintRampLow()[0], 0.0f);
    EXPECT_EQ ((int) getTintRampLow()[382], 254);
    EXPECT_EQ ((int) getTintRampHigh()[383], 254);
    EXPECT_EQ (getTintRampHigh()[765], 0.0f);
}

// The table form returns an opaque pixel whatever the input alpha, here 40. In the last case the
// colour's alpha 0 gives weight 0, so the channels are left as they were but alpha still becomes
// 255.
TEST (Tint, TableFormsOfOnePixel)
{
    struct Case { SxPixel pixel; uint32_t colour; SxPixel expected; };
    const Case cases[] = {
        { { 40, 128, 127, 127 }, rust, { 255, 199, 99, 49 } },
        { { 40, 0, 0, 0 }, rust, { 255, 0, 0, 0 } },
        { { 40, 255, 255, 255 }, rust, { 255, 255, 255, 255 } },
        { { 40, 10, 20, 30 }, sxPackColour (0, 200, 100, 50), { 255, 10, 20, 30 } },   // weight 0, still opaque
    };

    for (auto& c : cases)
    {
        SxPixel p = c.pixel;
        pixelTintByLuminance (p, c.colour);
        EXPECT_EQ (p.toWord(), c.expected.toWord());
    }

    // The scaled form keeps alpha, and a transparent colour changes nothing.
    SxPixel p { 40, 128, 127, 127 };
    pixelTintByLuminanceScaled (p, rust, 1.0f);
    EXPECT_EQ (p.toWord(), SxPixel ({ 40, 199, 99, 49 }).toWord());

    SxPixel q { 40, 128, 127, 127 };
    pixelTintByLuminanceScaled (q, sxPackColour (0, 200, 100, 50), 1.0f);
    EXPECT_EQ (q.toWord(), SxPixel ({ 40, 128, 127, 127 }).toWord());

    SxPixel d { 77, 10, 20, 30 };
    // Blending by source alpha copies an opaque source's channels but keeps the destination alpha
    // 77. The scaled form changes nothing when the scale is 0, or when the source is transparent
    // even at full scale 255.
    pixelBlendBySourceAlpha (d, { 255, 200, 100, 50 });
    EXPECT_EQ (d.toWord(), SxPixel ({ 77, 200, 100, 50 }).toWord());
    pixelBlendBySourceAlphaScaled (d, { 255, 0, 0, 0 }, 0);
    EXPECT_EQ (d.toWord(), SxPixel ({ 77, 200, 100, 50 }).toWord());
    pixelBlendBySourceAlphaScaled (d, { 0, 0, 0, 0 }, 255);
    EXPECT_EQ (d.toWord(), SxPixel ({ 77, 200, 100, 50 }).toWord());
}

// Eight threads call the table form at once, so the first calls race to build the tables. Every
// thread must still get the same answer a single call gives.
TEST (Tint, TablesBuildOnceUnderConcurrentFirstUse)
{
    std::vector<std::thread> threads;
    std::vector<uint32_t> results (8);

    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back ([&results, i]
        {
            SxPixel p { 40, 128, 127, 127 };
            pixelTintByLuminance (p, rust);
            results[i] = p.toWord();
        });

    for (auto& t : threads)
        t.join();

    for (auto r : results)
        EXPECT_EQ (r, SxPixel ({ 255, 199, 99, 49 }).toWord());
}

// The float single-pixel form agrees with the image filter: sum 383 at amount 1 lands exactly on
// the colour. Amount 0 leaves all four bytes, alpha 123 included.
TEST (Tint, SinglePixelFloatForm)
{
    SxPixel p { 255, 128, 128, 127 };
    tintPixelByLuminance (p, rust, 1.0f);
    EXPECT_EQ (p.toWord(), SxPixel ({ 255, 200, 100, 50 }).toWord());

    SxPixel unchanged { 123, 50, 60, 70 };
    tintPixelByLuminance (unchanged, rust, 0.0f);
    EXPECT_EQ (unchanged.toWord(), SxPixel ({ 123, 50, 60, 70 }).toWord());
}

// The darkness cast moves the black pixel fully onto the colour and leaves the white one alone,
// keeping each pixel's alpha. The duotone maps black, with mean 0, to the first colour and white,
// with mean 255, to the second. Again the source alphas 90 and 60 replace the colours' 255.
TEST (Tint, DarknessCastAndDuotone)
{
    SxImageRgbaBytes image (2, 1);
    image.setPixel (sxPackColour (90, 0, 0, 0), 0, 0);
    image.setPixel (sxPackColour (60, 255, 255, 255), 1, 0);

    SxImageRgbaBytes cast (image);
    tintTowardColourByDarkness (cast, rust, 1.0f);
    EXPECT_EQ (cast.getPixel (0, 0).toWord(), sxPackColour (90, 200, 100, 50));   // dark takes the colour
    EXPECT_EQ (cast.getPixel (1, 0).toWord(), sxPackColour (60, 255, 255, 255));  // light stays white

    SxImageRgbaBytes duo (image);
    duotoneByMean (duo, sxPackColour (255, 20, 40, 60), sxPackColour (255, 220, 200, 180));
    EXPECT_EQ (duo.getPixel (0, 0).toWord(), sxPackColour (90, 20, 40, 60));
    EXPECT_EQ (duo.getPixel (1, 0).toWord(), sxPackColour (60, 220, 200, 180));
}
