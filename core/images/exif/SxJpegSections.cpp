/*
 * Loads a JPEG into the reader's list of sections, edits that list, and writes it back. Every
 * public function takes the reader's lock; those that can fail run inside runJpegExifOperation,
 * where exifFatalError abandons the body and the wrapper's result becomes the return value.
 * Writing rebuilds the marker bytes, checks each section's length field, and requires a frame
 * header before a scan. It then decodes the assembled bytes in memory and only after that replaces
 * the target through a temporary file. Thumbnail and orientation edits change bytes inside the
 * stored Exif section, in the byte order that section uses.
 */
#include "SxJpegSections.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxSafeFile.h"
#include "SxExifReport.h"
#include "core/images/formats/SxImageFormats.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int typeJfif = 0xE0;
    constexpr int typeExif = 0xE1;
    constexpr int typeIptc = 0xED;
    constexpr int typeComment = 0xFE;

    // The thumbnail and its directory must fit into one APP1 section with room for its
    // header; larger files are refused rather than written as a broken section.
    constexpr uint64_t maxThumbnailEnd = 0x10000 - 20;

    //==============================================================================
    /** One piece of a file to be written. */
    struct Chunk
    {
        const uint8_t* data;
        size_t size;
    };

    // Loops because write may take only part of the buffer. A call interrupted by a signal is
    // retried, and any other error fails the whole write.
    bool writeAll (int fd, const uint8_t* data, size_t size)
    {
        while (size > 0)
        {
            const ssize_t n = ::write (fd, data, size);

            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            data += n;
            size -= (size_t) n;
        }

        return true;
    }

    /** Writes the chunks to a temporary file beside path and renames it over path. The
        new file takes the old one's permissions (a new one gets the usual ones). On any
        failure the temporary file is removed and path is left as it was. */
    bool writeFileAtomically (const char* path, const std::vector<Chunk>& chunks)
    {
        struct stat existing;

        // An existing path that is not a regular file, such as a folder or device, is refused. A
        // path that does not exist is allowed and gets a new file.
        if (stat (path, &existing) == 0 && ! S_ISREG (existing.st_mode))
            return false;

        // A relative path is resolved against the working folder before the temporary file beside
        // it is made.
        SxSafeFile::Writer temp (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path)));

        if (! temp.isOpen())
            return false;

        const int fd = ::open (temp.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);

        if (fd < 0)
            return false;

        bool ok = true;

        // After a failed chunk the remaining chunks are skipped, but the descriptor is still
        // closed; a failing close also fails the write, because write errors can be reported
        // there.
        for (auto& c : chunks)
            ok = ok && writeAll (fd, c.data, c.size);

        ok = (::close (fd) == 0) && ok;
        // The target is replaced only when every write and the close succeeded.
        return ok && temp.replaceTarget();
    }

    bool sectionIsListed (int type) noexcept
    {
        // Lists the types removeUnlistedSections keeps: the required ones, 0xD8 to 0xDB, the JFIF,
        // Exif and IPTC headers, comments and XMP.
        return isRequiredJpegSection (type)
            || (type >= 0xD8 && type <= 0xDB) || type == typeJfif || type == typeExif
            || type == typeIptc || type == typeComment || type == jpegSectionXmp;
    }

    int indexOfSection (int type) noexcept
    {
        // Returns the first match in list order, or -1 when there is none.
        for (int i = 0; i < getJpegSectionCount(); ++i)
            if (getJpegSections()[i].type == type)
                return i;

        return -1;
    }

    int indexOfData (const uint8_t* data) noexcept
    {
        // Matches by pointer, so only a buffer that the list itself holds is found.
        for (int i = 0; i < getJpegSectionCount(); ++i)
            if (getJpegSections()[i].data == data)
                return i;

        return -1;
    }

    /** The byte order an Exif section names itself ("MM": big-endian); the current order
        when it names none. */
    bool sectionIsMotorola (const JpegSection& s) noexcept
    {
        // Sections shorter than 10 bytes cannot carry the byte-order mark and fall back to the
        // current order.
        if (s.size >= 10 && memcmp (s.data + 8, "MM", 2) == 0) return true;
        if (s.size >= 10 && memcmp (s.data + 8, "II", 2) == 0) return false;
        return isJpegExifMotorolaOrder();
    }

    void put32 (uint8_t* out, uint32_t v, bool motorola) noexcept
    {
        // Little-endian order puts the low byte first; Motorola order reverses it, so 0x12345678
        // is written 12 34 56 78.
        for (int i = 0; i < 4; ++i)
            out[motorola ? 3 - i : i] = (uint8_t) (v >> (8 * i));
    }

    /** The Exif section holding the thumbnail, with its bytes from thumbnailOffset + 8
        on (count of them) checked to lie inside it; a fatal error when they do not. */
    int exifSectionHoldingThumbnail (uint64_t count)
    {
        const auto& info = getJpegImageInfo();
        const int index = indexOfSection (typeExif);

        if (index < 0)
            exifFatalError ("Image contains no exif section");

        const auto& s = getJpegSections()[index];

        // thumbnailOffset is counted from 8 bytes into the section data. The sum is 64-bit, so it
        // cannot wrap: offset 1000 with count 5000 needs a section of at least 6008 bytes.
        if ((uint64_t) info.thumbnailOffset + 8 + count > s.size)
            exifFatalError ("Thumbnail lies outside the exif section");

        return index;
    }

    bool readWholeFile (const char* path, std::vector<uint8_t>& out, uint64_t limit)
    {
        // A FIFO or device would block the open or never end.
        if (! SxFileRead::check (path, SxFileRead::anySize).ok())
            return false;

        FILE* f = fopen (path, "rb");

        if (f == nullptr)
            return false;

        // Returns false on a failed open, seek or tell, or on a short read. A file longer than
        // limit is not read; out is sized limit + 1 instead, so the caller's size check fails.
        bool ok = fseek (f, 0, SEEK_END) == 0;
        const long length = ok ? ftell (f) : -1;
        ok = ok && length >= 0 && fseek (f, 0, SEEK_SET) == 0;

        if (ok && (uint64_t) length <= limit)
        {
            out.resize ((size_t) length);
            ok = fread (out.data(), 1, out.size(), f) == out.size();
        }
        else if (ok)
        {
            out.resize ((size_t) limit + 1);    // too long: the caller sees its size
        }

        fclose (f);
        return ok;
    }

    /** True when compressed data follows the start of scan (not a marker at once) and an
        end-of-image marker comes somewhere after it. */
    bool imageDataIsWhole (const JpegSection& s) noexcept
    {
        // The data must not begin with a marker: a first byte of 0xFF is allowed only when 0x00
        // follows it. The backward scan for FF D9 means bytes after the end marker are tolerated.
        if (s.size == 0 || (s.data[0] == 0xFF && (s.size < 2 || s.data[1] != 0x00)))
            return false;

        for (size_t i = s.size - 1; i > 0; --i)
            if (s.data[i] == 0xD9 && s.data[i - 1] == 0xFF)
                return true;

        return false;
    }
}

//==============================================================================
int readJpegFile (const char* path, int readMode)
{
    const JpegExifReadLock lock;
    // The previous record is cleared before loading, so a failed load leaves no stale fields.
    resetJpegExifInfo();

    if (loadJpegExifInfo (path, readMode) == 0)
        return 0;

    int ok = 1;

    runJpegExifOperation ([&]
    {
        // When the image is requested, the last section must be image data that looks whole. ok is
        // cleared before the fatal error, so the record is reset after the operation and 0 is
        // returned.
        if ((readMode & jpegReadImage) != 0)
        {
            const int count = getJpegSectionCount();

            if (count == 0 || getJpegSections()[count - 1].type != jpegSectionImageData
                 || ! imageDataIsWhole (getJpegSections()[count - 1]))
            {
                ok = 0;
                exifFatalError ("Premature end of file?");
            }
        }

        auto& info = getJpegImageInfo();
        // strncpy leaves no terminator when the path fills the buffer, so the last byte is set by
        // hand; longer paths are cut short.
        strncpy (info.fileName, path, sizeof (info.fileName) - 1);
        info.fileName[sizeof (info.fileName) - 1] = 0;

        struct stat st;

        if (stat (path, &st) == 0)
        {
            info.fileDateTime = (int64_t) st.st_mtime;
            // Sizes above 0xFFFFFFFF are stored as that maximum instead of wrapping.
            info.fileSize = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : (uint32_t) st.st_size;
        }
    });

    // Only the incomplete-image case resets here; any other failure inside the operation leaves
    // the loaded fields in place.
    if (ok == 0)
        resetJpegExifInfo();

    return ok;
}

void discardAllButExif()
{
    const JpegExifReadLock lock;
    std::vector<int> keep;

    // Looks up the first section of each type, in this order: Exif, comment, IPTC, XMP. keep lists
    // their indexes in that lookup order, not in file order.
    for (int type : { typeExif, typeComment, typeIptc, (int) jpegSectionXmp })
        if (const int index = indexOfSection (type); index >= 0)
            keep.push_back (index);

    keepJpegSections (keep.data(), (int) keep.size());
}

int removeUnlistedSections()
{
    const JpegExifReadLock lock;
    const int count = getJpegSectionCount();
    std::vector<int> keep;

    for (int i = 0; i < count; ++i)
        if (i == count - 1 || sectionIsListed (getJpegSections()[i].type))
            keep.push_back (i);

    if ((int) keep.size() == count)
        return 0;

    keepJpegSections (keep.data(), (int) keep.size());
    return 1;
}

bool isRequiredJpegSection (int type) noexcept
{
    // C4 and CC are kept out of frameHeader but still required, so of the range C0 to CF only C8
    // is not required.
    const bool frameHeader = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
    return frameHeader || type == 0xC4 || type == 0xCC || type == 0xDB || type == 0xDA || type == 0xDD || type == 0xDC;
}

int removeSectionType (int type)
{
    const JpegExifReadLock lock;
    const int count = getJpegSectionCount();

    if (isRequiredJpegSection (type))
        return -1;

    // The loop stops before the last entry, so image data is never removed. Only the first match
    // is dropped, so duplicates need repeated calls. Required types give -1, and a type not found
    // gives 0.
    for (int i = 0; i < count - 1; ++i)
    {
        if (getJpegSections()[i].type == type)
        {
            std::vector<int> keep;

            for (int k = 0; k < count; ++k)
                if (k != i)
                    keep.push_back (k);

            keepJpegSections (keep.data(), (int) keep.size());
            return 1;
        }
    }

    return 0;
}

JpegSection* findSection (int type)
{
    const JpegExifReadLock lock;
    const int index = indexOfSection (type);
    // Returns null when no section has the type; otherwise a pointer to the first match in the
    // list.
    return index >= 0 ? getJpegSections() + index : nullptr;
}

JpegSection* createSection (int type, uint8_t* data, int size)
{
    const JpegExifReadLock lock;
    JpegSection* result = nullptr;

    runJpegExifOperation ([&]
    {
        // data must begin with its own big-endian length, and that length must equal size, from 2
        // to 65535. On failure data is freed here, so the caller must not free it again; on
        // success it goes into the list.
        if (data == nullptr || size < 2 || size > 65535 || ((data[0] << 8) | data[1]) != size)
        {
            free (data);
            exifFatalError ("Invalid section size");
        }

        int position = 0;

        if (type != typeExif)
        {
            const auto* s = getJpegSections();
            const int count = getJpegSectionCount();

            // A section other than Exif goes after at most three leading JFIF or Exif entries, so
            // those headers stay first; an Exif section always goes to position 0.
            while (position < 3 && position < count && (s[position].type == typeJfif || s[position].type == typeExif))
                ++position;
        }

        insertJpegSection (position, data, type, (uint32_t) size);
        result = getJpegSections() + position;
    });

    return result;
}

int writeJpegFile (const char* path)
{
    const JpegExifReadLock lock;

    return runJpegExifOperation ([&]
    {
        const int count = getJpegSectionCount();
        const auto* s = getJpegSections();

        // Whatever the last entry is gets written as the compressed picture: without the
        // image data that would be a broken file reported as a success.
        if (! jpegHaveAllData() || count == 0 || s[count - 1].type != jpegSectionImageData)
            exifFatalError ("Can't write back - didn't read all");

        std::vector<uint8_t> markers;
        markers.reserve ((size_t) count * 2 + 20);
        markers.push_back (0xFF);
        markers.push_back (0xD8);

        // The reader keeps no JFIF header: one that led the file (as an encoder writes it,
        // with the document's resolution) is written again first, unchanged, before any
        // Exif. Otherwise a file gets one unless it starts with Exif, from Exif's resolution.
        auto& info = getJpegImageInfo();
        const bool keptJfif = info.jfifPresent && info.jfifFirst;

        if (s[0].type != typeJfif && (keptJfif || s[0].type != typeExif))
        {
            // resolutionUnit 2 or 3 becomes JFIF unit 1 or 2. The densities are truncated to whole
            // numbers, so 300.0 becomes 300.
            if (! keptJfif && (info.resolutionUnit == 2 || info.resolutionUnit == 3))
            {
                info.jfifResolutionUnits = (uint8_t) (info.resolutionUnit - 1);
                info.jfifXDensity = (uint16_t) (int) info.xResolution;
                info.jfifYDensity = (uint16_t) (int) info.yResolution;
            }

            const uint8_t header[] = { 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01,
                                       info.jfifResolutionUnits,
                                       (uint8_t) (info.jfifXDensity >> 8), (uint8_t) info.jfifXDensity,
                                       (uint8_t) (info.jfifYDensity >> 8), (uint8_t) info.jfifYDensity, 0, 0 };
            markers.insert (markers.end(), header, header + sizeof (header));
        }

        // Marker bytes live in one buffer (offsets, as it grows while filled), the
        // sections' own bytes are written from where they are.
        std::vector<std::pair<size_t, size_t>> markerAt;
        // Entry 0 spans the start-of-image bytes and any JFIF header; each later entry is one
        // two-byte marker for a section.
        markerAt.emplace_back (0, markers.size());

        // The last entry gets no marker; the image data is written exactly as stored.
        for (int i = 0; i < count - 1; ++i)
        {
            markerAt.emplace_back (markers.size(), 2);
            markers.push_back (0xFF);
            markers.push_back ((uint8_t) s[i].type);
        }

        // The sections must agree with what they say of themselves before anything is
        // written: each one's two length bytes give its size, and the picture needs
        // its frame header ahead of its scan.
        bool frameSeen = false, scanSeen = false;

        for (int i = 0; i < count - 1; ++i)
        {
            // The first two bytes must equal the stored size, which counts those two bytes; a
            // 300-byte section starts 01 2C.
            const bool lengthAgrees = s[i].data != nullptr && s[i].size >= 2 && s[i].size <= 0xFFFF
                                       && (uint32_t) ((s[i].data[0] << 8) | s[i].data[1]) == s[i].size;

            if (! lengthAgrees)
                exifFatalError ("Can't write back - a section's length does not match its contents");

            // A scan counts only after a frame header, so the order must be frame header first,
            // then start of scan.
            frameSeen = frameSeen || (isRequiredJpegSection (s[i].type) && s[i].type >= 0xC0 && s[i].type <= 0xCF
                                       && s[i].type != 0xC4 && s[i].type != 0xCC);
            scanSeen = scanSeen || (s[i].type == 0xDA && frameSeen);
        }

        if (! scanSeen)
            exifFatalError ("Can't write back - the frame header or the start of scan is missing");

        std::vector<Chunk> chunks;
        // Chunks point into markers only now, after it has stopped growing; that is why offsets
        // were recorded instead of pointers.
        chunks.push_back ({ markers.data(), markerAt[0].second });

        for (int i = 0; i < count - 1; ++i)
        {
            chunks.push_back ({ markers.data() + markerAt[(size_t) i + 1].first, 2 });
            chunks.push_back ({ s[i].data, s[i].size });
        }

        chunks.push_back ({ s[count - 1].data, s[count - 1].size });

        // The result must decode, every row of it, before it may replace anything.
        juce::MemoryOutputStream whole;

        // The file is assembled in memory for the decode check, and the same chunks are written
        // again afterwards.
        for (auto& c : chunks)
            whole.write (c.data, c.size);

        juce::MemoryInputStream check (whole.getData(), whole.getDataSize(), false);

        if (! SxJpegImageFormat::decodesWhole (check))
            exifFatalError ("Can't write back - the result would not decode");

        if (! writeFileAtomically (path, chunks))
            exifFatalError ("Could not open file for write");
    }) ? 1 : 0;
}

int replaceThumbnail (const char* thumbnailPath)
{
    const JpegExifReadLock lock;
    int result = 0;

    runJpegExifOperation ([&]
    {
        auto& info = getJpegImageInfo();

        // Only a thumbnail stored at the end can be changed, since it is cut off and the new bytes
        // are appended. Without one, a removal (null path) returns quietly and an add gets a
        // message.
        if (info.thumbnailOffset == 0 || info.thumbnailAtEnd == 0)
        {
            if (thumbnailPath != nullptr)
                getJpegExifSink().writeMessage ("Image contains no thumbnail to replace - add is not possible\n");

            return;
        }

        std::vector<uint8_t> thumbnail;

        if (thumbnailPath != nullptr)
        {
            // room is how far the new thumbnail may reach: offset 5000 allows 65516 - 5000 = 60516
            // bytes, and readWholeFile stops at that.
            const uint64_t room = maxThumbnailEnd > info.thumbnailOffset ? maxThumbnailEnd - info.thumbnailOffset : 0;

            if (! readWholeFile (thumbnailPath, thumbnail, room))
                exifFatalError ("Could not read thumbnail file");

            // With a new thumbnail, keep plus its size is at most 65516 + 8 = 65524, so the
            // section length still fits in two bytes.
            if (thumbnail.size() + (uint64_t) info.thumbnailOffset > maxThumbnailEnd)
                exifFatalError ("Thumbnail is too large to insert into exif header");
        }
        else if (info.thumbnailSize == 0)
        {
            // A null path removes the thumbnail, and there is nothing to remove here.
            return;
        }

        // Only the start is checked, with count 0, because the old thumbnail's bytes are dropped
        // and never read.
        const int index = exifSectionHoldingThumbnail (0);
        const auto& exif = getJpegSections()[index];
        const uint64_t keep = (uint64_t) info.thumbnailOffset + 8;

        // The 4-byte size field must lie after the first 8 bytes and before the cut point, so that
        // put32 below writes inside the kept bytes.
        if (info.thumbnailSizeOffset < 8 || (uint64_t) info.thumbnailSizeOffset + 8 + 4 > keep)
            exifFatalError ("Thumbnail lies outside the exif section");

        const size_t newSize = (size_t) keep + thumbnail.size();
        auto* data = (uint8_t*) malloc (newSize);

        if (data == nullptr)
            exifFatalError ("Could not allocate memory");

        memcpy (data, exif.data, (size_t) keep);

        if (! thumbnail.empty())
            memcpy (data + keep, thumbnail.data(), thumbnail.size());

        // The size is written in the section's own byte order, and the first two bytes take the
        // new section length.
        put32 (data + info.thumbnailSizeOffset + 8, (uint32_t) thumbnail.size(), sectionIsMotorola (exif));
        data[0] = (uint8_t) (newSize >> 8);
        data[1] = (uint8_t) newSize;

        replaceJpegSectionData (index, data, (uint32_t) newSize);
        info.thumbnailSize = (uint32_t) thumbnail.size();
        result = 1;
    });

    return result;
}

int saveThumbnail (const char* path)
{
    const JpegExifReadLock lock;
    int result = 0;

    runJpegExifOperation ([&]
    {
        const auto& info = getJpegImageInfo();

        // Fails with a message when no thumbnail is recorded. A path of "-" writes to standard
        // output; any other path is replaced through a temporary file.
        if (info.thumbnailOffset == 0 || info.thumbnailSize == 0)
        {
            getJpegExifSink().writeMessage ("Image contains no thumbnail\n");
            return;
        }

        // All thumbnailSize bytes are checked to lie inside the section before the pointer into it
        // is formed.
        const auto& exif = getJpegSections()[exifSectionHoldingThumbnail (info.thumbnailSize)];
        const Chunk chunk { exif.data + info.thumbnailOffset + 8, info.thumbnailSize };

        if (strcmp (path, "-") == 0)
        {
            if (fwrite (chunk.data, 1, chunk.size, stdout) != chunk.size || fflush (stdout) != 0)
                exifFatalError ("Could not write thumbnail file");
        }
        else if (! writeFileAtomically (path, { chunk }))
        {
            exifFatalError ("Could not write thumbnail file");
        }

        result = 1;
    });

    return result;
}

int createMinimalExif()
{
    const JpegExifReadLock lock;

    return runJpegExifOperation ([]
    {
        // Little-endian order is set first, so later reads and writeExifUInt32 calls use it.
        setJpegExifMotorolaOrder (false);

        static const uint8_t layout[46] = {
            0x00, 0x86, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
            2, 0,
            0x32, 0x01, 2, 0, 20, 0, 0, 0, 38, 0, 0, 0,
            0x69, 0x87, 4, 0, 1, 0, 0, 0, 58, 0, 0, 0,
            96, 0, 0, 0 };

        static const uint8_t exifDirectory[18] = {
            1, 0,
            0x03, 0x90, 2, 0, 20, 0, 0, 0, 76, 0, 0, 0,
            0, 0, 0, 0 };

        static const uint8_t thumbnailDirectory[30] = {
            2, 0,
            0x01, 0x02, 4, 0, 1, 0, 0, 0, 126, 0, 0, 0,
            0x02, 0x02, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0 };

        const auto& info = getJpegImageInfo();
        char date[20] = {};

        // The record's own date is used when one was parsed, otherwise the file's time. Either way
        // 19 characters are kept and the terminator is set at index 19.
        if (info.numDateTimeTags != 0)
            memcpy (date, info.dateTime, 19);
        else
            formatFileDateTime (date);

        date[19] = 0;

        // 134 = 46 + 20 + 18 + 20 + 30: the five pieces copied below, in order.
        auto* data = (uint8_t*) malloc (134);

        if (data == nullptr)
            exifFatalError ("Could not allocate memory");

        memcpy (data, layout, 46);
        memcpy (data + 46, date, 20);
        memcpy (data + 66, exifDirectory, 18);
        memcpy (data + 84, date, 20);
        memcpy (data + 104, thumbnailDirectory, 30);

        // The first existing Exif section is removed before the new one is inserted.
        removeSectionType (typeExif);

        // The thumbnail fields described the old block; the new one has no thumbnail.
        auto& record = getJpegImageInfo();
        record.thumbnailOffset = record.thumbnailSize = 0;
        record.thumbnailSizeOffset = 0;
        record.thumbnailAtEnd = 0;
        record.largestExifOffset = 0;

        // createSection frees data if it fails. On success the list holds data, and
        // parseExifSegment reads the new block into the record.
        if (createSection (typeExif, data, 134) == nullptr)
            exifFatalError (getLastExifFatalError() != nullptr ? getLastExifFatalError() : "Could not allocate memory");

        parseExifSegment (data, 134);
    }) ? 1 : 0;
}

const char* clearOrientation()
{
    const JpegExifReadLock lock;
    uint8_t* section = nullptr;
    uint32_t sectionSize = 0, offsets[2] = {};
    int formats[2] = {};
    const int count = getJpegOrientationValues (section, sectionSize, offsets, formats);

    // Refuses when no orientation value was found, or when its buffer is not one the list holds.
    if (count == 0 || indexOfData (section) < 0)
        return nullptr;

    const bool motorola = isJpegExifMotorolaOrder();

    for (int i = 0; i < count; ++i)
    {
        // Formats 1 and 6 take one byte, 3 takes two, and the rest four. The write must fit in the
        // section, so offset 98 with width 2 needs at least 100 bytes.
        const int width = (formats[i] == 1 || formats[i] == 6) ? 1 : formats[i] == 3 ? 2 : 4;

        if ((uint64_t) offsets[i] + (uint64_t) width > sectionSize)
            return nullptr;

        uint8_t* value = section + offsets[i];

        switch (formats[i])
        {
            case 1: case 6:
                value[0] = 1;
                break;

            case 3:
                // Writes the value 1 in the current byte order: 00 01 for big-endian, 01 00 for
                // little-endian.
                value[0] = motorola ? 0 : 1;
                value[1] = motorola ? 1 : 0;
                break;

            case 4: case 9:
                memset (value, 0, 4);
                value[motorola ? 3 : 0] = 1;
                break;

            default:
                return nullptr;
        }
    }

    // Returns the name for the orientation the record holds.
    return getOrientationName (getJpegImageInfo().orientation);
}

void writeExifUInt32 (uint8_t* out, int value)
{
    // Uses the reader's current byte order, not a mark read from any section.
    put32 (out, (uint32_t) value, isJpegExifMotorolaOrder());
}

const char* getOrientationName (int orientation) noexcept
{
    static const char* const names[] = { "Undefined", "Normal", "flip horizontal", "rotate 180", "flip vertical",
                                         "transpose", "rotate 90", "transverse", "rotate 270" };

    // Values outside 0 to 8 return "Undefined" instead of indexing past the table.
    return orientation >= 0 && orientation <= 8 ? names[orientation] : names[0];
}
