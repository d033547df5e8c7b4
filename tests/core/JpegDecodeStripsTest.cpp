/*
 * Builds synthetic JPEGs with libjpeg, then decodes each one through both the RGBA route and the
 * framework's ImageFormat route, once with one filter thread and once with four, with strip
 * decoding enabled while busy. The strip decode counter is a process-wide running total, so it is
 * read before and after the four-thread pass and only the difference counts. decode sets the
 * global thread count and the strips flag, then puts them back to 0 and false before it returns,
 * so each test starts from the single-decoder state and leaves it there. Damaged inputs are made
 * by cutting the file, by writing random bytes into it, or by planting marker bytes in the coded
 * data, which is found by walking the segments.
 */
#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/util/SxRowBands.h"
#include "ImageFilesTestHelpers.h"

#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <string>
#include <vector>

// A big single-scan JPEG is decoded in strips, one decoder each, on the band threads.
// Whatever the sampling, size, restart markers or damage, the pixels and properties must
// be those of the one decoder.

namespace
{
    using imagefiles_test::samePixels;
    using Bytes = std::vector<uint8_t>;

    // One test picture's encoding; the trailing fields have defaults, so a brace list may stop
    // after the sampling factors.
    struct Layout
    {
        const char* name;
        int width, height;
        int components;             // 1 grey, 3 colour
        int h, v;                   // the luma's sampling factors (chroma 1 x 1)
        // restartInterval counts MCUs between restart markers and restartRows counts MCU rows, as
        // libjpeg's fields do; both zero means no restart markers.
        unsigned int restartInterval = 0, restartRows = 0;
        bool progressive = false;
    };

    /** A picture with detail everywhere, so every MCU codes something. */
    Bytes encode (const Layout& layout)
    {
        // A fixed seed makes every call give the same bytes for the same layout, so repeated
        // encodes of one layout are interchangeable.
        uint32_t seed = 12345;

        // The first lambda adjusts the compressor settings, the second fills row y with width
        // times components bytes, and the third writes the extra markers.
        return imagefiles_test::compressWithLibjpeg (layout.width, layout.height, layout.components,
                                                     layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB,
                                                     [&layout] (jpeg_compress_struct& info)
        {
            // Quality 90, with the tables forced into the baseline range.
            jpeg_set_quality (&info, 90, TRUE);

            if (layout.components == 3)
            {
                // The chroma components keep their 1 x 1 factors, so h = v = 1 gives 4:4:4 and h =
                // v = 2 gives 4:2:0 with a 16 x 16 MCU.
                info.comp_info[0].h_samp_factor = layout.h;
                info.comp_info[0].v_samp_factor = layout.v;
            }

            info.restart_interval = layout.restartInterval;
            // In libjpeg a nonzero restart_in_rows takes precedence over restart_interval, so each
            // layout sets one or the other.
            info.restart_in_rows = (int) layout.restartRows;

            // Progressive output has several scans, which the strip decoder has to leave to the
            // one decoder.
            if (layout.progressive)
                jpeg_simple_progression (&info);
        },
        [&layout, &seed] (int y, uint8_t* row)
        {
            for (int x = 0; x < layout.width; ++x)
                for (int c = 0; c < layout.components; ++c)
                {
                    // A 32-bit linear congruential step; unsigned arithmetic wraps modulo 2^32.
                    seed = seed * 1664525u + 1013904223u;
                    // The top four bits, 0 to 15, add noise so that every MCU has AC detail.
                    const int noise = (int) (seed >> 28);
                    // Each channel has a different slope, so no channel is flat, and (x ^ y) & 24
                    // is 0, 8, 16 or 24. For x = 10, y = 4, c = 0 the value is 2 + 3 + 8 + noise.
                    row[(size_t) (x * layout.components + c)] = (uint8_t) (((x * (c + 1)) / 5 + (y * (3 - c)) / 4
                                                                            + ((x ^ y) & 24) + noise) & 255);
                }
        },
        [] (jpeg_compress_struct& info)
        {
            // The length leaves out the terminating zero, so the marker holds just the ten
            // characters.
            const char comment[] = "strip test";
            jpeg_write_marker (&info, JPEG_COM, reinterpret_cast<const JOCTET*> (comment), sizeof (comment) - 1);
            // Together with the JFIF header, these two markers make the three that the first test
            // expects in markerCount.
            const unsigned char app[] = { 'T', 'e', 's', 't', 0, 1, 2, 3 };
            jpeg_write_marker (&info, JPEG_APP0 + 5, app, sizeof (app));
        });
    }

    /** Where the entropy-coded data of the (only) scan starts. */
    size_t scanDataStart (const Bytes& jpeg)
    {
        // The walk starts after the two-byte SOI. It stops at the first byte that is not 0xFF, or
        // when fewer than four bytes are left for a marker and its length.
        for (size_t pos = 2; pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF;)
        {
            // The big-endian length counts its own two bytes but not the marker, so the next
            // segment begins at pos + 2 + length.
            const size_t next = pos + 2 + (((size_t) jpeg[pos + 2] << 8) | jpeg[pos + 3]);

            // 0xDA is the start-of-scan marker; where its header ends, the entropy-coded data
            // begins.
            if (jpeg[pos + 1] == 0xDA)
                return next;

            pos = next;
        }

        // Zero means no scan header was found; callers assert that the result is above zero.
        return 0;
    }

    // The outputs of the two decode routes over the same bytes.
    struct Decoded
    {
        std::unique_ptr<SxImageRgbaBytes> image;
        // Filled only by the RGBA route.
        juce::NamedValueSet properties;
        juce::Image framework;
    };

    /** Both full-size decodes, through a small read buffer as a file is read. */
    Decoded decode (const Bytes& jpeg, int threads)
    {
        // Both settings are process-wide, and both are restored before this function returns.
        setFilterThreadCount (threads);
        SxJpegImageFormat::setStripsWhenBusy (true);
        Decoded d;

        {
            juce::MemoryInputStream memory (jpeg.data(), jpeg.size(), false);
            // A 4096-byte buffer makes the decoder pull its input in small pieces, as it would
            // from a file, instead of seeing the whole array.
            juce::BufferedInputStream buffered (memory, 4096);
            // The returned pointer is owned by the unique_ptr; a null result fails the later
            // ASSERT_NE.
            d.image.reset (SxJpegImageFormat::decodeToRgbaImage (buffered, &d.properties));
        }

        {
            // A fresh stream, because the first route has consumed the other one.
            juce::MemoryInputStream memory (jpeg.data(), jpeg.size(), false);
            SxJpegImageFormat format;
            d.framework = format.decodeImage (memory);
        }

        // Restored so that later tests and single-decoder passes run with strips off.
        setFilterThreadCount (0);
        SxJpegImageFormat::setStripsWhenBusy (false);
        return d;
    }


    // either is for damage whose effect on the strip choice depends on the library's handling of
    // it; only pixels and properties are compared then.
    enum class Strips { used, notUsed, either };

    /** Decodes alone and in strips; expects the same results, and strips used or not. */
    void expectSameAsOneDecoder (const Bytes& jpeg, Strips expected)
    {
        // The one-thread pass is the reference.
        const auto alone = decode (jpeg, 1);
        // The counter is cumulative, so taking the difference isolates the four-thread pass.
        const int before = SxJpegImageFormat::getStripDecodeCount();
        const auto strips = decode (jpeg, 4);
        const int used = SxJpegImageFormat::getStripDecodeCount() - before;

        ASSERT_NE (alone.image, nullptr);
        ASSERT_NE (strips.image, nullptr);
        EXPECT_TRUE (strips.image->equals (*alone.image)) << "the pixels depend on the strips";
        // Properties must match exactly, including any truncated flag and the copied markers.
        EXPECT_TRUE (strips.properties == alone.properties);
        EXPECT_TRUE (samePixels (strips.framework, alone.framework)) << "the framework image differs";
        if (expected != Strips::either)
        {
            // The four-thread pass runs two decodes, RGBA and framework, so strips used means a
            // difference of exactly 2.
            EXPECT_EQ (used, expected == Strips::used ? 2 : 0) << "decodes that ended in strips";
        }
    }
}

// For 4:2:0 the MCU is 16 x 16, so 1201 = 75 x 16 + 1 leaves a one-pixel MCU column and 907 = 56 x
// 16 + 11 leaves a short last row. 4:4:4 uses 8 x 8 MCUs, so 1100 = 137 x 8 + 4.
TEST (JpegDecodeStrips, EverySamplingAndSizeGivesTheOneDecodersPixels)
{
    // Sides that are not multiples of the MCU, and restart markers by MCU count and by row.
    const Layout layouts[] = {
        { "4:4:4",            1100, 1001, 3, 1, 1 },
        { "4:2:2",            1023, 1030, 3, 2, 1 },
        { "4:2:0",            1201,  907, 3, 2, 2 },
        { "4:4:0",            1030, 1025, 3, 1, 2 },
        { "grey",             1050, 1003, 1, 1, 1 },
        { "4:2:0, restarts",  1201,  907, 3, 2, 2, 7, 0 },
        { "4:4:4, row restarts", 1100, 1001, 3, 1, 1, 0, 1 },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        const auto jpeg = encode (layout);
        // Every layout here is large, single-scan and undamaged, so strips are required.
        expectSameAsOneDecoder (jpeg, Strips::used);

        const auto d = decode (jpeg, 4);
        EXPECT_EQ (d.image->width, layout.width);
        EXPECT_FALSE (d.properties.contains ("truncated"));
        // The library's JFIF header, plus the comment and the APP5 marker that encode writes.
        EXPECT_EQ ((int) d.properties.getWithDefault ("markerCount", 0), 3);   // JFIF, comment, APP5
    }
}

TEST (JpegDecodeStrips, DamagedOrShortFilesGoBackToTheOneDecoder)
{
    const auto whole = encode ({ "4:2:0", 1201, 907, 3, 2, 2 });
    // The same layout with a restart marker every 5 MCUs, for the out-of-order case.
    const auto withRestarts = encode ({ "4:2:0, restarts", 1201, 907, 3, 2, 2, 5, 0 });
    const size_t scan = scanDataStart (whole);
    ASSERT_GT (scan, 0u);

    const auto cut = [] (Bytes bytes, double fraction)
    {
        // Keeps the leading fraction of the bytes, rounded down: 0.5 lands inside the coded data
        // and 0.97 near its end.
        bytes.resize ((size_t) ((double) bytes.size() * fraction));
        return bytes;
    };

    // Random bytes over a run of the coded data, at two depths.
    const auto garbled = [] (Bytes bytes, size_t at, size_t count)
    {
        uint32_t seed = 777;

        // The last two bytes are never touched, so the end-of-image marker survives; the run also
        // stops at the end of the file.
        for (size_t i = at; i < at + count && i + 2 < bytes.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top byte of the state can take any value, including 0xFF, which can create a
            // marker inside the data.
            bytes[i] = (uint8_t) (seed >> 24);
        }

        return bytes;
    };

    // A restart marker where the file has none, and one out of order.
    const auto marker = [] (Bytes bytes, size_t at, uint8_t code)
    {
        // Writes 0xFF and the code over two bytes of coded data: 0xD3 is a restart marker, 0xD6 is
        // one out of sequence in a file with restarts, and 0xD9 is the end-of-image marker.
        bytes[at] = 0xFF;
        bytes[at + 1] = code;
        return bytes;
    };

    // One third and two thirds of the way through the coded data, measured from the start of the
    // scan.
    const size_t third = scan + (whole.size() - scan) / 3, twoThirds = scan + (whole.size() - scan) * 2 / 3;

    // Garbage the library decodes without a warning is data like any other: the strips
    // may keep it, with the one decoder's pixels all the same.
    const struct { const char* name; Bytes jpeg; bool truncated; Strips strips; } cases[] = {
        { "cut in the middle",             cut (whole, 0.5), true, Strips::notUsed },
        { "cut near the end",              cut (whole, 0.97), true, Strips::notUsed },
        { "end marker missing",            Bytes (whole.begin(), whole.end() - 2), true, Strips::notUsed },
        { "garbage a third in",            garbled (whole, third, 200), false, Strips::either },
        { "garbage two thirds in",         garbled (whole, twoThirds, 40), false, Strips::either },
        { "stray restart marker",          marker (whole, twoThirds, 0xD3), false, Strips::notUsed },
        { "restart marker out of order",   marker (withRestarts, scanDataStart (withRestarts) + (withRestarts.size() - scan) / 2, 0xD6),
                                           false, Strips::notUsed },
        { "end marker early",              marker (whole, third, 0xD9), false, Strips::notUsed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectSameAsOneDecoder (c.jpeg, c.strips);

        const auto d = decode (c.jpeg, 4);

        // Only the three cuts lose the end of the file and must be flagged as truncated; garbage
        // and planted markers are not.
        EXPECT_EQ (d.properties.contains ("truncated"), c.truncated);
    }
}

TEST (JpegDecodeStrips, SmallProgressiveAndReducedDecodesKeepOneDecoder)
{
    // Expected to stay below the size at which strips are used.
    const auto small = encode ({ "small", 1000, 1000, 3, 2, 2 });   // just under a megapixel
    expectSameAsOneDecoder (small, Strips::notUsed);
    // Large enough for strips, but its several scans keep it with one decoder.
    expectSameAsOneDecoder (encode ({ "progressive", 1201, 907, 3, 2, 2, 0, 0, true }), Strips::notUsed);

    const auto big = encode ({ "4:2:0", 1201, 907, 3, 2, 2 });
    // Neither the reduced decode nor decodesWhole below may change this count.
    const int before = SxJpegImageFormat::getStripDecodeCount();
    setFilterThreadCount (4);
    SxJpegImageFormat::setStripsWhenBusy (true);
    juce::MemoryInputStream in (big.data(), big.size(), false);
    // Half scale gives 601 x 454, which is at least 600 x 400; 601 is 1201 halved and rounded up.
    // A quarter scale would give 301, which is too narrow.
    std::unique_ptr<SxImageRgbaBytes> reduced (SxJpegImageFormat::decodeToRgbaImageAtLeast (in, 600, 400));
    juce::MemoryInputStream again (big.data(), big.size(), false);
    // A fresh stream, because the reduced decode has consumed the first one.
    const bool whole = SxJpegImageFormat::decodesWhole (again);
    // Restored before the assertions, so a failing ASSERT cannot leave the global settings on.
    setFilterThreadCount (0);
    SxJpegImageFormat::setStripsWhenBusy (false);

    ASSERT_NE (reduced, nullptr);
    EXPECT_EQ (reduced->width, 601);
    EXPECT_TRUE (whole);
    // Neither call made a strip decode.
    EXPECT_EQ (SxJpegImageFormat::getStripDecodeCount(), before);
}
