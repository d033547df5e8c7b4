#pragma once

#include <cstdint>

/**
    Small helpers shared by the drawing code: coordinates arrive as floats from
    tools and callers, and any float may be far outside an image or not a number.
    Converting such a value straight to int is undefined, so drawing code goes
    through these helpers.
*/
namespace sxdraw
{
    /** Coordinates beyond this distance from the origin are pinned to it. The limit
        keeps products of two coordinate differences inside 64 bits. */
    constexpr float coordinateLimit = 1.0e9f;

    /** Truncates toward zero; values beyond coordinateLimit are pinned to it and a
        value that is not a number gives 0. */
    inline int64_t truncPinned (float v) noexcept
    {
        if (! (v == v))
            return 0;

        if (v > coordinateLimit)  return (int64_t) coordinateLimit;
        if (v < -coordinateLimit) return -(int64_t) coordinateLimit;
        return (int64_t) v;
    }

    /** Intersects the truncated inclusive span lo..hi with 0..size - 1; false when
        nothing is left. */
    inline bool clipSpan (float lo, float hi, int size, int& first, int& last) noexcept
    {
        int64_t a = truncPinned (lo), b = truncPinned (hi);

        if (a < 0)         a = 0;
        if (b > size - 1)  b = size - 1;

        if (a > b)
            return false;

        first = (int) a;
        last = (int) b;
        return true;
    }

    /** The one-pixel line of both 8-bit image types, in 64-bit integers. The clip box
        is the line's bounding box cut to the image; shallow lines step over its
        columns, steep ones over its rows, and each computed position is set only when
        it lies within the box. The two ends must not share a pixel. */
    template <typename SetPixel>
    void rasteriseLine (int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width, int height, SetPixel&& set)
    {
        const int64_t left   = x0 < x1 ? x0 : x1, right  = x0 < x1 ? x1 : x0;
        const int64_t top    = y0 < y1 ? y0 : y1, bottom = y0 < y1 ? y1 : y0;
        const int64_t cx0 = left < 0 ? 0 : left, cx1 = right > width - 1 ? width - 1 : right;
        const int64_t cy0 = top < 0 ? 0 : top,   cy1 = bottom > height - 1 ? height - 1 : bottom;

        if (cx0 > cx1 || cy0 > cy1)
            return;

        const int64_t dx = x1 - x0, dy = y1 - y0;
        const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;

        if (adx < ady)
        {
            for (int64_t y = cy0; y <= cy1; ++y)
            {
                const int64_t x = x0 + (y - y0) * dx / dy;

                if (x >= cx0 && x <= cx1)
                    set ((int) x, (int) y);
            }
        }
        else
        {
            for (int64_t x = cx0; x <= cx1; ++x)
            {
                const int64_t y = y0 + (x - x0) * dy / dx;

                if (y >= cy0 && y <= cy1)
                    set ((int) x, (int) y);
            }
        }
    }
}
