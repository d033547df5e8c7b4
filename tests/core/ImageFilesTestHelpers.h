#pragma once

#include "common/UniqueTempFolder.h"

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"

#include <cstdint>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <tiffio.h>
#include <sys/resource.h>
#include <string>
#include <vector>

/**
    Small builders for the image-file tests: TIFF/Exif blocks, JPEG files with chosen
    sections, and temporary files.
*/
namespace imagefiles_test
{
    using Bytes = std::vector<uint8_t>;

    //==============================================================================
    /** Builds a TIFF structure (the body of an Exif block) with several directories.
        Directory 0 is the first one; an entry can point at another directory. */
    class ExifBuilder
    {
    public:
        explicit ExifBuilder (bool bigEndian = false) : motorola (bigEndian) { directories.resize (1); }

        struct Entry
        {
            int tag, type;
            uint32_t count;
            Bytes data;          // the value bytes in the block's byte order
            int linkTo = -1;     // when >= 0, the value is that directory's offset
            int64_t rawOffset = -1; // when >= 0, the value/offset field is this number
        };

        /** Adds a directory and returns its index. */
        int addDirectory()                         { directories.emplace_back(); return (int) directories.size() - 1; }

        void setNext (int directory, int next)     { directories[(size_t) directory].next = next; }
        void setRawNext (int directory, uint32_t v) { directories[(size_t) directory].rawNext = v; }

        void addShort (int dir, int tag, std::vector<int> values, int type = 3)
        {
            Bytes b;
            for (int v : values) put16 (b, v);
            add (dir, { tag, type, (uint32_t) values.size(), b });
        }

        void addLong (int dir, int tag, uint32_t value, int type = 4)
        {
            Bytes b;
            put32 (b, value);
            add (dir, { tag, type, 1, b });
        }

        void addRational (int dir, int tag, std::vector<std::pair<uint32_t, uint32_t>> values)
        {
            Bytes b;
            for (auto& v : values) { put32 (b, v.first); put32 (b, v.second); }
            add (dir, { tag, 5, (uint32_t) values.size(), b });
        }

        void addAscii (int dir, int tag, const std::string& text)
        {
            Bytes b (text.begin(), text.end());
            b.push_back (0);
            add (dir, { tag, 2, (uint32_t) b.size(), b });
        }

        void addBytes (int dir, int tag, int type, const Bytes& bytes)
        {
            add (dir, { tag, type, (uint32_t) bytes.size(), bytes });
        }

        /** An entry whose value or offset is the target directory's offset: a LONG
            link, or (type 7 with a count) a block of bytes there, as maker notes are. */
        void addLink (int dir, int tag, int target, int type = 4, uint32_t count = 1)
        {
            Entry e { tag, type, count, Bytes (4, 0) };
            e.linkTo = target;
            add (dir, e);
        }

        /** An entry whose value/offset field holds exactly this number. */
        void addRaw (int dir, int tag, int type, uint32_t count, uint32_t field)
        {
            Entry e { tag, type, count, {} };
            e.rawOffset = field;
            add (dir, e);
        }

        void add (int dir, Entry e)                { directories[(size_t) dir].entries.push_back (std::move (e)); }

        /** The TIFF structure: header, then each directory followed by its values. */
        Bytes build() const
        {
            std::vector<uint32_t> offsets (directories.size());
            uint32_t pos = 8;

            for (size_t d = 0; d < directories.size(); ++d)
            {
                offsets[d] = pos;
                pos += 2 + 12 * (uint32_t) directories[d].entries.size() + 4;

                for (auto& e : directories[d].entries)
                    if (e.data.size() > 4)
                        pos += (uint32_t) ((e.data.size() + 1) & ~(size_t) 1);
            }

            Bytes out;
            out.push_back (motorola ? 'M' : 'I');
            out.push_back (motorola ? 'M' : 'I');
            put16 (out, 42);
            put32 (out, 8);

            for (size_t d = 0; d < directories.size(); ++d)
            {
                auto& dir = directories[d];
                uint32_t dataPos = offsets[d] + 2 + 12 * (uint32_t) dir.entries.size() + 4;
                Bytes data;
                put16 (out, (int) dir.entries.size());

                for (auto& e : dir.entries)
                {
                    put16 (out, e.tag);
                    put16 (out, e.type);
                    put32 (out, e.count);

                    if (e.rawOffset >= 0)
                        put32 (out, (uint32_t) e.rawOffset);
                    else if (e.linkTo >= 0)
                        put32 (out, offsets[(size_t) e.linkTo]);
                    else if (e.data.size() <= 4)
                    {
                        Bytes v = e.data;
                        v.resize (4, 0);
                        out.insert (out.end(), v.begin(), v.end());
                    }
                    else
                    {
                        put32 (out, dataPos + (uint32_t) data.size());
                        data.insert (data.end(), e.data.begin(), e.data.end());
                        if (data.size() & 1) data.push_back (0);
                    }
                }

                if (dir.rawNext != 0)
                    put32 (out, dir.rawNext);
                else
                    put32 (out, dir.next >= 0 ? offsets[(size_t) dir.next] : 0);

                out.insert (out.end(), data.begin(), data.end());
            }

            return out;
        }

        /** The payload of an APP1 Exif section: "Exif\0\0" and the TIFF structure. */
        Bytes buildPayload() const
        {
            Bytes p { 'E', 'x', 'i', 'f', 0, 0 };
            auto body = build();
            p.insert (p.end(), body.begin(), body.end());
            return p;
        }

        void put16 (Bytes& b, int v) const
        {
            if (motorola) { b.push_back ((uint8_t) (v >> 8)); b.push_back ((uint8_t) v); }
            else          { b.push_back ((uint8_t) v); b.push_back ((uint8_t) (v >> 8)); }
        }

        void put32 (Bytes& b, uint32_t v) const
        {
            if (motorola) { put16 (b, (int) (v >> 16)); put16 (b, (int) (v & 0xFFFF)); }
            else          { put16 (b, (int) (v & 0xFFFF)); put16 (b, (int) (v >> 16)); }
        }

    private:
        struct Directory
        {
            std::vector<Entry> entries;
            int next = -1;
            uint32_t rawNext = 0;
        };

        bool motorola;
        std::vector<Directory> directories;
    };

    //==============================================================================
    /** One section of a JPEG file: marker code and payload (the bytes after the length). */
    struct Segment
    {
        int marker;
        Bytes payload;
    };

    /** A 2-byte marker, big-endian length and payload. */
    inline Bytes segmentBytes (int marker, const Bytes& payload)
    {
        Bytes b { 0xFF, (uint8_t) marker };
        const size_t length = payload.size() + 2;
        b.push_back ((uint8_t) (length >> 8));
        b.push_back ((uint8_t) length);
        b.insert (b.end(), payload.begin(), payload.end());
        return b;
    }

    inline Bytes textBytes (const std::string& s)  { return Bytes (s.begin(), s.end()); }

    /** Four coloured quadrants (red, green / blue, white), opaque. */
    inline juce::Image quadrantImage (int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, false);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const bool right = x >= width / 2, bottom = y >= height / 2;
                image.setPixelAt (x, y, ! bottom ? (right ? juce::Colours::lime : juce::Colours::red)
                                                 : (right ? juce::Colours::white : juce::Colours::blue));
            }

        return image;
    }

    /** Encodes with the JPEG format at the given quality. */
    inline Bytes encodeJpeg (const juce::Image& image, float quality = 0.95f)
    {
        SxJpegImageFormat format;
        format.setQuality (quality);
        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        auto* p = static_cast<const uint8_t*> (out.getData());
        return Bytes (p, p + out.getDataSize());
    }

    /** The same file with its frame header (of any coding) claiming other sizes. */
    inline Bytes withDeclaredSize (Bytes jpeg, int width, int height)
    {
        for (size_t i = 2; i + 8 < jpeg.size() && jpeg[i] == 0xFF;)
        {
            const int marker = jpeg[i + 1];

            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            {
                jpeg[i + 5] = (uint8_t) (height >> 8);
                jpeg[i + 6] = (uint8_t) height;
                jpeg[i + 7] = (uint8_t) (width >> 8);
                jpeg[i + 8] = (uint8_t) width;
                break;
            }

            i += 2 + (((size_t) jpeg[i + 2] << 8) | jpeg[i + 3]);
        }

        return jpeg;
    }

    /** The file up to the end of its first scan header: headers only, no scan data. */
    inline Bytes headersOnly (const Bytes& jpeg)
    {
        for (size_t i = 2; i + 3 < jpeg.size(); ++i)
        {
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            {
                const size_t end = i + 2 + (size_t) ((jpeg[i + 2] << 8) | jpeg[i + 3]);
                Bytes head (jpeg.begin(), jpeg.begin() + (std::ptrdiff_t) end);
                head.push_back (0xFF);
                head.push_back (0xD9);
                return head;
            }
        }

        return {};
    }

    /** The process's peak resident memory so far, in bytes. */
    inline int64_t peakResidentBytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (int64_t) usage.ru_maxrss * 1024;
    }

    /**
        The most memory the process holds from its making on, above what it held then.
        The system's peak is first set back to what the process holds now (where the
        system lets it), so a peak that an earlier test reached does not hide this one;
        where it cannot be set back, the rise is measured from that earlier peak.
    */
    class ResidentRise
    {
    public:
        ResidentRise()
        {
            if (FILE* f = std::fopen ("/proc/self/clear_refs", "w"))
            {
                std::fputs ("5", f);
                std::fclose (f);
            }

            start = peak();
        }

        int64_t bytes() const      { return peak() - start; }

    private:
        int64_t start = 0;

        static int64_t peak()
        {
            long long kilobytes = -1;

            if (FILE* f = std::fopen ("/proc/self/status", "r"))
            {
                char line[256];

                while (kilobytes < 0 && std::fgets (line, sizeof (line), f) != nullptr)
                    if (std::sscanf (line, "VmHWM: %lld", &kilobytes) != 1)
                        kilobytes = -1;

                std::fclose (f);
            }

            return kilobytes >= 0 ? (int64_t) kilobytes * 1024 : peakResidentBytes();
        }
    };

    /** True when both pictures have the same size, format and pixel bytes; two invalid
        pictures are the same. A caller that needs a real picture checks isValid itself. */
    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.isValid() != b.isValid() || a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()
             || a.getFormat() != b.getFormat())
            return false;

        if (! a.isValid())
            return true;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) a.getWidth() * (size_t) da.pixelStride) != 0)
                return false;

        return true;
    }

    /** The sections of a JPEG file up to the start of scan: (marker, payload). */
    inline std::vector<Segment> listSegments (const Bytes& jpeg)
    {
        std::vector<Segment> result;
        size_t pos = 2;

        while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF)
        {
            const int marker = jpeg[pos + 1];
            const size_t length = ((size_t) jpeg[pos + 2] << 8) | jpeg[pos + 3];

            if (length < 2 || pos + 2 + length > jpeg.size())
                break;

            result.push_back ({ marker, Bytes (jpeg.begin() + (long) pos + 4, jpeg.begin() + (long) (pos + 2 + length)) });

            if (marker == 0xDA)
                break;

            pos += 2 + length;
        }

        return result;
    }

    /** The file with every section of that marker removed (before the scan). */
    inline Bytes removeSegments (const Bytes& jpeg, int marker)
    {
        Bytes out (jpeg.begin(), jpeg.begin() + 2);
        size_t pos = 2;

        while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA)
        {
            const size_t length = ((size_t) jpeg[pos + 2] << 8) | jpeg[pos + 3];

            if (jpeg[pos + 1] != marker)
                out.insert (out.end(), jpeg.begin() + (long) pos, jpeg.begin() + (long) (pos + 2 + length));

            pos += 2 + length;
        }

        out.insert (out.end(), jpeg.begin() + (long) pos, jpeg.end());
        return out;
    }

    /** The file with sections inserted directly after the start-of-image marker. */
    inline Bytes insertSegments (const Bytes& jpeg, const std::vector<Segment>& segments)
    {
        Bytes out (jpeg.begin(), jpeg.begin() + 2);

        for (auto& s : segments)
        {
            auto b = segmentBytes (s.marker, s.payload);
            out.insert (out.end(), b.begin(), b.end());
        }

        out.insert (out.end(), jpeg.begin() + 2, jpeg.end());
        return out;
    }

    /** A small JPEG (quadrant picture) with an Exif block first. */
    inline Bytes jpegWithExif (const ExifBuilder& exif, int width = 32, int height = 16)
    {
        return insertSegments (encodeJpeg (quadrantImage (width, height)), { { 0xE1, exif.buildPayload() } });
    }

    /** A JPEG compressed by libjpeg into memory: configure sets options after the
        library's defaults, afterStart (when given) writes markers once compression has
        begun, and fillRow (y, row) gives each row's samples, in order from the top. */
    inline Bytes compressWithLibjpeg (int width, int height, int components, J_COLOR_SPACE space,
                                      const std::function<void (jpeg_compress_struct&)>& configure,
                                      const std::function<void (int, uint8_t*)>& fillRow,
                                      const std::function<void (jpeg_compress_struct&)>& afterStart = {})
    {
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error (&errors);
        jpeg_create_compress (&info);

        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest (&info, &out, &size);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = components;
        info.in_color_space = space;
        jpeg_set_defaults (&info);

        if (configure)
            configure (info);

        jpeg_start_compress (&info, TRUE);

        if (afterStart)
            afterStart (info);

        std::vector<uint8_t> row ((size_t) width * (size_t) components);

        while (info.next_scanline < info.image_height)
        {
            fillRow ((int) info.next_scanline, row.data());
            JSAMPROW rows[] = { row.data() };
            jpeg_write_scanlines (&info, rows, 1);
        }

        jpeg_finish_compress (&info);
        jpeg_destroy_compress (&info);
        Bytes bytes (out, out + size);
        std::free (out);
        return bytes;
    }

    /** The picture's pixels (its RGBA layout) compressed by libjpeg, as compressWithLibjpeg. */
    inline Bytes compressRgbaWithLibjpeg (const SxImageRgbaBytes& image, const std::function<void (jpeg_compress_struct&)>& configure,
                                          const std::function<void (jpeg_compress_struct&)>& afterStart = {})
    {
        return compressWithLibjpeg (image.width, image.height, 4, JCS_EXT_XRGB, configure,
        [&image] (int y, uint8_t* row)
        {
            std::memcpy (row, image.getLinePointer (y), (size_t) image.width * sizeof (SxPixel));
        }, afterStart);
    }

    /** The picture compressed as `cjpeg -quality 85 -dct float -optimize` compresses it. */
    inline Bytes cjpegFloatOptimised (const SxImageRgbaBytes& image)
    {
        return compressRgbaWithLibjpeg (image, [] (jpeg_compress_struct& info)
        {
            info.dct_method = JDCT_FLOAT;
            info.optimize_coding = TRUE;
            jpeg_set_quality (&info, 85, TRUE);
        });
    }

    /** A JPEG coded by libjpeg itself (arithmetic coding and progressive mode are not
        reachable through the application's encoder): a colour pattern with three
        components, a grey gradient with one. */
    inline Bytes encodeWithLibjpeg (int width, int height, int components, bool progressive, bool arithmetic = false)
    {
        const bool grey = components == 1;

        return compressWithLibjpeg (width, height, grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB,
                                    [=] (jpeg_compress_struct& info)
        {
            info.arith_code = arithmetic ? TRUE : FALSE;

            if (progressive)
                jpeg_simple_progression (&info);
        },
        [=] (int y, uint8_t* row)
        {
            for (int x = 0; x < width; ++x)
            {
                if (grey)
                {
                    row[(size_t) x] = (uint8_t) ((x * 7 + y * 3) & 0xff);
                    continue;
                }

                row[(size_t) x * 3] = (uint8_t) (x * 8);
                row[(size_t) x * 3 + 1] = (uint8_t) (y * 8);
                row[(size_t) x * 3 + 2] = (uint8_t) ((x ^ y) * 16);
            }
        });
    }

    /** A TIFF written by libtiff: 3 samples (RGB) or 4 (RGB and unassociated alpha) of
        8 bits, in strips of rowsPerStrip rows or in square tiles (tile > 0), each
        sample given by pixel (x, y, sample). False when libtiff refused a step. */
    inline bool writeTiffWith (const juce::File& file, int width, int height, int samples, uint16_t compression,
                               uint32_t rowsPerStrip, int tile, int orientation,
                               const std::function<uint8_t (int, int, int)>& pixel)
    {
        TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");

        if (tiff == nullptr)
            return false;

        TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField (tiff, TIFFTAG_ORIENTATION, orientation);
        TIFFSetField (tiff, TIFFTAG_COMPRESSION, compression);

        if (samples == 4)
        {
            const uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
            TIFFSetField (tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }

        bool ok = true;
        const auto fill = [&] (uint8_t* out, int x, int y)
        {
            for (int c = 0; c < samples; ++c)
                out[c] = pixel (x, y, c);
        };

        if (tile > 0)
        {
            TIFFSetField (tiff, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField (tiff, TIFFTAG_TILELENGTH, tile);
            std::vector<uint8_t> data ((size_t) tile * (size_t) tile * (size_t) samples);

            for (int ty = 0; ty < height; ty += tile)
                for (int tx = 0; tx < width; tx += tile)
                {
                    for (int y = 0; y < tile; ++y)
                        for (int x = 0; x < tile; ++x)
                            fill (&data[((size_t) y * (size_t) tile + (size_t) x) * (size_t) samples], tx + x, ty + y);

                    ok = ok && TIFFWriteTile (tiff, data.data(), (uint32_t) tx, (uint32_t) ty, 0, 0) >= 0;
                }
        }
        else
        {
            TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
            std::vector<uint8_t> row ((size_t) width * (size_t) samples);

            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                    fill (&row[(size_t) x * (size_t) samples], x, y);

                ok = ok && TIFFWriteScanline (tiff, row.data(), (uint32_t) y, 0) >= 0;
            }
        }

        TIFFClose (tiff);
        return ok;
    }

    //==============================================================================
    /** A file in a fresh temporary folder, deleted with the folder. */
    class TempFolder
    {
    public:
        TempFolder() : unique ("sx_imagefiles"), folder (unique.getFolder()) {}

        juce::File write (const juce::String& name, const Bytes& bytes) const
        {
            auto f = folder.getChildFile (name);
            f.replaceWithData (bytes.data(), bytes.size());
            return f;
        }

        juce::File file (const juce::String& name) const   { return folder.getChildFile (name); }

    private:
        UniqueTempFolder unique;
        juce::File folder;
    };

    inline Bytes readAll (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        auto* p = static_cast<const uint8_t*> (block.getData());
        return Bytes (p, p + block.getSize());
    }
}
