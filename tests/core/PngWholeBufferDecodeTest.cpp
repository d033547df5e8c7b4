#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"

#include <png.h>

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
