/*
 * Checks the blend-mode filters against hand-worked values. The colour forms write base combined
 * with layer into a destination image. The tests also cover their single-byte, single-pixel and
 * constant-colour forms, masked burns and multiplies, and clipping to areas and to images of
 * different sizes. Small cases pin single numbers, while wide and exhaustive images are compared
 * with per-pixel formulas written out here, built on the integer multiply ((t >> 8) + t) >> 8 with
 * t = a × b + 128. Soft light mixes its result back towards the base by the layer's transparency,
 * while multiply moves the destination towards its result by the layer's alpha.
 */
#include <gtest/gtest.h>

#include "filters/SxBlendModes.h"
#include "filters/SxBlur.h"
#include "filters/SxToneCurves.h"

#include <functional>

namespace
{
    // Alpha comes first, then red, green and blue.
    SxPixel px (uint8_t a, uint8_t r, uint8_t g, uint8_t b)    { return { a, r, g, b }; }
    SxPixel grey (uint8_t a, uint8_t v)                           { return { a, v, v, v }; }

    // Fills through the pixel's packed word form.
    void fillWith (SxImageRgbaBytes& image, SxPixel p)             { image.fill (p.toWord()); }

    using ColourBlend = std::function<void (SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&)>;
}

TEST (BlendModes, SoftLightUnderMidGrey)
{
    // Opaque grey 128 keeps 0, 100 and 255 and turns 200 into 201; alpha is the base's.
    const int bases[]    = { 0, 100, 200, 255 };
    // For base 200: INT_MULT (200, 128) = 100, INT_MULT (100, 55) = 22, 255 − INT_MULT (127, 55) =
    // 228 and INT_MULT (228, 200) = 179, so 22 + 179 = 201.
    const int expected[] = { 0, 100, 201, 255 };

    SxImageRgbaBytes base (4, 1), layer (4, 1), dest (4, 1);
    fillWith (layer, grey (255, 128));
    // The destination starts as filler so the checks show every channel, alpha included, is
    // overwritten.
    fillWith (dest, px (9, 9, 9, 9));

    for (int i = 0; i < 4; ++i)
        base.setPixel (px (77, (uint8_t) bases[i], (uint8_t) bases[i], (uint8_t) bases[i]).toWord(), i, 0);

    softLightBlend (dest, base, layer);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (dest.getPixel (i, 0).r, expected[i]) << "base " << bases[i];
        EXPECT_EQ (dest.getPixel (i, 0).b, expected[i]) << "base " << bases[i];
        EXPECT_EQ (dest.getPixel (i, 0).a, 77);
    }
}

TEST (BlendModes, SoftLightLayerAlphaMovesTowardsBase)
{
    SxImageRgbaBytes base (2, 1), layer (2, 1), dest (2, 1);
    base.setPixel (px (200, 10, 120, 240).toWord(), 0, 0);
    base.setPixel (px (255, 200, 200, 200).toWord(), 1, 0);
    layer.setPixel (px (0, 255, 255, 255).toWord(), 0, 0);    // transparent: base comes through
    layer.setPixel (px (128, 128, 128, 128).toWord(), 1, 0);  // half: 201 towards 200 by 0.498
    fillWith (dest, px (1, 2, 3, 4));

    softLightBlend (dest, base, layer);

    // With a clear layer the whole word equals the base, alpha 200 included.
    EXPECT_EQ (dest.getPixel (0, 0).toWord(), px (200, 10, 120, 240).toWord());
    EXPECT_EQ (dest.getPixel (1, 0).r, 200);
    EXPECT_EQ (dest.getPixel (1, 0).a, 255);
}

TEST (BlendModes, MultiplyDividesBy256AndMixesByLayerAlpha)
{
    SxImageRgbaBytes base (3, 1), layer (3, 1), dest (3, 1);
    fillWith (base, grey (200, 255));
    layer.setPixel (grey (255, 255).toWord(), 0, 0);   // white on white: 254
    layer.setPixel (grey (0, 10).toWord(), 1, 0);      // transparent: destination stays
    layer.setPixel (grey (51, 0).toWord(), 2, 0);      // a = 0.2 of black over the destination
    fillWith (dest, px (100, 50, 50, 50));

    multiplyBlend (dest, base, layer);

    // 255 × 255 >> 8 = 254, with the base's alpha 200.
    EXPECT_EQ (dest.getPixel (0, 0).toWord(), grey (200, 254).toWord());
    EXPECT_EQ (dest.getPixel (1, 0).toWord(), px (100, 50, 50, 50).toWord());
    // Black over the base gives (200, 0, 0, 0); the destination moves 0.2 of the way there: alpha
    // 100 + 0.2 × 100 = 120, colour 50 − 0.2 × 50 = 40.
    EXPECT_EQ (dest.getPixel (2, 0).toWord(), px (120, 40, 40, 40).toWord());
}

TEST (BlendModes, MultiplyInPlaceByOpaqueBlackKeepsAlpha)
{
    SxImageRgbaBytes image (2, 2), black (2, 2);
    fillWith (image, px (90, 200, 150, 100));
    fillWith (black, grey (255, 0));

    // Base and destination are one image; colour goes to 0 while its alpha 90 stays.
    multiplyBlend (image, image, black);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (image.pixels[i].toWord(), grey (90, 0).toWord());
}

TEST (BlendModes, AreasAndMismatchedSizesStayInside)
{
    SxImageRgbaBytes base (5, 4), layer (5, 4);
    fillWith (base, grey (255, 200));
    fillWith (layer, grey (255, 0));

    // changed counts pixels whose red the opaque black layer multiplied to 0.
    struct Case { SxRect area; int changed; };
    // Start edges are truncated and end edges compared as floats, inclusively: 1.7 to 2.9 covers x
    // 1 and 2, and 0.2 to 0.9 covers row 0 only.
    const Case cases[] = {
        { { 1.0f, 1.0f, 2.0f, 2.0f }, 4 },         // inclusive edges
        { { 1.7f, 0.2f, 2.9f, 0.9f }, 2 },         // truncated start, float compare at the end
        { { 3.0f, 2.0f, 99.0f, 99.0f }, 4 },       // cut to the images
        { { -9.0f, -9.0f, -1.0f, -1.0f }, 0 },     // wholly outside: nothing
        { { 40.0f, 1.0f, 60.0f, 2.0f }, 0 },
        { emptyRect, 0 },                          // an area is its edges: the sentinel walks nothing
        { { 0.0f, 0.0f, 0.0f, 0.0f }, 1 },         // and all zeros is the single position (0, 0)
    };

    for (const auto& c : cases)
    {
        // A fresh copy per case, so only that case's area turns black.
        SxImageRgbaBytes dest (base);
        multiplyBlend (dest, base, layer, &c.area);

        int changed = 0;
        // 20 is the 5 × 4 pixel count.
        for (int i = 0; i < 20; ++i)
            changed += dest.pixels[i].r == 0 ? 1 : 0;

        EXPECT_EQ (changed, c.changed) << c.area.left << "," << c.area.top << "," << c.area.right << "," << c.area.bottom;
    }

    // A smaller destination or layer only receives what all images cover.
    SxImageRgbaBytes smallDest (2, 3), smallLayer (3, 2);
    fillWith (smallLayer, grey (255, 128));
    // Only the call is exercised here; its result is not checked.
    softLightBlend (smallDest, base, layer);
    softLightBlend (base, base, smallLayer);
    // The 3 × 2 layer covers x 0 to 2 and y 0 to 1, so (2, 1) gets soft light 201 while (3, 1) and
    // (2, 2) keep 200.
    EXPECT_EQ (base.getPixel (2, 1).r, 201);
    EXPECT_EQ (base.getPixel (3, 1).r, 200);
    EXPECT_EQ (base.getPixel (2, 2).r, 200);
}

TEST (BlendModes, BurnByMaskClipsItsAreaToTheBase)
{
    // A black mask burns every channel to 0; the area is clipped to the base like any
    // clipped area: empty means the whole base, outside is pulled onto the nearest edge.
    SxImageRgbaBytes base (4, 3);
    SxImageAlphaByte mask (4, 3);
    fillWith (base, grey (255, 200));

    struct Case { SxRect area; int changed; int x, y; };
    // Each case names a pixel that must end opaque black. Unlike multiplyBlend's areas, the far
    // area collapses onto corner (3, 2), the bottom 9 is cut to row 2, and the all-zero area burns
    // the whole base just as emptyRect does.
    const Case cases[] = {
        { { 1.0f, 1.0f, 2.0f, 9.0f }, 4, 2, 2 },
        { { 30.0f, 30.0f, 40.0f, 40.0f }, 1, 3, 2 },   // onto the far corner
        { { -5.0f, -5.0f, 1.0f, 0.0f }, 2, 1, 0 },
        { emptyRect, 12, 0, 0 },
        { { 0.0f, 0.0f, 0.0f, 0.0f }, 12, 3, 2 },
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes dest (base);
        // Strength 1 with the black mask burns fully inside the clipped area.
        burnByMask (dest, base, mask, 1.0f, &c.area);

        int changed = 0;
        for (int i = 0; i < 12; ++i)
            changed += dest.pixels[i].r == 0 ? 1 : 0;

        EXPECT_EQ (changed, c.changed) << c.area.left << "," << c.area.top << "," << c.area.right << "," << c.area.bottom;
        EXPECT_EQ (dest.getPixel (c.x, c.y).toWord(), grey (255, 0).toWord());
    }
}

TEST (BlendModes, ChannelFormulasOfOpaquePairs)
{
    // Each case is one opaque grey pixel, so only green is checked.
    struct Case { const char* name; ColourBlend fn; int b, l, expected; };

    // Hard light gives overlay's results with base and layer swapped (189 and 156), dodge clamps
    // at 255, linear burn matches 100 + 200 − 255 = 45 and floors at 0, and darken lerp at 0.5
    // lands halfway between 200 and the darker 100.
    const Case cases[] = {
        { "overlay dark base",    [] (auto& d, auto& b, auto& l) { overlayBlend (d, b, l); },           100, 200, 156 },
        { "overlay light base",   [] (auto& d, auto& b, auto& l) { overlayBlend (d, b, l); },           200, 100, 189 },
        { "hard light",           [] (auto& d, auto& b, auto& l) { hardLightBlend (d, b, l, 1.0f); },   100, 200, 189 },
        { "hard light dark",      [] (auto& d, auto& b, auto& l) { hardLightBlend (d, b, l, 1.0f); },   200, 100, 156 },
        { "screen",               [] (auto& d, auto& b, auto& l) { screenBlend (d, b, l); },            100, 200, 221 },
        { "dodge clamps",         [] (auto& d, auto& b, auto& l) { dodgeBlend (d, b, l); },             100, 200, 255 },
        { "dodge",                [] (auto& d, auto& b, auto& l) { dodgeBlend (d, b, l); },             100, 100, 164 },
        { "burn",                 [] (auto& d, auto& b, auto& l) { burnBlend (d, b, l, 1.0f); },        100, 200, 57 },
        { "burn by black",        [] (auto& d, auto& b, auto& l) { burnBlend (d, b, l, 1.0f); },        100, 0, 0 },
        { "darken",               [] (auto& d, auto& b, auto& l) { darkenBlend (d, b, l); },            100, 200, 100 },
        { "linear burn",          [] (auto& d, auto& b, auto& l) { linearBurnBlend (d, b, l); },        100, 200, 45 },
        { "linear burn floor",    [] (auto& d, auto& b, auto& l) { linearBurnBlend (d, b, l); },        100, 100, 0 },
        { "soft burn high",       [] (auto& d, auto& b, auto& l) { softBurnBlend (d, b, l); },          100, 200, 156 },
        { "soft burn low",        [] (auto& d, auto& b, auto& l) { softBurnBlend (d, b, l); },          100, 100, 82 },
        { "reflect clamps",       [] (auto& d, auto& b, auto& l) { reflectBlend (d, b, l); },           100, 200, 255 },
        { "reflect",              [] (auto& d, auto& b, auto& l) { reflectBlend (d, b, l); },           200, 100, 181 },
        { "reflect white base",   [] (auto& d, auto& b, auto& l) { reflectBlend (d, b, l); },           255, 0, 255 },
        { "lighten scaled",       [] (auto& d, auto& b, auto& l) { lightenScaledBlend (d, b, l, 0.5f); }, 90, 200, 100 },
        { "darken lerp half",     [] (auto& d, auto& b, auto& l) { darkenLerpBlend (d, b, l, 0.5f); },  200, 100, 150 },
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes base (1, 1), layer (1, 1), dest (1, 1);
        base.setPixel (grey (255, (uint8_t) c.b).toWord(), 0, 0);
        layer.setPixel (grey (255, (uint8_t) c.l).toWord(), 0, 0);
        // A destination of 7 shows each mode writes its own value instead of keeping what was
        // there.
        dest.setPixel (grey (255, 7).toWord(), 0, 0);

        c.fn (dest, base, layer);
        EXPECT_EQ (dest.getPixel (0, 0).g, c.expected) << c.name;
    }
}

TEST (BlendModes, AlphaMixLeavesDestinationWhereBothAreTransparent)
{
    SxImageRgbaBytes base (1, 1), layer (1, 1), dest (1, 1);
    base.setPixel (px (0, 10, 20, 30).toWord(), 0, 0);
    layer.setPixel (px (0, 40, 50, 60).toWord(), 0, 0);
    dest.setPixel (px (33, 1, 2, 3).toWord(), 0, 0);

    alphaMixBlend (dest, base, layer);
    EXPECT_EQ (dest.getPixel (0, 0).toWord(), px (33, 1, 2, 3).toWord());
}

TEST (BlendModes, SingleChannelImages)
{
    struct Case { const char* name; std::function<void (SxImageAlphaByte&, const SxImageAlphaByte&, const SxImageAlphaByte&)> fn;
                  int a, b, expected; };

    // Screen, hard light, overlay and multiply give the same numbers as the colour forms for the
    // same bytes: 221, 189, 156 and 254.
    const Case cases[] = {
        { "screen",          [] (auto& d, auto& a, auto& b) { screenAlpha (d, a, b); },              100, 200, 221 },
        { "hard light",      [] (auto& d, auto& a, auto& b) { hardLightAlpha (d, a, b); },           100, 200, 189 },
        { "overlay /128",    [] (auto& d, auto& a, auto& b) { overlayAlpha (d, a, b); },             100, 200, 156 },
        { "overlay /128 hi", [] (auto& d, auto& a, auto& b) { overlayAlpha (d, a, b); },             200, 50, 167 },
        { "multiply",        [] (auto& d, auto& a, auto& b) { multiplyAlpha (d, a, b); },            255, 255, 254 },
        { "lighten scaled",  [] (auto& d, auto& a, auto& b) { lightenScaledAlpha (d, a, b, 1.0f); }, 100, 200, 156 },
    };

    for (const auto& c : cases)
    {
        SxImageAlphaByte a (1, 1), b (1, 1), d (1, 1);
        a.data[0] = (uint8_t) c.a;
        b.data[0] = (uint8_t) c.b;
        c.fn (d, a, b);
        EXPECT_EQ (d.data[0], c.expected) << c.name;
    }
}

TEST (BlendModes, SinglePixelForms)
{
    SxPixel out {};
    // One layer value serves every channel; the base's alpha 40 is kept.
    pixelDodgeGray (out, px (40, 100, 100, 100), 100);
    EXPECT_EQ (out.toWord(), px (40, 164, 164, 164).toWord());

    // Channel by channel, layer 100 gives 164, 200 clamps to 255 and 0 leaves 100; the layer's
    // zero alpha does not stop it, unlike pixelDodge below.
    pixelDodgeColour (out, px (40, 100, 100, 100), px (0, 100, 200, 0));
    EXPECT_EQ (out.toWord(), px (40, 164, 255, 100).toWord());

    SxPixel p {};
    pixelBurn (p, grey (255, 100), grey (255, 200));
    // 66, while burnBlend on the same opaque bytes gives 57 in the channel table.
    EXPECT_EQ (p.toWord(), grey (255, 66).toWord());

    p = grey (255, 9);
    pixelDodge (p, grey (255, 100), grey (0, 100));     // transparent layer: no change
    EXPECT_EQ (p.toWord(), grey (255, 9).toWord());

    p = grey (255, 0);
    pixelOverlayColour (p, grey (255, 100), grey (255, 200));
    EXPECT_EQ (p.toWord(), grey (255, 156).toWord());

    p = grey (255, 0);
    pixelOverlayGray (p, grey (255, 200), 100);
    EXPECT_EQ (p.toWord(), grey (255, 189).toWord());
}

TEST (BlendModes, ConstantColourForms)
{
    // The colour is a packed word passed as int; one with the top byte set is negative.
    SxImageRgbaBytes base (1, 1), dest (1, 1);
    SxImageAlphaByte mask (1, 1);
    base.setPixel (px (90, 100, 100, 200).toWord(), 0, 0);

    // The result comes out opaque, not with the base's alpha 90.
    screenColour (dest, base, (int) px (255, 200, 200, 200).toWord());
    EXPECT_EQ (dest.getPixel (0, 0).toWord(), px (255, 221, 221, 243).toWord());

    // INT_MULT (b, colour channel) with the base's alpha, mixed in by INT_MULT (colour alpha, mask) / 255.
    mask.data[0] = 255;
    multiplyColourMasked (dest, base, mask, (int) px (255, 128, 128, 200).toWord());
    // INT_MULT (100, 128) = 50 and INT_MULT (200, 200) = 157 with the base's alpha 90; the weight
    // INT_MULT (255, 255) / 255 is 1, so the screen result is replaced outright.
    EXPECT_EQ (dest.getPixel (0, 0).toWord(), px (90, 50, 50, 157).toWord());
}

TEST (BlendModes, MaskedMultiplies)
{
    SxImageRgbaBytes base (2, 1), dest (2, 1);
    SxImageAlphaByte mask (2, 1), weight (2, 1);
    fillWith (base, grey (200, 200));
    mask.data[0] = 128;
    mask.data[1] = 128;

    // INT_MULT (200, 128) = 100, replacing the destination with the base's alpha.
    multiplyByMask (dest, base, mask, 1.0f);
    EXPECT_EQ (dest.getPixel (0, 0).toWord(), grey (200, 100).toWord());

    // A zero weight skips the position; a full weight is strength 1.
    fillWith (dest, grey (1, 1));
    weight.data[1] = 255;
    // Only weight[1] is set, and position 0 keeps its (1, 1) pixel.
    multiplyByMaskWeighted (dest, base, mask, &weight, 1.0f);
    EXPECT_EQ (dest.getPixel (0, 0).toWord(), grey (1, 1).toWord());
    EXPECT_EQ (dest.getPixel (1, 0).toWord(), grey (200, 100).toWord());

    // Half strength mixes with the base: trunc (200 x 0.5 + 100 x 0.5).
    multiplyByMask (dest, base, mask, 0.5f);
    EXPECT_EQ (dest.getPixel (1, 0).r, 150);
}

TEST (BlendModes, WideImagesMatchThePerPixelFormulas)
{
    // Every alpha class (clear, partial, opaque) in runs and alone, across widths that
    // leave remainders, against the formulas written out per pixel.
    constexpr int w = 67, h = 5;
    SxImageRgbaBytes base (w, h), layer (w, h), soft (w, h), multiplied (w, h);
    // A fixed-seed linear congruential sequence gives the same pixels on every run.
    uint32_t v = 99;

    for (int i = 0; i < w * h; ++i)
    {
        v = v * 1103515245u + 12345u;
        base.pixels[i] = SxPixel::fromWord (v);
        v = v * 1103515245u + 12345u;
        layer.pixels[i] = SxPixel::fromWord (v);
        // Runs of eight pixels cycle through clear, opaque, the random alpha and a pattern where
        // every third pixel is clear, so each alpha class appears both in runs and alone.
        const int run = (i / 8) % 4;
        layer.pixels[i].a = run == 0 ? 0 : (run == 1 ? 255 : (run == 2 ? layer.pixels[i].a : (uint8_t) (i % 3 == 0 ? 0 : 255)));
        v = v * 1103515245u + 12345u;
        multiplied.pixels[i] = SxPixel::fromWord (v);
    }

    // multiplyBlend mixes into the destination's prior contents, so a copy feeds the reference.
    SxImageRgbaBytes multipliedBefore (multiplied);
    softLightBlend (soft, base, layer);
    multiplyBlend (multiplied, base, layer);

    auto intMult = [] (int a, int b) { const int t = a * b + 128; return ((t >> 8) + t) >> 8; };

    for (int i = 0; i < w * h; ++i)
    {
        const auto b = base.pixels[i], l = layer.pixels[i];
        SxPixel s = b;
        // The pointers step through red, green and blue as c goes from 0 to 2.
        uint8_t* sc = &s.r;
        const uint8_t* bc = &b.r;
        const uint8_t* lc = &l.r;

        for (int c = 0; c < 3; ++c)
        {
            const int m = intMult (bc[c], lc[c]);
            const int scr = 255 - intMult (255 - lc[c], 255 - bc[c]);
            sc[c] = (uint8_t) (intMult (m, 255 - bc[c]) + intMult (scr, bc[c]));
        }

        // s began as the base, so it keeps the base's alpha; the colour moves back towards the
        // base by the layer's transparency.
        s.lerpTowards (b.toWord(), 1.0f - (float) l.a / 255.0f);
        // ASSERT stops at the first differing pixel rather than reporting all 335.
        ASSERT_EQ (soft.pixels[i].toWord(), s.toWord()) << "soft light, pixel " << i;

        // The multiply reference uses a plain >> 8 with the base's alpha, and the destination's
        // old pixel moves towards it by the layer's alpha.
        SxPixel m { b.a, (uint8_t) ((b.r * l.r) >> 8), (uint8_t) ((b.g * l.g) >> 8), (uint8_t) ((b.b * l.b) >> 8) };
        SxPixel d = multipliedBefore.pixels[i];
        d.lerpTowards (m.toWord(), (float) l.a / 255.0f);
        ASSERT_EQ (multiplied.pixels[i].toWord(), d.toWord()) << "multiply, pixel " << i;
    }
}

TEST (BlendModes, SoftLightOfEveryOpaquePair)
{
    // Base value along x, layer value along y, opaque: every pair of bytes once.
    SxImageRgbaBytes base (256, 256), layer (256, 256), dest (256, 256);

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // Red pairs base x with layer y, green base 255 − x with layer y, blue base x with
            // layer 255 − y, so each channel meets all 65,536 byte pairs.
            base.setPixel (px (255, (uint8_t) x, (uint8_t) (255 - x), (uint8_t) x).toWord(), x, y);
            layer.setPixel (px (255, (uint8_t) y, (uint8_t) y, (uint8_t) (255 - y)).toWord(), x, y);
        }

    softLightBlend (dest, base, layer);

    auto intMult = [] (int a, int b) { const int t = a * b + 128; return ((t >> 8) + t) >> 8; };
    auto soft = [&] (int b, int l)
    {
        return intMult (intMult (b, l), 255 - b) + intMult (255 - intMult (255 - l, 255 - b), b);
    };

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const auto p = dest.getPixel (x, y);
            ASSERT_EQ (p.r, soft (x, y)) << x << "," << y;
            ASSERT_EQ (p.g, soft (255 - x, y)) << x << "," << y;
            ASSERT_EQ (p.b, soft (x, 255 - y)) << x << "," << y;
        }
}

TEST (BlendModes, InvertedBlurSoftLightComposesItsSteps)
{
    // The reference chain is weighted desaturation, inversion, box blur, then soft light of the
    // source under the blurred layer.
    SxImageRgbaBytes source (2100, 3), image (2100, 3), expected (2100, 3), layer (2100, 3);

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2100; ++x)
            source.setPixel (px (255, (uint8_t) (x * 7), (uint8_t) (y * 60 + x), (uint8_t) (x / 9)).toWord(), x, y);

    // The radius grows with the larger side: 2100 / 1024 x 10.
    desaturateWeighted (layer, source, 0.33f, 0.34f, 0.33f, 1.0f);
    layer.invertColours();
    // 2100 / 1024 × 10 is about 20.5; the blur runs in place on the layer.
    boxBlur (layer, layer, 2100.0f / 1024.0f * 10.0f);
    // expected starts as the blurred layer before soft light writes into it.
    expected.copyFrom (layer);
    softLightBlend (expected, source, layer);

    invertedBlurSoftLight (image, source);
    EXPECT_TRUE (image.equals (expected));

    SxImageRgbaBytes wrongSize (5, 5);
    invertedBlurSoftLight (wrongSize, source);   // sizes differ: nothing changes
    // The pixel still holds the zero word the new image started with.
    EXPECT_EQ (wrongSize.getPixel (2, 2).toWord(), 0u);
}

TEST (BlendModes, MixingTwoOpaquePixelsStaysOpaqueForEveryLayerAlpha)
{
    // 255 x (1 - a) + 255 x a in floats can come out a hair under 255; the mix of two
    // equal alphas must give that alpha back, in the vector and the per-pixel paths
    // (a row of 256 + 3 pixels reaches both).
    const int width = 259;
    SxImageRgbaBytes base (width, 1), layer (width, 1);

    for (int x = 0; x < width; ++x)
    {
        base.setPixel (px (255, (uint8_t) x, 200, 17).toWord(), x, 0);
        layer.setPixel (px ((uint8_t) (x % 256), 255, (uint8_t) (255 - x % 256), 90).toWord(), x, 0);
    }

    const struct { const char* name; ColourBlend blend; } blends[] = {
        { "multiply",   [] (auto& d, auto& b, auto& l) { multiplyBlend (d, b, l); } },
        { "soft light", [] (auto& d, auto& b, auto& l) { softLightBlend (d, b, l); } },
    };

    for (auto& b : blends)
    {
        SCOPED_TRACE (b.name);
        SxImageRgbaBytes dest (width, 1);
        // Destination and base are both opaque, so multiply moves towards a result carrying alpha
        // 255 and soft light moves towards the base; alpha must stay exactly 255.
        fillWith (dest, px (255, 30, 60, 90));
        b.blend (dest, base, layer);

        for (int x = 0; x < width; ++x)
            ASSERT_EQ (dest.getPixel (x, 0).a, 255) << "layer alpha " << (x % 256);
    }

    // Between two different alphas the mix still lands between them.
    SxImageRgbaBytes dest (width, 1), halfBase (width, 1);
    fillWith (dest, px (200, 1, 2, 3));
    fillWith (halfBase, px (100, 1, 2, 3));
    // Destination alpha 200 moving towards the base's 100 by any fraction from 0 to 1 must stay
    // within 100 to 200.
    multiplyBlend (dest, halfBase, layer);

    for (int x = 0; x < width; ++x)
    {
        const int a = dest.getPixel (x, 0).a;
        ASSERT_TRUE (a >= 100 && a <= 200) << a;
    }
}
