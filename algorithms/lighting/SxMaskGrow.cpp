#include "SxMaskGrow.h"
#include "SxBevelEdges.h"
#include "SxHeightFieldUtils.h"

#include "filters/SxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    /** No edge row within reach below (the other states: a row index, or one already passed). */
    constexpr int noEdgeBelow = 1 << 30;

    bool inside (uint8_t v) noexcept   { return v >= 128; }

    /** The cone 255 x (1 - distance / r) for row offsets -rows .. rows and column offsets
        -columns .. columns: density[(j + rows) x (2 columns + 1) + (i + columns)]. Only the
        offsets an image of its size can reach are tabled, so a huge radius costs no more
        than the image. */
    std::vector<uint8_t> makeDensityTable (int r, int rows, int columns)
    {
        const size_t width = 2 * (size_t) columns + 1;
        std::vector<uint8_t> table ((2 * (size_t) rows + 1) * width);

        auto t = [] (int i) { return i >= 1 ? (double) i - 0.5 : (i < 0 ? (double) i + 0.5 : 0.0); };
        const double rr = (double) r * (double) r;

        for (int j = -rows; j <= rows; ++j)
            for (int i = -columns; i <= columns; ++i)
            {
                const double dist = t (j) * t (j) / rr + t (i) * t (i) / rr;
                table[(size_t) (j + rows) * width + (size_t) (i + columns)]
                    = dist < 1.0 ? (uint8_t) (255.0 * (1.0 - std::sqrt (dist))) : (uint8_t) 0;
            }

        return table;
    }

    void copyMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination)
    {
        if (&source != &destination)
            destination.copyFrom (source);
    }

    uint8_t profiled (SxBevelCallback* profile, uint8_t v, int x, int y)
    {
        const float p = std::clamp (profile->profile ((float) v / 255.0f, (float) x, (float) y, 1.0f), 0.0f, 1.0f);
        return (uint8_t) (p * 255.0f);
    }

    /** The grown (outward) mask of `work` into destination; steps shared by the grow and the
        band. */
    void growOutward (const SxImageAlphaByte& work, SxImageAlphaByte& destination, int r, SxBevelCallback* profile)
    {
        // Far beyond any image side; keeps the row arithmetic below inside int.
        r = std::min (r, 1 << 24);

        const int w = work.width, h = work.height;

        // Every row's edge pixels, once.
        std::vector<uint8_t> transitions ((size_t) w * (size_t) h);

        for (int y = 0; y < h; ++y)
            computeTransitionRow (transitions.data() + (size_t) y * (size_t) w,
                                  work.getLinePointer (std::max (y - 1, 0)), work.getLinePointer (y),
                                  work.getLinePointer (std::min (y + 1, h - 1)), w);

        // Rows below the image repeat the last row's edges; rows above have none.
        auto edgeAt = [&] (int row, int column)
        {
            if (row < 0)
                return false;

            return transitions[(size_t) std::min (row, h - 1) * (size_t) w + (size_t) column] != 0;
        };

        // Nearest edges lie within the image's rows (or the repeats of its last row) and
        // within its columns.
        const int rowSpan = std::min (r, h), columnSpan = std::min (r, w - 1);
        const auto density = makeDensityTable (r, rowSpan, columnSpan);
        const size_t size = 2 * (size_t) columnSpan + 1;
        std::vector<int> lastAbove ((size_t) w, -2 * r - 2), nextBelow ((size_t) w, -1);
        std::vector<int> offsets ((size_t) w), edgeColumns;
        std::vector<uint8_t> out ((size_t) w);
        edgeColumns.reserve ((size_t) w);

        for (int y = 0; y < h; ++y)
        {
            edgeColumns.clear();

            for (int c = 0; c < w; ++c)
            {
                if (edgeAt (y, c))
                    lastAbove[(size_t) c] = y;

                int& below = nextBelow[(size_t) c];

                if (below == noEdgeBelow)
                {
                    // Nothing within reach before: only the row entering the reach can hold one.
                    if (edgeAt (y + r, c))
                        below = y + r;
                }
                else if (below < y)
                {
                    below = noEdgeBelow;

                    // Rows from the last one on all repeat it: no need to look further.
                    for (int k = y, end = std::min (y + r, std::max (y, h - 1)); k <= end; ++k)
                        if (edgeAt (k, c))
                        {
                            below = k;
                            break;
                        }
                }

                const int up = y - lastAbove[(size_t) c];
                const int down = below == noEdgeBelow ? r + 1 : below - y;
                int m = -r - 1;

                if (down <= r && down <= up)
                    m = down;           // a tie goes to the row below
                else if (up <= r)
                    m = -up;

                offsets[(size_t) c] = m;

                if (m >= -r)
                    edgeColumns.push_back (c);
            }

            std::fill (out.begin(), out.end(), (uint8_t) 0);

            for (int c : edgeColumns)
            {
                const uint8_t* densityRow = density.data() + (size_t) (offsets[(size_t) c] + rowSpan) * size;
                const int x0 = std::max (0, c - columnSpan), x1 = std::min (w - 1, c + columnSpan);

                for (int x = x0; x <= x1; ++x)
                {
                    const uint8_t d = densityRow[c - x + columnSpan];

                    if (d > out[(size_t) x])
                        out[(size_t) x] = d;
                }
            }

            const uint8_t* src = work.getLinePointer (y);
            uint8_t* dst = destination.getLinePointer (y);

            for (int x = 0; x < w; ++x)
            {
                const uint8_t v = std::max (src[x], out[(size_t) x]);
                dst[x] = profile != nullptr ? profiled (profile, v, x, y) : v;
            }
        }
    }

    /** Steps shared by featherGrowMask and featherBorderBand; the destination is left
        inverted for an inward grow. */
    bool growInto (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                   SxBevelCallback* profile)
    {
        if (source.isNull() || source.width != destination.width || source.height != destination.height)
            return false;

        std::unique_ptr<SxImageAlphaByte> copy;
        const SxImageAlphaByte* work = &source;

        if (&source == &destination || ! outward)
        {
            copy.reset (new SxImageAlphaByte (source));
            work = copy.get();
        }

        if (! outward)
            copy->invertInRect (nullptr);

        growOutward (*work, destination, radius, profile);
        return true;
    }
}

void computeTransitionRow (uint8_t* output, const uint8_t* above, const uint8_t* at, const uint8_t* below, int width) noexcept
{
    for (int x = 0; x < width; ++x)
    {
        bool edge = false;

        if (inside (at[x]))
        {
            const int x0 = std::max (0, x - 1), x1 = std::min (width - 1, x + 1);

            for (int k = x0; k <= x1 && ! edge; ++k)
                edge = ! inside (above[k]) || ! inside (below[k]) || (k != x && ! inside (at[k]));
        }

        output[x] = edge ? 255 : 0;
    }
}

void featherGrowMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                      SxBevelCallback* profile)
{
    if (radius <= 0)
    {
        if (source.width == destination.width && source.height == destination.height)
            copyMask (source, destination);

        return;
    }

    if (growInto (source, destination, radius, outward, profile) && ! outward)
        destination.invertInRect (nullptr);
}

void featherBorderBand (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                        SxBevelCallback* profile)
{
    if (source.isNull() || source.width != destination.width || source.height != destination.height)
        return;

    const SxImageAlphaByte original (source);

    if (radius <= 0)
        copyMask (source, destination);
    else
        growInto (source, destination, radius, outward, profile);

    if (outward)
    {
        SxImageAlphaByte outside (original);
        outside.invertInRect (nullptr);
        multiplyMaskByMask (destination, outside);
    }
    else
    {
        multiplyMaskByMask (destination, original);
    }
}

void blurGrowMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius,
                   SxBevelCallback* profile)
{
    if (source.width != destination.width || source.height != destination.height || source.isNull())
        return;

    if (radius <= 0)
    {
        copyMask (source, destination);
        return;
    }

    fastBlurAlpha (source, destination, (float) radius);

    for (int y = 0; y < destination.height; ++y)
    {
        uint8_t* row = destination.getLinePointer (y);

        for (int x = 0; x < destination.width; ++x)
        {
            const uint8_t c = row[x];

            if (profile != nullptr)
            {
                if (c != 0 && c != 255)
                    row[x] = (uint8_t) (profile->profile ((float) c / 255.0f, (float) x, (float) y, 1.0f) * 255.0f);
            }
            else if (c != 0)
            {
                row[x] = 255;
            }
        }
    }
}
