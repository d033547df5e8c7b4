#pragma once

#include "core/images/SxImage.h"

#include <random>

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

/** The same kind of picture as a framework RGB image, with noise of 0 .. noise - 1 from a
    seeded generator: for the benchmarks that save it as a photograph's file first. */
inline juce::Image cameraLikeImage (int width, int height, int noise)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    std::mt19937 rng (7);

    {
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            uint8_t* line = bitmap.getLinePointer (y);

            for (int x = 0; x < width; ++x)
            {
                const int n = (int) (rng() % (unsigned) noise);
                line[x * 3] = (uint8_t) ((x / 24 + n) & 255);
                line[x * 3 + 1] = (uint8_t) ((y / 16 + n) & 255);
                line[x * 3 + 2] = (uint8_t) (((x + y) / 40) & 255);
            }
        }
    }

    return image;
}
