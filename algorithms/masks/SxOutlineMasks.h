#pragma once

#include "core/images/SxImage.h"
#include "filters/SxSketchMasks.h"

/**
    Line and threshold masks: Sobel edge magnitude, edge masks worked out at a reduced
    size, the outline mask (median smoothing, edges, gain, contrast, soft blur), a
    photocopy preset and adaptive thresholds. The pencil-sketch mask (pencilSketchAlpha)
    lives with the filters and is included here.

    Sobel: Gx = column x - 1 minus column x + 1 with row weights 1, 2, 1; Gy = row y + 1
    minus row y - 1 with column weights 1, 2, 1; magnitude |Gx| + |Gy| limited to 255.

    Source and destination must have the same size (otherwise nothing is written) and
    may be the same image.
*/

/** Sobel magnitude of every inner pixel; the one-pixel border becomes 0. */
void sobelEdgesAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination);

/** The same per colour channel; border pixels get R = G = B = 0; the destination's
    alpha bytes are left as they were. */
void sobelEdgesRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination);

/** Edges at a working size: the image fitted into a size x size square (automatic
    resampling), Sobel, every non-zero byte x strength x 5, blurred with fastBlurAlpha at
    max (work width, work height) / (size x 0.93) x 1.5, resampled back bilinearly.
    A size below 1 writes nothing. */
void scaledEdgesAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float strength, float size);

/** Outline mask: median (radius trunc ((detail x 9 + 3) x scale)), Sobel x strength x 5,
    brightnessContrastAlpha (0, min (strength x 0.1 + 0.85, 1)), fastBlurSmoothAlpha at
    scale x 1.75; with darkFill > 0 united with a blurred mask of the bytes below
    darkFill x 27. The source is work space: on return it holds its median-filtered form,
    inverted when keepPolarity is false. Source and destination must be different images
    of the same size. */
void outlineEdgesAlpha (SxImageAlphaByte& source, SxImageAlphaByte& destination, float strength,
                        float detail, float darkFill, bool keepPolarity, float scale);

/** outlineEdgesAlpha in place at a working size: the image fitted into trunc (size)
    squared, detail 1 - simplicity x 0.85, scale max (work side) / (trunc (size) x 0.93),
    resampled back (automatic). A size below 1 changes nothing. */
void outlineEdgesAlphaScaled (SxImageAlphaByte& image, float strength, float simplicity, float size);

/** photocopyAlpha with sharpness 1, the fixed dark fraction 0.25 and white fraction 0.65. */
void photocopyPresetAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float maskRadius);

/** 0 where the source is below its fastBlurAlpha mean less k, else 255;
    k = (1 - level limited to 0..1) x 12.75. */
void adaptiveThresholdAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float level);

/** The colour form on the luminance 0.218 R + 0.718 G + 0.064 B of the source and of its
    fastBlur: R = G = B = 0 or 255, alpha the source's. */
void adaptiveThresholdRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, float level);

