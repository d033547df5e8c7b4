#pragma once

#include "SxBrush.h"
#include "SxDabStamping.h"
#include "SxStroke.h"

#include <vector>

/**
    Drawing lists of strokes with a brush: into a mask dab by dab (painting or erasing
    by each stroke's style), or into a colour image the way a pencil, a soft brush or a
    loaded wet brush would. The colour renderers shuffle the strokes, fade each one out
    over its second half, and consume the list they are given.

    Every function keeps its brushes and tables to the call (the blend tables are
    built once and only read), so renders may run on several threads at once as long
    as each has its own images, strokes and brush.
*/

/** Stamps every point of every stroke as it is (callers resample first). A stroke of
    style 1 erases with stampBrushDab at its opacity; any other paints with
    paintBrushDab at value int (opacity x 255) (or int (opacity) above 1). The brush
    (diameter, softness 0.5, opacity 1) is made for the first stroke and remade only when
    a stroke needs another diameter. Returns how many brushes were made. */
int renderStrokesIntoMask (SxImageAlphaByte& mask, const std::vector<SxStroke>& strokes);

/** Reorders the strokes in place from the shared generator seeded with the seed: for
    i = 0 .. count - 2 swap i with max (int (sharedRandomFloat () x count - 1), 0).
    Returns the number of swaps (count - 1, 0 for fewer than two strokes). */
int shuffleStrokes (std::vector<SxStroke>& strokes, int seed);

/** Every stroke with points takes the colour of the image pixel under its middle point
    (int (count x 0.5)), the position clamped into the image. */
void colorStrokesFromImage (const SxImageRgbaBytes& image, std::vector<SxStroke>& strokes);

/** The fade of point i of a stroke of n >= 2 points: 1 up to int (n x 0.5), then
    (1 - (i - h) / (n - h))^2. */
float strokeFadeAt (int i, int n) noexcept;

/** Paints the strokes with pencil dabs on a copy of the image, optionally roughened by a
    paper texture (strength x 0.75), and composites the copy over the image. The order
    comes from randomFloat; with resample the points are respaced to diameter x 0.0405.
    The list is empty afterwards. */
void renderPencilStrokes (SxImageRgbaBytes& image, std::vector<SxStroke>& strokes, SxBrush& brush,
                          float strength, const SxImageAlphaByte* paperTexture, float textureScale,
                          bool resample);

/** As renderPencilStrokes with soft round dabs (stampRotatedDab) and no texture. */
void renderBrushStrokes (SxImageRgbaBytes& image, std::vector<SxStroke>& strokes, SxBrush& brush,
                         bool resample);

/** Paints the strokes straight into the image with a wet brush that picks up the colour
    under it and deposits what it carries. Only strokes of more than 5 points paint; each
    stroke turns a little (a wobble from hashRandomFloat (n, seed)). The list is empty
    afterwards. */
void paintStrokesWet (SxImageRgbaBytes& image, std::vector<SxStroke>& strokes, SxBrush& brush,
                      float opacityFactor, int seed, bool resample, float pickup);
