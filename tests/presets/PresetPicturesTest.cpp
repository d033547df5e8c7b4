/*
 * Tests how preset pictures are read. It locates the JPEG that a VER3 container from makeVer3
 * embeds, and chooses between a separate preview picture and the embedded one, falling back to no
 * picture. It checks that corrupted containers neither crash nor hang the reader. It also checks a
 * preview cache that decodes a file again only when the file changed, and drops entries that a
 * pass did not touch.
 */
#include "PresetTestSupport.h"

#include "common/UniqueTempFolder.h"

TEST (PresetPictures, EmbeddedThumbnailOffsetMustLieBetweenHeaderAndEnd)
{
    const auto jpeg = makeJpeg (40, 30, juce::Colours::orange);
    // With the default offset, 12 header bytes plus the eight settings bytes put the picture at
    // 20.
    const auto good = makeVer3 (jpeg);
    const auto size = (juce::int64) good.getSize();

    struct Case { juce::int64 offset; bool found; };
    // An offset is accepted from 12 up to one byte before the end, whether or not a picture starts
    // there.
    const Case cases[] = {
        { 20,            true },      // where the picture really starts
        { 12,            true },      // just past the header: found, though not a picture
        { 11,            false },     // inside the header
        { 0,             false },
        { size - 1,      true },      // one byte left
        { size,          false },     // at the end
        { size + 100,    false },
        { 0xFFFFFFFFll,  false },
    };

    for (auto& c : cases)
    {
        const auto data = makeVer3 (jpeg, c.offset);
        const auto found = PresetPictures::findEmbeddedThumbnail (data.getData(), data.getSize());
        EXPECT_EQ (c.found, ! found.isEmpty()) << c.offset;

        if (c.found)
        {
            // The result runs from the offset to the end; with offset 12 it also holds the eight
            // settings bytes, size minus 12 in all.
            EXPECT_EQ ((size_t) (size - c.offset), found.getSize());
        }
    }

    auto data = good;
    static_cast<char*> (data.getData())[3] = '2';    // "VER2" holds no picture
    EXPECT_TRUE (PresetPictures::findEmbeddedThumbnail (data.getData(), data.getSize()).isEmpty());
    // Twelve bytes hold only the header, with no room for a picture.
    EXPECT_TRUE (PresetPictures::findEmbeddedThumbnail (good.getData(), 12).isEmpty());
    // Null data gives an empty block even with a non-zero size.
    EXPECT_TRUE (PresetPictures::findEmbeddedThumbnail (nullptr, 100).isEmpty());
}

TEST (PresetPictures, PreviewFileFirstThenEmbeddedJpegElseNoPicture)
{
    UniqueTempFolder temp ("preset-pictures");
    const auto dir = temp.getFolder();

    const auto withPicture = dir.getChildFile ("Sepia.pre");
    // The container is built twice, once for its data and once for its size; both builds give the
    // same bytes.
    ASSERT_TRUE (withPicture.replaceWithData (makeVer3 (makeJpeg (40, 30, juce::Colours::orange)).getData(),
                                             makeVer3 (makeJpeg (40, 30, juce::Colours::orange)).getSize()));

    const auto pastEnd = dir.getChildFile ("Past.pre");
    const auto intoHeader = dir.getChildFile ("Header.pre");
    const auto text = dir.getChildFile ("Text.pre");
    const auto truncated = dir.getChildFile ("Cut.pre");
    const auto jpeg = makeJpeg (40, 30, juce::Colours::blue);
    auto write = [] (const juce::File& f, const juce::MemoryBlock& b) { ASSERT_TRUE (f.replaceWithData (b.getData(), b.getSize())); };
    // 1 << 20 points far past the end of the small file, and 4 points inside the header.
    write (pastEnd, makeVer3 (jpeg, 1 << 20));
    write (intoHeader, makeVer3 (jpeg, 4));
    ASSERT_TRUE (text.replaceWithText ("0.5\n1\n"));
    auto cut = makeVer3 (jpeg);
    // Cutting to 30 bytes keeps the header and the settings but only ten bytes of the JPEG.
    cut.setSize (30);
    write (truncated, cut);

    const auto preview = dir.getChildFile ("Sepia.jpg");
    write (preview, makeJpeg (60, 60, juce::Colours::green));
    const auto brokenPreview = dir.getChildFile ("Past.jpg");
    ASSERT_TRUE (brokenPreview.replaceWithText ("not a picture"));

    // The broken Past.jpg comes first in the list, so the preview is matched to its preset by name
    // rather than by position.
    const juce::Array<juce::File> previews { brokenPreview, preview };
    PresetPictures::Source source;

    // A decodable preview named like the preset wins over the embedded JPEG: 60 pixels wide, not
    // 40.
    auto image = PresetImageList::choosePicture (withPicture, previews, nullptr, source);
    EXPECT_EQ (PresetPictures::Source::preview, source);
    EXPECT_EQ (60, image.getWidth());

    // With no previews, the embedded 40 by 30 picture is decoded.
    image = PresetImageList::choosePicture (withPicture, {}, nullptr, source);
    EXPECT_EQ (PresetPictures::Source::embedded, source);
    EXPECT_EQ (40, image.getWidth());
    EXPECT_EQ (30, image.getHeight());

    // A preview that does not decode falls back to the container, which has nothing.
    for (auto& f : { pastEnd, intoHeader, text, truncated })
    {
        image = PresetImageList::choosePicture (f, previews, nullptr, source);
        EXPECT_EQ (PresetPictures::Source::none, source) << f.getFileName();
        EXPECT_FALSE (image.isValid());
    }
}

TEST (PresetPictures, GarbageContainersNeverCrashOrHang)
{
    UniqueTempFolder temp ("preset-garbage");
    const auto file = temp.getFolder().getChildFile ("g.pre");
    const auto jpeg = makeJpeg (16, 16, juce::Colours::red);
    // The fixed seed 27 makes the 200 rounds repeatable.
    juce::Random random (27);

    for (int round = 0; round < 200; ++round)
    {
        // Every third round keeps the correct offset; the others point at random places below 700.
        auto data = makeVer3 (jpeg, round % 3 == 0 ? -1 : random.nextInt (700));
        auto* bytes = static_cast<juce::uint8*> (data.getData());

        // Overwrites one to eight bytes past the 12-byte header, then cuts up to 199 bytes off the
        // end; only finishing matters, not the result.
        for (int k = 0; k < 1 + round % 8; ++k)
            bytes[12 + random.nextInt ((int) data.getSize() - 12)] = (juce::uint8) random.nextInt (256);

        data.setSize ((size_t) juce::jmax (0, (int) data.getSize() - random.nextInt (200)));
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        (void) PresetPictures::readEmbeddedThumbnail (file);
    }
}

TEST (PresetPictures, CacheDecodesAgainOnlyWhenTheFileChanged)
{
    UniqueTempFolder temp ("preset-cache");
    const auto preview = temp.getFolder().getChildFile ("A.jpg");
    const auto other = temp.getFolder().getChildFile ("B.jpg");
    auto write = [] (const juce::File& f, const juce::MemoryBlock& b) { ASSERT_TRUE (f.replaceWithData (b.getData(), b.getSize())); };
    write (preview, makeJpeg (20, 20, juce::Colours::red));
    write (other, makeJpeg (10, 10, juce::Colours::red));

    PresetPictures::Cache cache;
    const auto first = cache.getPreview (preview);
    EXPECT_EQ (20, first.getWidth());
    EXPECT_EQ (first.getPixelData(), cache.getPreview (preview).getPixelData());   // kept

    write (preview, makeJpeg (24, 20, juce::Colours::blue));
    // Rewriting the file makes the next lookup decode the new 24-pixel image.
    EXPECT_EQ (24, cache.getPreview (preview).getWidth());

    cache.getPreview (other);
    EXPECT_EQ (2u, cache.size());
    // A pass keeps only entries looked up between beginPass and endPass, so B.jpg is dropped.
    cache.beginPass();
    cache.getPreview (preview);
    cache.endPass();
    EXPECT_EQ (1u, cache.size());
}
