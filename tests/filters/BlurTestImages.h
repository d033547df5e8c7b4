/*
 * Builds repeatable test images and exact reference results for the filter tests. A seeded byte
 * generator fills RGBA and alpha images, so the same seed and size always give the same pixels.
 * exactBoxMean computes a clipped box mean from an integral image as a reference, and
 * maxByteDifference measures how far a filter's output strays from it. ScopedThreads fixes the
 * filter thread count for the lifetime of one object.
 */
#pragma once

#include "core/images/SxImage.h"
#include "filters/SxRowBands.h"

#include <cstdint>
#include <memory>

/** Small deterministic fixtures shared by the blur, sharpening and tint tests. */
namespace blurtest
{
    /** A repeatable byte stream (64-bit LCG). */
    struct Bytes
    {
        // The seed is multiplied and offset before use, so nearby seeds start from spread-out
        // states and a zero seed starts at 1 rather than 0.
        explicit Bytes (uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}

        uint8_t next() noexcept
        {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // Only the top byte of the state is returned, because the high bits of this kind of
            // generator change more than the low ones.
            return (uint8_t) (state >> 56);
        }

        uint64_t state;
    };

    inline std::unique_ptr<SxImageRgbaBytes> randomImage (int w, int h, uint64_t seed)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);
        Bytes bytes (seed);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                SxPixel& p = image->getLinePointer (y)[x];
                // Each pixel draws four bytes in brace order, row by row, so changing the loop
                // order or the draw count changes every fixture built from a given seed.
                p = { bytes.next(), bytes.next(), bytes.next(), bytes.next() };
            }

        return image;
    }

    inline std::unique_ptr<SxImageAlphaByte> randomAlpha (int w, int h, uint64_t seed)
    {
        auto image = std::make_unique<SxImageAlphaByte> (w, h);
        Bytes bytes (seed);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->getLinePointer (y)[x] = bytes.next();

        return image;
    }

    inline uint8_t byteOf (const SxPixel& p, int c) noexcept
    {
        // Channel index 0 is alpha, then 1 red and 2 green; any other index, including values
        // above 3, gives blue.
        return c == 0 ? p.a : (c == 1 ? p.r : (c == 2 ? p.g : p.b));
    }

    /** Exact box mean with integer sums: floor (sum / count) over the clipped window. */
    inline std::unique_ptr<SxImageRgbaBytes> exactBoxMean (const SxImageRgbaBytes& in, int s)
    {
        const int w = in.width, h = in.height;
        auto out = std::make_unique<SxImageRgbaBytes> (w, h);

        // Integral image per channel.
        std::vector<int64_t> integral ((size_t) (w + 1) * (size_t) (h + 1) * 4, 0);
        // The table is (w+1) x (h+1) with row 0 and column 0 left at zero, so at (x+1, y+1, c)
        // holds the sum of channel c over columns 0..x and rows 0..y.
        auto at = [&] (int x, int y, int c) -> int64_t& { return integral[((size_t) y * (size_t) (w + 1) + (size_t) x) * 4 + (size_t) c]; };

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    at (x + 1, y + 1, c) = byteOf (in.getLinePointer (y)[x], c) + at (x, y + 1, c) + at (x + 1, y, c) - at (x, y, c);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The window is clipped to the image: with w = 5, s = 2 and x = 0 it spans columns
                // 0..2, three columns instead of five.
                const int x0 = std::max (0, x - s), x1 = std::min (w - 1, x + s);
                const int y0 = std::max (0, y - s), y1 = std::min (h - 1, y + s);
                // Count is the clipped area, so a corner pixel with s = 1 averages 2 x 2 = 4
                // pixels rather than 9.
                const int64_t count = (int64_t) (x1 - x0 + 1) * (y1 - y0 + 1);
                uint8_t v[4];

                for (int c = 0; c < 4; ++c)
                    v[c] = (uint8_t) ((at (x1 + 1, y1 + 1, c) - at (x0, y1 + 1, c) - at (x1 + 1, y0, c) + at (x0, y0, c)) / count);

                out->getLinePointer (y)[x] = { v[0], v[1], v[2], v[3] };
            }

        return out;
    }

    /** The largest difference of any byte between two images of one size. */
    inline int maxByteDifference (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        // Loops use only a's size, so b must be at least as wide and as tall as a.
        int worst = 0;

        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 4; ++c)
                    worst = std::max (worst, std::abs ((int) byteOf (a.getLinePointer (y)[x], c)
                                                        - (int) byteOf (b.getLinePointer (y)[x], c)));

        return worst;
    }

    /** Sets the filter thread count for one scope and restores automatic afterwards. */
    struct ScopedThreads
    {
        // Holds no member; the constructor and destructor only call setFilterThreadCount.
        explicit ScopedThreads (int n)    { setFilterThreadCount (n); }
        // Resets to 0, which the struct's comment gives as automatic, rather than to any count set
        // before the scope.
        ~ScopedThreads()                  { setFilterThreadCount (0); }
    };
}
