/*
 * Turns an image into a black-and-white photocopy look. A grey buffer is blurred twice with a
 * recursive four-term Gaussian filter, narrow and wide, applied down columns and then along rows.
 * Each pixel's ratio of narrow to wide blur drives the result: below 0.75 it darkens towards
 * black, and otherwise it lightens towards white. The widths of both ramps come from histograms of
 * those ratios over the whole image. The three public entry points differ only in where the grey
 * comes from and where each output value is stored, through a callback.
 */
#include "SxPhotocopy.h"
#include "SxBlendSupport.h"
#include "SxColourConversions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    struct IirSet
    {
        double n_p[5], n_m[5], d_p[5], d_m[5], bd_p[5], bd_m[5];

        explicit IirSet (double radius)
        {
            // sigma = radius / sqrt (2 ln 255), about radius / 3.33, so the Gaussian falls to
            // 1/255 of its peak at the given radius; radius 11 gives sigma about 3.3.
            const double sigma = std::sqrt (radius * radius / (-2.0 * std::log (1.0 / 255.0)));
            findIirConstants (n_p, n_m, d_p, d_m, bd_p, bd_m, sigma);
        }

        /** One recursive pass over a line of bytes into forward and backward values. */
        void run (const uint8_t* s, int length, double* vp, double* vm) const noexcept
        {
            // f and b start from vp[k] and vm[m], so both arrays must start at zero.
            std::fill (vp, vp + length, 0.0);
            std::fill (vm, vm + length, 0.0);
            // Needs length >= 1. The first and last bytes stand in for the samples before and
            // after the line.
            const double first = s[0], last = s[length - 1];

            for (int k = 0; k < length; ++k)
            {
                // One loop fills the forward pass from the start and the backward pass from the
                // end at the same time; near either end, fewer than four earlier terms exist.
                const int terms = std::min (k, 4);
                const int m = length - 1 - k;
                double f = vp[k], b = vm[m];

                for (int i = 0; i <= terms; ++i)
                {
                    f += n_p[i] * (double) s[k - i] - d_p[i] * vp[k - i];
                    b += n_m[i] * (double) s[m + i] - d_m[i] * vm[m + i];
                }

                // Each missing history term uses the edge value with its steady-state output
                // folded in via bd, so the line behaves as if extended by its end value.
                for (int j = terms + 1; j <= 4; ++j)
                {
                    f += (n_p[j] - bd_p[j]) * first;
                    b += (n_m[j] - bd_m[j]) * last;
                }

                vp[k] = f;
                vm[m] = b;
            }
        }
    };

    /** First bin whose running share of n exceeds the fraction, or -1. */
    int firstBinAbove (const std::vector<int32_t>& histogram, int64_t n, double fraction) noexcept
    {
        int64_t running = 0;

        for (size_t k = 0; k < histogram.size(); ++k)
        {
            running += histogram[k];

            // A share above the fraction is needed; a fraction of 1 or more is never exceeded,
            // which returns -1.
            if ((double) running / (double) n > fraction)
                return (int) k;
        }

        return -1;
    }

    /** Runs the photocopy on a width x height grey buffer (dest1) and hands each value
        with its position to store. */
    template <typename Store>
    void photocopyGrey (std::vector<uint8_t>& dest1, int width, int height,
                        float maskRadius, float sharpness, float whiteFraction, Store&& store)
    {
        const size_t count = (size_t) width * (size_t) height;
        std::vector<uint8_t> dest2 (count, 0);

        // sharpness 1 gives r1 = 2, sharpness 0 gives 11, and any sharpness above 0.9 is floored
        // to r1 = 2.
        const double r1 = std::fabs ((double) std::max (1.0f, (1.0f - sharpness) * 10.0f)) + 1.0;
        const double r2 = std::fabs ((double) maskRadius) + 1.0;
        const IirSet narrow (r1), wide (r2);

        const int longest = std::max (width, height);
        std::vector<double> vp1 ((size_t) longest), vm1 ((size_t) longest), vp2 ((size_t) longest), vm2 ((size_t) longest);
        // Sized for the longer side so that the same buffers serve both column and row passes.
        std::vector<uint8_t> line ((size_t) longest);

        // Columns: both sets read the same grey column; the narrow one is written back
        // over it, the wide one into dest2.
        for (int x = 0; x < width; ++x)
        {
            // The column is gathered first, so writing the narrow result back into dest1 cannot
            // disturb its input; both filters read the same unblurred column.
            for (int y = 0; y < height; ++y)
                line[(size_t) y] = dest1[(size_t) y * (size_t) width + (size_t) x];

            narrow.run (line.data(), height, vp1.data(), vm1.data());
            wide.run (line.data(), height, vp2.data(), vm2.data());
            transferIirPixels (vp1.data(), vm1.data(), dest1.data() + x, width, height);
            transferIirPixels (vp2.data(), vm2.data(), dest2.data() + x, width, height);
        }

        // Rows are filtered separately in each buffer, finishing the 2-D blurs: dest1 ends up
        // narrow and dest2 wide.
        for (int y = 0; y < height; ++y)
        {
            uint8_t* row1 = dest1.data() + (size_t) y * (size_t) width;
            uint8_t* row2 = dest2.data() + (size_t) y * (size_t) width;

            std::copy (row1, row1 + width, line.begin());
            narrow.run (line.data(), width, vp1.data(), vm1.data());
            transferIirPixels (vp1.data(), vm1.data(), row1, 1, width);

            std::copy (row2, row2 + width, line.begin());
            wide.run (line.data(), width, vp2.data(), vm2.data());
            transferIirPixels (vp2.data(), vm2.data(), row2, 1, width);
        }

        constexpr double threshold = 0.75;
        // Bins are 1/1000 wide; 2000 of them cover every ratio below 2.0, which is all that gets
        // counted.
        std::vector<int32_t> dark (2000, 0), light (2000, 0);
        int64_t darkCount = 0, lightCount = 0;

        for (size_t i = 0; i < count; ++i)
        {
            // Zero wide-blur values would divide by zero and are left out of both histograms.
            if (dest2[i] == 0)
                continue;

            const double r = (double) dest1[i] / (double) dest2[i];

            if (r < threshold)
            {
                ++dark[(size_t) (r * 1000.0)];
                ++darkCount;
            }
            else if (r < 2.0)
            {
                ++light[(size_t) (r * 1000.0)];
                ++lightCount;
            }
        }

        double rampDown = 1.0;

        if (darkCount > 0)
        {
            // rampDown is the distance from 0.75 to the ratio below which a quarter of the dark
            // pixels lie; for example, k = 500 gives 0.25.
            const int k = firstBinAbove (dark, darkCount, 0.25);
            rampDown = k < 0 ? 0.0 : threshold - (double) k / 1000.0;
        }

        // whiteFraction 1 makes f = 0 and skips the search, so rampUp stays 0 and every non-dark
        // pixel turns white. whiteFraction 0 makes f = 1, which is never exceeded, so rampUp = 1.
        const double f = 1.0 - (double) whiteFraction;
        double rampUp = 0.0;

        if (f != 0.0 && lightCount > 0)
        {
            const int k = firstBinAbove (light, lightCount, f);
            rampUp = k < 0 ? 1.0 : (double) k / 1000.0 - threshold;
        }

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const size_t i = (size_t) y * (size_t) width + (size_t) x;
                const double d1 = dest1[i], d2 = dest2[i];
                double value = 0.0;

                // Pixels whose wide blur is 2 or less become black.
                if (d2 > 2.0)
                {
                    const double r = d1 / d2;

                    if (r < threshold)
                    {
                        // Linear from 1 at r = 0.75 down to 0 at r = 0.75 - rampDown: with
                        // rampDown 0.25 and r = 0.6, mult is 0.4 and d1 = 100 gives 40.
                        const double mult = rampDown == 0.0 ? 0.0
                                                            : (rampDown - std::min (rampDown, threshold - r)) / rampDown;
                        value = d1 * mult;
                    }
                    else
                    {
                        // Blends towards 255 as r rises above 0.75: with rampUp 0.5, r = 1.0 and
                        // d1 = 200, mult is 0.5 and the value is 227.5. Ratios of 2 or more take
                        // this path too.
                        const double mult = rampUp == 0.0 ? 1.0 : std::min (rampUp, r - threshold) / rampUp;
                        value = 255.0 - (255.0 - d1) * (1.0 - mult);
                    }
                }

                store (x, y, sxblend::toByte (value));
            }
        }
    }

    std::vector<uint8_t> lightnessOf (const SxImageRgbaBytes& source)
    {
        // A packed buffer of width x height bytes, with no row padding.
        std::vector<uint8_t> grey ((size_t) source.width * (size_t) source.height);

        for (int y = 0; y < source.height; ++y)
        {
            const auto* p = source.getLinePointer (y);
            uint8_t* g = grey.data() + (size_t) y * (size_t) source.width;

            for (int x = 0; x < source.width; ++x)
                g[x] = (uint8_t) rgbToLightnessInt (p[x].r, p[x].g, p[x].b);
        }

        return grey;
    }

    template <typename Source, typename Destination>
    bool covers (const Source& source, const Destination& destination) noexcept
    {
        // The destination only needs to be at least as large; only the source's width x height
        // area is written.
        return ! source.isNull() && ! destination.isNull() && source.width > 0 && source.height > 0
                && destination.width >= source.width && destination.height >= source.height;
    }
}

//==============================================================================
void findIirConstants (double* n_p, double* n_m, double* d_p, double* d_m,
                       double* bd_p, double* bd_m, double sigma) noexcept
{
    // Builds fourth-order coefficients for the forward pass (n_p, d_p) from sigma; the backward
    // pass reuses the same denominators.
    const double div = std::sqrt (2.0 * M_PI) * sigma;
    const double x0 = -1.783 / sigma, x1 = -1.723 / sigma, x2 = 0.6318 / sigma, x3 = 1.997 / sigma;
    const double x4 = 1.6803 / div, x5 = 3.735 / div, x6 = -0.6803 / div, x7 = -0.2598 / div;

    n_p[0] = x4 + x6;
    n_p[1] = std::exp (x1) * (x7 * std::sin (x3) - (x6 + 2.0 * x4) * std::cos (x3))
           + std::exp (x0) * (x5 * std::sin (x2) - (2.0 * x6 + x4) * std::cos (x2));
    n_p[2] = 2.0 * std::exp (x0 + x1) * ((x4 + x6) * std::cos (x3) * std::cos (x2)
                                          - x5 * std::cos (x3) * std::sin (x2)
                                          - x7 * std::cos (x2) * std::sin (x3))
           + x6 * std::exp (2.0 * x0) + x4 * std::exp (2.0 * x1);
    n_p[3] = std::exp (x1 + 2.0 * x0) * (x7 * std::sin (x3) - x6 * std::cos (x3))
           + std::exp (x0 + 2.0 * x1) * (x5 * std::sin (x2) - x4 * std::cos (x2));
    n_p[4] = 0.0;

    d_p[0] = 0.0;
    d_p[1] = -2.0 * std::exp (x1) * std::cos (x3) - 2.0 * std::exp (x0) * std::cos (x2);
    d_p[2] = 4.0 * std::cos (x3) * std::cos (x2) * std::exp (x0 + x1) + std::exp (2.0 * x1) + std::exp (2.0 * x0);
    d_p[3] = -2.0 * std::cos (x2) * std::exp (x0 + 2.0 * x1) - 2.0 * std::cos (x3) * std::exp (x1 + 2.0 * x0);
    d_p[4] = std::exp (2.0 * x0 + 2.0 * x1);

    for (int i = 0; i < 5; ++i)
        d_m[i] = d_p[i];

    n_m[0] = 0.0;

    // The backward numerators leave out the current sample (n_m[0] = 0), so the sum of both passes
    // counts each sample once.
    for (int i = 1; i < 5; ++i)
        n_m[i] = n_p[i] - d_p[i] * n_p[0];

    double sumNp = 0.0, sumNm = 0.0, sumD = 0.0;

    for (int i = 0; i < 5; ++i)
    {
        sumNp += n_p[i];
        sumNm += n_m[i];
        sumD += d_p[i];
    }

    // a and b are the passes' steady-state gains for a constant input, sum n / (1 + sum d); bd = d
    // x gain replaces the feedback of output history with input at the line ends.
    const double a = sumNp / (1.0 + sumD);
    const double b = sumNm / (1.0 + sumD);

    for (int i = 0; i < 5; ++i)
    {
        bd_p[i] = d_p[i] * a;
        bd_m[i] = d_m[i] * b;
    }
}

void transferIirPixels (const double* forward, const double* backward, uint8_t* destination,
                        int step, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        // Forward plus backward gives the blurred value, clamped to 0..255 and truncated; step is
        // width for a column and 1 for a row.
        const double sum = std::clamp (forward[k] + backward[k], 0.0, 255.0);
        destination[(ptrdiff_t) k * step] = (uint8_t) sum;
    }
}

void photocopy (SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                float maskRadius, float sharpness, float whiteFraction)
{
    if (! covers (source, destination))
        return;

    // The grey is taken before anything is written, and the alpha is read per position
    // ahead of the store at that same position, so working in place needs no copy.
    auto grey = lightnessOf (source);
    photocopyGrey (grey, source.width, source.height, maskRadius, sharpness, whiteFraction,
                   [&] (int x, int y, uint8_t v)
                   {
                       // Each output pixel keeps the source's alpha and gets the photocopy value
                       // in all three colour channels.
                       const uint8_t alpha = source.getLinePointer (y)[x].a;
                       destination.setPixel (sxPackColour (alpha, v, v, v), x, y);
                   });
}

void photocopyToAlpha (SxImageRgbaBytes& source, SxImageAlphaByte& destination,
                       float maskRadius, float sharpness, float whiteFraction)
{
    if (! covers (source, destination))
        return;

    auto grey = lightnessOf (source);
    // Writes the photocopy values into a single-channel mask instead of an RGBA image.
    photocopyGrey (grey, source.width, source.height, maskRadius, sharpness, whiteFraction,
                   [&] (int x, int y, uint8_t v) { destination.getLinePointer (y)[x] = v; });
}

void photocopyAlpha (SxImageAlphaByte& source, SxImageAlphaByte& destination,
                     float maskRadius, float sharpness, float whiteFraction)
{
    if (! covers (source, destination))
        return;

    // The mask is copied into the grey buffer before any output is written, so source and
    // destination may be the same mask.
    std::vector<uint8_t> grey (source.data, source.data + (size_t) source.width * (size_t) source.height);
    photocopyGrey (grey, source.width, source.height, maskRadius, sharpness, whiteFraction,
                   [&] (int x, int y, uint8_t v) { destination.getLinePointer (y)[x] = v; });
}
