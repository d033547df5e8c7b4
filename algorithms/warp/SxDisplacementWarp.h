#pragma once

#include "core/images/SxImage.h"

#include <memory>
#include <vector>

/**
    A free-form warp driven by a per-pixel displacement field: brush strokes edit the field
    (restore, push, enlarge, shrink, twirl either way) weighted by a brush dab, and a render
    pass samples the source at the displaced positions bilinearly.
*/

//==============================================================================
/** Per-pixel displacements (dx, dy), row-major; (0, 0) shows the source pixel at the same
    place, (dx, dy) the source at (x + dx x strength, y + dy x strength). */
struct SxDisplacementField
{
    SxDisplacementField() = default;

    /** A zero field; empty when the size cannot be held. */
    SxDisplacementField (int width, int height);

    bool isNull() const noexcept                        { return cells.empty(); }
    float* cellAt (int x, int y) noexcept               { return cells.data() + 2 * ((size_t) y * (size_t) width + (size_t) x); }
    const float* cellAt (int x, int y) const noexcept   { return cells.data() + 2 * ((size_t) y * (size_t) width + (size_t) x); }

    std::vector<float> cells;   ///< width x height pairs dx, dy
    int width = 0;
    int height = 0;
};

/** One recorded warp stroke. Modes: 0 restore, 1 push, 2 enlarge, 3 shrink, 4 and 5 twirl
    (clockwise, anticlockwise); other modes leave the field as it is. */
struct SxWarpStroke
{
    SxPointList points;
    float brushSize = 50.0f;
    int mode = 1;
    float brushSetting = 1.0f;   ///< handed to the brush as its third setting
};

//==============================================================================
/**
    The brush a warp stroke weights its edits with: it renders a dab picture whose bytes
    weight each cell (byte / 255).

    The warp does not know the drawing tools' brushes; a library above registers a factory
    that wraps them (setWarpBrushFactory). Until one is registered, strokes use
    SxRoundWarpBrush.
*/
class SxWarpBrush
{
public:
    virtual ~SxWarpBrush() = default;

    /** Renders the dab picture at the brush's own size. */
    virtual void renderDab() = 0;

    /** The dab resampled to the scale (the brush keeps it); null before renderDab. */
    virtual const SxImageAlphaByte* getDab (float scale) = 0;
};

/** A round dab of size x size bytes: 255 inside (1 - softness) of the radius, falling
    linearly to 0 at the rim. */
class SxRoundWarpBrush : public SxWarpBrush
{
public:
    SxRoundWarpBrush (int size, float softness);

    void renderDab() override;
    const SxImageAlphaByte* getDab (float scale) override;

private:
    int size;
    float softness;
    std::unique_ptr<SxImageAlphaByte> dab, scaled;
    float scaledFor = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRoundWarpBrush)
};

/** Makes the brush of a stroke from its size (truncated), softness and third setting. */
using SxWarpBrushFactory = std::unique_ptr<SxWarpBrush> (*) (int size, float softness, float setting);

/** Installs the factory strokes build their brushes with; null restores the round brush. */
void setWarpBrushFactory (SxWarpBrushFactory factory) noexcept;

//==============================================================================
/** Every pixel of the area (inclusive; the whole destination when null; clipped to it)
    shows the source bilinearly sampled at the displaced position, or the undisplaced
    source pixel when that position falls outside. Source, destination and field must
    have the same size; otherwise nothing is written. The source may be the destination. */
void warpByDisplacement (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxDisplacementField& field, float strength, const SxRect* area);

/** Applies every stroke in order. */
void applyWarpStrokes (SxDisplacementField& field, const std::vector<SxWarpStroke>& strokes);

/** Builds the stroke's brush (softness 1) and applies dabs along the points resampled at a
    fifth of the dab width (one dab for a single point, nothing for none). */
void applyWarpStroke (SxDisplacementField& field, const SxWarpStroke& stroke);

/** One dab centred on the current point; the previous point gives the push direction.
    Only cells inside the field under non-zero dab bytes change. */
void applyWarpDab (SxDisplacementField& field, SxPoint current, SxPoint previous, float strength,
                   SxWarpBrush& brush, int mode);
