#pragma once

#include "core/images/SxImage.h"

#include <functional>
#include <vector>

/**
    Unsharp masking: every value moves away from a blurred copy of itself by an amount,
    result = trunc (s + (s - blurred) x amount) limited to 0..255.

    Destination first, then the source; the two may be the same image. Images are
    expected to have one size; where they differ only the area both cover is written.
*/

/** Box-filter form: the blur is boxBlur at radius x 1.75; every byte, alpha included,
    is sharpened in double precision. An amount of 0 copies the source. The cost does
    not depend on the radius. */
void fastUnsharpMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                      double radius, double amount);

/** fastUnsharpMask that calls rowDone (y) once row y of the destination is final, on the
    thread that made it (rows of a band in order; bands run on several threads), so later
    per-pixel work can take each row while it is still in cache. Same bytes. */
void fastUnsharpMaskRows (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          double radius, double amount, const std::function<void (int)>& rowDone);

/** The alpha-image twin of fastUnsharpMask (boxBlurAlpha over the whole image). */
void fastUnsharpMaskAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& source,
                           double radius, double amount);

/** Gaussian form: rows then columns blurred with the kernel of makeConvolveMatrix for
    radii below 10, otherwise with three running box passes of width
    trunc (sqrt (2 pi) x 3 x radius / 4 + 0.5); all four bytes sharpened. */
void unsharpMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                  double radius, double amount);

/** Box blur at a fractional radius (blend of the blurs at the radius and at its ceiling,
    at least 1); colour bytes become trunc ((s - b) x amount + s), alpha is the source's. */
void sharpenFractional (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                        float amount, float radius);

/** The alpha twin of sharpenFractional. */
void sharpenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& source,
                   float amount, float radius);

/** The normalised Gaussian kernel for the radius: sigma = |radius| + 1, odd length
    2 x ceil (2 sigma - 0.5) + 1, each tap the mean of 50 samples over its pixel (the
    centre 51). Returns the length. */
int makeConvolveMatrix (double radius, std::vector<double>& kernel);

/** Convolves one line of lineLength pixels of bytesPerPixel bytes with the kernel; near
    the ends only the taps that fall on the line count and are renormalised; results
    rounded (+ 0.5, truncated). */
void convolveLine (const double* kernel, int kernelLength, const uint8_t* source,
                   uint8_t* destination, int lineLength, int bytesPerPixel);

/** One running box pass of width boxWidth over a line; for an even width the offset
    (-1 or +1) says which way the box leans. Each output is (sum + n / 2) / n over the n
    line positions under the box. */
void boxBlurLine (int boxWidth, int evenOffset, const uint8_t* source, uint8_t* destination,
                  int lineLength, int bytesPerPixel);
