/*
 * Registers the file-level image commands load, convert, info, exif and jra-write. argFile
 * resolves paths, so relative ones are taken from the current working directory. Every write goes
 * through a temporary file that replaces the target only after a complete, error-free write.
 * Loaded SxImageRgbaBytes pointers are handed back with release() once their sizes are printed.
 * For TIFF files resolution comes from the TIFF tags, and for other files from the decoder's image
 * properties. It is printed with six significant digits, or as "none".
 */
#include "SxToolCommon.h"
#include "core/images/SxImageLoader.h"
#include "core/images/exif/SxExifReader.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/util/SxUtf8.h"

#include <tiffio.h>

namespace sxtool
{
    namespace
    {
        // Turns a command argument into a file, taking relative paths from the current working
        // directory.
        juce::File argFile (const juce::String& path)
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        // Uses %.6g, so at most six significant digits and no trailing zeros: 1.0 / 3 prints as
        // 0.333333 and 300.0 prints as 300.
        juce::String number (double v)
        {
            char text[64];
            snprintf (text, sizeof (text), "%.6g", v);
            return text;
        }

        /** Writes a framework image by the target's extension (JPEG or PNG), through a
            temporary file renamed over the target. */
        bool writeWith (juce::ImageFileFormat& format, const juce::Image& image, const juce::File& target)
        {
            // The temporary file sits beside the target; if any step fails, returning destroys it
            // and leaves the target untouched.
            juce::TemporaryFile temp (target);

            {
                // The stream lives in its own scope so it is closed before the temporary file is
                // moved over the target.
                juce::FileOutputStream out (temp.getFile());

                if (! out.openedOk() || ! format.writeImageToStream (image, out))
                    return false;

                // Flushing first lets getStatus report errors from buffered data that the write
                // call itself did not surface.
                out.flush();

                if (out.getStatus().failed())
                    return false;
            }

            return temp.overwriteTargetFileWithTemporary();
        }

        bool writeByExtension (const juce::Image& image, const juce::File& target)
        {
            SxJpegImageFormat jpeg;
            SxPngImageFormat png;

            // Matches .jpg or .jpeg; any other extension, or none, is written as PNG.
            if (target.hasFileExtension ("jpg;jpeg"))
                return writeWith (jpeg, image, target);

            return writeWith (png, image, target);
        }

        /** The resolution tags of a TIFF in pixels per inch, when it has them. */
        bool readTiffResolution (const juce::File& file, float& resX, float& resY)
        {
            TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");

            if (tiff == nullptr)
                return false;

            float x = 0, y = 0;
            uint16_t unit = RESUNIT_INCH;
            // Both resolution tags must be present; the unit falls back to the TIFF default
            // through TIFFGetFieldDefaulted when the file lacks that tag.
            const bool found = TIFFGetField (tiff, TIFFTAG_XRESOLUTION, &x) == 1 && TIFFGetField (tiff, TIFFTAG_YRESOLUTION, &y) == 1;
            TIFFGetFieldDefaulted (tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
            // The handle is closed before either return, so neither path leaves the file open.
            TIFFClose (tiff);

            if (! found)
                return false;

            // Centimetre values become per-inch values, so 118.11 pixels per cm becomes about 300
            // ppi; any other unit passes through unchanged.
            const float scale = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
            resX = x * scale;
            resY = y * scale;
            return true;
        }

        juce::String propertyText (const juce::NamedValueSet& properties, const char* key)
        {
            // Prints "none" when the decoder set no such property, so an absent value and a zero
            // value stay distinct.
            return properties.contains (key) ? number ((double) properties[key]) : juce::String ("none");
        }

        /** A Windows comment's UTF-16 (little-endian) text; a lone surrogate becomes U+FFFD. */
        juce::String utf16Text (const char* bytes, int units)
        {
            // Builds each 16-bit unit from two bytes, low byte first.
            const auto unit = [bytes] (int i) { return (uint32_t) (uint8_t) bytes[i * 2] | ((uint32_t) (uint8_t) bytes[i * 2 + 1] << 8); };
            juce::String text;

            for (int i = 0; i < units; ++i)
            {
                auto c = unit (i);

                // A zero unit ends the text early, even before units is reached.
                if (c == 0)
                    break;

                // A high surrogate followed by a low one is merged and both are consumed: D83D
                // then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit (i + 1) >= 0xDC00 && unit (i + 1) <= 0xDFFF)
                    c = 0x10000 + ((c - 0xD800) << 10) + (unit (++i) - 0xDC00);
                else if (c >= 0xD800 && c <= 0xDFFF)
                    c = 0xFFFD;

                text += juce::String::charToString ((juce::juce_wchar) c);
            }

            return text;
        }

        juce::String commentText (const JpegImageInfo& info)
        {
            // The comment field holds whatever bytes the file had; only checked text
            // becomes a string.
            const int maxUnits = (int) sizeof (info.comments) / 2;
            // A commentWidthChars above zero selects UTF-16, capped at the units the comments
            // array can hold so the read stays inside it; otherwise the whole array goes through
            // SxUtf8::toString.
            const auto text = info.commentWidthChars > 0 ? utf16Text (info.comments, juce::jmin ((int) info.commentWidthChars, maxUnits))
                                                         : SxUtf8::toString (info.comments, sizeof (info.comments));
            // Newlines are escaped so the comment stays on its one output line.
            return text.replace ("\n", "\\n");
        }
    }

    //==============================================================================
    static SxToolCommand loadCommand ("load", "load IN [OUT.png]", [] (const Args& a)
    {
        if (a.size() != 1 && a.size() != 2)
            return fail ("usage: load IN [OUT.png]");

        // Without an output the image is only decoded, so decoding can be measured
        // apart from encoding.
        SxImageRgbaBytes* image = nullptr;
        timed ([&] { image = loadImageFileWithOrientation (argFile (a[0])); });

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        SxPngImageFormat png;
        // With one argument nothing is written and saved stays true, so the failure message reads
        // a[1] only when two arguments were given.
        const bool saved = a.size() < 2 || writeWith (png, image->toJuceImage(), argFile (a[1]));
        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        // The image is released only after its size has been printed.
        image->release();
        return saved ? 0 : fail ("cannot write '" + a[1] + "'");
    });

    static SxToolCommand convertCommand ("convert", "convert IN OUT", [] (const Args& a)
    {
        if (a.size() != 2)
            return fail ("usage: convert IN OUT (OUT ending .jpg/.jpeg for JPEG, else PNG)");

        const auto in = argFile (a[0]);
        SxImageRgbaBytes* image = nullptr;
        juce::NamedValueSet properties;

        // The timing covers decoding plus reading the resolution or properties, but not the write.
        timed ([&] {
            image = loadImageFileWithOrientation (in);

            if (image == nullptr)
                return;

            // For TIFF only resX and resY are set, so markerCount later prints 0.
            if (isTiffFileName (in.getFileName()))
            {
                float resX = 0, resY = 0;

                if (readTiffResolution (in, resX, resY))
                {
                    properties.set ("resX", (double) resX);
                    properties.set ("resY", (double) resY);
                }
            }
            else
            {
                // The pixels come upright from the loader; the resolution and the kept
                // markers come from the decoder's properties, as the save path takes them.
                properties = *SxImageFormats::loadFrom (in).getProperties();
            }
        });

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        auto output = image->toJuceImage();
        *output.getProperties() = properties;
        const bool saved = writeByExtension (output, argFile (a[1]));

        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        print ("resX", propertyText (properties, "resX"));
        print ("resY", propertyText (properties, "resY"));
        // markerCount falls back to 0 when the source had no such property.
        print ("markerCount", juce::String ((int) properties.getWithDefault ("markerCount", 0)));
        image->release();
        return saved ? 0 : fail ("cannot write '" + a[1] + "'");
    });

    static SxToolCommand infoCommand ("info", "info FILE", [] (const Args& a)
    {
        if (a.size() != 1)
            return fail ("usage: info FILE");

        const auto file = argFile (a[0]);

        // TIFF files bypass the format list: loadTiffImage decodes them, the resolution is read
        // from the tags, and markerCount is always reported as 0.
        if (isTiffFileName (file.getFileName()))
        {
            SxImageRgbaBytes* image = loadTiffImage (file);

            if (image == nullptr)
                return fail ("cannot read TIFF '" + a[0] + "'");

            float resX = 0, resY = 0;
            const bool hasRes = readTiffResolution (file, resX, resY);
            print ("format", "TIFF");
            print ("width", juce::String (image->width));
            print ("height", juce::String (image->height));
            print ("resX", hasRes ? number (resX) : juce::String ("none"));
            print ("resY", hasRes ? number (resY) : juce::String ("none"));
            print ("markerCount", "0");
            image->release();
            return 0;
        }

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return fail ("cannot open '" + a[0] + "'");

        // Format detection and decoding both read through this one buffered stream.
        juce::BufferedInputStream buffered (stream, 8192);
        auto* format = SxImageFormats::findFormatForStream (buffered);

        if (format == nullptr)
            return fail ("'" + a[0] + "' is not an image the format list understands");

        const auto image = format->decodeImage (buffered);

        if (! image.isValid())
            return fail ("cannot decode '" + a[0] + "' as " + format->getFormatName());

        const auto& properties = *image.getProperties();
        print ("format", format->getFormatName());
        print ("width", juce::String (image.getWidth()));
        print ("height", juce::String (image.getHeight()));
        print ("resX", propertyText (properties, "resX"));
        print ("resY", propertyText (properties, "resY"));
        print ("markerCount", juce::String ((int) properties.getWithDefault ("markerCount", 0)));
        return 0;
    });

    static SxToolCommand exifCommand ("exif", "exif FILE", [] (const Args& a)
    {
        if (a.size() != 1)
            return fail ("usage: exif FILE");

        // The reader's stored info is cleared before loading so that getJpegImageInfo reflects
        // this file alone.
        resetJpegExifInfo();

        // A zero result means the file could not be read.
        if (loadJpegExifInfo (argFile (a[0]).getFullPathName().toRawUTF8(), jpegReadMetadata | jpegReadAny) == 0)
            return fail ("cannot read '" + a[0] + "'");

        const auto& i = getJpegImageInfo();
        // Text fields are fixed-size char arrays, converted using their full array size.
        auto text = [] (const char* s, size_t n) { return SxUtf8::toString (s, n); };

        print ("orientation", juce::String (i.orientation));
        print ("xResolution", number (i.xResolution));
        print ("yResolution", number (i.yResolution));
        print ("resolutionUnit", juce::String (i.resolutionUnit));
        print ("cameraMake", text (i.cameraMake, sizeof (i.cameraMake)));
        print ("cameraModel", text (i.cameraModel, sizeof (i.cameraModel)));
        print ("dateTime", text (i.dateTime, sizeof (i.dateTime)));
        print ("width", juce::String (i.width));
        print ("height", juce::String (i.height));
        print ("isColor", juce::String (i.isColor));
        print ("process", juce::String (i.process));
        print ("flashUsed", juce::String (i.flashUsed));
        print ("focalLength", number (i.focalLength));
        print ("focalLength35mmEquiv", juce::String (i.focalLength35mmEquiv));
        print ("ccdWidth", number (i.ccdWidth));
        print ("exposureTime", number (i.exposureTime));
        print ("apertureFNumber", number (i.apertureFNumber));
        print ("distance", number (i.distance));
        print ("exposureBias", number (i.exposureBias));
        print ("digitalZoomRatio", number (i.digitalZoomRatio));
        print ("whiteBalance", juce::String (i.whiteBalance));
        print ("meteringMode", juce::String (i.meteringMode));
        print ("exposureProgram", juce::String (i.exposureProgram));
        print ("exposureMode", juce::String (i.exposureMode));
        print ("isoEquivalent", juce::String (i.isoEquivalent));
        print ("lightSource", juce::String (i.lightSource));
        print ("distanceRange", juce::String (i.distanceRange));
        print ("gpsInfoPresent", juce::String (i.gpsInfoPresent));
        print ("gpsLat", text (i.gpsLat, sizeof (i.gpsLat)));
        print ("gpsLong", text (i.gpsLong, sizeof (i.gpsLong)));
        print ("gpsAlt", text (i.gpsAlt, sizeof (i.gpsAlt)));
        print ("qualityGuess", juce::String (i.qualityGuess));
        // commentText picks UTF-16 or UTF-8 for the comment according to commentWidthChars.
        print ("comments", commentText (i));
        print ("commentWidthChars", juce::String (i.commentWidthChars));
        print ("thumbnailOffset", juce::String (i.thumbnailOffset));
        print ("thumbnailSize", juce::String (i.thumbnailSize));
        print ("thumbnailAtEnd", juce::String (i.thumbnailAtEnd));
        print ("largestExifOffset", juce::String (i.largestExifOffset));
        print ("numDateTimeTags", juce::String (i.numDateTimeTags));
        print ("jfifPresent", juce::String (i.jfifPresent));
        // The JFIF values are printed as stored, with no unit conversion.
        print ("jfifResolutionUnits", juce::String (i.jfifResolutionUnits));
        print ("jfifXDensity", juce::String (i.jfifXDensity));
        print ("jfifYDensity", juce::String (i.jfifYDensity));
        return 0;
    });

    static SxToolCommand jraWriteCommand ("jra-write", "jra-write rgb|argb|alpha W H OUT", [] (const Args& a)
    {
        int w = 0, h = 0;

        // The kind word is checked before the sizes are parsed.
        if (a.size() != 4 || ! (a[0] == "rgb" || a[0] == "argb" || a[0] == "alpha") || ! parseInt (a[1], w) || ! parseInt (a[2], h))
            return fail ("usage: jra-write rgb|argb|alpha W H OUT");

        // The size limit is checked before juce::Image allocates the pixels.
        if (! sxIsValidImageSize (w, h))
            return fail ("sizes must be positive and at most " + juce::String (sxMaxImagePixels) + " pixels in all");

        const auto kind = a[0] == "rgb" ? juce::Image::RGB : a[0] == "argb" ? juce::Image::ARGB : juce::Image::SingleChannel;
        // The true argument clears the image first.
        juce::Image image (kind, w, h, true);

        {
            // A gradient: red across, green down, blue and alpha from both.
            juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // jmax keeps the divisor at least 1, so a one-pixel-wide image gets r = 0
                    // rather than dividing by zero; for w = 256, r equals x.
                    const auto r = (uint8_t) (x * 255 / juce::jmax (1, w - 1));
                    const auto g = (uint8_t) (y * 255 / juce::jmax (1, h - 1));
                    // Alpha falls by one per step right or down and wraps every 256, so x = 3, y =
                    // 4 gives 248; RGB images get 255 instead.
                    const auto alpha = (uint8_t) (255 - (x + y) % 256);
                    bitmap.setPixelColour (x, y, juce::Colour (r, g, (uint8_t) (r ^ g), kind == juce::Image::RGB ? (uint8_t) 255 : alpha));
                }
        }

        juce::RAWJuceImageFormat jra;
        const auto target = argFile (a[3]);
        bool written = false;
        juce::TemporaryFile temp (target);

        // Only the write into the temporary file is timed; written needs the stream to open, the
        // write to succeed and the stream status to stay clean after flushing.
        timed ([&] {
            juce::FileOutputStream out (temp.getFile());
            written = out.openedOk() && jra.writeImageToStream (image, out);
            out.flush();
            written = written && out.getStatus().wasOk();
        });

        // A failed single-channel write gets its own message; any other failure, including the
        // final replace, reports that the target cannot be written.
        if (kind == juce::Image::SingleChannel && ! written)
            return fail ("single-channel images are not written in the raw format (they would read back as ARGB)");

        if (! written || ! temp.overwriteTargetFileWithTemporary())
            return fail ("cannot write '" + a[3] + "'");

        print ("width", juce::String (w));
        print ("height", juce::String (h));
        // The byte count is read from the target after the temporary file has replaced it.
        print ("bytes", juce::String (target.getSize()));
        return 0;
    });
}
