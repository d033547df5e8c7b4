/*
 * Turns a grey mask into a soft outline mask. outlineEdgesAlpha first median-filters the source
 * and leaves that filtered copy in src, then takes the Sobel edge strength of it through
 * sobelEdgesAlpha, boosts and contrast-adjusts the edges, and blurs them. Both functions return
 * without writing anything when src is null or dst has another size.
 */
#include "SxOutlineMask.h"

#include "filters/SxBlur.h"
#include "filters/SxMedianFilter.h"
#include "filters/SxToneCurves.h"

#include <cstdlib>

namespace sxdrawing
{
    void sobelEdgesAlpha (const SxImageAlphaByte& src, SxImageAlphaByte& dst)
    {
        if (src.isNull() || dst.width != src.width || dst.height != src.height)
            return;

        const int w = src.width, h = src.height;
        // Writing into a separate image keeps src unchanged while its neighbours are still being
        // read, so dst may be the same mask as src.
        SxImageAlphaByte result (w, h);

        for (int y = 1; y < h - 1; ++y)
        {
            const uint8_t* above = src.getLinePointer (y - 1);
            const uint8_t* row = src.getLinePointer (y);
            const uint8_t* below = src.getLinePointer (y + 1);
            uint8_t* out = result.getLinePointer (y);

            for (int x = 1; x < w - 1; ++x)
            {
                // The signs do not matter because only absolute values are summed. For example, a
                // vertical step from 0 to 255 gives |gx| = 4 × 255 = 1020, which is clamped to
                // 255.
                const int gy = (below[x - 1] + 2 * below[x] + below[x + 1])
                             - (above[x - 1] + 2 * above[x] + above[x + 1]);
                const int gx = (above[x - 1] + 2 * row[x - 1] + below[x - 1])
                             - (above[x + 1] + 2 * row[x + 1] + below[x + 1]);
                out[x] = (uint8_t) juce::jmin (255, std::abs (gx) + std::abs (gy));
            }
        }

        dst.copyFrom (result);
    }

    void outlineEdgesAlpha (SxImageAlphaByte& src, SxImageAlphaByte& dst, float strength,
                            float detail, float scale)
    {
        if (src.isNull() || dst.width != src.width || dst.height != src.height)
            return;

        // The Sobel pass must see the filtered mask, so the result is copied back into src. For
        // example, detail 0.5 at scale 1 gives a radius of int (7.5) = 7.
        medianFilterAlpha (src, dst, (int) ((detail * 9.0f + 3.0f) * scale));
        src.copyFrom (dst);

        sobelEdgesAlpha (src, dst);
        const float gain = strength * 5.0f;
        const size_t count = (size_t) dst.width * (size_t) dst.height;

        // Zero pixels are skipped, and every other pixel is multiplied by a gain of 5 × strength.
        // For example, strength 0.75 gives a gain of 3.75.
        for (size_t i = 0; i < count; ++i)
            if (dst.data[i] != 0)
                dst.data[i] = SxPixel::clampToByte (gain * (float) dst.data[i]);

        brightnessContrastAlpha (dst, dst, 0.0f, juce::jmin (strength * 0.1f + 0.85f, 1.0f));

        // The blur reads from one image and writes to another, so it is given a copy of the edges
        // as its source.
        SxImageAlphaByte keep (dst);
        fastBlurSmoothAlpha (keep, dst, scale * 1.75f);
    }
}
