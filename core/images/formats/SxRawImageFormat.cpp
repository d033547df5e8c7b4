/*
 * Reads and writes a raw image format made of the three bytes 'J', 'R', 'A', three ints (width,
 * height and an alpha flag), then each row's pixel bytes padded to a multiple of four. The
 * SxImageFormats functions keep one shared list of format objects. They choose a format by probing
 * a stream's leading bytes or by a file's extension, and they decode from a stream, a file or a
 * memory block. After each format is probed, the stream goes back to where it started, so the
 * chosen decoder reads from the beginning.
 */
#include "SxImageFormats.h"
#include "core/storage/SxFileRead.h"
#include "core/images/SxImage.h"

namespace juce
{
    int RAWJuceImageFormat::lineStrideFor (int width, bool hasAlpha) noexcept
    {
        const int pixelStride = hasAlpha ? 4 : 3;
        // Adding 3 and masking off the low two bits rounds up to a multiple of four; for example,
        // width 5 RGB gives 15, then 18, then 16. A width of zero or less counts as 1, so the
        // stride is never below 4.
        return (pixelStride * jmax (1, width) + 3) & ~3;
    }

    bool RAWJuceImageFormat::canUnderstand (InputStream& input)
    {
        char magic[3];
        // This consumes the bytes it reads; findFormatForStream restores the position afterwards.
        return input.read (magic, 3) == 3 && magic[0] == 'J' && magic[1] == 'R' && magic[2] == 'A';
    }

    bool RAWJuceImageFormat::usesFileExtension (const File& file)
    {
        return file.hasFileExtension ("jra");
    }

    Image RAWJuceImageFormat::decodeImage (InputStream& input)
    {
        char magic[3];

        // The tag is skipped, not compared; recognising it is left to canUnderstand.
        if (input.read (magic, 3) != 3)
            return {};

        const int width = input.readInt();
        const int height = input.readInt();
        // Any nonzero flag selects ARGB.
        const bool hasAlpha = input.readInt() != 0;

        if (! sxIsValidImageSize (width, height))
            return {};

        const int lineStride = lineStrideFor (width, hasAlpha);
        // The stride times the height is computed in 64 bits, so a large height cannot overflow
        // int.
        const int64 dataSize = (int64) lineStride * height;
        // The size check below applies only when the stream reports a known total length, that is,
        // a non-negative one.
        const int64 remaining = input.getNumBytesRemaining();

        // A header that promises more than the stream holds is refused before the
        // image is allocated.
        if (input.getTotalLength() >= 0 && remaining < dataSize)
            return {};

        Image image (hasAlpha ? Image::ARGB : Image::RGB, width, height, true);
        Image::BitmapData bitmap (image, Image::BitmapData::writeOnly);

        // Each row is read straight into the bitmap's line memory, and a short read on any row
        // discards the whole image.
        for (int y = 0; y < height; ++y)
            if (input.read (bitmap.getLinePointer (y), lineStride) != lineStride)
                return {};

        return image;
    }

    bool RAWJuceImageFormat::writeImageToStream (const Image& image, OutputStream& output)
    {
        // Single-channel images are refused. RGB is written without alpha, and every other valid
        // format is flagged as having alpha.
        if (! image.isValid() || image.getFormat() == Image::SingleChannel)
            return false;

        const bool hasAlpha = image.getFormat() != Image::RGB;

        // The header fields go out in the same order decodeImage reads them back.
        if (! (output.writeByte ('J') && output.writeByte ('R') && output.writeByte ('A')
                && output.writeInt (image.getWidth()) && output.writeInt (image.getHeight())
                && output.writeInt (hasAlpha ? 1 : 0)))
            return false;

        const Image::BitmapData bitmap (image, Image::BitmapData::readOnly);
        const int lineStride = lineStrideFor (image.getWidth(), hasAlpha);

        for (int y = 0; y < image.getHeight(); ++y)
            if (! output.write (bitmap.getLinePointer (y), (size_t) lineStride))
                return false;

        return true;
    }
}

//==============================================================================
namespace SxImageFormats
{
    juce::ImageFileFormat* const* getDefaultFormats()
    {
        // The nullptr entry ends the array and is where the lookup loops stop.
        struct List
        {
            SxPngImageFormat png;
            SxJpegImageFormat jpeg;
            SxGifImageFormat gif;
            juce::RAWJuceImageFormat raw;
            juce::ImageFileFormat* formats[5] = { &png, &jpeg, &gif, &raw, nullptr };
        };

        // A function-local static, so the formats are built once, on the first call.
        static List list;
        return list.formats;
    }

    juce::ImageFileFormat* findFormatForStream (juce::InputStream& input)
    {
        const auto start = input.getPosition();

        for (auto* const* f = getDefaultFormats(); *f != nullptr; ++f)
        {
            const bool understood = (*f)->canUnderstand (input);
            input.setPosition (start);

            if (understood)
                return *f;
        }

        return nullptr;
    }

    juce::ImageFileFormat* findFormatForFileExtension (const juce::File& file)
    {
        for (auto* const* f = getDefaultFormats(); *f != nullptr; ++f)
            if ((*f)->usesFileExtension (file))
                return *f;

        return nullptr;
    }

    juce::Image loadFrom (juce::InputStream& input)
    {
        if (auto* format = findFormatForStream (input))
            return format->decodeImage (input);

        return {};
    }

    juce::Image loadFrom (const juce::File& file)
    {
        if (! SxFileRead::check (file, SxFileRead::anySize).ok())
            return {};

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return {};

        // The 8192-byte buffer serves the short probing reads and the rewinds that follow them.
        juce::BufferedInputStream buffered (stream, 8192);
        return loadFrom (buffered);
    }

    juce::Image loadFrom (const void* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return {};

        // With false, the stream reads the caller's block in place, so data must stay valid for
        // the whole decode.
        juce::MemoryInputStream stream (data, size, false);
        return loadFrom (stream);
    }
}
