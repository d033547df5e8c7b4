// The core library must link on its own: this executable links nothing above it, and
// the library is linked whole, so a core operation defined in a higher library (or a
// call from core into one) fails the build here instead of in some later program.
#include <gtest/gtest.h>

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"
#include "core/images/SxImageLoader.h"
#include "core/images/SxRetained.h"
#include "core/images/exif/SxExifReader.h"
#include "core/storage/SxBase64.h"
#include "core/util/SxRandom.h"

TEST (CoreLink, FloatGreyConversionLivesInCore)
{
    float values[] = { 0.0f, 0.5f, 1.0f, 2.0f, -1.0f, 0.25f };
    const GrayFloatImage grey (values, 3, 2);
    auto alpha = SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (3, 2));
    ASSERT_TRUE (alpha);

    alpha->setFromFloatImage (grey);

    const uint8_t expected[] = { 0, 127, 255, 255, 0, 63 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (alpha->data[i], expected[i]) << i;

    const GrayFloatImage copy (grey);
    EXPECT_TRUE (copy.ownsPixels);
    EXPECT_EQ (copy.pixels[5], 0.25f);
}

TEST (CoreLink, OperationFamiliesResolveWithinCore)
{
    auto image = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (4, 2));
    ASSERT_TRUE (image);
    auto turned = SxRetained<SxImageRgbaBytes>::adopt (image->createRotatedClockwise());
    ASSERT_TRUE (turned);
    EXPECT_EQ (turned->width, 2);
    EXPECT_TRUE (image->toJuceImage().isValid());

    EXPECT_EQ (createRgbaImageFromData (nullptr, 0, nullptr), nullptr);
    EXPECT_TRUE (isJpegFileName ("a.JPEG"));
    EXPECT_EQ (convertExifValue ("\x07", 1), 7.0);

    juce::MemoryBlock decoded;
    EXPECT_TRUE (SxBase64::decode (SxBase64::encode ("ab", 2), decoded));
    EXPECT_FLOAT_EQ (distanceBetween ({ 0, 0 }, { 3, 4 }), 5.0f);
    seedRandomFloat (1);
    EXPECT_GE (randomFloat(), 0.0f);
}
