/*
 * Checks compositing and blend helpers on small painted or filled images: soft light against mid
 * grey, blending four levels by mask, glow by brightness, clipped drawing, alpha fade, hue shift
 * and soft-glow combining. Several tests build their expected pixel with
 * pixelBlendOverWithCoverage, the same primitive the blends use, so they check which layers and
 * what coverage are chosen rather than the blend arithmetic. Calls with mismatched sizes are
 * checked by confirming that their destination is unchanged.
 */
#include <gtest/gtest.h>

#include "filters/SxCompositing.h"
#include "filters/SxPixelBlends.h"
#include "filters/SxToneCurves.h"
#include "EffectsTestImages.h"

using namespace effectstest;

TEST (Compositing, SoftLightThriceWithMidGreyOnlyRounds)
{
    SxImageRgbaBytes base (32, 24), layer (32, 24), out (32, 24);
    paintPattern (base);
    // The layer is mid grey with alpha 200, and every output pixel must carry that alpha, not the
    // base's.
    layer.fill (argb (200, 128, 128, 128));
    softLightThrice (out, base, layer);

    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const auto b = base.getPixel (x, y), o = out.getPixel (x, y);
            ASSERT_LE (std::abs ((int) b.r - (int) o.r), 2);
            ASSERT_LE (std::abs ((int) b.g - (int) o.g), 2);
            ASSERT_LE (std::abs ((int) b.b - (int) o.b), 2);
            ASSERT_EQ (o.a, 200);
        }

    // The colour form with an empty mask keeps the base alpha and only rounds too.
    SxImageAlphaByte mask (32, 24);
    SxImageRgbaBytes viaMask (32, 24);
    // The colour form writes viaMask from base, mask and colour; here the output must keep the
    // base's own alpha.
    softLightColourThroughMask (viaMask, base, mask, argb (255, 255, 0, 0));

    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const auto b = base.getPixel (x, y), o = viaMask.getPixel (x, y);
            ASSERT_LE (std::abs ((int) b.r - (int) o.r), 2);
            ASSERT_EQ (o.a, b.a);
        }

    // A full mask of red lifts red and lowers green on a mid-grey base.
    SxImageRgbaBytes grey (4, 4), tinted (4, 4);
    grey.fill (argb (255, 128, 128, 128));
    SxImageAlphaByte full (4, 4);
    std::fill (full.data, full.data + 16, (uint8_t) 255);
    softLightColourThroughMask (tinted, grey, full, argb (255, 255, 0, 0));
    // The bounds of 140 and 116 lie 12 steps either side of the grey's 128.
    EXPECT_GT (tinted.getPixel (1, 1).r, 140);
    EXPECT_LT (tinted.getPixel (1, 1).g, 116);
}

TEST (Compositing, FourLevelsByMask)
{
    SxImageRgbaBytes image (3, 1), full (3, 1), half (3, 1), quarter (3, 1);
    image.fill (argb (255, 10, 10, 10));
    full.fill (argb (255, 250, 0, 0));
    half.fill (argb (255, 0, 250, 0));
    quarter.fill (argb (255, 0, 0, 250));
    SxImageAlphaByte mask (3, 1);
    // Mask values 0, 64 and 255 select the base unchanged, just above the quarter level, and the
    // full level.
    mask.data[0] = 0;
    mask.data[1] = 64;
    mask.data[2] = 255;

    blendFourLevelsByMask (image, full, half, quarter, mask);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), argb (255, 10, 10, 10));
    auto nearQuarter = SxPixel::fromWord (argb (255, 0, 0, 250));   // levelHalf over it at coverage 1/255
    // Coverage is (64/255 - 0.25) x 4, about 0.004, so the blue quarter level barely moves and its
    // blue stays at 248 or more.
    pixelBlendOverWithCoverage (nearQuarter, argb (255, 0, 250, 0), (64.0f / 255.0f - 0.25f) * 4.0f);
    EXPECT_EQ (image.getPixel (1, 0).toWord(), nearQuarter.toWord());
    EXPECT_GE (image.getPixel (1, 0).b, 248);
    EXPECT_EQ (image.getPixel (2, 0).toWord(), argb (255, 250, 0, 0));

    // Between the levels: mask 191 puts levelFull about half over levelHalf.
    SxImageRgbaBytes one (1, 1);
    SxImageAlphaByte m191 (1, 1);
    m191.data[0] = 191;
    blendFourLevelsByMask (one, full, half, quarter, m191);
    auto expected = SxPixel::fromWord (argb (255, 0, 250, 0));
    // Coverage is (191/255 - 0.5) x 2, about 0.498, so the full level goes roughly half over the
    // half level.
    pixelBlendOverWithCoverage (expected, argb (255, 250, 0, 0), (191.0f / 255.0f - 0.5f) * 2.0f);
    EXPECT_EQ (one.getPixel (0, 0).toWord(), expected.toWord());

    // A mask smaller than the image is refused.
    SxImageRgbaBytes big (4, 1);
    big.fill (argb (255, 1, 2, 3));
    SxImageRgbaBytes fullBig (4, 1), halfBig (4, 1), quarterBig (4, 1);
    // The 3-wide mask against a 4-wide image makes the call do nothing, so the last pixel keeps
    // its fill.
    blendFourLevelsByMask (big, fullBig, halfBig, quarterBig, mask);
    EXPECT_EQ (big.getPixel (3, 0).toWord(), argb (255, 1, 2, 3));
}

TEST (Compositing, GlowBandEdges)
{
    // A tiny blur (radius below 1 copies) keeps each pixel's own glow.
    struct Case { int mean; bool full; bool none; };
    // Uniform greys of 230 and above take the glow colour fully, 204 and below are untouched, and
    // values between are mixed.
    const Case cases[] = { { 255, true, false }, { 230, true, false }, { 229, false, false },
                           { 215, false, false }, { 204, false, true }, { 0, false, true } };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes image (3, 3);
        image.fill (argb (255, c.mean, c.mean, c.mean));
        glowByBrightness (image, argb (255, 255, 0, 0), 0.1f, -2.0f, 1.0f);
        const auto p = image.getPixel (1, 1);

        if (c.full)
            EXPECT_EQ (p.toWord(), argb (255, 255, 0, 0)) << c.mean;
        else if (c.none)
            EXPECT_EQ (p.toWord(), argb (255, c.mean, c.mean, c.mean)) << c.mean;
        else
            EXPECT_TRUE (p.r > c.mean && p.g < c.mean) << c.mean;
    }
}

TEST (Compositing, DrawImageAtClipsToTheDestination)
{
    SxImageRgbaBytes destination (10, 8), source (4, 4);
    destination.fill (argb (255, 0, 0, 0));
    source.fill (argb (255, 200, 100, 50));

    // A 4 x 4 source at (8, -2) keeps only columns 8..9 and rows 0..1 inside, which is 2 x 2 = 4
    // pixels.
    drawImageAt (destination, source, 4, 4, SxPoint (8.0f, -2.0f));   // half outside
    int drawn = 0;

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            drawn += destination.getPixel (x, y).r == 200;

    EXPECT_EQ (drawn, 4);
    EXPECT_EQ (destination.getPixel (9, 1).r, 200);
    EXPECT_EQ (destination.getPixel (9, 2).r, 0);

    SxImageRgbaBytes before (destination);
    drawImageAt (destination, source, 4, 4, SxPoint (50.0f, 50.0f));   // wholly outside
    drawImageAt (destination, source, 4, 4, SxPoint (-40.0f, 3.0f));
    // A source outside to the right, one outside to the left, and a zero-width draw all leave the
    // destination unchanged.
    drawImageAt (destination, source, 0, 4, SxPoint (1.0f, 1.0f));
    EXPECT_TRUE (destination.equals (before));

    // A different size is box-resized first: a 2x2 of one colour stays that colour.
    drawImageAt (destination, source, 2, 2, SxPoint (0.0f, 4.0f));
    EXPECT_EQ (destination.getPixel (1, 5).toWord(), argb (255, 200, 100, 50));
    EXPECT_EQ (destination.getPixel (2, 5).toWord(), argb (255, 0, 0, 0));

    SxImageAlphaByte mask (4, 4);
    std::fill (mask.data, mask.data + 16, (uint8_t) 255);
    SxImageRgbaBytes target (6, 6);
    target.fill (argb (255, 0, 0, 0));
    // The 4 x 4 mask at (-2, 4) clips to columns 0..1 and rows 4..5; white at alpha 128 over black
    // raises red above 100 only there.
    drawColourThroughMaskAt (target, mask, argb (128, 255, 255, 255), 4, 4, SxPoint (-2.0f, 4.0f));
    EXPECT_GT (target.getPixel (1, 5).r, 100);
    EXPECT_EQ (target.getPixel (2, 5).r, 0);
    EXPECT_EQ (target.getPixel (1, 3).r, 0);
}

TEST (Compositing, FadeAlphaAndHueShift)
{
    SxImageAlphaByte mask (16, 16), kept (16, 16);
    paintMask (mask);
    kept.copyFrom (mask);
    // Fade 0 keeps every byte, 0.5 halves with flooring, and 1 zeroes the whole mask.
    fadeAlpha (mask, 0.0f);
    EXPECT_TRUE (sameBytes (mask, kept));
    fadeAlpha (mask, 0.5f);
    EXPECT_EQ (mask.data[3], (uint8_t) (kept.data[3] / 2));
    fadeAlpha (mask, 1.0f);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (mask.data[i], 0);

    // Hue 200 on the 0..255 scale becomes 44 after one shift.
    SxPixel p { 255, 0, 0, 0 };
    // The first brace value is alpha, which must survive the shift and conversions unchanged as
    // 255.
    p.r = 200; p.g = 128; p.b = 200;   // hue, lightness, saturation
    pixelHslToRgb (p);
    SxPixel shifted = p;
    pixelShiftHue (shifted, 1.0f);
    pixelRgbToHsl (shifted);
    SxPixel reference = p;
    pixelRgbToHsl (reference);
    EXPECT_EQ (reference.r, 200);
    EXPECT_NEAR (shifted.r, 44, 1);
    EXPECT_EQ (shifted.a, 255);

    SxImageRgbaBytes image (5, 5), copy (5, 5);
    paintPattern (image);
    SxImageRgbaBytes original (image);
    // shiftHue changes the image in place and writes the same result into copy.
    shiftHue (image, copy, 0.3f);
    EXPECT_TRUE (image.equals (copy));
    EXPECT_FALSE (image.equals (original));

    SxImageRgbaBytes smallCopy (4, 5);
    SxImageRgbaBytes untouched (image);
    // A copy one column narrower makes the call leave the image unchanged.
    shiftHue (image, smallCopy, 0.3f);
    EXPECT_TRUE (image.equals (untouched));
}

TEST (Compositing, SoftGlowCombine)
{
    SxImageRgbaBytes image (6, 4), blurred (6, 4);
    paintPattern (image);
    paintPattern (blurred, 1);
    SxImageRgbaBytes imageBefore (image), blurredBefore (blurred);

    // mix 1 and amount 0: the image becomes the old blurred pixel with its own alpha.
    softGlowCombine (image, blurred, 1.0f, argb (255, 255, 200, 0), 0.0f);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            auto expected = blurredBefore.getPixel (x, y);
            const auto got = image.getPixel (x, y);
            EXPECT_EQ (got.r, expected.r);
            EXPECT_EQ (got.b, expected.b);
        }

    // The call also changes blurred, not just image.
    EXPECT_FALSE (blurred.equals (blurredBefore));

    SxImageRgbaBytes smallImage (5, 4), bigBlur (6, 4);
    SxImageRgbaBytes bigBlurBefore (bigBlur);
    // An image narrower than the blur makes the call leave the blur untouched.
    softGlowCombine (smallImage, bigBlur, 0.5f, 0u, 0.5f);
    EXPECT_TRUE (bigBlur.equals (bigBlurBefore));
}
