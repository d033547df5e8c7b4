/*
 * Checks palette reduction. reducePalette replaces each pixel's colour with an entry from at most
 * the requested number of opaque colours, keeps alpha and can fill an index image. computePalette
 * only reports a palette, remapToPalette and reducePaletteFrom map onto a given palette or one
 * derived from another image, and reduceAlphaLevels quantises a mask. Rejected calls return an
 * empty palette or false and leave the image as it was.
 */
#include <gtest/gtest.h>

#include "algorithms/palette/SxPaletteReduction.h"
#include "algorithms/SyntheticPhoto.h"

#include <set>

namespace
{
    // Alpha is replaced by 255 so that a pixel's colour can be looked up among the opaque palette
    // entries whatever its own alpha.
    std::set<uint32_t> coloursOf (const SxImageRgbaBytes& image)
    {
        std::set<uint32_t> colours;

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const auto p = image.getPixel (x, y);
                colours.insert (sxPackColour (255, p.r, p.g, p.b));
            }

        return colours;
    }

    // Walks a's dimensions, so b must be at least as large.
    bool alphaEqual (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.getPixel (x, y).a != b.getPixel (x, y).a)
                    return false;

        return true;
    }
}

TEST (PaletteReduction, EightColoursKeepAlphaAndIndexThePalette)
{
    // Small (analysed whole) and large (analysed at 250 x 250) photographs.
    for (auto size : { std::pair<int, int> { 240, 180 }, std::pair<int, int> { 640, 360 } })
    {
        SxImageRgbaBytes image (size.first, size.second);
        fillSyntheticPhoto (image, false, true);
        const SxImageRgbaBytes before (image);
        SxImageAlphaByte indices (image.width, image.height);

        for (bool dither : { false, true })
        {
            // Restores the original before each dither pass. indices is reused, so every call must
            // rewrite all of it.
            image.copyFrom (before);
            const auto palette = reducePalette (image, 8, dither, &indices);

            ASSERT_FALSE (palette.empty());
            EXPECT_LE (palette.size(), 8u);
            EXPECT_TRUE (alphaEqual (image, before));

            const std::set<uint32_t> paletteSet (palette.begin(), palette.end());
            // Fewer distinct colours than entries is allowed, since an entry may go unused.
            EXPECT_LE (coloursOf (image).size(), palette.size());

            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                {
                    // Indices are stored row by row with a stride of the image width.
                    const int index = indices.data[y * image.width + x];
                    ASSERT_LT (index, (int) palette.size());
                    const auto p = image.getPixel (x, y);
                    ASSERT_EQ (sxPackColour (255, p.r, p.g, p.b), palette[(size_t) index]);
                    ASSERT_EQ (SxPixel::fromWord (palette[(size_t) index]).a, 255);
                }
        }
    }
}

TEST (PaletteReduction, FailuresLeaveTheImageUnchanged)
{
    SxImageRgbaBytes image (50, 40);
    fillSyntheticPhoto (image, false, true);
    const SxImageRgbaBytes before (image);

    // A palette of 1 or of 300 colours is rejected, as is an index image whose size differs from
    // the image.
    EXPECT_TRUE (reducePalette (image, 1, false, nullptr).empty());
    EXPECT_TRUE (reducePalette (image, 300, false, nullptr).empty());
    SxImageAlphaByte wrongSize (10, 10);
    EXPECT_TRUE (reducePalette (image, 8, false, &wrongSize).empty());
    EXPECT_FALSE (remapToPalette (image, {}, false));
    // None of the rejected calls may have touched a pixel.
    EXPECT_TRUE (image.equals (before));

    SxImageRgbaBytes empty;
    EXPECT_TRUE (reducePalette (empty, 8, false, nullptr).empty());
    EXPECT_TRUE (computePalette (empty, 8, false, 6).empty());
}

TEST (PaletteReduction, AlphaLevels)
{
    SxImageAlphaByte mask (300, 200);

    // Each row ramps from 0 to 255 across x, shifted by y / 20 (0 to 9) and wrapped by & 255, so
    // each level count has a spread of values to choose among.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.data[y * mask.width + x] = (uint8_t) ((x * 255 / (mask.width - 1) + y / 20) & 255);

    for (int n : { 2, 4, 7 })
    {
        SxImageAlphaByte copy (mask.width, mask.height);
        std::copy (mask.data, mask.data + mask.width * mask.height, copy.data);
        ASSERT_TRUE (reduceAlphaLevels (copy, n, false));

        std::set<int> values (copy.data, copy.data + copy.width * copy.height);
        // At least two values survive for every n tried, including n = 2.
        EXPECT_LE ((int) values.size(), n);
        EXPECT_GE ((int) values.size(), 2);
    }
}

TEST (PaletteReduction, ComputePaletteSortsDarkestFirstAndLeavesTheImage)
{
    SxImageRgbaBytes image (520, 300);
    fillSyntheticPhoto (image, false);
    const SxImageRgbaBytes before (image);

    const auto palette = computePalette (image, 6, true, 6);
    ASSERT_FALSE (palette.empty());
    EXPECT_LE (palette.size(), 6u);
    // computePalette only reads the image; it must be pixel-for-pixel unchanged.
    EXPECT_TRUE (image.equals (before));

    // Brightness is the plain channel sum, so the entries must come in non-decreasing order of r +
    // g + b.
    auto brightness = [] (uint32_t c) { const auto p = SxPixel::fromWord (c); return p.r + p.g + p.b; };

    for (size_t i = 1; i < palette.size(); ++i)
        EXPECT_LE (brightness (palette[i - 1]), brightness (palette[i]));
}

TEST (PaletteReduction, RemapToGivenPaletteAndFromAnotherSource)
{
    SxImageRgbaBytes image (120, 90);
    fillSyntheticPhoto (image, false, true);
    const SxImageRgbaBytes before (image);

    const std::vector<uint32_t> palette { sxPackColour (255, 0, 0, 0), sxPackColour (255, 250, 250, 250),
                                          sxPackColour (255, 200, 40, 30), sxPackColour (255, 40, 90, 200) };
    ASSERT_TRUE (remapToPalette (image, palette, false));
    EXPECT_TRUE (alphaEqual (image, before));

    for (auto c : coloursOf (image))
        EXPECT_NE (std::find (palette.begin(), palette.end(), c), palette.end());

    // A large target takes its palette from a small source stretched to 250 x 250.
    SxImageRgbaBytes target (600, 100), source (60, 40);
    fillSyntheticPhoto (target, false, true);
    const SxImageRgbaBytes targetBefore (target);
    // The source is one flat colour, yet the returned palette must still cover every colour found
    // in the target afterwards.
    source.fill (sxPackColour (255, 10, 200, 30));

    const auto used = reducePaletteFrom (target, 4, false, source);
    ASSERT_FALSE (used.empty());
    EXPECT_TRUE (alphaEqual (target, targetBefore));

    for (auto c : coloursOf (target))
        EXPECT_NE (std::find (used.begin(), used.end(), c), used.end());
}
