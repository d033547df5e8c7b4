#pragma once

#include "core/images/SxImage.h"
#include "core/images/SxImageLoader.h"
#include "core/images/SxPixelMemory.h"

#include <memory>
#include <vector>

/**
    Reading the application's content archive: the paper and overlay textures, old
    borders and grain that the effect styles use in every render, stored as named
    blobs in named groups of one file beside the executable.

    File layout (integers little-endian):
      offset 0:     int64 position P of the index
      anywhere:     the blobs, at the offsets and with the lengths the index gives
      offset P:     int64 index length L
      offset P + 8: the index, a key/value set in binary stream form

    Every index key but "binaryFileVersion" names a group. A group's value is the XML
    form of a set with "Count" and, per entry j, "Name"j, "Location"j and "Size"j; any
    other non-empty value is the group's text. From version 1 on, every blob byte is
    stored XORed with sxContentScrambleKey.

    The index is read once per process (the first call that finds it unread does it)
    and then only read, so blob reads from several threads are safe. A missing archive
    is tried again on the next call; a damaged one (positions or sizes outside the
    file, a truncated or garbage index) logs one warning and stays empty until
    readContentArchiveIndex() is called again.
*/

/** The one-byte key that scrambles archive blobs and key/value store values. */
constexpr uint8_t sxContentScrambleKey = 0xA7;

/** Index key holding the archive's format version. */
constexpr const char* sxContentVersionKey = "binaryFileVersion";

/** Suffix of a group whose text holds options for the group of the name before it. */
constexpr const char* sxContentOptionSuffix = "_optionData";

//==============================================================================
/** One group of the archive's index: its entries, or the text of a text group. */
struct ContentGroup
{
    int count = 0;                          /**< number of entries (0 for a text group) */
    juce::String groupName;                 /**< the index key */
    std::vector<juce::String> names;        /**< entry names in index order, usually file names */
    std::vector<int> sizes;                 /**< byte length of each entry */
    std::vector<int> locations;             /**< file offset of each entry */
    juce::String text;                      /**< the key's value when it is not XML and not empty */
};

//==============================================================================
/** (Re)reads the index of the archive now, replacing whatever was read before. */
void readContentArchiveIndex();

/** A blob's bytes, in memory from SxPixelMemory::allocateToFill (a big blob is read into
    fresh huge pages). */
using SxContentBytes = std::unique_ptr<uint8_t[], SxPixelMemory::Release>;

/** Reads one blob: true with data and size set, or false with data null and size 0.
    An entry matches when name equals its stored name, or that name without its
    extension (case-sensitive). */
bool readContentBlob (const juce::String& group, const juce::String& name,
                      SxContentBytes& data, int& size);

/** The entry count of the first group of that name; 0 when there is none. */
int getContentImageCount (const juce::String& group);

/** Every entry name of every group of that name, in index order; without extension
    when withExtension is false. */
std::vector<juce::String> getContentImageNames (const juce::String& group, bool withExtension);

/** The blob decoded by the framework's decoders; the null image when absent or undecodable. */
juce::Image loadContentJuceImage (const juce::String& group, const juce::String& name);

/** A new colour image of the blob (owned by the caller), or null. */
SxImageRgbaBytes* loadContentImage (const juce::String& group, const juce::String& name);

/** As loadContentImage, for a picture that will be drawn at minWidth x minHeight: a JPEG
    entry is decoded reduced (by eighths, to no less than seven eighths of each side) to
    the smallest size that still holds that size; another entry, or a size that needs
    the whole picture, gives loadContentImage's picture. */
SxImageRgbaBytes* loadContentImageAtLeast (const juce::String& group, const juce::String& name,
                                           int minWidth, int minHeight);

/** A new grey image, (R + G + B) / 3 per pixel of the blob's image (owned by the caller), or null. */
SxImageAlphaByte* loadContentAlphaImage (const juce::String& group, const juce::String& name);

/** Replaces out with the blob's bytes; leaves it unchanged (and returns false) when there is none. */
bool loadContentData (const juce::String& group, const juce::String& name, juce::MemoryBlock& out);

/** The word after key in the text of the group named group + "_optionData"; words split
    at blanks, tabs and line ends, a double-quoted text staying one word (quotes kept). */
juce::String getContentOption (const juce::String& group, const juce::String& key);

/** XORs every byte in place with key. */
void xorBytes (uint8_t key, uint8_t* bytes, size_t count) noexcept;

//==============================================================================
/** The archive file: the override when one is set, else the content name + ".bin"
    in the folder of the running executable. */
juce::File getContentArchiveFile();

/** Makes the reader use this file (tests, tools); a default File goes back to the
    archive beside the executable. Forgets the index read so far. */
void setContentArchiveFile (const juce::File& file);

/** True when the last read of the index found the archive damaged (it then stays
    unread until readContentArchiveIndex() is called again). */
bool isContentArchiveDamaged();

/** The version of the index read (0 when none is read). */
int getContentArchiveVersion();

/** A copy of the groups read, in index order. */
std::vector<ContentGroup> getContentGroups();

/** The name without its extension: the text after the last backslash and before the
    last full stop; a name without a full stop stays whole. */
juce::String stripContentNameExtension (const juce::String& name);
