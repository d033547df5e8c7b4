#pragma once

#include "core/images/SxImage.h"

#include <cstdint>
#include <vector>

/**
    Graph-based image segmentation: pixels are the vertices of a graph whose edges join
    each pixel to four of its neighbours, weighted by the colour distance after a light
    Gaussian smoothing; edges are merged greedily in weight order while they stay below a
    threshold that grows with k / component size, then components below a minimum size
    are merged into their neighbours. The result is coloured at random, with each
    component's mean colour or with colours drawn from a palette.
*/

/** One element of a disjoint-set forest. */
struct DisjointSetElement
{
    int rank = 0;
    int parent = 0;
    int size = 1;
    SxPixel colour { 0, 0, 0, 0 };
};

/** Union-find over elements 0 .. elementCount - 1 (pixel i is x = i % width, y = i / width). */
class DisjointSetForest
{
public:
    explicit DisjointSetForest (int elementCount);

    /** The root of x; re-points x (only x) at the root. */
    int find (int x);

    /** Merges the sets of two roots by rank. */
    void join (int x, int y);

    int size (int x) const                           { return elements[(size_t) x].size; }
    int numSets() const noexcept                     { return setCount; }

    std::vector<DisjointSetElement> elements;
    int setCount = 0;
    int elementCount = 0;
};

/** A row-major grid of one float per pixel, with row pointers. */
struct FloatGridImage
{
    FloatGridImage (int width, int height, bool zeroFill);
    float& operator() (int x, int y) noexcept        { return rows[(size_t) y][x]; }
    float operator() (int x, int y) const noexcept   { return rows[(size_t) y][x]; }

    int width, height;
    std::vector<float> data;
    std::vector<float*> rows;
};

/** A row-major grid of three bytes (R, G, B) per pixel, with row pointers. */
struct RgbGridImage
{
    RgbGridImage (int width, int height, bool zeroFill);
    uint8_t* operator() (int x, int y) noexcept              { return rows[(size_t) y] + x * 3; }
    const uint8_t* operator() (int x, int y) const noexcept  { return rows[(size_t) y] + x * 3; }

    int width, height;
    std::vector<uint8_t> data;
    std::vector<uint8_t*> rows;
};

struct GraphEdge
{
    float weight;
    int a, b;
};

/** One half of a symmetric Gaussian kernel: entry i = exp (-0.5 (i / sigma)^2) for
    i < ceil (4 sigma) + 1, with sigma at least 0.01. */
std::vector<float> makeGaussianMask (float sigma);

/** Divides every entry by |m0| + 2 x the sum of the others. */
void normalizeMask (std::vector<float>& mask);

/** Convolves the rows of the source with the half mask (clamped edges) and stores the
    result transposed: the destination is height x width of the source. */
void convolveEven (const FloatGridImage& source, FloatGridImage& destination, const std::vector<float>& mask);

/** A horizontal and a vertical Gaussian blur (two transposing passes). */
FloatGridImage* smoothImage (const FloatGridImage& source, float sigma);

/** Sorts the edges by weight and merges greedily with the constant k. */
DisjointSetForest* segmentGraph (int vertexCount, int edgeCount, GraphEdge* edges, float k);

/** The segmentation of the grid with the forest's roots coloured: random colours (three
    `rand` low bytes per vertex) or mean colours (alpha 255). componentCount may be null. */
DisjointSetForest* segmentToForest (const RgbGridImage& image, float sigma, float k, int minSize, int* componentCount,
                                    bool randomColours);

/** The segmentation painted into a new grid. */
RgbGridImage* segmentToRgb (const RgbGridImage& image, float sigma, float k, int minSize, int* componentCount,
                            bool randomColours);

/** The segmentation painted with colours drawn from the palette by sharedRandomFloat. An
    empty palette gives a black grid. */
RgbGridImage* segmentToPaletteRgb (const RgbGridImage& image, float sigma, float k, int minSize, int* componentCount,
                                   const std::vector<SxPixel>& palette);

/** The mean-colour forest of the image (minSize truncated toward zero). */
DisjointSetForest* segmentImageForest (const SxImageRgbaBytes& image, float sigma, float k, float minSize,
                                       int* componentCount = nullptr);

/** Paints every segment in its mean colour; alpha unchanged. */
void segmentImageMeanColours (SxImageRgbaBytes& image, float sigma, float k, float minSize, int* componentCount = nullptr);

/** Paints every segment in a palette colour; alpha unchanged. An empty palette changes nothing. */
void segmentImagePaletteColours (SxImageRgbaBytes& image, float sigma, float k, float minSize,
                                 const std::vector<SxPixel>& palette, int* componentCount = nullptr);

/** The colour watershed with seed threshold 10 and the given blur; R, G, B written.
    False (image unchanged) when the watershed could not run. */
bool segmentWatershed (SxImageRgbaBytes& image, float blur);
