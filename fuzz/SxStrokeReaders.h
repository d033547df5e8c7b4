#pragma once

/**
    The stroke persistence readers behind one entry point: the fuzz target fuzz_stroke
    feeds mutated bytes through it, and the drawing tests run the regression corpus
    (tests/data/corpus/stroke/) through it under the sanitizers. The bytes are tried as
    a stroke-list document, as the text under a stroke's point-list and diameter keys,
    and as a decoded point block.
*/

#include "core/storage/SxPropertySet.h"
#include "drawing/strokes/SxStroke.h"
#include "drawing/strokes/SxStrokeFile.h"

#include <vector>

inline void readStrokeFileBytes (const void* data, size_t size)
{
    std::vector<SxStroke> strokes;
    readStrokeList (strokes, data, size);

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), (int) juce::jmin (size, (size_t) 1 << 24));

    SxPropertySet set;
    set.setValue ("mLine", text);
    std::vector<SxPoint> points;
    readPointList (points, set, "mLine");
    readPointBlock (points, data, size);

    std::vector<float> diameters;
    readDiameterBlock (diameters, text);

    // The same text as a whole stroke and a hand-tint stroke stored under a key.
    set.setValue ("s", text);
    SxHandTintStroke tint;
    tint.restoreFromPropertySet (set, "s");
}
