/*
 * Checks SxHostExchange, which passes images between a host and this program through files. A
 * Request holds a name, an ImageRecord and the pixel and mask blobs. The record gives the channel
 * range, bounds, mode, row stride and mask layout. decode turns a request into an RGBA image and
 * an alpha mask, and encode writes an image back in the record's own layout. writeRequest,
 * readRequest, readText, readBlob and readInt32 frame these values in a byte stream and refuse
 * anything short or inconsistent. Files wraps the exchange folder: an image file plus a flag file
 * mean a request is pending, and a reply goes back into the image file with a marker in the data
 * file.
 */
#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "services/SxHostExchange.h"

using namespace SxHostExchange;

namespace
{
    // Bounds start at (10, 20), so width and height have to come from right minus left and bottom
    // minus top, not from the origin. A channel count of n becomes the range 0 to n-1.
    ImageRecord record (int mode, int channels, int w, int h, int rowBytes)
    {
        ImageRecord r;
        r.lowestChannel = 0;
        r.highestChannel = channels - 1;
        r.left = 10; r.top = 20; r.right = 10 + w; r.bottom = 20 + h;
        r.mode = mode;
        r.rowBytes = rowBytes;
        return r;
    }

    Request request (int mode, int channels, int w, int h, int rowBytes, std::vector<juce::uint8> pixels)
    {
        Request q;
        q.name = "Antique";
        q.record = record (mode, channels, w, h, rowBytes);
        q.pixels.append (pixels.data(), pixels.size());
        return q;
    }

    juce::MemoryBlock fileBytes (const Request& q)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeRequest (out, q));
        return out.getMemoryBlock();
    }

    // This decodes a one-pixel request and returns its pixel, and the first mask byte when asked.
    // It returns an empty pixel if decode gave no image.
    SxPixel decodeOne (const Request& q, juce::uint8* maskByte = nullptr)
    {
        SxRetained<SxImageRgbaBytes> image;
        SxRetained<SxImageAlphaByte> mask;
        juce::String error;
        EXPECT_TRUE (decode (q, image, mask, error)) << error;

        if (image == nullptr)
            return {};

        if (maskByte != nullptr)
            *maskByte = mask->getLinePointer (0)[0];

        return image->getPixel (0, 0);
    }
}

TEST (HostExchange, EveryModeDecodesAsTheTableSays)
{
    // Two-byte channels are little-endian. 0x8000 and 0xffff both give 255. 0x4000 gives 128 with
    // one channel and 127 with three or four. A fifth channel fills the mask inverted, as 255
    // minus the value: 200 gives 55. A mode or channel count the table lacks gives transparent
    // black.
    struct Case { int mode, channels; std::vector<juce::uint8> bytes; int r, g, b, a, mask; };
    const Case cases[] = {
        { 1,  1, { 77 },                                77, 77, 77, 255, 0 },
        { 1,  2, { 77, 9 },                             77, 77, 77, 9,   0 },
        { 10, 1, { 0x00, 0x80 },                        255, 255, 255, 255, 0 },      // 32768 is white
        { 10, 1, { 0x00, 0x40 },                        128, 128, 128, 255, 0 },
        { 10, 1, { 0xff, 0xff },                        255, 255, 255, 255, 0 },
        { 3,  3, { 1, 2, 3 },                           1, 2, 3, 255, 0 },
        { 3,  4, { 1, 2, 3, 4 },                        1, 2, 3, 4, 0 },
        { 3,  5, { 1, 2, 3, 4, 200 },                   1, 2, 3, 4, 55 },
        { 11, 3, { 0x00, 0x80, 0x00, 0x40, 0, 0 },      255, 127, 0, 255, 0 },
        { 11, 4, { 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x40 }, 255, 255, 255, 127, 0 },
        { 11, 5, { 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0x40 }, 0, 0, 0, 255, 128 },
        { 11, 4, { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff }, 255, 255, 255, 255, 0 },
        { 7,  3, { 1, 2, 3 },                           0, 0, 0, 0, 0 },               // unknown: transparent
        { 1,  3, { 1, 2, 3 },                           0, 0, 0, 0, 0 },
    };

    for (auto& c : cases)
    {
        juce::uint8 mask = 0;
        const auto p = decodeOne (request (c.mode, c.channels, 1, 1, (int) c.bytes.size(), c.bytes), &mask);
        EXPECT_EQ ((int) p.r, c.r) << c.mode << "/" << c.channels;
        EXPECT_EQ ((int) p.g, c.g) << c.mode << "/" << c.channels;
        EXPECT_EQ ((int) p.b, c.b) << c.mode << "/" << c.channels;
        EXPECT_EQ ((int) p.a, c.a) << c.mode << "/" << c.channels;
        EXPECT_EQ ((int) mask, c.mask) << c.mode << "/" << c.channels;
    }
}

TEST (HostExchange, Grey16RoundTripsAndThreeChannelsReplyThreeBytesOverBlack)
{
    // 16-bit grey: 32768 -> 255 -> 32768 (not 32640), and every byte comes back as it went.
    auto grey = request (10, 1, 256, 1, 512, {});
    grey.pixels.setSize (512, true);
    auto* g = static_cast<juce::uint8*> (grey.pixels.getData());
    g[0] = 0x00; g[1] = 0x80;

    SxRetained<SxImageRgbaBytes> image;
    SxRetained<SxImageAlphaByte> mask;
    juce::String error;
    ASSERT_TRUE (decode (grey, image, mask, error));
    EXPECT_EQ (image->getPixel (0, 0).r, 255);

    // Grey level x is written into pixel x, so the reply can be checked value by value.
    for (int x = 0; x < 256; ++x)
        image->setPixel (sxPackColour (255, (juce::uint8) x, (juce::uint8) x, (juce::uint8) x), x, 0);

    juce::MemoryBlock reply;
    ASSERT_TRUE (encode (grey.record, *image, mask.get(), reply, error));
    const auto* out = static_cast<const juce::uint8*> (reply.getData());
    // 255 goes back as 32768 rather than 255 × 128 = 32640, so white survives the round trip.
    EXPECT_EQ (out[510] | (out[511] << 8), 32768);

    for (int x = 0; x < 256; ++x)
        EXPECT_EQ (std::min (255, (out[2 * x] | (out[2 * x + 1] << 8)) / 128), x);

    // RGB with three channels: rows of 3 bytes a pixel (row bytes padded to 8), each
    // pixel over opaque black.
    auto rgb = request (3, 3, 2, 2, 8, std::vector<juce::uint8> (16, 0));
    ASSERT_TRUE (decode (rgb, image, mask, error));
    image->setPixel (sxPackColour (255, 200, 100, 50), 0, 0);
    image->setPixel (sxPackColour (128, 200, 100, 50), 1, 0);
    image->setPixel (sxPackColour (0, 255, 255, 255), 0, 1);
    ASSERT_TRUE (encode (rgb.record, *image, nullptr, reply, error));
    ASSERT_EQ (reply.getSize(), 16u);
    const auto* p = static_cast<const juce::uint8*> (reply.getData());
    // (200,100,50) with alpha 128 over black halves to (100,50,25). Full alpha stays as it is, and
    // alpha 0 gives black.
    EXPECT_EQ (std::vector<int> (p, p + 6), (std::vector<int> { 200, 100, 50, 100, 50, 25 }));
    EXPECT_EQ (std::vector<int> (p + 8, p + 11), (std::vector<int> { 0, 0, 0 }));
}

TEST (HostExchange, ShortRowsBlobsAndTextsAreRefused)
{
    struct Case { const char* what; Request q; };
    // 4 pixels × 3 channels need 12 bytes a row, so a stride of 11 is too short.
    auto shortRows = request (3, 3, 4, 2, 11, std::vector<juce::uint8> (22, 1));
    // 2 rows × 12 bytes need 24 bytes of pixels, so 23 is too short.
    auto shortBlob = request (3, 3, 4, 2, 12, std::vector<juce::uint8> (23, 1));
    auto emptySize = request (3, 3, 0, 2, 12, {});
    auto shortMask = request (1, 1, 4, 2, 4, std::vector<juce::uint8> (8, 1));
    shortMask.record.maskPresent = 1;
    shortMask.record.maskRowBytes = 4;
    // A 4-wide, 2-high mask needs 8 bytes, so 7 is too short.
    shortMask.mask.setSize (7, true);
    auto narrowMask = shortMask;
    // A mask stride of 3 is narrower than the 4-pixel width.
    narrowMask.record.maskRowBytes = 3;
    narrowMask.mask.setSize (6, true);

    for (auto* q : { &shortRows, &shortBlob, &emptySize, &shortMask, &narrowMask })
    {
        const auto bytes = fileBytes (*q);
        juce::MemoryInputStream in (bytes, false);
        Request read;
        juce::String error;
        // readRequest and decode must both refuse each of these requests, and the refusal must
        // carry an error text.
        EXPECT_FALSE (readRequest (in, read, false, error));
        EXPECT_TRUE (error.isNotEmpty());

        SxRetained<SxImageRgbaBytes> image;
        SxRetained<SxImageAlphaByte> mask;
        EXPECT_FALSE (decode (*q, image, mask, error));
    }

    // A whole request reads; every shorter prefix of it is refused.
    auto good = request (11, 5, 3, 2, 30, std::vector<juce::uint8> (60, 7));
    good.replay = 5;
    good.record.maskPresent = 1;
    good.record.maskRowBytes = 3;
    good.mask.setSize (6, true);
    const auto bytes = fileBytes (good);

    // n runs up to the full size, so only the complete stream should read. Any cut, down to zero
    // bytes, must fail.
    for (size_t n = 0; n <= bytes.getSize(); ++n)
    {
        juce::MemoryInputStream in (bytes.getData(), n, false);
        Request read;
        juce::String error;
        EXPECT_EQ (readRequest (in, read, false, error), n == bytes.getSize()) << n;
    }

    // Lengths that claim more than the file holds, or less than nothing.
    for (int claimed : { -1, 1 << 30, 0x7fffffff })
    {
        juce::MemoryOutputStream out;
        writeInt32 (out, claimed);
        out.write ("abc", 3);
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        juce::String text;
        EXPECT_FALSE (readText (in, text)) << claimed;
    }
}

TEST (HostExchange, FilesRequestThenReplyWithTheMarker)
{
    UniqueTempFolder folder;
    Files files (folder.getFolder());
    EXPECT_FALSE (files.isPending());

    auto q = request (3, 4, 2, 1, 8, { 10, 20, 30, 255, 40, 50, 60, 128 });
    const auto bytes = fileBytes (q);
    ASSERT_TRUE (files.image.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (files.flag.replaceWithText ({}));
    EXPECT_TRUE (files.isPending());

    Request header;
    juce::String error;
    // With true only the header is read, so the image file is left in place. The full read that
    // follows consumes the file and deletes it.
    ASSERT_TRUE (files.readRequest (header, true, error));
    EXPECT_EQ (header.name, "Antique");
    EXPECT_TRUE (files.image.existsAsFile());

    Request whole;
    ASSERT_TRUE (files.readRequest (whole, false, error)) << error;
    EXPECT_FALSE (files.image.existsAsFile());
    EXPECT_EQ (whole.record.getWidth(), 2);
    EXPECT_EQ (whole.pixels, q.pixels);

    SxPropertySet settings;
    settings.setValue ("EffectName", "Faded Time");
    const auto action = actionDataText (settings);
    EXPECT_TRUE (action.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (action.contains ("<actionData"));

    // The reply replaces the image file with the name, the action XML and the pixels, in that
    // order. It also writes a single 4-byte value, 32, into the data file.
    ASSERT_TRUE (files.writeReply ("Ostrelle", action, q.pixels, error)) << error;
    juce::FileInputStream in (files.image);
    juce::String name, actionRead;
    juce::MemoryBlock pixels;
    ASSERT_TRUE (readText (in, name) && readText (in, actionRead) && readBlob (in, pixels, 1000));
    EXPECT_EQ (name, "Ostrelle");
    EXPECT_EQ (actionRead, action);
    EXPECT_EQ (pixels, q.pixels);

    juce::FileInputStream marker (files.data);
    int value = 0;
    ASSERT_TRUE (readInt32 (marker, value));
    EXPECT_EQ (value, 32);
    EXPECT_EQ (files.data.getSize(), 4);

    // The settings of an earlier run, and the empty set when they are missing.
    ASSERT_TRUE (files.action.replaceWithText (action));
    EXPECT_EQ (files.readActionData().getValue ("EffectName", {}), "Faded Time");
    files.action.deleteFile();
    // With the action file gone, readActionData returns an empty set rather than failing.
    EXPECT_TRUE (files.readActionData().getAllProperties().size() == 0);
}

TEST (HostExchange, HostPathsResolveAgainstTheBase)
{
    // Backslashes become separators and doubled ones collapse. "." is dropped and ".." climbs one
    // folder above the base.
    const juce::File base ("/data/exchange/in");
    EXPECT_EQ (resolveHostPath ("a\\b.dat", base).getFullPathName(), "/data/exchange/in/a/b.dat");
    EXPECT_EQ (resolveHostPath ("a\\\\b.dat", base).getFullPathName(), "/data/exchange/in/a/b.dat");
    EXPECT_EQ (resolveHostPath (".\\c.dat", base).getFullPathName(), "/data/exchange/in/c.dat");
    EXPECT_EQ (resolveHostPath ("..\\c.dat", base).getFullPathName(), "/data/exchange/c.dat");
}
