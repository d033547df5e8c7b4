#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>

//==============================================================================
/**
    Reader of JPEG file headers and their Exif information.

    It walks the sections of a JPEG file up to the start of the scan, keeps them in a
    process-wide section list and decodes what it understands into one process-wide
    record: above all the Exif orientation and resolution, beside them the camera,
    exposure, date, comment, GPS, thumbnail and quality information.

    The state is process-wide and guarded by one lock: every entry point below takes
    it for the whole of its work, and a caller that reads the record or the section
    list after a read holds a JpegExifReadLock across the read and its use (or calls
    readJpegImageInfo, which does both). So the document's open and a preview worker,
    or two batch jobs in one process, can read photographs at the same time without
    seeing each other's results.

    Every read of the Exif block stays inside the section that holds it; a damaged
    block gives warnings and skips what is damaged, never more. The reader prints
    nothing itself: listings and warnings go to the sink set with setJpegExifSink.
*/

/** One kept section of a JPEG file. */
struct JpegSection
{
    uint8_t* data = nullptr;   ///< the section's bytes, from its two big-endian length bytes on (owned)
    int type = 0;              ///< marker code, or jpegSectionXmp / jpegSectionImageData
    uint32_t size = 0;         ///< bytes in data
};

/** Section types beside the marker codes. */
enum
{
    jpegSectionXmp = 4321,       ///< an APP1 section holding XMP
    jpegSectionImageData = 291   ///< the compressed data after the start of scan
};

/** Read mode bits of loadJpegExifInfo. */
enum
{
    jpegReadMetadata = 1,   ///< keep and decode Exif, XMP, IPTC and comment sections
    jpegReadImage = 2,      ///< also keep the compressed data after the start of scan
    jpegReadAny = 4         ///< a file that is not a readable JPEG still counts as success
};

/** What the reader found in the last file. */
struct JpegImageInfo
{
    char fileName[261];
    int64_t fileDateTime;
    uint8_t jfifPresent;
    uint8_t jfifFirst;          ///< the JFIF header was the file's first segment, as its standard puts it
    uint8_t jfifResolutionUnits;
    uint16_t jfifXDensity, jfifYDensity;
    uint32_t fileSize;
    char cameraMake[32];
    char cameraModel[40];
    char dateTime[20];
    uint32_t height, width;
    int32_t orientation;
    int32_t isColor;
    int32_t process;
    int32_t flashUsed;
    float focalLength, exposureTime, apertureFNumber, distance, ccdWidth, exposureBias, digitalZoomRatio;
    int32_t focalLength35mmEquiv, whiteBalance, meteringMode, exposureProgram, exposureMode,
            isoEquivalent, lightSource, distanceRange;
    float xResolution, yResolution;
    int32_t resolutionUnit;
    char comments[2000];
    int32_t commentWidthChars;
    uint32_t thumbnailOffset, thumbnailSize;
    uint32_t largestExifOffset;
    uint8_t thumbnailAtEnd;
    int32_t thumbnailSizeOffset;
    int32_t dateTimeOffsets[10];
    int32_t numDateTimeTags;
    int32_t gpsInfoPresent;
    char gpsLat[31], gpsLong[31];
    char gpsAlt[20];
    int32_t qualityGuess;
};

//==============================================================================
/**
    Holds the reader for one caller: reads and the use of what they leave in the
    record and the section list cannot interleave with another thread's. The lock is
    recursive, so the entry points below may be called while it is held.
*/
class JpegExifReadLock
{
public:
    JpegExifReadLock();
    ~JpegExifReadLock();

private:
    std::unique_lock<std::recursive_mutex> lock;

    JpegExifReadLock (const JpegExifReadLock&) = delete;
    JpegExifReadLock& operator= (const JpegExifReadLock&) = delete;
};

/** Resets the reader, reads the file's headers with the given mode and returns a copy
    of the record, all under the reader's lock. A file that cannot be read gives the
    record of a failed read (orientation 0). */
JpegImageInfo readJpegImageInfo (const char* path, int readMode = jpegReadMetadata | jpegReadAny);

//==============================================================================
/**
    Where the reader's texts go. Listings are the trace and map output that the
    switches turn on; messages are the warnings and the lines about files that cannot
    be read. Each call carries a piece of text, and the pieces joined are exactly what
    the reader would print.
*/
class JpegExifSink
{
public:
    virtual ~JpegExifSink() = default;

    virtual void writeListing (const char* text) = 0;
    virtual void writeMessage (const char* text) = 0;
};

/** A sink that writes listings and messages to two open streams (either may be null
    to drop those texts); command-line tools pass standard output and standard error. */
class JpegExifStreamSink  : public JpegExifSink
{
public:
    JpegExifStreamSink (FILE* listingStream, FILE* messageStream) noexcept
        : listings (listingStream), messages (messageStream) {}

    void writeListing (const char* text) override;
    void writeMessage (const char* text) override;

private:
    FILE* listings;
    FILE* messages;
};

/** Sets the sink of every later read (it must outlive its use); null restores the
    default, which drops listings and writes messages to the standard error stream. */
void setJpegExifSink (JpegExifSink* sink);

//==============================================================================
/** The process-wide record (hold a JpegExifReadLock while using it). */
JpegImageInfo& getJpegImageInfo() noexcept;

/** The kept sections of the last read, and their number. */
JpegSection* getJpegSections() noexcept;
int getJpegSectionCount() noexcept;

/** True when the last read kept the image data. */
bool jpegHaveAllData() noexcept;

//==============================================================================
/** Creates the section list when absent and releases the sections of the previous read.
    The record is left alone. */
void resetJpegExifInfo();

/** Reads the headers of a JPEG file: 1 on success, 0 on failure. The record is cleared
    first, so nothing of an earlier file survives into this one. */
int loadJpegExifInfo (const char* path, int readMode);

/** Walks the sections of an open file: 1 when the start of scan was reached. */
int readJpegSectionList (FILE* file, int readMode);

/** Decodes an Exif APP1 section (from its length bytes on) into the record. */
void parseExifSegment (uint8_t* section, unsigned length);

/** Reads one Exif directory and follows its links. */
void parseExifDirectory (uint8_t* directory, uint8_t* offsetBase, unsigned exifLength, int nestingLevel);

/** A value of the given Exif field type in the current byte order, as a double. */
double convertExifValue (const void* value, int type);

/** Prints a warning unless warnings are suppressed. The format takes up to two ints. */
void exifWarning (const char* format, int a = 0, int b = 0);

/** Ends the operation in progress with failure (prints nothing). */
[[noreturn]] void exifFatalError (const char* message);

/** The message of the last fatal error, or null when the last read had none. */
const char* getLastExifFatalError() noexcept;

/** Releases every kept section and clears the record. */
void discardJpegExifInfo();

//==============================================================================
// Decoders of the GPS directory, maker notes, comments and quantisation tables.

void parseGpsDirectory (uint8_t* directory, uint8_t* offsetBase, unsigned exifLength);
void parseMakerNote (uint8_t* value, unsigned byteCount, uint8_t* offsetBase, unsigned exifLength);
void parseCanonMakerNote (uint8_t* directory, uint8_t* offsetBase, unsigned exifLength);
void readJpegComment (uint8_t* section, int length);
void estimateJpegQuality (uint8_t* section, int length);

//==============================================================================
/** Switches of the reader: trace level, map dump, quiet, warnings off, and the file
    name that warnings name (may be null). All off by default. */
struct JpegExifSwitches
{
    int traceLevel = 0;
    int showMap = 0;
    int quiet = 0;
    int suppressWarnings = 0;
    const char* currentFile = nullptr;
};

JpegExifSwitches& getJpegExifSwitches() noexcept;

//==============================================================================
/** Sets every Orientation tag of an Exif APP1 payload (the bytes after the length,
    starting "Exif\0\0") to 1, leaving everything else as it is. Used when a block is
    written again under pixels that were already turned upright. Returns the number
    of tags changed; a damaged block is left as far as it cannot be read. */
int setExifOrientationUpright (uint8_t* payload, size_t size) noexcept;

//==============================================================================
// What the section editing operations need of the reader's state. Each takes the
// reader's lock; sections are only ever released through these, so the remembered
// orientation values are forgotten together with the section that holds them.

/** The sink set with setJpegExifSink (or the default one). */
JpegExifSink& getJpegExifSink() noexcept;

/** Runs an operation that may end with exifFatalError: true when it ran to the end,
    false when a fatal error ended it (getLastExifFatalError then names it). */
bool runJpegExifOperation (const std::function<void()>& operation);

/** The byte order of the Exif block decoded last (true: big-endian), and setting it. */
bool isJpegExifMotorolaOrder() noexcept;
void setJpegExifMotorolaOrder (bool motorola) noexcept;

/** Inserts an entry at index (0..count), growing the list as a read does; the data is
    owned by the list from then on, and released when the insertion fails (a fatal
    error: "Too few sections!" for a bad index, or the growth errors). */
void insertJpegSection (int index, uint8_t* data, int type, uint32_t size);

/** Keeps the listed entries in the listed order and releases every other one (the
    image data too, which then clears the have-all flag). */
void keepJpegSections (const int* indices, int count);

/** Gives an entry new bytes (owned from then on) and releases the old ones. The new
    bytes must begin with the old ones: remembered orientation values move along. */
void replaceJpegSectionData (int index, uint8_t* data, uint32_t size);

/** The orientation values remembered from the Exif section decoded last: that
    section's bytes and size, each value's offset in it and field type. Returns their
    number (0 when none, or when their section has been released). */
int getJpegOrientationValues (uint8_t*& section, uint32_t& sectionSize, uint32_t offsets[2], int formats[2]) noexcept;
