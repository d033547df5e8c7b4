/*
 * Folds paper along type-3 crease lines in an RGBA image and adds the flap's curl to a height
 * field. For each such pair applyPaperFolds calls prepareFold, which stretches the segment to the
 * image border with extendSegmentToRect, derives it, orients it using deepestBorderPoint and
 * nearestBorderPoint and measures the fold depth. It then walks a box around the segment: pixels
 * on the folding side are cleared, and pixels on the other side within the flap radius take the
 * mirrored pixel's alpha from a copy of the source and get a foldBumpProfile height.
 */
#include "SxPaperFold.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // NaN becomes 0; other values are clamped to plus or minus 2e9 and truncated toward zero.
    int truncToInt (double v) noexcept
    {
        if (! (v == v))
            return 0;

        return (int) std::clamp (v, -2.0e9, 2.0e9);
    }

    bool finitePoint (const SxPoint& p) noexcept
    {
        return std::isfinite (p.x) && std::isfinite (p.y);
    }
}

float foldBumpProfile (float s)
{
    const float t = s - 1.0f;
    // s 0 gives t -1 and a sum of 0; above s 1 the sum grows and clamps, e.g. s 1.5 gives 2.109
    // and then 1.
    const float sum = t * t * t + t * t + t * t * t * t + t * t * t * t * t;
    const double v = 4.5 * (double) sum;
    return v < 0.0 ? 0.0f : (float) std::min (v, 1.0);
}

SxPoint nearestBorderPoint (const SxRect& rect, const SxPoint& p)
{
    // In a square rect 0..99, p (10, 60) gives distances 10, 89, 60 and 39 to the left, right, top
    // and bottom edges, so the result is (0, 60).
    const float cx = p.x < rect.left ? rect.left : std::min (rect.right, p.x);
    const float cy = p.y < rect.top ? rect.top : std::min (rect.bottom, p.y);
    const float dl = std::abs (cx - rect.left), dr = std::abs (cx - rect.right);
    const float dt = std::abs (cy - rect.top), db = std::abs (cy - rect.bottom);
    const float h = std::min (std::min (std::min (dl, dr), dt), db);

    if (h == dt)
        return { cx, rect.top };

    // Reached when h is not the top distance; if h equals the bottom distance, the bottom wins
    // even over a matching left or right.
    if (h != db)
        return { h == dl ? rect.left : rect.right, cy };

    return { cx, rect.bottom };
}

SxPoint deepestBorderPoint (const SxSegment& segment, const SxRect& rect, float step)
{
    SxPoint result = segment.mPt1;
    const float length = distanceBetween (segment.mPt1, segment.mPt2);

    if (! (length > 0.0f) || ! std::isfinite (length))
        return result;

    const float ux = (segment.mPt2.x - segment.mPt1.x) / length;
    const float uy = (segment.mPt2.y - segment.mPt1.y) / length;
    SxPoint sample = segment.mPt1;
    float best = 0.0f, travelled = 0.0f;

    // The first sample is always measured, and a step of 0 or less stops after it. Only a strictly
    // larger distance replaces the best, so a segment lying on the border keeps its first end
    // point.
    do
    {
        const SxPoint b = nearestBorderPoint (rect, sample);
        const float d = distanceBetween (b, sample);

        if (d > best)
        {
            best = d;
            result = b;
        }

        sample.x += ux * step;
        sample.y += uy * step;
        travelled += step;
    }
    while (step > 0.0f && travelled < length);

    return result;
}

void extendSegmentToRect (SxSegment& segment, const SxRect& rect)
{
    if (rect.isEmpty())
        return;

    const SxPoint m = midPointBetween (segment.mPt1, segment.mPt2);

    // Rays are cast outward from the midpoint, so it must lie inside the rectangle to cross the
    // border.
    if (! rect.contains (m))
        return;

    const float len = distanceBetween (segment.mPt1, segment.mPt2);

    if (! (len > 0.0f) || ! std::isfinite (len))
        return;

    // Each ray is 5000 pixels long; an end point whose ray reaches no border keeps its place.
    const float dx = (segment.mPt2.x - segment.mPt1.x) / len * 5000.0f;
    const float dy = (segment.mPt2.y - segment.mPt1.y) / len * 5000.0f;
    SxPoint crossing;

    if (rect.intersectSegment (SxSegment (m, SxPoint (m.x - dx, m.y - dy)), crossing))
    {
        segment.mPt1 = crossing;
        segment.mPt1.aux3 = 0;
    }

    if (rect.intersectSegment (SxSegment (m, SxPoint (m.x + dx, m.y + dy)), crossing))
    {
        segment.mPt2 = crossing;
        segment.mPt2.aux3 = 0;
    }
}

int prepareFold (SxCreaseData& crease, SxSegment& segment, int width, int height)
{
    // The rectangle spans pixel centres 0..width - 1 and 0..height - 1.
    const SxRect rect (0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
    extendSegmentToRect (segment, rect);
    segment.updateGeometry();
    // Derived before the possible swap below; length and sign do not depend on the orientation.
    updateCreaseDerived (crease, segment, crease.mSeed);

    const SxPoint b = deepestBorderPoint (segment, rect, 1.0f);

    // Positive p at the border point means it lies on the other side, and swapping the ends flips
    // p's sign. For a segment (0, 50)-(99, 50), a border point (50, 0) gives p -50, so there is no
    // swap.
    if ((b.y - segment.mPt1.y) * segment.dirX - (b.x - segment.mPt1.x) * segment.dirY > 0.0)
    {
        std::swap (segment.mPt1, segment.mPt2);
        segment.updateGeometry();
    }

    const double x1 = segment.mPt1.x, y1 = segment.mPt1.y, ux = segment.dirX, uy = segment.dirY;
    const double length = crease.length;
    float depth = 0.0f;

    // Scans every pixel except the last row and column; for a fold along y = 50 in a 100 x 100
    // image with the top as the folding side, row 0 gives depth 50.
    for (int y = 0; y <= height - 2; ++y)
    {
        for (int x = 0; x <= width - 2; ++x)
        {
            const double p = ux * (y - y1) - uy * (x - x1);
            const double along = uy * (y - y1) + ux * (x - x1);

            if (p <= 0.0 && along >= 0.0 && along < length)
                depth = std::max (depth, segment.getDistanceToPoint (SxPoint ((float) x, (float) y)));
        }
    }

    return (int) depth;
}

void applyPaperFolds (SxImageRgbaBytes& source, SxImageRgbaBytes& destination, SxHeightField& field,
                      const std::vector<SxSegment>& segments, const std::vector<SxCreaseData>& creases,
                      const SxImageAlphaByte* texture, float foldAmount)
{
    if (source.isNull() || field.isNull() || field.width <= 0 || field.height <= 0)
        return;

    const bool useTexture = texture != nullptr && ! texture->isNull();
    const float sx = useTexture ? (float) texture->width / (float) field.width : 1.0f;
    const float sy = useTexture ? (float) texture->height / (float) field.height : 1.0f;
    const float renderScale = (float) std::max (field.width, field.height) * (1.0f / 1024.0f);
    // The flap is sampled from this copy, taken once, so it sees the picture before any fold's
    // clearing, even when destination is source.
    const std::unique_ptr<SxImageRgbaBytes> copy (source.createCopy());

    if (copy == nullptr || copy->isNull())
        return;

    // Flap colour is drawn only into a destination of the source's size; heights are added either
    // way.
    const bool sameSize = destination.width == source.width && destination.height == source.height;
    const size_t count = std::min (segments.size(), creases.size());

    for (size_t i = 0; i < count; ++i)
    {
        if (creases[i].mCreaseType != 3)
            continue;

        SxCreaseData c = creases[i];
        SxSegment g = segments[i];

        if (! finitePoint (g.mPt1) || ! finitePoint (g.mPt2))
            continue;

        // texAmount keeps a texture term even when mUneven is 0.
        const float texAmount = c.mUneven + 0.2f;
        const int depth = prepareFold (c, g, source.width, source.height);
        const float amplitude = (c.mDepth * 0.65f + 0.25f) * 7.0f;
        // Depth 50 and foldAmount 0.5 give R 25; R 0 draws no flap, but the folding side is still
        // cleared.
        const float R = (float) truncToInt ((float) depth * foldAmount);

        const double x1 = g.mPt1.x, y1 = g.mPt1.y, ux = g.dirX, uy = g.dirY;
        const double length = c.length;
        const int left = std::max (truncToInt (std::min (g.mPt1.x, g.mPt2.x) - R), 0);
        const int right = std::min (truncToInt (std::max (g.mPt1.x, g.mPt2.x) + R), source.width - 1);
        const int top = std::max (truncToInt (std::min (g.mPt1.y, g.mPt2.y) - R), 0);
        const int bottom = std::min (truncToInt (std::max (g.mPt1.y, g.mPt2.y) + R), source.height - 1);

        for (int y = top; y <= bottom; ++y)
        {
            for (int x = left; x <= right; ++x)
            {
                const double along = uy * (y - y1) + ux * (x - x1);
                const double p = ux * (y - y1) - uy * (x - x1);
                const bool withinLength = along >= 0.0 && along < length;

                if (withinLength && p > 0.0 && R > 0.0f && std::abs (p / R) < 1.0)
                {
                    // (mx, my) is the pixel mirrored across the fold line: p changes sign and
                    // along stays the same.
                    const float mx = (float) (x1 + ux * along + uy * p);
                    const float my = (float) (y1 + uy * along - ux * p);

                    if (mx >= 0.0f && mx < (float) copy->width && my >= 0.0f && my < (float) copy->height)
                    {
                        const SxPixel sample = copy->getSample (mx, my, 1);

                        if (sameSize)
                            destination.getLinePointer (y)[x].blendOver (sxPackColour (sample.a, 255, 0, 0));

                        const float s = (float) std::abs (p / R);
                        float w = std::min (foldBumpProfile (s), 1.0f);

                        if (c.mUneven != 0.0f)
                        {
                            const float n = c.noise.noise2D ((float) (along * 0.0075 / renderScale), (float) (p * 0.0075 / renderScale));
                            w *= 1.45f - std::max (1.0f - s, 0.0f) * c.mUneven * 0.4f * n * 1.75f;
                        }

                        if (texAmount != 0.0f && useTexture && s < 1.0f)
                        {
                            const float t = (float) texture->getSample ((float) x * sx, (float) y * sy, 1);
                            // The texture adds at most 0.1, more where its sample lies far from
                            // half of 255 and where the pixel is near the line.
                            w += std::clamp (std::abs (0.5f - t / 255.0f) * texAmount * std::pow (1.0f - s, 7.0f), 0.0f, 1.0f) * 0.1f;
                        }

                        if (x < field.width && y < field.height)
                            field.getLinePointer (y)[x] += w * amplitude;
                    }
                }

                if (withinLength && p <= 0.0)
                    source.getLinePointer (y)[x] = SxPixel { 0, 0, 0, 0 };
            }
        }
    }
}
