/*
 * Checks the content archive: the writer builds a file, the reader indexes it, and lookups return
 * the stored bytes and decoded pictures. The fixture points the archive path at a temporary file
 * before each test and clears it after, and every write re-reads the index before any lookup. The
 * tests pin down the file layout, the per-version scrambling and the lookup rules for names and
 * extensions. They also pin down how pictures are decoded at a size, which shape group a render
 * uses, the option words and the writer's refusals. Missing and damaged archives give empty
 * answers, and damage logs exactly one line.
 */
#include <gtest/gtest.h>

#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "core/resources/SxContentShapes.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxAppHost.h"

namespace
{
    // Copies the characters without a terminating zero, so "overlay bytes" has size 13, as the
    // stored sizes checked below expect.
    juce::MemoryBlock textBlock (const char* s)    { return juce::MemoryBlock (s, std::strlen (s)); }

    // A picture of one colour, so any decoded pixel can be checked against that colour.
    juce::MemoryBlock pngOf (int w, int h, juce::Colour c)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), c);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** Counts the lines written to the framework's logger while it lives. */
    struct LogCounter : juce::Logger
    {
        // The logger is set globally and the destructor resets it to none, so counters must not
        // overlap; each damage case makes its own in its own scope.
        LogCounter()  { juce::Logger::setCurrentLogger (this); }
        ~LogCounter() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String&) override { ++lines; }
        int lines = 0;
    };

    struct ContentArchiveTest : ::testing::Test
    {
        juce::TemporaryFile temp { ".bin" };
        juce::File file = temp.getFile();

        void SetUp() override     { setContentArchiveFile (file); }
        void TearDown() override  { setContentArchiveFile ({}); }

        // Lookups see a new archive only after its index is re-read, so writing and re-reading go
        // together.
        void write (const SxContentArchiveWriter& w)
        {
            ASSERT_TRUE (w.writeTo (file));
            readContentArchiveIndex();
        }

        /** Writes raw bytes as the archive and re-reads it. */
        void writeRaw (const juce::MemoryBlock& b)
        {
            ASSERT_TRUE (file.replaceWithData (b.getData(), b.getSize()));
            readContentArchiveIndex();
        }

        // Two groups share "grunge-02.png" to show that lookup is per group. One entry has no
        // extension and one is empty, so those cases can be looked up too.
        static SxContentArchiveWriter& sample (SxContentArchiveWriter& w)
        {
            w.addEntry ("Patinelle_Overlays", "grunge-02.png", textBlock ("overlay bytes"));
            w.addEntry ("Patinelle_Overlays", "plain", textBlock ("no extension"));
            w.addEntry ("Patinelle_OldBorders", "grunge-02.png", textBlock ("border bytes"));
            w.addEntry ("OstrelleSupport", "empty.dat", {});
            return w;
        }
    };

    juce::String blobText (const juce::String& group, const juce::String& name)
    {
        juce::MemoryBlock out;
        return loadContentData (group, name, out) ? out.toString() : juce::String ("<none>");
    }
}

TEST_F (ContentArchiveTest, VersionsStoreScrambledOrPlainBytesAndReadThemBack)
{
    for (int version : { 0, 1 })
    {
        SxContentArchiveWriter w (version);
        // Each pass overwrites the same file and re-reads it, so the version read must follow the
        // latest write.
        write (sample (w));
        EXPECT_EQ (getContentArchiveVersion(), version);

        EXPECT_EQ (blobText ("Patinelle_Overlays", "grunge-02.png"), "overlay bytes");
        EXPECT_EQ (blobText ("Patinelle_OldBorders", "grunge-02.png"), "border bytes");

        // The stored bytes are scrambled with the shared key from version 1 on only.
        juce::MemoryBlock raw;
        file.loadFileAsData (raw);
        auto stored = textBlock ("overlay bytes");
        if (version > 0)
            xorBytes (sxContentScrambleKey, static_cast<uint8_t*> (stored.getData()), stored.getSize());
        // Index position at 0, index length there, the index running to the end.
        const auto p = (int64_t) juce::ByteOrder::littleEndianInt64 (raw.getData());
        ASSERT_GE (p, 8);
        ASSERT_LE (p + 8, (int64_t) raw.getSize());
        EXPECT_EQ (p + 8 + (int64_t) juce::ByteOrder::littleEndianInt64 (raw.begin() + p), (int64_t) raw.getSize());

        const auto rawText = std::string (raw.begin(), raw.end());
        // The expected bytes appear verbatim in the file: plain for version 0, xored with the key
        // for version 1.
        EXPECT_NE (rawText.find (std::string (stored.begin(), stored.end())), std::string::npos) << "version " << version;
    }
}

TEST (ContentArchiveScramble, EveryByteOfAnyLengthAndAlignmentIsXoredOnce)
{
    // Whole words and the bytes around them, from starts that are not word-aligned.
    std::vector<uint8_t> bytes (64);

    // Starts 0 to 7 and lengths 0 to 40 cover unaligned heads, whole words and tails; for example,
    // start 3 with count 5 must change bytes 3 to 7 only.
    for (int start = 0; start < 8; ++start)
    {
        for (int count = 0; count <= 40; ++count)
        {
            // The pattern is refilled before every call, so each case starts from known bytes.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = (uint8_t) (i * 37 + 11);

            xorBytes (sxContentScrambleKey, bytes.data() + start, (size_t) count);

            for (int i = 0; i < (int) bytes.size(); ++i)
            {
                const auto original = (uint8_t) (i * 37 + 11);
                const bool inside = i >= start && i < start + count;
                ASSERT_EQ (bytes[(size_t) i], inside ? (uint8_t) (original ^ sxContentScrambleKey) : original)
                    << "start " << start << ", count " << count << ", byte " << i;
            }
        }
    }
}

// Descrambling follows the version the archive records, not the look of the bytes.
TEST_F (ContentArchiveTest, StoredVersionZeroBytesAreReturnedAsStored)
{
    // The same scrambled bytes, stored in an archive that says version 0, come back unchanged.
    auto scrambled = textBlock ("abc");
    xorBytes (sxContentScrambleKey, static_cast<uint8_t*> (scrambled.getData()), scrambled.getSize());
    SxContentArchiveWriter w (0);
    w.addEntry ("g", "n", scrambled);
    write (w);
    juce::MemoryBlock out;
    ASSERT_TRUE (loadContentData ("g", "n", out));
    EXPECT_EQ (out, scrambled);
}

// Group and name match case-sensitively. A name asked without its extension still finds an entry
// stored with one, but asking with an extension never finds an entry stored without one.
TEST_F (ContentArchiveTest, LookupByGroupAndNameWithOrWithoutExtension)
{
    SxContentArchiveWriter w;
    write (sample (w));

    struct Case { const char* group; const char* name; const char* expected; };
    const Case cases[] = {
        { "Patinelle_Overlays",   "grunge-02.png", "overlay bytes" },
        { "Patinelle_Overlays",   "grunge-02",     "overlay bytes" },
        { "Patinelle_Overlays",   "GRUNGE-02",     "<none>" },
        { "patinelle_overlays",   "grunge-02",     "<none>" },
        { "Patinelle_OldBorders", "grunge-02",     "border bytes" },
        { "Patinelle_Overlays",   "plain",         "no extension" },
        { "Patinelle_Overlays",   "plain.png",     "<none>" },
        { "OstrelleSupport",      "empty",         "" },
        { "Nowhere",              "grunge-02",     "<none>" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (blobText (c.group, c.name), c.expected) << c.group << " / " << c.name;

    SxContentBytes data;
    int size = 7;
    // A miss also resets the outputs: size starts at 7 here to show that it is overwritten with 0.
    EXPECT_FALSE (readContentBlob ("Nowhere", "x", data, size));
    EXPECT_EQ (data, nullptr);
    EXPECT_EQ (size, 0);

    juce::MemoryBlock untouched ("keep", 4);
    // loadContentData leaves the caller's block as it was on a miss.
    EXPECT_FALSE (loadContentData ("Nowhere", "x", untouched));
    EXPECT_EQ (untouched.toString(), "keep");
}

TEST_F (ContentArchiveTest, CountsNamesAndGroupList)
{
    SxContentArchiveWriter w;
    write (sample (w));

    EXPECT_EQ (getContentImageCount ("Patinelle_Overlays"), 2);
    // The version group is listed as a group but counts no images.
    EXPECT_EQ (getContentImageCount ("binaryFileVersion"), 0);
    EXPECT_EQ (getContentImageCount ("Nowhere"), 0);

    EXPECT_EQ (getContentImageNames ("Patinelle_Overlays", true), (std::vector<juce::String> { "grunge-02.png", "plain" }));
    EXPECT_EQ (getContentImageNames ("Patinelle_Overlays", false), (std::vector<juce::String> { "grunge-02", "plain" }));
    EXPECT_TRUE (getContentImageNames ("Nowhere", true).empty());

    const auto groups = getContentGroups();
    // Four groups: the version group, which the default writer records with text "1", comes first,
    // followed by the three groups of the sample.
    ASSERT_EQ (groups.size(), 4u);
    EXPECT_EQ (groups[0].groupName, "binaryFileVersion");
    EXPECT_EQ (groups[0].text, "1");
    EXPECT_EQ (groups[0].count, 0);
    EXPECT_EQ (groups[1].groupName, "OstrelleSupport");
    EXPECT_EQ (groups[3].groupName, "Patinelle_Overlays");
    // Sizes 13 and 12 are the lengths of "overlay bytes" and "no extension". The second entry
    // starts right after the first, with no gap between the blobs.
    EXPECT_EQ (groups[3].sizes, (std::vector<int> { 13, 12 }));
    EXPECT_EQ (groups[3].locations[1], groups[3].locations[0] + 13);
}

TEST (ContentArchiveNames, ExtensionStripping)
{
    // Only the last extension is dropped, and a directory part up to a backslash is removed. A
    // forward slash stays part of the name: "a\\b/c.d.png" gives "b/c.d", and "dir.d\\plain" shows
    // that a dot in the directory is not an extension.
    const std::pair<const char*, const char*> cases[] = {
        { "grunge-02.png", "grunge-02" }, { "plain", "plain" }, { "a.b.jpg", "a.b" },
        { "dir\\x.png", "x" }, { "dir.d\\plain", "plain" }, { "", "" },
        { "dir/x.png", "dir/x" }, { "a\\b/c.d.png", "b/c.d" },
    };

    for (const auto& [in, out] : cases)
        EXPECT_EQ (stripContentNameExtension (in), out) << in;
}

TEST_F (ContentArchiveTest, ImagesDecodeFromBlobs)
{
    SxContentArchiveWriter w;
    w.addEntry ("Patinelle_Overlays", "red.png", pngOf (3, 2, juce::Colour (200, 60, 10)));
    w.addEntry ("Patinelle_Overlays", "junk.png", textBlock ("not an image"));
    write (w);

    auto juceImage = loadContentJuceImage ("Patinelle_Overlays", "red");
    ASSERT_TRUE (juceImage.isValid());
    EXPECT_EQ (juceImage.getWidth(), 3);

    std::unique_ptr<SxImageRgbaBytes> colour (loadContentImage ("Patinelle_Overlays", "red.png"));
    ASSERT_NE (colour, nullptr);
    // A reference count of 1 means the caller holds the only reference, so unique_ptr may delete
    // the image.
    EXPECT_EQ (colour->getReferenceCount(), 1);
    EXPECT_EQ (colour->getPixel (2, 1).toWord(), sxPackColour (255, 200, 60, 10));

    std::unique_ptr<SxImageAlphaByte> grey (loadContentAlphaImage ("Patinelle_Overlays", "red"));
    ASSERT_NE (grey, nullptr);
    // The mask takes the mean of the three channels: (200 + 60 + 10) / 3 = 90.
    EXPECT_EQ (grey->getValue (1, 1), (200 + 60 + 10) / 3);

    EXPECT_FALSE (loadContentJuceImage ("Patinelle_Overlays", "junk").isValid());
    EXPECT_EQ (loadContentImage ("Patinelle_Overlays", "junk"), nullptr);
    EXPECT_EQ (loadContentAlphaImage ("Patinelle_Overlays", "missing"), nullptr);
}

TEST_F (ContentArchiveTest, PicturesForASmallerRenderAreDecodedAtItsSize)
{
    juce::Image picture (juce::Image::RGB, 800, 800, true);
    picture.clear ({ 0, 0, 400, 800 }, juce::Colours::orange);
    juce::MemoryOutputStream jpeg;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (picture, jpeg));

    SxContentArchiveWriter w;
    w.addEntry ("Patinelle_Overlays", "paper.jpg", jpeg.getMemoryBlock());
    w.addEntry ("Patinelle_OldBorders", "edge.png", pngOf (800, 800, juce::Colours::white));
    write (w);

    // A JPEG down to seven eighths of its sides, never below the size asked for; a PNG,
    // and any size beyond seven eighths, whole.
    struct Case { const char* group; const char* name; int width, height, expected; };
    // For the 800-pixel JPEG: 64×36 and 700×700 both fit within 7/8 × 800 = 700, so it is decoded
    // at 700. 701 wide exceeds that, and 0×0 asks for no size, so both are decoded whole at 800.
    // The PNG is always 800.
    const Case cases[] = { { "Patinelle_Overlays", "paper", 64, 36, 700 }, { "Patinelle_Overlays", "paper", 700, 700, 700 },
                           { "Patinelle_Overlays", "paper", 701, 300, 800 }, { "Patinelle_Overlays", "paper", 0, 0, 800 },
                           { "Patinelle_OldBorders", "edge", 64, 36, 800 } };

    for (const auto& c : cases)
    {
        std::unique_ptr<SxImageRgbaBytes> image (loadContentImageAtLeast (c.group, c.name, c.width, c.height));
        ASSERT_NE (image, nullptr) << c.name << " " << c.width;
        EXPECT_EQ (image->width, c.expected) << c.name << " " << c.width;
        EXPECT_EQ (image->height, c.expected) << c.name << " " << c.width;
    }

    std::unique_ptr<SxImageRgbaBytes> whole (loadContentImage ("Patinelle_Overlays", "paper"));
    std::unique_ptr<SxImageRgbaBytes> asked (loadContentImageAtLeast ("Patinelle_Overlays", "paper", 800, 800));
    ASSERT_NE (whole, nullptr);
    ASSERT_NE (asked, nullptr);
    // Asking for the full size must give the same pixels as a plain decode.
    EXPECT_TRUE (asked->equals (*whole));
    EXPECT_EQ (loadContentImageAtLeast ("Patinelle_Overlays", "missing", 10, 10), nullptr);
}

TEST_F (ContentArchiveTest, APictureIsTakenFromTheShapeNearestTheRender)
{
    // "a" is drawn in every shape, "b" only square and 16:9, "c" only in the first group.
    SxContentArchiveWriter w;

    for (const char* name : { "a.png", "b.png", "c.png" })
        w.addEntry ("Borders", name, pngOf (8, 8, juce::Colours::white));

    // Each shape group holds "a" drawn at that shape's own proportions, and the group is named by
    // the base name plus the shape's suffix.
    for (const auto& shape : sxContentShapes)
        w.addEntry (juce::String ("Borders") + shape.suffix, "a.png", pngOf (shape.across, shape.down, juce::Colours::white));

    w.addEntry ("Borders_16x9", "b.png", pngOf (16, 9, juce::Colours::white));
    write (w);

    // Square and the shapes near it take the first group; each shape takes its own group,
    // a shape between two the nearer of them (by the ratio of the aspects); a shape group
    // without the name falls back to the first group; a render without a size, too.
    struct Case { const char* name; int width, height; const char* group; };
    // By the ratio of the aspects, square and 3:2 meet at √1.5 ≈ 1.2247. So 1225×1000 (1.225)
    // takes Borders_3x2 and 1220×1000 (1.22) takes Borders. For 4000×3000 (1.333), 1.5 / 1.333 =
    // 1.125 is nearer than 1.333, so it takes Borders_3x2.
    const Case cases[] =
    {
        { "a", 1000, 1000, "Borders" },       { "a", 1100, 1000, "Borders" },      { "a", 1000, 1100, "Borders" },
        { "a", 1500, 1000, "Borders_3x2" },   { "a", 1000, 1500, "Borders_2x3" },  { "a", 4000, 3000, "Borders_3x2" },
        { "a", 1920, 1080, "Borders_16x9" },  { "a", 1080, 1920, "Borders_2x3" }, { "a", 3000, 1000, "Borders_16x9" },
        { "a", 1225, 1000, "Borders_3x2" },   { "a", 1220, 1000, "Borders" },
        { "a.png", 1920, 1080, "Borders_16x9" },
        { "b", 1920, 1080, "Borders_16x9" },  { "b", 1500, 1000, "Borders" },      { "c", 1920, 1080, "Borders" },
        { "a", 0, 0, "Borders" },             { "missing", 1920, 1080, "Borders" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (contentGroupForShape ("Borders", c.name, c.width, c.height), juce::String (c.group))
            << c.name << " " << c.width << "x" << c.height;

    // The first group keeps its own names and count: nothing that chooses by position sees the shapes.
    EXPECT_EQ (getContentImageCount ("Borders"), 3);
}

TEST_F (ContentArchiveTest, OptionWords)
{
    SxContentArchiveWriter w;
    w.addEntry ("Papers", "a.png", textBlock ("x"));
    w.setGroupText ("Papers_optionData", "size 512\tmode \"hard soft\"\r\n");
    write (w);

    // Option words come from the text of the group named with "_optionData" after it; a key's
    // value is the word after it, and tabs and CRLF also separate words.
    EXPECT_EQ (getContentOption ("Papers", "size"), "512");
    // Quotes keep "hard soft" together as one value, quotes included. So neither "soft\"" nor
    // "soft" counts as a key of its own.
    EXPECT_EQ (getContentOption ("Papers", "mode"), "\"hard soft\"");
    EXPECT_EQ (getContentOption ("Papers", "soft\""), "");
    EXPECT_EQ (getContentOption ("Papers", "soft"), "");
    EXPECT_EQ (getContentOption ("Papers", "absent"), "");
    EXPECT_EQ (getContentOption ("Other", "size"), "");
}

TEST_F (ContentArchiveTest, MissingArchiveGivesNothingAndIsTriedAgain)
{
    file.deleteFile();
    LogCounter log;
    // Re-reading a missing file must not count as damage and must log nothing.
    readContentArchiveIndex();

    EXPECT_EQ (getContentImageCount ("g"), 0);
    EXPECT_TRUE (getContentImageNames ("g", true).empty());
    EXPECT_EQ (loadContentImage ("g", "n"), nullptr);
    EXPECT_EQ (getContentArchiveVersion(), 0);
    EXPECT_FALSE (isContentArchiveDamaged());
    EXPECT_EQ (log.lines, 0);

    // Appearing later, it is found by the next call without an explicit re-read.
    SxContentArchiveWriter w;
    w.addEntry ("g", "n.png", textBlock ("late"));
    ASSERT_TRUE (w.writeTo (file));
    // No explicit re-read happens here, so a missing archive must not be remembered as empty.
    EXPECT_EQ (getContentImageCount ("g"), 1);
    EXPECT_EQ (blobText ("g", "n"), "late");
}

TEST_F (ContentArchiveTest, DamagedArchivesGiveNothingWithOneWarning)
{
    SxContentArchiveWriter w;
    write (sample (w));
    const auto good = w.toMemoryBlock();
    const auto indexPos = (int64_t) juce::ByteOrder::littleEndianInt64 (good.getData());

    // Overwrites `bytes` bytes at `offset` with `value`, least significant byte first, in a copy
    // of the good archive.
    auto patched = [&] (size_t offset, int64_t value, int bytes)
    {
        auto b = good;
        for (int i = 0; i < bytes; ++i)
            b[offset + (size_t) i] = (char) (uint8_t) ((uint64_t) value >> (8 * i));
        return b;
    };

    // The layout is built so that an entry at location 8 with size 4 reads "blob": position 12 in
    // the first 8 bytes, "blob" at bytes 8 to 11, the length at 12 and the index from byte 20.
    auto withIndex = [&] (const SxPropertySet& pairs)
    {
        // A valid header followed by the given index.
        auto idx = pairs.toBinaryData();
        const int64_t p = 12, len = (int64_t) idx.getSize();
        juce::MemoryBlock b (&p, 8);
        b.append ("blob", 4);
        b.append (&len, 8);
        b.append (idx.getData(), idx.getSize());
        return b;
    };

    // One group "g" with a single entry whose count, location and size come in as text, so each
    // can be made out of range.
    auto groupWith = [] (const char* count, const char* location, const char* size)
    {
        SxPropertySet table, pairs;
        table.setStringValue ("Count", count);
        table.setStringValue ("Name0", "n.png");
        table.setStringValue ("Location0", location);
        table.setStringValue ("Size0", size);
        table.saveAsXmlValue (pairs, "g");
        return pairs;
    };

    juce::MemoryBlock truncated (good.getData(), good.getSize() - 3);
    // The index length is set to 7 and followed by 7 bytes that do not form a valid index.
    auto garbageLen = patched ((size_t) indexPos, 7, 8);
    garbageLen.setSize ((size_t) indexPos + 8);
    garbageLen.append ("\xff\xff\xff\x7f" "abc", 7);

    struct Case { const char* what; juce::MemoryBlock bytes; };
    // Each case breaks one number (position, length, pair count, entry location, size or count) or
    // cuts the file. Each must give empty answers, the damaged flag, and exactly one log line.
    const Case cases[] = {
        { "short file",                  juce::MemoryBlock ("abc", 3) },
        { "index position past the end", patched (0, (int64_t) good.getSize() + 100, 8) },
        { "negative index position",     patched (0, -8, 8) },
        { "index position in header",    patched (0, 4, 8) },
        { "index length past the end",   patched ((size_t) indexPos, (int64_t) good.getSize(), 8) },
        { "huge index length",           patched ((size_t) indexPos, (int64_t) 1 << 40, 8) },
        { "negative index length",       patched ((size_t) indexPos, -1, 8) },
        { "truncated index",             truncated },
        { "garbage index",               garbageLen },
        { "negative pair count",         patched ((size_t) indexPos + 8, -1, 4) },
        { "entry past the end",          withIndex (groupWith ("1", "12", "100000")) },
        { "negative entry size",         withIndex (groupWith ("1", "8", "-4")) },
        { "negative entry location",     withIndex (groupWith ("1", "-8", "4")) },
        { "entry location beyond 2 GB",  withIndex (groupWith ("1", "99999999999", "4")) },
        { "count above the entries",     withIndex (groupWith ("2147483647", "8", "4")) },
    };

    for (const auto& c : cases)
    {
        LogCounter log;
        writeRaw (c.bytes);

        EXPECT_EQ (getContentImageCount ("Patinelle_Overlays"), 0) << c.what;
        EXPECT_EQ (getContentImageCount ("g"), 0) << c.what;
        EXPECT_TRUE (getContentImageNames ("Patinelle_Overlays", true).empty()) << c.what;
        EXPECT_EQ (blobText ("Patinelle_Overlays", "grunge-02"), "<none>") << c.what;
        EXPECT_EQ (blobText ("g", "n"), "<none>") << c.what;
        EXPECT_EQ (getContentArchiveVersion(), 0) << c.what;
        EXPECT_TRUE (getContentGroups().empty()) << c.what;
        EXPECT_TRUE (isContentArchiveDamaged()) << c.what;
        EXPECT_EQ (log.lines, 1) << c.what;
    }

    // The same layout with honest numbers reads, so the cases above fail on their damage.
    writeRaw (withIndex (groupWith ("1", "8", "4")));
    EXPECT_EQ (blobText ("g", "n"), "blob");
    EXPECT_FALSE (isContentArchiveDamaged());
    // A negative count gives no entries.
    writeRaw (withIndex (groupWith ("-3", "8", "4")));
    EXPECT_EQ (getContentImageCount ("g"), 0);
}

TEST_F (ContentArchiveTest, BlobShorterOnDiskThanIndexedGivesNoData)
{
    SxContentArchiveWriter w;
    w.addEntry ("g", "n", textBlock ("0123456789"));
    write (w);

    // The file shrinks after its index was read: the read comes up short.
    juce::MemoryBlock raw;
    file.loadFileAsData (raw);
    // The file is cut to 12 bytes after the index was read, too few for the header and the ten
    // stored bytes. So the read comes up short, and it must give null data rather than a partial
    // blob.
    raw.setSize (12);
    ASSERT_TRUE (file.replaceWithData (raw.getData(), raw.getSize()));

    SxContentBytes data;
    int size = 0;
    EXPECT_FALSE (readContentBlob ("g", "n", data, size));
    EXPECT_EQ (data, nullptr);
}

TEST (ContentArchiveDefaults, ArchiveLiesBesideTheExecutableUnderTheContentName)
{
    struct Host : SxAppHost
    {
        juce::String getApplicationName() const override   { return "Generic"; }
        juce::String getContentName() const override       { return "SomeContent"; }
    } host;

    SxAppHost::setInstance (&host);
    // With no file set, the archive is the executable's sibling named by the host's content name
    // plus ".bin".
    setContentArchiveFile ({});
    EXPECT_EQ (getContentArchiveFile(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("SomeContent.bin"));
    SxAppHost::setInstance (nullptr);
}

TEST (ContentArchiveXor, EveryByteFlipsWithTheKey)
{
    // An odd length of 67 leaves a tail after any whole words. A second xor with the same key must
    // restore every byte.
    std::vector<uint8_t> bytes (67);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t) (i * 7);

    auto copy = bytes;
    xorBytes (0x5c, copy.data(), copy.size());

    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ (copy[i], (uint8_t) (bytes[i] ^ 0x5c));

    xorBytes (0x5c, copy.data(), copy.size());
    EXPECT_EQ (copy, bytes);
}

TEST (ContentArchiveWriterRules, RefusesUnstorableNames)
{
    SxContentArchiveWriter w;
    // Empty names and the reserved version group are refused. A group holds either entries or
    // text, never both, in either order.
    EXPECT_FALSE (w.addEntry ("", "n", {}));
    EXPECT_FALSE (w.addEntry ("g", "", {}));
    EXPECT_FALSE (w.addEntry ("binaryFileVersion", "n", {}));
    EXPECT_TRUE (w.addEntry ("g", "n", {}));
    EXPECT_FALSE (w.setGroupText ("g", "text over entries"));
    EXPECT_TRUE (w.setGroupText ("t", "words"));
    EXPECT_FALSE (w.addEntry ("t", "n", {}));
}
