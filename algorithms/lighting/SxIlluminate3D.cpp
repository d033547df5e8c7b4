/*
 * Lights a raised surface described by a height field. Normals come from central differences of
 * the field, less an optional texture relief. SxShading::shadePixel combines ambient, directional
 * diffuse and specular, caustic and spot terms with optional refraction, reflection and gloss
 * samples, then blends the result into the pixel by coverage. illuminate3D checks sizes, snapshots
 * the target when it is also the refracted background, and lights either one clipped rectangle or
 * bands run through runLightingBands, each walking down with a three-row window of corrected
 * heights. computeLightMaps stores one light's diffuse and specular terms so applyLightMaps can
 * apply them later, and shadeReliefGrey renders a grey relief under a default light.
 */
#include "SxIlluminate3D.h"
#include "SxLightingBands.h"
#include "SxPerspective.h"

#include "filters/SxPixelBlends.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    // Turns elevation and azimuth fractions into radians.
    constexpr float pi = 3.141592f;

    bool sameSize (const SxImageRgbaBytes& image, const SxHeightField& field) noexcept
    {
        return image.width == field.width && image.height == field.height;
    }

    uint8_t mixByte (float v) noexcept
    {
        return SxPixel::clampToByte (v);
    }

    /** The corrected height of one row: the field minus the material's texture relief. */
    void fillHeightRow (float* out, const SxHeightField& field, const SxMaterial& material, int row,
                        int first, int last, float w, float h) noexcept
    {
        // Texture relief is subtracted only when a texture exists and its depth is non-zero; only
        // columns first to last are written.
        const bool textured = material.texture != nullptr && material.textureDepth != 0.0f;
        const float* source = field.getLinePointer (row);

        for (int x = first; x <= last; ++x)
        {
            float v = source[x];

            if (textured)
                v -= material.sampleTextureHeight ((float) x, (float) row, w, h);

            out[x] = v;
        }
    }

    struct Normal
    {
        float v[3];
    };

    Normal normalOf (float dx, float dy, float dz) noexcept
    {
        const float l = std::sqrt (dx * dx + dy * dy + dz * dz);
        // k scales the vector to unit length, so the z part sets how steep slopes look: a larger z
        // flattens the normal.
        const float k = 1.0f / l;
        return { { dx * k, dy * k, dz * k } };
    }
}

//==============================================================================
void warpThroughHeight (float& x, float& y, const SxHeightField& field, float factor) noexcept
{
    // The warp is taken about the field's middle; the displacement itself is done by
    // warpAboutCentre.
    warpAboutCentre (x, y, SxPoint ((float) field.width / 2.0f, (float) field.height / 2.0f), field, factor);
}

float SxMaterial::sampleTextureHeight (float x, float y, float w, float h) const noexcept
{
    // Without a texture the relief is zero, so heights pass through unchanged.
    if (texture == nullptr || texture->isNull())
        return 0.0f;

    // With a warp set, the lookup point is first moved through the height field.
    if (textureWarp != 0.0f && heightField != nullptr)
        warpThroughHeight (x, y, *heightField, textureWarp);

    const float tw = (float) texture->width, th = (float) texture->height;
    float u, v;

    // Untiled, the texture is stretched over the w x h image: a 256-wide texture on a 1024-wide
    // image reads u = x / 4.
    if (! textureTiled)
    {
        u = tw / w * x;
        v = th / h * y;
    }
    else
    {
        // Tiled, the offset position is divided by both scales and wrapped by the texture size;
        // fmod keeps negatives negative, and the clamp below then pins them to 0.
        u = (float) std::fmod ((x + textureOffset.x) / textureScale / renderScale, tw);
        v = (float) std::fmod ((y + textureOffset.y) / textureScale / renderScale, th);
    }

    u = std::clamp (u, 0.0f, tw);
    v = std::clamp (v, 0.0f, th);
    const float t = (float) texture->getSample (u, v, 1);
    // Relief is the sample times textureDepth times 0.003, or times 0.00405 without fineTexture.
    return (fineTexture ? 1.0f : 1.35f) * 0.03f * t * textureDepth * 0.1f;
}

//==============================================================================
void SxShading::shadePixel (const SxImageRgbaBytes* background, SxPixel& pixel, const float n[3],
                            const SxMaterial* material, float coverage, float height, float x, float y) const noexcept
{
    // Work on a copy; pixel keeps its original value until the final blend.
    SxPixel c = pixel;

    // A fixed colour is composited over the working colour first, at full coverage.
    if (useFixedColour)
        pixelBlendOverWithCoverage (c, fixedColour.toWord(), 1.0f);

    if (material->refraction > 0.0f && background != nullptr)
    {
        // Refraction shifts the background lookup against the normal's slope, scaled by height and
        // refraction: height 0.5, n[0] = 0.2 and refraction 10 read one pixel to the left. The
        // clamp makes edge pixels read the border.
        const float sx = std::clamp (x - height * n[0] * material->refraction, 0.0f, (float) (background->width - 1));
        const float sy = std::clamp (y - height * n[1] * material->refraction, 0.0f, (float) (background->height - 1));
        SxPixel t = background->getSample (sx, sy, 1);

        if (useFixedColour)
            t.blendOver (fixedColour.toWord());

        // The refracted sample is composited over the working colour.
        pixelBlendOverWithCoverage (c, t.toWord(), 1.0f);
    }

    // The reflection is placed by the background's size; without one it has no place.
    if (material->reflection != 0.0f && material->reflectionImage != nullptr && background != nullptr
         && ! material->reflectionImage->isNull())
    {
        const auto& env = *material->reflectionImage;
        const float we = (float) env.width, he = (float) env.height;
        // The pixel position is scaled into environment coordinates and then moved along the
        // normal toward the edge it points at: fx = 100, we = 400, n[0] = 0.5 give u = 100 + 0.5 x
        // 300 = 250.
        const float fx = we / (float) background->width * x;
        const float fy = he / (float) background->height * y;
        const float ex = n[0] < 0.0f ? fx : we - fx;
        const float ey = n[1] < 0.0f ? fy : he - fy;
        const float u = std::clamp (n[0] * ex + fx, 0.0f, we - 1.0f);
        const float v = std::clamp (n[1] * ey + fy, 0.0f, he - 1.0f);
        const SxPixel s = env.getSample (u, v, 1);
        // Only the colour channels are mixed; alpha is left to the lighting below.
        const float r = material->reflection, keep = 1.0f - r;
        c.r = mixByte ((float) c.r * keep + (float) s.r * r);
        c.g = mixByte ((float) c.g * keep + (float) s.g * r);
        c.b = mixByte ((float) c.b * keep + (float) s.b * r);
    }

    if (material->gloss != 0.0f && material->glossImage != nullptr && ! material->glossImage->isNull())
    {
        const auto& env = *material->glossImage;
        const float wg = (float) env.width, hg = (float) env.height;
        // Gloss uses unscaled image coordinates and a quarter of the distance to the edge: x =
        // 100, wg = 400, n[0] = 0.4 read u = 100 + 0.1 x 300 = 130. It needs no background.
        const float gx = n[0] < 0.0f ? x : wg - x;
        const float gy = n[1] < 0.0f ? y : hg - y;
        const float u = std::clamp (n[0] * 0.25f * gx + x, 0.0f, wg - 1.0f);
        const float v = std::clamp (n[1] * 0.25f * gy + y, 0.0f, hg - 1.0f);
        const SxPixel s = env.getSample (u, v, 1);
        const float g = material->gloss, keep = 1.0f - g;
        c.r = mixByte ((float) s.r * g + (float) c.r * keep);
        c.g = mixByte ((float) s.g * g + (float) c.g * keep);
        c.b = mixByte ((float) s.b * g + (float) c.b * keep);
    }

    // Channels are scaled to 0..1 and start from the ambient term; factor 0 scales alpha, and
    // factors 1 to 3 scale red, green and blue.
    const float a = (float) c.a / 255.0f, r = (float) c.r / 255.0f;
    const float g = (float) c.g / 255.0f, b = (float) c.b / 255.0f;
    float accA = a * ambientFactors[0], accR = r * ambientFactors[1];
    float accG = g * ambientFactors[2], accB = b * ambientFactors[3];
    // highlight is shared by the specular term of every directional light.
    const float highlight = material->specularFactor * 2.0f * material->highlightStrength;

    for (const auto* light : lights)
    {
        // This pass handles lightType 0 only, and the spot pass below handles lightType 1; no
        // other type is lit here.
        if (light->lightType != 0)
            continue;

        const float* dv = light->directionVector;
        const float* f = light->colourFactors;
        // d is the dot product of normal and light direction; a light facing away adds no diffuse
        // or specular.
        const float d = n[0] * dv[0] + n[1] * dv[1] + n[2] * dv[2];

        if (d > 0.0f)
        {
            accA += a * f[0] * d;
            accR += r * f[1] * d;
            accG += g * f[2] * d;
            accB += b * f[3] * d;
            // Specular is added without the surface colour, so highlights take the light's colour:
            // d = 0.9 with exponent 10 gives about 0.35 x highlight.
            const float s = std::pow (d, material->specularExponent) * highlight;
            accA += f[0] * s;
            accR += f[1] * s;
            accG += f[2] * s;
            accB += f[3] * s;
        }

        if (caustic > 0.0f)
        {
            // q is the dot product with the normal's y part negated.
            const float q = dv[0] * n[0] - dv[1] * n[1] + dv[2] * n[2];

            if (q > 0.0f)
            {
                // kc blends sqrt (q) and q, lowered slightly and floored at 0; q = 1 gives 0.976 x
                // caustic.
                const float kc = std::max (0.0f, std::sqrt (q) * 0.16f + q * 0.84000003f - 0.024f) * caustic;
                // The caustic weight is two thirds of the light's first factor, used for every
                // channel.
                const float w = f[0] * 0.6667f;
                accA += w * a * kc;
                accR += w * r * kc;
                accG += w * g * kc;
                accB += w * b * kc;
                // The steep power keeps the white glint small except where kc is large.
                const float glint = std::pow (kc, 5.5037169f) * 2.346f * 0.44000006f * w;
                accA += glint;
                accR += glint;
                accG += glint;
                accB += glint;
            }
        }
    }

    float spotI = 0.0f, spotR = 0.0f, spotG = 0.0f, spotB = 0.0f;

    for (const auto* light : lights)
    {
        if (light->lightType != 1)
            continue;

        // Elevation is taken as a fraction of a right angle and azimuth as a fraction of a full
        // turn. The horizontal projection, scaled by about sqrt 2, places the spot: elevation 0
        // and azimuth 0 give px = 1.414 and cx about 1.21 w, right of the image.
        const double e = (double) light->elevation * (double) pi / 2.0;
        const double az = (double) light->azimuth * 2.0 * (double) pi;
        const float limit = 1.4142133f;
        const float px = std::clamp ((float) (std::cos (az) * std::cos (e)) * limit, -limit, limit);
        const float py = std::clamp ((float) (std::sin (az) * std::cos (e)) * limit, -limit, limit);
        const float w = imageSize.x, h = imageSize.y;
        const float cx = px * w / 2.0f + w / 2.0f, cy = py * h / 2.0f + h / 2.0f;
        // featherDistance is a fraction of the image's larger side.
        const float radius = std::max (w, h) * light->featherDistance;

        // A spot without a radius lights nothing, its centre included.
        if (! (radius > 0.0f))
            continue;

        const float dist = std::sqrt ((x - cx) * (x - cx) + (y - cy) * (y - cy));
        float fall = 0.0f;

        // There is full light out to half the radius, then a smoothstep fall to 0 at the radius:
        // dist = 0.75 x radius gives t = 0.5 and fall 0.5.
        if (dist <= radius / 2.0f)
        {
            fall = 1.0f;
        }
        else if (dist <= radius)
        {
            const float t = (dist - radius / 2.0f) / (radius / 2.0f);
            fall = 1.0f - (3.0f - 2.0f * t) * t * t;
        }

        const float* f = light->colourFactors;
        spotI += fall * f[0];
        spotR += fall * f[1];
        spotG += fall * f[2];
        spotB += fall * f[3];
    }

    // Exposure scales the ambient and directional sums, but not the spot sums.
    accA *= exposure;
    accR *= exposure;
    accG *= exposure;
    accB *= exposure;

    if (spotI > 0.0f)
    {
        // The spot is composed over the lit alpha like coverage: accA 0.5 with spotI 0.4 gives
        // 0.7, and each colour becomes (0.4 x spot + 0.3 x lit) / 0.7.
        const float covered = (1.0f - accA) * spotI + accA;

        // covered is zero only when both parts are, and then the colours stay as lit.
        if (covered != 0.0f)
        {
            accR = (spotI * spotR + (covered - spotI) * accR) / covered;
            accG = (spotI * spotG + (covered - spotI) * accG) / covered;
            accB = (spotI * spotB + (covered - spotI) * accB) / covered;
        }

        accA = covered;
    }

    SxPixel result;
    // The lit alpha is added to the original alpha, so light raises coverage rather than replacing
    // it.
    result.a = SxPixel::clampToByte (std::max (0.0f, accA + a) * 255.0f);
    result.r = SxPixel::clampToByte (std::max (0.0f, accR) * 255.0f);
    result.g = SxPixel::clampToByte (std::max (0.0f, accG) * 255.0f);
    result.b = SxPixel::clampToByte (std::max (0.0f, accB) * 255.0f);
    // Callers pass coverage as mask coverage times strength.
    pixel.lerpTowards (result.toWord(), coverage);
}

//==============================================================================
void illuminate3DBand (const SxShading& shading, const SxImageRgbaBytes* background, SxImageRgbaBytes* target,
                       const SxImageAlphaByte* mask, const SxHeightField* heightField, const SxMaterial* material,
                       float strength, const SxRect& band)
{
    // Heights are read at the target's coordinates, so the sizes must match.
    if (target == nullptr || target->isNull() || heightField == nullptr || material == nullptr
         || ! sameSize (*target, *heightField))
        return;

    const int width = target->width, height = target->height;
    // The band is truncated to whole pixels and clipped to the image.
    const int left = std::max (0, (int) band.left), right = std::min (width - 1, (int) band.right);
    const int top = std::max (0, (int) band.top), bottom = std::min (height - 1, (int) band.bottom);

    if (left > right || top > bottom)
        return;

    // One column either side of the band feeds the normals of its edge pixels.
    const int first = std::max (0, left - 1), last = std::min (width - 1, right + 1);
    // Three row buffers rotate by pointer swaps, so each corrected height row is computed once per
    // band row.
    std::vector<float> rowA ((size_t) width), rowB ((size_t) width), rowC ((size_t) width);
    float* above = rowA.data();
    float* current = rowB.data();
    float* below = rowC.data();
    const float w = (float) width, h = (float) height;

    // These are primed so the first swaps leave above at row top - 1 (row 0 at the top edge) and
    // current at row top.
    fillHeightRow (current, *heightField, *material, std::max (top - 1, 0), first, last, w, h);
    fillHeightRow (below, *heightField, *material, top, first, last, w, h);

    const float nz = shading.normalZ * 0.5f;
    const SxPixel fixed = shading.fixedColour;

    for (int y = top; y <= bottom; ++y)
    {
        std::swap (above, current);   // old current becomes above
        std::swap (current, below);   // old below becomes current
        // Past the last row the last row is repeated, so the bottom edge gets a one-sided
        // difference.
        fillHeightRow (below, *heightField, *material, std::min (y + 1, height - 1), first, last, w, h);

        SxPixel* out = target->getLinePointer (y);
        const uint8_t* maskRow = mask != nullptr ? mask->getLinePointer (y) : nullptr;

        for (int x = left; x <= right; ++x)
        {
            float c = 1.0f;

            if (maskRow != nullptr)
            {
                // Uncovered pixels are skipped; partial coverage scales the lighting blend.
                if (maskRow[x] == 0)
                    continue;

                c = (float) maskRow[x] / 255.0f;
            }

            // The x slope is left minus right and the y slope is above minus below, with half of
            // normalZ as z; the border column is repeated at the edges.
            const Normal n = normalOf (current[std::max (x - 1, 0)] - current[std::min (x + 1, width - 1)],
                                       above[x] - below[x], nz);

            SxPixel p = out[x];

            // A fixed colour replaces the pixel, with its alpha scaled by mask coverage.
            if (shading.useFixedColour)
            {
                p = fixed;
                p.a = (uint8_t) ((float) fixed.a * c);
            }

            // The alpha before lighting is restored below unless the shading is translucent, so
            // lighting then leaves the alpha as it was.
            const uint8_t alpha = p.a;
            // current[x], the corrected height, is the refraction depth.
            shading.shadePixel (background, p, n.v, material, c * strength, current[x], (float) x, (float) y);

            if (! shading.illuminateAsTranslucent)
                p.a = alpha;

            out[x] = p;
        }
    }
}

void SxShading::illuminate3D (const SxImageRgbaBytes* background, SxImageRgbaBytes* target, const SxImageAlphaByte* mask,
                              const SxHeightField* heightField, const SxMaterial* material, float strength,
                              SxRect* rectangle) const
{
    // Every buffer given must match the target's size; any mismatch draws nothing.
    if (target == nullptr || target->isNull() || heightField == nullptr || material == nullptr
         || ! sameSize (*target, *heightField))
        return;

    if (mask != nullptr && (mask->width != target->width || mask->height != target->height))
        return;

    if (background != nullptr && (background->width != target->width || background->height != target->height))
        return;

    // Refraction reads the background across band borders: when it is the target itself,
    // every band reads a copy taken before any band writes.
    std::unique_ptr<SxImageRgbaBytes> snapshot;

    if (background == target && material->refraction > 0.0f)
    {
        snapshot.reset (new SxImageRgbaBytes (*target));
        background = snapshot.get();
    }

    const int width = target->width, height = target->height;

    if (rectangle != nullptr)
    {
        // The caller's rectangle is clipped in place, so it comes back limited to the image, and
        // it is lit in one call without bands.
        rectangle->clipTo (SxRect (0.0f, 0.0f, (float) (width - 1), (float) (height - 1)));
        illuminate3DBand (*this, background, target, mask, heightField, material, strength, *rectangle);
        return;
    }

    // Each call writes only the target rows of its band.
    runLightingBands ("Illuminate3DThread", width, height, 3, [&] (const SxRect& band)
    {
        illuminate3DBand (*this, background, target, mask, heightField, material, strength, band);
    });
}

//==============================================================================
namespace
{
    struct ClippedRect
    {
        int left, top, right, bottom;
        bool empty() const noexcept   { return left > right || top > bottom; }
    };

    // A null rectangle means the whole image; bounds are truncated to whole inclusive pixels.
    ClippedRect clipToSize (const SxRect* r, int width, int height)
    {
        SxRect c (0.0f, 0.0f, (float) (width - 1), (float) (height - 1));

        if (r != nullptr)
        {
            c = *r;
            c.clipTo (SxRect (0.0f, 0.0f, (float) (width - 1), (float) (height - 1)));
        }

        return { (int) c.left, (int) c.top, (int) c.right, (int) c.bottom };
    }

    /** The normal of the corrected field at (x, y) from its four neighbours. */
    Normal fieldNormal (const SxShading& shading, const SxHeightField& field, const SxMaterial& material, int x, int y)
    {
        const bool textured = material.texture != nullptr && material.textureDepth != 0.0f;
        const float w = (float) field.width, h = (float) field.height;

        auto at = [&] (int px, int py)
        {
            px = std::clamp (px, 0, field.width - 1);
            py = std::clamp (py, 0, field.height - 1);
            float v = field.getLinePointer (py)[px];

            if (textured)
                v -= material.sampleTextureHeight ((float) px, (float) py, w, h);

            return v;
        };

        return normalOf (at (x - 1, y) - at (x + 1, y), at (x, y - 1) - at (x, y + 1), shading.normalZ * 0.5f);
    }
}

void computeLightMaps (const SxShading& shading, SxHeightField& diffuse, SxHeightField& specular,
                       const SxHeightField& heightField, const SxMaterial& material, int lightIndex,
                       const SxRect* rectangle)
{
    // The index must name an existing light, and both maps must have the field's size.
    if (heightField.isNull() || lightIndex < 0 || lightIndex >= (int) shading.lights.size()
         || diffuse.width != heightField.width || diffuse.height != heightField.height
         || specular.width != heightField.width || specular.height != heightField.height)
        return;

    const auto r = clipToSize (rectangle, heightField.width, heightField.height);
    const float* dv = shading.lights[(size_t) lightIndex]->directionVector;
    const float highlight = material.specularFactor * 2.0f * material.highlightStrength;

    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
        {
            const Normal n = fieldNormal (shading, heightField, material, x, y);
            const float d = n.v[0] * dv[0] + n.v[1] * dv[1] + n.v[2] * dv[2];
            // Diffuse keeps negative values, and applyLightMaps ignores them.
            diffuse.getLinePointer (y)[x] = d;
            // Specular is stored only where the light faces the surface, as in shadePixel's
            // directional term.
            specular.getLinePointer (y)[x] = d > 0.0f ? std::pow (d, material.specularExponent) * highlight : 0.0f;
        }
}

void applyLightMaps (const SxShading& shading, SxImageRgbaBytes& image, const SxHeightField& diffuse,
                     const SxHeightField& specular, int lightIndex, float coverage, const SxRect* rectangle)
{
    if (image.isNull() || lightIndex < 0 || lightIndex >= (int) shading.lights.size()
         || ! sameSize (image, diffuse) || ! sameSize (image, specular))
        return;

    const auto r = clipToSize (rectangle, image.width, image.height);
    const float* f = shading.lights[(size_t) lightIndex]->colourFactors;
    const float* amb = shading.ambientFactors;

    for (int y = r.top; y <= r.bottom; ++y)
    {
        SxPixel* row = image.getLinePointer (y);

        for (int x = r.left; x <= r.right; ++x)
        {
            SxPixel& p = row[x];
            const float a = (float) p.a / 255.0f, cr = (float) p.r / 255.0f;
            const float cg = (float) p.g / 255.0f, cb = (float) p.b / 255.0f;
            float acc[4] = { a * amb[0], cr * amb[1], cg * amb[2], cb * amb[3] };
            const float d = diffuse.getLinePointer (y)[x];

            if (d > 0.0f)
            {
                acc[0] += a * f[0] * d;
                acc[1] += cr * f[1] * d;
                acc[2] += cg * f[2] * d;
                acc[3] += cb * f[3] * d;
                const float s = specular.getLinePointer (y)[x];

                if (s > 0.0f)
                    for (int i = 0; i < 4; ++i)
                        acc[i] += f[i] * s;
            }

            SxPixel result;
            // Unlike shadePixel, the lit alpha is not added to the original alpha.
            result.a = SxPixel::clampToByte (std::max (0.0f, acc[0] * shading.exposure) * 255.0f);
            result.r = SxPixel::clampToByte (std::max (0.0f, acc[1] * shading.exposure) * 255.0f);
            result.g = SxPixel::clampToByte (std::max (0.0f, acc[2] * shading.exposure) * 255.0f);
            result.b = SxPixel::clampToByte (std::max (0.0f, acc[3] * shading.exposure) * 255.0f);
            p.lerpTowards (result.toWord(), coverage);
        }
    }
}

void shadeReliefGrey (const SxShading& shading, SxImageAlphaByte& output, const SxHeightField* heightField,
                      const SxMaterial& material, const SxRect* rectangle)
{
    if (output.isNull())
        return;

    // Without a field, every pixel gets the flat normal along z.
    if (heightField != nullptr && (heightField->width != output.width || heightField->height != output.height))
        return;

    // A default-constructed light gives the direction, so the shading's own lights are not used.
    const SxLight light;
    const float* dv = light.directionVector;
    const auto r = clipToSize (rectangle, output.width, output.height);
    // The highlight is half the one shadePixel uses.
    const float highlight = material.specularFactor * 2.0f * material.highlightStrength * 0.5f;
    const float nz = shading.normalZ * 0.5f;

    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
        {
            const Normal n = heightField != nullptr ? fieldNormal (shading, *heightField, material, x, y)
                                                    : normalOf (0.0f, 0.0f, nz);
            const float d = n.v[0] * dv[0] + n.v[1] * dv[1] + n.v[2] * dv[2];
            uint8_t value = 0;

            if (d >= 0.0f)
            {
                // Surfaces facing away are black, and a surface at right angles gets a floor of
                // 0.125. Otherwise the value is half the dot product plus 0.125 plus the specular,
                // so d = 1 gives 0.625 + highlight.
                const float b = d == 0.0f ? 0.125f
                                          : d * 0.5f + 0.125f + std::pow (d, material.specularExponent) * highlight;
                value = SxPixel::clampToByte (b * shading.exposure * 255.0f);
            }

            output.getLinePointer (y)[x] = value;
        }
}
