/*
 * Converts between SxPixel images, which hold unpremultiplied a, r, g, b values, and the
 * framework's premultiplied ARGB images, which store their bytes as blue, green, red, alpha.
 * SxImagePixelDataBase lets the framework's software renderer draw into such pixel memory.
 * ImageRGBAPixelData keeps its own premultiplied copy. ImageRGBAPixelDataNoCopy points straight at
 * an SxImageRgbaBytes whose pixels toJuceImageInPlace has premultiplied where they lie.
 * readFromJuceImage and writeToJuceImage copy a clipped area in either direction, and
 * SxImageAlphaByte turns an image into one byte per pixel and back into opaque grey.
 */
#include "SxImageBridge.h"
#include "core/util/SxRowBands.h"

#include <cstring>

namespace
{
    // Framework ARGB pixels are premultiplied and stored blue, green, red, alpha.
    inline void unpremultiplyFrameworkPixel (const uint8_t* src, SxPixel& out) noexcept
    {
        const int a = src[3];

        // Zero alpha gives transparent black without dividing by zero, and full alpha needs no
        // division. Otherwise each channel is scaled back by 255 / a and capped at 255 in case a
        // stored channel exceeds alpha: a = 128 with stored red 64 gives 64 * 255 / 128 = 127.
        if (a == 0)
            out = SxPixel::fromWord (0);
        else if (a == 255)
            out = { 255, src[2], src[1], src[0] };
        else
            out = { (uint8_t) a,
                    (uint8_t) juce::jmin (255, src[2] * 255 / a),
                    (uint8_t) juce::jmin (255, src[1] * 255 / a),
                    (uint8_t) juce::jmin (255, src[0] * 255 / a) };
    }

}

// Sends a pixel through the framework's own premultiply and this file's unpremultiply, so the
// result is the pixel as it would read back from a framework image.
SxPixel sxThroughFrameworkPixel (SxPixel p) noexcept
{
    juce::PixelARGB framework (p.a, p.r, p.g, p.b);
    framework.premultiply();
    SxPixel out;
    // Reads the framework pixel's bytes in the blue, green, red, alpha order noted above.
    unpremultiplyFrameworkPixel (reinterpret_cast<const uint8_t*> (&framework), out);
    return out;
}

namespace
{
    inline void premultiplyIntoFramework (const SxPixel& p, uint8_t* dst) noexcept
    {
        // Each channel is multiplied by a / 255 and truncated. Alpha 255 makes the factor exactly
        // 1 and leaves the channels unchanged, while alpha 0 zeroes them.
        const float f = (float) p.a / 255.0f;
        dst[0] = (uint8_t) ((float) p.b * f);
        dst[1] = (uint8_t) ((float) p.g * f);
        dst[2] = (uint8_t) ((float) p.r * f);
        dst[3] = p.a;
    }

    // Clips an area to the given size; an empty area becomes the whole image.
    SxRect clipAreaTo (SxRect area, int w, int h) noexcept
    {
        // The limits are the last pixel indices, so right and bottom count as inclusive.
        area.clipTo ({ 0.0f, 0.0f, (float) (w - 1), (float) (h - 1) });
        return area;
    }
}

// Exposes the same truncating premultiply that the copying and in-place conversions use.
void sxPremultiplyIntoFramework (const SxPixel& p, uint8_t* dst) noexcept
{
    premultiplyIntoFramework (p, dst);
}

//==============================================================================
SxImagePixelDataBase::SxImagePixelDataBase (int w, int h)
    : juce::ImagePixelData (juce::Image::ARGB, w, h),
      lineStride (w * 4)
{
}

std::unique_ptr<juce::LowLevelGraphicsContext> SxImagePixelDataBase::createLowLevelContext()
{
    // The renderer draws directly into the bytes that initialiseBitmapData hands out.
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

std::unique_ptr<juce::ImageType> SxImagePixelDataBase::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void SxImagePixelDataBase::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                                                 juce::Image::BitmapData::ReadWriteMode)
{
    // Byte offset of pixel (x, y). The bitmap's size is whatever remains of the block from there,
    // so the framework can never address past its end.
    const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
    bitmap.data = getPixelBytes() + offset;
    bitmap.size = getPixelByteCount() - offset;
    bitmap.pixelFormat = juce::Image::ARGB;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = pixelStride;
}

//==============================================================================
ImageRGBAPixelData::ImageRGBAPixelData (const SxImageRgbaBytes& src)
    : SxImagePixelDataBase (src.width, src.height),
      source (SxRetained<SxImageRgbaBytes>::share (const_cast<SxImageRgbaBytes*> (&src)))
{
    // The block is not cleared, because the loop below writes every pixel of every row.
    imageData.allocate (getPixelByteCount(), false);

    for (int y = 0; y < src.height; ++y)
    {
        const auto* in = src.getLinePointer (y);
        auto* out = imageData.get() + (size_t) y * (size_t) lineStride;

        for (int x = 0; x < src.width; ++x)
            premultiplyIntoFramework (in[x], out + x * 4);
    }
}

ImageRGBAPixelData::~ImageRGBAPixelData() = default;

size_t ImageRGBAPixelData::getPixelByteCount() const noexcept
{
    // A block of at least one row, even for an image of height 0.
    return (size_t) lineStride * (size_t) juce::jmax (1, height);
}

juce::ImagePixelData::Ptr ImageRGBAPixelData::clone()
{
    // Converts the source's current pixels again, so changes made to the source since construction
    // appear in the clone.
    return *new ImageRGBAPixelData (*source);
}

//==============================================================================
ImageRGBAPixelDataNoCopy::ImageRGBAPixelDataNoCopy (SxImageRgbaBytes& src)
    : SxImagePixelDataBase (src.width, src.height),
      source (SxRetained<SxImageRgbaBytes>::share (&src))
{
}

ImageRGBAPixelDataNoCopy::~ImageRGBAPixelDataNoCopy() = default;

uint8_t* ImageRGBAPixelDataNoCopy::getPixelBytes() noexcept
{
    // The framework reads and writes the source's own memory, so those pixels must already be in
    // framework layout, as toJuceImageInPlace leaves them.
    return reinterpret_cast<uint8_t*> (source->pixels);
}

size_t ImageRGBAPixelDataNoCopy::getPixelByteCount() const noexcept
{
    // Unlike the copying version, this has no one-row minimum.
    return (size_t) lineStride * (size_t) height;
}

juce::ImagePixelData::Ptr ImageRGBAPixelDataNoCopy::clone()
{
    return *new ImageRGBAPixelDataNoCopy (*source);
}

//==============================================================================
SxImageRgbaBytes::SxImageRgbaBytes (const juce::Image& image)
    : uniqueName (nextUniqueName())
{
    allocate (image.getWidth(), image.getHeight());

    // If allocation failed or the image is invalid, the pixels are left as allocate left them.
    if (pixels == nullptr || ! image.isValid())
        return;

    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const auto format = image.getFormat();

    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = bitmap.getLinePointer (y);
        auto* out = getLinePointer (y);

        // ARGB is unpremultiplied, RGB is read as blue, green, red with full alpha, and
        // single-channel becomes opaque grey. Rows in any other format are left untouched.
        if (format == juce::Image::ARGB)
        {
            for (int x = 0; x < width; ++x)
                unpremultiplyFrameworkPixel (in + x * bitmap.pixelStride, out[x]);
        }
        else if (format == juce::Image::RGB)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto* s = in + x * bitmap.pixelStride;
                out[x] = { 255, s[2], s[1], s[0] };
            }
        }
        else if (format == juce::Image::SingleChannel)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto v = in[x * bitmap.pixelStride];
                out[x] = { 255, v, v, v };
            }
        }
    }
}

juce::Image SxImageRgbaBytes::toJuceImage() const
{
    return juce::Image (*new ImageRGBAPixelData (*this));
}

juce::Image SxImageRgbaBytes::toJuceImageInPlace()
{
    // Rows in bands on several threads: a save converts 18 megapixels before it encodes.
    runInRowBands (height, width, [this] (int y0, int y1)
    {
        // Each band covers the rows y0 up to, but not including, y1.
        const size_t end = (size_t) y1 * (size_t) width;

        for (size_t i = (size_t) y0 * (size_t) width; i < end; ++i)
        {
            // The pixel is copied out first because its bytes are overwritten in place. After this
            // call the buffer holds framework bytes rather than SxPixel values.
            const auto p = pixels[i];
            premultiplyIntoFramework (p, reinterpret_cast<uint8_t*> (pixels + i));
        }
    });

    return juce::Image (*new ImageRGBAPixelDataNoCopy (*this));
}

void SxImageRgbaBytes::writeToJuceImage (juce::Image& target, SxRect area, bool notify) const
{
    if (pixels != nullptr && target.isValid() && target.getFormat() == juce::Image::ARGB)
    {
        // Clipping to the target as well keeps a smaller target from being written past its end.
        area = clipAreaTo (area, juce::jmin (width, target.getWidth()), juce::jmin (height, target.getHeight()));

        // Float edges are truncated to pixel indices; the area has already been clipped to both
        // images.
        const int x0 = (int) area.left, x1 = (int) area.right;
        const int y0 = (int) area.top, y1 = (int) area.bottom;

        if (x1 >= x0 && y1 >= y0)
        {
            juce::Image::BitmapData bitmap (target, juce::Image::BitmapData::readWrite);

            for (int y = y0; y <= y1; ++y)
            {
                const auto* in = getLinePointer (y);
                uint8_t* out = bitmap.getLinePointer (y);

                for (int x = x0; x <= x1; ++x)
                {
                    const auto& p = in[x];
                    auto* d = out + x * bitmap.pixelStride;

                    // Zero alpha clears all four bytes, whatever the colour channels held.
                    if (p.a == 0)
                    {
                        d[0] = d[1] = d[2] = d[3] = 0;
                        continue;
                    }

                    // Premultiplies in integers, adding 127 before the shift: c = 200 and a = 128
                    // give (25600 + 127) >> 8 = 100.
                    d[0] = (uint8_t) ((p.b * p.a + 127) >> 8);
                    d[1] = (uint8_t) ((p.g * p.a + 127) >> 8);
                    d[2] = (uint8_t) ((p.r * p.a + 127) >> 8);
                    d[3] = p.a;
                }
            }
        }
    }

    // The change message goes out whenever the target is valid, even if no pixel was written.
    if (notify && target.isValid())
        target.getPixelData()->sendDataChangeMessage();
}

void SxImageRgbaBytes::readFromJuceImage (const juce::Image& source, SxRect area) noexcept
{
    // Only ARGB sources are read; the area is clipped to both images, just as in writeToJuceImage.
    if (pixels == nullptr || ! source.isValid() || source.getFormat() != juce::Image::ARGB)
        return;

    area = clipAreaTo (area, juce::jmin (width, source.getWidth()), juce::jmin (height, source.getHeight()));

    const int x0 = (int) area.left, x1 = (int) area.right;
    const int y0 = (int) area.top, y1 = (int) area.bottom;

    if (x1 < x0 || y1 < y0)
        return;

    const juce::Image::BitmapData bitmap (source, juce::Image::BitmapData::readOnly);

    for (int y = y0; y <= y1; ++y)
    {
        const uint8_t* in = bitmap.getLinePointer (y);
        auto* out = getLinePointer (y);

        for (int x = x0; x <= x1; ++x)
            unpremultiplyFrameworkPixel (in + x * bitmap.pixelStride, out[x]);
    }
}

//==============================================================================
SxImageAlphaByte::SxImageAlphaByte (const juce::Image& image)
{
    allocate (image.getWidth(), image.getHeight());

    if (data == nullptr || ! image.isValid())
        return;

    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const auto format = image.getFormat();

    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = bitmap.getLinePointer (y);
        auto* out = getLinePointer (y);

        for (int x = 0; x < width; ++x)
        {
            const auto* s = in + x * bitmap.pixelStride;

            // RGB stores the mean of its three bytes, so 30, 60, 90 gives 60. ARGB averages the
            // premultiplied bytes and stores 0 where alpha is 0, and single-channel copies its
            // byte unchanged.
            if (format == juce::Image::RGB)
                out[x] = (uint8_t) ((s[0] + s[1] + s[2]) / 3);
            else if (format == juce::Image::ARGB)
                out[x] = s[3] == 0 ? 0 : (uint8_t) ((s[0] + s[1] + s[2]) / 3);
            else if (format == juce::Image::SingleChannel)
                out[x] = s[0];
        }
    }
}

juce::Image SxImageAlphaByte::toJuceImage() const
{
    // The image is created uncleared, since every pixel is set below as opaque grey.
    juce::Image image (juce::Image::ARGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto v = data[(size_t) y * (size_t) width + (size_t) x];
            image.setPixelAt (x, y, juce::Colour (v, v, v, (uint8_t) 255));
        }

    return image;
}
