#pragma once

#include "core/images/SxImage.h"

#include <juce_core/juce_core.h>

/**
    Texture passes for painterly effects: pencil-stroke masks, relief lighting with paper
    textures picked at random from the content archive (the "Gouche" and "Realism-" sets
    and sets the caller names), an oil-paint pass that also yields an outline mask, and two
    grain masks (generated value noise cached by size, and the content texture "GrainF_t").

    A texture set is a prefix followed by 1 .. 4. The relief effects seed the shared random
    generator with the seed and draw two variant indices (the second drawn once more when
    they match) and then the mix of the two textures, so one seed always gives one picture.
    A content texture that is missing leaves the image or mask unchanged.

    The relief is the bump shader of the lighting family, lit from -45 degrees at 55
    degrees elevation.
*/

/** Pencil strokes: the pencil sketch of the source, inverted, brightness 0.4 and contrast
    0.985, blurred when blur > 0, multiplied by the mask (the source's size) when given. */
void pencilStrokeMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination, const SxImageAlphaByte* mask,
                       float radius, float blur, float contrast);

/** pencilStrokeMask of the source's grey, written as opaque grey. */
void pencilStrokeRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                       float radius, float blur, float contrast);

/** pencilStrokeMask of the source's grey into a mask. */
void pencilStrokeMaskFromRgba (const SxImageRgbaBytes& source, SxImageAlphaByte& destination,
                               const SxImageAlphaByte* mask, float radius, float blur, float contrast);

/** Relief of two textures of the set prefix + 1 .. 4 in the folder, mixed at random, at
    depth x 45 + 10. A zoom below 1 magnifies the textures (the top-left part is stretched
    over the image); above 1 it acts as 1. */
void paperReliefTexture (SxImageRgbaBytes& image, int seed, float depth, const juce::String& folder,
                         const juce::String& prefix, float zoom);

/** Gouache: the image's inverted, sharpened grey mixed with two "Gouche" textures (35% of
    the texture when lighter, else 65%), lit at (depth x 45 + 15) x strength with a
    highlight of 0.35. */
void gouacheTexture (SxImageRgbaBytes& image, int seed, float depth, float strength, const juce::String& folder,
                     bool lighter, float zoom);

/** Two "Realism-" textures stretched over the image, inverted and mixed at random, lit at
    depth x 50 x strength with a highlight of 0.35. */
void realismTexture (SxImageRgbaBytes& image, int seed, float depth, float strength, const juce::String& folder);

/** Oil paint at a working size of at most 1500 pixels (limitSize) or the image's width,
    flattened onto grey and painted with the brush mask; outlineOut receives a new outline
    mask of the image's size (owned by the caller) from the painted picture. */
void oilOutlineTexture (SxImageRgbaBytes& image, SxImageAlphaByte*& outlineOut, const SxImageAlphaByte& brushMask,
                        float detail, float strength, float oil, float spread, bool limitSize);

/** A grain mask of value noise and film grain, made once per size and kept for the process:
    a later call of the same size gets the kept grain whatever its seed and scale. Not
    locked; one thread at a time. */
void cachedGrainTexture (SxImageAlphaByte& mask, int seed, float scale);

/** Forgets the kept grain (tests, low memory). */
void releaseCachedGrainTexture();

/** The content texture "GrainF_t" tiled over the mask at 4500 / texture width x 0.15 x
    scale, shifted by tileOffset whole textures. */
void contentGrainTexture (SxImageAlphaByte& mask, int tileOffset, float scale);
