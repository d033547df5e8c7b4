/*
 * Tests the oil-paint filter against a brute-force version. The brute-force version sorts the
 * neighbours inside a brush shape into 256 luminance bins, sums their colours per bin and passes
 * the bins to weightedAverageColour. oilify uses a round brush, and oilifyWithMask a brush
 * thresholded from a mask. The threaded variant uses a global thread count that the test restores
 * to 0. The file also checks invalid sizes and the scatter and spread filters, which must be
 * repeatable per seed.
 */
#include <gtest/gtest.h>

#include "filters/SxOilPaint.h"
#include "filters/SxRowBands.h"
#include "EffectsTestImages.h"

using namespace effectstest;

namespace
{
    /** The plain reading of the oil filter: a full 256-bin histogram per pixel and the
        weighted average over every intensity. */
    SxImageRgbaBytes referenceOil (const SxImageRgbaBytes& in, const std::function<bool (int, int)>& inShape, int reach)
    {
        // The output starts as a copy of the input, so the first byte of each pixel, which
        // weightedAverageColour never writes, keeps the source alpha.
        SxImageRgbaBytes out (in, SxImageRgbaBytes::RawCopy {});

        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
            {
                int counts[256] {}, r[256] {}, g[256] {}, b[256] {};

                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx)
                    {
                        const int nx = x + dx, ny = y + dy;

                        // Neighbours outside the image or outside the brush shape are skipped, so
                        // the bins near the edges simply hold fewer samples.
                        if (nx < 0 || ny < 0 || nx >= in.width || ny >= in.height || ! inShape (dx, dy))
                            continue;

                        const auto p = in.getPixel (nx, ny);
                        // The luminance uses Rec. 709 weights truncated to a bin between 0 and
                        // 255.
                        const int i = (int) (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b);
                        ++counts[i];
                        r[i] += p.r;
                        g[i] += p.g;
                        b[i] += p.b;
                    }

                const int* const sums[3] = { r, g, b };
                // The function writes the channels after the pointed-to first byte: 4 means three
                // colour bytes after it.
                weightedAverageColour (counts, sums, 8.0f, &out.getLinePointer (y)[x].a, 4);
            }

        return out;
    }
}

TEST (OilPaint, WeightedAverageCases)
{
    int counts[256] {}, r[256] {}, g[256] {}, b[256] {};
    const int* const sums[3] = { r, g, b };
    uint8_t pixel[4] { 77, 1, 2, 3 };

    // With every count zero, the colour bytes become 0 and the first byte stays 77.
    weightedAverageColour (counts, sums, 8.0f, pixel, 4);
    EXPECT_EQ (pixel[0], 77);
    EXPECT_EQ (pixel[1], 0);
    EXPECT_EQ (pixel[3], 0);

    // The dominant intensity wins by far at exponent 8; a fractional exponent agrees.
    counts[10] = 1;  r[10] = 200; g[10] = 0;   b[10] = 0;
    counts[90] = 4;  r[90] = 40;  g[90] = 400; b[90] = 800;
    weightedAverageColour (counts, sums, 8.0f, pixel, 4);
    EXPECT_EQ (pixel[1], 10);
    EXPECT_EQ (pixel[2], 99);
    EXPECT_EQ (pixel[3], 199);

    uint8_t fractional[4] {};
    weightedAverageColour (counts, sums, 8.5f, fractional, 4);
    EXPECT_EQ (fractional[2], 99);

    uint8_t grey[2] { 5, 5 };
    // With 2 channels only the first sum array is used. At exponent 1, (200 × 0.25 + 10) / 1.25 =
    // 48.
    weightedAverageColour (counts, sums, 1.0f, grey, 2);
    EXPECT_EQ (grey[0], 5);
    EXPECT_EQ (grey[1], (int) ((200.0f * 0.25f + 10.0f) / (0.000001f + 1.25f)));
}

TEST (OilPaint, SizeOneLowersEveryNonZeroByteByOne)
{
    SxImageRgbaBytes image (3, 2);
    image.fill (argb (100, 255, 255, 255));
    image.setPixel (argb (255, 255, 1, 0), 0, 0);
    // Size 1 must lower each non-zero colour byte by one and keep alpha: (255, 1, 0) becomes (254,
    // 0, 0).
    oilify (image, 1.0f);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), argb (255, 254, 0, 0));
    EXPECT_EQ (image.getPixel (2, 1).toWord(), argb (100, 254, 254, 254));
}

TEST (OilPaint, MatchesThePlainHistogramReading)
{
    SxImageRgbaBytes image (23, 19);
    paintPattern (image);

    for (float size : { 3.0f, 8.0f, 9.9f })
    {
        SxImageRgbaBytes fast (image);
        oilify (fast, size);
        // The sizes 3, 8 and 9.9 give reaches of 1, 4 and 4 with a disc-shaped brush.
        const int r = (int) size / 2;
        EXPECT_TRUE (fast.equals (referenceOil (image, [r] (int dx, int dy) { return dx * dx + dy * dy <= r * r; }, r))) << size;
    }

    // A ring brush (holes in the shape) aligned with the unclipped window.
    SxImageAlphaByte brush (9, 9);
    brush.drawThickLine ({ 0, 0 }, { 8, 8 }, 255, 2.0f);
    brush.fillRect (SxRect (0, 4, 8, 4), 255);
    SxImageRgbaBytes masked (image);
    oilifyWithMask (masked, brush, 8.0f);

    SxImageAlphaByte resampled (9, 9);
    // The 9×9 brush is resampled onto itself. A brush byte of at least 128 at offset (dx + 4, dy +
    // 4) counts as inside the shape.
    resampled.copyResampled (brush, SxRect (0, 0, 8, 8), SxRect (0, 0, 8, 8), 1);
    EXPECT_TRUE (masked.equals (referenceOil (image, [&] (int dx, int dy) { return resampled.getValue (dx + 4, dy + 4) >= 128; }, 4)));
}

TEST (OilPaint, ThreadedEqualsSingleAtAnyThreadCount)
{
    SxImageRgbaBytes image (31, 40);
    paintPattern (image, 2);
    SxImageAlphaByte brush (5, 7);
    paintMask (brush);

    for (float size : { 6.0f, 30.0f })
    {
        SxImageRgbaBytes single (image);
        oilifyWithMask (single, brush, size);

        for (int threads : { 1, 2, 8 })
        {
            // The thread count is global, and the test resets it to 0 at the end so that later
            // tests are not affected.
            setFilterThreadCount (threads);
            SxImageRgbaBytes threaded (image);
            oilifyWithMaskThreaded (threaded, brush, size);
            EXPECT_TRUE (threaded.equals (single)) << size << " " << threads;
        }
    }

    setFilterThreadCount (0);
}

TEST (OilPaint, BadSizesAndEmptyBrushChangeNothing)
{
    SxImageRgbaBytes image (12, 9);
    paintPattern (image);
    const SxImageRgbaBytes before (image);
    SxImageAlphaByte brush (4, 4), empty;
    brush.fillRect (SxRect (0, 0, 3, 3), 255);

    // Negative and NaN sizes, an empty brush, a huge masked size and a negative threaded size must
    // all leave the image unchanged.
    oilify (image, -3.0f);
    oilify (image, std::nanf (""));
    oilifyWithMask (image, empty, 4.0f);
    oilifyWithMask (image, brush, 1.0e9f);
    oilifyWithMaskThreaded (image, brush, -5.0f);
    EXPECT_TRUE (image.equals (before));

    oilify (image, 1.0e9f);    // reaches past the image: every pixel sees all others
}

TEST (Scatter, DistanceZeroKeepsAndSeedsRepeat)
{
    SxImageRgbaBytes image (25, 18);
    paintPattern (image);
    const SxImageRgbaBytes before (image);

    // A distance of 0 must keep every pixel, and two runs with seed 5 must agree with each other
    // while changing the image.
    scatterColour (image, 0.0f, 5);
    EXPECT_TRUE (image.equals (before));

    SxImageRgbaBytes a (before), b (before);
    scatterColour (a, 4.0f, 5);
    scatterColour (b, 4.0f, 5);
    EXPECT_TRUE (a.equals (b));
    EXPECT_FALSE (a.equals (before));

    SxImageAlphaByte mask (25, 18);
    paintMask (mask);
    const SxImageAlphaByte maskBefore (mask);
    spreadAlpha (mask, 0.0f, 1);
    EXPECT_TRUE (sameBytes (mask, maskBefore));
    spreadAlpha (mask, 6.0f, 1);
    EXPECT_FALSE (sameBytes (mask, maskBefore));

    SxImageAlphaByte far (maskBefore);
    spreadAlpha (far, 1.0e30f, 1);       // every move lands outside
    EXPECT_TRUE (sameBytes (far, maskBefore));
}
