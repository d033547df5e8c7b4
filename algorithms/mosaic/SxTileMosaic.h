#pragma once

#include "core/images/SxImage.h"

#include <cstdint>
#include <vector>

/**
    The tile mosaic: an image becomes flat tiles separated by grout, with the tile corners
    pulled toward strong edges of the picture so that the tiles follow its shapes, and
    tiles that a strong edge crosses near their centre cut in two along it.

    The module keeps one parameter block and one counter of random draws for the whole
    process (never reset, so two runs on one image differ); neither is locked, so one
    mosaic runs at a time. Pixels are handled as their four bytes in memory order
    (alpha, red, green, blue), alpha included in every per-channel rule.
*/

/** The module-wide settings (initial values in brackets). */
struct MosaicParams
{
    float tileSize = 15.0f;          ///< tile size in pixels
    float tileHeight = 4.0f;         ///< width of the lit bevel along each tile edge
    float tileSpacing = 1.0f;        ///< grout width in pixels
    float tileNeatness = 0.65f;      ///< 1 keeps vertices on the grid, 0 lets them move a whole tile
    bool allowSplit = true;          ///< tiles may be cut in two along a strong edge
    float lightDirection = 135.0f;   ///< light angle in degrees
    float colourVariation = 0.2f;    ///< share of tiles that get a random colour offset
    bool antialiasing = true;        ///< 3 x 3 supersampled coverage
    int colourAveraging = 1;         ///< non-zero: flat averaged colour; 0: the shaded image
    int tileType = 1;                ///< 0 squares, 1 hexagons, 2 octagons, 3 triangles
    int tileSurface = 0;             ///< 0 smooth, 1 rough
    bool blackTiles = true;          ///< averaged tiles are written as opaque black
};

/** The module's parameter block, for callers that drive renderMosaicTiles themselves. */
MosaicParams& getMosaicParams() noexcept;

/** The module's draw counter: each repeatable draw increments it, then takes
    hashRandomFloat (counter, 0). */
int32_t& getMosaicDrawCounter() noexcept;

/** The next repeatable draw in [0, 1). */
float mosaicDraw();

struct TileVertex
{
    float x, y;
};

/** One polygon edge's light: its start, unit normal (0, 0 for a zero-length edge) and the
    normal's dot product with the light vector. */
struct EdgeLight
{
    float baseX = 0, baseY = 0, normalX = 0, normalY = 0, light = 0;
};

/** A tile outline of up to 12 vertices; appending to a full polygon does nothing. */
struct TilePolygon
{
    unsigned count = 0;
    TileVertex v[12] {};

    void append (float x, float y) noexcept
    {
        if (count < 12)
            v[count++] = { x, y };
    }
};

/** The working record of one run. */
struct MosaicContext
{
    float lightX = 0, lightY = 0;
    float tileScale = 1.0f;

    int mapWidth = 0, mapHeight = 0;
    std::vector<uint8_t> horizontal, vertical, magnitude;    ///< gradient maps, row-major

    /** Vertex (i, j, k) of cell row i, cell column j (both from -1) is
        vertices[origin + i x gridRowStride + j x gridMultiple + k]. */
    std::vector<TileVertex> vertices;
    int gridRows = 0, gridCols = 0, rowPad = 1, colPad = 1, gridMultiple = 1, gridRowStride = 0;

    uint8_t background[4] {};
    uint8_t foreground[4] { 255, 255, 255, 255 };
    EdgeLight edgeLights[12];

    int origin() const noexcept                      { return rowPad * gridRowStride + colPad * gridMultiple; }
    TileVertex& vertex (int index) noexcept          { return vertices[(size_t) (origin() + index)]; }
};

//==============================================================================
/** Renders the mosaic into the image in place: square tiles of the size (at least 4),
    grout of the spacing, vertex freedom 1 - neatness; with blackTiles every tile pixel
    becomes opaque black, else the tile's averaged colour. With a tile mask (the image's
    size) the shrunken tiles are marked 255 in it (everything else 0). The two ignored
    arguments have no effect. */
void renderTileMosaic (SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, int tileSize, int tileSpacing,
                       int ignored1, float neatness, int ignored2, bool blackTiles);

/** The three gradient maps of the region (the whole image's size) from a Gaussian
    derivative filter per axis. */
void computeMosaicGradients (const SxImageRgbaBytes& image, float sigma, int x1, int y1, int x2, int y2,
                             MosaicContext& context);

/** The separable 7-tap filter: derivative along the axis (vertical true: y), Gaussian
    across it; results offset by 128 and limited to bytes. Source and destination have
    the same size. */
void gaussianDerivativePass (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, bool vertical,
                             float sigma, int x1, int y1, int x2, int y2);

/** Integer kernels over -halfLength..halfLength (the arrays hold 2 halfLength + 1 values,
    index 0 being -halfLength) with their prefix sums; the result is the divisor. */
int makeGaussianKernel (int* curve, int* sums, float sigma, int halfLength);
int makeGaussianDerivativeKernel (int* curve, int* sums, float sigma, int halfLength);

/** Per pixel the byte that deviates most from 128 (the first of equals), as a byte. */
void strongestChannelMap (const SxImageRgbaBytes& filtered, uint8_t* map);

/** The vertex grids over [x1, x2) x [y1, y2), one cell beyond the region on every side. */
void createSquareGrid (int x1, int y1, int x2, int y2, MosaicContext& context);
void createHexagonGrid (int x1, int y1, int x2, int y2, MosaicContext& context);
void createOctagonGrid (int x1, int y1, int x2, int y2, MosaicContext& context);
void createTriangleGrid (int x1, int y1, int x2, int y2, MosaicContext& context);

/** Moves every vertex to the strongest gradient within its window of
    (1 - neatness) x tileSize, or to a drawn fall-back when nothing beats the window's
    top-left value. */
void localizeGridVertices (int x1, int y1, int x2, int y2, MosaicContext& context);

//==============================================================================
// Tile rendering.

/** The region [x1, x2) x [y1, y2) of the image; buffer (null for none) takes the lit
    pixels, (x2 - x1) words a row, instead of the image. */
void renderMosaicTiles (SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, int x1, int y1, int x2, int y2,
                        MosaicContext& context, uint32_t* buffer);

struct MosaicRegion
{
    int x1, y1, x2, y2;
};

void processTilePolygon (TilePolygon& polygon, bool allowSplit, SxImageRgbaBytes& image, SxImageAlphaByte* tileMask,
                         uint8_t* colour, bool vary, const MosaicRegion& region, uint32_t* buffer, MosaicContext& context);

void renderTilePolygon (TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, uint8_t* colour,
                        float colourOffset, const MosaicRegion& region, uint32_t* buffer, MosaicContext& context);

void splitTilePolygon (TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, uint8_t* colour,
                       float directionX, float directionY, float colourOffset, const MosaicRegion& region,
                       uint32_t* buffer, MosaicContext& context);

/** Appends to output the part of the polygon on the non-negative side of the line
    through the point along the direction. */
void clipPolygonToSide (float directionX, float directionY, float pointX, float pointY,
                        const TilePolygon& polygon, TilePolygon& output);

void scalePolygonAboutPoint (TilePolygon& polygon, float cx, float cy, float factor);

/** The mean of each byte over the pixels the polygon covers (inside the region), plus the
    offset, limited; unchanged when it covers none. */
void averageTileColour (const TilePolygon& polygon, const SxImageRgbaBytes& image, uint8_t* colour,
                        float colourOffset, const MosaicRegion& region);

/** The mean gradient direction and position of the strong-gradient pixels under the
    polygon; (128, 128) and (0, 0) when they are a tenth or less of its pixels. */
void dominantEdgeDirection (const TilePolygon& polygon, const MosaicContext& context, float& directionX,
                            float& directionY, float& positionX, float& positionY, const MosaicRegion& region);

/** Widens the row limits by the edge from (xa, ya) to (xb, yb): the rows from the upper end
    to one before the lower end. */
void scanConvertEdge (int xa, int ya, int xb, int yb, int rowOffset, int* rowMin, int* rowMax);

void setEdgeLight (EdgeLight& light, int xa, int ya, int xb, int yb, const MosaicContext& context);

float edgeLightContribution (const EdgeLight* lights, int count, float x, float y);

void fillTileWithColour (const TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* tileMask,
                         const uint8_t* colour, const MosaicRegion& region, uint32_t* buffer, MosaicContext& context);

void fillTileFromImage (const TilePolygon& polygon, SxImageRgbaBytes& image, float colourOffset,
                        const MosaicRegion& region, uint32_t* buffer, MosaicContext& context);
