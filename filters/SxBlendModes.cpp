#include "SxBlendModes.h"
#include "SxBlendSupport.h"
#include "SxToneCurves.h"

#include <algorithm>
#include <array>
#include <cstdlib>

using namespace sxblend;

namespace
{
    //==============================================================================
    // Walking helpers. Each loop reads the base and layer pixels by value before it
    // writes the destination, so any of the images may be the same one.

    template <typename... Images>
    Span commonSpan (const SxRect* area, int width, int height, const Images&... images) noexcept
    {
        auto s = intersectArea (area, width, height);
        (s.limitTo (images.width, images.height), ...);
        return s;
    }

    template <typename Fn>
    void walkColour (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer, const Span& s, Fn&& fn) noexcept
    {
        for (int y = s.y0; y < s.y1; ++y)
        {
            auto* d = destination.getLinePointer (y);
            const auto* b = base.getLinePointer (y);
            const auto* l = layer.getLinePointer (y);

            for (int x = s.x0; x < s.x1; ++x)
                fn (d[x], b[x], l[x]);
        }
    }

    template <typename Fn>
    void walkMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageAlphaByte& mask, const Span& s, Fn&& fn) noexcept
    {
        for (int y = s.y0; y < s.y1; ++y)
        {
            auto* d = destination.getLinePointer (y);
            const auto* b = base.getLinePointer (y);
            const auto* m = mask.getLinePointer (y);

            for (int x = s.x0; x < s.x1; ++x)
                fn (d[x], b[x], (int) m[x]);
        }
    }

    template <typename Fn>
    void walkAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                    const Span& s, Fn&& fn) noexcept
    {
        for (int y = s.y0; y < s.y1; ++y)
        {
            auto* d = destination.getLinePointer (y);
            const auto* pa = a.getLinePointer (y);
            const auto* pb = b.getLinePointer (y);

            for (int x = s.x0; x < s.x1; ++x)
                d[x] = fn ((int) pa[x], (int) pb[x], (int) d[x]);
        }
    }

    /** Applies fn to red, green and blue of b and l, giving a pixel with the given alpha. */
    template <typename Fn>
    SxPixel perChannel (const SxPixel& b, const SxPixel& l, uint8_t alpha, Fn&& fn) noexcept
    {
        return { alpha, (uint8_t) fn ((int) b.r, (int) l.r), (uint8_t) fn ((int) b.g, (int) l.g),
                 (uint8_t) fn ((int) b.b, (int) l.b) };
    }

    inline void moveTowards (SxPixel& p, const SxPixel& q, float f) noexcept
    {
        p.lerpTowards (q.toWord(), f);
    }

    inline float alphaFraction (int a) noexcept        { return (float) a / 255.0f; }

    //==============================================================================
    // Channel formulas.

    /** Overlay of o decided by d. */
    inline int overlayBy (int d, int o) noexcept
    {
        return d < 128 ? std::min (255, 2 * d * o / 255)
                       : std::max (0, 255 - 2 * (255 - d) * (255 - o) / 255);
    }

    /** The /128 form of o decided by d. */
    inline int overlay128 (int d, int o) noexcept
    {
        return d < 128 ? std::min (255, d * o / 128)
                       : std::max (0, 255 - (255 - d) * (255 - o) / 128);
    }

    inline int screenOf (int a, int b) noexcept
    {
        return toByte (255.0f - (float) ((255 - a) * (255 - b)) / 255.0f);
    }

    inline int dodgeOf (int b, int l) noexcept         { return std::min (255, b * 256 / (256 - l)); }

    inline int burnOf (int b, int l) noexcept
    {
        if (l == 0)
            return 0;

        return toByte (std::max (0.0f, 1.0f - (1.0f - (float) b / 255.0f) / ((float) l / 255.0f)) * 255.0f);
    }

    inline int softLightOf (int b, int l) noexcept
    {
        const int m = intMult (b, l);
        const int s = 255 - intMult (255 - l, 255 - b);
        return intMult (m, 255 - b) + intMult (s, b);
    }

    /** soft light for every (base, layer) byte pair, so the hot loop is three lookups. */
    const std::array<uint8_t, 65536>& softLightTable() noexcept
    {
        static const auto table = []
        {
            std::array<uint8_t, 65536> t {};

            for (int b = 0; b < 256; ++b)
                for (int l = 0; l < 256; ++l)
                    t[(size_t) (b * 256 + l)] = (uint8_t) softLightOf (b, l);

            return t;
        }();

        return table;
    }

    /** 1 - a / 255 for every alpha, in floats, as the soft-light lerp uses it. */
    const std::array<float, 256>& inverseAlphaTable() noexcept
    {
        static const auto table = []
        {
            std::array<float, 256> t {};

            for (int a = 0; a < 256; ++a)
                t[(size_t) a] = 1.0f - (float) a / 255.0f;

            return t;
        }();

        return table;
    }

    SxPixel hueSaturationLightness (SxPixel p) noexcept
    {
        pixelRgbToHsl (p);
        return p;
    }
}

//==============================================================================
void softLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer, const SxRect* area) noexcept
{
    const auto& table = softLightTable();
    const auto& towardsBase = inverseAlphaTable();
    const auto s = commonSpan (area, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [&] (SxPixel& d, SxPixel b, SxPixel l)
    {
        if (l.a == 0)
        {
            d = b;
            return;
        }

        SxPixel r { b.a,
                    table[(size_t) (b.r << 8 | l.r)],
                    table[(size_t) (b.g << 8 | l.g)],
                    table[(size_t) (b.b << 8 | l.b)] };

        // An opaque layer pixel moves by 0: the soft-light result stands as it is.
        if (l.a != 255)
            moveTowards (r, b, towardsBase[l.a]);

        d = r;
    });
}

void multiplyBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer, const SxRect* area) noexcept
{
    const auto s = commonSpan (area, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        if (l.a == 0)
            return;

        SxPixel m { b.a, (uint8_t) ((b.r * l.r) >> 8), (uint8_t) ((b.g * l.g) >> 8), (uint8_t) ((b.b * l.b) >> 8) };

        if (l.a == 255)
            d = m;
        else
            moveTowards (d, m, alphaFraction (l.a));
    });
}

//==============================================================================
namespace
{
    template <typename AlphaFn>
    void overlaySampled (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, const SxRect* area, AlphaFn&& alphaOf) noexcept
    {
        if (layer.isNull())
            return;

        const auto s = commonSpan (area, base.width, base.height, destination);
        const bool sameSize = layer.width == base.width && layer.height == base.height;

        for (int y = s.y0; y < s.y1; ++y)
        {
            auto* d = destination.getLinePointer (y);
            const auto* b = base.getLinePointer (y);
            const int ly = sameSize ? y : (int) ((int64_t) y * layer.height / base.height);
            const auto* l = layer.getLinePointer (ly);

            for (int x = s.x0; x < s.x1; ++x)
            {
                const SxPixel bp = b[x];
                const SxPixel lp = l[sameSize ? x : (int) ((int64_t) x * layer.width / base.width)];
                const auto r = perChannel (bp, lp, alphaOf (bp, lp), overlayBy);
                d[x].blendOver (r.toWord());
            }
        }
    }
}

void overlayBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer, const SxRect* area) noexcept
{
    overlaySampled (destination, base, layer, area, [] (SxPixel b, SxPixel l)
    {
        return (uint8_t) (l.a * b.a / 255);
    });
}

void overlayBlendOpacity (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageRgbaBytes& layer, float opacity, const SxRect* area) noexcept
{
    overlaySampled (destination, base, layer, area, [opacity] (SxPixel b, SxPixel l)
    {
        return toByte ((float) (l.a * b.a / 255) * opacity);
    });
}

void overlayBlendMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask, const SxRect* area) noexcept
{
    const auto s = commonSpan (area, base.width, base.height, destination, layer, mask);

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* b = base.getLinePointer (y);
        const auto* l = layer.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);

        for (int x = s.x0; x < s.x1; ++x)
        {
            const SxPixel bp = b[x], lp = l[x];
            const auto alpha = (uint8_t) intMult (intMult (lp.a, bp.a), m[x]);
            d[x].blendOver (perChannel (bp, lp, alpha, overlayBy).toWord());
        }
    }
}

void overlayColourMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageAlphaByte& mask, uint32_t colour, const SxRect* area) noexcept
{
    const auto c = SxPixel::fromWord (colour);
    const auto s = commonSpan (area, base.width, base.height, destination, mask);

    walkMasked (destination, base, mask, s, [c] (SxPixel& d, SxPixel b, int m)
    {
        const auto alpha = (uint8_t) (intMult (m, c.a) * b.a / 255);
        d.blendOver (perChannel (b, c, alpha, overlayBy).toWord());
    });
}

void overlayBlendDeviation (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                            const SxImageRgbaBytes& layer, float strength, int neutral) noexcept
{
    const auto s = commonSpan (nullptr, destination.width, destination.height, base, layer);

    walkColour (destination, base, layer, s, [=] (SxPixel& d, SxPixel b, SxPixel l)
    {
        const int mean = ((int) l.r + (int) l.g + (int) l.b) / 3;
        const float deviation = (float) std::abs (mean - neutral) / 255.0f;
        const auto alpha = toByte (deviation * (float) l.a * (float) b.a * strength / 255.0f);
        d.blendOver (perChannel (b, l, alpha, overlay128).toWord());
    });
}

void hardLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer, float opacity) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [opacity] (SxPixel& d, SxPixel b, SxPixel l)
    {
        const auto r = perChannel (b, l, toByte ((float) l.a * opacity), [] (int bv, int lv) { return overlayBy (lv, bv); });
        d.blendOver (r.toWord());
    });
}

void screenBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                  const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        moveTowards (d, perChannel (b, l, l.a, screenOf), alphaFraction (l.a));
    });
}

void screenColour (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, uint32_t colour) noexcept
{
    const auto c = SxPixel::fromWord (colour);
    const auto s = commonSpan (nullptr, base.width, base.height, destination);
    const float f = alphaFraction (c.a);

    walkColour (destination, base, base, s, [=] (SxPixel& d, SxPixel b, SxPixel)
    {
        moveTowards (d, perChannel (b, c, c.a, screenOf), f);
    });
}

void lightenScaledBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, float factor) noexcept
{
    const auto s = commonSpan (nullptr, destination.width, destination.height, base, layer);

    walkColour (destination, base, layer, s, [factor] (SxPixel& d, SxPixel b, SxPixel l)
    {
        const auto r = perChannel (b, l, d.a, [factor] (int bv, int lv)
        {
            return toByte (std::max ((float) bv, (float) lv * factor));
        });

        moveTowards (d, r, alphaFraction (l.a));
    });
}

void darkenBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                  const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        d = perChannel (b, l, d.a, [] (int bv, int lv) { return std::min (bv, lv); });
    });
}

void darkenLerpBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                      const SxImageRgbaBytes& layer, float amount) noexcept
{
    const auto s = commonSpan (nullptr, destination.width, destination.height, base, layer);
    const float towardsBase = 1.0f - amount;

    walkColour (destination, base, layer, s, [towardsBase] (SxPixel& d, SxPixel b, SxPixel l)
    {
        auto r = perChannel (b, l, b.a, [] (int bv, int lv) { return std::min (bv, lv); });
        moveTowards (r, b, towardsBase);
        d = r;
    });
}

void alphaMixBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        if (b.a == 0 && l.a == 0)
            return;

        const float la = l.a, ba = b.a;
        const float total = la * (255.0f - ba) / 255.0f + ba;
        const auto alpha = toByte (total);
        const auto r = perChannel (b, l, alpha, [=] (int bv, int lv)
        {
            return toByte (((float) lv * la + (float) bv * ba) / total);
        });

        moveTowards (d, r, alphaFraction (alpha));
    });
}

void dodgeBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                 const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        moveTowards (d, perChannel (b, l, b.a, dodgeOf), alphaFraction (l.a));
    });
}

void burnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                const SxImageRgbaBytes& layer, float opacity) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [opacity] (SxPixel& d, SxPixel b, SxPixel l)
    {
        moveTowards (d, perChannel (b, l, b.a, burnOf), alphaFraction (l.a) * opacity);
    });
}

void burnByMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                 const SxImageAlphaByte& mask, float strength, const SxRect* area) noexcept
{
    const auto s = commonSpan (area, base.width, base.height, destination, mask);

    walkMasked (destination, base, mask, s, [strength] (SxPixel& d, SxPixel b, int m)
    {
        const SxPixel r { b.a, (uint8_t) burnOf (b.r, m), (uint8_t) burnOf (b.g, m), (uint8_t) burnOf (b.b, m) };
        moveTowards (d, r, strength);
    });
}

void linearBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                      const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        const auto r = perChannel (b, l, b.a, [] (int bv, int lv) { return std::max (0, bv + lv - 255); });
        moveTowards (d, r, alphaFraction (l.a));
    });
}

void softBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, layer.width, layer.height, destination, base);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        d = perChannel (b, l, l.a, [] (int bv, int lv)
        {
            int v;

            if (bv + lv >= 256)  v = 255 - (255 - bv) * 128 / lv;
            else if (bv == 255)  v = 255;
            else                 v = lv * 128 / (255 - bv);

            return (int) limitByte (v);
        });
    });
}

void reflectBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, layer.width, layer.height, destination, base);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        d = perChannel (b, l, l.a, [] (int bv, int lv)
        {
            return bv == 255 ? 255 : std::min (255, lv * lv / (255 - bv));
        });
    });
}

namespace
{
    /** The dodge-burn composite of one base and layer pair: dodge and burn each from a
        cleared pixel (so scaled by layer alpha / 255), weighted per channel by l / 255. */
    SxPixel dodgeBurnComposite (const SxPixel& b, const SxPixel& l) noexcept
    {
        SxPixel dodged {}, burned {};
        pixelDodge (dodged, b, l);
        pixelBurn (burned, b, l);

        const uint8_t* qd = &dodged.r;
        const uint8_t* qb = &burned.r;
        const uint8_t* lc = &l.r;
        SxPixel r { b.a, 0, 0, 0 };
        uint8_t* out = &r.r;

        for (int i = 0; i < 3; ++i)
        {
            const float c = (float) lc[i] / 255.0f;
            out[i] = toByte ((1.0f - c) * (float) qb[i] + c * (float) qd[i]);
        }

        return r;
    }
}

void dodgeBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        const auto ownAlpha = d.a;
        moveTowards (d, dodgeBurnComposite (b, l), alphaFraction (l.a));
        d.a = ownAlpha;
    });
}

void grayDodgeBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, float amount) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);
    const float keep = 1.0f - amount;

    walkColour (destination, base, layer, s, [=] (SxPixel& d, SxPixel b, SxPixel l)
    {
        const int g = ((int) l.r + (int) l.g + (int) l.b) / 3;
        const SxPixel grey { l.a, (uint8_t) g, (uint8_t) g, (uint8_t) g };

        // dodgeBurnComposite weights by l / 255, which is g / 255 for the grey layer.
        auto mix = dodgeBurnComposite (b, grey);
        moveTowards (mix, b, 0.5f);

        SxPixel r {};
        r.a = toByte ((float) mix.a * amount + (float) b.a * keep);
        const uint8_t* bc = &b.r;
        const uint8_t* mc = &mix.r;
        uint8_t* out = &r.r;

        for (int i = 0; i < 3; ++i)
        {
            const int e = overlay128 (mc[i], g);
            const float screened = (float) toByte (255.0f - (float) ((255 - e) * (255 - g)) / 255.0f);
            out[i] = toByte ((float) bc[i] * keep + screened * amount);
        }

        d = r;
    });
}

void multiplyColourMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                           const SxImageAlphaByte& mask, uint32_t colour) noexcept
{
    const auto c = SxPixel::fromWord (colour);
    const auto s = commonSpan (nullptr, base.width, base.height, destination, mask);

    walkMasked (destination, base, mask, s, [c] (SxPixel& d, SxPixel b, int m)
    {
        const auto r = perChannel (b, c, b.a, intMult);
        moveTowards (d, r, (float) intMult (c.a, m) / 255.0f);
    });
}

namespace
{
    SxPixel multiplyByMaskPixel (const SxPixel& b, int m, float strength) noexcept
    {
        const SxPixel g { 0, (uint8_t) m, (uint8_t) m, (uint8_t) m };
        auto r = perChannel (b, g, b.a, intMult);

        if (strength != 1.0f)
        {
            const float keep = 1.0f - strength;
            r.r = toByte ((float) b.r * keep + (float) r.r * strength);
            r.g = toByte ((float) b.g * keep + (float) r.g * strength);
            r.b = toByte ((float) b.b * keep + (float) r.b * strength);
        }

        return r;
    }
}

void multiplyByMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageAlphaByte& mask, float strength) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, mask);

    walkMasked (destination, base, mask, s, [strength] (SxPixel& d, SxPixel b, int m)
    {
        d = multiplyByMaskPixel (b, m, strength);
    });
}

void multiplyByMaskWeighted (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                             const SxImageAlphaByte& mask, const SxImageAlphaByte* weight, float strength) noexcept
{
    auto s = commonSpan (nullptr, base.width, base.height, destination, mask);

    if (weight != nullptr)
        s.limitTo (weight->width, weight->height);

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* b = base.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);
        const uint8_t* w = weight != nullptr ? weight->getLinePointer (y) : nullptr;

        for (int x = s.x0; x < s.x1; ++x)
        {
            const int wv = w != nullptr ? w[x] : 255;

            if (wv != 0)
                d[x] = multiplyByMaskPixel (b[x], m[x], (float) wv / 255.0f * strength);
        }
    }
}

void multiplyInPlaceMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                            const SxImageAlphaByte& mask, float strength) noexcept
{
    const auto s = commonSpan (nullptr, destination.width, destination.height, source, mask);

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* src = source.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);

        for (int x = s.x0; x < s.x1; ++x)
        {
            const int k = m[x];

            if (k == 0)
                continue;

            const SxPixel former = d[x], sp = src[x];
            auto r = perChannel (sp, former, former.a, intMult);
            const int t = intMult (sp.a, k);

            if (strength != 1.0f || t < 255)
                moveTowards (r, former, 1.0f - (float) t / 255.0f * strength);

            d[x] = r;
        }
    }
}

namespace
{
    /** The colour with hue (and, when keepSaturation, saturation) from the base and the
        rest from the layer, through the HSL conversions. */
    SxPixel hueMix (const SxPixel& b, const SxPixel& l, bool keepSaturation, uint8_t alpha) noexcept
    {
        const auto bh = hueSaturationLightness (b);
        auto r = hueSaturationLightness (l);
        r.r = bh.r;

        if (keepSaturation)
            r.b = bh.b;

        pixelHslToRgb (r);
        r.a = alpha;
        return r;
    }
}

void baseHueSaturationBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                             const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        moveTowards (d, hueMix (b, l, true, b.a), alphaFraction (l.a));
    });
}

void baseHueSaturationOntoLayer (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        SxPixel r = l;
        moveTowards (r, hueMix (b, l, true, l.a), alphaFraction (b.a));
        d = r;
    });
}

void baseHueBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer) noexcept
{
    const auto s = commonSpan (nullptr, base.width, base.height, destination, layer);

    walkColour (destination, base, layer, s, [] (SxPixel& d, SxPixel b, SxPixel l)
    {
        moveTowards (d, hueMix (b, l, false, b.a), alphaFraction (l.a));
    });
}

//==============================================================================
void screenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    walkAlpha (destination, a, b, commonSpan (nullptr, a.width, a.height, destination, b),
               [] (int av, int bv, int) { return (uint8_t) screenOf (av, bv); });
}

void hardLightAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    walkAlpha (destination, a, b, commonSpan (nullptr, a.width, a.height, destination, b),
               [] (int av, int bv, int) { return (uint8_t) overlayBy (bv, av); });
}

void overlayAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                   const SxRect* area) noexcept
{
    walkAlpha (destination, a, b, commonSpan (area, a.width, a.height, destination, b),
               [] (int av, int bv, int) { return (uint8_t) overlay128 (av, bv); });
}

void multiplyAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    walkAlpha (destination, a, b, commonSpan (nullptr, a.width, a.height, destination, b),
               [] (int av, int bv, int) { return (uint8_t) ((av * bv) >> 8); });
}

void lightenScaledAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                         float factor) noexcept
{
    walkAlpha (destination, a, b, commonSpan (nullptr, destination.width, destination.height, a, b),
               [factor] (int av, int bv, int dv)
    {
        const int k = (int) ((float) bv / 255.0f * 256.0f);
        const int v = toByte (std::max ((float) av, (float) bv * factor));
        return (uint8_t) (((256 - k) * dv + k * v + 127) >> 8);
    });
}

//==============================================================================
void pixelDodge (SxPixel& pixel, const SxPixel& base, const SxPixel& layer) noexcept
{
    moveTowards (pixel, perChannel (base, layer, base.a, dodgeOf), alphaFraction (layer.a));
}

void pixelBurn (SxPixel& pixel, const SxPixel& base, const SxPixel& layer) noexcept
{
    const auto q = perChannel (base, layer, base.a, [] (int b, int l)
    {
        return toByte ((float) b - (1.0f - (float) l / 255.0f) * (float) (255 - b));
    });

    moveTowards (pixel, q, alphaFraction (layer.a));
}

void pixelDodgeColour (SxPixel& out, const SxPixel& pixel, const SxPixel& colour) noexcept
{
    out = perChannel (pixel, colour, pixel.a, dodgeOf);
}

void pixelDodgeGray (SxPixel& out, const SxPixel& pixel, uint8_t grey) noexcept
{
    pixelDodgeColour (out, pixel, { 0, grey, grey, grey });
}

void pixelOverlayColour (SxPixel& pixel, const SxPixel& c, const SxPixel& o) noexcept
{
    pixel.blendOver (perChannel (c, o, (uint8_t) (c.a * o.a / 255), overlayBy).toWord());
}

void pixelOverlayGray (SxPixel& pixel, const SxPixel& c, uint8_t grey) noexcept
{
    pixel.blendOver (perChannel (c, { 0, grey, grey, grey }, c.a, overlayBy).toWord());
}
