/*
 * Three colour passes over RGBA byte images. softGlow lifts brightness and contrast, blurs the
 * image from a sharp copy and hands both to softGlowCombine. toneCurveTint builds three 256-entry
 * tables once, then sends each pixel through brightness, contrast, hue shift and luminance tint in
 * that order. colouriseThroughMask multiplies each pixel by a colour and blends it back toward the
 * original by a mask weight. The last two return without writing when the sizes differ.
 */
#include "SxGlowToneColourise.h"

#include "filters/SxBlur.h"
#include "filters/SxCompositing.h"
#include "filters/SxTint.h"
#include "filters/SxToneCurves.h"

#include <array>
#include <cmath>
#include <memory>

void softGlow (SxImageRgbaBytes& image, uint32_t tintColour, float tintAmount, float radius,
               float glow, float brightness)
{
    if (image.isNull())
        return;

    // Both arguments come from brightness alone: a brightness of 0.8 passes 0.2 and 0.36.
    brightnessContrast (image, image, (float) ((double) brightness * 0.25), brightness * 0.45f, nullptr);

    // The copy is taken before the blur, because the blur writes image from it; after this line
    // image holds the blurred picture.
    SxImageRgbaBytes sharp (image, SxImageRgbaBytes::RawCopy {});
    boxBlur (sharp, image, radius);

    // The blurred picture is the combination's first image and takes the result; the
    // sharp copy is its second, which it also changes (and which is dropped here).
    softGlowCombine (image, sharp, 1.0f - glow, tintColour, tintAmount);
}

void toneCurveTint (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                    float contrast, uint32_t tintColour, float tintStrength, float hueShift)
{
    if (source.isNull() || destination.width != source.width || destination.height != source.height)
        return;

    // Clamping just inside ±1 keeps 1 - contrast in high from reaching zero and keeps contrast + 1
    // in low positive.
    if (contrast >= 1.0f)         contrast = 0.99f;
    else if (contrast <= -1.0f)   contrast = -0.99f;

    const double low = (double) contrast + 1.0;
    const double high = 1.0 / (1.0 - (double) contrast);

    SxPixel tint = SxPixel::fromWord (tintColour);
    tint.a = SxPixel::clampToByte ((float) tint.a * tintStrength);

    std::array<uint8_t, 256> upper {}, lower {}, bright {};
    // A negative contrast uses low as the exponent (-0.5 gives 0.5, a flatter curve); a positive
    // one uses high (0.5 gives 2, a steeper curve).
    const double power = contrast < 0.0f ? low : high;

    for (int v = 0; v < 256; ++v)
    {
        // upper serves bytes from 128 up and lower the rest, each half mapping through 0.5 x
        // t^power, mirrored about mid-grey; with power 2, v 64 gives n 0.502 and about 32.
        const double m = 2.0 * (1.0 - (double) v / 255.0);
        const double n = 2.0 * (double) ((float) v / 255.0f);
        upper[(size_t) v] = SxPixel::clampToByte ((float) ((1.0 - 0.5 * std::pow (m, power)) * 255.0));
        lower[(size_t) v] = SxPixel::clampToByte ((float) ((0.5 * std::pow (n, power)) * 255.0));

        const float j = (float) v;
        // A negative brightness scales toward black (-0.5 turns 200 into 100); a positive one
        // closes that share of the gap to white (0.5 turns 200 into 227.5 before clampToByte).
        bright[(size_t) v] = SxPixel::clampToByte (brightness < 0.0f ? (brightness + 1.0f) * j
                                                                      : (1.0f - j / 255.0f) * brightness * 255.0f + j);
    }

    for (int x = 0; x < source.width; ++x)
        for (int y = 0; y < source.height; ++y)
        {
            SxPixel p {};
            source.readPixel (p, x, y);

            if (brightness != 0.0f)
            {
                p.r = bright[p.r];
                p.g = bright[p.g];
                p.b = bright[p.b];
            }

            if (contrast != 0.0f)
            {
                auto curve = [&] (uint8_t v) { return v >= 128 ? upper[v] : lower[v]; };
                p.r = curve (p.r);
                p.g = curve (p.g);
                p.b = curve (p.b);
            }

            if (hueShift != 0.0f)
            {
                // The hue ends up in the red byte; the shift is masked to 8 bits, so hue 250 with
                // hueShift 0.1 gives 260 & 255 = 4.
                pixelRgbToHsl (p);
                const float shifted = hueShift * 100.0f + (float) p.r;
                // A non-finite or huge sum keeps the old hue rather than converting it to int.
                p.r = (uint8_t) ((std::isfinite (shifted) && std::fabs (shifted) < 1.0e9f ? (int) shifted : (int) p.r) & 255);
                pixelHslToRgb (p);
            }

            if (tint.a != 0)
                pixelTintByLuminance (p, tint.toWord());

            destination.setPixel (p.toWord(), x, y);
        }
}

void colouriseThroughMask (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t colour)
{
    if (image.isNull() || mask.width != image.width || mask.height != image.height)
        return;

    const SxPixel c = SxPixel::fromWord (colour);

    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            const SxPixel original = row[x];
            SxPixel p = original;
            // Dividing by 256 means a colour byte of 255 turns 200 into 199.
            p.r = (uint8_t) (((int) p.r * c.r) >> 8);
            p.g = (uint8_t) (((int) p.g * c.g) >> 8);
            p.b = (uint8_t) (((int) p.b * c.b) >> 8);

            // Mask 255 with colour alpha 255 gives 254/255; mask 0 gives weight 0, which restores
            // the original pixel.
            const float weight = (float) ((((int) m[x] * c.a) >> 8) & 255) / 255.0f;
            p.lerpTowards (original.toWord(), 1.0f - weight);
            row[x] = p;
        }
    }
}
