#include "SxImageLoader.h"
#include "exif/SxExifReader.h"
#include "formats/SxImageFormats.h"
#include "SxRetained.h"

#include <tiffio.h>

namespace
{
    /** Decodes by content; JPEGs straight into the system's image type. */
    SxImageRgbaBytes* decodeFile (const juce::File& file)
    {
        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return nullptr;

        juce::BufferedInputStream buffered (stream, 8192);
        auto* format = SxImageFormats::findFormatForStream (buffered);

        if (format == nullptr)
            return nullptr;

        if (dynamic_cast<SxJpegImageFormat*> (format) != nullptr)
            return SxJpegImageFormat::decodeToRgbaImage (buffered);

        return createImageFromJuceImage (format->decodeImage (buffered));
    }

    /** The Exif orientation of a JPEG file, or 0 when it has none or cannot be read. */
    int readJpegOrientation (const juce::File& file)
    {
        return readJpegImageInfo (file.getFullPathName().toRawUTF8()).orientation;
    }

    void silentTiffHandler (const char*, const char*, va_list) {}

    /** A new grey image of the colour image, or null when it cannot be held. */
    SxImageAlphaByte* createGreyImageFromColour (const SxImageRgbaBytes& colour)
    {
        auto grey = SxRetained<SxImageAlphaByte>::adopt (new SxImageAlphaByte (colour));
        return grey->isNull() ? nullptr : grey.release();
    }
}

bool isTiffFileName (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase ("tif") || fileName.endsWithIgnoreCase ("tiff");
}

bool isJpegFileName (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase ("jpg") || fileName.endsWithIgnoreCase ("jpeg");
}

juce::File chooseImageFile()
{
    juce::FileChooser chooser ("Image Selection", juce::File(), "*.jpg;*.jpeg;*.png;*.tiff;*.tif", true);

    if (chooser.browseForFileToOpen (nullptr))
        return chooser.getResult();

    return {};
}

SxImageRgbaBytes* chooseAndLoadImageFile()
{
    return loadImageFileWithOrientation (chooseImageFile());
}

SxImageRgbaBytes* loadTiffImage (const juce::File& file)
{
    // libtiff's default handlers print to stderr; a failed load here reports nothing.
    TIFFSetErrorHandler (silentTiffHandler);
    TIFFSetWarningHandler (silentTiffHandler);

    TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");

    if (tiff == nullptr)
        return nullptr;

    uint32_t width = 0, height = 0;
    TIFFGetField (tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField (tiff, TIFFTAG_IMAGELENGTH, &height);

    // Checked in 64 bits before the raster is sized, so a header cannot wrap it.
    if (! sxIsValidImageSize (width, height))
    {
        TIFFClose (tiff);
        return nullptr;
    }

    auto* raster = (uint32_t*) _TIFFmalloc ((tmsize_t) ((uint64_t) width * height * sizeof (uint32_t)));

    if (raster == nullptr)
    {
        TIFFClose (tiff);
        return nullptr;
    }

    SxImageRgbaBytes* image = nullptr;

    if (TIFFReadRGBAImage (tiff, width, height, raster, 0) != 0)
    {
        image = SxImageRgbaBytes::create ((int) width, (int) height);

        if (image != nullptr)
        {
            for (uint32_t i = 0; i < height; ++i)
            {
                // The raster's bytes are red, green, blue, alpha with the bottom row first.
                const auto* src = reinterpret_cast<const uint8_t*> (raster + (size_t) (height - 1 - i) * width);
                SxPixel* dst = image->getLinePointer ((int) i);

                for (uint32_t x = 0; x < width; ++x, src += 4)
                    dst[x] = { src[3], src[0], src[1], src[2] };
            }
        }
    }

    _TIFFfree (raster);
    TIFFClose (tiff);
    return image;
}

SxImageRgbaBytes* loadImageFileWithOrientation (const juce::File& file)
{
    const auto name = file.getFileName();

    if (isTiffFileName (name))
        return loadTiffImage (file);

    auto* image = decodeFile (file);

    if (image == nullptr || ! isJpegFileName (name))
        return image;

    const int orientation = readJpegOrientation (file);

    if (orientation == 3 || orientation == 6 || orientation == 8)
    {
        const auto stored = SxRetained<SxImageRgbaBytes>::adopt (image);

        return orientation == 6 ? stored->createRotatedClockwise()
             : orientation == 8 ? stored->createRotatedAntiClockwise()
                                : stored->createRotated180();
    }

    return image;
}

SxImageRgbaBytes* createRgbaImageFromData (const void* data, int size, juce::InputStream* stream)
{
    if (stream == nullptr && (data == nullptr || size <= 0))
        return nullptr;

    if (stream != nullptr)
        return createImageFromJuceImage (SxImageFormats::loadFrom (*stream));

    return createImageFromJuceImage (SxImageFormats::loadFrom (data, (size_t) size));
}

SxImageAlphaByte* createAlphaImageFromData (const void* data, int size, juce::InputStream* stream)
{
    const auto colour = SxRetained<SxImageRgbaBytes>::adopt (createRgbaImageFromData (data, size, stream));
    return colour ? createGreyImageFromColour (*colour) : nullptr;
}

SxImageRgbaBytes* createImageFromJuceImage (const juce::Image& image)
{
    if (! image.isValid())
        return nullptr;

    auto result = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (image));
    return result->isNull() ? nullptr : result.release();
}

SxImageAlphaByte* createGreyImageFromJuceImage (const juce::Image& image)
{
    const auto colour = SxRetained<SxImageRgbaBytes>::adopt (createImageFromJuceImage (image));
    return colour ? createGreyImageFromColour (*colour) : nullptr;
}
