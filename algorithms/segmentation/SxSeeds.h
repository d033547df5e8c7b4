#pragma once

#include "core/images/SxImage.h"

#include <cstdint>
#include <memory>
#include <vector>

/**
    SEEDS superpixels (energy-driven sampling): the image is cut into a regular grid of
    superpixels, each a quad-tree of blocks over several levels, and the boundaries are
    refined by moving whole blocks between neighbouring superpixels, level by level from
    coarse to fine, then single pixels. Colours are compared through joint histograms of
    the image in CIE L*a*b* bytes.

    Levels run from 1 (blocks of the minimum size) to `levels` (the superpixels); level 0
    is the pixel level. The last block row and column of every level absorb the leftover
    pixels. Superpixel s sits at top-grid row s / superpixelsX, column s % superpixelsX.

    Use: construct, initialize (false when the parameters give no superpixel), iterate,
    read getLabels. The setters only have an effect before initialize.
*/
class SEEDSRevised
{
public:
    /** A working copy of the image in L*a*b* bytes, with the given block structure. */
    SEEDSRevised (const SxImageRgbaBytes& image, int levels, int minimumBlockWidth, int minimumBlockHeight,
                  int bins, int neighbourhoodSize, float minimumConfidence);

    /** Picks the block size (2..4 a side, differing by at most one) and level count (2..12)
        whose superpixel grid comes nearest the desired count; the first best wins. A count
        below 1 counts as 1, one above the pixel count as the pixel count. */
    SEEDSRevised (const SxImageRgbaBytes& image, int desiredSuperpixels, int bins, int neighbourhoodSize,
                  float minimumConfidence);

    virtual ~SEEDSRevised();

    /** initializeLabels, then initializeHistograms. */
    virtual bool initialize();

    /** Refines the blocks of every level iterations times (block phase), then the pixels
        2 x iterations times. With iterations <= 0 the levels are only descended. */
    virtual void iterate (int iterations);
    virtual void updateBlock (int row, int col);
    virtual void updatePixel (int row, int col);
    virtual void resetChangeFlags();
    virtual float blockOwnSimilarity (int row, int col, int spRow, int spCol);
    virtual float blockNeighbourSimilarity (int row, int col, int spRow, int spCol);
    virtual void moveBlock (int row, int col, int toRow, int toCol, int fromSpRow, int fromSpCol,
                            int toSpRow, int toSpCol, int bottom, int top, int right, int left);
    /** The probability of the pixel's colour bin in the superpixel. */
    virtual float pixelOwnSimilarity (int row, int col, int spRow, int spCol);
    virtual float pixelNeighbourSimilarity (int row, int col, int spRow, int spCol);
    virtual float weighPixelMove (int row, int col, int nbRow, int nbCol, float own, float neighbour);
    virtual void movePixel (int row, int col, int toRow, int toCol, int fromSpRow, int fromSpCol,
                            int toSpRow, int toSpCol, int bottom, int top, int right, int left);

    /** The top-level grid size computed from the parameters (0 when the image is too small). */
    int getNumberOfSuperpixels() const;
    int getCurrentLevel() const noexcept                 { return currentLevel; }
    /** `height` rows of `width` labels, owned by this object; null before initialize. */
    int** getLabels() noexcept                           { return labelsInitialised ? labelRows.data() : nullptr; }

    void setNumberOfLevels (int newLevels);
    void setMinimumBlockSize (int newWidth, int newHeight);
    void setMinimumConfidence (float newConfidence);
    void setNumberOfBins (int newBins);
    void setNeighbourhoodSize (int newSize);

    /** 2^(level - 1) x the minimum block size; 0 for a level below 1. */
    int getBlockWidth (int level) const;
    int getBlockHeight (int level) const;
    /** The grid of a level; 0 for a level below 1. */
    int getBlocksX (int level) const;
    int getBlocksY (int level) const;

    bool initializeLabels();
    bool initializeHistograms();
    void goDownLevel();

    bool splitsMovingDown (int row, int col, int bottom, int top, int right, int left) const;
    bool splitsMovingUp (int row, int col, int bottom, int top, int right, int left) const;
    bool splitsMovingRight (int row, int col, int bottom, int top, int right, int left) const;
    bool splitsMovingLeft (int row, int col, int bottom, int top, int right, int left) const;

    //==============================================================================
    std::unique_ptr<SxImageRgbaBytes> image;    ///< the working copy in L*a*b* bytes
    int height = 0, width = 0;
    int ownsImage = 1;
    int levels = 0;
    int minimumBlockWidth = 0, minimumBlockHeight = 0;
    int minimumRatio = 1;
    int neighbourhoodSize = 0;
    float minimumConfidence = 0.0f;
    int bins = 0;
    int currentLevel = 0;
    int blockWidth = 0, blockHeight = 0;
    int blocksX = 0, blocksY = 0;
    int superpixelsX = 0, superpixelsY = 0;
    int superpixelBlockWidth = 0, superpixelBlockHeight = 0;
    bool labelsInitialised = false;
    int channels = 0;
    int histogramSize = 0;
    bool histogramsInitialised = false;

protected:
    /** The histogram of block (row, col) of a level (1..levels). */
    int* histogram (int level, int row, int col) noexcept
    {
        return histogramData[(size_t) level - 1].data()
             + ((size_t) row * (size_t) levelCols[(size_t) level - 1] + (size_t) col) * (size_t) histogramSize;
    }

    int& pixelCount (int level, int row, int col) noexcept
    {
        return countData[(size_t) level - 1][(size_t) row * (size_t) levelCols[(size_t) level - 1] + (size_t) col];
    }

    int pixelCountAt (int level, int row, int col) const noexcept
    {
        return countData[(size_t) level - 1][(size_t) row * (size_t) levelCols[(size_t) level - 1] + (size_t) col];
    }

    int& label (int row, int col) noexcept               { return labelData[(size_t) row * (size_t) width + (size_t) col]; }
    int labelAt (int row, int col) const noexcept        { return labelData[(size_t) row * (size_t) width + (size_t) col]; }
    int pixelBin (int row, int col) const noexcept       { return pixelBinData[(size_t) row * (size_t) width + (size_t) col]; }
    uint8_t& changedFlag (int row, int col) noexcept     { return changedData[(size_t) row * (size_t) width + (size_t) col]; }

    /** The block levels of iterate: every level refined, then descended to pixels.
        False (nothing done) before initialize. */
    bool refineBlockLevels (int iterations);

    /** The pixel phase of iterate: 2 x iterations sweeps over every pixel. */
    void refinePixels (int iterations);

    /** Whether the parameters give at least one superpixel on this image. */
    bool parametersAreUsable() const;

    /** Labels, change flags and pixel bins, row-major over the image. */
    std::vector<int> labelData;
    std::vector<int*> labelRows;
    std::vector<uint8_t> changedData;
    std::vector<int> pixelBinData;

    /** Per level (index level - 1): its grid, block histograms and pixel counts, row-major. */
    std::vector<int> levelRows, levelCols;
    std::vector<std::vector<int>> histogramData, countData;

private:
    /** The labels of an element and its eight neighbours; -1 beyond the image's edges. */
    struct Neighbourhood
    {
        int c, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight;
    };

    /** A neighbour an element may join: its label, position and the split check. */
    struct Candidate
    {
        int label = 0, row = 0, col = 0;
        bool splits = true;
    };

    /** An element on a superpixel boundary, with its clamped neighbours in the order
        bottom, top, right, left. */
    struct Element
    {
        int c = 0, spRow = 0, spCol = 0, bottom = 0, top = 0, right = 0, left = 0;
        Candidate candidates[4];
    };

    /** Unmarks a marked element and fills e when it lies on a boundary; false when there
        is nothing to examine. */
    bool examineElement (int row, int col, int rows, int cols, Element& e);

    /** The joinable candidate with the highest score above 0, or null. */
    template <typename Score>
    const Candidate* bestCandidate (const Element& e, Score&& score);

    Neighbourhood neighbourhoodOf (int row, int col, int bottom, int top, int right, int left) const;
    void setUp (const SxImageRgbaBytes& source);
    void addBlock (int level, int row, int col, int childRow, int childCol);

    JUCE_DECLARE_NON_COPYABLE (SEEDSRevised)
};

//==============================================================================
/**
    SEEDS whose pixel phase compares a pixel with the mean colour and mean position of each
    superpixel instead of its colour histogram; the block phase is that of SEEDSRevised.
*/
class SEEDSRevisedMeanPixels : public SEEDSRevised
{
public:
    /** Note the argument order: levels come after the minimum block size here. */
    SEEDSRevisedMeanPixels (const SxImageRgbaBytes& image, int minimumBlockWidth, int minimumBlockHeight, int bins,
                            int levels, int neighbourhoodSize, float minimumConfidence, float spatialWeight);
    SEEDSRevisedMeanPixels (const SxImageRgbaBytes& image, int desiredSuperpixels, int bins, int neighbourhoodSize,
                            float minimumConfidence, float spatialWeight);
    ~SEEDSRevisedMeanPixels() override;

    void iterate (int iterations) override;
    /** The feature distance: smaller is a better fit. */
    float pixelOwnSimilarity (int row, int col, int spRow, int spCol) override;
    float pixelNeighbourSimilarity (int row, int col, int spRow, int spCol) override;
    float weighPixelMove (int row, int col, int nbRow, int nbCol, float own, float neighbour) override;
    void movePixel (int row, int col, int toRow, int toCol, int fromSpRow, int fromSpCol,
                    int toSpRow, int toSpCol, int bottom, int top, int right, int left) override;

    /** Feature vectors per pixel (b byte, a byte, L byte, x, y) and their sums per superpixel. */
    virtual void initializeMeans();

    void setSpatialWeight (float weight) noexcept        { spatialWeight = weight; }

    int featureCount = 5;
    bool meansInitialised = false;
    float colourNormaliser = 0.0f;
    float spatialWeight = 0.0f;
    float spatialNormaliser = 1.0f;

    /** featureCount floats per pixel, row-major. */
    std::vector<float> pixelFeatures;
    /** featureCount floats per superpixel, by label. */
    std::vector<float> superpixelSums;

private:
    float featureDistance (int row, int col, int spRow, int spCol) const;
};

/** Runs SEEDSRevisedMeanPixels on the image by desired count, renumbers the labels by first
    appearance and paints each superpixel in a random colour (paintRandomLabelColours).
    Alpha is unchanged. False, with the image unchanged, when the count is below 1 or the
    image too small for one superpixel. */
bool seedsRandomColourImage (SxImageRgbaBytes& image, int desiredSuperpixels, int iterations, int bins,
                             int neighbourhoodSize, float minimumConfidence, float spatialWeight);

/** The same, painting each superpixel in its mean colour (paintMeanLabelColours). */
bool seedsMeanColourImage (SxImageRgbaBytes& image, int desiredSuperpixels, int iterations, int bins,
                           int neighbourhoodSize, float minimumConfidence, float spatialWeight);
