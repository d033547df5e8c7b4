#pragma once

#include "core/images/SxImage.h"

/**
    Film grain: a single-channel grain image centred on 127 is added to the colour
    channels with a strength, and the value-noise generator that makes such a grain
    image when none is given.

    Grain value 127 changes nothing, lower values darken, higher ones lighten. A grain
    image is addressed with the coordinates of the image it is applied to.
*/

//==============================================================================
/** Adds (grain - 127) x amount (single precision) to red, green and blue of every
    position of the area (clipped to the image with SxRect::clipTo; null or empty means
    the whole image): trunc (channel + d), limited to 0..255; alpha is untouched.
    A null grain is generated first from size, scale and seed (generateGrainThreaded) and
    deleted afterwards; a given grain is not changed. A grain image that does not cover
    the walked positions is refused: nothing changes. */
void applyGrain (SxImageRgbaBytes& image, const SxImageAlphaByte* grain, float size, float scale,
                 int seed, float amount, const SxRect* area = nullptr);

/** Adds one octave of value noise for row y into acc[0..width): the lattice of spacing
    g at frequency f, positions shifted by offset, hashed from seed, scaled by amplitude
    and truncated into the running sums. The film grain and the noise textures share it. */
void accumulateLatticeNoiseRow (int32_t* acc, int width, int y, const SxPoint& offset,
                                float seed, float f, float amplitude, float g) noexcept;

/** Fills every byte of grain with the value noise of generateGrain, the top half on a
    GenerateGrainThread and the bottom half on the calling thread, which waits for the
    worker to finish. The bytes equal one generateGrain over the whole image. */
void generateGrainThreaded (SxImageAlphaByte& grain, float size, float scale, int seed);

/** Fills every byte of grain with seven octaves of value noise (frequency 5, scale 20,
    persistence 0.75) at the lattice spacing size / 15 x scale; the offset (x and y only)
    shifts the noise field, so halves made with matching offsets join without a seam. */
void generateGrain (SxImageAlphaByte& grain, float size, float scale, int seed, const SxPoint& offset);

/** Grain on a single-channel image: m = trunc (h + grain - 127), limited, then
    (m x (256 - o) + h x o + 127) >> 8 with o = trunc ((1 - amount) x 256), limited.
    Whole image, in place; a grain image smaller than the image is refused. A null grain
    is generated at the image's size (generateGrainThreaded with size, scale and seed),
    softened with fastBlurSmoothAlpha at scale x 1.5 and deleted afterwards. */
void applyGrainAlpha (SxImageAlphaByte& image, const SxImageAlphaByte* grain, float size, float scale,
                      int seed, float amount);

/** R, G, B = trunc (channel + grain - 127) (single precision), limited; the grainy pixel
    is then moved towards the unchanged pixel by 1 - amount. */
void pixelApplyGrain (SxPixel& pixel, const uint8_t& grain, float amount) noexcept;

/** As pixelApplyGrain with its own grain byte per channel, in integers. */
void pixelApplyGrainRgb (SxPixel& pixel, const uint8_t& grainRed, const uint8_t& grainGreen,
                         const uint8_t& grainBlue, float amount) noexcept;

//==============================================================================
/**
    The worker of generateGrainThreaded: runs generateGrain on a row view (an image
    whose pixel pointer lies inside another image's buffer and is not owned).
    Set size, scale, seed and offset before starting it.
*/
class GenerateGrainThread : public juce::Thread
{
public:
    explicit GenerateGrainThread (SxImageAlphaByte* view);

    void run() override;

    SxImageAlphaByte* view;
    float size = 0.0f;
    float scale = 0.0f;
    int seed = 0;
    SxPoint offset;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerateGrainThread)
};
