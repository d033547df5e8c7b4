#include "SxImageLoader.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxSafeFile.h"
#include "exif/SxExifReader.h"
#include "formats/SxImageFormats.h"
#include "SxRetained.h"

#include <tiffio.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    /** Decodes by content: JPEGs and PNGs straight into the system's image type (no
        framework image to fill and copy from, the same pixels), others through it. */
    SxImageRgbaBytes* decodeByContent (juce::InputStream& input)
    {
        auto* format = SxImageFormats::findFormatForStream (input);

        if (format == nullptr)
            return nullptr;

        if (dynamic_cast<SxJpegImageFormat*> (format) != nullptr)
            return SxJpegImageFormat::decodeToRgbaImage (input);

        if (dynamic_cast<SxPngImageFormat*> (format) != nullptr)
            return SxPngImageFormat::decodeToRgbaImage (input);

        return createImageFromJuceImage (format->decodeImage (input));
    }

    SxImageRgbaBytes* decodeFile (const juce::File& file)
    {
        // Never a FIFO or device: its open would wait, its reading never end. The
        // decoders bound what they read themselves.
        if (! SxFileRead::check (file, SxFileRead::anySize).ok())
            return nullptr;

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return nullptr;

        juce::BufferedInputStream buffered (stream, 8192);
        return decodeByContent (buffered);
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

    /** Copies raster rows (red, green, blue, alpha bytes; the bottom row of the piece
        first, rows stride pixels apart) into image rows top..top+rows-1, columns
        left..left+columns-1. */
    void copyRasterRows (const uint32_t* raster, uint32_t stride, uint32_t rows, uint32_t columns,
                         SxImageRgbaBytes& image, uint32_t top, uint32_t left)
    {
        for (uint32_t i = 0; i < rows; ++i)
        {
            const auto* src = reinterpret_cast<const uint8_t*> (raster + (size_t) (rows - 1 - i) * stride);
            SxPixel* dst = image.getLinePointer ((int) (top + i)) + left;

            for (uint32_t x = 0; x < columns; ++x, src += 4)
                dst[x] = { src[3], src[0], src[1], src[2] };
        }
    }

    /** The most samples a pixel may store. The RGBA reader uses five at the most (four
        inks and alpha) and no picture stores anywhere near this many, but the buffers for
        a stored row or tile are sized from the count: 65281 of them made a row buffer of a
        gigabyte for a picture 16384 pixels wide before a byte of its data was read. */
    constexpr uint16_t mostSamplesPerPixel = 64;

    /** False when what the directory lists cannot hold the picture it declares: more
        samples a pixel than any picture stores, a layout the RGBA reader cannot convert, a strip or tile starting at or past the
        end of the file, or uncompressed pixels needing more bytes than the file has.
        libtiff would refuse each of these only when it reached them, after an image
        of the declared size had been allocated and filled. */
    bool storedDataCanHoldPixels (TIFF* tiff, uint32_t height, uint64_t fileSize)
    {
        uint16_t samples = 1;
        TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);

        if (samples > mostSamplesPerPixel)
            return false;

        char message[1024] = {};

        if (TIFFRGBAImageOK (tiff, message) == 0)
            return false;

        // A compression scheme this libtiff cannot decode fails at the first piece.
        uint16_t scheme = COMPRESSION_NONE;
        TIFFGetFieldDefaulted (tiff, TIFFTAG_COMPRESSION, &scheme);

        if (TIFFIsCODECConfigured (scheme) == 0)
            return false;

        const bool tiled = TIFFIsTiled (tiff) != 0;
        const uint32_t pieces = tiled ? TIFFNumberOfTiles (tiff) : TIFFNumberOfStrips (tiff);

        if (pieces == 0)
            return false;

        for (uint32_t i = 0; i < pieces; ++i)
            if (TIFFGetStrileOffset (tiff, i) >= fileSize)
                return false;

        uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG;
        TIFFGetFieldDefaulted (tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);

        const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        const uint64_t needed = tiled ? (uint64_t) TIFFTileSize64 (tiff) * pieces
                                      : (uint64_t) TIFFScanlineSize64 (tiff) * height * planes;

        if (needed == 0)
            return false;

        if (compression == COMPRESSION_NONE)
            return needed <= fileSize;

        // The most bytes one stored byte can give back in each scheme whose expansion
        // is bounded: PackBits repeats a byte at most 128 times for two; a 9-bit LZW
        // code stands for at most 4096 bytes; deflate gives at most 1032 for one. The
        // stored pieces (each clipped to the file) must be able to give every row.
        uint64_t expansion = 0;

        switch (compression)
        {
            case COMPRESSION_PACKBITS:      expansion = 64; break;
            case COMPRESSION_LZW:           expansion = 4096 * 8 / 9 + 1; break;
            case COMPRESSION_ADOBE_DEFLATE:
            case COMPRESSION_DEFLATE:       expansion = 1032; break;
            default:                        return true;    // no bound to check against
        }

        uint64_t stored = 0;

        for (uint32_t i = 0; i < pieces; ++i)
        {
            const uint64_t offset = TIFFGetStrileOffset (tiff, i);
            stored += std::min ((uint64_t) TIFFGetStrileByteCount (tiff, i), fileSize - offset);
        }

        return stored >= (needed + expansion - 1) / expansion;
    }

    /** Starts the RGBA reader for a file whose pieces this loader decodes itself and
        converts with the reader's routine for the layout. Subsampled colour comes in
        blocks of rows, and JPEG-coded data is converted by its codec as a whole:
        those (and separate planes) are left to libtiff's own piece readers. */
    bool beginOwnConversion (TIFF* tiff, TIFFRGBAImage& reader)
    {
        uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_MINISBLACK;
        TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted (tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted (tiff, TIFFTAG_PHOTOMETRIC, &photometric);

        if (planar != PLANARCONFIG_CONTIG || photometric == PHOTOMETRIC_YCBCR
             || compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
            return false;

        char message[1024] = {};
        return TIFFRGBAImageBegin (&reader, tiff, 1, message) != 0;
    }

    /** Reads a strip-organised picture one row at a time: each row is decoded into a
        row buffer and converted by the RGBA reader's own routine for the file's
        layout. Memory is the image and one row (a single-strip file no longer needs a
        raster of the whole picture), and the first row that does not decode ends the
        read with failure. False in ok when it failed; null image when the layout is
        not one this path takes (the caller reads it piece by piece instead). */
    SxRetained<SxImageRgbaBytes> readTiffRows (TIFF* tiff, uint32_t width, uint32_t height, bool& taken)
    {
        taken = false;
        TIFFRGBAImage reader {};

        if (TIFFIsTiled (tiff) || ! beginOwnConversion (tiff, reader))
            return {};

        SxRetained<SxImageRgbaBytes> image;
        const auto rowBytes = TIFFScanlineSize64 (tiff);

        if (reader.isContig && reader.put.contig != nullptr && rowBytes > 0)
        {
            taken = true;
            std::vector<uint8_t> row ((size_t) rowBytes);
            std::vector<uint32_t> pixels (width);

            for (uint32_t y = 0; y < height; ++y)
            {
                if (TIFFReadScanline (tiff, row.data(), y, 0) < 0)
                {
                    image = nullptr;
                    break;
                }

                // The image is made once a row has decoded: a file none of whose rows
                // can be read is refused without allocating it.
                if (image == nullptr
                     && (image = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create ((int) width, (int) height))) == nullptr)
                    break;

                reader.put.contig (&reader, pixels.data(), 0, y, width, 1, 0, 0, row.data());
                copyRasterRows (pixels.data(), width, 1, width, *image, y, 0);
            }
        }

        TIFFRGBAImageEnd (&reader);
        return image;
    }

    /** Reads a tiled picture one tile at a time: each tile is decoded into a tile
        buffer and converted by the RGBA reader's own routine for the file's layout.
        libtiff's RGBA tile reader refuses valid uncompressed files whose tiles are
        smaller than its minimum read (16x16 RGB), so the tiles are read here. Null
        image with taken false when the layout is not one this path takes; null with
        taken true when a tile did not decode. */
    SxRetained<SxImageRgbaBytes> readTiffTiles (TIFF* tiff, uint32_t width, uint32_t height,
                                                uint32_t tileWidth, uint32_t tileHeight, bool& taken)
    {
        taken = false;
        TIFFRGBAImage reader {};

        if (! TIFFIsTiled (tiff) || ! beginOwnConversion (tiff, reader))
            return {};

        SxRetained<SxImageRgbaBytes> image;
        const auto tileBytes = TIFFTileSize64 (tiff);

        if (reader.isContig && reader.put.contig != nullptr && tileBytes > 0)
        {
            taken = true;
            std::vector<uint8_t> tile ((size_t) tileBytes);
            std::vector<uint32_t> pixels ((size_t) tileWidth * tileHeight);
            bool ok = true;

            for (uint32_t row = 0; ok && row < height; row += tileHeight)
            {
                for (uint32_t column = 0; ok && column < width; column += tileWidth)
                {
                    ok = TIFFReadTile (tiff, tile.data(), column, row, 0, 0) >= 0;

                    // The image is made once a tile has decoded: a file none of whose
                    // tiles can be read is refused without allocating it.
                    if (ok && image == nullptr)
                        ok = (image = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create ((int) width, (int) height))) != nullptr;

                    if (! ok)
                        break;

                    // Edge tiles: only the part inside the picture is converted; the
                    // skew steps over the rest of each stored row.
                    const uint32_t rows = juce::jmin (tileHeight, height - row);
                    const uint32_t columns = juce::jmin (tileWidth, width - column);

                    reader.put.contig (&reader, pixels.data(), column, row, columns, rows,
                                       (int32_t) (tileWidth - columns), 0, tile.data());

                    for (uint32_t i = 0; i < rows; ++i)
                        copyRasterRows (pixels.data() + (size_t) i * columns, columns, 1, columns, *image, row + i, column);
                }
            }

            if (! ok)
                image = nullptr;
        }

        TIFFRGBAImageEnd (&reader);
        return image;
    }

    /** Reads the whole picture with libtiff's RGBA reader, one strip or tile at a time
        straight into the image, so the memory needed is the image and one piece (not
        a second whole-image raster). Files stored in another orientation than top
        row first are read whole, as the reader turns them as a whole. */
    SxImageRgbaBytes* readTiffPixels (TIFF* tiff, uint64_t fileSize)
    {
        uint32_t width = 0, height = 0;
        TIFFGetField (tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField (tiff, TIFFTAG_IMAGELENGTH, &height);

        // Checked in 64 bits before anything is sized from them.
        if (! sxIsValidImageSize (width, height) || ! storedDataCanHoldPixels (tiff, height, fileSize))
            return nullptr;

        uint16_t orientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted (tiff, TIFFTAG_ORIENTATION, &orientation);

        uint32_t pieceWidth = width, pieceHeight = height;
        const bool tiled = TIFFIsTiled (tiff) != 0;

        if (orientation == ORIENTATION_TOPLEFT)
        {
            if (tiled)
            {
                TIFFGetField (tiff, TIFFTAG_TILEWIDTH, &pieceWidth);
                TIFFGetField (tiff, TIFFTAG_TILELENGTH, &pieceHeight);
            }
            else
            {
                pieceHeight = 0;
                TIFFGetFieldDefaulted (tiff, TIFFTAG_ROWSPERSTRIP, &pieceHeight);
                pieceHeight = juce::jmin (pieceHeight, height);
            }
        }

        if (orientation == ORIENTATION_TOPLEFT && ! tiled)
        {
            bool taken = false;
            auto rows = readTiffRows (tiff, width, height, taken);

            if (taken)
                return rows.release();
        }

        const bool whole = pieceWidth == width && pieceHeight == height;

        // A piece larger than the image (a forged tile size) is refused, as is one of
        // no size at all.
        if (pieceWidth == 0 || pieceHeight == 0 || (uint64_t) pieceWidth * pieceHeight > (uint64_t) width * height * 4 + 65536
             || ! sxIsValidImageSize (pieceWidth, pieceHeight))
            return nullptr;

        if (orientation == ORIENTATION_TOPLEFT && tiled)
        {
            bool taken = false;
            auto tiles = readTiffTiles (tiff, width, height, pieceWidth, pieceHeight, taken);

            if (taken)
                return tiles.release();
        }

        auto* raster = (uint32_t*) _TIFFmalloc ((tmsize_t) ((uint64_t) pieceWidth * pieceHeight * sizeof (uint32_t)));

        if (raster == nullptr)
            return nullptr;

        // The image is made once the first piece has been decoded, so a file none of
        // whose pixels can be read is refused without allocating it.
        SxRetained<SxImageRgbaBytes> image;
        bool ok = true;

        const auto haveImage = [&]
        {
            if (image == nullptr)
                image = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create ((int) width, (int) height));

            return image != nullptr;
        };

        if (whole)
        {
            ok = TIFFReadRGBAImage (tiff, width, height, raster, 1) != 0;

            if (ok && (ok = haveImage()))
                copyRasterRows (raster, width, height, width, *image, 0, 0);
        }
        else if (tiled)
        {
            for (uint32_t row = 0; ok && row < height; row += pieceHeight)
            {
                for (uint32_t column = 0; ok && column < width; column += pieceWidth)
                {
                    // An edge tile keeps its rows at the top of the raster's height.
                    ok = TIFFReadRGBATileExt (tiff, column, row, raster, 1) != 0;
                    const uint32_t rows = juce::jmin (pieceHeight, height - row);
                    const uint32_t columns = juce::jmin (pieceWidth, width - column);

                    if (ok && (ok = haveImage()))
                        copyRasterRows (raster + (size_t) (pieceHeight - rows) * pieceWidth, pieceWidth, rows, columns,
                                        *image, row, column);
                }
            }
        }
        else
        {
            for (uint32_t row = 0; ok && row < height; row += pieceHeight)
            {
                ok = TIFFReadRGBAStripExt (tiff, row, raster, 1) != 0;

                if (ok && (ok = haveImage()))
                    copyRasterRows (raster, width, juce::jmin (pieceHeight, height - row), width, *image, row, 0);
            }
        }

        _TIFFfree (raster);
        return ok ? image.release() : nullptr;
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

SxImageRgbaBytes* loadTiffImage (const juce::File& file)
{
    // libtiff's default handlers print to stderr; a failed load here reports nothing.
    TIFFSetErrorHandler (silentTiffHandler);
    TIFFSetWarningHandler (silentTiffHandler);

    // Read without mapping the file into memory ("m"): pieces are read one at a time
    // anyway, and a mapped file counts against the process as it is touched, which
    // for a large uncompressed file doubled the peak memory of opening it.
    TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "rm");

    if (tiff == nullptr)
        return nullptr;

    auto* image = readTiffPixels (tiff, (uint64_t) file.getSize());
    TIFFClose (tiff);
    return image;
}

void readTiffResolution (const juce::File& file, float& resolutionX, float& resolutionY)
{
    TIFFSetErrorHandler (silentTiffHandler);
    TIFFSetWarningHandler (silentTiffHandler);
    TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "rm");

    if (tiff == nullptr)
        return;

    constexpr float centimetresPerInch = 2.54f;
    float value = 0.0f;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    const float toInches = unit == RESUNIT_CENTIMETER ? centimetresPerInch : 1.0f;

    if (TIFFGetField (tiff, TIFFTAG_XRESOLUTION, &value) == 1 && std::isfinite (value) && value > 0.0f)
        resolutionX = value * toInches;

    value = 0.0f;

    if (TIFFGetField (tiff, TIFFTAG_YRESOLUTION, &value) == 1 && std::isfinite (value) && value > 0.0f)
        resolutionY = value * toInches;

    TIFFClose (tiff);
}

namespace
{
    /** libtiff's file access over a stream of the project (writing only). */
    SxSafeFile::FileStream& tiffStream (thandle_t handle)   { return *static_cast<SxSafeFile::FileStream*> ((void*) handle); }

    tmsize_t tiffStreamRead (thandle_t handle, void* data, tmsize_t size)
    {
        auto& stream = tiffStream (handle);
        const auto got = stream.readAt (data, (size_t) size, stream.getPosition());

        if (got > 0)
            stream.setPosition (stream.getPosition() + got);

        return (tmsize_t) got;
    }

    tmsize_t tiffStreamWrite (thandle_t handle, void* data, tmsize_t size)
    {
        return tiffStream (handle).write (data, (size_t) size) ? size : (tmsize_t) -1;
    }

    toff_t tiffStreamSeek (thandle_t handle, toff_t offset, int whence)
    {
        auto& stream = tiffStream (handle);
        juce::int64 position = (juce::int64) offset;

        if (whence == SEEK_CUR)
            position += stream.getPosition();
        else if (whence == SEEK_END)
            position += stream.getSize();

        return stream.setPosition (position) ? (toff_t) position : (toff_t) -1;
    }

    int tiffStreamClose (thandle_t)     { return 0; }

    toff_t tiffStreamSize (thandle_t handle)
    {
        return (toff_t) tiffStream (handle).getSize();
    }
}

juce::String writeTiffImage (const SxImageRgbaBytes& image, const juce::File& file, float resolutionX, float resolutionY)
{
    if (image.isNull())
        return "there is no image to write";

    TIFFSetErrorHandler (silentTiffHandler);
    TIFFSetWarningHandler (silentTiffHandler);

    // libtiff writes through the project's stream, so a full disk is told as such
    // (its own writer leaves only whatever errno the close left behind).
    SxSafeFile::FileStream out (file, 65536);

    if (! out.openedOk())
        return out.getError();

    TIFF* tiff = TIFFClientOpen (file.getFullPathName().toRawUTF8(), "w", (thandle_t) &out,
                                 tiffStreamRead, tiffStreamWrite, tiffStreamSeek, tiffStreamClose,
                                 tiffStreamSize, nullptr, nullptr);

    if (tiff == nullptr)
        return out.failed() ? out.getError() : juce::String ("the TIFF file could not be started");

    const uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
    TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, (uint32_t) image.width);
    TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, (uint32_t) image.height);
    TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField (tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField (tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField (tiff, TIFFTAG_XRESOLUTION, (double) resolutionX);
    TIFFSetField (tiff, TIFFTAG_YRESOLUTION, (double) resolutionY);

    std::vector<uint8_t> row ((size_t) image.width * 4, 0);
    bool ok = true;

    for (int y = 0; ok && y < image.height; ++y)
    {
        const SxPixel* p = image.getLinePointer (y);
        uint8_t* d = row.data();

        for (int x = 0; x < image.width; ++x, ++p, d += 4)
        {
            d[0] = p->r; d[1] = p->g; d[2] = p->b; d[3] = p->a;
        }

        ok = TIFFWriteScanline (tiff, row.data(), (uint32_t) y, 0) == 1;
    }

    // The directory is written at close; a failure there is a failed write too.
    ok = TIFFFlush (tiff) == 1 && ok;
    TIFFClose (tiff);
    const auto problem = out.finish();

    if (problem.isNotEmpty())
        return problem;

    return ok ? juce::String() : juce::String ("the image could not be encoded");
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
        return decodeByContent (*stream);

    juce::MemoryInputStream memory (data, (size_t) size, false);
    return decodeByContent (memory);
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
