/*
 * Composites a layer onto a base through an 8-bit mask using dodge, burn, mixes of the two, a
 * luminance overlay, multiply variants and a two-stage contrast blend. The five dodge and burn
 * entry points all forward to dodgeBurnFamily, which is steered by a Mix value and a grey-layer
 * flag. The two multiply entry points share multiplyFamily and differ only in the product lambda
 * they pass. Every pass first checks that the images share the base's size, then walks rows
 * through line pointers. Each base pixel is copied into a local before the destination pixel is
 * written.
 */
#include "SxMaskedBlends.h"

#include "core/images/SxImageAreas.h"
#include "filters/SxBlendModes.h"
#include "filters/SxToneCurves.h"

#include <algorithm>

namespace
{
    // The generic lambda lets one check cover both the RGBA images and the alpha mask. A null
    // image or any size mismatch makes the caller return without writing.
    bool fits (const SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
               const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask) noexcept
    {
        auto same = [&base] (const auto& image) { return ! image.isNull() && image.width == base.width && image.height == base.height; };
        return ! base.isNull() && same (destination) && same (layer) && same (mask);
    }

    SxPixel greyOf (SxPixel p) noexcept
    {
        // The integer mean truncates, so (10, 11, 12) gives 11 in all three channels; alpha is
        // kept.
        const auto v = (uint8_t) (((int) p.r + p.g + p.b) / 3);
        p.r = p.g = p.b = v;
        return p;
    }

    // This interpolates from burn to dodge by weight / 255. Weight 0 gives burn and 255 gives
    // dodge. Burn 40, dodge 200 and weight 128 give about 120.
    uint8_t mixByte (int burn, int dodge, int weight) noexcept
    {
        const float k = (float) weight / 255.0f;
        return SxPixel::clampToByte ((float) burn * (1.0f - k) + (float) dodge * k);
    }

    /** The common tail of the dodge and burn composites: D moves toward M by the layer's
        alpha keeping its own alpha, its alpha is scaled by the mask weight and the result
        is composited over the base. */
    SxPixel finishOverBase (SxPixel d, const SxPixel& m, const SxPixel& base, const SxPixel& layer, float maskWeight) noexcept
    {
        // The alpha is read before the move, so the result's alpha is the destination's original
        // alpha scaled by the mask weight, not the moved alpha.
        const uint8_t alpha = d.a;
        d.lerpTowards (m.toWord(), (float) layer.a / 255.0f);
        d.a = SxPixel::clampToByte (maskWeight * (float) alpha);

        // The result starts from the base pixel, so a mask weight of 0 gives d an alpha of 0 and
        // leaves exactly the base.
        SxPixel out = base;
        out.blendOver (d.toWord());
        return out;
    }

    // burn and dodge take one result as it stands. dodgeBurn mixes the two per channel by the
    // layer byte. lightness does that mix and then recomputes the converted g byte.
    enum class Mix { dodgeBurn, lightness, burn, dodge };

    void dodgeBurnFamily (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& layer,
                          const SxImageAlphaByte& mask, bool greyLayer, float opacity, Mix mix)
    {
        if (! fits (destination, base, layer, mask))
            return;

        for (int y = 0; y < base.height; ++y)
        {
            const auto* b = base.getLinePointer (y);
            const auto* l = layer.getLinePointer (y);
            const auto* m = mask.getLinePointer (y);
            auto* d = destination.getLinePointer (y);

            for (int x = 0; x < base.width; ++x)
            {
                const SxPixel bp = b[x];
                const SxPixel lp = greyLayer ? greyOf (l[x]) : l[x];
                SxPixel dodged {}, burned {};
                // Both results are computed for every pixel, even in modes that use only one of
                // them.
                pixelDodge (dodged, bp, lp);
                pixelBurn (burned, bp, lp);

                SxPixel target = bp;

                switch (mix)
                {
                    case Mix::burn:  target = burned; break;
                    case Mix::dodge: target = dodged; break;
                    case Mix::dodgeBurn:
                    case Mix::lightness:
                        // With a grey layer the three mix weights are equal, so every channel
                        // leans the same way.
                        target.r = mixByte (burned.r, dodged.r, lp.r);
                        target.g = mixByte (burned.g, dodged.g, lp.g);
                        target.b = mixByte (burned.b, dodged.b, lp.b);
                        break;
                }

                // Both the layer and the mixed target are converted in place. Only the target's g
                // byte is replaced, by mixing burned.g and dodged.g with the layer's converted g,
                // before the target is converted back to RGB.
                if (mix == Mix::lightness)
                {
                    SxPixel layerHls = lp;
                    pixelRgbToHsl (layerHls);
                    pixelRgbToHsl (target);
                    target.g = mixByte (burned.g, dodged.g, layerHls.g);
                    pixelHslToRgb (target);
                }

                // Opacity scales the weight only for the grey dodgeBurn case; every other mode
                // ignores its opacity argument.
                const float weight = greyLayer && mix == Mix::dodgeBurn ? (float) m[x] / 255.0f * opacity
                                                                         : (float) m[x] / 255.0f;
                d[x] = finishOverBase (d[x], target, bp, lp, weight);
            }
        }
    }

    template <typename Product>
    void multiplyFamily (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& layer,
                         const SxImageAlphaByte& mask, float opacity, const SxRect* area, Product&& product)
    {
        if (! fits (destination, base, layer, mask))
            return;

        const auto s = sximage::coveredPixels (area, base.width, base.height);

        for (int y = s.y0; y <= s.y1; ++y)
        {
            const auto* b = base.getLinePointer (y);
            const auto* l = layer.getLinePointer (y);
            const auto* m = mask.getLinePointer (y);
            auto* d = destination.getLinePointer (y);

            for (int x = s.x0; x <= s.x1; ++x)
            {
                const SxPixel bp = b[x], lp = l[x];
                // The braces list alpha first here, as in the other pixel literals of this file,
                // so the target keeps the base's alpha.
                const SxPixel target { bp.a, product (lp.r, bp.r), product (lp.g, bp.g), product (lp.b, bp.b) };
                // A zero mask byte or a transparent layer pixel gives weight 0 and leaves the
                // destination unchanged. Mask 255, layer alpha 255 and opacity 0.5 give about
                // 0.496.
                const float weight = (float) m[x] * ((float) lp.a * opacity) / 65535.0f;
                d[x].lerpTowards (target.toWord(), weight);
            }
        }
    }
}

//==============================================================================
void lightContrastBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, float amount)
{
    // This pass takes no mask, so it checks only the destination and the layer against the base.
    auto same = [&base] (const SxImageRgbaBytes& i) { return ! i.isNull() && i.width == base.width && i.height == base.height; };

    if (base.isNull() || ! same (destination) || ! same (layer))
        return;

    for (int y = 0; y < base.height; ++y)
    {
        const auto* b = base.getLinePointer (y);
        const auto* l = layer.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < base.width; ++x)
        {
            const SxPixel bp = b[x], lp = l[x];
            // lum is the base's mean brightness, in 0..1, since 765 is 3 x 255. It makes the
            // lightening step stronger on dark bases.
            const float lum = (float) ((int) bp.r + bp.g + bp.b) / 765.0f;

            auto channel = [lum, amount] (int layerByte, int baseByte)
            {
                const float k = (float) layerByte / 255.0f;
                const float v = (float) baseByte;
                float s1, s2;

                if (k > 0.5f)
                {
                    // lift grows from 0 at k 0.5 to 0.875 at k 1. Example with v 100, k 1 and lum
                    // 0.5: s1 = 100 + 100 x 0.7656 x 1.5, about 215; s2 = 215 x 1.5 clamps to 255.
                    const float lift = (k - 0.5f) * 1.75f;
                    s1 = (float) SxPixel::clampToByte (v + v * (lift * lift) * (2.0f - lum));
                    s2 = (float) SxPixel::clampToByte (s1 + (k - 0.5f) * s1);
                }
                else
                {
                    // k of exactly 0.5 takes this branch and leaves v unchanged. At k 0 the
                    // subtraction equals 255 - v, so s1 becomes 0.
                    s1 = (float) SxPixel::clampToByte (v - (1.0f - 2.0f * k) * (1.0f - v / 255.0f) * 255.0f);
                    s2 = (float) SxPixel::clampToByte (s1 - (1.0f - s1 / 255.0f) * 255.0f * (1.0f - 2.0f * k));
                }

                // amount 0 gives s1 alone, and amount 1 gives s2 alone.
                return SxPixel::clampToByte (s1 * (1.0f - amount) + s2 * amount);
            };

            d[x] = { lp.a, channel (lp.r, bp.r), channel (lp.g, bp.g), channel (lp.b, bp.b) };
        }
    }
}

void dodgeBurnThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                           const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask)
{
    dodgeBurnFamily (destination, base, layer, mask, false, 1.0f, Mix::dodgeBurn);
}

void dodgeBurnGreyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                               const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask, float opacity)
{
    dodgeBurnFamily (destination, base, layer, mask, true, opacity, Mix::dodgeBurn);
}

void dodgeBurnLightnessThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                    const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask)
{
    dodgeBurnFamily (destination, base, layer, mask, true, 1.0f, Mix::lightness);
}

void burnGreyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask)
{
    dodgeBurnFamily (destination, base, layer, mask, true, 1.0f, Mix::burn);
}

void dodgeGreyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                           const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask)
{
    dodgeBurnFamily (destination, base, layer, mask, true, 1.0f, Mix::dodge);
}

void overlayLuminanceThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                  const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask, const SxRect* area)
{
    if (! fits (destination, base, layer, mask))
        return;

    const auto s = sximage::coveredPixels (area, base.width, base.height);

    for (int y = s.y0; y <= s.y1; ++y)
    {
        const auto* b = base.getLinePointer (y);
        const auto* l = layer.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = s.x0; x <= s.x1; ++x)
        {
            const SxPixel bp = b[x], lp = l[x];
            // The weights sum to 1, so a grey layer gives f equal to its grey, up to truncation.
            const int f = (int) (0.15f * (float) lp.r + 0.7f * (float) lp.g + 0.15f * (float) lp.b);

            auto overlay = [f] (int c)
            {
                // Below 128 this multiplies, c x f / 128, so f = 128 leaves c unchanged. From 128
                // up it screens. For example c 200 and f 64 give 255 - 55 x 191 / 128 = 173, and c
                // 64 and f 64 give 32.
                const int v = c >= 128 ? 255 - (255 - c) * (255 - f) / 128 : (c * f) >> 7;
                return (uint8_t) std::clamp (v, 0, 255);
            };

            const SxPixel o { (uint8_t) ((int) lp.a * bp.a / 255), overlay (bp.r), overlay (bp.g), overlay (bp.b) };
            SxPixel out = d[x];
            out.blendOver (o.toWord());
            // Composited first, then pulled back toward the base by the inverse mask. Mask 0
            // returns the base and mask 255 keeps the composite.
            out.lerpTowards (bp.toWord(), 1.0f - (float) m[x] / 255.0f);
            d[x] = out;
        }
    }
}

void multiplySquaredThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask,
                                 float opacity, const SxRect* area)
{
    multiplyFamily (destination, base, layer, mask, opacity, area, [] (int l, int b)
    {
        // Shifting by 8 divides by 256, not 255. So 255 x 255 gives 254, and squaring that gives
        // 252.
        const int p = (l * b) >> 8;
        return (uint8_t) ((p * p) >> 8);
    });
}

void multiplyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask,
                          float opacity, const SxRect* area)
{
    multiplyFamily (destination, base, layer, mask, opacity, area, [] (int l, int b)
    {
        return (uint8_t) ((l * b) >> 8);
    });
}
