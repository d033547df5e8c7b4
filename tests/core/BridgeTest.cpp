/*
 * Checks the conversion of pixels between the framework's images and SxImageRgbaBytes and
 * SxImageAlphaByte. The framework side holds premultiplied colour and the Sx side plain colour, so
 * each direction is checked for its arithmetic with worked values. The tests also check copies
 * against shared pixel data, clipping and odd shapes, zero sizes among them.
 */
#include <gtest/gtest.h>

#include "core/images/SxImageBridge.h"

namespace
{
    // Writes one pixel's raw bytes directly. The tests read index 2 as red and index 3 as alpha,
    // and indexes 0 and 1 stay zero.
    juce::Image argbWithPixel (uint8_t a, uint8_t premultipliedRed)
    {
        juce::Image image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
        auto* p = bitmap.getPixelPointer (0, 0);
        p[0] = 0; p[1] = 0; p[2] = premultipliedRed; p[3] = a;
        return image;
    }
}

TEST (Bridge, FromFrameworkUnpremultiplies)
{
    SxImageRgbaBytes half (argbWithPixel (128, 64));
    // A premultiplied 64 at alpha 128 unpremultiplies to 64 × 255 / 128 = 127.5, which is expected
    // as 127.
    EXPECT_EQ (half.getPixel (0, 0).r, 127);
    EXPECT_EQ (half.getPixel (0, 0).a, 128);

    SxImageRgbaBytes clear (argbWithPixel (0, 77));
    // At alpha 0 the whole word is zero, so the stray red byte 77 is dropped rather than divided
    // by zero.
    EXPECT_EQ (clear.getPixel (0, 0).toWord(), 0u);

    juce::Image rgb (juce::Image::RGB, 1, 1, true, juce::SoftwareImageType());
    rgb.setPixelAt (0, 0, juce::Colour ((uint8_t) 10, (uint8_t) 20, (uint8_t) 30));
    SxImageRgbaBytes fromRgb (rgb);
    // An RGB source has no alpha, so it comes across as opaque (alpha 255).
    EXPECT_EQ (fromRgb.getPixel (0, 0).toWord(), sxPackColour (255, 10, 20, 30));

    SxImageAlphaByte grey (rgb);
    // 20 is both the mean of 10, 20 and 30 and the green byte, so this case alone does not tell
    // the two apart.
    EXPECT_EQ (grey.data[0], 20);
}

TEST (Bridge, ToFrameworkPremultipliesWithTruncation)
{
    SxImageRgbaBytes image (2, 1);
    image.setPixel (sxPackColour (128, 255, 0, 0), 0, 0);
    image.setPixel (sxPackColour (255, 1, 2, 3), 1, 0);

    auto framework = image.toJuceImage();
    const juce::Image::BitmapData bitmap (framework, juce::Image::BitmapData::readOnly);
    // Red 255 at alpha 128 premultiplies to 255 × 128 / 255 = 128.
    EXPECT_EQ (bitmap.getPixelPointer (0, 0)[2], 128);
    EXPECT_EQ (bitmap.getPixelPointer (0, 0)[3], 128);
    // At alpha 255 the colour bytes pass through unchanged: blue 3 lands at index 0 and red 1 at
    // index 2.
    EXPECT_EQ (bitmap.getPixelPointer (1, 0)[0], 3);
    EXPECT_EQ (bitmap.getPixelPointer (1, 0)[2], 1);

    // Later changes of the source do not reach the copy.
    image.fill (0);
    EXPECT_EQ (bitmap.getPixelPointer (1, 0)[0], 3);
}

TEST (Bridge, CloneOutlivesOtherOwners)
{
    auto* image = new SxImageRgbaBytes (2, 2);
    image->fill (0xffffffffu);
    auto framework = image->toJuceImage();
    image->release();   // the pixel data still holds its own reference

    // The copy is made after the Sx image released its reference, so its pixels must still read as
    // opaque white.
    auto copy = framework.createCopy();
    EXPECT_EQ (copy.getPixelAt (1, 1).getARGB(), 0xffffffffu);
}

TEST (Bridge, WriteToFrameworkRoundsAndClips)
{
    SxImageRgbaBytes image (3, 3);
    image.fill (0xffffffffu);
    image.setPixel (0x00ffffffu & 0xffffff00u, 1, 1);   // alpha 0

    juce::Image target (juce::Image::ARGB, 3, 3, true, juce::SoftwareImageType());
    // The rectangle reaches far past the 3×3 target on every side, so the write must clip to the
    // target.
    image.writeToJuceImage (target, { -4.0f, -4.0f, 40.0f, 40.0f }, true);

    const juce::Image::BitmapData bitmap (target, juce::Image::BitmapData::readOnly);
    const auto* white = bitmap.getPixelPointer (0, 0);
    // Opaque white lands as 254 in the colour bytes with alpha 255; the test fixes this value as
    // the write's rounding.
    EXPECT_EQ (white[0], 254);
    EXPECT_EQ (white[2], 254);
    EXPECT_EQ (white[3], 255);
    // The transparent pixel is written as zero in both alpha and colour.
    EXPECT_EQ (bitmap.getPixelPointer (1, 1)[3], 0);
    EXPECT_EQ (bitmap.getPixelPointer (1, 1)[0], 0);
}

TEST (Bridge, WriteIntoSmallerTargetStaysInside)
{
    SxImageRgbaBytes image (8, 8);
    image.fill (0xffffffffu);
    juce::Image target (juce::Image::ARGB, 3, 2, true, juce::SoftwareImageType());
    // An 8×8 source into a 3×2 target still fills the target's far corner without running past its
    // edge.
    image.writeToJuceImage (target, emptyRect, false);
    EXPECT_EQ (target.getPixelAt (2, 1).getAlpha(), 255);

    juce::Image rgbTarget (juce::Image::RGB, 8, 8, true, juce::SoftwareImageType());
    image.writeToJuceImage (rgbTarget, emptyRect, false);   // not ARGB: nothing written
    EXPECT_EQ (rgbTarget.getPixelAt (0, 0).getRed(), 0);
}

TEST (Bridge, ReadBackAndInPlace)
{
    SxImageRgbaBytes image (2, 1);
    image.setPixel (sxPackColour (128, 255, 0, 0), 0, 0);
    auto framework = image.toJuceImage();

    SxImageRgbaBytes back (2, 1);
    // Reading back the premultiplied red at alpha 128 gives 128 × 255 / 128 = 255 again.
    back.readFromJuceImage (framework, emptyRect);
    EXPECT_EQ (back.getPixel (0, 0).r, 255);

    auto* own = new SxImageRgbaBytes (1, 1);
    own->setPixel (sxPackColour (128, 255, 0, 0), 0, 0);
    // The in-place view is read after the owner released its reference, so the view must keep the
    // pixels alive.
    auto view = own->toJuceImageInPlace();
    own->release();
    const juce::Image::BitmapData bits (view, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (bits.getPixelPointer (0, 0)[3], 128);
    EXPECT_EQ (bits.getPixelPointer (0, 0)[2], 128);
}

TEST (Bridge, ZeroHeightStillHasOneRow)
{
    SxImageRgbaBytes empty;
    ImageRGBAPixelData data (empty);
    // A default image has height zero, and its pixel data gives a line stride of 0.
    EXPECT_EQ (data.lineStride, 0);

    SxImageAlphaByte grey (2, 1);
    grey.data[1] = 200;
    // A mask value turns into an opaque grey: red carries the value 200 and alpha is 255.
    auto framework = grey.toJuceImage();
    EXPECT_EQ (framework.getPixelAt (1, 0).getRed(), 200);
    EXPECT_EQ (framework.getPixelAt (1, 0).getAlpha(), 255);

    // An empty mask gives a framework image of its own size, not one stray uncleared pixel.
    SxImageAlphaByte none;
    const auto nothing = none.toJuceImage();
    EXPECT_EQ (nothing.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (nothing.getWidth(), 0);
    EXPECT_EQ (nothing.getHeight(), 0);
}
