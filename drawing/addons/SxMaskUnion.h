#pragma once

#include "core/geometry/SxGeometry.h"

class SxImageAlphaByte;

/** Adds the coverage of b to a: a = a + (255 - a) x b / 255 (the division truncating)
    for every pixel of the area (its minX, minY to maxX, maxY inclusive, the loops
    starting at the integer parts), or of the whole of a when area is null. The result
    never decreases and is 255 wherever either input is 255.
    The area is clipped to both images, so a mask smaller than the area never reads or
    writes outside its buffer. */
void unionAlphaMasks (SxImageAlphaByte& a, const SxImageAlphaByte& b, const SxRect* area = nullptr);
