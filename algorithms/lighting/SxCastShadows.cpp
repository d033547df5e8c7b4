/*
 * Casts the shadows of a height field onto an image, one shadow per light of a shading. geometryOf
 * turns each light into a shadow slope, a direction, a blur radius and a lift. For each light,
 * castShadows stamps the mask's coverage at positions shifted away from the light by the lift plus
 * the height, in an optionally supersampled mask. It then blurs only the tracked box and puts the
 * shadow colour beneath the image's pixels. With several lights the shadows are first blended into
 * one buffer and composited once at the end. castShadowBounds repeats the shift, without drawing,
 * to find the rectangle the shadows can reach.
 */
#include "SxCastShadows.h"
#include "SxHeightFieldUtils.h"

#include "filters/SxBlur.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    constexpr float pi = 3.141592f;

    // te is the shadow's slope, cosT and sinT its direction, blur its radius in pixels and lift a
    // fixed offset.
    struct LightGeometry
    {
        float te, cosT, sinT, blur, lift;
    };

    LightGeometry geometryOf (const SxLight& light, float a) noexcept
    {
        // The effective elevation is interpolated from the lower modifier (at least 0.35) to the
        // upper one: lower 0.2 and upper 1 at elevation 0.5 give 0.675, and te = tan(0.325 × π /
        // 2) ≈ 0.56.
        const float lo = std::max (light.lowerElevationModifier, 0.35f);
        const float e = (light.upperElevationModifier - lo) * light.elevation + lo;
        // The azimuth is a fraction of a turn: 0.25 gives cosT 0 and sinT 1.
        const float theta = light.azimuth * 2.0f * pi;
        // A shadow radius of 10 at scale 1 gives a blur of 11.5.
        const float blur = (light.shadowRadius * 0.85f + 3.0f) * a;

        // A damaged stored radius must not reach the int conversions of the reach and box.
        return { std::min (std::tan ((1.0f - e) * pi / 2.0f), 10.0f), std::cos (theta), std::sin (theta),
                 std::isfinite (blur) ? blur : 0.0f, a * light.shadowHeight };
    }

    struct IntBox
    {
        // A new box is inverted, so it stays empty until add is called.
        int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);

        bool empty() const noexcept   { return left > right || top > bottom; }

        void add (int l, int t, int r, int b) noexcept
        {
            left = std::min (left, l); top = std::min (top, t);
            right = std::max (right, r); bottom = std::max (bottom, b);
        }

        void grow (int by) noexcept   { left -= by; top -= by; right += by; bottom += by; }

        void clip (int l, int t, int r, int b) noexcept
        {
            left = std::max (left, l); top = std::max (top, t);
            right = std::min (right, r); bottom = std::min (bottom, b);
        }
    };

    bool isEmptyOrZero (const SxRect& r) noexcept
    {
        return r.isEmpty();
    }

    /** Grows a rectangle unless it is all 0 or the empty sentinel. */
    void growRect (SxRect& r, float by) noexcept
    {
        // Empty rectangles are left alone so that growing cannot turn the empty sentinel into a
        // real area.
        if (! isEmptyOrZero (r))
        {
            r.left -= by; r.top -= by; r.right += by; r.bottom += by;
        }
    }

    void uniteRect (SxRect& r, const SxRect& other) noexcept
    {
        // Uniting with an empty rectangle takes the other one whole.
        if (r.isEmpty())
        {
            r = other;
            return;
        }

        r.left = std::min (r.left, other.left);
        r.top = std::min (r.top, other.top);
        r.right = std::max (r.right, other.right);
        r.bottom = std::max (r.bottom, other.bottom);
    }

    /** fastBlurAlpha of the source, read only inside the box: blurred on a margin large
        enough that the box's values are those of the whole mask. */
    SxImageAlphaByte blurInside (const SxImageAlphaByte& source, const IntBox& box, float radius, int& ox, int& oy)
    {
        // The margin is twice the radius plus 2, e.g. 26 for 11.5, capped by the source's size.
        const int margin = 2 * (int) std::min (radius + 2.0f, (float) (source.width + source.height));
        const int l = std::max (0, box.left - margin), t = std::max (0, box.top - margin);
        const int r = std::min (source.width - 1, box.right + margin), b = std::min (source.height - 1, box.bottom + margin);
        SxImageAlphaByte part (r - l + 1, b - t + 1), blurred (r - l + 1, b - t + 1);
        part.copyRect (source, SxRect ((float) l, (float) t, (float) r, (float) b), 0, 0);
        fastBlurAlpha (part, blurred, radius);
        // ox and oy return the part's origin, so callers read blurred at (x − ox, y − oy).
        ox = l;
        oy = t;
        return blurred;
    }

    /** trunc toward zero, kept far inside the int range (the result is clipped to the field). */
    int truncated (float v) noexcept
    {
        // Clamping before the cast keeps huge values inside int; the callers clip the result
        // later.
        return (int) std::clamp (v, -1.0e8f, 1.0e8f);
    }

    uint8_t scaled (uint8_t alpha, uint8_t by) noexcept
    {
        return (uint8_t) SxPixel::div255 ((int) alpha * (int) by);
    }
}

void castShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                  const SxHeightField& field, const SxRect* rectangle, float a, float length, bool supersample)
{
    // The field and any mask must match the image's size, or nothing is drawn.
    if (image.isNull() || field.width != image.width || field.height != image.height
         || (mask != nullptr && (mask->width != image.width || mask->height != image.height)))
        return;

    const int w = image.width, h = image.height;
    SxRect area (0.0f, 0.0f, (float) (w - 1), (float) (h - 1));

    if (rectangle != nullptr)
    {
        area = *rectangle;
        area.clipTo (SxRect (0.0f, 0.0f, (float) (w - 1), (float) (h - 1)));
    }

    const int l = (int) area.left, t = (int) area.top, r = (int) area.right, b = (int) area.bottom;

    if (shading.lights.empty() || l > r || t > b)
        return;

    float smallestBlur = 1000.0f;

    for (const auto* light : shading.lights)
        smallestBlur = std::min (smallestBlur, geometryOf (*light, a).blur);

    // Supersampling is used only when asked for and when some light's blur is at most 7: factor 2
    // above a scale of 2, else 3.
    const int ss = ! supersample || smallestBlur > 7.0f ? 1 : (a > 2.0f ? 2 : 3);
    const bool several = shading.lights.size() > 1;
    std::unique_ptr<SxImageRgbaBytes> accumulation;

    // The accumulation covers only the clipped area, indexed from (l, t).
    if (several)
        accumulation.reset (new SxImageRgbaBytes (r - l + 1, b - t + 1));

    SxImageAlphaByte ownMask;

    if (mask == nullptr)
    {
        // Without a mask the image's own alpha is the mask, and maskGiven stays false so pixel
        // alpha is not scaled by it again.
        setMaskFromRgbaAlpha (ownMask, image);
        mask = &ownMask;
    }

    const bool maskGiven = mask != &ownMask;
    // Length 1 at scale 1 gives 3.5 pixels of shift per unit of height, before the slope te.
    const float k = length * 10.0f * a * 0.35f;
    IntBox unionBox;

    for (const auto* light : shading.lights)
    {
        const auto g = geometryOf (*light, a);
        // bx, by are the fixed lift shift and hx, hy the shift per unit of height, both in
        // supersampled pixels.
        const float bx = g.te * g.lift * (float) ss * g.cosT, by = g.te * g.lift * (float) ss * g.sinT;
        const float hx = k * g.te * (float) ss * g.cosT, hy = k * g.te * (float) ss * g.sinT;

        const int sw = w * ss, sh = h * ss;
        SxImageAlphaByte s (sw, sh);

        if (s.isNull())
            return;

        // Pixels outside the area, up to this reach, can still throw shadow into it: a blur of
        // 11.5 at factor 1 gives 94.
        const int reach = (int) std::clamp ((g.blur + 20.0f) * 3.0f * (float) ss, 0.0f, (float) (sw + sh));
        const int x0 = std::max (0, l * ss - reach), x1 = std::min (sw - 1, r * ss + reach);
        const int y0 = std::max (0, t * ss - reach), y1 = std::min (sh - 1, b * ss + reach);
        IntBox box;

        for (int Y = y0; Y <= y1; ++Y)
        {
            // Integer division maps each supersampled position back to its source pixel.
            const int y = Y / ss;
            const uint8_t* mRow = mask->getLinePointer (y);
            const uint8_t* mAbove = mask->getLinePointer (std::max (y - 1, 0));
            const float* hRow = field.getLinePointer (y);
            const float* hAbove = field.getLinePointer (std::max (y - 1, 0));

            for (int X = x0; X <= x1; ++X)
            {
                const int x = X / ss;
                const uint8_t m = mRow[x];

                if (m == 0)
                    continue;

                const int xl = std::max (x - 1, 0);
                const float h0 = hRow[x];
                // A neighbour's height counts only when the neighbour is covered; otherwise the
                // pixel's own height stands in.
                const float h1 = mAbove[xl] != 0 ? hAbove[xl] : h0;
                const float h2 = mAbove[x] != 0 ? hAbove[x] : h0;

                float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;

                // The box spanned by the three shifted positions is filled below, so steep height
                // changes leave no gaps in the shadow.
                for (float hi : { h1, h2, h0 })
                {
                    const float px = (float) X - bx - hi * hx, py = (float) Y - by - hi * hy;
                    minX = std::min (minX, px); maxX = std::max (maxX, px);
                    minY = std::min (minY, py); maxY = std::max (maxY, py);
                }

                if (! (std::isfinite (minX) && std::isfinite (maxX) && std::isfinite (minY) && std::isfinite (maxY)))
                    continue;

                // Clamping to −1..sw before the cast keeps the ints in range; the + 1 makes right
                // and bottom exclusive.
                const int bl = (int) std::clamp (minX, -1.0f, (float) sw), br = (int) std::clamp (maxX, -1.0f, (float) sw) + 1;
                const int bt = (int) std::clamp (minY, -1.0f, (float) sh), bb = (int) std::clamp (maxY, -1.0f, (float) sh) + 1;
                const int cl = std::max (bl, 0), cr = std::min (br, sw), ct = std::max (bt, 0), cb = std::min (bb, sh);

                for (int yy = ct; yy < cb; ++yy)
                {
                    uint8_t* sRow = s.getLinePointer (yy);

                    for (int xx = cl; xx < cr; ++xx)
                        sRow[xx] = std::max (sRow[xx], m);
                }

                if (cl < cr && ct < cb)
                    box.add (cl, ct, cr - 1, cb - 1);
            }
        }

        if (box.empty())
            continue;

        // The box is turned back from supersampled positions to image pixels before s is resized
        // to the image.
        box.left /= ss; box.top /= ss; box.right /= ss; box.bottom /= ss;

        if (ss != 1)
            s.resize (w, h, 3);

        // Growing by the blur's spread, then clipping to the image and the area, limits blurring
        // and drawing to pixels the shadow can reach.
        box.grow ((int) std::clamp (g.blur * 1.125f + 4.0f, 0.0f, (float) (w + h)));
        box.clip (0, 0, w - 1, h - 1);
        box.clip (l, t, r, b);

        if (box.empty())
            continue;

        unionBox.add (box.left, box.top, box.right, box.bottom);

        int ox = 0, oy = 0;
        const SxImageAlphaByte blurred = blurInside (s, box, g.blur, ox, oy);
        // The shadow strength sets the alpha, e.g. 0.5 gives 127, and the light's shadow colour
        // gives r, g and b.
        const SxPixel colour { lowByteOfTruncated (light->shadowStrength * 255.0f), light->shadowColour.r,
                               light->shadowColour.g, light->shadowColour.b };

        for (int y = box.top; y <= box.bottom; ++y)
        {
            const uint8_t* mRow = mask->getLinePointer (y);
            const uint8_t* bRow = blurred.getLinePointer (y - oy);
            SxPixel* out = image.getLinePointer (y);

            for (int x = box.left; x <= box.right; ++x)
            {
                const uint8_t mb = mRow[x];

                // Fully covered pixels get no shadow.
                if (mb == 255)
                    continue;

                SxPixel shadow = colour;
                // The shadow's alpha is its strength times the blurred coverage there.
                shadow.a = scaled (colour.a, bRow[x - ox]);

                if (several)
                {
                    // With several lights the shadows blend into one another first, and are put
                    // under the image once at the end.
                    accumulation->getLinePointer (y - t)[x - l].blendOver (shadow.toWord());
                }
                else
                {
                    SxPixel p = out[x];

                    if (maskGiven)
                        p.a = scaled (p.a, mb);

                    // The pixel is blended over the shadow, so the shadow shows only where the
                    // pixel is transparent.
                    shadow.blendOver (p.toWord());
                    out[x] = shadow;
                }
            }
        }
    }

    // With one light every pixel was already written in the loop above.
    if (! several || unionBox.empty())
        return;

    // Each light's box was already clipped to the area; this keeps the final pass within it as
    // well.
    unionBox.clip (l, t, r, b);

    for (int y = unionBox.top; y <= unionBox.bottom; ++y)
    {
        const uint8_t* mRow = mask->getLinePointer (y);
        const SxPixel* acc = accumulation->getLinePointer (y - t);
        SxPixel* out = image.getLinePointer (y);

        for (int x = unionBox.left; x <= unionBox.right; ++x)
        {
            const uint8_t mb = mRow[x];

            if (mb == 255)
                continue;

            SxPixel p = out[x];

            if (maskGiven)
                p.a = scaled (p.a, mb);

            SxPixel shadow = acc[x - l];
            shadow.blendOver (p.toWord());
            out[x] = shadow;
        }
    }
}

void castShadowsOfImage (const SxShading& shading, SxImageRgbaBytes& image, const SxHeightField& field,
                         const SxRect* rectangle, float scale, float length)
{
    // The image's own alpha serves as the mask, and supersampling is allowed.
    castShadows (shading, image, nullptr, field, rectangle, scale, length, true);
}

SxRect& castShadowBounds (const SxShading& shading, SxRect& out, SxRect& in, const SxHeightField& field,
                          float a, float length)
{
    // With a null field, out is returned as it came.
    if (field.isNull())
        return out;

    const SxRect whole (0.0f, 0.0f, (float) (field.width - 1), (float) (field.height - 1));
    // The caller's in rectangle is clipped in place.
    in.clipTo (whole);
    SxRect result = in;
    const int l = (int) in.left, t = (int) in.top, r = (int) in.right, b = (int) in.bottom;

    for (const auto* light : shading.lights)
    {
        const auto g = geometryOf (*light, a);
        const float bx = g.te * g.lift * g.cosT, by = g.te * g.lift * g.sinT;
        // The shift per unit of height uses the shading's relief depth where castShadows uses
        // scale × 0.35.
        const float k = length * 10.0f * shading.reliefDepth * g.te;
        const float hx = k * g.cosT, hy = k * g.sinT;
        SxRect bounds = in;

        for (int y = t; y <= b; ++y)
        {
            const float* row = field.getLinePointer (y);
            const float* above = field.getLinePointer (std::max (y - 1, 0));

            for (int x = l; x <= r; ++x)
            {
                float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;

                // The same three heights as in castShadows, but without the supersampling or the
                // check on the neighbours' coverage.
                for (float hi : { above[std::max (x - 1, 0)], above[x], row[x] })
                {
                    const float px = (float) x - bx - hi * hx, py = (float) y - by - hi * hy;
                    minX = std::min (minX, px); maxX = std::max (maxX, px);
                    minY = std::min (minY, py); maxY = std::max (maxY, py);
                }

                if (! (std::isfinite (minX) && std::isfinite (maxX) && std::isfinite (minY) && std::isfinite (maxY)))
                    continue;

                bounds.left = std::min (bounds.left, (float) truncated (minX));
                bounds.top = std::min (bounds.top, (float) truncated (minY));
                bounds.right = std::max (bounds.right, (float) (truncated (maxX) + 1));
                bounds.bottom = std::max (bounds.bottom, (float) (truncated (maxY) + 1));
            }
        }

        // The same margin castShadows grows each light's box by for the blur.
        growRect (bounds, (float) truncated (g.blur * 1.125f + 4.0f));
        uniteRect (result, bounds);
    }

    // The union of every light's bounds is clipped to the field before it is stored in out.
    result.clipTo (whole);
    out = result;
    return out;
}
