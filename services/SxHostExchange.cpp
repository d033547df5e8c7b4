/*
 * Reads and writes the little-endian files of the host exchange, building the request and reply
 * layouts from three primitives: int32, length-prefixed text and length-prefixed blob.
 * Files::readRequest opens the request file and parses it as a stream, checking every length
 * against what is left and against the image record, and deletes the file only after a whole read.
 * decode turns the host's pixel rows into an RGBA picture and an inverted alpha mask. After
 * editing, encode turns the result back into rows using that same mask, and Files::writeReply
 * writes the reply into the request file and then the completion marker. The calls run in that
 * order: readRequest, decode, encode, writeReply.
 */
#include "SxHostExchange.h"
#include "core/storage/SxFileRead.h"

#include "core/storage/SxSafeFile.h"

namespace SxHostExchange
{
    const char* const flagFileName = ".QuorFlag.dat";
    const char* const imageFileName = ".QuorImg.dat";
    const char* const dataFileName = ".QuorData.dat";
    const char* const actionFileName = ".QuorActionData.dat";

    namespace
    {
        // A stream that cannot tell its length (negative total) counts as having maxFileBytes
        // left, so only the callers' caps limit it; otherwise the bytes after the position, never
        // below zero (length 100, position 40 gives 60).
        juce::int64 remainingBytes (juce::InputStream& input)
        {
            const auto total = input.getTotalLength();
            return total < 0 ? maxFileBytes : juce::jmax ((juce::int64) 0, total - input.getPosition());
        }

        // Keeps the low 16 bits, so a stored -1 (0xffffffff) becomes 65535 and a record side is
        // never negative.
        inline int low16 (int v) noexcept       { return v & 0xffff; }

        // Low byte first: the bytes 0x00, 0x80 give 32768.
        inline int read16 (const juce::uint8* p) noexcept   { return p[0] | (p[1] << 8); }

        // Writes the low 16 bits low byte first, dropping higher bits; 32768 gives 0x00, 0x80.
        inline void write16 (juce::uint8* p, int v) noexcept
        {
            p[0] = (juce::uint8) (v & 0xff);
            p[1] = (juce::uint8) ((v >> 8) & 0xff);
        }

        /** 16-bit host value to a byte: trunc (v x 2^-15 x 255), at most 255. */
        inline juce::uint8 scale16 (int v) noexcept      { return (juce::uint8) juce::jmin (255, (v * 255) >> 15); }

        /** A byte to a 16-bit host value: trunc (c / 255 x 32768), so 255 gives 32768. */
        inline int unscale16 (int c) noexcept            { return c * 32768 / 255; }

        /** A colour byte of the pixel over opaque black. */
        inline int overBlack (int c, int a) noexcept     { return c * a / 255; }

        // An empty write counts as done without calling the stream.
        bool writeAll (juce::OutputStream& output, const void* data, size_t size)
        {
            return size == 0 || output.write (data, size);
        }
    }

    //==============================================================================
    int ImageRecord::bytesPerPixel() const noexcept
    {
        const int channels = getChannels();

        // Example: rgb16 with 4 channels gives 8 bytes; grey16 gives 2 whatever the channel count;
        // grey8 with 3 channels gives 0.
        switch (mode)
        {
            case grey8:     return channels == 1 ? 1 : channels == 2 ? 2 : 0;
            case grey16:    return 2;
            case rgb8:      return channels >= 3 && channels <= 5 ? channels : 0;
            case rgb16:     return channels >= 3 && channels <= 5 ? channels * 2 : 0;
            default:        return 0;
        }
    }

    juce::String ImageRecord::check() const
    {
        // The sides are tested first, so the width is positive before it is multiplied below.
        if (getWidth() <= 0 || getHeight() <= 0 || ! sxIsValidImageSize (getWidth(), getHeight()))
            return "the picture's size is not usable";

        // The product is formed in 64 bits, so a large width cannot overflow; with a bytesPerPixel
        // of 0 any non-negative row length passes. Example: width 100 in rgb16 with 4 channels
        // needs at least 800 row bytes.
        if (rowBytes < 0 || (juce::int64) rowBytes < (juce::int64) getWidth() * bytesPerPixel())
            return "the rows are shorter than their pixels";

        return {};
    }

    //==============================================================================
    bool readInt32 (juce::InputStream& input, int& value)
    {
        juce::uint8 b[4];

        if (input.read (b, 4) != 4)
            return false;

        // The bytes are joined as unsigned before the cast, so shifting byte 3 into the top bit is
        // defined; four 0xff bytes give -1.
        value = (int) ((juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) | ((juce::uint32) b[3] << 24));
        return true;
    }

    bool readText (juce::InputStream& input, juce::String& text)
    {
        int n = 0;

        // The claimed length is tested against the cap and the bytes left before anything is
        // allocated, so a huge or negative length allocates nothing.
        if (! readInt32 (input, n) || n < 0 || n > maxTextBytes || n > remainingBytes (input))
            return false;

        // One extra zeroed byte ensures a terminator even when the n bytes hold no zero.
        juce::HeapBlock<char> bytes ((size_t) n + 1, true);

        if (n > 0 && input.read (bytes.get(), n) != n)
            return false;

        text = juce::String::fromUTF8 (bytes.get());   // up to the first zero byte
        return true;
    }

    bool readBlob (juce::InputStream& input, juce::MemoryBlock& blob, juce::int64 maxBytes)
    {
        int n = 0;

        // Same tests as for text, with the caller's cap.
        if (! readInt32 (input, n) || n < 0 || n > maxBytes || n > remainingBytes (input))
            return false;

        // The block is resized before the read, so on a short read it keeps the new size with
        // partly unread bytes and the caller must act on the false result.
        blob.setSize ((size_t) n);
        return n == 0 || input.read (blob.getData(), n) == n;
    }

    bool writeInt32 (juce::OutputStream& output, int value)
    {
        const juce::uint32 v = (juce::uint32) value;
        // Least significant byte first, matching readInt32.
        const juce::uint8 b[4] = { (juce::uint8) v, (juce::uint8) (v >> 8), (juce::uint8) (v >> 16), (juce::uint8) (v >> 24) };
        return output.write (b, 4);
    }

    bool writeText (juce::OutputStream& output, const juce::String& text)
    {
        const auto bytes = (int) text.getNumBytesAsUTF8();
        // The length counts the terminating zero and toRawUTF8's zero is written too, so the text
        // as read back stops at the same place.
        return writeInt32 (output, bytes + 1) && writeAll (output, text.toRawUTF8(), (size_t) bytes + 1);
    }

    bool writeBlob (juce::OutputStream& output, const void* data, size_t size)
    {
        // A size that does not fit the int32 length field is refused before anything is written.
        return size <= (size_t) std::numeric_limits<int>::max()
                 && writeInt32 (output, (int) size) && writeAll (output, data, size);
    }

    bool readRecord (juce::InputStream& input, ImageRecord& r)
    {
        int v[14];

        // All 14 values are read before any is stored, so a short stream leaves r unchanged.
        for (auto& value : v)
            if (! readInt32 (input, value))
                return false;

        r.highestChannel = low16 (v[0]);
        r.lowestChannel = low16 (v[1]);
        r.left = low16 (v[2]);
        r.top = low16 (v[3]);
        r.right = low16 (v[4]);
        r.bottom = low16 (v[5]);
        r.mode = low16 (v[6]);
        // Row lengths keep all 32 bits and may be negative; check() refuses a negative rowBytes.
        r.rowBytes = v[7];
        // Only the low byte of the mask flag is kept.
        r.maskPresent = v[8] & 0xff;
        r.maskLeft = low16 (v[9]);
        r.maskTop = low16 (v[10]);
        r.maskRight = low16 (v[11]);
        r.maskBottom = low16 (v[12]);
        r.maskRowBytes = v[13];
        return true;
    }

    bool writeRecord (juce::OutputStream& output, const ImageRecord& r)
    {
        // Values are written whole, while readRecord keeps the low 16 bits of the sides, so a side
        // outside 0..65535 does not read back as written.
        for (int value : { r.highestChannel, r.lowestChannel, r.left, r.top, r.right, r.bottom, r.mode, r.rowBytes,
                           r.maskPresent, r.maskLeft, r.maskTop, r.maskRight, r.maskBottom, r.maskRowBytes })
            if (! writeInt32 (output, value))
                return false;

        return true;
    }

    //==============================================================================
    bool readRequest (juce::InputStream& input, Request& request, bool headerOnly, juce::String& error)
    {
        // Parsed into a local so the caller's request stays as it was on any failure; it is moved
        // in only at the end.
        Request read;

        if (! readText (input, read.name) || ! readInt32 (input, read.replay))
        {
            error = "the request's header is cut short or damaged";
            return false;
        }

        if (headerOnly)
        {
            // The header-only path sets just these two fields and leaves the rest of the caller's
            // request untouched.
            request.name = read.name;
            request.replay = read.replay;
            return true;
        }

        // The replay bytes are skipped by seeking, after the length is tested against what is
        // left; their content is not kept.
        if (read.replay < 0 || read.replay > remainingBytes (input) || ! input.setPosition (input.getPosition() + read.replay))
        {
            error = "the request's replay block is longer than the file";
            return false;
        }

        if (! readRecord (input, read.record))
        {
            error = "the request's image record is cut short";
            return false;
        }

        // The record is checked before the pixel blob, so the row length used in the product below
        // is known to be valid.
        error = read.record.check();

        if (error.isNotEmpty())
            return false;

        const auto& r = read.record;
        // Example: height 10 and rowBytes 800 need at least 8000 pixel bytes; extra bytes are
        // accepted.
        const auto pixelBytes = (juce::int64) r.getHeight() * r.rowBytes;

        if (! readBlob (input, read.pixels, maxFileBytes) || (juce::int64) read.pixels.getSize() < pixelBytes)
        {
            error = "the request's pixels are shorter than its rows";
            return false;
        }

        if (! readBlob (input, read.mask, maxFileBytes))
        {
            error = "the request's mask is cut short";
            return false;
        }

        // The mask is tested only when flagged and non-empty; a flagged but empty mask blob
        // passes, and decode then keeps the alpha it built.
        if (r.maskPresent != 0 && read.mask.getSize() > 0
              && (r.maskRowBytes < r.getWidth()
                   || (juce::int64) read.mask.getSize() < (juce::int64) r.getHeight() * r.maskRowBytes))
        {
            error = "the request's mask is shorter than its rows";
            return false;
        }

        request = std::move (read);
        return true;
    }

    bool writeRequest (juce::OutputStream& output, const Request& request)
    {
        if (! writeText (output, request.name) || ! writeInt32 (output, request.replay))
            return false;

        if (request.replay > 0)
        {
            // The replay bytes are written as zeros of the recorded length, since a read request
            // keeps none of them.
            juce::HeapBlock<char> skipped ((size_t) request.replay, true);

            if (! output.write (skipped.get(), (size_t) request.replay))
                return false;
        }

        return writeRecord (output, request.record)
                 && writeBlob (output, request.pixels.getData(), request.pixels.getSize())
                 && writeBlob (output, request.mask.getData(), request.mask.getSize());
    }

    //==============================================================================
    bool decode (const Request& request, SxRetained<SxImageRgbaBytes>& image, SxRetained<SxImageAlphaByte>& mask,
                 juce::String& error)
    {
        const auto& r = request.record;
        // Checked again because decode may be given a request that did not come through
        // readRequest.
        error = r.check();

        if (error.isNotEmpty())
            return false;

        const int w = r.getWidth(), h = r.getHeight(), bpp = r.bytesPerPixel(), channels = r.getChannels();

        if ((juce::int64) request.pixels.getSize() < (juce::int64) h * r.rowBytes)
        {
            error = "the pixels are shorter than their rows";
            return false;
        }

        auto colour = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (w, h));
        auto alpha = SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (w, h));

        // A null from either create means the picture could not be allocated; neither output is
        // touched.
        if (colour == nullptr || alpha == nullptr)
        {
            error = "not enough memory for the picture";
            return false;
        }

        const auto* data = static_cast<const juce::uint8*> (request.pixels.getData());
        bool invertMask = false;

        // With a bytesPerPixel of 0 no pixel is read, and the picture stays as created.
        if (bpp > 0)
        {
            for (int y = 0; y < h; ++y)
            {
                // Each row starts at y x rowBytes, so padding after the w x bpp used bytes is
                // skipped.
                const auto* p = data + (size_t) y * (size_t) r.rowBytes;
                auto* out = colour->getLinePointer (y);
                auto* m = alpha->getLinePointer (y);

                for (int x = 0; x < w; ++x, p += bpp)
                {
                    auto& o = out[x];

                    if (r.mode == grey8)
                    {
                        o.r = o.g = o.b = p[0];
                        o.a = channels == 2 ? p[1] : 255;
                    }
                    else if (r.mode == grey16)
                    {
                        // Dividing by 128 maps 0..32768 to 0..256, clamped to 255; 16384 gives
                        // 128.
                        o.r = o.g = o.b = (juce::uint8) juce::jmin (255, read16 (p) / 128);
                        o.a = 255;
                    }
                    else if (r.mode == rgb8)
                    {
                        o.r = p[0]; o.g = p[1]; o.b = p[2];
                        o.a = channels >= 4 ? p[3] : 255;

                        if (channels == 5)
                            m[x] = p[4];
                    }
                    else // rgb16
                    {
                        o.r = scale16 (read16 (p)); o.g = scale16 (read16 (p + 2)); o.b = scale16 (read16 (p + 4));
                        o.a = channels >= 4 ? scale16 (read16 (p + 6)) : 255;

                        if (channels == 5)
                            m[x] = scale16 (read16 (p + 8));
                    }
                }
            }

            // The fifth channel of rgb8 and rgb16 is the host's mask value, stored inverted: a
            // host byte 0 becomes 255.
            invertMask = channels == 5 && (r.mode == rgb8 || r.mode == rgb16);
        }

        if (invertMask)
            for (int y = 0; y < h; ++y)
                for (auto* m = alpha->getLinePointer (y), *end = m + w; m < end; ++m)
                    *m = (juce::uint8) (255 - *m);

        // A host mask blob replaces any alpha from a fifth channel, also inverted, after its rows
        // are tested again here.
        if (r.maskPresent != 0 && request.mask.getSize() > 0)
        {
            if (r.maskRowBytes < w || (juce::int64) request.mask.getSize() < (juce::int64) h * r.maskRowBytes)
            {
                error = "the mask is shorter than its rows";
                return false;
            }

            const auto* maskData = static_cast<const juce::uint8*> (request.mask.getData());

            for (int y = 0; y < h; ++y)
            {
                const auto* src = maskData + (size_t) y * (size_t) r.maskRowBytes;
                auto* m = alpha->getLinePointer (y);

                // Only the first w bytes of each mask row are read; the rest of the row is
                // padding.
                for (int x = 0; x < w; ++x)
                    m[x] = (juce::uint8) (255 - src[x]);
            }
        }

        // The outputs are replaced only on success.
        image = std::move (colour);
        mask = std::move (alpha);
        return true;
    }

    bool encode (const ImageRecord& r, const SxImageRgbaBytes& result, const SxImageAlphaByte* mask,
                 juce::MemoryBlock& pixels, juce::String& error)
    {
        // The checks run in turn and only the first failing one is reported.
        error = r.check();

        if (error.isEmpty() && (result.width != r.getWidth() || result.height != r.getHeight() || result.isNull()))
            error = "the result is not the size of the request";

        if (error.isEmpty() && mask != nullptr && (mask->width != result.width || mask->height != result.height))
            error = "the mask is not the size of the request";

        if (error.isNotEmpty())
            return false;

        const int w = r.getWidth(), h = r.getHeight(), bpp = r.bytesPerPixel(), channels = r.getChannels();
        // The buffer starts zeroed, so row padding, and the whole buffer when bytesPerPixel is 0,
        // is written as zeros.
        juce::MemoryBlock out ((size_t) h * (size_t) r.rowBytes, true);
        auto* data = static_cast<juce::uint8*> (out.getData());

        if (bpp > 0)
        {
            for (int y = 0; y < h; ++y)
            {
                auto* p = data + (size_t) y * (size_t) r.rowBytes;
                const auto* in = result.getLinePointer (y);
                const auto* m = mask != nullptr ? mask->getLinePointer (y) : nullptr;

                for (int x = 0; x < w; ++x, p += bpp)
                {
                    const auto& c = in[x];
                    // Inverts decode's mask back to the host's sense; with no mask the byte is
                    // 255.
                    const int maskByte = m != nullptr ? 255 - m[x] : 255;

                    if (r.mode == grey8)
                    {
                        if (channels == 1)
                        {
                            // A single grey channel has no alpha, so each colour is taken over
                            // black and averaged: (200,100,0) at alpha 128 gives 100, 50, 0 and a
                            // grey of 50.
                            p[0] = (juce::uint8) ((overBlack (c.r, c.a) + overBlack (c.g, c.a) + overBlack (c.b, c.a)) / 3);
                        }
                        else
                        {
                            // With two channels the colour is averaged as it is and the alpha goes
                            // into the second byte.
                            p[0] = (juce::uint8) ((c.r + c.g + c.b) / 3);
                            p[1] = c.a;
                        }
                    }
                    else if (r.mode == grey16)
                    {
                        const int grey = (overBlack (c.r, c.a) + overBlack (c.g, c.a) + overBlack (c.b, c.a)) / 3;
                        // unscale16 maps 255 to 32768, the top of the host's 16-bit range.
                        write16 (p, unscale16 (grey));
                    }
                    else if (r.mode == rgb8)
                    {
                        if (channels == 3)
                        {
                            // Three 8-bit channels have no alpha, so the colour is taken over
                            // black.
                            p[0] = (juce::uint8) overBlack (c.r, c.a);
                            p[1] = (juce::uint8) overBlack (c.g, c.a);
                            p[2] = (juce::uint8) overBlack (c.b, c.a);
                        }
                        else
                        {
                            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;

                            if (channels == 5)
                                p[4] = (juce::uint8) maskByte;
                        }
                    }
                    else // rgb16
                    {
                        // Colour is written as it is, not over black; unscale16 (128) gives 16448.
                        write16 (p, unscale16 (c.r));
                        write16 (p + 2, unscale16 (c.g));
                        write16 (p + 4, unscale16 (c.b));

                        if (channels >= 4)
                            write16 (p + 6, unscale16 (c.a));

                        if (channels == 5)
                            write16 (p + 8, unscale16 (maskByte));
                    }
                }
            }
        }

        pixels = std::move (out);
        return true;
    }

    bool combineWithReceived (SxImageRgbaBytes& result, const SxImageRgbaBytes& received, const SxImageAlphaByte& mask)
    {
        // Sizes are compared before either step, so the result is untouched on a mismatch.
        if (result.width != received.width || result.height != received.height
              || mask.width != result.width || mask.height != result.height)
            return false;

        result.blendOverThroughMask (received, mask);
        // Runs after the blend, so the alpha multiplied is the blended result's.
        result.multiplyAlphaByImageAlpha (received);
        return true;
    }

    juce::String actionDataText (const SxPropertySet& settings)
    {
        auto xml = settings.createXml();
        // The root element is renamed so the text's top tag is "actionData".
        xml->setTagName ("actionData");
        auto format = juce::XmlElement::TextFormat();
        format.lineWrapLength = 60;
        return xml->toString (format);
    }

    bool writeReply (juce::OutputStream& output, const juce::String& applicationName,
                     const juce::String& actionData, const juce::MemoryBlock& pixels)
    {
        // Stops at the first failing write, leaving a partial reply in the stream.
        return writeText (output, applicationName) && writeText (output, actionData)
                 && writeBlob (output, pixels.getData(), pixels.getSize());
    }

    //==============================================================================
    Files::Files (const juce::File& f)
        : folder (f), flag (f.getChildFile (flagFileName)), image (f.getChildFile (imageFileName)),
          data (f.getChildFile (dataFileName)), action (f.getChildFile (actionFileName))
    {
    }

    bool Files::isPending() const
    {
        // Only the flag and the request file decide; the marker and action files are not looked
        // at.
        for (auto& file : { flag, image })
            if (! file.existsAsFile() || ! file.hasReadAccess() || ! file.hasWriteAccess())
                return false;

        return true;
    }

    std::unique_ptr<juce::InputStream> Files::openRequestFile (juce::String& error) const
    {
        // Read from the descriptor that was checked, not reopened by name: a request
        // carries a whole picture, so it is parsed as it is read, not read whole first.
        juce::String reason;
        auto input = SxFileRead::openFileStream (image, maxFileBytes, &reason);

        // The path is put in the message because SxFileRead's reason alone does not name the file.
        if (input == nullptr)
            error = "cannot read " + image.getFullPathName() + ": " + reason;

        return input;
    }

    bool Files::readRequest (Request& request, bool headerOnly, juce::String& error) const
    {
        const auto input = openRequestFile (error);

        if (input == nullptr || ! SxHostExchange::readRequest (*input, request, headerOnly, error))
            return false;

        // A header-only read keeps the file so that a later full read can still find it.
        if (! headerOnly)
            image.deleteFile();

        return true;
    }

    SxPropertySet Files::readActionData() const
    {
        SxPropertySet set;

        // The text read is capped at 16 x maxTextBytes; text that does not parse leaves the set
        // empty.
        if (auto xml = SxPropertySet::parseStoredXml (SxFileRead::readText (action, (juce::int64) maxTextBytes * 16)))
                set.restoreFromXml (*xml);

        return set;
    }

    bool Files::writeReply (const juce::String& applicationName, const juce::String& actionData,
                            const juce::MemoryBlock& pixels, juce::String& error) const
    {
        // While the request file is still present, any old completion marker is removed before the
        // reply is written.
        if (image.existsAsFile())
            data.deleteFile();

        // The reply is built in memory first, so a reply whose parts overflow their int32 lengths
        // fails before either file is touched.
        juce::MemoryOutputStream reply;

        if (! SxHostExchange::writeReply (reply, applicationName, actionData, pixels))
        {
            error = "the reply is too large";
            return false;
        }

        // The request file is replaced by the reply before the marker is written, so a reply is in
        // place whenever the marker appears.
        error = SxSafeFile::writeBytes (image, reply.getData(), reply.getDataSize());

        if (error.isNotEmpty())
            return false;

        juce::MemoryOutputStream marker;
        writeInt32 (marker, 32);
        // Any marker is removed again just before the new one is written.
        data.deleteFile();
        error = SxSafeFile::writeBytes (data, marker.getData(), marker.getDataSize());
        return error.isEmpty();
    }

    juce::File defaultFolder()
    {
        const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

        // Only an absolute XDG_DATA_HOME is used; an empty or relative value falls back to
        // ~/.local/share.
        if (juce::File::isAbsolutePath (xdg))
            return juce::File (xdg);

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    }

    juce::File resolveHostPath (const juce::String& path, const juce::File& base)
    {
        // Doubled backslashes are replaced first so that each pair yields one slash; "..\\data\\x"
        // becomes "../data/x".
        auto p = path.replace ("\\\\", "/").replace ("\\", "/");
        auto folder = base;

        // Only one leading prefix is stripped here; in "../../x" one folder is dropped and "../x"
        // is passed to getChildFile.
        if (p.startsWith ("./"))
        {
            p = p.substring (2);
        }
        else if (p.startsWith ("../"))
        {
            p = p.substring (3);
            folder = folder.getParentDirectory();
        }

        return folder.getChildFile (p);
    }
}
