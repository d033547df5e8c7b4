/*
 * Splits a JPEG file at its markers into a shared list of sections and decodes the Exif, GPS,
 * Canon maker-note, JFIF, comment and quantisation data into one shared JpegImageInfo. It also
 * edits that list and its Exif blocks afterwards. readJpegSectionList keeps each section as a
 * malloc'd buffer and hands Exif sections to parseExifSegment, which checks the TIFF header and
 * walks the directories through parseExifDirectory; that in turn hands on GPS, maker-note and
 * linked directories under a per-block budget. All state lives in file-scope variables guarded by
 * one recursive mutex, which most public functions take through JpegExifReadLock, so they may call
 * one another. Fatal errors are thrown as ExifFatal and caught by readJpegSectionList or
 * runJpegExifOperation; warnings go to the current sink under a per-file allowance. The calls that
 * free or replace sections forget or move the remembered orientation offsets with them.
 */
#include "SxExifReader.h"
#include "core/storage/SxFileRead.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
    //==============================================================================
    /** Thrown by exifFatalError and caught where an operation may end with failure. */
    struct ExifFatal
    {
        // Points at the caller's text, which exifFatalError also stores in lastFatal, so it must
        // outlive the throw, as a string literal does.
        const char* message;
    };

    // Results of the last read, written field by field as sections and directories are decoded;
    // clearReaderState zeroes it and readJpegImageInfo returns a copy of it.
    JpegImageInfo imageInfo {};
    // Trace level, map dump, warning suppression and the file name used in warnings, set by
    // callers through getJpegExifSwitches.
    JpegExifSwitches switches;

    // A function-local static, so the mutex exists on first use whatever the order of static
    // initialisation. Recursive because locked functions call one another, as readJpegImageInfo
    // does with resetJpegExifInfo and loadJpegExifInfo.
    std::recursive_mutex& readerMutex()
    {
        static std::recursive_mutex mutex;
        return mutex;
    }

    /** Listings are dropped and messages go to the standard error stream, as the
        reader has always reported them, until a caller chooses otherwise. */
    JpegExifStreamSink defaultSink (nullptr, stderr);
    // Never null: setJpegExifSink puts the default back when it is given null.
    JpegExifSink* sink = &defaultSink;

    // Sections of the current file in file order, each data buffer malloc'd and owned here;
    // sectionCapacity slots are allocated and sectionCount of them are used.
    JpegSection* sections = nullptr;
    int sectionCount = 0;
    int sectionCapacity = 0;
    // True once the compressed data after the start-of-scan header has been read into a section of
    // its own.
    bool haveAll = false;
    // Message of the last fatal error, or null; cleared at the start of each load, read and
    // operation.
    const char* lastFatal = nullptr;

    // Byte order of the Exif block being decoded or edited. get16u, get32u, put16u and
    // convertExifValue all read it, so the maker-note and orientation code save it and put it back
    // around a temporary change.
    bool motorolaOrder = false;

    // Remembered orientation values, for the one-shot rule "first wins, third warns"
    // and for resetting them later. They are kept as offsets into the Exif section
    // that holds them, never as addresses: the editing operations reallocate and
    // release sections, and the values are forgotten with their section.
    uint8_t* orientationSection = nullptr;
    // Size of that section, used to check that a value pointer lies inside it.
    uint32_t orientationSectionSize = 0;
    // Byte offsets of up to two orientation values from the start of orientationSection, with
    // their format codes.
    uint32_t orientationOffset[2] = { 0, 0 };
    int orientationFormat[2] = { 0, 0 };
    // Orientation tags met in the current Exif block, counted whether or not their place could be
    // remembered.
    int numOrientations = 0;
    // How many of the first orientation tags have their offset remembered; always a prefix of
    // those met, so never more than numOrientations.
    int numRememberedOrientations = 0;

    // A damaged file can claim any number of sections; real files have a few dozen.
    constexpr int maxSections = 1000;

    // Focal-plane X resolution, its unit in millimetres and the larger of the Exif image width and
    // length, gathered over one block so parseExifSegment can derive the sensor width at its end.
    double focalPlaneXRes = 0;
    double focalPlaneUnits = 0;
    int exifImageWidth = 0;
    // The directory that held the last thumbnail offset tag.
    uint8_t* thumbnailDirectory = nullptr;

    // A hostile block can link one directory from many entries; this bounds the
    // directories read per Exif section so such a block cannot multiply the work.
    constexpr int maxDirectoriesPerSegment = 64;

    // A crafted block can hold thousands of bad entries in every directory it may
    // reach; printing each of them would stall the read for seconds, so one file
    // prints at most this many warnings.
    constexpr int maxWarningsPerFile = 1000;
    // Warnings still allowed for the file being read; readJpegSectionList refills it through
    // AllowanceRefill.
    int warningsLeft = maxWarningsPerFile;

    // Directories still allowed in the Exif block being read; the top-level parseExifDirectory
    // refills it.
    int directoriesLeft = maxDirectoriesPerSegment;

    /** Fills a per-read allowance (warnings of a file, directories of a block) when the
        read begins and again when it ends, so whatever is read next, even a directory
        read on its own, starts with a full one. Only the outermost read (owner) does. */
    struct AllowanceRefill
    {
        // isOwner is false for nested calls, so a directory read from inside another spends the
        // outer read's allowance instead of restarting it.
        AllowanceRefill (int& counter, int full, bool isOwner = true) : left (counter), fullAmount (full), owner (isOwner)
        {
            if (owner)
                left = fullAmount;
        }

        // Refilling on the way out means an early return or a thrown fatal error still leaves a
        // full allowance for the next independent read.
        ~AllowanceRefill()
        {
            if (owner)
                left = fullAmount;
        }

        // The counter being managed, warningsLeft or directoriesLeft.
        int& left;
        const int fullAmount;
        const bool owner;
    };

    /** Takes one directory (Exif, GPS or maker note) from the budget of the block being
        read; false, with a single warning, once the budget is spent. */
    bool takeDirectoryFromBudget()
    {
        // The counter may go negative; only the step from 0 to -1 warns, so every later refusal in
        // the same block stays silent.
        if (--directoriesLeft >= 0)
            return true;

        if (directoriesLeft == -1)
            exifWarning ("Too many Exif directories (corrupt Exif header)");

        return false;
    }

    // Limits on the remembered date offsets and on the copied comment length, the terminating zero
    // included.
    constexpr int maxDateTimeTags = 10;
    constexpr size_t maxCommentBytes = 2000;

    // Bytes per component for each format code, indexed by the code itself; code 0 has none.
    const int bytesPerFormat[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };

    // Format codes 1 to 12, in the order of bytesPerFormat.
    enum
    {
        fmtByte = 1, fmtString, fmtUShort, fmtULong, fmtURational, fmtSByte, fmtUndefined,
        fmtSShort, fmtSLong, fmtSRational, fmtSingle, fmtDouble
    };

    //==============================================================================
    int get16u (const uint8_t* p) noexcept
    {
        // Motorola order is big-endian: the bytes 12 34 give 0x1234, where Intel order gives
        // 0x3412.
        return motorolaOrder ? ((int) p[0] << 8) | p[1] : ((int) p[1] << 8) | p[0];
    }

    // Four bytes in the current byte order, as get16u reads two.
    uint32_t get32u (const uint8_t* p) noexcept
    {
        if (motorolaOrder)
            return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3];

        return ((uint32_t) p[3] << 24) | ((uint32_t) p[2] << 16) | ((uint32_t) p[1] << 8) | p[0];
    }

    // The same bits taken as signed, so ff ff ff ff gives -1.
    int32_t get32s (const uint8_t* p) noexcept     { return (int32_t) get32u (p); }

    // Writes the low 16 bits of v in the current byte order, the inverse of get16u.
    void put16u (uint8_t* p, int v) noexcept
    {
        if (motorolaOrder) { p[0] = (uint8_t) (v >> 8); p[1] = (uint8_t) v; }
        else               { p[0] = (uint8_t) v; p[1] = (uint8_t) (v >> 8); }
    }

    /** One 12-byte directory entry that passed the checks every directory shares. */
    struct DirectoryEntry
    {
        // Tag, format code and component count as the entry stores them.
        int tag = 0;
        int format = 0;
        uint32_t components = 0;
        // components times the format's size; it fits in 32 bits because the value was found to
        // end inside the block.
        uint32_t byteCount = 0;
        uint8_t* value = nullptr;     ///< inside the entry (up to 4 bytes) or inside the block
        bool valueOutside = false;    ///< the value lies at an offset, not in the entry
        uint32_t valueOffset = 0;     ///< that offset, from the block start
    };

    /** What one kind of directory accepts and the warnings it gives (format then tag;
        the value pointer warning takes the tag). The Exif and interoperability
        directories accept format code 0 (no bytes), GPS and maker-note directories
        start at 1; a null text switches its check off. */
    struct EntryRules
    {
        // Lowest format code accepted.
        int lowestFormat;
        // printf formats for exifWarning: badFormat takes the format then the tag,
        // tooManyComponents the count then the tag; pastEnd takes no argument.
        const char* badFormat;
        const char* tooManyComponents;
        const char* badValuePointer;
        const char* pastEnd;
    };

    // use: the entry may be read; skip: go on with the next one; endDirectory: the entry runs past
    // the block, so no later entry can lie inside it.
    enum class EntryCheck { use, skip, endDirectory };

    /** The entry at entryOffset of the block, checked: the entry itself inside the block,
        a known format, a bounded component count, and a value that ends inside the
        block (in 64 bits, so no offset can wrap). */
    EntryCheck readDirectoryEntry (uint8_t* offsetBase, uint32_t exifLength, uint64_t entryOffset,
                                   const EntryRules& rules, DirectoryEntry& out)
    {
        // Each entry is 12 bytes: tag, format, component count, then either the value itself or
        // its offset.
        if (entryOffset + 12 > exifLength)
        {
            if (rules.pastEnd != nullptr)
                exifWarning (rules.pastEnd);

            return EntryCheck::endDirectory;
        }

        uint8_t* entry = offsetBase + entryOffset;
        out.tag = get16u (entry);
        out.format = get16u (entry + 2);
        out.components = get32u (entry + 4);

        // Exif directories have lowestFormat 0, so format 0 passes here with zero bytes.
        if (out.format < rules.lowestFormat || out.format > 12)
        {
            exifWarning (rules.badFormat, out.format, out.tag);
            return EntryCheck::skip;
        }

        // Where the rules ask for it, more than 65536 components is refused before any byte count
        // is formed.
        if (rules.tooManyComponents != nullptr && out.components > 0x10000)
        {
            exifWarning (rules.tooManyComponents, (int) out.components, out.tag);
            return EntryCheck::skip;
        }

        // In 64 bits a huge count cannot wrap: 0x20000001 doubles (GPS directories have no count
        // limit) give about 4.3 GB, far past any block, and are refused below.
        const uint64_t byteCount = (uint64_t) out.components * (uint64_t) bytesPerFormat[out.format];
        out.value = entry + 8;
        // Values of up to 4 bytes sit in the entry's last four bytes; longer ones lie at an offset
        // from offsetBase.
        out.valueOutside = byteCount > 4;
        out.valueOffset = 0;

        if (out.valueOutside)
        {
            out.valueOffset = get32u (entry + 8);

            // An offset of 90 with 16 bytes in a 100-byte block would end at 106 and is refused.
            if ((uint64_t) out.valueOffset + byteCount > exifLength)
            {
                exifWarning (rules.badValuePointer, out.tag);
                return EntryCheck::skip;
            }

            out.value = offsetBase + out.valueOffset;
        }

        out.byteCount = (uint32_t) byteCount;
        return EntryCheck::use;
    }

    // No pastEnd text: parseExifDirectory checks the size of the whole directory before reading
    // entries, so every entry it asks for lies inside the block.
    const EntryRules exifDirectoryRules { 0, "Illegal number format %d for tag %04x in Exif",
                                          "Too many components %d for tag %04x in Exif",
                                          "Illegal value pointer for tag %04x in Exif", nullptr };

    // GPS directories are not size-checked as a whole, so the first entry past the end ends the
    // directory with a warning; no component limit applies.
    const EntryRules gpsDirectoryRules { 1, "Illegal number format %d for Exif gps tag %04x", nullptr,
                                         "Illegal value pointer for Exif gps tag %04x",
                                         "GPS info directory goes past end of exif" };

    // Maker notes get the Exif checks except that format 0 is refused; their size is also checked
    // up front.
    const EntryRules makerNoteRules { 1, "Illegal Exif number format %d for maker tag %04x",
                                      "Too many components (%d) for Exif maker tag %04x",
                                      "Illegal value pointer for Exif maker tag %04x", nullptr };

    /** Reads a value only when its bytes were given (an inline value always has 4). */
    double valueAsNumber (const uint8_t* value, int format, uint32_t byteCount)
    {
        // An inline value always has the entry's 4 bytes to read, so a byteCount of 0 to 3 still
        // allows 4; a rational with no components (0 bytes) gives 0 instead of reading 8 bytes.
        const uint32_t available = byteCount < 4 ? 4u : byteCount;

        // An unknown format code passes through to convertExifValue, which warns and returns 0.
        if (format >= 0 && format <= 12 && (uint32_t) bytesPerFormat[format] > available)
            return 0;

        return convertExifValue (value, format);
    }

    /** Copies up to n bytes of a text value and terminates it. */
    void copyText (char* dest, size_t destSize, const uint8_t* value, size_t n)
    {
        // The whole buffer is zeroed and at most destSize - 1 bytes copied, so the text always
        // ends in a zero; destSize must be at least 1.
        n = n < destSize - 1 ? n : destSize - 1;
        memset (dest, 0, destSize);
        memcpy (dest, value, n);
    }

    /** The formatted text, however long. */
    std::string formatText (const char* format, va_list args)
    {
        // Most messages fit this buffer and take one formatting pass.
        char small[512];
        va_list copy;
        // The first pass works on a copy because formatting consumes a va_list, and args is still
        // needed for a second pass.
        va_copy (copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        const int needed = vsnprintf (small, sizeof (small), format, copy);
        va_end (copy);

        // A formatting error gives empty text.
        if (needed < 0)
            return {};

        if ((size_t) needed < sizeof (small))
            return std::string (small, (size_t) needed);

        // With 600 characters needed, 601 bytes give vsnprintf room for its terminator, and the
        // string is then cut back to 600.
        std::string text ((size_t) needed + 1, '\0');
        vsnprintf (&text[0], text.size(), format, args);
#pragma GCC diagnostic pop
        text.resize ((size_t) needed);
        return text;
    }

    /** Trace and map output, to the sink's listing. */
    __attribute__ ((format (printf, 1, 2))) void listing (const char* format, ...)
    {
        // Written whatever the trace level; callers check traceLevel or showMap themselves.
        va_list args;
        va_start (args, format);
        const auto text = formatText (format, args);
        va_end (args);
        sink->writeListing (text.c_str());
    }

    /** Lines about the file being read, to the sink's messages. */
    __attribute__ ((format (printf, 1, 2))) void message (const char* format, ...)
    {
        va_list args;
        va_start (args, format);
        const auto text = formatText (format, args);
        va_end (args);
        sink->writeMessage (text.c_str());
    }

    __attribute__ ((format (printf, 1, 2))) void trace (const char* format, ...)
    {
        // Returns before any formatting when tracing is off, so trace calls cost little during
        // normal reads.
        if (switches.traceLevel == 0)
            return;

        va_list args;
        va_start (args, format);
        const auto text = formatText (format, args);
        va_end (args);
        sink->writeListing (text.c_str());
    }

    //==============================================================================
    void growSectionList()
    {
        // Must run before every appendSection, which writes without a bound check; finding more
        // sections than slots is fatal.
        if (sectionCount > sectionCapacity)
            exifFatalError ("allocation screwup");

        // Stops a damaged file after 1000 sections instead of growing the list without bound.
        if (sectionCount >= maxSections)
            exifFatalError ("Too many sections in jpg file");

        if (sectionCount < sectionCapacity)
            return;

        // Grows by half: 5 slots become 7, then 10, 15, 22.
        const int newCapacity = sectionCapacity + sectionCapacity / 2;
        // realloc leaves the old list in place when it fails, so the fatal error below keeps
        // sections valid.
        auto* grown = (JpegSection*) realloc (sections, sizeof (JpegSection) * (size_t) newCapacity);

        if (grown == nullptr)
            exifFatalError ("could not allocate data for entire image");

        sections = grown;
        sectionCapacity = newCapacity;
    }

    // Takes ownership of data; the slot must already exist, which growSectionList makes sure of.
    void appendSection (uint8_t* data, int type, uint32_t size)
    {
        sections[sectionCount].data = data;
        sections[sectionCount].type = type;
        sections[sectionCount].size = size;
        ++sectionCount;
    }

    // Runs before a section's data is freed, so no remembered orientation offset refers to freed
    // memory.
    void forgetOrientationsIn (const uint8_t* data)
    {
        if (data != nullptr && data == orientationSection)
        {
            orientationSection = nullptr;
            orientationSectionSize = 0;
            numRememberedOrientations = 0;
        }
    }

    // Undoes the last appendSection, for sections that are read but not kept.
    void dropLastSection()
    {
        --sectionCount;
        forgetOrientationsIn (sections[sectionCount].data);
        free (sections[sectionCount].data);
        sections[sectionCount].data = nullptr;
    }

    // Clears the decoded results of a file but not the section list, which resetJpegExifInfo
    // frees.
    void clearReaderState()
    {
        memset (&imageInfo, 0, sizeof (imageInfo));
        numOrientations = 0;
        numRememberedOrientations = 0;
        orientationSection = nullptr;
        orientationSectionSize = 0;
        thumbnailDirectory = nullptr;
    }

    void recordDate (const uint8_t* value, const uint8_t* offsetBase)
    {
        // Only the first ten date values are remembered; later ones warn.
        if (imageInfo.numDateTimeTags >= maxDateTimeTags)
        {
            exifWarning ("More than %d date fields in Exif.  This is nuts", maxDateTimeTags);
            return;
        }

        // Stored as an offset from the TIFF header (offsetBase), not as an address, like the
        // orientation offsets.
        imageInfo.dateTimeOffsets[imageInfo.numDateTimeTags++] = (int32_t) (value - offsetBase);
    }

    void applyUserComment (uint8_t* value, uint32_t byteCount, uint32_t bytesLeftInBlock)
    {
        // Any comment already held, from an earlier tag or a COM section, is kept.
        if (imageInfo.comments[0] != 0)
        {
            trace ("Multiple comments in exif header\n");
            return;
        }

        // The value is clipped to what remains of the block, as the caller measured it.
        uint32_t inBlock = byteCount < bytesLeftInBlock ? byteCount : bytesLeftInBlock;

        // Trailing blanks are left out of the copy; the section itself stays as it was
        // read, so a file written back keeps its Exif block byte for byte.
        while (inBlock > 0 && value[inBlock - 1] == ' ')
            --inBlock;

        // 3000 bytes of text are cut to 1999, leaving room for the terminator.
        uint32_t length = inBlock < maxCommentBytes - 1 ? inBlock : (uint32_t) maxCommentBytes - 1;

        // A value starting with the ASCII character-code header: the text begins at the first byte
        // from position 5 to 9 that is neither zero nor blank, so "ASCII", three zeros and "Hello"
        // give "Hello". If none of those bytes is text, nothing is copied.
        if (length > 5 && memcmp (value, "ASCII", 5) == 0)
        {
            for (uint32_t a = 5; a < 10 && a < length; ++a)
            {
                if (value[a] != 0 && value[a] != ' ')
                {
                    copyText (imageInfo.comments, sizeof (imageInfo.comments), value + a, length - a);
                    return;
                }
            }

            return;
        }

        // Any other value, other character-code headers included, is copied as it stands.
        copyText (imageInfo.comments, sizeof (imageInfo.comments), value, length);
    }

    void applyOrientation (uint8_t* value, int format, uint32_t byteCount)
    {
        if (numOrientations >= 2)
        {
            exifWarning ("More than two orientation in Exif");
            return;
        }

        // Only a value inside the Exif section being decoded can be found again.
        if (orientationSection != nullptr && value >= orientationSection
             && (size_t) (value - orientationSection) < orientationSectionSize
             && numRememberedOrientations == numOrientations)
        {
            // The condition numRememberedOrientations == numOrientations keeps the remembered
            // values a prefix: if the first could not be remembered, the second is not either.
            orientationOffset[numOrientations] = (uint32_t) (value - orientationSection);
            orientationFormat[numOrientations] = format;
            ++numRememberedOrientations;
        }

        if (numOrientations == 0)
        {
            // Only the first value sets imageInfo.orientation; a value outside int range becomes
            // -1 and then meets the warning below.
            const double v = valueAsNumber (value, format, byteCount);
            imageInfo.orientation = (v >= -2147483648.0 && v <= 2147483647.0) ? (int32_t) v : -1;

            // Orientations run from 1 to 8 with 0 for none; anything else warns and is stored as
            // 0.
            if (imageInfo.orientation < 0 || imageInfo.orientation > 8)
            {
                exifWarning ("Undefined rotation value %d in Exif", imageInfo.orientation);
                imageInfo.orientation = 0;
            }
        }

        ++numOrientations;
    }

    // Values outside int range and NaN give 0 instead of an undefined conversion; fractions
    // truncate towards zero.
    int asInt (double v) noexcept
    {
        if (! (v >= -2147483648.0 && v <= 2147483647.0))
            return 0;

        return (int) v;
    }

    void traceValue (const uint8_t* value, int format, uint32_t byteCount, uint32_t components)
    {
        if (switches.traceLevel == 0)
            return;

        // Text and undefined values are listed as characters, each run of control bytes as one
        // '?', and the last byte (normally the terminator) is left out.
        if (format == fmtString || format == fmtUndefined)
        {
            listing ("\"");
            bool inRun = false;

            for (uint32_t a = 0; a + 1 < byteCount; ++a)
            {
                if (value[a] >= 32) { listing ("%c", value[a]); inRun = false; }
                else if (! inRun)   { listing ("?"); inRun = true; }
            }

            listing ("\"\n");
            return;
        }

        // At most 16 components are listed, then "...".
        const uint32_t n = components < 16 ? components : 16;

        for (uint32_t a = 0; a < n; ++a)
        {
            // Component a starts a times the format's size into the value.
            const uint8_t* p = value + (size_t) a * (size_t) bytesPerFormat[format];

            if (a > 0)
                listing (", ");

            switch (format)
            {
                case fmtByte: case fmtSByte:   listing ("%02x", *p); break;
                case fmtUShort:                listing ("%d", get16u (p)); break;
                case fmtULong: case fmtSLong:  listing ("%d", get32s (p)); break;
                case fmtSShort:                listing ("%hd", (short) get16u (p)); break;
                case fmtURational:             listing ("%u/%u", get32u (p), get32u (p + 4)); break;
                case fmtSRational:             listing ("%d/%d", get32s (p), get32s (p + 4)); break;
                case fmtSingle: case fmtDouble: listing ("%f", convertExifValue (p, format)); break;
                // Format 0, which Exif directories accept, ends here.
                default:                       listing ("Unknown format %d:", format); break;
            }
        }

        listing (components > 16 ? "...\n" : "\n");
    }

    //==============================================================================
    /** The standard tables of the JPEG standard's example (luminance, chrominance),
        in zigzag order as quantisation sections store them. */
    struct ReferenceTables
    {
        int luminance[64], chrominance[64];

        ReferenceTables()
        {
            static const int zigzag[64] = {
                0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48,
                41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };

            static const int lum[64] = {
                16, 11, 10, 16, 24, 40, 51, 61,     12, 12, 14, 19, 26, 58, 60, 55,
                14, 13, 16, 24, 40, 57, 69, 56,     14, 17, 22, 29, 51, 87, 80, 62,
                18, 22, 37, 56, 68, 109, 103, 77,   24, 35, 55, 64, 81, 104, 113, 92,
                49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99 };

            static const int chr[64] = {
                17, 18, 24, 47, 99, 99, 99, 99,  18, 21, 26, 66, 99, 99, 99, 99,
                24, 26, 56, 99, 99, 99, 99, 99,  47, 66, 99, 99, 99, 99, 99, 99,
                99, 99, 99, 99, 99, 99, 99, 99,  99, 99, 99, 99, 99, 99, 99, 99,
                99, 99, 99, 99, 99, 99, 99, 99,  99, 99, 99, 99, 99, 99, 99, 99 };

            // Entry k of the stored order is the table's element at natural position zigzag[k].
            for (int k = 0; k < 64; ++k)
            {
                luminance[k] = lum[zigzag[k]];
                chrominance[k] = chr[zigzag[k]];
            }
        }
    };

    // Built once, on first use, and shared by every later quality estimate.
    const ReferenceTables& referenceTables()
    {
        static const ReferenceTables tables;
        return tables;
    }

    /** Published names of the common TIFF, Exif and interoperability tags (trace only). */
    const char* exifTagName (int tag)
    {
        static const struct { int tag; const char* name; } names[] = {
            { 0x0001, "InteropIndex" }, { 0x0002, "InteropVersion" }, { 0x00FE, "NewSubfileType" },
            { 0x0100, "ImageWidth" }, { 0x0101, "ImageLength" }, { 0x0102, "BitsPerSample" },
            { 0x0103, "Compression" }, { 0x0106, "PhotometricInterpretation" }, { 0x010E, "ImageDescription" },
            { 0x010F, "Make" }, { 0x0110, "Model" }, { 0x0111, "StripOffsets" }, { 0x0112, "Orientation" },
            { 0x0115, "SamplesPerPixel" }, { 0x0116, "RowsPerStrip" }, { 0x0117, "StripByteCounts" },
            { 0x011A, "XResolution" }, { 0x011B, "YResolution" }, { 0x011C, "PlanarConfiguration" },
            { 0x0128, "ResolutionUnit" }, { 0x012D, "TransferFunction" }, { 0x0131, "Software" },
            { 0x0132, "DateTime" }, { 0x013B, "Artist" }, { 0x013E, "WhitePoint" },
            { 0x013F, "PrimaryChromaticities" }, { 0x0201, "ThumbnailOffset" }, { 0x0202, "ThumbnailLength" },
            { 0x0211, "YCbCrCoefficients" }, { 0x0212, "YCbCrSubSampling" }, { 0x0213, "YCbCrPositioning" },
            { 0x0214, "ReferenceBlackWhite" }, { 0x8298, "Copyright" }, { 0x829A, "ExposureTime" },
            { 0x829D, "FNumber" }, { 0x8769, "ExifOffset" }, { 0x8822, "ExposureProgram" },
            { 0x8824, "SpectralSensitivity" }, { 0x8825, "GPSInfo" }, { 0x8827, "ISOSpeedRatings" },
            { 0x8828, "OECF" }, { 0x9000, "ExifVersion" }, { 0x9003, "DateTimeOriginal" },
            { 0x9004, "DateTimeDigitized" }, { 0x9101, "ComponentsConfiguration" },
            { 0x9102, "CompressedBitsPerPixel" }, { 0x9201, "ShutterSpeedValue" }, { 0x9202, "ApertureValue" },
            { 0x9203, "BrightnessValue" }, { 0x9204, "ExposureBiasValue" }, { 0x9205, "MaxApertureValue" },
            { 0x9206, "SubjectDistance" }, { 0x9207, "MeteringMode" }, { 0x9208, "LightSource" },
            { 0x9209, "Flash" }, { 0x920A, "FocalLength" }, { 0x927C, "MakerNote" }, { 0x9286, "UserComment" },
            { 0x9290, "SubSecTime" }, { 0x9291, "SubSecTimeOriginal" }, { 0x9292, "SubSecTimeDigitized" },
            { 0x9C9B, "Windows-XP Title" }, { 0x9C9C, "Windows-XP comment" }, { 0x9C9D, "Windows-XP author" },
            { 0x9C9E, "Windows-XP keywords" }, { 0x9C9F, "Windows-XP subject" }, { 0xA000, "FlashPixVersion" },
            { 0xA001, "ColorSpace" }, { 0xA002, "ExifImageWidth" }, { 0xA003, "ExifImageLength" },
            { 0xA004, "RelatedAudioFile" }, { 0xA005, "InteroperabilityOffset" }, { 0xA20B, "FlashEnergy" },
            { 0xA20C, "SpatialFrequencyResponse" }, { 0xA20E, "FocalPlaneXResolution" },
            { 0xA20F, "FocalPlaneYResolution" }, { 0xA210, "FocalPlaneResolutionUnit" },
            { 0xA214, "SubjectLocation" }, { 0xA215, "ExposureIndex" }, { 0xA217, "SensingMethod" },
            { 0xA300, "FileSource" }, { 0xA301, "SceneType" }, { 0xA302, "CFA Pattern" },
            { 0xA401, "CustomRendered" }, { 0xA402, "ExposureMode" }, { 0xA403, "WhiteBalance" },
            { 0xA404, "DigitalZoomRatio" }, { 0xA405, "FocalLengthIn35mmFilm" }, { 0xA406, "SceneCaptureType" },
            { 0xA407, "GainControl" }, { 0xA408, "Contrast" }, { 0xA409, "Saturation" }, { 0xA40A, "Sharpness" },
            { 0xA40B, "DeviceSettingDescription" }, { 0xA40C, "SubjectDistanceRange" },
            { 0xA420, "ImageUniqueId" } };

        // A linear search, run only while tracing; null for a tag not listed, which the caller
        // shows as an unknown tag.
        for (auto& n : names)
            if (n.tag == tag)
                return n.name;

        return nullptr;
    }

    const char* gpsTagName (int tag)
    {
        static const char* const names[] = {
            "VersionID", "LatitudeRef", "Latitude", "LongitudeRef", "Longitude", "AltitudeRef",
            "Altitude", "TimeStamp", "Satellites", "Status", "MeasureMode", "DOP", "SpeedRef",
            "Speed", "TrackRef", "Track", "ImgDirectionRef", "ImgDirection", "MapDatum",
            "DestLatitudeRef", "DestLatitude", "DestLongitudeRef", "DestLongitude", "DestBearingRef",
            "DestBearing", "DestDistanceRef", "DestDistance", "ProcessingMethod", "AreaInformation",
            "DateStamp", "Differential" };

        // Tags 0 to 30 have names; any other gives empty text.
        return tag >= 0 && tag <= 30 ? names[tag] : "";
    }

    /** Degrees, minutes and seconds, each with as many decimals as its denominator has
        powers of ten. */
    void formatGpsCoordinate (char* dest, const uint8_t* value, uint32_t byteCount)
    {
        // Components missing from a short value stay 0.
        double values[3] = { 0, 0, 0 };
        int digits[3] = { 0, 0, 0 };

        for (int i = 0; i < 3; ++i)
        {
            // Each component is one 8-byte rational.
            if ((uint32_t) (i + 1) * 8 > byteCount)
                break;

            const uint8_t* p = value + i * 8;
            values[i] = convertExifValue (p, fmtURational);
            uint32_t den = get32u (p + 4);

            // Counts the powers of ten in the denominator, at most 6: a denominator of 100 gives 2
            // decimals, 1 or 7 gives none.
            while (den > 1 && den % 10 == 0 && digits[i] < 6)
            {
                den /= 10;
                ++digits[i];
            }
        }

        char pattern[64];
        // Builds the format from the digit counts: 51/1, 30/1 and 1234/100 give 0, 0 and 2 digits,
        // the pattern "%2.0fd %2.0fm %5.2fs" and the text "51d 30m 12.34s".
        snprintf (pattern, sizeof (pattern), "%%%d.%dfd %%%d.%dfm %%%d.%dfs",
                  digits[0] == 0 ? 2 : 3 + digits[0], digits[0],
                  digits[1] == 0 ? 2 : 3 + digits[1], digits[1],
                  digits[2] == 0 ? 2 : 3 + digits[2], digits[2]);

        char text[200];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf (text, sizeof (text), pattern, values[0], values[1], values[2]);
#pragma GCC diagnostic pop

        // Position 0 holds the hemisphere letter, position 1 a blank.
        const size_t n = std::min<size_t> (strlen (text), 28);
        // At most 28 characters go in after the first two, so the write reaches dest[30] at most.
        memcpy (dest + 2, text, n);
        dest[2 + n] = 0;
    }
}

//==============================================================================
JpegExifReadLock::JpegExifReadLock() : lock (readerMutex()) {}
JpegExifReadLock::~JpegExifReadLock() = default;

// Either stream may be null, which drops that kind of output.
void JpegExifStreamSink::writeListing (const char* text)
{
    if (listings != nullptr)
        fputs (text, listings);
}

void JpegExifStreamSink::writeMessage (const char* text)
{
    if (messages != nullptr)
        fputs (text, messages);
}

// Taking the lock keeps a sink from being swapped in the middle of a read.
void setJpegExifSink (JpegExifSink* newSink)
{
    const JpegExifReadLock lock;
    sink = newSink != nullptr ? newSink : &defaultSink;
}

// Frees the old sections, loads, and copies the results while still holding the lock, so no other
// thread's read can change them in between.
JpegImageInfo readJpegImageInfo (const char* path, int readMode)
{
    const JpegExifReadLock lock;
    resetJpegExifInfo();
    loadJpegExifInfo (path, readMode);
    return imageInfo;
}

// These return the shared state directly without taking the lock; what they give stays as it is
// only while the caller holds a JpegExifReadLock or no other read runs.
JpegImageInfo& getJpegImageInfo() noexcept         { return imageInfo; }
JpegSection* getJpegSections() noexcept            { return sections; }
int getJpegSectionCount() noexcept                 { return sectionCount; }
bool jpegHaveAllData() noexcept                    { return haveAll; }
JpegExifSwitches& getJpegExifSwitches() noexcept   { return switches; }
const char* getLastExifFatalError() noexcept       { return lastFatal; }

void exifWarning (const char* format, int a, int b)
{
    const JpegExifReadLock lock;

    // Once a file has given 1000 warnings, the rest are dropped without a word.
    if (switches.suppressWarnings || warningsLeft <= 0)
        return;

    --warningsLeft;

    // One message per warning, so a sink that logs line by line keeps it whole.
    std::string text = "\nNonfatal Error : ";

    // The file name comes from switches.currentFile, which the caller sets.
    if (switches.currentFile != nullptr)
        text += "'" + std::string (switches.currentFile) + "' ";

    // A body longer than 511 characters is cut.
    char body[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format takes at most the two int arguments a and b; one it does not use is ignored.
    snprintf (body, sizeof (body), format, a, b);
#pragma GCC diagnostic pop
    text += body;
    text += "\n";
    sink->writeMessage (text.c_str());
}

void exifFatalError (const char* message)
{
    // Kept for getLastExifFatalError after the exception has been caught.
    lastFatal = message;
    throw ExifFatal { message };
}

void resetJpegExifInfo()
{
    const JpegExifReadLock lock;
    // Allocated on first use with 5 slots; the list itself is kept across reads and only its
    // contents are freed.
    if (sections == nullptr)
    {
        sections = (JpegSection*) calloc (5, sizeof (JpegSection));
        sectionCapacity = sections != nullptr ? 5 : 0;
    }

    // Every section buffer is freed, after dropping any orientation offsets that point into it.
    for (int i = 0; i < sectionCount; ++i)
    {
        forgetOrientationsIn (sections[i].data);
        free (sections[i].data);
        sections[i].data = nullptr;
    }

    // imageInfo is left as it is; discardJpegExifInfo clears it as well.
    sectionCount = 0;
    haveAll = false;
}

void discardJpegExifInfo()
{
    const JpegExifReadLock lock;
    resetJpegExifInfo();
    clearReaderState();
}

double convertExifValue (const void* valuePtr, int type)
{
    // Locks because the result depends on the shared byte order.
    const JpegExifReadLock lock;
    auto* p = (const uint8_t*) valuePtr;

    // Reads the format's size at p without a bound check of its own.
    switch (type)
    {
        case fmtSByte:      return (int8_t) p[0];
        case fmtByte:       return p[0];
        case fmtUShort:     return get16u (p);
        case fmtULong:      return get32u (p);
        case fmtSShort:     return (int16_t) get16u (p);
        case fmtSLong:      return get32s (p);

        case fmtURational:
        case fmtSRational:
        {
            if (type == fmtURational)
            {
                const uint32_t num = get32u (p), den = get32u (p + 4);
                // A zero denominator gives 0 instead of infinity or NaN.
                return den == 0 ? 0.0 : (double) num / (double) den;
            }

            const int32_t num = get32s (p), den = get32s (p + 4);
            return den == 0 ? 0.0 : (double) num / (double) den;
        }

        // The 32 bits, assembled in the block's byte order, are taken as an IEEE single; memcpy
        // reinterprets them without breaking aliasing rules.
        case fmtSingle:
        {
            const uint32_t bits = get32u (p);
            float f;
            memcpy (&f, &bits, 4);
            return f;
        }

        case fmtDouble:
        {
            // The low word is the second in Motorola order and the first in Intel order.
            const uint64_t lo = get32u (motorolaOrder ? p + 4 : p);
            const uint64_t hi = get32u (motorolaOrder ? p : p + 4);
            const uint64_t bits = lo | (hi << 32);
            double d;
            memcpy (&d, &bits, 8);
            return d;
        }

        // Text, undefined and format-0 values reach here.
        default:
            exifWarning ("Illegal format code %d in Exif header", type);
            return 0;
    }
}

//==============================================================================
int loadJpegExifInfo (const char* path, int readMode)
{
    const JpegExifReadLock lock;
    clearReaderState();
    lastFatal = nullptr;

    // A FIFO or device would block the open or never end.
    FILE* file = SxFileRead::check (path, SxFileRead::anySize).ok() ? fopen (path, "rb") : nullptr;

    if (file == nullptr)
    {
        message ("can't open '%s'\n", path);
        return 0;
    }

    // 1 after a start-of-scan marker; 0 for a file that is not JPEG, ends early or fails.
    int result = readJpegSectionList (file, readMode);

    if (result == 0)
    {
        // A caller asking for the metadata of any file takes a non-JPEG file as success, without
        // the "Not JPEG" message.
        if (readMode == (jpegReadMetadata | jpegReadAny))
            result = 1;
        else
            message ("Not JPEG: %s\n", path);
    }

    fclose (file);

    // A failed read leaves neither sections nor results behind.
    if (result == 0)
        discardJpegExifInfo();

    return result;
}

int readJpegSectionList (FILE* file, int readMode)
{
    const JpegExifReadLock lock;
    // Nothing of an earlier file may survive into this one: a photo without resolution
    // tags must not inherit the last photo's resolution.
    clearReaderState();
    lastFatal = nullptr;
    // The warning allowance is full for this file and again after it, however the read ends.
    const AllowanceRefill warningCount (warningsLeft, maxWarningsPerFile);

    resetJpegExifInfo();

    // A JPEG starts with FF D8; anything else returns before a section is read.
    if (fgetc (file) != 0xFF || fgetc (file) != 0xD8)
        return 0;

    // Defaults kept when no JFIF header says otherwise: 300 dots per inch.
    imageInfo.jfifXDensity = 300;
    imageInfo.jfifYDensity = 300;
    imageInfo.jfifResolutionUnits = 1;
    imageInfo.orientation = 0;

    bool haveComment = false;
    // Holds a buffer between malloc and appendSection so the catch below can free it; it is null
    // whenever the list owns the buffer.
    uint8_t* pending = nullptr;

    try
    {
        for (;;)
        {
            // Reserves the slot for the next section before any of it is read.
            growSectionList();

            int marker = 0, previous = 0, a = 0;

            // Skips fill bytes: the marker is the first byte other than FF that follows an FF. For
            // "FF E1", a ends at 1; every extra byte before the marker raises it.
            for (;; ++a)
            {
                marker = fgetc (file);

                if (marker == EOF)
                    exifFatalError ("Unexpected end of file");

                if (marker != 0xFF && previous == 0xFF)
                    break;

                previous = marker;
            }

            // More than ten bytes before the marker warns, naming a - 1 of them.
            if (a > 10)
                exifWarning ("Extraneous %d padding bytes before section %02X", a - 1, marker);

            const int high = fgetc (file);
            const int low = fgetc (file);

            if (high == EOF || low == EOF)
                exifFatalError ("Unexpected end of file");

            // The big-endian length counts its own two bytes, so a section of length 2 has no
            // payload.
            const int length = (high << 8) | low;

            if (length < 2)
                exifFatalError ("invalid marker");

            // The buffer keeps the length bytes, so payload byte i is at data[2 + i].
            pending = (uint8_t*) malloc ((size_t) length);

            if (pending == nullptr)
                exifFatalError ("Could not allocate memory");

            pending[0] = (uint8_t) high;
            pending[1] = (uint8_t) low;

            if (fread (pending + 2, 1, (size_t) length - 2, file) != (size_t) length - 2)
                exifFatalError ("Premature end of file?");

            // From here the list owns the buffer.
            uint8_t* data = pending;
            pending = nullptr;
            appendSection (data, marker, (uint32_t) length);

            switch (marker)
            {
                // Start-of-frame markers, C0 to CF except C4, C8 and CC: precision at data[2],
                // height at 3-4, width at 5-6, component count at 7; three components count as
                // colour.
                case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
                case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
                    if (length >= 8)
                    {
                        imageInfo.height = ((uint32_t) data[3] << 8) | data[4];
                        imageInfo.width = ((uint32_t) data[5] << 8) | data[6];
                        imageInfo.isColor = data[7] == 3 ? 1 : 0;
                        imageInfo.process = marker;
                        trace ("JPEG image is %uw * %uh, %d color components, %d bits per sample\n",
                               imageInfo.width, imageInfo.height, data[7], data[2]);
                    }
                    break;

                // Huffman tables are kept without being decoded.
                case 0xC4:
                    break;

                // Quantisation tables are kept, and used to estimate the encoder's quality.
                case 0xDB:
                    estimateJpegQuality (data, length);
                    break;

                // End of image before any scan: there is no image data.
                case 0xD9:
                    message ("No image in jpeg!\n");
                    return 0;

                case 0xDA:
                    // With image data wanted, the rest of the file after the scan header is read
                    // as one section; either way the read ends at the first scan.
                    if ((readMode & jpegReadImage) != 0)
                    {
                        const long here = ftell (file);
                        fseek (file, 0, SEEK_END);
                        const long end = ftell (file);
                        fseek (file, here, SEEK_SET);

                        // The compressed data of any photograph fits easily; a stream
                        // that claims more is not read into memory.
                        if (here < 0 || end < here || end - here > (1L << 30))
                            exifFatalError ("could not allocate data for entire image");

                        const size_t size = (size_t) (end - here);
                        // Another slot, since the scan header took the one reserved at the top of
                        // the loop.
                        growSectionList();
                        // At least one byte, so an empty rest still gives a non-null buffer.
                        pending = (uint8_t*) malloc (size > 0 ? size : 1);

                        if (pending == nullptr)
                            exifFatalError ("could not allocate data for entire image");

                        if (fread (pending, 1, size, file) != size)
                            exifFatalError ("could not read the rest of the image");

                        uint8_t* image = pending;
                        pending = nullptr;
                        appendSection (image, jpegSectionImageData, (uint32_t) size);
                        haveAll = true;
                    }
                    return 1;

                // JFIF header: units at data[9], X density at 10-11, Y density at 12-13, thumbnail
                // size at 14-15. Its values are read and its section is always dropped.
                case 0xE0:
                    if (length < 7 || memcmp (data + 2, "JFIF\0", 5) != 0)
                        message ("Header missing JFIF marker\n");

                    if (length >= 16)
                    {
                        imageInfo.jfifPresent = 1;
                        // jfifFirst is set when the JFIF section is the first one stored.
                        imageInfo.jfifFirst = sectionCount == 1 ? 1 : 0;
                        imageInfo.jfifResolutionUnits = data[9];
                        imageInfo.jfifXDensity = (uint16_t) ((data[10] << 8) | data[11]);
                        imageInfo.jfifYDensity = (uint16_t) ((data[12] << 8) | data[13]);

                        if (switches.traceLevel)
                        {
                            const int units = imageInfo.jfifResolutionUnits;
                            listing ("JFIF SOI marker: Units: %d ", units);
                            listing ("%s", units == 0 ? "(aspect ratio)" : units == 1 ? "(dots per inch)"
                                                      : units == 2 ? "(dots per cm)" : "(unknown)");
                            listing ("  X-density=%d Y-density=%d\n", imageInfo.jfifXDensity, imageInfo.jfifYDensity);

                            if (data[14] != 0 || data[15] != 0)
                                message ("Ignoring jfif header thumbnail\n");
                        }
                    }
                    else
                    {
                        message ("Jfif header too short\n");
                    }

                    dropLastSection();
                    break;

                // APP1 sections are kept only for metadata reads: Exif ones are parsed in place,
                // so this buffer becomes the section the orientation offsets refer to; XMP ones,
                // recognised by a namespace starting with "http:", are retyped; any other is
                // dropped.
                case 0xE1:
                    if ((readMode & jpegReadMetadata) != 0)
                    {
                        if (length >= 6 && memcmp (data + 2, "Exif", 4) == 0)
                        {
                            parseExifSegment (data, (unsigned) length);
                            break;
                        }

                        if (length >= 7 && memcmp (data + 2, "http:", 5) == 0)
                        {
                            sections[sectionCount - 1].type = jpegSectionXmp;
                            trace ("Image cotains XMP section, %d bytes long\n", length);
                            break;
                        }
                    }

                    dropLastSection();
                    break;

                // APP13 sections are kept unchanged for metadata reads and dropped otherwise.
                case 0xED:
                    if ((readMode & jpegReadMetadata) != 0)
                        trace ("Image cotains IPTC section, %d bytes long\n", length);
                    else
                        dropLastSection();
                    break;

                // Only the first COM section is decoded and kept; later ones are dropped.
                case 0xFE:
                    if ((readMode & jpegReadMetadata) != 0 && ! haveComment)
                    {
                        readJpegComment (data, length);
                        haveComment = true;
                    }
                    else
                    {
                        dropLastSection();
                    }
                    break;

                // Any other section, APP markers not handled above included, is kept as read.
                default:
                    trace ("Jpeg section marker 0x%02x size %d\n", marker, length);
                    break;
            }
        }
    }
    catch (const ExifFatal&)
    {
        // Frees a buffer read only in part; sections already in the list stay there until the
        // caller discards them, as loadJpegExifInfo does.
        free (pending);
        return 0;
    }
}

//==============================================================================
void parseExifSegment (uint8_t* section, unsigned length)
{
    const JpegExifReadLock lock;
    // Per-block values start again, and orientation offsets will count from the start of this
    // section.
    focalPlaneXRes = 0;
    focalPlaneUnits = 0;
    exifImageWidth = 0;
    numOrientations = 0;
    numRememberedOrientations = 0;
    orientationSection = section;
    orientationSectionSize = length;

    trace ("Exif header %d bytes long\n", (int) length);

    // Section layout: length (bytes 0-1), "Exif" and two zeros (2-7), then the TIFF header: byte
    // order (8-9), 42 (10-11) and the first directory's offset from byte 8 (12-15).
    if (length < 16 || memcmp (section + 2, "Exif\0\0", 6) != 0)
    {
        exifWarning ("Incorrect Exif header");
        return;
    }

    if (memcmp (section + 8, "II", 2) == 0)
    {
        trace ("Exif section in Intel order\n");
        motorolaOrder = false;
    }
    else if (memcmp (section + 8, "MM", 2) == 0)
    {
        trace ("Exif section in Motorola order\n");
        motorolaOrder = true;
    }
    else
    {
        exifWarning ("Invalid Exif alignment marker.");
        return;
    }

    if (get16u (section + 10) != 0x2A)
    {
        exifWarning ("Invalid Exif start (1)");
        return;
    }

    const uint32_t firstOffset = get32u (section + 12);

    // Offsets 8 to 16 pass quietly, 17 up to length - 16 warn but are used, anything else ends the
    // block. length - 16 cannot wrap because length is at least 16 here.
    if (firstOffset < 8 || firstOffset > 16)
    {
        if (firstOffset < 16 || firstOffset > length - 16)
        {
            exifWarning ("invalid offset for first Exif IFD value");
            return;
        }

        exifWarning ("Suspicious offset of first Exif IFD value");
    }

    // Every offset in the block counts from the TIFF header, 8 bytes into the section, and the
    // block is length - 8 bytes long.
    uint8_t* offsetBase = section + 8;
    thumbnailDirectory = nullptr;

    parseExifDirectory (offsetBase + firstOffset, offsetBase, length - 8, 0);

    // Decided over the whole tree: the thumbnail counts as at the end when no other offset in the
    // block lies past its own.
    imageInfo.thumbnailAtEnd = imageInfo.thumbnailOffset >= imageInfo.largestExifOffset ? 1 : 0;

    if (switches.showMap)
    {
        listing ("Map: %05d- End of exif\n", (int) (length - 8));

        // Hex dump of the block, ten bytes per line.
        for (unsigned a = 0; a < length - 8; a += 10)
        {
            listing ("Map: %05d ", (int) a);

            for (unsigned b = 0; b < 10 && a + b < length - 8; ++b)
                listing (" %02x", offsetBase[a + b]);

            listing ("\n");
        }
    }

    if (focalPlaneXRes != 0 && exifImageWidth != 0)
    {
        // Sensor width from the width in pixels and the focal-plane resolution: 3000 pixels at
        // 3000 per inch (25.4 mm) give 25.4 mm.
        imageInfo.ccdWidth = (float) (exifImageWidth * focalPlaneUnits / focalPlaneXRes);

        // Without a stated 35 mm equivalent, the focal length is scaled to a 36 mm frame width: 10
        // mm on a 25.4 mm sensor gives trunc (14.17 + 0.5) = 14.
        if (imageInfo.focalLength != 0 && imageInfo.focalLength35mmEquiv == 0)
            imageInfo.focalLength35mmEquiv = asInt (imageInfo.focalLength / imageInfo.ccdWidth * 36 + 0.5);
    }
}

void parseExifDirectory (uint8_t* directory, uint8_t* offsetBase, unsigned exifLength, int nestingLevel)
{
    const JpegExifReadLock lock;
    // Links beyond the nesting limit count against the budget too: a directory listing
    // thousands of them would otherwise print thousands of warnings for every
    // directory above it.
    const AllowanceRefill budget (directoriesLeft, maxDirectoriesPerSegment, nestingLevel == 0);

    if (! takeDirectoryFromBudget())
        return;

    // Four levels below the first directory are read; deeper links stop here.
    if (nestingLevel > 4)
    {
        exifWarning ("Maximum Exif directory nesting exceeded (corrupt Exif header)");
        return;
    }

    const uint64_t dirOffset = (uint64_t) (directory - offsetBase);

    // The entry count needs two bytes inside the block.
    if (dirOffset + 2 > exifLength)
    {
        exifWarning ("Illegally sized Exif subdirectory (%d entries)", 0);
        return;
    }

    const int numEntries = get16u (directory);
    // The entries end at dirEnd, which a 4-byte link to the next directory follows.
    const uint64_t dirEnd = dirOffset + 2 + 12 * (uint64_t) numEntries;

    // A directory may end exactly at the block end, or 2 bytes short of it, with no room for the
    // link; otherwise the link must fit too. In a 100-byte block, a directory at 8 with 7 entries
    // ends at 94 and its link ends at 98.
    if (dirEnd + 4 > exifLength && ! (dirEnd + 2 == exifLength || dirEnd == exifLength))
    {
        exifWarning ("Illegally sized Exif subdirectory (%d entries)", numEntries);
        return;
    }

    if (switches.showMap)
        listing ("Map: %05d-%05d: Directory\n", (int) dirOffset, (int) dirEnd + 3);

    trace ("(dir has %d entries)\n", numEntries);

    // Gathered over the entries and applied after the loop, since the offset and size tags may
    // come in either order.
    uint32_t thumbOffset = 0, thumbSize = 0;
    bool haveThumbnail = false;

    for (int de = 0; de < numEntries; ++de)
    {
        DirectoryEntry e;

        if (readDirectoryEntry (offsetBase, exifLength, dirOffset + 2 + 12 * (uint64_t) de, exifDirectoryRules, e)
              != EntryCheck::use)
            continue;

        const int tag = e.tag, format = e.format;
        const uint32_t components = e.components, byteCount = e.byteCount;
        uint8_t* value = e.value;

        if (e.valueOutside)
        {
            // The largest value offset seen lets parseExifSegment decide whether the thumbnail
            // lies at the end of the block.
            if (e.valueOffset > imageInfo.largestExifOffset)
                imageInfo.largestExifOffset = e.valueOffset;

            if (switches.showMap)
                listing ("Map: %05u-%05u:   Data for tag %04x\n", e.valueOffset, e.valueOffset + byteCount - 1, tag);
        }

        // Bytes from the value to the block end: the most a date or a comment may read.
        const uint32_t bytesLeft = exifLength - (uint32_t) (value - offsetBase);

        // MakerNote (0x927C) is handed on before tracing and traces itself.
        if (tag == 37500)
        {
            parseMakerNote (value, byteCount, offsetBase, exifLength);
            continue;
        }

        if (switches.traceLevel)
        {
            if (const char* name = exifTagName (tag))
                listing ("%*s    %s = ", nestingLevel * 4, "", name);
            else
                listing ("%*s    Unknown Tag %04x Value = ", nestingLevel * 4, "", tag);

            traceValue (value, format, byteCount, components);
        }

        // Converted only for the tags that take a number, so that a text or undefined
        // value under such a tag gives the conversion's warning and nothing else does.
        auto number = [&] { return valueAsNumber (value, format, byteCount); };

        switch (tag)
        {
            // Make and Model are copied up to 31 and 39 bytes.
            case 271: copyText (imageInfo.cameraMake, sizeof (imageInfo.cameraMake), value, byteCount < 31 ? byteCount : 31); break;
            case 272: copyText (imageInfo.cameraModel, sizeof (imageInfo.cameraModel), value, byteCount < 39 ? byteCount : 39); break;
            case 274: applyOrientation (value, format, byteCount); break;

            // Resolution counts only in the first directory, so a continued or nested one cannot
            // override it; either resolution also fills the other while that is still 0.
            case 282:
                if (nestingLevel == 0)
                {
                    imageInfo.xResolution = (float) number();
                    if (imageInfo.yResolution == 0) imageInfo.yResolution = imageInfo.xResolution;
                }
                break;

            case 283:
                if (nestingLevel == 0)
                {
                    imageInfo.yResolution = (float) number();
                    if (imageInfo.xResolution == 0) imageInfo.xResolution = imageInfo.yResolution;
                }
                break;

            case 296:
                if (nestingLevel == 0)
                    imageInfo.resolutionUnit = asInt (number());
                break;

            case 306:
            case 36868:
            case 36867:
                // DateTimeOriginal always replaces the date; DateTime and DateTimeDigitized only
                // fill it while it does not start with a digit. 19 bytes hold "YYYY:MM:DD
                // HH:MM:SS".
                if (tag == 36867 || ! isdigit ((unsigned char) imageInfo.dateTime[0]))
                    copyText (imageInfo.dateTime, sizeof (imageInfo.dateTime), value,
                              bytesLeft < 19 ? bytesLeft : 19);

                // Every date's position is remembered, not only the one copied.
                recordDate (value, offsetBase);
                break;

            // ThumbnailOffset is remembered with its directory and checked against the block after
            // the loop.
            case 513:
                thumbOffset = (uint32_t) asInt (number());
                haveThumbnail = true;
                thumbnailDirectory = directory;
                break;

            case 514:
                thumbSize = (uint32_t) asInt (number());
                // Position of the ThumbnailLength value, relative to the TIFF header.
                imageInfo.thumbnailSizeOffset = (int32_t) (value - offsetBase);
                break;

            case 33434: imageInfo.exposureTime = (float) number(); break;
            case 33437: imageInfo.apertureFNumber = (float) number(); break;

            // Exif and interoperability links are read from the entry's value bytes as one long,
            // whatever the entry's format.
            case 34665:
            case 40965:
            {
                const uint32_t link = get32u (value);

                // The link must point inside the block; the nested call checks the rest.
                if (link >= exifLength)
                {
                    exifWarning ("Illegal Exif or interop ofset directory link");
                }
                else
                {
                    trace ("%*s    %s", nestingLevel * 4, "", tag == 34665 ? "Exif Dir:" : "Interop Dir:");
                    parseExifDirectory (offsetBase + link, offsetBase, exifLength, nestingLevel + 1);
                }
                break;
            }

            case 34850: imageInfo.exposureProgram = asInt (number()); break;

            case 34853:
            {
                const uint32_t link = get32u (value);

                if (link >= exifLength)
                {
                    exifWarning ("Illegal GPS directory link in Exif");
                }
                else
                {
                    trace ("%*s    GPS info dir:", nestingLevel * 4, "");
                    // GPS directories take no nesting level; they only draw on the budget.
                    parseGpsDirectory (offsetBase + link, offsetBase, exifLength);
                }
                break;
            }

            case 34855: imageInfo.isoEquivalent = asInt (number()); break;

            // ShutterSpeedValue is used only when ExposureTime gave nothing: the time is 1 / 2^v,
            // so v = 6 gives 1/64 s.
            case 37377:
                if (imageInfo.exposureTime == 0)
                    imageInfo.exposureTime = (float) (1.0 / exp (number() * log (2.0)));
                break;

            // Aperture values are used only when FNumber gave nothing: f = 2^(v / 2), so v = 4
            // gives f/4; the first of the two tags wins.
            case 37378:
            case 37381:
                if (imageInfo.apertureFNumber == 0)
                    imageInfo.apertureFNumber = (float) exp (number() * log (2.0) * 0.5);
                break;

            case 37380: imageInfo.exposureBias = (float) number(); break;
            case 37382: imageInfo.distance = (float) number(); break;
            case 37383: imageInfo.meteringMode = asInt (number()); break;
            case 37384: imageInfo.lightSource = asInt (number()); break;
            case 37385: imageInfo.flashUsed = asInt (number()); break;
            case 37386: imageInfo.focalLength = (float) number(); break;

            case 37510:
                applyUserComment (value, byteCount, bytesLeft);
                break;

            // Windows XP comment: the raw two-byte text is copied, up to 2000 bytes, and
            // commentWidthChars set to half its byte count.
            case 40092:
                if (imageInfo.comments[0] == 0)
                {
                    if (byteCount >= 2)
                    {
                        const size_t n = byteCount < maxCommentBytes ? byteCount : maxCommentBytes;
                        memset (imageInfo.comments, 0, sizeof (imageInfo.comments));
                        memcpy (imageInfo.comments, value, n);
                        imageInfo.commentWidthChars = (int32_t) (n / 2);
                    }
                }
                else
                {
                    trace ("Windows XP commend and other comment in header\n");
                }
                break;

            // The larger of the two image dimensions is kept for the sensor width.
            case 40962:
            case 40963:
            {
                const int v = asInt (number());
                if (v > exifImageWidth) exifImageWidth = v;
                break;
            }

            case 41486: focalPlaneXRes = number(); break;

            // Resolution unit to millimetres: 1 and 2 as inches, 3 centimetres, 4 millimetres, 5
            // micrometres; other values leave it unchanged.
            case 41488:
                switch (asInt (number()))
                {
                    case 1: case 2: focalPlaneUnits = 25.4; break;
                    case 3: focalPlaneUnits = 10; break;
                    case 4: focalPlaneUnits = 1; break;
                    case 5: focalPlaneUnits = 0.001; break;
                    default: break;
                }
                break;

            // ExposureIndex fills the ISO only when ISOSpeedRatings did not.
            case 41493:
                if (imageInfo.isoEquivalent == 0)
                    imageInfo.isoEquivalent = asInt (number());
                break;

            case 41986: imageInfo.exposureMode = asInt (number()); break;
            case 41987: imageInfo.whiteBalance = asInt (number()); break;
            case 41988: imageInfo.digitalZoomRatio = (float) number(); break;
            case 41989: imageInfo.focalLength35mmEquiv = asInt (number()); break;
            case 41996: imageInfo.distanceRange = asInt (number()); break;
            default: break;
        }
    }

    // The next-directory link, read only when its 4 bytes lie inside the block.
    if (dirEnd + 4 <= exifLength)
    {
        const uint32_t link = get32u (offsetBase + dirEnd);

        if (link != 0)
        {
            // A link past the block end warns only from 20 bytes beyond it; nearer ones are
            // dropped silently.
            if (link >= exifLength)
            {
                if ((uint64_t) link >= (uint64_t) exifLength + 20)
                    exifWarning ("Illegal subdirectory link in Exif header");
            }
            else
            {
                trace ("%*s    Continued directory ", nestingLevel * 4, "");
                parseExifDirectory (offsetBase + link, offsetBase, exifLength, nestingLevel + 1);
            }

            // Counted even when it points outside the block.
            if (link > imageInfo.largestExifOffset)
                imageInfo.largestExifOffset = link;
        }
    }

    // A thumbnail offset inside the block is stored with its size clipped to the block: offset
    // 4000 and size 2000 in a 5000-byte block keep 1000 bytes.
    if (haveThumbnail)
    {
        imageInfo.thumbnailAtEnd = 0;

        if (thumbOffset < exifLength)
        {
            if (thumbSize > exifLength - thumbOffset)
            {
                thumbSize = exifLength - thumbOffset;
                trace ("Thumbnail incorrectly placed in header\n");
            }

            imageInfo.thumbnailOffset = thumbOffset;
            imageInfo.thumbnailSize = thumbSize;
            trace ("Thumbnail size: %d bytes\n", (int) thumbSize);

            if (switches.showMap)
                listing ("Map: %05d-%05d: Thumbnail\n", (int) thumbOffset, (int) (thumbOffset + thumbSize));
        }
    }
}

//==============================================================================
void parseGpsDirectory (uint8_t* directory, uint8_t* offsetBase, unsigned exifLength)
{
    const JpegExifReadLock lock;
    // Every GPS link of a block may name the same large directory; the budget keeps
    // that from multiplying the work.
    if (! takeDirectoryFromBudget())
        return;

    // Marks GPS as present and resets the texts: position 0 of latitude and longitude takes the
    // hemisphere letter, position 2 onwards the coordinate.
    imageInfo.gpsInfoPresent = 1;
    strcpy (imageInfo.gpsLat, "? ?");
    strcpy (imageInfo.gpsLong, "? ?");
    imageInfo.gpsAlt[0] = 0;

    const uint64_t dirOffset = (uint64_t) (directory - offsetBase);

    if (dirOffset + 2 > exifLength)
    {
        exifWarning ("GPS info directory goes past end of exif");
        return;
    }

    // No size check of the whole directory here; readDirectoryEntry checks each entry and the
    // first one past the end stops the loop.
    const int numEntries = get16u (directory);
    trace ("(dir has %d entries)\n", numEntries);

    for (int de = 0; de < numEntries; ++de)
    {
        DirectoryEntry e;
        const auto check = readDirectoryEntry (offsetBase, exifLength, dirOffset + 2 + 12 * (uint64_t) de, gpsDirectoryRules, e);

        if (check == EntryCheck::endDirectory)
            return;

        if (check == EntryCheck::skip)
            continue;

        const int tag = e.tag, format = e.format;
        const uint32_t components = e.components, byteCount = e.byteCount;
        uint8_t* value = e.value;

        if (switches.traceLevel)
        {
            if (tag <= 29) listing ("        GPS%s =", gpsTagName (tag));
            else           listing ("        Illegal GPS tag %04x=", tag);
            traceValue (value, format, (uint32_t) byteCount, components);
        }

        switch (tag)
        {
            // LatitudeRef or LongitudeRef: the value's first byte goes to position 0.
            case 1:
            case 3:
                (tag == 1 ? imageInfo.gpsLat : imageInfo.gpsLong)[0] = (char) value[0];
                break;

            case 2:
            case 4:
                // Coordinates must be rationals; others stay "? ?" with a warning.
                if (format != fmtURational)
                {
                    exifWarning ("Inappropriate format (%d) for Exif GPS coordinates!", format);
                    break;
                }

                formatGpsCoordinate (tag == 2 ? imageInfo.gpsLat : imageInfo.gpsLong, value, (uint32_t) byteCount);
                break;

            // AltitudeRef: non-zero is shown as '-', zero as a blank.
            case 5:
                imageInfo.gpsAlt[0] = value[0] != 0 ? '-' : ' ';
                break;

            // Altitude in metres with two decimals, after the sign character at position 0.
            case 6:
                snprintf (imageInfo.gpsAlt + 1, sizeof (imageInfo.gpsAlt) - 1, "%.2fm",
                          valueAsNumber (value, format, (uint32_t) byteCount));
                break;

            default:
                break;
        }
    }
}

void parseMakerNote (uint8_t* value, unsigned byteCount, uint8_t* offsetBase, unsigned exifLength)
{
    const JpegExifReadLock lock;
    // Only maker notes of a make containing "Canon", as read earlier in the same file, are
    // decoded; others are only traced as bytes.
    if (strstr (imageInfo.cameraMake, "Canon") != nullptr)
    {
        // Canon notes are read in Intel order whatever the block's order, which is put back
        // afterwards.
        const bool savedOrder = motorolaOrder;
        motorolaOrder = false;
        parseCanonMakerNote (value, offsetBase, exifLength);
        motorolaOrder = savedOrder;
        return;
    }

    if (switches.traceLevel)
    {
        // The first 11 bytes, then the total size.
        for (unsigned a = 0; a < byteCount && a < 11; ++a)
            listing (" %02x", value[a]);

        if (byteCount > 11)
            listing ("...");

        listing (" (%d bytes)\n", (int) byteCount);
    }
}

void parseCanonMakerNote (uint8_t* directory, uint8_t* offsetBase, unsigned exifLength)
{
    const JpegExifReadLock lock;
    // Maker-note directories draw on the same budget as the block's other directories.
    if (! takeDirectoryFromBudget())
        return;

    const uint64_t dirOffset = (uint64_t) (directory - offsetBase);

    if (dirOffset + 2 > exifLength)
    {
        exifWarning ("Illegally sized Exif makernote subdir (%d entries)", 0);
        return;
    }

    const int numEntries = get16u (directory);

    // Unlike Exif directories, the size check leaves no room for a next-directory link, and none
    // is followed.
    if (dirOffset + 2 + 12 * (uint64_t) numEntries > exifLength)
    {
        exifWarning ("Illegally sized Exif makernote subdir (%d entries)", numEntries);
        return;
    }

    for (int de = 0; de < numEntries; ++de)
    {
        DirectoryEntry e;

        if (readDirectoryEntry (offsetBase, exifLength, dirOffset + 2 + 12 * (uint64_t) de, makerNoteRules, e)
              != EntryCheck::use)
            continue;

        const int tag = e.tag, format = e.format;
        const uint32_t components = e.components, byteCount = e.byteCount;
        uint8_t* value = e.value;

        if (switches.traceLevel)
        {
            listing ("            Canon maker tag %04x Value = ", tag);
            traceValue (value, format, byteCount, components);
        }

        // Tag 1 with more than 16 shorts: the short at byte 32 minus 16 is a shift, and the ISO
        // becomes 50 << shift for shifts 0 to 8, so 18 gives 200.
        if (tag == 1 && components > 16 && byteCount >= 34)
        {
            const int shift = get16u (value + 32) - 16;

            if (shift >= 0 && shift <= 8)
                imageInfo.isoEquivalent = 50 << shift;
        }

        // Tag 4 of shorts: the short at byte 14 maps to a lightSource value, and the short at byte
        // 38 divided by 100 gives the distance, 0xFFFF giving -1, unless a positive distance is
        // already known.
        if (tag == 4 && format == fmtUShort)
        {
            if (components > 7)
            {
                switch (get16u (value + 14))
                {
                    case 1: case 2: imageInfo.lightSource = 1; break;
                    case 3: imageInfo.lightSource = 3; break;
                    case 4: imageInfo.lightSource = 2; break;
                    case 5: imageInfo.lightSource = 4; break;
                    default: break;
                }
            }

            if (components >= 20 && imageInfo.distance <= 0)
            {
                const int v = get16u (value + 38);
                imageInfo.distance = v == 0xFFFF ? -1.0f : (float) v / 100.0f;
            }
        }
    }
}

void readJpegComment (uint8_t* section, int length)
{
    const JpegExifReadLock lock;
    // The comment is the section after its two length bytes.
    int n = length - 2;

    // One byte is kept for the terminating zero.
    if (n > (int) maxCommentBytes - 1)
        n = (int) maxCommentBytes - 1;

    int out = 0;

    for (int a = 0; a < n; ++a)
    {
        const uint8_t ch = section[2 + a];

        // A CR right before an LF is dropped, so CRLF becomes LF.
        if (ch == '\r' && a + 1 < n && section[3 + a] == '\n')
            continue;

        // Control bytes other than tab and newline become '?'.
        imageInfo.comments[out++] = (ch < 32 && ch != '\t' && ch != '\n') ? '?' : (char) ch;
    }

    imageInfo.comments[out] = 0;
    // 0 marks single-byte text, where the Windows XP comment sets half its byte count.
    imageInfo.commentWidthChars = 0;
    trace ("COM marker comment: %s\n", imageInfo.comments);
}

void estimateJpegQuality (uint8_t* section, int length)
{
    const JpegExifReadLock lock;
    double sum = 0, sumSquares = 0;
    bool allOnes = true;
    const int* reference = nullptr;
    // Starts after the two length bytes; one section may hold several tables back to back.
    int pos = 2;

    while (pos < length)
    {
        // Each table begins with one byte: precision in the high four bits (non-zero means 16-bit
        // entries), table index in the low four.
        const int index = section[pos] & 15;
        const int precision = section[pos] >> 4;
        const int entrySize = precision != 0 ? 2 : 1;
        ++pos;

        // A table cut short ends the scan.
        if (pos + 64 * entrySize > length)
            break;

        // Index 0 is compared with the luminance reference and 1 with the chrominance one; other
        // indexes keep whichever was chosen before.
        if (index == 0) reference = referenceTables().luminance;
        if (index == 1) reference = referenceTables().chrominance;

        if (switches.traceLevel)
            listing ("DQT:  table %d precision %d\n", index, precision);

        for (int i = 0; i < 64; ++i)
        {
            const int entry = entrySize == 2 ? (section[pos] << 8) | section[pos + 1] : section[pos];
            pos += entrySize;

            if (switches.traceLevel)
                listing ("%5u%s", (unsigned) entry, (i % 8) == 7 ? "\n" : " ");

            if (reference != nullptr)
            {
                // Each entry as a percentage of the reference entry, so a table equal to the
                // reference gives 100 everywhere.
                const double x = 100.0 * entry / reference[i];
                sum += x;
                sumSquares += x * x;

                if (entry != 1)
                    allOnes = false;
            }
        }

        if (reference != nullptr)
        {
            sum /= 64.0;
            sumSquares /= 64.0;
            const double mean = sum;
            // The inverse of the usual quality scaling: a mean of 100 gives 50, 50 gives 75, 200
            // gives 25, and a table of all ones 100.
            const double quality = allOnes ? 100.0 : (mean <= 100.0 ? (200.0 - mean) / 2.0 : 5000.0 / mean);

            // With tracing on, the estimate is only listed; otherwise table 0 sets qualityGuess,
            // rounded.
            if (switches.traceLevel)
                listing ("Approximate quality factor for qtable %d: %.0f (scale %.2f, var %.2f)\n",
                        index, quality, mean, sumSquares - mean * mean);
            else if (index == 0)
                imageInfo.qualityGuess = asInt (quality + 0.5);
        }
    }
}

//==============================================================================
namespace
{
    // Returns how many Orientation values it set to 1 in this directory and those it reaches;
    // budget counts directories across the whole walk.
    int setOrientationInDirectory (uint8_t* base, uint64_t length, uint64_t dirOffset, int depth, int& budget)
    {
        // The reader takes the first Orientation of any directory it reaches (the chain
        // from the first directory and its Exif and interoperability links, as deep as
        // its nesting limit), so each of those is set; the budget keeps a block whose
        // directories link to one another cheap.
        if (depth > 4 || --budget < 0 || dirOffset + 2 > length)
            return 0;

        const int n = get16u (base + dirOffset);
        int changed = 0;

        for (int i = 0; i < n; ++i)
        {
            const uint64_t e = dirOffset + 2 + 12 * (uint64_t) i;

            // An entry that does not fit ends the walk of this directory, as in the reader.
            if (e + 12 > length)
                return changed;

            const int tag = get16u (base + e);
            const int format = get16u (base + e + 2);

            // An Orientation entry with at least one component gets 1 in its inline value bytes,
            // written in the entry's own format; other formats are left alone.
            if (tag == 274 && get32u (base + e + 4) >= 1)
            {
                if (format == fmtUShort || format == fmtSShort)       { put16u (base + e + 8, 1); ++changed; }
                else if (format == fmtByte || format == fmtSByte)    { base[e + 8] = 1; ++changed; }
                else if (format == fmtULong || format == fmtSLong)
                {
                    memset (base + e + 8, 0, 4);
                    // A long is zeroed, then 1 goes in its least significant byte: the last in
                    // Motorola order, the first in Intel order.
                    base[e + (motorolaOrder ? 11 : 8)] = 1;
                    ++changed;
                }
            }
            else if (tag == 34665 || tag == 40965)
            {
                // Exif and interoperability links are followed; the callee's bounds test checks
                // the offset.
                changed += setOrientationInDirectory (base, length, get32u (base + e + 8), depth + 1, budget);
            }
        }

        // The next-directory link, followed when it lies inside the block and is not 0.
        const uint64_t linkAt = dirOffset + 2 + 12 * (uint64_t) n;

        if (linkAt + 4 <= length)
            if (const uint32_t next = get32u (base + linkAt); next != 0)
                changed += setOrientationInDirectory (base, length, next, depth + 1, budget);

        return changed;
    }
}

int setExifOrientationUpright (uint8_t* payload, size_t size) noexcept
{
    const JpegExifReadLock lock;
    // The payload is an Exif block without the section's length bytes: "Exif" and two zeros, then
    // the TIFF header with the first directory's offset at its bytes 4 to 7; 14 bytes cover both.
    if (size < 14 || memcmp (payload, "Exif\0\0", 6) != 0)
        return 0;

    // The shared byte order is set for the walk and restored afterwards, so the state of a read is
    // kept.
    const bool savedOrder = motorolaOrder;

    if (memcmp (payload + 6, "II", 2) == 0)       motorolaOrder = false;
    else if (memcmp (payload + 6, "MM", 2) == 0)  motorolaOrder = true;
    else return 0;

    uint8_t* base = payload + 6;
    const uint64_t length = size - 6;
    // The same directory budget as one read of a block.
    int budget = maxDirectoriesPerSegment;
    const int changed = setOrientationInDirectory (base, length, get32u (base + 4), 0, budget);
    motorolaOrder = savedOrder;
    return changed;
}

//==============================================================================
JpegExifSink& getJpegExifSink() noexcept
{
    return *sink;
}

// Runs an editing operation under the lock and turns a fatal error or a failed allocation into
// false, with the reason in lastFatal; any other exception passes through.
bool runJpegExifOperation (const std::function<void()>& operation)
{
    const JpegExifReadLock lock;
    lastFatal = nullptr;

    try
    {
        operation();
        return true;
    }
    catch (const ExifFatal&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        lastFatal = "Could not allocate memory";
        return false;
    }
}

// For callers that read or write values of an Exif block themselves in the same byte order.
bool isJpegExifMotorolaOrder() noexcept             { return motorolaOrder; }
void setJpegExifMotorolaOrder (bool motorola) noexcept { motorolaOrder = motorola; }

void insertJpegSection (int index, uint8_t* data, int type, uint32_t size)
{
    const JpegExifReadLock lock;

    // Makes the list when no read has made it yet.
    if (sections == nullptr)
        resetJpegExifInfo();

    // data is owned from the call on: on every failure it is freed before the fatal error is
    // thrown, which the caller must catch, for example through runJpegExifOperation.
    if (index < 0 || index > sectionCount || sections == nullptr)
    {
        free (data);
        exifFatalError ("Too few sections!");
    }

    try
    {
        growSectionList();
    }
    catch (const ExifFatal&)
    {
        free (data);
        throw;
    }

    // Sections from index on move up one slot; index == sectionCount appends.
    memmove (sections + index + 1, sections + index, sizeof (JpegSection) * (size_t) (sectionCount - index));
    sections[index].data = data;
    sections[index].type = type;
    sections[index].size = size;
    ++sectionCount;
}

// indices gives the new order; out-of-range and repeated indices are ignored. With five sections,
// {3, 0, 3, 9} keeps sections 3 and 0 in that order and frees 1, 2 and 4.
void keepJpegSections (const int* indices, int count)
{
    const JpegExifReadLock lock;
    std::vector<bool> kept ((size_t) sectionCount, false);
    std::vector<JpegSection> order;

    for (int i = 0; i < count; ++i)
    {
        const int index = indices[i];

        if (index >= 0 && index < sectionCount && ! kept[(size_t) index])
        {
            kept[(size_t) index] = true;
            order.push_back (sections[index]);
        }
    }

    bool imageDataKept = false;

    for (int i = 0; i < sectionCount; ++i)
    {
        if (kept[(size_t) i])
        {
            imageDataKept = imageDataKept || sections[i].type == jpegSectionImageData;
            continue;
        }

        // A freed section drops its orientation offsets first.
        forgetOrientationsIn (sections[i].data);
        free (sections[i].data);
    }

    for (size_t i = 0; i < order.size(); ++i)
        sections[i] = order[i];

    // Slots past the new count are cleared, so no pointer to freed data stays in the list.
    for (int i = (int) order.size(); i < sectionCount; ++i)
        sections[i] = JpegSection();

    sectionCount = (int) order.size();
    // haveAll stays true only if the image data section survived.
    haveAll = haveAll && imageDataKept;
}

// Takes ownership of data; an index out of range frees it and changes nothing else.
void replaceJpegSectionData (int index, uint8_t* data, uint32_t size)
{
    const JpegExifReadLock lock;

    if (index < 0 || index >= sectionCount)
    {
        free (data);
        return;
    }

    uint8_t* old = sections[index].data;

    if (old != nullptr && old == orientationSection && data != nullptr)
    {
        // The new bytes begin with the old ones, so the remembered values move along;
        // any that would now lie past the end are forgotten.
        orientationSection = data;
        orientationSectionSize = size;

        // With offsets 20 and 60 and a new size of 50, the second value no longer has 4 bytes, so
        // only the first stays remembered.
        for (int i = 0; i < numRememberedOrientations; ++i)
            if (orientationOffset[i] + 4 > size)
                numRememberedOrientations = i;
    }

    // The same buffer handed back is not freed.
    if (old != data)
        free (old);

    sections[index].data = data;
    sections[index].size = size;
}

// Gives the Exif section the orientation offsets count from, its size and up to two offsets and
// formats; returns how many are remembered, 0 without an Exif section, and writes only that many
// array entries.
int getJpegOrientationValues (uint8_t*& section, uint32_t& sectionSize, uint32_t offsets[2], int formats[2]) noexcept
{
    section = orientationSection;
    sectionSize = orientationSectionSize;

    if (orientationSection == nullptr)
        return 0;

    for (int i = 0; i < numRememberedOrientations; ++i)
    {
        offsets[i] = orientationOffset[i];
        formats[i] = orientationFormat[i];
    }

    return numRememberedOrientations;
}
