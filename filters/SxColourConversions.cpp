/*
 * Converts single colours between RGB and the HSV, HSL and CMYK models as integers, and copies
 * pixels, rows and columns between images and byte buffers. Each conversion overwrites its
 * reference arguments with the result, so a caller passes copies if it needs the inputs
 * afterwards. The colour copies go through `insideImage`, which checks for pixel data and bounds
 * before any `memcpy`; the alpha copies do the same check inline.
 */
#include "SxColourConversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void rgbToHsvInt (int& red, int& green, int& blue) noexcept
{
    const float r = (float) red, g = (float) green, b = (float) blue;
    const float maxValue = std::max ({ r, g, b });
    const float minValue = std::min ({ r, g, b });
    const float delta = maxValue - minValue;
    // Saturation is delta over the largest channel, 0..1 here and scaled to 0..255 at the end. A
    // black pixel (max 0) gets saturation 0, which also leaves the hue at 0.
    const float saturation = maxValue != 0.0f ? (float) ((double) delta / (double) maxValue) : 0.0f;
    float hue = 0.0f;

    if (saturation != 0.0f)
    {
        auto part = [delta] (float difference) { return (float) ((double) (60.0f * difference) / (double) delta); };

        // Red wins ties, then green. Example: (255, 128, 0) gives delta 255 and hue 60 * 128 / 255
        // ≈ 30.1, which rounds to 30; saturation is 255 and value 255.
        if (r == maxValue)       hue = part (g - b);
        else if (g == maxValue)  hue = 120.0f + part (b - r);
        else                     hue = 240.0f + part (r - g);

        if (hue < 0.0f)    hue += 360.0f;
        if (hue > 360.0f)  hue -= 360.0f;
    }

    red = (int) (hue + 0.5f);

    // Rounding can reach 360 (for example 359.6), which is the same angle as 0.
    if (red == 360)
        red = 0;

    green = (int) (saturation * 255.0f + 0.5f);
    blue = (int) (maxValue + 0.5f);
}

void hsvToRgbInt (int& hue, int& saturation, int& value) noexcept
{
    if (saturation == 0)
    {
        hue = value;
        saturation = value;
        return;
    }

    // The hue picks a 60-degree sector `i` (0..5) and a fraction `f` within it; p, q and t are the
    // falling, rising and lowest channel levels. Example: hue 30, saturation 255, value 255 gives
    // h 0.5, sector 0, f 0.5, so red 255, green 128 and blue 0.
    const float h = (float) (hue == 360 ? 0 : hue) / 60.0f;
    const float i = std::floor (h);
    const float f = h - i;
    const float s = (float) saturation / 255.0f;
    const float v = (float) value / 255.0f;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));

    float r, g, b;

    switch ((int) i)
    {
        case 0:  r = v; g = t; b = p; break;
        case 1:  r = q; g = v; b = p; break;
        case 2:  r = p; g = v; b = t; break;
        case 3:  r = p; g = q; b = v; break;
        case 4:  r = t; g = p; b = v; break;
        case 5:  r = v; g = p; b = q; break;
        // A hue outside 0..359 gives a sector outside 0..5, and the arguments stay as they were.
        default: return;
    }

    hue = (int) (r * 255.0f + 0.5f);
    saturation = (int) (g * 255.0f + 0.5f);
    value = (int) (b * 255.0f + 0.5f);
}

void rgbToHslInt (int& red, int& green, int& blue) noexcept
{
    const int maxValue = std::max ({ red, green, blue });
    const int minValue = std::min ({ red, green, blue });
    // Lightness stays on the 0..255 scale, so 128 is the midpoint that picks the saturation
    // formula.
    const float l = (float) (maxValue + minValue) * 0.5f;
    float hue = 0.0f, saturation = 0.0f;

    if (maxValue != minValue)
    {
        const float delta = (float) (maxValue - minValue);

        // Example: (255, 128, 0) gives l 127.5, below 128, so saturation = 255 * 255 / 255 = 255.
        // The hue is about 30 as in HSV, and lightness rounds to 128.
        if (l < 128.0f)
            saturation = delta * 255.0f / (float) (maxValue + minValue);
        else
            saturation = delta * 255.0f / (float) (511 - maxValue - minValue);

        if (red == maxValue)          hue = (float) (green - blue) / delta;
        else if (green == maxValue)   hue = 2.0f + (float) (blue - red) / delta;
        else                          hue = 4.0f + (float) (red - green) / delta;

        hue *= 60.0f;

        if (hue < 0.0f)    hue += 360.0f;
        if (hue > 360.0f)  hue -= 360.0f;
    }

    red = (int) (hue + 0.5f);
    green = (int) (saturation + 0.5f);
    blue = (int) (l + 0.5f);
}

namespace
{
    // Piecewise level of one channel at an angle: a linear rise from m1 over 0..60, m2 until 180,
    // a linear fall until 240, then m1. A single wrap is enough because callers offset the hue by
    // at most 120.
    double hslChannel (double m1, double m2, int hue) noexcept
    {
        if (hue < 0)    hue += 360;
        if (hue > 360)  hue -= 360;

        if (hue < 60)   return m1 + (m2 - m1) * hue / 60.0;
        if (hue < 180)  return m2;
        if (hue < 240)  return m1 + (m2 - m1) * (240 - hue) / 60.0;
        return m1;
    }

    int hslChannelByte (double m1, double m2, int hue) noexcept
    {
        return (int) ((float) hslChannel (m1, m2, hue) * 255.0f + 0.5f);
    }
}

void hslToRgbInt (int& hue, int& saturation, int& lightness) noexcept
{
    if (saturation == 0)
    {
        hue = lightness;
        saturation = lightness;
        return;
    }

    const double l = lightness, s = saturation;
    // m2 and m1 are the upper and lower channel levels on a 0..1 scale, and m1 = 2l/255 − m2.
    // Example: hue 30, saturation 255, lightness 128 gives m2 = 1.0 and m1 ≈ 0.004.
    const double m2 = lightness < 128 ? l * (255.0 + s) / 65025.0
                                      : (l + s - l * s / 255.0) / 255.0;
    const double m1 = l / 127.5 - m2;
    const int h = hue;

    // Red, green and blue are the same curve read at hue + 120, hue and hue − 120. For the example
    // above, red is at 150 and gives 255, green is at 30 and gives 128, and blue is at 270 (from
    // −90) and gives m1, which rounds to 1.
    hue = hslChannelByte (m1, m2, h + 120);
    saturation = hslChannelByte (m1, m2, h);
    lightness = hslChannelByte (m1, m2, h - 120);
}

int rgbToLightnessInt (int red, int green, int blue) noexcept
{
    const int maxValue = std::max ({ red, green, blue });
    const int minValue = std::min ({ red, green, blue });
    // `lround` rounds halves away from zero: (255, 0, 0) gives 127.5 and then 128.
    return (int) std::lround ((double) (maxValue + minValue) * 0.5);
}

void rgbToCmykInt (int& red, int& green, int& blue, int& pullout) noexcept
{
    int c = 255 - red, m = 255 - green, y = 255 - blue;

    // A pullout that is not zero is clamped to a 0..100 percentage, so a negative one gives k 0
    // and leaves the complements unscaled, and the argument comes back as 0.
    if (pullout != 0)
    {
        const int percentage = std::min (100, std::max (0, pullout));
        // Example: red 200, green 100, blue 50 gives c 55, m 155, y 205. A pullout of 100 gives k
        // 55, then c 0, m = 100 * 256 / 201 = 127 and y = 150 * 256 / 201 = 191.
        const int k = std::min ({ c, m, y, 255 }) * percentage / 100;

        // Only a component outside 0..255 could make 256 - k vanish or turn negative.
        if (k < 256)
        {
            c = ((c - k) * 256) / (256 - k);
            m = ((m - k) * 256) / (256 - k);
            y = ((y - k) * 256) / (256 - k);
        }

        pullout = k;
    }

    red = c;
    green = m;
    blue = y;
}

void cmykToRgbInt (int& cyan, int& magenta, int& yellow, int& black) noexcept
{
    const int k = black;

    if (k != 0)
    {
        // The reverse of the pullout scaling, with the division done as a shift. Example: m 127, k
        // 55 gives (127 * 201) >> 8 = 99, plus 55 is 154, so green 101. Rounding in both
        // directions means the first green of 100 does not come back exactly.
        cyan = ((cyan * (256 - k)) >> 8) + k;
        magenta = ((magenta * (256 - k)) >> 8) + k;
        yellow = ((yellow * (256 - k)) >> 8) + k;
    }

    cyan = 255 - cyan;
    magenta = 255 - magenta;
    yellow = 255 - yellow;
}

//==============================================================================
namespace
{
    bool insideImage (const SxImageRgbaBytes& image, int x, int y) noexcept
    {
        // This test also rejects an image of zero width or height, so the row copies below do
        // nothing for one.
        return image.pixels != nullptr && x >= 0 && y >= 0 && x < image.width && y < image.height;
    }
}

void getImagePixelBytes (const SxImageRgbaBytes& image, uint8_t* bytes, int x, int y) noexcept
{
    if (insideImage (image, x, y))
        std::memcpy (bytes, image.getLinePointer (y) + x, 4);
    else
        std::memset (bytes, 0, 4);
}

void setImagePixelBytes (SxImageRgbaBytes& image, const uint8_t* bytes, int x, int y) noexcept
{
    if (insideImage (image, x, y))
        std::memcpy (image.getLinePointer (y) + x, bytes, 4);
}

void getImageRow (const SxImageRgbaBytes& image, uint8_t* buffer, int row) noexcept
{
    // A row is checked at column 0 only; `width` times four bytes are then copied in one call.
    if (insideImage (image, 0, row))
        std::memcpy (buffer, image.getLinePointer (row), (size_t) image.width * 4);
}

void setImageRow (SxImageRgbaBytes& image, const uint8_t* buffer, int row) noexcept
{
    if (insideImage (image, 0, row))
        std::memcpy (image.getLinePointer (row), buffer, (size_t) image.width * 4);
}

void getAlphaRow (const SxImageAlphaByte& image, uint8_t* buffer, int row) noexcept
{
    if (image.data != nullptr && row >= 0 && row < image.height)
        std::memcpy (buffer, image.getLinePointer (row), (size_t) image.width);
}

void setAlphaRow (SxImageAlphaByte& image, const uint8_t* buffer, int row) noexcept
{
    if (image.data != nullptr && row >= 0 && row < image.height)
        std::memcpy (image.getLinePointer (row), buffer, (size_t) image.width);
}

void getImageColumn (const SxImageRgbaBytes& image, uint8_t* buffer, int column) noexcept
{
    // The bounds test is done once; if the column is outside, every row of the buffer is zeroed,
    // so the buffer still needs `height` times four bytes.
    const bool inside = insideImage (image, column, 0);

    for (int y = 0; y < image.height; ++y)
    {
        if (inside)
            std::memcpy (buffer + (size_t) y * 4, image.getLinePointer (y) + column, 4);
        else
            std::memset (buffer + (size_t) y * 4, 0, 4);
    }
}

void setImageColumn (SxImageRgbaBytes& image, const uint8_t* buffer, int column) noexcept
{
    if (! insideImage (image, column, 0))
        return;

    for (int y = 0; y < image.height; ++y)
        std::memcpy (image.getLinePointer (y) + column, buffer + (size_t) y * 4, 4);
}

void getImageColumnBytes (const SxImageRgbaBytes& image, uint8_t* buffer, int column) noexcept
{
    for (int y = 0; y < image.height; ++y)
    {
        // This reads through `getPixel` with no bounds test of its own, and stores each pixel as
        // alpha, red, green, blue.
        const SxPixel p = image.getPixel (column, y);
        uint8_t* out = buffer + (size_t) y * 4;
        out[0] = p.a;
        out[1] = p.r;
        out[2] = p.g;
        out[3] = p.b;
    }
}

void setImageColumnBytes (SxImageRgbaBytes& image, const uint8_t* buffer, int column) noexcept
{
    if (! insideImage (image, column, 0))
        return;

    for (int y = 0; y < image.height; ++y)
    {
        SxPixel& p = image.getLinePointer (y)[column];
        const uint8_t* in = buffer + (size_t) y * 4;
        p.a = in[0];
        p.r = in[1];
        p.g = in[2];
        p.b = in[3];
    }
}
