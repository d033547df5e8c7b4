/*
 * Builds tone curves, converts between RGB and 0..255 HSL, and applies brightness-contrast, gamma,
 * hue shift, solarize and median adjustments to images. A curve value comes from
 * splineSecondDerivatives, which solves the natural spline afresh on every call, and
 * evaluateSegment, which moves x onto a 1/255 grid first. makeCurveTable calls
 * curveValueFromPoints 256 times. Each image-wide brightness-contrast call builds its own
 * ToneTables. The single-pixel forms share two cached table sets held in file-scope statics. The
 * median filter slides a per-channel histogram along each row.
 */
#include "SxToneCurves.h"
#include "SxBlendSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace sxblend;

namespace
{
    // One step of the 8-bit curve grid; evaluateSegment advances its probe by this amount.
    constexpr float curveStep = 1.0f / 255.0f;

    inline float limitUnit (float v) noexcept
    {
        // A NaN fails both comparisons and becomes 0.
        return v >= 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
    }

    /** Second derivatives of the natural cubic spline through the points (x ascending):
        zero at both ends, the inner rows solved as a tridiagonal system in floats. */
    std::vector<float> splineSecondDerivatives (const SxPointList& p)
    {
        const size_t n = p.size();
        std::vector<float> y2 (n, 0.0f);

        // With fewer than three points there is no inner row, so every second derivative is zero
        // and each segment interpolates in a straight line.
        if (n < 3)
            return y2;

        // Row 0 keeps diag 1, upper 0 and rhs 0, which encodes y2[0] = 0 and makes the first
        // elimination step change nothing.
        std::vector<float> diag (n, 1.0f), upper (n, 0.0f), rhs (n, 0.0f);

        for (size_t i = 1; i + 1 < n; ++i)
        {
            const float lower = (p[i].x - p[i - 1].x) / 6.0f;
            diag[i]  = (p[i + 1].x - p[i - 1].x) / 3.0f;
            upper[i] = (p[i + 1].x - p[i].x) / 6.0f;
            // The right side is the change of slope at point i. For (0, 0), (0.5, 0.5), (1, 0) it
            // is -1 - 1 = -2, diag is 1/3, so y2[1] = -6.
            rhs[i]   = (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x)
                     - (p[i].y - p[i - 1].y) / (p[i].x - p[i - 1].x);

            // Forward elimination against the row above.
            const float m = lower / diag[i - 1];
            diag[i] -= m * upper[i - 1];
            rhs[i]  -= m * rhs[i - 1];
        }

        // The last row is y2 = 0; back substitution upwards.
        for (size_t i = n - 2; i >= 1; --i)
            y2[i] = (rhs[i] - upper[i] * y2[i + 1]) / diag[i];

        return y2;
    }

    /** The spline value in segment i, probed at x rounded up to the next 1/255 step
        from the segment start. */
    float evaluateSegment (const SxPointList& p, const std::vector<float>& y2, size_t i, float x) noexcept
    {
        const float x0 = p[i].x, x1 = p[i + 1].x;
        // The probe starts at the segment's left end and climbs in 1/255 steps until it reaches x,
        // so x = 0.1 in a segment starting at 0 is evaluated at 26/255, about 0.102.
        float h = x0;

        while (h < x)
        {
            // Far beyond 0..1 a float no longer grows by one step; the probe stops there
            // instead of spinning for ever on control points out of range.
            const float next = h + curveStep;

            if (next == h)
                break;

            h = next;

            // Stepping past the right end returns the right point's y, clamped, rather than
            // evaluating the cubic outside its segment.
            if (h > x1)
                return limitUnit (p[i + 1].y);
        }

        const float span = x1 - x0;
        // t runs 0..1 across the segment with u = 1 - t. The ends are mixed linearly, and the
        // curvature terms are scaled by span squared over 6.
        const float t = (h - x0) / span;
        const float u = 1.0f - t;
        const float g = span * span / 6.0f;
        const float v = ((t * t * t - t) * y2[i + 1] + (u * u * u - u) * y2[i]) * g
                      + p[i + 1].y * t + p[i].y * u;
        return limitUnit (v);
    }

    // Extends the curve flat at both ends. (0.3, 0.2), (0.8, 0.9) becomes (0, 0.2), (0.3, 0.2),
    // (0.8, 0.9), (1, 0.9). An empty list is left as it is.
    void addEndPoints (SxPointList& points)
    {
        if (points.empty())
            return;

        if (points.front().x != 0.0f)
            points.insert (points.begin(), SxPoint (0.0f, points.front().y));

        if (points.back().x != 1.0f)
            points.push_back (SxPoint (1.0f, points.back().y));
    }
}

// Works on a local list of four to six points, so the caller's points stay unchanged.
float curveValue (float x, const SxPoint& p0, const SxPoint& p1, const SxPoint& p2, const SxPoint& p3)
{
    SxPointList p;
    p.reserve (6);

    if (p0.x != 0.0f)
        p.push_back (SxPoint (0.0f, p0.y));

    p.push_back (p0);
    p.push_back (p1);
    p.push_back (p2);
    p.push_back (p3);

    if (p3.x != 1.0f)
        p.push_back (SxPoint (1.0f, p3.y));

    const auto y2 = splineSecondDerivatives (p);

    // The upper bound is exclusive, so an x at or past the last point's x matches no segment and
    // returns p3's y without clamping. Segments of zero width never match.
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (p[i].x <= x && x < p[i + 1].x)
            return evaluateSegment (p, y2, i, x);

    return p3.y;
}

// Changes the caller's list through addEndPoints. A later call finds the end points already
// present and adds nothing.
float curveValueFromPoints (float x, SxPointList& points)
{
    if (points.empty())
        return 0.0f;

    if (points.size() == 1)
        return points.front().y;

    addEndPoints (points);
    const auto y2 = splineSecondDerivatives (points);

    // Both bounds are inclusive, so x = 1 falls in the last segment. At a shared point the earlier
    // segment wins.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i].x <= x && x <= points[i + 1].x)
            return evaluateSegment (points, y2, i, x);

    return points.back().y;
}

// Appends to out without clearing it, so a reused vector grows by 256 entries per call. Clamping x
// first lets addEndPoints see points already sitting at 0 or 1.
void makeCurveTable (std::vector<int>& out, SxPointList& points)
{
    for (auto& p : points)
        p.x = p.x >= 1.0f ? 1.0f : (p.x > 0.0f ? p.x : 0.0f);

    addEndPoints (points);

    // The list already has its end points here, so each lookup adds none. An empty list yields 256
    // zeros.
    for (int j = 0; j < 256; ++j)
        out.push_back (truncToInt (curveValueFromPoints ((float) j / 255.0f, points) * 255.0f));
}

//==============================================================================
void rgbToHslValues (int r, int g, int b, double& hue, double& lightness, double& saturation) noexcept
{
    const int mx = std::max (r, std::max (g, b));
    const int mn = std::min (r, std::min (g, b));
    // Lightness is the mid-range on 0..255 and may end in .5, for example 127.5 for pure red.
    lightness = (double) (mx + mn) * 0.5;
    hue = 0.0;
    saturation = 0.0;

    if (mx != mn)
    {
        const double delta = (double) (mx - mn);

        // For pure red (255, 0, 0) this gives 255 x 255 / 255 = 255. In the upper branch mx + mn
        // is at most 509, so 511 - mx - mn is at least 2.
        saturation = lightness < 128.0 ? delta * 255.0 / (double) (mx + mn)
                                       : delta * 255.0 / (double) (511 - mx - mn);

        if (r == mx)       hue = (double) (g - b) / delta;
        else if (g == mx)  hue = 2.0 + (double) (b - r) / delta;
        else               hue = 4.0 + (double) (r - g) / delta;

        // Each sixth of the turn is 42.5 wide: red sits at 0, green at 2 x 42.5 = 85 and blue at 4
        // x 42.5 = 170.
        hue *= 42.5;

        // Wraps a negative hue once. (255, 0, 128) gives -128 / 255 x 42.5, about -21.3, which
        // becomes about 233.7.
        if (hue < 0.0)         hue += 255.0;
        else if (hue > 255.0)  hue -= 255.0;
    }
}

void pixelRgbToHsl (SxPixel& pixel) noexcept
{
    double hue, l, saturation;
    rgbToHslValues (pixel.r, pixel.g, pixel.b, hue, l, saturation);
    pixel.r = toByte (hue);
    pixel.g = toByte (l);
    pixel.b = toByte (saturation);
}

// m1 and m2 are on 0..1. The channel ramps from m1 to m2 over the first sixth, holds m2 up to
// 127.5, ramps back down by 170, and stays at m1 for the rest of the turn.
int hueToChannel (double m1, double m2, double hue) noexcept
{
    if (hue > 255.0)     hue -= 255.0;
    else if (hue < 0.0)  hue += 255.0;

    double v;

    if (hue < 42.5)        v = m1 + (m2 - m1) * hue / 42.5;
    else if (hue < 127.5)  v = m2;
    else if (hue < 170.0)  v = m1 + (m2 - m1) * (170.0 - hue) / 42.5;
    else                   v = m1;

    return truncToInt (v * 255.0);
}

void pixelHslToRgb (SxPixel& pixel) noexcept
{
    const double h = pixel.r, l = pixel.g, s = pixel.b;

    // Zero saturation means grey: all three channels take the lightness byte, whatever the hue
    // byte holds.
    if (pixel.b == 0)
    {
        pixel.r = pixel.b = pixel.g;
        return;
    }

    // m2 is the upper channel level on 0..1. Below mid lightness it is (l / 255)(1 + s / 255);
    // above it, it is l + s - l s / 255, divided by 255.
    const double m2 = l < 128.0 ? l * (255.0 + s) / 65025.0
                                : (l + s - l * s / 255.0) / 255.0;
    // m1 = 2 l / 255 - m2, the lower level, mirrors m2 about the lightness.
    const double m1 = l / 127.5 - m2;

    // Red and blue read the hue a third of a turn (85) to either side of green. For hue 0, red
    // reads 85, which lies on the m2 plateau.
    pixel.r = limitByte (hueToChannel (m1, m2, h + 85.0));
    pixel.g = limitByte (hueToChannel (m1, m2, h));
    pixel.b = limitByte (hueToChannel (m1, m2, h - 85.0));
}

int pixelLightness (uint32_t packedPixel) noexcept
{
    const auto p = SxPixel::fromWord (packedPixel);
    const int mx = std::max ((int) p.r, std::max ((int) p.g, (int) p.b));
    const int mn = std::min ((int) p.r, std::min ((int) p.g, (int) p.b));
    // The same mid-range as rgbToHslValues but in integer division, so (255, 0, 0) gives 127.
    return (mx + mn) / 2;
}

//==============================================================================
void desaturateWeighted (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         float redWeight, float greenWeight, float blueWeight, float amount,
                         const SxRect* area) noexcept
{
    const auto s = clampedArea (area, destination.width, destination.height);
    const float keep = 1.0f - amount;

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);

        for (int x = s.x0; x < s.x1; ++x)
        {
            const auto p = source.getPixel (x, y);
            // The grey becomes a byte before mixing. With weights 0.3, 0.59 and 0.11, the pixel
            // (200, 100, 50) gives a grey of 124. At amount 0.5, red becomes 100 + 62 = 162.
            const float grey = (float) toByte ((float) p.r * redWeight + (float) p.g * greenWeight + (float) p.b * blueWeight);
            d[x].r = toByte ((float) p.r * keep + grey * amount);
            d[x].g = toByte ((float) p.g * keep + grey * amount);
            d[x].b = toByte ((float) p.b * keep + grey * amount);
            // Alpha comes from the source unchanged, whatever the amount.
            d[x].a = p.a;
        }
    }
}

void grayToAlpha (SxImageAlphaByte& destination, const SxImageRgbaBytes& source,
                  float redWeight, float greenWeight, float blueWeight, const SxRect* area) noexcept
{
    auto s = clampedArea (area, destination.width, destination.height);
    // The area is clipped to the destination and then to the source, because source rows are read
    // directly through a line pointer.
    s.limitTo (source.width, source.height);

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* d = destination.getLinePointer (y);
        const auto* src = source.getLinePointer (y);

        for (int x = s.x0; x < s.x1; ++x)
            d[x] = toByte ((float) src[x].r * redWeight + (float) src[x].g * greenWeight + (float) src[x].b * blueWeight);
    }
}

//==============================================================================
namespace
{
    /** The brightness table and the two contrast tables (one for values below 128, one
        for 128 and above) of the brightness-contrast adjustments. */
    struct ToneTables
    {
        uint8_t brightness[256];
        uint8_t contrastLow[256];
        uint8_t contrastHigh[256];

        void buildBrightness (float b) noexcept
        {
            for (int j = 0; j < 256; ++j)
                brightness[j] = b < 0.0f ? toByte ((b + 1.0f) * (float) j)
                                         : toByte ((1.0f - (float) j / 255.0f) * b * 255.0f + (float) j);
        }

        void buildAdditiveBrightness (float b) noexcept
        {
            for (int j = 0; j < 256; ++j)
                brightness[j] = toByte ((float) j + 100.0f * b);
        }

        void buildContrast (float c) noexcept
        {
            // Negative contrast yields an exponent below 1, which flattens; positive contrast
            // yields one above 1, which steepens. Contrast 0.5 gives exponent 2.
            const double p = c < 0.0f ? (double) c + 1.0 : 1.0 / (1.0 - (double) c);

            for (int i = 0; i < 256; ++i)
            {
                const double v = (double) i / 255.0;
                // Each half is a power curve meeting at 128. With exponent 2, 64 maps to about 32
                // and 192 to about 223.
                contrastHigh[i] = toByte ((1.0 - std::pow (2.0 * (1.0 - v), p) * 0.5) * 255.0);
                contrastLow[i]  = toByte (std::pow (2.0 * v, p) * 0.5 * 255.0);
            }
        }

        uint8_t applyContrast (uint8_t v) const noexcept
        {
            return v >= 128 ? contrastHigh[v] : contrastLow[v];
        }
    };

    float limitContrast (float c) noexcept
    {
        // Keeps 1 / (1 - c) finite; the steepest exponent is 1 / 0.01 = 100.
        return c >= 1.0f ? 0.99f : (c <= -1.0f ? -0.99f : c);
    }

    void applyTables (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const ToneTables& t,
                      bool useBrightness, bool useContrast, const SxRect* area) noexcept
    {
        auto s = clampedArea (area, source.width, source.height);
        s.limitTo (destination.width, destination.height);

        for (int y = s.y0; y < s.y1; ++y)
        {
            const auto* src = source.getLinePointer (y);
            auto* d = destination.getLinePointer (y);

            for (int x = s.x0; x < s.x1; ++x)
            {
                // Working on a copy of the pixel lets source and destination be the same image.
                SxPixel p = src[x];

                for (uint8_t* c : { &p.r, &p.g, &p.b })
                {
                    // Brightness is looked up before contrast, and either step is skipped when its
                    // value is exactly 0.
                    if (useBrightness)  *c = t.brightness[*c];
                    if (useContrast)    *c = t.applyContrast (*c);
                }

                d[x] = p;
            }
        }
    }
}

void brightnessContrast (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         float brightness, float contrast, const SxRect* area) noexcept
{
    contrast = limitContrast (contrast);
    ToneTables t;
    t.buildBrightness (brightness);
    t.buildContrast (contrast);
    applyTables (destination, source, t, brightness != 0.0f, contrast != 0.0f, area);
}

void brightnessContrastAdditive (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                 float brightness, float contrast, const SxRect* area) noexcept
{
    contrast = limitContrast (contrast);
    ToneTables t;
    t.buildAdditiveBrightness (brightness);
    t.buildContrast (contrast);
    applyTables (destination, source, t, brightness != 0.0f, contrast != 0.0f, area);
}

void brightnessContrastAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& source,
                              float brightness, float contrast) noexcept
{
    contrast = limitContrast (contrast);
    ToneTables t;
    t.buildBrightness (brightness);
    t.buildContrast (contrast);

    const int w = std::min (source.width, destination.width);
    const int h = std::min (source.height, destination.height);

    for (int y = 0; y < h; ++y)
    {
        const auto* src = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            uint8_t v = src[x];
            if (brightness != 0.0f)  v = t.brightness[v];
            if (contrast != 0.0f)    v = t.applyContrast (v);
            d[x] = v;
        }
    }
}

float brightnessContrastValue (float v, float brightness, float contrast) noexcept
{
    v = brightness < 0.0f ? v * (brightness + 1.0f) : v + (1.0f - v) * brightness;

    if (contrast == 0.0f)
        return v;

    const bool upper = v > 0.5f;
    float n = upper ? 2.0f * (1.0f - v) : 2.0f * v;

    // For positive contrast, a value above 1 would make n negative. It is raised as 0 instead, so
    // the result is 1.
    if (contrast > 0.0f && n < 0.0f)
        n = 0.0f;

    // Contrast is not limited here, so exactly 1 takes the fixed exponent 127. For v = 0.25 and
    // contrast 0.5, p = 2 and n = 0.5, giving 0.25 x 0.5 = 0.125.
    const float p = contrast < 0.0f ? contrast + 1.0f
                  : (contrast == 1.0f ? 127.0f : 1.0f / (1.0f - contrast));
    const float e = std::pow (n, p) * 0.5f;
    return upper ? 1.0f - e : e;
}

namespace
{
    /** The cached tables of one pixel-level adjustment; the pair starts at -5, which no
        call uses, so the first call builds them. */
    struct CachedToneTables
    {
        float brightness = -5.0f, contrast = -5.0f;
        ToneTables tables;

        const ToneTables& get (float b, float c) noexcept
        {
            // Rebuilds only when either value differs from the previous call's, so alternating
            // between two pairs rebuilds the tables on every call.
            if (b != brightness || c != contrast)
            {
                tables.buildBrightness (b);
                tables.buildContrast (c);
                brightness = b;
                contrast = c;
            }

            return tables;
        }
    };

    // Two separate caches keep pixel and byte calls from evicting each other's tables. Every
    // caller in the process shares both.
    CachedToneTables pixelTables, valueTables;
}

void pixelBrightnessContrast (SxPixel& pixel, float brightness, float contrast) noexcept
{
    // Both tables are applied unconditionally, unlike the image forms, which skip a zero
    // brightness or contrast.
    const auto& t = pixelTables.get (brightness, contrast);

    for (uint8_t* c : { &pixel.r, &pixel.g, &pixel.b })
        *c = t.applyContrast (t.brightness[*c]);
}

void pixelValueBrightnessContrast (uint8_t& value, float brightness, float contrast) noexcept
{
    const auto& t = valueTables.get (brightness, contrast);
    value = t.applyContrast (t.brightness[value]);
}

//==============================================================================
void hueShift (SxImageRgbaBytes& image, float amount) noexcept
{
    const float shift = amount * 100.0f;

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            // The pixel passes through both truncating conversions, so it can change slightly even
            // when the shift is zero.
            pixelRgbToHsl (p[x]);
            // Low 8 bits of the truncated sum, computed without an integer overflow.
            double h = std::fmod (std::trunc ((double) ((float) p[x].r + shift)), 256.0);
            // Hue 250 with amount 0.1 gives 260, which wraps to 4. Hue 5 with amount -0.1 gives
            // -5, which becomes 251.
            if (h < 0.0)  h += 256.0;
            // h == h is false only for NaN, which maps to hue 0.
            p[x].r = (uint8_t) (h == h ? (int) h : 0);
            pixelHslToRgb (p[x]);
        }
    }
}

namespace
{
    void buildGammaTable (uint8_t* table, float exponent) noexcept
    {
        for (int v = 0; v < 256; ++v)
            table[v] = toByte (std::pow ((double) v / 255.0, (double) exponent) * 255.0);
    }
}

void applyChannelTable (SxImageRgbaBytes& image, const uint8_t* table) noexcept
{
    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            // The table must hold 256 entries; alpha is neither read nor written.
            p[x].r = table[p[x].r];
            p[x].g = table[p[x].g];
            p[x].b = table[p[x].b];
        }
    }
}

void gammaColour (SxImageRgbaBytes& image, float exponent) noexcept
{
    uint8_t table[256];
    buildGammaTable (table, exponent);
    applyChannelTable (image, table);
}

void gammaAlpha (SxImageAlphaByte& image, float exponent) noexcept
{
    uint8_t table[256];
    buildGammaTable (table, exponent);

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
            p[x] = table[p[x]];
    }
}

void solarize (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept
{
    const int w = std::min (source.width, destination.width);
    const int h = std::min (source.height, destination.height);

    for (int y = 0; y < h; ++y)
    {
        const auto* src = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            SxPixel p = src[x];

            for (uint8_t* c : { &p.r, &p.g, &p.b })
                if (*c >= 128)
                    *c = (uint8_t) (255 - *c);

            d[x] = p;
        }
    }
}

//==============================================================================
void medianFilter (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    // The negated test also sends a NaN radius to the copy. Radius 4 on a 10-pixel-wide
    // destination copies because 12 > 10.
    if (! (radius > 0.0f) || 3.0f * radius > (float) destination.width || 3.0f * radius > (float) destination.height)
    {
        if (&source != &destination)
            destination.copyFrom (source);

        return;
    }

    // In place, the window must keep reading the unfiltered pixels.
    std::unique_ptr<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes* src = &source;

    if (&source == &destination)
    {
        // When filtering in place, the window reads from this snapshot, so pixels already written
        // do not feed later medians.
        copy.reset (new SxImageRgbaBytes (source, SxImageRgbaBytes::RawCopy()));
        src = copy.get();
    }

    const int w = std::min (src->width, destination.width);
    const int h = std::min (src->height, destination.height);

    if (w <= 0 || h <= 0)
        return;

    // Radius 1.5 rounds to 2, giving a 5 x 5 window of 25 samples. The median is then the first
    // value whose running count reaches 13.
    const int r = (int) std::lround (radius);
    const int side = 2 * r + 1;
    const int target = (int) std::ceil ((double) side * (double) side * 0.5);

    // Clamping repeats border pixels, so windows near the edges count them more than once.
    auto clampX = [&] (int x) { return x < 0 ? 0 : (x >= src->width ? src->width - 1 : x); };
    auto clampY = [&] (int y) { return y < 0 ? 0 : (y >= src->height ? src->height - 1 : y); };

    // Three 256-bin histograms sit back to back: red from 0, green from 256 and blue from 512.
    std::vector<int> hist ((size_t) 3 * 256);

    auto addColumn = [&] (int column, int row, int sign)
    {
        const int cx = clampX (column);

        for (int dy = -r; dy <= r; ++dy)
        {
            const auto& p = src->getLinePointer (clampY (row + dy))[cx];
            hist[p.r] += sign;
            hist[256 + p.g] += sign;
            hist[512 + p.b] += sign;
        }
    };

    auto medianOf = [&] (int channel)
    {
        const int* counts = hist.data() + channel * 256;
        int sum = 0;

        for (int v = 0; v < 256; ++v)
        {
            sum += counts[v];

            if (sum >= target)
                return v;
        }

        return 255;
    };

    for (int y = 0; y < h; ++y)
    {
        // Each row starts from an empty histogram holding the columns centred on x = 0. Only
        // movement along the row is incremental.
        std::fill (hist.begin(), hist.end(), 0);

        for (int dx = -r; dx <= r; ++dx)
            addColumn (dx, y, 1);

        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            // The window stays centred on the output column.
            if (x > 0)
            {
                // Each step right adds the column entering at x + r and removes the one leaving at
                // x - r - 1, touching 2 x side samples instead of side squared.
                addColumn (x + r, y, 1);
                addColumn (x - r - 1, y, -1);
            }

            // Only red, green and blue are written, so the destination keeps its own alpha.
            d[x].r = (uint8_t) medianOf (0);
            d[x].g = (uint8_t) medianOf (1);
            d[x].b = (uint8_t) medianOf (2);
        }
    }
}

int histogramPercentile (const int* counts, int threshold) noexcept
{
    // The 64-bit sum keeps large counts from wrapping before the test. A threshold of 0 or less
    // returns 0 at once, the same answer as a threshold never reached.
    int64_t sum = 0;

    for (int i = 0; i < 256; ++i)
    {
        sum += counts[i];

        if (sum >= threshold)
            return i;
    }

    return 0;
}
