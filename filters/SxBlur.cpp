/*
 * Blurs colour, alpha and grey images, mostly as box means that hand per-pixel load and emit
 * lambdas to boxWindowRows or boxBlurPixels, which keep the running window sums. Sources are read
 * through SxReadableColourSource or SxReadableAlphaSource because the source and destination may
 * be one image. fastBlur runs two box passes at half the radius; fractional radii go through
 * blurAtFractionalRadius, which blends the blurs of the floor and ceiling radii in
 * blendFloorAndCeiling. Under SSE2, banded two-pass routines are tried first, and the plain passes
 * run when they return false. Stack, motion, Gaussian and cosine blurs compute their own sums line
 * by line.
 */
#include "SxBlur.h"
#include "SxBoxBlurRows.h"
#include "core/images/SxPixelRows.h"
#include "SxRowBands.h"
#include "SxReadableSource.h"
#include "SxScratch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    using sxboxblur::v4f;
    using sxboxblur::v4i;
    using sxboxblur::v4u8;
    using sxboxblur::exactFloatLimit;
    using sxboxblur::columnSumsAreExact;
    using sxboxblur::halfWindowFor;
    using sxboxblur::NoRowHook;
    using sxboxblur::boxWindowRows;
    using sxboxblur::boxBlurPixels;

    /** The inclusive integer span of an optional area inside [0, w - 1] x [0, h - 1];
        false when nothing of it lies inside. */
    bool areaSpan (const SxRect* area, int w, int h, int& x0, int& x1, int& y0, int& y1) noexcept
    {
        // A null area stands for the whole image.
        if (area == nullptr)
        {
            x0 = 0; x1 = w - 1; y0 = 0; y1 = h - 1;
            // An empty image has no span.
            return w > 0 && h > 0;
        }

        // Clamps the float edges to the image. For w = 10, an area from -5 to 3.7 becomes 0 to
        // 3.7, and then x0 = 0, x1 = 3.
        const float l = std::max (area->left, 0.0f), r = std::min (area->right, (float) (w - 1));
        const float t = std::max (area->top, 0.0f),  b = std::min (area->bottom, (float) (h - 1));

        // Written as a negation so that a NaN edge, which makes every comparison false, also gives
        // no span.
        if (! (l <= r && t <= b))
            return false;

        // (float) (w - 1) rounds up to w for w above 2^24: the truncated edges are limited
        // again so the span never reaches past the last column or row.
        x0 = std::min ((int) l, w - 1); x1 = std::min ((int) r, w - 1);
        y0 = std::min ((int) t, h - 1); y1 = std::min ((int) b, h - 1);
        // Checked again after the integer clamp, which can bring the ends together.
        return x0 <= x1 && y0 <= y1;
    }

    /** Sums of the alpha-weighted window: R x w, G x w, B x w, w = a / 255, a. */
    struct WeightedSums
    {
        // Zero-initialised so that a transparent pixel, for which load sets nothing, adds nothing
        // to any lane.
        float v[5] = {};

        // Element-wise on all five lanes: the add and remove steps of a running window sum.
        WeightedSums& operator+= (const WeightedSums& o) noexcept { for (int i = 0; i < 5; ++i) v[i] += o.v[i]; return *this; }
        WeightedSums& operator-= (const WeightedSums& o) noexcept { for (int i = 0; i < 5; ++i) v[i] -= o.v[i]; return *this; }
    };

    /** The common start of the colour box blurs: the extent and half window, or false
        when there is nothing to blur (a null image, or a radius below 1, which copies). */
    bool startBoxBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius,
                       int& w, int& h, int& s) noexcept
    {
        // Null images are left alone; nothing is copied.
        if (source.isNull() || destination.isNull())
            return false;

        // The negated test also sends a NaN radius to the copy.
        if (! (radius >= 1.0f))
        {
            destination.copyFrom (source);
            return false;
        }

        // Sizes may differ, so only the extent both images share is blurred.
        w = std::min (source.width, destination.width);
        h = std::min (source.height, destination.height);
        // The half window comes from halfWindowFor, which also receives the extent.
        s = halfWindowFor (radius, w, h);
        return true;
    }

    using ColourBlur = void (*) (const SxImageRgbaBytes&, SxImageRgbaBytes&, float);
    using AlphaBlur = void (*) (const SxImageAlphaByte&, SxImageAlphaByte&, float);

    /** The fractional-radius form shared by fastBlur (below 3) and fastBlurSmooth: the blur
        of the truncated radius moved toward the blur of the radius rounded up by the fraction. */
    void blendFloorAndCeiling (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                               float radius, float ceiling, float fraction, ColourBlur blur)
    {
        // Blurs of the floor and ceiling radii are blended as destination moved toward upper by
        // the fraction.
        const int w = destination.width, h = destination.height;
        // The byte count of one full-size pixel buffer, used for the scratch image below.
        const size_t bytes = (size_t) w * (size_t) h * sizeof (SxPixel);

        // Images of one size (the usual case) work in pooled scratch memory: every byte
        // of it is written before it is read.
        if (source.width != w || source.height != h)
        {
            // Different sizes take a separately allocated full image. If that allocation fails,
            // the function returns without writing destination.
            SxImageRgbaBytes upper (w, h);

            if (! upper.isNull())
            {
                // Both blurs cover only the shared extent, so the blend below is limited to it as
                // well.
                blur (source, destination, std::trunc (radius));
                blur (source, upper, ceiling);
                const SxRect extent (0.0f, 0.0f, (float) (std::min (source.width, w) - 1),
                                     (float) (std::min (source.height, h) - 1));
                // Blends destination toward upper by the fraction within the extent.
                destination.lerpTowards (upper, fraction, &extent);
            }

            return;
        }

        // Everything below reads src, so destination can be written while the source is still
        // read.
        const SxReadableColourSource readable (source, destination);
        const SxImageRgbaBytes* src = &readable.get();

        // fastBlur of a radius and of the next whole radius use one window when the halves
        // round alike (an odd whole radius): the ceiling's blur would be these very bytes,
        // so the blend runs against the floor's result itself, with no second blur.
        const float floorRadius = std::trunc (radius);

        // Only fastBlur from 3 upwards runs its two-pass form, and only then does an equal half
        // window make the floor and ceiling blurs identical. For example, floor 5 and ceiling 6
        // give halves 2.5 and 3.0.
        if (blur == &fastBlur && floorRadius >= 3.0f
             && halfWindowFor (floorRadius / 2.0f, w, h) == halfWindowFor (ceiling / 2.0f, w, h))
        {
           #if defined (__SSE2__)
            // Both passes in bands, each row blended as soon as it is final, still in cache.
            if (src->pixels != destination.pixels
                 && sxboxblur::boxBlurPixelsTwice (src->pixels, destination.pixels, w, h, halfWindowFor (floorRadius / 2.0f, w, h),
                                                   [&] (int y)
                                                   {
                                                       // Called with each row index once its second pass is
                                                       // final. The lerp's source and target are the same
                                                       // row.
                                                       sxrows::lerpTowards (destination.getLinePointer (y), destination.getLinePointer (y), w, fraction);
                                                   }))
                return;
           #endif

            // Runs when SSE2 is absent, the buffers alias, or the banded routine returns false: a
            // full blur, then the per-row blend.
            blur (*src, destination, floorRadius);

            // The rows are split into bands [ya, yb); w is passed as the work per row.
            runInRowBands (h, (int64_t) w, [&] (int ya, int yb)
            {
                for (int y = ya; y < yb; ++y)
                    sxrows::lerpTowards (destination.getLinePointer (y), destination.getLinePointer (y), w, fraction);
            });
            return;
        }

        // The upper image wraps pooled scratch memory of w x h pixels instead of allocating its
        // own buffer.
        SxScratchBuffer upperPixels (bytes);
        SxImageRgbaBytes upper (w, h, upperPixels.as<uint32_t>());

        // Order matters: the ceiling blur runs after destination already holds the floor blur, so
        // both must read from src and not from destination.
        blur (*src, destination, std::trunc (radius));
        blur (*src, upper, ceiling);

        // Each row moves toward the same row of upper by the fraction.
        runInRowBands (h, (int64_t) w, [&] (int ya, int yb)
        {
            for (int y = ya; y < yb; ++y)
                sxrows::lerpTowards (destination.getLinePointer (y), upper.getLinePointer (y), w, fraction);
        });
    }

    // The alpha version always allocates its upper image, with no scratch memory and no
    // shared-window shortcut. If the allocation fails, destination is left unwritten.
    void blendFloorAndCeiling (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                                    float radius, float ceiling, float fraction, AlphaBlur blur)
    {
        const SxReadableAlphaSource readable (source, destination);
        const SxImageAlphaByte* src = &readable.get();

        SxImageAlphaByte upper (destination.width, destination.height);

        if (upper.isNull())
            return;

        blur (*src, destination, std::trunc (radius));
        blur (*src, upper, ceiling);
        // The fraction becomes k = trunc (fraction x 256): 0.25 gives k = 64.
        blendAlphaImages (destination, upper, fraction);
    }

    // Adapts the four-argument boxBlurAlpha to the AlphaBlur pointer type; a null area means the
    // whole image.
    void boxBlurAlphaWhole (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius)
    {
        boxBlurAlpha (source, destination, radius, nullptr);
    }

    /** The radius rules shared by the fractional forms of the colour and alpha blurs:
        a radius of 0 or below (or undefined) copies; a whole radius runs the blur as it is;
        otherwise the blur of the truncated radius moves toward that of the radius rounded
        up by the fraction. */
    template <typename Image>
    void blurAtFractionalRadius (const Image& source, Image& destination, float radius,
                                 void (*blur) (const Image&, Image&, float))
    {
        // Null images: nothing is written.
        if (source.isNull() || destination.isNull())
            return;

        // Negated so that a NaN radius also copies.
        if (! (radius > 0.0f))
        {
            destination.copyFrom (source);
            return;
        }

        // For radius 2.3: ceiling 3, fraction about 0.3, and the floor is trunc (2.3) = 2. For
        // radius 4: ceiling 4, fraction 1.
        const float ceiling = std::ceil (radius);
        const float fraction = 1.0f - (ceiling - radius);

        // A whole radius is one blur at that radius, with no second image.
        if (fraction == 1.0f)
            blur (source, destination, radius);
        else
            blendFloorAndCeiling (source, destination, radius, ceiling, fraction, blur);
    }
}

//==============================================================================
void boxBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    // startBoxBlur fills these only when it returns true.
    int w, h, s;

    if (! startBoxBlur (source, destination, radius, w, h, s))
        return;

    const SxReadableColourSource readable (source, destination);
    // Read with source.width as the stride and written with destination.width, over the shared w x
    // h extent.
    const SxPixel* src = readable->pixels;

    boxBlurPixels (src, source.width, destination.pixels, destination.width, w, h, s, NoRowHook {});
}

void fastBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    // Below 3, a NaN radius and null images all go to the fractional box-blur path, which handles
    // copying and null images.
    if (! (radius >= 3.0f) || source.isNull() || destination.isNull())
    {
        blurAtFractionalRadius (source, destination, radius, boxBlur);
        return;
    }

    // From 3 upwards, two box passes at half the radius: radius 8 gives two passes at 4.
    const float half = radius / 2.0f;

    // The banded and scratch paths need equal sizes, so that one stride serves both images.
    if (source.width == destination.width && source.height == destination.height)
    {
        const int w = source.width, h = source.height;
        // One half window is used for both passes.
        const int s = halfWindowFor (half, w, h);

       #if defined (__SSE2__)
        // Both passes band by band, with no full-size image between them.
        if (source.pixels != destination.pixels && sxboxblur::boxBlurPixelsTwice (source.pixels, destination.pixels, w, h, s, NoRowHook {}))
            return;
       #endif

        // Two passes through a scratch buffer: the second pass reads only the scratch,
        // so no copy of the destination is needed even in place.

        SxScratchBuffer scratch ((size_t) w * (size_t) h * sizeof (SxPixel));
        // The first pass writes only the scratch, so it can read source even when source is
        // destination.
        boxBlurPixels (source.pixels, w, scratch.as<SxPixel>(), w, w, h, s, NoRowHook {});
        boxBlurPixels (scratch.as<SxPixel>(), w, destination.pixels, w, w, h, s, NoRowHook {});
        return;
    }

    // For different sizes, the second pass reads a heap copy of the first pass's result, because
    // it writes into the same destination.
    boxBlur (source, destination, half);
    std::unique_ptr<SxImageRgbaBytes> copy (destination.createCopy());
    boxBlur (*copy, destination, half);
}

void fastBlurSmooth (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    blurAtFractionalRadius (source, destination, radius, fastBlur);
}

bool fastBlurSmoothInChunks (SxImageRgbaBytes& image, float radius, int chunkRows, const BlurChunkDone& chunkDone)
{
   #if defined (__SSE2__)
    // False with nothing called, so that the caller blurs into an image of its own.
    if (image.isNull() || ! (radius > 0.0f))
        return false;

    const int w = image.width, h = image.height;

    // The choices of fastBlurSmooth: a whole radius is one fastBlur; otherwise the blurs of
    // the floor and the ceiling, blended by the fraction (one blur moved toward itself
    // where both have the same half window).
    const float ceiling = std::ceil (radius);
    const float fraction = 1.0f - (ceiling - radius);
    // A whole radius uses itself as the floor. For radius 7.5: ceiling 8, fraction 0.5, floor 7,
    // halves 3.5 and 4.
    const float floorRadius = fraction == 1.0f ? radius : std::trunc (radius);

    // Below 3, fastBlur would run a single box blur, which this routine does not make in chunks.
    if (! (floorRadius >= 3.0f))
        return false;

    // The half windows of the floor and ceiling blurs. count is 1 when no blend is needed or both
    // windows are equal.
    int halfWindows[2] = { halfWindowFor (floorRadius / 2.0f, w, h), halfWindowFor (ceiling / 2.0f, w, h) };
    const int count = fraction == 1.0f || halfWindows[0] == halfWindows[1] ? 1 : 2;

    // Wraps the std::function in a lambda for the routine's callable parameter. The boolean result
    // passes straight back to the caller.
    return sxboxblur::boxBlurPixelsTwiceInPlace (image.pixels, w, h, halfWindows, count, fraction, chunkRows,
                                                 [&] (int c0, int c1, const SxPixel* rows) { chunkDone (c0, c1, rows); });
   #else
    // Without SSE2 this always returns false.
    juce::ignoreUnused (image, radius, chunkRows, chunkDone);
    return false;
   #endif
}

void boxBlurAlphaWeighted (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    int w, h, s;

    if (! startBoxBlur (source, destination, radius, w, h, s))
        return;

    const SxReadableColourSource readable (source, destination);
    const SxPixel* src = readable->pixels;

    // Pixels are addressed with the source's own width as the row stride.
    const int srcStride = source.width;

    // Lanes: R x a/255, G x a/255, B x a/255, a/255, a.
    auto load = [src, srcStride] (int x, int y)
    {
        const SxPixel p = src[(size_t) y * (size_t) srcStride + (size_t) x];
        WeightedSums sums;

        // A transparent pixel leaves every lane at zero, so it adds nothing to the colour, the
        // weight or the alpha sum.
        if (p.a > 0)
        {
            // Example: red 255 at alpha 255 and red 0 at alpha 51 give weights 1 and 0.2. Then r =
            // 255 / 1.2, truncated to 212, and alpha = (255 + 51) / 2 = 153.
            const float weight = (float) p.a / 255.0f;
            sums.v[0] = (float) p.r * weight;
            sums.v[1] = (float) p.g * weight;
            sums.v[2] = (float) p.b * weight;
            sums.v[3] = weight;
            sums.v[4] = (float) p.a;
        }

        return sums;
    };

    auto emit = [&destination] (int x, int y, const WeightedSums& sums, float count)
    {
        // Clamps to [0, 255] and then truncates.
        auto toByte = [] (float v) { return (uint8_t) std::min (255.0f, std::max (0.0f, v)); };
        SxPixel& out = destination.getLinePointer (y)[x];
        const float* sum = sums.v;
        // Alpha is the plain mean over the covered count. The colour channels are divided by the
        // weight sum instead.
        out.a = toByte (sum[4] / count);

        // A zero weight sum means every covered pixel was transparent.
        if (sum[3] > 0.0f)
        {
            out.r = toByte (sum[0] / sum[3]);
            out.g = toByte (sum[1] / sum[3]);
            out.b = toByte (sum[2] / sum[3]);
        }
        else
        {
            out.r = out.g = out.b = 0;
        }
    };

    // Columns 0 to w - 1 and rows [0, h) are done in one call, without row bands.
    boxWindowRows<WeightedSums> (w, h, s, 0, w - 1, 0, h, load, emit, NoRowHook {});
}

void stackBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    // Different sizes, or a null image, leave destination unwritten.
    if (source.isNull() || destination.isNull()
         || source.width != destination.width || source.height != destination.height)
        return;

    // Negated so that a NaN radius also copies.
    if (! (radius >= 1.0f))
    {
        destination.copyFrom (source);
        return;
    }

    const int w = destination.width, h = destination.height;

    // The weights depend on r even where the window reaches past the line's ends, so r is
    // kept as given; only absurd values are cut to bound the set-up loops.
    const int r = (int) std::min (radius, (float) (1 << 16));
    // The triangle weights sum to (r + 1)^2: r = 2 gives 1 + 2 + 3 + 2 + 1 = 9. Dividing by this
    // keeps every mean within 0 to 255. The largest total, 255 x 65537^2, fits in int64.
    const int64_t divisor = (int64_t) (r + 1) * (r + 1);

    // One line of bytes (four a pixel) blurred in place: the triangle sum moves on by
    // adding the incoming half and removing the outgoing half, positions clamped to the line.
    std::vector<uint8_t> line ((size_t) std::max (w, h) * 4);

    auto blurLine = [&] (int n)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Positions are clamped, so pixels beyond either end repeat the edge value.
            auto at = [&] (int i) -> int64_t { return line[(size_t) std::min (std::max (i, 0), n - 1) * 4 + (size_t) c]; };

            // total is the triangle sum at position 0, outgoing the sum over -r to 0, and incoming
            // the sum over 1 to r + 1.
            int64_t total = 0, outgoing = 0, incoming = 0;

            for (int i = -r; i <= r; ++i)
                total += (r + 1 - std::abs (i)) * at (i);

            for (int i = -r; i <= 0; ++i)
                outgoing += at (i);

            for (int i = 1; i <= r + 1; ++i)
                incoming += at (i);

            // Results go to a separate buffer because at() must keep reading the unchanged line
            // until every position is done.
            std::vector<uint8_t> result ((size_t) n);

            for (int p = 0; p < n; ++p)
            {
                result[(size_t) p] = (uint8_t) (total / divisor);
                // Moving the centre from p to p + 1 adds the samples p + 1 to p + r + 1 and
                // removes p - r to p. The next two lines then slide both half sums one place.
                total += incoming - outgoing;
                outgoing += at (p + 1) - at (p - r);
                incoming += at (p + r + 2) - at (p + 1);
            }

            for (int p = 0; p < n; ++p)
                line[(size_t) p * 4 + (size_t) c] = result[(size_t) p];
        }
    };

    // The row pass copies each source row into line before writing it out, so the same image can
    // be both source and destination.
    for (int y = 0; y < h; ++y)
    {
        std::memcpy (line.data(), source.getLinePointer (y), (size_t) w * 4);
        blurLine (w);
        std::memcpy (destination.getLinePointer (y), line.data(), (size_t) w * 4);
    }

    // The column pass works on destination in place, one column gathered into line at a time.
    for (int x = 0; x < w; ++x)
    {
        for (int y = 0; y < h; ++y)
            std::memcpy (&line[(size_t) y * 4], destination.getLinePointer (y) + x, 4);

        blurLine (h);

        for (int y = 0; y < h; ++y)
            std::memcpy (destination.getLinePointer (y) + x, &line[(size_t) y * 4], 4);
    }
}

void motionBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                 float length, float angle, bool bothDirections)
{
    if (source.isNull() || destination.isNull()
         || source.width != destination.width || source.height != destination.height)
        return;

    const int w = destination.width, h = destination.height;
    // A length below 1, or NaN, gives 0 and returns with destination unwritten. The cap keeps n
    // finite.
    const float n = length >= 1.0f ? std::trunc (std::min (length, 1.0e12f)) : 0.0f;

    if (! (n > 0.0f))
        return;

    const float cosine = std::cos (angle), sine = std::sin (angle);

    if (! (std::isfinite (cosine) && std::isfinite (sine)))
        return;

    // The end offset is truncated toward zero: length 10 at angle 0 gives (10, 0), and length 1 at
    // 45 degrees gives (0, 0).
    const int64_t dx = (int64_t) (cosine * n);
    const int64_t dy = (int64_t) (sine * n);

    // A moving line leaves the image within w + h steps and a standing one samples the
    // same pixel every step, which gives the same means; so longer walks are cut there.
    const int64_t steps = std::min<int64_t> ((int64_t) n, (int64_t) w + h + 2);

    const SxReadableColourSource readable (source, destination);
    const SxImageRgbaBytes* src = &readable.get();

    struct Sums { int64_t a = 0, r = 0, g = 0, b = 0, count = 0; };

    // Follows a Bresenham line from (x, y) in the direction of (ddx, ddy), one sample per step
    // along the major axis. Because steps can exceed major, the walk may continue past (x + ddx, y
    // + ddy) on the same slope.
    auto walk = [&] (Sums& sums, int x, int y, int64_t ddx, int64_t ddy)
    {
        const int64_t ax = std::abs (ddx), ay = std::abs (ddy);
        const bool xMajor = ax >= ay;
        const int64_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
        const int sx = ddx > 0 ? 1 : (ddx < 0 ? -1 : 0);
        const int sy = ddy > 0 ? 1 : (ddy < 0 ? -1 : 0);
        // The usual Bresenham decision term. The minor axis moves each time it becomes
        // non-negative.
        int64_t error = 2 * minor - major;

        for (int64_t step = 0; step < steps; ++step)
        {
            // The walk ends at the first position outside the image.
            if (x < 0 || y < 0 || x >= w || y >= h)
                break;

            const SxPixel p = src->getLinePointer (y)[x];
            sums.a += p.a;
            // Colour is weighted by alpha, so transparent samples do not affect the colour.
            sums.r += (int64_t) p.r * p.a;
            sums.g += (int64_t) p.g * p.a;
            sums.b += (int64_t) p.b * p.a;
            ++sums.count;

            if (xMajor) x += sx; else y += sy;

            if (error >= 0)
            {
                if (xMajor) y += sy; else x += sx;
                error -= 2 * major;
            }

            error += 2 * minor;
        }
    };

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            Sums sums;
            walk (sums, x, y, dx, dy);

            // The second walk starts at the same pixel, so that pixel is sampled by both walks.
            if (bothDirections)
                walk (sums, x, y, -dx, -dy);

            SxPixel& out = destination.getLinePointer (y)[x];
            // The mean alpha is truncated. When it is 0, the colour bytes of out are not written.
            const int64_t alpha = sums.count > 0 ? sums.a / sums.count : 0;
            out.a = (uint8_t) alpha;

            if (alpha > 0)
            {
                // sums.a is positive whenever alpha is, so the divisions are defined.
                out.r = (uint8_t) (sums.r / sums.a);
                out.g = (uint8_t) (sums.g / sums.a);
                out.b = (uint8_t) (sums.b / sums.a);
            }
        }
    }
}

//==============================================================================
void boxBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                   float radius, const SxRect* area)
{
    if (source.isNull() || destination.isNull())
        return;

    if (! (radius >= 1.0f))
    {
        destination.copyFrom (source);
        return;
    }

    // Only the extent both images share is used.
    const int w = std::min (source.width, destination.width);
    const int h = std::min (source.height, destination.height);
    int x0, x1, y0, y1;

    // An area outside the image leaves destination unwritten.
    if (! areaSpan (area, w, h, x0, x1, y0, y1))
        return;

    const int s = halfWindowFor (radius, w, h);

    const SxReadableAlphaSource readable (source, destination);
    const uint8_t* src = readable->data;

    const int srcStride = source.width;
    uint8_t* const dst = destination.data;
    const int dstStride = destination.width;

    // The source is indexed with its own width as the stride, and the destination with its own.
    auto load = [src, srcStride] (int x, int y) { return (float) src[(size_t) y * (size_t) srcStride + (size_t) x]; };
    auto emit = [dst, dstStride] (int x, int y, float sum, float count)
    {
        dst[(size_t) y * (size_t) dstStride + (size_t) x] = (uint8_t) std::min (255.0f, std::max (0.0f, sum / count));
    };
    // Maps band-relative rows [a, b) to rows y0 + a to y0 + b of the area.
    auto band = [&] (int a, int b) { boxWindowRows<float> (w, h, s, x0, x1, y0 + a, y0 + b, load, emit, NoRowHook {}); };

    // Row bands, each starting its own sums, run only when columnSumsAreExact (s, h, 255) holds.
    // Otherwise a single call covers every row of the area.
    if (columnSumsAreExact (s, h, 255))
        runInRowBands (y1 - y0 + 1, (int64_t) (x1 - x0 + 1), band);
    else
        band (0, y1 - y0 + 1);
}

void fastBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius)
{
    // Mirrors fastBlur: below 3, a NaN radius or null images take the fractional box path.
    if (! (radius >= 3.0f) || source.isNull() || destination.isNull())
    {
        blurAtFractionalRadius (source, destination, radius, boxBlurAlphaWhole);
        return;
    }

    // Two passes at half the radius. The second reads a heap copy, freed by the unique_ptr,
    // because it writes the same destination.
    boxBlurAlpha (source, destination, radius / 2.0f);
    std::unique_ptr<SxImageAlphaByte> copy (cloneAlphaImage (destination));
    boxBlurAlpha (*copy, destination, radius / 2.0f);
}

void fastBlurSmoothAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius)
{
    blurAtFractionalRadius (source, destination, radius, fastBlurAlpha);
}

void gaussianBlurAlpha (SxImageAlphaByte& image, float radius)
{
    if (! (radius > 0.0f) || image.isNull())
        return;

    // sigma is set so that the Gaussian falls to 1/255 at distance r, which makes
    // makeGaussianCurve's half length about r. Radius 2 gives r = 3.7 and 9 taps.
    const double r = std::abs ((double) radius * 1.35) + 1.0;
    const double sigma = std::sqrt (r * r / (-2.0 * std::log (1.0 / 255.0)));

    // The curve grows with the radius; far beyond any image it would only cost memory.
    if (! (r < (double) (1 << 22)))
        return;

    int half = 0;
    const auto curve = makeGaussianCurve (sigma, half);
    const int n = (int) curve.size();

    // runningSum[k] = sum of the taps before tap k (tap k is curve index k, offset k - half).
    std::vector<int64_t> runningSum ((size_t) n + 1, 0);

    for (int k = 0; k < n; ++k)
        runningSum[(size_t) k + 1] = runningSum[(size_t) k] + curve[(size_t) k];

    // The sum of every tap, the divisor of each output. It keeps each result within 0 to 255.
    const int64_t total = runningSum[(size_t) n];

    // One buffer for the longer side serves both columns and rows.
    std::vector<uint8_t> line ((size_t) std::max (image.width, image.height));
    std::vector<uint8_t> result (line.size());
    std::vector<int> runStart, runValue;

    // Convolves line[0..len) with the curve, ends extended, through runs of equal values.
    auto blurLine = [&] (int len)
    {
        runStart.clear();
        runValue.clear();

        // Equal neighbouring values are merged into runs, so a flat stretch costs one product per
        // window rather than one per tap.
        for (int i = 0; i < len; ++i)
            if (i == 0 || line[(size_t) i] != line[(size_t) i - 1])
            {
                runStart.push_back (i);
                runValue.push_back (line[(size_t) i]);
            }

        const int runs = (int) runStart.size();
        size_t first = 0;

        for (int p = 0; p < len; ++p)
        {
            // The window covers positions lo to hi; position q has tap index q - lo.
            const int64_t lo = (int64_t) p - half, hi = (int64_t) p + half;

            // lo only grows as p grows, so first moves forward and stays at the run that holds lo.
            while (first + 1 < (size_t) runs && runStart[first + 1] <= lo)
                ++first;

            int64_t sum = 0;

            for (size_t k = first; k < (size_t) runs; ++k)
            {
                // The first run reaches back and the last one forward without end.
                const int64_t start = k == 0 ? lo : std::max<int64_t> (lo, runStart[k]);
                const int64_t end = k + 1 == (size_t) runs ? hi : std::min<int64_t> (hi, (int64_t) runStart[k + 1] - 1);

                // Runs are in order, so once one starts past hi, none of the later ones are in the
                // window.
                if (start > hi)
                    break;

                // The run's value times the tap sum over its overlap, taken from the prefix sums.
                sum += (int64_t) runValue[k] * (runningSum[(size_t) (end - lo + 1)] - runningSum[(size_t) (start - lo)]);
            }

            // The division truncates toward zero.
            result[(size_t) p] = (uint8_t) (sum / total);
        }

        std::copy (result.begin(), result.begin() + len, line.begin());
    };

    const int w = image.width, h = image.height;

    // Columns first, then rows, each copied out, blurred and written back in place.
    for (int x = 0; x < w; ++x)
    {
        for (int y = 0; y < h; ++y)
            line[(size_t) y] = image.getLinePointer (y)[x];

        blurLine (h);

        for (int y = 0; y < h; ++y)
            image.getLinePointer (y)[x] = line[(size_t) y];
    }

    for (int y = 0; y < h; ++y)
    {
        std::memcpy (line.data(), image.getLinePointer (y), (size_t) w);
        blurLine (w);
        std::memcpy (image.getLinePointer (y), line.data(), (size_t) w);
    }
}

//==============================================================================
void boxBlurGrayFloat (const GrayFloatImage& source, GrayFloatImage& destination,
                       float radius, const SxRect* area)
{
    if (source.isNull() || destination.isNull())
        return;

    const int w = std::min (source.width, destination.width);
    const int h = std::min (source.height, destination.height);
    int x0, x1, y0, y1;

    if (! areaSpan (area, w, h, x0, x1, y0, y1))
        return;

    // The half window is at least 1, so a small or NaN radius still averages a 3 x 3 window
    // instead of copying.
    const int s = radius + 0.5f >= 1.0f ? halfWindowFor (radius, w, h) : 1;

    std::unique_ptr<GrayFloatImage> copy;
    const GrayFloatImage* src = &source;

    // Aliasing is detected by shared pixel pointers; the copy is then read instead.
    if (source.pixels == destination.pixels)
    {
        copy.reset (new GrayFloatImage (source));
        src = copy.get();
    }

    auto load = [src] (int x, int y) { return src->getLinePointer (y)[x]; };
    auto emit = [&destination] (int x, int y, float sum, float count)
    {
        // The count guard leaves a position with no covered pixels unwritten.
        if (count > 0.0f)
            destination.getLinePointer (y)[x] = sum / count;
    };

    // The area's rows are inclusive, so the end row passed is y1 + 1.
    boxWindowRows<float> (w, h, s, x0, x1, y0, y1 + 1, load, emit, NoRowHook {});
}

void cosineBlurGrayFloat (const GrayFloatImage& source, GrayFloatImage& destination,
                          float radius, const SxRect* area)
{
    if (source.isNull() || destination.isNull())
        return;

    const int w = std::min (source.width, destination.width);
    const int h = std::min (source.height, destination.height);
    int x0, x1, y0, y1;

    if (! areaSpan (area, w, h, x0, x1, y0, y1))
        return;

    // The kernel's shape depends on c, so it is not cut at the image size; only absurd
    // radii are bounded.
    const int c = radius + 0.5f >= 1.0f ? (int) std::min (radius + 0.5f, (float) (1 << 20)) : 0;

    std::vector<float> weight ((size_t) (2 * c + 1));

    for (int k = -c; k <= c; ++k)
        weight[(size_t) (k + c)] = (float) ((std::cos (3.141592 * k / (c + 1)) + 1.0) / 2.0);

    std::unique_ptr<GrayFloatImage> copy;
    const GrayFloatImage* src = &source;

    if (source.pixels == destination.pixels)
    {
        copy.reset (new GrayFloatImage (source));
        src = copy.get();
    }

    // Hold each column's vertical weighted sum and its weight sum for the current row.
    std::vector<float> columnValues ((size_t) w), columnWeights ((size_t) w);

    for (int y = y0; y <= y1; ++y)
    {
        // The horizontal pass reads columns up to c beyond the area, clipped to the image.
        const int xa = std::max (0, x0 - c), xb = std::min (w - 1, x1 + c);

        for (int x = xa; x <= xb; ++x)
        {
            float v = 0.0f, wsum = 0.0f;

            // Only rows inside the image are summed; wsum records how much weight they carry.
            for (int dy = std::max (-c, -y); dy <= std::min (c, h - 1 - y); ++dy)
            {
                const float wy = weight[(size_t) (dy + c)];
                v += wy * src->getLinePointer (y + dy)[x];
                wsum += wy;
            }

            columnValues[(size_t) x] = v;
            columnWeights[(size_t) x] = wsum;
        }

        float* out = destination.getLinePointer (y);

        for (int x = x0; x <= x1; ++x)
        {
            float v = 0.0f, wsum = 0.0f;

            for (int dx = std::max (-c, -x); dx <= std::min (c, w - 1 - x); ++dx)
            {
                const float wx = weight[(size_t) (dx + c)];
                v += wx * columnValues[(size_t) (x + dx)];
                // Sums the two-dimensional weight of the taps that fell inside the image. Dividing
                // by it normalises the windows at the edges.
                wsum += wx * columnWeights[(size_t) (x + dx)];
            }

            if (wsum > 0.0f)
                out[x] = v / wsum;
        }
    }
}

void boxBlurGray16 (const Gray16Image& source, Gray16Image& destination, float radius, const SxRect* area)
{
    const int w = std::min (source.width, destination.width);
    const int h = std::min (source.height, destination.height);

    // Returns when either extent is empty or a pixel buffer is smaller than width x height.
    if (w <= 0 || h <= 0
         || source.pixels.size() < (size_t) source.width * (size_t) source.height
         || destination.pixels.size() < (size_t) destination.width * (size_t) destination.height)
        return;

    if (! (radius >= 1.0f))
    {
        // copyGray16Image takes the destination first.
        copyGray16Image (destination, source);
        return;
    }

    int x0, x1, y0, y1;

    if (! areaSpan (area, w, h, x0, x1, y0, y1))
        return;

    const int s = halfWindowFor (radius, w, h);

    std::unique_ptr<Gray16Image> copy;
    const Gray16Image* src = &source;

    // Aliasing is detected here by the images' addresses.
    if (&source == &destination)
    {
        copy.reset (new Gray16Image (source));
        src = copy.get();
    }

    const uint16_t* in = src->pixels.data();
    const int srcStride = src->width;
    uint16_t* out = destination.pixels.data();
    const int dstStride = destination.width;

    auto load = [in, srcStride] (int x, int y) { return (float) in[(size_t) y * (size_t) srcStride + (size_t) x]; };
    auto emit = [out, dstStride] (int x, int y, float sum, float count)
    {
        out[(size_t) y * (size_t) dstStride + (size_t) x] = (uint16_t) std::min (65535.0f, std::max (0.0f, sum / count));
    };
    auto band = [&] (int a, int b) { boxWindowRows<float> (w, h, s, x0, x1, y0 + a, y0 + b, load, emit, NoRowHook {}); };

    // The same banding test as boxBlurAlpha, with the 16-bit maximum.
    if (columnSumsAreExact (s, h, 65535))
        runInRowBands (y1 - y0 + 1, (int64_t) (x1 - x0 + 1), band);
    else
        band (0, y1 - y0 + 1);
}

//==============================================================================
void blendAlphaImages (SxImageAlphaByte& destination, const SxImageAlphaByte& other, float amount)
{
    if (destination.isNull() || other.isNull()
         || other.width < destination.width || other.height < destination.height)
        return;

    const double scaled = (double) amount * 256.0;
    // Amounts beyond plus or minus 256, and NaN, give k = 0, which returns each d unchanged: (d x
    // 256 + 127) >> 8 = d.
    const int k = scaled >= -65536.0 && scaled <= 65536.0 ? (int) scaled : 0;

    for (int y = 0; y < destination.height; ++y)
    {
        uint8_t* d = destination.getLinePointer (y);
        const uint8_t* o = other.getLinePointer (y);

        for (int x = 0; x < destination.width; ++x)
        {
            // amount 0.5 gives k = 128; o = 200, d = 100 gives 38527 >> 8 = 150.
            const int v = ((int) o[x] * k + (int) d[x] * (256 - k) + 127) >> 8;
            // The clamp bounds amounts outside 0 to 1, which push past either image.
            d[x] = (uint8_t) std::min (255, std::max (0, v));
        }
    }
}

SxImageAlphaByte* cloneAlphaImage (const SxImageAlphaByte& image)
{
    // The caller owns the copy; fastBlurAlpha holds it in a unique_ptr.
    return new SxImageAlphaByte (image);
}

std::vector<int> makeGaussianCurve (double standardDeviation, int& halfLength)
{
    const double twoSigmaSquared = 2.0 * standardDeviation * standardDeviation;
    // l is the distance at which the tap falls to 1. Sigma 1 gives l = 3.33, so 9 taps.
    double l = std::sqrt (twoSigmaSquared * std::log (255.0));

    // A huge or NaN length keeps only the centre tap: n becomes 1.
    if (! (l <= (double) (1 << 24)))
        l = 0.0;   // a deviation that no image could use: only the centre tap

    int n = 2 * (int) std::ceil (l);

    // 2 x ceil (l) is always even, so n is always 2 x ceil (l) + 1.
    if (n % 2 == 0)
        ++n;

    halfLength = n / 2;
    std::vector<int> curve ((size_t) n);
    curve[(size_t) halfLength] = 255;

    for (int i = 1; i <= halfLength; ++i)
    {
        // For sigma 1 the taps from the centre out are 255, 154, 34, 2, 0; the outer taps can
        // truncate to 0.
        const int tap = (int) (std::exp (-(double) i * i / twoSigmaSquared) * 255.0);
        curve[(size_t) (halfLength + i)] = tap;
        curve[(size_t) (halfLength - i)] = tap;
    }

    return curve;
}

void copyGray16Image (Gray16Image& destination, const Gray16Image& source)
{
    // Copying an image onto itself does nothing.
    if (&destination == &source)
        return;

    if (destination.width == source.width && destination.height == source.height)
    {
        // Equal sizes copy the whole buffer with one assignment.
        destination.pixels = source.pixels;
        return;
    }

    const int w = std::min (destination.width, source.width);
    const int h = std::min (destination.height, source.height);

    // Otherwise, row by row over the shared area, each image indexed with its own width as the
    // stride.
    for (int y = 0; y < h; ++y)
        std::copy_n (source.pixels.begin() + (ptrdiff_t) y * source.width, w,
                     destination.pixels.begin() + (ptrdiff_t) y * destination.width);
}
