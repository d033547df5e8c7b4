#include <gtest/gtest.h>

#include "core/images/SxImageLoader.h"
#include "core/images/formats/SxImageFormats.h"
#include "ImageFilesTestHelpers.h"

#include <cstring>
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

    /** A little-endian TIFF of one strip of grey pixels, samples bytes each (the first
        the grey, the rest unnamed), declaring width x height, with that strip data. */
    Bytes greyTiff (uint32_t width, uint32_t height, uint16_t samples, uint16_t compression, const Bytes& strip)
    {
        const struct { uint16_t tag, type; uint32_t value; } entries[] = {
            { TIFFTAG_IMAGEWIDTH, TIFF_LONG, width },
            { TIFFTAG_IMAGELENGTH, TIFF_LONG, height },
            { TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8 },
            { TIFFTAG_COMPRESSION, TIFF_SHORT, compression },
            { TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISBLACK },
            { TIFFTAG_STRIPOFFSETS, TIFF_LONG, 8 + 2 + 10 * 12 + 4 },
            { TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, samples },
            { TIFFTAG_ROWSPERSTRIP, TIFF_LONG, height },
            { TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, (uint32_t) strip.size() },
            { TIFFTAG_PLANARCONFIG, TIFF_SHORT, PLANARCONFIG_CONTIG },
        };

        Bytes tiff { 'I', 'I', 42, 0, 8, 0, 0, 0, (uint8_t) std::size (entries), 0 };
        const auto put = [&tiff] (uint32_t value, int bytes)
        {
            for (int i = 0; i < bytes; ++i)
                tiff.push_back ((uint8_t) (value >> (8 * i)));
        };

        for (const auto& e : entries)
        {
            put (e.tag, 2);
            put (e.type, 2);
            put (1, 4);
            put (e.value, 4);     // a short sits in the first two bytes of the four
        }

        put (0, 4);
        tiff.insert (tiff.end(), strip.begin(), strip.end());
        return tiff;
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
        { "jpeg", "arithmetic-noise-scan-16384.jpg" },      // 73 bytes of it, 195 in all
        { "jpeg", "progressive-ac-first-13000.jpg" },       // AC scans only: no block has its DC
        { "jpeg", "progressive-ac-first-11585.jpg" },
        { "jpeg", "progressive-ac-before-dc-64.jpg" },      // a later AC scan for a component without DC
        { "jpeg", "progressive-component-never-coded-64.jpg" },   // no scan at all for one component
        { "tiff", "lzw-garbage-16384.tif" },
        { "tiff", "deflate-one-row-16384.tif" },
        { "tiff", "packbits-cut-16384.tif" },
        { "tiff", "samples-65281-zstd-16384.tif" },         // a row of a gigabyte, sized from the header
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
            // (arithmetic-coded data too: above 16 megapixels it must hold what Huffman
            // codes would need).
            const auto huge = withDeclaredSize (bytes, 16384, 16384);
            juce::MemoryInputStream hugeIn (huge.data(), huge.size(), false);
            const int64_t before = peakResidentBytes();
            EXPECT_FALSE (format.decodeImage (hugeIn).isValid());
            EXPECT_LT (peakResidentBytes() - before, (int64_t) 64 << 20);
        }

    // Arithmetic coding leaves out the zero bytes that end its data, so a flat picture
    // is a few bytes whatever its size: one of up to 16 megapixels opens from them, the
    // same bytes declaring a 16384-pixel square do not.
    for (const int components : { 1, 3 })
    {
        SCOPED_TRACE (components);
        const auto flat = compressWithLibjpeg (1024, 1024, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB,
                                               [] (jpeg_compress_struct& info) { info.arith_code = TRUE; },
                                               [components] (int, uint8_t* row) { std::memset (row, 150, (size_t) 1024 * (size_t) components); });
        ASSERT_LT (flat.size(), 1000u);
        SxJpegImageFormat format;
        juce::MemoryInputStream in (flat.data(), flat.size(), false);
        EXPECT_EQ (format.decodeImage (in).getWidth(), 1024);

        const auto huge = withDeclaredSize (flat, 16384, 16384);
        juce::MemoryInputStream hugeIn (huge.data(), huge.size(), false);
        const ResidentRise rise;
        EXPECT_FALSE (format.decodeImage (hugeIn).isValid());
        EXPECT_LT (rise.bytes(), (int64_t) 64 << 20);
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

TEST (DecoderDataBounds, TiffWithMoreSamplesThanAnyPictureIsRefusedFromItsHeader)
{
    TempFolder folder;

    // 65281 samples a pixel declaring a 16384-pixel square: its row alone would be a
    // gigabyte. Compressions whose expansion has no bound to check the data against
    // once had that row allocated and cleared before the data was found wanting.
    const Bytes someData { 0x28, 0xb5, 0x2f, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0 };

    for (const uint16_t compression : { COMPRESSION_ZSTD, COMPRESSION_LZMA, COMPRESSION_WEBP, COMPRESSION_NONE })
    {
        SCOPED_TRACE (compression);
        const auto file = folder.write ("samples.tif", greyTiff (16384, 16384, 65281, compression, someData));
        const ResidentRise rise;
        EXPECT_FALSE (opensAsTiff (file));
        EXPECT_LT (rise.bytes(), (int64_t) 64 << 20);
    }

    // A grey picture with five more samples beside each grey one still opens.
    Bytes strip;

    for (int i = 0; i < 3 * 2; ++i)
        for (int sample = 0; sample < 6; ++sample)
            strip.push_back ((uint8_t) (sample == 0 ? 40 * i : 255));

    const auto file = folder.write ("six-samples.tif", greyTiff (3, 2, 6, COMPRESSION_NONE, strip));
    auto* image = loadTiffImage (file);
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->width, 3);
    EXPECT_EQ (image->getLinePointer (1)[2].g, 200);
    image->release();
}
