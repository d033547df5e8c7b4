/*
 * Edits and renders a per-pixel displacement field. applyWarpStroke builds a brush through the
 * installed factory (the round brush by default), renders its dab, resamples the stroke's points
 * and lets each dab change the field cells under it in the way its mode sets. warpByDisplacement
 * then samples the source at each pixel's position plus its scaled displacement. The factory
 * pointer is one atomic shared by the whole process; it is stored by setWarpBrushFactory and
 * loaded once per stroke.
 */
#include "SxDisplacementWarp.h"

#include "core/geometry/SxPointList.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
    // The round brush ignores the third setting.
    std::unique_ptr<SxWarpBrush> makeRoundBrush (int size, float softness, float)
    {
        return std::make_unique<SxRoundWarpBrush> (size, softness);
    }

    // Loaded once per stroke, so a stroke keeps the brush it started with even if the factory
    // changes during it.
    std::atomic<SxWarpBrushFactory> brushFactory { &makeRoundBrush };

    /** Positions this far out are treated as unusable rather than converted to int. */
    constexpr float positionLimit = 1.0e8f;

    // Rejects NaN, infinity and magnitudes of positionLimit or more, so the int casts of the dab
    // bounds below stay defined.
    bool usable (float v) noexcept      { return std::isfinite (v) && std::fabs (v) < positionLimit; }

    // The factor u for applyWarpDab; with strength 1, restore scales displacements by 0.5, push
    // moves by half the step between points, enlarge targets 0.9 of the offset from the centre and
    // shrink 1.1.
    float modeFactor (int mode, float strength) noexcept
    {
        switch (mode)
        {
            case 0:  return 1.0f - 0.5f * strength;
            case 1:  return 0.5f * strength;
            case 2:  return 1.0f - 0.1f * strength;
            case 3:  return 1.0f + 0.1f * strength;
            default: return strength;
        }
    }
}

//==============================================================================
SxDisplacementField::SxDisplacementField (int w, int h)
{
    // An invalid size leaves width and height at 0 and cells empty, so isNull is true and the warp
    // functions return early.
    if (sxIsValidImageSize (w, h))
    {
        cells.assign (2 * (size_t) w * (size_t) h, 0.0f);
        width = w;
        height = h;
    }
}

//==============================================================================
SxRoundWarpBrush::SxRoundWarpBrush (int s, float soft)
    : size (std::clamp (s, 1, 4096)), softness (std::clamp (soft, 0.0f, 1.0f))
{
}

void SxRoundWarpBrush::renderDab()
{
    // The scaled copy was resampled from the old dab, so it is dropped together with it.
    dab = std::make_unique<SxImageAlphaByte> (size, size);
    scaled.reset();

    // With size 50 and softness 1, core is 0 and bytes fall linearly from 255 at the centre to 0
    // at distance 25; softness 0 makes the whole disc 255.
    const float centre = (float) (size - 1) * 0.5f;
    const float radius = (float) size * 0.5f;
    const float core = (1.0f - softness) * radius;

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float d = std::hypot ((float) x - centre, (float) y - centre);
            // The 1e-6 floor keeps softness 0 from dividing by zero; pixels past the rim clamp to
            // 0.
            float v = d <= core ? 1.0f : 1.0f - (d - core) / std::max (radius - core, 1.0e-6f);
            dab->getLinePointer (y)[x] = SxPixel::clampToByte (std::clamp (v, 0.0f, 1.0f) * 255.0f);
        }
}

const SxImageAlphaByte* SxRoundWarpBrush::getDab (float scale)
{
    // No dab yet, a scale of 1, or a scale that is not positive (NaN included) returns the dab
    // itself, which is null before renderDab.
    if (dab == nullptr || scale == 1.0f || ! (scale > 0.0f))
        return dab.get();

    // One resampled copy is cached and rebuilt only when a different scale is asked for.
    if (scaled == nullptr || scaledFor != scale)
    {
        // Size 50 at scale 0.5 gives a side of 25.
        const int side = std::clamp ((int) ((float) size * scale), 1, 8192);
        scaled = std::make_unique<SxImageAlphaByte> (side, side);
        scaled->copyResampled (*dab, SxRect (0, 0, (float) (size - 1), (float) (size - 1)),
                               SxRect (0, 0, (float) (side - 1), (float) (side - 1)), 1);
        scaledFor = scale;
    }

    return scaled.get();
}

void setWarpBrushFactory (SxWarpBrushFactory factory) noexcept
{
    brushFactory.store (factory != nullptr ? factory : &makeRoundBrush);
}

//==============================================================================
void warpByDisplacement (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxDisplacementField& field, float strength, const SxRect* area)
{
    if (destination.isNull() || source.width != destination.width || source.height != destination.height
        || field.width != destination.width || field.height != destination.height || field.isNull())
        return;

    const int w = destination.width, h = destination.height;
    // The area is clipped to the pixel bounds; an area wholly outside leaves left above right or
    // top above bottom and returns.
    SxRect r = area != nullptr ? *area : SxRect (0.0f, 0.0f, (float) (w - 1), (float) (h - 1));
    r.clipTo (SxRect (0.0f, 0.0f, (float) (w - 1), (float) (h - 1)));

    if (! (r.left <= r.right && r.top <= r.bottom))
        return;

    // Sampling must see the source as it was, also when it is the destination.
    std::unique_ptr<SxImageRgbaBytes> copy;

    if (&source == &destination)
        copy = std::make_unique<SxImageRgbaBytes> (source, SxImageRgbaBytes::RawCopy {});

    const SxImageRgbaBytes& in = copy != nullptr ? *copy : source;

    // The area's left and top are truncated to ints; the loops run while the pixel lies within
    // right and bottom inclusive.
    for (int y = (int) r.top; (float) y <= r.bottom; ++y)
    {
        auto* out = destination.getLinePointer (y);

        for (int x = (int) r.left; (float) x <= r.right; ++x)
        {
            const float* cell = field.cellAt (x, y);
            const float sx = (float) x + cell[0] * strength;
            const float sy = (float) y + cell[1] * strength;

            // Displacement (-3, 0) at strength 2 at x 4 samples x -2, which is outside, so that
            // pixel keeps the source pixel at x 4.
            if (sx >= 0.0f && sx < (float) w && sy >= 0.0f && sy < (float) h)
                out[x] = in.getSample (sx, sy, 1);
            else
                out[x] = in.getPixel (x, y);
        }
    }
}

void applyWarpStrokes (SxDisplacementField& field, const std::vector<SxWarpStroke>& strokes)
{
    for (const auto& stroke : strokes)
        applyWarpStroke (field, stroke);
}

void applyWarpStroke (SxDisplacementField& field, const SxWarpStroke& stroke)
{
    // A brushSize below 1 (or NaN) or above 4096 leaves the field unchanged.
    if (field.isNull() || stroke.points.empty() || ! (stroke.brushSize >= 1.0f) || stroke.brushSize > 4096.0f)
        return;

    // The size is truncated and softness is always 1, whatever the stroke holds.
    auto brush = brushFactory.load() ((int) stroke.brushSize, 1.0f, stroke.brushSetting);

    if (brush == nullptr)
        return;

    brush->renderDab();
    const auto* dab = brush->getDab (1.0f);

    if (dab == nullptr || dab->isNull())
        return;

    // A single point is its own previous point, so push gets a zero offset while the other modes
    // still act.
    if (stroke.points.size() == 1)
    {
        applyWarpDab (field, stroke.points[0], stroke.points[0], 1.0f, *brush, stroke.mode);
        return;
    }

    SxPointList points (stroke.points);
    // Dabs are spaced a fifth of the dab width apart: a 50-pixel dab gets a point every 10 pixels.
    const auto resampled = resamplePoints (points, (float) dab->width / 5.0f);

    for (size_t i = 0; i < resampled.size(); ++i)
        applyWarpDab (field, resampled[i], resampled[i > 0 ? i - 1 : 0], 1.0f, *brush, stroke.mode);
}

void applyWarpDab (SxDisplacementField& field, SxPoint c, SxPoint p, float strength, SxWarpBrush& brush, int mode)
{
    const auto* dab = brush.getDab (1.0f);

    // Modes outside 0..5 are stopped here, which is how other modes leave the field unchanged.
    if (field.isNull() || dab == nullptr || dab->isNull() || mode < 0 || mode > 5
        || ! usable (c.x) || ! usable (c.y) || ! usable (p.x) || ! usable (p.y))
        return;

    const int w = dab->width, h = dab->height;
    const float hw = (float) w / 2.0f, hh = (float) h / 2.0f;
    // left and top put the dab's corner half its size before the centre; x1 and y1 stay inside
    // both the dab and the field, so dabRow[x - left] never leaves the dab. A 50-pixel dab at c.x
    // 10 gives left -15, x0 0 and x1 34.
    const int left = (int) (c.x - hw), top = (int) (c.y - hh);
    const int x0 = std::max (0, left), y0 = std::max (0, top);
    const int x1 = std::min ({ (int) (c.x + hw), left + w - 1, field.width - 1 });
    const int y1 = std::min ({ (int) (c.y + hh), top + h - 1, field.height - 1 });

    const float u = modeFactor (mode, strength);
    // The push offset is the step between the points scaled by u.
    const float ox = (c.x - p.x) * u, oy = (c.y - p.y) * u;

    for (int y = y0; y <= y1; ++y)
    {
        const auto* dabRow = dab->getLinePointer (y - top);

        for (int x = x0; x <= x1; ++x)
        {
            const uint8_t b = dabRow[x - left];

            if (b == 0)
                continue;

            const float weight = (float) b / 255.0f;
            float* cell = field.cellAt (x, y);
            const float dx = cell[0], dy = cell[1];

            // Restore blends each displacement toward dx x u by the dab weight: weight 1 and u 0.5
            // halve it, and repeated dabs shrink it toward zero.
            if (mode == 0)
            {
                cell[0] = dx * (1.0f - weight) + dx * u * weight;
                cell[1] = dy * (1.0f - weight) + dy * u * weight;
                continue;
            }

            // j and i are the offset from the centre scaled so that the dab's edges lie at ±1.
            const float j = ((float) x - c.x) / hw, i = ((float) y - c.y) / hh;
            float tx, ty;

            if (mode == 1)
            {
                // Push targets the pixel minus the step, so the cell comes to show content from
                // behind the motion, dragging it along.
                tx = (float) x - ox;
                ty = (float) y - oy;
            }
            else if (mode == 2 || mode == 3)
            {
                // The target works out to c + (x - c) x u: u below 1 samples nearer the centre
                // (enlarge), above 1 further out (shrink).
                tx = c.x + j * u * hw;
                ty = c.y + i * u * hh;
            }
            else
            {
                // The turn grows with distance: 0.1 x u radians at the centre and 0.4 x u at r 1;
                // mode 4 and mode 5 turn in opposite directions.
                const float r = std::sqrt (j * j + i * i);
                const float turn = (r + 1.0f) * (r + 1.0f) * 0.1f * u;
                const float theta = std::atan2 (j, i) + (mode == 4 ? -turn : turn);
                tx = c.x + std::sin (theta) * r * hw;
                ty = c.y + std::cos (theta) * r * hh;
            }

            // Push, enlarge, shrink and twirl add the move toward the target, weighted by the dab,
            // to the existing displacement, so dabs add up.
            cell[0] = dx + (tx - (float) x) * weight;
            cell[1] = dy + (ty - (float) y) * weight;
        }
    }
}
