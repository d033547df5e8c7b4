/*
 * Converts between the source image and the run's working data, in both directions. On the way in,
 * one luminance byte per pixel is computed into a buffer sized to the source. Every input and
 * field-source view is then pointed at that buffer, and the settings are forced to colour,
 * one-byte, window-filtered input. On the way out, each pixel's 16-bit accumulator value becomes a
 * new luminance. That luminance is rebuilt with the source pixel's colour through XYZ or through
 * differences from grey, or is written as grey or two-byte grey. A gamut test can clip the
 * luminance or move the chromaticity so the RGB result fits 0..255.
 */
#include "SxFourierEqualise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

/*  The two ends of an equalisation run: the luminance it works on, and the accumulator
    turned back into pixels, as grey or with the source colour restored around the new
    luminance (linear XYZ, no gamma), limited to what the RGB gamut can show. */

namespace
{
    inline double luminanceOf (int r, int g, int b) noexcept
    {
        // Y from RGB with weights summing to 1, so white 255, 255, 255 gives about 255.
        return 0.212671 * r + 0.71516 * g + 0.072169 * b;
    }

    inline int roundedByte (double v) noexcept
    {
        // Rounds half up, then clamps into 0..255; for example, 254.6 gives 255 and -3.2 gives 0.
        const double t = std::trunc (v + 0.5);
        return t <= 0.0 ? 0 : (t >= 255.0 ? 255 : (int) t);
    }
}

int computeLuminanceBytes (const SxImageRgbaBytes& image, int byteCount, uint8_t*& array)
{
    const int pixels = image.width * image.height;

    // With no buffer passed in, one is allocated with new[] for byteCount / 4 pixels and handed
    // back through array.
    if (array == nullptr)
        array = new uint8_t[(size_t) std::max (0, byteCount / 4)];

    // Writes only as many pixels as both the image and the byte count allow. The return value is
    // still the image's full pixel count.
    const int count = std::min (pixels, byteCount / 4);

    for (int i = 0; i < count; ++i)
    {
        const auto& p = image.pixels[i];
        // Truncates rather than rounds, so 254.9 becomes 254.
        array[i] = (uint8_t) (int) luminanceOf (p.r, p.g, p.b);
    }

    return pixels;
}

void fourierHeLoadLuminance (FourierHeContext& context)
{
    auto& s = context.settings;
    auto& b = context.buffers;
    const auto& image = *context.io.source;

    b.width = image.width;
    b.height = image.height;
    const size_t pixels = (size_t) b.width * (size_t) b.height;

    fourierHeEnsureCapacity (b.luminance, pixels, 0.9);

    // An empty image leaves the buffer unallocated and skips the conversion, so every view below
    // is null.
    if (pixels > 0)
    {
        auto* array = b.luminance.data.get();
        // Passing pixels × 4 as the byte count covers exactly every pixel, and because array is
        // non-null nothing new is allocated.
        computeLuminanceBytes (image, (int) (pixels * 4), array);
    }

    const uint8_t* lum = b.luminance.data.get();
    // All views share the luminance, so one-byte and two-byte readers see the same bytes. A pixel
    // step of 1 and no bias maps match this plain layout.
    b.input = b.inputLow = b.reference = b.fieldSource = b.fieldSourceLow = lum;
    b.pixelStep = 1;
    b.horizontalBias = b.verticalBias = nullptr;

    // Forces colour input, window filtering and one-byte precision, whatever was set before the
    // load.
    s.inputKind = 0;
    s.biasedDiffusion = 0;
    s.twoByteInput = false;
}

//==============================================================================
int fourierHeLimitToGamut (float& x, float& y, int& luminance, bool adjust)
{
    // Picks the RGB channel that limits chromaticity (x, y). Regions 0, 1 and 2 use the first,
    // second and third rows of the XYZ-to-RGB matrix below, split by lines through (0.3128,
    // 0.329).
    const double xd = x, yd = y;
    int region;

    if (yd > 0.329)
        region = (xd <= 0.3128 || (xd - 0.3128) * 0.176247 / 0.10651899999999997 <= yd - 0.329) ? 1 : 0;
    else
        region = ((yd - 0.329) * 0.008145999999999987 / (-0.17480500000000002) > xd - 0.3128) ? 2 : 0;

    // A y of zero or less cannot be divided by, so nothing changes and 0 is returned.
    if (yd <= 0.0)
        return 0;

    // X/Y and Z/Y at unit luminance, so q is the chosen channel's value per unit of luminance.
    const double xr = xd / yd, zr = (1.0 - xd - yd) / yd;
    double q;

    if (region == 0)
        q = 3.240479 * xr - 1.53715 - 0.498535 * zr;
    else if (region == 1)
        q = 1.876992 - 0.969256 * xr + 0.041556 * zr;
    else
        q = 0.055648 * xr - 0.204043 + 1.057311 * zr;

    // A chromaticity whose limiting channel cannot rise puts no bound on the luminance.
    if (! (q > 0.0))
        return 0;

    // The largest luminance at which that channel reaches 255; for example, q = 2 gives limit 127.
    // Huge values are capped at the int maximum before conversion.
    const double limitValue = 255.0 / q;
    const int limit = limitValue >= 2147483647.0 ? 2147483647 : (int) limitValue;
    const int target = luminance;

    // Within the limit nothing changes, and 0 tells the caller that X and Z can simply be scaled.
    if (target <= limit)
        return 0;

    // Without adjustment, the luminance is clipped to the limit and the chromaticity is kept. The
    // caller then scales X and Z by the clipped value.
    if (! adjust)
    {
        luminance = limit;
        return 0;
    }

    // A target of 255 or more is reset to the point (0.3128, 0.329) at luminance 255, and the
    // excess is returned.
    if (target >= 255)
    {
        x = 0.3128f;
        y = 0.329f;
        luminance = 255;
        return target - limit;
    }

    // Otherwise the chromaticity slides along the line of slope m toward (0.3128, 0.329), to a new
    // y of t solved from the chosen channel's row with o = 255 / target.
    const double m = (0.3128 - xd) / (0.329 - yd);
    const double o = 255.0 / (double) target;
    double t;

    if (region == 0)
        t = (3.739014 * xd - 3.739014 * m * yd - 0.498535) / (o - 3.739014 * m + 1.53715 - 0.498535);
    else if (region == 1)
        t = (1.010812 * m * yd - 1.010812 * xd + 0.041556) / (o + 1.010812 * m - 1.876992 + 0.041556);
    else
        t = (1.001663 * m * yd - 1.001663 * xd + 1.057311) / (o + 1.001663 * m + 0.204043 + 1.057311);

    x = (float) ((t - yd) * m + xd);
    y = (float) t;
    // The positive excess tells the caller to rebuild X and Z from the moved chromaticity at the
    // full target luminance.
    return target - limit;
}

void fourierHeRestoreColour (int colourMode, int16_t acc, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    const int R = red, G = green, B = blue;
    int e = ((int) acc + 16320) / 128;
    const int g = std::clamp (e, 0, 255);

    // Mode 4, neutral pixels and pixels below all three small thresholds come out as pure grey g.
    if (colourMode == 4 || (R == G && G == B)
         || ((double) R < 5.20209854658134 && (double) G < 1.898288494882264 && (double) B < 14.356364921226566))
    {
        red = green = blue = (uint8_t) g;
        return;
    }

    // Modes outside 0..8 leave the pixel's bytes untouched.
    if (colourMode < 0 || colourMode > 8)
        return;

    int out[3];

    if (colourMode <= 3)
    {
        // The source colour in XYZ, with each component truncated to an integer.
        const int X = (int) (0.392453 * R + 0.37758 * G + 0.180423 * B);
        const int Y = (int) luminanceOf (R, G, B);
        const int Z = (int) (0.009334 * R + 0.119193 * G + 0.950227 * B);
        int64_t newX, newZ;

        // Brightening can leave the gamut, so the chromaticity is tested. Modes 0 and 1 may move
        // it, while modes 2 and 3 only clip e.
        if (e > Y)
        {
            const float sum = (float) (X + Y + Z);
            float cx = (float) X / sum, cy = (float) Y / sum;
            const bool adjust = colourMode == 0 || colourMode == 1;

            if (fourierHeLimitToGamut (cx, cy, e, adjust) != 0)
            {
                newX = (int64_t) ((float) e * cx / cy);
                newZ = (int64_t) ((1.0 - (double) cx - (double) cy) * (double) e / (double) cy);
            }
            else
            {
                // Scaling X and Z by e/Y keeps the chromaticity; for example, Y 100 raised to e
                // 150 multiplies both by 1.5.
                newX = (int64_t) X * e / Y;
                newZ = (int64_t) Z * e / Y;
            }
        }
        else
        {
            // When darkening, a negative e is raised to 0, which gives black.
            e = std::max (e, 0);
            newX = (int64_t) X * e / Y;
            newZ = (int64_t) Z * e / Y;
        }

        const double xv = (double) newX, yv = (double) e, zv = (double) newZ;
        // Back to RGB, with each channel rounded and clamped into 0..255.
        out[0] = roundedByte (3.240479 * xv - 1.53715 * yv - 0.498535 * zv);
        out[1] = roundedByte (-0.969256 * xv + 1.876992 * yv + 0.041556 * zv);
        out[2] = roundedByte (0.055648 * xv - 0.204043 * yv + 1.057311 * zv);
    }
    else
    {
        // D rescales the differences d from Y so they sit around the new grey g. It is the ratio
        // of the two min() terms, and the +1 keeps the denominator above zero.
        const int Y = (int) luminanceOf (R, G, B);
        const int d[3] = { R - Y, G - Y, B - Y };
        const int mx = std::max ({ d[0], d[1], d[2] });
        const int mn = std::abs (std::min ({ d[0], d[1], d[2] }));
        const double D = (double) std::min (mx * g, (255 - g) * mn) / (double) (std::min (mx * Y, (255 - Y) * mn) + 1);

        for (int c = 0; c < 3; ++c)
            out[c] = (uint8_t) (int) ((double) d[c] * D + (double) g);

        // Modes 7 and 8 pull bright pixels toward grey by h, the mean brightness to the eighth
        // power; for example, 0.9 gives about 0.43.
        if (colourMode >= 7)
        {
            double h = (double) (R + G + B) / 765.0;
            h *= h;
            h *= h;
            h *= h;
            const float hf = (float) h;

            for (int c = 0; c < 3; ++c)
                out[c] = (int) ((float) out[c] * (1.0f - hf) + (float) ((float) g * hf));
        }
    }

    const int brightest = std::max ({ R, G, B });

    // Modes 1, 3, 6 and 8 blend sources whose brightest channel is below 127 toward grey by ((255
    // − max) / 255)³. For example, max 0 blends fully and max 126 blends about 0.13.
    if ((colourMode == 1 || colourMode == 3 || colourMode == 6 || colourMode == 8) && brightest < 127)
    {
        const double fraction = (double) (255 - brightest) / 255.0;
        const float u = (float) (fraction * fraction * fraction);

        for (int c = 0; c < 3; ++c)
            out[c] = (int) ((float) out[c] * (1.0f - u) + (float) ((float) g * u));
    }

    red = (uint8_t) out[0];
    green = (uint8_t) out[1];
    blue = (uint8_t) out[2];
}

void fourierHeWriteOutput (const FourierHeSettings& s, FourierHeBuffers& b)
{
    // Without an io, a destination or an accumulator, nothing is written.
    auto* destination = s.io != nullptr ? s.io->destination : nullptr;

    if (destination == nullptr || b.output == nullptr)
        return;

    const int16_t* acc = b.output;
    // Without a separate source, the destination supplies the colour, and each pixel's colour is
    // read before it is overwritten.
    const auto* source = s.io->source != nullptr ? s.io->source : destination;

    for (int y = 0; y < b.height; ++y)
    {
        // Each row starts width x 4 bytes after the last.
        b.outputRow = reinterpret_cast<uint8_t*> (destination->getLinePointer (y));
        SxPixel* row = destination->getLinePointer (y);
        const SxPixel* sourceRow = source->getLinePointer (y);

        for (int x = 0; x < b.width; ++x)
        {
            auto& p = row[x];
            const int16_t value = acc[(size_t) y * (size_t) b.width + (size_t) x];

            // inputKind 0 means colour output through fourierHeRestoreColour; any other kind gives
            // grey, in two-byte or one-byte form.
            if (s.inputKind == 0)
            {
                uint8_t r = sourceRow[x].r, g = sourceRow[x].g, bl = sourceRow[x].b;
                fourierHeRestoreColour (s.colourMode, value, r, g, bl);
                p.r = r;
                p.g = g;
                p.b = bl;
            }
            else if (s.twoByteOutput)
            {
                // Two-byte value 2 × acc + 32640, clamped to 16 bits. For example, acc 0 gives
                // 32640: high byte 127 in red and green, and low byte 128 in blue.
                const int v = std::clamp (2 * (int) value + 32640, 0, 65535);
                p.r = (uint8_t) (v >> 8);
                p.g = (uint8_t) (v >> 8);
                p.b = (uint8_t) (v & 255);
            }
            else if (! s.clippingDiagnostic)
            {
                // Grey goes into all three colour bytes of the pixel.
                const auto grey = (uint8_t) std::clamp (((int) value + 16320) >> 7, 0, 255);
                // Same mapping as in fourierHeRestoreColour but with an arithmetic shift, so
                // negative sums round down. With clippingDiagnostic set, these pixels are left as
                // they were.
                p.r = p.g = p.b = grey;
            }
        }
    }
}
