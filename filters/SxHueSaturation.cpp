/*
 * Adjusts hue, lightness and saturation per hue band on an HSL form of each pixel, with all three
 * held in bytes. computeHueSaturationTransfers turns a record's master setting (index 0) and six
 * band settings into lookup tables, and it must run before hueSaturationPixel reads them.
 * hueSaturationImage runs it itself, while adjustSaturationPixel rebuilds a kept record only when
 * the amount changes. When the overlap is set, pixels near a band limit blend the tables of two
 * bands.
 */
#include "SxHueSaturation.h"
#include "SxToneCurves.h"
#include "SxBlendSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace sxblend;

namespace
{
    // Upper hue limits of the bands on a 0..255 hue; the seventh band, above 234, is folded back
    // into band 0 in hueSaturationPixel.
    constexpr int bandLimits[7] = { 21, 64, 106, 149, 192, 234, 255 };
}

void resetHueSaturation (HueSaturation& r) noexcept
{
    for (int i = 0; i < 7; ++i)
        r.hue[i] = r.lightness[i] = r.saturation[i] = 0.0;

    r.overlap = 0.0;
}

void computeHueSaturationTransfers (HueSaturation& r) noexcept
{
    for (int b = 0; b < 6; ++b)
    {
        // Degrees become hue bytes: a total shift of 180 gives 127, so hue 200 moves to 327 - 255
        // = 72. Only one wrap by 255 is applied.
        const int hueShift = truncToInt ((r.hue[0] + r.hue[b + 1]) * 255.0 / 360.0);
        // Percent becomes -127..127 for a setting of -100..100; 50 gives 63.
        const int v = truncToInt ((r.lightness[0] + r.lightness[b + 1]) * 127.0 / 100.0);
        const int w = std::min (255, std::max (-255, truncToInt ((r.saturation[0] + r.saturation[b + 1]) * 255.0 / 100.0)));

        for (int i = 0; i < 256; ++i)
        {
            int h = i + std::max (-100000, std::min (100000, hueShift));

            if (h < 0)
                h += 255;
            else if (h > 255)
                h -= 255;

            r.hueTransfer[b][i] = h;

            int l;

            // Negative lightness scales towards 0 and positive lightness moves towards 255. With v
            // = 63, i = 100 gives 100 + 155 x 63 / 255 = 138.
            if (v < -255)
                l = 0;
            else if (v < 0)
                l = i * (255 + v) / 255;
            else
                l = i + (255 - i) * std::min (v, 255) / 255;

            r.lightnessTransfer[b][i] = (uint8_t) l;
            // Saturation scales by (255 + w) / 255: +100 percent (w = 255) doubles the byte, and
            // -100 gives 0.
            r.saturationTransfer[b][i] = std::min (255, std::max (0, i * (255 + w) / 255));
        }
    }
}

void rgbToHslByte (int& red, int& green, int& blue) noexcept
{
    double hue, l, saturation;
    rgbToHslValues (red, green, blue, hue, l, saturation);
    // Rounds the results and returns hue in red, saturation in green and lightness in blue.
    red = truncToInt (hue + 0.5);
    green = truncToInt (saturation + 0.5);
    blue = truncToInt (l + 0.5);
}

int hslByteChannelValue (double m1, double m2, double hue) noexcept
{
    // Channel value on a hue wheel of 255: rising over 0..42.5, m2 up to 127.5, falling to m1 by
    // 170, then m1. m1 and m2 are 0..1 fractions.
    if (hue > 255.0)     hue -= 255.0;
    else if (hue < 0.0)  hue += 255.0;

    float v;

    if (hue < 42.5)        v = (float) (m1 + (m2 - m1) * hue / 42.5);
    else if (hue < 127.5)  v = (float) m2;
    else if (hue < 170.0)  v = (float) (m1 + (m2 - m1) * (170.0 - hue) / 42.5);
    else                   v = (float) m1;

    return truncToInt (v * 255.0f + 0.5f);
}

void hueSaturationPixel (const HueSaturation& r, SxPixel& pixel) noexcept
{
    int h = pixel.r, s = pixel.g, l = pixel.b;
    rgbToHslByte (h, s, l);
    h = std::min (255, std::max (0, h));
    s = std::min (255, std::max (0, s));
    l = std::min (255, std::max (0, l));

    // Overlap in percent becomes a half-width in hue bytes, up to 21 at 100; blending needs a
    // half-width above 1.
    const double o = r.overlap / 100.0 * 21.0;
    int band = 0, secondary = -1;
    double c = 0.0;

    for (int j = 0; j < 7; ++j)
    {
        if ((double) h < bandLimits[j] + o)
        {
            band = j;

            if (o > 1.0 && (double) h > bandLimits[j] - o)
            {
                secondary = j + 1;
                // c runs from 0 at limit - o to 1 at limit + o and weights the next band.
                c = ((double) h - bandLimits[j] + o) / (2.0 * o);
            }

            break;
        }
    }

    // Band 6 covers the top of the hue wheel and shares band 0's settings.
    band %= 6;

    if (secondary < 0)
    {
        h = r.hueTransfer[band][h];
        l = r.lightnessTransfer[band][l];
        s = r.saturationTransfer[band][s];
    }
    else
    {
        secondary %= 6;
        const int p = r.hueTransfer[band][h], q = r.hueTransfer[secondary][h];

        // Transferred hues more than 127 apart sit on opposite sides of the wrap, so q is lifted
        // by 255 before blending and the result is wrapped back.
        if (p - q < -127 || p - q > 127)
            h = truncToInt ((q + 255) * c + p * (1.0 - c)) % 255;
        else
            h = truncToInt (q * c + p * (1.0 - c));

        l = truncToInt (r.lightnessTransfer[secondary][l] * c + r.lightnessTransfer[band][l] * (1.0 - c));
        s = truncToInt (r.saturationTransfer[secondary][s] * c + r.saturationTransfer[band][s] * (1.0 - c));
    }

    // Zero saturation gives grey at the new lightness.
    if (s == 0)
    {
        pixel.r = pixel.g = pixel.b = limitByte (l);
        return;
    }

    // HSL to RGB on bytes: m1 = 2L - m2 with L = l / 255. Red and blue sit 85, a third of the
    // wheel, on either side of the hue.
    const double m2 = l < 128 ? (double) l * (255.0 + s) / 65025.0 : ((double) l + s - (double) l * s / 255.0) / 255.0;
    const double m1 = (double) l / 127.5 - m2;
    pixel.r = limitByte (hslByteChannelValue (m1, m2, h + 85.0));
    pixel.g = limitByte (hslByteChannelValue (m1, m2, (double) h));
    pixel.b = limitByte (hslByteChannelValue (m1, m2, h - 85.0));
}

void hueSaturationImage (HueSaturation& record, const SxImageRgbaBytes& source, SxImageRgbaBytes& destination)
{
    // A larger destination is accepted; only the source's area is written, and alpha comes through
    // unchanged.
    if (source.isNull() || destination.isNull() || destination.width < source.width || destination.height < source.height)
        return;

    // The tables are rebuilt from the record on every call, so edits to its settings take effect
    // at once.
    computeHueSaturationTransfers (record);

    for (int y = 0; y < source.height; ++y)
    {
        const auto* s = source.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < source.width; ++x)
        {
            SxPixel p = s[x];
            hueSaturationPixel (record, p);
            d[x] = p;
        }
    }
}

void adjustSaturation (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount)
{
    auto record = std::make_unique<HueSaturation>();
    // Only the master saturation is set: amount 1 doubles the saturation bytes, and -1 makes grey.
    record->saturation[0] = (double) amount * 100.0;
    hueSaturationImage (*record, source, destination);
}

void adjustSaturationPixel (SxPixel& pixel, float amount) noexcept
{
    static HueSaturation record;
    static float lastAmount = 0.0f;
    static bool initialised = false;

    // The tables are rebuilt only on the first call or when the amount differs from the last one,
    // and are kept for later calls.
    if (! initialised || amount != lastAmount)
    {
        resetHueSaturation (record);
        record.saturation[0] = (double) amount * 100.0;
        computeHueSaturationTransfers (record);
        lastAmount = amount;
        initialised = true;
    }

    hueSaturationPixel (record, pixel);
}
