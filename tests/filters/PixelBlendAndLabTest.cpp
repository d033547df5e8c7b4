#include <gtest/gtest.h>

#include "filters/SxColourSpaces.h"
#include "filters/SxPixelBlends.h"
#include "EffectsTestImages.h"

using effectstest::argb;

TEST (PixelBlendOverWithCoverage, PinnedCases)
{
    struct Case { uint32_t pixel, colour; float coverage; uint32_t expected; };
    const Case cases[] = {
        { argb (255, 255, 255, 255), argb (255, 255, 0, 0), 0.5f, argb (255, 255, 128, 128) },  // half-covered red over white
        { argb (200, 10, 20, 30),    argb (255, 255, 0, 0), 0.0f, argb (200, 10, 20, 30) },     // coverage 0
        { argb (200, 10, 20, 30),    argb (0, 255, 0, 0),   1.0f, argb (200, 10, 20, 30) },     // transparent colour
        { argb (100, 10, 20, 30),    argb (255, 1, 2, 3),   1.0f, argb (255, 1, 2, 3) },        // opaque at full coverage replaces
        { argb (100, 10, 20, 30),    argb (255, 1, 2, 3),   7.0f, argb (255, 1, 2, 3) },        // beyond 1 is still a replace
        { argb (0, 9, 9, 9),         argb (200, 100, 50, 25), 0.5f, argb (100, 100, 50, 25) }, // over transparent: alpha b
    };

    for (const auto& c : cases)
    {
        auto p = SxPixel::fromWord (c.pixel);
        pixelBlendOverWithCoverage (p, c.colour, c.coverage);
        EXPECT_EQ (p.toWord(), c.expected) << std::hex << c.pixel << " " << c.colour << " " << c.coverage;
    }
}

TEST (ColourSpaces, WhiteAndReferenceWhite)
{
    float x, y, z;
    rgbToXyz (&x, &y, &z, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR (y, 0.99996, 1.0e-5);
    EXPECT_EQ (y, (float) (0.21258623078559555 + 0.7151703037034108 + 0.07220049864333623));

    float l, a, b;
    xyzToLab (&l, &a, &b, 0.950456f, 1.0f, 1.088754f);
    EXPECT_NEAR (l, 100.0f, 1.0e-4);
    EXPECT_NEAR (a, 0.0f, 1.0e-4);
    EXPECT_NEAR (b, 0.0f, 1.0e-4);

    rgbToXyz (&x, &y, &z, 0.0f, 0.0f, 0.0f);
    xyzToLab (&l, &a, &b, x, y, z);
    EXPECT_NEAR (l, 0.0f, 1.0e-5);   // the linear toe: 116 x 0.13793103448275862 - 16

    // Dark values take the linear part of the companding curve.
    rgbToXyz (&x, &y, &z, 0.04f, 0.04f, 0.04f);
    EXPECT_NEAR (y, 0.04 / 12.92 * 0.99995703, 1.0e-7);

    // Saturated red: L about 53, a positive, b positive.
    rgbToXyz (&x, &y, &z, 1.0f, 0.0f, 0.0f);
    xyzToLab (&l, &a, &b, x, y, z);
    EXPECT_NEAR (l, 53.24, 0.05);
    EXPECT_NEAR (a, 80.09, 0.1);
    EXPECT_NEAR (b, 67.2, 0.1);
}
