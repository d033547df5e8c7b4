/*
 * Exercises the reader and writer of JPEG sections, the Exif and IPTC report printers, and the
 * file-name helpers. All of these share global state: the section list from getJpegSections, the
 * record from getJpegImageInfo, the last fatal error and the output sink. Every test therefore
 * holds a JpegExifReadLock, and a CapturingSink collects listings and messages into strings for as
 * long as its scope lasts. The test files are synthetic: CameraFile puts an ExifBuilder block,
 * with a thumbnail at its end, in front of a small encoded picture whose JFIF header has been
 * removed. Edits follow one order: read with the image data, change the list, then write, after
 * which scanData compares the coded picture with that of the source.
 */
#include <gtest/gtest.h>

#include "core/images/exif/SxExifReport.h"
#include "core/images/exif/SxFileNames.h"
#include "core/images/exif/SxJpegSections.h"
#include "ImageFilesTestHelpers.h"

#include <sys/stat.h>

using namespace imagefiles_test;

namespace
{
    /** Collects the reader's listings and messages for the life of a test. */
    struct CapturingSink  : public JpegExifSink
    {
        // Installs this object as the global sink; the destructor sets the sink back to null, so
        // the sink lives exactly as long as the test scope that declares it.
        CapturingSink()             { setJpegExifSink (this); }
        ~CapturingSink() override   { setJpegExifSink (nullptr); }

        // Text is appended, never replaced, so a test clears the strings between steps it checks
        // separately.
        void writeListing (const char* text) override   { listings += text; }
        void writeMessage (const char* text) override   { messages += text; }

        // listings receives report text and messages receives warnings and errors.
        std::string listings, messages;
    };

    // Reads the whole file into memory for byte-for-byte comparison.
    Bytes readBytes (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        auto* p = static_cast<const uint8_t*> (block.getData());
        return Bytes (p, p + block.getSize());
    }

    /** The bytes after the start-of-scan section: the compressed picture. */
    Bytes scanData (const Bytes& jpeg)
    {
        // The same segment walk as in the strip tests: it starts after SOI and continues while
        // each segment begins with 0xFF.
        size_t pos = 2;

        while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF)
        {
            // Big-endian, and counting the two length bytes themselves.
            const size_t length = ((size_t) jpeg[pos + 2] << 8) | jpeg[pos + 3];

            // Everything after the scan header, up to and including the end-of-image marker.
            if (jpeg[pos + 1] == 0xDA)
                return Bytes (jpeg.begin() + (long) (pos + 2 + length), jpeg.end());

            pos += 2 + length;
        }

        // An empty result when no scan header is found.
        return {};
    }

    // Begins with the SOI bytes FF D8; the rest is a pattern, so different seeds give contents
    // that can be told apart.
    Bytes thumbnailBytes (size_t size, uint8_t seed)
    {
        Bytes b (size);

        // seed + i * 7 wraps to a byte; for seed 3 the bytes run 3, 10, 17 and so on.
        for (size_t i = 0; i < size; ++i)
            b[i] = (uint8_t) (seed + i * 7);

        b[0] = 0xFF;
        b[1] = 0xD8;
        return b;
    }

    /** What a camera writes: Exif first (no JFIF header) with make, date, resolution,
        an orientation of the chosen type and a thumbnail at the end of the block. */
    struct CameraFile
    {
        // Big-endian (Motorola) Exif when true, little-endian otherwise.
        bool motorola = false;
        // The stored type of the orientation tag: 3 is SHORT, 1 is BYTE, and anything else is
        // written as LONG.
        int orientationType = 3;
        // clearOrientation reports 6 as "rotate 90".
        int orientation = 6;
        Bytes thumbnail = thumbnailBytes (600, 3);
        bool withThumbnail = true;
        // The Exif resolution unit: 2 is inches, 3 is centimetres, 1 is none.
        int resolutionUnit = 2;
        std::vector<Segment> extra;     // after the Exif section

        // The block is built twice. The first build, with a thumbnail offset of 0, only measures
        // the TIFF size; the second uses that size as the offset, so the thumbnail appended to the
        // payload starts exactly at the end of the block.
        Bytes build() const
        {
            auto makeExif = [&] (uint32_t thumbOffset)
            {
                ExifBuilder exif (motorola);
                // Tags 271 and 272 are the camera make and model.
                exif.addAscii (0, 271, "Lumatek");
                exif.addAscii (0, 272, "LT-20");

                // Tag 274 is the orientation, stored with the type chosen above.
                if (orientationType == 3)       exif.addShort (0, 274, { orientation });
                else if (orientationType == 1)  exif.addBytes (0, 274, 1, { (uint8_t) orientation });
                else                            exif.addLong (0, 274, (uint32_t) orientation);

                // The X and Y resolutions differ, 300 and 200, so tests can tell which one went
                // where.
                exif.addRational (0, 282, { { 300, 1 } });
                exif.addRational (0, 283, { { 200, 1 } });
                exif.addShort (0, 296, { resolutionUnit });
                // Tag 306, the date and time that createMinimalExif copies.
                exif.addAscii (0, 306, "2024:03:05 10:20:30");

                if (withThumbnail)
                {
                    // A second directory, chained after the first, holds the thumbnail's offset
                    // (513, type LONG, count 1) and its length (514).
                    const int ifd1 = exif.addDirectory();
                    exif.setNext (0, ifd1);
                    exif.addRaw (ifd1, 513, 4, 1, thumbOffset);
                    exif.addLong (ifd1, 514, (uint32_t) thumbnail.size());
                }

                return exif;
            };

            // The two builds have the same size because the offset value has a fixed width.
            const auto size = (uint32_t) makeExif (0).build().size();
            auto payload = makeExif (size).buildPayload();

            if (withThumbnail)
                payload.insert (payload.end(), thumbnail.begin(), thumbnail.end());

            // Exif comes first, then the extra segments in the order given.
            std::vector<Segment> segments { { 0xE1, payload } };
            segments.insert (segments.end(), extra.begin(), extra.end());
            // The encoder's APP0 segment is removed so that Exif leads, as in a camera file.
            return insertSegments (removeSegments (encodeJpeg (quadrantImage (48, 32)), 0xE0), segments);
        }
    };

    /** Reads a file for editing. */
    int readForEdit (const juce::File& f)
    {
        // Both flags are needed before writing: writeJpegFile refuses a read that left out the
        // image data.
        return readJpegFile (f.getFullPathName().toRawUTF8(), jpegReadMetadata | jpegReadImage);
    }

    // The section types in list order.
    std::vector<int> sectionTypes()
    {
        std::vector<int> types;

        for (int i = 0; i < getJpegSectionCount(); ++i)
            types.push_back (getJpegSections()[i].type);

        return types;
    }

    juce::StringArray folderEntries (const juce::File& folder)
    {
        juce::StringArray names;

        // The first pass skips hidden entries and the second adds dot-named ones, so leftover
        // files are listed whether hidden or not.
        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            names.add (f.getFileName());

        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            names.addIfNotAlreadyThere (f.getFileName());

        // Sorted case-sensitively; the expected arrays are written in that order.
        names.sort (false);
        return names;
    }

    // Section data as the list holds it: two big-endian length bytes that count themselves, then
    // the text. "hello" gives 00 07 and five bytes, seven in all, the size passed to
    // createSection.
    Bytes comment (const std::string& text)
    {
        Bytes b { (uint8_t) ((text.size() + 2) >> 8), (uint8_t) (text.size() + 2) };
        b.insert (b.end(), text.begin(), text.end());
        return b;
    }

    // A malloc'd copy handed to createSection; the tests never free it.
    uint8_t* heapCopy (const Bytes& b)
    {
        auto* p = (uint8_t*) malloc (b.size());
        memcpy (p, b.data(), b.size());
        return p;
    }
}

//==============================================================================
TEST (JpegSections, EditsKeepTheCompressedPictureByteForByte)
{
    TempFolder temp;
    CameraFile camera;
    // Two extra application sections after Exif, for strip and remove E2 to act on.
    camera.extra = { { 0xE2, textBytes ("ICC_PROFILE stand-in") }, { 0xEB, textBytes ("vendor block") } };
    const auto original = camera.build();
    const auto in = temp.write ("camera.jpg", original);
    const auto out = temp.file ("out.jpg");

    // One edit between the read and the write, with the marker order expected afterwards.
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        std::vector<int> expectedTypes;   // before the compressed picture's tables and scan
    };

    // strip returns 1 and then 0 once nothing unlisted is left. The comment goes right after Exif,
    // minimal-exif keeps Exif's place, and remove E2 reports 1 and then 0 when none is left.
    const Case cases[] = {
        { "unchanged", [] {}, { 0xE1, 0xE2, 0xEB } },
        { "strip", [] { EXPECT_EQ (removeUnlistedSections(), 1); EXPECT_EQ (removeUnlistedSections(), 0); }, { 0xE1 } },
        { "comment", [] { ASSERT_NE (createSection (0xFE, heapCopy (comment ("hello")), 7), nullptr); }, { 0xE1, 0xFE, 0xE2, 0xEB } },
        { "minimal-exif", [] { EXPECT_EQ (createMinimalExif(), 1); }, { 0xE1, 0xE2, 0xEB } },
        { "remove E2", [] { EXPECT_EQ (removeSectionType (0xE2), 1); EXPECT_EQ (removeSectionType (0xE2), 0); }, { 0xE1, 0xEB } },
    };

    for (auto& c : cases)
    {
        // The lock guards the global section list across one read, edit and write.
        const JpegExifReadLock lock;
        CapturingSink sink;
        // Each case reads the unedited camera file again, so edits never pile up.
        ASSERT_EQ (readForEdit (in), 1) << c.name;
        c.edit();
        // The last fatal error is added to the failure message.
        ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1) << c.name << getLastExifFatalError();

        const auto written = readBytes (out);
        // However the sections change, the coded picture is copied unchanged.
        EXPECT_EQ (scanData (written), scanData (original)) << c.name;
        ASSERT_GE (written.size(), 4u);
        // Bytes 0 and 1 are SOI and byte 2 is the next 0xFF, so byte 3 is the code of the first
        // marker.
        EXPECT_EQ (written[3], 0xE1) << c.name << ": a list beginning with Exif gets no JFIF header";

        auto segments = listSegments (written);
        std::vector<int> leading;

        // Collects the application and comment markers, all of which are 0xE0 or above, in file
        // order.
        for (auto& s : segments)
            if (s.marker >= 0xE0 && s.marker != 0xDB)
                leading.push_back (s.marker);

        EXPECT_EQ (leading, c.expectedTypes) << c.name;
        // No case may print a warning.
        EXPECT_EQ (sink.messages, "") << c.name;
    }

    // Written back unchanged, a camera file is the same file.
    {
        const JpegExifReadLock lock;
        ASSERT_EQ (readForEdit (in), 1);
        ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1);
        EXPECT_EQ (readBytes (out), original);
    }
}

TEST (JpegSections, AJfifHeaderIsWrittenBackFirstWithItsDensity)
{
    // What the encoder writes before the camera's Exif is copied: JFIF at 350 dots per
    // inch, while the Exif block says 72. Written back, the JFIF header leads, unchanged.
    TempFolder temp;
    CameraFile camera;
    const auto cameraBytes = camera.build();
    // An 18-byte APP0 segment: the marker, length 16, the JFIF identifier, version 1.1, unit 1,
    // and the density bytes 0x015E for both axes.
    const Bytes jfif { 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 1, 0x01, 0x5E, 0x01, 0x5E, 0, 0 };
    Bytes original { 0xFF, 0xD8 };
    original.insert (original.end(), jfif.begin(), jfif.end());
    // The camera file's own SOI is skipped, because original already has one.
    original.insert (original.end(), cameraBytes.begin() + 2, cameraBytes.end());
    const auto in = temp.write ("saved.jpg", original);

    // Each pass writes back over in, so the second pass reads the file that the first one wrote.
    for (const bool withComment : { false, true })
    {
        const JpegExifReadLock lock;
        ASSERT_EQ (readForEdit (in), 1);

        if (withComment)
        {
            // A comment placed after Exif must not push the JFIF header off the front.
            ASSERT_NE (createSection (0xFE, heapCopy (comment ("hello")), 7), nullptr);
        }

        ASSERT_EQ (writeJpegFile (in.getFullPathName().toRawUTF8()), 1) << getLastExifFatalError();
        const auto written = readBytes (in);
        // Room for SOI, the header, and at least the next marker's code and length.
        ASSERT_GT (written.size(), 2 + jfif.size() + 4);
        EXPECT_EQ (Bytes (written.begin() + 2, written.begin() + 2 + (long) jfif.size()), jfif) << withComment;
        // Index 2 + 18 is the next 0xFF, and the byte after it is the marker code.
        EXPECT_EQ (written[2 + jfif.size() + 1], 0xE1) << "Exif follows the JFIF header";
        EXPECT_EQ (scanData (written), scanData (original));
    }
}

TEST (JpegSections, MinimalExifIsTheDocumentedBlockAndReadsBackElsewhere)
{
    TempFolder temp;
    CameraFile camera;
    const auto in = temp.write ("camera.jpg", camera.build());
    const JpegExifReadLock lock;
    ASSERT_EQ (readForEdit (in), 1);
    // Replaces the camera's Exif with a fixed-layout block built from the record.
    ASSERT_EQ (createMinimalExif(), 1);

    auto* exif = findSection (0xE1);
    ASSERT_NE (exif, nullptr);
    // 134 bytes, including the two length bytes.
    ASSERT_EQ (exif->size, 134u);
    // The new section is first in the list.
    EXPECT_EQ (exif, getJpegSections());
    const uint8_t* d = exif->data;
    // The length bytes 0x0086 (134), the six-byte Exif identifier, a little-endian TIFF header
    // with its first directory at offset 8, and that directory's entry count of 2.
    EXPECT_EQ (Bytes (d, d + 18), (Bytes { 0x00, 0x86, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0 }));
    // Offsets into d count from the length bytes, eight before the TIFF header, so d + 84 is TIFF
    // offset 76, the DateTimeOriginal value that the walk below finds.
    EXPECT_EQ (std::string ((const char*) d + 46), "2024:03:05 10:20:30");
    EXPECT_EQ (std::string ((const char*) d + 84), "2024:03:05 10:20:30");
    // 126 is 134 minus the eight bytes before the TIFF header, which is the length of the TIFF
    // block.
    EXPECT_EQ (d[114], 126) << "the thumbnail offset points at the block's end";
    // The minimal block holds no thumbnail.
    EXPECT_EQ (getJpegImageInfo().thumbnailSize, 0u);

    // Read back by a plain walk of the TIFF structure: first directory, its Exif
    // link, the DateTimeOriginal entry's offset and text.
    const uint8_t* tiff = d + 8;
    // Little-endian readers, matching the II header.
    auto u16 = [&] (size_t at) { return (uint32_t) tiff[at] | ((uint32_t) tiff[at + 1] << 8); };
    auto u32 = [&] (size_t at) { return u16 (at) | (u16 (at + 2) << 16); };
    auto entryValue = [&] (uint32_t directory, uint32_t tag) -> uint32_t
    {
        // Entries are 12 bytes each and follow the directory's two-byte count; the tag comes first
        // and the value or offset is at byte 8. A missing tag gives 0.
        for (uint32_t i = 0; i < u16 (directory); ++i)
            if (u16 (directory + 2 + 12 * i) == tag)
                return u32 (directory + 2 + 12 * i + 8);

        return 0;
    };
    // u32 (4) is the first directory's offset, and tag 34665 links to the Exif directory.
    const uint32_t exifDirectory = entryValue (u32 (4), 34665);
    ASSERT_EQ (exifDirectory, 58u);
    // Tag 36867 is DateTimeOriginal; its value is the offset of its text.
    const uint32_t dateAt = entryValue (exifDirectory, 36867);
    ASSERT_EQ (dateAt, 76u);
    EXPECT_EQ (std::string ((const char*) tiff + dateAt), "2024:03:05 10:20:30");

    // Without a date in the record, the file's own time is used.
    getJpegImageInfo().numDateTimeTags = 0;
    getJpegImageInfo().fileDateTime = 0;
    // Nineteen characters plus the terminator.
    char expected[20];
    formatFileDateTime (expected);
    // Run a second time, on the block that the first call created.
    ASSERT_EQ (createMinimalExif(), 1);
    EXPECT_EQ (std::string ((const char*) findSection (0xE1)->data + 46), expected);
}

TEST (JpegSections, ClearOrientationSetsEveryStoredTypeToOne)
{
    TempFolder temp;
    // Orientation stored as SHORT (3), BYTE (1) or LONG (4), in both byte orders, with the name
    // that clearOrientation returns for each value.
    struct Case { int type; bool motorola; int orientation; const char* name; };
    const Case cases[] = { { 3, false, 6, "rotate 90" }, { 3, true, 6, "rotate 90" }, { 1, false, 3, "rotate 180" },
                           { 4, false, 8, "rotate 270" }, { 4, true, 2, "flip horizontal" } };

    for (auto& c : cases)
    {
        CameraFile camera;
        camera.orientationType = c.type;
        camera.motorola = c.motorola;
        camera.orientation = c.orientation;
        // Each case overwrites o.jpg, so only the current case's file is read.
        const auto in = temp.write ("o.jpg", camera.build());
        const auto out = temp.file ("o-out.jpg");

        const JpegExifReadLock lock;
        ASSERT_EQ (readForEdit (in), 1);
        // The value must be read correctly whatever the stored type and byte order.
        ASSERT_EQ (getJpegImageInfo().orientation, c.orientation);
        // Sets the stored value in the section's bytes to 1 and returns the name of the old value.
        const char* name = clearOrientation();
        ASSERT_NE (name, nullptr);
        EXPECT_STREQ (name, c.name);
        EXPECT_EQ (getJpegImageInfo().orientation, c.orientation) << "the record keeps what was read";
        ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1);

        // A fresh read of the written file sees 1.
        EXPECT_EQ (readJpegImageInfo (out.getFullPathName().toRawUTF8()).orientation, 1) << c.name;
    }
}

TEST (JpegSections, OrientationValuesAreForgottenWithTheirSection)
{
    TempFolder temp;
    CameraFile camera;
    const auto in = temp.write ("o.jpg", camera.build());
    const auto newThumb = temp.write ("t.jpg", thumbnailBytes (900, 11));
    const JpegExifReadLock lock;

    // The section is reallocated by a thumbnail swap: the values move along.
    ASSERT_EQ (readForEdit (in), 1);
    // The swap happens first, and clearOrientation must still find the stored value afterwards.
    ASSERT_EQ (replaceThumbnail (newThumb.getFullPathName().toRawUTF8()), 1);
    EXPECT_STREQ (clearOrientation(), "rotate 90");
    const auto out = temp.file ("o-out.jpg");
    ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1);
    EXPECT_EQ (readJpegImageInfo (out.getFullPathName().toRawUTF8()).orientation, 1);

    // Released sections take their values with them.
    for (auto release : std::vector<std::function<void()>> { [] { removeSectionType (0xE1); },
                                                             [] { createMinimalExif(); },
                                                             [] { resetJpegExifInfo(); } })
    {
        // Each release path starts from a fresh read.
        ASSERT_EQ (readForEdit (in), 1);
        release();
        // None of the three leaves a stored orientation to clear.
        EXPECT_EQ (clearOrientation(), nullptr);
    }
}

TEST (JpegSections, ThumbnailsAreSavedReplacedAndRemoved)
{
    TempFolder temp;
    CameraFile camera;
    const auto in = temp.write ("camera.jpg", camera.build());
    const auto saved = temp.file ("thumb.jpg");
    // 1500 bytes, unlike the camera's 600.
    const auto replacement = thumbnailBytes (1500, 40);
    const auto newThumb = temp.write ("new.jpg", replacement);
    const auto out = temp.file ("out.jpg");
    const JpegExifReadLock lock;
    CapturingSink sink;

    ASSERT_EQ (readForEdit (in), 1);
    // The saved thumbnail is exactly the bytes after the camera's Exif block.
    ASSERT_EQ (saveThumbnail (saved.getFullPathName().toRawUTF8()), 1);
    EXPECT_EQ (readBytes (saved), camera.thumbnail);

    // The replacement is written out and read back from out, to check that it survives a round
    // trip.
    ASSERT_EQ (replaceThumbnail (newThumb.getFullPathName().toRawUTF8()), 1);
    ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1);
    ASSERT_EQ (readForEdit (out), 1);
    EXPECT_EQ (getJpegImageInfo().thumbnailSize, replacement.size());
    ASSERT_EQ (saveThumbnail (saved.getFullPathName().toRawUTF8()), 1);
    EXPECT_EQ (readBytes (saved), replacement);
    // After the swap, the section's size still agrees with its own length bytes.
    EXPECT_EQ (findSection (0xE1)->size, (uint32_t) ((findSection (0xE1)->data[0] << 8) | findSection (0xE1)->data[1]));

    // Removing: the block ends where the thumbnail began, and a second removal does nothing.
    const auto sizeBefore = findSection (0xE1)->size;
    // Null means remove.
    ASSERT_EQ (replaceThumbnail (nullptr), 1);
    // Only the thumbnail's bytes go; the block before it stays.
    EXPECT_EQ (findSection (0xE1)->size, sizeBefore - replacement.size());
    EXPECT_EQ (replaceThumbnail (nullptr), 0);
    EXPECT_EQ (saveThumbnail (saved.getFullPathName().toRawUTF8()), 0);
    // Only one message in the whole test, the one saying there is no thumbnail.
    EXPECT_EQ (sink.messages, "Image contains no thumbnail\n");
}

TEST (JpegSections, ThumbnailFailuresLeaveTheSectionAlone)
{
    TempFolder temp;
    CameraFile camera;
    const auto in = temp.write ("camera.jpg", camera.build());
    // 70000 bytes cannot fit in one section, whose length field is 16 bits.
    const auto huge = temp.write ("huge.jpg", thumbnailBytes (70000, 1));
    const JpegExifReadLock lock;
    CapturingSink sink;

    ASSERT_EQ (readForEdit (in), 1);
    // A snapshot of the Exif bytes, to show that the failures change nothing.
    const Bytes before (findSection (0xE1)->data, findSection (0xE1)->data + findSection (0xE1)->size);

    EXPECT_EQ (replaceThumbnail (huge.getFullPathName().toRawUTF8()), 0);
    EXPECT_STREQ (getLastExifFatalError(), "Thumbnail is too large to insert into exif header");
    EXPECT_EQ (replaceThumbnail (temp.file ("missing.jpg").getFullPathName().toRawUTF8()), 0);
    EXPECT_STREQ (getLastExifFatalError(), "Could not read thumbnail file");
    EXPECT_EQ (Bytes (findSection (0xE1)->data, findSection (0xE1)->data + findSection (0xE1)->size), before);

    // Offsets that the file claims but the section cannot hold are refused.
    getJpegImageInfo().thumbnailOffset = 60000;
    // 60000 lies far past the end of this section, so both calls refuse, and the save creates no
    // file.
    EXPECT_EQ (saveThumbnail (temp.file ("t.jpg").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (replaceThumbnail (nullptr), 0);
    EXPECT_FALSE (temp.file ("t.jpg").exists());

    // No thumbnail at all: a removal is silent, an addition says it cannot be done.
    CameraFile plain;
    // A camera file without the second directory.
    plain.withThumbnail = false;
    const auto noThumb = temp.write ("plain.jpg", plain.build());
    ASSERT_EQ (readForEdit (noThumb), 1);
    // Cleared so that the next check sees only the removal's output.
    sink.messages.clear();
    EXPECT_EQ (replaceThumbnail (nullptr), 0);
    EXPECT_EQ (sink.messages, "");
    EXPECT_EQ (replaceThumbnail (huge.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (sink.messages, "Image contains no thumbnail to replace - add is not possible\n");
}

TEST (JpegSections, WritingNeedsTheImageDataAndNeverDamagesTheTarget)
{
    TempFolder temp;
    CameraFile camera;
    const auto original = camera.build();
    const auto in = temp.write ("camera.jpg", original);
    const auto folder = in.getParentDirectory();
    const JpegExifReadLock lock;

    // Released image data: refused, the target untouched.
    ASSERT_EQ (readForEdit (in), 1);
    // Drops every section except Exif, the image data included.
    discardAllButExif();
    EXPECT_EQ (sectionTypes(), (std::vector<int> { 0xE1 }));
    // Refused, and the file stays as it was.
    EXPECT_EQ (writeJpegFile (in.getFullPathName().toRawUTF8()), 0);
    EXPECT_STREQ (getLastExifFatalError(), "Can't write back - didn't read all");

    // Read without the image: the same.
    ASSERT_EQ (readJpegFile (in.getFullPathName().toRawUTF8(), jpegReadMetadata), 1);
    // Metadata alone is not enough to write.
    EXPECT_EQ (writeJpegFile (in.getFullPathName().toRawUTF8()), 0);

    // A target that cannot be replaced (a folder) fails without leaving anything.
    ASSERT_EQ (readForEdit (in), 1);
    // A folder where the file would go cannot be replaced.
    const auto blocked = folder.getChildFile ("blocked.jpg");
    blocked.createDirectory();
    EXPECT_EQ (writeJpegFile (blocked.getFullPathName().toRawUTF8()), 0);
    // The folder survives the failed write.
    EXPECT_TRUE (blocked.isDirectory());
    // A path inside a folder that does not exist fails too.
    EXPECT_EQ (writeJpegFile (folder.getChildFile ("no-such-folder/x.jpg").getFullPathName().toRawUTF8()), 0);

    // None of the failures touched the source or left a stray file in the folder.
    EXPECT_EQ (readBytes (in), original);
    EXPECT_EQ (folderEntries (folder), juce::StringArray ({ "blocked.jpg", "camera.jpg" }));

    // Written over itself, the file is replaced whole and keeps its permissions.
    chmod (in.getFullPathName().toRawUTF8(), 0640);
    // A successful write over the source itself.
    ASSERT_EQ (writeJpegFile (in.getFullPathName().toRawUTF8()), 1);
    EXPECT_EQ (readBytes (in), original);
    struct stat st;
    ASSERT_EQ (stat (in.getFullPathName().toRawUTF8(), &st), 0);
    // The permission bits set above survive the replacement.
    EXPECT_EQ (st.st_mode & 0777, 0640u);
    // No extra file is left behind.
    EXPECT_EQ (folderEntries (folder), juce::StringArray ({ "blocked.jpg", "camera.jpg" }));
}

TEST (JpegSections, FilesCutShortAreRefusedAndNothingIsWritten)
{
    TempFolder temp;
    CameraFile camera;
    const auto original = camera.build();
    // The offset of the first coded byte: the file size minus everything from there on.
    const size_t scanStart = original.size() - scanData (original).size();

    // Inside a section, right after the scan header, in the middle of the scan, and
    // just before the end-of-image marker.
    for (size_t cut : { (size_t) 1, (size_t) 30, scanStart - 1, scanStart, scanStart + 20, original.size() - 1 })
    {
        const Bytes truncated (original.begin(), original.begin() + (long) cut);
        const auto f = temp.write ("cut.jpg", truncated);
        const JpegExifReadLock lock;
        CapturingSink sink;

        // Every cut is refused at read time, even one that keeps all but the last byte.
        EXPECT_EQ (readForEdit (f), 0) << cut;
        // With nothing read, the write fails and leaves the cut file as it was.
        EXPECT_EQ (writeJpegFile (f.getFullPathName().toRawUTF8()), 0) << cut;
        EXPECT_EQ (readBytes (f), truncated) << cut;
        // Only the cut file is in the folder; nothing else appeared.
        EXPECT_EQ (folderEntries (f.getParentDirectory()), juce::StringArray ({ "cut.jpg" })) << cut;
    }

    // Not a JPEG at all.
    const auto text = temp.write ("cut.jpg", textBytes ("just some text"));
    const JpegExifReadLock lock;
    CapturingSink sink;
    // A text file is refused as well.
    EXPECT_EQ (readForEdit (text), 0);
}

TEST (JpegSections, TheJfifHeaderCarriesTheExifResolutionOnceExifIsGone)
{
    TempFolder temp;
    struct Case { int unit; int expectedUnits; int x, y; };
    // Exif unit 2 gives JFIF unit 1 and Exif unit 3 gives JFIF unit 2, both at 300 x 200; Exif
    // unit 1 gives JFIF unit 1 with 300 on both axes.
    const Case cases[] = { { 2, 1, 300, 200 }, { 3, 2, 300, 200 }, { 1, 1, 300, 300 } };

    for (auto& c : cases)
    {
        CameraFile camera;
        camera.resolutionUnit = c.unit;
        const auto in = temp.write ("r.jpg", camera.build());
        const auto out = temp.file ("r-out.jpg");
        const JpegExifReadLock lock;

        ASSERT_EQ (readForEdit (in), 1);
        // With Exif removed, the file written starts with a JFIF header that carries the
        // resolution read from Exif.
        ASSERT_EQ (removeSectionType (0xE1), 1);
        ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1);

        const auto written = readBytes (out);
        ASSERT_GT (written.size(), 20u);
        // Bytes 2 to 19, the whole 18-byte APP0 segment.
        const Bytes header (written.begin() + 2, written.begin() + 20);
        EXPECT_EQ (header, (Bytes { 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, (uint8_t) c.expectedUnits,
                                    (uint8_t) (c.x >> 8), (uint8_t) c.x, (uint8_t) (c.y >> 8), (uint8_t) c.y, 0, 0 }))
            << "unit " << c.unit;
        // The coded picture is unchanged.
        EXPECT_EQ (scanData (written), scanData (readBytes (in)));
    }
}

TEST (JpegSections, CreateSectionPlacesAndChecksSections)
{
    TempFolder temp;
    // Three small Exif blocks, each holding only a make.
    ExifBuilder a, b, c;
    a.addAscii (0, 271, "A");
    b.addAscii (0, 271, "B");
    c.addAscii (0, 271, "C");
    const auto in = temp.write ("three.jpg", insertSegments (removeSegments (encodeJpeg (quadrantImage (16, 16)), 0xE0),
                                                              { { 0xE1, a.buildPayload() }, { 0xE1, b.buildPayload() },
                                                                { 0xE1, c.buildPayload() } }));
    const JpegExifReadLock lock;
    CapturingSink sink;
    ASSERT_EQ (readForEdit (in), 1);
    // The three Exif sections are at indexes 0 to 2, so the quantisation table follows at 3.
    ASSERT_EQ (getJpegSections()[3].type, 0xDB);

    // A three-byte comment, two length bytes and "x", goes after the last application section and
    // before the tables.
    auto* added = createSection (0xFE, heapCopy (comment ("x")), 3);
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added - getJpegSections(), 3);
    EXPECT_EQ (getJpegSections()[3].type, 0xFE);

    // A new Exif section goes to the front of the list.
    added = createSection (0xE1, heapCopy (comment ("Exif")), 6);
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added - getJpegSections(), 0);

    // Sizes a section cannot have, or length bytes that say otherwise.
    const int count = getJpegSectionCount();
    // Size 1 cannot even hold the length bytes.
    EXPECT_EQ (createSection (0xFE, heapCopy ({ 0, 1 }), 1), nullptr);
    // The length bytes say 5 while the size says 4.
    EXPECT_EQ (createSection (0xFE, heapCopy (comment ("abc")), 4), nullptr);
    // 65536 is more than two length bytes can state.
    EXPECT_EQ (createSection (0xFE, heapCopy (comment ("abc")), 65536), nullptr);
    EXPECT_EQ (createSection (0xFE, nullptr, 5), nullptr);
    // None of the refused calls changed the list.
    EXPECT_EQ (getJpegSectionCount(), count);
}

TEST (JpegSections, AThousandSectionsAtMost)
{
    TempFolder temp;
    // The base picture's own sections plus n copies of a tiny APP2 segment.
    const auto base = encodeJpeg (quadrantImage (16, 16));

    for (int n : { 900, 1100 })
    {
        std::vector<Segment> many ((size_t) n, Segment { 0xE2, textBytes ("x") });
        const auto f = temp.write ("many.jpg", insertSegments (base, many));
        const JpegExifReadLock lock;
        CapturingSink sink;
        // A limit of a thousand sections lies between 900 and 1100 added ones.
        EXPECT_EQ (readForEdit (f), n < 1000 ? 1 : 0) << n;

        if (n > 1000)
        {
            // Going over the limit is reported as a fatal error.
            EXPECT_STREQ (getLastExifFatalError(), "Too many sections in jpg file");
        }
    }
}

TEST (JpegSections, AUserCommentIsTrimmedInTheCopyOnly)
{
    TempFolder temp;
    ExifBuilder exif;
    // The comment lives in the Exif sub-directory, linked from the first directory by tag 34665.
    const int sub = exif.addDirectory();
    exif.addLink (0, 34665, sub);
    // An eight-byte character-code prefix, "ASCII" and three zeros, then the text with four
    // trailing spaces.
    Bytes value = textBytes ("ASCII");
    value.insert (value.end(), { 0, 0, 0 });
    const auto words = textBytes ("Hello    ");
    value.insert (value.end(), words.begin(), words.end());
    // Tag 37510, with type 7 (undefined bytes).
    exif.addBytes (sub, 37510, 7, value);
    const auto original = jpegWithExif (exif);
    const auto in = temp.write ("c.jpg", original);
    const auto out = temp.file ("c-out.jpg");

    const JpegExifReadLock lock;
    ASSERT_EQ (readForEdit (in), 1);
    // The record holds the text without its prefix or trailing spaces.
    EXPECT_STREQ (getJpegImageInfo().comments, "Hello");
    ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1);

    const auto written = readBytes (out);
    const auto before = listSegments (original), after = listSegments (written);
    ASSERT_FALSE (after.empty());
    EXPECT_EQ (after[0].marker, 0xE1);
    // The section written is the one that was read, trailing spaces included.
    EXPECT_EQ (after[0].payload, before[0].payload);
}

//==============================================================================
TEST (ExifReport, ParsesDates)
{
    // ok is the expected return value; the other fields are checked only when it is 1.
    struct Case { const char* text; int ok, year, month, day, hour, minute, second; };
    // Colon, dot and ISO forms are accepted, and missing seconds count as 0. A date without a
    // time, an empty string and plain text are refused.
    const Case cases[] = {
        { "2004:07:15 12:30", 1, 2004, 7, 15, 12, 30, 0 },
        { "07.15.2004 12:30:00", 1, 2004, 7, 15, 12, 30, 0 },
        { "2024:03:05 10:20:30", 1, 2024, 3, 5, 10, 20, 30 },
        { "2004-07-15T08:09:10", 1, 2004, 7, 15, 8, 9, 10 },
        { "2004:07:15", 0, 0, 0, 0, 0, 0, 0 },
        { "", 0, 0, 0, 0, 0, 0, 0 },
        { "not a date", 0, 0, 0, 0, 0, 0, 0 },
    };

    for (auto& c : cases)
    {
        struct tm t {};
        // Preset to 99, so the check below shows that missing seconds are set to 0 and not left
        // alone.
        t.tm_sec = 99;
        ASSERT_EQ (parseExifDateTime (&t, c.text), c.ok) << c.text;
        // tm_wday is -1 after every call, whether it succeeds or not.
        EXPECT_EQ (t.tm_wday, -1);

        if (c.ok)
        {
            EXPECT_EQ (t.tm_year + 1900, c.year) << c.text;
            EXPECT_EQ (t.tm_mon + 1, c.month) << c.text;
            EXPECT_EQ (t.tm_mday, c.day) << c.text;
            EXPECT_EQ (t.tm_hour, c.hour) << c.text;
            EXPECT_EQ (t.tm_min, c.minute) << c.text;
            EXPECT_EQ (t.tm_sec, c.second) << c.text;
            // -1 means unknown, as C's mktime understands it.
            EXPECT_EQ (t.tm_isdst, -1);
        }
    }
}

TEST (ExifReport, FullAndConciseReportTexts)
{
    const JpegExifReadLock lock;
    // Clears the record before the fields are set by hand.
    discardJpegExifInfo();
    auto& info = getJpegImageInfo();
    strcpy (info.fileName, "photo.jpg");
    strcpy (info.cameraMake, "Lumatek");
    strcpy (info.cameraModel, "LT-20");
    strcpy (info.dateTime, "2024:03:05 10:20:30");
    info.width = 4000;
    info.height = 3000;
    info.orientation = 6;
    info.isColor = 1;
    // 25 prints "Yes (auto)"; 24, set below, drops "(flash)" from the concise line.
    info.flashUsed = 25;
    info.focalLength = 35.0f;
    info.focalLength35mmEquiv = 52;
    // 0.008 s prints as 0.0080 and as 1/125.
    info.exposureTime = 0.008f;
    info.apertureFNumber = 5.6f;
    // -1 prints as Infinite.
    info.distance = -1;
    info.isoEquivalent = 200;
    info.whiteBalance = 0;
    info.lightSource = 9;
    info.meteringMode = 5;
    info.exposureProgram = 2;
    // 0xC2 is the progressive frame type.
    info.process = 0xC2;
    info.qualityGuess = 92;
    // Each line of the comment gets its own prefix, and a blank line ends the listing.
    strcpy (info.comments, "line one\nline two\n");

    CapturingSink sink;
    printImageInfo (0);
    EXPECT_EQ (sink.listings,
               "Camera make  : Lumatek\n"
               "Camera model : LT-20\n"
               "Date/Time    : 2024:03:05 10:20:30\n"
               "Resolution   : 4000 x 3000\n"
               "Orientation  : rotate 90\n"
               "Flash used   : Yes (auto)\n"
               "Focal length : 35.0mm  (35mm equivalent: 52mm)\n"
               "Exposure time: 0.0080 s  (1/125)\n"
               "Aperture     : f/5.6\n"
               "Focus dist.  : Infinite\n"
               "ISO equiv.   : 200\n"
               "Whitebalance : Auto\n"
               "Light Source : Fine weather\n"
               "Metering Mode: pattern\n"
               "Exposure     : program (auto)\n"
               "Jpeg process : Progressive\n"
               "JPEG Quality : 92\n"
               "Comment      : line one\nComment      : line two\n\n");

    sink.listings.clear();
    printConciseImageInfo();
    // The concise line gives the name, size, exposure, aperture, 35 mm focal length and flash.
    EXPECT_EQ (sink.listings, "\"photo.jpg\" 4000x3000 (1/125) f/5.6 f(35)=52mm (flash)\n");

    // Without flash and in greyscale, "(bw)" takes the place of "(flash)", 2 s prints as 2.0
    // instead of a fraction, and the white balance does not appear.
    info.flashUsed = 24;
    info.isColor = 0;
    info.exposureTime = 2.0f;
    info.whiteBalance = 2;
    sink.listings.clear();
    printConciseImageInfo();
    EXPECT_EQ (sink.listings, "\"photo.jpg\" 4000x3000 (2.0) f/5.6 f(35)=52mm (bw)\n");
    // Leaves the record empty for the next test.
    discardJpegExifInfo();
}

namespace
{
    /** An APP13 section (from its length bytes on) with IPTC records in a 0x0404 block,
        after one other resource block. */
    Bytes iptcSection (const std::vector<std::pair<int, std::string>>& records)
    {
        Bytes body;
        // Appends the bytes of a string to body.
        const auto put = [&] (const std::string& s) { body.insert (body.end(), s.begin(), s.end()); };
        // The Photoshop signature and its terminating zero.
        put (std::string ("Photoshop 3.0", 13));
        body.push_back (0);
        put ("8BIM");
        body.insert (body.end(), { 0x03, 0xED, 0x00, 0x00, 0x02, 0xAA, 0xBB });   // other block: empty name, 2 data bytes
        put ("8BIM");
        body.insert (body.end(), { 0x04, 0x04, 0x00, 0x00 });   // IPTC block, empty name
        Bytes data;

        for (auto& r : records)
        {
            // Each record is 1C, record 2, the dataset number and a big-endian two-byte length,
            // then the text.
            data.insert (data.end(), { 0x1C, 0x02, (uint8_t) r.first, (uint8_t) (r.second.size() >> 8), (uint8_t) r.second.size() });
            data.insert (data.end(), r.second.begin(), r.second.end());
        }

        // The 0x0404 block's four-byte big-endian size, whose top two bytes are always zero here.
        body.insert (body.end(), { 0, 0, (uint8_t) (data.size() >> 8), (uint8_t) data.size() });
        body.insert (body.end(), data.begin(), data.end());

        // The section's own two length bytes count themselves, as in comment.
        Bytes section { (uint8_t) ((body.size() + 2) >> 8), (uint8_t) (body.size() + 2) };
        section.insert (section.end(), body.begin(), body.end());
        return section;
    }
}

TEST (ExifReport, IptcRecordsAndDamagedSections)
{
    const JpegExifReadLock lock;
    CapturingSink sink;
    // Dataset 0 holds the record version as two bytes; 5, 25 and 120 print as object name,
    // keywords and caption, and 200 gets no line.
    const auto section = iptcSection ({ { 0, std::string ("\x00\x04", 2) }, { 5, "Harbour" }, { 25, "boats" },
                                        { 120, "Evening light" }, { 200, "ignored" } });

    printIptcSection (section.data(), (unsigned) section.size());
    EXPECT_EQ (sink.listings, "======= IPTC data: =======\n"
                              "Record vers.  : 4\n"
                              "Object Name   : Harbour\n"
                              "Keywords      : boats\n"
                              "Caption       : Evening light\n");
    // A well-formed section prints no message.
    EXPECT_EQ (sink.messages, "");

    // Every shorter length, from a buffer of exactly that size: nothing is read past it.
    for (size_t n = 0; n < section.size(); ++n)
    {
        // A heap buffer of exactly n bytes, at least one so that new gets a size, so a memory
        // checker can catch any read past n.
        std::unique_ptr<uint8_t[]> exact (new uint8_t[n > 0 ? n : 1]);
        memcpy (exact.get(), section.data(), n);
        // The output is not checked here, only that each prefix can be read.
        printIptcSection (exact.get(), (unsigned) n);
    }

    // A record longer than the section warns.
    auto damaged = section;
    // The last record is 7 bytes of text after its 2-byte length, so size - 9 is the length's high
    // byte, and the length becomes 0x7F07.
    damaged[damaged.size() - 9] = 0x7F;     // the last record's length
    sink.messages.clear();
    printIptcSection (damaged.data(), (unsigned) damaged.size());
    // The overlong length produces a corruption message.
    EXPECT_NE (sink.messages.find ("Pointer corruption in IPTC"), std::string::npos) << sink.messages;
}

//==============================================================================
TEST (JpegFileNames, RenamesTheFilesOfAPhotographOnly)
{
    TempFolder temp;
    const auto folder = temp.file ("x").getParentDirectory();

    // Files named after the photograph, one that only shares a prefix, an unrelated one, and a
    // target that already exists.
    for (auto name : { "img.jpg", "img.xmp", "img.raw.txt", "imgs.jpg", "other.jpg", "new.xmp" })
        folder.getChildFile (name).replaceWithText (name);

    // A directory with the photograph's base name.
    folder.getChildFile ("img.d").createDirectory();

    const JpegExifReadLock lock;
    CapturingSink sink;
    const auto base = folder.getFullPathName() + "/";
    // Two renames: img.jpg to new.jpg and img.raw.txt to new.txt. img.xmp stays because new.xmp
    // already exists.
    EXPECT_EQ (renameAssociatedFiles ((base + "img.jpg").toRawUTF8(), (base + "new").toRawUTF8()), 2);

    // imgs.jpg, other.jpg and the img.d directory are untouched.
    EXPECT_EQ (folderEntries (folder), juce::StringArray ({ "img.d", "img.xmp", "imgs.jpg", "new.jpg", "new.txt", "new.xmp", "other.jpg" }));
    EXPECT_EQ (folder.getChildFile ("new.xmp").loadFileAsString(), "new.xmp") << "an existing file is never replaced";
    // Only the last extension is kept, so img.raw.txt becomes new.txt.
    EXPECT_EQ (folder.getChildFile ("new.txt").loadFileAsString(), "img.raw.txt");
    EXPECT_NE (sink.messages.find ("already exists"), std::string::npos);
    // Each rename is listed as old --> new.
    EXPECT_NE (sink.listings.find ((base + "img.jpg --> " + base + "new.jpg\n").toStdString()), std::string::npos);

    // A name without an extension renames nothing.
    EXPECT_EQ (renameAssociatedFiles ((base + "noextension").toRawUTF8(), "x"), 0);
}

TEST (JpegFileNames, PathsAreMadeAndJoinedWithinBounds)
{
    TempFolder temp;
    const auto root = temp.file ("x").getParentDirectory().getFullPathName().toStdString();
    const JpegExifReadLock lock;
    CapturingSink sink;

    // Creates every missing directory up to the file's parent.
    EXPECT_EQ (ensurePathExists ((root + "/a/b/c/photo.jpg").c_str()), 1);
    EXPECT_TRUE (juce::File (root + "/a/b/c").isDirectory());
    // A second call on a path that now exists also succeeds.
    EXPECT_EQ (ensurePathExists ((root + "/a/b/c/photo.jpg").c_str()), 1);
    // A bare name needs no directory.
    EXPECT_EQ (ensurePathExists ("photo.jpg"), 1);

    juce::File (root + "/a/file").replaceWithText ("x");
    // A file where a directory is needed fails, with a message that names that file.
    EXPECT_EQ (ensurePathExists ((root + "/a/file/d/photo.jpg").c_str()), 0);
    EXPECT_EQ (sink.messages, "Can't create path '" + root + "/a/file' due to file conflict\n");

    const std::string tooLong = root + "/" + std::string (600, 'a') + "/p.jpg";
    // A 600-character component makes the path too long.
    EXPECT_EQ (ensurePathExists (tooLong.c_str()), 0);

    struct Case { const char* base; const char* file; int ok; const char* expected; };
    // A slash is added unless the base ends with one. An absolute or ./ path replaces the base,
    // and an empty base gives the file alone.
    const Case cases[] = { { "/photos", "a.jpg", 1, "/photos/a.jpg" }, { "/photos/", "a.jpg", 1, "/photos/a.jpg" },
                           { "/photos", "/abs/a.jpg", 1, "/abs/a.jpg" }, { "/photos", "./a.jpg", 1, "./a.jpg" },
                           { "", "a.jpg", 1, "a.jpg" } };

    for (auto& c : cases)
    {
        // One more than the limit, for the terminator.
        char buffer[maxJpegToolPathLength + 1];
        strcpy (buffer, c.base);
        EXPECT_EQ (joinPath (buffer, c.file), c.ok) << c.base << " + " << c.file;
        EXPECT_STREQ (buffer, c.expected);
    }

    char buffer[maxJpegToolPathLength + 1];
    // 510 characters plus a slash and 8 more make 519, which equals maxJpegToolPathLength and is
    // the longest join allowed; 9 more would make 520.
    const std::string base (510, 'b');
    strcpy (buffer, base.c_str());
    EXPECT_EQ (joinPath (buffer, "12345678"), 1);
    EXPECT_EQ (strlen (buffer), maxJpegToolPathLength);
    strcpy (buffer, base.c_str());
    EXPECT_EQ (joinPath (buffer, "123456789"), 0);
    EXPECT_EQ (std::string (buffer), base) << "a refused join leaves the path as it was";
}

//==============================================================================
namespace
{
    // True only if the file opens and the decoder reads it to the end.
    bool fileDecodes (const juce::File& f)
    {
        juce::FileInputStream in (f);
        return in.openedOk() && SxJpegImageFormat::decodesWhole (in);
    }
}

TEST (JpegSections, RemovingEachSectionTypeKeepsAFileThatDecodes)
{
    TempFolder temp;

    // A camera file with extra sections, a restart interval, and an arithmetic-coded
    // file (whose conditioning section is a table the decoder needs).
    CameraFile camera;
    // A restart interval segment of 0 is among the extras, so there is a DRI to try to remove.
    camera.extra = { { 0xE2, textBytes ("ICC_PROFILE stand-in") }, { 0xED, textBytes ("Photoshop 3.0 stand-in") },
                     { 0xFE, textBytes ("a comment") }, { 0xDD, { 0x00, 0x00 } } };
    const auto cameraFile = temp.write ("camera.jpg", camera.build());
    // A small arithmetic-coded file, for the frame type and the conditioning section that only
    // such files have.
    const auto arithmeticFile = temp.write ("arithmetic.jpg", encodeWithLibjpeg (40, 24, 1, false, true));
    // Both sources must decode before any removal.
    ASSERT_TRUE (fileDecodes (cameraFile));
    ASSERT_TRUE (fileDecodes (arithmeticFile));

    const struct { int type; bool needed; const juce::File* file; } cases[] = {
        { 0xC0, true,  &cameraFile },       // frame header
        { 0xC4, true,  &cameraFile },       // Huffman tables
        { 0xDB, true,  &cameraFile },       // quantisation tables
        { 0xDA, true,  &cameraFile },       // start of scan
        { 0xDD, true,  &cameraFile },       // restart interval
        { 0xC9, true,  &arithmeticFile },   // arithmetic frame header
        { 0xCC, true,  &arithmeticFile },   // arithmetic conditioning
        { 0xE1, false, &cameraFile },       // Exif
        { 0xE2, false, &cameraFile },
        { 0xED, false, &cameraFile },
        { 0xFE, false, &cameraFile },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.type).toStdString());
        const JpegExifReadLock lock;
        CapturingSink sink;
        const auto before = readBytes (*c.file);
        const auto out = temp.file ("out.jpg");
        // Deleted so that the decode check cannot pass on an older output.
        out.deleteFile();

        ASSERT_EQ (readForEdit (*c.file), 1);
        // Each type must be present in its file for the case to mean anything.
        ASSERT_NE (findSection (c.type), nullptr);

        if (c.needed)
        {
            // Refused, the list unchanged: the file written is the same picture.
            EXPECT_EQ (removeSectionType (c.type), -1);
            EXPECT_NE (findSection (c.type), nullptr);
        }
        else
        {
            // Optional sections go, and the file must still decode.
            EXPECT_EQ (removeSectionType (c.type), 1);
        }

        ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1);
        EXPECT_TRUE (fileDecodes (out));
        // The source is never written.
        EXPECT_EQ (readBytes (*c.file), before);

        // "strip" never takes a needed section either.
        ASSERT_EQ (readForEdit (*c.file), 1);
        // Removes whatever strip takes, which never includes the needed sections.
        removeUnlistedSections();

        if (c.needed)
        {
            EXPECT_NE (findSection (c.type), nullptr);
        }

        ASSERT_EQ (writeJpegFile (out.getFullPathName().toRawUTF8()), 1);
        EXPECT_TRUE (fileDecodes (out));
    }
}

TEST (JpegSections, InconsistentSectionsAreNeverWrittenAndNeverReplaceAFile)
{
    TempFolder temp;
    // An Exif section with a single byte of payload.
    const auto original = insertSegments (encodeJpeg (quadrantImage (48, 32)), { { 0xE1, { 0x45 } } });
    const auto in = temp.write ("short-app1.jpg", original);
    // A copy of the same bytes, to serve as the write target.
    const auto target = temp.write ("target.jpg", original);
    const JpegExifReadLock lock;
    CapturingSink sink;

    // An Exif section whose length field is 3 (one byte of payload), then a comment:
    // whatever is written must decode.
    if (readForEdit (in) == 1)
    {
        // Adds a comment, so the list differs from the file's.
        ASSERT_NE (createSection (0xFE, heapCopy (comment ("hello")), 7), nullptr);

        // Either the written file decodes or the target keeps its old bytes.
        if (writeJpegFile (target.getFullPathName().toRawUTF8()) == 1)
            EXPECT_TRUE (fileDecodes (target));
        else
            EXPECT_EQ (readBytes (target), original);
    }

    // A section whose length bytes disagree with its size is refused, and so is a
    // list whose scan comes without a frame header.
    const auto targetBefore = readBytes (target);
    ASSERT_EQ (readForEdit (temp.write ("plain.jpg", encodeJpeg (quadrantImage (48, 32)))), 1);
    auto* quantisation = findSection (0xDB);
    ASSERT_NE (quantisation, nullptr);
    // The second length byte is raised by one, so the length disagrees with the section's size.
    quantisation->data[1] = (uint8_t) (quantisation->data[1] + 1);
    // Refused, with an error that mentions the length.
    EXPECT_EQ (writeJpegFile (target.getFullPathName().toRawUTF8()), 0);
    EXPECT_NE (std::string (getLastExifFatalError()).find ("length"), std::string::npos);
    EXPECT_EQ (readBytes (target), targetBefore);
    // No extra file is left in the folder.
    EXPECT_EQ (folderEntries (target.getParentDirectory()), juce::StringArray ({ "plain.jpg", "short-app1.jpg", "target.jpg" }));
}
