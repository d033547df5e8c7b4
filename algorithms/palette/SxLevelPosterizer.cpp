/*
 * Posterizes an RGBA image to one shared set of levels. A gamma 2.2 table turns bytes into linear
 * light, startingLevels spreads the first levels evenly in it, and posterizeLevels refines them
 * from an opacity-weighted histogram until the squared error stops changing. nearestLevelMap and
 * upperBiasedLevelMap turn a level table into per-value maps, which remapToLevels applies to the
 * image's rows through an SxLevelImage view.
 */
#include "SxLevelPosterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    struct LinearLightTable
    {
        double values[256];

        LinearLightTable()
        {
            for (int v = 0; v < 256; ++v)
                values[v] = std::pow ((double) v / 255.0, 2.2);
        }
    };

    const LinearLightTable& linearLight()
    {
        // Built on first use and shared by every call.
        static const LinearLightTable table;
        return table;
    }

    /** Levels spread evenly in linear light with 0 and 255 among them: maxLevels of them,
        or maxLevels besides level 0 when level 0 is reserved, so the caller's count holds. */
    void startingLevels (int maxLevels, bool zeroReserved, unsigned levelTable[256])
    {
        // The zero fill leaves entry 0 equal to 0, so 0 is always a level along with 255.
        std::fill (levelTable, levelTable + 256, 0u);
        levelTable[255] = 255;
        // maxLevels 4 without a reserved zero gives 2 interior levels at linear fractions 1/3 and
        // 2/3, values 155 and 212; two fractions rounding to one value give one level fewer.
        const int interior = std::max (0, maxLevels - (zeroReserved ? 1 : 2));

        for (int i = 1; i <= interior; ++i)
        {
            const double fraction = (double) i / (double) (interior + 1);
            const int v = std::clamp ((int) std::lround (255.0 * std::pow (fraction, 1.0 / 2.2)), 1, 254);
            levelTable[v] = (unsigned) v;
        }
    }

    SxLevelImage levelImageOf (SxImageRgbaBytes& image)
    {
        // Rows point into the image's own pixels, so remapping through the record changes the
        // image.
        SxLevelImage record;
        record.width = image.width;
        record.height = image.height;

        for (int y = 0; y < image.height; ++y)
            record.rows.push_back (reinterpret_cast<uint8_t*> (image.getLinePointer (y)));

        return record;
    }
}

double posterizeLinearLight (int v) noexcept
{
    return linearLight().values[std::clamp (v, 0, 255)];
}

void nearestLevelMap (const unsigned levelTable[256], unsigned map[256], bool biasDown)
{
    const auto& lin = linearLight().values;
    unsigned lower = 0, upper = 0;

    for (unsigned v = 0; v < 256; ++v)
    {
        // At each level the lower bound becomes that level and the upper bound the next level
        // above; values between two levels keep both.
        if (levelTable[v] == v)
        {
            lower = v;

            for (unsigned u = v + 1; u < 256; ++u)
                if (levelTable[u] == u)
                {
                    upper = u;
                    break;
                }
        }

        const double e = lin[v];
        double limit = e - lin[lower];

        if (biasDown)
            limit *= 0.5;

        // A level maps to itself, since its limit is 0. With only 0 and 255, values below about
        // 186 (linear 0.5) go to 0; with biasDown, the switch moves to about 212 (linear 2/3).
        map[v] = lin[upper] - e > limit ? lower : upper;
    }
}

void upperBiasedLevelMap (const unsigned levelTable[256], unsigned map[256])
{
    const auto& lin = linearLight().values;
    unsigned lower = 255, upper = 255;

    for (int v = 255; v >= 0; --v)
    {
        if (levelTable[v] == (unsigned) v)
        {
            upper = (unsigned) v;

            for (int u = v - 1; u >= 0; --u)
                if (levelTable[u] == (unsigned) u)
                {
                    lower = (unsigned) u;
                    break;
                }
        }

        // Scanned from 255 down; with only 0 and 255 this map switches to 255 at about 155 (linear
        // 1/3).
        map[v] = (lin[v] - lin[upper]) * 0.5 >= lin[lower] - lin[v] ? upper : lower;
    }
}

void refineLevels (const double histogram[256], unsigned levelTable[256])
{
    unsigned map[256];
    nearestLevelMap (levelTable, map, false);

    double weight[256] {}, sum[256] {};

    for (int v = 0; v < 256; ++v)
    {
        const unsigned k = map[v];

        // Values mapped to 0 or 255 move no level, since those two stay fixed.
        if (k != 0 && k != 255)
        {
            weight[k] += histogram[v];
            sum[k] += (double) v * histogram[v];
        }
    }

    std::fill (levelTable, levelTable + 256, 0u);

    for (int k = 1; k <= 254; ++k)
    {
        if (weight[k] != 0.0)
        {
            // A level that received no weight disappears, and levels whose means floor to one
            // value merge, so the count can only fall.
            const int c = std::clamp ((int) std::floor (sum[k] / weight[k]), 0, 255);
            levelTable[c] = (unsigned) c;
        }
    }

    levelTable[0] = 0;
    levelTable[255] = 255;
}

void remapToLevels (const SxLevelImage& image, const unsigned levelTable[256], bool dither)
{
    unsigned a[256], b[256];
    nearestLevelMap (levelTable, a, dither);

    if (dither)
        upperBiasedLevelMap (levelTable, b);
    else
        std::copy (a, a + 256, b);

    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.rows[(size_t) y];

        for (int x = 0; x < image.width; ++x, p += 4)
        {
            // With dither and only levels 0 and 255, values from about 155 up to 211 become 255
            // where x + y is even and 0 where it is odd.
            const unsigned* table = ((x + y) & 1) == 0 ? b : a;

            // The alpha byte decides: if it maps to level 0, the whole pixel is cleared instead of
            // remapped.
            if (table[p[3]] != 0)
            {
                for (int c = 0; c < 4; ++c)
                    p[c] = (uint8_t) table[p[c]];
            }
            else
            {
                p[0] = p[1] = p[2] = p[3] = 0;
            }
        }
    }
}

void posterizeLevels (SxImageRgbaBytes& image, int maxLevels, bool dither)
{
    if (image.isNull())
        return;

    // Bytes are read as red, green, blue, alpha from here on, and the order is restored at the
    // end.
    image.convertToRgbaOrder();

    double histogram[256] {};
    const size_t count = (size_t) image.width * (size_t) image.height;
    const auto* bytes = reinterpret_cast<const uint8_t*> (image.pixels);

    for (size_t i = 0; i < count; ++i, bytes += 4)
    {
        // A transparent pixel counts as four zero bytes; otherwise colour bytes count by opacity
        // and alpha by 1.
        if (bytes[3] == 0)
        {
            histogram[0] += 4.0;
            continue;
        }

        const double a = (double) bytes[3] / 255.0;
        histogram[bytes[0]] += a;
        histogram[bytes[1]] += a;
        histogram[bytes[2]] += a;
        histogram[bytes[3]] += 1.0;
    }

    bool zeroReserved = false;

    // Zero takes a level of its own and leaves the histogram, so the remaining levels are placed
    // by the other values.
    if (histogram[0] != 0.0 && maxLevels > 2)
    {
        histogram[0] = 0.0;
        --maxLevels;
        zeroReserved = true;
    }

    if (histogram[255] != 0.0 && maxLevels > 2)
        histogram[255] = 0.0;

    unsigned levelTable[256];
    startingLevels (maxLevels, zeroReserved, levelTable);

    const auto& lin = linearLight().values;
    // Refinement repeats until the error is unchanged, at most 100 times.
    double previous = 65535.0;
    int steps = 0;

    for (;;)
    {
        refineLevels (histogram, levelTable);

        unsigned map[256];
        nearestLevelMap (levelTable, map, false);
        double error = 0.0;

        for (int v = 0; v < 256; ++v)
        {
            const double d = lin[v] - lin[map[v]];
            error += histogram[v] * d * d;
        }

        if (error == previous || ++steps > 99)
            break;

        previous = error;
    }

    remapToLevels (levelImageOf (image), levelTable, dither);
    image.convertFromRgbaOrder();
}
