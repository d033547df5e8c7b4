#pragma once

#include "SxExifReader.h"

//==============================================================================
/**
    Editing of the section list that the JPEG header reader keeps, and writing it back
    as a JPEG file: dropping sections, inserting one, replacing or extracting the Exif
    thumbnail, a minimal Exif block, resetting the orientation.

    Every operation works on the reader's process-wide state under its lock (hold a
    JpegExifReadLock across a read and the edits that follow it). A fatal error ends an
    operation at once with failure (0 or null) and getLastExifFatalError names it;
    messages go to the reader's sink.

    These operations rewrite users' photographs, so they never trust the file: offsets
    taken from the Exif block are checked against the section that holds them, a list
    without its image data is never written, and files are written to a temporary file
    in the target's folder and renamed over it, so a failure leaves the target as it was.
*/

/** Reads a file's sections as loadJpegExifInfo does (after resetting the reader) and
    fills the record's file name, size and date. With jpegReadImage the file must also
    hold entropy-coded data after its start of scan and end with an end-of-image
    marker: a file cut short is refused, so it can never be written back as if whole.
    Returns 1 on success; on failure 0, with the reason in getLastExifFatalError or,
    when that is null, on the sink's messages. */
int readJpegFile (const char* path, int readMode);

/** Keeps the first Exif, comment, IPTC and XMP sections only, in that order (the image
    data is released too). */
void discardAllButExif();

/** Releases every entry before the last whose type is not one a JPEG file needs or the
    reader decodes. Returns 1 when one was removed. */
int removeUnlistedSections();

/** Whether a decoder needs sections of this type: frame headers, Huffman, arithmetic
    conditioning and quantisation tables, restart interval, number of lines, start of
    scan. */
bool isRequiredJpegSection (int type) noexcept;

/** Releases the first entry of that type before the last; 1 when there was one, 0 when
    there was none, -1 (nothing released) for a type the decoder needs. */
int removeSectionType (int type);

/** The first entry of that type, or null. The pointer is valid until the next edit. */
JpegSection* findSection (int type);

/** Inserts a section (data from its two length bytes on, owned from then on) at 0 for
    Exif, else after the leading APP0/APP1 entries but at most at 3. A size outside
    2..65535 or length bytes that disagree with it are refused (the data is released).
    Returns the inserted entry, or null after a fatal error. */
JpegSection* createSection (int type, uint8_t* data, int size);

/** Writes the list as a JPEG file, adding a JFIF header when the list begins with
    neither APP0 nor APP1. Refused unless the list ends with the image data, every
    section's length bytes match its size, a frame header comes before the start of
    scan, and the whole result decodes to its last row. 1 on success; on failure the
    target is unchanged and no temporary file is left. */
int writeJpegFile (const char* path);

/** Replaces the Exif thumbnail by the file's bytes, or removes it (null path). 1 on
    success; the section is changed only after the whole file was read. */
int replaceThumbnail (const char* thumbnailPath);

/** Writes the Exif thumbnail to the file ("-": standard output). 1 on success. */
int saveThumbnail (const char* path);

/** Replaces the Exif section by a minimal 134-byte one holding the date and decodes it.
    1 on success, 0 after a fatal error. */
int createMinimalExif();

/** Sets the remembered orientation values to 1; returns the name of the orientation
    that was cleared, or null when there is none (or its section has been released). */
const char* clearOrientation();

/** Stores four bytes in the current byte order. */
void writeExifUInt32 (uint8_t* out, int value);

/** The orientation names of values 0..8 ("Undefined", "Normal", ..., "rotate 270"). */
const char* getOrientationName (int orientation) noexcept;
