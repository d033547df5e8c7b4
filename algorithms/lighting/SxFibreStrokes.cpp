/*
 * Draws fibre strokes. scatterFibres walks the mask, keeps covered pixels that pass a random test
 * keyed by their position, and draws one short stroke for each through drawTaperedSegment.
 * drawTaperedSegment rasterises a capsule by testing every pixel in its bounding box against its
 * distance along and across the segment. No state is kept between calls, so the strokes depend
 * only on the arguments and the keyed random values.
 */
#include "SxFibreStrokes.h"

#include "core/util/SxRandom.h"
#include "filters/SxPixelBlends.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Coordinates and radii at or beyond this size, or non-finite ones, are refused by usable,
    // which keeps the int casts of the bounding box in range.
    constexpr float coordinateLimit = 1.0e7f;

    bool usable (float v) noexcept     { return std::isfinite (v) && std::fabs (v) < coordinateLimit; }
}

void drawTaperedSegment (SxImageRgbaBytes& target, uint32_t colour, float x1, float y1, float radius1, float opacity1,
                         float x2, float y2, float radius2, float opacity2, float minimumRadius)
{
    if (target.isNull() || ! usable (x1) || ! usable (y1) || ! usable (x2) || ! usable (y2)
        || ! usable (radius1) || ! usable (radius2) || ! usable (minimumRadius))
        return;

    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt (dx * dx + dy * dy);

    // Coinciding ends have no direction: any unit vector with t = 0 gives a round dab.
    const bool dot = ! (length > 0.0f);
    const float ux = dot ? 1.0f : dx / length, uy = dot ? 0.0f : dy / length;

    // Cap fall-off rates are 1 / radius, so a pixel one end radius past an end reaches e = 1 and
    // is cut off; radii under 0.01, negative ones included, use 100, a cap 0.01 long.
    const float cap1 = radius1 < 0.01f ? 100.0f : 1.0f / radius1;
    const float cap2 = radius2 < 0.01f ? 100.0f : 1.0f / radius2;
    // reach bounds the box by the widest of the two radii and the minimum width.
    const float reach = std::max ({ minimumRadius, radius1, radius2 });

    // The box is clamped to the image; a stroke lying wholly outside gives left > right or top >
    // bottom, and the loops run zero times.
    const int left = (int) std::max (std::min (x1, x2) - reach, 0.0f);
    const int right = (int) std::min (std::max (x1, x2) + reach, (float) (target.width - 1));
    const int top = (int) std::max (std::min (y1, y2) - reach, 0.0f);
    const int bottom = (int) std::min (std::max (y1, y2) + reach, (float) (target.height - 1));

    for (int i = top; i <= bottom; ++i)
    {
        auto* row = target.getLinePointer (i);

        for (int j = left; j <= right; ++j)
        {
            // along is the signed distance from (x1, y1) along the segment; t is 0 at the start, 1
            // at the end, and outside that range beyond the ends.
            const float along = ((float) j - x1) * ux + ((float) i - y1) * uy;
            const float t = dot ? 0.0f : along / length;
            // Radius and opacity are interpolated by t; past the ends they extrapolate, but the
            // caps cut such pixels off within one end radius.
            const float r = (radius2 - radius1) * t + radius1;
            float o = (opacity2 - opacity1) * t + opacity1;
            const float width = std::max (minimumRadius, r);

            if (! (width > 0.0f))
                continue;

            // across is the perpendicular distance in units of the local width, so 1 or more lies
            // outside the capsule.
            const float across = std::fabs ((((float) i - y1) * ux - ((float) j - x1) * uy) / width);

            if (! (across < 1.0f))
                continue;

            // Thin parts keep the minimum width but fade: r = 0.5 with minimum 1 halves the
            // opacity.
            if (r < minimumRadius)
                o *= r / minimumRadius;

            if (! (o > 0.0f))
                continue;

            // e is how far past an end the pixel lies, in that end's radius units; between the
            // ends it is 0.
            const float e = along < 0.0f ? along * cap1 : (along > length ? (along - length) * cap2 : 0.0f);

            if (! (e < 1.0f))
                continue;

            // Combining e and across into one radial distance rounds the ends; e.g. e = 0.6 and
            // across = 0.8 give q = 1, and the pixel is dropped.
            const float q = std::sqrt (e * e + across * across);

            if (! (q < 1.0f))
                continue;

            // Coverage falls linearly from the axis: q = 0.5 and o = 1 give trunc (127.5) = 127.
            const uint8_t z = SxPixel::clampToByte ((float) (int) ((1.0f - q) * 255.0f * o));

            if (z != 0)
                pixelBlendOverWithCoverage (row[j], colour, (float) z / 255.0f);
        }
    }
}

void scatterFibres (SxImageRgbaBytes& target, const SxImageRgbaBytes* colourSource, const SxImageAlphaByte& mask,
                    float density, float length, bool useSourceColour, uint32_t colour, float radius, float scale)
{
    // density is inverted and scale divides p, so both must be positive.
    if (target.isNull() || mask.width != target.width || mask.height != target.height
        || ! (density > 0.0f) || ! (scale > 0.0f))
        return;

    // Example: density 2 and scale 1 give p = 0.25, so at a full mask byte the keyed random value
    // must fall below 0.25 for a stroke to start.
    const float p = (1.0f / density) * (1.0f / density) / scale;
    const float reach = length * scale;
    // The source is used only when asked for and non-empty; its size ratios map target pixels onto
    // it, and sameScale skips that mapping.
    const bool fromSource = useSourceColour && colourSource != nullptr && ! colourSource->isNull();
    const float widthRatio = fromSource ? (float) colourSource->width / (float) target.width : 1.0f;
    const float heightRatio = fromSource ? (float) colourSource->height / (float) target.height : 1.0f;
    const bool sameScale = widthRatio == 1.0f && heightRatio == 1.0f;

    for (int y = 0; y < target.height; ++y)
    {
        const auto* m = mask.getLinePointer (y);

        for (int x = 0; x < target.width; ++x)
        {
            if (m[x] == 0)
                continue;

            // Keyed by y x width + x: every pixel has its own key (y x height + x would
            // give two pixels the same strokes when the image is not square).
            const int k = (int) ((int64_t) y * target.width + x);

            // m[x] / 255 scales the threshold, so a half-covered pixel passes at half the
            // full-coverage threshold.
            if (! ((float) m[x] * p / 255.0f > hashRandomFloat (k, 0)))
                continue;

            // The four coordinates use separate key offsets, so the two ends differ; with random
            // values in [0, 1), each end lies within reach / 2 of the pixel on each axis.
            const float sy1 = (hashRandomFloat (k + 3, 0) - 0.5f) * reach + (float) y;
            const float sx1 = (hashRandomFloat (k + 1, 0) - 0.5f) * reach + (float) x;
            const float sy2 = (hashRandomFloat (k + 4, 0) - 0.5f) * reach + (float) y;
            const float sx2 = (hashRandomFloat (k + 2, 0) - 0.5f) * reach + (float) x;

            uint32_t strokeColour = colour;

            if (fromSource)
            {
                if (sameScale)
                {
                    strokeColour = colourSource->getPixel (x, y).toWord();
                }
                else
                {
                    // Nearest-pixel mapping: with a source twice as wide, target x = 5 reads
                    // source x = 10; the clamp keeps the far edge in range.
                    const int cx = std::clamp ((int) ((float) x * widthRatio), 0, colourSource->width - 1);
                    const int cy = std::clamp ((int) ((float) y * heightRatio), 0, colourSource->height - 1);
                    strokeColour = colourSource->getPixel (cx, cy).toWord();
                }
            }

            // Both ends get the same radius and full opacity; scale is the minimum radius, so
            // strokes keep at least that width.
            drawTaperedSegment (target, strokeColour, sx1, sy1, radius, 1.0f, sx2, sy2, radius, 1.0f, scale);
        }
    }
}
