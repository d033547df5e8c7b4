/*
 * Benchmarks image loading three ways, always on files it writes itself into the temporary folder.
 * The first part times the loader on a 6000 x 4000 JPEG, upright and with an Exif orientation,
 * against two bare libjpeg decodes of the same file. The second writes JPEG, progressive JPEG,
 * PNG, TIFF and GIF files row by row and reports the loader's peak resident memory as a multiple
 * of the decoded RGBA image. The third feeds small crafted files whose headers claim huge sizes
 * and reports peak memory and whether each opened. Function-local statics make the test files on
 * first use, outside the timed loops, and remove them at exit.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include "core/images/SxImageLoader.h"
#include "core/images/formats/SxImageFormats.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <map>
#include <tiffio.h>
#include <tuple>
#include <zlib.h>

// Loading a 24-megapixel camera-sized JPEG through the loader, against a plain
// libjpeg-turbo decode of the same file into an RGB buffer (the floor).

namespace
{
    constexpr int photoWidth = 6000, photoHeight = 4000;

    /** Exif block with one Orientation entry, little-endian. */
    std::vector<uint8_t> exifSegment (int orientation)
    {
        // Only the orientation byte varies between calls; Photo splices the segment in straight
        // after the JPEG's start-of-image marker.
        std::vector<uint8_t> s { 0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, (uint8_t) orientation, 0, 0, 0, 0, 0, 0, 0 };
        return s;
    }

    struct Photo
    {
        // plain carries orientation 1 and turned orientation 6; both hold the same compressed
        // pixels, so the two loader runs differ only in what the orientation makes the loader do.
        juce::File plain, turned;

        Photo()
        {
            const auto image = cameraLikeImage (photoWidth, photoHeight, 24);

            SxJpegImageFormat jpeg;
            juce::MemoryOutputStream out;
            // The picture is encoded once to memory, and both files are made from these same
            // bytes.
            jpeg.writeImageToStream (image, out);

            auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
            // getNonexistentChildFile picks a fresh name, so leftovers from earlier runs are never
            // overwritten.
            plain = folder.getNonexistentChildFile ("bench_photo", ".jpg");
            turned = folder.getNonexistentChildFile ("bench_photo_turned", ".jpg");

            for (auto [file, orientation] : { std::pair<juce::File, int> { plain, 1 }, { turned, 6 } })
            {
                auto seg = exifSegment (orientation);
                juce::MemoryOutputStream withExif;
                // Each file is the first two bytes of the encoded stream (the start-of-image
                // marker), then the Exif segment, then everything after those two bytes, so the
                // Exif segment comes before whatever headers the encoder wrote.
                withExif.write (out.getData(), 2);
                withExif.write (seg.data(), seg.size());
                withExif.write (static_cast<const char*> (out.getData()) + 2, out.getDataSize() - 2);
                file.replaceWithData (withExif.getData(), withExif.getDataSize());
            }
        }

        ~Photo()
        {
            // Runs when the static in photo() is destroyed at program exit.
            plain.deleteFile();
            turned.deleteFile();
        }
    };

    Photo& photo()
    {
        // Built on the first call, which each benchmark makes before its timed loop, so encoding
        // and writing the files are never timed.
        static Photo p;
        return p;
    }

    void plainLibjpegDecode (benchmark::State& state)
    {
        const auto path = photo().plain.getFullPathName();
        // One buffer serves every iteration; rows are placed at a stride of photoWidth * 3, which
        // matches the file Photo wrote.
        std::vector<uint8_t> pixels ((size_t) photoWidth * photoHeight * 3);

        for (auto _ : state)
        {
            FILE* f = fopen (path.toRawUTF8(), "rb");
            jpeg_decompress_struct info;
            jpeg_error_mgr errors;
            info.err = jpeg_std_error (&errors);
            jpeg_create_decompress (&info);
            jpeg_stdio_src (&info, f);
            jpeg_read_header (&info, TRUE);
            // Requesting JCS_RGB gives three bytes a pixel, the layout the buffer is sized for.
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress (&info);

            // One scanline per call; output_scanline advances by one each time, so row y lands at
            // offset y * 6000 * 3.
            while (info.output_scanline < info.output_height)
            {
                JSAMPROW row = pixels.data() + (size_t) info.output_scanline * photoWidth * 3;
                jpeg_read_scanlines (&info, &row, 1);
            }

            jpeg_finish_decompress (&info);
            jpeg_destroy_decompress (&info);
            fclose (f);
            // Keeps the decode from being optimised away, since the buffer is otherwise never
            // read.
            benchmark::DoNotOptimize (pixels.data());
        }
    }

    /** The same decode with a fresh output buffer each time, as any loader needs. */
    void plainLibjpegDecodeFreshBuffer (benchmark::State& state)
    {
        const auto path = photo().plain.getFullPathName();

        for (auto _ : state)
        {
            // 72,000,000 bytes (6000 x 4000 x 3) are allocated and freed inside the timed loop, so
            // this figure includes the allocation that plainLibjpegDecode leaves out.
            std::unique_ptr<uint8_t[]> pixels (new uint8_t[(size_t) photoWidth * photoHeight * 3]);
            FILE* f = fopen (path.toRawUTF8(), "rb");
            jpeg_decompress_struct info;
            jpeg_error_mgr errors;
            info.err = jpeg_std_error (&errors);
            jpeg_create_decompress (&info);
            jpeg_stdio_src (&info, f);
            jpeg_read_header (&info, TRUE);
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress (&info);

            while (info.output_scanline < info.output_height)
            {
                JSAMPROW row = pixels.get() + (size_t) info.output_scanline * photoWidth * 3;
                jpeg_read_scanlines (&info, &row, 1);
            }

            jpeg_finish_decompress (&info);
            jpeg_destroy_decompress (&info);
            fclose (f);
            benchmark::DoNotOptimize (pixels.get());
        }
    }

    void loaderUpright (benchmark::State& state)
    {
        // Argument 1 picks the upright file; any other value (6 in the registration) picks the
        // turned one.
        const auto file = state.range (0) == 1 ? photo().plain : photo().turned;

        for (auto _ : state)
        {
            // The image is released each pass so decoded images never pile up across iterations.
            auto* image = loadImageFileWithOrientation (file);
            benchmark::DoNotOptimize (image);

            if (image != nullptr)
                image->release();
        }
    }
}

BENCHMARK (plainLibjpegDecode)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (plainLibjpegDecodeFreshBuffer)->Unit (benchmark::kMillisecond)->UseRealTime();
// Two runs, one per file, each with the argument equal to that file's orientation.
BENCHMARK (loaderUpright)->Arg (1)->Arg (6)->Unit (benchmark::kMillisecond)->UseRealTime();

//==============================================================================
// Peak memory of decoding each format through the loader, on an 18-megapixel picture
// and on a 16384 x 16384 one, as a multiple of the decoded image (4 bytes a pixel).
// The files are written row by row straight through the libraries, so making them
// never holds a whole picture. The peak is the process's resident high-water mark,
// reset (through /proc/self/clear_refs) before each decode, less what was resident
// then.

namespace
{
    // Returns the value of a /proc/self/status line such as "VmRSS: 123456 kB" in bytes: atoll
    // stops at the unit, and the kB figure is multiplied by 1024. Returns 0 when the key or the
    // file is absent, so without /proc every memory figure reads 0.
    int64_t statusBytes (const char* key)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        const std::string prefix = std::string (key) + ":";

        while (std::getline (status, line))
            if (line.rfind (prefix, 0) == 0)
                return std::atoll (line.c_str() + prefix.size()) * 1024;

        return 0;
    }

    /** Measures the resident high-water mark of what runs between construction and peak(). */
    struct PeakMemory
    {
        PeakMemory()
        {
            // Writing 5 to clear_refs makes the kernel reset the peak resident size (VmHWM) to the
            // current one, so a later VmHWM covers only what runs after this; the temporary stream
            // is closed at the end of the statement.
            std::ofstream ("/proc/self/clear_refs") << "5";
            start = statusBytes ("VmRSS");
        }

        // Peak minus the resident size at construction: memory already resident is left out, while
        // pages freed before peak() still count.
        int64_t peak() const    { return statusBytes ("VmHWM") - start; }

        int64_t start = 0;
    };

    enum class Kind { jpeg, progressiveJpeg, png, tiff, gif };

    const char* kindName (Kind k)
    {
        switch (k)
        {
            case Kind::jpeg:            return "jpeg";
            case Kind::progressiveJpeg: return "progressive jpeg";
            case Kind::png:             return "png";
            case Kind::tiff:            return "tiff (deflate strips)";
            case Kind::gif:             return "gif";
        }

        // Unreachable for the five enumerators; it only gives the function a return on every path.
        return "";
    }

    /** Smooth colour with a little grain, one row at a time (red, green, blue). */
    void pictureRow (int y, int width, bool grain, uint8_t* rgb)
    {
        // Each row is seeded from y, then a linear congruential step runs per pixel, and noise
        // takes bits 16 to 18 of the state (0..7). Red steps every 32 columns, green every 16 rows
        // and blue every 64 along the diagonal; for x = 100, y = 50 without grain that gives red
        // 3, green 3, blue 2.
        uint32_t v = (uint32_t) y * 2654435761u + 1u;

        for (int x = 0; x < width; ++x)
        {
            v = v * 1103515245u + 12345u;
            const int noise = grain ? (int) ((v >> 16) & 7) : 0;
            rgb[x * 3]     = (uint8_t) (((x >> 5) + noise) & 255);
            rgb[x * 3 + 1] = (uint8_t) (((y >> 4) + noise) & 255);
            rgb[x * 3 + 2] = (uint8_t) (((x + y) >> 6) & 255);
        }
    }

    void writeJpeg (const juce::File& file, int width, int height, bool progressive, bool grain)
    {
        FILE* out = fopen (file.getFullPathName().toRawUTF8(), "wb");
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error (&errors);
        jpeg_create_compress (&info);
        jpeg_stdio_dest (&info, out);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults (&info);
        // jpeg_simple_progression has to follow jpeg_set_defaults, because set_defaults rewrites
        // the scan setup.
        jpeg_set_quality (&info, 90, TRUE);

        if (progressive)
            jpeg_simple_progression (&info);

        jpeg_start_compress (&info, TRUE);
        // One row buffer is refilled for every row, so a file of any size is written holding only
        // one line of pixels.
        std::vector<uint8_t> row ((size_t) width * 3);

        for (int y = 0; y < height; ++y)
        {
            pictureRow (y, width, grain, row.data());
            JSAMPROW rows[] = { row.data() };
            jpeg_write_scanlines (&info, rows, 1);
        }

        jpeg_finish_compress (&info);
        jpeg_destroy_compress (&info);
        fclose (out);
    }

    void writePng (const juce::File& file, int width, int height, bool grain)
    {
        FILE* out = fopen (file.getFullPathName().toRawUTF8(), "wb");
        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png_create_info_struct (png);
        png_init_io (png, out);
        // Compression level 1 keeps writing the 16384 x 16384 file quick.
        png_set_compression_level (png, 1);
        png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);
        std::vector<uint8_t> row ((size_t) width * 3);

        for (int y = 0; y < height; ++y)
        {
            pictureRow (y, width, grain, row.data());
            png_write_row (png, row.data());
        }

        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        fclose (out);
    }

    void writeTiff (const juce::File& file, int width, int height, bool grain)
    {
        // The 8 in the mode makes libtiff write BigTIFF, whose offsets are 64-bit.
        TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "w8");
        TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, height);
        // Four samples a pixel, the fourth declared as unassociated alpha below and always written
        // as 255, with deflate at its fastest level in strips of 16 rows.
        TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField (tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField (tiff, TIFFTAG_ZIPQUALITY, 1);
        TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, 16);
        const uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField (tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        std::vector<uint8_t> rgb ((size_t) width * 3), rgba ((size_t) width * 4);

        for (int y = 0; y < height; ++y)
        {
            pictureRow (y, width, grain, rgb.data());

            for (int x = 0; x < width; ++x)
            {
                std::memcpy (&rgba[(size_t) x * 4], &rgb[(size_t) x * 3], 3);
                rgba[(size_t) x * 4 + 3] = 255;
            }

            // Rows are written strictly in order, as TIFFWriteScanline needs for compressed
            // strips.
            TIFFWriteScanline (tiff, rgba.data(), (uint32_t) y, 0);
        }

        TIFFClose (tiff);
    }

    void writeGif (const juce::File& file, int width, int height, bool grain)
    {
        int error = 0;
        GifFileType* gif = EGifOpenFileName (file.getFullPathName().toRawUTF8(), false, &error);
        GifColorType colours[256];

        // A fixed 256-entry palette; each pixel's index is its red value alone, so the GIF carries
        // only one channel of the picture.
        for (int i = 0; i < 256; ++i)
            colours[i] = { (GifByteType) i, (GifByteType) (255 - i), (GifByteType) ((i * 7) & 255) };

        ColorMapObject* map = GifMakeMapObject (256, colours);
        // Colour resolution 8 and background index 0, then one full-size, non-interlaced image
        // with no local colour map.
        EGifPutScreenDesc (gif, width, height, 8, 0, map);
        EGifPutImageDesc (gif, 0, 0, width, height, false, nullptr);
        std::vector<uint8_t> rgb ((size_t) width * 3);
        std::vector<GifPixelType> line ((size_t) width);

        for (int y = 0; y < height; ++y)
        {
            pictureRow (y, width, grain, rgb.data());

            for (int x = 0; x < width; ++x)
                line[(size_t) x] = rgb[(size_t) x * 3];

            EGifPutLine (gif, line.data(), width);
        }

        EGifCloseFile (gif, &error);
        // The colour map is freed only after the file is closed.
        GifFreeMapObject (map);
    }

    /** The test file of a format and size, written once and removed at exit. */
    const juce::File& decodeFile (Kind kind, int width, int height)
    {
        // Keyed by (kind, width, height); the destructor deletes every file made when the static
        // below is destroyed at exit.
        struct Files
        {
            std::map<std::tuple<int, int, int>, juce::File> files;
            ~Files()    { for (auto& f : files) f.second.deleteFile(); }
        };

        static Files made;
        // operator[] inserts a default juce::File on the first lookup, which the check below
        // treats as not yet written.
        auto& file = made.files[{ (int) kind, width, height }];

        if (file == juce::File())
        {
            // Grain only below 2^26 pixels: 5196 x 3464 = 17,998,944 gets it, while 16384 x 16384
            // = 268,435,456 stays smooth.
            const bool grain = (int64_t) width * height < (1 << 26);
            const char* extension = kind == Kind::png ? ".png" : kind == Kind::tiff ? ".tif" : kind == Kind::gif ? ".gif" : ".jpg";
            file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bench_peak", extension);

            switch (kind)
            {
                case Kind::jpeg:            writeJpeg (file, width, height, false, grain); break;
                case Kind::progressiveJpeg: writeJpeg (file, width, height, true, grain); break;
                case Kind::png:             writePng (file, width, height, grain); break;
                case Kind::tiff:            writeTiff (file, width, height, grain); break;
                case Kind::gif:             writeGif (file, width, height, grain); break;
            }
        }

        return file;
    }

    /** Args: the format (Kind), then 0 for 18 megapixels (5196 x 3464) or 1 for 16384 x 16384. */
    void decodePeakMemory (benchmark::State& state)
    {
        const auto kind = (Kind) state.range (0);
        const int width = state.range (1) == 0 ? 5196 : 16384;
        const int height = state.range (1) == 0 ? 3464 : 16384;
        // The file is written here, before the timed loop, on the first run of that format and
        // size.
        const auto& file = decodeFile (kind, width, height);
        int64_t peak = 0;
        bool decoded = true;

        for (auto _ : state)
        {
            // Constructed inside the loop so each decode is measured from a fresh reset.
            PeakMemory memory;
            auto* image = loadImageFileWithOrientation (file);
            // decoded stays true only if every pass returned an image of exactly the requested
            // size.
            decoded = decoded && image != nullptr && image->width == width && image->height == height;

            if (image != nullptr)
                image->release();

            // Reading after release still sees the peak, since VmHWM only records the high-water
            // mark.
            peak = std::max (peak, memory.peak());
        }

        // 71,995,776 bytes for 5196 x 3464 and 1,073,741,824 (1 GiB) for 16384 x 16384; a
        // peakPerImage of 1.0 means the peak equalled one decoded image.
        const double imageBytes = (double) width * height * 4;
        state.SetLabel (std::string (kindName (kind)) + (decoded ? "" : " NOT DECODED"));
        state.counters["fileMB"] = (double) file.getSize() / (1 << 20);
        state.counters["peakMB"] = (double) peak / (1 << 20);
        state.counters["peakPerImage"] = (double) peak / imageBytes;
    }
}

// Every format (0..4) at both sizes, ten runs of a single iteration, since one decode is enough to
// reach the peak.
BENCHMARK (decodePeakMemory)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 1 } })->Iterations (1)
                            ->Unit (benchmark::kMillisecond)->UseRealTime();

//==============================================================================
// Hostile little files: each must be refused (or read) fast and in little memory,
// whatever size its headers claim. Time per decode and the peak above what was
// resident before are reported; the goals are under 100 ms and under 64 MB.

namespace
{
    // Builds one PNG chunk: a four-byte big-endian length, a four-byte type, the payload and a
    // CRC-32 over type and payload. statedLength is written as given and need not equal
    // payload.size(), so a chunk can claim more than it holds.
    std::vector<uint8_t> pngChunk (const char* type, const std::vector<uint8_t>& payload, uint32_t statedLength)
    {
        std::vector<uint8_t> chunk (12 + payload.size());
        const uint8_t head[] = { (uint8_t) (statedLength >> 24), (uint8_t) (statedLength >> 16),
                                 (uint8_t) (statedLength >> 8), (uint8_t) statedLength };
        std::memcpy (chunk.data(), head, 4);
        std::memcpy (chunk.data() + 4, type, 4);

        if (! payload.empty())
            std::memcpy (chunk.data() + 8, payload.data(), payload.size());

        // crc32 (0, nullptr, 0) returns zlib's starting CRC value.
        const auto crc = crc32 (crc32 (0, nullptr, 0), chunk.data() + 4, (uInt) (4 + payload.size()));

        for (int i = 0; i < 4; ++i)
            chunk[8 + payload.size() + (size_t) i] = (uint8_t) (crc >> (24 - 8 * i));

        return chunk;
    }

    /** 45 bytes: a 1 x 1 PNG whose only text chunk says it is 2^31 - 1 bytes long. */
    std::vector<uint8_t> hugeTextChunkPng()
    {
        std::vector<uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        // IHDR for a 1 x 1 image, bit depth 8, colour type 2 (RGB); 8 signature bytes plus this
        // 25-byte chunk plus the 12 bytes below make the 45.
        const auto header = pngChunk ("IHDR", { 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0 }, 13);
        png.insert (png.end(), header.begin(), header.end());
        // Appended raw rather than through pngChunk: a length field of 2^31 - 1, the zTXt type and
        // four payload bytes, with no CRC and nothing after, so the file ends inside the chunk.
        const std::vector<uint8_t> text { 0x7f, 0xff, 0xff, 0xff, 'z', 'T', 'X', 't', 'k', 0, 0, 0x78 };
        png.insert (png.end(), text.begin(), text.end());
        return png;
    }

    /** A real JPEG's headers declaring 16384 x 16384 pixels, then the end of the image. */
    std::vector<uint8_t> headerOnlyJpeg (bool progressive)
    {
        juce::TemporaryFile temp (".jpg");
        // A real 16 x 16 JPEG is encoded so its tables and frame header are well formed.
        writeJpeg (temp.getFile(), 16, 16, progressive, true);
        juce::MemoryBlock block;
        temp.getFile().loadFileAsData (block);
        const auto* d = static_cast<const uint8_t*> (block.getData());
        std::vector<uint8_t> bytes;

        // Finds the start-of-scan marker (FF DA) and keeps everything through its segment, whose
        // big-endian length in the next two bytes counts itself; the compressed data after it is
        // dropped. Starting at 2 skips the start-of-image marker.
        for (size_t i = 2; i + 3 < block.getSize(); ++i)
        {
            if (d[i] == 0xFF && d[i + 1] == 0xDA)
            {
                bytes.assign (d, d + i + 2 + ((d[i + 2] << 8) | d[i + 3]));
                break;
            }
        }

        for (size_t i = 2; i + 8 < bytes.size(); ++i)
        {
            // In the first frame header (FF C0 baseline or FF C2 progressive) the height sits at
            // bytes 5-6 and the width at 7-8 after the marker; both become 0x4000 = 16384.
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
            {
                bytes[i + 5] = bytes[i + 7] = 0x40;
                bytes[i + 6] = bytes[i + 8] = 0;
                break;
            }
        }

        // An end-of-image marker follows straight after the scan header.
        bytes.insert (bytes.end(), { 0xFF, 0xD9 });
        return bytes;
    }

    /** A progressive JPEG of a few kilobytes declaring 16384 x 16384 pixels: a flat
        grey strip 16 rows high (its first scan covers the first rows of blocks in
        full) whose header claims the whole height. */
    std::vector<uint8_t> tinyHugeProgressiveJpeg()
    {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error (&errors);
        jpeg_create_compress (&info);
        // jpeg_mem_dest allocates the output with malloc and fills in buffer and size by
        // jpeg_finish_compress; the bytes are copied out before free.
        jpeg_mem_dest (&info, &buffer, &size);
        info.image_width = 16384;
        // Only 16 rows of one grey channel at 128 are encoded, keeping the file a few kilobytes;
        // the height is patched to 16384 afterwards.
        info.image_height = 16;
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults (&info);
        jpeg_simple_progression (&info);
        jpeg_start_compress (&info, TRUE);
        std::vector<uint8_t> row (16384, 128);

        for (int y = 0; y < 16; ++y)
        {
            JSAMPROW rows[] = { row.data() };
            jpeg_write_scanlines (&info, rows, 1);
        }

        jpeg_finish_compress (&info);
        std::vector<uint8_t> bytes (buffer, buffer + size);

        for (size_t i = 2; i + 8 < bytes.size(); ++i)
        {
            // Only a progressive frame header (FF C2) is looked for; its height bytes become
            // 0x4000 = 16384, and the width is already 16384.
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC2)
            {
                bytes[i + 5] = 0x40;
                bytes[i + 6] = 0;
                break;
            }
        }

        free (buffer);
        jpeg_destroy_compress (&info);
        return bytes;
    }

    /** Args: 0 the 45-byte PNG, 1 the header-only JPEG, 2 the same progressive, 3 the
        progressive 16384 x 16384 JPEG of a few kilobytes (which may open). */
    void hostileSmallFile (benchmark::State& state)
    {
        // Built once on the first run, outside the timed loop.
        static const std::vector<uint8_t> files[] = { hugeTextChunkPng(), headerOnlyJpeg (false),
                                                      headerOnlyJpeg (true), tinyHugeProgressiveJpeg() };
        static const char* names[] = { "45-byte png, zTXt of 2^31-1", "header-only jpeg 16384^2",
                                       "header-only progressive jpeg 16384^2", "progressive jpeg of a few kB declaring 16384^2" };
        const auto& bytes = files[state.range (0)];
        int64_t peak = 0;
        bool opened = false;

        for (auto _ : state)
        {
            PeakMemory memory;
            auto* image = createRgbaImageFromData (bytes.data(), (int) bytes.size(), nullptr);
            // opened reports the last pass, and every pass decodes the same bytes.
            opened = image != nullptr;

            if (image != nullptr)
                image->release();

            peak = std::max (peak, memory.peak());
        }

        state.SetLabel (std::string (names[state.range (0)]) + (opened ? ", opened" : ", refused"));
        state.counters["fileBytes"] = (double) bytes.size();
        state.counters["peakMB"] = (double) peak / (1 << 20);
    }
}

// One run for each of the four files.
BENCHMARK (hostileSmallFile)->DenseRange (0, 3)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    // JUCE is initialised for the whole run before any benchmark uses juce::File or the loader.
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
