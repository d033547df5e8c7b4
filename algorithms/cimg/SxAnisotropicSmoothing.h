#pragma once

#include "SxCImgBridge.h"

/**
    Edge-preserving smoothing by the template library's anisotropic blur, with a field of
    diffusion tensors computed on a copy reduced to about 1000 pixels on its longer side
    (scaled back with nearest-neighbour sampling and multiplied by
    f = max (width, height) / 1024 to make up for the reduction).

    Tensors are get_diffusion_tensors (sharpness 0, anisotropy 1, alpha, sigma + 1).
    Every function returns false, leaving the image unchanged (apart from the prefilter
    steps that write the image first), when the library fails.
*/

/** The working size: the image fitted into 1000 x 1000, plus one pixel each way. */
void anisotropicWorkingSize (int width, int height, int& workWidth, int& workHeight) noexcept;

/** Mask smoothing with preset 1 (da 95), 2 (da 70) or any other (da 130, finer
    precision); prefilter runs a median of radius trunc (f) and a photocopy of radius
    f x photocopyRadius first. passes 0 or 1 smooth once. */
bool anisotropicSmoothAlpha (SxImageAlphaByte& image, float sigma, float photocopyRadius, bool prefilter, int preset,
                             int passes);

/** Median, Gaussian and strong sharpening around one anisotropic pass; equalise spreads
    the histogram over 0..255 afterwards. The third argument is not read. */
bool anisotropicSmoothAlphaSharpened (SxImageAlphaByte& image, float sigma, float ignored, bool equalise);

/** Colour smoothing along the tensors of the colours; R, G, B change, alpha does not. */
bool anisotropicSmoothRgba (SxImageRgbaBytes& image, float sigma, float alpha, int passes);

/** Mask smoothing: one finer pass, then passes - 1 coarser ones. */
bool anisotropicSmoothAlphaPasses (SxImageAlphaByte& image, float sigma, float alpha, int passes);

/** The tensors of the colours, multiplied by f: at full size, or on the working copy
    (enlarged back to the image size with resizeBack). Empty when the library fails. */
SxTensorField diffusionTensorsRgba (const SxImageRgbaBytes& image, float sigma, float alpha, bool resizeBack, bool fullSize);

/** The same for a mask (its value in three channels). */
SxTensorField diffusionTensorsAlpha (const SxImageAlphaByte& image, float sigma, float alpha, bool resizeBack, bool fullSize);
