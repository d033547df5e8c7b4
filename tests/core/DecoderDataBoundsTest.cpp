#include <gtest/gtest.h>

#include "core/images/SxImageLoader.h"
#include "core/images/formats/SxImageFormats.h"
#include "ImageFilesTestHelpers.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

using namespace imagefiles_test;

// Pictures whose compressed data cannot hold what they declare are refused before the
// declared picture is allocated; real files, whole or cut, still open.

namespace
{
    juce::File corpusFile (const char* family, const char* name)
    {
        const auto* data = std::getenv ("OSTRELLE_TEST_DATA");
        return data != nullptr ? juce::File (data).getChildFile ("corpus").getChildFile (family).getChildFile (name) : juce::File();
    }

    bool opensAsJpeg (const juce::File& file)
    {
        juce::FileInputStream in (file);
        auto* image = SxJpegImageFormat::decodeToRgbaImage (in);
        const bool opened = image != nullptr;

        if (image != nullptr)
            image->release();

        SxJpegImageFormat format;
        juce::FileInputStream again (file);
        return opened && format.decodeImage (again).isValid();
    }

    bool opensAsTiff (const juce::File& file, int* width = nullptr)
    {
        auto* image = loadTiffImage (file);

        if (image == nullptr)
            return false;

        if (width != nullptr)
            *width = image->width;

        image->release();
        return true;
    }

    /** An RGB TIFF coded with libtiff: strips of the given rows, or square tiles. */
    void writeTiff (const juce::File& file, int width, int height, uint16_t compression, int rowsPerStrip, int tile)
    {
        ASSERT_TRUE (writeTiffWith (file, width, height, 3, compression, (uint32_t) rowsPerStrip, tile, ORIENTATION_TOPLEFT,
                                    [] (int x, int y, int c) { return c == 0 ? (uint8_t) (x * 5) : c == 1 ? (uint8_t) (y * 7) : (uint8_t) 90; }));
    }

    bool pixelsAreTheWritten (const juce::File& file, int width, int height)
    {
        auto* image = loadTiffImage (file);

        if (image == nullptr || image->width != width || image->height != height)
        {
            if (image != nullptr)
                image->release();

            return false;
        }

        bool same = true;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto& p = image->getLinePointer (y)[x];
                same = same && p.r == (uint8_t) (x * 5) && p.g == (uint8_t) (y * 7) && p.b == 90 && p.a == 255;
            }

        image->release();
        return same;
    }
}

TEST (DecoderDataBounds, ReproducersAreRefusedQuicklyWithoutTheirDeclaredPicture)
{
    const int64_t before = peakResidentBytes();

    const struct { const char* family; const char* name; } reproducers[] = {
        { "jpeg", "baseline-short-scan-16384.jpg" },        // codes a first row of blocks, nothing more
        { "jpeg", "arithmetic-4-byte-scan-16384.jpg" },     // four bytes of arithmetic-coded data
        { "jpeg", "progressive-ac-first-13000.jpg" },       // AC scans only: no block has its DC
        { "jpeg", "progressive-ac-first-11585.jpg" },
        { "jpeg", "progressive-ac-before-dc-64.jpg" },      // a later AC scan for a component without DC
        { "jpeg", "progressive-component-never-coded-64.jpg" },   // no scan at all for one component
        { "tiff", "lzw-garbage-16384.tif" },
        { "tiff", "deflate-one-row-16384.tif" },
        { "tiff", "packbits-cut-16384.tif" },
    };

    for (auto& r : reproducers)
    {
        SCOPED_TRACE (r.name);
        const auto file = corpusFile (r.family, r.name);
        ASSERT_TRUE (file.existsAsFile());
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (juce::String (r.family) == "jpeg" ? opensAsJpeg (file) : opensAsTiff (file));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    }

    // The scans the progressive reproducers were cut from: a DC scan per component,
    // then the AC scans.
    EXPECT_TRUE (opensAsJpeg (corpusFile ("jpeg", "valid-progressive-separate-dc-64.jpg")));

    EXPECT_LT (peakResidentBytes() - before, (int64_t) 64 << 20);
}

TEST (DecoderDataBounds, JpegBoundsFollowTheCodingAndRealFilesStillOpen)
{
    // Arithmetic-coded and progressive files decode, whole and at their own size.
    for (const bool arithmetic : { false, true })
        for (const bool progressive : { false, true })
        {
            SCOPED_TRACE (std::string (arithmetic ? "arithmetic" : "huffman") + (progressive ? " progressive" : " sequential"));
            const auto bytes = encodeWithLibjpeg (640, 480, 1, progressive, arithmetic);
            SxJpegImageFormat format;
            juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
            const auto image = format.decodeImage (in);
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), 640);

            // The same data declaring a 16384-pixel square is refused before allocating
            // (arithmetic coding can code that many flat blocks in this many bytes, so
            // only its four-byte reproducer is refused).
            if (arithmetic)
                continue;

            const auto huge = withDeclaredSize (bytes, 16384, 16384);
            juce::MemoryInputStream hugeIn (huge.data(), huge.size(), false);
            const int64_t before = peakResidentBytes();
            EXPECT_FALSE (format.decodeImage (hugeIn).isValid());
            EXPECT_LT (peakResidentBytes() - before, (int64_t) 64 << 20);
        }

    // A real photograph cut in half still opens (its missing half grey).
    const auto photo = encodeWithLibjpeg (800, 600, 3, false);
    const Bytes half (photo.begin(), photo.begin() + (std::ptrdiff_t) (photo.size() / 2));
    SxJpegImageFormat format;
    juce::MemoryInputStream in (half.data(), half.size(), false);
    EXPECT_TRUE (format.decodeImage (in).isValid());
}

TEST (DecoderDataBounds, AdobeCmykDecodesIntoEveryTargetWithinItsRows)
{
    // One pure red pixel stored as inverted CMYK with an Adobe marker. The check that
    // decodes a whole file (three bytes a pixel) once wrote a fourth byte past its row.
    const auto file = corpusFile ("jpeg", "valid-cmyk-adobe-1x1.jpg");
    ASSERT_TRUE (file.existsAsFile());

    juce::FileInputStream whole (file);
    EXPECT_TRUE (SxJpegImageFormat::decodesWhole (whole));

    SxJpegImageFormat format;
    juce::FileInputStream in (file);
    const auto image = format.decodeImage (in);
    ASSERT_TRUE (image.isValid());
    const auto pixel = image.getPixelAt (0, 0);
    EXPECT_GT (pixel.getRed(), 240);
    EXPECT_LT (pixel.getGreen(), 16);
    EXPECT_LT (pixel.getBlue(), 16);

    juce::FileInputStream own (file);
    auto* rgba = SxJpegImageFormat::decodeToRgbaImage (own);
    ASSERT_NE (rgba, nullptr);
    EXPECT_GT (rgba->getLinePointer (0)[0].r, 240);
    EXPECT_EQ (rgba->getLinePointer (0)[0].a, 255);
    rgba->release();
}

TEST (DecoderDataBounds, JpegIsReadFromTheStreamAndItsLengthCheckedFirst)
{
    TempFolder folder;

    // A sparse gigabyte with a JPEG signature: refused from its length, not read.
    const auto sparse = folder.file ("sparse.jpg");
    {
        const int fd = ::open (sparse.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE (fd, 0);
        // An empty application section, then nothing but zeros: the library would
        // skip them all looking for the next marker.
        const uint8_t signature[] = { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02 };
        ASSERT_EQ (::write (fd, signature, sizeof (signature)), (ssize_t) sizeof (signature));
        ASSERT_EQ (::ftruncate (fd, ((off_t) 1 << 30) + 4096), 0);
        ::close (fd);
    }

    const int64_t before = peakResidentBytes();
    auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (opensAsJpeg (sparse));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);

    // Just under the cap, the headers may take only so much: the zeros are not read
    // to their end either.
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), (off_t) 900 << 20), 0);
    started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (opensAsJpeg (sparse));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    EXPECT_LT (peakResidentBytes() - before, (int64_t) 256 << 20);

    // A stream that does not know its length is read a piece at a time all the same.
    const auto bytes = encodeJpeg (quadrantImage (64, 48));
    juce::MemoryInputStream memory (bytes.data(), bytes.size(), false);
    juce::BufferedInputStream buffered (memory, 7);
    SxJpegImageFormat format;
    EXPECT_TRUE (format.decodeImage (buffered).isValid());

    // A bound on the sides (previews) refuses before decoding.
    format.setMaximumSide (63);
    juce::MemoryInputStream again (bytes.data(), bytes.size(), false);
    EXPECT_FALSE (format.decodeImage (again).isValid());
}

TEST (DecoderDataBounds, TiffIsDecodedRowByRowInEveryCodingAndInSmallTiles)
{
    TempFolder folder;

    const struct { const char* name; uint16_t compression; int rowsPerStrip; int tile; int width; int height; } cases[] = {
        { "lzw, one strip",          COMPRESSION_LZW,           600, 0,  300, 600 },
        { "deflate, one strip",      COMPRESSION_ADOBE_DEFLATE, 600, 0,  300, 600 },
        { "packbits, strips of 7",   COMPRESSION_PACKBITS,      7,   0,  300, 600 },
        { "none, one strip",         COMPRESSION_NONE,          600, 0,  300, 600 },
        { "16 x 16 tiles, lzw",      COMPRESSION_LZW,           0,   16, 40,  24 },
        { "32 x 32 tiles, deflate",  COMPRESSION_ADOBE_DEFLATE, 0,   32, 70,  50 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (juce::String (c.name).replaceCharacters (" ,", "__") + ".tif");
        writeTiff (file, c.width, c.height, c.compression, c.rowsPerStrip, c.tile);
        EXPECT_TRUE (pixelsAreTheWritten (file, c.width, c.height));
    }

    // A file whose last strip is cut off: decoding stops at the first row that fails
    // and the file is refused.
    const auto whole = folder.file ("cut.tif");
    writeTiff (whole, 300, 600, COMPRESSION_ADOBE_DEFLATE, 100, 0);
    int width = 0;
    ASSERT_TRUE (opensAsTiff (whole, &width));

    TIFF* tiff = TIFFOpen (whole.getFullPathName().toRawUTF8(), "r");
    ASSERT_NE (tiff, nullptr);
    const auto lastStrip = TIFFNumberOfStrips (tiff) - 1;
    const auto lastOffset = TIFFGetStrileOffset (tiff, lastStrip);
    const auto lastBytes = TIFFGetStrileByteCount (tiff, lastStrip);
    TIFFClose (tiff);

    juce::MemoryBlock data;
    ASSERT_TRUE (whole.loadFileAsData (data));
    ASSERT_LE (lastOffset + lastBytes, (uint64_t) data.getSize());

    // Garbage in place of the last strip's data.
    for (uint64_t i = lastOffset; i < lastOffset + lastBytes; ++i)
        static_cast<uint8_t*> (data.getData())[i] = (uint8_t) (i * 37);

    const auto damaged = folder.file ("damaged.tif");
    ASSERT_TRUE (damaged.replaceWithData (data.getData(), data.getSize()));
    EXPECT_FALSE (opensAsTiff (damaged));
}
