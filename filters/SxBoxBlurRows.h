#pragma once

#include "core/images/SxImage.h"
#include "core/images/SxPixelMemory.h"
#include "core/images/SxPixelRows.h"
#include "core/util/SxProcessor.h"
#include "core/util/SxRowBands.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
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
        Column sums of the row windows where bands start, built from shared partial sums.

        A band's first row needs the column sums of up to 2s + 1 rows. Where the windows of
        neighbouring bands overlap (a half window taller than a band) each band summing its
        own window reads most rows several times over. Here the rows are cut at every
        window's ends, each piece between two cuts is summed once (pieces in parallel), and
        a band adds up the few pieces of its window. Every sum is a sum of bytes below
        2^24, exact in float in any order, so the floats are those of summing the rows.
    */
    class BandWindowSums
    {
    public:
        BandWindowSums (const SxPixel* src, int srcStride, int w, int h, int s, int bands)
            : n ((size_t) w * 4)
        {
            std::vector<int> cuts;

            for (int i = 0; i < bands; ++i)
            {
                const int ya = bandStart (h, bands, i);
                cuts.push_back (std::max (0, ya - s));
                cuts.push_back (std::min (h, ya + s + 1));
            }

            std::sort (cuts.begin(), cuts.end());
            cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());

            // Pieces between consecutive cuts that lie inside some window.
            int64_t summedAlone = 0, summedShared = 0;

            for (size_t c = 0; c + 1 < cuts.size(); ++c)
            {
                const int r0 = cuts[c], r1 = cuts[c + 1];
                bool used = false;

                for (int i = 0; i < bands && ! used; ++i)
                {
                    const int ya = bandStart (h, bands, i);
                    used = r0 >= ya - s && r1 <= ya + s + 1;
                }

                if (used)
                {
                    pieces.push_back ({ r0, r1 });
                    summedShared += r1 - r0;
                }
            }

            for (int i = 0; i < bands; ++i)
            {
                const int ya = bandStart (h, bands, i);
                summedAlone += std::min (h, ya + s + 1) - std::max (0, ya - s);

                // A band adds its pieces instead of its rows: one pass over a row's floats each.
                for (const auto& p : pieces)
                    summedShared += p.first >= ya - s && p.second <= ya + s + 1 ? 1 : 0;
            }

            // Only where the shared pieces save reading rows again.
            if (summedShared >= summedAlone)
            {
                pieces.clear();
                return;
            }

            totals.resize (pieces.size() * n);

            runInRowBands ((int) pieces.size(), (int64_t) w * (h / (int) pieces.size() + 1), [&] (int p0, int p1)
            {
                for (int p = p0; p < p1; ++p)
                {
                    float* total = totals.data() + (size_t) p * n;
                    std::fill (total, total + n, 0.0f);

                    for (int r = pieces[(size_t) p].first; r < pieces[(size_t) p].second; ++r)
                        addBytes (total, reinterpret_cast<const uint8_t*> (src + (size_t) r * (size_t) srcStride), n);
                }
            });
        }

        /** False when every band sums its own window (no overlap worth sharing). */
        bool isShared() const noexcept      { return ! pieces.empty(); }

        /** out (zeroed) += the column sums of rows [lo, hi) from the pieces; true when the
            pieces cover exactly that window. */
        bool addWindow (float* out, int lo, int hi) const noexcept
        {
            int covered = 0;

            for (size_t p = 0; p < pieces.size(); ++p)
            {
                if (pieces[p].first >= lo && pieces[p].second <= hi)
                {
                    const float* total = totals.data() + p * n;

                    for (size_t i = 0; i < n; ++i)
                        out[i] += total[i];

                    covered += pieces[p].second - pieces[p].first;
                }
            }

            return covered == hi - lo;
        }

        static int bandStart (int rows, int bands, int i) noexcept   { return (int) ((int64_t) rows * i / bands); }

        static void addBytes (float* sums, const uint8_t* bytes, size_t n) noexcept
        {
            for (size_t i = 0; i < n; ++i)
                sums[i] += (float) bytes[i];
        }

    private:
        size_t n;
        std::vector<std::pair<int, int>> pieces;
        std::vector<float> totals;
    };

   #if defined (SX_RUNTIME_AVX2)
    /** out[i] = in[i] + (float) (add[i] - sub[i]) eight at a time (the same single float
        addition per value); returns the first index left for the caller's loop. */
    __attribute__ ((target ("avx2"))) inline size_t addRowDifferenceAvx2 (float* out, const float* in, const uint8_t* add,
                                                                            const uint8_t* sub, size_t n) noexcept
    {
        size_t i = 0;

        for (; i + 8 <= n; i += 8)
        {
            const __m256i a = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (add + i)));
            const __m256i b = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (sub + i)));
            _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_loadu_ps (in + i), _mm256_cvtepi32_ps (_mm256_sub_epi32 (a, b))));
        }

        return i;
    }

    __attribute__ ((target ("avx2"))) inline __m256 loadTwoAvx2 (const float* a, const float* b) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (a)), _mm_loadu_ps (b), 1);
    }

    /** The means of two rows' windows side by side (row a in the low half), hcount
        columns: the division, truncation and byte packing of the four-channel loop. */
    __attribute__ ((target ("avx2"))) inline void emitTwoAvx2 (__m256 run, int hcount, int vcountA, int vcountB,
                                                                 SxPixel* a, SxPixel* b) noexcept
    {
        const __m256 divisor = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_set1_ps ((float) ((int64_t) hcount * vcountA))),
                                                     _mm_set1_ps ((float) ((int64_t) hcount * vcountB)), 1);
        const __m256i q = _mm256_cvttps_epi32 (_mm256_div_ps (run, divisor));
        const __m128i bytes = _mm_packus_epi16 (_mm_packs_epi32 (_mm256_castsi256_si128 (q), _mm256_extracti128_si256 (q, 1)),
                                                _mm_setzero_si128());
        const int first = _mm_cvtsi128_si32 (bytes), second = _mm_extract_epi32 (bytes, 1);
        std::memcpy (a, &first, 4);
        std::memcpy (b, &second, 4);
    }

    /**
        The running row sums of two rows at once, one row in each half of the registers:
        every lane takes the additions of the four-channel loop in its order (the entering
        column, then the leaving one; or their difference in one step where sums are
        exact), so the bytes are the same, with half the instructions.
    */
    __attribute__ ((target ("avx2"))) inline void horizontalTwoAvx2 (const float* colsA, const float* colsB,
                                                                        SxPixel* outA, SxPixel* outB, int vcountA, int vcountB,
                                                                        int w, int s, bool exact) noexcept
    {
        __m256 run = _mm256_setzero_ps();

        for (int x = 0; x < std::min (w, s); ++x)
            run = _mm256_add_ps (run, loadTwoAvx2 (colsA + 4 * (size_t) x, colsB + 4 * (size_t) x));

        const int xa = std::min (w, s + 1);
        const int xb = std::max (xa, w - s);

        for (int x = 0; x < xa; ++x)
        {
            if (x + s < w)
                run = _mm256_add_ps (run, loadTwoAvx2 (colsA + 4 * (size_t) (x + s), colsB + 4 * (size_t) (x + s)));

            emitTwoAvx2 (run, std::min (w - 1, x + s) + 1, vcountA, vcountB, outA + x, outB + x);
        }

        if (exact)
        {
            for (int x = xa; x < xb; ++x)
            {
                const size_t enter = 4 * (size_t) (x + s), leave = 4 * (size_t) (x - s - 1);
                run = _mm256_add_ps (run, _mm256_sub_ps (loadTwoAvx2 (colsA + enter, colsB + enter),
                                                         loadTwoAvx2 (colsA + leave, colsB + leave)));
                emitTwoAvx2 (run, 2 * s + 1, vcountA, vcountB, outA + x, outB + x);
            }
        }
        else
        {
            for (int x = xa; x < xb; ++x)
            {
                const size_t enter = 4 * (size_t) (x + s), leave = 4 * (size_t) (x - s - 1);
                run = _mm256_sub_ps (_mm256_add_ps (run, loadTwoAvx2 (colsA + enter, colsB + enter)),
                                     loadTwoAvx2 (colsA + leave, colsB + leave));
                emitTwoAvx2 (run, 2 * s + 1, vcountA, vcountB, outA + x, outB + x);
            }
        }

        for (int x = xb; x < w; ++x)
        {
            const size_t leave = 4 * (size_t) (x - s - 1);
            run = _mm256_sub_ps (run, loadTwoAvx2 (colsA + leave, colsB + leave));
            emitTwoAvx2 (run, w - 1 - (x - s) + 1, vcountA, vcountB, outA + x, outB + x);
        }
    }
   #endif

    //==============================================================================
    /**
        The colour box blur for exact column sums (every window column holds at most
        2^24 / 255 rows), rows [ya, yb) of a w x h extent, made a row or two at a time.

        sourceRow (y) gives the bytes of source row y, destinationRow (y) where row y of
        the result goes. Source rows are asked for in order, from ya - s up to
        yb + s - 1 (clipped), at most 2s + 2 consecutive ones in use at any time, so a
        source may produce its rows as they are asked for.

        Column sums of row y + 1 are those of row y plus row y + s minus row y - s - 1 in
        one pass (exact, so the order does not matter). Along a row the running sum adds
        the entering column and then removes the leaving one; where no window sum can pass
        2^24 it takes their difference in one float addition instead (the same result).
        Two rows run side by side so their additions overlap. Means are float divisions
        truncated toward zero, all four bytes in one vector. The first row's column sums
        come from shared (when given and shared) or from the rows themselves.
    */
    template <typename SourceRow, typename DestinationRow>
    class ExactBoxRows
    {
    public:
        ExactBoxRows (int w, int h, int s, int ya, int yb, const SourceRow& sourceRow,
                      const DestinationRow& destinationRow, const BandWindowSums* shared)
            : w (w), h (h), s (s), y (ya), yb (yb), n ((size_t) w * 4),
              sourceRow (sourceRow), destinationRow (destinationRow),
              bufferA (n, 0.0f), bufferB (n, 0.0f),
              // While a whole window's sum stays within 2^24 every partial sum is exact, and
              // the running sum may take the difference of the entering and leaving column in
              // one step; beyond it the entering column is added before the leaving one is
              // removed, as the running sum is defined.
              rowSumsExact ((int64_t) std::min (2 * s + 1, w) * std::min (2 * s + 1, h) * 255 <= exactFloatLimit)
        {
            const int lo = std::max (0, ya - s), hi = std::min (h, ya + s + 1);

            if (shared == nullptr || ! shared->addWindow (bufferA.data(), lo, hi))
            {
                std::fill (bufferA.begin(), bufferA.end(), 0.0f);

                for (int r = lo; r < hi; ++r)
                    BandWindowSums::addBytes (bufferA.data(), sourceRow (r), n);
            }
        }

        /** The next row to be made (yb once all are). */
        int nextRow() const noexcept     { return y; }

        /** Makes the next row, or the next two, and calls rowDone for each in order. */
        template <typename RowDone>
        void makeRows (const RowDone& rowDone)
        {
            float* a = bufferA.data();
            float* b = bufferB.data();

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
            else if (y < yb)
            {
                const float* cols[1] = { a };
                const int rows[1] = { y };
                horizontal (cols, rows, 1);
                rowDone (y);
                ++y;
            }
        }

    private:
        const int w, h, s;
        int y;
        const int yb;
        const size_t n;
        const SourceRow sourceRow;
        const DestinationRow destinationRow;
        std::vector<float> bufferA, bufferB;
        const bool rowSumsExact;

        int verticalCount (int row) const noexcept    { return std::min (h - 1, row + s) - std::max (0, row - s) + 1; }

        // out = column sums of row y, from in = those of row y - 1.
        void step (float* out, const float* in, int row)
        {
            // Locals, not members: stores through the row pointers could otherwise make the
            // compiler read the members again inside the loops.
            const int h = this->h, s = this->s;
            const size_t n = this->n;
            const uint8_t* add = row + s < h ? sourceRow (row + s) : nullptr;
            const uint8_t* sub = row - s - 1 >= 0 ? sourceRow (row - s - 1) : nullptr;

            if (add != nullptr && sub != nullptr)
            {
                size_t i = 0;

               #if defined (SX_RUNTIME_AVX2)
                if (sxProcessorHasAvx2())
                    i = addRowDifferenceAvx2 (out, in, add, sub, n);
               #endif

                for (; i < n; ++i) out[i] = in[i] + (float) ((int) add[i] - (int) sub[i]);
            }
            else if (add != nullptr)
                for (size_t i = 0; i < n; ++i) out[i] = in[i] + (float) add[i];
            else if (sub != nullptr)
                for (size_t i = 0; i < n; ++i) out[i] = in[i] - (float) sub[i];
            else
                std::copy (in, in + n, out);
        }

        // Rows whose column sums are given in cols run along together.
        void horizontal (const float* const* cols, const int* rows, int count)
        {
            const int w = this->w, s = this->s;

           #if defined (SX_RUNTIME_AVX2)
            if (count == 2 && sxProcessorHasAvx2())
            {
                horizontalTwoAvx2 (cols[0], cols[1], destinationRow (rows[0]), destinationRow (rows[1]),
                                   verticalCount (rows[0]), verticalCount (rows[1]), w, s, rowSumsExact);
                return;
            }
           #endif

            __m128 run[2] = { _mm_setzero_ps(), _mm_setzero_ps() };
            SxPixel* out[2] = {};
            int vcount[2] = {};

            for (int r = 0; r < count; ++r)
            {
                out[r] = destinationRow (rows[r]);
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
            auto slide = [&] (auto exact, auto rowCount)
            {
                for (int x = xa; x < xb; ++x)
                {
                    const size_t enterIndex = 4 * (size_t) (x + s), leaveIndex = 4 * (size_t) (x - s - 1);

                    for (int r = 0; r < rowCount; ++r)
                    {
                        const __m128 entering = _mm_loadu_ps (cols[r] + enterIndex);
                        const __m128 leaving = _mm_loadu_ps (cols[r] + leaveIndex);
                        run[r] = exact ? _mm_add_ps (run[r], _mm_sub_ps (entering, leaving))
                                       : _mm_sub_ps (_mm_add_ps (run[r], entering), leaving);
                    }

                    for (int r = 0; r < rowCount; ++r)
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
        }
    };

    /** Rows [ya, yb) of the exact blur of packed pixels into packed pixels. */
    template <typename RowDone>
    void boxBlurPixelsExact (const SxPixel* src, int srcStride, SxPixel* dst, int dstStride,
                             int w, int h, int s, int ya, int yb, const BandWindowSums* shared,
                             const RowDone& rowDone)
    {
        auto sourceRow = [src, srcStride] (int y) { return reinterpret_cast<const uint8_t*> (src + (size_t) y * (size_t) srcStride); };
        auto destinationRow = [dst, dstStride] (int y) { return dst + (size_t) y * (size_t) dstStride; };

        ExactBoxRows<decltype (sourceRow), decltype (destinationRow)>
            rows (w, h, s, ya, yb, sourceRow, destinationRow, shared);

        while (rows.nextRow() < yb)
            rows.makeRows (rowDone);
    }

    /** The bands the exact blurs cut a w x h extent into, as the splitter would cut them:
        one per thread, none under 2^16 pixels or empty. */
    inline int exactBlurBands (int w, int h) noexcept
    {
        return (int) std::min<int64_t> ({ (int64_t) getFilterThreadCount(), std::max<int64_t> (1, ((int64_t) w * h) >> 16), (int64_t) h });
    }

    /** exactBlurBands for two passes of half window s made band by band, or 0 where the
        first pass's extra rows (up to 2s per band) would cost more than they save. */
    inline int twoPassBands (int w, int h, int s) noexcept
    {
        const int bands = exactBlurBands (w, h);
        return bands > 1 && (int64_t) bands * 2 * s > h / 2 ? 0 : bands;
    }

    /** The exact colour box blur over the whole extent, bands on all threads. False (and
        nothing written) where the column sums would not be exact: then the caller blurs
        another way. */
    template <typename RowDone>
    bool boxBlurPixelsExactBands (const SxPixel* src, int srcStride, SxPixel* dst, int dstStride,
                                  int w, int h, int s, const RowDone& rowDone)
    {
        if (! columnSumsAreExact (s, h, 255))
            return false;

        // Bands as the splitter would cut them, so that shared window sums can be planned.
        const int64_t pixels = (int64_t) w * h;
        const int bands = exactBlurBands (w, h);

        if (bands <= 1)
        {
            boxBlurPixelsExact (src, srcStride, dst, dstStride, w, h, s, 0, h, nullptr, rowDone);
            return true;
        }

        const BandWindowSums shared (src, srcStride, w, h, s, bands);

        runInRowBands (bands, pixels / bands, [&] (int b0, int b1)
        {
            for (int i = b0; i < b1; ++i)
                boxBlurPixelsExact (src, srcStride, dst, dstStride, w, h, s,
                                    BandWindowSums::bandStart (h, bands, i), BandWindowSums::bandStart (h, bands, i + 1),
                                    shared.isShared() ? &shared : nullptr, rowDone);
        });

        return true;
    }

    /**
        Two exact box passes of one half window from src into dst (which must not overlap),
        with no full-size image between them: each band makes the rows of the first pass it
        needs (its own and s on either side) into a ring of rows just ahead of the second
        pass. False (nothing written) where the sums would not be exact, or where the rows
        made twice at the band edges would cost more than they save; then the caller runs
        the two passes through an image of its own. rowDone (y) runs on the band's thread
        once row y of dst is final.
    */
    template <typename RowDone>
    bool boxBlurPixelsTwice (const SxPixel* src, SxPixel* dst, int w, int h, int s, const RowDone& rowDone)
    {
        if (! columnSumsAreExact (s, h, 255))
            return false;

        const int64_t pixels = (int64_t) w * h;
        const int bands = twoPassBands (w, h, s);

        if (bands == 0)
            return false;

        runInRowBands (bands, pixels / bands, [&] (int b0, int b1)
        {
            for (int i = b0; i < b1; ++i)
            {
                const int ya = BandWindowSums::bandStart (h, bands, i), yb = BandWindowSums::bandStart (h, bands, i + 1);
                const int p0 = std::max (0, ya - s), p1 = std::min (h, yb + s);

                // The second pass holds at most 2s + 2 rows of the first, and the first makes
                // up to two rows at a time: 2s + 3 never overwrites a row still in use.
                const int ringRows = std::min (p1 - p0, 2 * s + 3);
                std::unique_ptr<SxPixel[]> ring (new SxPixel[(size_t) ringRows * (size_t) w]);

                auto sourceRow = [src, w] (int y) { return reinterpret_cast<const uint8_t*> (src + (size_t) y * (size_t) w); };
                auto ringRow = [&ring, w, p0, ringRows] (int y) { return ring.get() + (size_t) ((y - p0) % ringRows) * (size_t) w; };
                auto destinationRow = [dst, w] (int y) { return dst + (size_t) y * (size_t) w; };

                ExactBoxRows<decltype (sourceRow), decltype (ringRow)>
                    first (w, h, s, p0, p1, sourceRow, ringRow, nullptr);

                auto firstPassRow = [&] (int y)
                {
                    while (first.nextRow() <= y)
                        first.makeRows (NoRowHook {});

                    return reinterpret_cast<const uint8_t*> (ringRow (y));
                };

                ExactBoxRows<decltype (firstPassRow), decltype (destinationRow)>
                    second (w, h, s, ya, yb, firstPassRow, destinationRow, nullptr);

                while (second.nextRow() < yb)
                    second.makeRows (rowDone);
            }
        });

        return true;
    }

    /**
        One or two blurs of two box passes each (half windows halfWindows[0..count)) of an
        image that is itself the source, with no full-size image for the result: each band
        makes its rows as boxBlurPixelsTwice does, into a ring, and hands them on a chunk
        at a time. When there are two, the first blur's rows are moved toward the
        second's by fraction; with one, toward themselves (fastBlurSmooth's blend where
        floor and ceiling share a window); fraction 1 with one blur leaves the rows as made.

        chunkDone (c0, c1, blurRows) runs on the band's thread once rows [c0, c1) of the
        blur are final (chunks of at most chunkRows rows, within a band); blurRows holds
        them, one after another. Rows [c0, c1) of the image still hold the source then, and
        chunkDone may overwrite them: what the blur has yet to read of them is made or kept
        aside first (before any band starts, the first-pass rows a band needs from the band
        above and the source rows it needs from the band below; a band's own rows just
        before its chunk is handed on). False, with nothing called, where the sums would
        not be exact, the bands' extra rows would cost more than they save, or there is no
        memory for the rows kept aside.
    */
    template <typename ChunkDone>
    bool boxBlurPixelsTwiceInPlace (SxPixel* pixels, int w, int h, const int* halfWindows, int count,
                                    float fraction, int chunkRows, const ChunkDone& chunkDone)
    {
        if (count < 1 || count > 2 || w <= 0 || h <= 0 || chunkRows < 1)
            return false;

        int sMax = 0;

        for (int i = 0; i < count; ++i)
        {
            if (halfWindows[i] < 1 || ! columnSumsAreExact (halfWindows[i], h, 255))
                return false;

            sMax = std::max (sMax, halfWindows[i]);
        }

        const int64_t pixels64 = (int64_t) w * h;
        const int bands = twoPassBands (w, h, sMax);

        if (bands == 0)
            return false;

        const size_t rowBytes = (size_t) w * sizeof (SxPixel);
        auto imageRow = [pixels, w] (int y) { return pixels + (size_t) y * (size_t) w; };

        // A chunk longer than the image is the image: the rows kept for it stay bounded.
        const int chunk = std::min (chunkRows, h);
        constexpr int keptRows = 4;

        /*  What a band keeps besides the image. The first pass of its rows p0 = ya - s to
            yb + s - 1 reads source rows from ya - 2s to yb + 2s - 1, some of them the
            neighbours', which those may overwrite before this band gets to them.

            Above: the first-pass rows [p0, ya + s], the ones whose windows reach above ya,
            are made before any band writes, straight into the ring the second pass reads
            them from (they are its first window). From row ya + s + 1 on, the first pass
            starts its column sums afresh from rows ya + 1 onwards: the sums are exact, so
            they are the sums it would have carried down.

            Below: the band below writes its first rows at its start, when this band still
            needs them at its end: source rows [yb, yb + 2s) are copied before any band
            writes.

            Then a few of its own rows still to be read once handed on, two chunks of
            finished rows per blur and the ring of first-pass rows per blur. All bands'
            rows are one block: each band faults in its own part on its own thread, where
            a few dozen blocks would each take the allocator's lock in turn while the
            kernel clears the pages they touch; and a big block a render freed earlier
            and still holds serves without any fault. */
        struct BandScratch
        {
            int ya = 0, yb = 0, bottom = 0;     // bottom: the copied rows are [yb, bottom)
            int p0[2] = {}, p1[2] = {}, headEnd[2] = {}, ringRows[2] = {};
            size_t firstRow = 0;                // where the band's rows start in the block
        };

        std::vector<BandScratch> scratch ((size_t) bands);
        size_t scratchRows = 0;

        for (int i = 0; i < bands; ++i)
        {
            auto& band = scratch[(size_t) i];
            band.ya = BandWindowSums::bandStart (h, bands, i);
            band.yb = BandWindowSums::bandStart (h, bands, i + 1);
            band.bottom = std::min (h, band.yb + 2 * sMax);
            band.firstRow = scratchRows;
            scratchRows += (size_t) (band.bottom - band.yb) + (size_t) keptRows + (size_t) count * 2 * (size_t) chunk;

            for (int b = 0; b < count; ++b)
            {
                const int s = halfWindows[b];
                band.p0[b] = std::max (0, band.ya - s);
                band.p1[b] = std::min (h, band.yb + s);
                band.headEnd[b] = std::min (band.p1[b], band.ya + s + 1);

                // The second pass holds at most 2s + 2 rows of the first, and the first makes
                // up to two rows at a time: 2s + 3 never overwrites a row still in use. The
                // rows made first, at most 2s + 1, fit as they are.
                band.ringRows[b] = std::min (band.p1[b] - band.p0[b], 2 * s + 3);
                scratchRows += (size_t) band.ringRows[b];
            }
        }

        const std::unique_ptr<SxPixel, SxPixelMemory::Release> block (static_cast<SxPixel*> (SxPixelMemory::allocate (scratchRows * rowBytes, false)));

        if (block == nullptr)
            return false;

        // The parts of a band's rows, in the order they lie in the block.
        auto belowOf = [&] (const BandScratch& band) { return block.get() + band.firstRow * (size_t) w; };
        auto keptOf = [&] (const BandScratch& band) { return belowOf (band) + (size_t) (band.bottom - band.yb) * (size_t) w; };
        auto finishedOf = [&] (const BandScratch& band) { return keptOf (band) + (size_t) keptRows * (size_t) w; };
        auto ringOf = [&] (const BandScratch& band, int b)
        {
            SxPixel* ring = finishedOf (band) + (size_t) count * 2 * (size_t) chunk * (size_t) w;
            return b == 0 ? ring : ring + (size_t) band.ringRows[0] * (size_t) w;
        };

        auto ringRowIn = [w] (SxPixel* ring, int p0, int ringRows)
        {
            return [ring, p0, ringRows, w] (int y) { return ring + (size_t) ((y - p0) % ringRows) * (size_t) w; };
        };

        runInRowBands (bands, pixels64 / bands, [&] (int b0, int b1)
        {
            auto sourceRow = [&imageRow] (int y) { return reinterpret_cast<const uint8_t*> (imageRow (y)); };

            for (int i = b0; i < b1; ++i)
            {
                const auto& band = scratch[(size_t) i];

                for (int b = 0; b < count; ++b)
                {
                    const auto ringRow = ringRowIn (ringOf (band, b), band.p0[b], band.ringRows[b]);
                    ExactBoxRows<decltype (sourceRow), decltype (ringRow)>
                        head (w, h, halfWindows[b], band.p0[b], band.headEnd[b], sourceRow, ringRow, nullptr);

                    while (head.nextRow() < band.headEnd[b])
                        head.makeRows (NoRowHook {});
                }

                std::memcpy (belowOf (band), imageRow (band.yb), (size_t) (band.bottom - band.yb) * rowBytes);
            }
        });

        runInRowBands (bands, pixels64 / bands, [&] (int b0, int b1)
        {
            for (int i = b0; i < b1; ++i)
            {
                const auto& band = scratch[(size_t) i];
                const int ya = band.ya, yb = band.yb;
                const SxPixel* const below = belowOf (band);

                // Rows of the band handed on (and so perhaps overwritten) end at handedOn;
                // the few of them the first passes still need are in kept, by row modulo keptRows.
                SxPixel* const kept = keptOf (band);
                int handedOn = ya, keptFrom = ya;

                auto sourceRow = [&] (int y) -> const uint8_t*
                {
                    jassert (y > ya && y < band.bottom);
                    const SxPixel* row;

                    if (y >= yb)
                        row = below + (size_t) (y - yb) * (size_t) w;
                    else if (y < handedOn)
                    {
                        jassert (y >= keptFrom);
                        row = kept + (size_t) (y % keptRows) * (size_t) w;
                    }
                    else
                        row = imageRow (y);

                    return reinterpret_cast<const uint8_t*> (row);
                };

                // Two chunks of finished rows: the second pass makes up to two rows at a
                // time, so the next chunk's first row may be made before a chunk is handed on.
                SxPixel* const finished = finishedOf (band);

                auto finishedRow = [&] (int blur, int y)
                {
                    const int k = (y - ya) / chunk;
                    const size_t slot = (size_t) (blur * 2 + (k & 1)) * (size_t) chunk + (size_t) ((y - ya) % chunk);
                    return finished + slot * (size_t) w;
                };

                using RingRowFn = decltype (ringRowIn (nullptr, 0, 1));
                using First = ExactBoxRows<decltype (sourceRow), RingRowFn>;

                // The first passes from the row after those made before any band wrote (none
                // where those were all of them).
                std::unique_ptr<First> firsts[2];

                for (int b = 0; b < count; ++b)
                    if (band.headEnd[b] < band.p1[b])
                        firsts[b].reset (new First (w, h, halfWindows[b], band.headEnd[b], band.p1[b], sourceRow,
                                                    ringRowIn (ringOf (band, b), band.p0[b], band.ringRows[b]), nullptr));

                auto firstPassRowOf = [&] (int b)
                {
                    First* first = firsts[b].get();
                    return [first, ring = ringRowIn (ringOf (band, b), band.p0[b], band.ringRows[b])] (int y)
                    {
                        if (first != nullptr)
                            while (first->nextRow() <= y)
                                first->makeRows (NoRowHook {});

                        return reinterpret_cast<const uint8_t*> (ring (y));
                    };
                };

                auto finishedRowOf = [&finishedRow] (int b) { return [&finishedRow, b] (int y) { return finishedRow (b, y); }; };

                using Second = ExactBoxRows<decltype (firstPassRowOf (0)), decltype (finishedRowOf (0))>;
                std::unique_ptr<Second> seconds[2];

                for (int b = 0; b < count; ++b)
                    seconds[b].reset (new Second (w, h, halfWindows[b], ya, yb, firstPassRowOf (b), finishedRowOf (b), nullptr));

                int chunkStart = ya;

                while (seconds[0]->nextRow() < yb)
                {
                    const int from = seconds[0]->nextRow();

                    for (int b = 0; b < count; ++b)
                        seconds[b]->makeRows (NoRowHook {});

                    const int to = seconds[0]->nextRow();

                    if (count == 2)
                        for (int y = from; y < to; ++y)
                            sxrows::lerpTowards (finishedRow (0, y), finishedRow (1, y), w, fraction);
                    else if (fraction != 1.0f)
                        for (int y = from; y < to; ++y)
                            sxrows::lerpTowards (finishedRow (0, y), finishedRow (0, y), w, fraction);

                    while (chunkStart < yb && (to >= chunkStart + chunk || to == yb))
                    {
                        const int c0 = chunkStart, c1 = std::min (yb, chunkStart + chunk);

                        // The lowest row a first pass will still read as its leaving row.
                        int needed = c1;

                        for (int b = 0; b < count; ++b)
                            if (firsts[b] != nullptr && firsts[b]->nextRow() < band.p1[b])
                                needed = std::min (needed, firsts[b]->nextRow() - halfWindows[b] - 1);

                        keptFrom = std::max (c0, needed);
                        jassert (c1 - keptFrom <= keptRows);

                        for (int y = keptFrom; y < c1; ++y)
                            std::memcpy (kept + (size_t) (y % keptRows) * (size_t) w, imageRow (y), rowBytes);

                        handedOn = c1;
                        chunkDone (c0, c1, static_cast<const SxPixel*> (finishedRow (0, c0)));
                        chunkStart = c1;
                    }
                }
            }
        });

        return true;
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
        if (boxBlurPixelsExactBands (src, srcStride, dst, dstStride, w, h, s, rowDone))
            return;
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
