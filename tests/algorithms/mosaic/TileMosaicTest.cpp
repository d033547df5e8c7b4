/*
 * Tests the tile mosaic renderer and its parts: the integer Gaussian and derivative kernel tables,
 * the gradient and strongest-channel maps, the square, hexagon, octagon and triangle grid
 * builders, vertex localisation, scan conversion and polygon clipping, tile rendering into an
 * optional buffer, and the separable derivative pass checked against a line-by-line reference. The
 * renderer keeps its settings in a shared parameter block reached through getMosaicParams, so each
 * test that changes it holds a SavedParams that writes the old block back when the test ends. The
 * lower-level tests share one MosaicContext and call the steps in the order gradients, grid,
 * localisation, rendering.
 */
#include <gtest/gtest.h>

#include "algorithms/mosaic/SxTileMosaic.h"
#include "algorithms/SyntheticPhoto.h"

#include <array>
#include <map>
#include <queue>

namespace
{
    // Each call returns a fresh w by h image from fillSyntheticPhoto, so tests never share pixels.
    SxImageRgbaBytes photo (int w, int h)
    {
        SxImageRgbaBytes image (w, h);
        fillSyntheticPhoto (image, false);
        return image;
    }

    /** Restores the module's parameter block after a test that changes it. */
    struct SavedParams
    {
        // Copied when the guard is constructed at the start of the test, and written back by the
        // destructor, which also runs when an ASSERT leaves the test early.
        MosaicParams saved = getMosaicParams();
        ~SavedParams()    { getMosaicParams() = saved; }
    };
}

TEST (TileMosaic, KernelTables)
{
    int curve[7], sums[7];
    // The 7 taps for sigma 1 and radius 3 sum to the returned divisor 635; sums[i] totals the taps
    // before i, e.g. sums[3] = 2 + 34 + 154 = 190.
    EXPECT_EQ (makeGaussianKernel (curve, sums, 1.0f, 3), 635);
    EXPECT_EQ (std::vector<int> (curve, curve + 7), (std::vector<int> { 2, 34, 154, 255, 154, 34, 2 }));
    EXPECT_EQ (std::vector<int> (sums, sums + 7), (std::vector<int> { 0, 2, 36, 190, 445, 599, 633 }));

    // The divisor 462 is twice 8 + 69 + 154; the running sums restart at the centre tap, so their
    // upper half counts only the positive taps (sums[5] = 154, sums[6] = 223).
    EXPECT_EQ (makeGaussianDerivativeKernel (curve, sums, 1.0f, 3), 462);
    EXPECT_EQ (std::vector<int> (curve, curve + 7), (std::vector<int> { -8, -69, -154, 0, 154, 69, 8 }));
    EXPECT_EQ (std::vector<int> (sums, sums + 7), (std::vector<int> { 0, -8, -77, -231, 0, 154, 223 }));
}

TEST (TileMosaic, BlackTilesLieInTheTileMaskAndLeaveTheGrout)
{
    SavedParams saved;
    auto image = photo (160, 120);
    const SxImageRgbaBytes before (image);
    SxImageAlphaByte mask (160, 120);
    // The call also stores its settings in the shared block, which the checks after the loop read
    // back.
    renderTileMosaic (image, &mask, 14, 3, 0, 0.65f, 0, true);

    int changed = 0, unchangedInside = 0;

    for (int y = 0; y < 120; ++y)
    {
        for (int x = 0; x < 160; ++x)
        {
            const auto now = image.getPixel (x, y).toWord();

            // Unchanged pixels are only tallied; every changed pixel must be the packed tile black
            // and lie inside the mask.
            if (now == before.getPixel (x, y).toWord())
            {
                unchangedInside += mask.getValue (x, y) == 255 ? 1 : 0;
                continue;
            }

            ++changed;
            ASSERT_EQ (now, sxPackColour (255, 0, 0, 0)) << x << "," << y;
            ASSERT_EQ (mask.getValue (x, y), 255) << x << "," << y;
        }
    }

    // More than half of the 19200 pixels (9600) must change, but fewer than 18240, so at least 5%
    // keep their colour as grout.
    EXPECT_GT (changed, 160 * 120 / 2);
    EXPECT_LT (changed, 160 * 120 * 95 / 100);    // grout stays
    EXPECT_EQ (getMosaicParams().tileType, 0);
    EXPECT_FALSE (getMosaicParams().antialiasing);
}

TEST (TileMosaic, WithoutBlackTilesEveryTileIsFlat)
{
    SavedParams saved;
    auto image = photo (150, 110);
    const SxImageRgbaBytes before (image);
    SxImageAlphaByte mask (150, 110);
    renderTileMosaic (image, &mask, 16, 3, 0, 1.0f, 0, false);

    // Each four-connected piece of the tile mask is one tile or half tile: its changed
    // pixels share one colour (allowing for the mask's and the fill's edges to differ).
    std::vector<int> label ((size_t) (150 * 110), -1);
    int pieces = 0, flatPieces = 0;

    // Flood fill over the mask: each unlabelled mask pixel starts a piece, and pixels are labelled
    // when queued, so none is queued twice.
    for (int start = 0; start < 150 * 110; ++start)
    {
        if (label[(size_t) start] >= 0 || mask.data[start] != 255)
            continue;

        std::map<uint32_t, int> colours;
        std::queue<int> open;
        open.push (start);
        label[(size_t) start] = pieces;
        int size = 0;

        while (! open.empty())
        {
            const int i = open.front();
            open.pop();
            const int x = i % 150, y = i / 150;
            ++size;

            // Only changed pixels vote on the colour, since the mask and the fill may disagree at
            // tile edges.
            if (image.getPixel (x, y).toWord() != before.getPixel (x, y).toWord())
                ++colours[image.getPixel (x, y).toWord()];

            const int next[4][2] = { { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } };

            for (const auto& n : next)
            {
                if (n[0] < 0 || n[1] < 0 || n[0] >= 150 || n[1] >= 110)
                    continue;

                const int j = n[1] * 150 + n[0];

                if (label[(size_t) j] < 0 && mask.data[j] == 255)
                {
                    label[(size_t) j] = pieces;
                    open.push (j);
                }
            }
        }

        ++pieces;
        int total = 0, most = 0;

        for (const auto& [colour, count] : colours)
        {
            total += count;
            most = std::max (most, count);
        }

        // A piece is flat when nothing in it changed or its commonest colour has at least 90% of
        // the votes: 95 of 100 passes (950 >= 900), 85 of 100 does not.
        flatPieces += (total == 0 || most * 10 >= total * 9) ? 1 : 0;
        (void) size;
    }

    EXPECT_GT (pieces, 40);
    EXPECT_EQ (flatPieces, pieces);
}

TEST (TileMosaic, SpacingZeroLeavesAlmostNoGrout)
{
    SavedParams saved;

    // Renders without a mask and returns the share of pixels that are not tile black.
    auto groutShare = [] (int spacing)
    {
        auto image = photo (160, 120);
        renderTileMosaic (image, nullptr, 12, spacing, 0, 0.65f, 0, true);
        int grout = 0;

        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                grout += image.getPixel (x, y).toWord() != sxPackColour (255, 0, 0, 0) ? 1 : 0;

        return (double) grout / (160.0 * 120.0);
    };

    EXPECT_LT (groutShare (0), 0.02);
    EXPECT_GT (groutShare (3), 0.2);
}

TEST (TileMosaic, SmallSizesBecomeFourAndNeatnessOneKeepsTheGrid)
{
    SavedParams saved;
    auto image = photo (40, 30);
    // A tile size of 2 is stored as 4 in the shared block.
    renderTileMosaic (image, nullptr, 2, 0, 0, 1.0f, 0, true);
    EXPECT_EQ (getMosaicParams().tileSize, 4.0f);

    MosaicContext context;
    getMosaicParams().tileSize = 8.0f;
    getMosaicParams().tileNeatness = 1.0f;
    // With neatness 1 localisation must leave the square grid unmoved; 40 / 8 gives 5 columns and
    // 30 / 8 = 3.75 rounds up to 4 rows.
    computeMosaicGradients (image, 1.0f, 0, 0, 40, 30, context);
    createSquareGrid (0, 0, 40, 30, context);
    ASSERT_EQ (context.gridCols, 5);
    ASSERT_EQ (context.gridRows, 4);
    localizeGridVertices (0, 0, 40, 30, context);

    // The loops run from -1 to gridRows and gridCols, so the border ring around the grid is
    // checked too; vertex takes a signed index for that ring.
    for (int i = -1; i <= context.gridRows; ++i)
        for (int j = -1; j <= context.gridCols; ++j)
        {
            const auto& v = context.vertex (i * context.gridRowStride + j);
            EXPECT_EQ (v.x, (float) (j * 8 + 4));
            EXPECT_EQ (v.y, (float) (i * 8 + 4));
        }
}

TEST (TileMosaic, GradientMapsOfAThinImageAndTheStrongestChannel)
{
    SxImageRgbaBytes row (30, 1);
    fillSyntheticPhoto (row, false);
    MosaicContext context;
    computeMosaicGradients (row, 1.0f, 0, 0, 30, 1, context);

    for (auto m : context.magnitude)
        EXPECT_EQ (m, 5);

    SxImageRgbaBytes pixels (3, 1);
    // Deviations from 128 are 0, -28, +72 and 0, so the +72 channel gives 200; on ties the first
    // channel is kept, so the second pixel gives 118, and a pixel with no deviation gives 128.
    pixels.getLinePointer (0)[0] = SxPixel { 128, 100, 200, 128 };   // +72 beats -28
    pixels.getLinePointer (0)[1] = SxPixel { 118, 138, 128, 128 };   // -10 first, +10 not larger
    pixels.getLinePointer (0)[2] = SxPixel { 128, 128, 128, 128 };
    uint8_t map[3];
    strongestChannelMap (pixels, map);
    EXPECT_EQ (map[0], 200);
    EXPECT_EQ (map[1], 118);
    EXPECT_EQ (map[2], 128);
}

TEST (TileMosaic, GridShapes)
{
    SavedParams saved;
    getMosaicParams().tileSize = 10.0f;

    // multiple is the number of vertices per grid cell; the stride and the vertex count leave one
    // cell of border on each side, e.g. square: (10 + 2) * 1 = 12 per row, 8 rows of them.
    struct Case { void (*make) (int, int, int, int, MosaicContext&); int multiple, cols, rows; };
    const Case cases[] = {
        { createSquareGrid, 1, 10, 6 },
        { createHexagonGrid, 4, 7, 6 },     // w = 30 / sqrt 3 = 17.32: (99 + 34.64) / 17.32
        { createOctagonGrid, 8, 9, 5 },     // o = 10 + 4.142: (99 + 28.28) / 14.14, (59 + 14.14) / 14.14
        { createTriangleGrid, 2, 10, 4 },   // t = 8.66: (60 + 16.32) / 17.32
    };

    for (const auto& c : cases)
    {
        MosaicContext context;
        c.make (0, 0, 100, 60, context);
        EXPECT_EQ (context.gridMultiple, c.multiple);
        EXPECT_EQ (context.gridCols, c.cols) << c.multiple;
        EXPECT_EQ (context.gridRows, c.rows) << c.multiple;
        EXPECT_EQ (context.gridRowStride, (c.cols + 2) * c.multiple);
        EXPECT_EQ (context.vertices.size(), (size_t) ((c.rows + 2) * context.gridRowStride));
    }
}

TEST (TileMosaic, ScanConversionAndClipping)
{
    int rowMin[6], rowMax[6];
    std::fill (rowMin, rowMin + 6, 100);
    std::fill (rowMax, rowMax + 6, -100);
    // A vertical edge at x = 4 from y = 5 up to y = 1 fills rows 1 to 4; row 5, at the lower end,
    // and row 0 keep their start values.
    scanConvertEdge (4, 5, 4, 1, 0, rowMin, rowMax);
    EXPECT_EQ (rowMin[0], 100);
    EXPECT_EQ (rowMin[1], 4);
    EXPECT_EQ (rowMax[4], 4);
    EXPECT_EQ (rowMin[5], 100);

    // A horizontal edge adds no rows, so row 3 keeps the 4 from the first edge.
    scanConvertEdge (0, 3, 9, 3, 0, rowMin, rowMax);    // horizontal: nothing
    EXPECT_EQ (rowMin[3], 4);

    TilePolygon square;
    square.append (-5, -5);
    square.append (5, -5);
    square.append (5, 5);
    square.append (-5, 5);

    TilePolygon half;
    clipPolygonToSide (1, 0, 0, 0, square, half);      // keeps y >= 0
    ASSERT_EQ (half.count, 4u);

    for (unsigned i = 0; i < half.count; ++i)
        EXPECT_GE (half.v[i].y, 0.0f);

    TilePolygon full;

    // Twenty appends leave 12 vertices: append stops at the polygon's capacity.
    for (int i = 0; i < 20; ++i)
        full.append ((float) i, 0);

    EXPECT_EQ (full.count, 12u);
}

TEST (TileMosaic, OtherTilingsAndTheLitBuffer)
{
    SavedParams saved;
    auto& p = getMosaicParams();

    for (int type : { 1, 2, 3 })
    {
        auto image = photo (90, 70);
        const SxImageRgbaBytes before (image);
        p = MosaicParams();
        p.tileType = type;
        p.tileSize = 12.0f;
        p.colourVariation = 0.5f;

        MosaicContext context;
        computeMosaicGradients (image, 1.0f, 0, 0, 90, 70, context);

        if (type == 1) createHexagonGrid (0, 0, 90, 70, context);
        if (type == 2) createOctagonGrid (0, 0, 90, 70, context);
        if (type == 3) createTriangleGrid (0, 0, 90, 70, context);

        localizeGridVertices (0, 0, 90, 70, context);
        // Scale and light direction are set straight on the context, after localisation and before
        // rendering.
        context.tileScale = 0.9f;
        context.lightX = -0.7f;
        context.lightY = 0.7f;
        std::vector<uint32_t> buffer ((size_t) (90 * 70), 0u);
        // With a non-null buffer the image must stay as it was, and more than half of the 6300
        // buffer entries must be non-zero.
        renderMosaicTiles (image, nullptr, 0, 0, 90, 70, context, buffer.data());

        // With a buffer the image keeps its pixels and the lit tiles land in the buffer.
        EXPECT_TRUE (image.equals (before)) << type;
        const auto lit = std::count_if (buffer.begin(), buffer.end(), [] (uint32_t v) { return v != 0; });
        EXPECT_GT (lit, 90 * 70 / 2) << type;
    }
}

namespace
{
    /** The separable pass written out directly: each line filtered with edge extension,
        columns from the source first, then rows in place. */
    void referencePass (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, bool vertical,
                        int x1, int y1, int x2, int y2)
    {
        // Both kernels use the same sigma 1 and radius 3 as the tested pass, so the results must
        // match byte for byte.
        int gc[7], gs[7], dc[7], ds[7];
        const int gd = makeGaussianKernel (gc, gs, 1.0f, 3), dd = makeGaussianDerivativeKernel (dc, ds, 1.0f, 3);

        // Taps that fall outside the line reuse the edge pixel, weighted by the missing taps'
        // total: for k = 1, start = -1, so the first pixel also takes sums[2] - sums[0], the
        // weight of taps -3 and -2.
        auto filter = [] (std::vector<SxPixel>& line, const int* curve, const int* sums, int divisor, bool derivative)
        {
            const int n = (int) line.size();
            const auto in = line;

            for (int k = 0; k < n; ++k)
            {
                const int start = std::max (-k, -3), end = std::min (n - 1 - k, 3);

                for (int ch = 0; ch < 4; ++ch)
                {
                    // Reads channel ch straight from the pixel's bytes, so all four channels,
                    // alpha included, are filtered alike.
                    auto byte = [&] (const SxPixel& p) { return (int) reinterpret_cast<const uint8_t*> (&p)[ch]; };
                    int v = 0;

                    for (int i = start; i <= end; ++i)
                        v += byte (in[(size_t) (k + i)]) * curve[i + 3];

                    if (start != -3)
                        v += byte (in.front()) * (sums[start + 3] - sums[0]);

                    if (end != 3)
                        v += byte (in.back()) * (sums[6] + curve[6] - sums[end + 4]);

                    v /= divisor;
                    // Derivative results are shifted by 128 so zero lands mid-range, then clamped
                    // to 0..255.
                    reinterpret_cast<uint8_t*> (&line[(size_t) k])[ch] = (uint8_t) std::clamp (derivative ? v + 128 : v, 0, 255);
                }
            }
        };

        // Columns read from the source and write the destination; the rows below then filter the
        // destination in place, so the second pass sees the first pass's bytes.
        for (int x = x1; x < x2; ++x)
        {
            std::vector<SxPixel> column;

            for (int y = y1; y < y2; ++y)
                column.push_back (source.getPixel (x, y));

            // The vertical pass takes the derivative down columns and the Gaussian along rows; the
            // horizontal pass swaps the two.
            filter (column, vertical ? dc : gc, vertical ? ds : gs, vertical ? dd : gd, vertical);

            for (int y = y1; y < y2; ++y)
                destination.getLinePointer (y)[x] = column[(size_t) (y - y1)];
        }

        for (int y = y1; y < y2; ++y)
        {
            std::vector<SxPixel> row (destination.getLinePointer (y) + x1, destination.getLinePointer (y) + x2);
            filter (row, vertical ? gc : dc, vertical ? gs : ds, vertical ? gd : dd, ! vertical);
            std::copy (row.begin(), row.end(), destination.getLinePointer (y) + x1);
        }
    }
}

TEST (TileMosaic, DerivativePassMatchesTheLineByLineFilter)
{
    auto image = photo (37, 29);

    for (bool vertical : { false, true })
    {
        for (const auto& r : { std::array<int, 4> { 0, 0, 37, 29 }, std::array<int, 4> { 3, 5, 30, 11 },
                               std::array<int, 4> { 2, 2, 9, 4 } })
        {
            SxImageRgbaBytes expected (image), actual (image);
            // Both results start as copies of the image, so pixels outside the rectangle must also
            // match.
            referencePass (image, expected, vertical, r[0], r[1], r[2], r[3]);
            gaussianDerivativePass (image, actual, vertical, 1.0f, r[0], r[1], r[2], r[3]);
            EXPECT_TRUE (actual.equals (expected)) << vertical << " " << r[0] << "," << r[1];

            SxImageRgbaBytes inPlace (image);
            // Source and destination as one image must give the same bytes as separate images.
            gaussianDerivativePass (inPlace, inPlace, vertical, 1.0f, r[0], r[1], r[2], r[3]);
            EXPECT_TRUE (inPlace.equals (expected)) << vertical << " in place";
        }
    }
}
