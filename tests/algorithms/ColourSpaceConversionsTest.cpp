/*
 * Tests the free colour space conversion functions, which write three outputs through pointers
 * from three inputs, plus the whole image conversions between RGB and L*a*b*. Fixed values pin
 * white points, neutral chroma and studio range ends, and hue cases cover primaries, greys,
 * wrapping and NaN. Each forward and inverse pair is run over a grid of colours and must come back
 * within its own tolerance. The byte L*a*b* image output is compared against referenceLab, a plain
 * double precision formula. The last tests cover the float image layout, lightness to and from
 * alpha, and refusal of images with mismatched sizes.
 */
#include <gtest/gtest.h>

#include "algorithms/colour/SxColourSpaceConversions.h"

#include <cmath>
#include <functional>

namespace
{
    using Conversion = std::function<void (float*, float*, float*, float, float, float)>;

    // One forward and inverse pair with the label printed on failure and the largest allowed per
    // channel error after the round trip.
    struct RoundTrip
    {
        const char* name;
        Conversion forward, back;
        float tolerance;
    };

    /** Companded sRGB bytes to L*a*b* written out plainly in double precision. */
    void referenceLab (int r8, int g8, int b8, double& l, double& a, double& b)
    {
        // Undoes the sRGB companding: a byte goes to 0..1, then the linear segment applies up to
        // 0.04045 and the 2.4 power curve above it.
        auto lin = [] (int v)
        {
            const double t = v / 255.0;
            return t <= 0.04045 ? t / 12.92 : std::pow ((t + 0.055) / 1.055, 2.4);
        };

        const double r = lin (r8), g = lin (g8), bl = lin (b8);
        // Linear sRGB to XYZ with the D65 matrix; a white of 1,1,1 gives Y = 0.2126 + 0.7152 +
        // 0.0722 = 1.
        const double x = 0.4124 * r + 0.3576 * g + 0.1805 * bl;
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
        const double z = 0.0193 * r + 0.1192 * g + 0.9505 * bl;

        // CIE lightness function: cube root above epsilon 216/24389 and the linear kappa segment
        // below it, so both branches meet at that threshold.
        auto f = [] (double t) { return t > 216.0 / 24389.0 ? std::cbrt (t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
        // X and Z are divided by the D65 white before f is applied; Y is already relative to white
        // 1.
        const double fx = f (x / 0.950456), fy = f (y), fz = f (z / 1.088754);
        l = 116.0 * fy - 16.0;
        a = 500.0 * (fx - fy);
        b = 200.0 * (fy - fz);
    }
}

TEST (ColourSpaces, ReferenceValues)
{
    float x, y, z, l, a, b;
    rgbToXyz (&x, &y, &z, 1.0f, 1.0f, 1.0f);
    // The library's white Y sits just under 1, and the tolerance of 1e-6 pins its matrix
    // coefficients to that value.
    EXPECT_NEAR (y, 0.999957, 1e-6);

    // The white point itself must give L 100 with neutral a and b.
    xyzToLab (&l, &a, &b, 0.950456f, 1.0f, 1.088754f);
    EXPECT_NEAR (l, 100.0f, 1e-4);
    EXPECT_NEAR (a, 0.0f, 1e-4);
    EXPECT_NEAR (b, 0.0f, 1e-4);

    // Grey in the JPEG and the centred forms.
    float o1, o2, o3;
    // A neutral grey has no chroma: in the JPEG form the chroma midpoint is 0.5, while YPbPr
    // centres it on 0.
    rgbToJpegYcbcr (&o1, &o2, &o3, 0.4f, 0.4f, 0.4f);
    EXPECT_NEAR (o2, 0.5f, 1e-6);
    EXPECT_NEAR (o3, 0.5f, 1e-6);
    rgbToYpbpr (&o1, &o2, &o3, 0.4f, 0.4f, 0.4f);
    EXPECT_NEAR (o2, 0.0f, 1e-6);
    EXPECT_NEAR (o3, 0.0f, 1e-6);

    // Studio range ends.
    rgbToYcbcr (&o1, &o2, &o3, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR (o1, 235.0f, 1e-3);
    rgbToYcbcr (&o1, &o2, &o3, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR (o2, 240.0f, 1e-3);
}

TEST (ColourSpaces, HueTable)
{
    struct Case { float r, g, b, hue; };
    // Mid grey has no defined hue and is expected to report 0 in all three models.
    const Case cases[] = { { 1, 0, 0, 0 }, { 0, 1, 0, 120 }, { 0, 0, 1, 240 }, { 1, 1, 0, 60 },
                           { 1, 0, 1, 300 }, { 0.5f, 0.5f, 0.5f, 0 } };

    for (const auto& c : cases)
    {
        float h, s, v;
        rgbToHsv (&h, &s, &v, c.r, c.g, c.b);
        EXPECT_NEAR (h, c.hue, 1e-4) << c.r << "," << c.g << "," << c.b;
        rgbToHsl (&h, &s, &v, c.r, c.g, c.b);
        EXPECT_NEAR (h, c.hue, 1e-4);
        rgbToHsi (&h, &s, &v, c.r, c.g, c.b);
        // HSI's hue comes from a different formula, so it gets a looser tolerance than HSV and
        // HSL.
        EXPECT_NEAR (h, c.hue, 1e-3);
    }

    float h, s, v;
    rgbToHsv (&h, &s, &v, 0.3f, 0.3f, 0.3f);
    EXPECT_EQ (s, 0.0f);
    // For a grey, HSV saturation is 0 and value is the shared channel.
    EXPECT_EQ (v, 0.3f);
    // All black makes HSI's saturation and hue formulas divide by zero, and every output must
    // still be exactly 0.
    rgbToHsi (&h, &s, &v, 0, 0, 0);
    EXPECT_EQ (h, 0.0f);
    EXPECT_EQ (s, 0.0f);
    EXPECT_EQ (v, 0.0f);

    // Hues wrap before the sector is chosen: 360 is red, -120 is blue.
    float r, g, b;
    hsvToRgb (&r, &g, &b, 360.0f, 1.0f, 1.0f);
    EXPECT_NEAR (r, 1.0f, 1e-6); EXPECT_NEAR (g, 0.0f, 1e-6); EXPECT_NEAR (b, 0.0f, 1e-6);
    hslToRgb (&r, &g, &b, -120.0f, 1.0f, 0.5f);
    EXPECT_NEAR (r, 0.0f, 1e-6); EXPECT_NEAR (g, 0.0f, 1e-6); EXPECT_NEAR (b, 1.0f, 1e-6);

    // A NaN hue gives black rather than an undefined sector.
    hsvToRgb (&r, &g, &b, std::nanf (""), 1.0f, 1.0f);
    EXPECT_EQ (r, 0.0f); EXPECT_EQ (g, 0.0f); EXPECT_EQ (b, 0.0f);
}

TEST (ColourSpaces, CieEdgeCases)
{
    // Out of gamut: the negative linear channel lifts all three, nothing negative is left.
    float r, g, b;
    // This XYZ gives a negative linear channel; the whole triple is shifted up by that amount, so
    // the lowest channel lands exactly on 0.
    xyzToRgb (&r, &g, &b, 0.1f, 0.5f, 0.05f);
    EXPECT_GE (r, 0.0f); EXPECT_GE (g, 0.0f); EXPECT_GE (b, 0.0f);
    EXPECT_EQ (std::min ({ r, g, b }), 0.0f);

    float l, u, v;
    xyzToLuv (&l, &u, &v, 0, 0, 0);
    EXPECT_NEAR (l, 0.0f, 1e-5f); EXPECT_NEAR (u, 0.0f, 1e-5f); EXPECT_NEAR (v, 0.0f, 1e-5f);

    // L = 0 leaves U and V undivided; Y is 0 there.
    float x, y, z;
    // With L 0 the u and v inputs must not be divided by L, and Y comes out 0.
    luvToXyz (&x, &y, &z, 0.0f, 13.0f, 13.0f);
    EXPECT_NEAR (y, 0.0f, 1e-6f);

    // Black is exactly 0 both ways (a rounding rest in L once sent it back dark orange),
    // and the darkest greys next to it still come back as themselves.
    rgbToLuv (&l, &u, &v, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (l, 0.0f); EXPECT_EQ (u, 0.0f); EXPECT_EQ (v, 0.0f);
    luvToRgb (&r, &g, &b, l, u, v);
    EXPECT_EQ (r, 0.0f); EXPECT_EQ (g, 0.0f); EXPECT_EQ (b, 0.0f);

    // Greys of 1, 2 and 3 out of 255 sit closest to the black special case and must still survive
    // the round trip.
    for (int k = 1; k < 4; ++k)
    {
        const float grey = (float) k / 255.0f;
        rgbToLuv (&l, &u, &v, grey, grey, grey);
        luvToRgb (&r, &g, &b, l, u, v);
        EXPECT_NEAR (r, grey, 1e-4f); EXPECT_NEAR (g, grey, 1e-4f); EXPECT_NEAR (b, grey, 1e-4f);
    }

    float c, h;
    // Pure blue's hue must fall in the range 0 to 360, not below or above it.
    rgbToLch (&l, &c, &h, 0.0f, 0.0f, 1.0f);
    EXPECT_GT (h, 0.0f);
    EXPECT_LT (h, 360.0f);
}

TEST (ColourSpaces, RoundTrips)
{
    // The linear transforms get 1e-4, the HSV and HSL pairs 1e-5, and the CIE based pairs 2e-3,
    // since their cube roots and gamma curves lose more float precision.
    const RoundTrip trips[] = {
        { "yuv", rgbToYuv, yuvToRgb, 1e-4f },
        { "ycbcr", rgbToYcbcr, ycbcrToRgb, 1e-4f },
        { "jpeg", rgbToJpegYcbcr, jpegYcbcrToRgb, 1e-4f },
        { "ypbpr", rgbToYpbpr, ypbprToRgb, 1e-4f },
        { "ydbdr", rgbToYdbdr, ydbdrToRgb, 1e-4f },
        { "yiq", rgbToYiq, yiqToRgb, 1e-4f },
        { "hsv", rgbToHsv, hsvToRgb, 1e-5f },
        { "hsl", rgbToHsl, hslToRgb, 1e-5f },
        { "hsi", rgbToHsi, hsiToRgb, 1e-4f },
        { "lab", rgbToLab, labToRgb, 2e-3f },
        { "luv", rgbToLuv, luvToRgb, 2e-3f },
        { "lch", rgbToLch, lchToRgb, 2e-3f },
        { "cat02", rgbToCat02lms, cat02lmsToRgb, 2e-3f },
    };

    // Four levels per channel give 64 colours per pair, staying inside the 0 to 1 range.
    const float steps[] = { 0.05f, 0.3f, 0.62f, 0.97f };

    for (const auto& t : trips)
        for (float r : steps)
            for (float g : steps)
                for (float b : steps)
                {
                    float a1, a2, a3, r2, g2, b2;
                    t.forward (&a1, &a2, &a3, r, g, b);
                    t.back (&r2, &g2, &b2, a1, a2, a3);
                    EXPECT_NEAR (r2, r, t.tolerance) << t.name;
                    EXPECT_NEAR (g2, g, t.tolerance) << t.name;
                    EXPECT_NEAR (b2, b, t.tolerance) << t.name;
                }
}

TEST (ColourSpaces, LabBytesAgainstReference)
{
    // 16 steps a channel: 4096 colours in one image.
    SxImageRgbaBytes image (64, 64), lab (64, 64);

    for (int i = 0; i < 4096; ++i)
    {
        // The low four bits give red, the next four green and the top four blue; multiplying by 17
        // maps 0..15 onto 0..255, so 15 gives 255.
        const int r = (i & 15) * 17, g = ((i >> 4) & 15) * 17, b = (i >> 8) * 17;
        // Alpha takes the low byte of the index, so an alpha mixed up with a colour channel shows
        // in the check on alpha.
        image.setPixel (sxPackColour ((uint8_t) (i & 255), (uint8_t) r, (uint8_t) g, (uint8_t) b), i % 64, i / 64);
    }

    imageRgbToLabBytes (image, lab);

    for (int i = 0; i < 4096; ++i)
    {
        const auto in = image.getPixel (i % 64, i / 64);
        const auto out = lab.getPixel (i % 64, i / 64);
        double l, a, b;
        referenceLab (in.r, in.g, in.b, l, a, b);

        auto clampByte = [] (double v) { return (int) std::min (255.0, std::max (0.0, v)); };
        // Byte L*a*b* stores L scaled by 2.55 and a and b offset by 128, each clamped to 0..255;
        // white's L of 100 gives 255. Rounding may differ by 1.
        EXPECT_NEAR (out.r, clampByte (l * 2.55), 1) << i;
        EXPECT_NEAR (out.g, clampByte (a + 128.0), 1) << i;
        EXPECT_NEAR (out.b, clampByte (b + 128.0), 1) << i;
        EXPECT_EQ (out.a, in.a);
    }

    // Back again: the byte form's quantisation costs little on average (dark saturated
    // colours lose most, lifted back into gamut); alpha is copied.
    SxImageRgbaBytes back (64, 64);
    imageLabBytesToRgb (back, lab);
    long total = 0;

    for (int i = 0; i < 4096; ++i)
    {
        const auto in = image.getPixel (i % 64, i / 64);
        const auto out = back.getPixel (i % 64, i / 64);
        total += std::abs (out.r - in.r) + std::abs (out.g - in.g) + std::abs (out.b - in.b);
        ASSERT_EQ (out.a, in.a);
    }

    // Mean absolute error per channel over all 4096 colours must stay under 2 steps.
    EXPECT_LT ((double) total / (3.0 * 4096.0), 2.0);
}

TEST (ColourSpaces, FloatImagesAndLightness)
{
    SxImageRgbaBytes image (3, 2);
    // Every pixel is opaque white with alpha 200 except (1, 1), which is black with alpha 10.
    image.fill (sxPackColour (200, 255, 255, 255));
    image.setPixel (sxPackColour (10, 0, 0, 0), 1, 1);

    SxImageRgbaFloat lab (3, 2);
    imageRgbToLabFloat (image, lab);
    // In the float L*a*b* image the r slot carries the alpha unchanged and the g slot carries L.
    EXPECT_EQ (lab.getPixel (0, 0).r, 200.0f);
    EXPECT_NEAR (lab.getPixel (0, 0).g, 100.0f, 0.01f);
    EXPECT_NEAR (lab.getPixel (1, 1).g, 0.0f, 1e-4f);

    float px[4] = { -7.0f, 0, 0, 0 };
    pixelRgbToLab (sxPackColour (0, 255, 255, 255), px);
    // pixelRgbToLab leaves the first slot untouched; only the colour slots after it are written.
    EXPECT_EQ (px[0], -7.0f);
    EXPECT_NEAR (px[1], 100.0f, 0.01f);

    SxImageAlphaByte light (3, 2);
    labFloatLightnessToAlpha (lab, light);
    EXPECT_GE (light.getValue (0, 0), 254);
    EXPECT_EQ (light.getValue (1, 1), 0);

    SxImageAlphaByte half (3, 2);
    // 51 out of 255 is 20 percent, so the lightness written back becomes L 20.
    std::fill (half.data, half.data + 6, (uint8_t) 51);
    alphaToLabFloatLightness (lab, half);
    EXPECT_NEAR (lab.getPixel (2, 0).g, 20.0f, 1e-4f);
    EXPECT_EQ (lab.getPixel (2, 0).r, 200.0f);

    SxImageRgbaBytes back (3, 2);
    imageLabFloatToRgb (back, lab);
    // Alpha passes through the float L*a*b* image and back to bytes unchanged.
    EXPECT_EQ (back.getPixel (0, 0).a, 200);
}

TEST (ColourSpaces, MismatchedSizesAreRefused)
{
    SxImageRgbaBytes image (4, 4), other (3, 4);
    image.fill (sxPackColour (255, 10, 20, 30));
    other.fill (sxPackColour (1, 2, 3, 4));
    // A destination of a different size is left as it was, not partly written.
    imageRgbToLabBytes (image, other);
    EXPECT_EQ (other.getPixel (0, 0).toWord(), sxPackColour (1, 2, 3, 4));

    SxImageRgbaFloat lab (2, 2);
    imageRgbToLabFloat (image, lab);
    // The float destination keeps its initial zero L because the sizes differ.
    EXPECT_EQ (lab.getPixel (0, 0).g, 0.0f);
}
