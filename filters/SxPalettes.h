#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Recolouring through lists of colours: nearest palette colour (on the calling thread or
    on two workers), projection onto the path through a palette, nearest hue of a list,
    five-colour gradient maps, posterizing, the distinct colours of an image and colour
    swatches. A palette is a vector of packed SxPixel words.

    Luminance is 0.3 R + 0.59 G + 0.11 B in double precision. Lists too short for an
    operation (an empty palette or hue list, fewer than five gradient colours, no grid
    colours) and posterize levels outside 2..256 leave the image unchanged.
*/

/** Index of the entry with the smallest weighted squared distance
    ((dR x 0.3)^2 + (dG x 0.59)^2 + (dB x 0.11)^2, truncated); the first of equals wins;
    0 for an empty palette. */
int nearestPaletteIndex (const std::vector<uint32_t>& palette, const SxPixel& pixel) noexcept;

/** Every pixel (all four bytes) becomes its nearest palette entry; with sortFirst the
    palette is first sorted in place by ascending luminance (exchange sort). */
void replaceWithPalette (SxImageRgbaBytes& image, std::vector<uint32_t>& palette, bool sortFirst);

/** As replaceWithPalette, the top and bottom halves of the rows on two worker threads
    while the caller waits. The result is the same bytes. */
void replaceWithPaletteThreaded (SxImageRgbaBytes& image, std::vector<uint32_t>& palette, bool sortFirst);

/**
    The worker of replaceWithPaletteThreaded: replaces every pixel of a row view (an
    image over rows of another image's buffer) by its nearest palette entry.
*/
class ReplaceColorsInImageThread : public juce::Thread
{
public:
    ReplaceColorsInImageThread (SxImageRgbaBytes* view, const std::vector<uint32_t>* palette);
    void run() override;

    SxImageRgbaBytes* view;
    const std::vector<uint32_t>* palette;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReplaceColorsInImageThread)
};

/** Projects the pixel onto the nearest point of the path through the palette (single
    precision); the pixel becomes that point (alpha 255, channels truncated) and the index
    of the segment's end colour is returned. Fewer than two entries change nothing (0). */
int nearestOnPalettePath (const std::vector<uint32_t>& palette, SxPixel& pixel) noexcept;

/** R, G, B of every pixel from nearestOnPalettePath; alpha unchanged. */
void mapToPalettePath (SxImageRgbaBytes& image, const std::vector<uint32_t>& palette);

/** The list entry nearest to the hue on the colour circle; the first of equals wins.
    An empty list gives the hue itself. */
int nearestHue (const std::vector<int>& hues, int hue) noexcept;

/** Each pixel's HSV hue becomes nearestHue of the list; alpha unchanged. */
void replaceHues (const std::vector<int>& hues, SxImageRgbaBytes& image);

/** replaceHues with the hues of the colours. */
void replaceHuesFromColours (const std::vector<uint32_t>& colours, SxImageRgbaBytes& image);

/** Five colours c0..c4: a table of 4 x steps + 1 entries (steps = 255 / count); each
    pixel becomes table [trunc ((0.32 R + 0.39 G + 0.29 B) x size / 255)]. */
void gradientMap (const std::vector<uint32_t>& colours, SxImageRgbaBytes& image);

/** As gradientMap with steps = 255 / (count - 1), indexed by the image's grey after an
    unsharp mask at radius max (width, height) x 0.078125, amount 1. */
void gradientMapSharpened (SxImageRgbaBytes& image, const std::vector<uint32_t>& colours);

/** Each of R, G, B becomes trunc (255 / (levels - 1)) x min (c / trunc (256 / levels), levels - 1). */
void posterize (SxImageRgbaBytes& image, int levels);
void posterizeAlpha (SxImageAlphaByte& mask, int levels);

/** Distinct pixel words in order of first appearance. */
std::vector<uint32_t> collectUniqueColours (const SxImageRgbaBytes& image);

/** Index of the first entry equal in all four bytes, or -1. */
int indexOfColour (const std::vector<uint32_t>& colours, const SxPixel& colour) noexcept;

/** Fills the image with opaque black, then colour k fills cell k of a grid of
    trunc (sqrt (n)) rows (one more when they do not hold n) by n / rows columns. */
void drawColourGrid (SxImageRgbaBytes& image, std::vector<uint32_t> colours);

/** Swatches of width / 20 pixels down columns of eleven, from the top left. */
void drawColourColumns (SxImageRgbaBytes& image, const std::vector<int>& colours);
