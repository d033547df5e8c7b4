/*
 * Checks the palette functions against exact ARGB words on tiny images built with argb and
 * paintPattern. Nearest-entry search and palette replacement come first. The bool argument of
 * replaceWithPalette reorders the palette vector in place, so each call gets its own copy. Path
 * projection, hue replacement, gradient maps and posterize follow, with empty or out-of-range
 * inputs expected to leave images untouched. The last test covers unique-colour collection, index
 * lookup and the grid and column swatch painters.
 */
#include <gtest/gtest.h>

#include "filters/SxPalettes.h"
#include "EffectsTestImages.h"

using namespace effectstest;

TEST (Palettes, NearestEntryFirstOfEqualsAndThreadedFormAgrees)
{
    // Entries 1 and 2 share the same RGB, so the lookup has a tie to settle; entry 3, white, is
    // the nearest to the near-white query.
    const std::vector<uint32_t> palette { argb (10, 0, 0, 0), argb (20, 200, 0, 0), argb (30, 200, 0, 0), argb (40, 255, 255, 255) };
    EXPECT_EQ (nearestPaletteIndex (palette, SxPixel { 99, 200, 0, 0 }), 1);   // first of equal entries
    EXPECT_EQ (nearestPaletteIndex (palette, SxPixel { 99, 240, 250, 240 }), 3);
    // An empty palette yields index 0.
    EXPECT_EQ (nearestPaletteIndex ({}, SxPixel { 99, 1, 2, 3 }), 0);

    SxImageRgbaBytes image (1, 1);
    image.setPixel (argb (99, 200, 0, 0), 0, 0);
    auto copy = palette;
    // With false the palette order is kept. The pixel takes the whole entry word, so its alpha 99
    // becomes the entry's 20.
    replaceWithPalette (image, copy, false);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), argb (20, 200, 0, 0));   // alpha included

    std::vector<uint32_t> unsorted { argb (255, 255, 255, 255), argb (255, 0, 0, 0), argb (255, 0, 200, 0), argb (255, 90, 0, 0) };
    SxImageRgbaBytes a (41, 33), b (41, 33), c (41, 1);
    paintPattern (a);
    b.copyFrom (a);
    auto p1 = unsorted, p2 = unsorted;
    // With true the vector is reordered in place, with black first and white last. Both forms must
    // end with the same order and the same image.
    replaceWithPalette (a, p1, true);
    replaceWithPaletteThreaded (b, p2, true);
    EXPECT_TRUE (a.equals (b));
    EXPECT_EQ (p1, p2);
    EXPECT_EQ (p1.front(), argb (255, 0, 0, 0));
    EXPECT_EQ (p1.back(), argb (255, 255, 255, 255));

    std::vector<uint32_t> empty;
    SxImageRgbaBytes untouched (b);
    // An empty palette must leave the image as it was in both the plain and threaded forms.
    replaceWithPalette (b, empty, true);
    replaceWithPaletteThreaded (b, empty, true);
    EXPECT_TRUE (b.equals (untouched));
    // Carries no expectation: a single-row image only has to pass through the threaded form.
    replaceWithPaletteThreaded (c, p2, false);   // one row: no split
}

TEST (Palettes, PalettePathAndHues)
{
    const std::vector<uint32_t> path { argb (255, 0, 0, 0), argb (255, 200, 0, 0), argb (255, 200, 200, 0) };
    // Worked case: on the black-to-red segment the query (100, 30, 0) projects half way, to (100,
    // 0, 0). The call returns 1 and writes that point with the path's alpha 255.
    SxPixel p { 9, 100, 30, 0 };
    EXPECT_EQ (nearestOnPalettePath (path, p), 1);
    EXPECT_EQ (p.toWord(), argb (255, 100, 0, 0));

    SxPixel q { 9, 1, 2, 3 };
    // A one-entry path has no segment, so 0 comes back and the pixel keeps every channel.
    EXPECT_EQ (nearestOnPalettePath ({ argb (255, 5, 5, 5) }, q), 0);
    EXPECT_EQ (q.toWord(), argb (9, 1, 2, 3));

    SxImageRgbaBytes image (1, 1);
    // (210, 120, 10) lands on the red-to-yellow segment at (200, 120, 0). Unlike
    // nearestOnPalettePath, the image form keeps the pixel's alpha 9.
    image.setPixel (argb (9, 210, 120, 10), 0, 0);
    mapToPalettePath (image, path);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), argb (9, 200, 120, 0));

    // Hue distance wraps at 360. 5 is 15 degrees from both 350 and 20, and the first entry wins; 6
    // is 16 from 350 but only 14 from 20.
    EXPECT_EQ (nearestHue ({ 350, 20 }, 5), 350);
    EXPECT_EQ (nearestHue ({ 350, 20 }, 6), 20);
    EXPECT_EQ (nearestHue ({ 100 }, 280), 100);

    SxImageRgbaBytes colours (2, 1);
    colours.setPixel (argb (7, 255, 0, 0), 0, 0);     // hue 0
    colours.setPixel (argb (7, 0, 0, 255), 1, 0);     // hue 240
    // Only the hue changes: full red and full blue keep their saturation, brightness and alpha 7,
    // so both become full green.
    replaceHues ({ 120 }, colours);
    EXPECT_EQ (colours.getPixel (0, 0).toWord(), argb (7, 0, 255, 0));
    EXPECT_EQ (colours.getPixel (1, 0).toWord(), argb (7, 0, 255, 0));

    // The target hue comes from the colour (0, 0, 200), hue 240, but the pixel keeps its own
    // brightness, giving 255 in blue rather than 200.
    replaceHuesFromColours ({ argb (255, 0, 0, 200) }, colours);
    EXPECT_EQ (colours.getPixel (0, 0).toWord(), argb (7, 0, 0, 255));

    SxImageRgbaBytes before (colours);
    replaceHues ({}, colours);
    EXPECT_TRUE (colours.equals (before));
}

TEST (Palettes, GradientMapsAndPosterize)
{
    const std::vector<uint32_t> five { argb (255, 10, 0, 0), argb (255, 0, 60, 0), argb (255, 0, 0, 90),
                                       argb (255, 120, 120, 0), argb (255, 250, 240, 230) };
    SxImageRgbaBytes image (2, 1);
    image.setPixel (argb (255, 255, 255, 255), 0, 0);
    image.setPixel (argb (255, 0, 0, 0), 1, 0);
    // White maps to the last of the five colours and black to the first.
    gradientMap (five, image);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), five[4]);
    EXPECT_EQ (image.getPixel (1, 0).toWord(), five[0]);

    SxImageRgbaBytes sharp (8, 8);
    sharp.fill (argb (255, 255, 255, 255));
    gradientMapSharpened (sharp, five);
    EXPECT_EQ (sharp.getPixel (3, 3).toWord(), five[4]);

    SxImageRgbaBytes before (image);
    // A four-colour list for gradientMap and a one-colour list for gradientMapSharpened both leave
    // the image unchanged.
    gradientMap ({ five[0], five[1], five[2], five[3] }, image);
    gradientMapSharpened (image, { five[0] });
    EXPECT_TRUE (image.equals (before));

    struct Case { int levels, in, out; };
    // With 2 levels, inputs below 128 go to 0 and the rest to 255. With 3 levels the steps are 0,
    // 127 and 254, and 85 is already on the middle step. Counts of 1, 0, 257 and -4 keep the
    // value, and 256 is the identity.
    const Case cases[] = { { 2, 0, 0 }, { 2, 127, 0 }, { 2, 128, 255 }, { 2, 255, 255 },
                           { 3, 255, 254 }, { 3, 84, 0 }, { 3, 85, 127 }, { 256, 77, 77 },
                           { 1, 200, 200 }, { 0, 200, 200 }, { 257, 200, 200 }, { -4, 9, 9 } };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes one (1, 1);
        one.setPixel (argb (33, c.in, c.in, c.in), 0, 0);
        // The same table must hold for the colour channels of an RGBA pixel, with alpha 33 kept,
        // and for a one-byte mask.
        posterize (one, c.levels);
        EXPECT_EQ (one.getPixel (0, 0).toWord(), argb (33, c.out, c.out, c.out)) << c.levels << " " << c.in;

        SxImageAlphaByte mask (1, 1);
        mask.data[0] = (uint8_t) c.in;
        posterizeAlpha (mask, c.levels);
        EXPECT_EQ (mask.data[0], c.out);
    }
}

TEST (Palettes, UniqueColoursAndSwatches)
{
    SxImageRgbaBytes image (3, 2);
    // Colours are compared with alpha included, so the alpha-254 copy of the fill is its own
    // entry. Entries come in row-major order of first appearance.
    image.fill (argb (255, 1, 1, 1));
    image.setPixel (argb (254, 1, 1, 1), 1, 0);
    image.setPixel (argb (255, 9, 9, 9), 0, 1);
    const auto unique = collectUniqueColours (image);
    ASSERT_EQ (unique.size(), 3u);
    EXPECT_EQ (unique[0], argb (255, 1, 1, 1));
    EXPECT_EQ (unique[1], argb (254, 1, 1, 1));
    // Lookup also matches alpha, so the 9-grey with alpha 0 is not found; an empty list gives -1.
    EXPECT_EQ (indexOfColour (unique, SxPixel::fromWord (argb (255, 9, 9, 9))), 2);
    EXPECT_EQ (indexOfColour (unique, SxPixel::fromWord (argb (0, 9, 9, 9))), -1);
    EXPECT_EQ (indexOfColour ({}, SxPixel::fromWord (0u)), -1);

    // Five colours: 2 rows and 2 columns plus one row, the sixth cell black.
    SxImageRgbaBytes grid (20, 30);
    grid.fill (argb (7, 7, 7, 7));
    std::vector<uint32_t> colours;
    for (int i = 0; i < 5; ++i)
        colours.push_back (argb (255, 40 * (i + 1), 0, 0));
    // Five colours on a 20 by 30 image give two columns and three rows of 10-pixel cells; the
    // unused sixth cell is painted opaque black.
    drawColourGrid (grid, colours);

    for (int k = 0; k < 6; ++k)
    {
        // Cell k is centred five pixels in from its corner at column k % 2 and row k / 2; for k =
        // 4 this is (5, 25).
        const int cx = (k % 2) * 10 + 5, cy = (k / 2) * 10 + 5;
        EXPECT_EQ (grid.getPixel (cx, cy).toWord(), k < 5 ? colours[(size_t) k] : argb (255, 0, 0, 0)) << k;
    }

    SxImageRgbaBytes tiny (1, 1);
    drawColourGrid (tiny, colours);   // cells of width 0 draw nothing beyond the black fill
    EXPECT_EQ (tiny.getPixel (0, 0).toWord(), argb (255, 0, 0, 0));

    SxImageRgbaBytes none (4, 4);
    // With no colours the pixel stays 0, so not even the black fill is applied.
    drawColourGrid (none, {});
    EXPECT_EQ (none.getPixel (1, 1).toWord(), 0u);

    SxImageRgbaBytes columns (40, 40);
    std::vector<int> swatches;
    for (int i = 0; i < 12; ++i)
        swatches.push_back ((int) argb (255, i * 20, 0, 0));
    drawColourColumns (columns, swatches);
    EXPECT_EQ (columns.getPixel (1, 1).toWord(), (uint32_t) swatches[0]);
    // Swatch 10 at y = 21 is still in the first column, so that column holds eleven swatches
    // before the next one starts at x = 3.
    EXPECT_EQ (columns.getPixel (1, 21).toWord(), (uint32_t) swatches[10]);
    EXPECT_EQ (columns.getPixel (3, 1).toWord(), (uint32_t) swatches[11]);   // twelfth starts the next column
}
