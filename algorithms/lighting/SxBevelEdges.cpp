/*
 * Draws content through a mask with a decorated edge. The profile classes turn a soft grow value
 * into coverage: unchanged, a hard cut, or a cut against value noise. renderBevelEdges first
 * multiplies the mask by the content's alpha. It then builds an outer coverage a and an inner
 * coverage b with featherGrowMask and those profiles, chosen by edge type. It blends the
 * edge-coloured fringe and then the content into the target, can write the fringe a − b, and for
 * torn paper builds and lights a height field from a. The mask ends as the union of a and b.
 */
#include "SxBevelEdges.h"
#include "SxHeightFieldUtils.h"
#include "SxMaskGrow.h"

#include "core/resources/SxContentArchive.h"
#include "filters/SxBlur.h"

#include <algorithm>
#include <memory>

// Position and scale are ignored, so a grow done with this profile keeps its soft ramp.
float SxBevelCallback::profile (float value, float, float, float)      { return value; }
// Zero and negative values give 0, so the soft ramp becomes a hard step.
float SxBevelStraight::profile (float value, float, float, float)      { return value > 0.0f ? 1.0f : 0.0f; }

SxBevelRipInside::SxBevelRipInside (float scaleOfNoise, int seed)
    : noise (200), noiseScale (scaleOfNoise)
{
    noise.setSeed (seed);
}

namespace
{
    float noiseAt (const ValueNoise& noise, float noiseScale, float x, float y, float scale) noexcept
    {
        // The noise period grows with both the render scale and noiseScale: at scale 1 and
        // noiseScale 2, k is 24, so pixel (48, 0) samples the noise at (102, 100).
        const float k = scale * (noiseScale * 12.0f);
        return noise.noise2D (x / k + 100.0f, y / k + 100.0f);
    }
}

float SxBevelRipInside::profile (float value, float x, float y, float scale)
{
    // Fully inside and fully outside pass through; only the soft band in between is cut against
    // the noise, e.g. 0.6 where the noise is 0.4 gives 1.
    if (value >= 1.0f) return 1.0f;
    if (value <= 0.0f) return 0.0f;
    return value > noiseAt (noise, noiseScale, x, y, scale) ? 1.0f : 0.0f;
}

float SxBevelRipOutside::profile (float value, float x, float y, float scale)
{
    if (value >= 1.0f) return 1.0f;
    if (value <= 0.0f) return 0.0f;
    // The comparison is the same as the inside cut except where value equals the noise: there this
    // gives 1 and the inside cut gives 0.
    return value < noiseAt (noise, noiseScale, x, y, scale) ? 0.0f : 1.0f;
}

//==============================================================================
namespace
{
    struct MaskRelease
    {
        // Used as a unique_ptr deleter, so a loaded mask is given back with release rather than
        // deleted.
        void operator() (SxImageAlphaByte* m) const noexcept   { if (m != nullptr) m->release(); }
    };

    /** The noise scale of the ripped edges: float (factor x s) x (e / 20 in double), / 20 x 25. */
    float ripNoiseScale (float factor, float s, float e)
    {
        // With factor 4.5, s 1 and e 20, the product is 4.5 × (20 / 20) = 4.5, and the result is
        // 4.5 / 20 × 25 = 5.625.
        const float scaled = (float) ((double) (float) (factor * s) * ((double) e / 20.0));
        return scaled / 20.0f * 25.0f;
    }

    /** A grow radius: truncated, and kept far inside int for absurd scales. */
    int radiusOf (float v) noexcept
    {
        // Truncation toward zero: 7.9 gives 7, and negative values give 0.
        return (int) std::clamp (v, 0.0f, (float) (1 << 24));
    }

    void blurInPlace (SxImageAlphaByte& mask, float radius)
    {
        fastBlurAlpha (mask, mask, radius);
    }
}

void renderBevelEdges (SxImageRgbaBytes& target, const SxImageRgbaBytes& content, SxImageAlphaByte& mask,
                       SxHeightField* heightField, SxImageAlphaByte* fringeMask, float edgeWidth, float roughness,
                       uint32_t edgeColour, int seed, int edgeType, float heightScale, float scale,
                       bool fineTexture, SxShading* shading, float textureAmount)
{
    const int w = mask.width, h = mask.height;

    auto fits = [w, h] (int iw, int ih) { return iw == w && ih == h; };

    // On any size mismatch nothing is drawn and the mask is left as it came.
    if (mask.isNull() || ! fits (target.width, target.height) || ! fits (content.width, content.height)
         || (fringeMask != nullptr && ! fits (fringeMask->width, fringeMask->height))
         || (heightField != nullptr && ! fits (heightField->width, heightField->height)))
        return;

    // 1. The shape is the mask times the content's alpha.
    for (int y = 0; y < h; ++y)
    {
        uint8_t* m = mask.getLinePointer (y);
        const SxPixel* c = content.getLinePointer (y);

        // Each byte becomes about m × alpha / 255, so a full mask over content alpha 128 gives
        // about 128.
        for (int x = 0; x < w; ++x)
            m[x] = (uint8_t) SxPixel::div255 ((int) m[x] * (int) c[x].a);
    }

    // 2, 3. Outer coverage a and inner coverage b by type.
    SxImageAlphaByte a (w, h), b (w, h);
    const float s = scale, g = roughness;
    // e stays 0 for the plain and unknown types; only the torn-paper relief reads it after the
    // switch.
    float e = 0.0f;

    switch (edgeType)
    {
        case sxBevelTornPaper:
        {
            // The width runs from 3 pixels at edgeWidth 0 to 30 at edgeWidth 1, before the render
            // scale.
            e = (edgeWidth * 0.9f + 0.1f) * 30.0f;
            SxImageAlphaByte grown (w, h);
            SxBevelStraight straight;
            // The hard-profile grow gives the base that both ragged coverages are grown from.
            featherGrowMask (mask, grown, radiusOf (s * e * 0.5f), true, &straight);
            // With edgeWidth 0.5, roughness 0 and s 1: e = 16.5, factor 1.5, and the noise scale
            // is 1.5 × 16.5 / 20 / 20 × 25 ≈ 1.55.
            const float n = ripNoiseScale (g * 3.0f + 1.5f, s, e);
            // The outer seed is offset by 2 so the outer and inner tears follow different noise.
            SxBevelRipOutside outer (n, seed + 2);
            featherGrowMask (grown, a, radiusOf (s * e), false, &outer);
            blurInPlace (a, s * 1.25f);
            SxBevelRipInside inner (n, seed);
            // The inner coverage grows 1.5 times as far as the outer one.
            featherGrowMask (grown, b, radiusOf (e * 1.5f * s), false, &inner);
            blurInPlace (b, s);
            break;
        }

        case sxBevelStraight:
        {
            // The width runs from 6 pixels at edgeWidth 0 to 14 at edgeWidth 1.
            e = (edgeWidth * 0.8f + 0.2f) * 10.0f + 4.0f;
            // The outer coverage is the shape itself; the inner one is a hard grow of it.
            a.copyFrom (mask);
            SxBevelStraight straight;
            featherGrowMask (mask, b, radiusOf (s * e), false, &straight);
            break;
        }

        case sxBevelRipped:
        {
            // The width runs from 3.2 pixels at edgeWidth 0 to 8 at edgeWidth 1.
            e = (edgeWidth * 0.8f + 0.2f) * 6.0f + 2.0f;
            const int radius = radiusOf (s * e);
            SxBevelRipOutside outer (ripNoiseScale (g * 4.0f + 4.0f, s, e), seed + 2);
            featherGrowMask (mask, a, radius, false, &outer);
            blurInPlace (a, s * 0.75f);
            // The inner cut uses a larger roughness factor than the outer one, 6 against 4 per
            // unit of roughness.
            SxBevelRipInside inner (ripNoiseScale (g * 6.0f + 4.0f, s, e), seed);
            featherGrowMask (mask, b, radius, false, &inner);
            blurInPlace (b, s * 0.75f);
            break;
        }

        case sxBevelPlain:
            // Both coverages equal the shape, so no fringe is left between them.
            a.copyFrom (mask);
            b.copyFrom (mask);
            break;

        default:
            break;
    }

    // 5. The fringe in the edge colour, the content over it.
    const bool knownType = edgeType >= sxBevelTornPaper && edgeType <= sxBevelPlain;
    const SxPixel edge = SxPixel::fromWord (edgeColour);

    // knownType skips the whole drawing loop for unknown types, leaving the target as it was.
    for (int y = 0; knownType && y < h; ++y)
    {
        SxPixel* out = target.getLinePointer (y);
        const SxPixel* in = content.getLinePointer (y);
        const uint8_t* outer = a.getLinePointer (y);
        const uint8_t* inner = b.getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            SxPixel p = in[x];
            // The content's alpha is scaled by the inner coverage, e.g. inner 128 over alpha 255
            // gives 128.
            p.a = (uint8_t) ((float) inner[x] / 255.0f * (float) p.a);

            if (edgeType == sxBevelPlain)
            {
                // Plain overwrites the target pixel instead of blending over it.
                out[x] = p;
                continue;
            }

            if (outer[x] > 0)
            {
                SxPixel fringe = edge;
                fringe.a = outer[x];
                // The fringe is blended first so that the content, blended next, covers it
                // wherever both have coverage.
                out[x].blendOver (fringe.toWord());
            }

            if (inner[x] > 0)
                out[x].blendOver (p.toWord());
        }
    }

    // 6. The fringe alone.
    if (fringeMask != nullptr)
        for (size_t i = 0; i < (size_t) w * (size_t) h; ++i)
            fringeMask->data[i] = (uint8_t) std::max (0, (int) a.data[i] - (int) b.data[i]);

    // 7. The torn paper's relief, lit when there is a shading.
    if (edgeType == sxBevelTornPaper)
    {
        std::unique_ptr<SxHeightField> ownField;
        SxHeightField* field = heightField;

        // Without a caller's height field, a temporary one holds the relief and is freed on
        // return.
        if (field == nullptr)
        {
            ownField.reset (new SxHeightField (w, h));
            field = ownField.get();
        }

        if (! field->isNull())
        {
            field->clear();
            SxImageAlphaByte relief (w, h);
            // The relief is the outer coverage grown by e with no profile, then box-blurred by 3 ×
            // s.
            featherGrowMask (a, relief, radiusOf (e), false, nullptr);
            boxBlurAlpha (relief, relief, s * 3.0f);
            alphaToHeightField (*field, relief);

            // Only raised points are scaled; zero and negative heights are left as they are.
            for (size_t i = 0; i < (size_t) w * (size_t) h; ++i)
                if (field->data[i] > 0.0f)
                    field->data[i] *= heightScale;

            if (shading != nullptr)
            {
                // The texture stays alive until the end of this block, after illuminate3D has used
                // it, and is then released through MaskRelease.
                std::unique_ptr<SxImageAlphaByte, MaskRelease> newsprint (loadContentAlphaImage ("Generic_Shared_Content", "Newsprint_t"));
                SxMaterial material;
                material.textureDepth = textureAmount * 0.1f;
                material.texture = newsprint.get();
                material.textureTiled = true;
                material.textureScale = 0.35f;
                material.reflectionImage = nullptr;
                material.reflection = 0.0f;
                material.textureWarp = 0.0f;
                material.prepare (field, fineTexture);
                material.renderScale = s;
                shading->prepare (target, true);
                // With s 1 and a relief depth of 2, normalZ is 0.1; a larger render scale flattens
                // the normals' z.
                shading->normalZ = 0.2f / s / shading->reliefDepth;
                shading->illuminate3D (&target, &target, fringeMask, field, &material, 1.0f);
            }
        }
    }

    // 8. The shape becomes the union of both coverages.
    mask.copyFrom (a);
    // The mask becomes the union of the outer and inner coverages.
    uniteMasks (mask, b);
}
