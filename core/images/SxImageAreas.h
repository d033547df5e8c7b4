#pragma once

#include "SxImage.h"

#include <algorithm>
#include <cstdint>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

/**
    Small helpers shared by the sampling and compositing code: safe truncation of
    float coordinates, whole-pixel areas clipped to the images an operation touches,
    and four-channel pixel arithmetic.
*/
namespace sximage
{
    /** Largest magnitude a truncated coordinate keeps: far beyond any image side, and small
        enough that sums and differences of two such values stay inside an int. */
    constexpr int coordinateLimit = 1 << 29;

    /** Truncates toward zero like a plain cast, but maps NaN to 0 and limits the result to
        +-coordinateLimit, so a wild coordinate can never overflow the conversion. */
    inline int truncToInt (float v) noexcept
    {
        if (! (v == v))
            return 0;

        if (v >= (float) coordinateLimit)
            return coordinateLimit;

        if (v <= (float) -coordinateLimit)
            return -coordinateLimit;

        return (int) v;
    }

    /** An inclusive block of whole pixels; empty when x0 > x1 or y0 > y1. */
    struct PixelArea
    {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;

        /** The area's coordinates truncated, or (0, 0, width - 1, height - 1) when there is none. */
        static PixelArea fromRect (const SxRect* area, int width, int height) noexcept
        {
            if (area == nullptr)
                return { 0, 0, width - 1, height - 1 };

            return { truncToInt (area->left), truncToInt (area->top),
                     truncToInt (area->right), truncToInt (area->bottom) };
        }

        /** Limits the area to an image of the given size at the origin. */
        PixelArea& clipTo (int width, int height) noexcept
        {
            x0 = std::max (x0, 0);
            y0 = std::max (y0, 0);
            x1 = std::min (x1, width - 1);
            y1 = std::min (y1, height - 1);
            return *this;
        }

        bool isEmpty() const noexcept           { return x0 > x1 || y0 > y1; }
    };

    /** The pixels of an image of the given size that an operation's area covers (every
        pixel when there is no area; empty when it lies outside). Each edge is limited
        before it is truncated, so huge or NaN edges convert safely: a NaN edge reads as
        lying before the image. */
    inline PixelArea coveredPixels (const SxRect* area, int width, int height) noexcept
    {
        PixelArea a { 0, 0, width - 1, height - 1 };

        if (area != nullptr)
        {
            const auto edge = [] (float v, int size) { return ! (v > -1.0f) ? -1 : (v >= (float) size ? size : (int) v); };
            a.x0 = std::max (a.x0, edge (area->left, width));
            a.y0 = std::max (a.y0, edge (area->top, height));
            a.x1 = std::min (a.x1, edge (area->right, width));
            a.y1 = std::min (a.y1, edge (area->bottom, height));
        }

        return a;
    }

    /** A block copy between two images, clipped to both. */
    struct CopyBlock
    {
        int sourceX = 0, sourceY = 0, destX = 0, destY = 0, width = 0, height = 0;

        /** The source block [left..right] x [top..bottom] (inclusive) placed with its top-left
            corner at (destX, destY); parts outside the source or the destination are skipped.
            False when nothing is left. */
        bool clip (int left, int top, int right, int bottom, int dx, int dy,
                   int sourceWidth, int sourceHeight, int destWidth, int destHeight) noexcept
        {
            // 64-bit: every input is bounded by coordinateLimit, so nothing here can wrap.
            int64_t sx0 = left, sy0 = top, sx1 = right, sy1 = bottom;
            int64_t ox = (int64_t) dx - left, oy = (int64_t) dy - top;   // source to destination offset

            sx0 = std::max<int64_t> ({ sx0, 0, -ox });
            sy0 = std::max<int64_t> ({ sy0, 0, -oy });
            sx1 = std::min<int64_t> ({ sx1, (int64_t) sourceWidth - 1, (int64_t) destWidth - 1 - ox });
            sy1 = std::min<int64_t> ({ sy1, (int64_t) sourceHeight - 1, (int64_t) destHeight - 1 - oy });

            if (sx0 > sx1 || sy0 > sy1)
                return false;

            sourceX = (int) sx0;
            sourceY = (int) sy0;
            destX = (int) (sx0 + ox);
            destY = (int) (sy0 + oy);
            width = (int) (sx1 - sx0 + 1);
            height = (int) (sy1 - sy0 + 1);
            return true;
        }
    };
   #if defined (__SSE2__)
    // Four channels at once in single precision. Every lane does exactly the scalar float
    // operations of the pixel formulas (no fused operations, same rounding), so the
    // results are the same bits as one channel at a time.

    /** The pixel's bytes a, r, g, b as four floats. */
    inline __m128 pixelToFloats (const SxPixel& p) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i v = _mm_cvtsi32_si128 ((int) p.toWord());
        return _mm_cvtepi32_ps (_mm_unpacklo_epi16 (_mm_unpacklo_epi8 (v, zero), zero));
    }

    /** Truncates four non-negative floats and packs them into a pixel; packing saturates,
        which limits each byte to 255. */
    inline SxPixel floatsToPixel (__m128 v) noexcept
    {
        __m128i i = _mm_cvttps_epi32 (v);
        i = _mm_packs_epi32 (i, i);
        i = _mm_packus_epi16 (i, i);
        return SxPixel::fromWord ((uint32_t) _mm_cvtsi128_si32 (i));
    }

    /** One SxPixel::lerpTowards step: trunc (to x t + from x u) limited to 0..255, kept as
        floats. max before min sends NaN to 0, as clampToByte does. */
    inline __m128 lerpFloats (__m128 from, __m128 to, __m128 t, __m128 u) noexcept
    {
        const __m128 v = _mm_add_ps (_mm_mul_ps (to, t), _mm_mul_ps (from, u));
        const __m128 limited = _mm_min_ps (_mm_max_ps (v, _mm_setzero_ps()), _mm_set1_ps (255.0f));
        return _mm_cvtepi32_ps (_mm_cvttps_epi32 (limited));
    }
   #endif
}
