/*
 * Converts between the project's byte images and the library's planar images, and runs the
 * library's basic filters on colour images. The to-conversions allocate a planar image of the
 * source's size. The from-conversions write only over the overlap of both sizes, so a smaller
 * planar result leaves the rest of the image untouched. The colour filters go through onRgbCopy,
 * which checks the size, converts, runs the operation, writes R, G, B back and maps any library
 * exception to false. The resize builds a separate buffer and swaps it into the image.
 */
#include "SxCImgLibrary.h"

#include <algorithm>
#include <cmath>

//==============================================================================
bool cimgSizeIsUsable (int64_t width, int64_t height, int channels) noexcept
{
    // The image cap bounds the pixels; the planar working copies of one operation may
    // together hold four times as many values as the largest image (4 GiB of floats).
    return sxIsValidImageSize (width, height) && width * height * std::max (1, channels) <= 4 * sxMaxImagePixels;
}

CImg<unsigned char> toCImgGray (const SxImageAlphaByte& image)
{
    // With depth 1 and one channel, data (0, y) points at row y and each row is contiguous.
    CImg<unsigned char> out ((unsigned) image.width, (unsigned) image.height, 1, 1);

    for (int y = 0; y < image.height; ++y)
        std::copy (image.getLinePointer (y), image.getLinePointer (y) + image.width, out.data (0, (unsigned) y));

    return out;
}

void fromCImgGray (const CImg<unsigned char>& source, SxImageAlphaByte& image)
{
    // Only the overlap is written: a 100 x 50 source into a 120 x 40 mask fills 100 x 40.
    const int w = std::min (image.width, source.width()), h = std::min (image.height, source.height());

    for (int y = 0; y < h; ++y)
        std::copy (source.data (0, (unsigned) y), source.data (0, (unsigned) y) + w, image.getLinePointer (y));
}

CImg<float> toCImgGrayFloat (const SxImageAlphaByte& image)
{
    CImg<float> out ((unsigned) image.width, (unsigned) image.height, 1, 1);

    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLinePointer (y);
        float* o = out.data (0, (unsigned) y);

        for (int x = 0; x < image.width; ++x)
            o[x] = (float) row[x] / 255.0f;
    }

    return out;
}

void fromCImgGrayFloat (const CImg<float>& source, SxImageAlphaByte& image)
{
    const int w = std::min (image.width, source.width()), h = std::min (image.height, source.height());

    for (int y = 0; y < h; ++y)
    {
        auto* row = image.getLinePointer (y);
        const float* s = source.data (0, (unsigned) y);

        for (int x = 0; x < w; ++x)
            row[x] = (uint8_t) (int64_t) (s[x] * 255.0f);
    }
}

CImg<unsigned char> toCImgRgb (const SxImageRgbaBytes& image)
{
    CImg<unsigned char> out ((unsigned) image.width, (unsigned) image.height, 1, 3);

    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLinePointer (y);
        // The three planes are separate, so each channel needs its own row pointer.
        unsigned char* r = out.data (0, (unsigned) y, 0, 0);
        unsigned char* g = out.data (0, (unsigned) y, 0, 1);
        unsigned char* b = out.data (0, (unsigned) y, 0, 2);

        for (int x = 0; x < image.width; ++x)
        {
            r[x] = row[x].r;
            g[x] = row[x].g;
            b[x] = row[x].b;
        }
    }

    return out;
}

void fromCImgRgb (const CImg<unsigned char>& source, SxImageRgbaBytes& image)
{
    const int w = std::min (image.width, source.width()), h = std::min (image.height, source.height());

    // A planar image with fewer than three channels writes nothing.
    if (source.spectrum() < 3)
        return;

    for (int y = 0; y < h; ++y)
    {
        auto* row = image.getLinePointer (y);
        const unsigned char* r = source.data (0, (unsigned) y, 0, 0);
        const unsigned char* g = source.data (0, (unsigned) y, 0, 1);
        const unsigned char* b = source.data (0, (unsigned) y, 0, 2);

        for (int x = 0; x < w; ++x)
        {
            row[x].r = r[x];
            row[x].g = g[x];
            row[x].b = b[x];
        }
    }
}

CImg<float> toCImgRgbFloat (const SxImageRgbaBytes& image)
{
    CImg<float> out ((unsigned) image.width, (unsigned) image.height, 1, 3);

    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLinePointer (y);
        float* r = out.data (0, (unsigned) y, 0, 0);
        float* g = out.data (0, (unsigned) y, 0, 1);
        float* b = out.data (0, (unsigned) y, 0, 2);

        for (int x = 0; x < image.width; ++x)
        {
            r[x] = (float) row[x].r / 255.0f;
            g[x] = (float) row[x].g / 255.0f;
            b[x] = (float) row[x].b / 255.0f;
        }
    }

    return out;
}

namespace
{
    /** trunc (v x 255), the low 8 bits; values beyond the int64 range (and NaN) give 0. */
    uint8_t lowByteOf (float v) noexcept
    {
        const float scaled = v * 255.0f;
        // 9e18 stays below the int64 limit of about 9.22e18, so the cast never leaves its range.
        return std::isfinite (scaled) && std::fabs (scaled) < 9.0e18f ? (uint8_t) (int64_t) scaled : (uint8_t) 0;
    }

    void writeRgbFloat (const CImg<float>& source, SxImageRgbaBytes& image, bool opaque)
    {
        const int w = std::min (image.width, source.width()), h = std::min (image.height, source.height());

        if (source.spectrum() < 3)
            return;

        for (int y = 0; y < h; ++y)
        {
            auto* row = image.getLinePointer (y);
            const float* r = source.data (0, (unsigned) y, 0, 0);
            const float* g = source.data (0, (unsigned) y, 0, 1);
            const float* b = source.data (0, (unsigned) y, 0, 2);

            for (int x = 0; x < w; ++x)
            {
                row[x].r = lowByteOf (r[x]);
                row[x].g = lowByteOf (g[x]);
                row[x].b = lowByteOf (b[x]);

                // Only the opaque form touches alpha.
                if (opaque)
                    row[x].a = 255;
            }
        }
    }
}

void fromCImgRgbFloat (const CImg<float>& source, SxImageRgbaBytes& image)        { writeRgbFloat (source, image, false); }
void fromCImgRgbFloatOpaque (const CImg<float>& source, SxImageRgbaBytes& image)  { writeRgbFloat (source, image, true); }

SxTensorField toTensorField (const CImg<float>& tensors)
{
    SxTensorField field;
    field.width = tensors.width();
    field.height = tensors.height();
    // With depth 1 the planar layout is all of a, then all of b, then all of c, which is the order
    // SxTensorField::index reads; only the first three channels are taken.
    field.values.assign (tensors.data(), tensors.data() + (size_t) tensors.width() * (size_t) tensors.height() * 3);
    return field;
}

CImg<float> fromTensorField (const SxTensorField& field)
{
    CImg<float> tensors ((unsigned) field.width, (unsigned) field.height, 1, 3);
    // Values are copied in the same a, b, c order into a planar image of width x height x 3
    // floats.
    std::copy (field.values.begin(), field.values.end(), tensors.data());
    return tensors;
}

//==============================================================================
namespace
{
    /** The percent rule: a negative sigma is -sigma percent of the longer side. */
    float effectiveSigma (const SxImageRgbaBytes& image, float sigma) noexcept
    {
        // -5 on a 200 x 100 image gives 200 x 5 / 100 = 10.
        return sigma >= 0.0f ? sigma : (float) std::max (image.width, image.height) * sigma / -100.0f;
    }

    /** Runs the operation on the planar RGB copy and writes it back; the library's
        failures leave the image as it was. */
    template <typename Operation>
    bool onRgbCopy (SxImageRgbaBytes& image, Operation&& operation)
    {
        // Three channels are checked because the planar copy holds R, G and B only.
        if (image.isNull() || ! cimgSizeIsUsable (image.width, image.height, 3))
            return false;

        try
        {
            // The operation runs on the copy, so the image changes only after the operation has
            // returned.
            auto planar = toCImgRgb (image);
            operation (planar);
            fromCImgRgb (planar, image);
            return true;
        }
        catch (...)
        {
            return false;
        }
    }
}

bool cimgBlurRgba (SxImageRgbaBytes& image, float sigma)
{
    const float s = effectiveSigma (image, sigma);
    // The same sigma is used in x, y and z, with boundary 1, which repeats the border pixels.
    return onRgbCopy (image, [s] (CImg<unsigned char>& planar) { planar.blur (s, s, s, 1, true); });
}

bool cimgQuantizeRgba (SxImageRgbaBytes& image, int levels)
{
    // Zero or negative levels are refused before any copy is made.
    if (levels < 1)
        return false;

    // keep_range true maps the levels back onto the original value range.
    return onRgbCopy (image, [levels] (CImg<unsigned char>& planar) { planar.quantize ((unsigned) levels, true); });
}

bool cimgBilateralRgba (SxImageRgbaBytes& image, float sigmaSpatial, float sigmaRange, float grid, int passes)
{
    const float s = effectiveSigma (image, sigmaSpatial);
    // The grid is truncated, so 12.7 gives 12 cells.
    const int cells = (int) grid;

    // The grid is given as a percentage of the size, 32 cells along the value axis; the
    // library takes the cell sizes instead.
    const float spatialSampling = cells > 0 ? 100.0f / (float) cells : 0.0f;
    const float rangeSampling = 256.0f / 32.0f;

    return onRgbCopy (image, [=] (CImg<unsigned char>& planar)
    {
        for (int i = 0; i < passes; ++i)
        {
            // The guide is the previous pass's result, copied before planar is overwritten.
            const CImg<unsigned char> guide (planar);
            planar.blur_bilateral (guide, s, s, s, sigmaRange, spatialSampling, spatialSampling, spatialSampling, rangeSampling);
        }
    });
}

bool resizeRgbaLanczos (SxImageRgbaBytes& image, float newWidth, float newHeight)
{
    auto target = [] (float size, int current)
    {
        const int t = (int) size;
        // A negative size is a percentage: -50 on a width of 301 gives 150, and -1 on a width of
        // 50 gives 0, which the max raises to 1.
        return t >= 0 ? t : std::max (1, (int) ((int64_t) current * -t / 100));
    };

    const int w = target (newWidth, image.width), h = target (newHeight, image.height);

    // The target check is skipped when either side is 0, since that case only empties the image.
    // The current size is always checked, with four channels because alpha is kept.
    if (image.isNull() || ((w != 0 && h != 0) && ! cimgSizeIsUsable (w, h, 4)) || ! cimgSizeIsUsable (image.width, image.height, 4))
        return false;

    try
    {
        SxImageRgbaBytes fresh (w, h);

        if (w != 0 && h != 0)
        {
            // Four channels, so alpha is resized along with the colours.
            CImg<unsigned char> planar ((unsigned) image.width, (unsigned) image.height, 1, 4);

            for (int y = 0; y < image.height; ++y)
            {
                const auto* row = image.getLinePointer (y);

                for (int x = 0; x < image.width; ++x)
                {
                    planar (x, y, 0, 0) = row[x].r;
                    planar (x, y, 0, 1) = row[x].g;
                    planar (x, y, 0, 2) = row[x].b;
                    planar (x, y, 0, 3) = row[x].a;
                }
            }

            if (w != image.width || h != image.height)
                planar = planar.get_resize (w, h, 1, 4, 6, 0, 0, 0, 0, 0);

            if (fresh.isNull())
                return false;

            for (int y = 0; y < h; ++y)
            {
                auto* row = fresh.getLinePointer (y);

                for (int x = 0; x < w; ++x)
                    row[x] = { planar (x, y, 0, 3), planar (x, y, 0, 0), planar (x, y, 0, 1), planar (x, y, 0, 2) };
            }
        }

        // The image takes the new buffer, size and ownership flag. The old ones move into fresh,
        // which goes out of scope on return.
        std::swap (image.pixels, fresh.pixels);
        std::swap (image.width, fresh.width);
        std::swap (image.height, fresh.height);
        std::swap (image.ownsPixels, fresh.ownsPixels);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
