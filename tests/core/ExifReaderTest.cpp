/*
 * Tests the Exif reader along the path the loaders use: readExif writes a JPEG to a temporary
 * file, resets the shared record, calls loadJpegExifInfo and keeps its result, a copy of
 * getJpegImageInfo and the captured standard error. Most blocks come from ExifBuilder, wrapped by
 * jpegWithExif or insertSegments, and the expectations pin both parsed fields and exact warning
 * texts. The cases cover orientation rules, resolution, the reset between files, byte order, bad
 * links and pointers, the nesting and directory budgets, wrong value types, header faults,
 * truncation, GPS, a maker note, comments, the quality estimate and setExifOrientationUpright,
 * which edits a block in place.
 */
#include <gtest/gtest.h>

#include "core/images/exif/SxExifReader.h"
#include "ImageFilesTestHelpers.h"

using namespace imagefiles_test;

namespace
{
    // The record is copied right after the read, so a later read through the shared record can't
    // change an earlier ExifRead.
    struct ExifRead
    {
        int result = 0;
        JpegImageInfo info {};
        std::string warnings;
    };

    /** Writes the bytes to a file and reads it as the loaders do (reset, mode 5). */
    ExifRead readExif (const Bytes& file, int mode = jpegReadMetadata | jpegReadAny)
    {
        TempFolder temp;
        auto f = temp.write ("exif.jpg", file);
        ExifRead r;
        // Capturing starts before the reset, so any message from the reset or the read ends up in
        // warnings.
        testing::internal::CaptureStderr();
        resetJpegExifInfo();
        r.result = loadJpegExifInfo (f.getFullPathName().toRawUTF8(), mode);
        r.warnings = testing::internal::GetCapturedStderr();
        r.info = getJpegImageInfo();
        return r;
    }

    ExifRead readExif (const ExifBuilder& exif)     { return readExif (jpegWithExif (exif)); }

    bool contains (const std::string& text, const std::string& part)  { return text.find (part) != std::string::npos; }

    // Each search restarts one past the last match, so overlaps count: "aaa" holds "aa" twice.
    size_t countOf (const std::string& text, const std::string& part)
    {
        size_t n = 0;

        for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
            ++n;

        return n;
    }
}

TEST (ExifReader, OrientationValuesFromTheFirstDirectory)
{
    struct Case { int stored, expected; bool warns; };
    // 1 to 8 pass through; 9 becomes 0 with a warning, while a stored 0 stays 0 without one.
    const Case cases[] = { { 1, 1, false }, { 2, 2, false }, { 3, 3, false }, { 4, 4, false }, { 5, 5, false },
                           { 6, 6, false }, { 7, 7, false }, { 8, 8, false }, { 9, 0, true }, { 0, 0, false } };

    for (auto& c : cases)
    {
        // Each value is tried in both byte orders.
        for (bool big : { false, true })
        {
            ExifBuilder exif (big);
            exif.addShort (0, 274, { c.stored });
            auto r = readExif (exif);

            EXPECT_EQ (r.result, 1);
            EXPECT_EQ (r.info.orientation, c.expected) << "stored " << c.stored << (big ? " MM" : " II");
            EXPECT_EQ (contains (r.warnings, "Nonfatal Error : Undefined rotation value 9 in Exif\n"), c.warns) << r.warnings;
        }
    }
}

TEST (ExifReader, FirstOrientationWinsAndAThirdWarns)
{
    ExifBuilder exif;
    const int sub = exif.addDirectory();
    // The root directory's 6 precedes the sub-directory's 3; the second entry is ignored without a
    // warning.
    exif.addShort (0, 274, { 6 });
    exif.addLink (0, 34665, sub);
    exif.addShort (sub, 274, { 3 });
    auto two = readExif (exif);
    EXPECT_EQ (two.info.orientation, 6);
    EXPECT_FALSE (contains (two.warnings, "More than two orientation"));

    // Added to the same builder, the block now holds three orientation entries, which brings the
    // warning while 6 still wins.
    exif.addShort (sub, 274, { 8 });
    auto three = readExif (exif);
    EXPECT_EQ (three.info.orientation, 6);
    EXPECT_TRUE (contains (three.warnings, "More than two orientation in Exif")) << three.warnings;
}

TEST (ExifReader, ResolutionFillsTheMissingAxisAndIgnoresSubDirectories)
{
    {
        ExifBuilder exif;
        // Only one axis is given; the reader copies it to the other.
        exif.addRational (0, 282, { { 300, 1 } });
        exif.addShort (0, 296, { 2 });
        auto r = readExif (exif);
        EXPECT_EQ (r.info.xResolution, 300.0f);
        EXPECT_EQ (r.info.yResolution, 300.0f);
        EXPECT_EQ (r.info.resolutionUnit, 2);
    }
    {
        ExifBuilder exif;
        exif.addRational (0, 283, { { 72, 1 } });
        auto r = readExif (exif);
        EXPECT_EQ (r.info.xResolution, 72.0f);
        EXPECT_EQ (r.info.yResolution, 72.0f);
    }
    {
        ExifBuilder exif;
        const int sub = exif.addDirectory();
        exif.addLink (0, 34665, sub);
        // Both values sit in the sub-directory, which the reader does not use for resolution, so
        // both stay 0.
        exif.addRational (sub, 282, { { 600, 1 } });
        exif.addRational (sub, 283, { { 600, 1 } });
        auto r = readExif (exif);
        EXPECT_EQ (r.info.xResolution, 0.0f);
        EXPECT_EQ (r.info.yResolution, 0.0f);
    }
}

TEST (ExifReader, NothingOfAnEarlierFileSurvivesIntoTheNext)
{
    ExifBuilder first;
    first.addRational (0, 282, { { 300, 1 } });
    first.addShort (0, 274, { 6 });
    first.addAscii (0, 271, "Maker");
    first.addAscii (0, 306, "2020:01:02 03:04:05");
    auto a = readExif (first);
    // ASSERT ends the test if the first read didn't fill the record, since the second half would
    // then show nothing.
    ASSERT_EQ (a.info.xResolution, 300.0f);
    ASSERT_EQ (a.info.numDateTimeTags, 1);

    ExifBuilder second;
    second.addShort (0, 274, { 1 });
    // Read right after the first file: each field the second block lacks must be back at its empty
    // value.
    auto b = readExif (second);
    EXPECT_EQ (b.info.xResolution, 0.0f);
    EXPECT_EQ (b.info.yResolution, 0.0f);
    EXPECT_STREQ (b.info.cameraMake, "");
    EXPECT_STREQ (b.info.dateTime, "");
    EXPECT_EQ (b.info.numDateTimeTags, 0);
    EXPECT_EQ (b.info.orientation, 1);
}

TEST (ExifReader, BigEndianBlockReadsTheSameAsLittleEndian)
{
    ExifRead reads[2];

    // Index 0 holds the little-endian read, 1 the big-endian one; the loop below checks both
    // against the same values.
    for (int big = 0; big < 2; ++big)
    {
        ExifBuilder exif (big != 0);
        const int sub = exif.addDirectory();
        exif.addAscii (0, 271, "Canon");
        exif.addAscii (0, 272, "Model X");
        exif.addShort (0, 274, { 8 });
        exif.addRational (0, 282, { { 240, 1 } });
        exif.addRational (0, 283, { { 180, 1 } });
        exif.addLink (0, 34665, sub);
        exif.addRational (sub, 33434, { { 1, 250 } });
        exif.addRational (sub, 33437, { { 28, 10 } });
        exif.addShort (sub, 34855, { 400 });
        exif.addAscii (sub, 36867, "2021:06:07 08:09:10");
        exif.addShort (sub, 37385, { 25 });
        exif.addRational (sub, 37386, { { 50, 1 } });
        exif.addShort (sub, 40962, { 4000 });
        reads[big] = readExif (exif);
    }

    for (auto& r : reads)
    {
        EXPECT_STREQ (r.info.cameraMake, "Canon");
        EXPECT_STREQ (r.info.cameraModel, "Model X");
        EXPECT_EQ (r.info.orientation, 8);
        EXPECT_EQ (r.info.xResolution, 240.0f);
        EXPECT_EQ (r.info.yResolution, 180.0f);
        // The rationals 1/250 and 28/10 convert to 0.004 and 2.8.
        EXPECT_EQ (r.info.exposureTime, 0.004f);
        EXPECT_EQ (r.info.apertureFNumber, 2.8f);
        EXPECT_EQ (r.info.isoEquivalent, 400);
        EXPECT_STREQ (r.info.dateTime, "2021:06:07 08:09:10");
        EXPECT_EQ (r.info.flashUsed, 25);
        EXPECT_EQ (r.info.focalLength, 50.0f);
        EXPECT_EQ (r.info.width, 32u);
        EXPECT_EQ (r.info.height, 16u);
        EXPECT_EQ (r.info.isColor, 1);
        EXPECT_EQ (r.info.process, 0xC0);
        EXPECT_EQ (r.info.jfifPresent, 1);
        EXPECT_TRUE (r.warnings.empty()) << r.warnings;
    }
}

TEST (ExifReader, BadLinksAndPointersWarnAndSkip)
{
    struct Case { const char* name; int linkBeyondEnd; uint32_t valueOffset; const char* warning; };
    // A link 10 bytes past the end is tolerated silently and one 40 bytes past warns; the value
    // offset sits 16 below 2^32, far outside any block.
    const Case cases[] = {
        { "link 10 past the end is silent", 10, 0, nullptr },
        { "link 40 past the end warns", 40, 0, "Illegal subdirectory link in Exif header" },
        { "value offset near 2^32", -1, 0xFFFFFFF0u, "Illegal value pointer for tag 010f in Exif" },
    };

    for (auto& c : cases)
    {
        ExifBuilder exif;
        exif.addShort (0, 274, { 6 });

        if (c.valueOffset != 0)
            exif.addRaw (0, 271, 2, 20, c.valueOffset);

        // The link is placed that many bytes past the block's built length.
        const auto blockLength = (uint32_t) exif.build().size();

        if (c.linkBeyondEnd >= 0)
            exif.setRawNext (0, blockLength + (uint32_t) c.linkBeyondEnd);

        auto r = readExif (exif);
        // The orientation entry is still read in each case.
        EXPECT_EQ (r.info.orientation, 6) << c.name;

        if (c.warning == nullptr)
            EXPECT_TRUE (r.warnings.empty()) << c.name << ": " << r.warnings;
        else
            EXPECT_TRUE (contains (r.warnings, c.warning)) << c.name << ": " << r.warnings;
    }
}

TEST (ExifReader, DirectoryLoopsEndAtTheNestingLimit)
{
    // A chain of six directories, and a directory that lists itself many times.
    ExifBuilder chain;
    int previous = 0;

    // Each new directory is linked from the one before, so the sixth lies six levels deep.
    for (int i = 0; i < 6; ++i)
    {
        const int d = chain.addDirectory();
        chain.addLink (previous, 34665, d);
        previous = d;
    }

    auto deep = readExif (chain);
    EXPECT_TRUE (contains (deep.warnings, "Maximum Exif directory nesting exceeded (corrupt Exif header)")) << deep.warnings;

    ExifBuilder loop;
    loop.addShort (0, 274, { 3 });

    // Two hundred links from directory 0 to itself, plus a next pointer to itself.
    for (int i = 0; i < 200; ++i)
        loop.addLink (0, 34665, 0);

    loop.setNext (0, 0);
    auto looped = readExif (loop);
    EXPECT_EQ (looped.info.orientation, 3);

    // Links beyond the nesting limit count against the directories a block may
    // reach, so such a block cannot flood the error stream either.
    EXPECT_LE (countOf (looped.warnings, "Nonfatal Error"), 70u);

    // Many GPS links naming one large directory are read a bounded number of times.
    ExifBuilder gpsLinks;
    const int gps = gpsLinks.addDirectory();

    for (int i = 0; i < 300; ++i)
        gpsLinks.addLink (0, 34853, gps);

    // 300 links to one 4000-entry directory; the warning shows the reader stopped following them.
    for (int i = 0; i < 4000; ++i)
        gpsLinks.addShort (gps, 5, { 1 });

    auto manyGps = readExif (gpsLinks);
    EXPECT_EQ (manyGps.info.gpsInfoPresent, 1);
    // Only the altitude reference 1 is present, so gpsAlt holds just the minus sign seen before
    // "35.00m" in the GPS test.
    EXPECT_STREQ (manyGps.info.gpsAlt, "-");
    EXPECT_TRUE (contains (manyGps.warnings, "Too many Exif directories (corrupt Exif header)")) << manyGps.warnings;

    // Bad entries in every directory a block reaches print a bounded number of
    // warnings, and the next file has its own.
    ExifBuilder badGps;
    const int bad = badGps.addDirectory();

    for (int i = 0; i < 60; ++i)
        badGps.addLink (0, 34853, bad);

    // 60 links × 4000 bad entries could print 240000 warnings; exactly 1000 appear.
    for (int i = 0; i < 4000; ++i)
        badGps.addRaw (bad, 2, 13, 1, 0);

    auto flooded = readExif (badGps);
    EXPECT_EQ (countOf (flooded.warnings, "Nonfatal Error : Illegal number format 13 for Exif gps tag 0002\n"), 1000u);

    ExifBuilder nine;
    // Read after the flood, this file still gets its warning, so the limit is counted per file.
    nine.addShort (0, 274, { 9 });
    EXPECT_TRUE (contains (readExif (nine).warnings, "Undefined rotation value 9 in Exif"));
}

TEST (ExifReader, DirectoryReadOnItsOwnIsReadInFull)
{
    // A looping block uses up the reader's directory budget ...
    ExifBuilder loop;

    for (int i = 0; i < 200; ++i)
        loop.addLink (0, 34665, 0);

    // The result is dropped; only the reader's state after this loop matters.
    readExif (loop);

    // ... which must not carry over to a first directory read directly.
    ExifBuilder exif;
    exif.addShort (0, 274, { 8 });
    auto block = exif.build();
    // Clears the shared record directly, without readExif, so nothing but the earlier loop
    // precedes the direct parse.
    discardJpegExifInfo();
    testing::internal::CaptureStderr();
    // The first directory starts 8 bytes into the block, and offsets count from the block's start.
    parseExifDirectory (block.data() + 8, block.data(), (unsigned) block.size(), 0);
    const auto warnings = testing::internal::GetCapturedStderr();

    EXPECT_EQ (getJpegImageInfo().orientation, 8);
    EXPECT_TRUE (warnings.empty()) << warnings;
}

TEST (ExifReader, NumericTagsConvertTheirValueWhateverItsType)
{
    struct Case { const char* name; int tag, type; const char* warning; };
    const Case cases[] = {
        { "XResolution as text", 282, 2, "Nonfatal Error : Illegal format code 2 in Exif header\n" },
        { "XResolution of type 0", 282, 0, "Nonfatal Error : Illegal format code 0 in Exif header\n" },
        { "FNumber as undefined bytes", 33437, 7, "Nonfatal Error : Illegal format code 7 in Exif header\n" },
        { "ImageDescription as text", 270, 2, nullptr },
    };

    for (auto& c : cases)
    {
        ExifBuilder exif;
        exif.addShort (0, 274, { 6 });
        // The four bytes are "300" and a zero, so read as text the value would say 300;
        // xResolution and aperture must stay 0 anyway.
        exif.addBytes (0, c.tag, c.type, { '3', '0', '0', 0 });
        auto r = readExif (exif);

        EXPECT_EQ (r.info.orientation, 6) << c.name;
        EXPECT_EQ (r.info.xResolution, 0.0f) << c.name;
        EXPECT_EQ (r.info.apertureFNumber, 0.0f) << c.name;

        // The text tag takes type 2 silently; the numeric tags warn with their format code.
        if (c.warning == nullptr)
            EXPECT_TRUE (r.warnings.empty()) << c.name << ": " << r.warnings;
        else
            EXPECT_TRUE (contains (r.warnings, c.warning)) << c.name << ": " << r.warnings;
    }
}

TEST (ExifReader, HeaderFaultsGiveTheirWarnings)
{
    // Prefixes the 6-byte Exif identifier and inserts the result into a fresh 16 × 16 JPEG, so
    // each fault sits in an otherwise valid file.
    auto withBody = [] (Bytes tiff) {
        Bytes payload { 'E', 'x', 'i', 'f', 0, 0 };
        payload.insert (payload.end(), tiff.begin(), tiff.end());
        return insertSegments (encodeJpeg (quadrantImage (16, 16)), { { 0xE1, payload } });
    };

    Bytes good = ExifBuilder().build();
    // Each copy of a valid empty block has one byte changed: the first, the third or the fifth.
    Bytes badAlign = good;   badAlign[0] = 'X';
    Bytes badStart = good;   badStart[2] = 0x2B;
    Bytes badOffset = good;  badOffset[4] = 2;
    // Eight bytes: the identifier and two more, too short for a header.
    Bytes shortHeader { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I' };

    EXPECT_TRUE (contains (readExif (withBody (badAlign)).warnings, "Invalid Exif alignment marker."));
    EXPECT_TRUE (contains (readExif (withBody (badStart)).warnings, "Invalid Exif start (1)"));
    EXPECT_TRUE (contains (readExif (withBody (badOffset)).warnings, "invalid offset for first Exif IFD value"));
    EXPECT_TRUE (contains (readExif (insertSegments (encodeJpeg (quadrantImage (16, 16)), { { 0xE1, shortHeader } })).warnings,
                           "Incorrect Exif header"));
}

TEST (ExifReader, TruncatedFilesEndTheRead)
{
    ExifBuilder exif;
    exif.addShort (0, 274, { 6 });
    const auto file = jpegWithExif (exif);
    // exifEnd is the payload's size plus 6 bytes ahead of it; cuts below it lose the orientation,
    // cuts at or past it keep 6.
    const auto exifEnd = 2 + 4 + exif.buildPayload().size();

    struct Case { size_t length; int orientation; };
    const Case cases[] = { { 1, 0 }, { 2, 0 }, { 10, 0 }, { exifEnd - 1, 0 }, { exifEnd, 6 }, { exifEnd + 30, 6 } };

    for (auto& c : cases)
    {
        auto r = readExif (Bytes (file.begin(), file.begin() + (long) c.length));
        // With the default mode even a 1-byte file returns 1.
        EXPECT_EQ (r.result, 1) << c.length;
        EXPECT_EQ (r.info.orientation, c.orientation) << c.length;
    }

    // Without jpegReadAny the same 10-byte cut returns 0 and leaves a fatal error message.
    auto strict = readExif (Bytes (file.begin(), file.begin() + 10), jpegReadMetadata);
    EXPECT_EQ (strict.result, 0);
    EXPECT_STREQ (getLastExifFatalError(), "Premature end of file?");
}

TEST (ExifReader, GpsCoordinatesAndAltitude)
{
    ExifBuilder exif;
    const int gps = exif.addDirectory();
    exif.addLink (0, 34853, gps);
    exif.addAscii (gps, 1, "N");
    // 2455/100 seconds prints as 24.55s and, further down, 2112/1000 minutes as 2.112m.
    exif.addRational (gps, 2, { { 48, 1 }, { 51, 1 }, { 2455, 100 } });
    exif.addAscii (gps, 3, "E");
    exif.addRational (gps, 4, { { 2, 1 }, { 2112, 1000 }, { 0, 1 } });
    // An altitude reference of 1 puts a minus sign before 35.00m.
    exif.addBytes (gps, 5, 1, { 1 });
    exif.addRational (gps, 6, { { 35, 1 } });
    auto r = readExif (exif);

    EXPECT_EQ (r.info.gpsInfoPresent, 1);
    EXPECT_STREQ (r.info.gpsLat, "N 48d 51m 24.55s");
    EXPECT_STREQ (r.info.gpsLong, "E  2d  2.112m  0s");
    EXPECT_STREQ (r.info.gpsAlt, "-35.00m");

    ExifBuilder wrong;
    const int g2 = wrong.addDirectory();
    wrong.addLink (0, 34853, g2);
    // Three shorts instead of rationals: the latitude prints as "? ?" with a format warning.
    wrong.addShort (g2, 2, { 1, 2, 3 });
    auto w = readExif (wrong);
    EXPECT_STREQ (w.info.gpsLat, "? ?");
    EXPECT_TRUE (contains (w.warnings, "Inappropriate format (3) for Exif GPS coordinates!")) << w.warnings;
}

TEST (ExifReader, CanonMakerNote)
{
    // Each call reads a fresh block with the given values in two 20-short entries of the maker
    // note directory.
    auto makerNote = [] (std::vector<int> tag1, std::vector<int> tag4) {
        // A little-endian Canon directory with offsets into the block.
        ExifBuilder exif;
        const int note = exif.addDirectory();
        exif.addAscii (0, 271, "Canon");
        exif.addLink (0, 37500, note, 7, 30);
        exif.addShort (note, 1, tag1);
        exif.addShort (note, 4, tag4);
        return readExif (exif);
    };

    std::vector<int> tag1 (20, 0), tag4 (20, 0);
    tag1[16] = 19;
    tag4[7] = 4;
    // 0xFFFF in that slot gives distance -1; 250 further down gives 2.5.
    tag4[19] = 0xFFFF;
    auto r = makerNote (tag1, tag4);
    EXPECT_EQ (r.info.isoEquivalent, 400);
    EXPECT_EQ (r.info.lightSource, 2);
    EXPECT_EQ (r.info.distance, -1.0f);

    tag1[16] = 25;    // out of the 0..8 shift range
    tag4[19] = 250;
    auto s = makerNote (tag1, tag4);
    EXPECT_EQ (s.info.isoEquivalent, 0);
    EXPECT_EQ (s.info.distance, 2.5f);
}

TEST (ExifReader, CommentsFromSectionAndUserComment)
{
    ExifBuilder user;
    const int sub = user.addDirectory();
    user.addLink (0, 34665, sub);
    // An 8-byte prefix of "ASCII" and zeros, then text with trailing spaces; the reader drops
    // both, leaving "Hello".
    Bytes value { 'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'H', 'e', 'l', 'l', 'o', ' ', ' ', ' ' };
    user.addBytes (sub, 37510, 7, value);

    auto onlyUser = readExif (user);
    EXPECT_STREQ (onlyUser.info.comments, "Hello");

    // With a comment segment in the file too, its text wins over the user comment; "\r\n" becomes
    // "\n" and the byte 0x01 becomes "?".
    auto both = readExif (insertSegments (jpegWithExif (user), { { 0xFE, textBytes ("line one\r\nline\x01two") } }));
    EXPECT_STREQ (both.info.comments, "line one\nline?two");
    EXPECT_EQ (both.info.commentWidthChars, 0);
}

TEST (ExifReader, QualityEstimate)
{
    for (int q : { 50, 75, 90 })
    {
        // Encoded at 50, 75 and 90 percent; the guess must match each exactly.
        auto r = readExif (encodeJpeg (quadrantImage (16, 16), (float) q / 100.0f));
        EXPECT_EQ (r.info.qualityGuess, q);
    }

    // The first two bytes hold 67, the table's whole size (3 + 64); a table of all ones yields
    // 100.
    Bytes dqt { 0, 67, 0 };
    dqt.insert (dqt.end(), 64, 1);
    resetJpegExifInfo();
    estimateJpegQuality (dqt.data(), (int) dqt.size());
    EXPECT_EQ (getJpegImageInfo().qualityGuess, 100);
}

TEST (ExifReader, OrientationIsSetUprightInACopiedBlock)
{
    for (bool big : { false, true })
    {
        ExifBuilder exif (big);
        const int sub = exif.addDirectory();
        exif.addShort (0, 274, { 6 });
        exif.addLink (0, 34665, sub);
        exif.addShort (sub, 274, { 8 });
        exif.addRational (0, 282, { { 300, 1 } });
        auto payload = exif.buildPayload();
        auto original = payload;

        // Returns the number of orientation entries changed: the root's and the sub-directory's.
        EXPECT_EQ (setExifOrientationUpright (payload.data(), payload.size()), 2);

        size_t differences = 0;
        for (size_t i = 0; i < payload.size(); ++i)
            differences += payload[i] != original[i];

        // 6 and 8 become 1 by one byte each in either byte order, so exactly two bytes change and
        // the rest, resolution included, stays as it was.
        EXPECT_EQ (differences, 2u);
        auto r = readExif (insertSegments (encodeJpeg (quadrantImage (16, 16)), { { 0xE1, payload } }));
        EXPECT_EQ (r.info.orientation, 1);
        EXPECT_EQ (r.info.xResolution, 300.0f);
    }

    // The reader also honours an Orientation met first in a later directory of the
    // chain or behind an interoperability link; those are set upright too.
    for (int linkTag : { 0, 40965 })
    {
        ExifBuilder exif;
        const int other = exif.addDirectory();
        exif.addRational (0, 282, { { 300, 1 } });

        if (linkTag == 0)
            exif.setNext (0, other);
        else
            exif.addLink (0, linkTag, other);

        // Orientation sits only in the other directory, reached through the next pointer (linkTag
        // 0) or a link entry.
        exif.addShort (other, 274, { 6 }, 4);
        auto payload = exif.buildPayload();
        const auto file = [&] { return insertSegments (encodeJpeg (quadrantImage (16, 16)), { { 0xE1, payload } }); };

        EXPECT_EQ (readExif (file()).info.orientation, 6) << linkTag;
        // One entry changed, and the read after it gives 1.
        EXPECT_EQ (setExifOrientationUpright (payload.data(), payload.size()), 1) << linkTag;
        EXPECT_EQ (readExif (file()).info.orientation, 1) << linkTag;
    }
}
