#pragma once

#include "core/images/SxImage.h"

/**
    Edge maps from the gradient magnitude of a smoothed image, and a marker-based
    watershed that flattens an image into regions, each taking the smoothed value of its
    seed (a strict local minimum of the gradient magnitude below the threshold).

    Every function works on planar copies and writes back at the end; when the library
    fails the image is unchanged and the function returns false. Alpha never changes.
*/

/** R = G = B = trunc ((M_r + M_g + M_b) x 85), the low 8 bits, with M the gradient
    magnitude (rotation-invariant masks) of each channel of the image scaled to 0..1,
    smoothed first when sigma > 0, raised to exponent when it is not 1, normalised to
    0..1 when asked. */
bool gradientEdgesRgba (SxImageRgbaBytes& image, float sigma, float exponent, bool normalise);

/** The same on a mask with Sobel masks: byte = trunc (M x 255), the low 8 bits. */
bool gradientEdgesAlpha (SxImageAlphaByte& image, float sigma, float exponent, bool normalise);

/** Seeds where the magnitude is below threshold / 255 and a strict local minimum; the
    seeds keep the mask's smoothed value, which the watershed spreads. Images narrower or
    lower than 3 pixels have no interior to compare with: they get no seeds. */
bool watershedAlpha (SxImageAlphaByte& image, float threshold, float sigma);

/** The colour form: seeds from the grey of the image, the threshold compared with the
    magnitude as it is; R, G, B of the smoothed image spread. flag is not read. */
bool watershedRgba (SxImageRgbaBytes& image, float threshold, float sigma, bool flag);
