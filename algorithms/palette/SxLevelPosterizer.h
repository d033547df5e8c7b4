#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Posterization to a small common set of levels for all four channels.

    One histogram of every channel value (colour weighted by the pixel's opacity) places
    the levels where they minimise the squared error in linear light (gamma 2.2); every
    byte is then mapped to a level, optionally with a checkerboard dither that alternates
    between a downward- and an upward-biased choice.

    A level table has 256 entries; value v is a level exactly when entry v equals v.
*/

/** A view of an image in red, green, blue, alpha byte order: its size and row addresses. */
struct SxLevelImage
{
    int width = 0, height = 0;
    std::vector<uint8_t*> rows;
};

/** Linear light of a byte value: (v / 255)^2.2. */
double posterizeLinearLight (int v) noexcept;

/** Posterizes the image in place to at most maxLevels levels per channel (level 0 counts
    among them, and pixels whose alpha falls to level 0 become transparent black). */
void posterizeLevels (SxImageRgbaBytes& image, int maxLevels, bool dither);

/** One refinement: every level other than 0 and 255 moves to the floor of the weighted
    mean of the values mapping to it; 0 and 255 are levels afterwards. */
void refineLevels (const double histogram[256], unsigned levelTable[256]);

/** Maps every value to the nearer of its surrounding levels in linear light (a tie takes
    the upper); with biasDown the lower is taken unless the upper is less than half as far. */
void nearestLevelMap (const unsigned levelTable[256], unsigned map[256], bool biasDown);

/** Maps every value to the upper of its surrounding levels unless that is more than twice
    as far as the lower one, in linear light. */
void upperBiasedLevelMap (const unsigned levelTable[256], unsigned map[256]);

/** Replaces every byte of the image (red, green, blue, alpha order) by its level; with
    dither, pixels with x + y even use the upward-biased map and the others the
    downward-biased one. A pixel whose alpha maps to 0 becomes 0. */
void remapToLevels (const SxLevelImage& image, const unsigned levelTable[256], bool dither);
