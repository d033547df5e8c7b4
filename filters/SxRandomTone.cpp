/*
 * Builds three 256-entry per-channel lookup curves from a seed and strengths, then maps a single
 * pixel or a whole image through them. Both the pixel and image paths go through
 * buildRandomToneCurves, so the same seed and strengths give the same curves. A separate
 * brightness-contrast step precomputes one 256-entry table from single-precision channel
 * arithmetic and applies it to the image in place.
 */
#include "SxRandomTone.h"
#include "SxToneCurves.h"
#include "SxBlendSupport.h"
#include "core/util/SxRandom.h"

#include <cmath>

using namespace sxblend;

namespace
{
    constexpr double singlePi = 3.1415927410125732;

    uint8_t curveValue (int v, float k) noexcept
    {
        // The bump is (1 - cos) / 2 of an angle running 0..pi up to 127 and back down
        // from 128. At 255 the single-precision pi leaves a remainder of about 2e-15 that
        // would pull a negative offset's white down to 254; the end points are fixed.
        if (v == 0 || v == 255)
            return (uint8_t) v;

        double result;

        if (v <= 127)
        {
            // 0.0078125 is 1/128, so the angle runs from 0 to 127/128 pi. For v = 64 and k = 40, w
            // = 0.5 and the result is 84.
            const double angle = (double) ((float) v * 0.0078125f) * singlePi;
            const double w = (1.0 - std::cos (angle)) * 0.5;
            result = (double) k * w + (double) v;
        }
        else
        {
            const double angle = (double) ((float) (v - 127) * 0.0078125f) * singlePi;
            const double u = (1.0 - std::cos (angle)) * 0.5;
            // The rising branch gives w close to 1 at v = 127, and the falling branch gives 1 - u
            // close to 1 at v = 128. The offset is therefore near k on both sides of the middle
            // and falls to zero towards 255.
            result = (double) k * (1.0 - u) + (double) v;
        }

        return toByte (std::trunc (result));
    }

    void fillCurve (std::vector<uint8_t>& table, int channel, int seed, float strength)
    {
        // The channel index keeps the three offsets of one seed apart. A random value of 0.5 gives
        // k = 0, which makes an identity curve whatever the strength.
        const float k = (hashRandomFloat (channel, seed) * 0.7f - 0.35f) * (strength * 128.0f);
        table.clear();
        table.reserve (256);

        for (int v = 0; v < 256; ++v)
            table.push_back (curveValue (v, k));
    }
}

void buildRandomToneCurves (int seed, float redStrength, float greenStrength, float blueStrength,
                            std::vector<uint8_t>& red, std::vector<uint8_t>& green, std::vector<uint8_t>& blue)
{
    fillCurve (red, 0, seed, redStrength);
    fillCurve (green, 1, seed, greenStrength);
    fillCurve (blue, 2, seed, blueStrength);
}

void pixelRandomToneCurves (SxPixel& pixel, int seed, float redStrength, float greenStrength, float blueStrength)
{
    // All three tables are rebuilt on every call. Mapping many pixels through
    // applyRandomToneCurves builds them only once.
    std::vector<uint8_t> r, g, b;
    buildRandomToneCurves (seed, redStrength, greenStrength, blueStrength, r, g, b);
    pixel.r = r[pixel.r];
    pixel.g = g[pixel.g];
    pixel.b = b[pixel.b];
}

void applyRandomToneCurves (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int seed,
                            float redStrength, float greenStrength, float blueStrength)
{
    if (destination.isNull())
        return;

    std::vector<uint8_t> r, g, b;
    buildRandomToneCurves (seed, redStrength, greenStrength, blueStrength, r, g, b);

    for (int y = 0; y < destination.height; ++y)
    {
        auto* d = destination.getLinePointer (y);
        // Rows and columns outside the source read as transparent black. Every curve keeps 0 at 0,
        // so those pixels stay 0, 0, 0, 0.
        const bool inside = y < source.height && ! source.isNull();
        const auto* s = inside ? source.getLinePointer (y) : nullptr;

        for (int x = 0; x < destination.width; ++x)
        {
            SxPixel p = (inside && x < source.width) ? s[x] : SxPixel { 0, 0, 0, 0 };
            p.r = r[p.r];
            p.g = g[p.g];
            p.b = b[p.b];
            d[x] = p;
        }
    }
}

//==============================================================================
namespace
{
    uint8_t brightnessContrastChannel (uint8_t channel, float brightness, float contrast) noexcept
    {
        int c = channel;

        // For example, c = 100 with brightness 0.5 gives (155 / 255) x 127.5 + 100 = 177.5, which
        // is stored as 177.
        if (brightness < 0.0f)
            c = toByte ((float) c * (brightness + 1.0f));
        else if (brightness >= 1.0f)
            c = 255;    // full brightness is white, as the tone curves keep 255 (the float sum can fall a hair short)
        else if (brightness > 0.0f)
            c = toByte ((1.0f - (float) c / 255.0f) * brightness * 255.0f + (float) c);

        if (contrast == 0.0f)
            return (uint8_t) c;

        const float v = (float) c / 255.0f;
        float n, scaled;

        // With a negative contrast the exponent contrast + 1 lies between 0.01 and 1. That raises
        // n, which draws values towards mid-grey.
        if (contrast < 0.0f)
        {
            n = 2.0f * (v > 0.5f ? 1.0f - v : v);
            scaled = 0.5f * std::pow (n, contrast + 1.0f);
        }
        else
        {
            // With a positive contrast the exponent 1 / (1 - contrast) is above 1 and pushes
            // values away from mid-grey. For example, contrast 0.5 with v = 0.25 gives n = 0.5 and
            // scaled = 0.125, which becomes 31.
            n = 2.0f * std::max (0.0f, v > 0.5f ? 1.0f - v : v);
            scaled = 0.5f * std::pow (n, 1.0f / (1.0f - contrast));
        }

        return toByte (255.0f * (v > 0.5f ? 1.0f - scaled : scaled));
    }
}

void brightnessContrastDirect (SxImageRgbaBytes& image, float brightness, float contrast)
{
    if (image.isNull())
        return;

    // The limit keeps 1 - contrast away from zero and contrast + 1 above zero, so both exponents
    // stay finite and positive.
    if (contrast >= 1.0f)
        contrast = 0.99f;
    else if (contrast <= -1.0f)
        contrast = -0.99f;

    // Each channel's result depends on its own value alone, so three 256-entry tables
    // give the per-pixel arithmetic exactly.
    uint8_t table[256];

    for (int v = 0; v < 256; ++v)
        table[v] = brightnessContrastChannel ((uint8_t) v, brightness, contrast);

    applyChannelTable (image, table);
}
