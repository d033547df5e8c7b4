/*
 * Blend modes for RGBA byte images and single-byte alpha images. Most image-level functions first
 * shrink their pixel span with commonSpan so it fits every image passed in. They then run a
 * per-pixel formula through walkColour, walkMasked or walkAlpha. A result pixel is usually built
 * with perChannel and one of the channel formulas, then either mixed into the destination with
 * moveTowards by a fraction of the layer alpha, or composited with blendOver. Soft light and
 * multiply also have SSE2 and run-time AVX2 kernels: whole blocks of eight, then four, are done
 * first and a scalar loop finishes the row, each path giving the same bytes. Their lookup tables
 * are built on first use.
 */
#include "SxBlendModes.h"
#include "core/util/SxProcessor.h"
#include "SxBlendSupport.h"
#include "SxToneCurves.h"
#include "SxBlur.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#if defined (__SSE2__)
 #include <immintrin.h>
#endif

using namespace sxblend;

namespace
{
    //==============================================================================
    // Walking helpers. Each loop reads the base and layer pixels by value before it
    // writes the destination, so any of the images may be the same one.

    template <typename... Images>
    Span commonSpan (const SxRect* area, int width, int height, const Images&... images) noexcept
    {
        // The fold expression calls limitTo once per extra image, so the span never reaches past
        // the smallest image given and the walkers below can index every image by the same
        // coordinates without bounds checks.
        auto s = intersectArea (area, width, height);
        (s.limitTo (images.width, images.height), ...);
        return s;
    }

    // Visits every pixel of the span row by row, columns x0 to x1 - 1. fn gets the destination
    // pixel to update and the base and layer pixels at the same coordinates, so the images must
    // share one coordinate grid over the span.
    template <typename Fn>
    void walkColour (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer, const Span& s, Fn&& fn) noexcept
    {
        for (int y = s.y0; y < s.y1; ++y)
        {
            auto* d = destination.getLinePointer (y);
            const auto* b = base.getLinePointer (y);
            const auto* l = layer.getLinePointer (y);

            for (int x = s.x0; x < s.x1; ++x)
                fn (d[x], b[x], l[x]);
        }
    }

    // Like walkColour, but the second source is a one-byte mask whose value is widened to int
    // before it reaches fn.
    template <typename Fn>
    void walkMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageAlphaByte& mask, const Span& s, Fn&& fn) noexcept
    {
        for (int y = s.y0; y < s.y1; ++y)
        {
            auto* d = destination.getLinePointer (y);
            const auto* b = base.getLinePointer (y);
            const auto* m = mask.getLinePointer (y);

            for (int x = s.x0; x < s.x1; ++x)
                fn (d[x], b[x], (int) m[x]);
        }
    }

    // fn returns the new byte and also receives the current destination byte as its third
    // argument, which lightenScaledAlpha mixes with; the other alpha modes ignore it.
    template <typename Fn>
    void walkAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                    const Span& s, Fn&& fn) noexcept
    {
        for (int y = s.y0; y < s.y1; ++y)
        {
            auto* d = destination.getLinePointer (y);
            const auto* pa = a.getLinePointer (y);
            const auto* pb = b.getLinePointer (y);

            for (int x = s.x0; x < s.x1; ++x)
                d[x] = fn ((int) pa[x], (int) pb[x], (int) d[x]);
        }
    }

    /** Applies fn to red, green and blue of b and l, giving a pixel with the given alpha. */
    template <typename Fn>
    SxPixel perChannel (const SxPixel& b, const SxPixel& l, uint8_t alpha, Fn&& fn) noexcept
    {
        // The braces fill SxPixel in the order alpha, red, green, blue. Each fn result is cast
        // straight to uint8_t, so a formula must already keep its result in 0..255.
        return { alpha, (uint8_t) fn ((int) b.r, (int) l.r), (uint8_t) fn ((int) b.g, (int) l.g),
                 (uint8_t) fn ((int) b.b, (int) l.b) };
    }

    inline void moveTowards (SxPixel& p, const SxPixel& q, float f) noexcept
    {
        // A mix lies between its ends, but the float sum can land a hair below the lower
        // one (255 and 255 giving 254.99998): the alpha is kept from dropping under it,
        // so an opaque pixel stays opaque.
        const auto lowest = std::min (p.a, q.a);
        // The lower alpha is taken before the call because lerpTowards changes p in place.
        p.lerpTowards (q.toWord(), f);
        p.a = std::max (p.a, lowest);
    }

    // Maps 0 to 0.0 and 255 to 1.0, the mix factor moveTowards expects for a layer alpha.
    inline float alphaFraction (int a) noexcept        { return (float) a / 255.0f; }

    //==============================================================================
    // Channel formulas.

    /** Overlay of o decided by d. */
    inline int overlayBy (int d, int o) noexcept
    {
        // Below 128 this is a doubled multiply, otherwise a doubled screen; d = 64, o = 200 gives
        // 2 * 64 * 200 / 255 = 100, and d = 200, o = 100 gives 255 - 2 * 55 * 155 / 255 = 255 - 66
        // = 189.
        return d < 128 ? std::min (255, 2 * d * o / 255)
                       : std::max (0, 255 - 2 * (255 - d) * (255 - o) / 255);
    }

    /** The /128 form of o decided by d. */
    inline int overlay128 (int d, int o) noexcept
    {
        // Same split with 128 as the divisor, so results run a little stronger; d = 64, o = 200
        // gives 64 * 200 / 128 = 100, and d = 128, o = 0 gives 255 - 127 * 255 / 128 = 2.
        return d < 128 ? std::min (255, d * o / 128)
                       : std::max (0, 255 - (255 - d) * (255 - o) / 128);
    }

    inline int screenOf (int a, int b) noexcept
    {
        // The product of the two inverses is divided in float and only then handed to toByte; a =
        // b = 128 gives 255 - 16129 / 255 = 191.75 before conversion.
        return toByte (255.0f - (float) ((255 - a) * (255 - b)) / 255.0f);
    }

    // l never exceeds 255, so the divisor is at least 1; b = 100, l = 128 gives 25600 / 128 = 200,
    // and l = 255 sends every nonzero b to the 255 cap.
    inline int dodgeOf (int b, int l) noexcept         { return std::min (255, b * 256 / (256 - l)); }

    inline int burnOf (int b, int l) noexcept
    {
        // A zero layer would divide by zero below, so it is answered with 0 straight away.
        if (l == 0)
            return 0;

        // In unit terms 1 - (1 - b) / l, floored at 0; b = 128, l = 128 gives 1 - 0.498 / 0.502,
        // about 0.008, or about 2 after scaling by 255.
        return toByte (std::max (0.0f, 1.0f - (1.0f - (float) b / 255.0f) / ((float) l / 255.0f)) * 255.0f);
    }

    inline int softLightOf (int b, int l) noexcept
    {
        // m is the multiply of the pair and s the screen, both through intMult; the result weighs
        // m by 255 - b and s by b, so a base of 0 gives intMult (0, l) = 0 and stays black.
        const int m = intMult (b, l);
        const int s = 255 - intMult (255 - l, 255 - b);
        return intMult (m, 255 - b) + intMult (s, b);
    }

    /** soft light for every (base, layer) byte pair, so the hot loop is three lookups. */
    const std::array<uint8_t, 65536>& softLightTable() noexcept
    {
        // The function-local static is built once, at the first call, and shared after that; entry
        // b * 256 + l holds softLightOf (b, l), 64 KiB in all.
        static const auto table = []
        {
            std::array<uint8_t, 65536> t {};

            for (int b = 0; b < 256; ++b)
                for (int l = 0; l < 256; ++l)
                    t[(size_t) (b * 256 + l)] = (uint8_t) softLightOf (b, l);

            return t;
        }();

        return table;
    }

    /** 1 - a / 255 for every alpha, in floats, as the soft-light lerp uses it. */
    const std::array<float, 256>& inverseAlphaTable() noexcept
    {
        // Entry a is the share of the base kept when a layer pixel of alpha a is mixed in; alpha
        // 255 gives 0 and alpha 0 gives 1.
        static const auto table = []
        {
            std::array<float, 256> t {};

            for (int a = 0; a < 256; ++a)
                t[(size_t) a] = 1.0f - (float) a / 255.0f;

            return t;
        }();

        return table;
    }

    // Converts a copy, so the caller's pixel stays in RGB; hueMix reads hue and saturation from
    // the converted bytes.
    SxPixel hueSaturationLightness (SxPixel p) noexcept
    {
        pixelRgbToHsl (p);
        return p;
    }
}

//==============================================================================
namespace
{
    // A fully clear layer pixel copies the base, alpha included; every other case keeps the base
    // alpha and mixes the table result back towards the base.
    inline void softLightPixel (SxPixel& d, SxPixel b, SxPixel l, const std::array<uint8_t, 65536>& table,
                                const std::array<float, 256>& towardsBase) noexcept
    {
        if (l.a == 0)
        {
            d = b;
            return;
        }

        // b.r << 8 | l.r is b.r * 256 + l.r, the index softLightTable fills, so each channel is
        // one lookup.
        SxPixel r { b.a,
                    table[(size_t) (b.r << 8 | l.r)],
                    table[(size_t) (b.g << 8 | l.g)],
                    table[(size_t) (b.b << 8 | l.b)] };

        // An opaque layer pixel moves by 0: the soft-light result stands as it is.
        if (l.a != 255)
            moveTowards (r, b, towardsBase[l.a]);

        // The result is built in r and written once, so destination may be the base or the layer
        // image.
        d = r;
    }

    /** a / 255 for every alpha, in floats, as the multiply mix uses it. */
    const std::array<float, 256>& alphaFractionTable() noexcept
    {
        // Entry a is alphaFraction (a), so the vector multiply mix reads the same floats the
        // scalar multiplyPixel computes.
        static const auto table = []
        {
            std::array<float, 256> t {};

            for (int a = 0; a < 256; ++a)
                t[(size_t) a] = alphaFraction (a);

            return t;
        }();

        return table;
    }

    // Unlike softLightPixel, a clear layer pixel leaves the destination untouched rather than
    // copying the base.
    inline void multiplyPixel (SxPixel& d, SxPixel b, SxPixel l) noexcept
    {
        if (l.a == 0)
            return;

        // The product is shifted by 8, not divided by 255, so 255 times 255 gives 65025 >> 8 =
        // 254.
        SxPixel m { b.a, (uint8_t) ((b.r * l.r) >> 8), (uint8_t) ((b.g * l.g) >> 8), (uint8_t) ((b.b * l.b) >> 8) };

        // Partial alpha moves the current destination, not the base, towards the product by l.a /
        // 255.
        if (l.a == 255)
            d = m;
        else
            moveTowards (d, m, alphaFraction (l.a));
    }

   #if defined (__SSE2__)
    //==============================================================================
    // Vector forms of the two blends the effect styles run on every render. The
    // integer formulas run exactly in 16-bit lanes (every intermediate stays below
    // 65536); the alpha mix uses the same single-precision products and sum as
    // SxPixel::lerpTowards, so every byte equals the per-pixel form. A mix by 0 or 1
    // is exact in floats, so blocks of mixed alpha need no per-pixel choice.

    /** Bit i set when pixel i's alpha is 255, or 0 (four pixels). */
    inline int opaqueMask (__m128i l) noexcept
    {
        // The 0xff mask keeps the first byte of each 32-bit pixel, which holds alpha because
        // SxPixel declares a first and x86 stores words little-endian; movemask turns the four
        // lane compares into bits 0 to 3, so 15 means all four pixels matched.
        const __m128i ones = _mm_set1_epi32 (0xff);
        return _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (l, ones), ones)));
    }

    // Bit i is set when pixel i's alpha byte is 0; 15 means the whole block of four is clear.
    inline int clearMask (__m128i l) noexcept
    {
        const __m128i ones = _mm_set1_epi32 (0xff);
        return _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (l, ones), _mm_setzero_si128())));
    }

    /** The colour bytes of c with the alpha bytes of a. */
    inline __m128i withAlphaOf (__m128i c, __m128i a) noexcept
    {
        // The 0xff mask selects each pixel's alpha byte, as in opaqueMask.
        const __m128i ones = _mm_set1_epi32 (0xff);
        return _mm_or_si128 (_mm_andnot_si128 (ones, c), _mm_and_si128 (ones, a));
    }

    /** One pixel (four 32-bit lanes) of p moved towards q by t. */
    inline __m128i lerpLanes (__m128i p, __m128i q, float t) noexcept
    {
        // Computes q * t + p * (1 - t) per lane and truncates towards zero; p = 100, q = 200, t =
        // 0.25 gives 50 + 75 = 125.
        const float u = 1.0f - t;
        return _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (q), _mm_set1_ps (t)),
                                             _mm_mul_ps (_mm_cvtepi32_ps (p), _mm_set1_ps (u))));
    }

    /** Four pixels of p moved towards q, pixel i by factor[alpha of l's pixel i]. */
    inline __m128i lerpFour (__m128i p, __m128i q, __m128i l, const float* factor) noexcept
    {
        // The bytes are widened to 16 bits here and to 32 bits below, so each of r0 to r3 holds
        // one pixel's four channels as floats can take them.
        const __m128i zero = _mm_setzero_si128();
        const __m128i plo = _mm_unpacklo_epi8 (p, zero), phi = _mm_unpackhi_epi8 (p, zero);
        const __m128i qlo = _mm_unpacklo_epi8 (q, zero), qhi = _mm_unpackhi_epi8 (q, zero);
        // Each pixel's 32-bit word is pulled out of l; masking with 0xff below keeps its alpha to
        // index the factor table.
        const auto a0 = (uint32_t) _mm_cvtsi128_si32 (l);
        const auto a1 = (uint32_t) _mm_cvtsi128_si32 (_mm_srli_si128 (l, 4));
        const auto a2 = (uint32_t) _mm_cvtsi128_si32 (_mm_srli_si128 (l, 8));
        const auto a3 = (uint32_t) _mm_cvtsi128_si32 (_mm_srli_si128 (l, 12));

        // Pixel i takes factor[alpha i], so a table of a / 255 moves p towards q by the layer
        // alpha, and a table of 1 - a / 255 moves it back towards q by what the alpha leaves.
        const __m128i r0 = lerpLanes (_mm_unpacklo_epi16 (plo, zero), _mm_unpacklo_epi16 (qlo, zero), factor[a0 & 0xffu]);
        const __m128i r1 = lerpLanes (_mm_unpackhi_epi16 (plo, zero), _mm_unpackhi_epi16 (qlo, zero), factor[a1 & 0xffu]);
        const __m128i r2 = lerpLanes (_mm_unpacklo_epi16 (phi, zero), _mm_unpacklo_epi16 (qhi, zero), factor[a2 & 0xffu]);
        const __m128i r3 = lerpLanes (_mm_unpackhi_epi16 (phi, zero), _mm_unpackhi_epi16 (qhi, zero), factor[a3 & 0xffu]);

        // The mixed values already lie in 0..255, so the saturating packs only narrow the lanes
        // back to bytes without clamping anything.
        const __m128i r = _mm_packus_epi16 (_mm_packs_epi32 (r0, r1), _mm_packs_epi32 (r2, r3));
        return withAlphaOf (r, _mm_max_epu8 (r, _mm_min_epu8 (p, q)));   // as moveTowards
    }

    /** INT_MULT per lane: with t = a x b + 128 below 65536, ((t >> 8) + t) >> 8 equals
        (t x 257) >> 16, the high half of one unsigned 16-bit product. */
    inline __m128i intMult16 (__m128i a, __m128i b) noexcept
    {
        // With a and b at most 255, a times b plus 128 is at most 65153, so it fits in the low 16
        // bits mullo keeps, and mulhi by 257 gives the top half of t times 257.
        const __m128i t = _mm_add_epi16 (_mm_mullo_epi16 (a, b), _mm_set1_epi16 (128));
        return _mm_mulhi_epu16 (t, _mm_set1_epi16 (257));
    }

    inline __m128i softLight16 (__m128i b, __m128i l) noexcept
    {
        // The lane form of softLightOf: multiply m, screen s, then m weighted by 255 - b plus s
        // weighted by b.
        const __m128i full = _mm_set1_epi16 (255);
        const __m128i invB = _mm_sub_epi16 (full, b);
        const __m128i m = intMult16 (b, l);
        const __m128i s = _mm_sub_epi16 (full, intMult16 (_mm_sub_epi16 (full, l), invB));
        return _mm_add_epi16 (intMult16 (m, invB), intMult16 (s, b));
    }

    // Soft light runs on the low and high halves of the bytes widened to 16 bits; the pack brings
    // them back to bytes and the base alpha is put back, as softLightPixel does.
    inline __m128i softLightFour (__m128i b, __m128i l) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = softLight16 (_mm_unpacklo_epi8 (b, zero), _mm_unpacklo_epi8 (l, zero));
        const __m128i hi = softLight16 (_mm_unpackhi_epi8 (b, zero), _mm_unpackhi_epi8 (l, zero));
        return withAlphaOf (_mm_packus_epi16 (lo, hi), b);
    }

    // A byte product is at most 65025, so it fits an unsigned 16-bit lane, and the logical shift
    // gives the scalar (b * l) >> 8.
    inline __m128i multiplyFour (__m128i b, __m128i l) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (b, zero), _mm_unpacklo_epi8 (l, zero)), 8);
        const __m128i hi = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (b, zero), _mm_unpackhi_epi8 (l, zero)), 8);
        return withAlphaOf (_mm_packus_epi16 (lo, hi), b);
    }

    /** Soft light of four pixels, mixed back towards the base by the layer alpha. */
    inline __m128i softLightBlendFour (__m128i bv, __m128i lv, const float* towardsBase) noexcept
    {
        // A block with every layer pixel clear returns the base, as softLightPixel copies it for
        // each such pixel.
        const int clear = clearMask (lv);

        if (clear == 15)
            return bv;

        // In a mixed block a clear pixel gets factor 1 - 0 = 1 and so exactly the base, and an
        // opaque one gets 0 and so exactly the soft-light result.
        const __m128i r = softLightFour (bv, lv);
        return opaqueMask (lv) == 15 ? r : lerpFour (r, bv, lv, towardsBase);
    }

    // Clear pixels in a mixed block get factor 0 and keep the destination, matching
    // multiplyPixel's early return; the callers skip blocks that are clear throughout before
    // calling this.
    inline __m128i multiplyBlendFour (__m128i dv, __m128i bv, __m128i lv, const float* fraction) noexcept
    {
        const __m128i m = multiplyFour (bv, lv);
        return opaqueMask (lv) == 15 ? m : lerpFour (dv, m, lv, fraction);
    }

   #if defined (SX_RUNTIME_AVX2)

    // The same kernels eight pixels wide for processors that have AVX2, chosen at run
    // time. Unpacking and packing work within 128-bit halves, so the pixel order holds.

    __attribute__ ((target ("avx2"))) inline __m256i intMult16x2 (__m256i a, __m256i b) noexcept
    {
        // Eight pixels' worth of intMult16, with the same bounds on t.
        const __m256i t = _mm256_add_epi16 (_mm256_mullo_epi16 (a, b), _mm256_set1_epi16 (128));
        return _mm256_mulhi_epu16 (t, _mm256_set1_epi16 (257));
    }

    __attribute__ ((target ("avx2"))) inline __m256i softLight16x2 (__m256i b, __m256i l) noexcept
    {
        // The 256-bit form of softLight16, lane for lane.
        const __m256i full = _mm256_set1_epi16 (255);
        const __m256i invB = _mm256_sub_epi16 (full, b);
        const __m256i m = intMult16x2 (b, l);
        const __m256i s = _mm256_sub_epi16 (full, intMult16x2 (_mm256_sub_epi16 (full, l), invB));
        return _mm256_add_epi16 (intMult16x2 (m, invB), intMult16x2 (s, b));
    }

    // Returns eight bits, one per pixel whose alpha byte equals value; 255 means all eight
    // matched.
    __attribute__ ((target ("avx2"))) inline int alphaMatchMask8 (__m256i l, int value) noexcept
    {
        const __m256i ones = _mm256_set1_epi32 (0xff);
        return _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (l, ones),
                                                                            _mm256_set1_epi32 (value))));
    }

    /** Eight pixels of p moved towards q, pixel i by a / 255 (towardsLayer) or by
        1 - a / 255, a the alpha of l's pixel i. Each
        256-bit float vector holds two pixels; the packs leave the pixels in the order
        0, 2, 4, 6 | 1, 3, 5, 7, which the final permute undoes. */
    __attribute__ ((target ("avx2")))
    __m256i lerpEight (__m256i p, __m256i q, __m256i l, bool towardsLayer) noexcept
    {
        // a / 255 (or 1 - a / 255) divided per lane: the same correctly rounded floats as
        // the per-pixel form, without a table gather.
        const __m256 fractions = _mm256_div_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (l, _mm256_set1_epi32 (0xff))),
                                                _mm256_set1_ps (255.0f));
        // towardsLayer false gives 1 - a / 255, the inverseAlphaTable values, so the soft-light
        // mix runs back towards the base.
        const __m256 factors = towardsLayer ? fractions : _mm256_sub_ps (_mm256_set1_ps (1.0f), fractions);
        const __m128i plo = _mm256_castsi256_si128 (p), phi = _mm256_extracti128_si256 (p, 1);
        const __m128i qlo = _mm256_castsi256_si128 (q), qhi = _mm256_extracti128_si256 (q, 1);
        __m256i r[4];

        // Pass k widens two pixels: passes 0 and 1 take pixels 0-1 and 2-3 from the low half,
        // passes 2 and 3 take pixels 4-5 and 6-7 from the high half, each pair zero-extended into
        // eight 32-bit lanes.
        for (int k = 0; k < 4; ++k)
        {
            const __m128i ps = k < 2 ? plo : phi;
            const __m128i qs = k < 2 ? qlo : qhi;
            const __m256i pi = _mm256_cvtepu8_epi32 ((k & 1) != 0 ? _mm_srli_si128 (ps, 8) : ps);
            const __m256i qi = _mm256_cvtepu8_epi32 ((k & 1) != 0 ? _mm_srli_si128 (qs, 8) : qs);

            // Pixel 2k's factor in the low four lanes, pixel 2k + 1's in the high four.
            const __m256i spread = _mm256_setr_epi32 (2 * k, 2 * k, 2 * k, 2 * k, 2 * k + 1, 2 * k + 1, 2 * k + 1, 2 * k + 1);
            // Broadcasts pixel 2k's factor over the low four lanes and pixel 2k + 1's over the
            // high four, so each lane is scaled by its own pixel's factor.
            const __m256 t = _mm256_permutevar8x32_ps (factors, spread);
            const __m256 u = _mm256_sub_ps (_mm256_set1_ps (1.0f), t);
            r[k] = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (qi), t),
                                                       _mm256_mul_ps (_mm256_cvtepi32_ps (pi), u)));
        }

        const __m256i packed = _mm256_packus_epi16 (_mm256_packs_epi32 (r[0], r[1]), _mm256_packs_epi32 (r[2], r[3]));
        const __m256i mixed = _mm256_permutevar8x32_epi32 (packed, _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7));

        // As moveTowards: the alpha never drops below the lower of its two ends.
        const __m256i ones = _mm256_set1_epi32 (0xff);
        // Only the alpha bytes of this max are kept by the mask below; the colour bytes come from
        // mixed unchanged.
        const __m256i alpha = _mm256_max_epu8 (mixed, _mm256_min_epu8 (p, q));
        return _mm256_or_si256 (_mm256_andnot_si256 (ones, mixed), _mm256_and_si256 (ones, alpha));
    }

    /** Soft light of whole eight-pixel blocks; returns the first column not done. */
    __attribute__ ((target ("avx2")))
    int softLightRowAvx2 (SxPixel* d, const SxPixel* b, const SxPixel* l, int x, int end) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i ones = _mm256_set1_epi32 (0xff);

        // Only whole blocks of eight are done here; the returned column lets the four-pixel and
        // scalar loops in softLightBlend finish the row.
        for (; x + 8 <= end; x += 8)
        {
            const __m256i bv = _mm256_loadu_si256 ((const __m256i*) (b + x));
            const __m256i lv = _mm256_loadu_si256 ((const __m256i*) (l + x));

            // All eight layer pixels clear: the base is copied, as softLightPixel does for each
            // one.
            if (alphaMatchMask8 (lv, 0) == 255)
            {
                _mm256_storeu_si256 ((__m256i*) (d + x), bv);
                continue;
            }

            const __m256i lo = softLight16x2 (_mm256_unpacklo_epi8 (bv, zero), _mm256_unpacklo_epi8 (lv, zero));
            const __m256i hi = softLight16x2 (_mm256_unpackhi_epi8 (bv, zero), _mm256_unpackhi_epi8 (lv, zero));
            // The colour bytes of the soft-light result with the base alpha bytes, as
            // softLightFour builds them.
            const __m256i r = _mm256_or_si256 (_mm256_andnot_si256 (ones, _mm256_packus_epi16 (lo, hi)),
                                               _mm256_and_si256 (ones, bv));

            // All eight opaque: the soft-light result stands without a mix.
            if (alphaMatchMask8 (lv, 255) == 255)
            {
                _mm256_storeu_si256 ((__m256i*) (d + x), r);
                continue;
            }

            // Mixed alpha goes through the float mix for all eight, which is exact at factors 0
            // and 1, so clear and opaque pixels inside the block still come out right.
            _mm256_storeu_si256 ((__m256i*) (d + x), lerpEight (r, bv, lv, false));
        }

        return x;
    }

    /** Multiply of whole eight-pixel blocks; returns the first column not done. */
    __attribute__ ((target ("avx2")))
    int multiplyRowAvx2 (SxPixel* d, const SxPixel* b, const SxPixel* l, int x, int end) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i ones = _mm256_set1_epi32 (0xff);

        // Whole blocks of eight only; the returned column hands the rest to the narrower loops.
        for (; x + 8 <= end; x += 8)
        {
            const __m256i lv = _mm256_loadu_si256 ((const __m256i*) (l + x));

            // All eight layer pixels clear: the destination is left as it is, so neither base nor
            // destination needs loading.
            if (alphaMatchMask8 (lv, 0) == 255)
                continue;

            const __m256i bv = _mm256_loadu_si256 ((const __m256i*) (b + x));
            const __m256i lo = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (bv, zero), _mm256_unpacklo_epi8 (lv, zero)), 8);
            const __m256i hi = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (bv, zero), _mm256_unpackhi_epi8 (lv, zero)), 8);
            // The colour bytes of the shifted products with the base alpha, as multiplyFour builds
            // them.
            const __m256i m = _mm256_or_si256 (_mm256_andnot_si256 (ones, _mm256_packus_epi16 (lo, hi)),
                                               _mm256_and_si256 (ones, bv));

            // Opaque blocks store the product; otherwise the current destination is loaded and
            // moved towards it by a / 255.
            if (alphaMatchMask8 (lv, 255) == 255)
                _mm256_storeu_si256 ((__m256i*) (d + x), m);
            else
                _mm256_storeu_si256 ((__m256i*) (d + x),
                                     lerpEight (_mm256_loadu_si256 ((const __m256i*) (d + x)), m, lv, true));
        }

        return x;
    }
   #endif
   #endif
}

// The span starts from the base size and is limited by destination and layer. Each row runs AVX2
// blocks when the processor has them, then SSE2 blocks of four, then single pixels; since every
// path gives equal bytes, where a row splits does not change its output. Each block is loaded
// before it is stored, so destination may also be the layer, as invertedBlurSoftLight uses it.
void softLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer, const SxRect* area) noexcept
{
    const auto& table = softLightTable();
    const auto& towardsBase = inverseAlphaTable();
    const auto s = commonSpan (area, base.width, base.height, destination, layer);

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* b = base.getLinePointer (y);
        const auto* l = layer.getLinePointer (y);
        int x = s.x0;

       #if defined (__SSE2__)
        #if defined (SX_RUNTIME_AVX2)
        if (sxProcessorHasAvx2())
            x = softLightRowAvx2 (d, b, l, x, s.x1);
        #endif

        for (; x + 4 <= s.x1; x += 4)
        {
            const __m128i bv = _mm_loadu_si128 ((const __m128i*) (b + x));
            const __m128i lv = _mm_loadu_si128 ((const __m128i*) (l + x));
            _mm_storeu_si128 ((__m128i*) (d + x), softLightBlendFour (bv, lv, towardsBase.data()));
        }
       #endif

        for (; x < s.x1; ++x)
            softLightPixel (d[x], b[x], l[x], table, towardsBase);
    }
}

// Same three-stage row walk as softLightBlend, with multiply's rule that a clear layer pixel
// leaves the destination as it was.
void multiplyBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer, const SxRect* area) noexcept
{
    const auto s = commonSpan (area, base.width, base.height, destination, layer);
    const auto& fraction = alphaFractionTable();

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* b = base.getLinePointer (y);
        const auto* l = layer.getLinePointer (y);
        int x = s.x0;

       #if defined (__SSE2__)
        #if defined (SX_RUNTIME_AVX2)
        if (sxProcessorHasAvx2())
            x = multiplyRowAvx2 (d, b, l, x, s.x1);
        #endif

        for (; x + 4 <= s.x1; x += 4)
        {
            const __m128i lv = _mm_loadu_si128 ((const __m128i*) (l + x));

            // A block clear throughout is skipped without loading base or destination.
            if (clearMask (lv) == 15)
                continue;

            const __m128i bv = _mm_loadu_si128 ((const __m128i*) (b + x));
            const __m128i dv = _mm_loadu_si128 ((const __m128i*) (d + x));
            _mm_storeu_si128 ((__m128i*) (d + x), multiplyBlendFour (dv, bv, lv, fraction.data()));
        }
       #endif

        for (; x < s.x1; ++x)
            multiplyPixel (d[x], b[x], l[x]);
    }
}

//==============================================================================
namespace
{
    // The span is limited by destination only, not by the layer: a layer of a different size is
    // sampled by scaling coordinates, and a null layer does nothing.
    template <typename AlphaFn>
    void overlaySampled (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, const SxRect* area, AlphaFn&& alphaOf) noexcept
    {
        if (layer.isNull())
            return;

        const auto s = commonSpan (area, base.width, base.height, destination);
        const bool sameSize = layer.width == base.width && layer.height == base.height;

        for (int y = s.y0; y < s.y1; ++y)
        {
            auto* d = destination.getLinePointer (y);
            const auto* b = base.getLinePointer (y);
            // The 64-bit product keeps y times layer.height from overflowing; with y below
            // base.height the row stays below layer.height, e.g. y = 999, base 1000 rows, layer
            // 250 rows gives row 249.
            const int ly = sameSize ? y : (int) ((int64_t) y * layer.height / base.height);
            const auto* l = layer.getLinePointer (ly);

            for (int x = s.x0; x < s.x1; ++x)
            {
                const SxPixel bp = b[x];
                const SxPixel lp = l[sameSize ? x : (int) ((int64_t) x * layer.width / base.width)];
                // The base decides the overlay branch per channel and alphaOf gives the result
                // alpha; blendOver then composites it onto the destination.
                const auto r = perChannel (bp, lp, alphaOf (bp, lp), overlayBy);
                d[x].blendOver (r.toWord());
            }
        }
    }
}

void overlayBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer, const SxRect* area) noexcept
{
    overlaySampled (destination, base, layer, area, [] (SxPixel b, SxPixel l)
    {
        // Integer product of the two alphas over 255; 128 and 255 give 128, 128 and 128 give 64.
        return (uint8_t) (l.a * b.a / 255);
    });
}

void overlayBlendOpacity (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageRgbaBytes& layer, float opacity, const SxRect* area) noexcept
{
    overlaySampled (destination, base, layer, area, [opacity] (SxPixel b, SxPixel l)
    {
        // The integer alpha product is truncated first, then scaled; l.a = 200, b.a = 255, opacity
        // 0.5 gives 200 * 0.5 = 100.
        return toByte ((float) (l.a * b.a / 255) * opacity);
    });
}

void overlayBlendMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask, const SxRect* area) noexcept
{
    // All four images must cover the span at the same coordinates, since the layer is not
    // resampled here.
    const auto s = commonSpan (area, base.width, base.height, destination, layer, mask);

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* b = base.getLinePointer (y);
        const auto* l = layer.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);

        for (int x = s.x0; x < s.x1; ++x)
        {
            const SxPixel bp = b[x], lp = l[x];
            // Layer alpha, base alpha and the mask byte are chained through intMult, so a mask of
            // 0 gives alpha 0 and the composite leaves the destination pixel as it was.
            const auto alpha = (uint8_t) intMult (intMult (lp.a, bp.a), m[x]);
            d[x].blendOver (perChannel (bp, lp, alpha, overlayBy).toWord());
        }
    }
}

void overlayColourMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageAlphaByte& mask, uint32_t colour, const SxRect* area) noexcept
{
    // The colour word is turned into a pixel once and used as the layer for every pixel.
    const auto c = SxPixel::fromWord (colour);
    const auto s = commonSpan (area, base.width, base.height, destination, mask);

    walkMasked (destination, base, mask, s, [c] (SxPixel& d, SxPixel b, int m)
    {
        // The colour alpha is scaled by the mask with intMult, then by the base alpha with a plain
        // integer divide.
        const auto alpha = (uint8_t) (intMult (m, c.a) * b.a / 255);
        d.blendOver (perChannel (b, c, alpha, overlayBy).toWord());
    });
}

void overlayBlendDeviation (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                            const SxImageRgbaBytes& layer, float strength, int neutral) noexcept
{
    // Here the span starts from the destination size and is limited by base and layer.
    const auto s = commonSpan (nullptr, destination.width, destination.height, base, layer);

    walkColour (destination, base, layer, s, [=] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // The alpha grows with how far the layer's mean grey lies from neutral: layer (200, 200,
        // 200) with neutral 128 gives 72 / 255, and with both alphas 255 and strength 1 an alpha
        // of about 72.
        const int mean = ((int) l.r + (int) l.g + (int) l.b) / 3;
        const float deviation = (float) std::abs (mean - neutral) / 255.0f;
        const auto alpha = toByte (deviation * (float) l.a * (float) b.a * strength / 255.0f);
        d.blendOver (perChannel (b, l, alpha, overlay128).toWord());
    });
}

void hardLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer, float opacity) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [opacity] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // The arguments to overlayBy are swapped, so the layer, not the base, picks the multiply
        // or screen branch; the layer alpha is scaled by opacity.
        const auto r = perChannel (b, l, toByte ((float) l.a * opacity), [] (int bv, int lv) { return overlayBy (lv, bv); });
        d.blendOver (r.toWord());
    });
}

void screenBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                  const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // The screen result carries the layer alpha and is mixed in by l.a / 255, so a clear layer
        // pixel changes nothing.
        moveTowards (d, perChannel (b, l, l.a, screenOf), alphaFraction (l.a));
    });
}

void screenColour (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, int colour) noexcept
{
    const auto c = SxPixel::fromWord ((uint32_t) colour);
    const auto s = commonSpan (nullptr, base.width, base.height, destination);
    // The colour and its mix factor are fixed, so they are worked out once outside the loop.
    const float f = alphaFraction (c.a);

    // walkColour needs a layer image, so base is passed twice and the third pixel is ignored.
    walkColour (destination, base, base, s, [=] (SxPixel& d, SxPixel b, SxPixel)
    {
        moveTowards (d, perChannel (b, c, c.a, screenOf), f);
    });
}

void lightenScaledBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, float factor) noexcept
{
    const auto s = commonSpan (nullptr, destination.width, destination.height, base, layer);

    walkColour (destination, base, layer, s, [factor] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // The result keeps the destination's own alpha, and moveTowards' floor holds that alpha
        // exactly through the mix.
        const auto r = perChannel (b, l, d.a, [factor] (int bv, int lv)
        {
            // The larger of base and scaled layer, per channel, converted through toByte.
            return toByte (std::max ((float) bv, (float) lv * factor));
        });

        moveTowards (d, r, alphaFraction (l.a));
    });
}

void darkenBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                  const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // A plain per-channel minimum that overwrites colour but keeps the destination alpha, with
        // no mix by layer alpha.
        d = perChannel (b, l, d.a, [] (int bv, int lv) { return std::min (bv, lv); });
    });
}

void darkenLerpBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                      const SxImageRgbaBytes& layer, float amount) noexcept
{
    const auto s = commonSpan (nullptr, destination.width, destination.height, base, layer);
    // amount 1 gives factor 0, the pure darken result; amount 0 gives factor 1, the base
    // unchanged.
    const float towardsBase = 1.0f - amount;

    walkColour (destination, base, layer, s, [towardsBase] (SxPixel& d, SxPixel b, SxPixel l)
    {
        auto r = perChannel (b, l, b.a, [] (int bv, int lv) { return std::min (bv, lv); });
        moveTowards (r, b, towardsBase);
        d = r;
    });
}

void alphaMixBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // Both alphas 0 would make total 0 below and divide by it; only that case gives a zero
        // total, since either alpha alone yields itself.
        if (b.a == 0 && l.a == 0)
            return;

        const float la = l.a, ba = b.a;
        // This is la + ba - la * ba / 255; la = ba = 128 gives 63.75 + 128 = 191.75.
        const float total = la * (255.0f - ba) / 255.0f + ba;
        const auto alpha = toByte (total);
        const auto r = perChannel (b, l, alpha, [=] (int bv, int lv)
        {
            // Each colour is the alpha-weighted average of layer and base over the combined alpha,
            // so a more opaque side pulls harder.
            return toByte (((float) lv * la + (float) bv * ba) / total);
        });

        moveTowards (d, r, alphaFraction (alpha));
    });
}

// Dodge with the base alpha, mixed into the destination by the layer alpha.
void dodgeBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                 const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        moveTowards (d, perChannel (b, l, b.a, dodgeOf), alphaFraction (l.a));
    });
}

void burnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                const SxImageRgbaBytes& layer, float opacity) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [opacity] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // opacity scales the layer-alpha factor, so 0 leaves the destination unchanged.
        moveTowards (d, perChannel (b, l, b.a, burnOf), alphaFraction (l.a) * opacity);
    });
}

void burnByMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                 const SxImageAlphaByte& mask, float strength, const SxRect* area) noexcept
{
    // The span comes from clampedArea rather than commonSpan, then is limited by destination and
    // mask in turn.
    auto s = clampedArea (area, base.width, base.height);
    s.limitTo (destination.width, destination.height);
    s.limitTo (mask.width, mask.height);

    walkMasked (destination, base, mask, s, [strength] (SxPixel& d, SxPixel b, int m)
    {
        // The mask byte stands in for the layer in burnOf, so a mask of 0 hits its guard and gives
        // channel 0; strength 1 then turns such pixels black.
        const SxPixel r { b.a, (uint8_t) burnOf (b.r, m), (uint8_t) burnOf (b.g, m), (uint8_t) burnOf (b.b, m) };
        moveTowards (d, r, strength);
    });
}

void linearBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                      const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // Sum minus 255, floored at 0; 200 and 100 give 45.
        const auto r = perChannel (b, l, b.a, [] (int bv, int lv) { return std::max (0, bv + lv - 255); });
        moveTowards (d, r, alphaFraction (l.a));
    });
}

void softBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer) noexcept
{
    // The span starts from the layer size and is limited by destination and base; the result takes
    // the layer alpha and overwrites the destination with no further mix.
    const auto s = commonSpan (nullptr, layer.width, layer.height, destination, base);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        d = perChannel (b, l, l.a, [] (int bv, int lv)
        {
            int v;

            // If the sum reaches 256, lv is at least 1, so the divide is defined; bv = 100, lv =
            // 200 gives 255 - 155 * 128 / 200 = 156.
            if (bv + lv >= 256)  v = 255 - (255 - bv) * 128 / lv;
            else if (bv == 255)  v = 255;
            else                 v = lv * 128 / (255 - bv);

            // The base-255 branch above catches the one case where 255 - bv would be 0, which can
            // only come with lv = 0 here.
            return (int) limitByte (v);
        });
    });
}

void reflectBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, layer.width, layer.height, destination, base);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        d = perChannel (b, l, l.a, [] (int bv, int lv)
        {
            // A base of 255 is answered directly to avoid dividing by zero; lv = bv = 128 gives
            // 16384 / 127 = 129.
            return bv == 255 ? 255 : std::min (255, lv * lv / (255 - bv));
        });
    });
}

namespace
{
    /** The dodge-burn composite of one base and layer pair: dodge and burn each from a
        cleared pixel (so scaled by layer alpha / 255), weighted per channel by l / 255. */
    SxPixel dodgeBurnComposite (const SxPixel& b, const SxPixel& l) noexcept
    {
        // Both start from an all-zero pixel, so moveTowards inside pixelDodge and pixelBurn scales
        // their results by layer alpha / 255.
        SxPixel dodged {}, burned {};
        pixelDodge (dodged, b, l);
        pixelBurn (burned, b, l);

        // Red, green and blue are walked as three consecutive bytes starting at r.
        const uint8_t* qd = &dodged.r;
        const uint8_t* qb = &burned.r;
        const uint8_t* lc = &l.r;
        SxPixel r { b.a, 0, 0, 0 };
        uint8_t* out = &r.r;

        for (int i = 0; i < 3; ++i)
        {
            // A dark layer channel leans the result towards the burn, a bright one towards the
            // dodge.
            const float c = (float) lc[i] / 255.0f;
            out[i] = toByte ((1.0f - c) * (float) qb[i] + c * (float) qd[i]);
        }

        return r;
    }
}

void dodgeBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // The destination alpha is saved and put back after the mix, so only colour changes.
        const auto ownAlpha = d.a;
        moveTowards (d, dodgeBurnComposite (b, l), alphaFraction (l.a));
        d.a = ownAlpha;
    });
}

void grayDodgeBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, float amount) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);
    const float keep = 1.0f - amount;

    walkColour (destination, base, layer, s, [=] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // The layer is reduced to the mean of its three channels, keeping its alpha.
        const int g = ((int) l.r + (int) l.g + (int) l.b) / 3;
        const SxPixel grey { l.a, (uint8_t) g, (uint8_t) g, (uint8_t) g };

        // dodgeBurnComposite weights by l / 255, which is g / 255 for the grey layer.
        auto mix = dodgeBurnComposite (b, grey);
        // The composite is pulled halfway back to the base before the per-channel steps.
        moveTowards (mix, b, 0.5f);

        SxPixel r {};
        r.a = toByte ((float) mix.a * amount + (float) b.a * keep);
        const uint8_t* bc = &b.r;
        const uint8_t* mc = &mix.r;
        uint8_t* out = &r.r;

        for (int i = 0; i < 3; ++i)
        {
            // The mix channel decides an overlay with the grey, which is then screened with the
            // same grey using screenOf's formula before the final mix with the base by amount.
            const int e = overlay128 (mc[i], g);
            const float screened = (float) toByte (255.0f - (float) ((255 - e) * (255 - g)) / 255.0f);
            out[i] = toByte ((float) bc[i] * keep + screened * amount);
        }

        d = r;
    });
}

void multiplyColourMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                           const SxImageAlphaByte& mask, int colour) noexcept
{
    const auto c = SxPixel::fromWord ((uint32_t) colour);
    const auto s = commonSpan (nullptr, base.width, base.height, destination, mask);

    // The base is multiplied per channel by the colour, then mixed in by colour alpha times mask
    // over 255.
    walkMasked (destination, base, mask, s, [c] (SxPixel& d, SxPixel b, int m)
    {
        const auto r = perChannel (b, c, b.a, intMult);
        moveTowards (d, r, (float) intMult (c.a, m) / 255.0f);
    });
}

namespace
{
    SxPixel multiplyByMaskPixel (const SxPixel& b, int m, float strength) noexcept
    {
        // The mask byte becomes a grey layer; its alpha 0 is never read, since perChannel takes
        // the base alpha.
        const SxPixel g { 0, (uint8_t) m, (uint8_t) m, (uint8_t) m };
        auto r = perChannel (b, g, b.a, intMult);

        // At strength 1 the product is returned as it is; otherwise each channel mixes back
        // towards the base.
        if (strength != 1.0f)
        {
            const float keep = 1.0f - strength;
            r.r = toByte ((float) b.r * keep + (float) r.r * strength);
            r.g = toByte ((float) b.g * keep + (float) r.g * strength);
            r.b = toByte ((float) b.b * keep + (float) r.b * strength);
        }

        return r;
    }
}

void multiplyByMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageAlphaByte& mask, float strength) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, mask);

    walkMasked (destination, base, mask, s, [strength] (SxPixel& d, SxPixel b, int m)
    {
        d = multiplyByMaskPixel (b, m, strength);
    });
}

void multiplyByMaskWeighted (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                             const SxImageAlphaByte& mask, const SxImageAlphaByte* weight, float strength) noexcept
{
    // A null weight counts as 255 everywhere, so strength applies unscaled.
    auto s = commonSpan (nullptr, base.width, base.height, destination, mask);

    if (weight != nullptr)
        s.limitTo (weight->width, weight->height);

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* b = base.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);
        const uint8_t* w = weight != nullptr ? weight->getLinePointer (y) : nullptr;

        for (int x = s.x0; x < s.x1; ++x)
        {
            const int wv = w != nullptr ? w[x] : 255;

            // A weight of 0 leaves the destination pixel as it was; weight 128 with strength 1
            // gives a factor of about 0.502.
            if (wv != 0)
                d[x] = multiplyByMaskPixel (b[x], m[x], (float) wv / 255.0f * strength);
        }
    }
}

void multiplyInPlaceMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                            const SxImageAlphaByte& mask, float strength) noexcept
{
    // The span starts from the destination size; a mask byte of 0 skips the pixel, leaving it as
    // it was.
    const auto s = commonSpan (nullptr, destination.width, destination.height, source, mask);

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* src = source.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);

        for (int x = s.x0; x < s.x1; ++x)
        {
            const int k = m[x];

            if (k == 0)
                continue;

            const SxPixel former = d[x], sp = src[x];
            // Source times current destination per channel, keeping the destination alpha.
            auto r = perChannel (sp, former, former.a, intMult);
            const int t = intMult (sp.a, k);

            // The product stays whole only when t is 255 and strength is 1; t = 128 with strength
            // 1 moves it back about halfway towards the former pixel.
            if (strength != 1.0f || t < 255)
                moveTowards (r, former, 1.0f - (float) t / 255.0f * strength);

            d[x] = r;
        }
    }
}

namespace
{
    /** The colour with hue (and, when keepSaturation, saturation) from the base and the
        rest from the layer, through the HSL conversions. */
    SxPixel hueMix (const SxPixel& b, const SxPixel& l, bool keepSaturation, uint8_t alpha) noexcept
    {
        const auto bh = hueSaturationLightness (b);
        auto r = hueSaturationLightness (l);
        r.r = bh.r;

        if (keepSaturation)
            r.b = bh.b;

        pixelHslToRgb (r);
        // The alpha is set last, after the HSL round trip, so the given one stands.
        r.a = alpha;
        return r;
    }
}

void baseHueSaturationBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                             const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    // Base hue and saturation on the layer's remaining component, mixed into the destination by
    // the layer alpha.
    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        moveTowards (d, hueMix (b, l, true, b.a), alphaFraction (l.a));
    });
}

void baseHueSaturationOntoLayer (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        // Starts from the layer and mixes towards the hue result by the base alpha, so the result
        // keeps the layer alpha.
        SxPixel r = l;
        moveTowards (r, hueMix (b, l, true, l.a), alphaFraction (b.a));
        d = r;
    });
}

void baseHueBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    // As baseHueSaturationBlend, but only the hue comes from the base.
    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        moveTowards (d, hueMix (b, l, false, b.a), alphaFraction (l.a));
    });
}

//==============================================================================
void screenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    // Byte-wise screen of the two alpha images into the destination.
    walkAlpha (destination, a, b, commonSpan (nullptr, a.width, a.height, destination, b),
               [] (int av, int bv, int) { return (uint8_t) screenOf (av, bv); });
}

void hardLightAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    // b picks the overlay branch here, the reverse of overlayAlpha.
    walkAlpha (destination, a, b, commonSpan (nullptr, a.width, a.height, destination, b),
               [] (int av, int bv, int) { return (uint8_t) overlayBy (bv, av); });
}

void overlayAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                   const SxRect* area) noexcept
{
    // a picks the branch of the /128 overlay, and the optional area limits the span.
    walkAlpha (destination, a, b, commonSpan (area, a.width, a.height, destination, b),
               [] (int av, int bv, int) { return (uint8_t) overlay128 (av, bv); });
}

void multiplyAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    // Shift by 8 as in multiplyPixel, so 255 and 255 give 254.
    walkAlpha (destination, a, b, commonSpan (nullptr, a.width, a.height, destination, b),
               [] (int av, int bv, int) { return (uint8_t) ((av * bv) >> 8); });
}

void lightenScaledAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                         float factor) noexcept
{
    walkAlpha (destination, a, b, commonSpan (nullptr, destination.width, destination.height, a, b),
               [factor] (int av, int bv, int dv)
    {
        // k is b scaled to 0..256, truncated: b = 255 gives 256, the lightened value alone, and b
        // = 0 keeps the destination byte.
        const int k = (int) ((float) bv / 255.0f * 256.0f);
        const int v = toByte (std::max ((float) av, (float) bv * factor));
        // A rounded 8-bit mix of the destination and v by k; b = 128 gives k = 128, an even split.
        return (uint8_t) (((256 - k) * dv + k * v + 127) >> 8);
    });
}

//==============================================================================
void pixelDodge (SxPixel& pixel, const SxPixel& base, const SxPixel& layer) noexcept
{
    // The dodge takes the base alpha and is mixed into pixel by layer alpha / 255, so a clear
    // layer leaves pixel unchanged.
    moveTowards (pixel, perChannel (base, layer, base.a, dodgeOf), alphaFraction (layer.a));
}

void pixelBurn (SxPixel& pixel, const SxPixel& base, const SxPixel& layer) noexcept
{
    // This burn lowers b by 1 - l / 255 of its distance to white: b = 200, l = 128 gives 200 -
    // 0.498 * 55, about 172.6 before toByte, and l = 255 leaves b unchanged.
    const auto q = perChannel (base, layer, base.a, [] (int b, int l)
    {
        return toByte ((float) b - (1.0f - (float) l / 255.0f) * (float) (255 - b));
    });

    moveTowards (pixel, q, alphaFraction (layer.a));
}

void pixelDodgeColour (SxPixel& out, const SxPixel& pixel, const SxPixel& colour) noexcept
{
    // The result keeps the pixel's alpha; the colour's alpha plays no part.
    out = perChannel (pixel, colour, pixel.a, dodgeOf);
}

void pixelDodgeGray (SxPixel& out, const SxPixel& pixel, uint8_t grey) noexcept
{
    // The grey pixel's alpha is never read, since pixelDodgeColour keeps the pixel's.
    pixelDodgeColour (out, pixel, { 0, grey, grey, grey });
}

void pixelOverlayColour (SxPixel& pixel, const SxPixel& c, const SxPixel& o) noexcept
{
    // c picks the overlay branch and the alpha is the integer product of both alphas over 255,
    // then the result is composited onto pixel.
    pixel.blendOver (perChannel (c, o, (uint8_t) (c.a * o.a / 255), overlayBy).toWord());
}

void pixelOverlayGray (SxPixel& pixel, const SxPixel& c, uint8_t grey) noexcept
{
    // As pixelOverlayColour with a grey overlay, using c's alpha alone.
    pixel.blendOver (perChannel (c, { 0, grey, grey, grey }, c.a, overlayBy).toWord());
}

void invertedBlurSoftLight (SxImageRgbaBytes& image, const SxImageRgbaBytes& source)
{
    // Needs a non-null image the same size as source; any other pair returns without touching
    // image.
    if (image.isNull() || image.width != source.width || image.height != source.height)
        return;

    // image is filled from source here and changed in place by the two steps after it.
    desaturateWeighted (image, source, 0.33f, 0.34f, 0.33f, 1.0f);
    image.invertColours();
    // The blur amount is 10 per 1024 pixels of the longer side, so a 2048-pixel image gets 20.
    boxBlur (image, image, (float) juce::jmax (image.width, image.height) / 1024.0f * 10.0f);
    // source is the base and image both layer and destination, which softLightBlend allows because
    // every pixel is read before it is written.
    softLightBlend (image, source, image);
}
