#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/storage/SxBase64.h"
#include "core/util/SxRowBands.h"
#include "ImageFilesTestHelpers.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <string>
#include <vector>

// Saves write JPEG as the library writes it in one pass with its defaults, the float
// transform, Huffman tables optimised for the picture and quality 85 with baseline
// tables. Big pictures are coded in strips on several threads and must come out as the
// same bytes; decoded, a save must give the pixels of `cjpeg -quality 85 -dct float
// -optimize` of the same pixels, in a file at most 0.5 % larger.

namespace
{
    using imagefiles_test::samePixels;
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

    struct Marker
    {
        int code;
        Bytes data;
    };

    /** The library in one pass over the same rows: its defaults with the settings given
        (after them, the markers). */
    Bytes libraryPass (const SxImageRgbaBytes& image, const std::function<void (jpeg_compress_struct&)>& settings,
                       const std::vector<Marker>& markers = {})
    {
        return imagefiles_test::compressRgbaWithLibjpeg (image, settings, [&markers] (jpeg_compress_struct& info)
        {
            for (const auto& m : markers)
                jpeg_write_marker (&info, m.code, m.data.data(), (unsigned int) m.data.size());
        });
    }

    /** What the save asks of the library, at the given density. */
    Bytes saveSettingsPass (const SxImageRgbaBytes& image, int dpi, const std::vector<Marker>& markers = {})
    {
        return libraryPass (image, [dpi] (jpeg_compress_struct& info)
        {
            info.density_unit = 1;
            info.X_density = (UINT16) dpi;
            info.Y_density = (UINT16) dpi;
            info.dct_method = JDCT_FLOAT;
            info.optimize_coding = TRUE;
            jpeg_set_quality (&info, 85, TRUE);
        }, markers);
    }

    Bytes written (SxImageRgbaBytes& image, const juce::NamedValueSet& properties = {})
    {
        SxJpegImageFormat jpeg;
        juce::MemoryOutputStream out;
        EXPECT_TRUE (jpeg.writeRgbaToStream (image, properties, out));
        auto* p = static_cast<const uint8_t*> (out.getData());
        return Bytes (p, p + out.getDataSize());
    }

    /** Whether the file states a restart interval (a DRI segment before its scan). */
    bool hasRestartInterval (const Bytes& jpeg)
    {
        for (const auto& segment : imagefiles_test::listSegments (jpeg))
            if (segment.marker == 0xDD)
                return true;

        return false;
    }

    juce::Image decoded (const Bytes& jpeg)
    {
        return SxImageFormats::loadFrom (jpeg.data(), jpeg.size());
    }


    struct ThreadCount
    {
        explicit ThreadCount (int n)     { setFilterThreadCount (n); }
        ~ThreadCount()                   { setFilterThreadCount (0); }
    };
}

TEST (JpegEncode, TheFileIsTheLibrarysFloatOptimisedOnePassWhateverTheThreads)
{
    // One pass (small), and strips whose last one is short, with an MCU column cut off
    // at the right and a last MCU row cut off at the bottom (5 megapixels).
    const struct { int w, h; } cases[] = { { 300, 200 }, { 1203, 941 }, { 2601, 1923 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + "x" + std::to_string (c.h));
        const auto image = photoLike (c.w, c.h);
        const auto reference = saveSettingsPass (*image, 72);

        for (const int threads : { 1, 2, 3, 7 })
        {
            const ThreadCount count (threads);
            EXPECT_TRUE (written (*image) == reference) << threads << " threads";
        }

        EXPECT_FALSE (hasRestartInterval (reference));

        // Against cjpeg's settings the file differs only in its JFIF density.
        const auto cjpeg = imagefiles_test::cjpegFloatOptimised (*image);
        const auto ours = decoded (reference);
        ASSERT_TRUE (ours.isValid());
        EXPECT_TRUE (samePixels (ours, decoded (cjpeg)));
        EXPECT_LE ((double) reference.size(), (double) cjpeg.size() * 1.005);
    }
}

TEST (JpegEncode, StripsKeepTheDensityAndTheCopiedMarkers)
{
    const auto image = photoLike (1600, 1200);
    const Bytes app2 = imagefiles_test::textBytes ("ICC_PROFILE-like payload");
    const Bytes comment = imagefiles_test::textBytes ("kept comment");
    const Bytes jfif = imagefiles_test::textBytes (std::string ("JFIF\0\1\1\0\0\1\0\1\0\0", 14));

    juce::NamedValueSet properties;
    properties.set ("resX", 300.0);
    properties.set ("resY", 300.0);
    properties.set ("markerCount", 3);
    properties.set ("Marker0", 0xE0);       // an old JFIF header: left out
    properties.set ("MarkerData0", SxBase64::encode (juce::MemoryBlock (jfif.data(), jfif.size())));
    properties.set ("Marker1", 0xE2);
    properties.set ("MarkerData1", SxBase64::encode (juce::MemoryBlock (app2.data(), app2.size())));
    properties.set ("Marker2", 0xFE);
    properties.set ("MarkerData2", SxBase64::encode (juce::MemoryBlock (comment.data(), comment.size())));

    const auto reference = saveSettingsPass (*image, 300, { { 0xE2, app2 }, { 0xFE, comment } });

    for (const int threads : { 1, 4 })
    {
        const ThreadCount count (threads);
        EXPECT_TRUE (written (*image, properties) == reference) << threads << " threads";
    }
}

TEST (JpegEncode, SmallPicturesAndTheFrameworkRouteWriteTheSameFile)
{
    // The same opaque pixels turned into a framework image give the same file, big or small.
    for (const auto& size : { std::pair<int, int> { 300, 200 }, std::pair<int, int> { 1601, 1199 } })
    {
        const auto source = photoLike (size.first, size.second);
        auto* converted = photoLike (size.first, size.second).release();
        const auto framework = converted->toJuceImageInPlace();
        converted->release();

        SxJpegImageFormat jpeg;
        juce::MemoryOutputStream out;
        ASSERT_TRUE (jpeg.writeImageToStream (framework, out));
        auto* p = static_cast<const uint8_t*> (out.getData());
        EXPECT_TRUE (Bytes (p, p + out.getDataSize()) == written (*source)) << size.first;
    }
}

TEST (JpegEncode, RowsArePutOverWhiteAsTheyAreWritten)
{
    // Transparent, half and opaque pixels, in a picture big enough for strips.
    for (const auto& size : { std::pair<int, int> { 300, 200 }, std::pair<int, int> { 1601, 1199 } })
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
