/*
 * Filters for edges and relief. medianFilterHistogram keeps one three-channel histogram per row
 * and slides a square window across the columns, adding the entering column and removing the
 * leaving one. differenceOfGaussiansAlpha subtracts a wider Gaussian blur from a narrower one,
 * drops negative values and stretches the largest remaining value to 255. bumpMapInit prepares
 * integer light terms and an identity lookup table. bumpMapConvertRow reduces a row to one byte
 * per pixel in place.
 */
#include "SxEdgeMasks.h"
#include "SxBlendSupport.h"
#include "SxBlur.h"
#include "SxReadableSource.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace sxblend;

namespace
{
    /** Smallest value whose running count reaches the rank. */
    inline uint8_t rankValue (const int32_t* histogram, int rank) noexcept
    {
        // Returns 0 when the total count never reaches the rank.
        int sum = 0;

        for (int v = 0; v < 256; ++v)
        {
            sum += histogram[v];

            if (sum >= rank)
                return (uint8_t) v;
        }

        return 0;
    }
}

void medianFilterHistogram (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    if (source.isNull() || destination.isNull() || source.width != destination.width || source.height != destination.height)
        return;

    // A radius that is not positive (including NaN), or one whose three-fold exceeds either side,
    // makes the destination a copy of the source.
    if (! (radius > 0.0f) || 3.0f * radius > (float) source.width || 3.0f * radius > (float) source.height)
    {
        if (&source != &destination)
            destination.copyFrom (source);

        return;
    }

    const SxReadableColourSource from (source, destination);

    if (from->isNull())
        return;

    // For example, radius 2.4 gives a = 2, a 5 x 5 window of 25 values, and rank ceil (12.5) = 13,
    // the middle value.
    const int a = (int) std::round (radius);
    const int b = 2 * a + 1;
    const int rank = (int) std::ceil ((float) (b * b) * 0.5f);
    const int width = from->width, height = from->height;

    // Clamping repeats edge pixels. At column 0 with a = 2, columns -2 and -1 both count column 0
    // again.
    auto clampX = [width] (int x) { return std::min (std::max (x, 0), width - 1); };
    auto clampY = [height] (int y) { return std::min (std::max (y, 0), height - 1); };

    // One histogram per output row, each holding the centred window of its column, slid
    // one column at a time: the window is the same from the first column on.
    std::vector<int32_t> histograms ((size_t) height * 3 * 256, 0);

    auto changeColumn = [&] (int column, int amount)
    {
        const int sx = clampX (column);

        for (int y = 0; y < height; ++y)
        {
            int32_t* h = histograms.data() + (size_t) y * 768;

            for (int dy = -a; dy <= a; ++dy)
            {
                const SxPixel& p = from->getLinePointer (clampY (y + dy))[sx];
                h[p.r] += amount;
                h[256 + p.g] += amount;
                h[512 + p.b] += amount;
            }
        }
    };

    // The window is primed with columns -a..a-1. Each step adds x + a before reading and removes x
    // - a after, so column x sees x - a..x + a.
    for (int column = -a; column < a; ++column)
        changeColumn (column, 1);

    for (int x = 0; x < width; ++x)
    {
        changeColumn (x + a, 1);

        for (int y = 0; y < height; ++y)
        {
            const int32_t* h = histograms.data() + (size_t) y * 768;
            // Alpha is copied unfiltered from the pixel at the same position.
            destination.getLinePointer (y)[x] = { from->getLinePointer (y)[x].a, rankValue (h, rank),
                                                  rankValue (h + 256, rank), rankValue (h + 512, rank) };
        }

        changeColumn (x - a, -1);
    }
}

void differenceOfGaussiansAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius)
{
    if (source.isNull() || destination.isNull() || source.width != destination.width || source.height != destination.height)
        return;

    auto limited = [] (float r)
    {
        // The radius is truncated and kept within 1..20. For example, radius 0 gives blur radii 2
        // and 1.
        const int v = truncToInt (r);
        return (float) std::min (20, std::max (1, v));
    };

    SxImageAlphaByte large (source), small (source);

    if (large.isNull() || small.isNull())
        return;

    gaussianBlurAlpha (large, limited (radius + 2.0f));
    gaussianBlurAlpha (small, limited (radius));

    const size_t count = (size_t) source.width * (size_t) source.height;
    int m = 0;

    for (size_t i = 0; i < count; ++i)
    {
        // Only places where the narrow blur exceeds the wide one survive; the rest become 0.
        const int d = std::max (0, (int) small.data[i] - (int) large.data[i]);
        destination.data[i] = (uint8_t) d;
        m = std::max (m, d);
    }

    // When every difference is 0 the destination stays all zero. Otherwise the largest value maps
    // to 255; for example, m = 51 gives factor 5.
    if (m > 0)
    {
        const double factor = (double) (255.0f / (float) m);

        for (size_t i = 0; i < count; ++i)
            destination.data[i] = toByte ((double) destination.data[i] * factor);
    }
}

void bumpMapInit (BumpMapParameters& p, float azimuth, float elevation, float depth) noexcept
{
    const double az = (double) azimuth * M_PI / 180.0, el = (double) elevation * M_PI / 180.0;
    // The light direction is scaled to integers in -255..255. For example, elevation 90 gives lx
    // and ly of 0 and lz 255.
    p.lx = truncToInt (std::cos (az) * std::cos (el) * 255.0);
    p.ly = truncToInt (std::sin (az) * std::cos (el) * 255.0);
    const int lz = truncToInt (std::sin (el) * 255.0);
    // Depths below 1 count as 1. For example, depth 3 gives nz = 510 and nz2 = 260100.
    const int nz = truncToInt (1530.0 / std::max ((double) depth, 1.0));
    p.nz2 = nz * nz;
    p.nzlz = lz * nz;
    p.background = lz;
    p.compensation = std::sin (el);

    for (int i = 0; i < 256; ++i)
        p.lut[i] = (uint8_t) i;
}

void bumpMapConvertRow (uint8_t* row, int width, int bytesPerPixel, bool hasAlpha, const uint8_t* lut) noexcept
{
    const uint8_t* in = row;
    uint8_t* out = row;

    // One byte is written per pixel while at least one byte is read, so the write pointer never
    // passes the read pointer and the row can be converted in place.
    for (int x = 0; x < width; ++x)
    {
        if (bytesPerPixel < 3)
        {
            *out++ = hasAlpha ? lut[(in[0] * in[1]) / 255] : lut[in[0]];
            in += 1 + (hasAlpha ? 1 : 0);
        }
        else
        {
            // The 0.5 rounds the weighted sum. White gives 255.5, which the min keeps at 255. With
            // alpha, the luminance is scaled by alpha / 255; for example, 200 at alpha 128 gives
            // 100.
            const double luminance = 0.2126 * in[0] + 0.7152 * in[1] + 0.0722 * in[2] + 0.5;
            const int x8 = std::min (255, (int) luminance);
            *out++ = hasAlpha ? lut[(x8 * in[3]) / 255] : lut[x8];
            in += 3 + (hasAlpha ? 1 : 0);
        }
    }
}
