#pragma once

#include "SxShading.h"

#include "core/util/SxRandom.h"

/**
    An edge profile: maps a soft edge value (0..1, with its position and a scale) to a
    coverage 0..1. The base class returns the value unchanged.
*/
class SxBevelCallback
{
public:
    virtual ~SxBevelCallback() = default;
    virtual float profile (float value, float x, float y, float scale);
};

/** A hard edge: 1 for any value above 0. */
class SxBevelStraight  : public SxBevelCallback
{
public:
    float profile (float value, float x, float y, float scale) override;
};

/** A torn edge cut inside: soft values become 1 where they exceed the noise there. */
class SxBevelRipInside  : public SxBevelCallback
{
public:
    /** Noise made with seed 200's settings, then given the seed. */
    SxBevelRipInside (float noiseScale, int seed);
    float profile (float value, float x, float y, float scale) override;

    ValueNoise noise;
    float noiseScale;
};

/** A torn edge cut outside: soft values become 0 where they fall below the noise. */
class SxBevelRipOutside  : public SxBevelRipInside
{
public:
    using SxBevelRipInside::SxBevelRipInside;
    float profile (float value, float x, float y, float scale) override;
};

/** Edge types of renderBevelEdges. */
enum SxBevelEdgeType
{
    sxBevelTornPaper = 0,
    sxBevelStraight = 1,
    sxBevelRipped = 2,
    sxBevelPlain = 3
};

/**
    Draws the content through the mask with a decorated edge: torn paper (a ragged
    paper-coloured fringe round a ragged cut, lit in relief with the newsprint texture when
    a shading is given), a straight bevel, a ripped edge, or plain. Every image has the
    mask's size (other sizes draw nothing).

    The mask is first multiplied by the content's alpha and ends as the union of the outer
    (fringe) and inner (content) coverages; an unknown type draws nothing and leaves the
    mask empty. The height field, when given, receives the torn paper's relief; the fringe
    mask, when given, receives the fringe (outer minus inner) and limits the lighting. The
    edge width runs 0..1; scale is the render scale (1 for a 1024-pixel picture); the
    texture amount sets the relief texture's depth.
*/
void renderBevelEdges (SxImageRgbaBytes& target, const SxImageRgbaBytes& content, SxImageAlphaByte& mask,
                       SxHeightField* heightField, SxImageAlphaByte* fringeMask, float edgeWidth, float roughness,
                       uint32_t edgeColour, int seed, int edgeType, float heightScale, float scale,
                       bool fineTexture, SxShading* shading, float textureAmount);
