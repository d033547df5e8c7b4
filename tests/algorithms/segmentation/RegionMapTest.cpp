/*
 * Checks RegionMap, which turns a label image into regions keyed by regionKeyOf of each pixel
 * colour. It rewrites the label image with those keys and keeps a neighbour list for every region.
 * The tests build maps, then merge regions by pair or by uniform source colour, sort ids, compute
 * mean colours, snap them to a palette and compare brightness. After each change they check that
 * ids, regions and neighbour lists still agree. The constructor that takes destination, source and
 * label images does the whole build and can paint the destination with palette colours.
 */
#include <gtest/gtest.h>

#include "algorithms/segmentation/SxRegionMap.h"

#include <set>

namespace
{
    uint32_t opaque (uint8_t r, uint8_t g, uint8_t b) { return sxPackColour (255, r, g, b); }

    /** Key of an opaque colour as the map computes it. */
    int keyOf (uint8_t r, uint8_t g, uint8_t b) { return regionKeyOf (SxPixel::fromWord (opaque (r, g, b))); }

    /** Columns of colours: each x takes the colour of its column entry. */
    SxImageRgbaBytes* columns (int height, const std::vector<uint32_t>& colours)
    {
        // The image is allocated with new and the caller owns it; every caller here wraps it in
        // unique_ptr.
        auto* image = new SxImageRgbaBytes ((int) colours.size(), height);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < image->width; ++x)
                image->setPixel (colours[(size_t) x], x, y);

        return image;
    }

    void expectSymmetric (const RegionMap& map)
    {
        // Every id must have a region, no region may list itself, and each neighbour must list the
        // id back exactly once.
        for (const int id : map.ids)
        {
            ASSERT_NE (map.findRegion (id), nullptr);

            for (const int n : map.getNeighbours (id))
            {
                EXPECT_NE (n, id);
                const auto back = map.getNeighbours (n);
                EXPECT_EQ (std::count (back.begin(), back.end(), id), 1) << id << " <-> " << n;
            }
        }
    }
}

TEST (RegionMap, KeysAndTheRewrittenLabelImage)
{
    // Two rows of four columns: black, white, (254, 254, 254) and (1, 2, 3).
    std::unique_ptr<SxImageRgbaBytes> labels (columns (2, { opaque (0, 0, 0), opaque (255, 255, 255), opaque (254, 254, 254), opaque (1, 2, 3) }));
    RegionMap map;
    buildRegionsFromLabelImage (*labels, map);

    // Ids come out ascending. As the expectations show, black keys to 1, (1, 2, 3) to 0x010204,
    // and both white and (254, 254, 254) to 0xFEFEFF.
    EXPECT_EQ (map.ids, (std::vector<int> { 1, 0x010204, 0xFEFEFF }));
    EXPECT_EQ (labels->getPixel (0, 0).toWord(), opaque (0, 0, 1));
    EXPECT_EQ (labels->getPixel (1, 1).toWord(), opaque (0xFE, 0xFE, 0xFF));

    // White and (254, 254, 254) share one region.
    ASSERT_NE (map.findRegion (0xFEFEFF), nullptr);
    EXPECT_EQ (map.findRegion (0xFEFEFF)->pixels.size(), 4u);

    int x, y, w, h;
    // The shared region spans columns 1 and 2 over both rows.
    map.findRegion (0xFEFEFF)->getBounds (&x, &y, &w, &h);
    EXPECT_EQ (x, 1);
    EXPECT_EQ (y, 0);
    EXPECT_EQ (w, 2);
    EXPECT_EQ (h, 2);

    // Neighbour lists are ascending: the black column touches only the grey region, which touches
    // both of the others.
    EXPECT_EQ (map.getNeighbours (1), (std::vector<int> { 0xFEFEFF }));
    EXPECT_EQ (map.getNeighbours (0xFEFEFF), (std::vector<int> { 1, 0x010204 }));
    expectSymmetric (map);
}

TEST (RegionMap, OneColourAndCheckerboard)
{
    SxImageRgbaBytes flat (5, 4);
    flat.fill (opaque (9, 9, 9));
    RegionMap one;
    buildRegionsFromLabelImage (flat, one);
    ASSERT_EQ (one.ids.size(), 1u);
    EXPECT_EQ (one.findRegion (one.ids[0])->pixels.size(), 20u);
    EXPECT_TRUE (one.getNeighbours (one.ids[0]).empty());
    // With a single region there is nothing to merge.
    one.mergeUniformRegions (flat);
    EXPECT_EQ (one.ids.size(), 1u);

    SxImageRgbaBytes board (6, 6);

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            board.setPixel ((x + y) % 2 == 0 ? opaque (200, 0, 0) : opaque (0, 0, 200), x, y);

    RegionMap map;
    buildRegionsFromLabelImage (board, map);
    const int red = keyOf (200, 0, 0), blue = keyOf (0, 0, 200);
    // Each colour's pixels touch only the other colour, so each region has exactly one neighbour.
    EXPECT_EQ (map.getNeighbours (red), (std::vector<int> { blue }));
    EXPECT_EQ (map.getNeighbours (blue), (std::vector<int> { red }));
}

TEST (RegionMap, MergeKeepsTheMapConsistent)
{
    // Columns a a b b c, five rows: regions of 10, 10 and 5 pixels; b touches a and c.
    std::unique_ptr<SxImageRgbaBytes> labels (columns (5, { opaque (0, 0, 10), opaque (0, 0, 10), opaque (0, 0, 20), opaque (0, 0, 20), opaque (0, 0, 30) }));
    RegionMap map;
    buildRegionsFromLabelImage (*labels, map);
    // As the merges below require, a's key is below b's and b's is below c's.
    const int a = keyOf (0, 0, 10), b = keyOf (0, 0, 20), c = keyOf (0, 0, 30);

    // Equal sizes: the smaller id keeps its id and gets all pixels.
    map.mergeRegions (makeOrderedPair (b, a));
    EXPECT_EQ (map.findRegion (b), nullptr);
    ASSERT_NE (map.findRegion (a), nullptr);
    EXPECT_EQ (map.findRegion (a)->pixels.size(), 20u);
    EXPECT_EQ (map.ids, (std::vector<int> { a, c }));
    // c's old neighbour b is replaced by a in both directions.
    EXPECT_EQ (map.getNeighbours (a), (std::vector<int> { c }));
    EXPECT_EQ (map.getNeighbours (c), (std::vector<int> { a }));
    EXPECT_EQ (map.findNeighbours (b), nullptr);
    expectSymmetric (map);

    // The larger region keeps its id even when its id is the larger one.
    map.mergeRegions (makeOrderedPair (a, c));
    EXPECT_NE (map.findRegion (a), nullptr);
    EXPECT_EQ (map.findRegion (c), nullptr);
    EXPECT_EQ (map.findRegion (a)->pixels.size(), 25u);
    EXPECT_TRUE (map.getNeighbours (a).empty());
}

TEST (RegionMap, UniformRegionsOfOneColourMerge)
{
    // Four label columns over a source whose first three columns share one colour.
    std::unique_ptr<SxImageRgbaBytes> labels (columns (3, { opaque (1, 0, 0), opaque (2, 0, 0), opaque (3, 0, 0), opaque (4, 0, 0) }));
    std::unique_ptr<SxImageRgbaBytes> source (columns (3, { opaque (50, 60, 70), opaque (50, 60, 70), opaque (50, 60, 70), opaque (9, 9, 9) }));
    RegionMap map;
    buildRegionsFromLabelImage (*labels, map);
    // Label columns 1 to 3 sit over one source colour and join into a 9-pixel region, while column
    // 4 stays a 3-pixel region.
    map.mergeUniformRegions (*source);

    EXPECT_EQ (map.ids.size(), 2u);
    expectSymmetric (map);
    ASSERT_NE (map.findRegion (keyOf (4, 0, 0)), nullptr);
    EXPECT_EQ (map.findRegion (keyOf (4, 0, 0))->pixels.size(), 3u);
    EXPECT_EQ (map.findRegion (map.ids[0] == keyOf (4, 0, 0) ? map.ids[1] : map.ids[0])->pixels.size(), 9u);

    // Sorting puts the larger region first, so the 3-pixel one ends up last.
    map.sortIdsBySize();
    EXPECT_EQ (map.ids.back(), keyOf (4, 0, 0));
}

TEST (RegionMap, PalettePaintUsesPaletteColoursOnly)
{
    // Six label columns over a gradient source; the palette is red, green, blue.
    std::unique_ptr<SxImageRgbaBytes> labels (columns (4, { opaque (1, 1, 1), opaque (2, 2, 2), opaque (3, 3, 3), opaque (4, 4, 4), opaque (5, 5, 5), opaque (6, 6, 6) }));
    std::unique_ptr<SxImageRgbaBytes> source (columns (4, { opaque (250, 10, 0), opaque (200, 40, 30), opaque (10, 240, 5), opaque (30, 200, 40), opaque (0, 0, 220), opaque (60, 50, 250) }));
    const std::vector<SxPixel> palette { SxPixel::fromWord (opaque (255, 0, 0)), SxPixel::fromWord (opaque (0, 255, 0)), SxPixel::fromWord (opaque (0, 0, 255)) };
    const std::set<uint32_t> allowed { opaque (255, 0, 0), opaque (0, 255, 0), opaque (0, 0, 255) };

    for (const bool group : { false, true })
    {
        // Each pass gets a fresh copy of the labels because building the map rewrites the label
        // image.
        std::unique_ptr<SxImageRgbaBytes> work (labels->createCopy());
        SxImageRgbaBytes dst (6, 4);
        // The junk fill makes any pixel left unpainted fail the checks.
        dst.fill (0x12345678u);
        RegionMap map (&dst, source.get(), work.get(), palette, true, group, 3);

        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
            {
                EXPECT_EQ (dst.getPixel (x, y).a, 255);
                EXPECT_EQ (allowed.count (dst.getPixel (x, y).toWord()), 1u) << x << "," << y;
                // Columns 0 and 1 sit over reddish source colours, 2 and 3 over greenish ones and
                // 4 and 5 over bluish ones, so column pair x / 2 is painted with palette entry x /
                // 2.
                EXPECT_EQ (dst.getPixel (x, y).toWord(), palette[(size_t) x / 2].toWord());
            }

        // With grouping, the two columns per palette colour form one region, three in all; without
        // it each label column stays its own region.
        EXPECT_EQ (map.ids.size(), group ? 3u : 6u);

        if (group)
        {
            // A grouped region covers two columns of four rows.
            EXPECT_EQ (map.findRegion (map.ids[0])->pixels.size(), 8u);
        }
    }

    // No palette: nothing painted, dst cleared to transparent black even with paint set.
    std::unique_ptr<SxImageRgbaBytes> work (labels->createCopy());
    SxImageRgbaBytes dst (6, 4);
    dst.fill (0x12345678u);
    RegionMap map (&dst, source.get(), work.get(), {}, true, false, 3);
    SxImageRgbaBytes black (6, 4);
    // A default-constructed image serves as the all-zero reference.
    EXPECT_TRUE (dst.equals (black));
    EXPECT_EQ (map.ids.size(), 6u);
}

TEST (RegionMap, MeanColoursSnapAndBrightness)
{
    std::unique_ptr<SxImageRgbaBytes> labels (columns (1, { opaque (1, 1, 1), opaque (1, 1, 1), opaque (2, 2, 2) }));
    // The first region averages (10, 20, 30) and (20, 40, 61): red is 15 and blue 45.5, kept as
    // floats without rounding.
    std::unique_ptr<SxImageRgbaBytes> source (columns (1, { opaque (10, 20, 30), opaque (20, 40, 61), opaque (100, 100, 100) }));
    RegionMap map;
    buildRegionsFromLabelImage (*labels, map);
    map.computeMeanColours (*source);

    auto* first = map.findRegion (keyOf (1, 1, 1));
    auto* second = map.findRegion (keyOf (2, 2, 2));
    EXPECT_FLOAT_EQ (first->red, 15.0f);
    EXPECT_FLOAT_EQ (first->blue, 45.5f);
    // compareBrightness is true when its first region is the brighter one: (100, 100, 100) against
    // (15, 30, 45.5).
    EXPECT_TRUE (compareBrightness (second, first));
    EXPECT_FALSE (compareBrightness (first, second));

    // Two equally near entries: the first wins; an empty palette gives black.
    map.snapToPalette ({ SxPixel::fromWord (opaque (100, 90, 100)), SxPixel::fromWord (opaque (100, 110, 100)) });
    EXPECT_FLOAT_EQ (second->green, 90.0f);
    map.snapToPalette ({});
    EXPECT_FLOAT_EQ (second->red, 0.0f);
}
