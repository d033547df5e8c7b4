#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Printed-screen looks: each colour value becomes the share of a rotated, oversampled
    halftone cell whose threshold lies below it; and a plain screen that thresholds each
    channel against a grey mask.

    The screen settings (cell, oversampling, spot, angles, mode) belong to one run, so
    runs may overlap on different threads.
*/

/** A spot function of the screen: its name, the function of (x, y) in -1..1, and whether
    its values are used as thresholds directly (balanced) or only as a ranking. */
struct HalftoneSpot
{
    const char* name;
    double (*function) (double x, double y);
    bool balanced;
};

/** The five spots: "Round", "Line", "Diamond", "PS Square (Euclidean Dot)", "PS Diamond". */
constexpr int numHalftoneSpots = 5;
const HalftoneSpot& getHalftoneSpot (int index) noexcept;

/** Largest oversampled cell side: larger cells are limited to it, so the threshold
    matrix stays small. */
constexpr int maxHalftoneCell = 1024;

/** The m x m threshold matrix of the spot, row by row: a balanced spot gives
    trunc (v x 254) of its value, any other ranks its values (ties in row order) and gives
    rank i the threshold 255 x i / m^2. Empty for a spot index outside 0..4 or m outside
    2..maxHalftoneCell. */
std::vector<uint8_t> makeSpotThreshold (int spot, int cellSize);

/** Screens the source into the destination (same size; otherwise nothing changes). Screen
    type 0 is intensity mode at 15 degrees, 3 intensity mode at 45 degrees, any other type
    red 15, green 75 and blue 0 degrees per channel. The cell holds
    round (max (|cellSize|, 1) x oversample) positions a side; coverage is a triangle-
    weighted count over +-oversample / 2 positions. Alpha is copied. Oversampling below 1
    or a cell below 2 positions copies the source. */
void halftone (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float cellSize,
               int oversample, int screenType, int spot);

/** Each colour byte becomes 255 where the mask (sampled bilinearly at the position) is
    below it, else 0; alpha is the source's. Source, destination and mask must have one
    size; otherwise nothing changes. */
void thresholdByMask (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte& mask);
