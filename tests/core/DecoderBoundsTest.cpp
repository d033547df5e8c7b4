#include <gtest/gtest.h>

#include "core/images/SxImageLoader.h"
#include "core/images/formats/SxImageFormats.h"
#include "ImageFilesTestHelpers.h"

#include <jpeglib.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <zlib.h>

using namespace imagefiles_test;

// What a small file can make the decoders do: allocation, time, made-up pictures.

namespace
{
    void put32 (Bytes& b, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back ((uint8_t) (v >> shift));
    }

    Bytes pngChunk (const char* type, const Bytes& data, uint32_t statedLength)
    {
        Bytes chunk;
        put32 (chunk, statedLength);
        Bytes body (type, type + 4);
        body.insert (body.end(), data.begin(), data.end());
        chunk.insert (chunk.end(), body.begin(), body.end());
        put32 (chunk, (uint32_t) crc32 (0, body.data(), (uInt) body.size()));
        return chunk;
    }

    Bytes pngChunk (const char* type, const Bytes& data)   { return pngChunk (type, data, (uint32_t) data.size()); }

    Bytes onePixelPng (const Bytes& beforeData)
    {
        Bytes png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        const Bytes header { 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0 };
        const auto ihdr = pngChunk ("IHDR", header);
        png.insert (png.end(), ihdr.begin(), ihdr.end());
        png.insert (png.end(), beforeData.begin(), beforeData.end());

        const Bytes raw { 0, 10, 20, 30 };
        Bytes packed (64);
        uLongf packedSize = (uLongf) packed.size();
        compress (packed.data(), &packedSize, raw.data(), (uLong) raw.size());
        packed.resize (packedSize);

        for (auto& chunk : { pngChunk ("IDAT", packed), pngChunk ("IEND", {}) })
            png.insert (png.end(), chunk.begin(), chunk.end());

        return png;
    }

    juce::Image decode (juce::ImageFileFormat& format, const Bytes& bytes)
    {
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        return format.decodeImage (in);
    }

    /** A JPEG encoded with the given settings by libjpeg itself. */
    Bytes encodeWith (int width, int height, bool progressive)
    {
        return encodeWithLibjpeg (width, height, 3, progressive);
    }

    //==============================================================================
    struct TiffLayout
    {
        const char* name; int width, height; uint32_t rowsPerStrip; int tile; int orientation;
        int samples = 4; uint16_t compression = COMPRESSION_ADOBE_DEFLATE;
    };

    void writeTiff (const juce::File& file, const TiffLayout& layout, uint16_t compression)
    {
        ASSERT_TRUE (writeTiffWith (file, layout.width, layout.height, layout.samples, compression, layout.rowsPerStrip,
                                    layout.tile, layout.orientation, [] (int x, int y, int c)
                                    {
                                        return (uint8_t) (c == 3 ? 128 + (x * 3 + y) % 128 : (x * 7 + y * 13 + c * 50) % 256);
                                    }));
    }

    /** The pixels as libtiff's whole-image reader gives them, top row first. */
    std::vector<SxPixel> wholeImageReference (const juce::File& file, int& width, int& height)
    {
        TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");
        uint32_t w = 0, h = 0;
        TIFFGetField (tiff, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField (tiff, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint32_t> raster ((size_t) w * h);
        TIFFReadRGBAImage (tiff, w, h, raster.data(), 0);
        TIFFClose (tiff);

        std::vector<SxPixel> pixels;

        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                const auto* p = reinterpret_cast<const uint8_t*> (&raster[(size_t) (h - 1 - y) * w + x]);
                pixels.push_back ({ p[3], p[0], p[1], p[2] });
            }

        width = (int) w;
        height = (int) h;
        return pixels;
    }
}

//==============================================================================
TEST (DecoderBounds, PngChunksCannotMakeTheDecoderAllocate)
{
    // A zTXt chunk whose length field says 2^31 - 1 (libpng used to allocate that
    // before reading it); a compressed text of megabytes that inflates to far more;
    // an ICC profile and an unknown chunk over the limit.
    Bytes bomb (8 << 20);
    {
        std::vector<uint8_t> zeros ((size_t) 32 << 20, 'a');
        uLongf size = (uLongf) bomb.size();
        compress2 (bomb.data(), &size, zeros.data(), (uLong) zeros.size(), 9);
        bomb.resize (size);
        bomb.insert (bomb.begin(), { 'k', 0, 0 });
    }

    const Bytes bigRaw (6 << 20, 'x');
    const int64_t before = peakResidentBytes();

    struct Case { const char* name; Bytes png; bool decodes; };
    const Case cases[] = {
        { "zTXt length 2^31-1",   onePixelPng (Bytes { 0x7f, 0xff, 0xff, 0xff, 'z', 'T', 'X', 't', 'k', 0, 0 }), false },
        { "compressed text bomb", onePixelPng (pngChunk ("zTXt", bomb)),                                        true },
        { "large text",           onePixelPng (pngChunk ("tEXt", bigRaw)),                                      true },
        { "large profile",        onePixelPng (pngChunk ("iCCP", bigRaw)),                                      true },
        { "large unknown chunk",  onePixelPng (pngChunk ("prIv", bigRaw)),                                      true },
        { "plain",                onePixelPng ({}),                                                              true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SxPngImageFormat png;
        const auto image = decode (png, c.png);
        EXPECT_EQ (image.isValid(), c.decodes);

        if (image.isValid())
        {
            EXPECT_EQ (image.getWidth(), 1);
            EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff0a141eu);
        }
    }

    // Well below what any of these chunks claims or inflates to.
    EXPECT_LT (peakResidentBytes() - before, (int64_t) 200 << 20);

    // Sides are checked against the image cap while the header is read.
    SxPngImageFormat png;
    auto huge = onePixelPng ({});
    huge[16] = 0x7f;   // width 0x7f000001
    EXPECT_FALSE (decode (png, huge).isValid());
}

TEST (DecoderBounds, JpegWithoutScanDataIsRefusedAndCutFilesStillOpen)
{
    const auto real = encodeWith (64, 48, false);
    SxJpegImageFormat jpeg;
    ASSERT_TRUE (decode (jpeg, real).isValid());

    // Headers declaring 16384 x 16384 pixels and no scan data at all.
    const auto headerOnly = withDeclaredSize (headersOnly (real), 16384, 16384);
    EXPECT_LT (headerOnly.size(), 1000u);
    EXPECT_FALSE (decode (jpeg, headerOnly).isValid());
    EXPECT_FALSE (decode (jpeg, headersOnly (real)).isValid());

    {
        juce::MemoryInputStream in (headerOnly.data(), headerOnly.size(), false);
        auto* image = SxJpegImageFormat::decodeToRgbaImage (in);
        EXPECT_EQ (image, nullptr);

        if (image != nullptr)
            image->release();
    }

    // Cut part-way through the scan: the decoded part is kept, the rest is grey.
    const Bytes cut (real.begin(), real.begin() + (std::ptrdiff_t) (real.size() * 2 / 3));
    const auto partial = decode (jpeg, cut);
    ASSERT_TRUE (partial.isValid());
    const auto whole = decode (jpeg, real);
    EXPECT_EQ (partial.getPixelAt (3, 2).getARGB(), whole.getPixelAt (3, 2).getARGB());

    // Progressive files cut part-way, or declaring far more pixels than they hold,
    // open or are refused within the decoder's memory limit.
    const auto progressive = encodeWith (64, 48, true);
    ASSERT_TRUE (decode (jpeg, progressive).isValid());
    decode (jpeg, Bytes (progressive.begin(), progressive.begin() + (std::ptrdiff_t) (progressive.size() * 3 / 4)));
    decode (jpeg, withDeclaredSize (progressive, 2048, 2048));

    // A progressive file is read whole before any line comes out: one whose first scan
    // cannot hold a DC value for every block it declares is refused before the
    // decoder's coefficient buffers or the image are allocated.
    const int64_t before = peakResidentBytes();
    EXPECT_FALSE (decode (jpeg, withDeclaredSize (progressive, 16384, 16384)).isValid());
    EXPECT_LT (peakResidentBytes() - before, (int64_t) 64 << 20);
    EXPECT_FALSE (decode (jpeg, headersOnly (progressive)).isValid());
}

TEST (DecoderBounds, TiffIsReadPieceByPieceAsTheWholeImageReaderReadsIt)
{
    const TiffLayout layouts[] = {
        { "one row per strip",     37, 21, 1,  0,  ORIENTATION_TOPLEFT },
        { "uneven strips",         37, 21, 4,  0,  ORIENTATION_TOPLEFT },
        { "one strip",             37, 21, 21, 0,  ORIENTATION_TOPLEFT },
        { "tiles over the edges",  37, 21, 0,  16, ORIENTATION_TOPLEFT },
        { "one tile",              16, 16, 0,  16, ORIENTATION_TOPLEFT },
        { "bottom row first",      37, 21, 4,  0,  ORIENTATION_BOTLEFT },
        // libtiff's own RGBA tile reader refuses these valid files.
        { "small plain RGB tiles", 16, 16, 0,  16, ORIENTATION_TOPLEFT, 3, COMPRESSION_NONE },
        { "plain tiles, edges",    37, 21, 0,  16, ORIENTATION_TOPLEFT, 3, COMPRESSION_NONE },
        { "plain RGBA tiles",      37, 21, 0,  16, ORIENTATION_TOPLEFT, 4, COMPRESSION_NONE },
    };

    TempFolder temp;

    for (auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        const auto file = temp.file (juce::String (layout.name).replaceCharacter (' ', '-').removeCharacters (",") + ".tif");
        writeTiff (file, layout, layout.compression);

        // The reference comes from the same pixels deflated, which libtiff reads whole.
        const auto reference = temp.file ("reference.tif");
        writeTiff (reference, layout, COMPRESSION_ADOBE_DEFLATE);

        int width = 0, height = 0;
        const auto expected = wholeImageReference (reference, width, height);
        ASSERT_EQ (width, layout.width);

        auto* image = loadTiffImage (file);
        ASSERT_NE (image, nullptr);
        ASSERT_EQ (image->width, width);
        ASSERT_EQ (image->height, height);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto& a = image->getLinePointer (y)[x];
                const auto& b = expected[(size_t) y * (size_t) width + (size_t) x];
                ASSERT_TRUE (a.a == b.a && a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
            }

        image->release();
    }
}
