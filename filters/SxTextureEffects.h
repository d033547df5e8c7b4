#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Texture effects: pixels displaced by a texture (and the oil-on-canvas look built on
    it), a fibre texture for masks, jittered pixels, a jittered grid of points and mask
    edges eroded by value noise.

    The content textures come from the content archive: "Canvas" of the group
    "Oil_Effect_General" and "Fibers" of the caller's group. A missing or undecodable
    texture leaves the result as if the effect had nothing to add (see each function).
    Images of different sizes given as source and destination are left alone.
*/

/** The destination becomes a copy of the source; then every source pixel (x, y) moves to
    (trunc (sin (a) x f x strength + x), trunc (cos (a) x f x strength + y)) with f the
    texture value / 255 (the texture resized by scale with a box average, sampled
    bilinearly and tiled) and a = f x 2 pi, in single precision. A texture that is empty
    or whose scaled size is 0 or too large leaves the copy. */
void displaceByTexture (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                        const SxImageAlphaByte& texture, float scale, float strength);

/** displaceByTexture by "Canvas" (scale amount x 0.15 + 2, strength amount x 0.75), then a
    median at radius trunc (amount x 0.5 + 1). Without the texture, a copy of the source. */
void oilCanvasEffect (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount);

/** Every byte v becomes trunc (v / 20 x 193) below 20, trunc ((1 - (v - 20) / 30) x 65 + 128)
    below 50, and 128 from 50 on. */
void fiberToneCurve (SxImageAlphaByte& mask);

/** fiberToneCurve, then the group's "Fibers" (resized bilinearly to the mask) lightens
    values above 128 and darkens those below; then every byte is scaled by the contrast
    unless it is 1. Without the texture the mask is left unchanged. */
void fiberTexture (SxImageAlphaByte& mask, juce::String group, float contrast);

/** Seeds the shared generator; every source pixel moves by two draws a, b to
    (trunc (a x distance + x - distance / 2), trunc (b x distance + y - distance / 2)).
    Source and destination may be the same image (then a pixel moved forward moves again). */
void jitterPixels (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float distance, int seed);
void jitterAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float distance, int seed);

/** (trunc (height / spacing + 2)) rows of (trunc (width / spacing + 2)) points, each within
    half a spacing of its grid position (c x spacing, r x spacing), drawn from the seeded
    shared generator. A spacing of 0 or less (or a grid too large to hold) gives none. */
std::vector<SxPoint> jitteredGridPoints (int width, int height, int spacing, int seed);

/** Clears runs of the destination where the source's fully bright (255) regions begin,
    scanning rows both ways and then columns both ways; run lengths are about half of
    ValueNoise (seed).noise2D (x / scale, y / scale) x strength. A scale of 0 or less or a
    strength below 0 erodes nothing. Source and destination may be the same image. */
void erodeEdgesWithNoise (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                          int scale, int seed, double strength);

/** pencilSketchAlpha (source, destination, radius, contrast); the two middle values are
    not used. */
void pencilSketchAlphaWithOptions (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                                   float radius, float unused1, float unused2, float contrast);
