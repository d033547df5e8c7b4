#pragma once

#include "SxImage.h"

//==============================================================================
/**
    Framework pixel data holding a premultiplied copy of an SxImageRgbaBytes in the
    framework's byte order (blue, green, red, alpha). The copy is made once, in the
    constructor; clone() copies the source image again.

    The source is retained for the life of the pixel data, so a clone never reads
    an image that its other owners have already let go.
*/
class ImageRGBAPixelData : public juce::ImagePixelData
{
public:
    explicit ImageRGBAPixelData (const SxImageRgbaBytes& source);
    ~ImageRGBAPixelData() override;

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData&, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;

    const int pixelStride = 4;
    const int lineStride;

private:
    juce::HeapBlock<uint8_t> imageData;
    SxImageRgbaBytes* source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageRGBAPixelData)
};

//==============================================================================
/**
    Framework pixel data that is a view on an SxImageRgbaBytes' own buffer, which
    toJuceImageInPlace has rewritten in the framework's premultiplied order. The
    source is retained so the buffer lives as long as the view.
*/
class ImageRGBAPixelDataNoCopy : public juce::ImagePixelData
{
public:
    explicit ImageRGBAPixelDataNoCopy (SxImageRgbaBytes& source);
    ~ImageRGBAPixelDataNoCopy() override;

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData&, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;

    const int pixelStride = 4;
    const int lineStride;

private:
    SxImageRgbaBytes* source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageRGBAPixelDataNoCopy)
};
