#pragma once

#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"
#include "core/storage/SxPropertySet.h"

/**
    The exchange with an image-editing host: a plug-in inside the host writes the
    image to edit into ".QuorImg.dat" (with ".QuorFlag.dat" beside it while the
    exchange is pending), the application decodes it, and later writes the result
    back into ".QuorImg.dat" and the completion marker ".QuorData.dat".

    Layouts (integers little-endian): int32 is 4 bytes; text is an int32 n and n
    bytes, read up to the first zero byte (written as length + 1 bytes with the zero);
    blob is an int32 n and n bytes.

    Request: text (effect group name), int32 replay value, that many skipped bytes,
    the 14-value image record, the pixel blob, the mask blob.
    Reply: text (application name), text (action data), the pixel blob.

    The files come from another program and are untrusted: every text, blob, record
    size and row length is checked against the file and the picture before anything
    is allocated or read, and a request that does not add up is refused whole.
*/
namespace SxHostExchange
{
    extern const char* const flagFileName;
    extern const char* const imageFileName;
    extern const char* const dataFileName;
    extern const char* const actionFileName;

    /** The longest text read, and the largest file read. */
    constexpr int maxTextBytes = 1 << 20;
    constexpr juce::int64 maxFileBytes = (juce::int64) 3 << 30;

    /** The pixel modes. */
    enum Mode { grey8 = 1, rgb8 = 3, grey16 = 10, rgb16 = 11 };

    //==============================================================================
    /** The 14 values of the image record, in file order. */
    struct ImageRecord
    {
        int highestChannel = 0, lowestChannel = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        int mode = 0;
        int rowBytes = 0;
        int maskPresent = 0;
        int maskLeft = 0, maskTop = 0, maskRight = 0, maskBottom = 0;
        int maskRowBytes = 0;

        int getWidth() const noexcept       { return right - left; }
        int getHeight() const noexcept      { return bottom - top; }
        int getChannels() const noexcept    { return highestChannel - lowestChannel + 1; }

        /** Bytes of one pixel in the file for the mode and channel count; 0 for a
            combination the decoder does not know (such a picture decodes transparent). */
        int bytesPerPixel() const noexcept;

        /** Why the record cannot describe a picture (empty when it can): sides that
            are not positive or over the image cap, rows shorter than their pixels. */
        juce::String check() const;
    };

    /** A request as read. */
    struct Request
    {
        juce::String name;
        int replay = 0;
        ImageRecord record;
        juce::MemoryBlock pixels, mask;
    };

    //==============================================================================
    /** Reads a request; with headerOnly just the name and the replay value. False with
        the reason in error when the stream does not hold a whole, consistent request. */
    bool readRequest (juce::InputStream& input, Request& request, bool headerOnly, juce::String& error);

    /** Writes a request (what a host's plug-in writes; for tests and tools). */
    bool writeRequest (juce::OutputStream& output, const Request& request);

    /** The record alone, 14 int32 values. */
    bool readRecord (juce::InputStream& input, ImageRecord& record);
    bool writeRecord (juce::OutputStream& output, const ImageRecord& record);

    /** The primitives. */
    bool readInt32 (juce::InputStream& input, int& value);
    bool readText (juce::InputStream& input, juce::String& text);
    bool readBlob (juce::InputStream& input, juce::MemoryBlock& blob, juce::int64 maxBytes);
    bool writeInt32 (juce::OutputStream& output, int value);
    bool writeText (juce::OutputStream& output, const juce::String& text);
    bool writeBlob (juce::OutputStream& output, const void* data, size_t size);

    /** The byte-order conversion of the file family: the files are little-endian on
        every machine this runs on, so the value comes back as it is. */
    inline int convertByteOrder (int value) noexcept        { return value; }

    //==============================================================================
    /** Decodes the request's pixels into a new picture of the record's size and its
        mask (both cleared first; mask 255 - byte where the host sent one). False when
        the record or the blobs do not fit each other. */
    bool decode (const Request& request, SxRetained<SxImageRgbaBytes>& image, SxRetained<SxImageAlphaByte>& mask,
                 juce::String& error);

    /** Encodes a result of the record's size into a pixel buffer of row bytes x height
        as the host expects it back (mask: the host mask of the decode, or null). */
    bool encode (const ImageRecord& record, const SxImageRgbaBytes& result, const SxImageAlphaByte* mask,
                 juce::MemoryBlock& pixels, juce::String& error);

    /** The received picture over the result through the host mask, then the result's
        alpha multiplied by the received picture's. False, the result untouched, when
        the three are not of one size. */
    bool combineWithReceived (SxImageRgbaBytes& result, const SxImageRgbaBytes& received, const SxImageAlphaByte& mask);

    /** The action data text: the set's XML form under "actionData", UTF-8, lines
        wrapped at 60. */
    juce::String actionDataText (const SxPropertySet& settings);

    /** Writes a reply: the application name, the action data, the pixels. */
    bool writeReply (juce::OutputStream& output, const juce::String& applicationName,
                     const juce::String& actionData, const juce::MemoryBlock& pixels);

    //==============================================================================
    /** The exchange files of one folder. */
    struct Files
    {
        explicit Files (const juce::File& folder);

        juce::File folder, flag, image, data, action;

        /** Whether an exchange is pending: the flag and the request both open for
            reading and writing. */
        bool isPending() const;

        /** The request file opened through the reading door (a FIFO or any other
            file that is not a regular one is refused at once, as is one larger than
            maxFileBytes), read as it is parsed; null with the reason in error. */
        std::unique_ptr<juce::InputStream> openRequestFile (juce::String& error) const;

        /** Reads the request file; a whole read deletes it. */
        bool readRequest (Request& request, bool headerOnly, juce::String& error) const;

        /** The settings of an earlier run (an empty set when missing or not XML). */
        SxPropertySet readActionData() const;

        /** Writes the reply: the completion marker goes first, the request file is
            written anew, then the marker holds the value 32. */
        bool writeReply (const juce::String& applicationName, const juce::String& actionData,
                         const juce::MemoryBlock& pixels, juce::String& error) const;
    };

    /** The per-user local data folder the host's plug-in uses ($XDG_DATA_HOME, else
        ~/.local/share). */
    juce::File defaultFolder();

    /** A path as a host writes it, resolved against a base folder: backslashes become
        slashes (a doubled one gives one); a leading "./" is dropped and a leading "../"
        also drops the base's last folder. */
    juce::File resolveHostPath (const juce::String& path, const juce::File& base);
}
