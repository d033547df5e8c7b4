/*
 * Measures a rendered print for the print check: which pixels lie inside the frame, how wide the
 * grain is across and down, and how the border's left side compares with its top. insideFrame and
 * borderSideRatio both read the border through borderAlpha, which lays its alpha over the print at
 * the print's own size. grainShape works alone on a window at the image's middle, using the grey,
 * median-free helpers greyOf and halfLag. median serves only borderSideRatio.
 */
#include "SxPrintMeasures.h"

#include <algorithm>
#include <cmath>

namespace sxtool::printmeasures
{
    namespace
    {
        double greyOf (const SxPixel& p) noexcept
        {
            // Luma weights of ITU-R BT.601, so the result stays in the 0 to 255 range of the
            // channels.
            return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        }

        /** The border's alpha over a W x H print, resampled as the render lays it. */
        SxImageAlphaByte borderAlpha (const SxImageRgbaBytes& border, int width, int height)
        {
            SxImageAlphaByte alpha (width, height);

            // A null image is returned unchanged, and every caller checks isNull before reading
            // rows.
            if (! alpha.isNull())
                alpha.copyAlphaFromRgba (border, { 0.0f, 0.0f, (float) border.width, (float) border.height },
                                         { 0.0f, 0.0f, (float) width, (float) height }, 1);

            return alpha;
        }

        double median (std::vector<int>& values)
        {
            if (values.empty())
                return 0.0;

            // nth_element reorders the caller's vector in place; for an even count this takes the
            // upper middle, e.g. {3, 1, 4, 2} gives index 2, the value 3.
            std::nth_element (values.begin(), values.begin() + (long) (values.size() / 2), values.end());
            return values[values.size() / 2];
        }

        /** The lag at which a falling autocorrelation crosses one half, interpolated. */
        double halfLag (const std::vector<double>& r)
        {
            // The first lag below one half ends the search, so r[d - 1] is at least one half and
            // the interpolation stays between d - 1 and d; e.g. r[1] = 0.8, r[2] = 0.4 gives 1 +
            // 0.3 / 0.4 = 1.75.
            for (size_t d = 1; d < r.size(); ++d)
                if (r[d] < 0.5)
                    return (double) (d - 1) + (r[d - 1] - 0.5) / std::max (1.0e-9, r[d - 1] - r[d]);

            // A correlation that never drops below one half within the lags reports the lag count
            // itself, 9 for grainShape.
            return (double) r.size();
        }
    }

    std::vector<uint8_t> insideFrame (const SxImageRgbaBytes* border, int width, int height)
    {
        std::vector<uint8_t> inside ((size_t) width * (size_t) height, 0);
        // Margins are 3 % of each side, rounded down: a 1000-wide print clears columns 0 to 29 and
        // 970 to 999.
        const int mx = width * 3 / 100, my = height * 3 / 100;

        for (int y = my; y < height - my; ++y)
            std::fill (inside.begin() + (long) y * width + mx, inside.begin() + (long) y * width + (width - mx), (uint8_t) 1);

        if (border != nullptr && ! border->isNull())
        {
            const auto alpha = borderAlpha (*border, width, height);

            for (int y = 0; y < height && ! alpha.isNull(); ++y)
            {
                const auto* a = alpha.getLinePointer (y);

                for (int x = 0; x < width; ++x)
                    if (a[x] != 255)
                        inside[(size_t) y * (size_t) width + (size_t) x] = 0;
            }
        }

        return inside;
    }

    GrainShape grainShape (const SxImageRgbaBytes& image)
    {
        constexpr int half = 3, lags = 9;
        // Images under 108 pixels on their shorter side give a side below 36, and the empty shape
        // (0, 0) is returned.
        const int side = std::min ({ 1024, image.width / 3, image.height / 3 });

        if (side < 4 * lags)
            return {};

        // The window and a margin for the mean around its pixels.
        const int n = side + 2 * half;
        // The window plus its margin is centred, so the 7 x 7 means never read outside the image.
        const int x0 = (image.width - n) / 2, y0 = (image.height - n) / 2;
        std::vector<double> grey ((size_t) n * (size_t) n), sums ((size_t) (n + 1) * (size_t) (n + 1), 0.0);

        for (int y = 0; y < n; ++y)
        {
            const auto* row = image.getLinePointer (y0 + y) + x0;

            for (int x = 0; x < n; ++x)
            {
                grey[(size_t) y * (size_t) n + (size_t) x] = greyOf (row[x]);
                // Summed-area table with an extra zero row and column, so every box sum needs four
                // lookups and no edge case.
                sums[(size_t) (y + 1) * (size_t) (n + 1) + (size_t) (x + 1)] = grey[(size_t) y * (size_t) n + (size_t) x]
                    + sums[(size_t) y * (size_t) (n + 1) + (size_t) (x + 1)] + sums[(size_t) (y + 1) * (size_t) (n + 1) + (size_t) x]
                    - sums[(size_t) y * (size_t) (n + 1) + (size_t) x];
            }
        }

        // The detail: each pixel less the mean of the 7 x 7 around it.
        std::vector<double> detail ((size_t) side * (size_t) side);
        const double area = (double) ((2 * half + 1) * (2 * half + 1));

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const size_t top = (size_t) y * (size_t) (n + 1), bottom = (size_t) (y + 2 * half + 1) * (size_t) (n + 1);
                // Sums the 7 x 7 block whose top-left is (x, y) in the window, centred on the
                // pixel at (x + 3, y + 3).
                const double box = sums[bottom + (size_t) (x + 2 * half + 1)] - sums[bottom + (size_t) x]
                                   - sums[top + (size_t) (x + 2 * half + 1)] + sums[top + (size_t) x];
                detail[(size_t) y * (size_t) side + (size_t) x] = grey[(size_t) (y + half) * (size_t) n + (size_t) (x + half)] - box / area;
            }

        std::vector<double> across (lags, 0.0), down (lags, 0.0);

        for (int d = 0; d < lags; ++d)
        {
            double sx = 0, sy = 0;

            // Only pixels with 9 to spare on each axis are used, so every lag reads inside detail
            // and all lags average the same pixels.
            for (int y = 0; y + lags < side; ++y)
                for (int x = 0; x + lags < side; ++x)
                {
                    const double v = detail[(size_t) y * (size_t) side + (size_t) x];
                    sx += v * detail[(size_t) y * (size_t) side + (size_t) (x + d)];
                    sy += v * detail[(size_t) (y + d) * (size_t) side + (size_t) x];
                }

            across[(size_t) d] = sx;
            down[(size_t) d] = sy;
        }

        // A flat window has no detail energy and yields the empty shape instead of dividing by
        // zero.
        if (across[0] <= 0.0 || down[0] <= 0.0)
            return {};

        // Runs downwards so lag 0 is divided last; dividing it first would turn it into 1 and
        // leave the other lags unscaled.
        for (int d = lags - 1; d >= 0; --d)
        {
            across[(size_t) d] /= across[0];
            down[(size_t) d] /= down[0];
        }

        // Doubling turns the half-width on one side into a full width: independent pixels give
        // r[1] near 0, a half lag near 0.5 and a width near 1.
        return { 2.0 * halfLag (across), 2.0 * halfLag (down) };
    }

    double borderSideRatio (const SxImageRgbaBytes& border, int width, int height)
    {
        const auto alpha = borderAlpha (border, width, height);

        if (alpha.isNull())
            return 0.0;

        std::vector<int> left, top;

        // Only the middle fifth of rows is sampled, e.g. rows 400 to 599 of a 1000-high print.
        for (int y = height * 2 / 5; y < height * 3 / 5; ++y)
        {
            const auto* a = alpha.getLinePointer (y);
            int x = 0;

            // Each run counts the pixels that are not fully opaque from the edge inwards, stopping
            // at the middle.
            while (x < width / 2 && a[x] != 255)
                ++x;

            left.push_back (x);
        }

        for (int x = width * 2 / 5; x < width * 3 / 5; ++x)
        {
            int y = 0;

            while (y < height / 2 && alpha.getLinePointer (y)[x] != 255)
                ++y;

            top.push_back (y);
        }

        const double l = median (left), t = median (top);
        // If either median is 0, the border has no frame on that side and the ratio is 0.
        return l > 0 && t > 0 ? l / t : 0.0;
    }
}
