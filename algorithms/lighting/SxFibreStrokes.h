#pragma once

#include "core/images/SxImage.h"

/**
    Short soft strokes (fibres) scattered over the covered area of a mask, as paper fibres
    along a torn edge look, and the tapered capsule they are drawn with.
*/

/** Each covered target pixel may start one stroke, with probability mask x p / 255,
    p = (1 / density)^2 / scale; its ends lie at random within length x scale around the
    pixel. The randomness is keyed by the pixel's position (y x width + x), so the same
    arguments always give the same strokes. The colour is the given one, or with
    useSourceColour the pixel of the colour source at the matching position (the source
    may have another size). The mask must have the target's size; otherwise nothing is
    drawn. */
void scatterFibres (SxImageRgbaBytes& target, const SxImageRgbaBytes* colourSource, const SxImageAlphaByte& mask,
                    float density, float length, bool useSourceColour, uint32_t colour, float radius, float scale);

/** A capsule from (x1, y1) to (x2, y2) whose radius and opacity change linearly along it,
    with a linear cone fall-off across and round caps at the ends, composited with
    pixelBlendOverWithCoverage. Radii below the minimum draw at the minimum width with the
    opacity scaled down. Coinciding ends draw a round dab. */
void drawTaperedSegment (SxImageRgbaBytes& target, uint32_t colour, float x1, float y1, float radius1, float opacity1,
                         float x2, float y2, float radius2, float opacity2, float minimumRadius);
