/*
 * Checks the unsharp mask family on colour and alpha images. The fast form sharpens against a box
 * blur. The Gaussian form uses either a convolution kernel or three box passes, depending on
 * radius. The fractional form blends blurs of the integer radii around its radius. Several tests
 * rebuild the expected image from the exposed line helpers boxBlurLine, convolveLine and
 * makeConvolveMatrix, and other tests pin those helpers down case by case. The rest cover amount
 * zero, uniform images, in-place calls, and arguments such as NaN, infinity and mismatched sizes.
 */
#include <gtest/gtest.h>

#include "BlurTestImages.h"
#include "filters/SxBlur.h"
#include "filters/SxUnsharpMask.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace blurtest;

namespace
{
    // Builds a one-row image in which every byte of a pixel, alpha included, is the given value,
    // so the colour and alpha forms can share one expected list.
    SxImageRgbaBytes greyRow (const std::vector<int>& values)
    {
        SxImageRgbaBytes image ((int) values.size(), 1);

        for (size_t x = 0; x < values.size(); ++x)
        {
            const auto v = (uint8_t) values[x];
            image.getLinePointer (0)[x] = { v, v, v, v };
        }

        return image;
    }
}

// Amount zero must return the source unchanged at small, medium and very large radii, for the
// colour, alpha and fractional forms.
TEST (UnsharpMask, AmountZeroCopies)
{
    auto image = randomImage (41, 33, 31);

    for (double radius : { 0.3, 3.0, 80.0 })
    {
        SxImageRgbaBytes out (41, 33);
        fastUnsharpMask (out, *image, radius, 0.0);
        EXPECT_TRUE (out.equals (*image)) << radius;
    }

    auto alpha = randomAlpha (20, 10, 32);
    SxImageAlphaByte outAlpha (20, 10);
    fastUnsharpMaskAlpha (outAlpha, *alpha, 5.0, 0.0);
    EXPECT_EQ (std::memcmp (outAlpha.data, alpha->data, 200), 0);

    SxImageRgbaBytes fractional (41, 33);
    sharpenFractional (fractional, *image, 0.0f, 2.5f);
    EXPECT_TRUE (fractional.equals (*image));
}

// With no edges the blur equals the source, so no amount changes anything. The radii include 440,
// far larger than the 30 x 20 image.
TEST (UnsharpMask, UniformImagesStayUniform)
{
    SxImageRgbaBytes uniform (30, 20);
    uniform.fill (sxPackColour (200, 31, 140, 250));

    using Sharpen = std::function<void (SxImageRgbaBytes&, const SxImageRgbaBytes&)>;
    const Sharpen sharpeners[] = {
        [] (auto& d, auto& s) { fastUnsharpMask (d, s, 2.0, 0.75); },
        [] (auto& d, auto& s) { fastUnsharpMask (d, s, 440.0, 3.0); },
        [] (auto& d, auto& s) { unsharpMask (d, s, 0.65, 0.65); },
        [] (auto& d, auto& s) { unsharpMask (d, s, 13.0, 2.0); },
        [] (auto& d, auto& s) { sharpenFractional (d, s, 1.5f, 2.3f); },
    };

    for (size_t i = 0; i < std::size (sharpeners); ++i)
    {
        SxImageRgbaBytes out (30, 20);
        sharpeners[i] (out, uniform);
        EXPECT_TRUE (out.equals (uniform)) << i;
    }
}

TEST (UnsharpMask, EdgeOvershoot)
{
    // Radius 1 gives a box of half window 2 (1 x 1.75 + 0.5).
    struct Case { std::vector<int> row; std::vector<int> expected; };
    // In the first row, at x 3 the five-pixel box holds 50, 50, 50, 200, 200 and averages 110, so
    // 50 + 0.5 x (50 - 110) = 20. At x 4 the box averages 140, so 200 + 0.5 x 60 = 230. The second
    // row makes the same push but clamps it at 0 and 255.
    const Case cases[] = {
        { { 50, 50, 50, 50, 200, 200, 200, 200 }, { 50, 50, 35, 20, 230, 215, 200, 200 } },
        { { 0, 0, 0, 0, 255, 255, 255, 255 },     { 0, 0, 0, 0, 255, 255, 255, 255 } },   // limited
    };

    for (auto& c : cases)
    {
        auto image = greyRow (c.row);
        SxImageRgbaBytes out (image.width, 1);
        fastUnsharpMask (out, image, 1.0, 0.5);
        EXPECT_TRUE (out.equals (greyRow (c.expected)));

        // The alpha form must give the same numbers on the same row.
        SxImageAlphaByte alpha (image.width, 1), alphaOut (image.width, 1);
        for (int x = 0; x < image.width; ++x)
            alpha.data[x] = (uint8_t) c.row[(size_t) x];
        fastUnsharpMaskAlpha (alphaOut, alpha, 1.0, 0.5);
        for (int x = 0; x < image.width; ++x)
            EXPECT_EQ (alphaOut.data[x], c.expected[(size_t) x]);
    }
}

// Calling each form with the source as its own destination must give the same bytes as a separate
// destination. So no form may overwrite source values that it still needs to read.
TEST (UnsharpMask, InPlaceEqualsSeparateDestination)
{
    using Sharpen = std::function<void (SxImageRgbaBytes&, const SxImageRgbaBytes&)>;
    const Sharpen sharpeners[] = {
        [] (auto& d, auto& s) { fastUnsharpMask (d, s, 3.0, 0.6); },
        [] (auto& d, auto& s) { unsharpMask (d, s, 0.65, 0.65); },
        [] (auto& d, auto& s) { unsharpMask (d, s, 10.0, 1.0); },
        [] (auto& d, auto& s) { sharpenFractional (d, s, 0.8f, 1.6f); },
    };

    auto image = randomImage (25, 18, 33);

    for (size_t i = 0; i < std::size (sharpeners); ++i)
    {
        SxImageRgbaBytes separate (25, 18), inPlace (*image);
        sharpeners[i] (separate, *image);
        sharpeners[i] (inPlace, inPlace);
        EXPECT_TRUE (inPlace.equals (separate)) << i;
    }
}

// The reference blurs with boxBlur at 1.75 times the radius. For each byte it then takes s + (s -
// b) x 0.45, truncated toward zero and clamped to 0..255. The fast form must match it exactly at
// 8700 and at 69000 pixels.
TEST (UnsharpMask, FastFormSharpensAgainstTheBoxBlur)
{
    // Small images sharpen byte by byte, large ones (here 69000 pixels) through a table.
    for (int size : { 29, 230 })
    {
        auto image = randomImage (300, size, 34);
        SxImageRgbaBytes blur (300, size), out (300, size);
        boxBlur (*image, blur, (float) (6.0 * 1.75));
        fastUnsharpMask (out, *image, 6.0, 0.45);

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < 300; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const int s = byteOf (image->getPixel (x, y), c), b = byteOf (blur.getPixel (x, y), c);
                    const double v = std::trunc ((double) s + (double) (s - b) * 0.45);
                    ASSERT_EQ (byteOf (out.getPixel (x, y), c), (int) std::min (255.0, std::max (0.0, v)));
                }
    }
}

// Radius 0 still gives 5 taps, and -0.65 gives the same 7 as 0.65. Every kernel sums to 1, is
// symmetric, and rises strictly toward its middle.
TEST (UnsharpMask, ConvolveMatrixLengths)
{
    struct Case { double radius; int taps; };
    const Case cases[] = { { 0.0, 5 }, { 0.65, 7 }, { -0.65, 7 }, { 9.9, 45 } };

    for (auto& c : cases)
    {
        std::vector<double> kernel;
        EXPECT_EQ (makeConvolveMatrix (c.radius, kernel), c.taps) << c.radius;
        ASSERT_EQ ((int) kernel.size(), c.taps);

        double sum = 0.0;
        for (double v : kernel) sum += v;
        EXPECT_NEAR (sum, 1.0, 1e-12);

        for (int i = 0; i < c.taps / 2; ++i)
        {
            EXPECT_EQ (kernel[(size_t) i], kernel[(size_t) (c.taps - 1 - i)]);
            EXPECT_LT (kernel[(size_t) i], kernel[(size_t) i + 1]);
        }
    }
}

// Width counts the pixels in the box, and offset shifts an even box: -1 averages each pixel with
// the next, +1 with the one before. At the ends the sum divides by the pixels inside the line, so
// width 3 gives (10 + 20) / 2 = 15 at the start. A box longer than the line gives the line's mean,
// 120 / 3 = 40, everywhere.
TEST (UnsharpMask, BoxLinePasses)
{
    struct Case { int width, offset; std::vector<int> line, expected; };
    const Case cases[] = {
        { 3, 0,  { 10, 20, 30, 40, 50 }, { 15, 20, 30, 40, 45 } },
        { 2, -1, { 10, 20, 30, 40, 50 }, { 15, 25, 35, 45, 50 } },
        { 2, 1,  { 10, 20, 30, 40, 50 }, { 10, 15, 25, 35, 45 } },
        { 9, 0,  { 0, 30, 90 },          { 40, 40, 40 } },          // box longer than the line
        { 1, 0,  { 7, 8, 9 },            { 7, 8, 9 } },
    };

    for (auto& c : cases)
    {
        std::vector<uint8_t> in (c.line.begin(), c.line.end()), out (in.size(), 0);
        boxBlurLine (c.width, c.offset, in.data(), out.data(), (int) in.size(), 1);
        EXPECT_EQ (std::vector<int> (out.begin(), out.end()), c.expected) << c.width << " " << c.offset;
    }
}

TEST (UnsharpMask, ConvolveLineRenormalisesAtTheEnds)
{
    const double kernel[] = { 0.25, 0.5, 0.25 };
    const uint8_t in[] = { 100, 0, 0, 200 };
    uint8_t out[4] = {};
    // The last argument is the step between samples: 1 for these plain byte lines, 4 where a line
    // holds packed pixels.
    convolveLine (kernel, 3, in, out, 4, 1);
    // Ends: (100 x 0.5) / 0.75 = 66.7 -> 67 and 200 x 0.5 / 0.75 = 133.3 -> 133; middle 25 and 50.
    EXPECT_EQ (std::vector<int> (out, out + 4), (std::vector<int> { 67, 25, 50, 133 }));

    // A kernel longer than the line: every position divides by the taps that reach the line.
    const uint8_t shortLine[] = { 90, 90 };
    uint8_t shortOut[2] = {};
    std::vector<double> wide;
    // Radius 2 gives a kernel longer than the two-pixel line, so both positions renormalise and a
    // flat 90 stays 90.
    makeConvolveMatrix (2.0, wide);
    convolveLine (wide.data(), (int) wide.size(), shortLine, shortOut, 2, 1);
    EXPECT_EQ (shortOut[0], 90);
    EXPECT_EQ (shortOut[1], 90);
}

// Radius 10 must equal three centred boxes of width 19. Radius 13 must equal boxes of 24, 24 and
// 25, with the two even ones shifted by -1 and +1. Radius 9.9 must still use the 45-tap kernel.
TEST (UnsharpMask, GaussianFormPicksKernelOrBoxPasses)
{
    auto image = randomImage (48, 40, 35);

    // Rows of the source, then columns of the destination, then the sharpening.
    auto reference = [&] (const std::function<void (std::vector<uint8_t>&, std::vector<uint8_t>&, int)>& blurLine,
                          double amount)
    {
        SxImageRgbaBytes out (48, 40);
        std::vector<uint8_t> a (48 * 4), b (48 * 4);

        for (int y = 0; y < 40; ++y)
        {
            std::memcpy (a.data(), image->getLinePointer (y), 48 * 4);
            blurLine (a, b, 48);
            std::memcpy (out.getLinePointer (y), b.data(), 48 * 4);
        }

        for (int x = 0; x < 48; ++x)
        {
            // Gathers column x into one contiguous line so the same helper can blur it, then
            // scatters the result back.
            for (int y = 0; y < 40; ++y) std::memcpy (&a[(size_t) y * 4], out.getLinePointer (y) + x, 4);
            blurLine (a, b, 40);
            for (int y = 0; y < 40; ++y) std::memcpy (out.getLinePointer (y) + x, &b[(size_t) y * 4], 4);
        }

        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x)
            {
                auto* d = reinterpret_cast<uint8_t*> (out.getLinePointer (y) + x);
                auto* s = reinterpret_cast<const uint8_t*> (image->getLinePointer (y) + x);
                for (int c = 0; c < 4; ++c)
                    d[c] = (uint8_t) std::min (255.0, std::max (0.0, std::trunc (s[c] + amount * (s[c] - d[c]))));
            }

        return out;
    };

    // The three passes alternate a to b, b to a, a to b, so the result always ends in b, which is
    // where the reference copies from.
    auto threeBoxes = [] (int w1, int o1, int w2, int o2, int w3, int o3)
    {
        return [=] (std::vector<uint8_t>& a, std::vector<uint8_t>& b, int n)
        {
            boxBlurLine (w1, o1, a.data(), b.data(), n, 4);
            boxBlurLine (w2, o2, b.data(), a.data(), n, 4);
            boxBlurLine (w3, o3, a.data(), b.data(), n, 4);
        };
    };

    std::vector<double> kernel45;
    ASSERT_EQ (makeConvolveMatrix (9.9, kernel45), 45);

    struct Case { double radius; std::function<void (std::vector<uint8_t>&, std::vector<uint8_t>&, int)> blur; };
    const Case cases[] = {
        { 10.0, threeBoxes (19, 0, 19, 0, 19, 0) },
        { 13.0, threeBoxes (24, -1, 24, 1, 25, 0) },
        { 9.9, [&] (auto& a, auto& b, int n) { convolveLine (kernel45.data(), 45, a.data(), b.data(), n, 4); } },
    };

    for (auto& c : cases)
    {
        SxImageRgbaBytes out (48, 40);
        unsharpMask (out, *image, c.radius, 0.8);
        EXPECT_TRUE (out.equals (reference (c.blur, 0.8))) << c.radius;
    }
}

// The fractional form keeps every source alpha byte instead of sharpening it. On alpha images,
// amount 0 copies the source.
TEST (UnsharpMask, FractionalSharpenKeepsSourceAlpha)
{
    auto image = randomImage (16, 12, 36);
    SxImageRgbaBytes out (16, 12);
    sharpenFractional (out, *image, 2.0f, 1.5f);

    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ (out.getPixel (x, y).a, image->getPixel (x, y).a);

    auto alpha = randomAlpha (16, 12, 37);
    SxImageAlphaByte sharpened (16, 12), copy (16, 12);
    sharpenAlpha (copy, *alpha, 0.0f, 1.5f);
    EXPECT_EQ (std::memcmp (copy.data, alpha->data, 16 * 12), 0);

    // Integer radius: the blend is all the ceiling blur; s + (s - b) x amount.
    SxImageAlphaByte blur (16, 12);
    boxBlurAlpha (*alpha, blur, 2.0f);
    sharpenAlpha (sharpened, *alpha, 0.5f, 2.0f);

    for (int i = 0; i < 16 * 12; ++i)
    {
        // Each byte is clamped to 0..255 and then truncated by the cast, as the alpha form stores
        // it.
        const float v = (float) (alpha->data[i] - blur.data[i]) * 0.5f + (float) alpha->data[i];
        ASSERT_EQ (sharpened.data[i], (uint8_t) std::min (255.0f, std::max (0.0f, v)));
    }
}

// NaN, negative, huge and infinite radii and amounts, with destinations narrower than, equal to
// and wider than the source, must all return without crashing. No output is checked.
TEST (UnsharpMask, HostileArgumentsNeverCrash)
{
    auto image = randomImage (11, 8, 38);
    const double values[] = { std::nan (""), -4.0, 1.0e300, std::numeric_limits<double>::infinity() };

    for (double v : values)
        for (int w : { 6, 11, 14 })
        {
            SxImageRgbaBytes out (w, 8);
            fastUnsharpMask (out, *image, v, v);
            unsharpMask (out, *image, v, 0.5);
            sharpenFractional (out, *image, (float) v, (float) v);

            SxImageAlphaByte alpha (w, 8), alphaOut (11, 8);
            fastUnsharpMaskAlpha (alphaOut, alpha, v, v);
            sharpenAlpha (alphaOut, alpha, (float) v, (float) v);
        }

    std::vector<double> kernel;
    // A radius too large to size a kernel comes back as a single tap.
    EXPECT_EQ (makeConvolveMatrix (1.0e30, kernel), 1);

    const uint8_t line[] = { 1, 2, 3 };
    uint8_t out[3] = {};
    // A box width of 2^30 with offset 1 must still work, giving the line's mean, 2, in the middle.
    boxBlurLine (1 << 30, 1, line, out, 3, 1);
    EXPECT_EQ (out[1], 2);
}
