/*
 * Builds deterministic test pictures from integer formulas of x and y, so every run gets the same
 * pixels at any size. Also gives a channel-wise comparison with a tolerance and a printable form
 * of a pixel for assertion messages.
 */
#pragma once

#include "core/images/SxImage.h"

#include <memory>

/** Small generated pictures for the effect-style tests. */
namespace styletest
{
    /** An opaque picture with smooth colour ramps and a few hard edges. */
    inline std::unique_ptr<SxImageRgbaBytes> makePhoto (int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                /* std::max (1, w − 1) keeps a one-pixel-wide picture from dividing by zero; the
                   last column and last row reach 255. */
                const auto r = (uint8_t) (x * 255 / std::max (1, w - 1));
                const auto g = (uint8_t) (y * 255 / std::max (1, h - 1));
                /* A checkerboard of 16-pixel squares alternating between 200 and 40 gives the hard
                   edges. */
                const auto b = (uint8_t) (((x / 16 + y / 16) & 1) != 0 ? 200 : 40);
                image->setPixel (sxPackColour (255, r, g, b), x, y);
            }

        return image;
    }

    /** A grey texture with a diagonal pattern. */
    inline std::unique_ptr<SxImageRgbaBytes> makeOverlay (int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                /* (x·7 + y·13) % 61 is 0 to 60, so v runs from 98 to 158, and v − 20 never drops
                   below 78. */
                const auto v = (uint8_t) (128 + ((x * 7 + y * 13) % 61) - 30);
                image->setPixel (sxPackColour (255, v, (uint8_t) (v - 10), (uint8_t) (v - 20)), x, y);
            }

        return image;
    }

    /** An old border: fully transparent outside a frame of `edge` pixels, a soft
        partly transparent band, an opaque brownish inside. */
    inline std::unique_ptr<SxImageRgbaBytes> makeBorder (int w, int h, int edge)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                /* d is the distance to the nearest image edge. */
                const int d = std::min (std::min (x, w - 1 - x), std::min (y, h - 1 - y));
                /* Alpha is 0 for d below edge, then 0, 64, 128 and 192 over the next four rings,
                   and 256 capped to 255 from edge + 4 inward; with edge 6 the ramp covers d = 6 to
                   9. */
                const int alpha = d < edge ? 0 : std::min (255, (d - edge) * 64);
                image->setPixel (sxPackColour ((uint8_t) alpha, 200, (uint8_t) (180 - (x % 20)), 140), x, y);
            }

        return image;
    }

    /** A grain picture around 127. */
    inline std::unique_ptr<SxImageRgbaBytes> makeGrainPicture (int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                /* The remainder is 0 to 40, so the grey runs from 107 to 147, centred on 127. */
                const auto v = (uint8_t) (127 + ((x * 31 + y * 17) % 41) - 20);
                image->setPixel (sxPackColour (255, v, v, v), x, y);
            }

        return image;
    }

    inline bool near (SxPixel p, uint32_t expected, int tolerance)
    {
        /* Every channel, alpha included, must lie within tolerance, with the bound inclusive. */
        const auto e = SxPixel::fromWord (expected);
        return std::abs (p.r - e.r) <= tolerance && std::abs (p.g - e.g) <= tolerance
            && std::abs (p.b - e.b) <= tolerance && std::abs (p.a - e.a) <= tolerance;
    }

    inline juce::String describe (SxPixel p)
    {
        return "(" + juce::String (p.r) + "," + juce::String (p.g) + "," + juce::String (p.b) + "," + juce::String (p.a) + ")";
    }
}
