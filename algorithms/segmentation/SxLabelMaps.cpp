/*
 * Works on integer label maps given as arrays of row pointers, read as labels[y][x], and adds a
 * few small utilities. Negative labels count as unlabelled: counting, renumbering and averaging
 * skip them, and painting turns them black. The painters build an RGB table indexed by label,
 * sized from largestLabel, and pass it to paintFromTable, which changes only red, green and blue.
 * The remaining functions handle neighbours of packed 16-bit points, a mask centroid, sorting of
 * keyed records and an Adler-32 update.
 */
#include "SxLabelMaps.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    // Starts from 0, so a map of only negative labels reports 0 and every table sized from it
    // holds at least one entry.
    int largestLabel (int** labels, int rows, int cols)
    {
        int m = 0;

        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                m = std::max (m, labels[y][x]);

        return m;
    }

    /** Sets every pixel's R, G, B from its label's entry of an RGB table (label 0 first);
        pixels with a label below 0 become black. Alpha is left alone. */
    void paintFromTable (int** labels, SxImageRgbaBytes& image, const std::vector<uint8_t>& rgb)
    {
        for (int y = 0; y < image.height; ++y)
        {
            auto* row = image.getLinePointer (y);

            for (int x = 0; x < image.width; ++x)
            {
                const int l = labels[y][x];
                auto& p = row[x];

                if (l < 0)
                {
                    p.r = p.g = p.b = 0;
                    continue;
                }

                // The table must hold an entry for every label present; callers size it from
                // largestLabel.
                const auto* c = &rgb[(size_t) l * 3];
                p.r = c[0];
                p.g = c[1];
                p.b = c[2];
            }
        }
    }
}

unsigned countLabels (int** labels, int rows, int cols)
{
    if (labels == nullptr || rows <= 0 || cols <= 0)
        return 0;

    // For example labels 3, -1, 3, 0 give a seen table of four flags and a count of 2.
    std::vector<uint8_t> seen ((size_t) largestLabel (labels, rows, cols) + 1, 0);
    unsigned count = 0;

    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
        {
            const int l = labels[y][x];

            if (l >= 0 && ! seen[(size_t) l])
            {
                seen[(size_t) l] = 1;
                ++count;
            }
        }

    return count;
}

void relabelByFirstAppearance (int** labels, int rows, int cols)
{
    if (labels == nullptr || rows <= 0 || cols <= 0)
        return;

    // Renumbers in raster order from 0, so 7, 7, 2, -1, 7 becomes 0, 0, 1, -1, 0; negative labels
    // stay as they are.
    std::vector<int> map ((size_t) largestLabel (labels, rows, cols) + 1, -1);
    int next = 0;

    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
        {
            int& l = labels[y][x];

            if (l < 0)
                continue;

            if (map[(size_t) l] == -1)
                map[(size_t) l] = next++;

            l = map[(size_t) l];
        }
}

SxImageRgbaBytes* drawLabelContours (int** labels, const SxImageRgbaBytes* image, const int colour[3])
{
    if (image == nullptr)
        return nullptr;

    // The copy is always returned and owned by the caller, even when there are no labels to draw.
    auto* copy = image->createCopy();

    if (labels == nullptr || copy->isNull())
        return copy;

    const int w = image->width, h = image->height;
    // The colour's entries go into the pixel's initialiser in reverse order.
    const SxPixel ink { 0, (uint8_t) colour[2], (uint8_t) colour[1], (uint8_t) colour[0] };

    for (int y = 0; y < h; ++y)
    {
        auto* row = copy->getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            const int l = labels[y][x];
            // A pixel is a contour when any 4-neighbour inside the image has another label, so
            // both sides of a boundary are drawn.
            const bool contour = (y > 0 && labels[y - 1][x] != l) || (y < h - 1 && labels[y + 1][x] != l)
                              || (x > 0 && labels[y][x - 1] != l) || (x < w - 1 && labels[y][x + 1] != l);

            if (contour)
                row[x] = ink;
        }
    }

    return copy;
}

void paintRandomLabelColours (int** labels, SxImageRgbaBytes* image)
{
    if (labels == nullptr || image == nullptr || image->isNull())
        return;

    const int m = largestLabel (labels, image->height, image->width);

    // One colour per index 0 .. m + 1, three draws each; label l takes index l + 1.
    std::vector<uint8_t> table (((size_t) m + 2) * 3);

    // rand() % 256 gives one byte per draw.
    for (auto& c : table)
        c = (uint8_t) (std::rand() % 256);

    std::vector<uint8_t> rgb (((size_t) m + 1) * 3);

    for (size_t l = 0; l <= (size_t) m; ++l)
    {
        const auto* drawn = &table[(l + 1) * 3];
        // Each triple is reversed when copied into the label's red, green and blue.
        rgb[l * 3] = drawn[2];
        rgb[l * 3 + 1] = drawn[1];
        rgb[l * 3 + 2] = drawn[0];
    }

    paintFromTable (labels, *image, rgb);
}

void paintMeanLabelColours (int** labels, SxImageRgbaBytes* image)
{
    if (labels == nullptr || image == nullptr || image->isNull())
        return;

    const int w = image->width, h = image->height;
    // One entry more than labels 0 .. m; the last one stays unused with zero sums.
    const size_t count = (size_t) largestLabel (labels, h, w) + 2;
    std::vector<uint64_t> sums (count * 4, 0);

    for (int y = 0; y < h; ++y)
    {
        const auto* row = image->getLinePointer (y);

        for (int x = 0; x < w; ++x)
            if (const int l = labels[y][x]; l >= 0)
            {
                auto* s = &sums[(size_t) l * 4];
                s[0] += row[x].r;
                s[1] += row[x].g;
                s[2] += row[x].b;
                s[3] += 1;
            }
    }

    // A label without pixels keeps zero means instead of dividing by its zero count.
    std::vector<uint8_t> means (count * 3, 0);

    for (size_t l = 0; l < count; ++l)
        if (const auto n = sums[l * 4 + 3]; n > 0)
            for (int c = 0; c < 3; ++c)
                means[l * 3 + (size_t) c] = (uint8_t) (sums[l * 4 + (size_t) c] / n);

    paintFromTable (labels, *image, means);
}

std::vector<float> adjacentDifferences (const std::vector<float>& values)
{
    std::vector<float> result (values.size());

    for (size_t i = 0; i < values.size(); ++i)
        result[i] = i == 0 ? values[0] : values[i] - values[i - 1];

    return result;
}

std::vector<uint32_t> neighbourPoints (uint32_t point, int width, int height)
{
    static constexpr int offsets[8][2] = { { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 },
                                           { 1, -1 }, { -1, -1 }, { -1, 1 }, { 1, 1 } };
    // Points pack x into the low 16 bits and y into the high 16, so x 5 and y 2 is 0x20005.
    const int x = (int) (point & 0xffffu), y = (int) (point >> 16);
    std::vector<uint32_t> result;
    result.reserve (8);

    // The order is right, up, left, down, then the diagonals. Points outside the grid are dropped,
    // so (0, 0) in a 3 x 3 grid gives (1, 0), (0, 1) and (1, 1).
    for (const auto& o : offsets)
    {
        const int nx = x + o[0], ny = y + o[1];

        if (nx >= 0 && nx < width && ny >= 0 && ny < height)
            result.push_back (((uint32_t) ny << 16) | ((uint32_t) nx & 0xffffu));
    }

    return result;
}

unsigned maskCentroid (const uint8_t* mask, unsigned width, unsigned height, int* x, unsigned* y)
{
    if (mask == nullptr)
        return 0;

    uint64_t sumX = 0, sumY = 0, n = 0;

    for (unsigned row = 0; row < height; ++row)
    {
        const auto* line = mask + (size_t) row * width;

        for (unsigned col = 0; col < width; ++col)
            if (line[col] != 0)
            {
                sumX += col;
                sumY += row;
                ++n;
            }
    }

    // No set byte: no centroid to report, and nothing to divide by.
    if (n == 0)
        return 0;

    // The centroid is the truncated mean of the set bytes' columns and rows, so set bytes at (1,
    // 0) and (2, 3) give x 1 and y 1. The row is returned, so an empty mask also returns 0 and
    // leaves x and y untouched.
    const auto cy = (unsigned) (sumY / n);

    if (x != nullptr)
        *x = (int) (sumX / n);

    if (y != nullptr)
        *y = cy;

    return cy;
}

void sortKeyedRecords (std::vector<SxKeyedRecord>& records, bool descending)
{
    // std::sort is not stable, so records with equal keys may come out in any order.
    if (descending)
        std::sort (records.begin(), records.end(), [] (const SxKeyedRecord& a, const SxKeyedRecord& b) { return a.key > b.key; });
    else
        std::sort (records.begin(), records.end(), [] (const SxKeyedRecord& a, const SxKeyedRecord& b) { return a.key < b.key; });
}

unsigned adler32Update (unsigned adler, const uint8_t* data, unsigned length, bool nonZero)
{
    // Null data returns 1, the Adler-32 starting value, whatever adler was.
    if (data == nullptr)
        return 1;

    // 65521 is the Adler-32 modulus. The sums are reduced after at most 5552 bytes, the block
    // length that keeps s2 within 32 bits before the modulo.
    constexpr unsigned base = 65521, block = 5552;
    unsigned s1 = adler & 0xffffu, s2 = (adler >> 16) & 0xffffu;

    while (length > 0)
    {
        const unsigned n = std::min (length, block);

        for (unsigned i = 0; i < n; ++i)
        {
            s1 += data[i];
            s2 += s1;
        }

        s1 %= base;
        s2 %= base;
        data += n;
        length -= n;
    }

    const unsigned result = (s2 << 16) | s1;
    // With nonZero set, a checksum of 0 is reported as 0xffffffff.
    return nonZero && result == 0 ? 0xffffffffu : result;
}
