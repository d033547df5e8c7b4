/*
 * Checks the colour and tone helpers. HSL conversion stores hue, lightness and saturation in the
 * red, green and blue bytes, and the hue shift is built on it. Tone curves are probed from control
 * points and turned into 256-entry tables. The file also covers brightness and contrast on colour
 * and alpha images, gamma, solarize, weighted desaturation, grey to alpha, the median filter and a
 * histogram percentile. Most tests feed one or two hand-made pixels and compare against values
 * worked by hand, so each expected number records a rule of the code under test.
 */
#include <gtest/gtest.h>

#include "filters/SxToneCurves.h"

namespace
{
    // px takes alpha first, matching the brace order of SxPixel. grey puts one value in all three
    // colour channels.
    SxPixel px (uint8_t a, uint8_t r, uint8_t g, uint8_t b)    { return { a, r, g, b }; }
    SxPixel grey (uint8_t a, uint8_t v)                           { return { a, v, v, v }; }
}

// Hue runs 0 to 255 for a full turn, so green at one third is 85 and blue is 170. Lightness is
// (max + min) / 2 truncated, so pure colours give 127. For (200, 100, 100) lightness is 150. Past
// the middle, saturation uses 511 - max - min, so it is 100 x 255 / 211 = 120.8, stored as 120.
TEST (HslConversions, RgbToHslTable)
{
    struct Case { SxPixel in; int hue, lightness, saturation; };

    const Case cases[] = {
        { px (9, 255, 0, 0),     0, 127, 255 },   // red
        { grey (9, 128),         0, 128, 0 },     // grey: no hue, no saturation
        { px (9, 0, 255, 0),    85, 127, 255 },   // green, two sixths on
        { px (9, 0, 0, 255),   170, 127, 255 },   // blue
        { px (9, 255, 255, 0),  42, 127, 255 },   // yellow: 42.5 truncated
        { px (9, 200, 100, 100), 0, 150, 120 },    // light: saturation over 511 - max - min
    };

    for (const auto& c : cases)
    {
        auto p = c.in;
        pixelRgbToHsl (p);
        EXPECT_EQ (p.r, c.hue) << (int) c.in.r << "," << (int) c.in.g << "," << (int) c.in.b;
        EXPECT_EQ (p.g, c.lightness) << (int) c.in.r << "," << (int) c.in.g << "," << (int) c.in.b;
        EXPECT_EQ (p.b, c.saturation) << (int) c.in.r << "," << (int) c.in.g << "," << (int) c.in.b;
        // Alpha passes through the conversion unchanged.
        EXPECT_EQ (p.a, 9);
    }
}

TEST (HslConversions, HslToRgb)
{
    auto p = px (5, 77, 140, 0);    // no saturation: every channel is the lightness
    pixelHslToRgb (p);
    EXPECT_EQ (p.toWord(), grey (5, 140).toWord());

    // Hue 85 is green, so at full saturation and mid lightness the green channel peaks at 255.
    // Alpha 5 survives the conversion.
    auto green = px (5, 85, 128, 255);
    pixelHslToRgb (green);
    EXPECT_EQ (green.g, 255);
    EXPECT_EQ (green.a, 5);

    // With bounds 0 and 1, the channel rises over the first sixth of the turn (42.5 hue steps), so
    // its middle, 21.25, gives 127. It holds at 255 up to half the turn, which is why 100 gives
    // 255. It falls over the next sixth, with 148.75 giving 127, and is 0 after that, as 200
    // shows. Both 276.25 and -20 are brought back into range by adding or subtracting 255 once,
    // landing on 21.25 and 235.
    struct Case { double hue; int expected; };
    const Case ramps[] = { { 21.25, 127 }, { 100.0, 255 }, { 148.75, 127 }, { 200.0, 0 },
                           { 276.25, 127 }, { -20.0, 0 } };    // beyond 255 and below 0 wrap once

    for (const auto& c : ramps)
        EXPECT_EQ (hueToChannel (0.0, 1.0, c.hue), c.expected) << c.hue;

    // Lightness of (10, 200, 31) is (200 + 10) / 2 = 105, read from a packed word.
    EXPECT_EQ (pixelLightness (px (0, 10, 200, 31).toWord()), 105);
}

// The shift adds amount x 100 to the hue byte, so 0.5 adds 50 and 230 + 50 = 280 wraps at 256 to
// 24; a wrap at 255 would give 25. The expected pixel converts the shifted HSL back to RGB, so
// lightness and saturation must come through the shift unchanged.
TEST (HueShift, AddsAmountTimesHundredAndWrapsAt256)
{
    // (255, 0, 150) has hue byte 230; half an amount adds 50 and wraps to 24, not 25.
    auto probe = px (3, 255, 0, 150);
    pixelRgbToHsl (probe);
    ASSERT_EQ (probe.r, 230);

    SxImageRgbaBytes image (1, 1);
    image.setPixel (px (3, 255, 0, 150).toWord(), 0, 0);
    hueShift (image, 0.5f);

    auto expected = px (3, 24, probe.g, probe.b);
    pixelHslToRgb (expected);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), expected.toWord());

    auto back = image.getPixel (0, 0);
    // Alpha 3 survives both conversions inside the shift.
    EXPECT_EQ (back.a, 3);
}

// The probe climbs in steps of 1/255 until it reaches x, so even on this straight curve 0.1 yields
// 26/255 rather than 0.1. Likewise 0.5 yields 0.25 + 64/255, counted from the middle segment's
// start at 0.25, because (0.5 - 0.25) x 255 = 63.75 rounds up to 64 steps.
TEST (ToneCurves, ProbeStepsUpInTwoHundredFiftyFifths)
{
    const SxPoint p0 (0.0f, 0.0f), p1 (0.25f, 0.25f), p2 (0.75f, 0.75f), p3 (1.0f, 1.0f);

    struct Case { float x, expected; };
    const Case cases[] = { { 0.1f, 26.0f / 255.0f },               // first segment starts at 0
                           { 0.5f, 0.25f + 64.0f / 255.0f },       // middle segment starts at 0.25
                           { 0.25f, 0.25f }, { 0.0f, 0.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (curveValue (c.x, p0, p1, p2, p3), c.expected, 2.0e-6f) << c.x;

    EXPECT_EQ (curveValue (1.5f, p0, p1, p2, SxPoint (1.0f, 3.0f)), 3.0f);   // outside: p3's y, unlimited

    // Missing end points are added to the caller's list.
    SxPointList list { SxPoint (0.5f, 0.8f) , SxPoint (0.6f, 0.8f) };
    // A probe left of both given points still gives 0.8, their shared height. The list grows to
    // four points, with new ends at x 0 and x 1.
    EXPECT_NEAR (curveValueFromPoints (0.2f, list), 0.8f, 1.0e-6f);
    ASSERT_EQ (list.size(), 4u);
    EXPECT_EQ (list.front().x, 0.0f);
    EXPECT_EQ (list.back().x, 1.0f);

    // Control points far outside 0..1 give no meaningful curve, but the probe must not
    // spin where a float no longer grows by one step.
    SxPointList far { SxPoint (0.0f, 0.2f), SxPoint (1.0e6f, 0.6f) };
    // Here the result only has to come back, and to lie in 0 to 1.
    const float farValue = curveValueFromPoints (5.0e5f, far);
    EXPECT_GE (farValue, 0.0f);
    EXPECT_LE (farValue, 1.0f);
    const float farCurve = curveValue (2.0e5f, SxPoint (0.0f, 0.0f), SxPoint (0.5f, 0.1f),
                                       SxPoint (0.75f, 0.3f), SxPoint (4.0e5f, 0.9f));
    EXPECT_GE (farCurve, 0.0f);
    EXPECT_LE (farCurve, 1.0f);

    SxPointList single { SxPoint (0.3f, 0.4f) };
    // A single point gives a flat curve at its height.
    EXPECT_EQ (curveValueFromPoints (0.9f, single), 0.4f);

    // The table always has 256 entries. This falling line, with ends outside 0 to 1, maps input 0
    // to 255 and input 255 to 0. Afterwards the list's first point has x 0.
    std::vector<int> table;
    SxPointList inverse { SxPoint (-1.0f, 1.0f), SxPoint (2.0f, 0.0f) };
    makeCurveTable (table, inverse);
    ASSERT_EQ (table.size(), 256u);
    EXPECT_EQ (table.front(), 255);
    EXPECT_EQ (table.back(), 0);
    EXPECT_EQ (inverse.front().x, 0.0f);
}

TEST (BrightnessContrast, Tables)
{
    struct Case { float brightness, contrast; int in, expected; };
    const Case cases[] = {
        { 0.0f, 0.0f, 200, 200 },
        { -0.5f, 0.0f, 200, 100 },     // scales toward black
        { 0.5f, 0.0f, 100, 177 },      // lifts toward white
        { 0.0f, 0.5f, 64, 32 },        // (2 x 64 / 255)^2 x 0.5 x 255
        { 0.0f, -0.5f, 191, 164 },
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes src (1, 1), dst (1, 1);
        src.setPixel (px (40, (uint8_t) c.in, (uint8_t) c.in, (uint8_t) c.in).toWord(), 0, 0);
        brightnessContrast (dst, src, c.brightness, c.contrast);
        EXPECT_EQ (dst.getPixel (0, 0).toWord(), px (40, (uint8_t) c.expected, (uint8_t) c.expected, (uint8_t) c.expected).toWord())
            << c.brightness << " " << c.contrast;

        uint8_t v = (uint8_t) c.in;
        pixelValueBrightnessContrast (v, c.brightness, c.contrast);
        // The alpha-image form must produce the same byte as the colour form for every case.
        SxImageAlphaByte a (1, 1), b (1, 1);
        a.data[0] = (uint8_t) c.in;
        brightnessContrastAlpha (b, a, c.brightness, c.contrast);
        EXPECT_EQ (b.data[0], c.expected);
    }

    // A contrast of 1 or more acts as 0.99.
    SxImageRgbaBytes ramp (256, 1), one (256, 1), nearlyOne (256, 1);
    for (int i = 0; i < 256; ++i)
        ramp.setPixel (grey (255, (uint8_t) i).toWord(), i, 0);

    brightnessContrast (one, ramp, 0.1f, 1.0f);
    brightnessContrast (nearlyOne, ramp, 0.1f, 0.99f);
    EXPECT_TRUE (one.equals (nearlyOne));
}

// The additive form moves 200 down by 50 for -0.5 and up by 50 for 0.5. At full brightness it
// clamps at 255.
TEST (BrightnessContrast, AdditiveBrightnessFollowsItsSign)
{
    SxImageRgbaBytes src (1, 1), dst (1, 1);
    src.setPixel (grey (255, 200).toWord(), 0, 0);

    brightnessContrastAdditive (dst, src, -0.5f, 0.0f);
    EXPECT_EQ (dst.getPixel (0, 0).r, 150);

    brightnessContrastAdditive (dst, src, 0.5f, 0.0f);
    EXPECT_EQ (dst.getPixel (0, 0).r, 250);

    brightnessContrastAdditive (dst, src, 1.0f, 0.0f);
    EXPECT_EQ (dst.getPixel (0, 0).r, 255);
}

// Values run 0 to 1. Brightness 0.5 lifts 0.2 to 0.2 + 0.8 x 0.5 = 0.6, and -0.5 halves 0.5 to
// 0.25. Contrast 0.5 bends 0.25 down to 0.125. Contrast 1 on 0.75 comes out so steep that only
// 0.5^127 x 0.5 separates it from 1.
TEST (BrightnessContrast, SingleValue)
{
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.2f, 0.5f, 0.0f), 0.6f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.5f, -0.5f, 0.0f), 0.25f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.25f, 0.0f, 0.5f), 0.125f);   // 0.5^2 x 0.5
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.75f, 0.0f, 1.0f), 1.0f - std::pow (0.5f, 127.0f) * 0.5f);
}

// Gamma raises each value over 255 to the given power and truncates. 64 with 2 gives 16.06, stored
// as 16, and 128 gives 64.25, stored as 64. 255 stays 255, and alpha 17 is left alone.
TEST (ColourAdjustments, GammaIsPerChannel)
{
    SxImageRgbaBytes image (1, 1);
    image.setPixel (px (17, 255, 64, 128).toWord(), 0, 0);
    gammaColour (image, 2.0f);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), px (17, 255, 16, 64).toWord());

    SxImageAlphaByte alpha (2, 1);
    alpha.data[0] = 128;
    alpha.data[1] = 255;
    gammaAlpha (alpha, 0.5f);
    // Alpha 128 with gamma 0.5 gives 0.7085 x 255 = 180.7, stored as 180.
    EXPECT_EQ (alpha.data[0], 180);
    EXPECT_EQ (alpha.data[1], 255);
}

// Solarize replaces channels of 128 and above with 255 - v and leaves lower ones, so 128 becomes
// 127 and 255 becomes 0; alpha 50 is kept.
TEST (ColourAdjustments, SolarizeDesaturateAndGreyToAlpha)
{
    SxImageRgbaBytes image (1, 1);
    image.setPixel (px (50, 100, 128, 255).toWord(), 0, 0);
    solarize (image, image);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), px (50, 100, 127, 0).toWord());

    SxImageRgbaBytes colour (2, 1), grey2 (2, 1);
    colour.setPixel (px (60, 200, 100, 0).toWord(), 0, 0);
    colour.setPixel (px (60, 200, 100, 0).toWord(), 1, 0);
    const SxRect firstOnly { 0.0f, 0.0f, 0.0f, 0.0f };   // all-zero counts as empty: whole image
    // Weights 0.5, 0.5 and 0 turn (200, 100, 0) into grey 150, and amount 1 replaces the colour
    // with it. Because the all-zero area means the whole image, column 1 is written too.
    desaturateWeighted (grey2, colour, 0.5f, 0.5f, 0.0f, 1.0f, &firstOnly);
    EXPECT_EQ (grey2.getPixel (1, 0).toWord(), px (60, 150, 150, 150).toWord());

    const SxRect secondColumn { 1.0f, 0.0f, 1.0f, 0.0f };
    // Amount 0.5 goes halfway to grey 150, so 200, 100, 0 become 175, 125, 75. The in-place call
    // touches only column 1.
    desaturateWeighted (colour, colour, 0.5f, 0.5f, 0.0f, 0.5f, &secondColumn);
    EXPECT_EQ (colour.getPixel (0, 0).toWord(), px (60, 200, 100, 0).toWord());
    EXPECT_EQ (colour.getPixel (1, 0).toWord(), px (60, 175, 125, 75).toWord());

    SxImageAlphaByte alpha (2, 1);
    // Grey to alpha sums the weighted channels into the alpha byte. With all weights 1, the sums
    // 300 and 375 clamp to 255. With weights 0.3, 0, 0, the result is 0.3 x 200 = 60.
    grayToAlpha (alpha, colour, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (alpha.data[0], 255);
    EXPECT_EQ (alpha.data[1], 255);
    grayToAlpha (alpha, colour, 0.3f, 0.0f, 0.0f);
    EXPECT_EQ (alpha.data[0], 60);
}

// Radius 1 is a 3 x 3 window taken per channel. A lone white pixel loses to its eight black
// neighbours but keeps its own alpha 99.
TEST (ColourAdjustments, MedianRemovesIsolatedPixel)
{
    SxImageRgbaBytes image (7, 7);
    image.fill (grey (255, 0).toWord());
    image.setPixel (px (99, 255, 255, 255).toWord(), 3, 3);

    SxImageRgbaBytes copy (image);
    medianFilter (image, image, 1.0f);
    EXPECT_EQ (image.getPixel (3, 3).toWord(), px (99, 0, 0, 0).toWord());   // own alpha stays

    // A 3 x 3 white block survives the 3 x 3 median; radius 0 or a too large one copies.
    SxImageRgbaBytes block (7, 7), out (7, 7);
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            block.setPixel (grey (255, 255).toWord(), x, y);

    medianFilter (block, out, 1.0f);
    EXPECT_EQ (out.getPixel (3, 3).r, 255);
    EXPECT_EQ (out.getPixel (2, 2).r, 0);    // corner of the block: 4 of 9 white

    // Radius 0 and radius 3 on these 7 x 7 images both leave the source unchanged.
    medianFilter (copy, out, 0.0f);
    EXPECT_TRUE (out.equals (copy));
    medianFilter (block, out, 3.0f);
    EXPECT_TRUE (out.equals (block));
}

// Returns the first level at which the running count reaches the threshold. A threshold of 2 is
// reached at level 1, while 3 and 5 are reached only at level 5. A threshold of 0 gives level 0,
// and 6, above the total of 5, also gives 0.
TEST (ColourAdjustments, HistogramPercentile)
{
    int counts[256] = {};
    counts[1] = 2;
    counts[5] = 3;

    struct Case { int threshold, expected; };
    const Case cases[] = { { 0, 0 }, { 2, 1 }, { 3, 5 }, { 5, 5 }, { 6, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (histogramPercentile (counts, c.threshold), c.expected) << c.threshold;
}
