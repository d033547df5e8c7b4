/*
 * Converts colours between RGB and luma-chroma, hue-based and CIE spaces one colour at a time, and
 * converts whole images to and from L*a*b*. Each linear space is a single matrix product worked in
 * double precision and rounded by store. The hue spaces share hueOf for the forward direction, and
 * hueSector with assembleHue for the way back. CIE conversions pass through X, Y, Z: the
 * macro-made functions chain an RGB↔XYZ step with an XYZ↔target step, and L*u*v* and LCh borrow
 * their lightness and curve from xyzToLab and labToXyz. The image passes check sizes with
 * sameSize, then walk the rows pixel by pixel through labOfBytes or bytesOfLab.
 */
#include "SxColourSpaceConversions.h"

#include <algorithm>
#include <cmath>

namespace
{
    using D = double;

    /** Stores three double results rounded to single precision. */
    inline void store (float* a, float* b, float* c, D va, D vb, D vc) noexcept
    {
        *a = (float) va;
        *b = (float) vb;
        *c = (float) vc;
    }

    // These are the reference u' and v'. xyzToLuv subtracts them before scaling by 13 L, and
    // luvToXyz adds them back after dividing by 13 L.
    constexpr D un = 0.19783940212891712;
    constexpr D vn = 0.46834220078579497;

    /** Inverse of the L*a*b* curve: cube above the knee (single), linear toe below. */
    float labCurveInverse (float t) noexcept
    {
        // At or above the knee the input is cubed in single precision. Below it a straight segment
        // is used, so small or negative f values give small or negative X, Y, Z instead of a cube.
        if ((D) t >= 0.20689655172413793)
            return t * t * t;

        return (float) (((D) t - 0.13793103448275862) * 0.12841854934601665);
    }

    float compand (float t) noexcept
    {
        // This is the sRGB companding: a linear slope near zero and a power curve above it.
        // Nothing is clamped, so a linear value above 1 gives an output above 1.
        if ((D) t <= 0.0031306684425005883)
            return (float) (12.92 * (D) t);

        return (float) (1.055 * (D) std::pow (t, 0.41666666f) - 0.055);
    }

    /** Hue wrapped into 0..6 sectors (single precision). */
    float hueSector (float h) noexcept
    {
        // The hue is wrapped into 0..360 before dividing by 60, so negative or large hues still
        // land in a sector. For example, h = -30 gives floor (-0.083) = -1, then 330, then sector
        // 5.5.
        return (h - 360.0f * std::floor (h / 360.0f)) / 60.0f;
    }

    /** The six-sector assembly shared by HSV and HSL; a NaN or out-of-range sector gives black. */
    void assembleHue (float* r, float* g, float* b, float h, float c, float m) noexcept
    {
        // x rises and falls with the sector's position inside each pair of sectors. For example, h
        // = 1.5 and c = 1 give x = 1 - |1.5 - 1| = 0.5, and case 1 then yields R 0.5, G 1, B 0
        // when m = 0.
        const float x = c * (1.0f - std::fabs (h - 2.0f * std::floor (h / 2.0f) - 1.0f));
        // A NaN fails both comparisons and gets k = -1. The integer part of a sector picks the
        // case below.
        const int k = (h >= 0.0f && h < 7.0f) ? (int) h : -1;

        switch (k)
        {
            case 0:  *r = c + m; *g = x + m; *b = m; break;
            case 1:  *r = x + m; *g = c + m; *b = m; break;
            case 2:  *r = m; *g = c + m; *b = x + m; break;
            case 3:  *r = m; *g = x + m; *b = c + m; break;
            case 4:  *r = x + m; *g = m; *b = c + m; break;
            case 5:  *r = c + m; *g = m; *b = x + m; break;
            default: *r = 0.0f; *g = 0.0f; *b = 0.0f; break;
        }
    }

    /** Shared hue steps of HSV and HSL; false for a grey (or NaN) input. */
    bool hueOf (float r, float g, float b, float& hue, float& maxV, float& minV, float& chroma) noexcept
    {
        maxV = std::max (std::max (r, g), b);
        minV = std::min (std::min (r, g), b);
        chroma = maxV - minV;

        // Writing the test as not-greater-than-zero sends both zero chroma and NaN to the grey
        // path. maxV and minV are still set, so callers can use them.
        if (! (chroma > 0.0f))
            return false;

        float h;

        // When two channels tie for the maximum, red is tested first. A negative offset in the red
        // branch is wrapped by adding 6. For example, R 1, G 0, B 0.5 gives -0.5 + 6 = 5.5, which
        // is 330 degrees.
        if (r == maxV)
        {
            h = (g - b) / chroma;

            if (g < b)
                h += 6.0f;
        }
        else if (g == maxV)
        {
            h = (b - r) / chroma + 2.0f;
        }
        else
        {
            h = (r - g) / chroma + 4.0f;
        }

        hue = 60.0f * h;
        return true;
    }

    inline uint8_t toByte (float v) noexcept    { return SxPixel::clampToByte (v); }

    inline void labOfBytes (const SxPixel& p, float& l, float& a, float& b) noexcept
    {
        float x, y, z;
        // The bytes are scaled to 0..1 companded RGB. Alpha is not read.
        rgbToXyz (&x, &y, &z, (float) p.r / 255.0f, (float) p.g / 255.0f, (float) p.b / 255.0f);
        xyzToLab (&l, &a, &b, x, y, z);
    }

    inline SxPixel bytesOfLab (float l, float a, float b) noexcept
    {
        float x, y, z, r, g, bl;
        labToXyz (&x, &y, &z, l, a, b);
        xyzToRgb (&r, &g, &bl, x, y, z);
        // The returned alpha is 0, and every caller overwrites it.
        return { 0, toByte (r * 255.0f), toByte (g * 255.0f), toByte (bl * 255.0f) };
    }

    template <typename A, typename B>
    bool sameSize (const A& a, const B& b) noexcept
    {
        // If either image is null or the sizes differ, this returns false and the image passes
        // return before writing anything.
        return ! a.isNull() && ! b.isNull() && a.width == b.width && a.height == b.height;
    }
}

//==============================================================================
void rgbToYuv (float* y, float* u, float* v, float r, float g, float b) noexcept
{
    // White (1, 1, 1) gives Y 1 with U and V 0, because each chroma row sums to zero.
    store (y, u, v, 0.299 * r + 0.587 * g + 0.114 * b,
                    -0.147 * r - 0.289 * g + 0.436 * b,
                    0.615 * r - 0.515 * g - 0.100 * b);
}

void yuvToRgb (float* r, float* g, float* b, float y, float u, float v) noexcept
{
    store (r, g, b, y - 0.00003945707070708279 * u + 1.139827967171717 * v,
                    y - 0.39461016414141414 * u - 0.5805003156565657 * v,
                    y + 2.0319996843434343 * u - 0.0004813762626262513 * v);
}

void rgbToYcbcr (float* y, float* cb, float* cr, float r, float g, float b) noexcept
{
    // White gives Y = 65.481 + 128.553 + 24.966 + 16 = 235, with Cb and Cr both 128, the top of
    // the studio luma range.
    store (y, cb, cr, 65.481 * r + 128.553 * g + 24.966 * b + 16.0,
                      -37.797 * r - 74.203 * g + 112.0 * b + 128.0,
                      112.0 * r - 93.786 * g - 18.214 * b + 128.0);
}

void ycbcrToRgb (float* r, float* g, float* b, float y, float cb, float cr) noexcept
{
    // The 16 offset is removed and the result is scaled so that the studio range maps onto 0..1.
    // For example, Y 235 gives 219 x 0.0045662 = 1.0, and with Cb = Cr = 128 that is R = G = B =
    // 1.
    const D yy = (D) (y - 16.0f) * 0.004566210045662101;
    const D u = (D) (cb - 128.0f), v = (D) (cr - 128.0f);
    store (r, g, b, yy + 1.1808799897946416e-9 * u + 0.006258928969943936 * v,
                    yy - 0.0015363236860449021 * u - 0.003188110949655707 * v,
                    yy + 0.007910716233554741 * u + 1.1977497040190077e-8 * v);
}

void rgbToYpbpr (float* y, float* pb, float* pr, float r, float g, float b) noexcept
{
    store (y, pb, pr, 0.299 * r + 0.587 * g + 0.114 * b,
                      -0.1687367 * r - 0.331264 * g + 0.5 * b,
                      0.5 * r - 0.418688 * g - 0.081312 * b);
}

void ypbprToRgb (float* r, float* g, float* b, float y, float pb, float pr) noexcept
{
    store (r, g, b, 0.9999999999991468 * y - 0.0000012188941887145875 * pb + 1.401999588656144 * pr,
                    0.9999997591050251 * y - 0.34413567816504304 * pb - 0.7141364933164679 * pr,
                    1.0000012404000462 * y + 1.772000066072304 * pb + 0.0000021453384174593273 * pr);
}

void rgbToJpegYcbcr (float* y, float* cb, float* cr, float r, float g, float b) noexcept
{
    // The YPbPr results are written first, then both chroma outputs are shifted in place by 0.5.
    rgbToYpbpr (y, cb, cr, r, g, b);
    *cb += 0.5f;
    *cr += 0.5f;
}

void jpegYcbcrToRgb (float* r, float* g, float* b, float y, float cb, float cr) noexcept
{
    ypbprToRgb (r, g, b, y, cb - 0.5f, cr - 0.5f);
}

void rgbToYdbdr (float* y, float* db, float* dr, float r, float g, float b) noexcept
{
    store (y, db, dr, 0.299 * r + 0.587 * g + 0.114 * b,
                      -0.450 * r - 0.883 * g + 1.333 * b,
                      -1.333 * r + 1.116 * g + 0.217 * b);
}

void ydbdrToRgb (float* r, float* g, float* b, float y, float db, float dr) noexcept
{
    store (r, g, b, y + 0.000092303716147657 * db - 0.5259126306618653 * dr,
                    y - 0.12913289889050927 * db + 0.26789932820759876 * dr,
                    y + 0.6646790599789548 * db - 0.000079202543533108 * dr);
}

void rgbToYiq (float* y, float* i, float* q, float r, float g, float b) noexcept
{
    store (y, i, q, 0.299 * r + 0.587 * g + 0.114 * b,
                    0.595716 * r - 0.274453 * g - 0.321263 * b,
                    0.211456 * r - 0.522591 * g + 0.311135 * b);
}

void yiqToRgb (float* r, float* g, float* b, float y, float i, float q) noexcept
{
    store (r, g, b, y + 0.9562957197589482 * i + 0.6210244164652611 * q,
                    y - 0.27212209931851045 * i - 0.647380596825695 * q,
                    y - 1.1069890167364902 * i + 1.7046149983646481 * q);
}

//==============================================================================
void rgbToHsv (float* h, float* s, float* v, float r, float g, float b) noexcept
{
    float hue, maxV, minV, chroma;
    // The value is written before the grey test, so a grey input keeps its brightness with hue and
    // saturation 0.
    const bool coloured = hueOf (r, g, b, hue, maxV, minV, chroma);
    *v = maxV;

    if (! coloured)
    {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }

    *h = hue;
    *s = chroma / maxV;
}

void rgbToHsl (float* h, float* s, float* l, float r, float g, float b) noexcept
{
    float hue, maxV, minV, chroma;
    const bool coloured = hueOf (r, g, b, hue, maxV, minV, chroma);
    // Lightness is the mid-range of the channels. Saturation divides chroma by the room lightness
    // leaves, 2L below one half and 2 - 2L above. For example, R 1, G 0.5, B 0 gives L 0.5 and S
    // 1.
    const float light = (maxV + minV) / 2.0f;
    *l = light;

    if (! coloured)
    {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }

    *h = hue;
    *s = light <= 0.5f ? chroma / (2.0f * light) : chroma / (2.0f - 2.0f * light);
}

void hsvToRgb (float* r, float* g, float* b, float h, float s, float v) noexcept
{
    // Chroma is s x v and the floor is m = v - c. For example, h 30, s 1, v 1 gives c 1, m 0 and
    // sector 0.5, which is R 1, G 0.5, B 0.
    const float c = s * v;
    assembleHue (r, g, b, hueSector (h), c, v - c);
}

void hslToRgb (float* r, float* g, float* b, float h, float s, float l) noexcept
{
    // The chroma is (1 - |2l - 1|) x s, written as two branches. m is worked in double so that c /
    // 2 is subtracted without a second single-precision rounding.
    const float c = (l <= 0.5f ? 2.0f * l : 2.0f - 2.0f * l) * s;
    const float m = (float) ((D) l - (D) c / 2.0);
    assembleHue (r, g, b, hueSector (h), c, m);
}

void rgbToHsi (float* h, float* s, float* i, float r, float g, float b) noexcept
{
    const float intensity = (r + g + b) / 3.0f;
    const float minV = std::min (std::min (r, g), b);
    // alpha and beta project the colour onto two chroma axes; atan2 of them gives the hue angle.
    // For a grey input both are 0, so the hue is 0.
    const float alpha = (2.0f * r - g - b) / 2.0f;
    const float beta = (float) ((D) (g - b) * 0.866025403784439);

    // Zero or negative intensity gives hue and saturation 0 instead of dividing by the intensity.
    if (intensity > 0.0f)
    {
        *s = 1.0f - minV / intensity;
        D hue = (D) std::atan2 (beta, alpha) * 57.29577951308232;

        if (hue < 0.0)
            hue += 360.0;

        *h = (float) hue;
    }
    else
    {
        *h = 0.0f;
        *s = 0.0f;
    }

    *i = intensity;
}

void hsiToRgb (float* r, float* g, float* b, float h, float s, float i) noexcept
{
    // The hue is wrapped into 0..360. In each 120-degree sector the trailing channel is (1 - s) i,
    // the leading one comes from the cosine ratio, and the third is whatever keeps the sum at 3i.
    const float hue = h - 360.0f * std::floor (h / 360.0f);
    const float low = (1.0f - s) * i;

    // For example, angle 0, s 1 and i 1/3 give 1/3 x (1 + 1/0.5) = 1. Then R 1, B 0 and G = 1 - 1
    // - 0 = 0.
    auto lead = [s, i] (float angle)
    {
        constexpr D k = 0.017453292519943295;
        return (float) ((D) i * (1.0 + (D) s * std::cos ((D) angle * k) / std::cos ((60.0 - (D) angle) * k)));
    };

    if (hue < 120.0f)
    {
        *b = low;
        *r = lead (hue);
        *g = 3.0f * i - *r - *b;
    }
    else if (hue < 240.0f)
    {
        *r = low;
        *g = lead (hue - 120.0f);
        *b = 3.0f * i - *r - *g;
    }
    else
    {
        *g = low;
        *b = lead (hue - 240.0f);
        *r = 3.0f * i - *g - *b;
    }
}

//==============================================================================
void xyzToRgb (float* r, float* g, float* b, float x, float y, float z) noexcept
{
    // The linear sRGB channels are worked in double and rounded to single before the gamut check.
    float lr = (float) (3.2406 * x - 1.5372 * y - 0.4986 * z);
    float lg = (float) (-0.9689 * x + 1.8758 * y + 0.0415 * z);
    float lb = (float) (0.0557 * x - 0.2040 * y + 1.0570 * z);
    const float m = std::min (std::min (lr, lg), lb);

    // Only the most negative channel decides the lift. For example, (-0.1, 0.5, 0.2) becomes (0,
    // 0.6, 0.3), and the hue shifts toward grey rather than clipping.
    if (m < 0.0f)
    {
        lr -= m;
        lg -= m;
        lb -= m;
    }

    *r = compand (lr);
    *g = compand (lg);
    *b = compand (lb);
}

void labToXyz (float* x, float* y, float* z, float l, float a, float b) noexcept
{
    // The L*a*b* f values are rebuilt from L, a and b. Each is passed through the inverse curve
    // and scaled by the reference white.
    const float fy = (l + 16.0f) / 116.0f;
    const float fx = fy + a / 500.0f;
    const float fz = fy - b / 200.0f;
    store (x, y, z, 0.950456 * labCurveInverse (fx), labCurveInverse (fy), 1.088754 * labCurveInverse (fz));
}

void xyzToLuv (float* l, float* u, float* v, float x, float y, float z) noexcept
{
    // d is the shared denominator of u' and v'. Zero, negative or NaN d returns black before any
    // division.
    const D d = (D) x + 15.0 * y + 3.0 * z;
    D up = 0.0, vp = 0.0;

    // Black is L = 0, u = v = 0 exactly: the curve's 116·f(0) − 16 leaves a rounding
    // rest in single precision that the inverse would divide by.
    if (! (d > 0.0))
    {
        *l = *u = *v = 0.0f;
        return;
    }

    if (d > 0.0)
    {
        up = 4.0 * x / d;
        vp = 9.0 * y / d;
    }

    // The lightness is the L* of the L*a*b* form, which depends on Y alone.
    float light, unusedA, unusedB;
    // Only the lightness is kept. The a* and b* outputs are computed and then discarded.
    xyzToLab (&light, &unusedA, &unusedB, x, y, z);

    *l = light;
    *u = (float) (13.0 * light * (up - un));
    *v = (float) (13.0 * light * (vp - vn));
}

void luvToXyz (float* x, float* y, float* z, float l, float u, float v) noexcept
{
    // L = 0 is black whatever U and V say (Y is 0, and X and Z are multiples of it);
    // the curve's inverse of 16/116 in single precision is not quite 0.
    if (l == 0.0f)
    {
        *x = *y = *z = 0.0f;
        return;
    }

    // Y comes from the same inverse curve that labToXyz uses for fy.
    const float yy = labCurveInverse ((l + 16.0f) / 116.0f);
    D uu = u, vv = v;

    if (l != 0.0f)
    {
        uu /= l;
        vv /= l;
    }

    // u' and v' are recovered by undoing the 13 L scaling and adding the reference back.
    const D up = uu / 13.0 + un;
    const D vp = vv / 13.0 + vn;
    // X and Z are rebuilt from u', v' and Y, so a v' of zero would divide by zero.
    store (x, y, z, (9.0 * up / (4.0 * vp)) * yy, (D) yy, ((3.0 - 0.75 * up) / vp - 5.0) * yy);
}

void xyzToLch (float* l, float* c, float* h, float x, float y, float z) noexcept
{
    float light, a, b;
    xyzToLab (&light, &a, &b, x, y, z);
    // The hue is atan2 of b* over a*, in degrees, with negatives wrapped by adding 360. Chroma is
    // the a*b* length, worked in single precision.
    D hue = (D) std::atan2 (b, a) * 180.0 / 3.141592653589793;

    if (hue < 0.0)
        hue += 360.0;

    *l = light;
    *c = std::sqrt (a * a + b * b);
    *h = (float) hue;
}

void lchToXyz (float* x, float* y, float* z, float l, float c, float h) noexcept
{
    const D angle = (D) h * 0.017453292519943295;
    // a* and b* are the polar coordinates c cos h and c sin h, worked in double and rounded before
    // labToXyz.
    labToXyz (x, y, z, l, (float) ((D) c * std::cos (angle)), (float) ((D) c * std::sin (angle)));
}

void xyzToCat02lms (float* l, float* m, float* s, float x, float y, float z) noexcept
{
    store (l, m, s, 0.7328 * x + 0.4296 * y - 0.1624 * z,
                    -0.7036 * x + 1.6975 * y + 0.0061 * z,
                    0.0030 * x + 0.0136 * y + 0.9834 * z);
}

void cat02lmsToXyz (float* x, float* y, float* z, float l, float m, float s) noexcept
{
    // These constants invert the forward CAT02 matrix above, so a round trip returns X, Y, Z up to
    // rounding.
    store (x, y, z, 1.096123820835514 * l - 0.278869000218287 * m + 0.182745179382773 * s,
                    0.454369041975359 * l + 0.473533154307412 * m + 0.072097803717229 * s,
                    -0.009627608738429 * l - 0.005698031216113 * m + 1.015325639954543 * s);
}

//==============================================================================
#define SX_THROUGH_XYZ(name, first, second)                                      \
    void name (float* o1, float* o2, float* o3, float i1, float i2, float i3) noexcept \
    {                                                                            \
        float x, y, z;                                                           \
        first (&x, &y, &z, i1, i2, i3);                                          \
        second (o1, o2, o3, x, y, z);                                            \
    }

// Each generated function rounds the intermediate X, Y, Z to single precision between its two
// steps.
SX_THROUGH_XYZ (rgbToLab, rgbToXyz, xyzToLab)
SX_THROUGH_XYZ (labToRgb, labToXyz, xyzToRgb)
SX_THROUGH_XYZ (rgbToLuv, rgbToXyz, xyzToLuv)
SX_THROUGH_XYZ (luvToRgb, luvToXyz, xyzToRgb)
SX_THROUGH_XYZ (rgbToLch, rgbToXyz, xyzToLch)
SX_THROUGH_XYZ (lchToRgb, lchToXyz, xyzToRgb)
SX_THROUGH_XYZ (rgbToCat02lms, rgbToXyz, xyzToCat02lms)
SX_THROUGH_XYZ (cat02lmsToRgb, cat02lmsToXyz, xyzToRgb)

#undef SX_THROUGH_XYZ

//==============================================================================
void imageRgbToLabFloat (const SxImageRgbaBytes& source, SxImageRgbaFloat& destination)
{
    if (! sameSize (source, destination))
        return;

    for (int y = 0; y < source.height; ++y)
    {
        const auto* s = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < source.width; ++x)
        {
            float l, a, b;
            // Alpha is carried through unchanged as 0..255 in the first slot.
            labOfBytes (s[x], l, a, b);
            // The float pixel's four slots in memory order: alpha, L*, a*, b*.
            d[x].r = (float) s[x].a;
            d[x].g = l;
            d[x].b = a;
            d[x].a = b;
        }
    }
}

void imageRgbToLabBytes (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination)
{
    if (! sameSize (source, destination))
        return;

    for (int y = 0; y < source.height; ++y)
    {
        const auto* s = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < source.width; ++x)
        {
            float l, a, b;
            // Alpha is saved before the destination pixel is written, so the source and
            // destination can be the same image.
            const uint8_t alpha = s[x].a;
            labOfBytes (s[x], l, a, b);
            // For example, L 50, a* -20, b* 10 stores 127 (50 x 2.55 = 127.5, truncated), 108 and
            // 138.
            d[x] = { alpha, toByte (l * 2.55f), toByte (a + 128.0f), toByte (b + 128.0f) };
        }
    }
}

void pixelRgbToLab (uint32_t pixel, float out[4]) noexcept
{
    // The packed word is unpacked by fromWord. Its alpha is ignored and out[0] is not written.
    labOfBytes (SxPixel::fromWord (pixel), out[1], out[2], out[3]);
}

void imageLabFloatToRgb (SxImageRgbaBytes& destination, const SxImageRgbaFloat& source)
{
    if (! sameSize (source, destination))
        return;

    for (int y = 0; y < source.height; ++y)
    {
        const auto* s = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < source.width; ++x)
        {
            // The slots are read as L*, a*, b*. The first float is then clamped into the byte
            // alpha.
            SxPixel p = bytesOfLab (s[x].g, s[x].b, s[x].a);
            p.a = toByte (s[x].r);
            d[x] = p;
        }
    }
}

void imageLabBytesToRgb (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)
{
    if (! sameSize (source, destination))
        return;

    for (int y = 0; y < source.height; ++y)
    {
        const auto* s = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < source.width; ++x)
        {
            // The whole pixel is copied before the destination is written, which lets an in-place
            // conversion read every channel first.
            const SxPixel in = s[x];
            SxPixel p = bytesOfLab ((float) in.r / 2.55f, (float) in.g - 128.0f, (float) in.b - 128.0f);
            p.a = in.a;
            d[x] = p;
        }
    }
}

void labFloatLightnessToAlpha (const SxImageRgbaFloat& source, SxImageAlphaByte& destination)
{
    if (! sameSize (source, destination))
        return;

    for (int y = 0; y < source.height; ++y)
    {
        const auto* s = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < source.width; ++x)
            d[x] = toByte (s[x].g / 100.0f * 255.0f);
    }
}

void alphaToLabFloatLightness (SxImageRgbaFloat& destination, const SxImageAlphaByte& source)
{
    if (! sameSize (source, destination))
        return;

    for (int y = 0; y < destination.height; ++y)
    {
        const auto* s = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        // Byte 255 gives L 100. Only the second float is written.
        for (int x = 0; x < destination.width; ++x)
            d[x].g = (float) s[x] / 255.0f * 100.0f;
    }
}
