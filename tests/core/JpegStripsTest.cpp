#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/util/SxRowBands.h"
#include "ImageFilesTestHelpers.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <vector>

// Big pictures are compressed in strips on several threads and joined with restart
// markers. The file must be what the library writes in one pass with that restart
// interval, whatever the thread count, and decode to the pixels of a file without one.

namespace
{
    using Bytes = std::vector<uint8_t>;

    std::unique_ptr<SxImageRgbaBytes> photoLike (int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);
        uint32_t seed = 99;

        for (int y = 0; y < h; ++y)
        {
            auto* p = image->getLinePointer (y);

            for (int x = 0; x < w; ++x)
            {
                seed = seed * 1664525u + 1013904223u;
                const int n = (int) (seed >> 27);
                p[x] = { 255, (uint8_t) ((x * 255 / w + n) & 255), (uint8_t) ((y * 255 / h) ^ (x & 31)),
                         (uint8_t) (((x + y) / 7 + n) & 255) };
            }
        }

        return image;
    }

    /** The library in one pass over the same rows with the given restart interval. */
    Bytes oneLibraryPass (const SxImageRgbaBytes& image, unsigned int restartInterval)
    {
        return imagefiles_test::compressWithLibjpeg (image.width, image.height, 4, JCS_EXT_XRGB,
                                                     [restartInterval] (jpeg_compress_struct& info)
        {
            info.density_unit = 1;
            info.X_density = 72;
            info.Y_density = 72;
            info.dct_method = JDCT_ISLOW;
            info.optimize_coding = FALSE;
            jpeg_set_quality (&info, 85, TRUE);
            info.restart_interval = restartInterval;
        },
        [&image] (int y, uint8_t* row)
        {
            std::memcpy (row, image.getLinePointer (y), (size_t) image.width * sizeof (SxPixel));
        });
    }

    Bytes written (SxImageRgbaBytes& image)
    {
        SxJpegImageFormat jpeg;
        jpeg.setEncoding (SxJpegImageFormat::Encoding::integerStandard);
        juce::MemoryOutputStream out;
        juce::NamedValueSet properties;
        EXPECT_TRUE (jpeg.writeRgbaToStream (image, properties, out));
        auto* p = static_cast<const uint8_t*> (out.getData());
        return Bytes (p, p + out.getDataSize());
    }

    /** The restart interval a file states (its DRI segment), 0 without one. */
    unsigned int restartIntervalOf (const Bytes& jpeg)
    {
        for (size_t pos = 2; pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF;)
        {
            const size_t length = ((size_t) jpeg[pos + 2] << 8) | jpeg[pos + 3];

            if (jpeg[pos + 1] == 0xDD && pos + 6 <= jpeg.size())
                return ((unsigned int) jpeg[pos + 4] << 8) | jpeg[pos + 5];

            if (jpeg[pos + 1] == 0xDA)
                break;

            pos += 2 + length;
        }

        return 0;
    }

    juce::Image decoded (const Bytes& jpeg)
    {
        return SxImageFormats::loadFrom (jpeg.data(), jpeg.size());
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) a.getWidth() * (size_t) da.pixelStride) != 0)
                return false;

        return true;
    }
}

TEST (JpegStrips, BigPicturesAreTheLibrarysOnePassWithTheirRestartInterval)
{
    // Sizes whose last strip is short, and one MCU column cut off at the right.
    const struct { int w, h; unsigned int interval; } cases[] = {
        { 2601, 1699, 3 * 163 },     // 107 MCU rows: strips of 3
        { 2048, 2048, 3 * 128 },     // 128 MCU rows: strips of 3
        { 4900, 1000, 2 * 307 },     // 63 MCU rows: strips of 2
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + "x" + std::to_string (c.h));
        const auto image = photoLike (c.w, c.h);

        setFilterThreadCount (0);
        const auto parallel = written (*image);
        setFilterThreadCount (1);
        const auto alone = written (*image);
        setFilterThreadCount (0);

        EXPECT_EQ (restartIntervalOf (parallel), c.interval);
        EXPECT_TRUE (parallel == alone) << "the bytes depend on the thread count";
        EXPECT_TRUE (parallel == oneLibraryPass (*image, c.interval));

        // Restart markers change where the coder starts over, not one coefficient.
        EXPECT_TRUE (samePixels (decoded (parallel), decoded (oneLibraryPass (*image, 0))));
    }
}

TEST (JpegStrips, SmallPicturesAndTheFrameworkRouteKeepOnePass)
{
    const auto image = photoLike (300, 200);
    const auto bytes = written (*image);
    EXPECT_EQ (restartIntervalOf (bytes), 0u);
    EXPECT_TRUE (bytes == oneLibraryPass (*image, 0));

    // The same opaque pixels turned into a framework image, as saves did before, give the
    // same file, big or small.
    for (const auto& size : { std::pair<int, int> { 300, 200 }, std::pair<int, int> { 2601, 1699 } })
    {
        const auto source = photoLike (size.first, size.second);
        auto* converted = photoLike (size.first, size.second).release();
        const auto framework = converted->toJuceImageInPlace();
        converted->release();

        SxJpegImageFormat jpeg;
        jpeg.setEncoding (SxJpegImageFormat::Encoding::integerStandard);
        juce::MemoryOutputStream out;
        ASSERT_TRUE (jpeg.writeImageToStream (framework, out));
        auto* p = static_cast<const uint8_t*> (out.getData());
        EXPECT_TRUE (Bytes (p, p + out.getDataSize()) == written (*source)) << size.first;
    }
}

TEST (JpegStrips, RowsArePutOverWhiteAsTheyAreWritten)
{
    // Transparent, half and opaque pixels, in a picture big enough for strips.
    for (const auto& size : { std::pair<int, int> { 300, 200 }, std::pair<int, int> { 2601, 1699 } })
    {
        auto image = photoLike (size.first, size.second);

        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                image->getLinePointer (y)[x].a = (uint8_t) ((x * 7 + y * 3) % 256);

        SxImageRgbaBytes flattened (*image);
        flattened.flattenOntoColour (0xffffffffu);
        SxImageRgbaBytes alreadyFlat (flattened);

        EXPECT_TRUE (written (*image) == written (alreadyFlat)) << size.first;
        EXPECT_TRUE (image->equals (flattened)) << "the image is left flattened";
    }
}
