/*
 * Turns an 8-bit mask into potrace paths, and those paths into SxBezierCurve objects. traceMask
 * fills a TraceBitmap with one bit per inside pixel, runs potrace with the caller's turdsize and
 * alphamax 1, and returns the owned state. Each public function then walks state->plist in order.
 * traceMaskToCurves and traceMaskToCurveList differ only in how a path's segments are laid out as
 * points. traceMaskAndFill reuses the closed-curve form, smooths it, flattens it and scan-fills
 * each polygon. TraceState's deleter frees potrace's result when the public function returns.
 */
#include "SxBitmapTracing.h"

#include "core/geometry/SxPointList.h"
#include "core/images/SxImage.h"

#include <potracelib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
    // Bits per potrace word; each bitmap row takes the width rounded up to whole words of this
    // size.
    constexpr int wordBits = (int) sizeof (potrace_word) * CHAR_BIT;

    /** Owns the one-bit bitmap handed to potrace. */
    struct TraceBitmap
    {
        /** A cleared bitmap of the mask's size; isValid() false when it cannot be made. */
        explicit TraceBitmap (const SxImageAlphaByte& mask)
        {
            if (mask.isNull() || mask.width <= 0 || mask.height <= 0)
                return;

            // Words per row, rounded up: a width of 65 with 64-bit words gives (65 + 63) / 64 = 2.
            const int64_t dy = ((int64_t) mask.width + wordBits - 1) / wordBits;
            const int64_t words = dy * (int64_t) mask.height;

            // Masks are capped far below this, but the words are counted in 64 bits anyway.
            if (words <= 0 || words > ((int64_t) 1 << 32))
                return;

            // The trailing () value-initialises the words, so every pixel starts outside. With
            // nothrow, a failed allocation leaves map null instead of throwing, and isValid
            // reports it.
            map.reset (new (std::nothrow) potrace_word[(size_t) words]());

            if (map == nullptr)
                return;

            bitmap.w = mask.width;
            bitmap.h = mask.height;
            bitmap.dy = (int) dy;
            bitmap.map = map.get();
        }

        bool isValid() const noexcept      { return map != nullptr; }

        void set (int x, int y) noexcept
        {
            // Pixels are packed most significant bit first: with 64-bit words, x = 65 lands in
            // word 1 of its row at bit 63 - 1 = 62.
            const auto bit = (potrace_word) 1 << (wordBits - 1 - (x % wordBits));
            map[(size_t) y * (size_t) bitmap.dy + (size_t) (x / wordBits)] |= bit;
        }

        potrace_bitmap_t bitmap {};
        std::unique_ptr<potrace_word[]> map;
    };

    struct ParamDeleter  { void operator() (potrace_param_t* p) const noexcept  { potrace_param_free (p); } };
    struct StateDeleter  { void operator() (potrace_state_t* s) const noexcept  { potrace_state_free (s); } };

    using TraceState = std::unique_ptr<potrace_state_t, StateDeleter>;

    /** Thresholds the mask and traces it; null (with the line on stderr where one is due)
        on failure. */
    TraceState traceMask (const SxImageAlphaByte& mask, int turdsize, int low, int high, bool bandSkipsBorder)
    {
        TraceBitmap bits (mask);

        if (! bits.isValid())
            return {};

        // With low == -1 the fixed threshold applies and the border is never skipped. Border
        // skipping applies only to band thresholds when the caller asks for it, as
        // traceMaskAndFill does.
        const bool fixed = low == -1;
        const bool skipBorder = bandSkipsBorder && ! fixed;

        for (int y = 0; y < mask.height; ++y)
        {
            // With skipBorder the first and last rows, and below the first and last columns, are
            // left clear.
            if (skipBorder && (y == 0 || y == mask.height - 1))
                continue;

            const uint8_t* row = mask.getLinePointer (y);
            const int x0 = skipBorder ? 1 : 0;
            const int x1 = skipBorder ? mask.width - 1 : mask.width;

            for (int x = x0; x < x1; ++x)
            {
                const int v = row[x];

                // Band example: low 100 and high 200 mark a value of 150 inside and 99 or 201
                // outside; a low above high marks nothing.
                if (fixed ? v >= 76 : (v >= low && v <= high))
                    bits.set (x, y);
            }
        }

        // ParamDeleter frees the parameters on every return below, including after a successful
        // trace.
        std::unique_ptr<potrace_param_t, ParamDeleter> params (potrace_param_default());

        if (params == nullptr)
        {
            std::fprintf (stderr, "Error allocating parameters: %s\n", std::strerror (errno));
            return {};
        }

        params->turdsize = turdsize;
        params->alphamax = 1.0;

        TraceState state (potrace_trace (params.get(), &bits.bitmap));

        // A state that exists but reports a bad status is still freed by TraceState when this
        // returns empty.
        if (state == nullptr || state->status != POTRACE_STATUS_OK)
        {
            std::fprintf (stderr, "Error tracing bitmap: %s\n", std::strerror (errno));
            return {};
        }

        return state;
    }

    SxPoint toPoint (const potrace_dpoint_t& p) noexcept
    {
        return SxPoint ((float) p.x, (float) p.y);
    }

    SxBezierPoint plainBezierPoint (const SxPoint& p) noexcept
    {
        return { p, p, p };
    }

    /** The closed-curve form of one path (see traceMaskToCurveList). */
    SxBezierCurve closedCurveOfPath (const potrace_path_t& path)
    {
        const auto& curve = path.curve;
        std::vector<SxPoint> listed;
        listed.reserve ((size_t) juce::jmax (0, curve.n) * 3);

        for (int i = 0; i < curve.n; ++i)
        {
            const int tag = curve.tag[i];

            // Segments with any other tag add no points.
            if (tag != POTRACE_CURVETO && tag != POTRACE_CORNER)
                continue;

            // Each segment lists three points: first control point (the end point for a corner),
            // end point, second control point (the corner vertex for a corner).
            listed.push_back (toPoint (tag == POTRACE_CURVETO ? curve.c[i][0] : curve.c[i][2]));
            listed.push_back (toPoint (curve.c[i][2]));
            listed.push_back (toPoint (curve.c[i][1]));
        }

        SxBezierCurve result;

        if (! listed.empty())
        {
            // Rotating by one turns per-segment triples into per-anchor ones: [a0 e0 b0 a1 e1 b1]
            // becomes (e0, b0, a1), (e1, b1, a0). Each end point takes its span's second control
            // as mHandle1 and the next span's first control as mHandle2, and the last wraps round
            // to the first.
            std::rotate (listed.begin(), listed.begin() + 1, listed.end());

            // Three entries are pushed per segment and rotation keeps the size, so every entry
            // belongs to a complete triple.
            for (size_t i = 0; i + 2 < listed.size(); i += 3)
                result.points.push_back ({ listed[i], listed[i + 1], listed[i + 2] });
        }

        // A path with no usable segments still gives a closed curve, with no points.
        result.closed = true;
        result.positivePath = path.sign == '+';
        return result;
    }
}

bool traceMaskToCurves (std::vector<SxBezierCurve*>& out, const SxImageAlphaByte& mask,
                        int turdsize, int low, int high)
{
    const auto state = traceMask (mask, turdsize, low, high, false);

    if (state == nullptr)
        return false;

    // Curves stay in unique_ptrs until every path is converted and are only released into out at
    // the end.
    std::vector<std::unique_ptr<SxBezierCurve>> made;

    for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next)
    {
        const auto& curve = path->curve;
        auto result = std::make_unique<SxBezierCurve>();
        result->positivePath = path->sign == '+';

        if (curve.n > 0)
        {
            // The last segment's end point, where the path starts, becomes the first plain point.
            result->points.push_back (plainBezierPoint (toPoint (curve.c[curve.n - 1][2])));

            for (int i = 0; i < curve.n; ++i)
            {
                if (curve.tag[i] == POTRACE_CURVETO)
                {
                    result->points.push_back ({ toPoint (curve.c[i][1]), toPoint (curve.c[i][0]), toPoint (curve.c[i][2]) });
                }
                else if (curve.tag[i] == POTRACE_CORNER)
                {
                    result->points.push_back (plainBezierPoint (toPoint (curve.c[i][1])));
                    result->points.push_back (plainBezierPoint (toPoint (curve.c[i][2])));
                }
            }
        }

        made.push_back (std::move (result));
    }

    for (auto& c : made)
        out.push_back (c.release());

    return true;
}

bool traceMaskToCurveList (std::vector<SxBezierCurve>& out, const SxImageAlphaByte& mask,
                           int turdsize, int low, int high)
{
    const auto state = traceMask (mask, turdsize, low, high, false);

    if (state == nullptr)
        return false;

    for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next)
        out.push_back (closedCurveOfPath (*path));

    return true;
}

bool traceMaskAndFill (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                       int turdsize, int low, int high, float smoothing)
{
    // The size check comes before tracing, so a refused destination is left as it is and nothing
    // is traced.
    if (destination.width != source.width || destination.height != source.height || destination.isNull())
        return false;

    const auto state = traceMask (source, turdsize, low, high, true);

    if (state == nullptr)
        return false;

    for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next)
    {
        auto curve = closedCurveOfPath (*path);
        // smoothAnchors ends by calling smoothHandles itself, so with the next line the handles
        // are smoothed twice by the same amount.
        curve.smoothAnchors (smoothing);
        curve.smoothHandles (smoothing);
        curve.closed = true;

        SxPointList polygon;
        // 100 samples per span. A path without points flattens to nothing and is not filled.
        curve.flatten (polygon, 100.0f);

        if (! polygon.empty())
            scanFillPolygon (polygon, destination, path->sign == '+' ? 255 : 0);
    }

    return true;
}
