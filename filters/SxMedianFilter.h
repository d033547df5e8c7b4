#pragma once

#include "core/images/SxImage.h"

/**
    Square-window median filter whose cost per pixel does not depend on the radius:
    column histograms with a two-level (16 x 16) kernel histogram, run over vertical
    stripes sized to a 512 KB budget. Colour images have each of their four bytes
    filtered on its own. Edges are replicated on all four sides.

    The radius is limited to (width - 1) / 2; a radius of 0 or less copies. Source and
    destination may be the same image; images of different sizes are refused (nothing
    changes).
*/

/** All four bytes of each pixel, independently. */
void medianFilterRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int radius);

/** One byte per position. */
void medianFilterAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius);

/** The stripe driver: stripes of memoryBudget / 1088 - 2 radius columns overlapping by
    2 radius. Needs 2 radius + 1 <= width. */
void constantTimeMedian (const uint8_t* source, uint8_t* destination, int width, int height,
                         int sourceStep, int destinationStep, int radius, int channels, unsigned memoryBudget);

/** One stripe; padLeft and padRight say whether the stripe touches the image's edge
    (otherwise its first or last radius columns are left to the neighbouring stripe). */
void constantTimeMedianStripe (const uint8_t* source, uint8_t* destination, int width, int height,
                               int sourceStep, int destinationStep, int radius, int channels,
                               bool padLeft, bool padRight);

/** y[i] += factor x x[i] for the 16 entries. */
void histogramMulAdd (int factor, const int32_t* x, int32_t* y) noexcept;

/** In place on two threads: a top band on a worker, the bottom band on the caller, each
    with radius rows of overlap; the same bytes as the single-threaded form. Images
    shorter than twice the radius run on the calling thread alone. */
void medianFilterRgbaThreaded (SxImageRgbaBytes& image, int radius);
void medianFilterAlphaThreaded (SxImageAlphaByte& image, int radius);

/** The worker of medianFilterRgbaThreaded: filters its band in place. */
class MedianFilterColorThread : public juce::Thread
{
public:
    MedianFilterColorThread (SxImageRgbaBytes* band, float radius);
    void run() override;

    SxImageRgbaBytes* band;
    float radius;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MedianFilterColorThread)
};

/** The worker of medianFilterAlphaThreaded: filters its band in place. */
class MedianFilterAlphaThread : public juce::Thread
{
public:
    MedianFilterAlphaThread (SxImageAlphaByte* band, float radius);
    void run() override;

    SxImageAlphaByte* band;
    float radius;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MedianFilterAlphaThread)
};
