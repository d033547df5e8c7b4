/*
 * Builds gradient-magnitude edge maps, and segments images with a marker-based watershed. Every
 * entry point converts to a planar copy and runs magnitude. For the watershed, seedsOf picks seeds
 * from that magnitude, the smoothed image is kept only at those seeds, and the library's watershed
 * floods the rest using the negated magnitude as priority. Results are written back through the
 * bridge's from-conversions, and exceptions give false.
 */
#include "SxCImgEdges.h"

#include "SxCImgLibrary.h"

#include <cmath>

namespace
{
    /** The gradient magnitude of every channel, in place. */
    void magnitude (CImg<float>& image, float sigma, float exponent, bool normalise, int scheme)
    {
        // Smooths only when sigma is positive, in x and y with Neumann borders.
        if (sigma > 0.0f)
            image.blur (sigma, sigma, 0.0f, 1, true);

        // get_gradient returns a list, and [0] is the single derivative asked for.
        CImg<float> gx = image.get_gradient ("x", scheme)[0];
        const CImg<float> gy = image.get_gradient ("y", scheme)[0];
        // gx becomes gx² + gy², and the root below gives the Euclidean magnitude per channel.
        gx.sqr() += gy.get_sqr();
        gx.sqrt();

        if (exponent != 1.0f)
            gx.pow (exponent);

        if (normalise)
            gx.normalize (0.0f, 1.0f);

        // swap gives gx's buffer to image without a copy.
        image.swap (gx);
    }

    /** 1 where t > E and E is a strict minimum against the four neighbours of the
        nearest interior pixel; 0 elsewhere. */
    CImg<float> seedsOf (const CImg<float>& e, float t)
    {
        const int w = e.width(), h = e.height();
        CImg<float> seeds ((unsigned) w, (unsigned) h, 1, 1, 0.0f);

        if (w < 3 || h < 3)
            return seeds;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // A border pixel is compared with the neighbours of its nearest interior pixel.
                // Away from the corners one of those neighbours is the pixel itself, so v < v
                // fails and only the four corners of the border can become seeds.
                const int cx = std::min (std::max (x, 1), w - 2), cy = std::min (std::max (y, 1), h - 2);
                const float v = e (x, y);

                if (t > v && v < e (cx + 1, cy) && v < e (cx - 1, cy) && v < e (cx, cy + 1) && v < e (cx, cy - 1))
                    seeds (x, y) = 1.0f;
            }

        return seeds;
    }
}

void gradientMagnitude (CImg<float>& image, float sigma, float exponent, bool normalise)
{
    magnitude (image, sigma, exponent, normalise, 3);
}

bool gradientEdgesRgba (SxImageRgbaBytes& image, float sigma, float exponent, bool normalise)
{
    if (image.isNull() || ! cimgSizeIsUsable (image.width, image.height, 3))
        return false;

    try
    {
        auto planar = toCImgRgbFloat (image);
        magnitude (planar, sigma, exponent, normalise, 3);

        for (int y = 0; y < image.height; ++y)
        {
            auto* row = image.getLinePointer (y);

            for (int x = 0; x < image.width; ++x)
            {
                // Each magnitude is on the 0..1 scale of the input; 85 is 255 / 3, so the sum is
                // the byte mean of the three channels.
                const float sum = (planar (x, y, 0, 0) + planar (x, y, 0, 1) + planar (x, y, 0, 2)) * 85.0f;
                const auto v = std::isfinite (sum) ? (uint8_t) (int64_t) sum : (uint8_t) 0;
                row[x].r = row[x].g = row[x].b = v;
            }
        }

        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool gradientEdgesAlpha (SxImageAlphaByte& image, float sigma, float exponent, bool normalise)
{
    if (image.isNull() || ! cimgSizeIsUsable (image.width, image.height, 3))
        return false;

    try
    {
        auto planar = toCImgGrayFloat (image);
        // Scheme 2 is Sobel, where the colour form uses the rotation-invariant masks of scheme 3.
        magnitude (planar, sigma, exponent, normalise, 2);
        fromCImgGrayFloat (planar, image);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool watershedAlpha (SxImageAlphaByte& image, float threshold, float sigma)
{
    if (image.isNull() || ! cimgSizeIsUsable (image.width, image.height, 4))
        return false;

    try
    {
        auto e = toCImgGrayFloat (image);
        magnitude (e, sigma, 1.0f, false, 3);
        // e is on the 0..1 scale here, hence threshold / 255.
        const auto seeds = seedsOf (e, threshold / 255.0f);

        auto r = toCImgGrayFloat (image);

        if (sigma != 0.0f)
            r.blur (sigma, sigma, 0.0f, 1, true);

        // The product keeps the smoothed value at the seeds and 0 everywhere else.
        r.mul (seeds);
        // Negated so that low magnitudes get the highest priority in the flooding.
        e *= -1.0f;
        r.watershed (e);
        fromCImgGrayFloat (r, image);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool watershedRgba (SxImageRgbaBytes& image, float threshold, float sigma, bool flag)
{
    juce::ignoreUnused (flag);

    if (image.isNull() || ! cimgSizeIsUsable (image.width, image.height, 5))
        return false;

    try
    {
        SxImageAlphaByte grey;
        grey.setFromRgbaGrey (image);
        auto e = toCImgGrayFloat (grey);
        magnitude (e, sigma, 1.0f, false, 3);
        // The threshold is not divided by 255 here, although e is still on the 0..1 scale.
        const auto seeds = seedsOf (e, threshold);

        auto q = toCImgRgb (image);

        if (sigma != 0.0f)
            q.blur (sigma, sigma, 0.0f, 1, true);

        cimg_forXYC (q, x, y, c)
            q (x, y, 0, c) = (unsigned char) (q (x, y, 0, c) * seeds (x, y));

        e *= -1.0f;
        q.watershed (e);
        fromCImgRgb (q, image);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
