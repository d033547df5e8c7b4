#pragma once

#include "core/images/SxImage.h"

/**
    Integer colour conversions of one colour, and copies of single pixels, rows and
    columns between an image and a plain byte buffer.

    Components are 0..255 on input; hue is in degrees (0..359) for HSV and HSL here.
    The conversions replace their arguments in place.

    A colour line buffer holds four bytes a pixel in the image's own order (alpha, red,
    green, blue); an alpha line buffer one byte a position. Buffers must hold a whole
    row or column; a row or column index outside the image copies nothing (reads of a
    column outside the image give transparent black).
*/

/** red, green, blue -> hue, saturation, value; float arithmetic with double divisions, outputs rounded. */
void rgbToHsvInt (int& red, int& green, int& blue) noexcept;

/** hue, saturation, value -> red, green, blue, rounded; a hue outside 0..360 leaves the arguments. */
void hsvToRgbInt (int& hue, int& saturation, int& value) noexcept;

/** red, green, blue -> hue, saturation, lightness, each rounded by + 0.5 and truncation. */
void rgbToHslInt (int& red, int& green, int& blue) noexcept;

/** hue, saturation, lightness -> red, green, blue. */
void hslToRgbInt (int& hue, int& saturation, int& lightness) noexcept;

/** (max + min) / 2 rounded to the nearest integer. */
int rgbToLightnessInt (int red, int green, int blue) noexcept;

/** red, green, blue, pullout percentage -> cyan, magenta, yellow, black (integers).
    With a pullout of 0 the complements are returned and black stays 0. */
void rgbToCmykInt (int& red, int& green, int& blue, int& pullout) noexcept;

/** cyan, magenta, yellow, black -> red, green, blue (the fourth argument is left). */
void cmykToRgbInt (int& cyan, int& magenta, int& yellow, int& black) noexcept;

//==============================================================================
/** The pixel's four bytes, or transparent black outside the image. */
void getImagePixelBytes (const SxImageRgbaBytes& image, uint8_t* bytes, int x, int y) noexcept;
void setImagePixelBytes (SxImageRgbaBytes& image, const uint8_t* bytes, int x, int y) noexcept;

void getImageRow (const SxImageRgbaBytes& image, uint8_t* buffer, int row) noexcept;
void setImageRow (SxImageRgbaBytes& image, const uint8_t* buffer, int row) noexcept;

void getAlphaRow (const SxImageAlphaByte& image, uint8_t* buffer, int row) noexcept;
void setAlphaRow (SxImageAlphaByte& image, const uint8_t* buffer, int row) noexcept;

void getImageColumn (const SxImageRgbaBytes& image, uint8_t* buffer, int column) noexcept;
void setImageColumn (SxImageRgbaBytes& image, const uint8_t* buffer, int column) noexcept;

/** The same column copies, written byte by byte. */
void getImageColumnBytes (const SxImageRgbaBytes& image, uint8_t* buffer, int column) noexcept;
void setImageColumnBytes (SxImageRgbaBytes& image, const uint8_t* buffer, int column) noexcept;
