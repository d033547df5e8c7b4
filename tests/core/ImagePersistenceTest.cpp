/*
 * Tests how images are stored and read back, with exact bytes and round trips: the counted base-64
 * text, the compressed and raw property-set forms, the tagged stream form, data files and swap
 * files in the application folder. The helpers build payloads by hand (hex to bytes, deflate,
 * base-64) and take stored ones apart the other way, so a test can compare headers and pixel bytes
 * directly. Released ties one image reference to a scope, and patternImage fills an image with
 * repeatable pixels. TemporaryAppFolder points the app host at a fresh folder, so it must outlive
 * every file operation in its test.
 */
#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"

#include "core/storage/SxBase64.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxAppHost.h"

namespace
{
    // Gives lower-case hex of size bytes with no separators, so byte layouts can be compared as
    // short strings.
    juce::String hexOf (const void* data, size_t size)
    {
        return juce::String::toHexString (data, (int) size, 0);
    }

    // Does the reverse of hexOf; an empty string gives an empty block.
    juce::MemoryBlock bytesFromHex (const juce::String& hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    }

    // Compresses with the framework's GZIP stream. The inner scope destroys the compressor, so it
    // flushes everything into out before the block is taken. Level 9 is the default; the stream
    // tests pass 1.
    juce::MemoryBlock deflate (const juce::MemoryBlock& plain, int level = 9)
    {
        juce::MemoryOutputStream out;
        {
            juce::GZIPCompressorOutputStream zipped (out, level);
            zipped.write (plain.getData(), plain.getSize());
        }
        return out.getMemoryBlock();
    }

    // The input stream neither copies nor owns the bytes (false), so data must outlive the call.
    // The whole stream is inflated into one block.
    juce::MemoryBlock inflate (const void* data, size_t size)
    {
        juce::MemoryInputStream in (data, size, false);
        juce::GZIPDecompressorInputStream inflated (in);
        juce::MemoryBlock plain;
        inflated.readIntoMemoryBlock (plain);
        return plain;
    }

    /** The stored text of key + "_data" inflated back to the payload. */
    juce::MemoryBlock payloadOf (const SxPropertySet& set, const juce::String& key)
    {
        juce::MemoryBlock compressed;
        // EXPECT_TRUE records a failure but goes on; a failed decode leaves compressed empty, so
        // the test then fails on the payload bytes.
        EXPECT_TRUE (SxBase64::decode (set.getValue (key + "_data"), compressed));
        return inflate (compressed.getData(), compressed.getSize());
    }

    /** A set holding a hand-made payload, compressed and in base-64, under "img_data". */
    SxPropertySet setWithPayload (const juce::String& payloadHex)
    {
        SxPropertySet set;
        // Builds the compressed property form by hand. The key is "img_data", the one that
        // createFromPropertySet (set, "img", false) reads.
        set.setStringValue ("img_data", SxBase64::encode (deflate (bytesFromHex (payloadHex))));
        return set;
    }

    // Releases the held image once when the wrapper leaves scope, and skips a null pointer. The
    // tests hold images from create and the createFrom readers in it.
    template <typename ImageType>
    struct Released
    {
        explicit Released (ImageType* i) : image (i) {}
        ~Released()                                  { if (image != nullptr) image->release(); }
        ImageType* operator->() const                { return image; }
        ImageType* get() const                       { return image; }
        ImageType* image;
    };

    // Fills w*h pixels from a linear congruential sequence seeded with 99. The uint32_t arithmetic
    // wraps modulo 2^32, so every run gives the same pixels and a mismatch points at the storage
    // code, not at the input.
    Released<SxImageRgbaBytes> patternImage (int w, int h)
    {
        Released<SxImageRgbaBytes> image (SxImageRgbaBytes::create (w, h));
        uint32_t v = 99;

        for (int i = 0; i < w * h; ++i)
        {
            v = v * 1664525u + 1013904223u;
            image->pixels[i] = SxPixel::fromWord (v);
        }

        return image;
    }

    /** Points the application's folder at a fresh temporary folder for one test. */
    struct TemporaryAppFolder : SxAppHost
    {
        TemporaryAppFolder()
        {
            SxAppHost::setInstance (this);
        }

        ~TemporaryAppFolder() override
        {
            SxAppHost::setInstance (nullptr);
        }

        juce::String getApplicationName() const override     { return "Test"; }
        juce::File getApplicationDataFolder() const override  { return folder; }

        // unique must be declared before folder: members are initialised in declaration order, and
        // folder is read from unique.
        UniqueTempFolder unique { "ostrelle-persistence" };
        juce::File folder = unique.getFolder();
    };

    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }
}

//==============================================================================
TEST (Base64Text, MatchesTheFrameworkForm)
{
    // Each case gives the hex of some bytes and the exact text the encoder must produce; decoding
    // that text must give the same bytes back.
    struct Case { const char* hex; const char* text; };

    const Case cases[] =
    {
        { "",         "0." },
        { "00",       "1..." },
        { "ff",       "1.+C" },
        { "010203",   "3.AHv." },
        { "ffffffff", "4.+++++C" },
    };

    for (auto& c : cases)
    {
        const auto bytes = bytesFromHex (c.hex);
        EXPECT_EQ (SxBase64::encode (bytes), c.text);

        juce::MemoryBlock back;
        ASSERT_TRUE (SxBase64::decode (c.text, back));
        EXPECT_EQ (back, bytes);
    }

    // Every length against the framework's own encoder and decoder.
    juce::Random random (7);

    // Sizes 0 to 39 cover every remainder modulo 3 several times, and the fixed seed 7 makes the
    // bytes repeatable. The text must equal MemoryBlock::toBase64Encoding, and decoding must agree
    // with fromBase64Encoding.
    for (int size = 0; size < 40; ++size)
    {
        juce::MemoryBlock block ((size_t) size);

        for (int i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);

        const auto text = SxBase64::encode (block);
        EXPECT_EQ (text, block.toBase64Encoding());

        juce::MemoryBlock ours, theirs;
        ASSERT_TRUE (SxBase64::decode (text, ours));
        theirs.fromBase64Encoding (text);
        EXPECT_EQ (ours, theirs);
    }
}

TEST (Base64Text, DecodingUntrustedText)
{
    // Each case gives the text, whether decode must succeed, and the bytes expected when it does.
    struct Case { const char* text; bool ok; const char* hex; };

    // These are rejected: an empty text, a count that is missing, negative, not a number or far
    // too large, and a count larger than the following characters can fill. A leading space and
    // characters outside the table are skipped. Characters beyond what the count needs are
    // ignored, so "2.AHv." gives only two bytes.
    const Case cases[] =
    {
        { "",                 false, "" },
        { "AHv.",             false, "" },     // no count
        { "-3.AHv.",          false, "" },
        { "x.AHv.",           false, "" },
        { "99999999999.AHv.", false, "" },
        { "100.AHv.",         false, "" },     // more than the characters can hold
        { "3.A",              false, "" },
        { "3. A\tH\nv .",     true,  "010203" },  // characters outside the table are skipped
        { "3.AHv.~~~",        true,  "010203" },
        { "1.A",              true,  "01" },
        { "2.AHv.",           true,  "0102" },
        { " 3.AHv.",          true,  "010203" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // out starts as "keep". This shows that a failing decode leaves the block untouched and a
        // succeeding one replaces it entirely.
        juce::MemoryBlock out ("keep", 4);
        EXPECT_EQ (SxBase64::decode (c.text, out), c.ok);
        EXPECT_EQ (out, c.ok ? bytesFromHex (c.hex) : juce::MemoryBlock ("keep", 4));
    }
}

//==============================================================================
TEST (ImagePersistence, CompressedPropertySetPayload)
{
    // SxPixel fields are a, r, g, b, so this opaque red pixel shows up as ffff0000 in the payload.
    Released<SxImageRgbaBytes> red (SxImageRgbaBytes::create (1, 1));
    red->pixels[0] = SxPixel { 255, 255, 0, 0 };

    SxPropertySet set;
    // The compressed form (raw false) writes one property only, key + "_data".
    ASSERT_TRUE (red->saveToPropertySet (set, "img", false));
    EXPECT_EQ (set.getAllProperties().size(), 1);

    const auto payload = payloadOf (set, "img");
    // The payload is a flag byte 00, then width and height as 16-bit little-endian values (0100,
    // 0100), then the a, r, g, b bytes of each pixel.
    EXPECT_EQ (hexOf (payload.getData(), payload.getSize()), "000100010" "0ffff0000");

    // The text starts with the decimal length of the compressed data and ".".
    juce::MemoryBlock compressed;
    // The number before the dot must equal the decoded compressed size.
    SxBase64::decode (set.getValue ("img_data"), compressed);
    EXPECT_TRUE (set.getValue ("img_data").startsWith (juce::String ((int) compressed.getSize()) + "."));

    // Masks use the same header with one byte per pixel, so the values 7 and 200 appear as 07 and
    // c8.
    Released<SxImageAlphaByte> mask (SxImageAlphaByte::create (2, 1));
    mask->data[0] = 7;
    mask->data[1] = 200;
    ASSERT_TRUE (mask->saveToPropertySet (set, "mask", false));
    const auto maskPayload = payloadOf (set, "mask");
    EXPECT_EQ (hexOf (maskPayload.getData(), maskPayload.getSize()), "00020001000" "7c8");
}

TEST (ImagePersistence, PropertySetRoundTrips)
{
    // Both forms are tried for sizes from 1x1 to 130x97. The mask is built from the colour image
    // and kept in the same set under another key, so the two must not clash.
    for (bool raw : { false, true })
    {
        for (auto size : { std::pair<int, int> (1, 1), { 3, 2 }, { 130, 97 } })
        {
            SCOPED_TRACE (juce::String (size.first) + "x" + juce::String (size.second) + (raw ? " raw" : ""));
            auto image = patternImage (size.first, size.second);
            SxImageAlphaByte mask (*image.get());

            SxPropertySet set;
            ASSERT_TRUE (image->saveToPropertySet (set, "c", raw));
            ASSERT_TRUE (mask.saveToPropertySet (set, "m", raw));

            Released<SxImageRgbaBytes> colourBack (SxImageRgbaBytes::createFromPropertySet (set, "c", raw));
            Released<SxImageAlphaByte> maskBack (SxImageAlphaByte::createFromPropertySet (set, "m", raw));
            ASSERT_NE (colourBack.get(), nullptr);
            ASSERT_NE (maskBack.get(), nullptr);
            EXPECT_TRUE (colourBack->equals (*image.get()));
            // A loaded image comes back holding its single reference and owning its pixel buffer.
            EXPECT_EQ (colourBack->getReferenceCount(), 1);
            EXPECT_TRUE (colourBack->ownsPixels);
            ASSERT_EQ (maskBack->width, mask.width);
            ASSERT_EQ (maskBack->height, mask.height);
            EXPECT_EQ (std::memcmp (maskBack->data, mask.data, (size_t) mask.width * (size_t) mask.height), 0);
        }
    }

    // The raw form's keys and texts.
    Released<SxImageRgbaBytes> one (SxImageRgbaBytes::create (1, 1));
    one->pixels[0] = SxPixel { 1, 2, 3, 4 };
    SxPropertySet set;
    ASSERT_TRUE (one->saveToPropertySet (set, "r", true));
    // The raw form keeps width and height as separate number properties, read here as the text
    // "1.0". The pixel bytes are stored in base-64 without compression.
    EXPECT_EQ (set.getValue ("r_width"), "1.0");
    EXPECT_EQ (set.getValue ("r_height"), "1.0");
    EXPECT_EQ (set.getValue ("r_data"), SxBase64::encode ("\x01\x02\x03\x04", 4));

    // An empty image is stored and comes back empty.
    SxImageRgbaBytes empty;
    // A default image has no pixels. Saving it still succeeds, and loading gives a non-null image
    // whose isNull is true.
    ASSERT_TRUE (empty.saveToPropertySet (set, "e", false));
    Released<SxImageRgbaBytes> emptyBack (SxImageRgbaBytes::createFromPropertySet (set, "e", false));
    ASSERT_NE (emptyBack.get(), nullptr);
    EXPECT_TRUE (emptyBack->isNull());
}

TEST (ImagePersistence, PayloadsReadBack)
{
    // Each case gives the hand-made payload hex, whether it is read as colour or mask, whether a
    // non-null image must come back, and the expected pixel bytes.
    struct Case { const char* payload; bool colour; bool found; const char* pixels; };

    // "0002000100ffff" promises 2x1 colour pixels (8 bytes) but holds only 2, so the read fails.
    // With the flag byte set, a colour image comes back with each pixel's four bytes reversed.
    const Case cases[] =
    {
        { "0001000100ffff0000",      true,  true,  "ffff0000" },
        { "010100010000112233",      true,  true,  "33221100" },   // flag set: each pixel reversed
        { "01020001007f80",          false, true,  "7f80" },       // flag changes nothing in one channel
        { "000000",                  true,  true,  "" },           // width 0: an empty image
        { "0002000000",              false, true,  "" },           // height 0: an empty image
        { "000100",                  true,  false, "" },           // ends after the width
        { "0002000100ffff",          true,  false, "" },           // pixels missing
        { "0002000100ff",            false, false, "" },
        { "000080010000",            true,  false, "" },           // width 32768 reads as negative
        { "00ff7fff7f00",            true,  false, "" },           // 32767 x 32767 promised, nothing there
        { "",                        true,  false, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.payload);
        auto set = setWithPayload (c.payload);
        juce::String pixels;
        bool found = false;

        if (c.colour)
        {
            Released<SxImageRgbaBytes> image (SxImageRgbaBytes::createFromPropertySet (set, "img", false));
            found = image.get() != nullptr;

            // An empty image has no pixel bytes, so the expected hex stays "".
            if (found && ! image->isNull())
                pixels = hexOf (image->pixels, (size_t) image->width * (size_t) image->height * 4);
        }
        else
        {
            Released<SxImageAlphaByte> image (SxImageAlphaByte::createFromPropertySet (set, "img", false));
            found = image.get() != nullptr;

            if (found && ! image->isNull())
                pixels = hexOf (image->data, (size_t) image->width * (size_t) image->height);
        }

        EXPECT_EQ (found, c.found);
        EXPECT_EQ (pixels, c.pixels);
    }
}

TEST (ImagePersistence, MissingOrDamagedPropertySetData)
{
    SxPropertySet set;
    // Each key damages one thing. blank has an empty text, text is not counted base-64, and junk
    // is base-64 of bytes that are not a zlib stream. raw is a 1x1 raw image with 3 bytes where 4
    // are needed, and huge claims 100000 x 100000.
    set.setStringValue ("blank_data", "");
    set.setStringValue ("text_data", "not base-64 at all");
    set.setStringValue ("junk_data", SxBase64::encode ("garbage!", 8));
    set.setStringValue ("raw_data", SxBase64::encode ("\x01\x02\x03", 3));
    set.setIntValue ("raw_width", 1);
    set.setIntValue ("raw_height", 1);
    set.setIntValue ("huge_width", 100000);
    set.setIntValue ("huge_height", 100000);
    set.setStringValue ("huge_data", SxBase64::encode ("\x01\x02\x03\x04", 4));

    // A truncated zlib stream of a real payload.
    auto image = patternImage (20, 20);
    SxPropertySet full;
    image->saveToPropertySet (full, "x", false);
    juce::MemoryBlock compressed;
    SxBase64::decode (full.getValue ("x_data"), compressed);
    // Keeps the first half of the compressed bytes, so inflating cannot yield the whole payload.
    set.setStringValue ("cut_data", SxBase64::encode (compressed.getData(), compressed.getSize() / 2));

    // "absent" has no properties at all. In the compressed form, every one of these keys must give
    // nullptr for both image types.
    for (auto* key : { "absent", "blank", "text", "junk" })
    {
        SCOPED_TRACE (key);
        EXPECT_EQ (SxImageRgbaBytes::createFromPropertySet (set, key, false), nullptr);
        EXPECT_EQ (SxImageAlphaByte::createFromPropertySet (set, key, false), nullptr);
    }

    EXPECT_EQ (SxImageRgbaBytes::createFromPropertySet (set, "cut", false), nullptr);

    // The raw reader must also refuse missing sizes or data, a short pixel block, and sizes far
    // beyond what an image can hold.
    for (auto* key : { "absent", "blank", "raw", "huge" })
    {
        SCOPED_TRACE (key);
        EXPECT_EQ (SxImageRgbaBytes::createFromPropertySet (set, key, true), nullptr);
    }
}

TEST (ImagePersistence, SixteenBitSizesAreRefused)
{
    // The folder gives saveToDataFile and swapOut somewhere to write, so the test can check that
    // nothing was written.
    TemporaryAppFolder folder;

    // 32768 is one past the largest signed 16-bit value, in either dimension. The compressed,
    // stream, data-file and swap writers must all refuse it; the property writer must also leave
    // the set empty, and the data-file writer must create no file.
    for (auto size : { std::pair<int, int> (32768, 1), { 1, 32768 } })
    {
        auto image = patternImage (size.first, size.second);
        SxPropertySet set;
        EXPECT_FALSE (image->saveToPropertySet (set, "img", false));
        EXPECT_EQ (set.getAllProperties().size(), 0);

        juce::MemoryOutputStream out;
        EXPECT_FALSE (image->writeToStream (out));
        EXPECT_FALSE (image->saveToDataFile ("big"));
        EXPECT_FALSE (folder.folder.getChildFile ("big").exists());
        EXPECT_FALSE (image->swapOut (false, false));

        // The raw form keeps its sizes as numbers and has no such limit.
        EXPECT_TRUE (image->saveToPropertySet (set, "img", true));
        Released<SxImageRgbaBytes> back (SxImageRgbaBytes::createFromPropertySet (set, "img", true));
        ASSERT_NE (back.get(), nullptr);
        EXPECT_TRUE (back->equals (*image.get()));
    }

    // 32767, the largest signed 16-bit value, is still written.
    auto largest = patternImage (32767, 2);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (largest->writeToStream (out));
}

//==============================================================================
TEST (ImagePersistence, TaggedStreamForm)
{
    // The same 5x3 block is written twice to one stream to check where each read ends.
    auto image = patternImage (5, 3);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (image->writeToStream (out));
    ASSERT_TRUE (image->writeToStream (out));

    const auto* bytes = static_cast<const uint8_t*> (out.getData());
    // Each block is a fixed four-byte tag, then a little-endian 32-bit length, then that many
    // compressed bytes. So two equal blocks make exactly twice 8 + length bytes.
    EXPECT_EQ (hexOf (bytes, 4), "494d4147");
    const int length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ ((size_t) (8 + length) * 2, out.getDataSize());

    const auto payload = inflate (bytes + 8, (size_t) length);
    // The payload is a 5-byte header (flag, width 5, height 3) plus 5 * 3 * 4 = 60 pixel bytes, in
    // the same byte order as the pixels in memory.
    ASSERT_EQ (payload.getSize(), 5u + 60u);
    EXPECT_EQ (hexOf (payload.getData(), 5), "0005000300");
    EXPECT_EQ (std::memcmp (payload.begin() + 5, image->pixels, 60), 0);

    // Two blocks back to back: each read ends exactly at its block's end.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    Released<SxImageRgbaBytes> first (SxImageRgbaBytes::createFromStream (in));
    Released<SxImageRgbaBytes> second (SxImageRgbaBytes::createFromStream (in));
    ASSERT_NE (first.get(), nullptr);
    ASSERT_NE (second.get(), nullptr);
    EXPECT_TRUE (first->equals (*image.get()));
    EXPECT_TRUE (second->equals (*image.get()));
    // Each read must consume exactly its own block; otherwise the second read would start
    // mid-block or leave bytes behind.
    EXPECT_TRUE (in.isExhausted());
}

TEST (ImagePersistence, StreamFormVariantsAndDamage)
{
    // Builds the tagged form by hand. writeInt writes little-endian, so 0x47414d49 yields the same
    // four tag bytes that writeToStream checks for above. statedLength is written as given, so
    // some cases can make it disagree with the data.
    const auto tagged = [] (const juce::MemoryBlock& compressed, int statedLength)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x47414d49);
        out.writeInt (statedLength);
        out.write (compressed.getData(), compressed.getSize());
        return out.getMemoryBlock();
    };

    // These are compressed at level 1, and the reader accepts them as it does the writer's own
    // output.
    const auto pixelPayload = deflate (bytesFromHex ("0001000100ffff0000"), 1);
    const auto zeroWidth = deflate (bytesFromHex ("000000"), 1);
    // The byte-order flag set: the stream reader takes the pixel bytes as they are.
    const auto flagSet = deflate (bytesFromHex ("0101000100ffff0000"), 1);
    // Drops the last 6 bytes, so the zlib stream stops before its end.
    juce::MemoryBlock cut (pixelPayload.getData(), pixelPayload.getSize() - 6);

    // Each case gives a label, the stream bytes, whether an image must come back, and its expected
    // width.
    struct Case { const char* name; juce::MemoryBlock data; bool found; int width; };

    // Untagged payloads are accepted too. Width 0 gives an empty image only when untagged; a
    // tagged zero-width block gives nullptr. So do a stated length past the data, a huge or
    // negative one, a cut stream, non-zlib bytes and an empty stream.
    const Case cases[] =
    {
        { "tagged",               tagged (pixelPayload, (int) pixelPayload.getSize()),      true,  1 },
        { "tagged width 0",       tagged (zeroWidth, (int) zeroWidth.getSize()),            false, 0 },
        { "untagged",             pixelPayload,                                              true,  1 },
        { "untagged width 0",     zeroWidth,                                                 true,  0 },
        { "tagged, flag set",     tagged (flagSet, (int) flagSet.getSize()),                true,  1 },
        { "untagged, flag set",   flagSet,                                                   true,  1 },
        { "length beyond data",   tagged (pixelPayload, (int) pixelPayload.getSize() + 1),  false, 0 },
        { "huge length",          tagged (pixelPayload, 0x7fffffff),                         false, 0 },
        { "negative length",      tagged (pixelPayload, -4),                                 false, 0 },
        { "tagged cut",           tagged (cut, (int) cut.getSize()),                         false, 0 },
        { "untagged cut",         cut,                                                       false, 0 },
        { "not zlib",             bytesFromHex ("0102030405060708"),                         false, 0 },
        { "nothing",              {},                                                        false, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryInputStream in (c.data, false);
        Released<SxImageRgbaBytes> image (SxImageRgbaBytes::createFromStream (in));
        EXPECT_EQ (image.get() != nullptr, c.found);

        if (image.get() != nullptr)
        {
            EXPECT_EQ (image->width, c.width);
            // The one pixel must read as a=255, r=255, g=0, b=0, even with the flag set.
            EXPECT_TRUE (c.width == 0 || image->pixels[0].toWord() == sxPackColour (255, 255, 0, 0));
        }
    }
}

//==============================================================================
TEST (ImagePersistence, DataFiles)
{
    TemporaryAppFolder folder;

    auto image = patternImage (2, 1);
    // Data files are placed in the app folder under the given name, the same file that getDataFile
    // returns.
    ASSERT_TRUE (image->saveToDataFile ("origBeforeEdit.tmp"));
    const auto file = folder.folder.getChildFile ("origBeforeEdit.tmp");
    EXPECT_EQ (SxImageRgbaBytes::getDataFile ("origBeforeEdit.tmp"), file);

    const auto bytes = fileBytes (file);
    // A data file is not compressed. It holds a 16-bit little-endian width and height, then the
    // pixels, so a 2x1 image takes 4 + 8 = 12 bytes.
    ASSERT_EQ (bytes.getSize(), 12u);
    EXPECT_EQ (hexOf (bytes.getData(), 4), "02000100");
    EXPECT_EQ (std::memcmp (bytes.begin() + 4, image->pixels, 8), 0);

    // Loading replaces the 4x4 image's size and pixels. The result owns its buffer and has an
    // empty unique name; false keeps the file.
    SxImageRgbaBytes loaded (4, 4);
    ASSERT_TRUE (loaded.loadFromDataFile ("origBeforeEdit.tmp", false));
    EXPECT_TRUE (loaded.equals (*image.get()));
    EXPECT_TRUE (loaded.ownsPixels);
    EXPECT_TRUE (loaded.uniqueName.isEmpty());
    EXPECT_TRUE (file.existsAsFile());

    SxImageRgbaBytes again;
    // Passing true deletes the file once it has been read.
    ASSERT_TRUE (again.loadFromDataFile ("origBeforeEdit.tmp", true));
    EXPECT_FALSE (file.exists());

    // A new save replaces an old file; deleteDataFile removes it.
    ASSERT_TRUE (patternImage (3, 3)->saveToDataFile ("copy"));
    ASSERT_TRUE (image->saveToDataFile ("copy"));
    EXPECT_EQ (fileBytes (folder.folder.getChildFile ("copy")).getSize(), 12u);
    SxImageRgbaBytes::deleteDataFile ("copy");
    EXPECT_FALSE (folder.folder.getChildFile ("copy").exists());

    // Saving an image without pixels fails and leaves no older copy behind.
    ASSERT_TRUE (image->saveToDataFile ("stale"));
    // A default image has no pixels to write. The save fails and also removes the file already
    // stored under that name.
    EXPECT_FALSE (SxImageRgbaBytes().saveToDataFile ("stale"));
    EXPECT_FALSE (folder.folder.getChildFile ("stale").exists());

    // No folder: the write fails.
    folder.folder.deleteRecursively();
    // With the app folder gone, the file cannot be written and the save returns false.
    EXPECT_FALSE (image->saveToDataFile ("origBeforeEdit.tmp"));
}

TEST (ImagePersistence, BadDataFilesLeaveTheImageAlone)
{
    TemporaryAppFolder folder;

    // The cases are zero or negative (ffff) sizes, a 2x1 header with one pixel, a 32767 x 32767
    // header with one pixel, a lone byte and an empty file. All must be refused.
    struct Case { const char* name; const char* hex; };

    const Case cases[] =
    {
        { "zero width",    "00000100aabbccdd" },
        { "zero height",   "01000000aabbccdd" },
        { "partial",       "02000100aabbccdd" },
        { "negative",      "ffff0100aabbccdd" },
        { "huge",          "ff7fff7faabbccdd" },
        { "one byte",      "01" },
        { "empty",         "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto content = bytesFromHex (c.hex);
        const auto file = folder.folder.getChildFile ("bad");
        // The file is made again for each case, and it must still exist afterwards even though the
        // load asks for it to be deleted.
        file.deleteFile();
        ASSERT_TRUE (file.create().wasOk());
        file.appendData (content.getData(), content.getSize());

        auto image = patternImage (3, 1);
        // The pixels and name are taken before the load, to show that a failed load changes
        // neither.
        const auto before = *image.get();
        const auto name = image->uniqueName;
        EXPECT_FALSE (image->loadFromDataFile ("bad", true));
        EXPECT_TRUE (image->equals (before));
        EXPECT_EQ (image->uniqueName, name);
        EXPECT_TRUE (folder.folder.getChildFile ("bad").exists());
    }

    SxImageRgbaBytes image;
    // A missing file makes the load fail.
    EXPECT_FALSE (image.loadFromDataFile ("missing", false));
}

TEST (ImagePersistence, SwapFiles)
{
    TemporaryAppFolder folder;

    // Takes the image out of Released so that its end can be driven by hand. retain brings it to
    // two references, matched by the two release calls further down.
    auto holder = patternImage (4, 3);
    auto* image = holder.image;
    holder.image = nullptr;
    image->retain();
    const SxImageRgbaBytes copy (*image);
    // Swap files are named uniqueName + ".tmp" in the app folder.
    const auto swapFile = folder.folder.getChildFile (image->uniqueName + ".tmp");
    EXPECT_EQ (SxImageRgbaBytes::getSwapFile (image->uniqueName), swapFile);

    // swapIn returns false unless the image is swapped out.
    EXPECT_FALSE (image->swapIn (false));               // not swapped out
    // Writes a 4-byte header plus 4 * 3 * 4 = 48 pixel bytes and frees the buffer; the width and
    // height stay.
    ASSERT_TRUE (image->swapOut (false, true));
    EXPECT_TRUE (image->swappedToFile);
    EXPECT_EQ (image->pixels, nullptr);
    EXPECT_EQ (image->width, 4);
    EXPECT_EQ (fileBytes (swapFile).getSize(), 4u + 48u);
    EXPECT_FALSE (image->swapOut (false, true));        // already swapped, not forced

    // swapIn (false) reloads the pixels but keeps the file and the swapped flag.
    ASSERT_TRUE (image->swapIn (false));
    EXPECT_TRUE (image->equals (copy));
    EXPECT_TRUE (image->swappedToFile);
    EXPECT_FALSE (image->swapIn (false));               // has its buffer again

    // Frees the buffer again without writing, since the file still holds the pixels. swapIn (true)
    // then reloads, deletes the file and clears the flag.
    image->freeSwappedPixels();
    EXPECT_EQ (image->pixels, nullptr);
    ASSERT_TRUE (image->swapIn (true));
    EXPECT_FALSE (image->swappedToFile);
    EXPECT_FALSE (swapFile.exists());

    // The destructor removes the file of an image still swapped out.
    ASSERT_TRUE (image->swapOut (true, false));
    EXPECT_TRUE (swapFile.existsAsFile());
    // The first release undoes the extra retain. The second destroys the image, and with it the
    // swap file.
    image->release();
    image->release();
    EXPECT_FALSE (swapFile.exists());

    // An image read from a data file has no name and cannot be swapped; one that
    // does not own its pixels neither.
    ASSERT_TRUE (copy.saveToDataFile ("data"));
    SxImageRgbaBytes loaded;
    ASSERT_TRUE (loaded.loadFromDataFile ("data", true));
    EXPECT_FALSE (loaded.swapOut (false, false));
    // A nameless image would have a swap file called just ".tmp", and none appears.
    EXPECT_FALSE (folder.folder.getChildFile (".tmp").exists());

    // The image wraps four words owned by the caller instead of its own buffer.
    uint32_t wrapped[4] = {};
    SxImageRgbaBytes notOwned (2, 2, wrapped);
    EXPECT_FALSE (notOwned.swapOut (false, false));

    // Loading a data file into a swapped-out image drops its swap file.
    SxImageRgbaBytes swapped (2, 2);
    ASSERT_TRUE (swapped.swapOut (false, true));
    const auto swappedFile = SxImageRgbaBytes::getSwapFile (swapped.uniqueName);
    ASSERT_TRUE (copy.saveToDataFile ("data"));
    ASSERT_TRUE (swapped.loadFromDataFile ("data", false));
    EXPECT_FALSE (swappedFile.exists());
    EXPECT_FALSE (swapped.swappedToFile);
    EXPECT_TRUE (swapped.equals (copy));
}
