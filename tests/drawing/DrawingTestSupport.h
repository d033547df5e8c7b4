#pragma once

#include "drawing/strokes/SxBrush.h"
#include "drawing/strokes/SxStroke.h"

#include <gtest/gtest.h>

namespace drawingtest
{
    /** A brush whose dab is a side x side square of one value, so stamping arithmetic
        can be checked against exact numbers. */
    struct FlatBrush : SxBrush
    {
        FlatBrush (int side, uint8_t value) : SxBrush ((float) side, 0.0f, 1.0f), dabValue (value) {}

        void createDab() override
        {
            const int n = (int) getDiameter();
            dab.reset (new SxImageAlphaByte (n, n));
            std::fill (dab->data, dab->data + (size_t) n * (size_t) n, dabValue);
            scaledDab.reset();
        }

        uint8_t dabValue;
    };

    inline SxImageAlphaByte filledMask (int w, int h, uint8_t value)
    {
        SxImageAlphaByte m (w, h);
        std::fill (m.data, m.data + (size_t) w * (size_t) h, value);
        return m;
    }

    inline bool sameBytes (const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
            && std::equal (a.data, a.data + (size_t) a.width * (size_t) a.height, b.data);
    }

    inline SxPoint pointAt (float x, float y, float weight = 1.0f)
    {
        SxPoint p (x, y);
        p.aux1 = weight;
        return p;
    }

    inline SxStroke strokeThrough (std::initializer_list<SxPoint> points, float diameter, int style = 0, float opacity = 1.0f)
    {
        SxStroke s;
        s.mLine = points;
        s.mDiameter = diameter;
        s.strokeStyle = style;
        s.mOpacity = opacity;
        return s;
    }

    /** A filled rectangle of the value in a zero mask. */
    inline SxImageAlphaByte rectMask (int w, int h, int left, int top, int right, int bottom, uint8_t value)
    {
        SxImageAlphaByte m (w, h);
        m.fillRect (SxRect ((float) left, (float) top, (float) right, (float) bottom), value);
        return m;
    }

    /** A disc of the value with a hole of 0 (a ring), centred. */
    inline SxImageAlphaByte ringMask (int size, float outer, float inner, uint8_t value)
    {
        SxImageAlphaByte m (size, size);
        const float c = (float) size * 0.5f;

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float d = std::hypot ((float) x + 0.5f - c, (float) y + 0.5f - c);
                m.getLinePointer (y)[x] = (d < outer && d >= inner) ? value : 0;
            }

        return m;
    }
}
