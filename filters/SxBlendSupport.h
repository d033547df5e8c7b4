#pragma once

#include "core/images/SxImage.h"

#include <cmath>
#include <limits>

/**
    Small helpers shared by the blend, tone and grain filters: saturating float to
    integer conversion and the rectangle of positions an operation walks.
*/
namespace sxblend
{
    /** trunc toward zero; NaN gives 0 and values beyond int's range saturate, so a
        wild argument can never make the conversion undefined. */
    inline int truncToInt (double v) noexcept
    {
        if (! (v == v))
            return 0;

        if (v >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();

        if (v <= (double) std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();

        return (int) v;
    }

    /** trunc toward zero limited to 0..255 (NaN gives 0). */
    inline uint8_t toByte (double v) noexcept
    {
        return v >= 255.0 ? (uint8_t) 255 : (v > 0.0 ? (uint8_t) v : (uint8_t) 0);
    }

    inline uint8_t limitByte (int v) noexcept
    {
        return (uint8_t) (v < 0 ? 0 : (v > 255 ? 255 : v));
    }

    /** INT_MULT: a x b / 255 rounded, in integers. */
    inline int intMult (int a, int b) noexcept
    {
        const int t = a * b + 128;
        return ((t >> 8) + t) >> 8;
    }

    /** Half-open range of walked positions: columns x0..x1-1, rows y0..y1-1. */
    struct Span
    {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

        bool isEmpty() const noexcept       { return x1 <= x0 || y1 <= y0; }

        /** Keeps only what lies inside a width x height image at the origin. */
        void limitTo (int width, int height) noexcept
        {
            x0 = std::max (x0, 0);
            y0 = std::max (y0, 0);
            x1 = std::min (x1, width);
            y1 = std::min (y1, height);
        }
    };

    /** The positions an area covers inside a width x height extent: from the truncated
        left and top edges up to and including right and bottom (compared as floats).
        No area means the whole extent. An area is taken by its edges alone, so the
        empty sentinel covers nothing and an all-zero one covers (0, 0); an area beyond
        the extent gives nothing. */
    inline Span intersectArea (const SxRect* area, int width, int height) noexcept
    {
        Span s { 0, 0, width, height };

        if (area != nullptr)
        {
            const SxRect& r = *area;

            if (! (r.left == r.left && r.top == r.top && r.right == r.right && r.bottom == r.bottom))
                return {};

            // Column c is walked while c <= right: floor (right) + 1 ends the range.
            s.x0 = truncToInt (r.left);
            s.y0 = truncToInt (r.top);
            s.x1 = truncToInt (std::floor ((double) r.right)) + (r.right < 2.0e9f ? 1 : 0);
            s.y1 = truncToInt (std::floor ((double) r.bottom)) + (r.bottom < 2.0e9f ? 1 : 0);
            s.limitTo (width, height);
        }

        return s;
    }

    /** The area clipped to the image rectangle (0, 0, width - 1, height - 1) with
        SxRect::clipTo (an area outside is pulled onto the nearest edge; an empty one
        becomes the whole image), as walked positions. */
    inline Span clampedArea (const SxRect* area, int width, int height) noexcept
    {
        if (width <= 0 || height <= 0)
            return {};

        if (area == nullptr)
            return { 0, 0, width, height };

        SxRect r = *area;

        if (! (r.left == r.left && r.top == r.top && r.right == r.right && r.bottom == r.bottom))
            return {};

        r.clipTo ({ 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) });

        Span s;
        s.x0 = (int) r.left;
        s.y0 = (int) r.top;
        s.x1 = (int) std::floor (r.right) + 1;
        s.y1 = (int) std::floor (r.bottom) + 1;
        s.limitTo (width, height);
        return s;
    }
}
