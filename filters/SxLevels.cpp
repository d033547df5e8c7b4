/*
 * Builds a 256-entry levels table once and pushes each non-zero byte of a clipped area of an alpha
 * image through it. makeLevelsTable does all the arithmetic, so levelsAlpha only loops over the
 * covered rectangle and looks bytes up.
 */
#include "SxLevels.h"

#include "core/images/SxImageAreas.h"

#include <algorithm>
#include <cmath>

std::array<uint8_t, 256> makeLevelsTable (int blackPoint, int whitePoint, float gamma, float amount) noexcept
{
    // Worked example: a gamma control of 0.75 gives (0.26) x 15 + 1 = 4.9.
    const float exponent = gamma > 0.5f ? (gamma - 0.49f) * 15.0f + 1.0f : gamma + 0.5f;
    // The span is in 0..1 units, so dividing by it stretches to 0..255: black 50, white 200 gives
    // span 0.588, and i = 125 gives 75 / 0.588, about 127.
    const double span = (double) ((float) whitePoint / 255.0f) - (double) ((float) blackPoint / 255.0f);
    std::array<uint8_t, 256> table {};

    for (int i = 0; i < 256; ++i)
    {
        int entry;

        if (i >= whitePoint)
            entry = 255;
        else if (i <= blackPoint)
            entry = 0;
        else
        {
            const double stretched = (double) (i - blackPoint) / span;
            // The negated test sends 0 and NaN alike to 0.
            entry = ! (stretched > 0.0) ? 0 : (stretched >= 255.0 ? 255 : (int) stretched);

            if (exponent != 0.0f)
                entry = (int) (std::pow ((float) entry / 255.0f, exponent) * 255.0f);
        }

        if (amount != 1.0f)
            entry = (int) ((1.0f - amount) * (float) i + amount * (float) entry);

        // The clamp catches amounts outside 0..1, which can push the mix past a byte.
        table[(size_t) i] = (uint8_t) std::clamp (entry, 0, 255);
    }

    return table;
}

void levelsAlpha (SxImageAlphaByte& image, int blackPoint, int whitePoint, float gamma,
                  float amount, const SxRect* area)
{
    if (image.isNull())
        return;

    // The area is clipped: a caller's rectangle reaching past the image must not write there.
    const auto covered = sximage::coveredPixels (area, image.width, image.height);

    const auto table = makeLevelsTable (blackPoint, whitePoint, gamma, amount);

    for (int y = covered.y0; y <= covered.y1; ++y)
    {
        auto* row = image.getLinePointer (y);

        for (int x = covered.x0; x <= covered.x1; ++x)
            if (row[x] != 0)
                row[x] = table[row[x]];
    }
}
