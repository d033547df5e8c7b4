#pragma once

#include "core/images/SxImage.h"

/** Smooth gradients with a little noise, like a photograph's content, for the filter
    benchmarks (a 24-megapixel image of benchWidth x benchHeight). */
static constexpr int benchWidth = 6000, benchHeight = 4000;

inline void fillPhoto (SxImageRgbaBytes& image)
{
    uint32_t v = 12345;

    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            v = v * 1103515245u + 12345u;
            const int n = (int) ((v >> 16) & 7);
            row[x] = { 255, (uint8_t) ((x / 24 + n) & 255), (uint8_t) ((y / 16 + n) & 255), (uint8_t) (((x + y) / 40) & 255) };
        }
    }
}
