/*
 * Checks routines that work on label maps held as int** rows. They count and renumber labels, draw
 * contours where labels change, and paint pixels by label with random or mean colours. A few small
 * helpers and adler32Update are covered too. The contour drawer leaves its input alone and returns
 * a new image, while the painters overwrite theirs. The Adler check compares against a
 * byte-by-byte reference over lengths and chunkings that stress the sum reductions.
 */
#include <gtest/gtest.h>

#include "algorithms/segmentation/SxLabelMaps.h"

#include <cstdlib>
#include <set>

namespace
{
    /** Rows of labels with the int** view the label-map operations take. */
    struct LabelGrid
    {
        // pointers holds addresses inside values, so values must not be resized after construction
        // or the row pointers dangle.
        LabelGrid (int r, int c, std::vector<int> v) : rows (r), cols (c), values (std::move (v))
        {
            for (int y = 0; y < rows; ++y)
                pointers.push_back (values.data() + y * cols);
        }

        int** get() { return pointers.data(); }

        int rows, cols;
        std::vector<int> values;
        std::vector<int*> pointers;
    };

    /** The plain definition: both sums modulo 65521 after every byte. */
    unsigned referenceAdler (unsigned adler, const std::vector<uint8_t>& data)
    {
        // The checksum's low half is the running byte sum a and its high half the sum of sums b; a
        // start value of 1 gives a = 1, b = 0.
        unsigned a = adler & 0xffff, b = adler >> 16;

        for (auto byte : data)
        {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }

        return (b << 16) | a;
    }
}

TEST (LabelMaps, RelabelAndCount)
{
    LabelGrid grid (2, 3, { 7, 7, 3, 3, 9, 9 });
    EXPECT_EQ (countLabels (grid.get(), 2, 3), 3u);

    // Labels are renumbered in row-major order of first appearance: 7 becomes 0, 3 becomes 1 and 9
    // becomes 2.
    relabelByFirstAppearance (grid.get(), 2, 3);
    EXPECT_EQ (grid.values, (std::vector<int> { 0, 0, 1, 1, 2, 2 }));
    EXPECT_EQ (countLabels (grid.get(), 2, 3), 3u);
}

TEST (LabelMaps, ContoursMarkLabelChangesOnly)
{
    SxImageRgbaBytes image (4, 3);
    image.fill (sxPackColour (200, 10, 20, 30));
    const int colour[3] = { 1, 2, 3 };

    LabelGrid flat (3, 4, std::vector<int> (12, 5));
    std::unique_ptr<SxImageRgbaBytes> same (drawLabelContours (flat.get(), &image, colour));
    // A map with a single label has no contours, so the drawn copy equals the input.
    EXPECT_TRUE (same->equals (image));

    // Two columns each: columns 1 and 2 are contour pixels, 0 and 3 are not.
    LabelGrid split (3, 4, { 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1 });
    std::unique_ptr<SxImageRgbaBytes> drawn (drawLabelContours (split.get(), &image, colour));

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Contour pixels get alpha 0 and the colour array in reverse order: colour[0] lands in
            // blue and colour[2] in red.
            const auto expected = (x == 1 || x == 2) ? sxPackColour (0, 3, 2, 1) : sxPackColour (200, 10, 20, 30);
            EXPECT_EQ (drawn->getPixel (x, y).toWord(), expected) << x << "," << y;
        }

    // The source image keeps its pixels; only the returned copy is drawn on.
    EXPECT_EQ (image.getPixel (1, 0).toWord(), sxPackColour (200, 10, 20, 30));
}

TEST (LabelMaps, PaintersKeepAlphaAndBlackenUnlabelled)
{
    SxImageRgbaBytes image (3, 2);

    // Alpha is 10x + y, red 40x, green 90y and blue 7, so each pixel's alpha is distinct and can
    // be checked after painting.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel (sxPackColour ((uint8_t) (10 * x + y), (uint8_t) (x * 40), (uint8_t) (y * 90), 7), x, y);

    SxImageRgbaBytes original (image);
    LabelGrid none (2, 3, std::vector<int> (6, -1));
    // Label -1 marks an unlabelled pixel: it turns black but keeps its alpha.
    paintRandomLabelColours (none.get(), &image);

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ (image.getPixel (x, y).toWord(), sxPackColour (original.getPixel (x, y).a, 0, 0, 0));

    // Label 0: pixels with R 0, 40, 80 in row 0 -> mean 40; label 1 the row below, -1 one pixel.
    image.copyFrom (original);
    LabelGrid rows (2, 3, { 0, 0, 0, 1, 1, -1 });
    paintMeanLabelColours (rows.get(), &image);
    EXPECT_EQ (image.getPixel (0, 0).toWord(), sxPackColour (0, 40, 0, 7));
    // Pixel (2, 0) shows label 0's mean colour while keeping its own alpha of 20.
    EXPECT_EQ (image.getPixel (2, 0).toWord(), sxPackColour (20, 40, 0, 7));
    // Label 1 covers (0, 1) and (1, 1): red is (0 + 40) / 2 = 20, green 90 and blue 7, and alpha
    // 11 is kept.
    EXPECT_EQ (image.getPixel (1, 1).toWord(), sxPackColour (11, 20, 90, 7));
    EXPECT_EQ (image.getPixel (2, 1).toWord(), sxPackColour (21, 0, 0, 0));

    // Random colours come from rand: the same seed paints the same picture, labels apart.
    LabelGrid two (2, 3, { 0, 0, 1, 1, 1, 1 });
    image.copyFrom (original);
    std::srand (5);
    paintRandomLabelColours (two.get(), &image);
    SxImageRgbaBytes first (image);
    image.copyFrom (original);
    std::srand (5);
    paintRandomLabelColours (two.get(), &image);
    EXPECT_TRUE (image.equals (first));
    EXPECT_EQ (image.getPixel (0, 0).toWord() >> 8, image.getPixel (1, 0).toWord() >> 8);
    EXPECT_NE (image.getPixel (0, 0).toWord() >> 8, image.getPixel (0, 1).toWord() >> 8);
    // The random painter keeps alpha too.
    EXPECT_EQ (image.getPixel (0, 0).a, original.getPixel (0, 0).a);
}

TEST (LabelMaps, SmallRoutines)
{
    // The first element is kept as is, then each element minus its predecessor: 2, 5 - 2 = 3, 4 -
    // 5 = -1.
    EXPECT_EQ (adjacentDifferences ({ 2.0f, 5.0f, 4.0f }), (std::vector<float> { 2.0f, 3.0f, -1.0f }));
    EXPECT_TRUE (adjacentDifferences ({}).empty());

    // A point is two 16-bit coordinates in one word. The corner of a 2 x 2 grid has three
    // neighbours; an interior point of a 10 x 10 grid has eight, the second of which decrements
    // the high half.
    EXPECT_EQ (neighbourPoints (0, 2, 2), (std::vector<uint32_t> { 1u, 1u << 16, (1u << 16) | 1u }));
    EXPECT_EQ (neighbourPoints ((5u << 16) | 5u, 10, 10).size(), 8u);
    EXPECT_EQ (neighbourPoints ((5u << 16) | 5u, 10, 10)[1], (4u << 16) | 5u);

    const uint8_t mask[6] = { 9, 0, 0, 0, 0, 1 };
    int x = -1;
    unsigned y = 99;
    // The non-zero cells (0, 0) and (2, 1) count whatever their value: x = (0 + 2) / 2 = 1, and y
    // = (0 + 1) / 2 truncates to 0.
    EXPECT_EQ (maskCentroid (mask, 3, 2, &x, &y), 0u);
    EXPECT_EQ (x, 1);
    EXPECT_EQ (y, 0u);

    const uint8_t empty[6] = {};
    x = -7;
    y = 42;
    // With no non-zero cell the outputs are not written.
    EXPECT_EQ (maskCentroid (empty, 3, 2, &x, &y), 0u);
    EXPECT_EQ (x, -7);
    EXPECT_EQ (y, 42u);

    std::vector<SxKeyedRecord> records { { 3, 30 }, { -1, 10 }, { 7, 70 }, { 0, 0 } };
    // true sorts by key descending (7 first, -1 last). false then sorts by key ascending, which
    // puts value 10 of key -1 first and value 70 of key 7 last.
    sortKeyedRecords (records, true);
    EXPECT_EQ (records.front().key, 7);
    EXPECT_EQ (records.back().key, -1);
    sortKeyedRecords (records, false);
    EXPECT_EQ (records.front().value, 10u);
    EXPECT_EQ (records.back().value, 70u);
}

TEST (LabelMaps, Adler32MatchesTheDefinition)
{
    std::vector<uint8_t> data (100000);
    uint32_t v = 1;

    for (auto& b : data)
    {
        // A linear congruential sequence gives repeatable pseudo-random bytes from its top byte.
        v = v * 1664525u + 1013904223u;
        b = (uint8_t) (v >> 24);
    }

    // All 0xff bytes push both sums hardest between reductions.
    std::vector<uint8_t> ones (100000, 0xff);

    // The lengths sit on both sides of 5552, so runs that need a reduction partway through are
    // included.
    for (const auto* source : { &data, &ones })
        for (size_t length : { 1, 5552, 5553, 100000 })
        {
            const std::vector<uint8_t> part (source->begin(), source->begin() + (long) length);
            EXPECT_EQ (adler32Update (1, part.data(), (unsigned) length, false), referenceAdler (1, part)) << length;

            // Chained over uneven pieces.
            unsigned chained = 1;
            size_t done = 0;

            // Piece sizes grow as 1, 10, 37, 118 and so on, and the last piece is cut to whatever
            // remains.
            for (size_t piece = 1; done < length; piece = piece * 3 + 7)
            {
                const size_t n = std::min (piece, length - done);
                chained = adler32Update (chained, part.data() + done, (unsigned) n, false);
                done += n;
            }

            EXPECT_EQ (chained, referenceAdler (1, part)) << length;
        }

    // Null data yields 1 whatever the start value, and this takes precedence over the zero flag.
    EXPECT_EQ (adler32Update (0x12345678u, nullptr, 10, false), 1u);
    EXPECT_EQ (adler32Update (0, nullptr, 0, true), 1u);

    // Zero is replaced only on request.
    EXPECT_EQ (adler32Update (0, data.data(), 0, false), 0u);
    // With the flag set, a zero result becomes 0xffffffff; a non-zero value passes through
    // unchanged.
    EXPECT_EQ (adler32Update (0, data.data(), 0, true), 0xffffffffu);
    EXPECT_EQ (adler32Update (1, data.data(), 0, true), 1u);
}
