#pragma once

#include "core/images/SxImage.h"
#include "core/util/SxRowBands.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

/**
    The colour box blur's row machinery, as templates, so that a pass which follows the
    blur row by row (the unsharp mask's sharpening) is compiled into the blur's loop
    instead of being called through a function object for every row. The blurs
    themselves are declared in SxBlur.h.
*/
namespace sxboxblur
{
    typedef float v4f __attribute__ ((vector_size (16)));
    typedef int v4i __attribute__ ((vector_size (16)));
    typedef uint8_t v4u8 __attribute__ ((vector_size (4)));

    // Float sums of integers stay exact up to 2^24; within that bound the column sums
    // do not depend on where a band of rows starts, so bands may run on other threads.
    constexpr int64_t exactFloatLimit = (int64_t) 1 << 24;

    inline bool columnSumsAreExact (int halfWindow, int height, int64_t maxValue) noexcept
    {
        return (int64_t) std::min<int64_t> (2 * (int64_t) halfWindow + 1, height) * maxValue <= exactFloatLimit;
    }

    /** trunc (radius + 0.5), limited to what any window over the extent can cover. */
    inline int halfWindowFor (float radius, int width, int height) noexcept
    {
        const float limit = (float) std::max (width, height);
        const float r = radius + 0.5f;
        return r >= limit ? (int) limit : (int) r;
    }

    struct NoRowHook { void operator() (int) const noexcept {} };

    /**
        Box means over rows [ya, yb) and columns [x0, x1] of a w x h extent with half
        window s. load (x, y) gives the value (a vector for several channels), emit
        (x, y, sum, count) receives each window's sum and the number of covered positions,
        rowDone (y) runs once a row is finished.

        Column sums first take rows ya - s .. ya + s - 1 (clipped); each output row then
        adds row y + s and removes row y - s - 1. Along the row a running sum adds column
        x + s and removes column x - s - 1.
    */
    template <typename Vec, typename Load, typename Emit, typename RowDone>
    void boxWindowRows (int w, int h, int s, int x0, int x1, int ya, int yb,
                        const Load& load, const Emit& emit, const RowDone& rowDone)
    {
        const int cl = std::max (0, x0 - s);
        const int cr = std::min (w - 1, x1 + s);
        std::vector<Vec> sums ((size_t) (cr - cl + 1), Vec {});
        Vec* const col = sums.data();

        auto addRow = [&] (int y) { for (int x = cl; x <= cr; ++x) col[x - cl] += load (x, y); };
        auto subRow = [&] (int y) { for (int x = cl; x <= cr; ++x) col[x - cl] -= load (x, y); };

        int vcount = 0;

        for (int r = std::max (0, ya - s); r < std::min (h, ya + s); ++r)
        {
            addRow (r);
            ++vcount;
        }

        for (int y = ya; y < yb; ++y)
        {
            if (y + s < h)
            {
                addRow (y + s);
                ++vcount;
            }

            if (y > ya && y - s - 1 >= 0)
            {
                subRow (y - s - 1);
                --vcount;
            }

            Vec run {};
            int hcount = 0;

            for (int x = cl; x < std::min (w, x0 + s); ++x)
            {
                run += col[x - cl];
                ++hcount;
            }

            for (int x = x0; x <= x1; ++x)
            {
                if (x + s < w)
                {
                    run += col[x + s - cl];
                    ++hcount;
                }

                if (x > x0 && x - s - 1 >= 0)
                {
                    run -= col[x - s - 1 - cl];
                    --hcount;
                }

                emit (x, y, run, (float) ((int64_t) hcount * vcount));
            }

            rowDone (y);
        }
    }

   #if defined (__SSE2__)
    //==============================================================================
    /**
        The colour box blur for exact column sums (every window column holds at most
        2^24 / 255 rows), rows [ya, yb) of a w x h extent.

        Column sums of row y + 1 are those of row y plus row y + s minus row y - s - 1 in
        one pass (exact, so the order does not matter). Along a row the running sum adds
        the entering column and then removes the leaving one; where no window sum can pass
        2^24 it takes their difference in one float addition instead (the same result).
        Two rows run side by side so their additions overlap. Means are float divisions
        truncated toward zero, all four bytes in one vector.
    */
    template <typename RowDone>
    void boxBlurPixelsExact (const SxPixel* src, int srcStride, SxPixel* dst, int dstStride,
                             int w, int h, int s, int ya, int yb, const RowDone& rowDone)
    {
        const size_t n = (size_t) w * 4;
        std::vector<float> bufferA (n, 0.0f), bufferB (n, 0.0f);
        float* a = bufferA.data();
        float* b = bufferB.data();

        auto rowBytes = [src, srcStride] (int y) { return reinterpret_cast<const uint8_t*> (src + (size_t) y * (size_t) srcStride); };
        auto verticalCount = [h, s] (int y) { return std::min (h - 1, y + s) - std::max (0, y - s) + 1; };

        // While a whole window's sum stays within 2^24 every partial sum is exact, and the
        // running sum may take the difference of the entering and leaving column in one step;
        // beyond it the entering column is added before the leaving one is removed, as the
        // running sum is defined.
        const bool rowSumsExact = (int64_t) std::min (2 * s + 1, w) * std::min (2 * s + 1, h) * 255 <= exactFloatLimit;

        // out = column sums of row y, from in = those of row y - 1.
        auto step = [&] (float* out, const float* in, int y)
        {
            const uint8_t* add = y + s < h ? rowBytes (y + s) : nullptr;
            const uint8_t* sub = y - s - 1 >= 0 ? rowBytes (y - s - 1) : nullptr;

            if (add != nullptr && sub != nullptr)
                for (size_t i = 0; i < n; ++i) out[i] = in[i] + (float) ((int) add[i] - (int) sub[i]);
            else if (add != nullptr)
                for (size_t i = 0; i < n; ++i) out[i] = in[i] + (float) add[i];
            else if (sub != nullptr)
                for (size_t i = 0; i < n; ++i) out[i] = in[i] - (float) sub[i];
            else
                std::copy (in, in + n, out);
        };

        // Rows whose column sums are given in cols run along together.
        auto horizontal = [&] (const float* const* cols, const int* rows, int count)
        {
            __m128 run[2] = { _mm_setzero_ps(), _mm_setzero_ps() };
            SxPixel* out[2] = {};
            int vcount[2] = {};

            for (int r = 0; r < count; ++r)
            {
                out[r] = dst + (size_t) rows[r] * (size_t) dstStride;
                vcount[r] = verticalCount (rows[r]);

                for (int x = 0; x < std::min (w, s); ++x)
                    run[r] = _mm_add_ps (run[r], _mm_loadu_ps (cols[r] + 4 * (size_t) x));
            }

            auto emit = [&] (int r, int x, int hcount)
            {
                const __m128 mean = _mm_div_ps (run[r], _mm_set1_ps ((float) ((int64_t) hcount * vcount[r])));
                const __m128i q = _mm_cvttps_epi32 (mean);
                const __m128i bytes = _mm_packus_epi16 (_mm_packs_epi32 (q, q), _mm_setzero_si128());
                const int packed = _mm_cvtsi128_si32 (bytes);
                std::memcpy (out[r] + x, &packed, 4);
            };

            const int xa = std::min (w, s + 1);
            const int xb = std::max (xa, w - s);

            for (int x = 0; x < xa; ++x)
            {
                for (int r = 0; r < count; ++r)
                {
                    if (x + s < w)
                        run[r] = _mm_add_ps (run[r], _mm_loadu_ps (cols[r] + 4 * (size_t) (x + s)));

                    emit (r, x, std::min (w - 1, x + s) + 1);
                }
            }

            // The steady part of the row: the window slides by one column per pixel, in one
            // addition while sums are exact, else entering column first, then the leaving
            // one. The choice and the row count are fixed per call, so each loop is compiled
            // without a test per pixel.
            auto slide = [&] (auto exact, auto rows)
            {
                for (int x = xa; x < xb; ++x)
                {
                    const size_t in = 4 * (size_t) (x + s), outIndex = 4 * (size_t) (x - s - 1);

                    for (int r = 0; r < rows; ++r)
                    {
                        const __m128 entering = _mm_loadu_ps (cols[r] + in);
                        const __m128 leaving = _mm_loadu_ps (cols[r] + outIndex);
                        run[r] = exact ? _mm_add_ps (run[r], _mm_sub_ps (entering, leaving))
                                       : _mm_sub_ps (_mm_add_ps (run[r], entering), leaving);
                    }

                    for (int r = 0; r < rows; ++r)
                        emit (r, x, 2 * s + 1);
                }
            };

            using Two = std::integral_constant<int, 2>;
            using One = std::integral_constant<int, 1>;

            if (count == 2)
                rowSumsExact ? slide (std::true_type(), Two()) : slide (std::false_type(), Two());
            else
                rowSumsExact ? slide (std::true_type(), One()) : slide (std::false_type(), One());

            for (int x = xb; x < w; ++x)
            {
                for (int r = 0; r < count; ++r)
                {
                    run[r] = _mm_sub_ps (run[r], _mm_loadu_ps (cols[r] + 4 * (size_t) (x - s - 1)));
                    emit (r, x, w - 1 - (x - s) + 1);
                }
            }
        };

        for (int r = std::max (0, ya - s); r <= std::min (h - 1, ya + s); ++r)
        {
            const uint8_t* bytes = rowBytes (r);

            for (size_t i = 0; i < n; ++i)
                a[i] += (float) bytes[i];
        }

        for (int y = ya; y < yb;)
        {
            if (y + 1 < yb)
            {
                step (b, a, y + 1);
                const float* cols[2] = { a, b };
                const int rows[2] = { y, y + 1 };
                horizontal (cols, rows, 2);
                rowDone (y);
                rowDone (y + 1);
                y += 2;

                if (y < yb)
                    step (a, b, y);
            }
            else
            {
                const float* cols[1] = { a };
                const int rows[1] = { y };
                horizontal (cols, rows, 1);
                rowDone (y);
                ++y;
            }
        }
    }
   #endif

    //==============================================================================
    /** Box blur of packed pixels over a w x h extent, rows split across threads where
        that gives the same bytes. rowDone (y) runs on the band's thread after row y. */
    template <typename RowDone>
    void boxBlurPixels (const SxPixel* src, int srcStride, SxPixel* dst, int dstStride,
                        int w, int h, int s, const RowDone& rowDone)
    {
       #if defined (__SSE2__)
        if (columnSumsAreExact (s, h, 255))
        {
            runInRowBands (h, (int64_t) w, [&] (int ya, int yb)
            {
                boxBlurPixelsExact (src, srcStride, dst, dstStride, w, h, s, ya, yb, rowDone);
            });
            return;
        }
       #endif

        auto load = [src, srcStride] (int x, int y)
        {
            v4u8 b;
            std::memcpy (&b, src + (size_t) y * (size_t) srcStride + (size_t) x, 4);
            return __builtin_convertvector (b, v4f);
        };

        auto emit = [dst, dstStride] (int x, int y, v4f sum, float count)
        {
            v4i q = __builtin_convertvector (sum / count, v4i);
            q &= ~(q < 0);
            const v4i high = q > 255;
            q = (q & ~high) | (high & 255);
            const v4u8 out = __builtin_convertvector (q, v4u8);
            std::memcpy (dst + (size_t) y * (size_t) dstStride + (size_t) x, &out, 4);
        };

        auto band = [&] (int ya, int yb) { boxWindowRows<v4f> (w, h, s, 0, w - 1, ya, yb, load, emit, rowDone); };

        if (columnSumsAreExact (s, h, 255))
            runInRowBands (h, (int64_t) w, band);
        else
            band (0, h);
    }
}

//==============================================================================
/** boxBlur of two different images that calls rowDone (y) as soon as row y of the
    destination is final, on the thread that computed it, so a following per-row pass
    finds the row still in cache. A radius below 1 copies, then reports every row.
    rowDone may run on several threads at once, each with rows of its own. */
template <typename RowDone>
void boxBlurRows (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius,
                  const RowDone& rowDone)
{
    if (source.isNull() || destination.isNull() || source.pixels == destination.pixels)
        return;

    const int w = std::min (source.width, destination.width);
    const int h = std::min (source.height, destination.height);

    if (! (radius >= 1.0f))
    {
        destination.copyFrom (source);

        for (int y = 0; y < h; ++y)
            rowDone (y);

        return;
    }

    sxboxblur::boxBlurPixels (source.pixels, source.width, destination.pixels, destination.width,
                              w, h, sxboxblur::halfWindowFor (radius, w, h), rowDone);
}
