#pragma once

#include "SxBrush.h"
#include "SxStroke.h"
#include "core/geometry/SxSegment.h"

#include <vector>

/**
    Turning a photograph or a mask into a list of strokes that imitates a drawing:
    traced outlines jittered into several loose strokes, ink lines from photocopy
    masks, hatching built from short segments that follow the image's lines, and
    regular stroke patterns oriented by brightness; and four entry points that draw
    pencil pictures with them.

    Strokes are appended to the caller's list (generateStrokePattern empties it first)
    with the default stroke values unless stated, opacity 1 and style 0. The colour at
    a point is the image pixel at the truncated coordinates (transparent black
    outside). Randomness comes from hashRandomFloat with fixed counters, so the same
    image, arguments and seed give the same strokes.
*/

/** Traced outlines of a photocopy mask of the image, thinned, filtered (curves no longer
    than minLength dropped) and smoothed, cut into pieces of about 200 pixels; each piece
    followed by 1 to 10 jittered copies of itself. */
void strokesFromImageOutlines (const SxImageRgbaBytes& image, std::vector<SxStroke>& out,
                               float thinDistance, float smoothing, float minLength);

/** Ink lines traced from two photocopy masks of the image (plain, and an edge-enhanced
    version). */
void sketchStrokesFromImage (const SxImageRgbaBytes& image, std::vector<SxStroke>& out,
                             float photocopyRadius, float thinDistance, float smoothing, float minLength);

/** The mask's traced outlines (fixed threshold), thinned, filtered and smoothed, cut into
    pieces of about 20 pixels, each coloured from the image at its clamped middle point. */
void strokesFromMask (const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, std::vector<SxStroke>& out,
                      float thinDistance, float smoothing, float minLength);

/** As strokesFromMask with the band low .. high and no thinning, filtering or smoothing. */
void strokesFromMaskBand (const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, int low, int high,
                          std::vector<SxStroke>& out);

/** Short straight segments along the bright lines of a mask: from seeds on a grid of
    gridStep, a flood through pixels above 100 finds the farthest point (between
    minReach and maxReach x 0.7 away) that a straight line of bright pixels reaches.
    Pixels already covered by a segment seed nothing more. */
void extractSegments (const SxImageAlphaByte& mask, std::vector<SxSegment>& out,
                      float minReach, float maxReach, float gridStep, float floodStep);

/** True when every pixel of the integer line from a to b (ends included, coordinates
    truncated) is at least the threshold; pixels outside the mask count as 0. */
bool lineStaysAbove (const SxPoint& a, const SxPoint& b, int threshold, const SxImageAlphaByte& mask);

/** Hatching strokes chained from the segments of two photocopy masks of the image;
    density is a percentage (the share of segments that seed a chain). A density of 0 or
    less, or an image without segments, gives nothing. */
void pencilHatchingStrokes (const SxImageRgbaBytes& image, std::vector<SxStroke>& out, int density, int seed,
                            float photocopyRadius, const SxBrush& brush);

/** As pencilHatchingStrokes over the segments of the image's outline mask. */
void outlineHatchingStrokes (const SxImageRgbaBytes& image, std::vector<SxStroke>& out, int density, int seed,
                             const SxBrush& brush, float outlineSmoothing);

/** Regular stroke patterns: type 0 a grid of strokes oriented by brightness, 1 random
    strokes, 7 and 9 template curves placed on a grid; other types give nothing. The first
    stroke made configures the brush (diameter, the stroke's opacity, softness 1, dab
    built). A mask, when given, gates (value >= 11) and optionally sets the opacity of
    types 0 and 1; its value at a point outside it is read at the nearest edge pixel. */
void generateStrokePattern (const SxImageRgbaBytes& image, const SxImageAlphaByte* mask, int type, int count,
                            int seed, float length, float jitter, float diameter, float angleOffset,
                            SxBrush& brush, std::vector<SxStroke>& out, float angleRange,
                            bool useMaskOpacity, bool useImageColor, SxPixel color);

/** A brightness-oriented pattern plus hatching, drawn in pencil onto the target. */
void drawPencilSketch (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, int count, int seed,
                       float length, float jitter, float diameter, float angleOffset, float strength,
                       const SxImageAlphaByte* paperTexture, float textureScale);

/** Hatching drawn in pencil onto the target. */
void drawPencilHatching (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, int density, int seed,
                         float diameter, float strength, const SxImageAlphaByte* paperTexture, float textureScale);

/** outlineHatchingStrokes run on the image resampled to fit 1500 x 1500 (small images
    grow, large ones shrink), the strokes then scaled back to the image and given the colour. */
void outlineHatchingAtWorkingSize (const SxImageRgbaBytes& image, std::vector<SxStroke>& out, int density,
                                   int seed, float diameter, SxPixel color, float outlineSmoothing);

/** The outline hatching drawn in pencil onto the target. */
void drawPencilOutline (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, int density, int seed,
                        float diameter, float strength, const SxImageAlphaByte* paperTexture, float textureScale,
                        SxPixel color, float outlineSmoothing);
