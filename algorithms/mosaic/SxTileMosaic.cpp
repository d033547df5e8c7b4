/*
 * Turns an image into a tile mosaic through a fixed pipeline. renderTileMosaic fills the
 * module-wide parameter block, then computeMosaicGradients smooths and differentiates the image
 * into horizontal, vertical and magnitude maps. A grid builder lays tile vertices over the region
 * with one padding cell on each side, localizeGridVertices pulls each vertex toward the strongest
 * magnitude in a small window, and renderMosaicTiles draws the tiles. The later stages read
 * mosaicParams and the vertex stage reads the maps, so the stages must run in this order on one
 * MosaicContext. Random draws come from a single counter that callers reach through
 * getMosaicDrawCounter.
 */
#include "SxTileMosaic.h"

#include "core/util/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // Shared by every stage and returned by reference from getMosaicParams, so a caller's changes
    // carry into later runs; renderTileMosaic overwrites several fields on each call.
    MosaicParams mosaicParams;
    int32_t mosaicDrawCounter = 0;

    // Three taps on each side make 7-tap kernels; the fixed 7-element arrays in
    // gaussianDerivativePass depend on this value.
    constexpr int kernelHalfLength = 3;

    int clampInt (int v, int lo, int hi) noexcept
    {
        return std::max (lo, std::min (v, hi));
    }

    // Truncates toward zero (3.7 gives 3, -3.7 gives -3). NaN fails v == v and gives 0, and the
    // clamp to plus or minus 2e9 keeps the cast within int for huge or infinite values.
    int truncToInt (double v) noexcept
    {
        if (! (v == v))
            return 0;

        return (int) std::clamp (v, -2.0e9, 2.0e9);
    }

    /** Allocates the grid for rows x cols cells of `multiple` vertices, one padding cell
        on every side; false (grid emptied) when it cannot be held. */
    bool allocateGrid (MosaicContext& c, int rows, int cols, int multiple)
    {
        // Cleared before the checks, so a refused size leaves an empty grid, which
        // localizeGridVertices treats as nothing to do.
        c.vertices.clear();
        c.gridRows = c.gridCols = 0;

        // The limit is 2^28 vertices, counted in 64 bits; for example 10 rows and 20 columns of 4
        // vertices need 12 x 22 x 4 = 1056.
        if (rows < 0 || cols < 0 || (int64_t) (rows + 2) * (int64_t) (cols + 2) * multiple > ((int64_t) 1 << 28))
            return false;

        c.gridRows = rows;
        c.gridCols = cols;
        c.rowPad = c.colPad = 1;
        c.gridMultiple = multiple;
        // Vertices in one padded row: columns run from -1 to cols, hence the +2.
        c.gridRowStride = (cols + 2) * multiple;
        c.vertices.assign ((size_t) (rows + 2) * (size_t) c.gridRowStride, TileVertex { 0.0f, 0.0f });
        return true;
    }

    TileVertex& cellVertex (MosaicContext& c, int i, int j, int k)
    {
        // The index is relative to origin(), which skips one padded row and one padded cell, so
        // (-1, -1, 0) lands on the first element of vertices.
        return c.vertex (i * c.gridRowStride + j * c.gridMultiple + k);
    }

    /** Filters one line of n pixels (four bytes each, `stride` pixels apart) in place. */
    void filterLine (SxPixel* line, int n, int stride, const int* curve, const int* sums, int divisor,
                     bool derivative, std::vector<SxPixel>& samples)
    {
        const int h = kernelHalfLength;
        // Offset to the centre so that taps and prefix sums are indexed -h .. h.
        const int* c = curve + h;     // c[-h .. h]
        const int* s = sums + h;

        // The line is overwritten in place, so every output reads the original pixels from this
        // copy.
        samples.resize ((size_t) n);

        for (int k = 0; k < n; ++k)
            samples[(size_t) k] = line[(size_t) k * (size_t) stride];

        const uint8_t* first = reinterpret_cast<const uint8_t*> (&samples.front());
        const uint8_t* last = reinterpret_cast<const uint8_t*> (&samples.back());

        for (int k = 0; k < n; ++k)
        {
            // Limits the taps to pixels inside the line; for n = 5 and k = 0 with h = 3, start is
            // 0 and end is 3.
            const int start = std::max (-k, -h), end = std::min (n - 1 - k, h);
            uint8_t* out = reinterpret_cast<uint8_t*> (&line[(size_t) k * (size_t) stride]);

            for (int ch = 0; ch < 4; ++ch)
            {
                int value = 0;

                for (int i = start; i <= end; ++i)
                    value += (int) reinterpret_cast<const uint8_t*> (&samples[(size_t) (k + i)])[ch] * c[i];

                // Taps that fall before the line all weigh the first pixel, replicating it.
                // s[start] - s[-h] is the sum of c[-h .. start - 1], e.g. c[-3] + c[-2] + c[-1]
                // for k = 0.
                if (start != -h)
                    value += (int) first[ch] * (s[start] - s[-h]);

                // s[h] + c[h] is the sum of all taps, so subtracting s[end + 1] leaves the taps
                // past the end, which are given to the last pixel.
                if (end != h)
                    value += (int) last[ch] * (s[h] + c[h] - s[end + 1]);

                // Integer division truncates toward zero. For the derivative, the +128 puts a zero
                // response at the middle byte so negative slopes survive the clamp.
                const int result = value / divisor;
                out[ch] = (uint8_t) clampInt (derivative ? result + 128 : result, 0, 255);
            }
        }
    }
}

namespace
{
    /** filterLine along every column of [x1, x2) over the rows [y1, y2), source to
        destination, row by row. */
    void filterColumns (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int x1, int y1, int x2, int y2,
                        const int* curve, const int* sums, int divisor, bool derivative)
    {
        const int h = kernelHalfLength;
        const int* c = curve + h;
        const int* s = sums + h;
        const int n = y2 - y1;
        // Each of the four bytes of a pixel, alpha included, is filtered on its own.
        const int bytes = (x2 - x1) * 4;
        // Edge replication uses the region's own first and last rows, not the image's, so rows
        // outside the region never enter the sums.
        const auto* first = reinterpret_cast<const uint8_t*> (source.getLinePointer (y1) + x1);
        const auto* last = reinterpret_cast<const uint8_t*> (source.getLinePointer (y2 - 1) + x1);
        std::vector<int> values ((size_t) bytes);

        for (int k = 0; k < n; ++k)
        {
            const int start = std::max (-k, -h), end = std::min (n - 1 - k, h);
            // One accumulator per byte of the row, summed over up to seven source rows before
            // dividing, so the column filter walks memory row by row.
            std::fill (values.begin(), values.end(), 0);

            for (int i = start; i <= end; ++i)
            {
                const auto* in = reinterpret_cast<const uint8_t*> (source.getLinePointer (y1 + k + i) + x1);
                const int w = c[i];

                for (int b = 0; b < bytes; ++b)
                    values[(size_t) b] += (int) in[b] * w;
            }

            if (start != -h)
            {
                const int w = s[start] - s[-h];

                for (int b = 0; b < bytes; ++b)
                    values[(size_t) b] += (int) first[b] * w;
            }

            if (end != h)
            {
                const int w = s[h] + c[h] - s[end + 1];

                for (int b = 0; b < bytes; ++b)
                    values[(size_t) b] += (int) last[b] * w;
            }

            // Writes go to the destination while every read comes from the source, so the two must
            // not be the same image; gaussianDerivativePass passes a copy in that case.
            auto* out = reinterpret_cast<uint8_t*> (destination.getLinePointer (y1 + k) + x1);

            for (int b = 0; b < bytes; ++b)
            {
                const int result = values[(size_t) b] / divisor;
                out[b] = (uint8_t) clampInt (derivative ? result + 128 : result, 0, 255);
            }
        }
    }
}

MosaicParams& getMosaicParams() noexcept     { return mosaicParams; }
int32_t& getMosaicDrawCounter() noexcept     { return mosaicDrawCounter; }

float mosaicDraw()
{
    // Wraps like the 32-bit counter it is, without signed overflow.
    mosaicDrawCounter = (int32_t) ((uint32_t) mosaicDrawCounter + 1u);
    // The draw is hashRandomFloat of the new counter value, so setting the counter back through
    // getMosaicDrawCounter replays the same draws.
    return hashRandomFloat (mosaicDrawCounter, 0);
}

//==============================================================================
int makeGaussianKernel (int* curve, int* sums, float sigma, int n)
{
    // Both arrays hold 2n + 1 ints and are indexed from the centre. With sigma 1 and n = 3 the
    // taps are 2, 34, 154, 255, 154, 34, 2, and s[i] is the sum of the taps before i: 0, 2, 36,
    // 190, 445, 599, 633.
    int* c = curve + n;
    int* s = sums + n;
    c[0] = 255;

    for (int i = 1; i <= n; ++i)
        c[i] = c[-i] = (int) (std::exp (-(float) (i * i) / (2.0f * sigma * sigma)) * 255.0f);

    s[-n] = 0;

    for (int i = -n + 1; i <= n; ++i)
        s[i] = s[i - 1] + c[i - 1];

    // The total of all taps (635 in the example) is the divisor, so a flat line keeps its value
    // after division.
    return s[n] + c[n];
}

int makeGaussianDerivativeKernel (int* curve, int* sums, float sigma, int n)
{
    int* c = curve + n;
    int* s = sums + n;
    // Taps are odd (c[-i] = -c[i]) and sum to zero; with sigma 1 and n = 3 they are -8, -69, -154,
    // 0, 154, 69, 8.
    c[0] = 0;

    for (int i = 1; i <= n; ++i)
    {
        c[i] = (int) (std::exp (-(float) (i * i) / (2.0f * sigma * sigma)) * (float) i / (sigma * sigma) * 255.0f);
        c[-i] = -c[i];
    }

    // s[0] starts at 0, so the right half sums from the centre: s[1], s[2], s[3] are 0, 154, 223.
    // The left half sums from -n, and the loop's last step sets s[0] to -231. The filters only
    // subtract sums on one side of the centre, so each difference is still a run of taps.
    s[-n] = 0;
    s[0] = 0;

    for (int j = 0; j < n; ++j)
    {
        s[-n + j + 1] = s[-n + j] + c[-n + j];
        s[j + 1] = s[j] + c[j];
    }

    // The negated left-half sum, doubled, is the sum of the absolute taps (462 in the example),
    // since the signed taps cancel.
    return -2 * s[0];
}

void gaussianDerivativePass (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, bool vertical,
                             float sigma, int x1, int y1, int x2, int y2)
{
    if (source.isNull() || destination.width != source.width || destination.height != source.height)
        return;

    // Clamping to the image keeps every line pointer valid; an empty result returns without
    // touching the destination.
    x1 = std::max (x1, 0);
    y1 = std::max (y1, 0);
    x2 = std::min (x2, source.width);
    y2 = std::min (y2, source.height);

    if (x2 <= x1 || y2 <= y1)
        return;

    int gaussCurve[7], gaussSums[7], derivCurve[7], derivSums[7];
    const int gaussDivisor = makeGaussianKernel (gaussCurve, gaussSums, sigma, kernelHalfLength);
    const int derivDivisor = makeGaussianDerivativeKernel (derivCurve, derivSums, sigma, kernelHalfLength);

    // A sigma so small that every tap truncates to 0 leaves nothing to divide by.
    if (gaussDivisor == 0 || derivDivisor == 0)
        return;

    // Along y first, from the source into the destination. The columns are walked a row
    // at a time (the same sums, in a cache-friendly order); a source that is the
    // destination is read from a copy.
    std::unique_ptr<SxImageRgbaBytes> sourceCopy;

    if (&source == &destination)
        sourceCopy.reset (source.createCopy());

    const SxImageRgbaBytes& src = sourceCopy != nullptr ? *sourceCopy : source;
    // The column pass: with vertical set it differentiates along y and adds 128, otherwise it
    // smooths along y.
    filterColumns (src, destination, x1, y1, x2, y2, vertical ? derivCurve : gaussCurve, vertical ? derivSums : gaussSums,
                   vertical ? derivDivisor : gaussDivisor, vertical);

    // Reused by every row so that filterLine does not reallocate.
    std::vector<SxPixel> samples;

    for (int y = y1; y < y2; ++y)
    {
        SxPixel* row = destination.getLinePointer (y) + x1;

        // The row pass finishes the other axis in place. After a vertical derivative it applies a
        // plain Gaussian along x, which keeps the 128 offset because its taps sum to the divisor;
        // otherwise it applies the derivative along x and adds 128.
        if (vertical)
            filterLine (row, x2 - x1, 1, gaussCurve, gaussSums, gaussDivisor, false, samples);
        else
            filterLine (row, x2 - x1, 1, derivCurve, derivSums, derivDivisor, true, samples);
    }
}

void strongestChannelMap (const SxImageRgbaBytes& filtered, uint8_t* map)
{
    for (int y = 0; y < filtered.height; ++y)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (filtered.getLinePointer (y));
        // map must hold width x height bytes, one per pixel, row-major.
        uint8_t* out = map + (size_t) y * (size_t) filtered.width;

        for (int x = 0; x < filtered.width; ++x, bytes += 4)
        {
            int d = 0;

            for (int ch = 0; ch < 4; ++ch)
            {
                const int dev = (int) bytes[ch] - 128;

                // Only a strictly larger deviation wins, so the first of equal ones is kept. For
                // bytes 100, 160, 128, 90 the deviations are -28, 32, 0, -38, and the pixel maps
                // to 90.
                if (std::abs (dev) > std::abs (d))
                    d = dev;
            }

            out[x] = (uint8_t) (d + 128);
        }
    }
}

void computeMosaicGradients (const SxImageRgbaBytes& image, float sigma, int x1, int y1, int x2, int y2,
                             MosaicContext& context)
{
    const int w = image.width, h = image.height;
    const size_t count = (size_t) w * (size_t) h;
    context.mapWidth = w;
    context.mapHeight = h;
    // The maps cover the whole image whatever the region, starting at 128 (no gradient) with
    // magnitude 0.
    context.horizontal.assign (count, 128);
    context.vertical.assign (count, 128);
    context.magnitude.assign (count, 0);

    // The passes write into this copy while reading the original image.
    const std::unique_ptr<SxImageRgbaBytes> copy (image.createCopy());

    if (copy == nullptr || copy->isNull())
        return;

    gaussianDerivativePass (image, *copy, false, sigma, x1, y1, x2, y2);
    // Read now, before the vertical pass reuses the same copy.
    strongestChannelMap (*copy, context.horizontal.data());
    gaussianDerivativePass (image, *copy, true, sigma, x1, y1, x2, y2);
    strongestChannelMap (*copy, context.vertical.data());

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const size_t i = (size_t) y * (size_t) w + (size_t) x;

            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            {
                // Pixels on the image border get a fixed low magnitude of 5 rather than a computed
                // one.
                context.magnitude[i] = 5;
                continue;
            }

            // The deviations from 128 on each axis combine as a length; 30 and 40 give 50, capped
            // at 255.
            const double dv = (double) context.vertical[i] - 128.0, dh = (double) context.horizontal[i] - 128.0;
            context.magnitude[i] = (uint8_t) std::min (255, (int) std::sqrt (dv * dv + dh * dh));
        }
    }
}

//==============================================================================
void createSquareGrid (int x1, int y1, int x2, int y2, MosaicContext& c)
{
    // The tile size is truncated to whole pixels. Rows and columns round the region up: a
    // 100-pixel width at size 15 gives (15 + 100 - 1) / 15 = 7 columns.
    const int s = (int) mosaicParams.tileSize;

    if (s <= 0 || ! allocateGrid (c, (s + (y2 - y1) - 1) / s, (s + (x2 - x1) - 1) / s, 1))
        return;

    // One vertex per cell, at its centre, including the padding cells at -1 and at rows or cols.
    for (int i = -1; i <= c.gridRows; ++i)
        for (int j = -1; j <= c.gridCols; ++j)
            cellVertex (c, i, j, 0) = { (float) (x1 + j * s + s / 2), (float) (y1 + i * s + s / 2) };
}

void createHexagonGrid (int x1, int y1, int x2, int y2, MosaicContext& c)
{
    const float s = mosaicParams.tileSize;
    const float root3 = std::sqrt (3.0f);
    // l1 is half the tile height, l2 the length of the top edge and l3 its horizontal overhang; a
    // cell is w = sqrt(3) s wide.
    const float l1 = s / 2.0f, l2 = 2.0f * l1 / root3, l3 = l1 / root3;
    const double w = 6.0 * (double) l1 / std::sqrt (3.0);

    if (! (s > 0.0f) || ! (w > 0.0))
        return;

    // Columns round the width up with one extra cell of slack; rows round the height up by the
    // tile size.
    const int cols = truncToInt (((double) (x2 - x1) + 2.0 * w - 1.0) / w);
    const int rows = truncToInt (((float) (y2 - y1) + s - 1.0f) / s);

    if (! allocateGrid (c, rows, cols, 4))
        return;

    for (int i = -1; i <= rows; ++i)
    {
        for (int j = -1; j <= cols; ++j)
        {
            const TileVertex p0 { (float) (x1 + j * w + l3), (float) y1 + (float) i * s };
            const TileVertex p1 { p0.x + l2, p0.y };
            // Four vertices per cell: the top edge from p0 to p1, then the right and left points
            // half a tile lower.
            cellVertex (c, i, j, 0) = p0;
            cellVertex (c, i, j, 1) = p1;
            cellVertex (c, i, j, 2) = { p1.x + l3, p1.y + l1 };
            cellVertex (c, i, j, 3) = { p0.x - l3, p0.y + l1 };
        }
    }
}

void createOctagonGrid (int x1, int y1, int x2, int y2, MosaicContext& c)
{
    const float s = mosaicParams.tileSize;
    // side is the octagon's side for an overall width of s, and leg is its 45-degree offset along
    // each axis; cells repeat every s + side. For s = 15, side is about 6.21, leg about 4.39 and
    // the pitch about 21.21.
    const float side = s / (std::sqrt (2.0f) + 1.0f);
    const float leg = std::sqrt (2.0f) * side * 0.5f;
    const double o = (double) s + (double) side;

    if (! (o > 0.0))
        return;

    const int cols = truncToInt (((double) (x2 - x1) + 2.0 * o - 1.0) / o);
    const int rows = truncToInt (((double) (y2 - y1) + o - 1.0) / o);

    if (! allocateGrid (c, rows, cols, 8))
        return;

    for (int i = -1; i <= rows; ++i)
    {
        for (int j = -1; j <= cols; ++j)
        {
            const float x0 = (float) (x1 + j * o), y0 = (float) (y1 + i * o);
            const TileVertex p1 { x0 + side, y0 };
            const TileVertex p2 { x0 + side + leg, y0 + leg };
            const TileVertex p3 { p2.x, y0 + side + leg };
            const TileVertex p4 { p1.x, y0 + side + 2.0f * leg };
            const TileVertex p6 { x0 - leg, p3.y };
            // Eight vertices, going right along the top edge, then down the right side, across the
            // bottom and up the left.
            cellVertex (c, i, j, 0) = { x0, y0 };
            cellVertex (c, i, j, 1) = p1;
            cellVertex (c, i, j, 2) = p2;
            cellVertex (c, i, j, 3) = p3;
            cellVertex (c, i, j, 4) = p4;
            cellVertex (c, i, j, 5) = { x0, p4.y };
            cellVertex (c, i, j, 6) = p6;
            cellVertex (c, i, j, 7) = { p6.x, p2.y };
        }
    }
}

void createTriangleGrid (int x1, int y1, int x2, int y2, MosaicContext& c)
{
    const float s = mosaicParams.tileSize;
    // t is the height of an equilateral triangle of side s; rows repeat every 2t.
    const double t = std::sqrt (3.0) * (double) s / 2.0;

    if (! (s > 0.0f) || ! (t > 0.0))
        return;

    const int cols = truncToInt (((float) (x2 - x1) + s - 1.0f) / s);
    const int rows = truncToInt (((double) (y2 - y1) + 2.0 * t - 1.0) / (2.0 * t));

    if (! allocateGrid (c, rows, cols, 2))
        return;

    for (int i = -1; i <= rows; ++i)
    {
        for (int j = -1; j <= cols; ++j)
        {
            const TileVertex p0 { (float) x1 + (float) j * s, (float) (y1 + 2.0 * t * i) };
            cellVertex (c, i, j, 0) = p0;
            // Two vertices per cell, the second half a side to the right of the first and one
            // triangle height below it.
            cellVertex (c, i, j, 1) = { p0.x + s / 2.0f, (float) (p0.y + t) };
        }
    }
}

void localizeGridVertices (int x1, int y1, int x2, int y2, MosaicContext& c)
{
    if (c.vertices.empty() || x2 <= x1 || y2 <= y1 || c.magnitude.empty())
        return;

    // The search window is (1 - neatness) of the whole-pixel tile size. Size 15 and neatness 0.65
    // give R = 5.25, so h = 2 and span = 5: a window from v - 2 to v + 3 on each axis.
    const float R = (1.0f - mosaicParams.tileNeatness) * (float) (int) mosaicParams.tileSize;
    const int h = truncToInt (R / 2.0f);
    const int span = truncToInt (R);
    const int m = c.gridMultiple;

    // Covers every vertex, padding included: rows -1 to gridRows and, within a row, the flat
    // offsets of all cells from column -1 on.
    for (int i = -c.rowPad; i <= c.gridRows + c.rowPad - 1; ++i)
    {
        for (int j = -c.colPad * m; j <= (c.gridCols + c.colPad) * m - 1; ++j)
        {
            TileVertex& v = c.vertex (i * c.gridRowStride + j);
            // Two draws per vertex are taken whether or not a maximum is found, so the counter
            // advances by the same amount for a given grid.
            const float r1 = mosaicDraw();
            const float r2 = mosaicDraw();
            const int fx = truncToInt (v.x + (float) truncToInt (r1 - R / 2.0f));
            const int fy = truncToInt (v.y + (float) truncToInt (r2 - R / 2.0f));

            const int rawLeft = truncToInt (v.x - (float) h), rawTop = truncToInt (v.y - (float) h);
            // The window is clamped into the region, so vertices outside it search the nearest
            // border strip. The 64-bit sums below keep rawLeft + span from overflowing.
            const int left = clampInt (rawLeft, x1, x2 - 1), top = clampInt (rawTop, y1, y2 - 1);
            const int right = clampInt ((int) std::clamp ((int64_t) rawLeft + span, (int64_t) -2000000000, (int64_t) 2000000000), x1, x2 - 1);
            const int bottom = clampInt ((int) std::clamp ((int64_t) rawTop + span, (int64_t) -2000000000, (int64_t) 2000000000), y1, y2 - 1);

            // The window's top-left value is the bar to beat, and only strictly greater values
            // move the vertex, so a flat window uses the drawn fall-back. The region must lie
            // inside the maps, which are indexed by mapWidth.
            int best = c.magnitude[(size_t) top * (size_t) c.mapWidth + (size_t) left];
            int bestX = 0, bestY = 0;
            bool found = false;

            for (int y = top; y <= bottom; ++y)
            {
                const uint8_t* row = c.magnitude.data() + (size_t) y * (size_t) c.mapWidth;

                for (int x = left; x <= right; ++x)
                {
                    if (row[x] > best)
                    {
                        best = row[x];
                        bestX = x;
                        bestY = y;
                        found = true;
                    }
                }
            }

            v = found ? TileVertex { (float) bestX, (float) bestY } : TileVertex { (float) fx, (float) fy };
        }
    }
}

//==============================================================================
void renderTileMosaic (SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, int tileSize, int tileSpacing,
                       int, float neatness, int, bool blackTiles)
{
    // The mask is cleared even when the image turns out empty or the mask's size does not match.
    if (tileMask != nullptr)
        tileMask->clear();

    auto& p = mosaicParams;
    // tileType 0, no colour variation and no antialiasing are forced for this entry point, so only
    // the square grid is built below.
    p.tileSize = (float) std::max (tileSize, 4);
    p.tileSpacing = (float) tileSpacing;
    p.tileNeatness = neatness;
    p.blackTiles = blackTiles;
    p.tileType = 0;
    p.colourVariation = 0.0f;
    p.antialiasing = false;

    if (image.isNull() || image.width <= 0 || image.height <= 0)
        return;

    const int x1 = 0, y1 = 0, x2 = image.width, y2 = image.height;
    MosaicContext context;
    // Gradients use sigma 1 over the whole image.
    computeMosaicGradients (image, 1.0f, x1, y1, x2, y2, context);

    switch (p.tileType)
    {
        case 0:  createSquareGrid (x1, y1, x2, y2, context); break;
        case 1:  createHexagonGrid (x1, y1, x2, y2, context); break;
        case 2:  createOctagonGrid (x1, y1, x2, y2, context); break;
        case 3:  createTriangleGrid (x1, y1, x2, y2, context); break;
        default: break;
    }

    localizeGridVertices (x1, y1, x2, y2, context);

    std::fill (std::begin (context.background), std::end (context.background), (uint8_t) 0);
    std::fill (std::begin (context.foreground), std::end (context.foreground), (uint8_t) 255);

    // Degrees to radians; the default of 135 degrees gives a light vector of about (0.707, 0.707).
    const double angle = (double) (p.lightDirection * 3.1415927f) / 180.0;
    context.lightX = (float) -std::cos (angle);
    context.lightY = (float) std::sin (angle);
    // Tiles shrink by the grout's share of the size, but never below half: size 15 and spacing 1
    // give 1 - 1/15, about 0.933.
    context.tileScale = p.tileSpacing > p.tileSize * 0.5f ? 0.5f : 1.0f - p.tileSpacing / p.tileSize;

    // A mask of another size cannot take the tile areas.
    if (tileMask != nullptr && (tileMask->width != image.width || tileMask->height != image.height))
        tileMask = nullptr;

    // A null buffer makes renderMosaicTiles write into the image itself.
    renderMosaicTiles (image, tileMask, x1, y1, x2, y2, context, nullptr);
}
