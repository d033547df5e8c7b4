#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "ImageFilesTestHelpers.h"

#include <png.h>
#include <zlib.h>

#include <memory>
#include <vector>

namespace
{
    void failPng (png_structp png, png_const_charp)    { png_longjmp (png, 1); }
    void quietPng (png_structp, png_const_charp)       {}

    void appendToBlock (png_structp png, png_bytep data, size_t length)
    {
        static_cast<juce::MemoryBlock*> (png_get_io_ptr (png))->append (data, length);
    }

    void noFlush (png_structp) {}

    /** A PNG of noisy pixels written with one filter (or libpng's adaptive choice), colour
        type 2 or 6, optionally with extra chunks; soft and hard alpha in places. */
    juce::MemoryBlock makePng (int w, int h, bool alpha, int filters, int seed, bool withTrns = false)
    {
        juce::MemoryBlock out;
        png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, failPng, quietPng);
        png_infop info = png_create_info_struct (png);
        std::vector<uint8_t> row ((size_t) w * (alpha ? 4 : 3));

        if (setjmp (png_jmpbuf (png)))
        {
            png_destroy_write_struct (&png, &info);
            return {};
        }

        png_set_write_fn (png, &out, appendToBlock, noFlush);
        png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter (png, 0, filters);
        png_set_pHYs (png, info, 11811, 11811, PNG_RESOLUTION_METER);

        if (withTrns)
        {
            png_color_16 colour {};
            colour.red = 10; colour.green = 20; colour.blue = 30;
            png_set_tRNS (png, info, nullptr, 0, &colour);
        }

        png_write_info (png, info);
        juce::Random random (seed);

        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                auto* p = row.data() + (size_t) x * (alpha ? 4 : 3);
                // Smooth areas and noise, so every filter is chosen somewhere.
                const bool smooth = (x / 16 + y / 16) % 2 == 0;
                p[0] = smooth ? (uint8_t) (x + y) : (uint8_t) random.nextInt (256);
                p[1] = smooth ? (uint8_t) (2 * x) : (uint8_t) random.nextInt (256);
                p[2] = (x == 5 && withTrns) ? 30 : (uint8_t) random.nextInt (256);

                if (withTrns && x == 5)
                {
                    p[0] = 10;
                    p[1] = 20;
                }

                if (alpha)
                    p[3] = x < w / 3 ? 255 : (x < 2 * w / 3 ? (uint8_t) random.nextInt (256) : (uint8_t) (y % 2 == 0 ? 0 : 128));
            }

            png_write_row (png, row.data());
        }

        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        return out;
    }

    /** The decode of the library's stream road (a stream that is not held in memory). */
    std::unique_ptr<SxImageRgbaBytes> decodeByStream (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream memory (bytes, false);
        juce::BufferedInputStream buffered (memory, 4096);
        return std::unique_ptr<SxImageRgbaBytes> (SxPngImageFormat::decodeToRgbaImage (buffered));
    }

    std::unique_ptr<SxImageRgbaBytes> decodeFromMemory (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream memory (bytes, false);
        return std::unique_ptr<SxImageRgbaBytes> (SxPngImageFormat::decodeToRgbaImage (memory));
    }

    /** Noisy rows with runs and soft and hard alpha, as the archive's borders have. */
    void fillBorderLikeRow (int y, uint8_t* row, int width, int channels, int seed)
    {
        juce::Random random (seed * 7919 + y);

        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = row + (size_t) x * (size_t) channels;
            const bool run = (x / 32 + y / 8) % 3 == 0;

            for (int c = 0; c < channels; ++c)
                p[c] = run ? (uint8_t) (40 * c + y) : (uint8_t) random.nextInt (256);

            if (channels == 4)
                p[3] = x < width / 2 ? 255 : (x % 5 == 0 ? 0 : (uint8_t) random.nextInt (256));
        }
    }

    juce::MemoryBlock encodeBorderLike (int width, int height, int channels, int seed)
    {
        return SxPngImageFormat::encodeInBands (width, height, channels, [=] (int y, uint8_t* row)
        {
            fillBorderLikeRow (y, row, width, channels, seed);
        });
    }

    /** A PNG's chunks, and the file made of them again with their checksums mended. */
    struct PngChunk
    {
        juce::String type;
        juce::MemoryBlock body;
    };

    uint32_t readBigEndian (const uint8_t* p)
    {
        return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | (uint32_t) p[3];
    }

    std::vector<PngChunk> splitChunks (const juce::MemoryBlock& file)
    {
        std::vector<PngChunk> chunks;
        const auto* bytes = static_cast<const uint8_t*> (file.getData());

        for (size_t at = 8; at + 12 <= file.getSize();)
        {
            const uint32_t length = readBigEndian (bytes + at);
            chunks.push_back ({ juce::String (juce::CharPointer_ASCII ((const char*) bytes + at + 4), 4),
                                juce::MemoryBlock (bytes + at + 8, length) });
            at += 12 + (size_t) length;
        }

        return chunks;
    }

    juce::MemoryBlock joinChunks (const juce::MemoryBlock& signatureFrom, const std::vector<PngChunk>& chunks)
    {
        juce::MemoryOutputStream out;
        out.write (signatureFrom.getData(), 8);

        for (const auto& chunk : chunks)
        {
            const auto length = (uint32_t) chunk.body.getSize();
            out.writeIntBigEndian ((int) length);
            out.write (chunk.type.toRawUTF8(), 4);
            out.write (chunk.body.getData(), length);
            auto crc = crc32 (0, reinterpret_cast<const Bytef*> (chunk.type.toRawUTF8()), 4);

            // (An empty body has no data pointer, and zlib takes a null one as a request
            // for the initial value.)
            if (length > 0)
                crc = crc32 (crc, static_cast<const Bytef*> (chunk.body.getData()), length);
            out.writeIntBigEndian ((int) crc);
        }

        return out.getMemoryBlock();
    }

    juce::MemoryBlock bigEndianBlock (std::initializer_list<uint32_t> values, std::initializer_list<uint8_t> after = {})
    {
        juce::MemoryOutputStream out;

        for (auto v : values)
            out.writeIntBigEndian ((int) v);

        for (auto b : after)
            out.writeByte ((char) b);

        return out.getMemoryBlock();
    }

    /** A PNG of 8-bit RGBA rows declaring width x height, with the given image data in
        one IDAT chunk, after a "stRP" chunk of rowsPerBand when that is above 0. */
    juce::MemoryBlock pngWithData (uint32_t width, uint32_t height, const juce::MemoryBlock& data, uint32_t rowsPerBand)
    {
        static const uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        std::vector<PngChunk> chunks { { "IHDR", bigEndianBlock ({ width, height }, { 8, 6, 0, 0, 0 }) } };

        if (rowsPerBand > 0)
            chunks.push_back ({ "stRP", bigEndianBlock ({ rowsPerBand }) });

        chunks.push_back ({ "IDAT", data });
        chunks.push_back ({ "IEND", {} });
        return joinChunks (juce::MemoryBlock (signature, sizeof (signature)), chunks);
    }

    /** The zlib stream of width x height opaque pixels of one colour, every row filtered None,
        deflated a row at a time. */
    juce::MemoryBlock flatRgbaRows (uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> row (1 + (size_t) width * 4, 0);

        for (uint32_t x = 0; x < width; ++x)
        {
            row[1 + x * 4] = 200;
            row[2 + x * 4] = 120;
            row[3 + x * 4] = 60;
            row[4 + x * 4] = 255;
        }

        std::vector<uint8_t> out (1 << 16);
        juce::MemoryBlock result;
        z_stream z {};
        deflateInit (&z, 9);

        for (uint32_t y = 0; y < height; ++y)
        {
            z.next_in = row.data();
            z.avail_in = (uInt) row.size();
            const bool last = y + 1 == height;

            do
            {
                z.next_out = out.data();
                z.avail_out = (uInt) out.size();
                deflate (&z, last ? Z_FINISH : Z_NO_FLUSH);
                result.append (out.data(), out.size() - z.avail_out);
            }
            while (z.avail_out == 0);
        }

        deflateEnd (&z);
        return result;
    }
}

// A PNG held in memory is decoded with a whole-buffer inflate: every filter, both colour
// types and odd sizes give the pixels of the stream road (700 x 400 is big enough for rows
// filtered None or Sub to be undone in bands on several threads).
TEST (PngWholeBufferDecode, EveryFilterAndColourTypeGivesTheStreamRoadsPixels)
{
    const int filters[] = { PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH, PNG_ALL_FILTERS };
    int seed = 1;

    for (bool alpha : { true, false })
    {
        for (int filter : filters)
        {
            for (auto [w, h] : { std::pair (1, 1), std::pair (97, 61), std::pair (300, 7), std::pair (700, 400) })
            {
                const auto bytes = makePng (w, h, alpha, filter, seed++);
                ASSERT_GT (bytes.getSize(), 0u);
                const auto viaStream = decodeByStream (bytes);
                const auto viaMemory = decodeFromMemory (bytes);
                ASSERT_NE (viaStream, nullptr);
                ASSERT_NE (viaMemory, nullptr);
                EXPECT_TRUE (viaMemory->equals (*viaStream)) << alpha << " filter " << filter << " " << w << " x " << h;
            }
        }
    }
}

// Files the whole-buffer road does not take, and damage, end as the stream road ends them.
TEST (PngWholeBufferDecode, OtherFilesAndDamageEndAsTheStreamRoadEndsThem)
{
    const auto good = makePng (64, 40, true, PNG_ALL_FILTERS, 9);
    ASSERT_GT (good.getSize(), 100u);

    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;
    cases.push_back ({ "colour key transparency", makePng (40, 20, false, PNG_ALL_FILTERS, 3, true) });

    auto flipped = good;
    flipped[good.getSize() - 30] = (char) (flipped[good.getSize() - 30] ^ 0x10);
    cases.push_back ({ "a damaged byte in the image data", flipped });

    cases.push_back ({ "cut short", juce::MemoryBlock (good.getData(), good.getSize() - 40) });
    cases.push_back ({ "no end chunk", juce::MemoryBlock (good.getData(), good.getSize() - 12) });
    cases.push_back ({ "only the signature and header", juce::MemoryBlock (good.getData(), 33) });

    for (const auto& c : cases)
    {
        const auto viaStream = decodeByStream (c.second);
        const auto viaMemory = decodeFromMemory (c.second);
        ASSERT_EQ (viaStream == nullptr, viaMemory == nullptr) << c.first;

        if (viaStream != nullptr)
        {
            EXPECT_TRUE (viaMemory->equals (*viaStream)) << c.first;
        }
    }
}

// A picture written in bands is a PNG any reader reads; the whole-buffer road, which
// inflates the bands side by side, gives the written pixels and the stream road's.
TEST (PngWholeBufferDecode, PicturesWrittenInBandsGiveTheirPixelsOnBothRoads)
{
    int seed = 1;

    for (int channels : { 4, 3, 1 })
    {
        // One band, many with a short last one, a band of one row each, one pixel.
        for (auto [w, h] : { std::pair (300, 7), std::pair (1800, 333), std::pair (70000, 3), std::pair (1, 1) })
        {
            const auto bytes = encodeBorderLike (w, h, channels, seed);
            ASSERT_GT (bytes.getSize(), 0u) << channels << " " << w << " x " << h;

            int bands = 0;

            for (const auto& chunk : splitChunks (bytes))
                bands += chunk.type == "IDAT" ? 1 : 0;

            if (w == 1800)
            {
                EXPECT_GE (bands, 3) << channels;
            }
            else if (w == 70000)
            {
                EXPECT_EQ (bands, channels == 1 ? 1 : 3) << channels;
            }
            else
            {
                EXPECT_EQ (bands, 1) << w << " x " << h;
            }

            const auto viaStream = decodeByStream (bytes);
            ASSERT_NE (viaStream, nullptr) << channels << " " << w << " x " << h;
            std::vector<uint8_t> row ((size_t) w * (size_t) channels);
            bool samePixels = true;

            for (int y = 0; y < h && samePixels; ++y)
            {
                fillBorderLikeRow (y, row.data(), w, channels, seed);

                for (int x = 0; x < w && samePixels; ++x)
                {
                    const auto& p = viaStream->getLinePointer (y)[x];
                    const uint8_t* q = row.data() + (size_t) x * (size_t) channels;
                    const bool opaqueMatch = channels == 1 ? p.r == q[0] && p.g == q[0] && p.b == q[0]
                                                           : p.r == q[0] && p.g == q[1] && p.b == q[2];
                    samePixels = channels == 4 ? (p.a == q[3] && (q[3] != 255 || opaqueMatch)) : (p.a == 255 && opaqueMatch);
                }
            }

            EXPECT_TRUE (samePixels) << channels << " " << w << " x " << h;

            if (channels != 1)
            {
                const auto viaMemory = decodeFromMemory (bytes);
                ASSERT_NE (viaMemory, nullptr);
                EXPECT_TRUE (viaMemory->equals (*viaStream)) << channels << " " << w << " x " << h;
            }

            ++seed;
        }
    }
}

// Band files that were changed end as the stream road ends them: the bands are taken only
// when each inflates alone to its rows and their checksums join to the stream's.
TEST (PngWholeBufferDecode, ChangedBandFilesEndAsTheStreamRoadEndsThem)
{
    const auto good = encodeBorderLike (1200, 500, 4, 5);
    const auto chunks = splitChunks (good);
    std::vector<size_t> idats;

    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == "IDAT")
            idats.push_back (i);

    ASSERT_GE (idats.size(), 4u);

    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;

    {
        auto c = chunks;
        auto& body = c[idats[2]].body;
        body[body.getSize() / 2] = (char) (body[body.getSize() / 2] ^ 0x21);
        cases.push_back ({ "a damaged byte in a band", joinChunks (good, c) });
    }
    {
        auto c = chunks;
        std::swap (c[idats[1]], c[idats[2]]);
        cases.push_back ({ "two bands swapped", joinChunks (good, c) });
    }
    {
        auto c = chunks;
        c.erase (c.begin() + (long) idats[1]);
        cases.push_back ({ "a band left out", joinChunks (good, c) });
    }
    {
        // The same stream cut into other pieces: a band chunk that does not end at a flush.
        auto c = chunks;
        juce::MemoryBlock joined;
        joined.append (c[idats[1]].body.getData(), c[idats[1]].body.getSize());
        joined.append (c[idats[2]].body.getData(), c[idats[2]].body.getSize());
        const size_t cut = c[idats[1]].body.getSize() / 2;
        c[idats[1]].body = juce::MemoryBlock (joined.getData(), cut);
        c[idats[2]].body = juce::MemoryBlock (static_cast<const char*> (joined.getData()) + cut, joined.getSize() - cut);
        cases.push_back ({ "bands cut elsewhere", joinChunks (good, c) });
    }
    for (uint32_t rows : { 0u, 1u, 100000u })
    {
        auto c = chunks;
        c[1].body.setSize (4);
        c[1].body[0] = (char) (rows >> 24); c[1].body[1] = (char) (rows >> 16);
        c[1].body[2] = (char) (rows >> 8);  c[1].body[3] = (char) rows;
        cases.push_back ({ "rows per band " + juce::String (rows), joinChunks (good, c) });
    }
    {
        auto c = chunks;
        auto& body = c[idats.back()].body;
        body[body.getSize() - 1] = (char) (body[body.getSize() - 1] ^ 1);
        cases.push_back ({ "the stream's checksum", joinChunks (good, c) });
    }

    ASSERT_EQ (chunks[1].type, "stRP");
    const auto expected = decodeByStream (good);
    ASSERT_NE (expected, nullptr);

    for (const auto& c : cases)
    {
        const auto viaStream = decodeByStream (c.second);
        const auto viaMemory = decodeFromMemory (c.second);
        EXPECT_EQ (viaStream == nullptr, viaMemory == nullptr) << c.first;

        if (viaStream != nullptr && viaMemory != nullptr)
        {
            EXPECT_TRUE (viaMemory->equals (*viaStream)) << c.first;
        }
    }

    // A stream cut elsewhere or given another band height is still the same whole stream.
    for (size_t i = 3; i < 7; ++i)
    {
        const auto viaMemory = decodeFromMemory (cases[i].second);
        ASSERT_NE (viaMemory, nullptr) << cases[i].first;
        EXPECT_TRUE (viaMemory->equals (*expected)) << cases[i].first;
    }
}

// Every PNG the build puts into the content archive (the borders and their kin) decodes
// on the whole-buffer road to the stream road's pixels.
TEST (PngWholeBufferDecode, EveryPngOfTheBuiltArchiveGivesTheStreamRoadsPixels)
{
    const auto archive = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Ostrelle.bin");
    ASSERT_TRUE (archive.existsAsFile());
    setContentArchiveFile (archive);
    readContentArchiveIndex();
    int checked = 0;

    for (const auto& group : getContentGroups())
    {
        for (const auto& name : group.names)
        {
            if (! name.endsWithIgnoreCase (".png"))
                continue;

            juce::MemoryBlock bytes;
            ASSERT_TRUE (loadContentData (group.groupName, name, bytes));
            const auto viaStream = decodeByStream (bytes);
            const auto viaMemory = decodeFromMemory (bytes);
            ASSERT_NE (viaStream, nullptr) << name;
            ASSERT_NE (viaMemory, nullptr) << name;
            EXPECT_TRUE (viaMemory->equals (*viaStream)) << group.groupName << " " << name;
            ++checked;
        }
    }

    setContentArchiveFile ({});
    EXPECT_GE (checked, 15);
}

// A PNG whose data cannot fill the picture it declares is refused before anything of that
// size is allocated, on every road and through the archive: the bound is deflate's own
// (at most 1032 bytes from one). The archive's banded form with one band of every row
// once had its band's rows allocated (and cleared) whole, a gigabyte for eleven bytes.
TEST (PngWholeBufferDecode, DataThatCannotFillTheDeclaredPictureIsRefusedBeforeAllocating)
{
    // Eleven bytes of image data: a zlib header, a fixed-code block that ends at once,
    // the checksum of nothing.
    const juce::MemoryBlock zlibOfNothing = bigEndianBlock ({}, { 0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 });

    const struct { const char* name; juce::MemoryBlock bytes; } cases[] = {
        { "bands, one of every row", pngWithData (16384, 16384, zlibOfNothing, 16384) },
        { "bands of four rows",      pngWithData (16384, 16384, zlibOfNothing, 4) },
        { "plain",                   pngWithData (16384, 16384, zlibOfNothing, 0) },
    };

    ASSERT_EQ (cases[0].bytes.getSize(), 84u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const imagefiles_test::ResidentRise rise;
        EXPECT_EQ (decodeFromMemory (c.bytes), nullptr);
        EXPECT_EQ (decodeByStream (c.bytes), nullptr);
        EXPECT_LT (rise.bytes(), (int64_t) 64 << 20);
    }

    // Through the archive reader, as a colour and as a grey picture.
    const imagefiles_test::TempFolder folder;
    const auto archive = folder.file ("archive.bin");
    SxContentArchiveWriter writer;

    for (size_t i = 0; i < std::size (cases); ++i)
        ASSERT_TRUE (writer.addEntry ("Patinelle_OldBorders", "border-" + juce::String ((int) i) + ".png", cases[i].bytes));

    ASSERT_TRUE (writer.writeTo (archive));
    setContentArchiveFile (archive);
    readContentArchiveIndex();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        const auto name = "border-" + juce::String ((int) i);
        const imagefiles_test::ResidentRise rise;
        EXPECT_EQ (loadContentImage ("Patinelle_OldBorders", name), nullptr);
        EXPECT_EQ (loadContentAlphaImage ("Patinelle_OldBorders", name), nullptr);
        EXPECT_LT (rise.bytes(), (int64_t) 64 << 20);
    }

    setContentArchiveFile ({});
}

// A picture held in memory takes no more memory on the whole-buffer road than on the
// stream road (its pixels): the inflated rows are handed back as the picture is made of
// them, and a band of every row is inflated whole rather than beside the picture.
TEST (PngWholeBufferDecode, APictureInMemoryIsNeverHeldTwice)
{
    constexpr uint32_t side = 4096;
    const auto rows = flatRgbaRows (side, side);
    const int64_t pictureBytes = (int64_t) side * side * 4;

    // Both roads once on a small picture first, so that what they make once (threads,
    // buffers kept for reuse) is not counted below.
    const auto small = pngWithData (1024, 256, flatRgbaRows (1024, 256), 0);
    ASSERT_NE (decodeFromMemory (small), nullptr);
    ASSERT_NE (decodeByStream (small), nullptr);

    for (const uint32_t rowsPerBand : { 0u, side })
    {
        SCOPED_TRACE (rowsPerBand);
        const auto bytes = pngWithData (side, side, rows, rowsPerBand);
        int64_t streamRoad = 0, memoryRoad = 0;

        {
            const imagefiles_test::ResidentRise rise;
            ASSERT_NE (decodeByStream (bytes), nullptr);
            streamRoad = rise.bytes();
        }

        const imagefiles_test::ResidentRise rise;
        const auto image = decodeFromMemory (bytes);
        ASSERT_NE (image, nullptr);
        memoryRoad = rise.bytes();
        EXPECT_LT (memoryRoad, streamRoad + pictureBytes / 4);
        EXPECT_EQ (image->getPixel (side - 1, side - 1).toWord(), sxPackColour (255, 200, 120, 60));
    }
}
