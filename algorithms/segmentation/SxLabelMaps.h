#pragma once

#include "core/images/SxImage.h"

#include <cstdint>
#include <vector>

/**
    Operations on label maps (one int label per pixel, `rows` row pointers of `cols` ints,
    as the superpixel classes hand them out) and a few small routines kept with them.

    Labels used as table indexes must be >= 0; the painters accept -1 for "no label".
    The painters take the map's size from the image (its height rows, its width columns)
    and change the red, green and blue bytes only.
*/

/** Number of distinct labels. Labels must be >= 0. */
unsigned countLabels (int** labels, int rows, int cols);

/** Renumbers the labels 0, 1, 2, ... in order of first appearance, row by row.
    Labels must be >= 0. */
void relabelByFirstAppearance (int** labels, int rows, int cols);

/** A new copy of the image (the caller owns it) with every contour pixel set to
    A 0, R = colour[2], G = colour[1], B = colour[0]. A contour pixel's label differs from
    that of its upper, lower, left or right neighbour; outside the image counts as its own. */
SxImageRgbaBytes* drawLabelContours (int** labels, const SxImageRgbaBytes* image, const int colour[3]);

/** Paints each label in a colour of three `rand` draws (one table of largest label + 2
    entries, index label + 1); pixels with a label below 0 become black. Alpha unchanged. */
void paintRandomLabelColours (int** labels, SxImageRgbaBytes* image);

/** Paints each pixel with the integer mean R, G, B of its label's pixels in the image
    itself; pixels with a label below 0 become black. Alpha unchanged. */
void paintMeanLabelColours (int** labels, SxImageRgbaBytes* image);

/** result[0] = v[0], result[i] = v[i] - v[i - 1]. */
std::vector<float> adjacentDifferences (const std::vector<float>& values);

/** The in-image eight-neighbourhood of a packed point (x in the low 16 bits, y in the
    high 16 bits), at most eight packed points in the order (1, 0), (0, -1), (-1, 0),
    (0, 1), (1, -1), (-1, -1), (-1, 1), (1, 1). */
std::vector<uint32_t> neighbourPoints (uint32_t point, int width, int height);

/** The centroid of the set bytes of a mask in unsigned integer division: writes *x and
    *y and returns the y. A mask without any set byte writes nothing and returns 0. */
unsigned maskCentroid (const uint8_t* mask, unsigned width, unsigned height, int* x, unsigned* y);

/** Eight bytes: an int key, then four bytes carried along. */
struct SxKeyedRecord
{
    int32_t key;
    uint32_t value;
};

/** Sorts by key, largest first when descending. The order among equal keys is not defined. */
void sortKeyedRecords (std::vector<SxKeyedRecord>& records, bool descending);

/** The Adler-32 checksum continued from adler over length bytes. A null data pointer
    gives 1. With nonZero set, a result of 0 is replaced by 0xffffffff. */
unsigned adler32Update (unsigned adler, const uint8_t* data, unsigned length, bool nonZero);
