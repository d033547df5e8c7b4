/*
 * Tests hue/saturation adjustment. computeHueSaturationTransfers turns the lightness and
 * saturation settings of a HueSaturation into six sets of 256-entry tables, and hueSaturationImage
 * applies them through an HSL round trip. All-zero settings must return each pixel within 3
 * levels. adjustSaturation and adjustSaturationPixel are checked for desaturation to grey with
 * alpha kept.
 */
#include <gtest/gtest.h>

#include "filters/SxHueSaturation.h"
#include "EffectsTestImages.h"

#include <memory>

using namespace effectstest;

TEST (HueSaturation, TablesFromTheAdjustments)
{
    auto r = std::make_unique<HueSaturation>();
    resetHueSaturation (*r);
    // After a reset, every hue, lightness and saturation table of all six bands must be the
    // identity.
    computeHueSaturationTransfers (*r);

    for (int b = 0; b < 6; ++b)
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (r->hueTransfer[b][i], i);
            ASSERT_EQ (r->lightnessTransfer[b][i], i);
            ASSERT_EQ (r->saturationTransfer[b][i], i);
        }

    // Settings at index 0 show up in band 3's tables. Lightness 100 maps i to i + (255 - i) × 127
    // / 255, so 0 becomes 127 and 255 stays 255. Saturation -100 maps every entry to 0.
    r->lightness[0] = 100.0;
    r->saturation[0] = -100.0;
    computeHueSaturationTransfers (*r);

    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (r->lightnessTransfer[3][i], i + (255 - i) * 127 / 255);
        ASSERT_EQ (r->saturationTransfer[3][i], 0);
    }
}

TEST (HueSaturation, IdentityGreyAndBands)
{
    SxImageRgbaBytes image (24, 16), out (24, 16);
    paintPattern (image);

    // All adjustments 0: each pixel comes back as its HSL round trip gives it (within rounding).
    auto r = std::make_unique<HueSaturation>();
    // The object is default-constructed without a reset and must still act as the identity up to
    // the rounding of the round trip.
    hueSaturationImage (*r, image, out);

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const auto a = image.getPixel (x, y), b = out.getPixel (x, y);
            ASSERT_LE (std::abs ((int) a.r - (int) b.r), 3);
            ASSERT_LE (std::abs ((int) a.g - (int) b.g), 3);
            ASSERT_LE (std::abs ((int) a.b - (int) b.b), 3);
            ASSERT_EQ (a.a, b.a);
        }

    // Saturation -1 must leave red, green and blue equal at every pixel.
    adjustSaturation (image, out, -1.0f);

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const auto p = out.getPixel (x, y);
            ASSERT_TRUE (p.r == p.g && p.g == p.b);
        }

    SxPixel p { 9, 200, 40, 40 };
    // Full desaturation of a reddish pixel must make it grey and keep alpha 9.
    adjustSaturationPixel (p, -1.0f);
    EXPECT_TRUE (p.r == p.g && p.g == p.b);
    EXPECT_EQ (p.a, 9);

    // A destination smaller than the source is refused.
    SxImageRgbaBytes small (23, 16), smallBefore (23, 16);
    hueSaturationImage (*r, image, small);
    EXPECT_TRUE (small.equals (smallBefore));

    // Band 1 (yellows) lightened fully: red (band 0) stays, yellow turns white.
    auto banded = std::make_unique<HueSaturation>();
    banded->lightness[2] = 300.0;
    SxImageRgbaBytes two (2, 1), twoOut (2, 1);
    two.setPixel (argb (255, 255, 0, 0), 0, 0);
    two.setPixel (argb (255, 200, 200, 0), 1, 0);
    hueSaturationImage (*banded, two, twoOut);
    EXPECT_EQ (twoOut.getPixel (0, 0).r, 255);   // red only goes through the rounding of the round trip
    EXPECT_LE (twoOut.getPixel (0, 0).g, 1);
    EXPECT_EQ (twoOut.getPixel (1, 0).toWord(), argb (255, 255, 255, 255));
}
