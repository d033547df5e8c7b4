/*
 * Exercises the image-filter bridge on a fixed synthetic scene: blur, quantise, bilateral, Lanczos
 * resize, gradient edges, watershed, anisotropic and tensor smoothing, and streamlines. Most tests
 * run a filter twice on copies and expect identical bytes, check that alpha survives untouched,
 * and check that refused parameters return false while leaving the image as it was. Shared helpers
 * build the scene and compare results.
 */
#include <gtest/gtest.h>

#include "algorithms/cimg/SxAnisotropicSmoothing.h"
#include "algorithms/cimg/SxCImgBridge.h"
#include "algorithms/cimg/SxCImgEdges.h"
#include "algorithms/cimg/SxTensorDiffusion.h"

#include <cmath>
#include <cstring>

namespace
{
    /** A photograph-like crop: gradients, a disc, a diagonal edge, grain and varied alpha. */
    void fillScene (SxImageRgbaBytes& image)
    {
        // Fixed seed, so every call paints the same bytes and the filters' results can be compared
        // across runs.
        uint32_t v = 7;

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                // Linear congruential step; bits 16 to 19 give 0..15, so grain runs from -8 to 7.
                v = v * 1103515245u + 12345u;
                const int grain = (int) ((v >> 16) & 15) - 8;
                int r = 60 + x, g = 120 + y / 2, b = 200 - y;

                // Disc centred at (40, 30) with radius sqrt (300), about 17.3, so a point 17 rows
                // above the centre still lies inside it.
                if ((x - 40) * (x - 40) + (y - 30) * (y - 30) < 300)
                    r = 240, g = 200, b = 60;

                // Pixels past the diagonal x + y = 110 are darkened, giving a straight edge; (100,
                // 10) sits exactly on it and stays in the lighter part.
                if (x + y > 110)
                    r /= 3, g /= 2;

                // The alpha argument wraps modulo 256, so alpha varies across the image; clamping
                // keeps the grain from wrapping the colour channels.
                image.setPixel (sxPackColour ((uint8_t) (x * 3 + y), (uint8_t) std::clamp (r + grain, 0, 255),
                                              (uint8_t) std::clamp (g + grain, 0, 255), (uint8_t) std::clamp (b + grain, 0, 255)), x, y);
            }
    }

    // Alpha must match at every pixel; the ASSERT stops at the first mismatch and reports its
    // coordinates.
    void expectAlphaKept (const SxImageRgbaBytes& result, const SxImageRgbaBytes& original)
    {
        ASSERT_EQ (result.width, original.width);

        for (int y = 0; y < result.height; ++y)
            for (int x = 0; x < result.width; ++x)
                ASSERT_EQ (result.getPixel (x, y).a, original.getPixel (x, y).a) << x << "," << y;
    }

    // Compares words with their low 8 bits shifted out, so a change only in those bits does not
    // count.
    bool colourChanged (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if ((a.getPixel (x, y).toWord() >> 8) != (b.getPixel (x, y).toWord() >> 8))
                    return true;

        return false;
    }
}

// On this 200 x 100 image a blur of -5 must equal sigma 10, which matches 5 percent of the
// 200-pixel side.
TEST (CImgBridge, BlurPercentRuleAndAlpha)
{
    SxImageRgbaBytes image (200, 100);
    fillScene (image);
    SxImageRgbaBytes byPercent (image), bySigma (image);

    ASSERT_TRUE (cimgBlurRgba (byPercent, -5.0f));
    ASSERT_TRUE (cimgBlurRgba (bySigma, 10.0f));
    EXPECT_TRUE (byPercent.equals (bySigma));
    EXPECT_TRUE (colourChanged (byPercent, image));
    expectAlphaKept (byPercent, image);

    SxImageRgbaBytes quantised (image);
    ASSERT_TRUE (cimgQuantizeRgba (quantised, 4));
    expectAlphaKept (quantised, image);
    // Zero levels are refused.
    EXPECT_FALSE (cimgQuantizeRgba (quantised, 0));

    SxImageRgbaBytes bilateral (image);
    ASSERT_TRUE (cimgBilateralRgba (bilateral, 3.0f, 20.0f, 10.0f, 0));
    // Zero iterations of the bilateral filter leave the image byte for byte; two iterations must
    // change it.
    EXPECT_TRUE (bilateral.equals (image));
    ASSERT_TRUE (cimgBilateralRgba (bilateral, 3.0f, 20.0f, 10.0f, 2));
    EXPECT_TRUE (colourChanged (bilateral, image));
    expectAlphaKept (bilateral, image);
}

TEST (CImgBridge, LanczosResize)
{
    SxImageRgbaBytes image (60, 40);
    fillScene (image);
    SxImageRgbaBytes same (image);
    // Keeping the old pointer shows that even a same-size resize puts the result in a new buffer.
    const auto* oldBuffer = same.pixels;

    ASSERT_TRUE (resizeRgbaLanczos (same, 60.0f, 40.0f));
    EXPECT_TRUE (same.equals (image));
    EXPECT_NE (same.pixels, oldBuffer);

    SxImageRgbaBytes half (image);
    ASSERT_TRUE (resizeRgbaLanczos (half, 30.0f, 20.0f));
    EXPECT_EQ (half.width, 30);
    EXPECT_EQ (half.height, 20);

    // Negative sizes are percentages of the current size.
    SxImageRgbaBytes percent (image);
    // Example: -50 of width 60 gives 30, and -25 of height 40 gives 10.
    ASSERT_TRUE (resizeRgbaLanczos (percent, -50.0f, -25.0f));
    EXPECT_EQ (percent.width, 30);
    EXPECT_EQ (percent.height, 10);

    SxImageRgbaBytes emptied (image);
    // A zero width empties the image yet still counts as success.
    ASSERT_TRUE (resizeRgbaLanczos (emptied, 0.0f, 10.0f));
    EXPECT_TRUE (emptied.isNull());

    // A size beyond the image cap is refused before anything is allocated.
    SxImageRgbaBytes huge (image);
    EXPECT_FALSE (resizeRgbaLanczos (huge, 1.0e6f, 1.0e6f));
    EXPECT_TRUE (huge.equals (image));
}

TEST (CImgEdges, ConstantInputs)
{
    SxImageAlphaByte mask (30, 20);
    // Filling 600 bytes from row 0 treats the 30 x 20 mask as contiguous.
    std::fill (mask.getLinePointer (0), mask.getLinePointer (0) + 600, (uint8_t) 90);
    // A constant mask has no gradient, so every byte must become 0.
    ASSERT_TRUE (gradientEdgesAlpha (mask, 1.5f, 1.0f, false));

    for (int i = 0; i < 600; ++i)
        ASSERT_EQ (mask.getLinePointer (0)[i], 0);

    SxImageRgbaBytes flat (30, 20);
    flat.fill (sxPackColour (77, 120, 130, 140));
    // A flat colour image turns black while its alpha of 77 is kept.
    ASSERT_TRUE (watershedRgba (flat, 10.0f, 1.0f, false));

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ (flat.getPixel (x, y).toWord(), sxPackColour (77, 0, 0, 0));

    SxImageAlphaByte flatMask (30, 20);
    std::fill (flatMask.getLinePointer (0), flatMask.getLinePointer (0) + 600, (uint8_t) 200);
    ASSERT_TRUE (watershedAlpha (flatMask, 10.0f, 0.0f));
    EXPECT_EQ (flatMask.getLinePointer (5)[5], 0);
}

TEST (CImgEdges, EdgesAndRegionsOfAScene)
{
    SxImageRgbaBytes image (120, 80);
    fillScene (image);

    SxImageRgbaBytes edges (image);
    ASSERT_TRUE (gradientEdgesRgba (edges, 1.0f, 1.0f, true));
    expectAlphaKept (edges, image);

    // Grey output, bright on the disc's rim, dark in the flat sky far from it.
    const auto rim = edges.getPixel (40, 30 - 17);
    EXPECT_EQ (rim.r, rim.g);
    EXPECT_EQ (rim.g, rim.b);
    EXPECT_GT ((int) rim.r, (int) edges.getPixel (100, 10).r);

    SxImageRgbaBytes regions (image);
    ASSERT_TRUE (watershedRgba (regions, 10.0f, 2.0f, false));
    expectAlphaKept (regions, image);
    EXPECT_TRUE (colourChanged (regions, image));

    // Tiny images have no interior to find minima in: no seeds, all black.
    SxImageRgbaBytes tiny (2, 2);
    // Watershed on 2 x 2 must still succeed, only producing black.
    tiny.fill (sxPackColour (255, 9, 9, 9));
    ASSERT_TRUE (watershedRgba (tiny, 10.0f, 0.0f, false));
    EXPECT_EQ (tiny.getPixel (1, 1).toWord(), sxPackColour (255, 0, 0, 0));
}

TEST (CImgSmoothing, AnisotropicPresetsAreDeterministic)
{
    SxImageRgbaBytes image (96, 72);
    fillScene (image);
    SxImageAlphaByte grey (image);

    // Each run feeds one smoothing variant the same grey image twice and expects identical output.
    for (int run = 0; run < 3; ++run)
    {
        SxImageAlphaByte first (grey), second (grey);
        bool ok1 = false, ok2 = false;

        switch (run)
        {
            case 0:  ok1 = anisotropicSmoothAlpha (first, 0.8f, 2.0f, true, 1, 2);  ok2 = anisotropicSmoothAlpha (second, 0.8f, 2.0f, true, 1, 2); break;
            case 1:  ok1 = anisotropicSmoothAlphaSharpened (first, 0.8f, 0.0f, true); ok2 = anisotropicSmoothAlphaSharpened (second, 0.8f, 0.0f, true); break;
            default: ok1 = anisotropicSmoothAlphaPasses (first, 0.8f, 0.5f, 2);   ok2 = anisotropicSmoothAlphaPasses (second, 0.8f, 0.5f, 2); break;
        }

        ASSERT_TRUE (ok1 && ok2) << run;
        // The memcmp spans 96 x 72 bytes from row 0, assuming the mask rows are contiguous.
        EXPECT_EQ (std::memcmp (first.getLinePointer (0), second.getLinePointer (0), 96 * 72), 0) << run;

        // The passes variant takes its tensors from the enlarged working copy scaled by
        // f = 96 / 1024, too weak to move a byte on a picture this small.
        if (run < 2)
        {
            EXPECT_NE (std::memcmp (first.getLinePointer (0), grey.getLinePointer (0), 96 * 72), 0) << run;
        }
    }

    SxImageRgbaBytes a (image), b (image);
    ASSERT_TRUE (anisotropicSmoothRgba (a, 0.8f, 0.5f, 2));
    ASSERT_TRUE (anisotropicSmoothRgba (b, 0.8f, 0.5f, 2));
    EXPECT_TRUE (a.equals (b));
    EXPECT_TRUE (colourChanged (a, image));
    expectAlphaKept (a, image);
}

TEST (CImgSmoothing, TensorFields)
{
    SxImageRgbaBytes image (120, 80);
    fillScene (image);

    // With the last flag set the tensor field has the image's own size.
    const auto full = diffusionTensorsRgba (image, 0.8f, 0.5f, false, true);
    EXPECT_EQ (full.width, 120);
    EXPECT_EQ (full.height, 80);

    // The working copy of a 120 x 80 image is 1001 x 667; resized back it has the image's size.
    const auto reduced = diffusionTensorsRgba (image, 0.8f, 0.5f, false, false);
    EXPECT_EQ (reduced.width, 1001);
    EXPECT_EQ (reduced.height, 667);
    const auto back = diffusionTensorsAlpha (SxImageAlphaByte (image), 0.8f, 0.5f, true, false);
    EXPECT_EQ (back.width, 120);
    EXPECT_EQ (back.height, 80);

    int w, h;
    // The longer side becomes 1001 and the shorter keeps the aspect, rounded: 1001 x 0.75 = 750.75
    // gives 751, and 1001 / 1.5 = 667.3 gives 667.
    anisotropicWorkingSize (800, 600, w, h);
    EXPECT_EQ (w, 1001);
    EXPECT_EQ (h, 751);
    anisotropicWorkingSize (600, 800, w, h);
    EXPECT_EQ (w, 751);
    EXPECT_EQ (h, 1001);

    // Tensor values must be finite, so no division in the field yields NaN or infinity.
    for (float v : full.values)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (CImgSmoothing, TensorDiffusionAndStreamlines)
{
    SxImageRgbaBytes image (96, 64);
    fillScene (image);

    // A constant mask stays constant.
    SxImageAlphaByte flat (40, 30);
    std::fill (flat.getLinePointer (0), flat.getLinePointer (0) + 1200, (uint8_t) 123);
    // With no field given, diffusion of a constant mask must leave every byte at 123.
    ASSERT_TRUE (tensorDiffuseAlpha (flat, 2.0f, false, nullptr));

    for (int i = 0; i < 1200; ++i)
        ASSERT_EQ (flat.getLinePointer (0)[i], 123);

    SxImageRgbaBytes a (image), b (image);
    ASSERT_TRUE (tensorDiffuseRgba (a, 8.0f, false));
    ASSERT_TRUE (tensorDiffuseRgba (b, 8.0f, false));
    EXPECT_TRUE (a.equals (b));
    EXPECT_TRUE (colourChanged (a, image));
    expectAlphaKept (a, image);

    // A field of another size is refused.
    const auto field = diffusionTensorsOfGrey (SxImageAlphaByte (image));
    SxImageAlphaByte small (10, 10);
    // A field computed from the 96 x 64 image cannot drive a 10 x 10 mask.
    EXPECT_FALSE (tensorDiffuseAlpha (small, 1.0f, false, &field));

    SxImageRgbaBytes s1 (image), s2 (image);
    ASSERT_TRUE (streamlineSmoothRgba (s1, 8.0f, 1.0f, 45.0f, 1.0f, nullptr, nullptr));
    // Passing the precomputed field must match passing none, so the field built internally is the
    // same one.
    ASSERT_TRUE (streamlineSmoothRgba (s2, 8.0f, 1.0f, 45.0f, 1.0f, &field, nullptr));
    EXPECT_TRUE (s1.equals (s2));
    EXPECT_TRUE (colourChanged (s1, image));
    expectAlphaKept (s1, image);

    // A zero mask gives no streamline anywhere: every pixel keeps the cleared value.
    SxImageAlphaByte zero (96, 64);
    SxImageRgbaBytes masked (image);
    ASSERT_TRUE (streamlineSmoothRgba (masked, 8.0f, 1.0f, 90.0f, 1.0f, &field, &zero));
    EXPECT_EQ (masked.getPixel (10, 10).toWord(), sxPackColour (image.getPixel (10, 10).a, 0, 0, 0));

    SxImageRgbaBytes refused (image);
    // Zero in the angle or in the second parameter is refused, and the image is left as it was.
    EXPECT_FALSE (streamlineSmoothRgba (refused, 8.0f, 1.0f, 0.0f, 1.0f, nullptr, nullptr));
    EXPECT_FALSE (streamlineSmoothRgba (refused, 8.0f, 0.0f, 45.0f, 1.0f, nullptr, nullptr));
    EXPECT_TRUE (refused.equals (image));
}
