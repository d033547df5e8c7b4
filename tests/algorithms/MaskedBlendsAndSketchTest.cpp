/*
 * Checks the masked blend modes and the sketch effects against worked pixel values. The blends
 * take a destination, base, layer and byte mask of one size. The tests check exact results, what a
 * zero mask gives, that an area limits the change, and that other sizes are refused. Sketch
 * effects are tested three ways: through their per-pixel functions, through tone band masks on a
 * grey ramp, and as whole images. Whole images must keep alpha 0 and 255, match when run in place,
 * and leave a mismatched destination alone.
 */
#include <gtest/gtest.h>

#include "algorithms/masks/SxMaskedBlends.h"
#include "algorithms/masks/SxSketchEffects.h"
#include "filters/SxToneCurves.h"

#include <functional>
#include <memory>

namespace
{
    /** Every byte value 0..255 in R, a reversed ramp in G, a fixed B. */
    void fillRamp (SxImageRgbaBytes& image, uint8_t alpha)
    {
        // v is the running pixel index modulo 256, so a 16 × 16 image holds each red value exactly
        // once.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const int v = (y * image.width + x) & 255;
                image.setPixel (sxPackColour (alpha, (uint8_t) v, (uint8_t) (255 - v), 77), x, y);
            }
    }

    void fillMask (SxImageAlphaByte& mask, uint8_t v)
    {
        std::fill (mask.data, mask.data + (size_t) mask.width * (size_t) mask.height, v);
    }

    using MaskedBlend = std::function<void (SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageAlphaByte&)>;
}

TEST (MaskedBlends, MultiplyByWhiteLowersByOne)
{
    SxImageRgbaBytes base (16, 16), layer (16, 16), out (16, 16);
    fillRamp (base, 200);
    layer.fill (sxPackColour (255, 255, 255, 255));
    out.copyFrom (base);
    SxImageAlphaByte mask (16, 16);
    fillMask (mask, 255);

    // Multiplying by 255 gives (v × 255) >> 8, one below v for every v from 1 to 255: 100 × 255 =
    // 25500, and >> 8 gives 99. Zero stays 0, blue 77 becomes 76, and alpha comes from the base.
    multiplyThroughMask (out, base, layer, mask, 1.0f);

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const auto b = base.getPixel (x, y), o = out.getPixel (x, y);
            ASSERT_EQ (o.r, b.r == 0 ? 0 : b.r - 1);
            ASSERT_EQ (o.g, b.g == 0 ? 0 : b.g - 1);
            ASSERT_EQ (o.b, b.b - 1);
            ASSERT_EQ (o.a, 200);
        }

    // Squared: p = v x 255 >> 8, then p x p >> 8.
    out.copyFrom (base);
    multiplySquaredThroughMask (out, base, layer, mask, 1.0f);
    // p = 51000 >> 8 = 199, and (199 × 199) >> 8 = 154. The expected value mixes 154 with the
    // original 200 by k = 65025/65535, which truncates to 154.
    const int p = (200 * 255) >> 8;
    const float k = 65025.0f / 65535.0f;
    // The first squared call already changed out, so pixel (0,0) is reset in both images to a
    // known 200 before the checked call.
    base.setPixel (sxPackColour (255, 200, 200, 200), 0, 0);
    out.setPixel (base.getPixel (0, 0).toWord(), 0, 0);
    multiplySquaredThroughMask (out, base, layer, mask, 1.0f);
    EXPECT_EQ (out.getPixel (0, 0).r, (int) ((float) ((p * p) >> 8) * k + 200.0f * (1.0f - k)));

    // A zero mask leaves the destination; an area limits the change and may reach outside.
    SxImageAlphaByte none (16, 16);
    SxImageRgbaBytes kept (16, 16);
    kept.fill (sxPackColour (9, 9, 9, 9));
    // With a zero mask the multiply leaves the destination as it was: a fill of 9s that matches
    // neither input.
    multiplyThroughMask (kept, base, layer, none, 1.0f);
    EXPECT_EQ (kept.getPixel (3, 3).toWord(), sxPackColour (9, 9, 9, 9));

    const SxRect area (-10.0f, -10.0f, 1.0f, 1.0f);
    kept.copyFrom (base);
    // The area reaches in from negative coordinates, so pixel (1,1) changes but pixel (2,2) does
    // not.
    multiplyThroughMask (kept, base, layer, mask, 1.0f, &area);
    EXPECT_EQ (kept.getPixel (1, 1).r, base.getPixel (1, 1).r - 1);
    EXPECT_EQ (kept.getPixel (2, 2).r, base.getPixel (2, 2).r);
}

TEST (MaskedBlends, ZeroMaskGivesTheBase)
{
    SxImageRgbaBytes base (16, 16), layer (16, 16);
    fillRamp (base, 255);
    fillRamp (layer, 180);
    SxImageAlphaByte mask (16, 16);

    const MaskedBlend blends[] = {
        [] (auto& d, auto& b, auto& l, auto& m) { dodgeBurnThroughMask (d, b, l, m); },
        [] (auto& d, auto& b, auto& l, auto& m) { dodgeBurnGreyThroughMask (d, b, l, m, 0.5f); },
        [] (auto& d, auto& b, auto& l, auto& m) { dodgeBurnLightnessThroughMask (d, b, l, m); },
        [] (auto& d, auto& b, auto& l, auto& m) { burnGreyThroughMask (d, b, l, m); },
        [] (auto& d, auto& b, auto& l, auto& m) { dodgeGreyThroughMask (d, b, l, m); },
        [] (auto& d, auto& b, auto& l, auto& m) { overlayLuminanceThroughMask (d, b, l, m); },
    };

    int index = 0;

    for (const auto& blend : blends)
    {
        SxImageRgbaBytes out (16, 16);
        out.fill (sxPackColour (255, 1, 2, 3));
        // Unlike the multiply, these blends write the base where the mask is zero, so the 1, 2, 3
        // fill must be replaced entirely.
        blend (out, base, layer, mask);
        EXPECT_TRUE (out.equals (base)) << "blend " << index;

        // With the mask full, something changes.
        SxImageAlphaByte full (16, 16);
        fillMask (full, 255);
        out.copyFrom (base);
        blend (out, base, layer, full);
        // Rules out a blend that passes the zero-mask check by only copying the base.
        EXPECT_FALSE (out.equals (base)) << "blend " << index;
        ++index;
    }
}

TEST (MaskedBlends, DodgeBurnPixels)
{
    // Grey layer 128 over base 100, full mask: M mixes the burn and the dodge half and half.
    SxImageRgbaBytes base (1, 1), layer (1, 1), out (1, 1);
    base.fill (sxPackColour (255, 100, 100, 100));
    layer.fill (sxPackColour (255, 128, 128, 128));
    SxImageAlphaByte mask (1, 1);
    fillMask (mask, 255);

    out.copyFrom (base);
    burnGreyThroughMask (out, base, layer, mask);
    // Layer 128 is about 0.502 of full, so the burn removes 0.498 of the 155 headroom from 100:
    // 100 − 77.2 = 22.8, truncated to 22.
    const int burn = (int) (100.0f - (1.0f - 128.0f / 255.0f) * 155.0f);
    EXPECT_EQ (out.getPixel (0, 0).r, burn);

    out.copyFrom (base);
    dodgeGreyThroughMask (out, base, layer, mask);
    // Dodge divides by the layer's complement: 100 × 256 / 128 = 200, capped at 255.
    EXPECT_EQ (out.getPixel (0, 0).r, std::min (255, 100 * 256 / (256 - 128)));

    // The overlay with mask 255 is the overlay composited over the destination.
    out.fill (sxPackColour (255, 0, 0, 0));
    overlayLuminanceThroughMask (out, base, layer, mask);
    // The weights 0.15, 0.7 and 0.15 sum to 1, so a grey 128 layer has luminance about 128 and the
    // result is about (100 × 128) >> 7 = 100.
    EXPECT_EQ (out.getPixel (0, 0).r, (100 * (int) (0.15f * 128 + 0.7f * 128 + 0.15f * 128)) >> 7);

    // Mismatched sizes are refused.
    SxImageRgbaBytes small (1, 2);
    small.fill (sxPackColour (1, 1, 1, 1));
    // Base, layer and mask are 1 × 1 while the destination is 1 × 2, so nothing is written.
    dodgeBurnThroughMask (small, base, layer, mask);
    EXPECT_EQ (small.getPixel (0, 0).toWord(), sxPackColour (1, 1, 1, 1));
}

TEST (MaskedBlends, LightContrast)
{
    SxImageRgbaBytes base (1, 1), layer (1, 1), out (1, 1);
    base.fill (sxPackColour (255, 200, 100, 150));
    layer.fill (sxPackColour (90, 0, 0, 0));
    // Amount 1 gives red about 2 × 145 − 255 = 35 and holds green's negative 2 × 100 − 255 at 0.
    // The output alpha is the layer's 90.
    lightContrastBlend (out, base, layer, 1.0f);
    // s1 = 2v - 255 (limited at 0), s2 = 2 s1 - 255 roughly.
    EXPECT_NEAR (out.getPixel (0, 0).r, 2 * (2 * 200 - 255) - 255, 2);
    EXPECT_EQ (out.getPixel (0, 0).g, 0);
    EXPECT_EQ (out.getPixel (0, 0).a, 90);

    lightContrastBlend (out, base, layer, 0.0f);
    // Amount 0 still applies the first step: 2 × 200 − 255 = 145.
    EXPECT_NEAR (out.getPixel (0, 0).r, 2 * 200 - 255, 1);
}

TEST (SketchEffects, PixelSteps)
{
    const SxPixel source { 200, 180, 90, 40 };

    // Bright blur: h = 0, the shade step returns the source.
    EXPECT_EQ (sketchShadePixel (source, 30, 200, 1.0f, 1.2f).toWord(), source.toWord());
    EXPECT_EQ (sketchOverlayPixel (source, 30, 200, 0.0f).toWord(), source.toWord());
    EXPECT_EQ (sketchLightPixel (source, 30, 200, 0.0f, 1.0f).toWord(), source.toWord());
    // A zero fourth argument also returns the source, even with the dark blur value of 10.
    EXPECT_EQ (sketchShadePixel (source, 30, 10, 0.0f, 1.0f).toWord(), source.toWord());
    EXPECT_EQ (midtoneContrastPixel (source, 128, 0.0f).toWord(), source.toWord());

    // Dark blur: h = 1, half-way between the twice-overlaid pixel and the source.
    SxPixel twice = source;
    // In HSL form the lightness sits in g, and the loop applies the curve for 30 to it twice.
    pixelRgbToHsl (twice);

    for (int i = 0; i < 2; ++i)
    {
        const int l = twice.g;
        // Below 128 the lightness scales by 30/128, and above it the distance to 255 scales by
        // 225/128. Lightness 100 becomes 23, then 5.
        twice.g = (uint8_t) (l >= 128 ? (int) (255.0f - (float) (255 - l) * (255 - 30) / 128.0f) : (int) ((float) l * 30 / 128.0f));
    }

    pixelHslToRgb (twice);
    twice.lerpTowards (source.toWord(), 0.5f);
    EXPECT_EQ (sketchShadePixel (source, 30, 10, 1.0f, 1.0f).toWord(), twice.toWord());

    // Transparent pixels keep alpha 0.
    const SxPixel clear { 0, 120, 60, 30 };
    // Alpha 0 must survive each pixel step, whatever the blur value.
    EXPECT_EQ (sketchShadePixel (clear, 30, 10, 1.0f, 1.0f).a, 0);
    EXPECT_EQ (sketchLightPixel (clear, 30, 250, 1.0f, 1.0f).a, 0);
    EXPECT_EQ (sketchOverlayPixel (clear, 30, 10, 1.0f).a, 0);
}

TEST (SketchEffects, ToneBands)
{
    SxImageRgbaBytes image (256, 1);

    for (int i = 0; i < 256; ++i)
        image.setPixel (sxPackColour (255, (uint8_t) i, (uint8_t) i, (uint8_t) i), i, 0);

    SxImageAlphaByte mask (256, 1);
    // Full 255 from 0 to 75, then a fall over 25 levels. Level 87 is 12 past the edge, so 255 ×
    // 13/25 = 132.6 gives 132, and 100 reaches 0.
    toneBandMask (image, mask, 0, 75, 25);
    EXPECT_EQ (mask.getValue (0, 0), 255);
    EXPECT_EQ (mask.getValue (75, 0), 255);
    EXPECT_EQ (mask.getValue (87, 0), 132);
    EXPECT_EQ (mask.getValue (100, 0), 0);
    EXPECT_EQ (mask.getValue (255, 0), 0);

    // With softness 50 the upper band gives 153 at 90, 255 inside at 105, and 0 at 160.
    toneBandMaskUpper (image, mask, 100, 110, 50);
    EXPECT_EQ (mask.getValue (90, 0), 153);
    EXPECT_EQ (mask.getValue (105, 0), 255);
    EXPECT_EQ (mask.getValue (160, 0), 0);

    // With softness 0 the band is hard, and 90 drops to 0.
    toneBandMaskUpper (image, mask, 100, 110, 0);
    EXPECT_EQ (mask.getValue (90, 0), 0);
    EXPECT_EQ (mask.getValue (105, 0), 255);
}

TEST (SketchEffects, WholeImages)
{
    SxImageRgbaBytes source (64, 48);

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixel (sxPackColour (x < 4 ? 0 : 255, (uint8_t) (x * 4), (uint8_t) (y * 5), (uint8_t) ((x + y) * 2)), x, y);

    using Effect = std::function<void (SxImageRgbaBytes&, const SxImageRgbaBytes&)>;
    const Effect effects[] = {
        [] (auto& d, auto& s) { sketchColour (d, s, 1.0f, 1.0f, 1.0f); },
        [] (auto& d, auto& s) { sketchColourLight (d, s, 1.0f); },
        [] (auto& d, auto& s) { sketchOverlay (d, s, 1.0f); },
        [] (auto& d, auto& s) { sketchColourLevelled (d, s, 1.0f, 1.0f, 1.0f); },
        [] (auto& d, auto& s) { sketchColourToned (d, s, 1.0f, 1.0f, 1.0f); },
        [] (auto& d, auto& s) { sketchDesaturated (d, s, 1.0f, 1.0f, 0.5f, 0.3f); },
    };

    int index = 0;

    for (const auto& effect : effects)
    {
        SxImageRgbaBytes out (64, 48);
        effect (out, source);
        EXPECT_FALSE (out.equals (source)) << index;
        EXPECT_EQ (out.getPixel (1, 10).a, 0) << index;
        EXPECT_EQ (out.getPixel (30, 10).a, 255) << index;

        // In place gives the same picture.
        std::unique_ptr<SxImageRgbaBytes> inPlace (source.createCopy());
        // One image serves as both source and destination, and the result must still match the
        // separate-output run.
        effect (*inPlace, *inPlace);
        EXPECT_TRUE (inPlace->equals (out)) << index;

        SxImageRgbaBytes wrong (10, 10);
        // A 10 × 10 destination differs from the 64 × 48 source, so it must stay as freshly made,
        // with a zero word at (5,5).
        effect (wrong, source);
        EXPECT_EQ (wrong.getPixel (5, 5).toWord(), 0u) << index;
        ++index;
    }
}
