/*
 * Applies brush dabs to byte masks, float grids and RGBA images, and supplies the byte blend
 * tables, a per-degree dab table and paper-texture passes. Each stamping function returns early
 * for a null target or a non-finite or huge point. It then takes a dab from the brush or the
 * table, lets placeDab clip it to the target, and visits the non-zero dab pixels through
 * forEachDabPixel. A coverage mask scales each dab value: paintColorDab and cloneColorDab sample
 * it through ScaledCoverage, while the others read it at the same pixel. smudgeDab trades colour
 * between canvas and reservoir through the table blends.
 */
#include "SxDabStamping.h"

#include "filters/SxPixelBlends.h"
#include "filters/SxToneCurves.h"

#include <cmath>

namespace
{
    /** The part of a dab that lands inside a destination of width x height, clipped
        further to an optional inclusive rectangle. */
    struct DabSpan
    {
        int x0 = 0, y0 = 0;          // destination position of dab pixel (0, 0)
        int u0 = 0, u1 = 0;          // dab columns u0 .. u1 - 1 land inside
        int v0 = 0, v1 = 0;          // dab rows v0 .. v1 - 1 land inside

        bool isEmpty() const noexcept   { return u0 >= u1 || v0 >= v1; }
    };

    DabSpan placeDab (const SxPoint& point, int dw, int dh, int width, int height, const SxRect* clip = nullptr)
    {
        DabSpan s;
        // Centres the dab on the point, truncating toward zero: a 9-pixel dab at x = 20.7 starts
        // at int (16.2) = 16.
        s.x0 = (int) (point.x - (float) dw * 0.5f);
        s.y0 = (int) (point.y - (float) dh * 0.5f);

        int left = 0, top = 0, right = width, bottom = height;   // right and bottom exclusive

        if (clip != nullptr && ! clip->isEmpty())
        {
            left = juce::jmax (left, (int) clip->left);
            top = juce::jmax (top, (int) clip->top);
            // The clip rectangle is inclusive, hence the + 1 to make right and bottom exclusive.
            right = juce::jmin (right, (int) clip->right + 1);
            bottom = juce::jmin (bottom, (int) clip->bottom + 1);
        }

        // 64-bit sums: a point far outside must not wrap into the image.
        s.u0 = (int) juce::jlimit ((int64_t) 0, (int64_t) dw, (int64_t) left - s.x0);
        // Worked example: x0 = -3, dw = 9 and width 100 give u0 = 3 and u1 = 9, so dab columns 3
        // to 8 land on destination columns 0 to 5.
        s.u1 = (int) juce::jlimit ((int64_t) 0, (int64_t) dw, (int64_t) right - s.x0);
        s.v0 = (int) juce::jlimit ((int64_t) 0, (int64_t) dh, (int64_t) top - s.y0);
        s.v1 = (int) juce::jlimit ((int64_t) 0, (int64_t) dh, (int64_t) bottom - s.y0);
        return s;
    }

    bool pointIsUsable (const SxPoint& p) noexcept
    {
        // The 1e9 bound keeps the float-to-int conversions in placeDab within int range.
        return std::isfinite (p.x) && std::isfinite (p.y)
            && std::abs (p.x) < 1.0e9f && std::abs (p.y) < 1.0e9f;
    }

    /** Coverage at a destination pixel read straight from the mask (0 outside it). */
    inline int directCoverage (const SxImageAlphaByte* coverage, int x, int y) noexcept
    {
        // Without a coverage mask every pixel has full coverage, 255.
        return coverage == nullptr ? 255 : (int) coverage->getValue (x, y);
    }

    /** Coverage for the colour operations: a mask of another width is sampled. */
    struct ScaledCoverage
    {
        ScaledCoverage (const SxImageAlphaByte* c, int destinationWidth)
            : mask (c),
              scale (c != nullptr && c->width != destinationWidth && destinationWidth > 0
                        ? (float) c->width / (float) destinationWidth : 0.0f)
        {}

        int at (int x, int y) const noexcept
        {
            if (mask == nullptr)
                return 255;

            if (scale == 0.0f)
                return (int) mask->getValue (x, y);

            return mask->isNull() ? 0 : (int) mask->getSample ((float) x * scale, (float) y * scale, 1);
        }

        const SxImageAlphaByte* mask;
        float scale;
    };

    template <typename Fn>
    void forEachDabPixel (const SxImageAlphaByte& dab, const DabSpan& s, Fn&& fn)
    {
        for (int v = s.v0; v < s.v1; ++v)
        {
            const uint8_t* dabRow = dab.getLinePointer (v);
            const int y = s.y0 + v;

            for (int u = s.u0; u < s.u1; ++u)
                if (const int k = dabRow[u])
                    fn (u, v, s.x0 + u, y, k);
        }
    }
}

float getClampedPointWeight (const SxPoint& point) noexcept
{
    const float w = point.aux1;   // the pen pressure
    // Zero, negative or NaN pressure gives weight 0 (NaN fails the > test), and pressure above 1
    // is capped at 1.
    return w > 0.0f ? juce::jmin (w, 1.0f) : 0.0f;
}

//==============================================================================
void paintBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* coverage, const SxPoint& point,
                    int value, SxBrush& brush)
{
    if (mask.isNull() || ! pointIsUsable (point))
        return;

    const auto& dab = *brush.getDab (1.0f, 0.0f);
    const auto span = placeDab (point, dab.width, dab.height, mask.width, mask.height);
    const float v = (float) juce::jlimit (0, 255, value);
    const float weight = getClampedPointWeight (point);

    forEachDabPixel (dab, span, [&] (int, int, int x, int y, int k)
    {
        const int c = directCoverage (coverage, x, y);

        if (c == 0)
            return;

        const int w = intMult (k, c);
        int a = ((int) ((float) w / 255.0f * v)) & 0xff;
        a = ((int) ((float) a * weight)) & 0xff;
        uint8_t& d = mask.getLinePointer (y)[x];
        // Composites a over d: d moves toward 255 by a/255 of the gap, so it never falls. For
        // example, d 100 with a 128 becomes 100 + 128 x 155 / 255 = 177.
        d = (uint8_t) (d + (a * (255 - d)) / 255);
    });
}

void stampBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush, float opacity)
{
    if (mask.isNull() || ! pointIsUsable (point))
        return;

    const auto& dab = *brush.getDab (1.0f, 0.0f);
    const auto span = placeDab (point, dab.width, dab.height, mask.width, mask.height);
    const float weight = getClampedPointWeight (point);

    forEachDabPixel (dab, span, [&] (int, int, int x, int y, int k)
    {
        const int c = directCoverage (coverage, x, y);

        if (c == 0)
            return;

        uint8_t& d = mask.getLinePointer (y)[x];
        // Lowers the mask by the product times opacity and weight, clamped to a byte: d 200 with
        // product 100, opacity 0.5 and weight 1 becomes 150.
        const float lowered = (float) d - (float) intMult (k, c) * opacity * weight;
        d = SxPixel::clampToByte (lowered);
    });
}

void paintFloatDab (FloatGrid& grid, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush, float opacity)
{
    if (grid.values == nullptr || grid.width <= 0 || grid.height <= 0 || ! pointIsUsable (point))
        return;

    const auto& dab = *brush.getDab (1.0f, 0.0f);
    const auto span = placeDab (point, dab.width, dab.height, grid.width, grid.height);

    forEachDabPixel (dab, span, [&] (int, int, int x, int y, int k)
    {
        const int c = directCoverage (coverage, x, y);

        if (c == 0)
            return;

        float& d = grid.values[(size_t) y * (size_t) grid.width + (size_t) x];
        // Moves the value toward 1 by the product's share times opacity: 0.5 with product 255 and
        // opacity 0.5 becomes 0.75.
        d = d + (1.0f - d) * (float) intMult (k, c) / 255.0f * opacity;
    });
}

void paintColorDab (SxImageRgbaBytes& image, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush, uint32_t colour, float scale)
{
    if (image.isNull() || ! pointIsUsable (point))
        return;

    // The dab comes from the brush at this scale, so repeated calls at one scale reuse the brush's
    // cached scaled dab.
    const auto& dab = *brush.getDab (scale, 0.0f);
    const auto span = placeDab (point, dab.width, dab.height, image.width, image.height);
    const ScaledCoverage cover (coverage, image.width);
    const float weight = getClampedPointWeight (point);
    const auto source = SxPixel::fromWord (colour);

    forEachDabPixel (dab, span, [&] (int, int, int x, int y, int k)
    {
        const int c = cover.at (x, y);

        if (c != 0)
            image.getLinePointer (y)[x].blendOverWithOpacity (source, (int) ((float) intMult (k, c) * weight));
    });
}

void eraseColorDab (SxImageRgbaBytes& image, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush)
{
    if (image.isNull() || ! pointIsUsable (point))
        return;

    const auto& dab = *brush.getDab (1.0f, 0.0f);
    const auto span = placeDab (point, dab.width, dab.height, image.width, image.height);

    forEachDabPixel (dab, span, [&] (int, int, int x, int y, int k)
    {
        const int c = directCoverage (coverage, x, y);

        if (c != 0)
        {
            auto& p = image.getLinePointer (y)[x];
            // Only alpha is lowered, stopping at 0; the colour channels keep their values.
            p.a = (uint8_t) juce::jmax (0, (int) p.a - intMult (k, c));
        }
    });
}

void cloneColorDab (SxImageRgbaBytes& image, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush, const SxImageRgbaBytes& source, const SxRect* clip, float scale)
{
    // source is read at the same coordinates as image, so the two must have the same size.
    if (image.isNull() || source.width != image.width || source.height != image.height || ! pointIsUsable (point))
        return;

    const auto& dab = *brush.getDab (scale, 0.0f);
    const auto span = placeDab (point, dab.width, dab.height, image.width, image.height, clip);
    const ScaledCoverage cover (coverage, image.width);
    const float weight = getClampedPointWeight (point);

    forEachDabPixel (dab, span, [&] (int, int, int x, int y, int k)
    {
        const int c = cover.at (x, y);

        if (c != 0)
            image.getLinePointer (y)[x].blendOverWithOpacity (source.getLinePointer (y)[x],
                                                              (int) ((float) intMult (k, c) * weight));
    });
}

//==============================================================================
SxDabTable::SxDabTable (SxBrush& brush)
{
    // Every entry is side x side whatever size the dab has; each dab is copied into its entry's
    // top-left corner.
    side = juce::jmax (1, (int) std::ceil (juce::jlimit (0.0f, sxMaxBrushDiameter, brush.getDiameter())));
    const SxImageAlphaByte* plainDab = brush.getDab (1.0f, 0.0f);
    std::shared_ptr<SxImageAlphaByte> shared;

    // One entry per whole degree: entry 90 holds the dab the brush gives for pi / 2.
    for (int k = 0; k < 360; ++k)
    {
        const float angle = (float) k / 360.0f * juce::MathConstants<float>::twoPi;
        const SxImageAlphaByte* dab = brush.getDab (1.0f, angle);

        // A brush that ignores the angle hands back its one dab: one copy serves all.
        if (dab == plainDab && shared != nullptr)
        {
            entries[(size_t) k] = shared;
            continue;
        }

        auto entry = std::make_shared<SxImageAlphaByte> (side, side);
        entry->copyRect (*dab, SxRect (0.0f, 0.0f, (float) (dab->width - 1), (float) (dab->height - 1)), 0, 0);
        entries[(size_t) k] = entry;

        if (dab == plainDab)
            shared = entry;
    }
}

int SxDabTable::indexForAngle (float angle) noexcept
{
    if (! std::isfinite (angle))
        return 0;

    // Radians to whole degrees, truncated, then wrapped by one turn: pi / 2 gives 90, -0.1 gives
    // -5 and then 355, and 7 gives 401 and then 41. The final jlimit keeps the index inside the
    // table.
    const double scaled = (double) angle / 6.283185307179586 * 360.0;
    int d = (int) juce::jlimit (-1.0e6, 1.0e6, scaled);

    if (d < 0)
        d += 360;
    else if (d >= 360)
        d -= 360;

    return juce::jlimit (0, 359, d);
}

//==============================================================================
void stampPencilDab (SxImageRgbaBytes& canvas, const SxPoint& point, uint32_t colour,
                     SxBrush& brush, float opacity, float angle)
{
    if (canvas.isNull() || ! pointIsUsable (point))
        return;

    const auto& dab = *brush.getDab (1.0f, angle);
    const auto span = placeDab (point, dab.width, dab.height, canvas.width, canvas.height);

    forEachDabPixel (dab, span, [&] (int, int, int x, int y, int k)
    {
        // k x 255 x opacity / 65025 equals k / 255 x opacity, the dab's share from 0 to 1 times
        // opacity.
        pixelBlendOverWithCoverage (canvas.getLinePointer (y)[x], colour, (float) k * 255.0f * opacity / 65025.0f);
    });
}

void stampRotatedDab (SxImageRgbaBytes& canvas, const SxPoint& point, uint32_t colour,
                      SxBrush& brush, float angle, float opacity, const SxDabTable* table)
{
    if (canvas.isNull() || ! pointIsUsable (point))
        return;

    const SxImageAlphaByte& dab = table != nullptr ? table->getEntry (SxDabTable::indexForAngle (angle))
                                                   : *brush.getDab (1.0f, angle);
    const auto span = placeDab (point, dab.width, dab.height, canvas.width, canvas.height);

    forEachDabPixel (dab, span, [&] (int, int, int x, int y, int k)
    {
        // Coverage is k / 255 times opacity: k 255 at opacity 0.4 gives 0.4.
        pixelBlendOverWithCoverage (canvas.getLinePointer (y)[x], colour, (float) k * opacity / 255.0f);
    });
}

void smudgeDab (SxImageRgbaBytes& canvas, SxImageRgbaBytes& reservoir, const SxPoint& point,
                SxBrush&, float deposit, float angle, float pickup, const SxDabTable& table)
{
    if (canvas.isNull() || ! pointIsUsable (point))
        return;

    const auto& dab = table.getEntry (SxDabTable::indexForAngle (angle));

    // The reservoir is indexed by dab coordinates u and v, so it must be at least as large as the
    // dab.
    if (reservoir.width < dab.width || reservoir.height < dab.height)
        return;

    const auto span = placeDab (point, dab.width, dab.height, canvas.width, canvas.height);
    const int pickupCoverage = (int) (juce::jlimit (0.0f, 1.0f, pickup) * 255.0f);
    const int depositCoverage = (int) (juce::jlimit (0.0f, 1.0f, deposit) * 255.0f);

    forEachDabPixel (dab, span, [&] (int u, int v, int x, int y, int k)
    {
        SxPixel& r = reservoir.getLinePointer (v)[u];
        SxPixel& c = canvas.getLinePointer (y)[x];
        // The reservoir first picks up canvas colour at the pickup strength. The canvas then takes
        // reservoir colour at deposit times k, on the 0 to 65025 scale of the 16-bit blend, so it
        // receives colour that already includes its own pickup.
        blendPixelOverByTable (r, c, pickupCoverage);
        blendPixelOverByTable16 (c, r, depositCoverage * k);
    });
}

//==============================================================================
const SxBlendTables& buildStrokeBlendTables()
{
    // Built once, on the first call; every later call returns the same tables. mul[200][128] = 100
    // (i x j / 255, rounded). div[100][200] = 128 (i x 255 / j, rounded and capped at 255).
    // onion[100][128] = 177 (i plus j x (255 - i) / 255, truncated).
    static const std::unique_ptr<SxBlendTables> tables = []
    {
        auto t = std::make_unique<SxBlendTables>();

        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j)
            {
                t->mul[i][j] = (uint8_t) juce::jlimit (0, 255, juce::roundToInt ((float) j / 255.0f * (float) i));
                t->div[i][j] = j == 0 ? (uint8_t) 0
                                      : (uint8_t) juce::jlimit (0, 255, juce::roundToInt ((double) i / (double) j * 255.0));
                t->onion[i][j] = (uint8_t) juce::jmin (255, (int) ((double) j * (255 - i) / 255.0 + i));
            }

        return t;
    }();

    return *tables;
}

namespace
{
    void blendByTableWithAlpha (SxPixel& dst, const SxPixel& src, int a) noexcept
    {
        if (a >= 255)
        {
            dst = src;
            return;
        }

        const auto& t = buildStrokeBlendTables();
        // na is the alpha after laying a over dst.a, and it is never below a. A zero result leaves
        // dst untouched.
        const int na = t.onion[dst.a][a];

        if (na == 0)
            return;

        dst.a = (uint8_t) na;
        const int ws = t.div[a][na];
        const int wd0 = t.div[na - a][na];
        // ws and wd0 are the source and destination shares of the new alpha. With dst.a 0, na = a,
        // ws = 255 and wd0 = 0, so wd = 0 and the result is the source colour. With dst.a 255 and
        // a 128, ws 128 and wd0 127 sum to 255, so wd = 127.
        const int wd = ws + wd0 > 256 ? wd0 : 255 - ws;

        dst.r = (uint8_t) juce::jmin (255, t.mul[src.r][ws] + t.mul[dst.r][wd]);
        dst.g = (uint8_t) juce::jmin (255, t.mul[src.g][ws] + t.mul[dst.g][wd]);
        dst.b = (uint8_t) juce::jmin (255, t.mul[src.b][ws] + t.mul[dst.b][wd]);
    }
}

void blendPixelOverByTable (SxPixel& dst, const SxPixel& src, int coverage) noexcept
{
    const int sa = src.a;
    const int c = juce::jlimit (0, 255, coverage);

    // Products up to 255 change nothing (coverage 2 on alpha 127, for example); otherwise a is c x
    // sa / 255 rounded, so coverage 128 on alpha 255 gives 128.
    if (sa == 0 || c == 0 || c * sa <= 255)
        return;

    blendByTableWithAlpha (dst, src, (c * sa + 127) / 255);
}

void blendPixelOverByTable16 (SxPixel& dst, const SxPixel& src, int coverage) noexcept
{
    const int64_t sa = src.a;
    const int64_t c = juce::jlimit (0, 65025, coverage);

    // This form takes coverage up to 65025 = 255 x 255, as smudgeDab passes deposit times k.
    // Coverage 65025 on alpha 255 gives a = 255, which copies the source outright.
    if (sa == 0 || c == 0 || c * sa <= 65535)
        return;

    blendByTableWithAlpha (dst, src, (int) ((c * sa + 32512) / 65025));
}

//==============================================================================
namespace
{
    /** The texture resized by the scale (at least 1 x 1), or null when it has no pixels. */
    std::unique_ptr<SxImageAlphaByte> scaledTexture (const SxImageAlphaByte& texture, float scale)
    {
        if (texture.isNull() || ! std::isfinite (scale))
            return {};

        auto t = std::make_unique<SxImageAlphaByte> (texture);
        // A scale of 0.5 on a 300 x 200 texture gives 150 x 100. Each side is capped at 65536 and
        // is never below 1.
        const int w = juce::jmax (1, (int) juce::jlimit (0.0f, 65536.0f, (float) texture.width * scale));
        const int h = juce::jmax (1, (int) juce::jlimit (0.0f, 65536.0f, (float) texture.height * scale));

        if ((w != t->width || h != t->height) && ! t->resize (w, h, 1))
            return {};

        return t;
    }
}

void applyPaperTextureToAlpha (SxImageRgbaBytes& image, const SxImageAlphaByte& texture,
                               float scale, float strength)
{
    const auto t = scaledTexture (texture, scale);

    if (t == nullptr || image.isNull())
        return;

    // c is the cut-off: strength 1 gives 0 and strength 0.5 gives 127.
    const int c = (int) (255.0f - strength * 255.0f);

    for (int y = 0; y < image.height; ++y)
    {
        SxPixel* row = image.getLinePointer (y);
        // The texture tiles the image, wrapping both rows and columns.
        const uint8_t* tRow = t->getLinePointer (y % t->height);

        for (int x = 0; x < image.width; ++x)
        {
            const int tv = tRow[x % t->width];
            int b;

            // Values below c clear alpha, and the rest are stretched over 0 to 255. With c 127, a
            // texture value of 191 gives (64 / 128) x 255 = 127, which takes alpha 200 to about
            // 100.
            if (tv < c)
                b = 0;
            else if (c >= 255)
                b = 255;   // strength 0: only the texture's full values are left
            else
                b = juce::jlimit (0, 255, (int) ((double) (tv - c) / (double) (255 - c) * 255.0));

            row[x].a = SxPixel::clampToByte ((float) b / 255.0f * (float) row[x].a);
        }
    }
}

void applyPaperTextureToMask (SxImageAlphaByte& mask, const SxImageAlphaByte& texture,
                              float scale, float gain, bool useGain, float amount)
{
    const auto t = scaledTexture (texture, scale);

    if (t == nullptr || mask.isNull())
        return;

    uint8_t curve[256];

    for (int v = 0; v < 256; ++v)
    {
        // With useGain, v is multiplied by gain + 0.25, so gain 0.75 leaves v unchanged; otherwise
        // v goes through two fixed brightnessContrastValue passes.
        if (useGain)
            curve[v] = (uint8_t) juce::jlimit (0, 255, (int) ((gain + 0.25f) * (float) v));
        else
            curve[v] = SxPixel::clampToByte (brightnessContrastValue (brightnessContrastValue ((float) v / 255.0f, -0.15f, 0.0f),
                                                                      0.0f, 0.45f) * 255.0f);
    }

    for (int y = 0; y < mask.height; ++y)
    {
        uint8_t* row = mask.getLinePointer (y);
        const uint8_t* tRow = t->getLinePointer (y % t->height);

        for (int x = 0; x < mask.width; ++x)
        {
            const float m = row[x];
            const float g = curve[tRow[x % t->width]];
            // amount blends the textured value with the untouched one. Amount 0 keeps m; amount 1
            // gives g / 255 x m, so m 200 with g 128 becomes about 100.
            row[x] = SxPixel::clampToByte (g / 255.0f * m * amount + (1.0f - amount) * m);
        }
    }
}
