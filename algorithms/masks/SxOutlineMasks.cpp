/*
 * Builds edge and threshold masks, mostly on 8-bit alpha images, with RGBA forms of Sobel edges
 * and adaptive threshold. A 3 x 3 Sobel measure in sobelAt underlies the edge passes.
 * scaledEdgesAlpha and outlineEdgesAlphaScaled shrink the image to fit a size x size square, run
 * their pipeline on that copy, and resample the result back. outlineEdgesAlpha chains a median
 * filter, optional inversion, Sobel, gain, contrast and a blur, optionally united with a blurred
 * threshold of the dark areas. It uses its source as scratch. The entry points return silently on
 * null or mismatched sizes.
 */
#include "SxOutlineMasks.h"

#include "filters/SxBlur.h"
#include "filters/SxColourSelection.h"
#include "filters/SxMedianFilter.h"
#include "filters/SxPhotocopy.h"
#include "filters/SxToneCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
    template <typename A, typename B>
    bool sameSize (const A& a, const B& b) noexcept
    {
        return ! a.isNull() && ! b.isNull() && a.width == b.width && a.height == b.height;
    }

    SxRect wholeOf (int width, int height) noexcept
    {
        return { 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) };
    }

    /** Sobel magnitude at an inner position of a plane addressed by row pointer and step. */
    template <typename Read>
    int sobelAt (Read&& v, int x, int y) noexcept
    {
        // gx is the left column minus the right, gy the bottom row minus the top, each weighted 1,
        // 2, 1. A vertical step from 0 to 100 gives gx = -400 and gy = 0, which caps to 255.
        const int gx = (v (x - 1, y - 1) + 2 * v (x - 1, y) + v (x - 1, y + 1))
                     - (v (x + 1, y - 1) + 2 * v (x + 1, y) + v (x + 1, y + 1));
        const int gy = (v (x - 1, y + 1) + 2 * v (x, y + 1) + v (x + 1, y + 1))
                     - (v (x - 1, y - 1) + 2 * v (x, y - 1) + v (x + 1, y - 1));
        return std::min (255, std::abs (gx) + std::abs (gy));
    }

    /** Every non-zero byte v becomes trunc (v x gain), limited to 0..255. */
    void amplify (SxImageAlphaByte& mask, float gain) noexcept
    {
        // Zero bytes stay zero whatever the gain. With gain 5, 30 becomes 150 and 60 saturates at
        // 255.
        const size_t n = (size_t) mask.width * (size_t) mask.height;

        for (size_t i = 0; i < n; ++i)
            if (mask.data[i] != 0)
                mask.data[i] = SxPixel::clampToByte (gain * (float) mask.data[i]);
    }

    /** The largest rectangle of the image's aspect inside a side x side square, as the
        working scale: fitted width / image width. */
    float workingScale (int width, int height, int side) noexcept
    {
        SxRect fitted = wholeOf (width, height);
        fitted.fitInside (wholeOf (side, side));
        // The fitted width is truncated to whole pixels before dividing. makeWorkingCopy applies
        // the same factor to both dimensions.
        return (float) (int) (fitted.right - fitted.left + 1.0f) / (float) width;
    }

    /** The image resampled (automatic) to its size times the scale, or null when that is empty. */
    std::unique_ptr<SxImageAlphaByte> makeWorkingCopy (const SxImageAlphaByte& image, float scale)
    {
        // Truncation can make a thin image's side 0. The null result then makes the callers return
        // without writing.
        const int w = (int) ((float) image.width * scale), h = (int) ((float) image.height * scale);

        if (w < 1 || h < 1 || ! sxIsValidImageSize (w, h))
            return {};

        auto work = std::make_unique<SxImageAlphaByte> (w, h);
        work->copyResampled (image, wholeOf (image.width, image.height), wholeOf (w, h), 4);
        return work;
    }

    /** a + (255 - a) x b / 255 in integers, the coverage union. */
    void uniteMasks (SxImageAlphaByte& mask, const SxImageAlphaByte& other) noexcept
    {
        const size_t n = (size_t) mask.width * (size_t) mask.height;

        for (size_t i = 0; i < n; ++i)
            mask.data[i] = (uint8_t) (mask.data[i] + (255 - mask.data[i]) * other.data[i] / 255);
    }
}

//==============================================================================
void sobelEdgesAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination)
{
    if (! sameSize (source, destination))
        return;

    const int w = source.width, h = source.height;
    std::unique_ptr<SxImageAlphaByte> copy;

    // When source and destination are the same image, the neighbours are read from a copy, so
    // outputs already written never feed later pixels.
    if (&source == &destination)
        copy = std::make_unique<SxImageAlphaByte> (source);

    const SxImageAlphaByte& in = copy != nullptr ? *copy : source;
    auto value = [&in] (int x, int y) { return (int) in.data[(size_t) y * (size_t) in.width + (size_t) x]; };

    for (int y = 0; y < h; ++y)
    {
        auto* out = destination.getLinePointer (y);

        // The 3 x 3 window needs neighbours, so the one-pixel border is zeroed. An image less than
        // 3 wide or high comes out all zero.
        if (y == 0 || y == h - 1)
        {
            std::fill (out, out + w, (uint8_t) 0);
            continue;
        }

        out[0] = 0;
        out[w - 1] = 0;

        for (int x = 1; x < w - 1; ++x)
            out[x] = (uint8_t) sobelAt (value, x, y);
    }
}

void sobelEdgesRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination)
{
    if (! sameSize (source, destination))
        return;

    const int w = source.width, h = source.height;
    std::unique_ptr<SxImageRgbaBytes> copy;

    if (&source == &destination)
        copy = std::make_unique<SxImageRgbaBytes> (source, SxImageRgbaBytes::RawCopy {});

    const SxImageRgbaBytes& in = copy != nullptr ? *copy : source;

    for (int y = 0; y < h; ++y)
    {
        auto* out = destination.getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            auto& p = out[x];

            if (y == 0 || y == h - 1 || x == 0 || x == w - 1)
            {
                p.r = p.g = p.b = 0;
                continue;
            }

            p.r = (uint8_t) sobelAt ([&in] (int i, int j) { return (int) in.getLinePointer (j)[i].r; }, x, y);
            p.g = (uint8_t) sobelAt ([&in] (int i, int j) { return (int) in.getLinePointer (j)[i].g; }, x, y);
            p.b = (uint8_t) sobelAt ([&in] (int i, int j) { return (int) in.getLinePointer (j)[i].b; }, x, y);
        }
    }
}

//==============================================================================
void scaledEdgesAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float strength, float size)
{
    // The negated comparison also rejects a NaN size.
    if (! sameSize (source, destination) || ! (size >= 1.0f) || size > 65536.0f)
        return;

    auto work = makeWorkingCopy (source, workingScale (source.width, source.height, (int) size));

    if (work == nullptr)
        return;

    SxImageAlphaByte edges (work->width, work->height);
    sobelEdgesAlpha (*work, edges);
    // With strength 1 the gain is 5, so an edge of 51 already saturates.
    amplify (edges, strength * 5.0f);

    // The blur reads one image and writes another, so the amplified edges move into work as its
    // input.
    work->copyFrom (edges);
    // The radius follows the working size against the requested size. A working width of 100 with
    // size 100 gives 100 / 93 x 1.5, about 1.61.
    const float radius = (float) std::max (work->width, work->height) / (size * 0.93f) * 1.5f;
    fastBlurAlpha (*work, edges, radius);

    destination.copyResampled (edges, wholeOf (edges.width, edges.height),
                               wholeOf (destination.width, destination.height), 1);
}

void outlineEdgesAlpha (SxImageAlphaByte& source, SxImageAlphaByte& destination, float strength,
                        float detail, float darkFill, bool keepPolarity, float scale)
{
    // The source is overwritten as scratch while the destination holds results, so the two must be
    // distinct images. The caller's source ends up as the filtered image, inverted unless polarity
    // is kept.
    if (! sameSize (source, destination) || &source == &destination)
        return;

    std::unique_ptr<SxImageAlphaByte> fill;

    // The fill is taken from the untouched source before the median filter changes it. darkFill 2
    // gives an upper bound of 54; the bound is capped at 256.
    if (darkFill > 0.0f)
    {
        fill = std::make_unique<SxImageAlphaByte> (source);
        thresholdAlphaRange (*fill, 0, (int) std::min (darkFill * 27.0f, 256.0f), 255);
        gaussianBlurAlpha (*fill, scale * 1.75f);
    }

    // Detail 0 gives radius 3 x scale and detail 1 gives 12 x scale. The cap keeps the
    // float-to-int conversion in range.
    const float medianRadius = (detail * 9.0f + 3.0f) * scale;
    medianFilterAlpha (source, destination, medianRadius > 0.0f ? (int) std::min (medianRadius, 1.0e6f) : 0);

    // The median result becomes the input of the Sobel pass; destination is then free to receive
    // the edges.
    source.copyFrom (destination);

    if (! keepPolarity)
        source.invertInRect (nullptr);

    SxImageAlphaByte keep (destination.width, destination.height);
    sobelEdgesAlpha (source, destination);
    amplify (destination, strength * 5.0f);
    // The contrast argument is 0.95 at strength 1 and reaches its cap of 1 from strength 1.5.
    brightnessContrastAlpha (destination, destination, 0.0f, std::min (strength * 0.1f + 0.85f, 1.0f));

    // keep is the blur's input, copied from the amplified edges, because the blur writes into
    // destination.
    keep.copyFrom (destination);
    fastBlurSmoothAlpha (keep, destination, scale * 1.75f);

    // Dark areas from the fill are added as coverage on top of the blurred outline.
    if (fill != nullptr)
        uniteMasks (destination, *fill);
}

void outlineEdgesAlphaScaled (SxImageAlphaByte& image, float strength, float simplicity, float size)
{
    if (image.isNull() || ! (size >= 1.0f) || size > 65536.0f)
        return;

    const int side = (int) size;
    auto small = makeWorkingCopy (image, workingScale (image.width, image.height, side));

    if (small == nullptr)
        return;

    // out starts as a copy of the working image, so it passes outlineEdgesAlpha's size check.
    SxImageAlphaByte out (*small);
    // A working image 100 pixels wide with side 100 gives a scale of 100 / 93, about 1.075.
    const float scale = (float) std::max (out.width, out.height) / ((float) side * 0.93f);
    // Simplicity 0 gives detail 1 and simplicity 1 gives 0.15. No dark fill is used, and polarity
    // is kept.
    outlineEdgesAlpha (*small, out, strength, 1.0f - simplicity * 0.85f, 0.0f, true, scale);

    image.copyResampled (out, wholeOf (out.width, out.height), wholeOf (image.width, image.height), 4);
}

void photocopyPresetAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float maskRadius)
{
    if (! sameSize (source, destination))
        return;

    // The photocopy reads a non-const source; it gets its own copy.
    SxImageAlphaByte copy (source);
    photocopyAlpha (copy, destination, maskRadius, 1.0f, 0.65f);
}

//==============================================================================
void adaptiveThresholdAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float level)
{
    if (! sameSize (source, destination))
        return;

    // The copy only supplies an image of the right size for the blur to write into.
    SxImageAlphaByte blur (source);
    fastBlurAlpha (source, blur, radius);
    // Level 1 gives no offset and level 0 gives 12.75. Example: level 0.6 gives k 5.1, so source
    // 100 against blur 106 turns 0, since 100 < 100.9.
    const double k = (1.0 - (double) std::clamp (level, 0.0f, 1.0f)) * 12.75;
    const size_t n = (size_t) source.width * (size_t) source.height;

    for (size_t i = 0; i < n; ++i)
        destination.data[i] = (double) source.data[i] < (double) blur.data[i] - k ? 0 : 255;
}

void adaptiveThresholdRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, float level)
{
    if (! sameSize (source, destination))
        return;

    std::unique_ptr<SxImageRgbaBytes> blur (source.createCopy());
    fastBlur (source, *blur, radius);

    const double k = (1.0 - (double) std::clamp (level, 0.0f, 1.0f)) * 12.75;
    // Both the pixel and its blurred neighbourhood are compared by this weighted luminance, and
    // the output keeps the source's alpha with grey 0 or 255.
    auto luminance = [] (const SxPixel& p) { return 0.218f * (float) p.r + 0.718f * (float) p.g + 0.064f * (float) p.b; };

    for (int y = 0; y < source.height; ++y)
    {
        const auto* s = source.getLinePointer (y);
        const auto* b = blur->getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < source.width; ++x)
        {
            const SxPixel in = s[x];
            const uint8_t v = (double) luminance (in) < (double) luminance (b[x]) - k ? 0 : 255;
            d[x] = { in.a, v, v, v };
        }
    }
}
