/*
 * Tests the levels table builder, levels on a mask with an optional area, and the pencil-sketch
 * mask filter. makeLevelsTable maps bytes from a black/white point range through a gamma exponent,
 * blended by a mix factor. levelsAlpha applies such a table to a mask, and pencilSketchAlpha turns
 * dark strokes on a flat background into darker marks on white.
 */
#include <gtest/gtest.h>

#include "filters/SxLevels.h"
#include "filters/SxSketchMasks.h"
#include "EffectsTestImages.h"

using namespace effectstest;

TEST (Levels, TableCases)
{
    // Black 0, white 255, gamma 0.5 and mix 1 must give the identity.
    const auto identity = makeLevelsTable (0, 255, 0.5f, 1.0f);

    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (identity[(size_t) i], i);

    // With mix 0, the other settings have no effect, and the table is the identity.
    const auto unmixed = makeLevelsTable (60, 120, 0.9f, 0.0f);

    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (unmixed[(size_t) i], i);

    // White point at or below the black point: a hard threshold.
    const auto hard = makeLevelsTable (100, 80, 0.5f, 1.0f);
    // The hard threshold sits at the white point: 79 gives 0 and 80 gives 255.
    EXPECT_EQ (hard[79], 0);
    EXPECT_EQ (hard[80], 255);

    // Stretching 50..150 to 0..255; gamma 0 is the exponent 0.5, 1 is 8.65.
    EXPECT_EQ (makeLevelsTable (50, 150, 0.5f, 1.0f)[100], (int) (50.0 / (150.0f / 255.0f - 50.0f / 255.0f)));
    EXPECT_EQ (makeLevelsTable (0, 255, 0.0f, 1.0f)[64], (int) (std::pow (64.0f / 255.0f, 0.5f) * 255.0f));
    EXPECT_EQ (makeLevelsTable (0, 255, 1.0f, 1.0f)[200], (int) (std::pow (200.0f / 255.0f, 8.65f) * 255.0f));
}

TEST (Levels, AlphaKeepsZeroBytesAndClipsItsArea)
{
    SxImageAlphaByte mask (6, 4);
    paintMask (mask);
    // The first byte is forced to 0 so that the zero-byte rule is tested. Every other byte becomes
    // 255 when it is at least 101, and 0 otherwise.
    mask.getLinePointer (0)[0] = 0;
    const SxImageAlphaByte before (mask);

    levelsAlpha (mask, 100, 101, 0.5f, 1.0f, nullptr);
    EXPECT_EQ (mask.getValue (0, 0), 0);

    for (int y = 0; y < 4; ++y)
        for (int x = (y == 0 ? 1 : 0); x < 6; ++x)
            EXPECT_EQ (mask.getValue (x, y), before.getValue (x, y) >= 101 ? 255 : 0);

    SxImageAlphaByte clipped (before);
    // The area extends far off the image and is clipped. Because it starts at row 2, row 1 is left
    // unchanged and row 3 is thresholded.
    const SxRect outside (-50, 2, 1e12f, 1e9f);
    levelsAlpha (clipped, 100, 101, 0.5f, 1.0f, &outside);
    EXPECT_EQ (clipped.getValue (3, 1), before.getValue (3, 1));
    EXPECT_EQ (clipped.getValue (3, 3), before.getValue (3, 3) >= 101 ? 255 : 0);
}

TEST (PencilSketch, UniformImagesAndSizes)
{
    SxImageAlphaByte grey (16, 12), out (16, 12);
    grey.fillRect (SxRect (0, 0, 15, 11), 90);
    // A uniform grey image has no strokes, so every output byte is 255.
    pencilSketchAlpha (grey, out, 3.0f, 0.7f);

    for (int i = 0; i < 16 * 12; ++i)
        EXPECT_EQ (out.data[i], 255);

    SxImageAlphaByte black (16, 12);
    // An all-black image processed in place must have no byte above 0, which is checked through
    // its bounds.
    pencilSketchAlpha (black, black, 3.0f, 0.7f);
    EXPECT_EQ (black.getBoundsAbove (0).right, 0.0f);

    // A dark line on grey shows as a darker stroke; in place equals two images.
    grey.fillRect (SxRect (7, 0, 7, 11), 20);
    SxImageAlphaByte inPlace (grey);
    pencilSketchAlpha (grey, out, 3.0f, 0.7f);
    pencilSketchAlpha (inPlace, inPlace, 3.0f, 0.7f);
    EXPECT_TRUE (sameBytes (out, inPlace));
    EXPECT_LT (out.getValue (7, 5), 100);
    EXPECT_EQ (out.getValue (0, 5), 255);

    SxImageAlphaByte wrong (3, 3);
    // A 3×3 destination does not match the 16×12 source and must stay all zero.
    pencilSketchAlpha (grey, wrong, 3.0f, 0.7f);
    EXPECT_EQ (wrong.getBoundsAbove (0).right, 0.0f);
}
