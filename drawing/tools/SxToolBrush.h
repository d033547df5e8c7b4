#pragma once

#include "drawing/strokes/SxBrush.h"

#include <memory>

/**
    The soft round brush a brush tool paints with, and the three settings it is made
    from: diameter (the size truncated to whole pixels), softness and opacity. Every
    setter rebuilds the brush and its dab, so dabs are made once per change, never per
    dab placed. Each tool has its own.
*/
class SxToolBrush
{
public:
    SxToolBrush()                                           { rebuild(); }

    void setOpacity (float newOpacity)                      { opacity = newOpacity; rebuild(); }
    void setSize (float newSize)                            { size = newSize; rebuild(); }
    void setSoftness (float newSoftness)                    { softness = newSoftness; rebuild(); }

    float getOpacity() const noexcept                       { return opacity; }
    float getSize() const noexcept                          { return size; }
    float getSoftness() const noexcept                      { return softness; }

    SxBrush& get() noexcept                                 { return *brush; }

    /** The width of the dab at scale 1. */
    int getDabWidth() const                                 { return brush->getDab (1.0f, 0.0f)->width; }

private:
    void rebuild()
    {
        brush = std::make_unique<SxBrush> ((float) (int) size, softness, opacity);
        brush->createDab();
    }

    std::unique_ptr<SxBrush> brush;
    float opacity = 0.5f;
    float size = 40.0f;
    float softness = 1.0f;
};
