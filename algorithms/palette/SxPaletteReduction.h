#pragma once

#include "core/images/SxImage.h"

#include <cstdint>
#include <vector>

/**
    Palette reduction through libimagequant: the colour histogram, the palette search and
    the remapping are the library's; this is the glue around it. Large images (a side of
    500 pixels or more) are analysed on a 250 x 250 copy, the remapping always works at
    full size. Alpha is never changed: only red, green and blue take palette colours.

    Palette entries are packed like SxPixel with alpha 255. An operation that fails (a
    colour count outside 2..256, an empty image, a library error) returns an empty list
    or false and leaves the image unchanged; every library object is released on every path.
*/

/** Reduces the image in place to at most n colours (2..256); indexImage, when given, must
    have the image's size and receives each pixel's palette index. Returns the palette. */
std::vector<uint32_t> reducePalette (SxImageRgbaBytes& image, int n, bool dither, SxImageAlphaByte* indexImage);

/** As reducePalette with the palette taken from source; target is remapped. The size test
    for analysing at full size uses the target's width and height. */
std::vector<uint32_t> reducePaletteFrom (SxImageRgbaBytes& target, int n, bool dither, SxImageRgbaBytes& source);

/** Reduces the mask to at most n grey levels in place (through an opaque grey image). */
bool reduceAlphaLevels (SxImageAlphaByte& mask, int n, bool dither);

/** The palette of at most n colours for the image (left unchanged), darkest first when
    sortByBrightness is set; speed 1..10 trades quality for time. */
std::vector<uint32_t> computePalette (const SxImageRgbaBytes& image, int n, bool sortByBrightness, int speed);

/** Remaps the image in place to the given palette (1..256 entries). */
bool remapToPalette (SxImageRgbaBytes& image, const std::vector<uint32_t>& palette, bool dither);
