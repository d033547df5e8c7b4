/*
 * Builds deterministic fixtures for the filter tests: argb packs four channels into one word,
 * paintPattern and paintMask fill images from each pixel's coordinates plus a salt, and sameBytes
 * compares two masks. The same size and salt always produce the same bytes, so tests can compare
 * the outputs of separate runs or of different code paths.
 */
#pragma once

#include "core/images/SxImage.h"

#include <algorithm>
#include <cstdint>

/** Small fixtures shared by the effect filter tests. */
namespace effectstest
{
    inline uint32_t argb (int a, int r, int g, int b)
    {
        return sxPackColour ((uint8_t) a, (uint8_t) r, (uint8_t) g, (uint8_t) b);
    }

    /** A repeatable busy picture: gradients with a few hard-edged blocks. */
    inline void paintPattern (SxImageRgbaBytes& image, int salt = 0)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                /* Blocks 7 columns by 5 rows fall on every third diagonal band, with the salt
                   shifting which band, and get a flat colour. Elsewhere red and green ramp from 0
                   to 255 across the width and height. std::max (1, …) avoids dividing by zero on
                   one-pixel-wide or one-pixel-tall images. */
                const bool block = ((x / 7) + (y / 5) + salt) % 3 == 0;
                const int r = block ? 30 : (x * 255) / std::max (1, image.width - 1);
                const int g = block ? 220 : (y * 255) / std::max (1, image.height - 1);
                const int b = (x * 13 + y * 29 + salt * 7) & 255;
                /* Alpha steps from 255 down to 240 in a diagonal pattern that repeats every 16
                   pixels, so alpha-preservation checks see varied values rather than a constant. */
                image.setPixel (argb (255 - ((x + y) & 15), r, g, b), x, y);
            }
    }

    inline void paintMask (SxImageAlphaByte& mask, int salt = 0)
    {
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.getLinePointer (y)[x] = (uint8_t) ((x * 37 + y * 11 + salt) & 255);
    }

    inline bool sameBytes (const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        /* The sizes are compared first so that std::equal never reads past the smaller buffer. The
           data is treated as width × height contiguous bytes. */
        return a.width == b.width && a.height == b.height
            && std::equal (a.data, a.data + (size_t) a.width * (size_t) a.height, b.data);
    }
}
