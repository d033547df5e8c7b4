#pragma once

#include "core/images/SxImage.h"

/**
    A layer composited onto a base through a mask with a blend mode: dodge, burn and their
    mixes, an overlay by the layer's luminance, multiply and squared multiply, and a
    two-stage contrast blend.

    Arguments: destination, base, layer, mask, then the numbers and the optional area.
    Destination and base may be the same image. The destination, layer and mask must have
    the base's size; otherwise nothing is written. An area (inclusive, truncated) is
    clipped to the base.

    "Grey layer": the layer pixel with R, G and B all replaced by (R + G + B) / 3.
*/

/** Per channel with k = layer / 255, v = base: s1 lifts (k > 0.5) or lowers v, s2 does
    the same again to s1; out = s1 (1 - amount) + s2 amount, alpha the layer's. */
void lightContrastBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, float amount);

/** M = burn x (1 - layer / 255) + dodge x layer / 255 per channel; the destination pixel
    moves toward M by layer alpha / 255 (its own alpha kept), its alpha is scaled by
    mask / 255, and it is composited over the base. A zero mask byte gives the base. */
void dodgeBurnThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                           const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask);

/** As dodgeBurnThroughMask with a grey layer and the alpha scaled by mask / 255 x opacity. */
void dodgeBurnGreyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                               const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask, float opacity);

/** As dodgeBurnThroughMask with a grey layer, the mix applied to M's lightness byte. */
void dodgeBurnLightnessThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                    const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask);

/** M = the burn (or dodge) of the base by the grey layer; otherwise as dodgeBurnThroughMask. */
void burnGreyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask);
void dodgeGreyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                           const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask);

/** f = trunc (0.15 R + 0.7 G + 0.15 B) of the layer; the base overlaid with f (integer
    arithmetic) at alpha layer alpha x base alpha / 255 is composited over the destination,
    which then moves toward the base by 1 - mask / 255. */
void overlayLuminanceThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                  const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask,
                                  const SxRect* area = nullptr);

/** M = ((layer x base) >> 8) squared >> 8 (or not squared for multiplyThroughMask) with the
    base's alpha; the destination moves toward M by mask x (layer alpha x opacity) / 65535,
    so mask 255, alpha 255 and opacity 1 give 65025 / 65535. */
void multiplySquaredThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask,
                                 float opacity, const SxRect* area = nullptr);
void multiplyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask,
                          float opacity, const SxRect* area = nullptr);
