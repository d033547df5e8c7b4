#pragma once

#include "core/images/SxImage.h"

/**
    A median of a colour image over sliding histograms, an edge mask made as a difference
    of two Gaussian blurs, and the set-up steps of a bump map (light parameters for the
    linear map without inversion, and a pixel row turned into a height row).
*/

/** Median of R, G and B over the (2a + 1)^2 window (a = radius rounded, halves away from
    zero; edges replicated): the smallest value whose running count reaches
    ceil (b^2 / 2); alpha from the source pixel. A radius of 0 or less, or 3 x radius
    beyond the width or height, copies. Source and destination may be the same image;
    a destination of another size is refused. */
void medianFilterHistogram (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

/** max (0, blur (trunc (radius)) - blur (trunc (radius + 2))) with gaussianBlurAlpha, each
    radius limited to 1..20, then stretched so the largest byte becomes about 255. A
    destination of another size is refused. */
void differenceOfGaussiansAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius);

/** The bump map's light and scale parameters. */
struct BumpMapParameters
{
    int lx = 0, ly = 0, nz2 = 0, nzlz = 0, background = 0;
    double compensation = 0.0;
    uint8_t lut[256] {};
};

/** Light from azimuth and elevation (degrees); depth below 1 counts as 1. */
void bumpMapInit (BumpMapParameters& parameters, float azimuth, float elevation, float depth) noexcept;

/** Packs one height byte per pixel into the start of the row: through lut of the first
    byte (fewer than 3 bytes a pixel) or of the rounded Rec. 709 luminance, scaled by the
    alpha byte when there is one. */
void bumpMapConvertRow (uint8_t* row, int width, int bytesPerPixel, bool hasAlpha, const uint8_t* lut) noexcept;
