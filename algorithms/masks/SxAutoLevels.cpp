/*
 * Applies a 256-entry levels table to the colour channels of an image's non-transparent pixels,
 * and can also choose the table's black point, white point and gamma from the image itself.
 * autoLevelsRgba gets grey counts from thumbnailGreyHistogram, derives the points and gamma from
 * them, and passes them to levelsRgba. levelsRgba clips the area once and then turns every colour
 * byte into a table lookup.
 */
#include "SxAutoLevels.h"

#include "core/images/SxImageAreas.h"

#include <algorithm>

void levelsRgba (SxImageRgbaBytes& image, int blackPoint, int whitePoint, float gamma,
                 float amount, const SxRect* area)
{
    if (image.isNull())
        return;

    // Positions outside the image read as transparent and are left alone: clip once.
    const auto covered = sximage::coveredPixels (area, image.width, image.height);

    // The table is built once per call, so each covered pixel costs only three lookups.
    const auto table = makeLevelsTable (blackPoint, whitePoint, gamma, amount);

    for (int y = covered.y0; y <= covered.y1; ++y)
    {
        auto* row = image.getLinePointer (y);

        for (int x = covered.x0; x <= covered.x1; ++x)
        {
            auto& p = row[x];

            // Fully transparent pixels are skipped, so the colour they hide stays unchanged.
            if (p.a != 0)
            {
                p.r = table[p.r];
                p.g = table[p.g];
                p.b = table[p.b];
            }
        }
    }
}

std::vector<int> thumbnailGreyHistogram (const SxImageRgbaBytes& image)
{
    std::vector<int> counts (256, 0);

    if (image.isNull())
        return counts;

    constexpr int side = 100;
    SxImageRgbaBytes thumbnail (side, side);
    thumbnail.copyResampled (image, SxRect (0.0f, 0.0f, (float) (image.width - 1), (float) (image.height - 1)),
                             SxRect (0.0f, 0.0f, (float) (side - 1), (float) (side - 1)), 0);

    int opaque = 0;

    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
        {
            SxPixel p {};
            thumbnail.readPixel (p, x, y);

            if (p.a != 0)
            {
                // The mean of R, G and B is taken in float and truncated, so it always falls in
                // 0..255. For example 255, 255 and 254 average 254.67 and count in bin 254.
                ++counts[(size_t) (int) ((float) ((int) p.r + p.g + p.b) / 3.0f)];
                ++opaque;
            }
        }

    // The rescale scales every count by 10000 / opaque, so the thresholds of 10 used later mean
    // the same share of pixels. With 5000 opaque pixels, a count of 6 becomes 12. The rescale is
    // skipped when the thumbnail is fully opaque or fully transparent.
    if (opaque > 0 && opaque < side * side)
        for (auto& c : counts)
            c = (int) ((int64_t) c * side * side / opaque);

    return counts;
}

void autoLevelsRgba (SxImageRgbaBytes& image, float amount, const SxRect* area)
{
    const auto counts = thumbnailGreyHistogram (image);

    int whitePoint = 0;

    // The white point is the highest bin holding more than 10 pixels, plus one, capped at 255. It
    // stays 0 when no bin qualifies.
    for (int level = 255; level >= 0; --level)
        if (counts[(size_t) level] > 10)
        {
            whitePoint = std::min (255, level + 1);
            break;
        }

    int blackPoint = 255;

    // The black point is the lowest bin holding at least 10 pixels, minus one, floored at 0. It
    // stays 255 when no bin qualifies.
    for (int level = 0; level < 256; ++level)
        if (counts[(size_t) level] >= 10)
        {
            blackPoint = std::max (0, level - 1);
            break;
        }

    // Example: black 19 and white 231 give 212 x 0.5 / 255, about 0.416. An all-zero histogram
    // gives black 255, white 0 and gamma -0.5.
    const float gamma = (float) (whitePoint - blackPoint) * 0.5f / 255.0f;
    levelsRgba (image, blackPoint, whitePoint, gamma, amount, area);
}
