/*
 * Stores and restores the two image types in four forms: a property-set entry (base64 of raw
 * pixels or of a zlib-compressed payload), a tagged or untagged compressed stream, a data file in
 * the application data folder, and a swap file that lets a colour image give up its pixel buffer
 * and reload it later. The compressed forms share one payload layout, written by compressPayload
 * and read by readPayload, and the bytesOf and bytesPerPixel overloads let one template serve both
 * types. Data and swap files share writeUncompressedFile and readUncompressedFile, and adoptPixels
 * moves the buffer that was read into the image. Swapping depends on ownsPixels, uniqueName and
 * swappedToFile agreeing: pixels are freed only after a successful swapOut, and swapIn reloads
 * only while pixels is null.
 */
#include "SxImage.h"
#include "core/storage/SxFileRead.h"
#include "SxPixelMemory.h"
#include "core/storage/SxSafeFile.h"
#include "SxRetained.h"
#include "core/storage/SxBase64.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxZlib.h"
#include "core/util/SxAppHost.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
    /** "IMAG" read as a little-endian int32. */
    constexpr int streamTag = 0x47414d49;

    /** Sizes travel as 16-bit values in every form but the raw one. */
    constexpr int maxSixteenBitSide = 32767;

    // Negative sizes pass this test. A side of 32767 passes and 32768 fails, because the sizes are
    // written as shorts.
    bool fitsSixteenBits (int width, int height) noexcept
    {
        return width <= maxSixteenBitSide && height <= maxSixteenBitSide;
    }

    // The two image types under one face, for the forms they share.
    uint8_t* bytesOf (SxImageRgbaBytes& image) noexcept          { return reinterpret_cast<uint8_t*> (image.pixels); }
    uint8_t* bytesOf (SxImageAlphaByte& image) noexcept          { return image.data; }
    const uint8_t* bytesOf (const SxImageRgbaBytes& image) noexcept    { return reinterpret_cast<const uint8_t*> (image.pixels); }
    const uint8_t* bytesOf (const SxImageAlphaByte& image) noexcept    { return image.data; }
    constexpr int bytesPerPixel (const SxImageRgbaBytes*) noexcept     { return 4; }
    constexpr int bytesPerPixel (const SxImageAlphaByte*) noexcept     { return 1; }

    template <typename ImageType>
    size_t byteCount (const ImageType& image) noexcept
    {
        // The product is taken in size_t so the largest 16-bit colour image, 32767 × 32767 × 4 =
        // 4294705156 bytes, does not overflow int.
        return (size_t) image.width * (size_t) image.height * (size_t) bytesPerPixel (&image);
    }

    /** Reads exactly count bytes; false when the stream ends or fails first. */
    bool readFully (juce::InputStream& in, uint8_t* dest, size_t count)
    {
        while (count > 0)
        {
            // InputStream::read takes an int count, so the bytes are read in chunks of at most 1
            // << 24 (16777216).
            const int chunk = (int) juce::jmin (count, (size_t) (1 << 24));
            const int n = in.read (dest, chunk);

            // A read that returns zero or less ends with false, so a stream that stops short never
            // counts as a full read.
            if (n <= 0)
                return false;

            dest += n;
            count -= (size_t) n;
        }

        return true;
    }

    bool readInt16 (juce::InputStream& in, int& value)
    {
        uint8_t b[2];

        if (in.read (b, 2) != 2)
            return false;

        // Low byte first. The cast through int16_t sign-extends, so the bytes FF FF give -1 rather
        // than 65535, and callers must treat sizes below zero as invalid.
        value = (int) (int16_t) (uint16_t) (b[0] | (b[1] << 8));
        return true;
    }

    //==============================================================================
    /** The payload shared by the property-set and stream forms: flag byte 0, 16-bit
        width and height, pixel bytes; compressed into one zlib stream. */
    template <typename ImageType>
    bool compressPayload (const ImageType& image, int level, juce::MemoryOutputStream& out)
    {
        bool ok = false;

        {
            // The compressor lives in its own block so it is destroyed, finishing the zlib stream
            // in out, before the caller reads out's bytes. Property sets use level 9 and streams
            // use level 1.
            juce::GZIPCompressorOutputStream zipped (out, level);
            // The flag is always written as 0, so readPayload never reverses pixels from payloads
            // written here.
            ok = zipped.writeBool (false)
                  && zipped.writeShort ((short) image.width)
                  && zipped.writeShort ((short) image.height);

            const auto n = byteCount (image);

            // A zero-area image writes only the five header bytes.
            if (ok && n > 0)
                ok = zipped.write (bytesOf (image), n);

            zipped.flush();
        }

        return ok;
    }

    template <typename ImageType>
    bool canWriteSixteenBitForm (const ImageType& image) noexcept
    {
        // The shorts cannot hold a side above 32767, so such an image has no compressed form.
        if (! fitsSixteenBits (image.width, image.height))
            return false;

        // An image whose pixels are swapped out keeps its sizes but has no buffer.
        return ! (image.isNull() && image.width > 0 && image.height > 0);
    }

    enum class ZeroSize { givesEmptyImage, isFailure };

    /** The property-set reader honours the byte-order flag; the stream reader reads
        it and leaves the pixels as they are. */
    enum class OrderFlag { reversesPixels, isIgnored };

    /** Reads a payload from a zlib stream into a new image. compressedBytes (or -1
        when unknown) bounds what the stream can honestly inflate to, so a forged
        size is refused before anything is allocated. A payload that ends early is a
        failure, never an image with missing pixels. */
    template <typename ImageType>
    ImageType* readPayload (juce::InputStream& zlibSource, juce::int64 compressedBytes, ZeroSize zeroSize,
                            OrderFlag orderFlag)
    {
        juce::GZIPDecompressorInputStream in (zlibSource);
        // The property-set reader and the untagged stream reader turn a zero side into an empty
        // image; the tagged stream reader turns it into null.
        const auto zeroSizeResult = [zeroSize]() -> ImageType*
        {
            return zeroSize == ZeroSize::givesEmptyImage ? new ImageType() : nullptr;
        };

        uint8_t flag = 0;
        int width = 0, height = 0;

        if (in.read (&flag, 1) != 1 || ! readInt16 (in, width))
            return nullptr;

        // A zero width returns before the height is read, so a payload may end right after its
        // width.
        if (width == 0)
            return zeroSizeResult();

        if (! readInt16 (in, height))
            return nullptr;

        if (height == 0)
            return zeroSizeResult();

        constexpr int bpp = bytesPerPixel ((ImageType*) nullptr);

        if (! sxIsValidImageSize (width, height))
            return nullptr;

        // Computed in int64: 32767 × 32767 × 4 fits, and the size is compared to the limit before
        // any buffer exists.
        const auto needed = (juce::int64) width * height * bpp;

        if (needed > sxInflateLimit (compressedBytes, std::numeric_limits<juce::int64>::max()))
            return nullptr;

        // The image stays held until release(), so each early return below frees it, and the
        // caller gets it with the count it was created with.
        auto image = SxRetained<ImageType>::adopt (ImageType::create (width, height));

        if (image == nullptr || ! readFully (in, bytesOf (*image), (size_t) needed))
            return nullptr;

        // A payload written on a machine of the other byte order holds each pixel's
        // four bytes reversed.
        if (bpp == 4 && flag != 0 && orderFlag == OrderFlag::reversesPixels)
        {
            auto* p = bytesOf (*image);

            // Each group of four bytes A B C D becomes D C B A.
            for (juce::int64 i = 0; i < needed; i += 4)
            {
                std::swap (p[i], p[i + 3]);
                std::swap (p[i + 1], p[i + 2]);
            }
        }

        return image.release();
    }

    //==============================================================================
    template <typename ImageType>
    bool saveImageToPropertySet (const ImageType& image, SxPropertySet& set, const juce::String& key, bool raw)
    {
        // The raw form has no 16-bit limit. Its sizes are stored as floats, which are exact for
        // whole numbers up to 16777216.
        if (raw)
        {
            // A swapped-out image keeps its sizes but has no buffer to encode, so it is refused.
            if (image.isNull() && image.width > 0 && image.height > 0)
                return false;

            set.setFloatValue (key + "_width", (float) image.width);
            set.setFloatValue (key + "_height", (float) image.height);
            set.setStringValue (key + "_data", SxBase64::encode (bytesOf (image), byteCount (image)));
            return true;
        }

        if (! canWriteSixteenBitForm (image))
            return false;

        juce::MemoryOutputStream compressed (256);

        if (! compressPayload (image, 9, compressed))
            return false;

        set.setStringValue (key + "_data", SxBase64::encode (compressed.getData(), compressed.getDataSize()));
        return true;
    }

    template <typename ImageType>
    ImageType* createImageFromPropertySet (const SxPropertySet& set, const juce::String& key, bool raw)
    {
        // A missing or empty entry gives null in either form.
        const auto text = set.getValue (key + "_data", {});

        if (text.isEmpty())
            return nullptr;

        juce::MemoryBlock data;

        if (! SxBase64::decode (text, data))
            return nullptr;

        if (! raw)
        {
            juce::MemoryInputStream in (data, false);
            // The decoded byte count is the compressed size, which bounds how far the payload may
            // inflate.
            return readPayload<ImageType> (in, (juce::int64) data.getSize(), ZeroSize::givesEmptyImage, OrderFlag::reversesPixels);
        }

        const int width = set.getIntValue (key + "_width", 0);
        const int height = set.getIntValue (key + "_height", 0);

        if (width < 0 || height < 0)
            return nullptr;

        // Negative sizes were refused just above, so only a genuine zero side gives an empty
        // image.
        if (width == 0 || height == 0)
            return new ImageType();

        if (! sxIsValidImageSize (width, height))
            return nullptr;

        const auto needed = (size_t) width * (size_t) height * (size_t) bytesPerPixel ((ImageType*) nullptr);

        // Extra bytes past the pixels are ignored. Fewer bytes than needed is a failure, never a
        // partly filled image.
        if (data.getSize() < needed)
            return nullptr;

        auto* image = ImageType::create (width, height);

        // When create fails, the null result is returned as it is.
        if (image != nullptr)
            std::memcpy (bytesOf (*image), data.getData(), needed);

        return image;
    }

    //==============================================================================
    /** Writes width, height and pixels uncompressed to a temporary file beside the
        target, then renames it into place. */
    bool writeUncompressedFile (const juce::File& file, const SxImageRgbaBytes& image, juce::String* error = nullptr)
    {
        // failWith returns false so that it can end the || chain in the final return.
        const auto failWith = [error] (const juce::String& reason)
        {
            if (error != nullptr)
                *error = reason;

            return false;
        };

        // The swap file holds the user's photograph: private, like its folder.
        SxSafeFile::Writer temp (file, SxSafeFile::NewFileMode::privateFile);

        if (! temp.isOpen())
            return failWith (temp.getError());

        {
            // The stream has its own block so it is closed before replaceTarget moves the
            // temporary file.
            SxSafeFile::FileStream out (temp.getFile(), 16384);

            if (! out.openedOk())
                return failWith (out.getError());

            // Unlike the compressed payload there is no flag byte: a 2 × 3 image gives 2 + 2 + 24
            // = 28 bytes.
            out.writeShort ((short) image.width)
              && out.writeShort ((short) image.height)
              && out.write (image.pixels, byteCount (image));

            if (auto problem = out.finish(); problem.isNotEmpty())
                return failWith (problem);
        }

        // The temporary file replaces the target only after the stream has finished without a
        // problem.
        return temp.replaceTarget() || failWith (temp.getError());
    }

    struct UncompressedFile
    {
        // The Release deleter frees the buffer on every failing return from readUncompressedFile,
        // unless adoptPixels has already taken it.
        std::unique_ptr<SxPixel, SxPixelMemory::Release> pixels;
        int width = 0, height = 0;
    };

    /** Reads a data or swap file whole into a new buffer; false for a missing,
        zero-sized, corrupt or partial file. */
    bool readUncompressedFile (const juce::File& file, UncompressedFile& result)
    {
        if (! SxFileRead::check (file, SxFileRead::anySize).ok())
            return false;

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return false;

        int width = 0, height = 0;

        // Unlike the property-set form, a zero side is a failure here.
        if (! readInt16 (in, width) || width == 0 || ! readInt16 (in, height) || height == 0)
            return false;

        if (! sxIsValidImageSize (width, height))
            return false;

        const auto needed = (juce::int64) width * height * 4;

        // The remaining length is checked before allocating, so a header that claims more pixels
        // than the file holds allocates nothing.
        if (in.getNumBytesRemaining() < needed)
            return false;

        auto* buffer = static_cast<SxPixel*> (SxPixelMemory::allocate ((size_t) needed, false));

        if (buffer == nullptr)
            return false;

        // The buffer is owned before the read, so a failed read frees it.
        result.pixels.reset (buffer);

        if (! readFully (in, reinterpret_cast<uint8_t*> (buffer), (size_t) needed))
            return false;

        // The sizes are set only on success, so result.width stays 0 after any failure.
        result.width = width;
        result.height = height;
        return true;
    }

    /** Hands the buffer to the image, which frees its own. */
    void adoptPixels (SxImageRgbaBytes& image, UncompressedFile& file)
    {
        // A buffer the image does not own is left to its owner.
        if (image.ownsPixels)
            SxPixelMemory::release (image.pixels);

        image.pixels = file.pixels.release();
        image.width = file.width;
        image.height = file.height;
        image.ownsPixels = true;
    }
}

//==============================================================================
bool SxImageRgbaBytes::saveToPropertySet (SxPropertySet& set, const juce::String& key, bool raw) const
{
    return saveImageToPropertySet (*this, set, key, raw);
}

SxImageRgbaBytes* SxImageRgbaBytes::createFromPropertySet (const SxPropertySet& set, const juce::String& key, bool raw)
{
    return createImageFromPropertySet<SxImageRgbaBytes> (set, key, raw);
}

bool SxImageAlphaByte::saveToPropertySet (SxPropertySet& set, const juce::String& key, bool raw) const
{
    return saveImageToPropertySet (*this, set, key, raw);
}

SxImageAlphaByte* SxImageAlphaByte::createFromPropertySet (const SxPropertySet& set, const juce::String& key, bool raw)
{
    return createImageFromPropertySet<SxImageAlphaByte> (set, key, raw);
}

//==============================================================================
bool SxImageRgbaBytes::writeToStream (juce::OutputStream& output) const
{
    if (! canWriteSixteenBitForm (*this))
        return false;

    juce::MemoryOutputStream compressed (256);

    if (! compressPayload (*this, 1, compressed))
        return false;

    return output.writeInt (streamTag)
            && output.writeInt ((int) compressed.getDataSize())
            && output.write (compressed.getData(), compressed.getDataSize());
}

SxImageRgbaBytes* SxImageRgbaBytes::createFromStream (juce::InputStream& input)
{
    // The position is kept so that an untagged stream can be read again from its start.
    const auto start = input.getPosition();

    if (input.readInt() == streamTag)
    {
        const int length = input.readInt();
        const auto remaining = input.getNumBytesRemaining();

        // When the total length is unknown, remaining cannot be trusted, so only the piecewise
        // read below bounds memory.
        if (length <= 0 || (input.getTotalLength() >= 0 && (juce::int64) length > remaining))
            return nullptr;

        // Read in pieces, so a forged length on a stream of unknown size costs
        // no more memory than the data that really arrives.
        juce::MemoryBlock block;

        if (input.readIntoMemoryBlock (block, length) != (size_t) length)
            return nullptr;

        juce::MemoryInputStream compressed (block, false);
        // Tagged streams refuse a zero-size payload, and they never reverse pixels.
        return readPayload<SxImageRgbaBytes> (compressed, length, ZeroSize::isFailure, OrderFlag::isIgnored);
    }

    // An untagged stream is rewound and read as a bare payload. A stream that cannot seek back
    // gives null.
    if (! input.setPosition (start))
        return nullptr;

    const auto total = input.getTotalLength();
    // The compressed size is the length from start to the end, or -1 when the length is unknown.
    return readPayload<SxImageRgbaBytes> (input, total >= 0 ? total - start : -1, ZeroSize::givesEmptyImage, OrderFlag::isIgnored);
}

//==============================================================================
juce::File SxImageRgbaBytes::getDataFile (const juce::String& name)
{
    return SxAppHost::applicationDataFolder().getChildFile (name);
}

juce::File SxImageRgbaBytes::getSwapFile (const juce::String& name)
{
    // The data file "x" and the swap file "x.tmp" therefore sit side by side in the same folder.
    return SxAppHost::applicationDataFolder().getChildFile (name + ".tmp");
}

void deleteSwapFileFor (const juce::String& uniqueName)
{
    // An empty name would otherwise target the file ".tmp" itself.
    if (uniqueName.isNotEmpty())
        SxImageRgbaBytes::getSwapFile (uniqueName).deleteFile();
}

bool SxImageRgbaBytes::saveToDataFile (const juce::String& name, juce::String* error) const
{
    const auto file = getDataFile (name);

    // An older copy must not survive a failed write and be read back later.
    file.deleteFile();

    // The delete runs first, so a null or oversized image leaves no data file behind.
    if (isNull() || ! fitsSixteenBits (width, height))
        return false;

    return writeUncompressedFile (file, *this, error);
}

bool SxImageRgbaBytes::loadFromDataFile (const juce::String& name, bool deleteAfterReading)
{
    const auto file = getDataFile (name);
    UncompressedFile content;

    if (! readUncompressedFile (file, content))
        return false;

    // On success the image holds the loaded pixels, and any swap state it had is cleared.
    adoptPixels (*this, content);

    // The image no longer refers to its swap file; nothing else would remove it.
    if (swappedToFile)
        deleteSwapFileFor (uniqueName);

    swappedToFile = false;
    uniqueName = {};

    if (deleteAfterReading)
        file.deleteFile();

    return true;
}

void SxImageRgbaBytes::deleteDataFile (const juce::String& name)
{
    getDataFile (name).deleteFile();
}

bool SxImageRgbaBytes::swapOut (bool force, bool freePixels)
{
    // Without a name every such image would share the one file ".tmp".
    if (! ownsPixels || uniqueName.isEmpty())
        return false;

    // The file is written on the first swap, or rewritten when force is set.
    if (! swappedToFile || force)
    {
        if (pixels == nullptr)
            return false;

        const auto file = getSwapFile (uniqueName);
        file.deleteFile();

        // When the write fails, swappedToFile stays false, so freeSwappedPixels below keeps the
        // pixels.
        swappedToFile = fitsSixteenBits (width, height) && writeUncompressedFile (file, *this);

        if (swappedToFile && freePixels)
            freeSwappedPixels();

        return swappedToFile;
    }

    // When the image is already swapped, only the buffer is freed, and the result is false even
    // though the file exists.
    if (freePixels)
        freeSwappedPixels();

    return false;
}

void SxImageRgbaBytes::freeSwappedPixels()
{
    // All three conditions must hold, so the only copy of an image is never freed.
    if (ownsPixels && swappedToFile && pixels != nullptr)
    {
        SxPixelMemory::release (pixels);
        pixels = nullptr;
    }
}

bool SxImageRgbaBytes::swapIn (bool deleteFile)
{
    // Only an image that was swapped out and has no buffer reloads. Calling swapIn again after
    // success returns false.
    if (! swappedToFile || pixels != nullptr)
        return false;

    const auto file = getSwapFile (uniqueName);
    UncompressedFile content;

    if (! readUncompressedFile (file, content))
        return false;

    adoptPixels (*this, content);

    // When the file is kept, swappedToFile stays true, so a later swapOut without force frees the
    // pixels without rewriting the file.
    if (deleteFile)
    {
        file.deleteFile();
        swappedToFile = false;
    }

    return true;
}
