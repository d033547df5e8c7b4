#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Masks built from a colour image: selection by colour distance, by hue, by a list of
    hues or of L*a*b* colours, a soft flood-fill selection from a seed point, brightness
    weights, a range threshold and a dithered ramp.

    Mask and image share coordinates. A mask (or L*a*b* image) that does not cover the
    colour image is refused: nothing changes. mean is (R + G + B) / 3 in integers and the
    brightness of a pixel mean / 255 in single precision. Colours are packed SxPixel words.
*/

/** Fills the mask with 255 - value, then writes value where the largest channel
    difference to the colour is below the tolerance (alpha is not compared). */
void selectByColourDistance (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, uint32_t colour,
                             int tolerance, uint8_t value);

/** Writes value where the HSV hue (degrees, wrapping at 360) is closer than the tolerance
    to hue and the saturation is above 50 (of 255); other bytes keep their values. */
void selectByHue (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int hue, int tolerance, uint8_t value);

/** Fills the mask with 255 - value, then writes value where the hue is closer than the
    tolerance to any colour's hue and the brightness is below maxBrightness. */
void selectByHueList (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                      int tolerance, float maxBrightness, uint8_t value);

/** Writes 255 where the pixel's L*a*b* (bytes / 255 through rgbToXyz and xyzToLab) lies
    closer than distance to any colour's; other bytes keep their values. */
void selectByLabDistance (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                          float distance);

/** As selectByLabDistance for an image that already holds L*, a*, b* in its second,
    third and fourth floats. */
void selectByLabDistanceFloat (const SxImageRgbaFloat& labImage, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                               float distance);

/** Scan-line flood from the seed writing the similarity
    trunc (255 - 255 sqrt (sum over R, G, B, A of ((v - seed v) / tolerance)^2)) wherever it
    raises the mask (a tolerance of 0 counts as 0.0001). At most 99999 points are taken
    from the stack, so a very large or ragged region can stay partly unfilled. A seed
    outside the image changes nothing. */
void softFloodSelect (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, const SxPoint& seed,
                      int redTolerance, int greenTolerance, int blueTolerance, int alphaTolerance);

/** |mean / 255| of the colour. */
float brightnessOf (uint32_t colour) noexcept;

/** 0 outside (low, high); a smooth rise to 1 at the middle of the band and fall after it. */
float brightnessBandWeight (uint32_t colour, float low, float high) noexcept;

/** 1 from high, 0 at or below high - width, a smooth step between. */
float brightnessHighWeight (uint32_t colour, float high, float width) noexcept;

/** Bytes in [low, high) become value, every other byte 255 - value. */
void thresholdAlphaRange (SxImageAlphaByte& mask, int low, int high, uint8_t value);

/** Each byte p becomes clamp (trunc ((randomFloat () - 0.5) x 3 + (1 - (1 - x)^2) x 255))
    with x = p / (high - low) turned over and limited to 0..1; high <= low changes nothing. */
void ditheredRamp (SxImageAlphaByte& mask, int low, int high);
