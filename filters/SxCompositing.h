#pragma once

#include "core/images/SxImage.h"

/**
    Small compositing operations: the soft-glow combination of an image with its blurred
    copy, repeated soft light of two images or of a colour through a mask, a four-level
    blend steered by a mask, a glow that makes bright areas radiate a colour, placing an
    image or a coloured mask at a position, fading a mask and a hue shift.

    Colours are packed SxPixel words. Every operation that walks one image and reads or
    writes another checks that the other covers the walked positions; when it does not,
    nothing changes. Placed rectangles are clipped to the destination.
*/

/** Over the blurred image's size: per channel a double soft-light style combine of the
    image (p) with the blurred value (b), the blurred pixel moved toward the combination
    by image alpha / 255 x 0.5, the image pixel becomes that blurred pixel (its own alpha
    kept), moved back toward the old blurred pixel by mix, then tinted by luminance with
    the colour and amount. Changes both images. */
void softGlowCombine (SxImageRgbaBytes& image, SxImageRgbaBytes& blurred, float mix, uint32_t colour, float amount);

/** The base soft-lit three times by the layer (integer soft light); alpha from the layer. */
void softLightThrice (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& layer);

/** As softLightThrice with a layer of opaque mid-grey under the colour at alpha
    (colour alpha x mask) >> 8; the base alpha is kept. */
void softLightColourThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageAlphaByte& mask, uint32_t colour);

/** x = mask / 255: from 0.5 levelFull over levelHalf at coverage (x - 0.5) x 2, from 0.25
    levelHalf over levelQuarter at (x - 0.25) x 4, below that levelQuarter over the image
    at x x 4 (pixelBlendOverWithCoverage). The result goes into the image. */
void blendFourLevelsByMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& levelFull,
                            const SxImageRgbaBytes& levelHalf, const SxImageRgbaBytes& levelQuarter,
                            const SxImageAlphaByte& mask);

/** Bright areas glow with the colour: weight 1 from mean / 255 >= 1 - band, 0 at or below
    1 - 2 band, a smooth step between; the glow is box-blurred three times at
    blurRadius x 0.5 + 1 and composited over the image at opacity (0..1). */
void glowByBrightness (SxImageRgbaBytes& image, uint32_t colour, float band, float blurRadius, float opacity);

/** The source (box-resized to width x height when it is not that size) composited over the
    destination with its top left at the position; the part outside the destination is
    skipped. */
void drawImageAt (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int width, int height,
                  const SxPoint& position);

/** The colour composited over the destination at alpha trunc (colour alpha / 255 x mask)
    with the mask box-resized to width x height and placed at the position (clipped). */
void drawColourThroughMaskAt (SxImageRgbaBytes& destination, const SxImageAlphaByte& mask, uint32_t colour,
                              int width, int height, const SxPoint& position);

/** Every byte becomes trunc (byte x (1 - fraction)), limited to 0..255. */
void fadeAlpha (SxImageAlphaByte& image, float fraction);

/** The hue byte of pixelRgbToHsl moves by trunc (amount x 100) and wraps (low 8 bits). */
void pixelShiftHue (SxPixel& pixel, float amount) noexcept;

/** pixelShiftHue on every pixel in place, each result also stored into the copy. */
void shiftHue (SxImageRgbaBytes& image, SxImageRgbaBytes& copy, float amount);
