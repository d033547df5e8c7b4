/*
 * Builds a repeatable picture pixel by pixel: a sky gradient over the top 45 % and textured dark
 * ground below. A shaded disk and a cosine-ringed disk replace the colour outright inside them,
 * giving hard edges. Xorshift noise is added, with its seed restarting on each call so the same
 * size always gives the same bytes. grey replaces all three channels with a weighted luminance.
 * varyAlpha lowers alpha in steps of 36 per eighth of the width, less 0..3 by row.
 */
#pragma once

#include "core/images/SxImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

/** A deterministic stand-in for a photograph: a sky gradient, a dark low-contrast
    foreground, shaded disks with hard edges, fine texture and a little noise. With
    varyAlpha the alpha falls off towards the right-hand side in steps. */
inline void fillSyntheticPhoto (SxImageRgbaBytes& image, bool grey, bool varyAlpha = false)
{
    uint32_t seed = 2463534242u;

    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLinePointer (y);
        // Dividing by height − 1 lets fy reach exactly 1 on the last row, and max keeps a one-row
        // image from dividing by zero.
        const double fy = (double) y / std::max (1, image.height - 1);

        for (int x = 0; x < image.width; ++x)
        {
            const double fx = (double) x / std::max (1, image.width - 1);
            seed ^= seed << 13; seed ^= seed >> 17; seed ^= seed << 5;
            // seed & 15 runs 0..15, so the noise lies in −7.5..7.5.
            const double noise = (double) (seed & 15) - 7.5;

            double r, g, b;

            if (fy < 0.45)
            {
                r = 120 + 80 * fy; g = 150 + 60 * fy; b = 220 - 30 * fy;   // sky
            }
            else
            {
                const double texture = 10 * std::sin (fx * 90) * std::sin (fy * 70);
                r = 60 + 25 * fx + texture; g = 70 + 20 * fy + texture; b = 40 + texture;   // ground
            }

            const double d1 = std::hypot (fx - 0.3, fy - 0.55), d2 = std::hypot (fx - 0.72, fy - 0.35);

            if (d1 < 0.18)
            {
                const double shade = 1.0 - d1 / 0.18;
                r = 200 * shade + 30; g = 90 * shade + 20; b = 40 * shade + 10;
            }

            if (d2 < 0.12)
            {
                const double shade = 0.5 + 0.5 * std::cos (d2 / 0.12 * 3.0);
                r = 240 * shade; g = 230 * shade; b = 120 * shade + 20;
            }

            // Truncation and then clamping keeps noisy or out-of-range values in 0..255.
            auto byte = [] (double v) { return (uint8_t) std::clamp ((int) (v), 0, 255); };
            auto& p = row[x];
            p.r = byte (r + noise);
            p.g = byte (g + noise);
            p.b = byte (b + noise);

            if (grey)
                p.r = p.g = p.b = (uint8_t) (int) (0.212671 * p.r + 0.71516 * p.g + 0.072169 * p.b);

            // x × 8 / width runs 0..7, so the last eighth gives 255 − 252 − (0..3), held at 0 by
            // min.
            p.a = varyAlpha ? (uint8_t) (255 - std::min (255, (x * 8 / std::max (1, image.width)) * 36 + (y & 3))) : 255;
        }
    }
}
