#pragma once

#include "core/geometry/SxGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <cstring>

/**
    How the drawing tools turn pointer events into points, shared by every tool.

    A point's spare fields carry the pen: aux1 the pressure, aux2 the orientation, aux3
    tilt x in its low 32 bits and tilt y in its high 32 bits (each a float's bit
    pattern), as the stroke model stores them.
*/
namespace SxToolPoints
{
    /** The event's pen pressure. A mouse reports 0 ("no pressure"), which would paint
        nothing: anything not above 0 counts as full pressure. */
    inline float pressureOf (const juce::MouseEvent& e) noexcept
    {
        return e.pressure > 0.0f && std::isfinite (e.pressure) ? juce::jmin (e.pressure, 1.0f) : 1.0f;
    }

    /** The event's whole-pixel position in view coordinates, with default pen fields. */
    inline SxPoint viewPointOf (const juce::MouseEvent& e) noexcept
    {
        return SxPoint ((float) e.x, (float) e.y);
    }

    inline float floatFromBits (uint32_t bits) noexcept
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    inline uint32_t bitsFromFloat (float f) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        return bits;
    }

    inline void setTilt (SxPoint& p, float tiltX, float tiltY) noexcept
    {
        p.aux3 = (int64_t) ((uint64_t) bitsFromFloat (tiltX) | ((uint64_t) bitsFromFloat (tiltY) << 32));
    }

    inline float getTiltX (const SxPoint& p) noexcept    { return floatFromBits ((uint32_t) ((uint64_t) p.aux3 & 0xffffffffu)); }
    inline float getTiltY (const SxPoint& p) noexcept    { return floatFromBits ((uint32_t) ((uint64_t) p.aux3 >> 32)); }

    /** Copies the event's pressure, orientation and tilts into the point. */
    inline void takePen (SxPoint& p, const juce::MouseEvent& e) noexcept
    {
        p.aux1 = pressureOf (e);
        p.aux2 = e.orientation;
        setTilt (p, e.tiltX, e.tiltY);
    }

    /** The whole-pixel rectangle p ± h. */
    inline SxRect rectAround (const SxPoint& p, int h) noexcept
    {
        return { p.x - (float) h, p.y - (float) h, p.x + (float) h, p.y + (float) h };
    }

    /** The smallest rectangle holding both (either may be empty). */
    inline SxRect joinRects (const SxRect& a, const SxRect& b) noexcept
    {
        if (a.isEmpty()) return b;
        if (b.isEmpty()) return a;
        return { juce::jmin (a.left, b.left), juce::jmin (a.top, b.top), juce::jmax (a.right, b.right), juce::jmax (a.bottom, b.bottom) };
    }

    /** How many dabs fit into the distance at the spacing: the whole number of spacings,
        or -1 when the spacing is unusable (not above 0, or so small that the count would
        run away), in which case the caller places a single dab at the far end. */
    inline int dabCount (float distance, float spacing) noexcept
    {
        constexpr float maxDabsPerEvent = 100000.0f;

        if (! (spacing > 0.0f) || ! std::isfinite (distance) || ! (distance / spacing < maxDabsPerEvent))
            return -1;

        return (int) (distance / spacing);
    }

    /** Places dabs from `from` toward `to`, one per whole spacing (the first a spacing
        away from `from`), each carrying `to`'s other fields; one dab at `to` when the
        spacing is unusable. place (point) places one and returns its rectangle; the
        joined rectangle is returned. */
    template <typename PlaceDab>
    SxRect placeDabsBetween (const SxPoint& from, const SxPoint& to, float spacing, PlaceDab&& place)
    {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float d = ::distanceBetween (from, to);
        const int n = dabCount (d, spacing);

        if (n < 1)
            return place (to);

        SxRect area;

        for (int i = 1; i <= n; ++i)
        {
            auto p = to;
            const float f = (float) i * spacing / d;
            p.x = from.x + f * dx;
            p.y = from.y + f * dy;
            area = joinRects (area, place (p));
        }

        return area;
    }
}
