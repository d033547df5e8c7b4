#pragma once

#include "core/images/SxImage.h"

#include <algorithm>

/**
    Mean structural similarity of the grey of two pictures of the same size, over 11 x 11
    windows every 4 pixels: 1 for the same picture, about 0 for unrelated ones. The
    preset generator keeps the looks whose prints keep a dark photograph's structure by
    it, and print-check reports it.
*/
inline double structureSimilarity (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    constexpr int window = 11, step = 4;
    constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    const int w = std::min (a.width, b.width), h = std::min (a.height, b.height);
    const auto grey = [] (const SxPixel& p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; };
    double total = 0;
    int count = 0;

    for (int y = 0; y + window <= h; y += step)
        for (int x = 0; x + window <= w; x += step)
        {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;

            for (int j = 0; j < window; ++j)
            {
                const auto* pa = a.getLinePointer (y + j) + x;
                const auto* pb = b.getLinePointer (y + j) + x;

                for (int i = 0; i < window; ++i)
                {
                    const double va = grey (pa[i]), vb = grey (pb[i]);
                    sa += va; sb += vb; saa += va * va; sbb += vb * vb; sab += va * vb;
                }
            }

            constexpr double k = window * window;
            const double ma = sa / k, mb = sb / k;
            const double va = saa / k - ma * ma, vb = sbb / k - mb * mb, cov = sab / k - ma * mb;
            total += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++count;
        }

    return count > 0 ? total / count : 0.0;
}
