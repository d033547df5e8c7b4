/*
 * Renders stroke lists into masks and colour images. The mask path stamps each point with one
 * brush reused across strokes of equal diameter. The pencil and soft-brush paths share a helper
 * that shuffles the list with randomFloat, optionally resamples each stroke, and stamps its points
 * at strokeFadeAt-scaled opacity onto a canvas; the canvas is then blended over the image. The wet
 * path smudges straight into the image from a reservoir refilled with each stroke's colour. All
 * three colour renderers clear the list they were given, even when the image is null.
 */
#include "SxStrokeRendering.h"

#include "core/geometry/SxPointList.h"
#include "core/util/SxRandom.h"

#include <cmath>

int renderStrokesIntoMask (SxImageAlphaByte& mask, const std::vector<SxStroke>& strokes)
{
    // The brush lives for this call only: renders may run on worker threads.
    std::unique_ptr<SxBrush> brush;
    int made = 0;

    for (auto& stroke : strokes)
    {
        // Only a change of diameter forces a new brush, so strokes alternating between two
        // diameters rebuild one per stroke, and the returned count shows it.
        if (brush != nullptr && brush->getDiameter() != stroke.mDiameter)
            brush.reset();

        if (brush == nullptr)
        {
            brush = std::make_unique<SxBrush> (stroke.mDiameter, 0.5f, 1.0f);
            brush->createDab();
            ++made;
        }

        const float opacity = std::isnan (stroke.mOpacity) ? 0.0f : stroke.mOpacity;
        // Opacity 0.5 gives int (127.5) = 127; opacity 40 is above 1, so it is taken as a level
        // and gives 40; NaN was already turned into 0 above.
        const int value = opacity <= 1.0f ? (int) (juce::jmax (opacity, -1.0f) * 255.0f)
                                          : (int) juce::jmin (opacity, 255.0f);

        for (auto& p : stroke.mLine)
        {
            if (stroke.strokeStyle == 1)
                stampBrushDab (mask, nullptr, p, *brush, opacity);
            else
                paintBrushDab (mask, nullptr, p, value, *brush);
        }
    }

    return made;
}

int shuffleStrokes (std::vector<SxStroke>& strokes, int seed)
{
    setSharedRandomSeed (seed);
    const int count = (int) strokes.size();

    for (int i = 0; i < count - 1; ++i)
    {
        // With 4 strokes and a draw of 0.6, j = int (2.4 - 1.0) = 1.
        const int j = juce::jmax ((int) (sharedRandomFloat() * (float) count - 1.0f), 0);
        std::swap (strokes[(size_t) i], strokes[(size_t) j]);
    }

    return juce::jmax (count - 1, 0);
}

void colorStrokesFromImage (const SxImageRgbaBytes& image, std::vector<SxStroke>& strokes)
{
    if (image.isNull())
        return;

    for (auto& stroke : strokes)
    {
        if (stroke.mLine.empty())
            continue;

        // The middle index is int (size x 0.5): 5 points give index 2, and 4 points also give 2.
        const auto& p = stroke.mLine[(size_t) (int) ((float) stroke.mLine.size() * 0.5f)];
        const int x = (int) juce::jlimit (0.0f, (float) (image.width - 1), std::isnan (p.x) ? 0.0f : p.x);
        const int y = (int) juce::jlimit (0.0f, (float) (image.height - 1), std::isnan (p.y) ? 0.0f : p.y);
        stroke.mColor = image.getPixel (x, y);
    }
}

float strokeFadeAt (int i, int n) noexcept
{
    // For n = 10, h = 5: points 0 to 5 keep 1, point 7 gives (1 - 2/5)^2 = 0.36, and point 9 gives
    // 0.04.
    const int h = (int) ((float) n * 0.5f);

    if (i <= h)
        return 1.0f;

    const float f = 1.0f - (float) (i - h) / (float) (n - h);
    return f * f;
}

namespace
{
    /** Steps 2 to 4 shared by the pencil and the soft-brush renderers. */
    template <typename StampFn>
    void stampShuffledStrokes (std::vector<SxStroke>& strokes, SxBrush& brush, bool resample, StampFn&& stamp)
    {
        const int count = (int) strokes.size();

        for (int i = 0; i < count - 1; ++i)
        {
            // This is the same swap rule as shuffleStrokes, but it draws from randomFloat, so the
            // order here is not tied to a seed.
            const int j = juce::jmax ((int) (randomFloat() * (float) count - 1.0f), 0);
            std::swap (strokes[(size_t) i], strokes[(size_t) j]);
        }

        // A 20-pixel brush spaces resampled points 0.81 apart.
        const float spacing = brush.getDiameter() * 0.135f * 0.3f;

        for (auto& stroke : strokes)
        {
            if (resample)
                stroke.mLine = resamplePoints (stroke.mLine, spacing);

            const auto colour = stroke.mColor.toWord();
            const float o = stroke.mOpacity;
            const int n = (int) stroke.mLine.size();

            // A single-point stroke is stamped once at the full stroke opacity, because the fade
            // needs n >= 2.
            if (n == 1)
            {
                stamp (stroke.mLine[0], colour, o);
                continue;
            }

            const SxPoint* previous = n > 0 ? &stroke.mLine[0] : nullptr;

            for (int i = 0; i < n; ++i)
            {
                const auto& p = stroke.mLine[(size_t) i];

                // Points repeating the previous position are skipped, so a pause does not pile up
                // dabs; for n >= 2 the first point matches itself and is never stamped.
                if (p.x != previous->x || p.y != previous->y)
                    stamp (p, colour, strokeFadeAt (i, n) * o);

                previous = &p;
            }
        }
    }
}

void renderPencilStrokes (SxImageRgbaBytes& image, std::vector<SxStroke>& strokes, SxBrush& brush,
                          float strength, const SxImageAlphaByte* paperTexture, float textureScale,
                          bool resample)
{
    if (! image.isNull())
    {
        SxImageRgbaBytes canvas (image);

        stampShuffledStrokes (strokes, brush, resample, [&] (const SxPoint& p, uint32_t colour, float opacity)
        {
            stampPencilDab (canvas, p, colour, brush, opacity, 0.0f);
        });

        if (paperTexture != nullptr)
            applyPaperTextureToAlpha (canvas, *paperTexture, textureScale, strength * 0.75f);

        image.blendOver (canvas);
    }

    strokes.clear();
}

void renderBrushStrokes (SxImageRgbaBytes& image, std::vector<SxStroke>& strokes, SxBrush& brush,
                         bool resample)
{
    if (! image.isNull())
    {
        SxImageRgbaBytes canvas (image);

        stampShuffledStrokes (strokes, brush, resample, [&] (const SxPoint& p, uint32_t colour, float opacity)
        {
            stampRotatedDab (canvas, p, colour, brush, 0.0f, opacity, nullptr);
        });

        image.blendOver (canvas);
    }

    strokes.clear();
}

void paintStrokesWet (SxImageRgbaBytes& image, std::vector<SxStroke>& strokes, SxBrush& brush,
                      float opacityFactor, int seed, bool resample, float pickup)
{
    if (image.isNull())
    {
        strokes.clear();
        return;
    }

    const SxDabTable table (brush);
    const float d = juce::jlimit (0.0f, sxMaxBrushDiameter, brush.getDiameter());
    // The reservoir is at least one pixel wider than the diameter and never smaller than the dab
    // table: a 10-pixel brush gives 11 when the table is smaller.
    const int reservoirSide = juce::jmax ((int) (d + 1.0f), table.getSide());
    SxImageRgbaBytes reservoir (reservoirSide, reservoirSide);

    // Spacing grows with the diameter: 3 pixels or less hits the floor 0.25 x 0.3 = 0.075, 10
    // gives about 0.59, and 19 gives 1.35.
    const float spacing = juce::jmax ((1.0f - (16.0f - (d - 3.0f)) * 0.0625f) * 4.5f, 0.25f) * 0.3f;

    for (size_t n = 0; n < strokes.size(); ++n)
    {
        auto& stroke = strokes[n];

        if (resample)
            stroke.mLine = resamplePoints (stroke.mLine, spacing);

        // Each stroke's wobble depends only on its index and the seed, so the same seed bends the
        // stroke at each position the same way on every run.
        const double wobble = (2.0 * (double) hashRandomFloat ((int) n, seed) - 1.0) * 0.0774999987334013;
        float deposit = opacityFactor * stroke.mOpacity;
        // The reservoir is refilled before the point-count check, so every stroke starts free of
        // the previous stroke's pickup.
        reservoir.fill (stroke.mColor.toWord());

        if (stroke.mLine.size() <= 5)
            continue;

        const auto& p0 = stroke.mLine[0];
        const auto& p1 = stroke.mLine[1];
        // Mirroring p1 through p0 puts a point behind the start, so the first dab's angle follows
        // the first segment just as later dabs follow theirs.
        SxPoint previous (2.0f * p0.x - p1.x, 2.0f * p0.y - p1.y);
        deposit *= 0.6f;
        double turn = wobble;

        for (auto& p : stroke.mLine)
        {
            const float angle = (float) ((double) std::atan2 (p.x - previous.x, p.y - previous.y) + turn);
            smudgeDab (image, reservoir, p, brush, deposit, angle, pickup, table);
            // The turn accumulates: the k-th point is offset by (k + 1) x wobble, so the stroke
            // curls steadily one way.
            turn += wobble;
            previous = p;
        }
    }

    strokes.clear();
}
