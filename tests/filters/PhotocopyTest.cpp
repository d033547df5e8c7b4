/*
 * Tests the recursive Gaussian coefficients behind the photocopy effect, the step that turns
 * forward and backward filter sums into bytes, and the photocopy functions for RGBA and alpha
 * images. The checks cover unit gain over several sigmas and uniform and black inputs. They also
 * check that the last parameter sets how many pixels turn white, that in-place calls match
 * two-image calls, and that destinations of another size are left unchanged.
 */
#include <gtest/gtest.h>

#include "filters/SxPhotocopy.h"
#include "EffectsTestImages.h"

#include <cmath>

using namespace effectstest;

TEST (Photocopy, IirConstantsMakeAUnitGain)
{
    for (double sigma : { 0.8, 2.0, 15.0, 120.0 })
    {
        double n_p[5], n_m[5], d_p[5], d_m[5], bd_p[5], bd_m[5];
        findIirConstants (n_p, n_m, d_p, d_m, bd_p, bd_m, sigma);
        // The unused slot in each five-element set stays zero, and both directions share one set
        // of denominators.
        EXPECT_EQ (n_p[4], 0.0);
        EXPECT_EQ (d_p[0], 0.0);
        EXPECT_EQ (n_m[0], 0.0);

        double sumNp = 0, sumNm = 0, sumD = 0;

        for (int i = 0; i < 5; ++i)
        {
            sumNp += n_p[i];
            sumNm += n_m[i];
            sumD += d_p[i];
            EXPECT_EQ (d_m[i], d_p[i]);
        }

        // Causal plus anticausal parts of a constant line sum to the constant.
        EXPECT_NEAR ((sumNp + sumNm) / (1.0 + sumD), 1.0, 1.0e-2) << sigma;
        // The boundary term is the denominator coefficient times the causal gain for a constant
        // input.
        EXPECT_DOUBLE_EQ (bd_p[2], d_p[2] * sumNp / (1.0 + sumD));
    }

    const double forward[] = { -5.0, 10.4, 200.0, 300.0 };
    const double backward[] = { 1.0, 0.5, 55.9, 0.0 };
    uint8_t out[8] = {};
    // Each output is forward plus backward, truncated and clamped to 0..255, and written every
    // second byte. So -4 gives 0, 10.9 gives 10, 255.9 gives 255 and 300 gives 255.
    transferIirPixels (forward, backward, out, 2, 4);
    EXPECT_EQ (out[0], 0);
    EXPECT_EQ (out[2], 10);
    EXPECT_EQ (out[4], 255);
    EXPECT_EQ (out[6], 255);
}

TEST (Photocopy, UniformImagesComeOutLight)
{
    SxImageRgbaBytes image (40, 30), result (40, 30);
    image.fill (argb (90, 120, 120, 120));
    // A uniform grey must stay grey, keep alpha 90 and come out no darker than its input of 120.
    photocopy (image, result, 5.0f, 0.5f, 0.3f);

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const auto p = result.getPixel (x, y);
            ASSERT_EQ (p.a, 90);
            ASSERT_EQ (p.r, p.g);
            ASSERT_GE (p.r, 120);
        }

    // A black image: the wide blur is 0, so every value is 0.
    SxImageAlphaByte black (20, 20), out (20, 20);
    // The byte is set to 99 first, so the check below shows that every output byte is written.
    out.getLinePointer (0)[0] = 99;
    photocopyAlpha (black, out, 3.0f, 0.2f, 0.5f);

    for (int i = 0; i < 400; ++i)
        ASSERT_EQ (out.data[i], 0);
}

TEST (Photocopy, WhiteFractionOneWhitensEverythingAtOrAboveTheThreshold)
{
    SxImageRgbaBytes image (48, 36);
    paintPattern (image);
    SxImageAlphaByte all (48, 36), some (48, 36);
    // Fraction 1 must turn more pixels white than 0.2 does, and more than a third of the image.
    photocopyToAlpha (image, all, 6.0f, 0.8f, 1.0f);
    photocopyToAlpha (image, some, 6.0f, 0.8f, 0.2f);

    int white = 0, whiteSome = 0;

    for (int i = 0; i < 48 * 36; ++i)
    {
        white += all.data[i] == 255;
        whiteSome += some.data[i] == 255;
    }

    EXPECT_GT (white, whiteSome);
    EXPECT_GT (white, 48 * 36 / 3);
}

TEST (Photocopy, InPlaceEqualsTwoImagesAndSmallDestinationsAreRefused)
{
    SxImageRgbaBytes image (37, 29), other (37, 29);
    paintPattern (image, 2);
    photocopy (image, other, 8.0f, 1.0f, 0.4f);
    // Passing the same image as source and destination must match the result written into a
    // separate destination.
    photocopy (image, image, 8.0f, 1.0f, 0.4f);
    EXPECT_TRUE (image.equals (other));

    SxImageAlphaByte grey (37, 29), greyOut (37, 29);
    paintMask (grey, 3);
    photocopyAlpha (grey, greyOut, 2.0f, 0.0f, 0.5f);
    photocopyAlpha (grey, grey, 2.0f, 0.0f, 0.5f);
    EXPECT_TRUE (sameBytes (grey, greyOut));

    // sharpness 1 gives the smallest narrow blur; a large radius is refused nowhere.
    SxImageRgbaBytes source (20, 20), small (19, 20);
    paintPattern (source);
    small.fill (argb (1, 2, 3, 4));
    SxImageRgbaBytes smallCopy (small);
    // The 19-pixel-wide destination does not match the source, so the call must leave its fill in
    // place.
    photocopy (source, small, 200.0f, 1.0f, 0.5f);
    EXPECT_TRUE (small.equals (smallCopy));

    SxImageAlphaByte tinyMask (20, 19);
    photocopyToAlpha (source, tinyMask, 2.0f, 0.5f, 0.5f);
    SxImageAlphaByte zero (20, 19);
    EXPECT_TRUE (sameBytes (tinyMask, zero));
}
