#pragma once

#include "core/images/SxImage.h"

/**
    Blend modes: combine a base image with a layer image (or a constant colour, or a
    grey mask) channel by channel and write the result into a destination image, plus
    single-pixel forms of the same formulas.

    Arguments: destination first, then base, then layer (or colour or mask), then the
    number parameters, then the optional area. Destination and base (and layer) may be
    the same image. Colours are packed SxPixel words. Channel arithmetic is 8-bit with
    truncation and every result limited to 0..255; INT_MULT (a, b) is a x b / 255
    rounded in integers. "Moved towards Q by f" is SxPixel::lerpTowards in floats;
    "composited over" is SxPixel::blendOver.

    Walked positions: the extent each function names (the base's unless said), cut to
    every image the function reads or writes at that position, and to the area when one
    is given (from the truncated left and top edges up to and including right and
    bottom, taken as they are: the empty sentinel walks nothing). An area beyond the
    images changes nothing, and images of different sizes never cause a read or write
    outside one.
*/

//==============================================================================
/** Integer soft light: M = INT_MULT (b, l), S = 255 - INT_MULT (255 - l, 255 - b),
    result INT_MULT (M, 255 - b) + INT_MULT (S, b) with the base's alpha, then moved
    towards the base pixel by 1 - layer alpha / 255. */
void softLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer, const SxRect* area = nullptr) noexcept;

/** m = (b x l) >> 8 (so white on white gives 254); with a = layer alpha / 255 each
    colour byte becomes trunc (D x (1 - a) + m x a) and the alpha
    trunc (D alpha x (1 - a) + base alpha x a), D the destination's current pixel. */
void multiplyBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer, const SxRect* area = nullptr) noexcept;

//==============================================================================
/** Overlay of l decided by b, alpha trunc (layer alpha x base alpha / 255), composited
    over the destination. A layer of another size is sampled at
    (x x layer width / base width, y x layer height / base height), truncated. */
void overlayBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer, const SxRect* area = nullptr) noexcept;

/** As overlayBlend with the alpha then scaled by opacity (0..1) and truncated. */
void overlayBlendOpacity (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageRgbaBytes& layer, float opacity, const SxRect* area = nullptr) noexcept;

/** As overlayBlend (same position in all images), alpha
    INT_MULT (INT_MULT (layer alpha, base alpha), mask). */
void overlayBlendMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, const SxImageAlphaByte& mask,
                         const SxRect* area = nullptr) noexcept;

/** Overlay of the colour's channels decided by b, alpha
    trunc (INT_MULT (mask, colour alpha) x base alpha / 255), composited over the destination. */
void overlayColourMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                          const SxImageAlphaByte& mask, uint32_t colour, const SxRect* area = nullptr) noexcept;

/** The /128 overlay of l decided by b, alpha
    trunc (|mean (layer R, G, B) - neutral| / 255 x layer alpha x base alpha x strength / 255),
    composited over the destination. Walks the destination's extent. */
void overlayBlendDeviation (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                            const SxImageRgbaBytes& layer, float strength, int neutral) noexcept;

/** Overlay of b decided by l, alpha trunc (layer alpha x opacity), composited over the destination. */
void hardLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer, float opacity) noexcept;

/** trunc (255 - (255 - l)(255 - b) / 255) with the layer's alpha; the destination is
    moved towards it by layer alpha / 255. */
void screenBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                  const SxImageRgbaBytes& layer) noexcept;

/** Screen of the colour's channels with b, the colour's alpha; the destination is moved
    towards it by colour alpha / 255. */
void screenColour (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, int colour) noexcept;

/** max (b, l x factor) truncated, keeping the destination's alpha; the destination is
    moved towards it by layer alpha / 255. Walks the destination's extent. */
void lightenScaledBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, float factor) noexcept;

/** min (b, l); the destination keeps its alpha; no mixing. */
void darkenBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                  const SxImageRgbaBytes& layer) noexcept;

/** min (b, l) with the base's alpha, moved towards the base pixel by 1 - amount.
    Walks the destination's extent. */
void darkenLerpBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                      const SxImageRgbaBytes& layer, float amount) noexcept;

/** Alpha-weighted mix: A = layer alpha x (255 - base alpha) / 255 + base alpha,
    colour trunc ((l x layer alpha + b x base alpha) / A), alpha trunc (A); the destination
    is mixed with it by trunc (A) / 255. Where both alphas are 0 the destination stays. */
void alphaMixBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer) noexcept;

/** min (255, b x 256 / (256 - l)) with the base's alpha; mixed in by layer alpha / 255. */
void dodgeBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                 const SxImageRgbaBytes& layer) noexcept;

/** l = 0 gives 0, else trunc (max (0, 1 - (1 - b / 255) / (l / 255)) x 255), the base's
    alpha; mixed in by layer alpha / 255 x opacity. */
void burnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                const SxImageRgbaBytes& layer, float opacity) noexcept;

/** Burn of b by the mask value (all channels), the base's alpha; mixed in by strength.
    The area is clipped to the base with SxRect::clipTo (an empty area means the whole
    base, one outside is pulled onto the nearest edge). */
void burnByMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                 const SxImageAlphaByte& mask, float strength, const SxRect* area = nullptr) noexcept;

/** max (0, b + l - 255), the base's alpha; moved in by layer alpha / 255. */
void linearBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                      const SxImageRgbaBytes& layer) noexcept;

/** Soft burn in integers (b + l >= 256: 255 - (255 - b) x 128 / l; else b = 255: 255;
    else l x 128 / (255 - b)), the layer's alpha, replacing the destination pixel.
    Walks the layer's extent. */
void softBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                    const SxImageRgbaBytes& layer) noexcept;

/** b = 255 gives 255, else min (255, l x l / (255 - b)); the layer's alpha, replacing the
    destination pixel. Walks the layer's extent. */
void reflectBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer) noexcept;

/** Dodge and burn of the base by the layer, weighted per channel by l / 255; the
    destination is moved towards the result by layer alpha / 255 and keeps its alpha. */
void dodgeBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageRgbaBytes& layer) noexcept;

/** Dodge and burn by the layer's grey (mean of R, G, B), overlaid back and screened with
    that grey, then mixed with the base by amount. The destination is not read. */
void grayDodgeBurnBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                         const SxImageRgbaBytes& layer, float amount) noexcept;

/** INT_MULT (b, colour channel), the base's alpha; the destination is mixed with it by
    INT_MULT (colour alpha, mask) / 255. */
void multiplyColourMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                           const SxImageAlphaByte& mask, int colour) noexcept;

/** INT_MULT (b, mask), mixed with b by strength when it is not 1; the base's alpha;
    replaces the destination pixel. */
void multiplyByMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                     const SxImageAlphaByte& mask, float strength) noexcept;

/** As multiplyByMask with strength w / 255 x strength, w the weight value (255 without a
    weight mask); positions with w = 0 are skipped. */
void multiplyByMaskWeighted (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                             const SxImageAlphaByte& mask, const SxImageAlphaByte* weight,
                             float strength) noexcept;

/** Where the mask k > 0 each destination colour byte becomes INT_MULT (source, destination);
    with t = INT_MULT (source alpha, k), when strength is not 1 or t < 255 the product is
    moved towards the former destination pixel by 1 - t / 255 x strength. The
    destination keeps its alpha. Walks the destination's extent. */
void multiplyInPlaceMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                            const SxImageAlphaByte& mask, float strength) noexcept;

/** Hue and saturation of the base with the lightness of the layer, the base's alpha; the
    destination is moved towards it by layer alpha / 255. */
void baseHueSaturationBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                             const SxImageRgbaBytes& layer) noexcept;

/** The colour of baseHueSaturationBlend with the layer's alpha; the layer pixel is moved
    towards it by base alpha / 255 and written to the destination. */
void baseHueSaturationOntoLayer (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageRgbaBytes& layer) noexcept;

/** Hue of the base with the lightness and saturation of the layer, the base's alpha; the
    destination is moved towards it by layer alpha / 255. */
void baseHueBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                   const SxImageRgbaBytes& layer) noexcept;

/** The image becomes the grey of the source (weights 0.33, 0.34, 0.33), inverted and box
    blurred in place at radius max (width, height) / 1024 x 10 (single precision); then
    softLightBlend writes into it with the source as base and the image itself as layer.
    The image must have the source's size; otherwise nothing changes. */
void invertedBlurSoftLight (SxImageRgbaBytes& image, const SxImageRgbaBytes& source);

//==============================================================================
// Single-channel images; each walks the extent of its first source (lightenScaledAlpha:
// the destination's), cut to the other images.

/** trunc (255 - (255 - a)(255 - b) / 255). */
void screenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept;

/** Overlay of a decided by b. */
void hardLightAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept;

/** The /128 overlay of b decided by a. */
void overlayAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                   const SxRect* area = nullptr) noexcept;

/** (a x b) >> 8. */
void multiplyAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept;

/** k = trunc (b / 255 x 256), v = trunc (max (a, b x factor)), limited:
    ((256 - k) x destination + k x v + 127) >> 8. */
void lightenScaledAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                         float factor) noexcept;

//==============================================================================
// Single-pixel forms; the pixel changed comes first.

/** Q = min (255, b x 256 / (256 - l)) with the base's alpha; the pixel is moved towards Q
    by layer alpha / 255. */
void pixelDodge (SxPixel& pixel, const SxPixel& base, const SxPixel& layer) noexcept;

/** Q = max (0, trunc (b - (1 - l / 255) x (255 - b))) with the base's alpha; the pixel is
    moved towards Q by layer alpha / 255. */
void pixelBurn (SxPixel& pixel, const SxPixel& base, const SxPixel& layer) noexcept;

/** out = min (255, pixel x 256 / (256 - colour channel)), the pixel's alpha. */
void pixelDodgeColour (SxPixel& out, const SxPixel& pixel, const SxPixel& colour) noexcept;

/** As pixelDodgeColour with one grey value for all channels. */
void pixelDodgeGray (SxPixel& out, const SxPixel& pixel, uint8_t grey) noexcept;

/** Overlay of o decided by c, alpha trunc (c alpha x o alpha / 255), composited over the pixel. */
void pixelOverlayColour (SxPixel& pixel, const SxPixel& c, const SxPixel& o) noexcept;

/** Overlay of the grey decided by c, c's alpha, composited over the pixel. */
void pixelOverlayGray (SxPixel& pixel, const SxPixel& c, uint8_t grey) noexcept;
