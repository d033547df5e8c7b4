#pragma once

#include "core/ImageFilesTestHelpers.h"

#include <array>
#include <tiffio.h>

/** Photographs made by the document tests themselves. */
namespace document_test
{
    using namespace imagefiles_test;

    /** Whether the line is a finished render's timing line: ^Render CompleteTotal : [0-9.]+$ */
    inline bool isRenderTimingLine (const juce::String& line)
    {
        const juce::String prefix ("Render CompleteTotal : ");
        const auto rest = line.fromFirstOccurrenceOf (prefix, false, false);
        return line.startsWith (prefix) && rest.isNotEmpty() && rest.containsOnly ("0123456789.");
    }

    /** A JPEG of four coloured quadrants (red top-left) with an Exif orientation and,
        when dpi > 0, an Exif resolution in inches. */
    inline juce::File writePhotograph (const juce::File& file, int w, int h, int orientation = 1, int dpi = 0)
    {
        ExifBuilder exif;
        exif.addShort (0, 274, { orientation });

        if (dpi > 0)
        {
            exif.addRational (0, 282, { { (uint32_t) dpi, 1 } });
            exif.addRational (0, 283, { { (uint32_t) dpi, 1 } });
            exif.addShort (0, 296, { 2 });
        }

        const auto bytes = jpegWithExif (exif, w, h);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    /** A TIFF of 16 bits per sample RGBA (unassociated alpha) written by libtiff at the
        given resolution and unit: the left half fully transparent when asked, every
        other pixel the given 8-bit colour scaled up. */
    inline juce::File write16BitTiff (const juce::File& file, int width, int height, float resolution, uint16_t unit,
                                      std::array<uint8_t, 4> rgba, bool transparentLeftHalf = false)
    {
        TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");
        const uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, (uint32_t) width);
        TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, (uint32_t) height);
        TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField (tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField (tiff, TIFFTAG_XRESOLUTION, resolution);
        TIFFSetField (tiff, TIFFTAG_YRESOLUTION, resolution);
        TIFFSetField (tiff, TIFFTAG_RESOLUTIONUNIT, unit);
        std::vector<uint16_t> row ((size_t) width * 4);

        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                row[(size_t) x * 4 + (size_t) c] = (transparentLeftHalf && x < width / 2) ? 0 : (uint16_t) (rgba[(size_t) c] * 257);

        for (int y = 0; y < height; ++y)
            TIFFWriteScanline (tiff, row.data(), (uint32_t) y, 0);

        TIFFClose (tiff);
        return file;
    }

    /** The tags other readers go by, as "bits/samples/extra kind/x dpi/y dpi"
        (extra kind -1 without exactly one extra sample); "unreadable" when the file
        does not open. */
    inline juce::String describeTiff (const juce::File& file)
    {
        TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");

        if (tiff == nullptr)
            return "unreadable";

        uint16_t bits = 0, samples = 0, count = 0;
        uint16_t* kinds = nullptr;
        float x = 0, y = 0;
        TIFFGetField (tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField (tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds);
        TIFFGetField (tiff, TIFFTAG_XRESOLUTION, &x);
        TIFFGetField (tiff, TIFFTAG_YRESOLUTION, &y);
        const int kind = count == 1 && kinds != nullptr ? (int) kinds[0] : -1;
        TIFFClose (tiff);

        return juce::String (bits) + "/" + juce::String (samples) + "/" + juce::String (kind) + "/"
             + juce::String (x) + "/" + juce::String (y);
    }
}
