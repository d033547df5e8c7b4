#pragma once

#include <cstdint>

#include "SxImageAreas.h"

/**
    The line rasteriser shared by the two 8-bit image types and by the drawing
    code built on them. Coordinates reach it truncated with sximage::truncToInt, so
    far-out or NaN inputs are already tamed.
*/
namespace sxdraw
{
    /** The area's truncated edges cut to an image of the given size (may be empty). */
    inline sximage::PixelArea clippedArea (const SxRect& area, int width, int height) noexcept
    {
        sximage::PixelArea a { sximage::truncToInt (area.left), sximage::truncToInt (area.top),
                               sximage::truncToInt (area.right), sximage::truncToInt (area.bottom) };
        a.clipTo (width, height);
        return a;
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
