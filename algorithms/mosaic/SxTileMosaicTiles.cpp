/*
 * Draws the mosaic's tiles. renderMosaicTiles walks the padded grid, builds each tile's polygon
 * from context vertices according to tileType and hands it to processTilePolygon. That function
 * measures the strong edges under the tile and either cuts the tile into two halves along them or
 * draws it whole. Drawing picks a colour (the tile's average when colourAveraging is set, else the
 * image itself), shrinks the polygon about its vertex mean by tileScale and passes it through
 * coverPolygon, whose supersampled row spans give each pixel a coverage and a lighting term from
 * the edge lights. Pixels go to the caller's region-sized buffer when one is given and otherwise
 * straight into the image.
 */
#include "SxTileMosaic.h"

#include "core/util/SxRandom.h"
#include "filters/SxRegions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Mean of the vertices, not the area centroid; a polygon with no vertices gives (0, 0).
    void polygonCentre (const TilePolygon& p, float& cx, float& cy) noexcept
    {
        cx = cy = 0.0f;

        if (p.count == 0)
            return;

        for (unsigned i = 0; i < p.count; ++i)
        {
            cx += p.v[i].x;
            cy += p.v[i].y;
        }

        cx /= (float) p.count;
        cy /= (float) p.count;
    }

    void movePolygon (TilePolygon& p, float dx, float dy) noexcept
    {
        for (unsigned i = 0; i < p.count; ++i)
        {
            p.v[i].x += dx;
            p.v[i].y += dy;
        }
    }

    int truncToInt (float v) noexcept
    {
        // NaN fails v == v and becomes 0; other values are clamped to plus or minus 1e9 so the
        // cast cannot overflow, then truncated toward zero, so -2.7 gives -2.
        if (! (v == v))
            return 0;

        return (int) std::clamp (v, -1.0e9f, 1.0e9f);
    }

    /** Tiles larger than this (in rows or columns, after supersampling) are not scanned:
        only vertices thrown far off by bad input make them. */
    constexpr int maxTileSpan = 1 << 20;

    /** The covered spans of the polygon's rows: bounding box truncated to integers, every
        edge through scanConvertEdge, coordinates multiplied by the supersampling factor. */
    struct RowSpans
    {
        // Bounding box of the truncated vertices in unscaled pixels; rowMin and rowMax hold one
        // half-open span per supersampled row, indexed from row minY * s.
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
        std::vector<int> rowMin, rowMax;

        bool build (const TilePolygon& p, int s)
        {
            if (p.count == 0)
                return false;

            minX = maxX = truncToInt (p.v[0].x);
            minY = maxY = truncToInt (p.v[0].y);

            for (unsigned i = 1; i < p.count; ++i)
            {
                minX = std::min (minX, truncToInt (p.v[i].x));
                maxX = std::max (maxX, truncToInt (p.v[i].x));
                minY = std::min (minY, truncToInt (p.v[i].y));
                maxY = std::max (maxY, truncToInt (p.v[i].y));
            }

            // The maxY row and maxX column are excluded, so a box from y 10 to 14 at s = 3 gives
            // 12 rows.
            const int64_t rows = ((int64_t) maxY - minY) * s, cols = ((int64_t) maxX - minX) * s;

            // Capping coordinates at 64 * 2^20 = 2^26 keeps them times s = 3 below 2^31, so the
            // int products below cannot overflow.
            if (rows > maxTileSpan || cols > maxTileSpan || std::abs ((int64_t) minX) > maxTileSpan * 64
                 || std::abs ((int64_t) maxX) > maxTileSpan * 64 || std::abs ((int64_t) minY) > maxTileSpan * 64
                 || std::abs ((int64_t) maxY) > maxTileSpan * 64)
                return false;

            // Each row starts with rowMin at the right edge and rowMax at the left, an empty span,
            // so a row no edge crosses covers nothing; edges then only widen it.
            rowMin.assign ((size_t) rows, maxX * s);
            rowMax.assign ((size_t) rows, minX * s);

            for (unsigned i = 0; i < p.count; ++i)
            {
                // The edge runs from the previous vertex (the last one for i = 0), so the outline
                // is closed.
                const auto& a = p.v[i == 0 ? p.count - 1 : i - 1];
                const auto& b = p.v[i];
                scanConvertEdge (truncToInt (a.x) * s, truncToInt (a.y) * s, truncToInt (b.x) * s, truncToInt (b.y) * s,
                                 minY * s, rowMin.data(), rowMax.data());
            }

            return true;
        }
    };

    uint8_t* pixelBytes (SxImageRgbaBytes& image, int x, int y) noexcept
    {
        return reinterpret_cast<uint8_t*> (image.getLinePointer (y) + x);
    }

    void storeBuffer (uint32_t* buffer, const MosaicRegion& r, int x, int y, const uint8_t* out) noexcept
    {
        // The buffer covers only the region, row-major with width x2 - x1, so (x, y) is taken
        // relative to (x1, y1); byte 0 goes into the low eight bits.
        buffer[(size_t) (y - r.y1) * (size_t) (r.x2 - r.x1) + (size_t) (x - r.x1)]
            = (uint32_t) out[0] | ((uint32_t) out[1] << 8) | ((uint32_t) out[2] << 16) | ((uint32_t) out[3] << 24);
    }

    /** Supersampled coverage of the polygon, handed per covered pixel (x, y, coverage,
        light contribution) to the writer. */
    template <typename Writer>
    void coverPolygon (const TilePolygon& polygon, const MosaicRegion& region, MosaicContext& context, Writer&& write)
    {
        const auto& params = getMosaicParams();
        // Antialiasing samples each pixel as a 3 x 3 grid of subpixels.
        const int s = params.antialiasing ? 3 : 1;
        const int count = (int) polygon.count;

        // Lights are set for every edge before any pixel is written, since edgeLightContribution
        // reads all of them; context.edgeLights needs room for count entries.
        for (int i = 0; i < count; ++i)
        {
            const auto& a = polygon.v[i == 0 ? count - 1 : i - 1];
            const auto& b = polygon.v[i];
            setEdgeLight (context.edgeLights[i], truncToInt (a.x), truncToInt (a.y), truncToInt (b.x), truncToInt (b.y), context);
        }

        RowSpans spans;

        if (! spans.build (polygon, s))
            return;

        const int sizeX = (spans.maxX - spans.minX) * s, sizeY = (spans.maxY - spans.minY) * s;
        // One accumulator per subcolumn, at least one so the vector is never empty; each sums the
        // coverage of the s subrows of the current pixel row.
        std::vector<int> accumulators ((size_t) std::max (sizeX, 1), 0);

        for (int k = 0; k < sizeY; ++k)
        {
            // A new pixel row starts every s subrows.
            if (k % s == 0)
                std::fill (accumulators.begin(), accumulators.end(), 0);

            for (int x = spans.rowMin[(size_t) k]; x < spans.rowMax[(size_t) k]; ++x)
            {
                int index = x - spans.minX * s;

                // An index outside the box is folded into column 0 so the write stays inside the
                // vector.
                if (index < 0 || index >= sizeX)
                    index = 0;

                accumulators[(size_t) index] += 255;
            }

            // Pixels are emitted only after the last subrow of the pixel row has been added.
            if ((k + 1) % s != 0)
                continue;

            const int y = k / s + spans.minY;

            if (y < region.y1 || y >= region.y2)
                continue;

            for (int j = 0; j < sizeX; j += s)
            {
                const int x = j / s + spans.minX;

                if (x < region.x1 || x >= region.x2)
                    continue;

                int sum = 0;

                for (int t = 0; t < s; ++t)
                    sum += accumulators[(size_t) (j + t)];

                // Coverage runs from 0 to 255: at s = 3 with 6 of the 9 subpixels inside, sum is 6
                // * 255 = 1530 and 1530 / 9 = 170; at s = 1 it is 0 or 255.
                const int coverage = sum / (s * s);

                if (coverage <= 0)
                    continue;

                // Lighting is sampled at the pixel's first subcolumn and last subrow in pixel
                // coordinates, for example minY + 2/3 for the first row at s = 3.
                const float contrib = edgeLightContribution (context.edgeLights, count,
                                                             (float) spans.minX + (float) j / (float) s,
                                                             (float) spans.minY + (float) k / (float) s);
                write (x, y, coverage, contrib);
            }
        }
    }
}

//==============================================================================
void scanConvertEdge (int xa, int ya, int xb, int yb, int rowOffset, int* rowMin, int* rowMax)
{
    // Edges are walked top to bottom over rows ya up to but not including yb, so a horizontal edge
    // covers no row.
    if (ya > yb)
    {
        std::swap (xa, xb);
        std::swap (ya, yb);
    }

    if (ya == yb)
        return;

    const float slope = (float) (xb - xa) / (float) (yb - ya);
    // x is sampled at the middle of each row: for (0, 0) to (4, 2) the slope is 2 and rows 0 and 1
    // get x = 1 and 3.
    float x = (float) xa + 0.5f * slope;

    for (int y = ya; y < yb; ++y)
    {
        // rowOffset is the box's top row, so k counts from 0; the edge's rows lie inside the box,
        // keeping k below the row count.
        const size_t k = (size_t) (y - rowOffset);
        // Spans only widen, so the order in which edges are converted does not change the result.
        rowMin[k] = truncToInt (std::min ((float) rowMin[k], x));
        rowMax[k] = truncToInt (std::max ((float) rowMax[k], x));
        x += slope;
    }
}

void setEdgeLight (EdgeLight& e, int xa, int ya, int xb, int yb, const MosaicContext& context)
{
    e.baseX = (float) xa;
    e.baseY = (float) ya;
    const float len = std::sqrt ((float) (yb - ya) * (float) (yb - ya) + (float) (xb - xa) * (float) (xb - xa));

    // The normal is the edge direction turned by a quarter turn and made unit length; light is its
    // dot product with the context's light direction, so edges facing the light add and those
    // facing away subtract. A zero-length edge gets no light.
    if (len > 0.0f)
    {
        e.normalX = (float) (ya - yb) / len;
        e.normalY = (float) (xb - xa) / len;
    }
    else
    {
        e.normalX = e.normalY = 0.0f;
    }

    e.light = context.lightX * e.normalX + context.lightY * e.normalY;
}

float edgeLightContribution (const EdgeLight* lights, int count, float x, float y)
{
    const auto& params = getMosaicParams();
    float sum = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        const auto& e = lights[i];
        // Distance from (x, y) to the edge's infinite line, measured along the unit normal.
        float dist = std::abs ((x - e.baseX) * e.normalX + (y - e.baseY) * e.normalY);

        // tileSurface 1 scales each distance by 1 - mosaicDraw(), drawn afresh for every edge and
        // sample.
        if (params.tileSurface == 1)
            dist -= mosaicDraw() * dist;

        // Within a pixel of the edge the full light counts, then it fades linearly to nothing at
        // tileHeight: with tileHeight 4 and light 1, distance 2 adds 0.5.
        if (dist < 1.0f)
            sum += e.light;
        else if (dist <= params.tileHeight)
            sum += e.light * (1.0f - dist / params.tileHeight);
    }

    return sum * 0.25f;
}

// Clips to one side of the line through (px, py) with direction (vx, vy), appending to output
// without clearing it; a vertex is kept when the cross product of the direction with its offset
// from that point is zero or positive.
void clipPolygonToSide (float vx, float vy, float px, float py, const TilePolygon& polygon, TilePolygon& output)
{
    const unsigned n = polygon.count;

    for (unsigned i = 0; i < n; ++i)
    {
        const auto& a = polygon.v[i == 0 ? n - 1 : i - 1];
        const auto& b = polygon.v[i];
        const float ax = a.x - px, ay = a.y - py, bx = b.x - px, by = b.y - py;
        const float sa = vx * ay - vy * ax;
        const float sb = vx * by - vy * bx;

        // Each edge a to b contributes b when both ends are kept, the crossing point when it
        // leaves, and the crossing point then b when it enters, so the clipped outline stays in
        // order.
        if (sa < 0.0f && sb < 0.0f)
            continue;

        if (sa >= 0.0f && sb >= 0.0f)
        {
            output.append (b.x, b.y);
            continue;
        }

        const float det = vx * (ay - by) - vy * (ax - bx);

        // With det 0 no crossing point exists and b is appended instead.
        if (det == 0.0f)
        {
            output.append (b.x, b.y);
            continue;
        }

        // t is the position of the crossing along the clip line, measured from (px, py) in units
        // of (vx, vy).
        const float t = ((ay - by) * ax - (ax - bx) * ay) / det;
        const float cx = vx * t + px, cy = vy * t + py;
        output.append (cx, cy);

        if (sa < 0.0f && sb > 0.0f)
            output.append (b.x, b.y);
    }
}

// A factor below 1 pulls every vertex toward (cx, cy); 1 leaves the polygon as it is.
void scalePolygonAboutPoint (TilePolygon& polygon, float cx, float cy, float factor)
{
    for (unsigned i = 0; i < polygon.count; ++i)
    {
        polygon.v[i].x = (polygon.v[i].x - cx) * factor + cx;
        polygon.v[i].y = (polygon.v[i].y - cy) * factor + cy;
    }
}

void averageTileColour (const TilePolygon& polygon, const SxImageRgbaBytes& image, uint8_t* colour,
                        float colourOffset, const MosaicRegion& region)
{
    RowSpans spans;

    if (! spans.build (polygon, 1))
        return;

    // Only pixels inside both the tile's unsupersampled spans and the region are averaged; colour
    // receives alpha, red, green, blue in that order.
    int64_t sums[4] = {};
    int64_t n = 0;

    for (int k = 0; k < spans.maxY - spans.minY; ++k)
    {
        const int y = spans.minY + k;

        if (y < region.y1 || y >= region.y2)
            continue;

        const int from = std::max (spans.rowMin[(size_t) k], region.x1);
        const int to = std::min (spans.rowMax[(size_t) k], region.x2);

        for (int x = from; x < to; ++x)
        {
            const SxPixel p = image.getPixel (x, y);
            sums[0] += p.a;
            sums[1] += p.r;
            sums[2] += p.g;
            sums[3] += p.b;
            ++n;
        }
    }

    // With no pixel inside, colour keeps what it held, which in renderMosaicTiles is the previous
    // tile's colour.
    if (n == 0)
        return;

    for (int b = 0; b < 4; ++b)
        colour[b] = (uint8_t) std::clamp (truncToInt ((float) (sums[b] / n) + colourOffset), 0, 255);
}

void dominantEdgeDirection (const TilePolygon& polygon, const MosaicContext& context, float& dX, float& dY,
                            float& qX, float& qY, const MosaicRegion& region)
{
    dX = dY = qX = qY = 0.0f;
    RowSpans spans;

    if (! spans.build (polygon, 1))
        return;

    // total counts the tile's pixels inside the region and the map; count counts those whose
    // magnitude exceeds 5.5, and only their gradients and positions are summed.
    int64_t total = 0, count = 0;
    float sumDX = 0, sumDY = 0, sumQX = 0, sumQY = 0;

    for (int k = 0; k < spans.maxY - spans.minY; ++k)
    {
        const int y = spans.minY + k;

        if (y < region.y1 || y >= region.y2 || y >= context.mapHeight)
            continue;

        const int from = std::max (spans.rowMin[(size_t) k], region.x1);
        const int to = std::min ({ spans.rowMax[(size_t) k], region.x2, context.mapWidth });
        const size_t rowStart = (size_t) y * (size_t) context.mapWidth;

        for (int x = from; x < to; ++x)
        {
            ++total;
            const size_t i = rowStart + (size_t) x;

            if ((float) context.magnitude[i] > 5.5f)
            {
                ++count;
                sumDX += (float) context.horizontal[i];
                sumDY += (float) context.vertical[i];
                sumQX += (float) x;
                sumQY += (float) y;
            }
        }
    }

    // A tile with no pixel there leaves all four outputs 0.
    if (total == 0)
        return;

    // When at most a tenth of the pixels are strong (10 of 100 still counts), the direction
    // becomes (128, 128), which processTilePolygon reads as a zero gradient, so the tile is not
    // split.
    if ((double) count / (double) total <= 0.1)
    {
        dX = dY = 128.0f;
        return;
    }

    // dX and dY are the mean gradient and qX and qY the mean position of the strong pixels.
    dX = sumDX / (float) count;
    dY = sumDY / (float) count;
    qX = sumQX / (float) count;
    qY = sumQY / (float) count;
}

//==============================================================================
void fillTileWithColour (const TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* tileMask,
                         const uint8_t* colour, const MosaicRegion& region, uint32_t* buffer, MosaicContext& context)
{
    if (tileMask != nullptr && polygon.count > 0)
    {
        std::vector<SxPoint> points;

        for (unsigned i = 0; i < polygon.count; ++i)
            points.emplace_back (polygon.v[i].x, polygon.v[i].y);

        fillPolygonAlpha (*tileMask, points, 255.0f);
    }

    const bool black = getMosaicParams().blackTiles;
    const uint8_t* bg = context.background;
    const uint8_t* fg = context.foreground;

    coverPolygon (polygon, region, context, [&] (int x, int y, int coverage, float contrib)
    {
        // The polygon filler keeps strictly inside the outline while the tile's own scan
        // conversion reaches a pixel or two further on some edges: the mask takes both,
        // so that it holds every pixel the tile paints.
        if (tileMask != nullptr && x < tileMask->width && y < tileMask->height)
            tileMask->getLinePointer (y)[x] = 255;

        if (buffer == nullptr)
        {
            // Without a buffer only the flat tile is written; the lit bytes have nowhere to go.
            uint8_t* px = pixelBytes (image, x, y);

            // Without a buffer every covered pixel, whatever its coverage, takes the full flat
            // colour, or when blackTiles is set byte 0 at 255 and the others 0.
            if (black)
            {
                px[0] = 255;
                px[1] = px[2] = px[3] = 0;
            }
            else
            {
                std::copy (colour, colour + 4, px);
            }

            return;
        }

        uint8_t out[4];

        for (int b = 0; b < 4; ++b)
        {
            // Positive light moves each byte toward the foreground and negative light toward the
            // background by the same fraction: colour 100, foreground 200 and contrib 0.5 give
            // 150.
            const int delta = contrib >= 0.0f ? (int) fg[b] - (int) colour[b] : (int) colour[b] - (int) bg[b];
            const int v = (int) colour[b] + truncToInt ((float) delta * contrib);
            // The background is then mixed in by coverage / 255: at coverage 170 over a background
            // of 0, the 150 becomes 100.
            out[b] = (uint8_t) ((v * coverage + (int) bg[b] * (255 - coverage)) / 255);
        }

        storeBuffer (buffer, region, x, y, out);
    });
}

void fillTileFromImage (const TilePolygon& polygon, SxImageRgbaBytes& image, float colourOffset,
                        const MosaicRegion& region, uint32_t* buffer, MosaicContext& context)
{
    const uint8_t* bg = context.background;
    const uint8_t* fg = context.foreground;

    coverPolygon (polygon, region, context, [&] (int x, int y, int coverage, float contrib)
    {
        // The source is the image pixel under the tile itself; without a buffer it is overwritten
        // in place.
        uint8_t* src = pixelBytes (image, x, y);
        uint8_t out[4];

        for (int b = 0; b < 4; ++b)
        {
            const int delta = contrib >= 0.0f ? (int) fg[b] - (int) src[b] : (int) src[b] - (int) bg[b];
            int v = (int) src[b] + truncToInt ((float) delta * contrib);
            // The tile's offset is added after the lighting and the result clamped to a byte.
            v = std::clamp (truncToInt ((float) v + colourOffset), 0, 255);
            // Coverage is blended with a shift by 8, so full coverage 255 falls short of 256: v
            // 200 over a background of 0 gives 199.
            out[b] = (uint8_t) (((v - (int) bg[b]) * coverage + (int) bg[b] * 256) >> 8);
        }

        if (buffer != nullptr)
            storeBuffer (buffer, region, x, y, out);
        else
            std::copy (out, out + 4, src);
    });
}

//==============================================================================
void renderTilePolygon (TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, uint8_t* colour,
                        float colourOffset, const MosaicRegion& region, uint32_t* buffer, MosaicContext& context)
{
    const auto& params = getMosaicParams();
    float cx, cy;
    // The centre is taken and the average colour read before scaling, so the shrunken tile shows
    // the colour of its whole unshrunk area.
    polygonCentre (polygon, cx, cy);

    if (params.colourAveraging != 0)
        averageTileColour (polygon, image, colour, colourOffset, region);

    // The polygon is changed in place.
    scalePolygonAboutPoint (polygon, cx, cy, context.tileScale);

    if (params.colourAveraging != 0)
        fillTileWithColour (polygon, image, tileMask, colour, region, buffer, context);
    else
        fillTileFromImage (polygon, image, colourOffset, region, buffer, context);
}

void splitTilePolygon (TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, uint8_t* colour,
                       float dX, float dY, float colourOffset, const MosaicRegion& region,
                       uint32_t* buffer, MosaicContext& context)
{
    const auto& params = getMosaicParams();
    // Each half is cut gap from the centre; scaling by tileScale about the centre turns that into
    // tileSpacing / 2, so the halves end up tileSpacing apart.
    const float gap = params.tileSpacing / (2.0f * context.tileScale);
    float cx, cy;
    polygonCentre (polygon, cx, cy);
    // With the centre at the origin, the clip line passes at distance gap from it.
    movePolygon (polygon, -cx, -cy);

    // dX and dY are offset by 128, so (dX - 128, dY - 128) is the gradient; processTilePolygon
    // calls this only when its length exceeds 5.5, so len is not zero.
    const float len = std::sqrt ((dX - 128.0f) * (dX - 128.0f) + (dY - 128.0f) * (dY - 128.0f));
    // (vx, vy) is the unit vector across the gradient, so the cut runs along the image edge; (px,
    // py) lies gap from the centre against the gradient, and the first half keeps the points at
    // least gap beyond it on that side.
    float vx = -(dY - 128.0f) / len, vy = (dX - 128.0f) / len;
    float px = -vy * gap, py = vx * gap;

    for (int half = 0; half < 2; ++half)
    {
        TilePolygon part;
        // clipPolygonToSide appends, so part is a new polygon each time.
        clipPolygonToSide (vx, vy, px, py, polygon, part);
        movePolygon (part, cx, cy);

        if (part.count > 0)
        {
            // Each half gets its own average colour and is shrunk about the tile's centre, not its
            // own.
            if (params.colourAveraging != 0)
                averageTileColour (part, image, colour, colourOffset, region);

            scalePolygonAboutPoint (part, cx, cy, context.tileScale);

            if (params.colourAveraging != 0)
                fillTileWithColour (part, image, tileMask, colour, region, buffer, context);
            else
                fillTileFromImage (part, image, colourOffset, region, buffer, context);
        }

        // Reversing both the direction and the point selects the opposite side, leaving a strip 2
        // * gap wide uncovered between the halves.
        vx = -vx;
        vy = -vy;
        px = -px;
        py = -py;
    }
}

void processTilePolygon (TilePolygon& polygon, bool allowSplit, SxImageRgbaBytes& image, SxImageAlphaByte* tileMask,
                         uint8_t* colour, bool vary, const MosaicRegion& region, uint32_t* buffer, MosaicContext& context)
{
    // With vary, the offset is 127 times a mosaicDraw value, and a second value picks its sign: 2
    // * r2 truncating to 0 makes it negative. Without vary, r1 and the offset are 0, though r2 is
    // still drawn.
    const float r1 = vary ? mosaicDraw() : 0.0f;
    const float r2 = mosaicDraw();
    const float offset = (int) (2.0f * r2) == 0 ? -127.0f * r1 : 127.0f * r1;

    float dX, dY, qX, qY;
    dominantEdgeDirection (polygon, context, dX, dY, qX, qY, region);

    const float magnitude = std::sqrt ((dY - 128.0f) * (dY - 128.0f) + (dX - 128.0f) * (dX - 128.0f));
    float cx, cy;
    polygonCentre (polygon, cx, cy);
    const float distance = std::sqrt ((qX - cx) * (qX - cx) + (qY - cy) * (qY - cy));

    // A tile is split only when the gradient exceeds 5.5, the strong pixels centre within a
    // quarter of tileSize of the tile's vertex mean (under 10 for tileSize 40) and the caller
    // allows it.
    if (magnitude > 5.5f && 2.0f * distance / getMosaicParams().tileSize < 0.5f && allowSplit)
        splitTilePolygon (polygon, image, tileMask, colour, dX, dY, offset, region, buffer, context);
    else
        renderTilePolygon (polygon, image, tileMask, colour, offset, region, buffer, context);
}

void renderMosaicTiles (SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, int x1, int y1, int x2, int y2,
                        MosaicContext& context, uint32_t* buffer)
{
    const auto& params = getMosaicParams();

    if (image.isNull() || context.vertices.empty())
        return;

    const MosaicRegion region { std::max (x1, 0), std::max (y1, 0), std::min (x2, image.width), std::min (y2, image.height) };

    if (region.x2 <= region.x1 || region.y2 <= region.y1)
        return;

    // Reads and writes stay inside the image, so they must stay inside the region too.
    if (region.x1 != x1 || region.y1 != y1 || region.x2 != x2 || region.y2 != y2)
        buffer = nullptr;

    // cells counts the grid including its padding rows and columns.
    const float cells = (float) ((context.colPad + context.gridCols) * (context.rowPad + context.gridRows));
    const int varied = (int) (cells * params.colourVariation);
    const int m = context.gridMultiple, r = context.gridRowStride;
    // Shared by all tiles of this call: averaging writes it, and a tile that averages no pixel
    // inherits the last colour.
    uint8_t colour[4] = { 0, 0, 0, 0 };
    int k = 0;

    auto makePolygon = [&] (int base, std::initializer_list<int> offsets)
    {
        TilePolygon p;

        for (int o : offsets)
        {
            const auto& v = context.vertex (base + o);
            p.append (v.x, v.y);
        }

        return p;
    };

    // The loops start at -rowPad and -colPad, so the first cells have negative i and j, and base
    // counts back from vertex 0 by whole rows (r) and columns (m).
    for (int i = -context.rowPad; i <= context.gridRows - 1; ++i)
    {
        for (int j = -context.colPad; j <= context.gridCols - 1; ++j)
        {
            ++k;
            // k counts cells from 1 in row-major order over the whole padded grid, so a cell's
            // vary test does not depend on the region being drawn.
            const bool vary = (float) varied > hashRandomFloat (k, 0) * cells;
            const int base = i * r + j * m;
            const bool split = params.allowSplit;

            // The polygon is taken by value because processing shrinks and moves it in place.
            auto process = [&] (TilePolygon p, bool allow)
            {
                processTilePolygon (p, allow, image, tileMask, colour, vary, region, buffer, context);
            };

            // tileType 0 draws one quad per cell, 1 two hexagons, 2 two octagons plus two quads
            // that are never split, and 3 four triangles; other values draw nothing.
            switch (params.tileType)
            {
                case 0:
                    process (makePolygon (base, { 0, m, r + m, r }), split);
                    break;

                case 1:
                    process (makePolygon (base, { 0, 1, 2, r + 1, r, 3 }), split);
                    process (makePolygon (base, { 2, 2 * m - 1, r + m, r + m + 3, r + 2, r + 1 }), split);
                    break;

                case 2:
                    process (makePolygon (base, { 0, 1, 2, 3, 4, 5, 6, 7 }), split);
                    process (makePolygon (base, { 3, 2 * m - 2, 2 * m - 3, r + m, r + 2 * m - 1, r + 2, r + 1, 4 }), split);
                    process (makePolygon (base, { 2, 2 * m - 1, 2 * m - 2, 3 }), false);
                    process (makePolygon (base, { 5, 4, r + 1, r }), false);
                    break;

                case 3:
                    process (makePolygon (base, { 0, m, 1 }), split);
                    process (makePolygon (base, { 1, m, m + 1 }), split);
                    process (makePolygon (base, { 1, m + r, r }), split);
                    process (makePolygon (base, { 1, m + 1, m + r }), split);
                    break;

                default:
                    break;
            }
        }
    }
}
