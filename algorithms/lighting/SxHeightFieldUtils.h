#pragma once

#include "SxShading.h"

/**
    Small buffer helpers of the lighting family: masks from an image's alpha, the range of
    a height field, masks into height fields, and mask products and unions.
*/

/** Gives the mask the image's size (a new zero-filled buffer) and copies every pixel's
    alpha into it. */
void setMaskFromRgbaAlpha (SxImageAlphaByte& mask, const SxImageRgbaBytes& image);

/** x = the smallest height, y = the largest; a field without values gives
    (65535, -65535). */
SxPoint heightFieldRange (const SxHeightField& field) noexcept;

/** Heights byte / 255 over the mask's extent; the field must be at least that large. */
void alphaToHeightField (SxHeightField& field, const SxImageAlphaByte& mask) noexcept;

/** Inside the rectangle (inclusive, clipped; the whole mask without one) every byte becomes
    trunc (other / 255 x byte). The other mask must cover the rectangle; otherwise nothing
    changes. */
void multiplyMaskByMask (SxImageAlphaByte& mask, const SxImageAlphaByte& other, const SxRect* rectangle = nullptr) noexcept;

/** Coverage union: a + (255 - a) x b / 255 for every byte of a (same sizes). */
void uniteMasks (SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept;

/** The low byte of trunc (v) as a 64-bit integer (a strength x 255 made a shadow alpha);
    NaN gives 0 and values beyond 64 bits are first limited to it. */
uint8_t lowByteOfTruncated (float v) noexcept;
