#pragma once

#include "SxImage.h"
#include "SxRetained.h"

//==============================================================================
/**
    What the two framework pixel-data views of an SxImageRgbaBytes share: ARGB pixels of
    4 bytes, rows of width x 4 bytes, software rendering, and bitmap access that sends no
    change message. Subclasses say where the pixel bytes are.
*/
class SxImagePixelDataBase : public juce::ImagePixelData
{
public:
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData&, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;

    const int pixelStride = 4;
    const int lineStride;

protected:
    SxImagePixelDataBase (int width, int height);

    /** The first byte of the framework-ordered pixels. */
    virtual uint8_t* getPixelBytes() noexcept = 0;

    /** The number of bytes the pixel block holds. */
    virtual size_t getPixelByteCount() const noexcept = 0;
};

//==============================================================================
/**
    Framework pixel data holding a premultiplied copy of an SxImageRgbaBytes in the
    framework's byte order (blue, green, red, alpha). The copy is made once, in the
    constructor; clone() copies the source image again.

    The source is retained for the life of the pixel data, so a clone never reads
    an image that its other owners have already let go.
*/
class ImageRGBAPixelData : public SxImagePixelDataBase
{
public:
    explicit ImageRGBAPixelData (const SxImageRgbaBytes& source);
    ~ImageRGBAPixelData() override;

    juce::ImagePixelData::Ptr clone() override;

protected:
    uint8_t* getPixelBytes() noexcept override              { return imageData.get(); }
    size_t getPixelByteCount() const noexcept override;

private:
    juce::HeapBlock<uint8_t> imageData;
    SxRetained<SxImageRgbaBytes> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageRGBAPixelData)
};

//==============================================================================
/**
    Framework pixel data that is a view on an SxImageRgbaBytes' own buffer, which
    toJuceImageInPlace has rewritten in the framework's premultiplied order. The
    source is retained so the buffer lives as long as the view.
*/
class ImageRGBAPixelDataNoCopy : public SxImagePixelDataBase
{
public:
    explicit ImageRGBAPixelDataNoCopy (SxImageRgbaBytes& source);
    ~ImageRGBAPixelDataNoCopy() override;

    juce::ImagePixelData::Ptr clone() override;

protected:
    uint8_t* getPixelBytes() noexcept override;
    size_t getPixelByteCount() const noexcept override;

private:
    SxRetained<SxImageRgbaBytes> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageRGBAPixelDataNoCopy)
};

//==============================================================================
/** The pixel as it comes back from a trip through a framework ARGB image: stored
    premultiplied as the framework's PNG decoder stores it, then read back. Decoders
    that write the system's images directly pass semi-transparent pixels through it,
    so their pictures equal those read through the framework. */
SxPixel sxThroughFrameworkPixel (SxPixel p) noexcept;

/** The framework ARGB pixel (premultiplied; blue, green, red, alpha) that
    SxImageRgbaBytes::toJuceImageInPlace makes of p, into dst's four bytes. Encoders that
    take the system's rows directly convert through it, so their files hold the bytes
    the framework image gave. */
void sxPremultiplyIntoFramework (const SxPixel& p, uint8_t* dst) noexcept;
