/*
 * Checks three filters against fixed expectations: the histogram median against the constant-time
 * median on colour, a difference-of-Gaussians edge mask, and bump-map set-up with row conversion.
 * Each test builds small images with the shared pattern helpers, runs a filter and compares whole
 * images or chosen bytes. When the destination size does not match the source, the filter must
 * leave the destination as it was.
 */
#include <gtest/gtest.h>

#include "filters/SxEdgeMasks.h"
#include "filters/SxMedianFilter.h"
#include "EffectsTestImages.h"

using namespace effectstest;

TEST (EdgeMasks, HistogramMedianMatchesTheConstantTimeMedianOnColour)
{
    SxImageRgbaBytes image (31, 22), histogram (31, 22), constant (31, 22);
    paintPattern (image, 4);
    // The float radius 2.4 must select the same window as the integer radius 2 passed to
    // medianFilterRgba on the next line, so the two outputs can be compared byte for byte.
    medianFilterHistogram (image, histogram, 2.4f);   // a = 2
    medianFilterRgba (image, constant, 2);

    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 31; ++x)
        {
            // Only the colour channels are compared between the two medians. The first assertion
            // also prints the coordinates, so the first mismatch can be located.
            const auto h = histogram.getPixel (x, y), c = constant.getPixel (x, y), s = image.getPixel (x, y);
            ASSERT_EQ (h.r, c.r) << x << "," << y;
            ASSERT_EQ (h.g, c.g);
            ASSERT_EQ (h.b, c.b);
            ASSERT_EQ (h.a, s.a);   // alpha from the source
        }

    // Using the same image as source and destination must give the same bytes as writing to a
    // separate image.
    SxImageRgbaBytes inPlace (image);
    medianFilterHistogram (inPlace, inPlace, 2.4f);
    EXPECT_TRUE (inPlace.equals (histogram));

    // Radius 0, or an image narrower than three radii, copies.
    SxImageRgbaBytes narrow (2, 10), out (2, 10);
    paintPattern (narrow);
    medianFilterHistogram (narrow, out, 1.0f);
    EXPECT_TRUE (out.equals (narrow));
    medianFilterHistogram (image, histogram, 0.0f);
    EXPECT_TRUE (histogram.equals (image));

    // The median of a single colour is that colour, so the output must equal the input exactly,
    // alpha included.
    SxImageRgbaBytes uniform (12, 12), uniformOut (12, 12);
    uniform.fill (argb (200, 10, 20, 30));
    medianFilterHistogram (uniform, uniformOut, 1.0f);
    EXPECT_TRUE (uniformOut.equals (uniform));
}

TEST (EdgeMasks, DifferenceOfGaussians)
{
    SxImageAlphaByte uniform (20, 20), out (20, 20), zero (20, 20);
    std::fill (uniform.data, uniform.data + 400, (uint8_t) 140);
    // When every byte is 140, both blurs give 140 and their difference is 0 at every pixel.
    differenceOfGaussiansAlpha (uniform, out, 3.0f);
    EXPECT_TRUE (sameBytes (out, zero));

    SxImageAlphaByte square (30, 30), edges (30, 30);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            square.getLinePointer (y)[x] = 255;

    // A 10×10 square of 255 on zeros must produce an edge response of at least 254 somewhere. The
    // corner (0,0) lies ten pixels from the square and must stay 0.
    differenceOfGaussiansAlpha (square, edges, 1.0f);
    int largest = 0;
    for (int i = 0; i < 900; ++i)
        largest = std::max (largest, (int) edges.data[i]);

    EXPECT_GE (largest, 254);
    EXPECT_EQ (edges.getValue (0, 0), 0);

    // A destination one column narrower than the source must stay byte-equal to a freshly
    // constructed image of the same size.
    SxImageAlphaByte wrong (29, 30), wrongBefore (29, 30);
    differenceOfGaussiansAlpha (square, wrong, 1.0f);
    EXPECT_TRUE (sameBytes (wrong, wrongBefore));
}

TEST (EdgeMasks, BumpMapSetUp)
{
    BumpMapParameters p;
    // These arguments must give a zero lx and ly, background 255, compensation 1 and an identity
    // lut. Changing the third argument from 0 to 3 below shrinks the nz term from 1530 to 510
    // (1530 = 3 × 510).
    bumpMapInit (p, 135.0f, 90.0f, 0.0f);
    EXPECT_EQ (p.lx, 0);
    EXPECT_EQ (p.ly, 0);
    EXPECT_EQ (p.background, 255);
    EXPECT_EQ (p.nz2, 1530 * 1530);
    EXPECT_EQ (p.nzlz, 255 * 1530);
    EXPECT_DOUBLE_EQ (p.compensation, 1.0);
    EXPECT_EQ (p.lut[77], 77);

    bumpMapInit (p, 0.0f, 0.0f, 3.0f);
    EXPECT_EQ (p.lx, 255);
    EXPECT_EQ (p.nz2, 510 * 510);
    EXPECT_EQ (p.background, 0);

    // A reversed table (255 - i) makes each output byte identify the exact input byte that was
    // looked up.
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = (uint8_t) (255 - i);

    // Two 3-byte pixels, white then black, become lut[255] and lut[0] in rgb[0] and rgb[1]. The
    // converted row is therefore packed one byte per pixel from the start of the buffer.
    uint8_t rgb[] = { 255, 255, 255, 0, 0, 0 };
    bumpMapConvertRow (rgb, 2, 3, false, lut);
    EXPECT_EQ (rgb[0], lut[255]);
    EXPECT_EQ (rgb[1], lut[0]);

    // With the alpha flag set, white at alpha 128 looks up lut[128], so the value is weighted by
    // alpha (255 × 128 / 255 = 128).
    uint8_t rgba[] = { 255, 255, 255, 128 };
    bumpMapConvertRow (rgba, 1, 4, true, lut);
    EXPECT_EQ (rgba[0], lut[128]);

    // Two-byte grey-plus-alpha pixels: (200, 255) looks up lut[200], and (100, 0) looks up lut[0]
    // because its alpha is zero.
    uint8_t grey[] = { 200, 255, 100, 0 };
    bumpMapConvertRow (grey, 2, 2, true, lut);
    EXPECT_EQ (grey[0], lut[200]);
    EXPECT_EQ (grey[1], lut[0]);
}
