#include "SxEllipse.h"
#include "core/images/SxImage.h"
#include "core/images/SxDrawingSupport.h"
#include "core/util/SxRandom.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    // Everything the per-pixel fall-off needs, taken from a prepared ellipse once per
    // call so the pixel loops do one square root and nothing else of note.
    struct Falloff
    {
        explicit Falloff (const SxEllipse& e) noexcept
            : cx (e.centre.x), cy (e.centre.y),
              rx ((double) e.radius.x), ry ((double) e.radius.y),
              cosA (e.cosAngle), sinA (e.sinAngle),
              rotated (e.orientation != 0.0),
              degenerate (e.radius.x == 0.0f || e.radius.y == 0.0f),
              inner ((double) (float) e.innerRatio)
        {
        }

        // Normalised distance of the pixel at (x, y); the offsets are formed in float
        // and widened. A degenerate ellipse has no inside: the distance is infinite.
        double distanceAt (int x, int y) const noexcept
        {
            if (degenerate)
                return std::numeric_limits<double>::infinity();

            double dx = (double) ((float) x - cx);
            double dy = (double) ((float) y - cy);

            if (rotated)
            {
                const double u = dx * cosA + dy * sinA;
                dy = dy * cosA - dx * sinA;
                dx = u;
            }

            const double tx = dx / rx, ty = dy / ry;
            return std::sqrt (tx * tx + ty * ty);
        }

        // Smoothstep of the fall-off at distance d, in float.
        float shapeAt (double d, bool invert) const noexcept
        {
            float t;

            if (inner == 0.0)
                t = (float) d;               // (d - 0) / (1 - 0), exactly, without a division
            else if (inner == 1.0)
                t = d < 1.0 ? 0.0f : 1.0f;   // the limit of the ramp: a hard edge
            else
                t = (float) ((d - inner) / (1.0 - inner));

            t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;   // also maps NaN to 0
            const float s = t * t * (3.0f - 2.0f * t);
            return invert ? 1.0f - s : s;
        }

        float cx, cy;
        double rx, ry, cosA, sinA;
        bool rotated, degenerate;
        double inner;
    };

    // The outline polygon shared by the mask and colour forms.
    template <typename DrawLine>
    void traceOutline (const SxEllipse& e, double step, DrawLine&& drawLine)
    {
        // A huge ellipse would otherwise need billions of segments; beyond a million
        // the segments are far shorter than anything an image can show.
        if (! (step > 0.0) || ! std::isfinite (step))
            step = 0.5;

        step = std::max (step, twoPi / 1.0e6);

        auto pointAt = [&e] (double a)
        {
            SxPoint p ((float) std::cos (a), (float) std::sin (a));
            e.mapFromUnit (p);
            return p;
        };

        SxPoint previous = pointAt (twoPi - step);

        for (double a = 0.0; a < twoPi; a += step)
        {
            const auto p = pointAt (a);
            drawLine (previous, p);
            previous = p;
        }
    }

    constexpr uint32_t opaqueWhite = 0xffffffffu;

    // The point's offset from the centre along the ellipse's own axes, in double.
    void offsetInOwnAxes (const SxEllipse& e, const SxPoint& point, double& dx, double& dy) noexcept
    {
        dx = (double) point.x - (double) e.centre.x;
        dy = (double) point.y - (double) e.centre.y;

        if (e.orientation != 0.0)
        {
            const double u = dx * e.cosAngle + dy * e.sinAngle;
            dy = dy * e.cosAngle - dx * e.sinAngle;
            dx = u;
        }
    }
}

//==============================================================================
void SxEllipse::prepare() noexcept
{
    cosAngle = std::cos (orientation);
    sinAngle = std::sin (orientation);
    cosNegAngle = std::cos (-orientation);
    sinNegAngle = std::sin (-orientation);
    invRadiusX = radius.x != 0.0f ? 1.0 / (double) radius.x : 0.0;
    invRadiusY = radius.y != 0.0f ? 1.0 / (double) radius.y : 0.0;
}

void SxEllipse::mapFromUnit (SxPoint& point) const noexcept
{
    double u = (double) point.x * (double) radius.x;
    double v = (double) point.y * (double) radius.y;

    if (orientation != 0.0)
    {
        const double ru = u * cosAngle - v * sinAngle;
        v = u * sinAngle + v * cosAngle;
        u = ru;
    }

    point.x = (float) (u + (double) centre.x);
    point.y = (float) (v + (double) centre.y);
}

void SxEllipse::mapToUnit (SxPoint& point) const noexcept
{
    double dx, dy;
    offsetInOwnAxes (*this, point, dx, dy);
    point.x = (float) (dx * invRadiusX);
    point.y = (float) (dy * invRadiusY);
}

double SxEllipse::getNormalisedDistance (const SxPoint& point) const noexcept
{
    if (radius.x == 0.0f || radius.y == 0.0f)
        return std::numeric_limits<double>::infinity();

    double dx, dy;
    offsetInOwnAxes (*this, point, dx, dy);
    const double tx = dx / (double) radius.x, ty = dy / (double) radius.y;
    return std::sqrt (tx * tx + ty * ty);
}

double SxEllipse::getRadiusAtAngle (double angle) const noexcept
{
    const double u = std::cos (angle) * (double) radius.x;
    const double v = std::sin (angle) * (double) radius.y;
    return std::sqrt (u * u + v * v);
}

bool SxEllipse::contains (const SxPoint& point) const noexcept
{
    const double d = getNormalisedDistance (point);
    double t;

    if (innerRatio == 1.0)
        t = d < 1.0 ? 0.0 : 1.0;
    else
        t = (d - innerRatio) / (1.0 - innerRatio);

    t = t > 0.0 ? (t < 1.0 ? t : 1.0) : 0.0;
    return 1.0 - t > 0.0;
}

SxRect SxEllipse::getBounds() const noexcept
{
    float left = 50000.0f, top = 50000.0f, right = 0.0f, bottom = 0.0f;
    const double rx = (double) radius.x, ry = (double) radius.y;
    const double corners[4][2] = { { -rx, -ry }, { rx, -ry }, { -rx, ry }, { rx, ry } };

    for (auto& c : corners)
    {
        double u = c[0], v = c[1];

        if (orientation != 0.0)
        {
            const double ru = u * cosAngle - v * sinAngle;
            v = u * sinAngle + v * cosAngle;
            u = ru;
        }

        const float x = centre.x + (float) u;
        const float y = centre.y + (float) v;

        if (x < left)   left   = (float) sximage::truncToInt (x);
        if (x > right)  right  = (float) sximage::truncToInt (x);
        if (y < top)    top    = (float) sximage::truncToInt (y);
        if (y > bottom) bottom = (float) sximage::truncToInt (y);
    }

    return { left, top, right - 1.0f, bottom - 1.0f };
}

SxPoint SxEllipse::getSideMidPoint (int side) const noexcept
{
    static const float unit[4][2] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };

    if (side < 0 || side > 3)
        return { 0.0f, 0.0f };

    SxPoint p (unit[side][0], unit[side][1]);
    mapFromUnit (p);
    return p;
}

SxPoint SxEllipse::getCorner (int index) const noexcept
{
    SxPoint p ((index & 1) != 0 ? 1.0f : -1.0f, index < 2 ? -1.0f : 1.0f);
    mapFromUnit (p);
    return p;
}

SxPoint SxEllipse::getPointAtAngle (double angle) const noexcept
{
    SxPoint p ((float) std::cos (angle), (float) std::sin (angle));
    mapFromUnit (p);
    return p;
}

void SxEllipse::rescale (const SxPoint& newSize, const SxPoint& oldSize, int mode) noexcept
{
    centre.rescale (newSize, oldSize, mode);
    radius.rescale (newSize, oldSize, mode);
}

namespace
{
    /** The framework generator's draws, inlined: x' = (a x + 11) mod 2^48, the value the
        high 32 bits as unsigned, divided by 2^32 (a power of two, so the product with its
        reciprocal is the same float), 1 itself moved just below 1. Works on a copy of the
        seed and hands it back, so the generator continues where the run ended. */
    class InlineDraws
    {
    public:
        explicit InlineDraws (juce::Random& r) noexcept : random (r), seed ((uint64_t) r.getSeed()) {}
        ~InlineDraws()                                    { random.setSeed ((juce::int64) seed); }

        void operator() (float* out, int n) noexcept
        {
            constexpr uint64_t a = 0x5deece66dULL, c = 11, mask = 0xffffffffffffULL;

            // Four steps at once compose into x' = a4 x + c4 (mod 2^48): four interleaved
            // sequences, each four draws apart, give the same draws without waiting for
            // one multiplication after another.
            constexpr uint64_t a2 = (a * a) & mask, c2 = (a * c + c) & mask;
            constexpr uint64_t a4 = (a2 * a2) & mask, c4 = (a2 * c2 + c2) & mask;

            uint64_t x = seed;
            int i = 0;

            if (n >= 4)
            {
                uint64_t lanes[4];

                for (auto& lane : lanes)
                {
                    x = (x * a + c) & mask;
                    lane = x;
                }

                for (;;)
                {
                    for (int k = 0; k < 4; ++k)
                        out[i + k] = drawOf (lanes[k]);

                    i += 4;

                    if (i + 4 > n)
                        break;

                    for (auto& lane : lanes)
                        lane = (lane * a4 + c4) & mask;
                }

                x = lanes[3];
            }

            for (; i < n; ++i)
            {
                x = (x * a + c) & mask;
                out[i] = drawOf (x);
            }

            seed = x;
        }

    private:
        static float drawOf (uint64_t x) noexcept
        {
            constexpr float below1 = 1.0f - std::numeric_limits<float>::epsilon();
            const float f = (float) (uint32_t) (x >> 16) * (1.0f / 4294967296.0f);
            return f == 1.0f ? below1 : f;
        }

    public:

    private:
        juce::Random& random;
        uint64_t seed;
    };

    /** Draws one value at a time from any source, for generators that cannot be read. */
    template <typename Draw>
    struct DrawsOneByOne
    {
        Draw draw;

        void operator() (float* out, int n)
        {
            for (int i = 0; i < n; ++i)
                out[i] = draw();
        }
    };

    template <typename Draw>
    DrawsOneByOne<Draw> oneByOne (Draw&& draw)    { return { std::forward<Draw> (draw) }; }

   #if defined (__SSE2__)
    /** clampToByte of four floats: truncated, limited to 0..255 by the saturating packs
        (a NaN converts to the lowest integer, so it gives 0 as well). */
    inline void storeFourBytes (uint8_t* out, __m128 v) noexcept
    {
        const __m128i q = _mm_cvttps_epi32 (v);
        const __m128i bytes = _mm_packus_epi16 (_mm_packs_epi32 (q, q), q);
        const int packed = _mm_cvtsi128_si32 (bytes);
        std::memcpy (out, &packed, 4);
    }
   #endif

    /** One row of the unrotated fall-off: byte x from the squared column share tx2[x],
        the row's share ty2 and the dither draw draws[x]; the arithmetic of
        Falloff::shapeAt in the same order, four pixels at a time. */
    void falloffRow (uint8_t* line, const double* tx2, double ty2, const float* draws, int n,
                     const Falloff& falloff, bool invert) noexcept
    {
        int x = 0;

       #if defined (__SSE2__)
        const __m128d ty2v = _mm_set1_pd (ty2);
        const __m128d innerv = _mm_set1_pd (falloff.inner);
        const __m128d spanv = _mm_set1_pd (1.0 - falloff.inner);
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
        const __m128 two = _mm_set1_ps (2.0f), three = _mm_set1_ps (3.0f);
        const __m128 half = _mm_set1_ps (0.5f), full = _mm_set1_ps (255.0f);

        auto toFloats = [&] (__m128d lo, __m128d hi)
        {
            return _mm_movelh_ps (_mm_cvtpd_ps (lo), _mm_cvtpd_ps (hi));
        };

        for (; x + 4 <= n; x += 4)
        {
            const __m128d d0 = _mm_sqrt_pd (_mm_add_pd (_mm_loadu_pd (tx2 + x), ty2v));
            const __m128d d1 = _mm_sqrt_pd (_mm_add_pd (_mm_loadu_pd (tx2 + x + 2), ty2v));
            __m128 t;

            if (falloff.inner == 0.0)
            {
                t = toFloats (d0, d1);
            }
            else if (falloff.inner == 1.0)
            {
                // d < 1: 0, else 1 (the low halves of the double masks make a float mask).
                const __m128d one64 = _mm_set1_pd (1.0);
                const __m128 below = _mm_shuffle_ps (_mm_castpd_ps (_mm_cmplt_pd (d0, one64)),
                                                     _mm_castpd_ps (_mm_cmplt_pd (d1, one64)), _MM_SHUFFLE (2, 0, 2, 0));
                t = _mm_andnot_ps (below, one);
            }
            else
            {
                t = toFloats (_mm_div_pd (_mm_sub_pd (d0, innerv), spanv),
                              _mm_div_pd (_mm_sub_pd (d1, innerv), spanv));
            }

            // t > 0 ? min (t, 1) : 0, a NaN giving 0: maxps returns its second operand
            // when the first is not a number.
            t = _mm_min_ps (_mm_max_ps (t, zero), one);
            __m128 shape = _mm_mul_ps (_mm_mul_ps (t, t), _mm_sub_ps (three, _mm_mul_ps (two, t)));

            if (invert)
                shape = _mm_sub_ps (one, shape);

            const __m128 dither = _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (draws + x), half), three);
            storeFourBytes (line + x, _mm_add_ps (dither, _mm_mul_ps (shape, full)));
        }
       #endif

        for (; x < n; ++x)
        {
            const float s = falloff.shapeAt (std::sqrt (tx2[x] + ty2), invert);
            const float dither = (draws[x] - 0.5f) * 3.0f;
            line[x] = SxPixel::clampToByte (dither + s * 255.0f);
        }
    }

    // The fall-off of rows [y0, y1] and columns [x0, x1], one dither draw per pixel in
    // raster order; fillDraws (out, n) writes the next n draws.
    template <typename LineAt, typename FillDraws>
    void renderFalloffRows (const SxEllipse& e, LineAt&& lineAt, bool invert,
                            int x0, int x1, int y0, int y1, FillDraws&& fillDraws)
    {
        const Falloff falloff (e);
        const int n = x1 - x0 + 1;

        if (n <= 0 || y1 < y0)
            return;

        std::vector<float> draws ((size_t) n);

        if (falloff.rotated || falloff.degenerate)
        {
            for (int y = y0; y <= y1; ++y)
            {
                auto* line = lineAt (y);
                fillDraws (draws.data(), n);

                for (int x = x0; x <= x1; ++x)
                {
                    const float s = falloff.shapeAt (falloff.distanceAt (x, y), invert);
                    const float dither = (draws[(size_t) (x - x0)] - 0.5f) * 3.0f;
                    line[x] = SxPixel::clampToByte (dither + s * 255.0f);
                }
            }

            return;
        }

        // Unrotated: a column's share of the distance is the same on every row, and the
        // row's share the same for every pixel of the row.
        std::vector<double> columnShares ((size_t) n);

        for (int x = x0; x <= x1; ++x)
        {
            const double tx = (double) ((float) x - falloff.cx) / falloff.rx;
            columnShares[(size_t) (x - x0)] = tx * tx;
        }

        for (int y = y0; y <= y1; ++y)
        {
            const double ty = (double) ((float) y - falloff.cy) / falloff.ry;
            fillDraws (draws.data(), n);
            falloffRow (lineAt (y) + x0, columnShares.data(), ty * ty, draws.data(), n, falloff, invert);
        }
    }

    /** Runs fn with a filler of draws from the generator: inlined where the generator can
        be read and set again, else one call per draw. */
    template <typename Fn>
    void withDrawsFrom (juce::Random& random, Fn&& fn)
    {
        if (&random == &juce::Random::getSystemRandom())
        {
            fn (oneByOne ([&random] { return random.nextFloat(); }));
            return;
        }

        InlineDraws draws (random);
        fn (draws);
    }
}

void SxEllipse::renderMask (SxImageAlphaByte& mask, bool invert, bool clipToBounds)
{
    prepare();

    if (mask.isNull())
        return;

    sximage::PixelArea area { 0, 0, mask.width - 1, mask.height - 1 };

    if (clipToBounds)
    {
        auto bounds = getBounds();
        bounds.clipTo ({ 0.0f, 0.0f, (float) area.x1, (float) area.y1 });
        area = sxdraw::clippedArea (bounds, mask.width, mask.height);
    }

    withDrawsFrom (getRandomFloatGenerator(), [&] (auto&& draws)
    {
        renderFalloffRows (*this, [&mask] (int y) { return mask.getLinePointer (y); }, invert,
                           area.x0, area.x1, area.y0, area.y1, draws);
    });
}

void SxEllipse::renderMaskRows (SxImageAlphaByte& mask, bool invert, int firstRow, int endRow,
                                juce::Random& random) const
{
    firstRow = std::max (firstRow, 0);
    endRow = std::min (endRow, mask.height);

    if (mask.isNull() || firstRow >= endRow)
        return;

    withDrawsFrom (random, [&] (auto&& draws)
    {
        renderFalloffRows (*this, [&mask] (int y) { return mask.getLinePointer (y); }, invert,
                           0, mask.width - 1, firstRow, endRow - 1, draws);
    });
}

void SxEllipse::renderMaskRowsInto (uint8_t* rows, int width, int height, bool invert, int firstRow, int endRow,
                                    juce::Random& random) const
{
    firstRow = std::max (firstRow, 0);
    endRow = std::min (endRow, height);

    if (rows == nullptr || width <= 0 || firstRow >= endRow)
        return;

    const int start = firstRow;
    withDrawsFrom (random, [&] (auto&& draws)
    {
        renderFalloffRows (*this, [rows, width, start] (int y) { return rows + (size_t) (y - start) * (size_t) width; },
                           invert, 0, width - 1, firstRow, endRow - 1, draws);
    });
}

void SxEllipse::drawOutlineAlpha (SxImageAlphaByte& mask, bool erase)
{
    prepare();
    const double length = std::sqrt ((double) radius.x * radius.x + (double) radius.y * radius.y);
    const uint8_t value = erase ? 0 : 255;

    traceOutline (*this, std::min (30.0 / length, 0.5),
                  [&] (const SxPoint& a, const SxPoint& b) { mask.drawLine (a, b, value); });
}

void SxEllipse::drawOutline (SxImageRgbaBytes& image, bool erase)
{
    prepare();
    const double length = std::sqrt ((double) radius.x * radius.x + (double) radius.y * radius.y);
    const uint32_t colour = erase ? 0u : opaqueWhite;

    traceOutline (*this, 5.0 / length,
                  [&] (const SxPoint& a, const SxPoint& b) { image.drawLine (a, b, colour); });
}

void SxEllipse::drawHandles (SxImageRgbaBytes& image, bool erase, float handleRadius, float crossSize,
                             bool withCentreCircle)
{
    prepare();
    const uint32_t colour = erase ? 0u : opaqueWhite;
    const float cx = centre.x, cy = centre.y;

    if (crossSize > 0.0f)
    {
        image.drawLine ({ cx, cy - crossSize }, { cx, cy + crossSize }, colour);
        image.drawLine ({ cx - crossSize, cy }, { cx + crossSize, cy }, colour);
    }

    if (withCentreCircle)
    {
        // A dark ring around the centre circle keeps it visible on light images.
        image.drawCircle (centre, handleRadius + 1.0f, erase ? 0u : sxPackColour (255, 0, 0, 0));
        image.drawCircle (centre, handleRadius, colour);
    }

    for (int side = 0; side < 4; ++side)
        image.drawCircle (getSideMidPoint (side), handleRadius, colour);
}

void SxEllipse::renderColourFalloff (SxImageRgbaBytes& image, uint32_t colour, bool invert)
{
    prepare();
    const Falloff falloff (*this);
    const auto base = SxPixel::fromWord (colour);

    for (int y = 0; y < image.height; ++y)
    {
        auto* line = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            auto c = base;
            c.a = (uint8_t) (int) ((float) base.a * falloff.shapeAt (falloff.distanceAt (x, y), invert));
            line[x].blendOver (c.toWord());
        }
    }
}
