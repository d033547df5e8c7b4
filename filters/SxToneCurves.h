#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Tone curves through control points, the integer RGB <-> hue-lightness-saturation
    conversions on the 0..255 scale, and single-image colour adjustments.

    Channel arithmetic is 8-bit: results truncate toward zero and are limited to
    0..255. Where an operation takes an optional area it walks the integer positions
    from the truncated left and top edges up to and including the right and bottom
    edges, after clipping the area to the image with SxRect::clipTo (an empty area
    means the whole image). Source and destination may be the same image.
*/

//==============================================================================
// Tone curves. A curve maps 0..1 onto 0..1; control points come sorted by x and
// only their x and y are read.

/** The natural cubic spline through p0..p3 (plus end points at x = 0 and x = 1 taken
    from p0's and p3's y when those are missing), evaluated at x rounded up to the next
    1/255 step from the start of its segment and limited to 0..1. An x outside every
    segment gives p3's y as it is. Single precision. */
float curveValue (float x, const SxPoint& p0, const SxPoint& p1, const SxPoint& p2, const SxPoint& p3);

/** As curveValue over the caller's list, into which the missing end points are
    inserted (front and back). The segment test includes its upper end; a list of one
    point gives that point's y, an empty list 0. */
float curveValueFromPoints (float x, SxPointList& points);

/** Limits every point's x to 0..1 in the caller's list, adds the end points, then
    appends trunc (curve (j / 255) x 255) for j = 0..255 to out. */
void makeCurveTable (std::vector<int>& out, SxPointList& points);

//==============================================================================
// HSL on pixels: after pixelRgbToHsl the red byte holds the hue (0..255 for a full
// turn, 42.5 per sixth), green the lightness and blue the saturation. Alpha is never
// touched. Both directions truncate.

/** Hue (0..255 for a full turn), lightness and saturation of a colour in double
    precision, before any rounding; the byte forms round or truncate these. */
void rgbToHslValues (int r, int g, int b, double& hue, double& lightness, double& saturation) noexcept;

void pixelRgbToHsl (SxPixel& pixel) noexcept;
void pixelHslToRgb (SxPixel& pixel) noexcept;

/** One channel of the HSL -> RGB conversion: hue wraps once by 255 into 0..255;
    the result is value x 255 truncated. */
int hueToChannel (double m1, double m2, double hue) noexcept;

/** (max + min) / 2 of red, green and blue of a packed SxPixel word, integer division. */
int pixelLightness (uint32_t packedPixel) noexcept;

//==============================================================================
// Adjustments.

/** Each colour byte becomes trunc (c x (1 - amount) + grey x amount) with
    grey = trunc (R x rw + G x gw + B x bw) (single precision), both limited; alpha is
    the source's. Walks the destination (or the area clipped to it); the source reads as
    transparent black outside itself. */
void desaturateWeighted (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         float redWeight, float greenWeight, float blueWeight, float amount,
                         const SxRect* area = nullptr) noexcept;

/** Each value becomes trunc (R x rw + G x gw + B x bw) of the source pixel, limited.
    Walks the destination (or the area clipped to it) where the source covers it. */
void grayToAlpha (SxImageAlphaByte& destination, const SxImageRgbaBytes& source,
                  float redWeight, float greenWeight, float blueWeight,
                  const SxRect* area = nullptr) noexcept;

/** Brightness -1..1 (negative scales toward black, positive lifts toward white),
    contrast -1..1 (limited to +-0.99) through 256-entry tables; alpha stays. Walks the
    source (or the area clipped to it) where the destination covers it. */
void brightnessContrast (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         float brightness, float contrast, const SxRect* area = nullptr) noexcept;

/** As brightnessContrast with an additive brightness: j + 100 x brightness, truncated
    and limited, so a negative brightness darkens. */
void brightnessContrastAdditive (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                 float brightness, float contrast, const SxRect* area = nullptr) noexcept;

/** The tables of brightnessContrast applied to every value of a single-channel image. */
void brightnessContrastAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& source,
                              float brightness, float contrast) noexcept;

/** The same adjustment on one value 0..1, in single precision and without tables
    (a contrast of exactly 1 uses the exponent 127). */
float brightnessContrastValue (float value, float brightness, float contrast) noexcept;

/** Brightness and contrast on one pixel (red, green, blue) or one byte, through tables
    cached in static storage and rebuilt when the pair changes. Not thread-safe. */
void pixelBrightnessContrast (SxPixel& pixel, float brightness, float contrast) noexcept;
void pixelValueBrightnessContrast (uint8_t& value, float brightness, float contrast) noexcept;

/** Adds trunc (amount x 100) to every pixel's hue byte, wrapping at 256. In place. */
void hueShift (SxImageRgbaBytes& image, float amount) noexcept;

/** Every pixel's red, green and blue through one 256-entry table; alpha untouched. */
void applyChannelTable (SxImageRgbaBytes& image, const uint8_t* table) noexcept;

/** Each colour byte becomes trunc ((c / 255)^exponent x 255), limited, per channel.
    In place; alpha stays. */
void gammaColour (SxImageRgbaBytes& image, float exponent) noexcept;

/** Every value becomes trunc ((v / 255)^exponent x 255), limited. In place. */
void gammaAlpha (SxImageAlphaByte& image, float exponent) noexcept;

/** Every colour byte of 128 or more becomes 255 minus itself; alpha stays. */
void solarize (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept;

/** Per-channel median over a (2r + 1)^2 window, r the radius rounded, edges clamped;
    the destination's alpha stays. A radius of 0 or below, or one whose triple exceeds
    the destination's width or height, copies the source instead. */
void medianFilter (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

/** The first index at which the running sum of the counts reaches the threshold;
    0 when it never does. */
int histogramPercentile (const int* counts256, int threshold) noexcept;
