/*
 * Checks the median filters against a brute-force median with clamped edges. The single-channel,
 * colour, in-place, threaded and striped paths must all give identical bytes. Radius 0 copies the
 * input, a radius that is too large is limited, and a mismatched destination is left unchanged.
 */
#include <gtest/gtest.h>

#include "filters/SxMedianFilter.h"
#include "EffectsTestImages.h"

#include <algorithm>

using namespace effectstest;

namespace
{
    /** Plain median of the (2r + 1)^2 window with replicated edges. */
    SxImageAlphaByte referenceMedian (const SxImageAlphaByte& in, int r)
    {
        SxImageAlphaByte out (in.width, in.height);
        std::vector<uint8_t> window;

        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
            {
                window.clear();

                // Clamping the coordinates repeats the edge pixels, so each window always holds
                // (2r + 1)² samples.
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        window.push_back (in.getValue (std::clamp (x + dx, 0, in.width - 1), std::clamp (y + dy, 0, in.height - 1)));

                // The window size is odd, so element size / 2 is the exact middle. For r = 1 it is
                // element 4 of 9.
                std::nth_element (window.begin(), window.begin() + (long) window.size() / 2, window.end());
                out.getLinePointer (y)[x] = window[window.size() / 2];
            }

        return out;
    }

    SxImageAlphaByte channelOf (const SxImageRgbaBytes& image, int channel)
    {
        SxImageAlphaByte mask (image.width, image.height);
        image.copyChannelTo (mask, channel);
        return mask;
    }
}

TEST (MedianFilter, MatchesAPlainMedianForManyRadii)
{
    SxImageAlphaByte mask (37, 23);
    paintMask (mask, 5);

    // The radius 18 is exactly (37 - 1) / 2, the largest radius that the 37-column mask allows
    // unlimited.
    for (int r : { 0, 1, 2, 3, 7, 18 })
    {
        SxImageAlphaByte out (37, 23);
        medianFilterAlpha (mask, out, r);
        EXPECT_TRUE (sameBytes (out, referenceMedian (mask, r))) << r;
    }

    // Colour: every byte on its own.
    SxImageRgbaBytes image (19, 15), result (19, 15);
    paintPattern (image);
    medianFilterRgba (image, result, 2);

    // All four channels, alpha included, are filtered independently and compared one by one.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_TRUE (sameBytes (channelOf (result, channel), referenceMedian (channelOf (image, channel), 2))) << channel;
}

TEST (MedianFilter, StripesInPlaceAndThreadsGiveTheSameBytes)
{
    // 1100 columns at radius 3 need three stripes; one stripe over everything must agree.
    SxImageAlphaByte wide (1100, 9), striped (1100, 9), single (1100, 9);
    paintMask (wide, 1);
    medianFilterAlpha (wide, striped, 3);
    // Calling the core directly on the full width, with one channel and the last argument at its
    // maximum, gives the single-stripe result.
    constantTimeMedian (wide.data, single.data, 1100, 9, 1100, 1100, 3, 1, 0xffffffffu);
    EXPECT_TRUE (sameBytes (striped, single));
    EXPECT_TRUE (sameBytes (striped, referenceMedian (wide, 3)));

    SxImageAlphaByte inPlace (wide);
    medianFilterAlpha (inPlace, inPlace, 3);
    EXPECT_TRUE (sameBytes (inPlace, striped));

    SxImageRgbaBytes image (64, 41), other (64, 41);
    paintPattern (image, 3);
    medianFilterRgba (image, other, 4);
    SxImageRgbaBytes threaded (image);
    // The threaded colour version works in place and must match the two-image result.
    medianFilterRgbaThreaded (threaded, 4);
    medianFilterRgba (image, image, 4);
    EXPECT_TRUE (image.equals (other));
    EXPECT_TRUE (threaded.equals (other));

    SxImageAlphaByte maskThreaded (wide);
    medianFilterAlphaThreaded (maskThreaded, 3);
    EXPECT_TRUE (sameBytes (maskThreaded, striped));

    // Shorter than twice the radius: one thread, same answer.
    SxImageAlphaByte shortMask (30, 5), shortOut (30, 5);
    paintMask (shortMask);
    medianFilterAlpha (shortMask, shortOut, 4);
    medianFilterAlphaThreaded (shortMask, 4);
    EXPECT_TRUE (sameBytes (shortMask, shortOut));
}

TEST (MedianFilter, EdgesDotsAndOutOfRange)
{
    SxImageAlphaByte dot (9, 9);
    dot.getLinePointer (4)[4] = 255;
    SxImageAlphaByte out (9, 9), zero (9, 9);
    // Only 1 of the 9 bytes in each 3×3 window is 255, so every median is 0 and the dot
    // disappears.
    medianFilterAlpha (dot, out, 1);
    EXPECT_TRUE (sameBytes (out, zero));

    // Radius 0 copies; a radius beyond the width is limited to (width - 1) / 2.
    medianFilterAlpha (dot, out, 0);
    EXPECT_TRUE (sameBytes (out, dot));
    SxImageAlphaByte narrow (5, 40), narrowOut (5, 40);
    paintMask (narrow);
    // The 5-column width limits radius 50 to (5 - 1) / 2 = 2.
    medianFilterAlpha (narrow, narrowOut, 50);
    EXPECT_TRUE (sameBytes (narrowOut, referenceMedian (narrow, 2)));

    SxImageAlphaByte other (8, 9);
    SxImageAlphaByte before (other);
    // An 8×9 destination does not match the 9×9 source and is left as constructed.
    medianFilterAlpha (dot, other, 1);
    EXPECT_TRUE (sameBytes (other, before));

    SxImageRgbaBytes one (1, 1), oneOut (1, 1);
    one.setPixel (argb (1, 2, 3, 4), 0, 0);
    // In a 1×1 image every window entry is the single pixel, so the output is a copy.
    medianFilterRgba (one, oneOut, 3);
    EXPECT_TRUE (oneOut.equals (one));
}
