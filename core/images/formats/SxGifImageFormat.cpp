#include "SxImageFormats.h"
#include "core/images/SxImage.h"

#include <gif_lib.h>

namespace
{
    int readFromStream (GifFileType* gif, GifByteType* data, int length)
    {
        auto* input = static_cast<juce::InputStream*> (gif->UserData);
        return length > 0 ? juce::jmax (0, input->read (data, length)) : 0;
    }

    struct GifCloser
    {
        void operator() (GifFileType* gif) const noexcept
        {
            int error = 0;
            DGifCloseFile (gif, &error);
        }
    };

    /** The transparent index a graphic control extension names, or -1. */
    int transparentIndexOf (const GifByteType* block)
    {
        // block[0] is the sub-block's length; flags, delay (2 bytes), index follow.
        if (block == nullptr || block[0] < 4 || (block[1] & 1) == 0)
            return -1;

        return block[4];
    }

    /** Skips the rest of an extension's sub-blocks; false on damage. */
    bool skipExtensionBlocks (GifFileType* gif, GifByteType* block)
    {
        while (block != nullptr)
            if (DGifGetExtensionNext (gif, &block) == GIF_ERROR)
                return false;

        return true;
    }

    /** The rows of a frame in the order the file stores them (interlaced frames
        come in four passes). */
    std::vector<int> rowOrder (int height, bool interlaced)
    {
        std::vector<int> rows;
        rows.reserve ((size_t) height);

        if (! interlaced)
        {
            for (int y = 0; y < height; ++y)
                rows.push_back (y);

            return rows;
        }

        const int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };

        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < height; y += steps[pass])
                rows.push_back (y);

        return rows;
    }
}

bool SxGifImageFormat::canUnderstand (juce::InputStream& input)
{
    char header[4];
    return input.read (header, 4) == 4 && header[0] == 'G' && header[1] == 'I' && header[2] == 'F' && header[3] == '8';
}

bool SxGifImageFormat::usesFileExtension (const juce::File& file)
{
    return file.hasFileExtension ("gif");
}

juce::Image SxGifImageFormat::decodeImage (juce::InputStream& input)
{
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif (DGifOpen (&input, readFromStream, &error));

    if (gif == nullptr)
        return {};

    int transparent = -1;

    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;

        if (DGifGetRecordType (gif.get(), &record) == GIF_ERROR)
            return {};

        if (record == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;

            if (DGifGetExtension (gif.get(), &code, &block) == GIF_ERROR)
                return {};

            if (code == GRAPHICS_EXT_FUNC_CODE)
                transparent = transparentIndexOf (block);

            if (! skipExtensionBlocks (gif.get(), block))
                return {};

            continue;
        }

        if (record != IMAGE_DESC_RECORD_TYPE)
            return {};      // the end of the file, or damage, before any frame

        if (DGifGetImageDesc (gif.get()) == GIF_ERROR)
            return {};

        break;
    }

    const auto& frame = gif->Image;
    const int width = frame.Width, height = frame.Height;

    if (! sxIsValidImageSize (width, height))
        return {};

    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;

    // Indices the palette does not cover decode as opaque black.
    juce::PixelARGB palette[256];

    for (int i = 0; i < 256; ++i)
    {
        if (colours != nullptr && i < colours->ColorCount)
        {
            const auto& c = colours->Colors[i];
            palette[i].setARGB (0xff, c.Red, c.Green, c.Blue);
        }
        else
        {
            palette[i].setARGB (0xff, 0, 0, 0);
        }
    }

    const bool hasAlpha = transparent >= 0;

    if (hasAlpha)
        palette[transparent].setARGB (0, 0, 0, 0);

    const auto rows = rowOrder (height, frame.Interlace);
    std::vector<GifPixelType> line ((size_t) width);

    // The first row is decoded before the image is made: a frame without a single row
    // is refused rather than shown as a made-up picture, and a few bytes declaring a
    // large frame never allocate it.
    if (DGifGetLine (gif.get(), line.data(), width) == GIF_ERROR)
        return {};

    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    image.getProperties()->set ("originalImageHadAlpha", hasAlpha);

    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (size_t i = 0; i < rows.size(); ++i)
        {
            // A frame cut short keeps what was decoded, as the framework's decoder did.
            if (i > 0 && DGifGetLine (gif.get(), line.data(), width) == GIF_ERROR)
                break;

            auto* p = pixels.getLinePointer (rows[i]);

            for (int x = 0; x < width; ++x, p += pixels.pixelStride)
            {
                const auto& colour = palette[line[(size_t) x]];

                if (hasAlpha)
                    reinterpret_cast<juce::PixelARGB*> (p)->set (colour);
                else
                    reinterpret_cast<juce::PixelRGB*> (p)->set (colour);
            }
        }
    }

    return image;
}
