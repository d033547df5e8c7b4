#pragma once

#include "core/images/SxImage.h"

#include <functional>
#include <vector>

/**
    Blurs of colour, alpha and plain grey images, and the small routines they share.

    Every blur takes the source first and the destination second; the two may be the
    same image. Box windows are clipped to the images (the smaller extent of the two
    where sizes differ): near the edges fewer pixels are covered and the divisor
    shrinks, no edge value is repeated. Window sums run in single-precision floats and
    means are truncated toward zero. The box blurs cost the same per pixel for any
    radius (column sums plus a running row sum).
*/

//==============================================================================
// Colour images.

/** Box mean over a (2s + 1)^2 window, s = trunc (radius + 0.5); a radius below 1 copies.
    All four bytes alike; float sums, truncated means. */
void boxBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

/* boxBlurRows, the blur with a pass after each finished row, is in SxBoxBlurRows.h. */

/** Radius <= 0 copies. Below 3 a fractional radius blends the box blurs of its floor and
    ceiling by the fraction (a whole radius is one box blur); from 3 upwards two box passes
    at half the radius. */
void fastBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

/** fastBlur with the floor/ceiling blend applied at every fractional radius. */
void fastBlurSmooth (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

/** fastBlurSmooth of an image from itself, a chunk of rows at a time, with no full-size
    image for the blur: chunkDone (c0, c1, blurRows) runs, on one of several threads, once
    rows [c0, c1) of the blur are final, blurRows holding them one after another (the
    image's width each). Rows [c0, c1) of the image still hold the source then, and
    chunkDone may overwrite them; it must not touch other rows. False, with nothing
    called, where the blur is not made this way (a null image, a radius whose blur is a
    copy or a single box below 3, windows too tall for the image): the caller then blurs
    into an image of its own. */
using BlurChunkDone = std::function<void (int firstRow, int endRow, const SxPixel* blurRows)>;
bool fastBlurSmoothInChunks (SxImageRgbaBytes& image, float radius, int chunkRows, const BlurChunkDone& chunkDone);

/** boxBlur with the colour weighted by alpha: alpha is the plain mean, R, G and B the
    alpha-weighted means (0 where every covered pixel is transparent). */
void boxBlurAlphaWeighted (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

/** Stack blur (triangle weights r + 1 - |i|, edge pixels repeated), horizontal then
    vertical, with r = trunc (radius); below 1 copies. Images of different sizes are left alone. */
void stackBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

/** Averages n = trunc (length) samples along a line at the angle (radians) from every
    pixel, optionally both ways; colour weighted by alpha. Images of different sizes are
    left alone. */
void motionBlur (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                 float length, float angle, bool bothDirections);

//==============================================================================
// Alpha images.

/** The alpha twin of boxBlur. With an area only the positions inside it (edges included,
    truncated) are written; the windows still read the whole image. */
void boxBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                   float radius, const SxRect* area = nullptr);

void fastBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius);
void fastBlurSmoothAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius);

/** Gaussian blur in place, columns then rows, with lines extended by their end values
    and integer taps from makeGaussianCurve; nothing happens for radius <= 0. */
void gaussianBlurAlpha (SxImageAlphaByte& image, float radius);

//==============================================================================
// Plain grey images.

/** Float box mean; the half window is at least 1; the area is limited to the image. */
void boxBlurGrayFloat (const GrayFloatImage& source, GrayFloatImage& destination,
                       float radius, const SxRect* area = nullptr);

/** Normalised separable raised-cosine window of 2c + 1 taps, c = trunc (radius + 0.5). */
void cosineBlurGrayFloat (const GrayFloatImage& source, GrayFloatImage& destination,
                          float radius, const SxRect* area = nullptr);

/** The alpha box blur on 16-bit values; a radius below 1 copies. */
void boxBlurGray16 (const Gray16Image& source, Gray16Image& destination,
                    float radius, const SxRect* area = nullptr);

//==============================================================================
// Shared routines.

/** destination = (other x k + destination x (256 - k) + 127) >> 8, k = trunc (amount x 256).
    Nothing happens when the other image is smaller than the destination. */
void blendAlphaImages (SxImageAlphaByte& destination, const SxImageAlphaByte& other, float amount);

/** A new heap copy, owned by the caller. */
SxImageAlphaByte* cloneAlphaImage (const SxImageAlphaByte& image);

/** The integer Gaussian of 2h + 1 taps for the standard deviation: the centre 255 at
    index h, tap +-i = trunc (exp (-i^2 / (2 sigma^2)) x 255). */
std::vector<int> makeGaussianCurve (double standardDeviation, int& halfLength);

/** Copies the whole buffer for equal sizes, otherwise the area both images cover. */
void copyGray16Image (Gray16Image& destination, const Gray16Image& source);
