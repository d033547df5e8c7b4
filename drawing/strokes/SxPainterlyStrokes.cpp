/*
 * Turns an image into lists of strokes for painterly and pencil rendering. Masks are built with
 * photocopy, tone and edge filters and then traced, either into Bézier curves (traceCurves) or
 * into straight segments (extractSegments). The curves are thinned, filtered, smoothed, split and
 * jittered with hashRandomFloat values, and each piece becomes an SxStroke coloured from the
 * image. generateStrokePattern instead lays strokes on a grid or at random points. The drawPencil
 * functions collect strokes and hand them to renderPencilStrokes. Every generator appends to its
 * output, except generateStrokePattern, which clears it first.
 */
#include "SxPainterlyStrokes.h"

#include "SxBezierCurve.h"
#include "SxBitmapTracing.h"
#include "SxOutlineMask.h"
#include "SxStrokeRendering.h"

#include "core/util/SxRandom.h"
#include "filters/SxBlendModes.h"
#include "filters/SxBlur.h"
#include "filters/SxPhotocopy.h"
#include "filters/SxToneCurves.h"

#include <cmath>
#include <deque>
#include <memory>

namespace
{
    using CurveList = std::vector<std::unique_ptr<SxBezierCurve>>;

    /** The filters read their source only; their signatures predate const. */
    SxImageRgbaBytes& readOnly (const SxImageRgbaBytes& image)
    {
        return const_cast<SxImageRgbaBytes&> (image);
    }

    /** A coordinate truncated toward zero; values far outside any image (or NaN) are
        held to a range an int can take, where they still read as outside. */
    int truncated (float v)
    {
        return std::isnan (v) ? -1 : (int) juce::jlimit (-1.0e9f, 1.0e9f, v);
    }

    SxPixel colourAt (const SxImageRgbaBytes& image, const SxPoint& p)
    {
        // The coordinates are not clamped, so points outside the image are passed as they are to
        // getPixel.
        return image.getPixel (truncated (p.x), truncated (p.y));
    }

    SxPixel colourAtClamped (const SxImageRgbaBytes& image, const SxPoint& p)
    {
        if (image.isNull())
            return {};

        // NaN coordinates count as 0. Clamping happens before the cast, so any point off the image
        // reads its nearest edge pixel.
        const float x = std::isnan (p.x) ? 0.0f : p.x, y = std::isnan (p.y) ? 0.0f : p.y;
        return image.getPixel ((int) juce::jlimit (0.0f, (float) (image.width - 1), x),
                               (int) juce::jlimit (0.0f, (float) (image.height - 1), y));
    }

    const SxPoint& middleOf (const SxPointList& points)
    {
        // Picks index int (size × 0.5): 4 points give index 2, and 5 points also give index 2.
        // Every caller passes a non-empty list.
        return points[(size_t) (int) ((float) points.size() * 0.5f)];
    }

    CurveList traceCurves (const SxImageAlphaByte& mask, int turdsize, int low, int high)
    {
        // traceMaskToCurves hands back raw pointers. Each one is wrapped in a unique_ptr, so the
        // returned list owns the curves.
        std::vector<SxBezierCurve*> raw;
        traceMaskToCurves (raw, mask, turdsize, low, high);

        CurveList curves;

        for (auto* c : raw)
            curves.emplace_back (c);

        return curves;
    }

    void appendCurves (CurveList& to, CurveList&& from)
    {
        for (auto& c : from)
            to.push_back (std::move (c));
    }

    void thinCurves (CurveList& curves, float v)
    {
        // A value of 0 turns this step off, and the same holds for filterCurves and smoothCurves.
        if (v != 0.0f)
            for (auto& c : curves)
                c->thinPoints (v);
    }

    void filterCurves (CurveList& curves, float v)
    {
        if (v != 0.0f)
            curves.erase (std::remove_if (curves.begin(), curves.end(),
                                          [v] (const std::unique_ptr<SxBezierCurve>& c) { return c->isNoLongerThan (v); }),
                          curves.end());
    }

    void smoothCurves (CurveList& curves, float v)
    {
        if (v != 0.0f)
            for (auto& c : curves)
                c->smoothHandles (v);
    }

    // Thinning comes first so the length filter judges the thinned curves, and only the curves
    // that survive are smoothed.
    void thinFilterSmooth (CurveList& curves, float thin, float minLength, float smoothing)
    {
        thinCurves (curves, thin);
        filterCurves (curves, minLength);
        smoothCurves (curves, smoothing);
    }

    SxStroke strokeOf (const SxPointList& points, SxPixel colour)
    {
        SxStroke s;
        s.mLine = points;
        s.mColor = colour;
        return s;
    }

    /** The grey of a photocopy of the image (or of another image), inverted and given
        brightness 0.4 / contrast 0.95: dark lines become bright mask lines. */
    SxImageAlphaByte invertedPhotocopyMask (SxImageRgbaBytes& from, SxImageRgbaBytes& scratch,
                                            float radius, float whiteFraction)
    {
        // The photocopy result lands in scratch, and the grey mask is taken from scratch, not from
        // the source.
        photocopy (from, scratch, radius, 1.0f, whiteFraction);
        SxImageAlphaByte m (scratch);
        m.invertInRect (nullptr);
        brightnessContrastAlpha (m, m, 0.4f, 0.95f);
        return m;
    }

    /** Steps 4 to 7 of the hatching: chains of segments into short strokes. */
    void hatchingFromSegments (const SxImageRgbaBytes& image, const std::vector<SxSegment>& segments,
                               std::vector<SxStroke>& out, int density, int seed, const SxBrush& brush)
    {
        const int n = (int) segments.size();

        if (n == 0 || density <= 0)
            return;

        // The formula simplifies to 1000 / density, whatever the segment count. Density 100 gives
        // 10, and the step is int (10 / 1.5) = 6. Density 2000 gives 0.5, which int truncates to 0
        // and both guards raise to a step of 1.
        const double perSeed = (double) n / ((double) density * 0.01 * (double) n * 0.1);
        const int step = juce::jmax ((int) ((double) juce::jmax ((int) juce::jmin (perSeed, 1.0e9), 1) / 1.5), 1);

        std::vector<float> direction ((size_t) n);

        // atan2 is given the x difference first, so the direction is measured from the y axis.
        // Only differences between directions are used later.
        for (int i = 0; i < n; ++i)
            direction[(size_t) i] = std::atan2 (segments[(size_t) i].mPt2.x - segments[(size_t) i].mPt1.x,
                                                segments[(size_t) i].mPt2.y - segments[(size_t) i].mPt1.y);

        const float diameter = brush.getDiameter();
        int counter = 0;

        auto anchorPoint = [] (const SxPoint& p)
        {
            SxBezierPoint b;
            b.mAnchor = SxPoint (p.x, p.y);
            b.mHandle1 = SxPoint (0.0f, 0.0f);
            b.mHandle2 = SxPoint (0.0f, 0.0f);
            return b;
        };

        for (int s = 0; s < n; s += step)
        {
            const auto& p1 = segments[(size_t) s].mPt1;
            const auto& p2 = segments[(size_t) s].mPt2;
            float theta = direction[(size_t) s];

            SxBezierCurve curve;
            curve.points.push_back (anchorPoint (p1));
            curve.points.push_back (anchorPoint (p2));
            SxPoint e = p2;
            int appended = 0;

            // Chains segments whose start lies within 5 px of the current end and whose direction
            // differs from the current one by under 0.875. The cheap box test of 8.75 rejects most
            // candidates before the distance is computed. Each append moves the end and the
            // direction on, and the second pass catches segments that come earlier in the list
            // than the link they follow.
            for (int pass = 0; pass < 2; ++pass)
                for (int q = 0; q < n; ++q)
                {
                    const auto& q1 = segments[(size_t) q].mPt1;

                    if (std::abs (e.x - q1.x) < 8.75f && std::abs (e.y - q1.y) < 8.75f
                         && distanceBetween (e, q1) < 5.0f && std::abs (theta - direction[(size_t) q]) < 0.875f)
                    {
                        curve.points.push_back (anchorPoint (segments[(size_t) q].mPt2));
                        e = segments[(size_t) q].mPt2;
                        theta = direction[(size_t) q];
                        ++appended;
                    }
                }

            if (appended > 0)
            {
                for (auto& p : curve.points)
                {
                    // The same offset d goes to x and y, so each anchor moves along the diagonal.
                    // counter keeps growing across all chains, so no two points share a hash
                    // index.
                    const float d = hashRandomFloat (counter, seed) * 5.0f - 2.5f;
                    p.mAnchor.x += d;
                    p.mAnchor.y += d;
                    counter += 2;
                }

                SxPointList line;
                curve.flattenThroughAnchors (line, 5.0f);
                const int count = (int) line.size();

                // Cuts the flattened line into five pieces by point count, and neighbouring pieces
                // share their end point. With 12 points the pieces are 0–2, 2–4, 4–7, 7–9 and
                // 9–11. With 3 points some pieces hold a single point, and with 0 points every
                // piece is skipped.
                for (int part = 0; part < 5; ++part)
                {
                    const int first = part * count / 5;
                    const int last = juce::jmin (count - 1, (part + 1) * count / 5);

                    if (first > last)
                        continue;

                    SxPointList piece (line.begin() + first, line.begin() + last + 1);
                    auto stroke = strokeOf (piece, colourAt (image, middleOf (piece)));
                    stroke.mDiameter = diameter;
                    stroke.mSoftness = 1.0f;
                    out.push_back (std::move (stroke));
                }
            }
            else if (distanceBetween (p1, p2) > 10.0f)
            {
                auto stroke = strokeOf ({ SxPoint (p1.x, p1.y), SxPoint (p2.x, p2.y) }, colourAt (image, p2));
                stroke.mDiameter = diameter;
                stroke.mSoftness = 1.0f;
                out.push_back (std::move (stroke));
            }
        }
    }

    void strokesFromTracedMask (const SxImageRgbaBytes& image, CurveList& curves, std::vector<SxStroke>& out)
    {
        for (auto& c : curves)
        {
            std::vector<SxPointList> pieces;
            c->splitIntoPieces (pieces, 20.0f, 5.0f);

            // The colour is read with clamping, so a piece lying past the image edge still takes
            // the edge colour.
            for (auto& piece : pieces)
                if (! piece.empty())
                    out.push_back (strokeOf (piece, colourAtClamped (image, middleOf (piece))));
        }
    }
}

//==============================================================================
void strokesFromImageOutlines (const SxImageRgbaBytes& image, std::vector<SxStroke>& out,
                               float thinDistance, float smoothing, float minLength)
{
    if (image.isNull())
        return;

    SxImageAlphaByte m (image);
    // The photocopy radius follows the image width: 24 at 1024 px wide, 48 at 2048.
    photocopyToAlpha (readOnly (image), m, (float) image.width / 1024.0f * 24.0f, 0.95f, 0.05f);
    brightnessContrastAlpha (m, m, -0.25f, 0.95f);

    auto curves = traceCurves (m, 10, -1, 0);
    thinFilterSmooth (curves, thinDistance, minLength, smoothing);

    CurveList pieces;

    for (auto& c : curves)
    {
        std::vector<SxBezierCurve*> split;
        // Each traced curve is cut into curves of about 200 length before the jitter pass. The
        // split pointers are taken over by pieces.
        c->splitByLength (split, 200.0f);

        for (auto* s : split)
            pieces.emplace_back (s);
    }

    CurveList jittered;
    int i = 0;

    for (auto& piece : pieces)
    {
        // Sets how many jittered copies each piece gets, as int (hash × 10 + 1); for example a
        // hash of 0.42 gives 5. The seed argument here is 0 and not a caller's seed.
        const int copies = (int) (hashRandomFloat (i, 0) * 10.0f + 1.0f);
        ++i;
        jittered.push_back (std::move (piece));
        // The pointer stays valid while more copies are pushed, because the vector moves only the
        // unique_ptrs and never the curves they own.
        const SxBezierCurve* original = jittered.back().get();

        for (int k = 0; k < copies; ++k)
        {
            std::unique_ptr<SxBezierCurve> copy (original->clone());
            auto& pts = copy->points;

            for (size_t j = 0; j < pts.size(); ++j)
            {
                float s = 0.0f;

                // s is the distance to the previous anchor, and the first point uses the distance
                // to the second. The factor d = clamp (s / 30, 0.125, 1) scales the offset, so s =
                // 15 gives 0.5 and halves the shift. Dense anchors therefore move less than sparse
                // ones.
                if (pts.size() > 1)
                    s = j == 0 ? distanceBetween (pts[0].mAnchor, pts[1].mAnchor)
                               : distanceBetween (pts[j - 1].mAnchor, pts[j].mAnchor);

                const float d = juce::jlimit (0.125f, 1.0f, s / 30.0f);
                pts[j].mAnchor.x += (hashRandomFloat (i, 0) * 5.0f - 2.5f) * d;
                pts[j].mAnchor.y += (hashRandomFloat (i + 1, 0) * 5.0f - 2.5f) * d;
                i += 2;
            }

            jittered.push_back (std::move (copy));
        }
    }

    // The jittered curves are filtered and smoothed again, but not thinned again.
    filterCurves (jittered, minLength);
    smoothCurves (jittered, smoothing);

    for (auto& c : jittered)
    {
        SxPointList line;
        // Flattening uses a parameter of 20 here, against 5 in the sketch path.
        c->flatten (line, 20.0f);

        if (! line.empty())
            out.push_back (strokeOf (line, colourAt (image, middleOf (line))));
    }
}

void sketchStrokesFromImage (const SxImageRgbaBytes& image, std::vector<SxStroke>& out,
                             float photocopyRadius, float thinDistance, float smoothing, float minLength)
{
    if (image.isNull())
        return;

    SxImageRgbaBytes p (image);
    // The first mask is a photocopy of the image itself, with a white fraction of 0.3625.
    auto m1 = invertedPhotocopyMask (readOnly (image), p, photocopyRadius, 0.3625f);
    auto curves = traceCurves (m1, 10, -1, 0);

    // The second mask comes from the inverted colours, box-blurred and put through overlayBlend
    // with the original. Its photocopy uses a smaller white fraction, and its curves join the
    // first set before thinning.
    SxImageRgbaBytes e (image);
    e.invertColours();
    boxBlur (e, e, 3.0f);
    overlayBlend (e, e, image);
    auto m2 = invertedPhotocopyMask (e, p, photocopyRadius, 0.23625f);
    appendCurves (curves, traceCurves (m2, 10, -1, 0));

    thinFilterSmooth (curves, thinDistance, minLength, smoothing);

    for (auto& c : curves)
    {
        SxPointList line;
        c->flatten (line, 5.0f);

        if (! line.empty())
            out.push_back (strokeOf (line, colourAt (image, middleOf (line))));
    }
}

void strokesFromMask (const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, std::vector<SxStroke>& out,
                      float thinDistance, float smoothing, float minLength)
{
    // The same path as the outline tracers, but with 5 as the first trace parameter, and colours
    // are read with clamping through strokesFromTracedMask.
    auto curves = traceCurves (mask, 5, -1, 0);
    thinFilterSmooth (curves, thinDistance, minLength, smoothing);
    strokesFromTracedMask (image, curves, out);
}

void strokesFromMaskBand (const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, int low, int high,
                          std::vector<SxStroke>& out)
{
    // low and high go straight to the tracer, and the curves are neither thinned, filtered nor
    // smoothed.
    auto curves = traceCurves (mask, 5, low, high);
    strokesFromTracedMask (image, curves, out);
}

//==============================================================================
bool lineStaysAbove (const SxPoint& a, const SxPoint& b, int threshold, const SxImageAlphaByte& mask)
{
    // NaN becomes 0 and coordinates are held to ±1e9 so that the cast to int is defined.
    auto toInt = [] (float v) { return (int) juce::jlimit (-1.0e9f, 1.0e9f, std::isnan (v) ? 0.0f : v); };
    int x0 = toInt (a.x), y0 = toInt (a.y);
    const int x1 = toInt (b.x), y1 = toInt (b.y);
    const int dx = std::abs (x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs (y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;

    // Bresenham walk that checks every pixel from a to b, ends included, and stops at the first
    // one below the threshold. For example, from (0,0) to (3,1) it visits (0,0), (1,0), (2,1) and
    // (3,1).
    for (;;)
    {
        if ((int) mask.getValue (x0, y0) < threshold)
            return false;

        if (x0 == x1 && y0 == y1)
            return true;

        const int e2 = 2 * err;

        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

// Seeds a grid every g pixels, visiting columns before rows. Each bright seed (above 100) not yet
// covered by a drawn segment floods its bright region breadth-first in steps of f. The seed keeps
// the farthest reached pixel, by dx + dy, that lies in the reach band and joins the seed through a
// line that stays bright.
void extractSegments (const SxImageAlphaByte& mask, std::vector<SxSegment>& out,
                      float minReach, float maxReach, float gridStep, float floodStep)
{
    if (mask.isNull())
        return;

    const int w = mask.width, h = mask.height;
    SxImageAlphaByte visited (w, h), used (w, h);

    if (visited.isNull() || used.isNull())
        return;

    // Both reaches are scaled by 0.7: minReach 5 gives 3, and maxReach 50 gives 35.
    const int r0 = (int) (minReach * 0.7f);
    const int r1 = (int) (maxReach * 0.7f);
    const int g = (int) juce::jmax (gridStep, 1.0f);
    const int f = juce::jmax (1, (int) floodStep);

    // The flood queue grows as it needs: its size depends on the reach and the mask.
    std::vector<std::pair<int, int>> queue;
    int boxLeft = 0, boxTop = 0, boxRight = -1, boxBottom = -1;

    auto isBright = [&] (int x, int y) { return mask.getLinePointer (y)[x] > 100; };

    for (int x = 0; x < w; x += g)
        for (int y = 0; y < h; y += g)
        {
            if (! isBright (x, y) || used.getLinePointer (y)[x] != 0)
                continue;

            // visited is cleared only inside the bounding box of the previous flood, because every
            // pixel that was marked lies inside that box. The box starts empty (right −1 is less
            // than left 0), so the first seed clears nothing.
            for (int yy = boxTop; yy <= boxBottom; ++yy)
                std::fill (visited.getLinePointer (yy) + boxLeft, visited.getLinePointer (yy) + boxRight + 1, (uint8_t) 0);

            boxLeft = boxRight = x;
            boxTop = boxBottom = y;
            queue.clear();
            queue.emplace_back (x, y);
            visited.getLinePointer (y)[x] = 1;

            bool found = false;
            int bestX = 0, bestY = 0, bestScore = 0;

            for (size_t head = 0; head < queue.size(); ++head)
            {
                const auto [qx, qy] = queue[head];
                const int dx = std::abs (qx - x), dy = std::abs (qy - y);

                // The whole search ends at the first queued pixel that lies beyond r1 on either
                // axis. Pixels later in the queue are never examined.
                if (dx > r1 || dy > r1)
                    break;

                // A candidate must be past r0 on at least one axis and strictly inside r1 on both.
                // The costly line test runs only after the cheaper tests pass.
                if ((dx > r0 || dy > r0) && dx < r1 && dy < r1 && dx + dy > bestScore
                     && lineStaysAbove (SxPoint ((float) x, (float) y), SxPoint ((float) qx, (float) qy), 100, mask))
                {
                    found = true;
                    bestX = qx;
                    bestY = qy;
                    bestScore = dx + dy;
                }

                const int nx[4] = { qx - f, qx, qx + f, qx };
                const int ny[4] = { qy, qy - f, qy, qy + f };

                for (int k = 0; k < 4; ++k)
                {
                    const int px = nx[k], py = ny[k];

                    if (px < 0 || py < 0 || px >= w || py >= h)
                        continue;

                    uint8_t& seen = visited.getLinePointer (py)[px];

                    if (seen != 0 || ! isBright (px, py))
                        continue;

                    seen = 1;
                    queue.emplace_back (px, py);
                    boxLeft = juce::jmin (boxLeft, px);
                    boxRight = juce::jmax (boxRight, px);
                    boxTop = juce::jmin (boxTop, py);
                    boxBottom = juce::jmax (boxBottom, py);
                }
            }

            // Drawing the segment into used makes any later seed that lies on it be skipped. Only
            // the seed pixel itself is checked against used.
            if (found)
            {
                const SxPoint a ((float) x, (float) y), b ((float) bestX, (float) bestY);
                out.emplace_back (a, b);
                used.drawLine (a, b, 255);
            }
        }
}

void pencilHatchingStrokes (const SxImageRgbaBytes& image, std::vector<SxStroke>& out, int density, int seed,
                            float photocopyRadius, const SxBrush& brush)
{
    if (image.isNull() || density <= 0)
        return;

    SxImageRgbaBytes p (image);
    auto m1 = invertedPhotocopyMask (readOnly (image), p, photocopyRadius, 0.3625f);

    // The second mask comes from the inverted, blurred image, overlaid once with the original and
    // once with itself. Both masks use the same white fraction.
    SxImageRgbaBytes e (image);
    e.invertColours();
    boxBlur (e, e, 6.0f);
    overlayBlend (e, e, image);
    overlayBlend (e, e, e);
    auto m2 = invertedPhotocopyMask (e, p, photocopyRadius, 0.3625f);

    std::vector<SxSegment> segments;
    // Segments from both masks go into one list, so a chain can join segments found in different
    // masks.
    extractSegments (m1, segments, 5.0f, 50.0f, 4.0f, 1.0f);
    extractSegments (m2, segments, 5.0f, 50.0f, 4.0f, 1.0f);
    hatchingFromSegments (image, segments, out, density, seed, brush);
}

void outlineHatchingStrokes (const SxImageRgbaBytes& image, std::vector<SxStroke>& out, int density, int seed,
                             const SxBrush& brush, float outlineSmoothing)
{
    if (image.isNull() || density <= 0)
        return;

    // work becomes the median-filtered mask and m receives the outline. The scale follows the
    // longer side: 2800 px gives 2.
    SxImageAlphaByte m (image), work (image);
    sxdrawing::outlineEdgesAlpha (work, m, 0.75f, outlineSmoothing,
                                  (float) juce::jmax (image.width, image.height) / 1400.0f);

    std::vector<SxSegment> segments;
    extractSegments (m, segments, 5.0f, 50.0f, 4.0f, 1.0f);
    hatchingFromSegments (image, segments, out, density, seed, brush);
}

//==============================================================================
void generateStrokePattern (const SxImageRgbaBytes& image, const SxImageAlphaByte* mask, int type, int count,
                            int seed, float length, float jitter, float diameter, float angleOffset,
                            SxBrush& brush, std::vector<SxStroke>& out, float angleRange,
                            bool useMaskOpacity, bool useImageColor, SxPixel color)
{
    // The output is cleared first, so input that is rejected leaves it empty.
    out.clear();

    if (image.isNull() || count <= 0 || ! std::isfinite (length) || ! std::isfinite (diameter) || ! std::isfinite (jitter)
         || std::abs (length) > 1.0e6f)
        return;

    // J sets the spread: jitter 0 gives 0.2, and jitter 1 gives 0.9. Each length is hash × length
    // × J + (1 − J) × length, so a hash of 0 gives (1 − J) × length and a hash of 1 gives the full
    // length.
    const float J = jitter * 0.7f + 0.2f;
    const float W = (float) image.width, H = (float) image.height;
    const float aspect = W / H;
    // n moves on by the number of hashes each stroke uses, so every stroke reads new hash indices.
    int n = 0;
    bool brushConfigured = false;

    auto hash = [&] (int k) { return hashRandomFloat (n + k, seed); };

    // The brush is set up only once, with the opacity of the first stroke that reaches addLine.
    // Later opacities go only into each stroke's mOpacity, and shapes set the brush up with
    // opacity 1.
    auto configureBrush = [&] (float opacity)
    {
        if (brushConfigured)
            return;

        brushConfigured = true;
        brush.setDiameter (diameter);
        brush.setOpacity (opacity);
        brush.setSoftness (1.0f);
        brush.createDab();
    };

    auto maskValueAt = [&] (const SxPoint& p) -> int
    {
        if (mask == nullptr || mask->isNull())
            return 255;

        // Strokes may end outside the mask: their value is read at the nearest edge pixel.
        const float x = std::isnan (p.x) ? 0.0f : p.x, y = std::isnan (p.y) ? 0.0f : p.y;
        return mask->getValue ((int) juce::jlimit (0.0f, (float) (mask->width - 1), x),
                               (int) juce::jlimit (0.0f, (float) (mask->height - 1), y));
    };

    auto inside = [&] (const SxPoint& p) { return p.x >= 0.0f && p.x <= W && p.y >= 0.0f && p.y <= H; };

    auto addLine = [&] (const SxPoint& s, const SxPoint& end, const SxPoint& sample, SxPixel imageColour)
    {
        const int v = maskValueAt (sample);
        const float opacity = useMaskOpacity ? (float) v / 255.0f : 1.0f;
        configureBrush (opacity);

        SxStroke stroke;
        stroke.mLine = { SxPoint (s.x, s.y), SxPoint (end.x, end.y) };
        stroke.mColor = useImageColor ? imageColour : color;
        stroke.mDiameter = diameter;
        stroke.mOpacity = opacity;

        // Strokes whose mask value or colour alpha is below 11 are dropped. Even so, the brush may
        // already have been set up by a dropped stroke.
        if (v >= 11 && stroke.mColor.a >= 11)
            out.push_back (std::move (stroke));
    };

    // For a count of 100 on a 200 × 100 image the aspect is 2, which gives 20 columns and 5 rows,
    // with steps of 10 and 20. For example, a length of 100 then gives start −50 and 25 columns.
    const int cols = juce::jmax ((int) (std::sqrt ((float) count) * aspect), 1);
    const int rows = juce::jmax ((int) (std::sqrt ((float) count) / aspect), 1);
    const float stepX = W / (float) cols, stepY = H / (float) rows;

    // Cells are counted, not summed, so a start far to the left cannot stall the walk;
    // a grid beyond a few million cells is not a pattern anyone draws.
    const float start = -length / 2.0f;
    const double columns = std::ceil (((double) W - start) / (double) stepX);
    const double lines = std::ceil (((double) H - start) / (double) stepY);

    // Type 1 draws count random strokes and uses no grid, so it is exempt from the cell limit.
    if (type != 1 && columns * lines > 4.0e6)
        return;

    auto forEachCell = [&] (auto&& fn)
    {
        for (int i = 0; start + (float) i * stepX < W; ++i)
            for (int j = 0; start + (float) j * stepY < H; ++j)
                fn (start + (float) i * stepX, start + (float) j * stepY);
    };

    // Only types 0, 1, 7 and 9 produce strokes; any other type returns with the output empty.
    if (type == 0)
    {
        forEachCell ([&] (float x, float y)
        {
            const SxPoint s (hash (1) * diameter * J + x, hash (2) * diameter * J + y);
            const auto c = colourAt (image, s);
            const int lum = ((int) ((float) (c.r + c.g + c.b) * 0.33333334f)) & 0xff;
            // The angle is (lum / 255 × angleRange + angleOffset) / 360 × π. For example, lum 128
            // with range 360 and offset 0 gives about 1.58 radians.
            const float angle = ((float) lum / 255.0f * angleRange + angleOffset) / 360.0f * 3.1415927f;
            const float len = hash (3) * length * J + (1.0f - J) * length;
            const SxPoint end (s.x + std::cos (angle) * len, s.y + std::sin (angle) * len);
            n += 3;
            // The colour is read at the start point, but the mask value is read at the midpoint.
            addLine (s, end, midPointBetween (s, end), c);
        });
    }
    else if (type == 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Start points are truncated to whole pixels, and the angles span half a turn (hash ×
            // π).
            const SxPoint s ((float) (int) (hash (1) * W), (float) (int) (hash (2) * H));
            const float angle = hash (3) * juce::MathConstants<float>::pi;
            const float len = hash (4) * length * J + (1.0f - J) * length;
            const SxPoint end (s.x + std::cos (angle) * len, s.y + std::sin (angle) * len);
            n += 4;

            SxPoint sample = midPointBetween (s, end);

            // If the midpoint lies off the image, the start is used when it lies inside, and
            // otherwise the end. maskValueAt clamps whichever point is chosen.
            if (! inside (sample))
                sample = inside (s) ? s : end;

            addLine (s, end, sample, colourAt (image, sample));
        }
    }
    else if (type == 7 || type == 9)
    {
        // Type 7 uses a three-point template and type 9 a two-point one. Each template is moved so
        // its centre lies at the origin, and type 7 is also scaled by 0.75 about its centre with
        // rotation 0.
        SxBezierCurve shape;

        auto addTemplatePoint = [&] (float ax, float ay, float h1x, float h1y, float h2x, float h2y)
        {
            shape.points.push_back ({ SxPoint (ax, ay), SxPoint (h1x, h1y), SxPoint (h2x, h2y) });
        };

        if (type == 7)
        {
            addTemplatePoint (50, 50, 50, 25, 75, 75);
            addTemplatePoint (75, 75, 25, 50, 25, 100);
            addTemplatePoint (50, 100, 75, 50, 50, 125);
        }
        else
        {
            addTemplatePoint (704, 158, 707, 207, 701, 109);
            addTemplatePoint (635, 158.27740478515625f, 633, 116, 638, 200);
        }

        const auto centre = shape.getCentre();
        shape.translate (SxPoint (-centre.x, -centre.y));

        if (type == 7)
            shape.rotateAndScale (0.0, shape.getCentre(), 0.75f);

        forEachCell ([&] (float x, float y)
        {
            const SxPoint P (hash (1) * diameter * J + x, hash (2) * diameter * J + y);
            const double angle = (double) hash (3) * juce::MathConstants<double>::twoPi;
            // The shape's scale is the jittered length divided by 70.
            const float scale = (hash (4) * length * J + (1.0f - J) * length) / 70.0f;
            n += 4;

            SxBezierCurve placed (shape);
            // The shape is moved to P first, then rotated and scaled about P, so it stays centred
            // on P.
            placed.translate (P);
            placed.rotateAndScale (angle, P, scale);

            SxPointList line;
            placed.flatten (line, 20.0f);

            if (line.empty())
                return;

            SxPoint sample = P;

            if (! inside (sample))
                sample = inside (line.front()) ? line.front() : line.back();

            configureBrush (1.0f);
            auto stroke = strokeOf (line, useImageColor ? colourAt (image, sample) : color);
            stroke.mDiameter = diameter;

            // Shapes ignore the mask; only the colour alpha decides whether a shape is kept.
            if (stroke.mColor.a >= 11)
                out.push_back (std::move (stroke));
        });
    }
}

//==============================================================================
namespace
{
    /** The hatching of the source; when the target is the source, of a copy taken before
        anything is drawn into it. */
    void appendHatchingFor (const SxImageRgbaBytes& source, const SxImageRgbaBytes& target,
                            std::vector<SxStroke>& strokes, int density, int seed, const SxBrush& brush)
    {
        if (&source == &target)
        {
            const SxImageRgbaBytes h (target);
            pencilHatchingStrokes (h, strokes, density, seed, 10.0f, brush);
        }
        else
        {
            pencilHatchingStrokes (source, strokes, density, seed, 10.0f, brush);
        }
    }
}

void drawPencilSketch (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, int count, int seed,
                       float length, float jitter, float diameter, float angleOffset, float strength,
                       const SxImageAlphaByte* paperTexture, float textureScale)
{
    SxPencilBrush brush (diameter, 1.0f, 1.0f);
    brush.createDab();

    std::vector<SxStroke> strokes;
    // generateStrokePattern sets the brush's diameter, opacity and softness again and rebuilds its
    // dab. With mask opacity off, that opacity is 1.
    generateStrokePattern (source, nullptr, 0, count, 0, length, jitter, diameter, angleOffset, brush, strokes,
                           360.0f, false, true, SxPixel { 255, 255, 255, 255 });

    // The hatching uses count as its density and is appended after the pattern strokes.
    appendHatchingFor (source, target, strokes, count, seed, brush);

    renderPencilStrokes (target, strokes, brush, strength, paperTexture, textureScale, true);
}

void drawPencilHatching (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, int density, int seed,
                         float diameter, float strength, const SxImageAlphaByte* paperTexture, float textureScale)
{
    SxPencilBrush brush (diameter, 1.0f, 1.0f);
    brush.createDab();

    std::vector<SxStroke> strokes;

    appendHatchingFor (source, target, strokes, density, seed, brush);

    renderPencilStrokes (target, strokes, brush, strength, paperTexture, textureScale, true);
}

void outlineHatchingAtWorkingSize (const SxImageRgbaBytes& image, std::vector<SxStroke>& out, int density,
                                   int seed, float diameter, SxPixel color, float outlineSmoothing)
{
    if (image.isNull())
        return;

    const SxPencilBrush brush (diameter, 1.0f, 1.0f);
    const float W = (float) image.width, H = (float) image.height;

    // Strokes are found on a working copy no larger than the fitted 1500 × 1500 box plus one
    // pixel. rescale is then given the full and working sizes, and every stroke takes the single
    // given colour.
    SxRect fitted (0.0f, 0.0f, W, H);
    fitted.fitInside (SxRect (0.0f, 0.0f, 1500.0f, 1500.0f));
    const int workW = (int) (fitted.right - fitted.left) + 1;
    const int workH = (int) (fitted.bottom - fitted.top) + 1;

    SxImageRgbaBytes working (workW, workH);

    if (working.isNull())
        return;

    working.copyResampled (image, SxRect (0.0f, 0.0f, W - 1.0f, H - 1.0f),
                           SxRect (0.0f, 0.0f, (float) (workW - 1), (float) (workH - 1)), 1);

    std::vector<SxStroke> strokes;
    outlineHatchingStrokes (working, strokes, density, seed, brush, outlineSmoothing);

    for (auto& s : strokes)
    {
        s.rescale (SxPoint (W, H), SxPoint ((float) workW, (float) workH));
        s.mColor = color;
        out.push_back (std::move (s));
    }
}

void drawPencilOutline (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, int density, int seed,
                        float diameter, float strength, const SxImageAlphaByte* paperTexture, float textureScale,
                        SxPixel color, float outlineSmoothing)
{
    std::vector<SxStroke> strokes;
    // Every stroke is collected from the source before anything is drawn, so the source and target
    // may be the same image.
    outlineHatchingAtWorkingSize (source, strokes, density, seed, diameter, color, outlineSmoothing);

    SxPencilBrush brush (diameter, 1.0f, 1.0f);
    brush.createDab();
    renderPencilStrokes (target, strokes, brush, strength, paperTexture, textureScale, true);
}
