#include "SxImageFormats.h"
#include "core/images/SxImage.h"
#include "core/images/SxImageBridge.h"
#include "core/images/SxPixelMemory.h"
#include "core/storage/SxZlib.h"
#include "core/util/SxRowBands.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <limits>
#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace
{
    // Pixels per inch <-> pixels per metre.
    constexpr float inchesPerMetreF = 39.3701f;
    constexpr double inchesPerMetre = 39.3701;

    /** The longest chunk (other than image data) a file may hold. The decoder reads
        no variable-size ancillary chunk into memory at all (see limitWhatChunksMayCost),
        so this only decides which lengths count as damage; a longer one refuses the file. */
    constexpr png_alloc_size_t maxChunkBytes = (png_alloc_size_t) 64 << 20;

    void pngError (png_structp png, png_const_charp)   { png_longjmp (png, 1); }
    void pngWarning (png_structp, png_const_charp)     {}

    void readFromStream (png_structp png, png_bytep data, size_t length)
    {
        auto* input = static_cast<juce::InputStream*> (png_get_io_ptr (png));

        while (length > 0)
        {
            const int chunk = (int) std::min<size_t> (length, 1 << 30);

            if (input->read (data, chunk) != chunk)
                png_error (png, "truncated PNG data");

            data += chunk;
            length -= (size_t) chunk;
        }
    }

    void writeToStream (png_structp png, png_bytep data, size_t length)
    {
        auto* output = static_cast<juce::OutputStream*> (png_get_io_ptr (png));

        if (! output->write (data, length))
            png_error (png, "write failed");
    }

    void flushStream (png_structp png)
    {
        static_cast<juce::OutputStream*> (png_get_io_ptr (png))->flush();
    }

    struct EncodeState
    {
        juce::HeapBlock<uint8_t> row;
    };

    /** Ancillary chunks of any size a file's length field claims: only the ones the
        decoder uses are read into memory, and every chunk libpng would buffer is
        bounded, so a few bytes cannot make it allocate (or inflate) gigabytes. */
    void limitWhatChunksMayCost (png_structp png)
    {
        // Sides beyond the image cap are refused while the header is read.
        png_set_user_limits (png, (png_uint_32) sxMaxImagePixels, (png_uint_32) sxMaxImagePixels);
        png_set_chunk_malloc_max (png, maxChunkBytes);
        png_set_chunk_cache_max (png, 64);

        // Text, compressed text, profiles and every unknown chunk are skipped unread:
        // nothing of theirs is allocated or inflated. tRNS and pHYs stay.
        static const png_byte ignored[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0hIST\0bKGD\0cHRM\0gAMA\0sBIT\0sRGB\0tIME\0oFFs\0pCAL\0sCAL\0";
        png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, ignored, (int) (sizeof (ignored) / 5));
    }

    png_uint_32 pixelsPerMetre (const juce::NamedValueSet& properties, const char* key)
    {
        const auto resolution = (float) (double) properties.getWithDefault (key, 72);
        const double perMetre = (double) resolution * inchesPerMetre;

        if (! (perMetre >= 0.0))
            return 0;

        return perMetre >= 4294967295.0 ? 0xFFFFFFFFu : (png_uint_32) perMetre;
    }
}

bool SxPngImageFormat::canUnderstand (juce::InputStream& input)
{
    uint8_t header[4];
    return input.read (header, 4) == 4 && header[0] == 0x89 && header[1] == 'P' && header[2] == 'N' && header[3] == 'G';
}

bool SxPngImageFormat::usesFileExtension (const juce::File& file)
{
    return file.hasFileExtension ("png");
}

namespace
{
    /** Where the decoder puts the rows: the framework's image or the system's own. */
    struct RowTarget
    {
        virtual ~RowTarget() = default;

        /** Asks libpng for this target's byte order (called before the rows' layout is fixed). */
        virtual void chooseLayout (png_structp png, bool hasAlpha) = 0;

        /** Bytes of one decoded pixel in this target's layout. */
        virtual size_t pixelBytes (bool hasAlpha) const = 0;

        /** Makes the picture; false when it cannot be held. */
        virtual bool create (int width, int height, bool hasAlpha) = 0;
        virtual png_bytep line (int y) = 0;

        /** Runs over the decoded rows once (alpha handling). */
        virtual void finish (bool hasAlpha) = 0;

        bool hasPhys = false;
        png_uint_32 physX = 0, physY = 0;
    };

    /** Framework image: blue, green, red (, alpha premultiplied), as the framework stores it. */
    struct FrameworkTarget  : RowTarget
    {
        void chooseLayout (png_structp png, bool) override
        {
            png_set_bgr (png);
        }

        size_t pixelBytes (bool hasAlpha) const override     { return hasAlpha ? 4 : 3; }

        bool create (int width, int height, bool hasAlpha) override
        {
            image = juce::Image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
            bitmap = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::writeOnly);
            return image.isValid();
        }

        png_bytep line (int y) override          { return bitmap->getLinePointer (y); }

        void finish (bool hasAlpha) override
        {
            if (hasAlpha)
            {
                for (int y = 0; y < image.getHeight(); ++y)
                {
                    auto* p = reinterpret_cast<juce::PixelARGB*> (line (y));

                    for (int x = 0; x < image.getWidth(); ++x)
                        p[x].premultiply();
                }
            }

            bitmap.reset();
        }

        juce::Image image;
        std::unique_ptr<juce::Image::BitmapData> bitmap;
    };

    /** The system's image, each pixel exactly what the framework route gives once its
        image is converted (alpha values pass through premultiplication and back). */
    struct OwnImageTarget  : RowTarget
    {
        void chooseLayout (png_structp png, bool hasAlpha) override
        {
            // Alpha first in memory, as the system's pixels are laid out.
            if (hasAlpha)
                png_set_swap_alpha (png);
            else
                png_set_filler (png, 0xff, PNG_FILLER_BEFORE);
        }

        size_t pixelBytes (bool) const override               { return 4; }

        bool create (int width, int height, bool) override
        {
            image = SxRetained<SxImageRgbaBytes>::adopt (sxCreateUninitialisedImage (width, height));
            return image != nullptr;
        }

        png_bytep line (int y) override          { return reinterpret_cast<png_bytep> (image->getLinePointer (y)); }

        void finish (bool hasAlpha) override
        {
            if (! hasAlpha)
                return;

            for (int y = 0; y < image->height; ++y)
            {
                auto* p = image->getLinePointer (y);

                for (int x = 0; x < image->width; ++x)
                    if (p[x].a != 255)
                        p[x] = sxThroughFrameworkPixel (p[x]);
            }
        }

        SxRetained<SxImageRgbaBytes> image;
    };

    /** Decodes the whole stream into the target; false on any damage. */
    bool decodePng (juce::InputStream& input, RowTarget& target)
    {
        png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);

        if (png == nullptr)
            return false;

        png_infop info = png_create_info_struct (png);

        if (info == nullptr)
        {
            png_destroy_read_struct (&png, nullptr, nullptr);
            return false;
        }

        // Made before the jump point, so that a longjmp from libpng skips no destructor.
        std::vector<png_bytep> rows;

        if (setjmp (png_jmpbuf (png)))
        {
            png_destroy_read_struct (&png, &info, nullptr);
            return false;
        }

        png_set_read_fn (png, &input, readFromStream);
        limitWhatChunksMayCost (png);
        png_read_info (png, info);

        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colourType = 0, interlace = 0;
        png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

        // The size is checked before anything of that size is allocated.
        if (! sxIsValidImageSize (width, height))
            png_error (png, "image too large");

        const bool hasTransparency = png_get_valid (png, info, PNG_INFO_tRNS) != 0;
        const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

        if (bitDepth == 16)
            png_set_strip_16 (png);

        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb (png);

        if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8 (png);

        if (hasTransparency)
            png_set_tRNS_to_alpha (png);

        if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb (png);

        target.chooseLayout (png, hasAlpha);
        png_set_interlace_handling (png);
        png_read_update_info (png, info);

        if (png_get_rowbytes (png, info) != (size_t) width * target.pixelBytes (hasAlpha))
            png_error (png, "unexpected row layout");

        target.hasPhys = png_get_pHYs (png, info, &target.physX, &target.physY, &interlace) != 0
                          && interlace == PNG_RESOLUTION_METER;

        if (! target.create ((int) width, (int) height, hasAlpha))
            png_error (png, "no memory for the image");

        rows.resize (height);

        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = target.line ((int) y);

        png_read_image (png, rows.data());
        png_destroy_read_struct (&png, &info, nullptr);
        target.finish (hasAlpha);
        return true;
    }
}

juce::Image SxPngImageFormat::decodeImage (juce::InputStream& input)
{
    FrameworkTarget target;

    if (! decodePng (input, target))
        return {};

    auto* properties = target.image.getProperties();

    if (target.hasPhys)
    {
        // Single precision on purpose: 2835 per metre reads as 72.009..., not 72.
        properties->set ("resX", (double) ((float) target.physX / inchesPerMetreF));
        properties->set ("resY", (double) ((float) target.physY / inchesPerMetreF));
    }

    properties->set ("originalImageHadAlpha", target.image.getFormat() == juce::Image::ARGB);
    return target.image;
}

namespace
{
    uint32_t bigEndian32 (const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | (uint32_t) p[3];
    }

    /** Undoes one row's filter in place; prior is the previous row as unfiltered (zeros
        for the first). False for a filter type PNG does not define. */
    bool unfilterRow (int type, uint8_t* row, const uint8_t* prior, size_t length, size_t bpp) noexcept
    {
        switch (type)
        {
            case 0:
                return true;

            case 1:
                for (size_t i = bpp; i < length; ++i)
                    row[i] = (uint8_t) (row[i] + row[i - bpp]);
                return true;

            case 2:
                for (size_t i = 0; i < length; ++i)
                    row[i] = (uint8_t) (row[i] + prior[i]);
                return true;

            case 3:
                for (size_t i = 0; i < bpp; ++i)
                    row[i] = (uint8_t) (row[i] + (prior[i] >> 1));

                for (size_t i = bpp; i < length; ++i)
                    row[i] = (uint8_t) (row[i] + (((unsigned) row[i - bpp] + prior[i]) >> 1));
                return true;

            case 4:
                for (size_t i = 0; i < bpp; ++i)
                    row[i] = (uint8_t) (row[i] + prior[i]);

                for (size_t i = bpp; i < length; ++i)
                {
                    const int a = row[i - bpp], b = prior[i], c = prior[i - bpp];
                    const int pa = std::abs (b - c), pb = std::abs (a - c), pc = std::abs (a + b - 2 * c);
                    row[i] = (uint8_t) (row[i] + (pa <= pb && pa <= pc ? a : (pb <= pc ? b : c)));
                }
                return true;

            default:
                return false;
        }
    }

    /** The inflated rows of a picture, in pages of their own that are handed back to the
        system as the rows are used, so that the inflated rows and the picture made of them
        are never both held whole. */
    class InflatedRows
    {
    public:
        explicit InflatedRows (size_t bytes) : size (bytes)
        {
            void* mapped = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            base = mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*> (mapped);

            // The inflate writes every byte once, from the start: on virtual machines a
            // fault costs tens of microseconds, the inflate of a border as much again.
            if (base != nullptr)
                SxPixelMemory::adviseHugePages (base, size);
        }

        ~InflatedRows()
        {
            if (base != nullptr && released < size)
                ::munmap (base + released, size - released);
        }

        uint8_t* get() const noexcept                   { return base; }

        /** Gives back the whole pages below that offset. */
        void releaseBefore (size_t offset) noexcept
        {
            const size_t upTo = std::min (offset, size) & ~(size_t) (pageBytes - 1);

            if (base != nullptr && upTo >= released + releaseStep)
            {
                ::munmap (base + released, upTo - released);
                released = upTo;
            }
        }

    private:
        static constexpr size_t pageBytes = 4096;
        static constexpr size_t releaseStep = (size_t) 1 << 20;
        uint8_t* base = nullptr;
        size_t size = 0, released = 0;

        JUCE_DECLARE_NON_COPYABLE (InflatedRows)
    };

    const uint8_t pngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    /** False when deflated data of that many bytes cannot inflate to that many. Checked
        before anything of the inflated size is allocated, so a few bytes declaring a huge
        picture are refused at once, as the stream road refuses them at its first row. */
    bool canInflateTo (uint64_t deflatedBytes, uint64_t inflatedBytes) noexcept
    {
        const auto most = std::numeric_limits<juce::int64>::max();
        return inflatedBytes <= (uint64_t) sxInflateLimit ((juce::int64) juce::jmin (deflatedBytes, (uint64_t) most), most);
    }

    /** The largest band the bands' road takes. The archive's writer makes bands of about
        a quarter of a megabyte (one row, when a row is longer): each thread holds one
        band's rows as they inflate, so bands far larger than that (one of every row, say)
        would hold the picture twice. Such a file is inflated whole instead. */
    constexpr uint64_t largestBandBytes = (uint64_t) 4 << 20;

    /** The inflated rows undone and converted at a time on the whole road, before their
        pages are handed back. */
    constexpr size_t sliceBytes = (size_t) 1 << 20;

    /** One IDAT chunk's data, in the file. */
    struct CompressedPiece
    {
        const uint8_t* bytes = nullptr;
        size_t length = 0;
    };

    /** Alpha passes through the framework's premultiplication and back, as on the usual road. */
    void passThroughFramework (SxPixel* p, uint32_t count) noexcept
    {
        for (uint32_t x = 0; x < count; ++x)
            if (p[x].a != 255)
                p[x] = sxThroughFrameworkPixel (p[x]);
    }

    /** One unfiltered row of 3 or 4 bytes a pixel into a picture's row; true when any
        of it is transparent. */
    bool convertPngRow (const uint8_t* row, SxPixel* out, uint32_t width, size_t bpp) noexcept
    {
        bool transparent = false;

        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = row + (size_t) x * bpp;
            auto& pixel = out[x];
            pixel.r = p[0];
            pixel.g = p[1];
            pixel.b = p[2];
            pixel.a = bpp == 4 ? p[3] : (uint8_t) 255;
            transparent = transparent || pixel.a != 255;
        }

        return transparent;
    }

    /** A file written in bands (see encodeInBands): one IDAT chunk per band of
        rowsPerBand rows, each ending where the compressor was fully flushed, so each is
        inflated on its own, on all threads, into a few rows' worth of memory that is used
        again for the thread's next band. Null for anything else: a band that does not
        inflate on its own to exactly its rows, a filter other than None or Sub, or a
        stream whose checksum does not match; the caller then inflates the stream whole. */
    SxImageRgbaBytes* decodeBandsSideBySide (const std::vector<CompressedPiece>& pieces, uint32_t width,
                                             uint32_t height, size_t bpp, uint32_t rowsPerBand)
    {
        const size_t bands = pieces.size();
        const auto& first = pieces.front();
        const auto& last = pieces.back();

        // The stream's header (deflate, no preset dictionary) leads the first band, its
        // checksum ends the last.
        if (first.length < 2 || (first.bytes[0] & 0x0f) != 8 || (first.bytes[0] >> 4) > 7
             || ((first.bytes[0] << 8) | first.bytes[1]) % 31 != 0 || (first.bytes[1] & 0x20) != 0
             || last.length < (bands == 1 ? 6u : 4u))
            return nullptr;

        const size_t rowBytes = (size_t) width * bpp;

        // Each band must be one the road takes and able to give its rows, before the
        // picture is allocated.
        for (size_t b = 0; b < bands; ++b)
        {
            const uint64_t count = std::min (rowsPerBand, height - (uint32_t) b * rowsPerBand);
            const uint64_t expected = count * (rowBytes + 1);
            const size_t length = pieces[b].length - (b == 0 ? 2 : 0) - (b + 1 == bands ? 4 : 0);

            if (expected > largestBandBytes || ! canInflateTo (length, expected))
                return nullptr;
        }

        auto image = SxRetained<SxImageRgbaBytes>::adopt (sxCreateUninitialisedImage ((int) width, (int) height));

        if (image == nullptr)
            return nullptr;

        std::vector<uint32_t> checksums (bands, 0);
        std::atomic<bool> failed { false };

        runInRowBands ((int) bands, (int64_t) rowsPerBand * width, [&] (int b0, int b1)
        {
            auto* inflater = libdeflate_alloc_decompressor();

            if (inflater == nullptr)
            {
                failed = true;
                return;
            }

            std::vector<uint8_t> input, rows;

            for (int b = b0; b < b1 && ! failed; ++b)
            {
                const auto& piece = pieces[(size_t) b];
                const uint8_t* start = piece.bytes + (b == 0 ? 2 : 0);
                const size_t length = piece.length - (b == 0 ? 2 : 0) - ((size_t) b + 1 == bands ? 4 : 0);

                // A band before the last ends at a flush, not at the stream's final block:
                // one empty final block is put after it so that the inflate ends there.
                static const uint8_t finalEmptyBlock[] = { 0x01, 0x00, 0x00, 0xff, 0xff };
                input.assign (start, start + length);

                if ((size_t) b + 1 < bands)
                    input.insert (input.end(), finalEmptyBlock, finalEmptyBlock + sizeof (finalEmptyBlock));

                const uint32_t y0 = (uint32_t) b * rowsPerBand;
                const uint32_t count = std::min (rowsPerBand, height - y0);
                const size_t expected = (size_t) count * (rowBytes + 1);
                rows.resize (expected);
                size_t used = 0, produced = 0;

                if (libdeflate_deflate_decompress_ex (inflater, input.data(), input.size(), rows.data(), expected,
                                                      &used, &produced) != LIBDEFLATE_SUCCESS
                     || used != input.size() || produced != expected)
                {
                    failed = true;
                    break;
                }

                checksums[(size_t) b] = libdeflate_adler32 (1, rows.data(), expected);

                for (uint32_t r = 0; r < count; ++r)
                {
                    uint8_t* row = rows.data() + (size_t) r * (rowBytes + 1);

                    if (row[0] > 1)
                    {
                        failed = true;
                        break;
                    }

                    unfilterRow (row[0], row + 1, nullptr, rowBytes, bpp);
                    auto* out = image->getLinePointer ((int) (y0 + r));

                    if (convertPngRow (row + 1, out, width, bpp))
                        passThroughFramework (out, width);
                }
            }

            libdeflate_free_decompressor (inflater);
        });

        if (failed)
            return nullptr;

        // The bands' checksums joined are the stream's, as the whole inflate checks it.
        uLong checksum = checksums[0];

        for (size_t b = 1; b < bands; ++b)
        {
            const uint32_t count = std::min (rowsPerBand, height - (uint32_t) b * rowsPerBand);
            checksum = adler32_combine (checksum, checksums[b], (z_off_t) ((size_t) count * (rowBytes + 1)));
        }

        if ((uint32_t) checksum != bigEndian32 (last.bytes + last.length - 4))
            return nullptr;

        return image.release();
    }

    /** The common PNG of the content archive (8-bit RGB or RGBA, not interlaced, nothing
        transparent by a tRNS chunk) decoded with a whole-buffer inflate, which takes about
        half the time of the stream inflate under libpng. Null, with nothing reported,
        for any other file and for any damage: the caller then decodes it the usual way,
        which refuses or reads it as it always did. The pixels are the usual decode's. */
    SxImageRgbaBytes* decodeCommonPngFromMemory (const uint8_t* data, size_t size)
    {
        if (size < 8 + 25 || std::memcmp (data, pngSignature, 8) != 0)
            return nullptr;

        uint32_t width = 0, height = 0;
        size_t bpp = 0;
        std::vector<CompressedPiece> pieces;
        uint32_t rowsPerBand = 0;
        bool ended = false;

        for (size_t at = 8; at + 12 <= size && ! ended;)
        {
            const uint32_t length = bigEndian32 (data + at);
            const uint8_t* type = data + at + 4;

            if (length > size - at - 12)
                return nullptr;

            const uint8_t* body = type + 4;

            // Every chunk's checksum, as libpng checks them.
            if (libdeflate_crc32 (0, type, (size_t) length + 4) != bigEndian32 (body + length))
                return nullptr;

            if (std::memcmp (type, "IHDR", 4) == 0)
            {
                if (at != 8 || length != 13)
                    return nullptr;

                width = bigEndian32 (body);
                height = bigEndian32 (body + 4);
                const int depth = body[8], colour = body[9];

                if (depth != 8 || (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0
                     || ! sxIsValidImageSize (width, height))
                    return nullptr;

                bpp = colour == 6 ? 4 : 3;
            }
            else if (std::memcmp (type, "IDAT", 4) == 0)
            {
                if (bpp == 0)
                    return nullptr;

                pieces.push_back ({ body, length });
            }
            else if (std::memcmp (type, "stRP", 4) == 0)
            {
                rowsPerBand = length == 4 && pieces.empty() ? bigEndian32 (body) : 0;
            }
            else if (std::memcmp (type, "IEND", 4) == 0)
            {
                ended = true;
            }
            else if (std::memcmp (type, "tRNS", 4) == 0 || (type[0] & 0x20) == 0)
            {
                // Transparency by colour, or a critical chunk this path does not know.
                if (std::memcmp (type, "PLTE", 4) != 0)
                    return nullptr;
            }

            at += (size_t) length + 12;
        }

        if (! ended || bpp == 0 || pieces.empty())
            return nullptr;

        if (rowsPerBand > 0 && pieces.size() == ((size_t) height + rowsPerBand - 1) / rowsPerBand)
            if (auto* decoded = decodeBandsSideBySide (pieces, width, height, bpp, rowsPerBand))
                return decoded;

        const size_t rowBytes = (size_t) width * bpp;
        const size_t filtered = (rowBytes + 1) * (size_t) height;
        size_t compressedBytes = 0;

        for (const auto& piece : pieces)
            compressedBytes += piece.length;

        if (! canInflateTo (compressedBytes, filtered))
            return nullptr;

        // The pieces joined, unless there is only one: the file's own bytes then serve.
        std::vector<uint8_t> joined;
        const uint8_t* compressed = pieces.front().bytes;

        if (pieces.size() > 1)
        {
            joined.reserve (compressedBytes);

            for (const auto& piece : pieces)
                joined.insert (joined.end(), piece.bytes, piece.bytes + piece.length);

            compressed = joined.data();
        }

        InflatedRows raw (filtered);

        if (raw.get() == nullptr)
            return nullptr;

        auto* inflater = libdeflate_alloc_decompressor();

        if (inflater == nullptr)
            return nullptr;

        size_t produced = 0;
        const auto result = libdeflate_zlib_decompress (inflater, compressed, compressedBytes,
                                                        raw.get(), filtered, &produced);
        libdeflate_free_decompressor (inflater);
        std::vector<uint8_t>().swap (joined);

        if (result != LIBDEFLATE_SUCCESS || produced != filtered)
            return nullptr;

        auto image = SxRetained<SxImageRgbaBytes>::adopt (sxCreateUninitialisedImage ((int) width, (int) height));

        if (image == nullptr)
            return nullptr;

        const auto convertRow = [&image, width, bpp] (const uint8_t* row, uint32_t y)
        {
            return convertPngRow (row, image->getLinePointer ((int) y), width, bpp);
        };

        // Rows filtered with None or Sub (all the archive writes) depend on nothing above
        // them, so they are undone on all threads: a border is decoded while the
        // photograph is, and this is most of its time after the inflate. A slice of rows
        // at a time, whose inflated pages are handed back before the next, so that the
        // inflated rows and the picture are never both held whole.
        bool rowsStandAlone = true;

        for (uint32_t y = 0; y < height && rowsStandAlone; ++y)
            rowsStandAlone = raw.get()[(size_t) y * (rowBytes + 1)] <= 1;

        bool anyTransparent = false;

        if (rowsStandAlone)
        {
            const auto sliceRows = (uint32_t) juce::jlimit<size_t> (1, height, sliceBytes / (rowBytes + 1));

            for (uint32_t s0 = 0; s0 < height; s0 += sliceRows)
            {
                const uint32_t s1 = std::min (height, s0 + sliceRows);

                runInRowBands ((int) (s1 - s0), (int64_t) width, [&] (int y0, int y1)
                {
                    for (int y = (int) s0 + y0; y < (int) s0 + y1; ++y)
                    {
                        uint8_t* row = raw.get() + (size_t) y * (rowBytes + 1);
                        unfilterRow (row[0], row + 1, nullptr, rowBytes, bpp);

                        if (convertRow (row + 1, (uint32_t) y))
                            passThroughFramework (image->getLinePointer (y), width);
                    }
                });

                raw.releaseBefore ((size_t) s1 * (rowBytes + 1));
            }
        }
        else
        {
            std::vector<uint8_t> prior (rowBytes, 0);

            for (uint32_t y = 0; y < height; ++y)
            {
                uint8_t* row = raw.get() + (size_t) y * (rowBytes + 1);

                if (! unfilterRow (row[0], row + 1, prior.data(), rowBytes, bpp))
                    return nullptr;

                anyTransparent = convertRow (row + 1, y) || anyTransparent;

                // The next row needs this one as it is now; this one and all before it are done with.
                std::memcpy (prior.data(), row + 1, rowBytes);
                raw.releaseBefore ((size_t) (y + 1) * (rowBytes + 1));
            }
        }

        // (Rows undone on all threads have been through it already.)
        if (anyTransparent)
            for (uint32_t y = 0; y < height; ++y)
                passThroughFramework (image->getLinePointer ((int) y), width);

        return image.release();
    }
}

SxImageRgbaBytes* SxPngImageFormat::decodeToRgbaImage (juce::InputStream& input)
{
    if (auto* memory = dynamic_cast<juce::MemoryInputStream*> (&input))
    {
        const auto position = memory->getPosition();

        if (position >= 0 && (juce::uint64) position < (juce::uint64) memory->getDataSize())
            if (auto* decoded = decodeCommonPngFromMemory (static_cast<const uint8_t*> (memory->getData()) + position,
                                                           memory->getDataSize() - (size_t) position))
                return decoded;
    }

    OwnImageTarget target;
    return decodePng (input, target) ? target.image.release() : nullptr;
}

namespace
{
    /** The whole file: colourType and the density from the properties' "resX"/"resY",
        then each row as fillRow (y, row) puts it into a buffer of four bytes a pixel. */
    template <typename FillRow>
    bool writePng (juce::OutputStream& output, int width, int height, int colourType,
                   const juce::NamedValueSet& properties, const FillRow& fillRow)
    {
        png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);

        if (png == nullptr)
            return false;

        png_infop info = png_create_info_struct (png);

        if (info == nullptr)
        {
            png_destroy_write_struct (&png, nullptr);
            return false;
        }

        EncodeState state;
        state.row.malloc ((size_t) width * 4);

        if (setjmp (png_jmpbuf (png)))
        {
            png_destroy_write_struct (&png, &info);
            return false;
        }

        png_set_write_fn (png, &output, writeToStream, flushStream);
        png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, colourType,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_pHYs (png, info, pixelsPerMetre (properties, "resX"), pixelsPerMetre (properties, "resY"),
                      PNG_RESOLUTION_METER);
        png_write_info (png, info);

        for (int y = 0; y < height; ++y)
        {
            fillRow (y, state.row.get());
            png_write_row (png, state.row);
        }

        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        return true;
    }
}

bool SxPngImageFormat::writeImageToStream (const juce::Image& image, juce::OutputStream& output)
{
    if (! image.isValid())
        return false;

    const int width = image.getWidth(), height = image.getHeight();
    const auto format = image.getFormat();
    const bool hasAlpha = format == juce::Image::ARGB;
    const bool grey = format == juce::Image::SingleChannel;
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);

    return writePng (output, width, height,
                     grey ? PNG_COLOR_TYPE_GRAY : (hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB),
                     *image.getProperties(), [&] (int y, uint8_t* dst)
    {
        const uint8_t* src = bitmap.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += bitmap.pixelStride)
        {
            if (grey)
            {
                *dst++ = src[0];
            }
            else if (hasAlpha)
            {
                auto p = *reinterpret_cast<const juce::PixelARGB*> (src);
                p.unpremultiply();
                *dst++ = p.getRed();
                *dst++ = p.getGreen();
                *dst++ = p.getBlue();
                *dst++ = p.getAlpha();
            }
            else
            {
                const auto& p = *reinterpret_cast<const juce::PixelRGB*> (src);
                *dst++ = p.getRed();
                *dst++ = p.getGreen();
                *dst++ = p.getBlue();
            }
        }
    });
}

bool SxPngImageFormat::writeRgbaToStream (const SxImageRgbaBytes& image, const juce::NamedValueSet& properties,
                                          juce::OutputStream& output)
{
    if (image.isNull())
        return false;

    // Each row goes the way a framework image of it would (premultiplied, then undone
    // by the writer), so the bytes are those writeImageToStream gives for that image;
    // an opaque pixel comes through that unchanged.
    return writePng (output, image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, properties, [&] (int y, uint8_t* dst)
    {
        const SxPixel* src = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x, dst += 4)
        {
            const auto p = src[x];

            if (p.a == 255)
            {
                dst[0] = p.r; dst[1] = p.g; dst[2] = p.b; dst[3] = 255;
                continue;
            }

            juce::PixelARGB framework;
            sxPremultiplyIntoFramework (p, reinterpret_cast<uint8_t*> (&framework));
            framework.unpremultiply();
            dst[0] = framework.getRed();
            dst[1] = framework.getGreen();
            dst[2] = framework.getBlue();
            dst[3] = framework.getAlpha();
        }
    });
}

namespace
{
    void putBigEndian32 (uint8_t* p, uint32_t value) noexcept
    {
        p[0] = (uint8_t) (value >> 24);
        p[1] = (uint8_t) (value >> 16);
        p[2] = (uint8_t) (value >> 8);
        p[3] = (uint8_t) value;
    }

    void appendPngChunk (juce::MemoryOutputStream& out, const char* type, const uint8_t* body, size_t length)
    {
        uint8_t head[8];
        putBigEndian32 (head, (uint32_t) length);
        std::memcpy (head + 4, type, 4);
        out.write (head, 8);

        if (length > 0)
            out.write (body, length);

        // (libdeflate takes a null buffer as a request for the initial value.)
        uint32_t checksum = libdeflate_crc32 (0, type, 4);

        if (length > 0)
            checksum = libdeflate_crc32 (checksum, body, length);

        uint8_t crc[4];
        putBigEndian32 (crc, checksum);
        out.write (crc, 4);
    }
}

juce::MemoryBlock SxPngImageFormat::encodeInBands (int width, int height, int channels,
                                                   const std::function<void (int, uint8_t*)>& fillRow)
{
    if ((channels != 1 && channels != 3 && channels != 4) || ! sxIsValidImageSize (width, height))
        return {};

    // Bands of about a quarter of a megabyte of rows: a border of a few megapixels makes
    // a few dozen, enough to share among the threads, each band's flush costing a few bytes.
    constexpr size_t bandBytes = (size_t) 1 << 18;
    const size_t rowBytes = (size_t) width * (size_t) channels;
    const int rowsPerBand = (int) juce::jlimit<size_t> (1, (size_t) height, bandBytes / (rowBytes + 1));

    z_stream z {};

    // The fastest level with run-length matches only: on these noisy pictures it writes
    // the smallest files of the quick settings, and they inflate fastest.
    if (deflateInit2 (&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};

    juce::MemoryOutputStream out;
    out.write (pngSignature, sizeof (pngSignature));

    uint8_t header[13] = {};
    putBigEndian32 (header, (uint32_t) width);
    putBigEndian32 (header + 4, (uint32_t) height);
    header[8] = 8;
    header[9] = (uint8_t) (channels == 1 ? 0 : (channels == 3 ? 2 : 6));
    appendPngChunk (out, "IHDR", header, sizeof (header));

    uint8_t bandChunk[4];
    putBigEndian32 (bandChunk, (uint32_t) rowsPerBand);
    appendPngChunk (out, "stRP", bandChunk, sizeof (bandChunk));

    std::vector<uint8_t> row (rowBytes), filtered ((rowBytes + 1) * (size_t) rowsPerBand), compressed;
    bool ok = true;

    for (int y0 = 0; y0 < height && ok; y0 += rowsPerBand)
    {
        const int count = juce::jmin (rowsPerBand, height - y0);

        for (int r = 0; r < count; ++r)
        {
            fillRow (y0 + r, row.data());
            uint8_t* f = filtered.data() + (size_t) r * (rowBytes + 1);
            f[0] = 1;

            for (size_t i = 0; i < rowBytes; ++i)
                f[1 + i] = (uint8_t) (row[i] - (i >= (size_t) channels ? row[i - (size_t) channels] : 0));
        }

        // Each band but the last ends at a full flush: nothing after it refers back into
        // it, so the next band's data starts a stream of its own.
        const bool lastBand = y0 + count >= height;
        const int flush = lastBand ? Z_FINISH : Z_FULL_FLUSH;
        z.next_in = filtered.data();
        z.avail_in = (uInt) ((size_t) count * (rowBytes + 1));
        compressed.clear();
        int result = Z_OK;

        do
        {
            constexpr size_t step = 1 << 16;
            const size_t used = compressed.size();
            compressed.resize (used + step);
            z.next_out = compressed.data() + used;
            z.avail_out = (uInt) step;
            result = deflate (&z, flush);
            compressed.resize (used + step - z.avail_out);
        }
        while (z.avail_out == 0 && result != Z_STREAM_END && result != Z_STREAM_ERROR && result != Z_BUF_ERROR);

        // (A flush that ended exactly at the end of the space is told by Z_BUF_ERROR on the next call.)
        ok = z.avail_in == 0 && (lastBand ? result == Z_STREAM_END : (result == Z_OK || result == Z_BUF_ERROR));

        if (ok)
            appendPngChunk (out, "IDAT", compressed.data(), compressed.size());
    }

    deflateEnd (&z);

    if (! ok)
        return {};

    appendPngChunk (out, "IEND", nullptr, 0);
    return out.getMemoryBlock();
}
