/*
 * Median filter whose cost per pixel does not depend on the radius. Each column keeps a histogram
 * that slides down the rows, and a kernel histogram slides along each row. constantTimeMedian cuts
 * the width into overlapping stripes sized to a byte budget and hands each one to
 * constantTimeMedianStripe. medianFilterImage adapts both image kinds to the byte-level code. The
 * thread classes and medianInTwoBands run the same filter over two bands at once.
 */
#include "SxMedianFilter.h"
#include "SxReadableSource.h"
#include "SxTwoBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // 0x80000 bytes is 512 KB; divided by 1088 it gives 481 columns per stripe before the overlap
    // is taken off.
    constexpr unsigned medianMemoryBudget = 0x80000;

    inline void histogramAdd (const int32_t* x, int32_t* y) noexcept
    {
        for (int i = 0; i < 16; ++i)
            y[i] += x[i];
    }

    inline void histogramSub (const int32_t* x, int32_t* y) noexcept
    {
        for (int i = 0; i < 16; ++i)
            y[i] -= x[i];
    }

    // coarse counts values by their upper nibble, and fine[k] counts the lower nibbles of values
    // whose upper nibble is k. The median is found first as a coarse bucket, then as an entry
    // within it.
    struct KernelHistogram
    {
        int32_t coarse[16];
        int32_t fine[16][16];
    };

    // Example: width 10 limits the radius to 4, and width 1 limits it to 0.
    int limitRadius (int radius, int width) noexcept
    {
        return std::min (radius, std::max (0, (width - 1) / 2));
    }
}

void histogramMulAdd (int factor, const int32_t* x, int32_t* y) noexcept
{
    for (int i = 0; i < 16; ++i)
        y[i] += factor * x[i];
}

void constantTimeMedianStripe (const uint8_t* src, uint8_t* dst, int n, int m, int srcStep, int dstStep,
                               int r, int cn, bool padLeft, bool padRight)
{
    if (n <= 0 || m <= 0 || cn < 1 || cn > 4)
        return;

    // A window holds (2r + 1)^2 = t x 2 + 1 values, so the median is the first value at which the
    // running count exceeds t; for r = 1, t = 4 and the fifth smallest is picked.
    const int t = 2 * r * r + 2 * r;
    // Each column and channel has 16 coarse and 256 fine int32 counts, 1088 bytes, which is the
    // divisor in constantTimeMedian.
    std::vector<int32_t> hCoarse ((size_t) 16 * (size_t) n * (size_t) cn, 0);
    std::vector<int32_t> hFine ((size_t) 256 * (size_t) n * (size_t) cn, 0);

    auto coarseAt = [&] (int c, int j) { return hCoarse.data() + 16 * ((size_t) n * (size_t) c + (size_t) j); };
    auto fineAt = [&] (int c, int k, int j) { return hFine.data() + 16 * ((size_t) n * (size_t) (16 * c + k) + (size_t) j); };

    // Adds amount (positive or negative) to every column histogram for one source row, across all
    // channels.
    auto changeRow = [&] (int row, int amount)
    {
        const uint8_t* p = src + (size_t) srcStep * (size_t) row;

        for (int j = 0; j < n; ++j)
            for (int c = 0; c < cn; ++c)
            {
                const int v = p[cn * j + c];
                coarseAt (c, j)[v >> 4] += amount;
                fineAt (c, v >> 4, j)[v & 15] += amount;
            }
    };

    // Row 0 is counted r + 1 times, then rows 0..r-1 are added once more (clamped to m - 1 for
    // short images). The column histograms then hold the clamped rows -r-1..r-1, one step above
    // the first window.
    changeRow (0, r + 1);

    for (int row = 0; row < r; ++row)
        changeRow (std::min (row, m - 1), 1);

    KernelHistogram kernel[4];
    int lastUpdated[4][16];

    for (int i = 0; i < m; ++i)
    {
        // Slides each column's window down one row: row i-r-1 leaves and row i+r enters, with both
        // indices clamped so the top and bottom rows are replicated.
        changeRow (std::max (0, i - r - 1), -1);
        changeRow (std::min (m - 1, i + r), 1);

        std::memset (kernel, 0, sizeof (kernel));
        std::memset (lastUpdated, 0, sizeof (lastUpdated));

        for (int c = 0; c < cn; ++c)
        {
            // With padLeft, column 0 stands in r times for the columns left of the image. In both
            // branches the coarse kernel holds the window minus its rightmost column, which the
            // loop adds before each search.
            if (padLeft)
            {
                histogramMulAdd (r, coarseAt (c, 0), kernel[c].coarse);

                for (int j = 0; j < r; ++j)
                    histogramAdd (coarseAt (c, std::min (j, n - 1)), kernel[c].coarse);
            }
            else
            {
                for (int j = 0; j < 2 * r; ++j)
                    histogramAdd (coarseAt (c, std::min (j, n - 1)), kernel[c].coarse);
            }

            // The fine kernels start as 2r + 1 copies of column 0, a window lying wholly left of
            // the image, which matches lastUpdated being 0 for every bucket.
            for (int k = 0; k < 16; ++k)
                histogramMulAdd (2 * r + 1, fineAt (c, k, 0), kernel[c].fine[k]);
        }

        uint8_t* out = dst + (size_t) dstStep * (size_t) i;
        // Without padding, the first and last r columns are not written here; a neighbouring
        // stripe, or the image edge, covers them.
        const int first = padLeft ? 0 : r;
        const int end = padRight ? n : n - r;

        for (int j = first; j < end; ++j)
        {
            for (int c = 0; c < cn; ++c)
            {
                KernelHistogram& H = kernel[c];
                // Column j+r enters before the search and column j-r leaves after it, so the
                // search sees exactly columns j-r..j+r.
                histogramAdd (coarseAt (c, std::min (j + r, n - 1)), H.coarse);

                int sum = 0, k = 0;

                // Stops at the bucket k where the running count passes t; sum is left as the count
                // of all values below bucket k.
                for (; k < 16; ++k)
                {
                    sum += H.coarse[k];

                    if (sum > t)
                    {
                        sum -= H.coarse[k];
                        break;
                    }
                }

                // Keeps k a valid bucket if the count never passes t.
                k = std::min (k, 15);
                // Only fine[k] is brought up to date, lazily. mark is the column after the last
                // one folded in, so fine[k] covers columns mark-2r-1..mark-1.
                int& mark = lastUpdated[c][k];

                // A bucket that has not been touched for a whole window is rebuilt from columns
                // j-r..j+r. Columns past the right edge are filled with copies of column n-1: with
                // n = 10, r = 2 and j = 9, columns 7 to 9 are added, then column 9 twice more.
                if (mark <= j - r)
                {
                    std::memset (H.fine[k], 0, sizeof (H.fine[k]));

                    for (mark = j - r; mark < std::min (j + r + 1, n); ++mark)
                        histogramAdd (fineAt (c, k, mark), H.fine[k]);

                    if (mark < j + r + 1)
                    {
                        histogramMulAdd (j + r + 1 - n, fineAt (c, k, n - 1), H.fine[k]);
                        mark = j + r + 1;
                    }
                }
                else
                {
                    // Otherwise the bucket catches up one column at a time, dropping the column 2r
                    // + 1 to the left and adding the new one, with both clamped to the stripe's
                    // edges.
                    for (; mark < j + r + 1; ++mark)
                    {
                        histogramSub (fineAt (c, k, std::max (mark - 2 * r - 1, 0)), H.fine[k]);
                        histogramAdd (fineAt (c, k, std::min (mark, n - 1)), H.fine[k]);
                    }
                }

                histogramSub (coarseAt (c, std::max (j - r, 0)), H.coarse);

                int b = 0;

                // Continues the running count inside bucket k; the median byte is 16 x k + b.
                for (; b < 16; ++b)
                {
                    sum += H.fine[k][b];

                    if (sum > t)
                        break;
                }

                out[cn * j + c] = (uint8_t) (16 * k + std::min (b, 15));
            }
        }
    }
}

void constantTimeMedian (const uint8_t* src, uint8_t* dst, int width, int height, int srcStep, int dstStep,
                         int r, int cn, unsigned memoryBudget)
{
    if (width <= 0 || height <= 0 || r < 0 || 2 * r + 1 > width)
        return;

    // Worked example: 524288 / 1088 = 481 columns, less 10 for r = 5, gives 471.
    const int columnsPerStripe = (int) (memoryBudget / 1088u) - 2 * r;
    // A budget too small for the overlap gives one stripe over the whole width.
    const double perStripe = (double) (uint64_t) (int64_t) columnsPerStripe;
    // Example: width 1000, r = 5: 990 / 471 rounds up to 3 stripes.
    const int stripes = (int) std::ceil ((double) (width - 2 * r) / perStripe);

    if (stripes <= 0)
        return;

    // The stripes share the width plus their 2r overlaps evenly: ceil ((1000 + 20) / 3) = 340
    // columns each, advancing by 330.
    const int stripeSize = (int) std::ceil ((double) (width + (2 * stripes - 2) * r) / (double) stripes);
    const int advance = std::max (1, stripeSize - 2 * r);

    for (int x = 0;; x += advance)
    {
        int size = stripeSize;
        // A stripe is the last when its output reaches the right edge, or when the rest would be
        // narrower than one window. In the example, x = 660 leaves only 10 columns (under 11), so
        // that stripe takes all 340 remaining.
        const bool last = x + stripeSize - 2 * r >= width || width - (x + stripeSize - 2 * r) < 2 * r + 1;

        if (last)
            size = width - x;

        // Only the first stripe pads on the left and only the last on the right. Inner stripes
        // write only the columns whose full window lies inside them.
        constantTimeMedianStripe (src + (size_t) x * (size_t) cn, dst + (size_t) x * (size_t) cn, size, height,
                                  srcStep, dstStep, r, cn, x == 0, last);

        if (last)
            break;
    }
}

//==============================================================================
namespace
{
    const uint8_t* bytesOf (const SxImageRgbaBytes& image) noexcept  { return reinterpret_cast<const uint8_t*> (image.pixels); }
    uint8_t* bytesOf (SxImageRgbaBytes& image) noexcept              { return reinterpret_cast<uint8_t*> (image.pixels); }
    const uint8_t* bytesOf (const SxImageAlphaByte& image) noexcept  { return image.data; }
    uint8_t* bytesOf (SxImageAlphaByte& image) noexcept              { return image.data; }

    // Both image kinds: same size required, radius 0 copies, and a source that is also
    // the destination is read from a copy (Readable).
    template <typename Readable, typename Image>
    void medianFilterImage (const Image& source, Image& destination, int radius, int channels)
    {
        // Null images or a size mismatch return with the destination unchanged.
        if (source.isNull() || destination.isNull() || source.width != destination.width || source.height != destination.height)
            return;

        const int r = limitRadius (radius, destination.width);

        if (r <= 0)
        {
            // A radius of 0 copies, unless source and destination are the same object.
            if (&source != &destination)
                destination.copyFrom (source);

            return;
        }

        const Readable from (source, destination);

        if (from->isNull())
            return;

        // Both steps are width x channels bytes, so the filter walks the rows as back-to-back
        // bytes.
        const int stride = destination.width * channels;
        constantTimeMedian (bytesOf (from.get()), bytesOf (destination), destination.width, destination.height,
                            stride, stride, r, channels, medianMemoryBudget);
    }
}

void medianFilterRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int radius)
{
    medianFilterImage<SxReadableColourSource> (source, destination, radius, 4);
}

void medianFilterAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius)
{
    medianFilterImage<SxReadableAlphaSource> (source, destination, radius, 1);
}

//==============================================================================
MedianFilterColorThread::MedianFilterColorThread (SxImageRgbaBytes* b, float r)
    : juce::Thread ("MedianFilterColorThread"), band (b), radius (r)
{
}

void MedianFilterColorThread::run()
{
    // The worker's float radius is truncated back to int and its band is filtered in place.
    medianFilterRgba (*band, *band, (int) radius);
}

MedianFilterAlphaThread::MedianFilterAlphaThread (SxImageAlphaByte* b, float r)
    : juce::Thread ("MedianFilterAlphaThread"), band (b), radius (r)
{
}

void MedianFilterAlphaThread::run()
{
    medianFilterAlpha (*band, *band, (int) radius);
}

namespace
{
    template <typename Worker, typename Image, typename Filter>
    void medianInTwoBands (Image& image, int radius, Filter&& filter)
    {
        if (image.isNull())
            return;

        // The radius is limited before the split, so the band overlap and the workers use the same
        // value.
        const int r = limitRadius (radius, image.width);

        if (r <= 0)
        {
            // A radius of 0 or less goes straight to the filter, which does nothing when an image
            // is filtered onto itself.
            filter (image, r);
            return;
        }

        // The limited radius also serves as the overlap between the two bands.
        filterInTwoBands (image, r,
                          [r] (Image* band) { return std::make_unique<Worker> (band, (float) r); },
                          [r, &filter] (Image& band) { filter (band, r); });
    }
}

void medianFilterRgbaThreaded (SxImageRgbaBytes& image, int radius)
{
    medianInTwoBands<MedianFilterColorThread> (image, radius, [] (SxImageRgbaBytes& i, int r) { medianFilterRgba (i, i, r); });
}

void medianFilterAlphaThreaded (SxImageAlphaByte& image, int radius)
{
    medianInTwoBands<MedianFilterAlphaThread> (image, radius, [] (SxImageAlphaByte& i, int r) { medianFilterAlpha (i, i, r); });
}
