#pragma once

#include "core/images/SxImage.h"

/**
    Hue, lightness and saturation adjusted separately for six bands of hue, with a master
    adjustment over all bands and a soft overlap between neighbouring bands, through
    256-entry transfer tables. Hue here is on the 0..255 scale; band 0 holds hues below
    21 and from 234 up, bands 1 to 5 run between the limits 21, 64, 106, 149, 192, 234.
*/
struct HueSaturation
{
    double hue[7] {};          ///< degrees; 0 is the master, 1..6 the bands
    double lightness[7] {};    ///< percent, -100..100
    double saturation[7] {};   ///< percent
    double overlap = 0.0;      ///< percent of the band overlap
    int32_t hueTransfer[6][256] {};
    int32_t lightnessTransfer[6][256] {};
    int32_t saturationTransfer[6][256] {};
};

/** Sets every adjustment to 0. */
void resetHueSaturation (HueSaturation& record) noexcept;

/** Fills the three tables of every band from the adjustments (integer arithmetic, truncated). */
void computeHueSaturationTransfers (HueSaturation& record) noexcept;

/** Computes the tables, then adjusts every source pixel into the same position of the
    destination (alpha copied). A destination smaller than the source is refused. */
void hueSaturationImage (HueSaturation& record, const SxImageRgbaBytes& source, SxImageRgbaBytes& destination);

/** One pixel in place with the record's current tables. */
void hueSaturationPixel (const HueSaturation& record, SxPixel& pixel) noexcept;

/** A master saturation change of amount x 100 percent. */
void adjustSaturation (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount);

/** The same for one pixel; keeps its tables between calls with the same amount, so it is
    not safe to call from two threads at once. */
void adjustSaturationPixel (SxPixel& pixel, float amount) noexcept;

/** red, green, blue -> hue (0..255), saturation, lightness, each rounded. */
void rgbToHslByte (int& red, int& green, int& blue) noexcept;

/** One channel of HSL -> RGB: the hue breakpoints of hueToChannel, the value in single
    precision, x 255 + 0.5 and truncated. */
int hslByteChannelValue (double m1, double m2, double hue) noexcept;
