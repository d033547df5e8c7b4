/*
 * Checks the JRA image format from outside: the writer's byte layout, reading files back,
 * recognising a file by its content rather than its name, and refusing images and headers that
 * could not make the round trip. writeJra builds files in memory and readJra parses them. header
 * and le32 make and read the little-endian 32-bit fields that follow the three letters.
 */
#include <gtest/gtest.h>

#include "core/images/formats/SxImageFormats.h"
#include "ImageFilesTestHelpers.h"

using namespace imagefiles_test;

namespace
{
    // Checks the writer's result against expectSuccess and returns whatever bytes reached the
    // stream, so a refused write can still be inspected.
    Bytes writeJra (const juce::Image& image, bool expectSuccess = true)
    {
        juce::RAWJuceImageFormat jra;
        juce::MemoryOutputStream out;
        EXPECT_EQ (jra.writeImageToStream (image, out), expectSuccess);
        auto* p = static_cast<const uint8_t*> (out.getData());
        return Bytes (p, p + out.getDataSize());
    }

    juce::Image readJra (const Bytes& bytes)
    {
        juce::RAWJuceImageFormat jra;
        // Passing false tells the stream not to copy, so it reads straight from bytes, which
        // outlives it.
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        return jra.decodeImage (in);
    }

    int32_t le32 (const Bytes& b, size_t at)
    {
        // Reads four bytes low byte first, then casts to signed so that a negative field reads
        // back as negative.
        return (int32_t) ((uint32_t) b[at] | ((uint32_t) b[at + 1] << 8) | ((uint32_t) b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24));
    }

    // Builds a bare 15-byte header with no pixel data after it: 'JRA', then width, height and
    // alpha flag, each written low byte first.
    Bytes header (int32_t w, int32_t h, int32_t alpha)
    {
        Bytes b { 'J', 'R', 'A' };
        for (int32_t v : { w, h, alpha })
            for (int i = 0; i < 4; ++i)
                b.push_back ((uint8_t) ((uint32_t) v >> (8 * i)));
        return b;
    }
}

TEST (JraFormat, ByteLayoutOfRgbAndArgb)
{
    juce::Image rgb (juce::Image::RGB, 3, 2, true);
    rgb.setPixelAt (0, 0, juce::Colour (10, 20, 30));
    rgb.setPixelAt (2, 1, juce::Colour (40, 50, 60));

    auto bytes = writeJra (rgb);
    // The file is 15 header bytes plus two rows of 12. The 3-byte RGB pixels fill 9 bytes of each
    // row and the rest is padding, so pixel 2 of row 1 starts at 15 + 12 + 6.
    ASSERT_EQ (bytes.size(), 39u);
    EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 3), (Bytes { 'J', 'R', 'A' }));
    EXPECT_EQ (le32 (bytes, 3), 3);
    EXPECT_EQ (le32 (bytes, 7), 2);
    EXPECT_EQ (le32 (bytes, 11), 0);
    EXPECT_EQ (Bytes (bytes.begin() + 15, bytes.begin() + 18), (Bytes { 30, 20, 10 }));      // blue, green, red
    EXPECT_EQ (Bytes (bytes.begin() + 27 + 6, bytes.begin() + 27 + 9), (Bytes { 60, 50, 40 }));

    auto back = readJra (bytes);
    ASSERT_EQ (back.getFormat(), juce::Image::RGB);
    EXPECT_EQ (back.getPixelAt (2, 1).getARGB(), rgb.getPixelAt (2, 1).getARGB());

    juce::Image argb (juce::Image::ARGB, 3, 2, true);
    argb.setPixelAt (1, 0, juce::Colour ((uint8_t) 200, (uint8_t) 100, (uint8_t) 50, (uint8_t) 128));
    auto argbBytes = writeJra (argb);
    // ARGB pixels take 4 bytes, so each row is exactly 12 bytes and pixel 1 of row 0 starts at 19.
    // The colour is stored premultiplied, with alpha last.
    ASSERT_EQ (argbBytes.size(), 15u + 2 * 12);
    EXPECT_EQ (le32 (argbBytes, 11), 1);
    auto stored = juce::PixelARGB (128, 200, 100, 50);
    stored.premultiply();
    EXPECT_EQ (Bytes (argbBytes.begin() + 19, argbBytes.begin() + 23),
               (Bytes { stored.getBlue(), stored.getGreen(), stored.getRed(), 128 }));

    auto argbBack = readJra (argbBytes);
    ASSERT_EQ (argbBack.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (writeJra (argbBack), argbBytes);
}

TEST (JraFormat, RecognisedByContentWhateverTheName)
{
    TempFolder temp;
    auto bytes = writeJra (quadrantImage (5, 3));
    // The name says JPEG, yet the content is read as JRA.
    auto image = SxImageFormats::loadFrom (temp.write ("cached.jpg", bytes));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 5);
    EXPECT_EQ (image.getPixelAt (4, 2).getARGB(), juce::Colours::white.getARGB());

    juce::RAWJuceImageFormat jra;
    // These are too short, have the wrong third letter, are lower case, or are empty, so none
    // starts with exactly 'JRA'.
    for (auto b : { Bytes { 'J', 'R' }, Bytes { 'J', 'R', 'B' }, Bytes { 'j', 'r', 'a', 0 }, Bytes {} })
    {
        juce::MemoryInputStream in (b.data(), b.size(), false);
        EXPECT_FALSE (jra.canUnderstand (in));
    }

    // Extension matching ignores case.
    EXPECT_TRUE (jra.usesFileExtension (juce::File ("/x/a.JRA")));
    EXPECT_FALSE (jra.usesFileExtension (juce::File ("/x/a.jpg")));
}

TEST (JraFormat, RefusesWhatWouldNotReadBack)
{
    // One-byte pixels would read back as ARGB under the same flag.
    writeJra (juce::Image (juce::Image::SingleChannel, 3, 2, true), false);

    // A complete, valid file that the truncation cases below cut short.
    const auto full = writeJra (quadrantImage (3, 2));

    struct Case { const char* name; Bytes bytes; };
    const Case cases[] = {
        { "zero width", header (0, 2, 0) },
        { "negative height", header (3, -2, 0) },
        { "over the cap", header (1 << 16, 1 << 16, 1) },
        { "header only", header (3, 2, 0) },
        { "one byte short", Bytes (full.begin(), full.end() - 1) },
        { "truncated header", Bytes (full.begin(), full.begin() + 9) },
        { "huge claim, tiny file", header (10000, 10000, 1) },
    };

    for (auto& c : cases)
        EXPECT_FALSE (readJra (c.bytes).isValid()) << c.name;

    EXPECT_TRUE (readJra (full).isValid());
}
