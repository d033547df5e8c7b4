/*
 * Computes superpixels on a working copy of the image converted by imageRgbToLabBytes. Labels
 * start as a grid of top-level blocks, numbered so that label / superpixelsX and label %
 * superpixelsX give the superpixel's cell in the top-level tables. After initializeLabels and
 * initializeHistograms, iterate first moves whole blocks between neighbouring superpixels level by
 * level, with goDownLevel spreading labels to each finer grid, and then moves single pixels,
 * updating the superpixels' counts and histograms on every move. SEEDSRevisedMeanPixels judges
 * pixel moves by distance to superpixel means instead. runSeedsFilter drives this sequence, and
 * the public filters paint the labels into the caller's image.
 */
#include "SxSeeds.h"

#include "SxLabelMaps.h"
#include "algorithms/colour/SxColourSpaceConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
    // pow of 2.0 is exact for these integer exponents; 4 gives 16.
    int powerOfTwo (int exponent)
    {
        return (int) std::pow (2.0, (double) exponent);
    }

    /** Histogram entries above this many ints (1 GiB) are refused rather than allocated. */
    constexpr int64_t maximumHistogramEntries = (int64_t) 1 << 28;
}

//==============================================================================
SEEDSRevised::SEEDSRevised (const SxImageRgbaBytes& source, int numberOfLevels, int blockW, int blockH,
                            int numberOfBins, int neighbourhood, float confidence)
{
    levels = numberOfLevels;
    minimumBlockWidth = blockW;
    minimumBlockHeight = blockH;
    bins = numberOfBins;
    minimumConfidence = confidence;
    neighbourhoodSize = neighbourhood;
    setUp (source);
}

SEEDSRevised::SEEDSRevised (const SxImageRgbaBytes& source, int desiredSuperpixels, int numberOfBins, int neighbourhood,
                            float confidence)
{
    // The 64-bit product keeps large images from overflowing, and desired is held to 1 .. the
    // pixel count.
    const int64_t pixels = (int64_t) source.width * source.height;
    const int desired = (int) std::clamp<int64_t> (desiredSuperpixels, 1, std::max<int64_t> (1, pixels));
    int bestError = std::numeric_limits<int>::max(), bestW = 2, bestH = 2, bestLevels = 2;

    // Tries every block shape with sides 2 .. 4 that differ by at most one, at levels 2 .. 12, and
    // keeps the first whose top-level grid count is nearest desired. For 640 x 480 and desired
    // 200, bw 2, bh 3 and levels 5 give top blocks of 32 x 48 and 20 x 10 = 200 cells, an exact
    // match.
    for (int bw = 2; bw <= 4; ++bw)
        for (int bh = 2; bh <= 4; ++bh)
        {
            if (std::abs (bw - bh) > 1)
                continue;

            for (int j = 2; j <= 12; ++j)
            {
                const double s = std::pow (2.0, j - 1);
                // s is 2^(j - 1), the top-level scale; the floors keep whole blocks only, as
                // getNumberOfSuperpixels does.
                const int count = (int) (std::floor (source.width / (s * bw)) * std::floor (source.height / (s * bh)));
                const int error = std::abs (desired - count);

                if (error < bestError)
                {
                    bestError = error;
                    bestW = bw;
                    bestH = bh;
                    bestLevels = j;
                }
            }
        }

    levels = bestLevels;
    minimumBlockWidth = bestW;
    minimumBlockHeight = bestH;
    bins = numberOfBins;
    minimumConfidence = confidence;
    neighbourhoodSize = neighbourhood;
    setUp (source);
}

void SEEDSRevised::setUp (const SxImageRgbaBytes& source)
{
    // minimumRatio 1 is the size bound that updateBlock and updatePixel test superpixels against.
    ownsImage = 1;
    minimumRatio = 1;
    image = std::make_unique<SxImageRgbaBytes> (source.width, source.height);
    image->copyFrom (source);
    // Converted in place, so the histograms and means read the working copy and the caller's image
    // is left as it was.
    imageRgbToLabBytes (*image, *image);
    height = image->height;
    width = image->width;
}

SEEDSRevised::~SEEDSRevised() = default;

//==============================================================================
namespace
{
    /** 2^(level - 1) x size; 0 for a level below 1 or a block too large to hold in an int. */
    int blockSizeAt (int level, int size)
    {
        // Shifts from level 32 on would be undefined, so such levels give 0, as an overflowing
        // product does; level 3 with size 2 gives 8.
        if (level < 1 || level > 31)
            return 0;

        const int64_t b = ((int64_t) 1 << (level - 1)) * size;
        return b > std::numeric_limits<int>::max() ? 0 : (int) b;
    }
}

int SEEDSRevised::getBlockWidth (int level) const   { return blockSizeAt (level, minimumBlockWidth); }
int SEEDSRevised::getBlockHeight (int level) const  { return blockSizeAt (level, minimumBlockHeight); }
// A zero block size gives zero blocks instead of a division by zero.
int SEEDSRevised::getBlocksX (int level) const      { const int b = getBlockWidth (level); return b <= 0 ? 0 : width / b; }
int SEEDSRevised::getBlocksY (int level) const      { const int b = getBlockHeight (level); return b <= 0 ? 0 : height / b; }

int SEEDSRevised::getNumberOfSuperpixels() const
{
    // Any unusable parameter gives 0, which parametersAreUsable turns into a refusal.
    if (levels < 1 || minimumBlockWidth < 1 || minimumBlockHeight < 1
        || getBlockWidth (levels) < 1 || getBlockHeight (levels) < 1)
        return 0;

    // Whole top-level blocks only: 480 / 48 and 640 / 32 give 10 x 20 = 200.
    return (int) ((int64_t) (height / getBlockHeight (levels)) * (width / getBlockWidth (levels)));
}

// The arrays are sized from the parameters when initialize runs; a change afterwards
// would make every later index disagree with them, so it is ignored.
void SEEDSRevised::setNumberOfLevels (int newLevels)             { if (! labelsInitialised && ! histogramsInitialised) levels = newLevels; }
// These two only affect scoring, so they may change at any time, even between iterate calls.
void SEEDSRevised::setMinimumConfidence (float newConfidence)    { minimumConfidence = newConfidence; }
void SEEDSRevised::setNumberOfBins (int newBins)                 { if (! histogramsInitialised) bins = newBins; }
void SEEDSRevised::setNeighbourhoodSize (int newSize)            { neighbourhoodSize = newSize; }

void SEEDSRevised::setMinimumBlockSize (int newWidth, int newHeight)
{
    if (! labelsInitialised && ! histogramsInitialised)
    {
        minimumBlockWidth = newWidth;
        minimumBlockHeight = newHeight;
    }
}

bool SEEDSRevised::parametersAreUsable() const
{
    // An image too small for even one top-level block fails here through getNumberOfSuperpixels.
    if (image == nullptr || image->isNull() || bins < 1 || bins > 256 || getNumberOfSuperpixels() < 1)
        return false;

    const int64_t level1Blocks = (int64_t) (height / minimumBlockHeight) * (width / minimumBlockWidth);
    // With bins 8 a block needs 512 entries, so at most 524288 level-1 blocks pass; the higher
    // levels' tables are not part of this bound.
    return level1Blocks * bins * bins * bins <= maximumHistogramEntries;
}

//==============================================================================
bool SEEDSRevised::initialize()
{
    // Short-circuits, so the histograms are not built when the labels fail.
    return initializeLabels() && initializeHistograms();
}

bool SEEDSRevised::initializeLabels()
{
    // A repeated call returns true without redoing the work; unusable parameters return false.
    if (labelsInitialised || ! parametersAreUsable())
        return labelsInitialised;

    currentLevel = levels;
    // Top-level blocks are 2^(levels - 1) times the minimum block.
    const int s = powerOfTwo (levels - 1);
    blockWidth = superpixelBlockWidth = minimumBlockWidth * s;
    blockHeight = superpixelBlockHeight = minimumBlockHeight * s;
    blocksX = superpixelsX = width / blockWidth;
    blocksY = superpixelsY = height / blockHeight;

    const size_t n = (size_t) width * (size_t) height;
    // Cells not written by the grid numbering keep -1 until a later goDownLevel writes them.
    labelData.assign (n, -1);
    labelRows.resize ((size_t) height);

    for (int y = 0; y < height; ++y)
        labelRows[(size_t) y] = labelData.data() + (size_t) y * (size_t) width;

    int next = 0;

    // Row-major numbering: superpixel (i, j) gets i x superpixelsX + j, which examineElement
    // inverts with / and %.
    for (int i = 0; i < superpixelsY; ++i)
        for (int j = 0; j < superpixelsX; ++j)
            label (i, j) = next++;

    // Every element starts flagged for examination.
    changedData.assign (n, 1);
    // Steps straight to level levels - 1, so block refinement starts one level below the
    // superpixel grid, whose blocks are the superpixels themselves.
    goDownLevel();
    labelsInitialised = true;
    return true;
}

void SEEDSRevised::addBlock (int level, int row, int col, int childRow, int childCol)
{
    // Adds one child block's histogram and pixel count into its parent on the level above.
    int* target = histogram (level, row, col);
    const int* child = histogram (level - 1, childRow, childCol);

    for (int b = 0; b < histogramSize; ++b)
        target[b] += child[b];

    pixelCount (level, row, col) += pixelCount (level - 1, childRow, childCol);
}

bool SEEDSRevised::initializeHistograms()
{
    if (histogramsInitialised || ! parametersAreUsable())
        return histogramsInitialised;

    // channels also feeds SEEDSRevisedMeanPixels' feature count and colour normaliser.
    channels = 3;
    histogramSize = bins * bins * bins;

    // Bin edges of roughly equal population, from a 1-in-25 sample.
    std::vector<int> countsL (256, 0), countsA (256, 0), countsB (256, 0);
    int samples = 0;

    // Every fifth row and column, so about one pixel in 25 is counted for each channel.
    for (int y = 0; y < height; y += 5)
    {
        const auto* row = image->getLinePointer (y);

        for (int x = 0; x < width; x += 5)
        {
            ++countsL[row[x].r];
            ++countsA[row[x].g];
            ++countsB[row[x].b];
            ++samples;
        }
    }

    // Prefix sums: each entry becomes the number of samples with a value up to and including v.
    for (int v = 1; v < 256; ++v)
    {
        countsL[(size_t) v] += countsL[(size_t) v - 1];
        countsA[(size_t) v] += countsA[(size_t) v - 1];
        countsB[(size_t) v] += countsB[(size_t) v - 1];
    }

    // A value's bin is its cumulative count divided by step. bins x step is at least samples + 1
    // and no count exceeds samples, so every bin stays below bins: 100 samples and 4 bins give
    // step 26, and counts 0 .. 100 map to bins 0 .. 3.
    const int step = (int) std::ceil ((double) (samples + 1) / (double) bins);
    pixelBinData.resize ((size_t) width * (size_t) height);

    for (int y = 0; y < height; ++y)
    {
        const auto* row = image->getLinePointer (y);
        int* out = pixelBinData.data() + (size_t) y * (size_t) width;

        // The three channel bins combine into one index below bins cubed, the first channel most
        // significant.
        for (int x = 0; x < width; ++x)
            out[x] = ((countsL[row[x].r] / step) * bins + countsA[row[x].g] / step) * bins + countsB[row[x].b] / step;
    }

    levelRows.resize ((size_t) levels);
    levelCols.resize ((size_t) levels);
    // Level l's blocks are counted into entry l - 1 of each table, every block holding
    // histogramSize ints.
    histogramData.assign ((size_t) levels, {});
    countData.assign ((size_t) levels, {});

    for (int l = 1; l <= levels; ++l)
    {
        levelRows[(size_t) l - 1] = getBlocksY (l);
        levelCols[(size_t) l - 1] = getBlocksX (l);
        const size_t blocks = (size_t) levelRows[(size_t) l - 1] * (size_t) levelCols[(size_t) l - 1];
        histogramData[(size_t) l - 1].assign (blocks * (size_t) histogramSize, 0);
        countData[(size_t) l - 1].assign (blocks, 0);
    }

    // Level 1: the pixels of every block, the last row and column reaching the image edge.
    const int rows1 = levelRows[0], cols1 = levelCols[0];

    for (int i = 0; i < rows1; ++i)
    {
        // The last block row reaches the image edge: height 101 with minimum block height 2 gives
        // 50 rows, the last covering y 98 .. 100.
        const int y0 = i * minimumBlockHeight, y1 = i == rows1 - 1 ? height : (i + 1) * minimumBlockHeight;

        for (int j = 0; j < cols1; ++j)
        {
            const int x0 = j * minimumBlockWidth, x1 = j == cols1 - 1 ? width : (j + 1) * minimumBlockWidth;
            int* h = histogram (1, i, j);
            int& count = pixelCount (1, i, j);

            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    ++h[pixelBin (y, x)];
                    ++count;
                }
        }
    }

    // Higher levels: sums of their four children, plus the leftover children at the edges.
    for (int l = 2; l <= levels; ++l)
    {
        // A level has at most twice its parent's count plus one, so a parent gets at most one
        // leftover child row and column; 25 child columns under 12 parents leave column 24 to the
        // last parent.
        const int rows = levelRows[(size_t) l - 1], cols = levelCols[(size_t) l - 1];
        const int childRows = levelRows[(size_t) l - 2], childCols = levelCols[(size_t) l - 2];

        for (int m = 0; m < rows; ++m)
            for (int g = 0; g < cols; ++g)
            {
                addBlock (l, m, g, 2 * m, 2 * g);
                addBlock (l, m, g, 2 * m + 1, 2 * g);
                addBlock (l, m, g, 2 * m, 2 * g + 1);
                addBlock (l, m, g, 2 * m + 1, 2 * g + 1);

                // 2 m + 2 is the first child row not yet summed; it exists only when childRows is
                // 2 x rows + 1.
                const bool extraRow = m == rows - 1 && 2 * m + 2 < childRows;
                const bool extraCol = g == cols - 1 && 2 * g + 2 < childCols;

                if (extraRow)
                {
                    addBlock (l, m, g, 2 * m + 2, 2 * g);
                    addBlock (l, m, g, 2 * m + 2, 2 * g + 1);
                }

                if (extraCol)
                {
                    addBlock (l, m, g, 2 * m, 2 * g + 2);
                    addBlock (l, m, g, 2 * m + 1, 2 * g + 2);
                }

                // The corner child belongs to the last parent in both directions and is added
                // once.
                if (extraRow && extraCol)
                    addBlock (l, m, g, 2 * m + 2, 2 * g + 2);
            }
    }

    histogramsInitialised = true;
    return true;
}

void SEEDSRevised::goDownLevel()
{
    // currentLevel reaches 0 for pixels; a call below that changes nothing but the counter.
    --currentLevel;
    const int l = currentLevel;

    if (l < 0)
        return;

    if (l > 0)
    {
        const int s = powerOfTwo (l - 1);
        // The finer grid: width 100 with minimum width 2 gives 25 columns at level 2, where level
        // 3 had 12.
        const int newRows = height / (s * minimumBlockHeight), newCols = width / (s * minimumBlockWidth);

        // Last to first, so no parent label is overwritten before it is read.
        for (int i = blocksY - 1; i >= 0; --i)
            for (int j = blocksX - 1; j >= 0; --j)
            {
                const int v = label (i, j);
                const bool lastRow = i == blocksY - 1, lastCol = j == blocksX - 1;
                // The last parent row and column also take the leftover children, so 12 parent
                // columns cover child columns 0 .. 24.
                const int rowEnd = lastRow ? newRows : 2 * i + 2;
                const int colEnd = lastCol ? newCols : 2 * j + 2;

                for (int r = 2 * i; r < rowEnd; ++r)
                    for (int c = 2 * j; c < colEnd; ++c)
                        label (r, c) = v;
            }

        blocksY = newRows;
        blocksX = newCols;
        blockWidth = s * minimumBlockWidth;
        blockHeight = s * minimumBlockHeight;
        return;
    }

    // Pixel level: every pixel of a level 1 block takes its label.
    const int rows1 = blocksY, cols1 = blocksX;
    // Block labels are read through the same label (row, col) that the pixel labels are written
    // through, so they are copied first; otherwise writing pixel rows would overwrite block cells
    // not yet read.
    std::vector<int> blockLabels ((size_t) rows1 * (size_t) cols1);

    for (int i = 0; i < rows1; ++i)
        for (int j = 0; j < cols1; ++j)
            blockLabels[(size_t) i * (size_t) cols1 + (size_t) j] = label (i, j);

    for (int i = 0; i < rows1; ++i)
    {
        // Same edge rule as in initializeHistograms, so every pixel takes the label of the level-1
        // block it was counted in.
        const int y0 = i * minimumBlockHeight, y1 = i == rows1 - 1 ? height : (i + 1) * minimumBlockHeight;

        for (int j = 0; j < cols1; ++j)
        {
            const int x0 = j * minimumBlockWidth, x1 = j == cols1 - 1 ? width : (j + 1) * minimumBlockWidth;
            const int v = blockLabels[(size_t) i * (size_t) cols1 + (size_t) j];

            for (int y = y0; y < y1; ++y)
                std::fill (&label (y, x0), &label (y, x0) + (x1 - x0), v);
        }
    }

    // From here on elements are pixels: the change flags, sweeps and neighbour clamps use the
    // image size.
    blocksX = width;
    blocksY = height;
    blockWidth = blockHeight = 1;
}

//==============================================================================
void SEEDSRevised::iterate (int iterations)
{
    // The pixel phase runs only when the block levels ran, that is, when both initialisers
    // succeeded.
    if (refineBlockLevels (iterations))
        refinePixels (iterations);
}

bool SEEDSRevised::refineBlockLevels (int iterations)
{
    if (! labelsInitialised || ! histogramsInitialised)
        return false;

    // Each level gets its own flag reset and sweeps before the labels move to the next finer grid;
    // the loop ends at currentLevel 0 with labels per pixel.
    while (currentLevel > 0)
    {
        resetChangeFlags();

        for (int n = 0; n < iterations; ++n)
            for (int row = 0; row < blocksY; ++row)
                for (int col = 0; col < blocksX; ++col)
                    updateBlock (row, col);

        goDownLevel();
    }

    return true;
}

void SEEDSRevised::refinePixels (int iterations)
{
    resetChangeFlags();

    // Pixels get twice as many sweeps as each block level.
    for (int n = 0; n < 2 * iterations; ++n)
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                updatePixel (row, col);
}

void SEEDSRevised::resetChangeFlags()
{
    // Covers the current grid only, which is why it follows each goDownLevel.
    for (int i = 0; i < blocksY; ++i)
        std::fill (&changedFlag (i, 0), &changedFlag (i, 0) + blocksX, (uint8_t) 1);
}

bool SEEDSRevised::examineElement (int row, int col, int rows, int cols, Element& e)
{
    // A flagged element is examined once and cleared; a move sets the flag again so that a later
    // sweep looks at it anew.
    if (changedFlag (row, col) != 1)
        return false;

    changedFlag (row, col) = 0;

    // Neighbour indexes clamp to the grid, so at an edge the neighbour is the element itself and
    // carries its own label.
    e.bottom = std::min (row + 1, rows - 1);
    e.top = std::max (row - 1, 0);
    e.right = std::min (col + 1, cols - 1);
    e.left = std::max (col - 1, 0);
    e.c = label (row, col);

    const int labelBottom = label (e.bottom, col), labelTop = label (e.top, col);
    const int labelRight = label (row, e.right), labelLeft = label (row, e.left);

    // An element whose four neighbours share its label is inside its superpixel and cannot move.
    if (labelBottom == e.c && labelTop == e.c && labelRight == e.c && labelLeft == e.c)
        return false;

    // Inverts the row-major numbering of initializeLabels to find the superpixel's cell in the
    // top-level tables.
    e.spRow = e.c / superpixelsX;
    e.spCol = e.c % superpixelsX;
    // Bottom, top, right, left is the order in which bestCandidate settles ties.
    e.candidates[0] = { labelBottom, e.bottom, col, splitsMovingDown (row, col, e.bottom, e.top, e.right, e.left) };
    e.candidates[1] = { labelTop, e.top, col, splitsMovingUp (row, col, e.bottom, e.top, e.right, e.left) };
    e.candidates[2] = { labelRight, row, e.right, splitsMovingRight (row, col, e.bottom, e.top, e.right, e.left) };
    e.candidates[3] = { labelLeft, row, e.left, splitsMovingLeft (row, col, e.bottom, e.top, e.right, e.left) };
    return true;
}

// Candidates that carry the element's own label, or whose move would split its superpixel, are
// never scored; a null result means no move.
template <typename Score>
const SEEDSRevised::Candidate* SEEDSRevised::bestCandidate (const Element& e, Score&& score)
{
    // Strictly above 0 and above the best so far: on a tie the earlier neighbour wins.
    float best = 0.0f;
    const Candidate* chosen = nullptr;

    for (const auto& n : e.candidates)
    {
        if (n.label == e.c || n.splits)
            continue;

        if (const float s = score (n); s > best)
        {
            best = s;
            chosen = &n;
        }
    }

    return chosen;
}

void SEEDSRevised::updateBlock (int row, int col)
{
    Element e;

    if (! examineElement (row, col, blocksY, blocksX, e))
        return;

    // The block's own pixel count is read at the current level, its superpixel's at the top level.
    const int blockPixels = pixelCount (currentLevel, row, col);

    // The integer ratio must exceed minimumRatio, so the superpixel must hold at least twice the
    // block's pixels: 100 against a block of 50 gives 2 and may move, against 60 gives 1 and may
    // not. This also keeps the rest used by blockOwnSimilarity above 0.
    if (blockPixels <= 0 || pixelCount (levels, e.spRow, e.spCol) / blockPixels <= minimumRatio)
        return;

    const float own = blockOwnSimilarity (row, col, e.spRow, e.spCol);
    const auto* chosen = bestCandidate (e, [&] (const Candidate& n)
    {
        const float s = blockNeighbourSimilarity (row, col, n.label / superpixelsX, n.label % superpixelsX);
        // A neighbour must beat the block's own similarity by minimumConfidence; otherwise its
        // score is 0 and it cannot be chosen.
        return s > own + minimumConfidence ? s : 0.0f;
    });

    if (chosen != nullptr)
        moveBlock (row, col, chosen->row, chosen->col, e.spRow, e.spCol, chosen->label / superpixelsX,
                   chosen->label % superpixelsX, e.bottom, e.top, e.right, e.left);
}

void SEEDSRevised::updatePixel (int row, int col)
{
    Element e;

    if (! examineElement (row, col, height, width, e))
        return;

    // A superpixel of one pixel keeps it, so a pixel move never empties a label.
    if (pixelCount (levels, e.spRow, e.spCol) <= minimumRatio)
        return;

    const float own = pixelOwnSimilarity (row, col, e.spRow, e.spCol);
    const auto* chosen = bestCandidate (e, [&] (const Candidate& n)
    {
        const float neighbour = pixelNeighbourSimilarity (row, col, n.label / superpixelsX, n.label % superpixelsX);
        // Higher means a better move, and bestCandidate still needs a result above 0.
        return weighPixelMove (row, col, n.row, n.col, own, neighbour);
    });

    if (chosen != nullptr)
        movePixel (row, col, chosen->row, chosen->col, e.spRow, e.spCol, chosen->label / superpixelsX,
                   chosen->label % superpixelsX, e.bottom, e.top, e.right, e.left);
}

//==============================================================================
namespace
{
    /** The half of the 3 x 3 neighbourhood opposite the neighbour being joined. */
    bool wouldSplit (int c, int opposite, int side1, int side2, int corner1, int corner2)
    {
        // Moving the centre out of c must not cut c apart inside the 3 x 3 window: either the
        // centre is the only link between two opposite sides labelled c, or a side and the
        // opposite neighbour, both c, meet only through the centre because the corner between them
        // is not c. Joining the bottom neighbour while top is not c but left and right are c would
        // split.
        return (opposite != c && side1 == c && side2 == c)
            || (corner1 != c && opposite == c && side1 == c)
            || (corner2 != c && opposite == c && side2 == c);
    }
}

// The border tests use the image's first and last row and column in both phases, so in
// the block phase the last block row and column see their clamped neighbours instead.
SEEDSRevised::Neighbourhood SEEDSRevised::neighbourhoodOf (int row, int col, int bottom, int top, int right, int left) const
{
    const bool atTop = row == 0, atBottom = row == height - 1;
    const bool atLeft = col == 0, atRight = col == width - 1;
    Neighbourhood n;
    n.c = labelAt (row, col);
    n.top = atTop ? -1 : labelAt (top, col);
    n.bottom = atBottom ? -1 : labelAt (bottom, col);
    n.left = atLeft ? -1 : labelAt (row, left);
    n.right = atRight ? -1 : labelAt (row, right);
    n.topLeft = (atTop || atLeft) ? -1 : labelAt (top, left);
    n.topRight = (atTop || atRight) ? -1 : labelAt (top, right);
    n.bottomLeft = (atBottom || atLeft) ? -1 : labelAt (bottom, left);
    n.bottomRight = (atBottom || atRight) ? -1 : labelAt (bottom, right);
    return n;
}

bool SEEDSRevised::splitsMovingDown (int row, int col, int bottom, int top, int right, int left) const
{
    const auto n = neighbourhoodOf (row, col, bottom, top, right, left);
    // Joining the bottom neighbour makes top the opposite side and left and right the sides.
    return wouldSplit (n.c, n.top, n.left, n.right, n.topLeft, n.topRight);
}

bool SEEDSRevised::splitsMovingUp (int row, int col, int bottom, int top, int right, int left) const
{
    const auto n = neighbourhoodOf (row, col, bottom, top, right, left);
    return wouldSplit (n.c, n.bottom, n.left, n.right, n.bottomLeft, n.bottomRight);
}

bool SEEDSRevised::splitsMovingRight (int row, int col, int bottom, int top, int right, int left) const
{
    const auto n = neighbourhoodOf (row, col, bottom, top, right, left);
    return wouldSplit (n.c, n.left, n.top, n.bottom, n.topLeft, n.bottomLeft);
}

bool SEEDSRevised::splitsMovingLeft (int row, int col, int bottom, int top, int right, int left) const
{
    const auto n = neighbourhoodOf (row, col, bottom, top, right, left);
    return wouldSplit (n.c, n.right, n.top, n.bottom, n.topRight, n.bottomRight);
}

//==============================================================================
float SEEDSRevised::blockOwnSimilarity (int row, int col, int spRow, int spCol)
{
    // Histogram intersection of the block with the rest of its superpixel (the superpixel minus
    // the block), each normalised by its pixel count; bins where the superpixel holds nothing
    // beyond the block add nothing.
    const int* hb = histogram (currentLevel, row, col);
    const int* hs = histogram (levels, spRow, spCol);
    const float nb = (float) pixelCount (currentLevel, row, col);
    const float rest = (float) (pixelCount (levels, spRow, spCol) - pixelCount (currentLevel, row, col));
    float sum = 0.0f;

    for (int b = 0; b < histogramSize; ++b)
        if (hb[b] > 0 && hs[b] > hb[b])
            sum += std::min ((float) hb[b] / nb, (float) (hs[b] - hb[b]) / rest);

    return sum;
}

float SEEDSRevised::blockNeighbourSimilarity (int row, int col, int spRow, int spCol)
{
    // Intersection with the whole neighbour superpixel: block bins A 3, B 1 of 4 pixels against a
    // superpixel with A 10, C 10 of 20 give min (0.75, 0.5) = 0.5.
    const int* hb = histogram (currentLevel, row, col);
    const int* hs = histogram (levels, spRow, spCol);
    const float nb = (float) pixelCount (currentLevel, row, col);
    const float ns = (float) pixelCount (levels, spRow, spCol);
    float sum = 0.0f;

    for (int b = 0; b < histogramSize; ++b)
        if (hb[b] > 0 && hs[b] > 0)
            sum += std::min ((float) hs[b] / ns, (float) hb[b] / nb);

    return sum;
}

float SEEDSRevised::pixelOwnSimilarity (int row, int col, int spRow, int spCol)
{
    const int ns = pixelCount (levels, spRow, spCol);
    // The share of the superpixel's pixels in this pixel's bin, so 30 of 120 gives 0.25; an empty
    // superpixel gives 0.
    return ns <= 0 ? 0.0f : (float) histogram (levels, spRow, spCol)[pixelBin (row, col)] / (float) ns;
}

float SEEDSRevised::pixelNeighbourSimilarity (int row, int col, int spRow, int spCol)
{
    // The qualified call always runs the base version, even in a derived object.
    return SEEDSRevised::pixelOwnSimilarity (row, col, spRow, spCol);
}

namespace
{
    /** Cells of the window around an element and its neighbour labelled e and f. */
    void countWindow (int** labels, int row, int col, int nbRow, int nbCol, int size, int rows, int cols,
                      int& ownCount, int& neighbourCount)
    {
        // e and f are the labels of the element and its neighbour; the window spans both positions
        // plus size on every side, clamped to the grid, so rows 5 and 6 with size 1 give rows 4 ..
        // 7.
        const int e = labels[row][col], f = labels[nbRow][nbCol];
        const int r0 = std::max (std::min (row, nbRow) - size, 0), r1 = std::min (std::max (row, nbRow) + size + 1, rows);
        const int c0 = std::max (std::min (col, nbCol) - size, 0), c1 = std::min (std::max (col, nbCol) + size + 1, cols);
        ownCount = neighbourCount = 0;

        for (int r = r0; r < r1; ++r)
        {
            const int* line = labels[r];

            for (int c = c0; c < c1; ++c)
            {
                ownCount += line[c] == e ? 1 : 0;
                neighbourCount += line[c] == f ? 1 : 0;
            }
        }
    }
}

float SEEDSRevised::weighPixelMove (int row, int col, int nbRow, int nbCol, float own, float neighbour)
{
    // Without a window, the plain gain in similarity decides.
    if (neighbourhoodSize < 1)
        return neighbour - own;

    int ownCount, neighbourCount;
    countWindow (labelRows.data(), row, col, nbRow, nbCol, neighbourhoodSize, blocksY, blocksX, ownCount, neighbourCount);
    // Each similarity is weighted by how many window cells already carry its label, so a pixel
    // leans towards the label around it.
    return neighbour * (float) neighbourCount - own * (float) ownCount;
}

void SEEDSRevised::moveBlock (int row, int col, int toRow, int toCol, int fromSpRow, int fromSpCol,
                              int toSpRow, int toSpCol, int bottom, int top, int right, int left)
{
    const int newLabel = label (toRow, toCol);
    // Relabels the block, then moves its pixel count and histogram from the old superpixel's
    // top-level entry to the new one's, so each superpixel's totals stay the sum of its blocks.
    label (row, col) = newLabel;

    const int nb = pixelCount (currentLevel, row, col);
    pixelCount (levels, fromSpRow, fromSpCol) -= nb;
    pixelCount (levels, toSpRow, toSpCol) += nb;

    const int* hb = histogram (currentLevel, row, col);
    int* from = histogram (levels, fromSpRow, fromSpCol);
    int* to = histogram (levels, toSpRow, toSpCol);

    for (int b = 0; b < histogramSize; ++b)
    {
        from[b] -= hb[b];
        to[b] += hb[b];
    }

    // The block and any neighbour on a different label are flagged again, since the boundary
    // between them changed.
    changedFlag (row, col) = 1;

    for (const auto& [r, c] : { std::pair { bottom, col }, { top, col }, { row, right }, { row, left } })
        if (label (r, c) != newLabel)
            changedFlag (r, c) = 1;
}

void SEEDSRevised::movePixel (int row, int col, int toRow, int toCol, int fromSpRow, int fromSpCol,
                              int toSpRow, int toSpCol, int bottom, int top, int right, int left)
{
    const int newLabel = label (toRow, toCol);
    label (row, col) = newLabel;

    // Only this pixel's one bin moves between the two superpixel histograms.
    const int b = pixelBin (row, col);
    --pixelCount (levels, fromSpRow, fromSpCol);
    ++pixelCount (levels, toSpRow, toSpCol);
    --histogram (levels, fromSpRow, fromSpCol)[b];
    ++histogram (levels, toSpRow, toSpCol)[b];

    changedFlag (row, col) = 1;

    for (const auto& [r, c] : { std::pair { bottom, col }, { top, col }, { row, right }, { row, left } })
        if (label (r, c) != newLabel)
            changedFlag (r, c) = 1;
}

//==============================================================================
SEEDSRevisedMeanPixels::SEEDSRevisedMeanPixels (const SxImageRgbaBytes& source, int blockW, int blockH, int numberOfBins,
                                                int numberOfLevels, int neighbourhood, float confidence, float weight)
    : SEEDSRevised (source, numberOfLevels, blockW, blockH, numberOfBins, neighbourhood, confidence),
      spatialWeight (weight)
{
}

// Uses the base constructor that picks block sizes and levels from desired; spatialWeight is kept
// for featureDistance.
SEEDSRevisedMeanPixels::SEEDSRevisedMeanPixels (const SxImageRgbaBytes& source, int desiredSuperpixels, int numberOfBins,
                                                int neighbourhood, float confidence, float weight)
    : SEEDSRevised (source, desiredSuperpixels, numberOfBins, neighbourhood, confidence),
      spatialWeight (weight)
{
}

SEEDSRevisedMeanPixels::~SEEDSRevisedMeanPixels() = default;

void SEEDSRevisedMeanPixels::iterate (int iterations)
{
    // The pixel phase is skipped when the block phase refused to run for lack of initialisation.
    if (! refineBlockLevels (iterations))
        return;

    // The pixel phase compares with means, gathered once the labels are per pixel.
    initializeMeans();
    refinePixels (iterations);
}

void SEEDSRevisedMeanPixels::initializeMeans()
{
    // Five features per pixel: the three bytes in b, g, r order, then x and y.
    featureCount = channels + 2;
    const auto features = (size_t) featureCount;
    // One row of sums per superpixel, in the same row-major order as the labels.
    superpixelSums.assign ((size_t) superpixelsY * (size_t) superpixelsX * features, 0.0f);
    pixelFeatures.resize ((size_t) width * (size_t) height * features);

    for (int y = 0; y < height; ++y)
    {
        const auto* row = image->getLinePointer (y);

        for (int x = 0; x < width; ++x)
        {
            float* f = &pixelFeatures[((size_t) y * (size_t) width + (size_t) x) * features];
            f[0] = row[x].b;
            f[1] = row[x].g;
            f[2] = row[x].r;
            f[3] = (float) x;
            f[4] = (float) y;

            // Labels only ever take values from the top-level numbering, so label (y, x) indexes
            // the superpixel's sums directly.
            float* s = &superpixelSums[(size_t) label (y, x) * features];

            for (size_t i = 0; i < features; ++i)
                s[i] += f[i];
        }
    }

    meansInitialised = true;
    // The largest squared colour distance, 3 x 255^2 = 195075, and the squared image diagonal, so
    // both parts of the distance fall within 0 .. 1.
    colourNormaliser = (float) channels * 65025.0f;
    spatialNormaliser = (float) (width * width + height * height);
}

float SEEDSRevisedMeanPixels::featureDistance (int row, int col, int spRow, int spCol) const
{
    const int count = pixelCountAt (levels, spRow, spCol);

    // An empty superpixel has no mean to compare with: it is as far as can be.
    if (count <= 0 || ! meansInitialised)
        return std::numeric_limits<float>::max();

    const auto features = (size_t) featureCount;
    const float* f = &pixelFeatures[((size_t) row * (size_t) width + (size_t) col) * features];
    const float* s = &superpixelSums[((size_t) spRow * (size_t) superpixelsX + (size_t) spCol) * features];
    const float n = (float) count;
    float colour = 0.0f;

    for (int c = 0; c < 3; ++c)
    {
        const float d = s[c] / n - f[c];
        colour += d * d;
    }

    // A positive weight blends the normalised spatial and colour parts, so weight 0.25 gives a
    // quarter spatial and three quarters colour; otherwise colour alone decides.
    if (spatialWeight > 0.0f)
    {
        const float dx = s[3] / n - f[3], dy = s[4] / n - f[4];
        const float spatial = dx * dx + dy * dy;
        return spatial / spatialNormaliser * spatialWeight + (1.0f - spatialWeight) * colour / colourNormaliser;
    }

    return colour / colourNormaliser;
}

float SEEDSRevisedMeanPixels::pixelOwnSimilarity (int row, int col, int spRow, int spCol)
{
    // Here smaller means closer, the opposite of the base similarities, which weighPixelMove below
    // takes into account.
    return featureDistance (row, col, spRow, spCol);
}

float SEEDSRevisedMeanPixels::pixelNeighbourSimilarity (int row, int col, int spRow, int spCol)
{
    return featureDistance (row, col, spRow, spCol);
}

float SEEDSRevisedMeanPixels::weighPixelMove (int row, int col, int nbRow, int nbCol, float own, float neighbour)
{
    // Positive when the neighbour's mean is closer: own 0.04 and neighbour 0.01 give 0.03; an
    // empty neighbour superpixel's maximum distance makes the result negative.
    if (neighbourhoodSize < 1)
        return own - neighbour;

    int ownCount, neighbourCount;
    countWindow (labelRows.data(), row, col, nbRow, nbCol, neighbourhoodSize, blocksY, blocksX, ownCount, neighbourCount);
    // Each distance is divided by its window count, so the label more common around the pixel
    // counts as nearer; both counts are at least 1 because the window holds the pixel and its
    // neighbour.
    return own / (float) ownCount - neighbour / (float) neighbourCount;
}

void SEEDSRevisedMeanPixels::movePixel (int row, int col, int toRow, int toCol, int fromSpRow, int fromSpCol,
                                        int toSpRow, int toSpCol, int bottom, int top, int right, int left)
{
    // The base move updates labels, counts and histograms; the sums follow the same move so the
    // means stay current.
    SEEDSRevised::movePixel (row, col, toRow, toCol, fromSpRow, fromSpCol, toSpRow, toSpCol, bottom, top, right, left);

    // Before initializeMeans there are no sums to update.
    if (! meansInitialised)
        return;

    const auto features = (size_t) featureCount;
    const float* f = &pixelFeatures[((size_t) row * (size_t) width + (size_t) col) * features];
    float* from = &superpixelSums[((size_t) fromSpRow * (size_t) superpixelsX + (size_t) fromSpCol) * features];
    float* to = &superpixelSums[((size_t) toSpRow * (size_t) superpixelsX + (size_t) toSpCol) * features];

    for (size_t i = 0; i < features; ++i)
    {
        from[i] -= f[i];
        to[i] += f[i];
    }
}

//==============================================================================
namespace
{
    // Builds a SEEDSRevisedMeanPixels, initialises it, iterates and hands it to paint; returns
    // false when the parameters cannot be used.
    template <typename Paint>
    bool runSeedsFilter (SxImageRgbaBytes& image, int desired, int iterations, int bins, int neighbourhoodSize,
                         float minimumConfidence, float spatialWeight, Paint&& paint)
    {
        // Refused before the working copy and the tables are made.
        if (desired < 1 || image.isNull())
            return false;

        // The working copy is made here, and the caller's image is not changed until paint.
        SEEDSRevisedMeanPixels seeds (image, desired, bins, neighbourhoodSize, minimumConfidence, spatialWeight);

        // Fails when, for example, the image cannot hold one top-level block or the histogram
        // tables would exceed their bound.
        if (! seeds.initializeLabels() || ! seeds.initializeHistograms())
            return false;

        seeds.iterate (iterations);
        paint (seeds);
        return true;
    }
}

bool seedsRandomColourImage (SxImageRgbaBytes& image, int desired, int iterations, int bins, int neighbourhoodSize,
                             float minimumConfidence, float spatialWeight)
{
    return runSeedsFilter (image, desired, iterations, bins, neighbourhoodSize, minimumConfidence, spatialWeight,
                           [&image] (SEEDSRevisedMeanPixels& seeds)
                           {
                               // Renumbering first keeps the colour table of
                               // paintRandomLabelColours to the labels in use, with colours
                               // following first appearance instead of the grid numbering.
                               relabelByFirstAppearance (seeds.getLabels(), image.height, image.width);
                               paintRandomLabelColours (seeds.getLabels(), &image);
                           });
}

bool seedsMeanColourImage (SxImageRgbaBytes& image, int desired, int iterations, int bins, int neighbourhoodSize,
                           float minimumConfidence, float spatialWeight)
{
    // The means come from the caller's image itself, not from the converted working copy.
    return runSeedsFilter (image, desired, iterations, bins, neighbourhoodSize, minimumConfidence, spatialWeight,
                           [&image] (SEEDSRevisedMeanPixels& seeds) { paintMeanLabelColours (seeds.getLabels(), &image); });
}
