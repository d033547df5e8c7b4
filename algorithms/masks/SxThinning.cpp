/*
 * Thins binary masks and finds thin edge lines in grey images. thinBinaryMask peels boundary
 * pixels side by side, looking each 3 x 3 neighbourhood up as a 9-bit map in a 512-entry table,
 * until nothing more goes. The edge path builds a similarity lookup with susanBrightnessTable,
 * then edgeResponse scores each pixel by how few neighbours resemble it and keeps directional
 * maxima in an edge map. susanThin tidies that map and susanEdgeDraw paints it. susanEdgesAlpha
 * chains these in that order and releases the table afterwards. In the edge map, values below 8
 * mark edges and 100 marks none.
 */
#include "SxThinning.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    /** Offsets (dx, dy) of the eight ring bits of a neighbourhood map. */
    struct RingBit { int bit, dx, dy; };
    // Bit 4 of a map is the centre. Bits 8, 7, 6 are the row above, 5 and 3 are left and right,
    // and 2, 1, 0 are the row below, each row left to right; this matches the maps thinBinaryMask
    // builds.
    constexpr RingBit ringBits[8] = { { 8, -1, -1 }, { 7, 0, -1 }, { 6, 1, -1 }, { 5, -1, 0 },
                                      { 3, 1, 0 }, { 2, -1, 1 }, { 1, 0, 1 }, { 0, 1, 1 } };

    // An entry is 1 only when the centre bit is set, at least two ring cells are set and those
    // cells form one group under eight-way touching; every other entry stays 0. Example: centre,
    // top and top right (16 + 128 + 64) gives 1, while centre, top and bottom (16 + 128 + 2) gives
    // 0 because those two cells are two rows apart.
    std::array<uint8_t, 512> makeDeletionTable() noexcept
    {
        std::array<uint8_t, 512> table {};

        for (int map = 0; map < 512; ++map)
        {
            if ((map & 16) == 0)
                continue;

            int set[8], count = 0;

            for (int i = 0; i < 8; ++i)
                if (map & (1 << ringBits[i].bit))
                    set[count++] = i;

            if (count < 2)
                continue;

            // Groups of set ring cells, joined where the cells touch by a side or a corner.
            int group[8];

            for (int i = 0; i < count; ++i)
                group[i] = i;

            // Each touching pair with different labels takes the lower label. Repeating until
            // nothing changes leaves every touching chain with one label, even though each merge
            // relabels only the two cells involved.
            for (bool merged = true; merged;)
            {
                merged = false;

                for (int i = 0; i < count; ++i)
                    for (int j = 0; j < count; ++j)
                    {
                        const auto& a = ringBits[set[i]];
                        const auto& b = ringBits[set[j]];

                        if (std::abs (a.dx - b.dx) <= 1 && std::abs (a.dy - b.dy) <= 1 && group[i] != group[j])
                        {
                            const int low = std::min (group[i], group[j]);
                            group[i] = group[j] = low;
                            merged = true;
                        }
                    }
            }

            bool single = true;

            for (int i = 1; i < count; ++i)
                single = single && group[i] == group[0];

            table[(size_t) map] = single ? 1 : 0;
        }

        return table;
    }

    //==============================================================================
    constexpr int similarityOffset = 258;

    struct Offset { int dx, dy; };

    // The 37-cell disc of radius 3 (row half-widths 1, 2, 3, 3, 3, 2, 1) without its centre, i.e.
    // 36 offsets, built once on first use.
    const std::vector<Offset>& discOffsets()
    {
        static const std::vector<Offset> offsets = []
        {
            std::vector<Offset> list;
            const int halfWidths[7] = { 1, 2, 3, 3, 3, 2, 1 };

            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -halfWidths[dy + 3]; dx <= halfWidths[dy + 3]; ++dx)
                    if (dx != 0 || dy != 0)
                        list.push_back ({ dx, dy });

            return list;
        }();

        return offsets;
    }

    const std::vector<Offset>& ringOffsets()
    {
        // The eight neighbours, in the same row-by-row order as ringBits.
        static const std::vector<Offset> offsets = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 },
                                                     { 1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } };
        return offsets;
    }

    /** Both response passes: the mask's offsets, the geometric threshold, the bands kept
        from the border, the direction branch's limits and the reach of the suppression. */
    void edgeResponse (const uint8_t* in, int32_t* response, uint8_t* edgeMap, const uint8_t* table,
                       int width, int height, const std::vector<Offset>& mask, int maxNumber,
                       int border, int directionCount, float directionRatio, int reach)
    {
        // Pixels outside the scored area keep response 0, which the suppression pass and isMaximum
        // then read as no response.
        std::fill (response, response + (size_t) width * (size_t) height, 0);
        auto at = [width] (int x, int y) { return (size_t) y * (size_t) width + (size_t) x; };

        for (int y = border; y < height - border; ++y)
            for (int x = border; x < width - border; ++x)
            {
                // The table is indexed by centre minus neighbour, in -255..255, which
                // susanBrightnessTable covers around its centre pointer.
                const int centre = in[at (x, y)];
                // n starts at 100, the centre's similarity with itself, and adds each neighbour's
                // similarity; a pixel responds only when the sum is at most maxNumber. Example
                // with the ring: eight neighbours at 100 give 900 and no response; four at 100 and
                // four at 0 give 500 and a response of 730 - 500 = 230.
                int n = 100;

                for (const auto& o : mask)
                    n += table[centre - in[at (x + o.dx, y + o.dy)]];

                if (n <= maxNumber)
                    response[at (x, y)] = maxNumber - n;
            }

        // For each step k up to reach, the response must be strictly greater than the pixel k
        // steps along (b, a) and at least the one k steps back. Of two equal adjacent responses on
        // that line, at most one survives.
        auto isMaximum = [&] (int m, int x, int y, int a, int b)
        {
            for (int k = 1; k <= reach; ++k)
                if (! (m > response[at (x + k * b, y + k * a)] && m >= response[at (x - k * b, y - k * a)]))
                    return false;

            return true;
        };

        // Starts one pixel further in, so with reach 1 inside the ring's border of 1, and reach 2
        // inside the disc's border of 3, every compared pixel lies inside the image.
        const int inner = border + 1;

        for (int y = inner; y < height - inner; ++y)
            for (int x = inner; x < width - inner; ++x)
            {
                const int m = response[at (x, y)];

                if (m <= 0)
                    continue;

                const int n = maxNumber - m;
                const int centre = in[at (x, y)];

                // With many similar neighbours (n above directionCount) the centroid of similarity
                // is tried first. If it lies far enough from the centre (length above
                // directionRatio x n), its slope picks the comparison direction and the pixel is
                // marked 1. Otherwise the second moments below decide and mark 2.
                if (n > directionCount)
                {
                    int sx = 0, sy = 0;

                    for (const auto& o : mask)
                    {
                        const int c = table[centre - in[at (x + o.dx, y + o.dy)]];
                        sx += c * o.dx;
                        sy += c * o.dy;
                    }

                    const float z = std::sqrt ((float) (sx * sx + sy * sy));

                    if (z > directionRatio * (float) n)
                    {
                        // An sx of 0 counts as a very steep slope. Slopes below 0.5 compare left
                        // and right, slopes above 2 compare up and down, and slopes between pick a
                        // diagonal by sign. Example sx = 10, sy = -12: ratio 1.2 and negative, so
                        // a = -1, b = 1.
                        float ratio = sx == 0 ? 1000000.0f : (float) sy / (float) sx;
                        const int sign = ratio < 0.0f ? -1 : 1;
                        ratio = std::fabs (ratio);

                        int a, b;

                        if (ratio < 0.5f)       { a = 0; b = 1; }
                        else if (ratio > 2.0f)  { a = 1; b = 0; }
                        else if (sign > 0)      { a = 1; b = 1; }
                        else                    { a = -1; b = 1; }

                        if (isMaximum (m, x, y, a, b))
                            edgeMap[at (x, y)] = 1;

                        continue;
                    }
                }

                // The spread of similarity along x, along y and across both axes picks the line.
                // Example x2 = 30, y2 = 10: ratio 3, so up and down are compared; a balanced ratio
                // takes the diagonal given by the sign of xy.
                int x2 = 0, y2 = 0, xy = 0;

                for (const auto& o : mask)
                {
                    const int c = table[centre - in[at (x + o.dx, y + o.dy)]];
                    x2 += c * o.dx * o.dx;
                    y2 += c * o.dy * o.dy;
                    xy += c * o.dx * o.dy;
                }

                const float ratio = y2 == 0 ? 1000000.0f : (float) x2 / (float) y2;
                int a, b;

                if (ratio < 0.5f)       { a = 0; b = 1; }
                else if (ratio > 2.0f)  { a = 1; b = 0; }
                else if (xy > 0)        { a = -1; b = 1; }
                else                    { a = 1; b = 1; }

                if (isMaximum (m, x, y, a, b))
                    edgeMap[at (x, y)] = 2;
            }
    }
}

//==============================================================================
const std::array<uint8_t, 512>& thinningDeletionTable() noexcept
{
    // Built once, on the first call.
    static const auto table = makeDeletionTable();
    return table;
}

void thinBinaryMask (SxImageAlphaByte& image)
{
    if (image.isNull())
        return;

    const int w = image.width, h = image.height;
    const auto& table = thinningDeletionTable();
    // One saved map per column; it carries rows y - 1 and y from the previous row into the next.
    std::vector<uint8_t> buffer ((size_t) w, 0);

    // Bytes from 200 up are foreground; removal writes 0, so later reads of that pixel see
    // background.
    auto fg = [&image] (int x, int y) { return image.getLinePointer (y)[x] >= 200 ? 1 : 0; };
    auto remove = [&image] (int x, int y) { image.getLinePointer (y)[x] = 0; };
    // The sub-passes remove only pixels whose top (128), bottom (2), left (32) and right (8)
    // neighbour, in that order, is background, peeling one side of each shape at a time.
    const int passMasks[4] = { 128, 2, 32, 8 };

    // Rounds of four sub-passes repeat until a whole round deletes nothing.
    for (int deleted = 1; deleted != 0;)
    {
        deleted = 0;

        for (int m : passMasks)
        {
            // Seeds the buffer from row 0: entry x holds columns x - 1, x and x + 1 in bits 2, 1,
            // 0, with column -1 as 0. Entry w - 1 is never written and stays 0, standing for the
            // column past the right edge.
            int p = fg (0, 0);

            for (int x = 0; x < w - 1; ++x)
            {
                p = ((p << 1) & 6) | fg (x + 1, 0);
                buffer[(size_t) x] = (uint8_t) p;
            }

            // Row y is decided from the maps kept in the buffer (rows y - 1 and y as they
            // were before this pass) and the untouched row y + 1.
            for (int y = 0; y < h - 1; ++y)
            {
                int q = buffer[0];
                // Primes the map with column -1 as background and column 0 from the saved map and
                // row y + 1, so the first shift in the loop centres it on column 0.
                p = ((q << 2) & 0xD8) | fg (0, y + 1);

                for (int x = 0; x < w - 1; ++x)
                {
                    q = buffer[(size_t) x];
                    // The shift moves every row of the map one column left. The new right column
                    // takes rows y - 1 and y from bits 3 and 0 of the saved map and row y + 1 from
                    // the image. Storing p back keeps this pre-deletion view for the next row.
                    p = ((p << 1) & 0x1B6) | ((q << 3) & 0x48) | fg (x + 1, y + 1);
                    buffer[(size_t) x] = (uint8_t) p;

                    // A pixel goes when this pass's neighbour is background and the table entry is
                    // 1; the table also needs the centre bit, so background pixels are never
                    // counted.
                    if ((p & m) == 0 && table[(size_t) p])
                    {
                        remove (x, y);
                        ++deleted;
                    }
                }

                // The last column: the shift brings in an empty column past the edge.
                p = (p << 1) & 0x1B6;

                if ((p & m) == 0 && table[(size_t) p])
                {
                    remove (w - 1, y);
                    ++deleted;
                }
            }

            // The last row has no row below, so the bottom bits stay 0; at x = w - 1 the zero
            // entry buffer[w - 1] supplies the empty column.
            int q = buffer[0];
            p = (q << 2) & 0xD8;

            for (int x = 0; x < w; ++x)
            {
                q = buffer[(size_t) x];
                p = ((p << 1) & 0x1B6) | ((q << 3) & 0x48);

                if ((p & m) == 0 && table[(size_t) p])
                {
                    remove (x, h - 1);
                    ++deleted;
                }
            }
        }
    }
}

//==============================================================================
uint8_t* susanBrightnessTable (uint8_t** table, int threshold, int form)
{
    // Allocates 516 zeroed bytes and returns a pointer 258 bytes in, so indices -256..256 are
    // valid. The caller owns the block and must free it only through susanReleaseBrightnessTable
    // with that same pointer.
    auto* block = new uint8_t[516] {};
    uint8_t* centre = block + similarityOffset;
    // A threshold below 1 is treated as 1, which keeps the division defined.
    const float t = (float) std::max (1, threshold);

    for (int k = -256; k <= 256; ++k)
    {
        // Similarity is 100 exp (-(k / t)^2), or with form 6 100 exp (-(k / t)^6), truncated.
        // Example t = 20, form 6: k = 0 gives 100, k = 10 gives 98, k = 20 gives 36, k = 40 gives
        // 0.
        float v = ((float) k / t) * ((float) k / t);

        if (form == 6)
            v = v * v * v;

        centre[k] = (uint8_t) (100.0f * std::exp (-v));
    }

    // The centre pointer is also handed out through the out parameter when one is given.
    if (table != nullptr)
        *table = centre;

    return centre;
}

void susanReleaseBrightnessTable (uint8_t* centre) noexcept
{
    // A null pointer is ignored; subtracting the offset recovers the start of the block from
    // new[].
    if (centre != nullptr)
        delete[] (centre - similarityOffset);
}

void susanEdgeResponseSmall (const uint8_t* in, int32_t* response, uint8_t* edgeMap, const uint8_t* table,
                             int width, int height)
{
    // The ring variant: maxNumber 730 out of a possible 900, border 1, the centroid test above n =
    // 250 with ratio 0.4, and suppression reach 1.
    edgeResponse (in, response, edgeMap, table, width, height, ringOffsets(), 730, 1, 250, 0.4f, 1);
}

void susanEdgeResponseLarge (const uint8_t* in, int32_t* response, uint8_t* edgeMap, const uint8_t* table,
                             int maxNumber, int width, int height)
{
    // The disc variant: the caller's maxNumber out of a possible 3700, border 3 for the radius,
    // the centroid test above n = 600 with ratio 0.9, and suppression reach 2.
    edgeResponse (in, response, edgeMap, table, width, height, discOffsets(), maxNumber, 3, 600, 0.9f, 2);
}

void susanThin (const int32_t* response, uint8_t* edgeMap, int width, int height)
{
    auto at = [width] (int x, int y) { return (size_t) y * (size_t) width + (size_t) x; };
    // Edges are values below 8: 1 and 2 come from edgeResponse, 3 to 6 are added here, and 100
    // means no edge.
    auto edge = [&] (int x, int y) { return edgeMap[at (x, y)] < 8 ? 1 : 0; };

    // Ring positions in ring order (clockwise from the top left) as (column, row) offsets.
    const int ringX[8] = { -1, 0, 1, 1, 1, 0, -1, -1 };
    const int ringY[8] = { -1, -1, -1, 0, 1, 1, 1, 0 };
    // The order in which the one neighbouring edge of a line end is looked for, as ring indices.
    const int searchOrder[8] = { 0, 1, 2, 7, 3, 6, 5, 4 };

    // Rows and columns within 4 of the border are skipped, so look-ups up to two pixels away stay
    // inside the image.
    for (int i = 4; i < height - 4; ++i)
        for (int j = 4; j < width - 4; ++j)
        {
            if (edgeMap[at (j, i)] >= 8)
                continue;

            const int centre = response[at (j, i)];
            const int n = edge (j - 1, i - 1) + edge (j, i - 1) + edge (j + 1, i - 1) + edge (j - 1, i)
                        + edge (j + 1, i) + edge (j - 1, i + 1) + edge (j, i + 1) + edge (j + 1, i + 1);

            if (n == 0)
            {
                // An edge with no neighbouring edge is removed.
                edgeMap[at (j, i)] = 100;
            }
            else if (n == 1 && edgeMap[at (j, i)] < 6)
            {
                // A line end below value 6: the 3 x 3 responses, with the centre zeroed, are
                // weighted by ring distance from the one neighbouring edge. The strongest pixel
                // becomes an edge with value 4, or one more than the current value. Values climb
                // 4, 5, 6, so an end is extended by at most three pixels.
                int l[9];

                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        l[3 * a + b] = (a == 1 && b == 1) ? 0 : response[at (j + b - 1, i + a - 1)];

                int found = -1;

                for (int k : searchOrder)
                    if (edge (j + ringX[k], i + ringY[k]))
                    {
                        found = k;
                        break;
                    }

                // Weight by ring distance from the neighbouring edge: 0 for it and its two
                // ring neighbours, 2 and 3 further round, 4 straight opposite.
                const int weights[5] = { 0, 0, 2, 3, 4 };

                for (int k = 0; k < 8; ++k)
                {
                    // Ring distance either way round; e.g. found = 1 (top) and k = 5 (bottom)
                    // gives 4 and weight 4, and k = 3 (right) gives 2 and weight 2.
                    const int steps = std::min ((k - found + 8) % 8, (found - k + 8) % 8);
                    l[3 * (ringY[k] + 1) + ringX[k] + 1] *= weights[steps];
                }

                int best = 0, a = 0, b = 0;

                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 3; ++x)
                        if (l[3 * y + x] > best)
                        {
                            best = l[3 * y + x];
                            a = y;
                            b = x;
                        }

                if (best > 0)
                {
                    const uint8_t value = edgeMap[at (j, i)];
                    edgeMap[at (j + b - 1, i + a - 1)] = value < 4 ? 4 : (uint8_t) (value + 1);

                    // A new pixel above or to the left (2a + b < 3) has already been passed, so
                    // the scan jumps back: after ++j it lands on that pixel, limited to the scan
                    // area.
                    if (2 * a + b < 3)
                    {
                        i = std::max (4, i + a - 1);
                        j = std::max (4, j + b - 2);
                    }
                }
            }
            else if (n == 2)
            {
                // Two diagonal neighbours that share a side of the square, e.g. both top corners;
                // the gap pixel between them is the candidate to take the centre's place.
                const int b00 = edge (j - 1, i - 1), b02 = edge (j + 1, i - 1);
                const int b20 = edge (j - 1, i + 1), b22 = edge (j + 1, i + 1);

                if (b00 + b02 + b20 + b22 == 2 && ((b00 | b22) & (b02 | b20)))
                {
                    int dx, dy;

                    if (b00 && b02)     { dx = 0; dy = -1; }
                    else if (b00)       { dx = -1; dy = 0; }
                    else if (b02)       { dx = 1; dy = 0; }
                    else                { dx = 0; dy = 1; }

                    const int neighbour = response[at (j + dx, i + dy)];
                    // The gap pixel must hold more than 0.7 of the centre's response; with a zero
                    // centre any positive response passes.
                    const bool strong = centre != 0 ? (float) neighbour / (float) centre > 0.7f : neighbour > 0;

                    // The edge moves onto the gap pixel (value 3) only when the row or column
                    // beyond it, two away from the centre, has no edge.
                    if (strong
                        && ((dx == 0 && ! edge (j - 1, i + 2 * dy) && ! edge (j, i + 2 * dy) && ! edge (j + 1, i + 2 * dy))
                            || (dy == 0 && ! edge (j + 2 * dx, i - 1) && ! edge (j + 2 * dx, i) && ! edge (j + 2 * dx, i + 1))))
                    {
                        edgeMap[at (j, i)] = 100;
                        edgeMap[at (j + dx, i + dy)] = 3;
                    }
                }
                else
                {
                    // Two side neighbours at right angles, forming a corner, where at least one
                    // continues diagonally outward at distance two: the centre is then removed.
                    const int b01 = edge (j, i - 1), b12 = edge (j + 1, i), b21 = edge (j, i + 1), b10 = edge (j - 1, i);

                    if (b01 + b12 + b21 + b10 == 2 && ((b10 | b12) & (b01 | b21))
                        && ((b01 & (edge (j - 1, i - 2) | edge (j + 1, i - 2)))
                            | (b10 & (edge (j - 2, i - 1) | edge (j - 2, i + 1)))
                            | (b12 & (edge (j + 2, i - 1) | edge (j + 2, i + 1)))
                            | (b21 & (edge (j - 1, i + 2) | edge (j + 1, i + 2)))))
                    {
                        edgeMap[at (j, i)] = 100;
                        // The scan steps back so that, after ++j, it resumes at (j - 1, i - 1) and
                        // rechecks pixels whose neighbourhood just changed.
                        i = std::max (4, i - 1);
                        j = std::max (4, j - 2);
                    }
                }
            }
            else if (n > 2)
            {
                const int b01 = edge (j, i - 1), b12 = edge (j + 1, i), b21 = edge (j, i + 1), b10 = edge (j - 1, i);

                if (b01 + b12 + b21 + b10 > 1)
                {
                    const int b00 = edge (j - 1, i - 1), b02 = edge (j + 1, i - 1);
                    const int b20 = edge (j - 1, i + 1), b22 = edge (j + 1, i + 1);
                    // Counts the occupied quarters of the ring (each a side cell with the corner
                    // before it), less the side cells that link into the next quarter clockwise;
                    // below 2, the neighbours are taken as one run and the centre is removed.
                    const int p1 = b00 | b01, p2 = b02 | b12, p3 = b22 | b21, p4 = b20 | b10;

                    if ((p1 + p2 + p3 + p4) - ((b01 & p2) + (b12 & p3) + (b21 & p4) + (b10 & p1)) < 2)
                    {
                        edgeMap[at (j, i)] = 100;
                        i = std::max (4, i - 1);
                        j = std::max (4, j - 2);
                    }
                }
            }
        }
}

void susanEdgeDraw (uint8_t* image, const uint8_t* edgeMap, int width, int height, int mode)
{
    const size_t count = (size_t) width * (size_t) height;

    // Writes outside the image are dropped.
    auto set = [&] (int x, int y, uint8_t v)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            image[(size_t) y * (size_t) width + (size_t) x] = v;
    };

    // Mode 0 sets a fixed pattern of neighbours around each edge pixel to 255: three above, the
    // left one and the pixel itself, and the three from two columns left to straight below.
    if (mode == 0)
        for (size_t k = 0; k < count; ++k)
            if (edgeMap[k] < 8)
            {
                const int x = (int) (k % (size_t) width), y = (int) (k / (size_t) width);
                set (x - 1, y - 1, 255); set (x, y - 1, 255); set (x + 1, y - 1, 255);
                set (x - 1, y, 255);     set (x, y, 255);
                set (x - 2, y + 1, 255); set (x - 1, y + 1, 255); set (x, y + 1, 255);
            }

    // Runs for any mode and after the pattern, so edge pixels end at 0 even where a neighbouring
    // edge's pattern has covered them.
    for (size_t k = 0; k < count; ++k)
        if (edgeMap[k] < 8)
            image[k] = 0;
}

void susanEdgesAlpha (SxImageAlphaByte& image)
{
    if (image.isNull())
        return;

    const int w = image.width, h = image.height;
    const size_t count = (size_t) w * (size_t) h;
    std::vector<int32_t> response (count, 0);
    // Every pixel starts as no edge (100) with a zero response.
    std::vector<uint8_t> edgeMap (count, 100);
    // Similarity table with threshold 20 and the sixth-power form.
    uint8_t* table = susanBrightnessTable (nullptr, 20, 6);

    susanEdgeResponseSmall (image.data, response.data(), edgeMap.data(), table, w, h);
    susanThin (response.data(), edgeMap.data(), w, h);

    // White background, then the edges drawn in black; the table is released once drawing is done.
    std::fill (image.data, image.data + count, (uint8_t) 255);
    susanEdgeDraw (image.data, edgeMap.data(), w, h, 0);
    susanReleaseBrightnessTable (table);
}
