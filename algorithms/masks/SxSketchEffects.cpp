/*
 * Builds colour, overlay and desaturated sketch looks from per-pixel kernels and grey maps. Each
 * image function checks the sizes and reads its lightness map from the source before copying the
 * source into the destination. It then derives blurred or inverted grey maps at radii scaled by
 * sizeUnit and rewrites every destination pixel with one or two of the kernels. The richer
 * sketches start from levelledCopy, chain into sketchColour and then blend through masks built by
 * bandMask. The kernels switch between RGB and the HLS byte form and pull their results back
 * toward the original pixel by weights taken from a blurred grey.
 */
#include "SxSketchEffects.h"

#include "SxAutoLevels.h"
#include "SxMaskedBlends.h"
#include "filters/SxBlendModes.h"
#include "filters/SxBlur.h"
#include "filters/SxToneCurves.h"
#include "filters/SxUnsharpMask.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // Overlay on bytes: a lightness from 128 up screens toward white, below 128 it multiplies.
    // Example l = 200, g = 100: 255 - 55 x 155 / 128 = 188.4, giving 188; l = 64, g = 64 gives 32.
    uint8_t overlay (int l, int g) noexcept
    {
        if (l >= 128)
            return SxPixel::clampToByte (255.0f - (float) (255 - l) * (float) (255 - g) / 128.0f);

        return SxPixel::clampToByte ((float) l * (float) g / 128.0f);
    }

    // Example blur 130: t = 0.51, weight 1 - 0.06 / 0.15 = 0.6; blur 160 (t = 0.63) gives 0.
    float highlightWeight (uint8_t blur) noexcept
    {
        const float t = (float) blur / 255.0f;

        if (t >= 0.6f)
            return 0.0f;

        if (t >= 0.45f)
            return 1.0f - (t - 0.45f) / 0.15f;

        return 1.0f;
    }

    void towardSource (SxPixel& p, const SxPixel& source, float k) noexcept
    {
        p.lerpTowards (source.toWord(), k);
    }

    /** In HLS form: lightness overlaid (or inverted-overlaid) with the grey, saturation scaled. */
    void overlayLightness (SxPixel& hls, uint8_t grey, bool inverted, float saturation) noexcept
    {
        // Green holds lightness and blue saturation in the HLS byte form. The inverted overlay
        // uses 255 - grey, so a dark grey lightens. A saturation factor above 1 is limited to 255
        // by clampToByte.
        hls.g = overlay (hls.g, inverted ? 255 - grey : grey);
        hls.b = SxPixel::clampToByte ((float) hls.b * saturation);
    }

    // Example: a 2048 x 1536 image gives 2, so the 142 radius in sketchColour becomes 284.
    float sizeUnit (const SxImageRgbaBytes& image) noexcept
    {
        return (float) std::max (image.width, image.height) / 1024.0f;
    }

    bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
    {
        // Null images count as mismatched, so every image function returns before touching either
        // image.
        return ! a.isNull() && ! b.isNull() && a.width == b.width && a.height == b.height;
    }

    std::unique_ptr<SxImageAlphaByte> lightnessMap (const SxImageRgbaBytes& image)
    {
        // A new map owned by the caller, holding one pixelLightness byte per source pixel.
        auto map = std::make_unique<SxImageAlphaByte> (image.width, image.height);

        for (int y = 0; y < image.height; ++y)
        {
            const auto* s = image.getLinePointer (y);
            auto* d = map->getLinePointer (y);

            for (int x = 0; x < image.width; ++x)
                d[x] = (uint8_t) pixelLightness (s[x].toWord());
        }

        return map;
    }

    /** The levelled copy the richer sketches start from. */
    std::unique_ptr<SxImageRgbaBytes> levelledCopy (const SxImageRgbaBytes& image)
    {
        // The levels run on the copy only, so the source stays unchanged.
        std::unique_ptr<SxImageRgbaBytes> copy (image.createCopy());
        levelsRgba (*copy, 0, 255, 0.4f, 1.0f, nullptr);
        return copy;
    }

    template <typename Band>
    void bandMask (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, Band&& band)
    {
        // A null image or a mask of another size leaves the mask untouched.
        if (image.isNull() || mask.width != image.width || mask.height != image.height)
            return;

        for (int y = 0; y < image.height; ++y)
        {
            const auto* s = image.getLinePointer (y);
            auto* d = mask.getLinePointer (y);

            for (int x = 0; x < image.width; ++x)
            {
                // The mean of R, G and B is truncated to a whole grey before the band shape is
                // applied, e.g. (10 + 20 + 31) / 3 = 20.33 gives 20.
                const int grey = (int) ((float) ((int) s[x].r + s[x].g + s[x].b) / 3.0f);
                // Limiting to 0..1 turns negative ramps from the band shapes into 0.
                d[x] = SxPixel::clampToByte (std::clamp (band ((float) grey), 0.0f, 1.0f) * 255.0f);
            }
        }
    }
}

//==============================================================================
SxPixel sketchShadePixel (const SxPixel& source, uint8_t grey, uint8_t blur, float amount, float saturation) noexcept
{
    SxPixel out = source;
    // Lightness is overlaid twice. Where the blurred grey is bright (h below 1), the first result
    // is pulled toward the source by 1 - h before the second overlay. The final pull by 1 - h / 2
    // ranges from 0.5 at h = 1 to 1 at h = 0.
    const float h = highlightWeight (blur);

    pixelRgbToHsl (out);
    overlayLightness (out, grey, false, saturation);

    if (h < 1.0f)
    {
        pixelHslToRgb (out);
        towardSource (out, source, 1.0f - h);
        pixelRgbToHsl (out);
    }

    overlayLightness (out, grey, false, saturation);
    pixelHslToRgb (out);
    towardSource (out, source, 1.0f - h * 0.5f);

    // An amount below 1 adds one last pull by 1 - amount; an amount of 1 or more leaves the result
    // as it is.
    if (amount < 1.0f)
        towardSource (out, source, 1.0f - amount);

    return out;
}

SxPixel sketchLightPixel (const SxPixel& source, uint8_t grey, uint8_t blur, float amount, float saturation) noexcept
{
    SxPixel out = source;
    const float t = (float) blur / 255.0f;
    // w is 0 up to a blurred grey of half range and rises to 1 at 255. Example blur 204: t = 0.8
    // and w = 0.6; a source with R + G + B = 383 then gives mix = 0.3 and a pull of 0.7 in each
    // pass.
    const float w = t < 0.5f ? 0.0f : (t - 0.5f) * 2.0f;
    const float mix = (float) ((int) source.r + source.g + source.b) / 765.0f * w;

    // Two identical passes, each working on the previous pass's result but pulled toward the
    // unchanged source.
    for (int pass = 0; pass < 2; ++pass)
    {
        pixelRgbToHsl (out);
        overlayLightness (out, grey, true, saturation);
        pixelHslToRgb (out);
        towardSource (out, source, 1.0f - mix);
    }

    if (amount < 1.0f)
        towardSource (out, source, 1.0f - amount);

    return out;
}

SxPixel sketchOverlayPixel (const SxPixel& source, uint8_t grey, uint8_t blur, float amount) noexcept
{
    SxPixel out = source;
    const float h = highlightWeight (blur);

    // An h of 0 skips the first overlay; a partial h pulls that overlay back by 1 - h.
    if (h > 0.0f)
    {
        pixelOverlayGray (out, source, grey);

        if (h < 1.0f)
            towardSource (out, source, 1.0f - h);
    }

    // The copy gives the second overlay a base that is separate from the pixel being written.
    const SxPixel current = out;
    pixelOverlayGray (out, current, grey);
    towardSource (out, source, 1.0f - h * 0.5f);

    if (amount < 1.0f)
        towardSource (out, source, 1.0f - amount);

    return out;
}

SxPixel midtoneContrastPixel (const SxPixel& source, uint8_t grey, float amount) noexcept
{
    const float t = (float) grey / 255.0f;
    float s;

    // s rises smoothly from 0 at grey 0 to 1 at t = 0.5 and falls back to 0 at 255; the pixel is
    // then pulled toward the source by s. Example grey 64: t = 0.25, s = 2 x 0.25 = 0.5; grey 191
    // also gives about 0.5.
    if (t <= 0.5f)
    {
        s = (3.0f - 4.0f * t) * (2.0f * t) * (2.0f * t);
    }
    else
    {
        const float d = 1.0f - (t - 0.5f) * 2.0f;
        s = (3.0f - 2.0f * d) * d * d;
    }

    const float e = 1.0f - s;
    SxPixel out = source;
    pixelBrightnessContrast (out, -0.05f, 0.55f);
    towardSource (out, source, 1.0f - e);

    if (amount < 1.0f)
        towardSource (out, source, 1.0f - amount);

    return out;
}

//==============================================================================
void sketchColour (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                   float shadeAmount, float lightAmount, float saturation)
{
    if (! sameSize (destination, source))
        return;

    // The lightness map is read from the source before the copy, and no copy is made when both are
    // the same image, so the maps reflect the original pixels.
    const float u = sizeUnit (source);
    auto light = lightnessMap (source);
    if (&destination != &source)
        destination.copyFrom (source);

    // blurLight is a wide smooth blur of the lightness (142 u) and guides the highlights of the
    // light pass; keep is the unblurred lightness used as that pass's grey.
    SxImageAlphaByte blurLight (light->width, light->height);
    fastBlurSmoothAlpha (*light, blurLight, 142.0f * u);
    SxImageAlphaByte keep (*light);

    // light becomes the inverted lightness blurred at 12 u. g2 becomes that result blurred again
    // at 2 u and inverted back. The shade pass uses them as its grey and its highlight guide.
    light->invertInRect (nullptr);
    SxImageAlphaByte g2 (*light);
    fastBlurSmoothAlpha (g2, *light, 12.0f * u);
    fastBlurSmoothAlpha (*light, g2, 2.0f * u);
    g2.invertInRect (nullptr);

    for (int y = 0; y < destination.height; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* k = keep.getLinePointer (y);
        const auto* bl = blurLight.getLinePointer (y);
        const auto* l = light->getLinePointer (y);
        const auto* g = g2.getLinePointer (y);

        for (int x = 0; x < destination.width; ++x)
        {
            // Each pixel gets the light pass first and then the shade pass on that result, both
            // with the caller's saturation.
            const SxPixel p = sketchLightPixel (d[x], k[x], bl[x], lightAmount, saturation);
            d[x] = sketchShadePixel (p, l[x], g[x], shadeAmount, saturation);
        }
    }
}

void sketchColourLight (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float saturation)
{
    if (! sameSize (destination, source))
        return;

    auto light = lightnessMap (source);
    if (&destination != &source)
        destination.copyFrom (source);
    SxImageAlphaByte blurLight (light->width, light->height);
    // Only the light pass runs, at full amount: its grey is the unblurred lightness and its
    // highlight guide is the 142 u smooth blur.
    fastBlurSmoothAlpha (*light, blurLight, 142.0f * sizeUnit (source));

    for (int y = 0; y < destination.height; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* l = light->getLinePointer (y);
        const auto* bl = blurLight.getLinePointer (y);

        for (int x = 0; x < destination.width; ++x)
            d[x] = sketchLightPixel (d[x], l[x], bl[x], 1.0f, saturation);
    }
}

void sketchOverlay (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount)
{
    if (! sameSize (destination, source))
        return;

    // The inverted lightness is the overlay grey; its plain blur at 17 u, inverted back, is the
    // highlight guide.
    auto inverse = lightnessMap (source);
    inverse->invertInRect (nullptr);
    if (&destination != &source)
        destination.copyFrom (source);

    SxImageAlphaByte blurInverse (inverse->width, inverse->height);
    fastBlurAlpha (*inverse, blurInverse, 17.0f * sizeUnit (source));
    blurInverse.invertInRect (nullptr);

    for (int y = 0; y < destination.height; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* g = inverse->getLinePointer (y);
        const auto* b = blurInverse.getLinePointer (y);

        for (int x = 0; x < destination.width; ++x)
            d[x] = sketchOverlayPixel (d[x], g[x], b[x], amount);
    }
}

void sketchColourLevelled (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                           float shadeAmount, float lightAmount, float saturation)
{
    if (! sameSize (destination, source))
        return;

    // Levels run on a private copy, so the source is never altered, even when it is also the
    // destination.
    auto copy = levelledCopy (source);
    sketchColour (destination, *copy, shadeAmount, lightAmount, saturation);
}

void sketchColourToned (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                        float shadeAmount, float lightAmount, float saturation)
{
    if (! sameSize (destination, source))
        return;

    sketchColourLevelled (destination, source, shadeAmount, lightAmount, saturation);

    // tone is a snapshot of the levelled sketch. Both masks and both blends read from it, so the
    // shadow mask is not affected by the dodge and burn that comes before it.
    std::unique_ptr<SxImageRgbaBytes> tone (destination.createCopy());
    SxImageAlphaByte mask (destination.width, destination.height);

    // The mask is reused: first filled for greys 125..175 with a 55 feather, then refilled for
    // 0..75 with a 25 feather.
    toneBandMask (*tone, mask, 125, 175, 55);
    dodgeBurnGreyThroughMask (destination, destination, *tone, mask, 0.45f);

    toneBandMask (*tone, mask, 0, 75, 25);
    multiplySquaredThroughMask (destination, destination, *tone, mask, 1.0f, nullptr);
}

void sketchDesaturated (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                        float shadeAmount, float lightAmount, float sharpen, float colourKeep)
{
    if (! sameSize (destination, source))
        return;

    const float u = sizeUnit (source);
    desaturateWeighted (destination, source, 0.33f, 0.34f, 0.33f, 1.0f - colourKeep);

    auto levelled = levelledCopy (destination);
    // The sketch works on a levelled copy of the desaturated picture, with saturation raised by
    // 1.25, and writes into the destination.
    sketchColour (destination, *levelled, shadeAmount, lightAmount, 1.25f);

    std::unique_ptr<SxImageRgbaBytes> sharp (destination.createCopy());
    // The unsharp radius scales with u, e.g. 100 for u = 2.
    fastUnsharpMask (*sharp, destination, 50.0 * (double) u, (double) sharpen);

    SxImageAlphaByte mask (destination.width, destination.height);
    // The mask comes from the levelled desaturated copy. It is 1 for greys 25..255 and ramps down
    // to 0 at grey 0, and blendOverThroughMask lays sharp over the destination through it.
    toneBandMask (*levelled, mask, 25, 255, 25);
    destination.blendOverThroughMask (*sharp, mask);
}

//==============================================================================
void toneBandMask (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int low, int high, int feather)
{
    const float lo = (float) low, hi = (float) high, f = (float) feather;

    // Example low 125, high 175, feather 55: grey 100 gives 1 - 25 / 55 = 0.545, a byte of 139;
    // grey 240 gives 0.
    bandMask (image, mask, [=] (float grey)
    {
        if (grey >= lo && grey <= hi)
            return 1.0f;

        // With a feather of 0 neither ramp condition can hold, so the divisions are never reached.
        if (lo - f < grey && grey < lo)
            return 1.0f - (lo - grey) / f;

        if (hi < grey && grey < hi + f)
            return 1.0f - (grey - hi) / f;

        return 0.0f;
    });
}

void toneBandMaskUpper (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int low, int high, int feather)
{
    const float lo = (float) low, hi = (float) high, f = (float) feather;

    // Example low 100, high 150, feather 40: grey 120 gives 1, grey 170 gives 0.5 (127), and grey
    // 90 gives -0.5, which bandMask limits to 0.
    bandMask (image, mask, [=] (float grey)
    {
        if (grey >= lo && grey < hi)
            return 1.0f;

        // Without a feather there is no ramp (and no division by zero).
        if (f > 0.0f && grey < hi + f)
            return 1.0f - std::fabs (grey - hi) / f;

        return 0.0f;
    });
}
