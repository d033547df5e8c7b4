/*
 * Single-pass helpers that move values between alpha masks, height fields and RGBA images. The
 * functions that write into an existing buffer check sizes first and do nothing on a mismatch, so
 * callers must size those buffers beforehand. Only setMaskFromRgbaAlpha resizes its output.
 */
#include "SxHeightFieldUtils.h"

#include <algorithm>
#include <new>

void setMaskFromRgbaAlpha (SxImageAlphaByte& mask, const SxImageRgbaBytes& image)
{
    if (mask.width != image.width || mask.height != image.height || mask.isNull())
    {
        // The new buffer is swapped in field by field (data, width, height), and the old one
        // leaves with fresh at the end of the block.
        SxImageAlphaByte fresh (image.width, image.height);
        std::swap (mask.data, fresh.data);
        std::swap (mask.width, fresh.width);
        std::swap (mask.height, fresh.height);
    }

    // The mask is still null when the image itself has no size.
    if (mask.isNull())
        return;

    for (int y = 0; y < image.height; ++y)
    {
        const SxPixel* in = image.getLinePointer (y);
        uint8_t* out = mask.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
            out[x] = in[x].a;
    }
}

SxPoint heightFieldRange (const SxHeightField& field) noexcept
{
    // The start values are inverted so the first height replaces both; an empty field keeps them,
    // giving lo > hi. NaN heights leave lo and hi unchanged, since std::min and std::max return
    // their first argument when the comparison is false.
    float lo = 65535.0f, hi = -65535.0f;

    if (field.data != nullptr)
    {
        const float* v = field.data;
        const size_t n = (size_t) field.width * (size_t) field.height;

        for (size_t i = 0; i < n; ++i)
        {
            lo = std::min (lo, v[i]);
            hi = std::max (hi, v[i]);
        }
    }

    return SxPoint (lo, hi);
}

void alphaToHeightField (SxHeightField& field, const SxImageAlphaByte& mask) noexcept
{
    if (field.isNull() || mask.isNull() || field.width < mask.width || field.height < mask.height)
        return;

    for (int y = 0; y < mask.height; ++y)
    {
        const uint8_t* in = mask.getLinePointer (y);
        float* out = field.getLinePointer (y);

        // Example: 128 becomes about 0.502; field rows and columns beyond the mask keep their old
        // heights.
        for (int x = 0; x < mask.width; ++x)
            out[x] = (float) in[x] / 255.0f;
    }
}

void multiplyMaskByMask (SxImageAlphaByte& mask, const SxImageAlphaByte& other, const SxRect* rectangle) noexcept
{
    if (mask.isNull())
        return;

    SxRect r (0.0f, 0.0f, (float) (mask.width - 1), (float) (mask.height - 1));

    if (rectangle != nullptr)
    {
        r = *rectangle;
        r.clipTo (SxRect (0.0f, 0.0f, (float) (mask.width - 1), (float) (mask.height - 1)));
    }

    const int left = (int) r.left, top = (int) r.top, right = (int) r.right, bottom = (int) r.bottom;

    // other is read at the same coordinates, so it must reach the rectangle's far corner.
    if (right >= other.width || bottom >= other.height || other.isNull())
        return;

    for (int y = top; y <= bottom; ++y)
    {
        uint8_t* row = mask.getLinePointer (y);
        const uint8_t* by = other.getLinePointer (y);

        for (int x = left; x <= right; ++x)
            row[x] = (uint8_t) ((float) by[x] / 255.0f * (float) row[x]);
    }
}

void uniteMasks (SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    if (a.width != b.width || a.height != b.height || a.isNull())
        return;

    const size_t n = (size_t) a.width * (size_t) a.height;

    // Example: a = 100 and b = 51 give 100 + 155 x 51 / 255 = 131; a = 255 stays 255, and b = 0
    // leaves a unchanged.
    for (size_t i = 0; i < n; ++i)
        a.data[i] = (uint8_t) (a.data[i] + (255 - a.data[i]) * b.data[i] / 255);
}

uint8_t lowByteOfTruncated (float v) noexcept
{
    // v == v is false only for NaN.
    if (! (v == v))
        return 0;

    // Clamping first keeps the conversion to int64 defined; the uint8_t cast then keeps the low 8
    // bits, so 300.7 gives 300 and then 44, and -1 gives 255.
    return (uint8_t) (int64_t) std::clamp (v, -9.0e18f, 9.0e18f);
}
