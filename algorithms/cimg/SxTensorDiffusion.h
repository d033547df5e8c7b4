#pragma once

#include "SxCImgBridge.h"

/**
    Smoothing driven by the library's diffusion tensors but done here: an explicit
    tensor-driven diffusion of a 16-bit copy of a mask (per channel for colour images),
    and a streamline smoothing that averages colours along curves traced through the
    direction the tensors give, over a sweep of directions.

    d = max (width, height) / 1024 scales strengths and tensors with the picture.
    Functions return false, the image unchanged, when an argument cannot be served or the
    library fails.
*/

/** The tensors of the grey bytes (not scaled to 0..1): alpha d, sigma 1.1 d. */
SxTensorField diffusionTensorsOfGrey (const SxImageAlphaByte& grey);

/** trunc (strength x 12 x d) + 1 raster sweeps of I += 0.3 (a Ixx + 2 b Ixy + c Iyy) on the
    16-bit copy (v x 256 + 255), in place, clamped to 0..65535; the mask takes the high
    bytes. Without tensors they are computed on a copy fitted into 700 x 700. Given tensors
    must have the mask's size. flag is not read. */
bool tensorDiffuseAlpha (SxImageAlphaByte& image, float strength, bool flag, const SxTensorField* tensors);

/** The same for R, G and B with the tensors of their mean; alpha untouched. */
bool tensorDiffuseRgba (SxImageRgbaBytes& image, float strength, bool flag);

/** Every pixel becomes the sum over the directions theta (from (360 mod angleStep) / 2 in
    steps of angleStep) of the mean colour along its streamline of about
    sqrt (2 length) x lengthFactor (x mask / 255), divided by the number of directions.
    angleStep must be at least 1 and step above 0. A pixel whose streamline has no
    length keeps what the earlier directions gave it. Alpha unchanged. */
bool streamlineSmoothRgba (SxImageRgbaBytes& image, float length, float step, float angleStep, float lengthFactor,
                           const SxTensorField* tensors, const SxImageAlphaByte* mask);

/** The planar form, for this folder's sources; the tensors may have another resolution
    (coordinates are scaled). */
void streamlineSmooth (cimg_library::CImg<unsigned char>& image, const cimg_library::CImg<float>& tensors, float length,
                       float step, float angleStep, float lengthFactor, const SxImageAlphaByte* mask);
