/*
 * Casts shadows of a height field onto an RGBA image, one light after another, in three styles.
 * rayMarchShadows marks pixels whose rising ray toward the light meets higher terrain, then blurs
 * that mask. contactShadows marks only where the ray grazes the terrain away from its start.
 * shadowPaperBand does the same against both the field and a second paper sheet, within one band.
 * Each pass builds a 0/255 mask at field size, resamples it to the image or band size, and blends
 * the light's shadow colour through the optional mask with drawShadow. renderShadowPaper splits
 * the field's rows into bands for runLightingBands.
 */
#include "SxShadowPaper.h"
#include "SxHeightFieldUtils.h"
#include "SxLightingBands.h"

#include "filters/SxBlur.h"
#include "filters/SxPixelBlends.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    constexpr float pi = 3.141592f;
    // This is the terrain value before any sample. It lies far below ordinary heights, so the
    // first test of a march is not a hit.
    constexpr float noSample = -65535.0f;

    /** The march factor t of a light: min (tan ((1 - elevation') x pi / 2), 10). */
    float marchFactor (const SxLight& light) noexcept
    {
        // Example with elevation 0.5 and modifiers 0 and 1: lo 0.35, e 0.675, t = tan (29.25
        // degrees) = 0.56. Elevation 1 gives t 0 and a zero step; the cap of 10 applies only for e
        // below about 0.064.
        const float lo = std::max (light.lowerElevationModifier, 0.35f);
        const float e = (light.upperElevationModifier - lo) * light.elevation + lo;
        return std::min (std::tan ((1.0f - e) * pi / 2.0f), 10.0f);
    }

    uint32_t shadowColourOf (const SxLight& light) noexcept
    {
        SxPixel c = light.shadowColour;
        c.a = lowByteOfTruncated (light.shadowStrength * 255.0f);
        return c.toWord();
    }

    /** The march step toward light li, and its length. */
    float marchStep (const SxShading& shading, size_t li, float stepLength, float step[2]) noexcept
    {
        // shadowStep returns the step minus the incoming v, so v must start at zero.
        step[0] = step[1] = 0.0f;
        shading.shadowStep (step, stepLength, (int) li);
        return std::sqrt (step[0] * step[0] + step[1] * step[1]);
    }

    /** The march ends once it leaves the field or rises past the top; this bounds the
        steps when a rise is lost to float rounding. */
    int stepLimit (const SxHeightField& field) noexcept
    {
        // Example: a 1024 x 768 field allows 8192 steps.
        return 4 * (field.width + field.height) + 1024;
    }

    bool insideField (const SxHeightField& f, float x, float y) noexcept
    {
        return x >= 0.0f && y >= 0.0f && x < (float) f.width && y < (float) f.height;
    }

    float heightAt (const SxHeightField& f, float x, float y) noexcept
    {
        // Both coordinates are truncated. Each caller tests insideField first, so the indices are
        // in range.
        return f.getLinePointer ((int) y)[(int) x];
    }

    /** trunc (v x 255), kept inside the int range for absurd heights. */
    int byteScale (float v) noexcept
    {
        return (int) std::clamp (v * 255.0f, -2.0e9f, 2.0e9f);
    }

    /** Lays the shadow mask s (the size of the image rectangle) over that rectangle. */
    void drawShadow (SxImageRgbaBytes& image, const SxImageAlphaByte& s, const SxImageAlphaByte* mask,
                     uint32_t colour, int left, int top)
    {
        for (int y = 0; y < s.height; ++y)
        {
            const int iy = y + top;

            if (iy < 0 || iy >= image.height)
                continue;

            const uint8_t* sRow = s.getLinePointer (y);
            const uint8_t* mRow = mask != nullptr ? mask->getLinePointer (iy) : nullptr;
            SxPixel* out = image.getLinePointer (iy);

            for (int x = 0; x < s.width; ++x)
            {
                const int ix = x + left;

                // A mask placed partly off the image is clipped here, pixel by pixel, and zero
                // mask bytes are skipped.
                if (ix < 0 || ix >= image.width || sRow[x] == 0)
                    continue;

                const int v = (int) sRow[x] * (mRow != nullptr ? (int) mRow[ix] : 255);
                // This rounds s x m / 255 exactly in integers: 255 and 255 give coverage 1, and
                // 255 and 128 give 128 / 255. A mask byte of 0 gives coverage 0.
                const float coverage = (float) ((v + 128 + ((v + 128) >> 8)) >> 8) / 255.0f;
                pixelBlendOverWithCoverage (out[ix], colour, coverage);
            }
        }
    }

    bool usableInputs (const SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const SxHeightField& field)
    {
        return ! image.isNull() && ! field.isNull()
            && (mask == nullptr || (mask->width == image.width && mask->height == image.height));
    }

    /** lo, hi and R = hi - lo; false for a flat or unusable field, which casts no shadow. */
    bool heightRange (const SxHeightField& field, float& lo, float& hi, float& range) noexcept
    {
        const auto r = heightFieldRange (field);
        lo = r.x;
        hi = r.y;
        range = std::fabs (hi - lo);
        // isfinite also rejects an infinite or NaN range.
        return range > 0.0f && std::isfinite (range);
    }
}

//==============================================================================
void SxShading::shadowStep (float v[2], float length, int lightIndex) const noexcept
{
    if (lightIndex < 0 || lightIndex >= (int) lights.size())
        return;

    const auto& light = *lights[(size_t) lightIndex];
    const float a = light.azimuth * 2.0f * pi, t = marchFactor (light);
    v[0] = std::cos (a) * t * length - v[0];
    v[1] = std::sin (a) * t * length - v[1];
}

float SxShading::shadowStepBack (float v[2], float length, int lightIndex) const noexcept
{
    if (lightIndex < 0 || lightIndex >= (int) lights.size())
        return 0.0f;

    const auto& light = *lights[(size_t) lightIndex];
    const float a = light.azimuth * 2.0f * pi, t = marchFactor (light);
    const float dy = std::sin (a) * t * length;
    v[0] -= std::cos (a) * t * length;
    v[1] -= dy;
    return dy;
}

//==============================================================================
void rayMarchShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                      const SxHeightField& field, float strength)
{
    float lo, hi, range;

    if (! usableInputs (image, mask, field) || ! heightRange (field, lo, hi, range))
        return;

    const float fieldScale = (float) std::max (field.width, field.height) / 1024.0f;
    const float imageScale = (float) std::max (image.width, image.height) / 1024.0f;
    // Example: range 10, strength 1 and a 1024 field give stepLength 1.5, which shadowStep scales
    // by t (0.56 for the default light) to about 0.84 pixels. The ray rises range / 50 = 0.2 per
    // step, so it climbs the full range in 50 steps.
    const float stepLength = range * 0.15f * strength * fieldScale;
    const float rise = range / 50.0f;
    const int limit = stepLimit (field);

    for (size_t li = 0; li < shading.lights.size(); ++li)
    {
        float step[2] = { 0.0f, 0.0f };
        shading.shadowStep (step, stepLength, (int) li);
        SxImageAlphaByte s (field.width, field.height);

        for (int y = 0; y < field.height; ++y)
        {
            const float* row = field.getLinePointer (y);
            uint8_t* out = s.getLinePointer (y);

            for (int x = 0; x < field.width; ++x)
            {
                float ray = row[x], terrain = noSample, px = (float) x, py = (float) y;

                // The march ends once the risen ray is at or below the sampled terrain (shadowed),
                // once it rises above the highest height (lit), on leaving the field, or at the
                // step limit. A ray that leaves the field before any sample keeps noSample and
                // stays lit.
                for (int n = 0; ray > terrain && ray <= hi && n < limit; ++n)
                {
                    if (! insideField (field, px, py))
                        break;

                    px += step[0];
                    py += step[1];

                    if (insideField (field, px, py))
                        terrain = heightAt (field, px, py);

                    ray += rise;
                }

                out[x] = ray <= terrain ? 255 : 0;
            }
        }

        // The mask is marched at field resolution and resampled to the image before blurring, so
        // the blur and the drawing work in image pixels.
        if (s.width != image.width || s.height != image.height)
            s.resize (image.width, image.height, 3);

        SxImageAlphaByte blurred (s.width, s.height);
        // The blur radius is a quarter of the light's shadowRadius, scaled by the image's larger
        // side / 1024.
        fastBlurAlpha (s, blurred, shading.lights[li]->shadowRadius * 0.25f * imageScale);
        drawShadow (image, blurred, mask, shadowColourOf (*shading.lights[li]), 0, 0);
    }
}

void contactShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                     const SxHeightField& field, float strength)
{
    float lo, hi, range;

    if (! usableInputs (image, mask, field) || ! heightRange (field, lo, hi, range))
        return;

    const float fieldScale = (float) std::max (field.width, field.height) / 1024.0f;
    const float stepLength = range * 0.025490196f * strength * fieldScale;
    const float h0 = range / 255.0f;
    const int limit = stepLimit (field);
    const int low = byteScale (lo);

    for (size_t li = 0; li < shading.lights.size(); ++li)
    {
        float step[2];
        const float length = marchStep (shading, li, stepLength, step);

        // A light straight above has no march direction: nothing grazes.
        if (! (length > 0.0f))
            continue;

        // u shrinks the step to half a pixel and the rise by the same factor, so the height gained
        // per pixel travelled stays that of the unscaled step.
        const float u = 0.5f / length;
        const float dx = step[0] * u, dy = step[1] * u;
        const float rise = h0 * u;
        // Both thresholds are in byte-scaled heights. Example: range 1 and a step length of 2 give
        // u 0.25, a rise of about 0.00098, tolerance 0 (an exact byte match) and bandWidth 2.
        const int tolerance = (int) (2.0f * rise * 255.0f), bandWidth = (int) (10.0f * rise * 255.0f);
        SxImageAlphaByte s (field.width, field.height);

        for (int y = 0; y < field.height; ++y)
        {
            const float* row = field.getLinePointer (y);
            uint8_t* out = s.getLinePointer (y);

            for (int x = 0; x < field.width; ++x)
            {
                const float start = row[x];
                const int startByte = byteScale (start);
                float ray = start, px = (float) x, py = (float) y;
                int l = 0, k = 0, terrainByte = byteScale (noSample);
                bool inside = true;

                for (int n = 0; n < limit; ++n)
                {
                    l = byteScale (ray);
                    k = terrainByte;

                    // A hit needs the ray within tolerance of the terrain and more than bandWidth
                    // away from its start height, so a ray still near the pixel's own height does
                    // not count.
                    if (std::abs (l - k) <= tolerance && std::abs (l - startByte) > bandWidth)
                        break;

                    if (ray >= hi || ! inside)
                        break;

                    px += dx;
                    py += dy;
                    inside = insideField (field, px, py);

                    if (inside)
                        terrainByte = byteScale (heightAt (field, px, py));

                    ray += rise;
                }

                // The pixel is marked only when the march ended on such a hit and the ray is not
                // within tolerance of the field's lowest height, so contacts at ground level are
                // left out.
                out[x] = std::abs (l - k) <= tolerance && std::abs (l - low) > tolerance
                          && std::abs (l - startByte) > bandWidth ? 255 : 0;
            }
        }

        if (s.width != image.width || s.height != image.height)
            s.resize (image.width, image.height, 3);

        drawShadow (image, s, mask, shadowColourOf (*shading.lights[li]), 0, 0);
    }
}

void shadowPaperBand (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                      const SxHeightField& field, const SxHeightField& paper, float strength, const SxRect* band)
{
    float lo, hi, range;

    if (! usableInputs (image, mask, field) || paper.width != field.width || paper.height != field.height
         || ! heightRange (field, lo, hi, range))
        return;

    int fl = 0, ft = 0, fr = field.width - 1, fb = field.height - 1;
    int il = 0, it = 0, ir = image.width - 1, ib = image.height - 1;

    if (band != nullptr)
    {
        SxRect r = *band;
        // The band is clipped to the field and truncated. Its image rectangle scales both axes by
        // the width ratio of image to field.
        r.clipTo (SxRect (0.0f, 0.0f, (float) (field.width - 1), (float) (field.height - 1)));
        fl = (int) r.left; ft = (int) r.top; fr = (int) r.right; fb = (int) r.bottom;
        const float ratio = (float) image.width / (float) field.width;
        il = (int) ((float) fl * ratio); it = (int) ((float) ft * ratio);
        ir = std::min (image.width - 1, (int) ((float) fr * ratio));
        ib = std::min (image.height - 1, (int) ((float) fb * ratio));
    }

    // A band that clips to nothing draws nothing.
    if (fl > fr || ft > fb || il > ir || it > ib)
        return;

    const float fieldScale = (float) std::max (field.width, field.height) / 1024.0f;
    const float stepLength = range * 0.021568628f * strength * fieldScale;
    const int limit = stepLimit (field);
    const int low = byteScale (lo);

    for (size_t li = 0; li < shading.lights.size(); ++li)
    {
        float step[2];
        const float length = marchStep (shading, li, stepLength, step);

        // A light straight above has no march direction: nothing grazes.
        if (! (length > 0.0f))
            continue;

        float rise = range / 255.0f;

        // A step shorter than a pixel is stretched to exactly one pixel, with the rise scaled
        // alike; longer steps stay as they are. Example: length 0.5 doubles both the step and the
        // rise.
        if (length < 1.0f)
        {
            step[0] /= length;
            step[1] /= length;
            rise *= 1.0f / length;
        }

        const int tolerance = (int) (2.0f * rise * 255.0f);
        // apart is about three times the tolerance: a hit must be further than this from both the
        // start height and the paper height at the start.
        const int apart = (int) (3.0f * (2.0f * rise) * 255.0f);
        SxImageAlphaByte s (fr - fl + 1, fb - ft + 1);

        for (int y = ft; y <= fb; ++y)
        {
            const float* row = field.getLinePointer (y);
            const float* paperRow = paper.getLinePointer (y);
            uint8_t* out = s.getLinePointer (y - ft);

            for (int x = fl; x <= fr; ++x)
            {
                const int startByte = byteScale (row[x]), paperByte = byteScale (paperRow[x]);
                float ray = row[x], px = (float) x, py = (float) y;
                int terrainByte = byteScale (noSample), sheetByte = terrainByte;
                int l = 0;
                bool touching = false, inside = true;

                for (int n = 0; n < limit; ++n)
                {
                    l = byteScale (ray);
                    // touching compares the ray with both surfaces sampled at the same point;
                    // before the first sample both hold noSample's byte.
                    touching = std::abs (l - terrainByte) <= tolerance || std::abs (l - sheetByte) <= tolerance;

                    if (touching && std::abs (l - startByte) > apart && std::abs (l - paperByte) > apart)
                        break;

                    if (ray >= hi || ! inside)
                        break;

                    px += step[0];
                    py += step[1];
                    inside = insideField (field, px, py);

                    if (inside)
                    {
                        // The paper has the field's size: one index serves both.
                        const size_t at = (size_t) (int) py * (size_t) field.width + (size_t) (int) px;
                        terrainByte = byteScale (field.data[at]);
                        sheetByte = byteScale (paper.data[at]);
                    }

                    ray += rise;
                }

                // This is the same rule as the hit in the loop, plus the ray must not lie within
                // tolerance of the field's lowest height.
                out[x - fl] = touching && std::abs (l - low) > tolerance && std::abs (l - startByte) > apart
                               && std::abs (l - paperByte) > apart ? 255 : 0;
            }
        }

        // The band mask is resampled to the band's image rectangle and drawn at that rectangle's
        // top-left corner.
        if (s.width != ir - il + 1 || s.height != ib - it + 1)
            s.resize (ir - il + 1, ib - it + 1, 3);

        drawShadow (image, s, mask, shadowColourOf (*shading.lights[li]), il, it);
    }
}

void renderShadowPaper (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                        const SxHeightField& field, const SxHeightField& paper, float strength)
{
    if (field.isNull())
        return;

    // The bands are split over the field's rows; each call clips and marches its own band and
    // draws into its own image rectangle.
    runLightingBands ("ShadowPaperThread", field.width, field.height, 1, [&] (const SxRect& band)
    {
        shadowPaperBand (shading, image, mask, field, paper, strength, &band);
    });
}
