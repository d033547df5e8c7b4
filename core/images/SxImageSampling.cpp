#include "SxImageSampling.h"
#include "core/util/SxProcessor.h"
#include "SxImageAreas.h"
#include "SxPixelRows.h"
#include "core/util/SxRowBands.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#if defined (__SSE2__)
 #include <immintrin.h>
#endif

using sximage::truncToInt;

#if defined (__SSE2__)
 using sximage::pixelToFloats;
 using sximage::floatsToPixel;
 using sximage::lerpFloats;
#endif

namespace
{
    /** Clamps a float position into 0..size - 1 (NaN goes to 0). */
    inline float clampPosition (float v, int size) noexcept
    {
        if (! (v > 0.0f))
            return 0.0f;

        const float last = (float) (size - 1);
        return v > last ? last : v;
    }

    /** trunc of a position already clamped into 0..size - 1; the extra limit guards sides
        too long to be held exactly in a float. */
    inline int cellOf (float clamped, int size) noexcept
    {
        return std::min ((int) clamped, size - 1);
    }

    //==============================================================================
    /** The 4 x 4 neighbourhood of a position for the bicubic and smooth kernels, with
        positions clamped into the image so that edge pixels repeat. */
    struct FourByFour
    {
        int columns[4], rows[4];
        float fx, fy;

        FourByFour (float x, float y, int width, int height) noexcept
        {
            const int x0 = cellOf (x, width), y0 = cellOf (y, height);
            fx = x - (float) x0;
            fy = y - (float) y0;

            for (int i = 0; i < 4; ++i)
            {
                columns[i] = juce::jlimit (0, width - 1, x0 - 1 + i);
                rows[i] = juce::jlimit (0, height - 1, y0 - 1 + i);
            }
        }

        /** Weighted sum with cubicKernel weights: columns (fx + 1), fx, (1 - fx), (2 - fx)
            from left to right, rows alike; each row is summed first. */
        template <typename Fetch>
        float bicubic (Fetch&& valueAt) const noexcept
        {
            const float wx[4] = { cubicKernel (fx + 1.0f), cubicKernel (fx), cubicKernel (1.0f - fx), cubicKernel (2.0f - fx) };
            const float wy[4] = { cubicKernel (fy + 1.0f), cubicKernel (fy), cubicKernel (1.0f - fy), cubicKernel (2.0f - fy) };
            float total = 0.0f;

            for (int j = 0; j < 4; ++j)
            {
                float row = 0.0f;

                for (int i = 0; i < 4; ++i)
                    row += wx[i] * (float) valueAt (columns[i], rows[j]);

                total += wy[j] * row;
            }

            return total;
        }

        /** Each row reduced with interpolateFourPoints at fx, then the four rows at fy. */
        template <typename Fetch>
        float smooth (Fetch&& valueAt) const noexcept
        {
            float r[4];

            for (int j = 0; j < 4; ++j)
                r[j] = interpolateFourPoints (fx, (float) valueAt (columns[0], rows[j]), (float) valueAt (columns[1], rows[j]),
                                              (float) valueAt (columns[2], rows[j]), (float) valueAt (columns[3], rows[j]));

            return interpolateFourPoints (fy, r[0], r[1], r[2], r[3]);
        }
    };

    //==============================================================================
    /** Clamped bilinear taps of one column (or row) of the resampler, computed once per call. */
    struct LinearTap
    {
        int i0, i1;
        float t, u;    // u = 1 - t, as lerpTowards forms it
    };

    inline LinearTap linearTap (float position, int size) noexcept
    {
        const float p = clampPosition (position, size);
        const int i0 = cellOf (p, size);
        const float t = p - (float) i0;
        return { i0, i0 < size - 1 ? i0 + 1 : i0, t, 1.0f - t };
    }


    /** The bilinear sample of getSample type 1 from two source rows and prepared taps. */
    inline SxPixel bilinearPixel (const SxPixel* row0, const SxPixel* row1, const LinearTap& tx, const LinearTap& ty) noexcept
    {
       #if defined (__SSE2__)
        const __m128 t = _mm_set1_ps (tx.t), u = _mm_set1_ps (tx.u);
        const __m128 top = lerpFloats (pixelToFloats (row0[tx.i0]), pixelToFloats (row0[tx.i1]), t, u);
        const __m128 bottom = lerpFloats (pixelToFloats (row1[tx.i0]), pixelToFloats (row1[tx.i1]), t, u);
        return floatsToPixel (lerpFloats (top, bottom, _mm_set1_ps (ty.t), _mm_set1_ps (ty.u)));
       #else
        auto top = row0[tx.i0];
        top.lerpTowards (row0[tx.i1].toWord(), tx.t);
        auto bottom = row1[tx.i0];
        bottom.lerpTowards (row1[tx.i1].toWord(), tx.t);
        top.lerpTowards (bottom.toWord(), ty.t);
        return top;
       #endif
    }

   #if defined (SX_RUNTIME_AVX2)
    /** Pixels a (low half) and b (high half) of lerpAlong's lerp along a source row:
        their eight channels side by side, the same single-precision steps as lerpFloats. */
    __attribute__ ((target ("avx2"))) inline __m256i lerpTwoAvx2 (const SxPixel* in, const LinearTap& a, const LinearTap& b) noexcept
    {
        const __m128i from = _mm_unpacklo_epi32 (_mm_cvtsi32_si128 ((int) in[a.i0].toWord()), _mm_cvtsi32_si128 ((int) in[b.i0].toWord()));
        const __m128i to = _mm_unpacklo_epi32 (_mm_cvtsi32_si128 ((int) in[a.i1].toWord()), _mm_cvtsi32_si128 ((int) in[b.i1].toWord()));
        const __m256 t = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_set1_ps (a.t)), _mm_set1_ps (b.t), 1);
        const __m256 u = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_set1_ps (a.u)), _mm_set1_ps (b.u), 1);
        const __m256 v = _mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (to)), t),
                                        _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (from)), u));
        return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f)));
    }

    /** Pixels a (low half) and b (high half) of lerpAlong's lerp along a source row, for
        taps whose second pixel follows the first: each pair read in one load. t holds a's
        weight four times, then b's; u is formed as LinearTap forms it, so the steps are
        lerpTwoAvx2's. */
    __attribute__ ((target ("avx2"))) inline __m256i lerpAdjacentAvx2 (const SxPixel* in, int a, int b, __m256 t) noexcept
    {
        const __m128i pairs = _mm_unpacklo_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (in + a)),
                                                  _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (in + b)));
        const __m256 from = _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (pairs));
        const __m256 to = _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_unpackhi_epi64 (pairs, pairs)));
        const __m256 u = _mm256_sub_ps (_mm256_set1_ps (1.0f), t);
        const __m256 v = _mm256_add_ps (_mm256_mul_ps (to, t), _mm256_mul_ps (from, u));
        return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f)));
    }

    /** lerpAlong's lerp along a source row, eight pixels at a time for processors with
        AVX2. The first `adjacent` columns (a multiple of eight) have taps whose second
        pixel follows the first, and weights laid out by AdjacentWeights. Returns the first
        pixel left for the narrower loops. */
    __attribute__ ((target ("avx2"))) int lerpAlongAvx2 (SxPixel* out, const SxPixel* in, const LinearTap* taps,
                                                         const float* weights, int adjacent, int n) noexcept
    {
        int i = 0;

        // Pairs (0, 4), (1, 5), (2, 6), (3, 7): the packs, which work within 128-bit
        // halves, then leave pixels 0..3 in the low half and 4..7 in the high one.
        for (; i < adjacent; i += 8)
        {
            const auto* t = taps + i;
            const float* w = weights + 4 * i;
            const __m256i low = _mm256_packs_epi32 (lerpAdjacentAvx2 (in, t[0].i0, t[4].i0, _mm256_loadu_ps (w)),
                                                    lerpAdjacentAvx2 (in, t[1].i0, t[5].i0, _mm256_loadu_ps (w + 8)));
            const __m256i high = _mm256_packs_epi32 (lerpAdjacentAvx2 (in, t[2].i0, t[6].i0, _mm256_loadu_ps (w + 16)),
                                                     lerpAdjacentAvx2 (in, t[3].i0, t[7].i0, _mm256_loadu_ps (w + 24)));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + i), _mm256_packus_epi16 (low, high));
        }

        for (; i + 8 <= n; i += 8)
        {
            const auto* t = taps + i;
            const __m256i low = _mm256_packs_epi32 (lerpTwoAvx2 (in, t[0], t[4]), lerpTwoAvx2 (in, t[1], t[5]));
            const __m256i high = _mm256_packs_epi32 (lerpTwoAvx2 (in, t[2], t[6]), lerpTwoAvx2 (in, t[3], t[7]));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + i), _mm256_packus_epi16 (low, high));
        }

        return i;
    }

    /** Eight alpha bytes lerped from the low bytes of the pixel words from and to. */
    __attribute__ ((target ("avx2"))) inline void lerpAlphaEightAvx2 (uint8_t* out, __m256i from, __m256i to,
                                                                      const float* t, const float* u) noexcept
    {
        const __m256i lowByte = _mm256_set1_epi32 (0xff);
        const __m256 v = _mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (to, lowByte)), _mm256_loadu_ps (t)),
                                        _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (from, lowByte)), _mm256_loadu_ps (u)));
        const __m256i q = _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f)));
        const __m128i words16 = _mm_packs_epi32 (_mm256_castsi256_si128 (q), _mm256_extracti128_si256 (q, 1));
        _mm_storel_epi64 ((__m128i*) out, _mm_packus_epi16 (words16, words16));
    }

    /** The alpha lerp of lerpAlong for alpha bytes, eight columns at a time: the alpha
        bytes gathered from the pixel words, the same single-precision steps. The first
        `adjacent` columns (a multiple of eight) have taps whose second pixel follows the
        first: each pair is gathered as one 64-bit word. Returns the first column left for
        the scalar loop. */
    __attribute__ ((target ("avx2"))) int lerpAlphaAlongAvx2 (uint8_t* out, const SxPixel* in, const int32_t* first,
                                                               const int32_t* second, const float* t, const float* u,
                                                               int adjacent, int n) noexcept
    {
        const auto* words = reinterpret_cast<const int*> (in);
        const auto* pairWords = reinterpret_cast<const long long*> (in);

        // Columns 0, 1, 4, 5 in one gather and 2, 3, 6, 7 in the other: the even (odd)
        // 32-bit words of the two, taken within each 128-bit half, are then the first
        // (second) pixels of columns 0..7 in order.
        const __m256i order = _mm256_setr_epi32 (0, 1, 4, 5, 2, 3, 6, 7);
        int i = 0;

        for (; i < adjacent; i += 8)
        {
            const __m256i index = _mm256_permutevar8x32_epi32 (_mm256_loadu_si256 ((const __m256i*) (first + i)), order);
            const __m256 a = _mm256_castsi256_ps (_mm256_i32gather_epi64 (pairWords, _mm256_castsi256_si128 (index), 4));
            const __m256 b = _mm256_castsi256_ps (_mm256_i32gather_epi64 (pairWords, _mm256_extracti128_si256 (index, 1), 4));
            lerpAlphaEightAvx2 (out + i, _mm256_castps_si256 (_mm256_shuffle_ps (a, b, 0x88)), _mm256_castps_si256 (_mm256_shuffle_ps (a, b, 0xdd)),
                                t + i, u + i);
        }

        for (; i + 8 <= n; i += 8)
            lerpAlphaEightAvx2 (out + i, _mm256_i32gather_epi32 (words, _mm256_loadu_si256 ((const __m256i*) (first + i)), 4),
                                _mm256_i32gather_epi32 (words, _mm256_loadu_si256 ((const __m256i*) (second + i)), 4), t + i, u + i);

        return i;
    }
   #endif

    /** How many leading columns have taps whose second pixel follows the first (so both
        can be read at once); an edge that repeats its last pixel ends them. */
    inline size_t adjacentPrefix (const std::vector<LinearTap>& taps) noexcept
    {
        size_t end = 0;

        while (end < taps.size() && taps[end].i1 == taps[end].i0 + 1)
            ++end;

        return end;
    }

    /** The column taps' weights for lerpAlongAvx2, made once per resample: over the
        leading columns whose taps read two neighbouring pixels (all but the last few of an
        enlargement or a reduction), in groups of eight, each of the pairs (0, 4), (1, 5),
        (2, 6), (3, 7) as eight floats, the first column's t four times, then the second's. */
    struct AdjacentWeights
    {
        AdjacentWeights() = default;

        explicit AdjacentWeights (const std::vector<LinearTap>& taps)
        {
           #if defined (SX_RUNTIME_AVX2)
            if (! sxProcessorHasAvx2())
                return;

            adjacent = (int) (adjacentPrefix (taps) / 8 * 8);
            weights.resize ((size_t) adjacent * 4);

            for (size_t group = 0; group < (size_t) adjacent; group += 8)
                for (size_t pair = 0; pair < 4; ++pair)
                    for (size_t k = 0; k < 4; ++k)
                    {
                        weights[4 * group + 8 * pair + k] = taps[group + pair].t;
                        weights[4 * group + 8 * pair + 4 + k] = taps[group + pair + 4].t;
                    }
           #else
            juce::ignoreUnused (taps);
           #endif
        }

        std::vector<float> weights;
        int adjacent = 0;
    };

    /** Source row in lerped along the column taps into out (n pixels): bilinearPixel's
        first two lerps for a whole row. */
    void lerpAlong (SxPixel* out, const SxPixel* in, const std::vector<LinearTap>& taps, const AdjacentWeights& prepared, int n) noexcept
    {
        int i = 0;

       #if defined (SX_RUNTIME_AVX2)
        if (sxProcessorHasAvx2())
            i = lerpAlongAvx2 (out, in, taps.data(), prepared.weights.data(), prepared.adjacent, n);
       #else
        juce::ignoreUnused (prepared);
       #endif

       #if defined (__SSE2__)
        // Four pixels at a time: each pixel's pair widened in one register, the lerp of
        // bilinearPixel, and one pack and store for the four.
        const __m128i zero = _mm_setzero_si128();

        auto lerped = [&] (const LinearTap& tx)
        {
            const __m128i pair = _mm_unpacklo_epi32 (_mm_cvtsi32_si128 ((int) in[tx.i0].toWord()),
                                                     _mm_cvtsi32_si128 ((int) in[tx.i1].toWord()));
            const __m128i wide = _mm_unpacklo_epi8 (pair, zero);
            const __m128 from = _mm_cvtepi32_ps (_mm_unpacklo_epi16 (wide, zero));
            const __m128 to = _mm_cvtepi32_ps (_mm_unpackhi_epi16 (wide, zero));
            return _mm_cvttps_epi32 (lerpFloats (from, to, _mm_set1_ps (tx.t), _mm_set1_ps (tx.u)));
        };

        for (; i + 4 <= n; i += 4)
        {
            const auto* t = taps.data() + i;
            const __m128i low = _mm_packs_epi32 (lerped (t[0]), lerped (t[1]));
            const __m128i high = _mm_packs_epi32 (lerped (t[2]), lerped (t[3]));
            sxrows::store4 (out + i, _mm_packus_epi16 (low, high));
        }
       #endif

        for (; i < n; ++i)
        {
            out[i] = in[taps[(size_t) i].i0];
            out[i].lerpTowards (in[taps[(size_t) i].i1].toWord(), taps[(size_t) i].t);
        }
    }

    /** The column taps as separate arrays, for loops that load several columns' at once. */
    struct SplitTaps
    {
        SplitTaps() = default;

        explicit SplitTaps (const std::vector<LinearTap>& taps)
        {
            for (const auto& tap : taps)
            {
                first.push_back (tap.i0);
                second.push_back (tap.i1);
                t.push_back (tap.t);
                u.push_back (tap.u);
            }

            adjacent = (int) (adjacentPrefix (taps) / 8 * 8);
        }

        std::vector<int32_t> first, second;
        std::vector<float> t, u;
        int adjacent = 0;   // leading columns, a multiple of eight, whose second pixel follows the first
    };

    /** What the rows of one kind of value need besides the taps. */
    template <typename Value>
    using PreparedTaps = std::conditional_t<std::is_same_v<Value, uint8_t>, SplitTaps, AdjacentWeights>;

    /** lerpAlong for the alpha bytes alone. Each channel there is lerped on its own, with
        the same taps and weights, so these are the alpha bytes of its pixels. */
    void lerpAlong (uint8_t* out, const SxPixel* in, const std::vector<LinearTap>& taps, const SplitTaps& split, int n) noexcept
    {
        int i = 0;

       #if defined (SX_RUNTIME_AVX2)
        if (sxProcessorHasAvx2())
            i = lerpAlphaAlongAvx2 (out, in, split.first.data(), split.second.data(), split.t.data(), split.u.data(),
                                    split.adjacent, n);
       #else
        juce::ignoreUnused (split);
       #endif

        for (; i < n; ++i)
        {
            const auto& tx = taps[(size_t) i];
            out[i] = SxPixel::clampToByte ((float) in[tx.i1].a * tx.t + (float) in[tx.i0].a * tx.u);
        }
    }

    /** p[x] = clampToByte (b[x] x t + a[x] x (1 - t)) in float: SxPixel::lerpTowards on one
        byte of each pixel, four at a time where the processor allows. */
    inline void lerpByteRows (uint8_t* p, const uint8_t* a, const uint8_t* b, int n, float t) noexcept
    {
        const float u = 1.0f - t;
        int x = 0;

       #if defined (__SSE2__)
        const __m128 tv = _mm_set1_ps (t), uv = _mm_set1_ps (u);
        const __m128i zero = _mm_setzero_si128();

        auto widen = [&] (const uint8_t* bytes)
        {
            int four;
            std::memcpy (&four, bytes, 4);
            return _mm_cvtepi32_ps (_mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (four), zero), zero));
        };

        for (; x + 4 <= n; x += 4)
        {
            const __m128i q = sxrows::clampToBytes (_mm_add_ps (_mm_mul_ps (widen (b + x), tv), _mm_mul_ps (widen (a + x), uv)));
            const int packed = _mm_cvtsi128_si32 (_mm_packus_epi16 (_mm_packs_epi32 (q, q), q));
            std::memcpy (p + x, &packed, 4);
        }
       #endif

        for (; x < n; ++x)
            p[x] = SxPixel::clampToByte ((float) b[x] * t + (float) a[x] * u);
    }

    /** bilinearPixel's last lerp for a whole row: out = top lerped towards bottom by t. */
    void lerpBetween (SxPixel* out, const SxPixel* top, const SxPixel* bottom, int n, float t) noexcept
    {
        sxrows::lerpTowardsInto (out, top, bottom, n, t);
    }

    void lerpBetween (uint8_t* out, const uint8_t* top, const uint8_t* bottom, int n, float t) noexcept
    {
        lerpByteRows (out, top, bottom, n, t);
    }

    /**
        Rows of the bilinear resampler from prepared column taps: the two lerps along the
        source rows are made once per source row and kept while following destination
        rows use them, then each destination row is the lerp between its two source rows
        (bilinearPixel's steps, in its order, for a whole row). One per band of rows.
        Value: SxPixel for whole pixels, uint8_t for their alpha alone (a quarter of the work).
    */
    template <typename Value>
    class BilinearRows
    {
    public:
        BilinearRows (const SxImageRgbaBytes& s, const std::vector<LinearTap>& t)
            : source (s), taps (t), prepared (t), n ((int) t.size())
        {
            for (auto& slot : slots)
                slot.values.resize (taps.size());
        }

        /** The row at the vertical tap into out (n values). */
        void rowInto (Value* out, const LinearTap& ty)
        {
            const Value* top = along (ty.i0, -1);
            const Value* bottom = along (ty.i1, ty.i0);
            lerpBetween (out, top, bottom, n, ty.t);
        }

    private:
        struct Slot
        {
            int row = -1;
            std::vector<Value> values;
        };

        /** Source row `row` lerped along the column taps, from a slot or made in the slot
            that does not hold `keep`. */
        const Value* along (int row, int keep)
        {
            for (auto& slot : slots)
                if (slot.row == row)
                    return slot.values.data();

            auto& slot = slots[0].row == keep ? slots[1] : slots[0];
            slot.row = row;
            lerpAlong (slot.values.data(), source.getLinePointer (row), taps, prepared, n);
            return slot.values.data();
        }

        const SxImageRgbaBytes& source;
        const std::vector<LinearTap>& taps;
        const PreparedTaps<Value> prepared;
        const int n;
        Slot slots[2];
    };

    /** The source positions a box average covers along one axis: from trunc (from) while
        below min (size, to), or one position when to <= from. Only [inside0, inside1) lies
        in the source; count includes the positions outside it, which add nothing to the sum. */
    struct BoxWindow
    {
        int inside0, inside1;
        int64_t count;
    };

    inline BoxWindow boxWindow (float from, float to, int size) noexcept
    {
        const int start = truncToInt (from);
        const float end = to > from ? std::min ((float) size, to) : from + 1.0f;
        const int stop = truncToInt (std::ceil (end));   // the first position not covered

        return { std::max (start, 0), std::min (stop, size), std::max<int64_t> (0, (int64_t) stop - start) };
    }

    /** Each channel trunc (sum x (1 / count)) over the box; positions outside the source
        count but add nothing, and a box without positions is transparent black. */
    SxPixel boxAverage (const SxImageRgbaBytes& source, const BoxWindow& rows, const BoxWindow& columns) noexcept
    {
        const int64_t count = rows.count * columns.count;

        if (count <= 0)
            return SxPixel::fromWord (0);

        const float reciprocal = 1.0f / (float) count;
        const int64_t inside = (int64_t) std::max (0, rows.inside1 - rows.inside0)
                                 * (int64_t) std::max (0, columns.inside1 - columns.inside0);

       #if defined (__SSE2__)
        // 32-bit lanes hold the sums while they cannot pass 2^31; the int to float
        // conversion then rounds exactly as the 64-bit one would.
        if (inside <= (int64_t) (0x7fffffff / 255))
        {
            const __m128i zero = _mm_setzero_si128();
            __m128i sums = zero;

            for (int row = rows.inside0; row < rows.inside1; ++row)
            {
                const auto* in = source.getLinePointer (row);

                for (int column = columns.inside0; column < columns.inside1; ++column)
                {
                    const __m128i v = _mm_cvtsi32_si128 ((int) in[column].toWord());
                    sums = _mm_add_epi32 (sums, _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (v, zero), zero));
                }
            }

            const __m128 v = _mm_mul_ps (_mm_cvtepi32_ps (sums), _mm_set1_ps (reciprocal));
            return floatsToPixel (_mm_min_ps (v, _mm_set1_ps (255.0f)));
        }
       #endif

        juce::ignoreUnused (inside);
        uint64_t sa = 0, sr = 0, sg = 0, sb = 0;

        for (int row = rows.inside0; row < rows.inside1; ++row)
        {
            const auto* in = source.getLinePointer (row);

            for (int column = columns.inside0; column < columns.inside1; ++column)
            {
                const auto& p = in[column];
                sa += p.a;
                sr += p.r;
                sg += p.g;
                sb += p.b;
            }
        }

        return { SxPixel::clampToByte ((float) sa * reciprocal), SxPixel::clampToByte ((float) sr * reciprocal),
                 SxPixel::clampToByte ((float) sg * reciprocal), SxPixel::clampToByte ((float) sb * reciprocal) };
    }

    /** Mapped source positions of the destination indices first .. last + 1 (the extra one
        closes the last box). */
    template <typename Mapping>
    std::vector<float> positionsOf (int first, int last, Mapping&& map)
    {
        std::vector<float> positions ((size_t) (last - first + 2));

        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = map (first + (int) i);

        return positions;
    }

    inline bool sameExtent (const SxRect& a, const SxRect& b) noexcept
    {
        return truncToInt (a.right - a.left) == truncToInt (b.right - b.left)
            && truncToInt (a.bottom - a.top) == truncToInt (b.bottom - b.top);
    }

    inline sximage::PixelArea destinationArea (const SxRect& destRect, int width, int height) noexcept
    {
        sximage::PixelArea area { truncToInt (destRect.left), truncToInt (destRect.top),
                                  truncToInt (destRect.right), truncToInt (destRect.bottom) };
        return area.clipTo (width, height);
    }

    /** Takes over the fresh image's buffer and size; the fresh image ends up with the old
        buffer and frees it only when this image owned it. */
    void adoptPixels (SxImageRgbaBytes& image, SxImageRgbaBytes& fresh) noexcept
    {
        std::swap (image.pixels, fresh.pixels);
        std::swap (image.width, fresh.width);
        std::swap (image.height, fresh.height);
        std::swap (image.ownsPixels, fresh.ownsPixels);
    }

    inline uint8_t greyOf (const SxPixel& p) noexcept
    {
        return (uint8_t) ((float) ((int) p.r + (int) p.g + (int) p.b) / 3.0f);
    }

    /** greyOf over a row, four pixels at a time. */
    void greyRow (uint8_t* out, const SxPixel* in, int n) noexcept
    {
        int x = 0;

       #if defined (__SSE2__)
        const __m128i byteMask = _mm_set1_epi32 (0xff);
        const __m128 three = _mm_set1_ps (3.0f);

        for (; x + 4 <= n; x += 4)
        {
            const __m128i v = sxrows::load4 (in + x);
            const __m128i sums = _mm_add_epi32 (_mm_add_epi32 (_mm_and_si128 (_mm_srli_epi32 (v, 8), byteMask),
                                                               _mm_and_si128 (_mm_srli_epi32 (v, 16), byteMask)),
                                                _mm_srli_epi32 (v, 24));
            const __m128i q = _mm_cvttps_epi32 (_mm_div_ps (_mm_cvtepi32_ps (sums), three));
            const __m128i bytes = _mm_packus_epi16 (_mm_packs_epi32 (q, q), q);
            const int packed = _mm_cvtsi128_si32 (bytes);
            std::memcpy (out + x, &packed, 4);
        }
       #endif

        for (; x < n; ++x)
            out[x] = greyOf (in[x]);
    }

    //==============================================================================
    // Single-channel sources of the single-channel resampler: a mask, or one value taken
    // from each pixel of a colour image.

    struct AlphaSource
    {
        static constexpr bool colour = false;
        static constexpr bool grey = false;
        const SxImageAlphaByte& image;

        int width() const noexcept                                  { return image.width; }
        int height() const noexcept                                 { return image.height; }
        uint8_t at (int x, int y) const noexcept                    { return image.data[(size_t) y * (size_t) image.width + (size_t) x]; }
        uint8_t sample (float x, float y, int type) const noexcept { return image.getSample (x, y, type); }
    };

    template <bool greyValues>
    struct ColourSource
    {
        static constexpr bool colour = true;
        static constexpr bool grey = greyValues;
        const SxImageRgbaBytes& image;

        static uint8_t valueOf (const SxPixel& p) noexcept          { return grey ? greyOf (p) : p.a; }

        int width() const noexcept                                  { return image.width; }
        int height() const noexcept                                 { return image.height; }
        uint8_t at (int x, int y) const noexcept                    { return valueOf (image.pixels[(size_t) y * (size_t) image.width + (size_t) x]); }
        uint8_t sample (float x, float y, int type) const noexcept { return valueOf (image.getSample (x, y, type)); }
    };

    /**
        Rows of the single-channel box average from integer sums: the values of each source
        column inside a row's window are added once, then each box adds up its columns.
        While no partial sum can reach 2^24 the float sums of the pixel-by-pixel loop are
        exact, so one conversion of the integer sum gives its bytes; rows with larger boxes
        are left to that loop. A row whose window is the previous row's is that row again
        (an enlarged picture repeats each source row over several rows). One per resample,
        with a BandState per band of rows.
    */
    class SingleChannelBoxRows
    {
    public:
        SingleChannelBoxRows (const std::vector<BoxWindow>& columnWindows, int sourceWidth)
            : windows (columnWindows), firstColumn (sourceWidth)
        {
            for (const auto& w : windows)
            {
                if (w.inside0 < w.inside1)
                {
                    firstColumn = std::min (firstColumn, w.inside0);
                    endColumn = std::max (endColumn, w.inside1);
                    widest = std::max<int64_t> (widest, w.inside1 - w.inside0);
                }
            }

            if (widest <= 2)
            {
                // Indexes into the sums; endColumn - firstColumn is the zero after them.
                const uint32_t none = (uint32_t) std::max (0, endColumn - firstColumn);
                pairs.reserve (windows.size());

                for (const auto& w : windows)
                {
                    const int inside = w.inside1 - w.inside0;
                    pairs.push_back ({ inside >= 1 ? (uint32_t) (w.inside0 - firstColumn) : none,
                                       inside >= 2 ? (uint32_t) (w.inside0 + 1 - firstColumn) : none });
                }

                for (size_t k = 1; k < reciprocals.size(); ++k)
                    reciprocals[k] = 1.0f / (float) (int64_t) k;
            }
        }

        /** True when every box holds at most two columns (an enlargement). */
        bool narrow() const noexcept        { return widest <= 2; }

        /** What one band of rows keeps from row to row. */
        struct BandState
        {
            std::vector<uint32_t> sums;
            const uint8_t* previous = nullptr;
            BoxWindow last {};
        };

        /** Writes the row of row window rw into out (one byte per column window); false,
            with nothing written, when its sums could leave the exact range. */
        template <typename Source>
        bool rowInto (uint8_t* out, const Source& source, const BoxWindow& rw, BandState& band) const
        {
            auto& sums = band.sums;
            auto& previous = band.previous;
            auto& last = band.last;

            // 255 x 65793 = 2^24 - 1
            if ((int64_t) std::max (0, rw.inside1 - rw.inside0) * widest > 65793)
                return false;

            const size_t n = windows.size();

            if (previous != nullptr && rw.inside0 == last.inside0 && rw.inside1 == last.inside1 && rw.count == last.count)
            {
                std::memmove (out, previous, n);
                previous = out;
                return true;
            }

            sums.assign ((size_t) std::max (0, endColumn - firstColumn), 0);

            for (int row = rw.inside0; row < rw.inside1; ++row)
                for (int column = firstColumn; column < endColumn; ++column)
                    sums[(size_t) (column - firstColumn)] += source.at (column, row);

            // Boxes of enlargements hold one or two columns: two reads, the second of a
            // zero past the sums where the box has one, and the reciprocal from a table.
            if (widest <= 2)
            {
                sums.push_back (0);

                for (size_t i = 0; i < n; ++i)
                {
                    const int64_t count = rw.count * windows[i].count;

                    if (count <= 0)
                    {
                        out[i] = 0;
                        continue;
                    }

                    const uint32_t sum = sums[pairs[i].first] + sums[pairs[i].second];
                    const float reciprocal = count < (int64_t) reciprocals.size() ? reciprocals[(size_t) count]
                                                                                   : 1.0f / (float) count;
                    out[i] = SxPixel::clampToByte ((float) sum * reciprocal);
                }
            }
            else
            {
                for (size_t i = 0; i < n; ++i)
                {
                    const auto& cw = windows[i];
                    const int64_t count = rw.count * cw.count;

                    if (count <= 0)
                    {
                        out[i] = 0;
                        continue;
                    }

                    uint32_t sum = 0;

                    for (int column = cw.inside0; column < cw.inside1; ++column)
                        sum += sums[(size_t) (column - firstColumn)];

                    out[i] = SxPixel::clampToByte ((float) sum * (1.0f / (float) count));
                }
            }

            previous = out;
            last = rw;
            return true;
        }

    private:
        const std::vector<BoxWindow>& windows;
        int firstColumn, endColumn = 0;
        int64_t widest = 0;
        std::vector<std::pair<uint32_t, uint32_t>> pairs;   // the columns of narrow boxes
        std::array<float, 64> reciprocals {};
    };

    /** The single-channel resampler: extents compared by trunc (right - left), positions
        mapped by spans, the destination clipped to whole pixels. */
    template <typename Source>
    void resampleSingleChannel (SxImageAlphaByte& dest, const Source& source,
                                const SxRect& srcRect, const SxRect& dstRect, int type)
    {
        if (dest.isNull() || source.width() <= 0 || source.height() <= 0)
            return;

        if (sameExtent (srcRect, dstRect))
        {
            sximage::CopyBlock block;

            if (block.clip (truncToInt (srcRect.left), truncToInt (srcRect.top), truncToInt (srcRect.right),
                            truncToInt (srcRect.bottom), truncToInt (dstRect.left), truncToInt (dstRect.top),
                            source.width(), source.height(), dest.width, dest.height))
            {
                for (int y = 0; y < block.height; ++y)
                {
                    auto* out = dest.getLinePointer (block.destY + y) + block.destX;

                    for (int x = 0; x < block.width; ++x)
                        out[x] = source.at (block.sourceX + x, block.sourceY + y);
                }
            }

            return;
        }

        if (type == 4)
            type = dstRect.right - dstRect.left > srcRect.right - srcRect.left ? 1 : 3;

        if (type < 0 || type > 3)
            return;

        const auto area = destinationArea (dstRect, dest.width, dest.height);

        if (area.isEmpty())
            return;

        const float sourceSpanX = srcRect.right - srcRect.left, sourceSpanY = srcRect.bottom - srcRect.top;
        const float destSpanX = std::max (dstRect.right - dstRect.left, 1.0f);
        const float destSpanY = std::max (dstRect.bottom - dstRect.top, 1.0f);

        const auto columns = positionsOf (area.x0, area.x1, [&] (int x) { return ((float) x - dstRect.left) * sourceSpanX / destSpanX + srcRect.left; });
        const auto rows = positionsOf (area.y0, area.y1, [&] (int y) { return ((float) y - dstRect.top) * sourceSpanY / destSpanY + srcRect.top; });
        const int sw = source.width(), sh = source.height();

        // The box filter's column windows, and the bilinear column taps of a colour
        // source, are the same on every row: worked out once.
        std::vector<BoxWindow> columnWindows;
        std::vector<LinearTap> columnTaps;

        if (type == 3)
        {
            columnWindows.resize ((size_t) (area.x1 - area.x0 + 1));

            for (size_t i = 0; i < columnWindows.size(); ++i)
                columnWindows[i] = boxWindow (columns[i], columns[i + 1], sw);
        }
        else if (type == 1 && Source::colour)
        {
            columnTaps.resize ((size_t) (area.x1 - area.x0 + 1));

            for (size_t i = 0; i < columnTaps.size(); ++i)
                columnTaps[i] = linearTap (columns[i], sw);
        }

        const SingleChannelBoxRows boxes (columnWindows, sw);

        // Rows are independent: bands on several threads give the bytes of one pass.
        // Boxes of one or two columns cost about what a bilinear sample does.
        const int64_t workPerPixel = type == 3 && ! boxes.narrow() ? 4 : 1;

        runInRowBands (area.y1 - area.y0 + 1, (int64_t) (area.x1 - area.x0 + 1) * workPerPixel, [&] (int b0, int b1)
        {
            std::unique_ptr<BilinearRows<SxPixel>> bilinear;
            std::unique_ptr<BilinearRows<uint8_t>> alphaBilinear;
            std::vector<SxPixel> sampled;
            SingleChannelBoxRows::BandState boxBand;

            for (int y = area.y0 + b0; y < area.y0 + b1; ++y)
            {
                auto* out = dest.getLinePointer (y);
                const float sy = rows[(size_t) (y - area.y0)];

                if (type == 0)
                {
                    const int row = truncToInt (sy);

                    for (int x = area.x0; x <= area.x1; ++x)
                    {
                        const int column = truncToInt (columns[(size_t) (x - area.x0)]);
                        out[x] = (row >= 0 && row < sh && column >= 0 && column < sw) ? source.at (column, row) : 0;
                    }
                }
                else if (type == 3)
                {
                    const auto rw = boxWindow (sy, rows[(size_t) (y - area.y0 + 1)], sh);

                    if (boxes.rowInto (out + area.x0, source, rw, boxBand))
                        continue;

                    for (int x = area.x0; x <= area.x1; ++x)
                    {
                        const auto& cw = columnWindows[(size_t) (x - area.x0)];
                        const int64_t count = rw.count * cw.count;
                        float sum = 0.0f;

                        for (int row = rw.inside0; row < rw.inside1; ++row)
                            for (int column = cw.inside0; column < cw.inside1; ++column)
                                sum += (float) source.at (column, row);

                        out[x] = count > 0 ? SxPixel::clampToByte (sum * (1.0f / (float) count)) : (uint8_t) 0;
                    }
                }
                else if (! columnTaps.empty())
                {
                    // getSample type 1's arithmetic (its clamping is that of the taps).
                    if constexpr (Source::colour && ! Source::grey)
                    {
                        if (alphaBilinear == nullptr)
                            alphaBilinear = std::make_unique<BilinearRows<uint8_t>> (source.image, columnTaps);

                        alphaBilinear->rowInto (out + area.x0, linearTap (sy, sh));
                    }
                    else if constexpr (Source::colour)
                    {
                        if (bilinear == nullptr)
                        {
                            bilinear = std::make_unique<BilinearRows<SxPixel>> (source.image, columnTaps);
                            sampled.resize (columnTaps.size());
                        }

                        bilinear->rowInto (sampled.data(), linearTap (sy, sh));

                        greyRow (out + area.x0, sampled.data(), area.x1 - area.x0 + 1);
                    }
                }
                else
                {
                    for (int x = area.x0; x <= area.x1; ++x)
                        out[x] = source.sample (columns[(size_t) (x - area.x0)], sy, type);
                }
            }
        });
    }

    inline void truncateInPlace (SxRect& r) noexcept
    {
        r.left = std::trunc (r.left);
        r.top = std::trunc (r.top);
        r.right = std::trunc (r.right);
        r.bottom = std::trunc (r.bottom);
    }
}

//==============================================================================
float cubicKernel (float t) noexcept
{
    const float s = std::abs (t);

    if (s < 1.0f)
        return 1.5f * s * s * s - 2.5f * s * s + 1.0f;

    return -0.5f * s * s * s + 2.5f * s * s - 4.0f * s + 2.0f;
}

SxRect shrinkRectToBounds (SxRect& rect, const SxRect& bounds) noexcept
{
    const int w = truncToInt (rect.right - rect.left + 1.0f);
    const int h = truncToInt (rect.bottom - rect.top + 1.0f);
    const int bw = truncToInt (bounds.right - bounds.left + 1.0f);
    const int bh = truncToInt (bounds.bottom - bounds.top + 1.0f);

    // A rectangle without pixels has no aspect ratio to keep.
    if ((w > bw || h > bh) && w > 0 && h > 0)
    {
        const float aspect = (float) w / (float) h;

        if (aspect > 1.0f)
        {
            rect.bottom = rect.top + (float) bh - 1.0f;
            rect.right = rect.left + (float) truncToInt ((float) bh * aspect) - 1.0f;
        }
        else
        {
            rect.right = rect.left + (float) bw - 1.0f;
            rect.bottom = rect.top + (float) truncToInt ((float) bw / aspect) - 1.0f;
        }

        if (truncToInt (rect.right - rect.left + 1.0f) > w || truncToInt (rect.bottom - rect.top + 1.0f) > h)
        {
            rect.right = rect.left + (float) w - 1.0f;
            rect.bottom = rect.top + (float) h - 1.0f;
        }
    }

    return rect;
}

//==============================================================================
SxPixel SxImageRgbaBytes::getSample (float x, float y, int type) const noexcept
{
    if (isNull())
        return SxPixel::fromWord (0);

    x = clampPosition (x, width);
    y = clampPosition (y, height);

    if (type == 0)
        return pixels[(size_t) cellOf (y, height) * (size_t) width + (size_t) cellOf (x, width)];

    if (type == 1)
    {
        const auto ty = linearTap (y, height);
        return bilinearPixel (getLinePointer (ty.i0), getLinePointer (ty.i1), linearTap (x, width), ty);
    }

    const FourByFour taps (x, y, width, height);
    SxPixel result;

    for (int channel = 0; channel < 4; ++channel)
    {
        auto valueAt = [this, channel] (int cx, int cy)
        {
            const auto& p = pixels[(size_t) cy * (size_t) width + (size_t) cx];
            return channel == 0 ? p.a : channel == 1 ? p.r : channel == 2 ? p.g : p.b;
        };

        const float v = (type == 2 ? taps.bicubic (valueAt) : taps.smooth (valueAt)) + 0.5f;
        (channel == 0 ? result.a : channel == 1 ? result.r : channel == 2 ? result.g : result.b) = SxPixel::clampToByte (v);
    }

    return result;
}

void SxImageRgbaBytes::copyRect (const SxImageRgbaBytes& source, const SxRect& sourceRect,
                                 float destX, float destY) noexcept
{
    if (isNull() || source.isNull())
        return;

    sximage::CopyBlock block;

    if (! block.clip (truncToInt (sourceRect.left), truncToInt (sourceRect.top), truncToInt (sourceRect.right),
                      truncToInt (sourceRect.bottom), truncToInt (destX), truncToInt (destY),
                      source.width, source.height, width, height))
        return;

    const size_t rowBytes = (size_t) block.width * sizeof (SxPixel);

    // Copying within one image downwards must start from the bottom row; memmove covers
    // the overlap inside a row.
    const bool bottomUp = &source == this && block.destY > block.sourceY;

    for (int i = 0; i < block.height; ++i)
    {
        const int y = bottomUp ? block.height - 1 - i : i;
        std::memmove (getLinePointer (block.destY + y) + block.destX,
                      source.getLinePointer (block.sourceY + y) + block.sourceX, rowBytes);
    }
}

void SxImageRgbaBytes::copyResampled (const SxImageRgbaBytes& source, const SxRect& sourceRect,
                                      const SxRect& destRect, int type)
{
    if (isNull() || source.isNull())
        return;

    if (sameExtent (sourceRect, destRect))
    {
        copyRect (source, sourceRect, destRect.left, destRect.top);
        return;
    }

    if (type == 4)
        type = destRect.right - destRect.left > sourceRect.right - sourceRect.left ? 1 : 3;

    if (type == 2 || type == 5)
        type = 1;

    if (type != 0 && type != 1 && type != 3)
        return;

    const auto area = destinationArea (destRect, width, height);
    const int sourceCountX = truncToInt (sourceRect.right - sourceRect.left + 1.0f);
    const int sourceCountY = truncToInt (sourceRect.bottom - sourceRect.top + 1.0f);
    const int destCountX = truncToInt (destRect.right - destRect.left + 1.0f);
    const int destCountY = truncToInt (destRect.bottom - destRect.top + 1.0f);

    // A destination less than one pixel across has no scale.
    if (area.isEmpty() || destCountX <= 0 || destCountY <= 0)
        return;

    // Resampling an image into itself reads from a copy of the original.
    std::unique_ptr<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes* src = &source;

    if (&source == this)
    {
        copy.reset (new SxImageRgbaBytes (source, RawCopy()));

        if (copy->isNull())
            return;

        src = copy.get();
    }

    const float scaleX = (float) sourceCountX / (float) destCountX;
    const float scaleY = (float) sourceCountY / (float) destCountY;
    const auto columns = positionsOf (area.x0, area.x1, [&] (int x) { return ((float) x - destRect.left) * scaleX + sourceRect.left; });
    const auto rows = positionsOf (area.y0, area.y1, [&] (int y) { return ((float) y - destRect.top) * scaleY + sourceRect.top; });
    const int columnCount = area.x1 - area.x0 + 1;
    const int sw = src->width, sh = src->height;

    // Each destination row is computed from the source alone, so bands of rows on several
    // threads give the same bytes as one pass.
    // A shrinking box filter reads many source pixels for each one it writes.
    const int64_t workPerRow = type == 3 ? std::max<int64_t> (columnCount, (int64_t) sourceCountX * (int64_t) std::ceil (scaleY))
                                         : (int64_t) columnCount;
    const auto forEachDestinationBand = [&] (auto&& fn)
    {
        runInRowBands (area.y1 - area.y0 + 1, workPerRow, [&] (int b0, int b1) { fn (area.y0 + b0, area.y0 + b1); });
    };

    if (type == 0)
    {
        std::vector<int> sourceColumns ((size_t) columnCount);

        for (int i = 0; i < columnCount; ++i)
        {
            const int c = truncToInt (columns[(size_t) i]);
            sourceColumns[(size_t) i] = (c >= 0 && c < sw) ? c : -1;
        }

        forEachDestinationBand ([&] (int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                auto* out = getLinePointer (y) + area.x0;
                const int row = truncToInt (rows[(size_t) (y - area.y0)]);

                if (row < 0 || row >= sh)
                {
                    std::memset (out, 0, (size_t) columnCount * sizeof (SxPixel));
                    continue;
                }

                const auto* in = src->getLinePointer (row);

                for (int i = 0; i < columnCount; ++i)
                    out[i] = sourceColumns[(size_t) i] >= 0 ? in[sourceColumns[(size_t) i]] : SxPixel::fromWord (0);
            }
        });
    }
    else if (type == 1)
    {
        // The same arithmetic as getSample type 1, with the taps worked out once per column.
        std::vector<LinearTap> taps ((size_t) columnCount);

        for (int i = 0; i < columnCount; ++i)
            taps[(size_t) i] = linearTap (columns[(size_t) i], sw);

        forEachDestinationBand ([&] (int y0, int y1)
        {
            BilinearRows<SxPixel> bilinear (*src, taps);

            for (int y = y0; y < y1; ++y)
                bilinear.rowInto (getLinePointer (y) + area.x0, linearTap (rows[(size_t) (y - area.y0)], sh));
        });
    }
    else
    {
        std::vector<BoxWindow> windows ((size_t) columnCount);

        for (int i = 0; i < columnCount; ++i)
            windows[(size_t) i] = boxWindow (columns[(size_t) i], columns[(size_t) i + 1], sw);

       #if defined (__SSE2__)
        // Separable sums: per destination row, each source column's pixels in the row window
        // are added once, then each box adds up its columns. Integer sums do not depend on
        // the order, so this gives boxAverage's result; boxes too big for 32-bit sums go there.
        int firstColumn = sw, endColumn = 0;

        for (auto& w : windows)
            if (w.inside0 < w.inside1)
            {
                firstColumn = std::min (firstColumn, w.inside0);
                endColumn = std::max (endColumn, w.inside1);
            }

        // Four 32-bit channel sums per source column.
        const size_t sumColumns = (size_t) std::max (0, endColumn - firstColumn);
        const __m128i zero = _mm_setzero_si128();

        const auto addTo = [] (__m128i* sum, __m128i lanes) noexcept
        {
            _mm_storeu_si128 (sum, _mm_add_epi32 (_mm_loadu_si128 (sum), lanes));
        };

        forEachDestinationBand ([&] (int bandStart, int bandEnd)
        {
            std::vector<int32_t> columnSumStore (sumColumns * 4);
            auto* columnSums = reinterpret_cast<__m128i*> (columnSumStore.data());   // unaligned access only

            for (int y = bandStart; y < bandEnd; ++y)
            {
                auto* out = getLinePointer (y) + area.x0;
                const auto rw = boxWindow (rows[(size_t) (y - area.y0)], rows[(size_t) (y - area.y0 + 1)], sh);
                std::fill (columnSumStore.begin(), columnSumStore.end(), 0);

                for (int row = rw.inside0; row < rw.inside1; ++row)
                {
                    const auto* in = src->getLinePointer (row) + firstColumn;
                    size_t c = 0;

                    for (; c + 4 <= sumColumns; c += 4)
                    {
                        const __m128i four = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + c));
                        const __m128i low = _mm_unpacklo_epi8 (four, zero), high = _mm_unpackhi_epi8 (four, zero);
                        addTo (columnSums + c,     _mm_unpacklo_epi16 (low, zero));
                        addTo (columnSums + c + 1, _mm_unpackhi_epi16 (low, zero));
                        addTo (columnSums + c + 2, _mm_unpacklo_epi16 (high, zero));
                        addTo (columnSums + c + 3, _mm_unpackhi_epi16 (high, zero));
                    }

                    for (; c < sumColumns; ++c)
                    {
                        const __m128i v = _mm_cvtsi32_si128 ((int) in[c].toWord());
                        addTo (columnSums + c, _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (v, zero), zero));
                    }
                }

                const int64_t rowsInside = std::max (0, rw.inside1 - rw.inside0);

                for (int i = 0; i < columnCount; ++i)
                {
                    const auto& cw = windows[(size_t) i];
                    const int64_t count = rw.count * cw.count;
                    const int64_t inside = rowsInside * std::max (0, cw.inside1 - cw.inside0);

                    if (count <= 0)
                    {
                        out[i] = SxPixel::fromWord (0);
                        continue;
                    }

                    if (inside > (int64_t) (0x7fffffff / 255))
                    {
                        out[i] = boxAverage (*src, rw, cw);
                        continue;
                    }

                    __m128i sums = zero;

                    for (int c = cw.inside0; c < cw.inside1; ++c)
                        sums = _mm_add_epi32 (sums, _mm_loadu_si128 (columnSums + (c - firstColumn)));

                    const __m128 v = _mm_mul_ps (_mm_cvtepi32_ps (sums), _mm_set1_ps (1.0f / (float) count));
                    out[i] = floatsToPixel (_mm_min_ps (v, _mm_set1_ps (255.0f)));
                }
            }
        });
       #else
        forEachDestinationBand ([&] (int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                auto* out = getLinePointer (y) + area.x0;
                const auto rw = boxWindow (rows[(size_t) (y - area.y0)], rows[(size_t) (y - area.y0 + 1)], sh);

                for (int i = 0; i < columnCount; ++i)
                    out[i] = boxAverage (*src, rw, windows[(size_t) i]);
            }
        });
       #endif
    }
}

bool SxImageRgbaBytes::resize (int newWidth, int newHeight, int type)
{
    if (! sxIsValidImageSize (newWidth, newHeight))
        return false;

    SxImageRgbaBytes fresh (newWidth, newHeight);

    if (fresh.isNull())
        return false;

    if (type == 4)
        type = newWidth < width ? 3 : 1;

    if (type != 50)
        fresh.copyResampled (*this, { 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) },
                             { 0.0f, 0.0f, (float) (newWidth - 1), (float) (newHeight - 1) }, type);

    adoptPixels (*this, fresh);
    return true;
}

bool SxImageRgbaBytes::resizeToFill (const SxRect& target, int type)
{
    const SxRect whole { 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) };
    SxRect cover = whole;
    cover.fitAround (target);

    const int newWidth = truncToInt (target.right - target.left + 1.0f);
    const int newHeight = truncToInt (target.bottom - target.top + 1.0f);

    if (! sxIsValidImageSize (newWidth, newHeight))
        return false;

    SxImageRgbaBytes fresh (newWidth, newHeight);

    if (fresh.isNull())
        return false;

    fresh.copyResampled (*this, whole, cover, type);
    adoptPixels (*this, fresh);
    return true;
}

bool SxImageRgbaBytes::resizeToFit (const SxRect& bounds)
{
    SxRect rect { 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) };
    shrinkRectToBounds (rect, bounds);

    const int fittedWidth = truncToInt (rect.right - rect.left + 1.0f);
    const int fittedHeight = truncToInt (rect.bottom - rect.top + 1.0f);

    if (fittedWidth <= width && fittedHeight <= height)
        return resize (fittedWidth, fittedHeight, 4);

    return resize (width, height, 4);
}

bool SxImageRgbaBytes::resizeToRectSize (const SxRect& bounds)
{
    SxRect rect { 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) };
    rect.fitInside (bounds);

    int spanX = truncToInt (rect.right - rect.left);
    int spanY = truncToInt (rect.bottom - rect.top);

    if (spanX > width - 1 || spanY > height - 1)
    {
        spanX = width - 1;
        spanY = height - 1;
    }

    return resize (spanX + 1, spanY + 1, 4);
}

void SxImageRgbaBytes::fillWithTiledScaled (const SxImageRgbaBytes& source, float scale) noexcept
{
    if (isNull() || source.isNull() || ! (scale > 0.0f))
        return;

    // Tiling an image with itself reads from a copy of the original.
    std::unique_ptr<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes* src = &source;

    if (&source == this)
    {
        copy.reset (new (std::nothrow) SxImageRgbaBytes (source, RawCopy()));

        if (copy == nullptr || copy->isNull())
            return;

        src = copy.get();
    }

    for (int y = 0; y < height; ++y)
    {
        auto* out = getLinePointer (y);
        const float sy = std::fmod ((float) y / scale, (float) src->height);

        for (int x = 0; x < width; ++x)
            out[x] = src->getSample (std::fmod ((float) x / scale, (float) src->width), sy, 1);
    }
}

//==============================================================================
uint8_t SxImageAlphaByte::getSample (float x, float y, int type) const noexcept
{
    if (isNull())
        return 0;

    // The positions are kept inside the image: inside it this changes nothing, outside it
    // the fixed-point weights would extrapolate or read past the rows.
    x = clampPosition (x, width);
    y = clampPosition (y, height);

    if (type == 0 || type == 3)
        return data[(size_t) cellOf (y, height) * (size_t) width + (size_t) cellOf (x, width)];

    if (type == 1)
    {
        const auto tx = linearTap (x, width);
        const auto ty = linearTap (y, height);
        const int fx = (int) (tx.t * 256.0f), fy = (int) (ty.t * 256.0f);
        const auto* row0 = getLinePointer (ty.i0);
        const auto* row1 = getLinePointer (ty.i1);
        const int top = ((int) row0[tx.i0] * (256 - fx) + (int) row0[tx.i1] * fx + 127) >> 8;
        const int bottom = ((int) row1[tx.i0] * (256 - fx) + (int) row1[tx.i1] * fx + 127) >> 8;
        return (uint8_t) ((top * (256 - fy) + bottom * fy + 127) >> 8);
    }

    const FourByFour taps (x, y, width, height);
    return SxPixel::clampToByte (taps.bicubic ([this] (int cx, int cy) { return data[(size_t) cy * (size_t) width + (size_t) cx]; }) + 0.5f);
}

void SxImageAlphaByte::copyResampled (const SxImageAlphaByte& source, SxRect& sourceRect, SxRect& destRect, int type)
{
    truncateInPlace (sourceRect);
    truncateInPlace (destRect);

    if (&source == this)
    {
        const SxImageAlphaByte copy (source);
        resampleSingleChannel (*this, AlphaSource { copy }, sourceRect, destRect, type);
        return;
    }

    resampleSingleChannel (*this, AlphaSource { source }, sourceRect, destRect, type);
}

void SxImageAlphaByte::copyResampled (const SxImageAlphaByte& source, const SxRect& sourceRect,
                                      const SxRect& destRect, int type)
{
    SxRect s = sourceRect, d = destRect;
    copyResampled (source, s, d, type);
}

// The channel resamplers take the rectangles as given: unlike copyResampled they do not
// truncate them, so fractional edges shift the span mapping.
void SxImageAlphaByte::copyAlphaFromRgba (const SxImageRgbaBytes& source, const SxRect& sourceRect,
                                          const SxRect& destRect, int type)
{
    resampleSingleChannel (*this, ColourSource<false> { source }, sourceRect, destRect, type);
}

void SxImageAlphaByte::copyGreyFromRgba (const SxImageRgbaBytes& source, const SxRect& sourceRect,
                                         const SxRect& destRect, int type)
{
    resampleSingleChannel (*this, ColourSource<true> { source }, sourceRect, destRect, type);
}

void SxImageAlphaByte::copyRect (const SxImageAlphaByte& source, SxRect& sourceRect, int destX, int destY) noexcept
{
    truncateInPlace (sourceRect);

    if (isNull() || source.isNull())
        return;

    sximage::CopyBlock block;

    if (! block.clip (truncToInt (sourceRect.left), truncToInt (sourceRect.top), truncToInt (sourceRect.right),
                      truncToInt (sourceRect.bottom), destX, destY, source.width, source.height, width, height))
        return;

    const bool bottomUp = &source == this && block.destY > block.sourceY;

    for (int i = 0; i < block.height; ++i)
    {
        const int y = bottomUp ? block.height - 1 - i : i;
        std::memmove (getLinePointer (block.destY + y) + block.destX,
                      source.getLinePointer (block.sourceY + y) + block.sourceX, (size_t) block.width);
    }
}

void SxImageAlphaByte::copyRect (const SxImageAlphaByte& source, const SxRect& sourceRect, int destX, int destY) noexcept
{
    SxRect s = sourceRect;
    copyRect (source, s, destX, destY);
}

bool SxImageAlphaByte::resize (int newWidth, int newHeight, int type)
{
    if (! sxIsValidImageSize (newWidth, newHeight))
        return false;

    SxImageAlphaByte fresh (newWidth, newHeight);

    if (fresh.isNull())
        return false;

    // Deliberately the reverse of the colour resize: growing takes the box.
    if (type == 4 && newWidth != width)
        type = newWidth > width ? 3 : 1;

    if (type != 50)
        fresh.copyResampled (*this, SxRect { 0.0f, 0.0f, (float) width, (float) height },
                             SxRect { 0.0f, 0.0f, (float) newWidth, (float) newHeight }, type);

    std::swap (data, fresh.data);
    std::swap (width, fresh.width);
    std::swap (height, fresh.height);
    return true;
}
