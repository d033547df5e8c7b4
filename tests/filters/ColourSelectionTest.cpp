/*
 * Exercises selectors that turn image colours into alpha masks: colour distance, hue and hue list,
 * L*a*b* distance, and a soft flood from a seed point. It also covers the brightness weights,
 * alpha thresholding and a dithered ramp. Each test builds a tiny image with row, setPixel or
 * fill, runs one call and checks single mask bytes against hand-picked values. The selectors
 * differ on pixels that do not match: colour distance and hue list write 255 minus the selection
 * value, while selectByHue leaves them as they were.
 */
#include <gtest/gtest.h>

#include "filters/SxColourSelection.h"
#include "filters/SxColourSpaces.h"
#include "core/util/SxRandom.h"
#include "EffectsTestImages.h"

using namespace effectstest;

namespace
{
    // Writes the colours left to right into row 0, so the image must be at least as wide as the
    // list.
    SxImageRgbaBytes& row (SxImageRgbaBytes& image, std::initializer_list<uint32_t> colours)
    {
        int x = 0;

        for (auto c : colours)
            image.setPixel (c, x++, 0);

        return image;
    }
}

TEST (ColourSelection, ColourDistance)
{
    SxImageRgbaBytes image (3, 1);
    row (image, { argb (255, 100, 100, 100), argb (0, 104, 97, 100), argb (255, 120, 100, 100) });
    SxImageAlphaByte mask (4, 1);

    // The mask is one wider than the image and its fourth byte also becomes 55, so mask bytes
    // beyond the image are written too.
    selectByColourDistance (image, mask, argb (255, 100, 100, 100), 0, 200);   // tolerance 0: nothing
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (mask.data[i], 55);

    selectByColourDistance (image, mask, argb (255, 100, 100, 100), 5, 200);
    EXPECT_EQ (mask.data[0], 200);
    EXPECT_EQ (mask.data[1], 200);   // alpha is not compared
    EXPECT_EQ (mask.data[2], 55);

    // A mask narrower than the image is left untouched, as the 9 in its first byte shows.
    SxImageAlphaByte small (2, 1);
    small.data[0] = 9;
    selectByColourDistance (image, small, argb (255, 100, 100, 100), 5, 200);
    EXPECT_EQ (small.data[0], 9);
}

TEST (ColourSelection, HueAndHueList)
{
    SxImageRgbaBytes image (5, 1);
    // hue 355 (strong), hue 5 (strong), grey, weak red (saturation <= 50), hue 120
    row (image, { argb (255, 255, 0, 21), argb (255, 255, 21, 0), argb (255, 128, 128, 128),
                  argb (255, 200, 170, 170), argb (255, 0, 255, 0) });
    SxImageAlphaByte mask (5, 1);
    std::fill (mask.data, mask.data + 5, (uint8_t) 7);

    // With tolerance 11, hues 355 and 5 both match; grey and the weak red do not and keep the 7
    // they started with.
    selectByHue (image, mask, 355, 11, 250);
    EXPECT_EQ (mask.data[0], 250);
    EXPECT_EQ (mask.data[1], 250);   // 10 apart across 0
    EXPECT_EQ (mask.data[2], 7);
    EXPECT_EQ (mask.data[3], 7);
    EXPECT_EQ (mask.data[4], 7);

    std::fill (mask.data, mask.data + 5, (uint8_t) 7);
    // Hue 355 is 10 away from 5, which is not below the tolerance of 10, so pixel 0 keeps its 7.
    selectByHue (image, mask, 5, 10, 250);   // 10 is not below 10
    EXPECT_EQ (mask.data[0], 7);
    EXPECT_EQ (mask.data[1], 250);

    // The mask is not refilled first; every checked byte is overwritten with 240.
    selectByHueList (image, mask, { argb (255, 0, 200, 0), argb (255, 255, 0, 10) }, 8, 1.0f, 240);
    EXPECT_EQ (mask.data[0], 240);
    EXPECT_EQ (mask.data[1], 240);
    EXPECT_EQ (mask.data[4], 240);
    EXPECT_EQ (mask.data[2], 240);   // grey has hue 0, near the list's red

    // With a brightness limit of 0.3, the green pixel ends at 15, which is 255 minus 240.
    selectByHueList (image, mask, { argb (255, 0, 200, 0) }, 8, 0.3f, 240);   // green's brightness 0.333
    EXPECT_EQ (mask.data[4], 15);
}

TEST (ColourSelection, LabDistanceConvertsOncePerPixel)
{
    SxImageRgbaBytes image (4, 1);
    row (image, { argb (255, 250, 10, 10), argb (255, 10, 10, 250), argb (255, 128, 128, 128), argb (255, 252, 12, 8) });
    SxImageAlphaByte one (4, 1), three (4, 1);

    // Only the two near-red pixels lie within 10 of red; blue and grey get 0.
    selectByLabDistance (image, one, { argb (255, 255, 0, 0) }, 10.0f);
    EXPECT_EQ (one.data[0], 255);
    EXPECT_EQ (one.data[1], 0);
    EXPECT_EQ (one.data[2], 0);
    EXPECT_EQ (one.data[3], 255);

    // The grey list entry has alpha 9 and still selects the grey pixel, so list alpha is not
    // compared.
    selectByLabDistance (image, three, { argb (255, 255, 0, 0), argb (255, 0, 0, 255), argb (9, 130, 130, 130) }, 10.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (three.data[i], 255);

    // The float form with the same L*a*b* values gives the same mask.
    SxImageRgbaFloat lab (4, 1);

    // Builds the L*a*b* image by hand, with 255 in the first float and L, a and b in the other
    // three, from the same conversion chain.
    for (int x = 0; x < 4; ++x)
    {
        const auto p = image.getPixel (x, 0);
        float X, Y, Z, L, A, B;
        rgbToXyz (&X, &Y, &Z, p.r / 255.0f, p.g / 255.0f, p.b / 255.0f);
        xyzToLab (&L, &A, &B, X, Y, Z);
        lab.setPixel ({ 255.0f, L, A, B }, x, 0);
    }

    SxImageAlphaByte viaFloat (4, 1);
    selectByLabDistanceFloat (lab, viaFloat, { argb (255, 255, 0, 0) }, 10.0f);
    EXPECT_TRUE (sameBytes (viaFloat, one));
}

TEST (ColourSelection, SoftFlood)
{
    SxImageRgbaBytes image (8, 5);
    // A dark background with a bright wall in column 4 and one slightly redder pixel at (1, 1).
    image.fill (argb (255, 10, 10, 10));

    for (int y = 0; y < 5; ++y)
        image.setPixel (argb (255, 200, 200, 200), 4, y);   // a wall
    image.setPixel (argb (255, 20, 10, 10), 1, 1);

    SxImageAlphaByte mask (8, 5);
    softFloodSelect (image, mask, SxPoint (0.0f, 0.0f), 40, 40, 40, 0);

    EXPECT_EQ (mask.getValue (0, 0), 255);   // equal to the seed
    EXPECT_EQ (mask.getValue (3, 4), 255);
    EXPECT_EQ (mask.getValue (1, 1), 191);   // 255 - 255 x 10 / 40
    EXPECT_EQ (mask.getValue (4, 2), 0);     // the wall is far
    EXPECT_EQ (mask.getValue (6, 2), 0);     // and nothing crosses it

    SxImageAlphaByte untouched (8, 5);
    // Seeds at x = 8 and x = -1 lie outside the 8-wide image, so neither call writes the mask.
    softFloodSelect (image, untouched, SxPoint (8.0f, 0.0f), 40, 40, 40, 0);
    softFloodSelect (image, untouched, SxPoint (-1.0f, 0.0f), 40, 40, 40, 0);
    SxImageAlphaByte zero (8, 5);
    EXPECT_TRUE (sameBytes (untouched, zero));
}

TEST (ColourSelection, WeightsThresholdAndRamp)
{
    // Alpha is ignored: white with alpha 0 still has brightness 1, and a single channel of 3 gives
    // 1/255, the mean of the three channels.
    EXPECT_FLOAT_EQ (brightnessOf (argb (0, 255, 255, 255)), 1.0f);
    EXPECT_FLOAT_EQ (brightnessOf (argb (255, 0, 0, 3)), 1.0f / 255.0f);
    // A mean of 10/255, about 0.04, lies below the band's low end of 0.2, so the weight is 0.
    EXPECT_EQ (brightnessBandWeight (argb (255, 10, 10, 10), 0.2f, 0.8f), 0.0f);
    EXPECT_FLOAT_EQ (brightnessBandWeight (argb (255, 127, 128, 128), 0.0f, 1.0f), 1.0f - (3.0f - 2.0f * 0.00392157f) * 0.00392157f * 0.00392157f);
    EXPECT_EQ (brightnessHighWeight (argb (255, 255, 255, 255), 0.9f, 0.2f), 1.0f);
    EXPECT_EQ (brightnessHighWeight (argb (255, 100, 100, 100), 0.9f, 0.2f), 0.0f);

    SxImageAlphaByte mask (16, 16);
    paintMask (mask);
    SxImageAlphaByte copy (mask);
    // With low equal to high no value falls in the range, so every byte becomes 225, which is 255
    // minus 30.
    thresholdAlphaRange (mask, 40, 40, 30);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (mask.data[i], 225);

    thresholdAlphaRange (copy, 40, 100, 30);

    for (int i = 0; i < 256; ++i)
    {
        // The mask is rebuilt on each pass to recover its value before thresholding, since copy
        // was changed in place.
        SxImageAlphaByte fresh (16, 16);
        paintMask (fresh);
        ASSERT_EQ (copy.data[i], (fresh.data[i] >= 40 && fresh.data[i] < 100) ? 30 : 225);
    }

    SxImageAlphaByte ramp (16, 16);
    paintMask (ramp);
    SxImageAlphaByte before (ramp);
    // Equal bounds, and a low bound above the high one, both leave the mask unchanged.
    ditheredRamp (ramp, 50, 50);
    ditheredRamp (ramp, 60, 10);
    EXPECT_TRUE (sameBytes (ramp, before));

    // Seeding the random source makes the dither repeatable.
    seedRandomFloat (5);
    ditheredRamp (ramp, 0, 255);

    for (int i = 0; i < 256; ++i)
    {
        const float x = std::min (std::max (1.0f - before.data[i] / 255.0f, 0.0f), 1.0f);
        const float ideal = (1.0f - (1.0f - x) * (1.0f - x)) * 255.0f;
        // The ideal value is 1 - (1 - x)^2 scaled to 255, with x the inverted original mask; the
        // 2.6 margin absorbs the dither.
        ASSERT_NEAR (ramp.data[i], ideal, 2.6f);
    }
}
