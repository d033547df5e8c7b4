/*
 * Composites one straight-alpha colour over a pixel in place, with the colour's alpha scaled by a
 * coverage factor. It only reads and writes the pixel it is given, and it stores the blended
 * colour with the summed alpha.
 */
#include "SxPixelBlends.h"
#include "SxBlendSupport.h"

void pixelBlendOverWithCoverage (SxPixel& pixel, uint32_t colour, float coverage) noexcept
{
    const auto c = SxPixel::fromWord (colour);
    const int b = sxblend::truncToInt ((float) c.a * coverage);

    if (b <= 0)
        return;

    // A coverage above 1 could lift b past a byte; that is as full as a blend gets.
    if (b >= 255)
    {
        pixel = c;
        return;
    }

    const int t = (255 - b) * (int) pixel.a;
    // Divides t by 255 with rounding, using shifts. For example, b = 128 and pixel alpha 255 give
    // t = 32385, and (32385 + 127 + 128) >> 8 = 127, so total = 255.
    const int under = (t + ((t + 128) >> 8) + 128) >> 8;
    const int total = b + under;
    const float reciprocal = (float) (1.0 / (double) total);

    pixel.r = (uint8_t) sxblend::truncToInt ((float) ((int) c.r * b + (int) pixel.r * under) * reciprocal);
    pixel.g = (uint8_t) sxblend::truncToInt ((float) ((int) c.g * b + (int) pixel.g * under) * reciprocal);
    pixel.b = (uint8_t) sxblend::truncToInt ((float) ((int) c.b * b + (int) pixel.b * under) * reciprocal);
    pixel.a = (uint8_t) total;
}
