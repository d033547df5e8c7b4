#pragma once

#include "core/images/SxImage.h"

#include <cstdint>
#include <vector>

/**
    SLIC superpixels: k-means clustering of the pixels in CIELAB colour plus position,
    seeded on a regular grid, with a colour scale that adapts per cluster, followed by a
    pass that makes every region 4-connected and folds tiny regions into a neighbour.

    Pixel words hold red in bits 16-23, green in bits 8-15 and blue in bits 0-7 (the top
    byte is ignored); labels are one int per pixel in the same row-major order.
    One object serves one segmentation at a time: each call replaces its L, a, b arrays.
*/
class SLIC
{
public:
    SLIC();
    virtual ~SLIC();

    /** Segments into about superpixelCount compact regions (seeds on a hexagonal grid,
        5 iterations). labels must hold width x height ints; labelCount receives the number
        of labels, which run 0 .. labelCount - 1. A count or size that cannot be served
        (empty image, count below 1) is refused before any allocation: false, labelCount 0.
        A count above the pixel count is taken as the pixel count. */
    bool segmentByCount (const uint32_t* pixels, int width, int height, int* labels, int& labelCount, int superpixelCount);

    /** The same on a square grid of the given step (10 iterations). A step below 1 or one
        that leaves no whole grid cell is refused as above. */
    bool segmentByStep (const uint32_t* pixels, int width, int height, int* labels, int& labelCount, int step);

    /** Writes colour into every pixel with at least two of its eight in-image neighbours
        labelled differently, not counting neighbours already written by this call. */
    static void drawBoundaries (uint32_t* pixels, const int* labels, int width, int height, uint32_t colour);

    /** Marks the boundary pixels (every neighbour counts), then writes 0xffffff into each
        and 0 into its unmarked neighbours: white lines flanked by black. */
    static void drawBoundariesTwoTone (uint32_t* pixels, const int* labels, int width, int height);

    /** sRGB (D65) 0..255 to XYZ and to CIELAB. */
    static void pixelToXyz (int red, int green, int blue, double& X, double& Y, double& Z);
    static void pixelToLab (int red, int green, int blue, double& L, double& a, double& b);

    /** Allocates the L, a, b arrays (width x height of the last segmentation) from pixel words. */
    void imageToLab (const uint32_t* pixels);

    /** Converts each of depth slices of width x height pixel words into the caller's arrays. */
    void volumeToLab (const uint32_t* const* sliceBuffers, double** L, double** a, double** b) const;

    /** Does nothing; kept for callers that reset an object between uses. */
    void reset() {}

    int width = 0, height = 0, depth = 0;
    double* lValues = nullptr;
    double* aValues = nullptr;
    double* bValues = nullptr;
    double** lSlices = nullptr;
    double** aSlices = nullptr;
    double** bSlices = nullptr;

private:
    struct Seeds
    {
        std::vector<double> l, a, b, x, y;
        void add (double L, double A, double B, double X, double Y);
        size_t size() const noexcept { return l.size(); }
    };

    void releaseArrays();

    /** The common run: Lab arrays, gradient, seeds on the square (step grid) or hexagonal
        (count grid) grid, seed move, clustering, connectivity. */
    void segment (const uint32_t* pixels, int w, int h, int* labels, int& labelCount, bool hexagonal, int grid,
                  int clusterStep, int iterations, int connectivityCount);
    void computeGradient (std::vector<double>& gradient) const;
    void seedsOnSquareGrid (Seeds& seeds, int step) const;
    void seedsOnHexagonalGrid (Seeds& seeds, int count) const;
    void moveSeeds (Seeds& seeds, const std::vector<double>& gradient) const;
    void cluster (Seeds& seeds, int* labels, int step, int iterations) const;
    void enforceConnectivity (const int* labels, std::vector<int>& newLabels, int& labelCount, int count) const;

    SLIC (const SLIC&) = delete;
    SLIC& operator= (const SLIC&) = delete;
};

/** Segments the image with SLIC (segmentByCount) and fills every superpixel with a random
    opaque colour (red, green, blue each trunc (randomFloat () x 255), one colour per label
    in label order). False, with the image unchanged, when the count is refused. The number
    of superpixels painted goes to labelCount when given. */
bool paintRandomSuperpixels (SLIC& slic, SxImageRgbaBytes& image, int superpixelCount, int* labelCount = nullptr);

/** The image's red, green and blue as the pixel words the segmentation reads. */
std::vector<uint32_t> slicPixelWords (const SxImageRgbaBytes& image);
