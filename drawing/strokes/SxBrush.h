#pragma once

#include "core/images/SxImage.h"

#include <memory>

/** Dab sides are limited to this many pixels whatever diameter a brush is given, so a
    damaged stroke cannot ask for a dab of billions of pixels; far above any brush the
    tools offer (they stop at 250). */
constexpr float sxMaxBrushDiameter = 4096.0f;

//==============================================================================
/**
    A brush turns a diameter, a softness and an opacity into a dab: a small square
    mask holding how strongly one touch of the brush affects each pixel around its
    centre. SxBrush makes a circular dab with a smooth (smoothstep) fall-off over the
    outer `softness` share of the radius; the stamping operations apply it point by
    point along a stroke.

    Every user calls createDab right after constructing. A brush is used by one
    thread at a time: getDab keeps a one-entry cache of the last scaled dab.
*/
class SxBrush
{
public:
    SxBrush (float diameter, float softness, float opacity);
    virtual ~SxBrush() = default;

    /** Rebuilds the dab at scale 1: side max (int (diameter + 0.99), 1), centre at
        side / 2 measured at integer pixel positions, value int (f x 255). */
    virtual void createDab();

    /** The dab for this scale (creating the scale-1 dab first when there is none): the
        dab itself when the size matches, else the cached scaled dab, rebuilt bilinearly
        when its size differs. The angle is ignored by these round brushes. Owned by the
        brush, valid until the next createDab or getDab at another scale. */
    virtual SxImageAlphaByte* getDab (float scale, float angle);

    /** The byte at (int x, int y) of the image the last getDab returned; the caller keeps
        the position inside that image. */
    virtual uint8_t getDabValue (float x, float y) const noexcept;

    float getDiameter() const noexcept       { return diameter; }
    float getSoftness() const noexcept       { return softness; }
    float getOpacity() const noexcept        { return opacity; }
    void setDiameter (float d) noexcept      { diameter = d; }
    void setSoftness (float s) noexcept      { softness = s; }
    void setOpacity (float o) noexcept       { opacity = o; }

protected:
    /** The shared dab builder; falloff (t) gives the ring's share for t in (0, 1]. */
    template <typename Falloff>
    void buildDab (Falloff falloff);

    std::unique_ptr<SxImageAlphaByte> dab;          ///< the dab at scale 1
    std::unique_ptr<SxImageAlphaByte> scaledDab;    ///< the last dab made for another scale
    const SxImageAlphaByte* lastDab = nullptr;      ///< what the last getDab returned
    float diameter;
    float softness;
    float opacity;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrush)
};

//==============================================================================
/** A harder-edged brush for pencil strokes: the ring falls off as t to the fourth. */
class SxPencilBrush : public SxBrush
{
public:
    using SxBrush::SxBrush;

    void createDab() override;
};
