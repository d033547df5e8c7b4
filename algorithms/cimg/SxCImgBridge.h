#pragma once

#include "core/images/SxImage.h"

#include <vector>

namespace cimg_library { template <typename T> struct CImg; }

/**
    The bridge between the project's images and the template image library's planar
    images (always depth 1), and the library's basic filters on colour images.

    Every filter runs on a planar copy and writes back only at the end: when the library
    fails (bad argument, exhausted memory) the image is left unchanged and the filter
    returns false. Sizes are checked against the image cap before any copy is made.
*/

/** A field of symmetric 2 x 2 tensors (a b; b c), three planar float channels. */
struct SxTensorField
{
    int width = 0, height = 0;
    /** Channel a, then b, then c, each width x height floats, row-major. */
    std::vector<float> values;

    bool isEmpty() const noexcept                            { return values.empty(); }
    float a (int x, int y) const noexcept                    { return values[index (x, y, 0)]; }
    float b (int x, int y) const noexcept                    { return values[index (x, y, 1)]; }
    float c (int x, int y) const noexcept                    { return values[index (x, y, 2)]; }

    size_t index (int x, int y, int channel) const noexcept
    {
        return (size_t) x + (size_t) width * ((size_t) y + (size_t) height * (size_t) channel);
    }
};

//==============================================================================
// Conversions, for this folder's sources. The "to" forms return a new planar image;
// the "from" forms write into an existing image of the same size.

/** Bytes copied. */
cimg_library::CImg<unsigned char> toCImgGray (const SxImageAlphaByte& image);
/** Bytes copied over the mask's width and height, reading rows of the planar image's width. */
void fromCImgGray (const cimg_library::CImg<unsigned char>& source, SxImageAlphaByte& image);
/** v / 255. */
cimg_library::CImg<float> toCImgGrayFloat (const SxImageAlphaByte& image);
/** trunc (v x 255), the low 8 bits (not clamped: 300 / 255 gives 44). */
void fromCImgGrayFloat (const cimg_library::CImg<float>& source, SxImageAlphaByte& image);
/** Channels R, G, B; alpha dropped. */
cimg_library::CImg<unsigned char> toCImgRgb (const SxImageRgbaBytes& image);
/** R, G, B written; alpha unchanged. */
void fromCImgRgb (const cimg_library::CImg<unsigned char>& source, SxImageRgbaBytes& image);
/** R / 255, G / 255, B / 255. */
cimg_library::CImg<float> toCImgRgbFloat (const SxImageRgbaBytes& image);
/** trunc (v x 255), the low 8 bits, per channel; alpha unchanged. */
void fromCImgRgbFloat (const cimg_library::CImg<float>& source, SxImageRgbaBytes& image);
/** As fromCImgRgbFloat, with alpha 255. */
void fromCImgRgbFloatOpaque (const cimg_library::CImg<float>& source, SxImageRgbaBytes& image);

/** A planar tensor image as a field, and back. */
SxTensorField toTensorField (const cimg_library::CImg<float>& tensors);
cimg_library::CImg<float> fromTensorField (const SxTensorField& field);

/** The gradient magnitude of every channel in place (rotation-invariant masks): smoothed
    first when sigma > 0, raised to exponent when it is not 1, normalised to 0..1 when asked. */
void gradientMagnitude (cimg_library::CImg<float>& image, float sigma, float exponent, bool normalise);

/** Whether working copies of channels x width x height values in all fit within four
    times the image cap. */
bool cimgSizeIsUsable (int64_t width, int64_t height, int channels) noexcept;

//==============================================================================
// Basic filters: R, G, B change, alpha never.

/** Gaussian blur (recursive) of sigma; a negative sigma means -sigma percent of the
    longer side (sigma -5 on 200 x 100 blurs with 10). */
bool cimgBlurRgba (SxImageRgbaBytes& image, float sigma);

/** Quantises each channel into levels, keeping the value range. */
bool cimgQuantizeRgba (SxImageRgbaBytes& image, int levels);

/** passes times the bilateral smoothing with spatial sigma (percent rule as the blur),
    range sigma and a grid of the given percent of the size. 0 passes writes the image
    back unchanged. */
bool cimgBilateralRgba (SxImageRgbaBytes& image, float sigmaSpatial, float sigmaRange, float grid, int passes);

/** Lanczos resize of all four channels to trunc (width) x trunc (height); a negative size
    is that percentage of the current one (at least 1 pixel). The image takes the new
    buffer. A zero size empties the image. */
bool resizeRgbaLanczos (SxImageRgbaBytes& image, float width, float height);
