#pragma once

#include "core/images/SxImage.h"

/**
    Photocopy: two recursive Gaussian blurs of a grey version of the image are compared;
    pixels much darker than their wide surroundings become dark, the rest light, with the
    dark and light ramps taken from histograms of the ratio of the two blurs.

    The blurs are fourth-order recursive approximations of a Gaussian, so they cost the
    same per pixel whatever the radius. Source and destination may be the same image;
    a destination smaller than the source is refused (nothing changes).
*/

/** The coefficient sets of the recursive Gaussian of one standard deviation: causal and
    anticausal numerators, denominators and boundary terms, five doubles each. */
void findIirConstants (double* n_p, double* n_m, double* d_p, double* d_m,
                       double* bd_p, double* bd_m, double standardDeviation) noexcept;

/** destination[k x step] = trunc (clamp (forward[k] + backward[k], 0, 255)) for k < count. */
void transferIirPixels (const double* forward, const double* backward, uint8_t* destination,
                        int step, int count) noexcept;

/** Colour to colour: R = G = B = the photocopy value, alpha from the source pixel.
    maskRadius sets the wide blur (|maskRadius| + 1), sharpness the narrow one
    (|max (1, (1 - sharpness) x 10)| + 1); whiteFraction (0..1) of the light ratios turn white. */
void photocopy (SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                float maskRadius, float sharpness, float whiteFraction);

/** Colour to mask: the value is written as the mask byte. */
void photocopyToAlpha (SxImageRgbaBytes& source, SxImageAlphaByte& destination,
                       float maskRadius, float sharpness, float whiteFraction);

/** Mask to mask: the grey is the source byte itself. */
void photocopyAlpha (SxImageAlphaByte& source, SxImageAlphaByte& destination,
                     float maskRadius, float sharpness, float whiteFraction);
