#pragma once

#include "SxImage.h"

#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

#include "core/util/SxProcessor.h"

/**
    Row loops of the per-pixel operations the renders spend their time in, four pixels
    at a time where the processor allows. Each gives exactly the bytes of the SxPixel
    operation it is named after, applied pixel by pixel: the same integer and
    single-precision steps in the same order, only several pixels side by side.
*/
namespace sxrows
{
   #if defined (__SSE2__)
    /** clampToByte of each lane: below 0 (or not a number) 0, from 255 on 255, else truncated. */
    inline __m128i clampToBytes (__m128 v) noexcept
    {
        // maxps gives its second operand when the first is not a number.
        const __m128 limited = _mm_min_ps (_mm_max_ps (v, _mm_setzero_ps()), _mm_set1_ps (255.0f));
        return _mm_cvttps_epi32 (limited);
    }

    /** The alpha bytes of four pixels as floats. */
    inline __m128 alphaOf (__m128i pixels) noexcept
    {
        return _mm_cvtepi32_ps (_mm_and_si128 (pixels, _mm_set1_epi32 (0xff)));
    }

    /** The four pixels with their alpha bytes replaced by the low bytes of the lanes. */
    inline __m128i withAlpha (__m128i pixels, __m128i alpha) noexcept
    {
        return _mm_or_si128 (_mm_andnot_si128 (_mm_set1_epi32 (0xff), pixels), alpha);
    }

    inline __m128i load4 (const SxPixel* p) noexcept            { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
    inline void store4 (SxPixel* p, __m128i v) noexcept         { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }
   #endif

   #if defined (SX_RUNTIME_AVX2)
    /** Channels of lerpTowardsInto's loop, sixteen-bit halves widened: the same float steps. */
    __attribute__ ((target ("avx2"))) inline __m256i lerpChannelsAvx2 (__m256i d32, __m256i o32, __m256 tv, __m256 uv) noexcept
    {
        const __m256 v = _mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (o32), tv), _mm256_mul_ps (_mm256_cvtepi32_ps (d32), uv));
        return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f)));
    }

    /** lerpTowardsInto eight pixels at a time (every unpack and pack works within each
        128-bit half, so each half is the four-pixel loop). Returns the first pixel left. */
    __attribute__ ((target ("avx2"))) inline int lerpTowardsIntoAvx2 (SxPixel* out, const SxPixel* d, const SxPixel* o, int n, float t) noexcept
    {
        const __m256 tv = _mm256_set1_ps (t), uv = _mm256_set1_ps (1.0f - t);
        const __m256i zero = _mm256_setzero_si256();
        int x = 0;

        for (; x + 8 <= n; x += 8)
        {
            const __m256i dv = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (d + x));
            const __m256i ov = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (o + x));
            const __m256i dl = _mm256_unpacklo_epi8 (dv, zero), dh = _mm256_unpackhi_epi8 (dv, zero);
            const __m256i ol = _mm256_unpacklo_epi8 (ov, zero), oh = _mm256_unpackhi_epi8 (ov, zero);
            const __m256i low = _mm256_packs_epi32 (lerpChannelsAvx2 (_mm256_unpacklo_epi16 (dl, zero), _mm256_unpacklo_epi16 (ol, zero), tv, uv),
                                                    lerpChannelsAvx2 (_mm256_unpackhi_epi16 (dl, zero), _mm256_unpackhi_epi16 (ol, zero), tv, uv));
            const __m256i high = _mm256_packs_epi32 (lerpChannelsAvx2 (_mm256_unpacklo_epi16 (dh, zero), _mm256_unpacklo_epi16 (oh, zero), tv, uv),
                                                     lerpChannelsAvx2 (_mm256_unpackhi_epi16 (dh, zero), _mm256_unpackhi_epi16 (oh, zero), tv, uv));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + x), _mm256_packus_epi16 (low, high));
        }

        return x;
    }
   #endif

    //==============================================================================
    /** out[x] = d[x] after d[x].lerpTowards (o[x], t): every byte trunc (o x t + d x (1 - t))
        in float, limited to 0..255. out may be d or o. */
    inline void lerpTowardsInto (SxPixel* out, const SxPixel* d, const SxPixel* o, int n, float t) noexcept
    {
        int x = 0;

       #if defined (SX_RUNTIME_AVX2)
        if (sxProcessorHasAvx2())
            x = lerpTowardsIntoAvx2 (out, d, o, n, t);
       #endif

       #if defined (__SSE2__)
        const __m128 tv = _mm_set1_ps (t), uv = _mm_set1_ps (1.0f - t);
        const __m128i zero = _mm_setzero_si128();

        auto mix = [&] (__m128i d16, __m128i o16, bool high)
        {
            const __m128i d32 = high ? _mm_unpackhi_epi16 (d16, zero) : _mm_unpacklo_epi16 (d16, zero);
            const __m128i o32 = high ? _mm_unpackhi_epi16 (o16, zero) : _mm_unpacklo_epi16 (o16, zero);
            return clampToBytes (_mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (o32), tv),
                                             _mm_mul_ps (_mm_cvtepi32_ps (d32), uv)));
        };

        for (; x + 4 <= n; x += 4)
        {
            const __m128i dv = load4 (d + x), ov = load4 (o + x);
            const __m128i dl = _mm_unpacklo_epi8 (dv, zero), dh = _mm_unpackhi_epi8 (dv, zero);
            const __m128i ol = _mm_unpacklo_epi8 (ov, zero), oh = _mm_unpackhi_epi8 (ov, zero);
            const __m128i low = _mm_packs_epi32 (mix (dl, ol, false), mix (dl, ol, true));
            const __m128i high = _mm_packs_epi32 (mix (dh, oh, false), mix (dh, oh, true));
            store4 (out + x, _mm_packus_epi16 (low, high));
        }
       #endif

        for (; x < n; ++x)
        {
            auto p = d[x];
            p.lerpTowards (o[x].toWord(), t);
            out[x] = p;
        }
    }

    /** d[x].lerpTowards (o[x], t) over a row. */
    inline void lerpTowards (SxPixel* d, const SxPixel* o, int n, float t) noexcept
    {
        lerpTowardsInto (d, d, o, n, t);
    }

    /** d[x].lerpTowards (colour, t) over a row. */
    inline void lerpTowardsColour (SxPixel* d, int n, uint32_t colour, float t) noexcept
    {
        int x = 0;

       #if defined (__SSE2__)
        // The colour's share c x t is the same for every pixel: formed once per channel.
        const auto c = SxPixel::fromWord (colour);
        const __m128 share = _mm_mul_ps (_mm_setr_ps ((float) c.a, (float) c.r, (float) c.g, (float) c.b), _mm_set1_ps (t));
        const __m128 uv = _mm_set1_ps (1.0f - t);
        const __m128i zero = _mm_setzero_si128();

        auto mix = [&] (__m128i d16, bool high)
        {
            const __m128i d32 = high ? _mm_unpackhi_epi16 (d16, zero) : _mm_unpacklo_epi16 (d16, zero);
            return clampToBytes (_mm_add_ps (share, _mm_mul_ps (_mm_cvtepi32_ps (d32), uv)));
        };

        for (; x + 4 <= n; x += 4)
        {
            const __m128i dv = load4 (d + x);
            const __m128i dl = _mm_unpacklo_epi8 (dv, zero), dh = _mm_unpackhi_epi8 (dv, zero);
            const __m128i low = _mm_packs_epi32 (mix (dl, false), mix (dl, true));
            const __m128i high = _mm_packs_epi32 (mix (dh, false), mix (dh, true));
            store4 (d + x, _mm_packus_epi16 (low, high));
        }
       #endif

        for (; x < n; ++x)
            d[x].lerpTowards (colour, t);
    }

    //==============================================================================
    /** The reciprocals SxPixel::blendOver forms, (float) (1 / total) in double, for every
        total 1..255 (0 is never used). */
    struct BlendReciprocals
    {
        BlendReciprocals() noexcept
        {
            values[0] = 0.0f;

            for (int i = 1; i < 256; ++i)
                values[i] = (float) (1.0 / (double) i);
        }

        float values[256];
    };

    inline const BlendReciprocals& blendReciprocals() noexcept
    {
        static const BlendReciprocals table;
        return table;
    }

    /** out[x] = d[x] after d[x].blendOver (s[x]), over a row; out may be d or s. */
    inline void blendOverInto (SxPixel* out, const SxPixel* d, const SxPixel* s, int n) noexcept
    {
        int x = 0;

       #if defined (__SSE2__)
        const float* reciprocals = blendReciprocals().values;
        const __m128i zero = _mm_setzero_si128();
        const __m128i lowByte = _mm_set1_epi32 (0xff);

        // One pixel's four channel sums c x alpha + C x D (exact in float), times its
        // reciprocal, truncated.
        auto channels = [&] (__m128i pairs, __m128i weights, float reciprocal)
        {
            const __m128i sums = _mm_madd_epi16 (pairs, weights);
            return _mm_cvttps_epi32 (_mm_mul_ps (_mm_cvtepi32_ps (sums), _mm_set1_ps (reciprocal)));
        };

        for (; x + 4 <= n; x += 4)
        {
            const __m128i sv = load4 (s + x), dv = load4 (d + x);
            const __m128i alpha = _mm_and_si128 (sv, lowByte);
            const __m128i under = _mm_and_si128 (dv, lowByte);

            // D = div255 ((255 - alpha) x A): the product stays below 2^16, so 16-bit
            // lanes hold every step with the upper halves of the 32-bit lanes zero.
            const __m128i v = _mm_add_epi16 (_mm_mullo_epi16 (_mm_sub_epi16 (lowByte, alpha), under), _mm_set1_epi32 (128));
            const __m128i dd = _mm_srli_epi16 (_mm_add_epi16 (v, _mm_srli_epi16 (v, 8)), 8);
            const __m128i total = _mm_add_epi32 (alpha, dd);

            alignas (16) int totals[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (totals), total);

            // (alpha, D) in each 32-bit lane, as the weights of (c, C) pairs.
            const __m128i weights = _mm_or_si128 (alpha, _mm_slli_epi32 (dd, 16));

            // Source and destination bytes interleaved per channel, widened to 16 bits.
            const __m128i lo = _mm_unpacklo_epi8 (sv, dv), hi = _mm_unpackhi_epi8 (sv, dv);
            const __m128i p0 = _mm_unpacklo_epi8 (lo, zero), p1 = _mm_unpackhi_epi8 (lo, zero);
            const __m128i p2 = _mm_unpacklo_epi8 (hi, zero), p3 = _mm_unpackhi_epi8 (hi, zero);

            const __m128i c0 = channels (p0, _mm_shuffle_epi32 (weights, 0x00), reciprocals[totals[0]]);
            const __m128i c1 = channels (p1, _mm_shuffle_epi32 (weights, 0x55), reciprocals[totals[1]]);
            const __m128i c2 = channels (p2, _mm_shuffle_epi32 (weights, 0xaa), reciprocals[totals[2]]);
            const __m128i c3 = channels (p3, _mm_shuffle_epi32 (weights, 0xff), reciprocals[totals[3]]);

            const __m128i mixed = withAlpha (_mm_packus_epi16 (_mm_packs_epi32 (c0, c1), _mm_packs_epi32 (c2, c3)), total);

            // Alpha 0 keeps the pixel, 255 takes the source as it is.
            const __m128i transparent = _mm_cmpeq_epi32 (alpha, zero);
            const __m128i opaque = _mm_cmpeq_epi32 (alpha, lowByte);
            const __m128i blended = _mm_or_si128 (_mm_and_si128 (opaque, sv), _mm_andnot_si128 (opaque, mixed));
            store4 (out + x, _mm_or_si128 (_mm_and_si128 (transparent, dv), _mm_andnot_si128 (transparent, blended)));
        }
       #endif

        for (; x < n; ++x)
        {
            auto p = d[x];
            p.blendOver (s[x].toWord());
            out[x] = p;
        }
    }

    /** d[x].blendOver (s[x]) over a row. */
    inline void blendOver (SxPixel* d, const SxPixel* s, int n) noexcept
    {
        blendOverInto (d, d, s, n);
    }

    //==============================================================================
    /** p[x].a = clampToByte (p[x].a x keep), the fade of SxImageRgbaBytes::fadeAlpha. */
    inline void scaleAlpha (SxPixel* p, int n, float keep) noexcept
    {
        int x = 0;

       #if defined (__SSE2__)
        const __m128 k = _mm_set1_ps (keep);

        for (; x + 4 <= n; x += 4)
        {
            const __m128i v = load4 (p + x);
            store4 (p + x, withAlpha (v, clampToBytes (_mm_mul_ps (alphaOf (v), k))));
        }
       #endif

        for (; x < n; ++x)
            p[x].a = SxPixel::clampToByte ((float) p[x].a * keep);
    }

    /** p[x].a = trunc (m / 255 x p[x].a) in float, m the other pixel's alpha. */
    inline void multiplyAlphaByAlpha (SxPixel* p, const SxPixel* o, int n) noexcept
    {
        int x = 0;

       #if defined (__SSE2__)
        const __m128 full = _mm_set1_ps (255.0f);

        for (; x + 4 <= n; x += 4)
        {
            const __m128i v = load4 (p + x);
            const __m128 m = _mm_div_ps (alphaOf (load4 (o + x)), full);
            store4 (p + x, withAlpha (v, _mm_cvttps_epi32 (_mm_mul_ps (m, alphaOf (v)))));
        }
       #endif

        for (; x < n; ++x)
            p[x].a = (uint8_t) ((float) o[x].a / 255.0f * (float) p[x].a);
    }

    /** p[x].a = trunc (m[x] / 255 x a) in float, m a mask row, with a the alpha itself or
        (faded) clampToByte (alpha x keep). */
    template <bool faded>
    inline void alphaThroughMask (SxPixel* p, const uint8_t* m, int n, float keep) noexcept
    {
        int x = 0;

       #if defined (__SSE2__)
        const __m128 k = _mm_set1_ps (keep);
        const __m128 full = _mm_set1_ps (255.0f);
        const __m128i zero = _mm_setzero_si128();

        for (; x + 4 <= n; x += 4)
        {
            int four;
            std::memcpy (&four, m + x, 4);
            const __m128i mask = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (four), zero), zero);
            const __m128i v = load4 (p + x);
            const __m128 a = faded ? _mm_cvtepi32_ps (clampToBytes (_mm_mul_ps (alphaOf (v), k))) : alphaOf (v);
            const __m128 scale = _mm_div_ps (_mm_cvtepi32_ps (mask), full);
            store4 (p + x, withAlpha (v, _mm_cvttps_epi32 (_mm_mul_ps (scale, a))));
        }
       #endif

        for (; x < n; ++x)
        {
            const uint8_t a = faded ? SxPixel::clampToByte ((float) p[x].a * keep) : p[x].a;
            p[x].a = (uint8_t) ((float) m[x] / 255.0f * (float) a);
        }
    }

    /** p[x].a = trunc (m[x] / 255 x p[x].a) in float, m a mask row. */
    inline void multiplyAlphaByMask (SxPixel* p, const uint8_t* m, int n) noexcept
    {
        alphaThroughMask<false> (p, m, n, 1.0f);
    }

    /** scaleAlpha (p, n, keep) then multiplyAlphaByMask (p, m, n), in one pass. */
    inline void scaleAlphaThenMask (SxPixel* p, const uint8_t* m, int n, float keep) noexcept
    {
        alphaThroughMask<true> (p, m, n, keep);
    }
}
