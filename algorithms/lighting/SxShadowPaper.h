#pragma once

#include "SxShading.h"

/**
    Ray-marched shadows of a height field that shades itself from the lights of a
    shading: a plain marched shadow with a soft blur, a contact shadow that marks only
    where the ray grazes the surface, and the shadow-paper pass, which also consults a
    second height field (the paper) and splits its rows over two threads.

    Each light's shadow colour (with alpha shadow strength x 255) is laid over the image by
    pixelBlendOverWithCoverage at the shadow coverage times the mask byte (255 without a
    mask; a byte 0 protects the pixel). The field may be smaller than the image: the
    shadow mask is scaled up with box resampling. A flat field (no height range) casts no
    shadow. The mask, when given, has the image's size; the paper has the field's.
*/

void rayMarchShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                      const SxHeightField& heightField, float strength);

void contactShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                     const SxHeightField& heightField, float strength);

/** The shadow-paper pass, the top half of the field's rows on a worker thread. */
void renderShadowPaper (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                        const SxHeightField& heightField, const SxHeightField& paper, float strength);

/** One band (field coordinates, inclusive; null for the whole field) of the shadow-paper
    pass, drawn over the matching image rows. */
void shadowPaperBand (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                      const SxHeightField& heightField, const SxHeightField& paper, float strength,
                      const SxRect* band);
