#include <gtest/gtest.h>

#include "core/images/SxImageLoader.h"
#include "core/images/formats/SxImageFormats.h"
#include "ImageFilesTestHelpers.h"

#include <tiffio.h>

using namespace imagefiles_test;

// Small files whose headers promise a large picture that their data cannot back: they
// are refused from the headers, before an image of the promised size is made and
// filled row by row.

namespace
{
    Bytes fromHex (const char* hex)
    {
        Bytes bytes;

        for (const char* p = hex; p[0] != 0 && p[1] != 0; p += 2)
            bytes.push_back ((uint8_t) std::stoi (std::string (p, 2), nullptr, 16));

        return bytes;
    }

    // 64 x 16384 pixels; the first quantisation table is followed by one stray byte,
    // and the scan header by the end-of-image marker.
    const char* const strayByteNoScanJpeg =
        "ffd8ffe000104a46494600010101004800480000ffdb004300058403040404030504040405050506070c08070707070f0b0b"
        "090c110f1212110f111113161c1713141a1511111821181a1d1d1f1f1f13172224221e241c1e1f1effdb0043010505050706"
        "070e08080e1e1411141e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e"
        "1e1e1e1e1e1e1e1e1effc00011084000400003012200021101031101ffc40015000101000000000000000000000000000006"
        "07ffc4001c1000010305000000000000000000000000110005061213233161ffc40014010100000000000000000000000000"
        "000000ffc400201100010302070000000000000000000000120611130022051661819192e1ffda000c03010002110311003f"
        "00ffd9";

    // 2 x 50331650 pixels, uncompressed, with a strip offset far past its 163 bytes and
    // a colour layout the RGBA reader cannot convert.
    const char* const tallEmptyTiff =
        "49492a0014000000ff000000ff000000ffffffff090000010400010000000200000001010400010000000200000300012901"
        "020000000800000003010300010000000100000006010300010000000200000011010400010000008800a813fbe54df46cbd"
        "000015010300010000080000000003000000000000000000000000000000000000000016010400010000000200000017010400"
        "010000000c00000000000000";

    juce::Image decodeJpeg (const Bytes& bytes)
    {
        SxJpegImageFormat format;
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        return format.decodeImage (in);
    }

    /** The file with bytes put in at a position. */
    Bytes withInserted (Bytes bytes, size_t position, const Bytes& extra)
    {
        bytes.insert (bytes.begin() + (std::ptrdiff_t) position, extra.begin(), extra.end());
        return bytes;
    }

    /** An uncompressed 8-bit RGBA TIFF of a gradient, in strips or in tiles. */
    void writeUncompressedTiff (const juce::File& file, int width, int height, int tile)
    {
        const uint8_t fourth[] = { 90, 255 };
        ASSERT_TRUE (writeTiffWith (file, width, height, 4, COMPRESSION_NONE, 3, tile, ORIENTATION_TOPLEFT, [&] (int x, int y, int c)
                                    {
                                        return c == 0 ? (uint8_t) (x * 5) : c == 1 ? (uint8_t) (y * 7) : fourth[c - 2];
                                    }));
    }
}

//==============================================================================
TEST (DecoderStall, JpegWhoseOnlyScanIsEmptyIsRefusedThroughStrayBytes)
{
    const auto noScan = fromHex (strayByteNoScanJpeg);
    ASSERT_EQ (noScan.size(), 303u);
    EXPECT_FALSE (decodeJpeg (noScan).isValid());

    {
        juce::MemoryInputStream in (noScan.data(), noScan.size(), false);
        auto* image = SxJpegImageFormat::decodeToRgbaImage (in);
        EXPECT_EQ (image, nullptr);

        if (image != nullptr)
            image->release();
    }

    TempFolder temp;
    auto* loaded = loadImageFileWithOrientation (temp.write ("no-scan.jpg", noScan));
    EXPECT_EQ (loaded, nullptr);

    if (loaded != nullptr)
        loaded->release();

    // Stray bytes between the segments of a real file still leave its picture.
    const auto real = encodeJpeg (quadrantImage (64, 48));
    const auto segments = listSegments (real);
    ASSERT_FALSE (segments.empty());
    const size_t afterFirst = 2 + 4 + segments[0].payload.size();
    const auto stray = withInserted (real, afterFirst, { 0x12, 0x34 });

    const auto whole = decodeJpeg (real);
    ASSERT_TRUE (whole.isValid());

    const auto image = decodeJpeg (stray);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 64);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), whole.getPixelAt (2, 2).getARGB());
}

TEST (DecoderStall, TiffWhoseDataCannotHoldItsPixelsIsRefused)
{
    TempFolder temp;
    const auto tall = fromHex (tallEmptyTiff);
    ASSERT_EQ (tall.size(), 163u);
    auto* image = loadTiffImage (temp.write ("tall.tif", tall));
    EXPECT_EQ (image, nullptr);

    if (image != nullptr)
        image->release();

    // Uncompressed files that hold their pixels still open, in strips or in tiles.
    for (int tile : { 0, 16 })
    {
        SCOPED_TRACE (tile);
        const auto file = temp.file ("plain-" + juce::String (tile) + ".tif");
        writeUncompressedTiff (file, 37, 21, tile);

        auto* read = loadTiffImage (file);
        ASSERT_NE (read, nullptr);
        ASSERT_EQ (read->width, 37);
        const auto& p = read->getLinePointer (20)[36];
        EXPECT_TRUE (p.r == (uint8_t) (36 * 5) && p.g == (uint8_t) (20 * 7) && p.b == 90 && p.a == 255);
        read->release();
    }
}

namespace
{
    /** Fine detail everywhere, so the scan data is spread over the whole picture. */
    juce::Image detailedImage (int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, false);
        uint32_t v = 77;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                v = v * 1664525u + 1013904223u;
                image.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 3 + (v >> 28)), (uint8_t) (y * 5), (uint8_t) (v >> 24)));
            }

        return image;
    }

    /** Where the first scan's data starts. */
    size_t scanDataStart (const Bytes& jpeg)
    {
        return headersOnly (jpeg).size() - 2;
    }

    bool jpegOpens (const Bytes& bytes)
    {
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        auto* image = SxJpegImageFormat::decodeToRgbaImage (in);
        const bool opened = image != nullptr;

        if (image != nullptr)
            image->release();

        return opened && decodeJpeg (bytes).isValid();
    }
}

TEST (DecoderStall, JpegWhoseScanCannotHoldItsFirstRowIsRefusedBeforeAllocating)
{
    const auto real = encodeJpeg (detailedImage (64, 48));
    const auto start = scanDataStart (real);
    const Bytes scan (real.begin() + (std::ptrdiff_t) start, real.end() - 2);
    ASSERT_GT (scan.size(), 300u);

    /** The headers, declaring the given size, then the given scan data. */
    const auto withScan = [&] (int width, int height, Bytes data)
    {
        auto bytes = withDeclaredSize (Bytes (real.begin(), real.begin() + (std::ptrdiff_t) start), width, height);
        bytes.insert (bytes.end(), data.begin(), data.end());
        return bytes;
    };

    const Bytes eoi { 0xFF, 0xD9 };
    const auto first = [&] (size_t n, const Bytes& tail)
    {
        Bytes b (scan.begin(), scan.begin() + (std::ptrdiff_t) n);
        b.insert (b.end(), tail.begin(), tail.end());
        return b;
    };

    const int64_t before = peakResidentBytes();

    // A row of blocks 16384 pixels wide needs far more than any of these.
    struct Case { const char* name; Bytes scanData; };
    const Case refused[] = {
        { "one byte, end of image",          { 0x47, 0xFF, 0xD9 } },
        { "one byte, end of data",           { 0x47 } },
        { "restart markers and fill bytes",  { 0x47, 0xFF, 0xD0, 0xFF, 0xD1, 0xFF, 0xFF, 0xFF, 0xD9 } },
        { "a hundred bytes",                 first (100, eoi) },
    };

    for (auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (jpegOpens (withScan (16384, 16384, c.scanData)));
    }

    // One byte cannot code the first row of blocks even at the file's own size.
    EXPECT_FALSE (jpegOpens (withScan (64, 48, { 0x47 })));

    // Nothing of the declared size was allocated.
    EXPECT_LT (peakResidentBytes() - before, (int64_t) 64 << 20);

    // At its own size the same data is a file cut in its scan: it opens.
    EXPECT_TRUE (jpegOpens (withScan (64, 48, first (100, eoi))));
    EXPECT_TRUE (jpegOpens (withScan (64, 48, first (40, {}))));
}

TEST (DecoderStall, JpegWithStrayBytesBetweenSegmentsOpensWhenCutAfterItsDataCanHoldThePicture)
{
    const auto real = encodeJpeg (detailedImage (320, 240));
    const auto whole = decodeJpeg (real);
    ASSERT_TRUE (whole.isValid());
    const auto scanStart = scanDataStart (real);

    // Every place between two segments, up to the scan header.
    std::vector<size_t> boundaries;

    for (size_t pos = 2; pos < scanStart; )
    {
        boundaries.push_back (pos);
        pos += 2 + (((size_t) real[pos + 2] << 8) | real[pos + 3]);
    }

    ASSERT_GE (boundaries.size(), 5u);

    for (const Bytes& stray : { Bytes { 0x12, 0x34 }, Bytes { 0x00 }, Bytes { 0xFF, 0x00, 0x07 } })
        for (auto boundary : boundaries)
        {
            const auto withStray = withInserted (real, boundary, stray);
            const auto scanSize = withStray.size() - 2 - (scanStart + stray.size());

            // Whole, cut in the middle and cut early open; cut in the first row of
            // blocks, the data cannot code the blocks the picture declares (two bits
            // each at the least) and the file is refused.
            for (auto kept : { scanSize + 2, scanSize / 2, scanSize / 10, (size_t) 60 })
            {
                SCOPED_TRACE ("stray at " + std::to_string (boundary) + ", " + std::to_string (kept) + " scan bytes");
                const Bytes cut (withStray.begin(), withStray.begin() + (std::ptrdiff_t) (scanStart + stray.size() + kept));
                const auto image = decodeJpeg (cut);

                if (kept == 60)
                {
                    EXPECT_FALSE (image.isValid());
                    continue;
                }

                ASSERT_TRUE (image.isValid());
                EXPECT_EQ (image.getWidth(), 320);

                if (kept >= scanSize / 10)
                {
                    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), whole.getPixelAt (1, 1).getARGB());
                }
            }
        }
}
