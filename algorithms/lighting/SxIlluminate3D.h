#pragma once

#include "SxShading.h"

/**
    The illuminate-3D renderer: lights an image as a relief over a height field
    (SxShading::illuminate3D and SxShading::shadePixel), with its band worker, the texture
    relief of the material, and the same maths in split form (light maps, then their
    application) and as a grey relief shader.
*/

/** Lights the rows and columns of the band (inclusive, truncated; rows limited to the
    target) exactly as SxShading::illuminate3D lights them. */
void illuminate3DBand (const SxShading& shading, const SxImageRgbaBytes* background, SxImageRgbaBytes* target,
                       const SxImageAlphaByte* mask, const SxHeightField* heightField, const SxMaterial* material,
                       float strength, const SxRect& band);

/** Moves a position away from the field's centre by the local height:
    x' = x - (x - w/2) / (w/2) x g x 2.75 x factor (y alike), g the height at the truncated
    position clamped into the field; the result is kept inside 0 .. w - 1 (and 0 .. h - 1). */
void warpThroughHeight (float& x, float& y, const SxHeightField& field, float factor) noexcept;

/** Per pixel of the rectangle (clipped to the field; null for all), the diffuse term
    n . D of light lightIndex into diffuse and its specular highlight into specular (0 where
    the surface faces away). Both maps must have the field's size. */
void computeLightMaps (const SxShading& shading, SxHeightField& diffuse, SxHeightField& specular,
                       const SxHeightField& heightField, const SxMaterial& material, int lightIndex,
                       const SxRect* rectangle = nullptr);

/** Lights the image from the two maps of computeLightMaps: ambient plus the diffuse and
    specular terms of light lightIndex, times the exposure, all four bytes; each pixel moves
    toward that by the coverage. The maps must have the image's size. */
void applyLightMaps (const SxShading& shading, SxImageRgbaBytes& image, const SxHeightField& diffuse,
                     const SxHeightField& specular, int lightIndex, float coverage, const SxRect* rectangle = nullptr);

/** A grey relief: every output byte is the brightness of the surface under one default
    light (whatever the shading's lights), 0 where it faces away. Without a field the
    surface is flat; the field, when given, must have the output's size. */
void shadeReliefGrey (const SxShading& shading, SxImageAlphaByte& output, const SxHeightField* heightField,
                      const SxMaterial& material, const SxRect* rectangle = nullptr);
