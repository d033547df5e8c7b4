#include "document/SxDocumentFiles.h"

#include "core/images/SxImageLoader.h"
#include "core/images/SxPixelMemory.h"
#include "core/images/exif/SxExifReader.h"
#include "core/images/exif/SxJpegSections.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxSafeFile.h"

#include <cmath>
#include <functional>

namespace SxDocumentFiles
{
namespace
{
    constexpr float centimetresPerInch = 2.54f;

    bool namesTiff (const juce::File& file)
    {
        return isTiffFileName (file.getFileName()) || file.getFileExtension().toLowerCase().contains ("tif");
    }

    /** libtiff's RGBA reader hands colour premultiplied by alpha; the system's images
        keep it straight. Opaque and fully transparent pixels need nothing. */
    void unpremultiplyPartlyTransparent (SxImageRgbaBytes& image) noexcept
    {
        for (int y = 0; y < image.height; ++y)
        {
            auto* p = image.getLinePointer (y);

            for (int x = 0; x < image.width; ++x, ++p)
            {
                const unsigned a = p->a;

                if (a == 0 || a == 255)
                    continue;

                const auto up = [a] (unsigned c) { return (uint8_t) juce::jmin (255u, (c * 255u + a / 2u) / a); };
                p->r = up (p->r);
                p->g = up (p->g);
                p->b = up (p->b);
            }
        }
    }

    bool isUsableResolution (float value) noexcept
    {
        return std::isfinite (value) && value > 0.0f && value < 1.0e6f;
    }

    /** The image turned by an Exif orientation (3, 6 or 8); null for any other. */
    SxImageRgbaBytes* createTurnedUpright (const SxImageRgbaBytes& image, int orientation)
    {
        switch (orientation)
        {
            case 6:  return image.createRotatedClockwise();
            case 3:  return image.createRotated180();
            case 8:  return image.createRotatedAntiClockwise();
            default: return nullptr;
        }
    }

    /** The batch mode's names for one output: the path as given for 0, then
        "stem (n).ext". Empty stem means the output was refused. */
    struct BatchNameSequence
    {
        juce::String stem, extension;

        juce::File operator() (int n) const
        {
            return juce::File (n == 0 ? stem + extension : stem + " (" + juce::String (n) + ")" + extension);
        }
    };

    bool batchNames (const juce::File& output, const juce::File& input, BatchNameSequence& names, juce::String& error)
    {
        auto extension = output.getFileExtension();
        auto stem = output.getFullPathName();

        if (extension.isEmpty())
            extension = input.getFileExtension();
        else
            stem = stem.dropLastCharacters (extension.length());

        if (formatForPath (extension) == Format::none || ! extension.startsWithChar ('.'))
        {
            error = "the output " + output.getFileName().quoted()
                  + " must end in .jpg, .jpeg, .png, .tif or .tiff";
            return false;
        }

        names = { stem, extension };
        return true;
    }

    constexpr int maximumBatchNumber = 1000000;

    /** Writes through a temporary file beside the target. Without names the finished
        file replaces the target (which must be writable); with names it takes the first
        of them that is free at that moment, so a file that appeared meanwhile is never
        replaced. */
    template <typename WriteFn>
    juce::String writeAtomically (const juce::File& file, WriteFn&& write,
                                  const BatchNameSequence* names = nullptr, juce::File* written = nullptr)
    {
        auto problem = names == nullptr ? SxSafeFile::checkWritable (file)
                                        : SxSafeFile::checkFolderWritable ((*names) (0).getParentDirectory());

        if (problem.isNotEmpty())
            return problem;

        // A name claimed among several is taken as it stands; a file replaced is written
        // where its link (if it is one) points.
        SxSafeFile::Writer temp (file, SxSafeFile::NewFileMode::document, names == nullptr);

        if (! temp.isOpen())
            return temp.getError();

        auto error = write (temp.getFile());

        if (error.isNotEmpty())
            return error;

        if (names == nullptr)
            return temp.replaceTarget() ? juce::String() : temp.getError();

        for (int n = 0; n <= maximumBatchNumber; ++n)
        {
            const auto candidate = (*names) (n);

            if (temp.claim (candidate))
            {
                if (written != nullptr)
                    *written = candidate;

                return {};
            }

            if (! temp.wasTaken())
                return temp.getError();
        }

        return "no free name for " + file.getFileName().quoted();
    }

    /** The longest side of the preview picture a saved JPEG carries. */
    constexpr int thumbnailSide = 160;

    /** A saved JPEG that carries the photograph's Exif block also carries its small
        preview picture, which file browsers show: it is replaced by one of the result
        (or, when that cannot be done, removed). The image stays valid either way, so
        a failure here never fails the save. */
    void refreshExifThumbnail (const juce::File& jpegFile, const std::function<juce::Image()>& makeResult)
    {
        const JpegExifReadLock lock;
        const auto path = jpegFile.getFullPathName();

        // Whether there is a preview to replace is in the headers: the picture data (the
        // bulk of the file) is read only when the file is to be written again.
        const auto hasThumbnail = [&path] (int readMode)
        {
            if (readJpegFile (path.toRawUTF8(), readMode) == 0)
                return false;

            const auto& info = getJpegImageInfo();
            return info.thumbnailOffset != 0 && info.thumbnailSize != 0;
        };

        if (! hasThumbnail (jpegReadMetadata) || ! hasThumbnail (jpegReadMetadata | jpegReadImage))
            return;

        // The picture is asked for only now: most files have no preview picture to replace.
        const auto result = makeResult();
        const double scale = juce::jmin (1.0, (double) thumbnailSide / juce::jmax (result.getWidth(), result.getHeight()));
        const auto small = result.rescaled (juce::jmax (1, juce::roundToInt (result.getWidth() * scale)),
                                            juce::jmax (1, juce::roundToInt (result.getHeight() * scale)),
                                            juce::Graphics::mediumResamplingQuality);

        SxSafeFile::Writer thumbnailFile (jpegFile, SxSafeFile::NewFileMode::privateFile);
        bool replaced = false;

        if (thumbnailFile.isOpen())
        {
            SxJpegImageFormat jpeg;
            jpeg.setQuality (0.75f);
            bool encoded = false;

            {
                SxSafeFile::FileStream out (thumbnailFile.getFile());
                encoded = out.openedOk() && jpeg.writeImageToStream (small, out);
                encoded = out.finish().isEmpty() && encoded;
            }

            replaced = encoded && replaceThumbnail (thumbnailFile.getFile().getFullPathName().toRawUTF8()) != 0;
        }

        if (! replaced)
            replaceThumbnail (nullptr);

        writeJpegFile (path.toRawUTF8());
    }

    /** What went wrong with a stream an encoder wrote to, empty when nothing did. A stream
        that failed is the reason an encoder gives up: say what the disk said. */
    juce::String streamProblem (SxSafeFile::FileStream& stream, bool encoded)
    {
        if (auto problem = stream.finish(); problem.isNotEmpty())
            return problem;

        return encoded ? juce::String() : juce::String ("the image could not be encoded");
    }

    /** Runs an encoder into the file through a 16384-byte buffered stream. */
    juce::String encodeTo (const juce::File& file, const std::function<bool (juce::OutputStream&)>& encode)
    {
        SxSafeFile::FileStream stream (file, 16384);

        if (! stream.openedOk())
            return stream.getError();

        const bool encoded = encode (stream);
        return streamProblem (stream, encoded);
    }

    /** A small framework copy of a picture for a file's preview: each pixel is the mean
        of a 4 x 4 grid of samples spread over its share of the picture (colours as
        stored, alpha ignored: the saved picture was flattened). Reads a few pixels per
        output pixel and converts nothing in place, so the big image stays as it is. */
    juce::Image previewPicture (const SxImageRgbaBytes& image, int side)
    {
        const double scale = juce::jmin (1.0, (double) side / juce::jmax (image.width, image.height));
        const int w = juce::jmax (1, juce::roundToInt (image.width * scale));
        const int h = juce::jmax (1, juce::roundToInt (image.height * scale));
        juce::Image small (juce::Image::RGB, w, h, false);
        juce::Image::BitmapData bits (small, juce::Image::BitmapData::writeOnly);
        constexpr int grid = 4;

        for (int y = 0; y < h; ++y)
        {
            int rows[grid];

            for (int j = 0; j < grid; ++j)
                rows[j] = juce::jlimit (0, image.height - 1, (int) (((double) y + (j + 0.5) / grid) * image.height / h));

            for (int x = 0; x < w; ++x)
            {
                int r = 0, g = 0, b = 0;

                for (int i = 0; i < grid; ++i)
                {
                    const int sx = juce::jlimit (0, image.width - 1, (int) (((double) x + (i + 0.5) / grid) * image.width / w));

                    for (int j = 0; j < grid; ++j)
                    {
                        const auto p = image.getLinePointer (rows[j])[sx];
                        r += p.r; g += p.g; b += p.b;
                    }
                }

                constexpr int n = grid * grid;
                bits.setPixelColour (x, y, juce::Colour ((uint8_t) ((r + n / 2) / n), (uint8_t) ((g + n / 2) / n),
                                                         (uint8_t) ((b + n / 2) / n)));
            }
        }

        return small;
    }

    /** A JPEG straight from the system's own pixels, flattened onto white as they are
        encoded; the file's preview picture, when there is one to replace, is sampled
        from them afterwards. */
    juce::String writeJpeg (SxRetained<SxImageRgbaBytes> image, const juce::File& file, float resolutionX,
                                float resolutionY, const juce::NamedValueSet& properties,
                                const BatchNameSequence* sequence, juce::File* written)
    {
        auto fileProperties = properties;
        fileProperties.set ("resX", (double) resolutionX);
        fileProperties.set ("resY", (double) resolutionY);

        return writeAtomically (file, [&] (const juce::File& target)
        {
            // Quality 85 by default, the float transform and tables optimised for the picture.
            SxJpegImageFormat jpeg;

            auto problem = encodeTo (target, [&] (juce::OutputStream& out)
            {
                return jpeg.writeRgbaToStream (*image, fileProperties, out);
            });

            if (problem.isEmpty() && properties.size() > 0)
                refreshExifThumbnail (target, [&] { return previewPicture (*image, thumbnailSide); });

            return problem;
        }, sequence, written);
    }
}

//==============================================================================
juce::String openErrorMessage (const juce::File& file, const juce::String& reason)
{
    return "Could not open " + file.getFileName().quoted() + ": " + reason + ".";
}

bool readPhotograph (const juce::File& file, Photograph& out, juce::String& error)
{
    // Opened without blocking and checked on the opened file: a pipe or a device would
    // be read for ever (or block the open itself).
    const auto checked = SxFileRead::check (file, maximumPhotographFileBytes);

    switch (checked.outcome)
    {
        case SxFileRead::Outcome::ok:           break;
        case SxFileRead::Outcome::missing:      error = "the file does not exist"; return false;
        case SxFileRead::Outcome::notRegular:   error = file.isDirectory() ? "it is a folder, not a photograph"
                                                                           : "it is not a regular file";
                                                return false;
        case SxFileRead::Outcome::tooLarge:     error = "the file is too large to be a photograph this application can open"; return false;
        case SxFileRead::Outcome::cannotOpen:
        case SxFileRead::Outcome::readFailed:   error = "the file cannot be read"; return false;
    }

    if (checked.size == 0)
    {
        error = "the file is empty";
        return false;
    }

    Photograph result;

    if (namesTiff (file))
    {
        result.image = SxRetained<SxImageRgbaBytes>::adopt (loadTiffImage (file));

        if (result.image == nullptr)
        {
            error = "it is not a TIFF image this application can read, or it is damaged or too large";
            return false;
        }

        unpremultiplyPartlyTransparent (*result.image);
        readTiffResolution (file, result.resolutionX, result.resolutionY);
    }
    else
    {
        const auto unreadable = "it is not a JPEG, PNG, GIF or TIFF image this application can read, or it is damaged or too large";
        juce::FileInputStream fileStream (file);
        juce::BufferedInputStream stream (fileStream, 65536);
        auto* format = fileStream.openedOk() ? SxImageFormats::findFormatForStream (stream) : nullptr;

        if (dynamic_cast<SxJpegImageFormat*> (format) != nullptr)
        {
            // Straight into the system's image: no framework image and no second copy.
            result.image = SxRetained<SxImageRgbaBytes>::adopt (SxJpegImageFormat::decodeToRgbaImage (stream, &result.properties));

            if (result.image == nullptr)
            {
                error = unreadable;
                return false;
            }
        }
        else
        {
            juce::Image decoded = format != nullptr ? format->decodeImage (stream) : juce::Image();

            if (! decoded.isValid())
            {
                error = unreadable;
                return false;
            }

            if (auto* properties = decoded.getProperties())
                result.properties = *properties;

            result.image = SxRetained<SxImageRgbaBytes>::adopt (createImageFromJuceImage (decoded));
            decoded = {};

            if (result.image == nullptr)
            {
                error = "the image is too large";
                return false;
            }
        }

        // A picture cut short opens with what could be read; the opener says so.
        result.damaged = (bool) result.properties.getWithDefault ("truncated", false);
        result.properties.remove ("truncated");

        const double x = result.properties.getWithDefault ("resX", 72.0);
        const double y = result.properties.getWithDefault ("resY", 72.0);
        result.resolutionX = isUsableResolution ((float) x) ? (float) x : 72.0f;
        result.resolutionY = isUsableResolution ((float) y) ? (float) y : 72.0f;

        // The Exif block is read once the picture decoded, so a damaged file reports only
        // its one error; a turn is one transpose into a new buffer.
        if (isJpegFileName (file.getFileName()))
        {
            const auto info = readJpegImageInfo (file.getFullPathName().toRawUTF8(), jpegReadMetadata | jpegReadAny);

            if (auto* turned = createTurnedUpright (*result.image, info.orientation))
                result.image = SxRetained<SxImageRgbaBytes>::adopt (turned);

            // The reader gives a missing one the other's value.
            const float toInches = info.resolutionUnit == 3 ? centimetresPerInch : 1.0f;

            if (isUsableResolution (info.xResolution) && isUsableResolution (info.yResolution))
            {
                result.resolutionX = info.xResolution * toInches;
                result.resolutionY = info.yResolution * toInches;
            }
        }
    }

    if (result.image == nullptr || result.image->isNull())
    {
        error = "the image is too large";
        return false;
    }

    out = std::move (result);
    error.clear();
    return true;
}

SxRect workingRectFor (int width, int height, const SxRect& previewBounds)
{
    SxRect r (0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
    r.fitInside (previewBounds);
    return r;
}

SxImageRgbaBytes* createWorkingImage (const SxImageRgbaBytes& photograph, const SxRect& previewBounds, bool boxResample)
{
    if (photograph.isNull() || photograph.width <= 0 || photograph.height <= 0)
        return nullptr;

    const auto r = workingRectFor (photograph.width, photograph.height, previewBounds);
    const int w = (int) (r.right - r.left) + 1, h = (int) (r.bottom - r.top) + 1;
    auto* working = sxCreateUninitialisedImage (w, h);   // the resampling writes every pixel

    if (working == nullptr)
        return nullptr;

    working->copyResampled (photograph,
                            SxRect (0.0f, 0.0f, (float) (photograph.width - 1), (float) (photograph.height - 1)),
                            SxRect (0.0f, 0.0f, (float) (w - 1), (float) (h - 1)),
                            boxResample ? 3 : 1);
    return working;
}

//==============================================================================
Format formatForPath (const juce::String& path)
{
    if (path.endsWithIgnoreCase ("png"))                                      return Format::png;
    if (path.endsWithIgnoreCase ("tiff") || path.endsWithIgnoreCase ("tif"))  return Format::tiff;
    if (path.endsWithIgnoreCase ("jpg") || path.endsWithIgnoreCase ("jpeg"))  return Format::jpeg;
    return Format::none;
}

juce::String formatName (Format format)
{
    switch (format)
    {
        case Format::jpeg:  return "jpeg";
        case Format::png:   return "png";
        case Format::tiff:  return "tiff";
        case Format::none:  break;
    }

    return "none";
}

static juce::String writeTiffFile (const SxImageRgbaBytes& image, const juce::File& file, float resolutionX, float resolutionY,
                                   const BatchNameSequence* names, juce::File* written)
{
    if (image.isNull())
        return "there is no image to write";

    return writeAtomically (file, [&] (const juce::File& target)
    {
        return writeTiffImage (image, target, resolutionX, resolutionY);
    }, names, written);
}

juce::String writeTiff (const SxImageRgbaBytes& image, const juce::File& file, float resolutionX, float resolutionY)
{
    return writeTiffFile (image, file, resolutionX, resolutionY, nullptr, nullptr);
}

juce::String writeImage (SxRetained<SxImageRgbaBytes> image, const juce::File& file,
                         float resolutionX, float resolutionY, const juce::NamedValueSet& properties,
                         BatchOutput* batch)
{
    BatchNameSequence names;

    if (batch != nullptr)
    {
        juce::String error;

        if (! batchNames (batch->output, batch->input, names, error))
            return error;
    }

    const auto* sequence = batch != nullptr ? &names : nullptr;
    auto* written = batch != nullptr ? &batch->written : nullptr;

    const auto format = formatForPath (file.getFullPathName());

    if (format == Format::none)
        return "the name ends in none of .jpg, .jpeg, .png, .tif and .tiff";

    if (image == nullptr || image->isNull())
        return "there is no image to write";

    if (format == Format::tiff)
        return writeTiffFile (*image, file, resolutionX, resolutionY, sequence, written);

    if (format == Format::jpeg)
        return writeJpeg (image, file, resolutionX, resolutionY, properties, sequence, written);

    auto fileProperties = properties;
    fileProperties.set ("resX", (double) resolutionX);
    fileProperties.set ("resY", (double) resolutionY);

    // Encoded from the system's own rows: no framework copy of the whole picture first.
    return writeAtomically (file, [&] (const juce::File& target)
    {
        return encodeTo (target, [&] (juce::OutputStream& out)
        {
            return SxPngImageFormat::writeRgbaToStream (*image, fileProperties, out);
        });
    }, sequence, written);
}

//==============================================================================
bool freeBatchOutputFile (const juce::File& output, const juce::File& input, juce::File& result, juce::String& error)
{
    BatchNameSequence names;

    if (! batchNames (output, input, names, error))
        return false;

    // Only a first guess: the name is claimed for good when the file is written.
    for (int n = 0; n <= maximumBatchNumber; ++n)
    {
        if (! names (n).exists())
        {
            result = names (n);
            error.clear();
            return true;
        }
    }

    error = "no free name for " + output.getFileName().quoted();
    return false;
}

juce::File requestedBatchOutputFile (const juce::File& output, const juce::File& input)
{
    BatchNameSequence names;
    juce::String error;
    return batchNames (output, input, names, error) ? names (0) : juce::File();
}

juce::File saveChooserStartFile (const juce::String& imagePath, const juce::File& currentFile)
{
    const juce::File imageFile = juce::File::isAbsolutePath (imagePath) ? juce::File (imagePath) : juce::File();
    auto start = imageFile;

    if (currentFile != juce::File() && start != juce::File())
        start = start.withFileExtension (currentFile.getFileExtension());

    const auto extension = start.getFileExtension().toLowerCase();

    if (! (extension == ".tiff" || extension == ".tif" || extension == ".jpg" || extension == ".jpeg" || extension == ".png"))
        start = imageFile == juce::File() ? juce::File() : imageFile.withFileExtension (".png");

    return start;
}
}
