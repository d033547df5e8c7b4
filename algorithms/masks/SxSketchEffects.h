#pragma once

#include "core/images/SxImage.h"

/**
    Colour and overlay sketch effects. Each derives a lightness map of the source, blurs it
    at radii proportional to the picture (u = max (width, height) / 1024) and works pixel
    by pixel in the HLS byte form (hue in red, lightness in green, saturation in blue),
    overlaying the lightness with the grey maps, scaling saturation and protecting
    highlights.

    Overlay of a lightness L with a grey g: L >= 128 gives 255 - (255 - L)(255 - g) / 128,
    else L g / 128 (truncated); the inverted overlay uses 255 - g. The highlight weight of
    a blurred grey b (t = b / 255) is 0 from 0.6 up, 1 below 0.45 and falls linearly
    between. "Toward the source by k" is SxPixel::lerpTowards of every byte.

    The image functions write the destination from the source; both must have the same
    size (otherwise nothing is written) and may be the same image.
*/

SxPixel sketchShadePixel (const SxPixel& source, uint8_t grey, uint8_t blur, float amount, float saturation) noexcept;
SxPixel sketchLightPixel (const SxPixel& source, uint8_t grey, uint8_t blur, float amount, float saturation) noexcept;
SxPixel sketchOverlayPixel (const SxPixel& source, uint8_t grey, uint8_t blur, float amount) noexcept;

/** pixelBrightnessContrast (-0.05, 0.55) weighted toward the mid-tones of the grey. */
SxPixel midtoneContrastPixel (const SxPixel& source, uint8_t grey, float amount) noexcept;

void sketchColour (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                   float shadeAmount, float lightAmount, float saturation);
void sketchColourLight (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float saturation);
void sketchOverlay (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount);

/** sketchColour of the source after levels with gamma 0.4. */
void sketchColourLevelled (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                           float shadeAmount, float lightAmount, float saturation);

/** sketchColourLevelled, then dodge/burn of the mid-tones (125..175) and a squared
    multiply of the shadows (0..75) through tone-band masks. */
void sketchColourToned (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                        float shadeAmount, float lightAmount, float saturation);

/** Desaturated (keeping colourKeep of the colour), sketched and sharpened outside the
    shadows. */
void sketchDesaturated (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                        float shadeAmount, float lightAmount, float sharpen, float colourKeep);

/** Mask byte trunc (x x 255) with grey = (R + G + B) / 3 and x = 1 inside low..high,
    falling linearly to 0 over the feather on either side. The mask must have the
    image's size. */
void toneBandMask (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int low, int high, int feather);

/** x = 1 for low <= grey < high; otherwise 1 - |grey - high| / feather (limited) below
    high + feather (grey values below low included), else 0. */
void toneBandMaskUpper (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int low, int high, int feather);
