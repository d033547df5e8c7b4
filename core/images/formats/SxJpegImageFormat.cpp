#include "SxImageFormats.h"
#include "core/images/SxImage.h"
#include "core/images/SxPixelMemory.h"
#include "core/images/SxRetained.h"
#include "core/images/exif/SxExifReader.h"
#include "core/storage/SxBase64.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace
{
    // A crafted progressive file can hold thousands of tiny scans that each take a full
    // pass over the image; real files have at most a few dozen.
    constexpr int maxScans = 500;

    // Working memory beyond the image itself (progressive coefficient buffers).
    constexpr long maxDecoderMemory = 1L << 30;

    struct ErrorManager
    {
        jpeg_error_mgr pub;
        jmp_buf jump;
    };

    void errorExit (j_common_ptr info)
    {
        longjmp (reinterpret_cast<ErrorManager*> (info->err)->jump, 1);
    }

    void silentMessage (j_common_ptr) {}

    /** The entropy-coded bytes of the first scan: those after its header up to the end
        of the data or the first marker that is not a restart marker. Stray bytes
        between the segments before it are skipped up to the next marker, as the
        library itself does, so they cannot hide a missing scan. */
    size_t firstScanDataBytes (const uint8_t* data, size_t size)
    {
        size_t pos = 2;

        while (pos + 1 < size)
        {
            if (data[pos] != 0xFF || data[pos + 1] == 0xFF)
            {
                ++pos;      // stray data or fill bytes before a marker
                continue;
            }

            const uint8_t marker = data[pos + 1];

            if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            {
                pos += 2;
                continue;
            }

            if (marker == 0xD9 || pos + 4 > size)
                return 0;

            const size_t length = ((size_t) data[pos + 2] << 8) | data[pos + 3];

            if (marker != 0xDA)
            {
                pos += 2 + length;
                continue;
            }

            size_t count = 0;

            for (size_t i = pos + 2 + length; i < size; ++i)
            {
                if (data[i] == 0xFF)
                {
                    // Fill bytes may come before the byte that says what the 0xFF is.
                    while (i + 1 < size && data[i + 1] == 0xFF)
                        ++i;

                    if (i + 1 < size)
                    {
                        const uint8_t next = data[++i];

                        if (next >= 0xD0 && next <= 0xD7)
                            continue;       // a restart marker holds no data
                        if (next != 0x00)
                            break;          // the marker that ends the scan
                    }
                }

                ++count;
            }

            return count;
        }

        return 0;
    }

    /** False when the first scan holds too few bytes for what must come from it before
        any scan line can: the file is headers only (or nearly), and the library would
        make up a grey picture of the declared size instead, for seconds at a large
        one. Checked after the headers are read and before anything of the declared
        size is allocated.

        A sequential file shows its rows as they are decoded, so its first scan must
        at least code the first row of blocks; a file cut later keeps opening with its
        missing part grey, so a damaged photograph can still be rescued. A progressive
        file is read whole into the decoder's coefficient buffers before any line
        comes out, so its first scan (the DC values that give the whole picture at
        low detail) must be able to code every block of the image.

        Each Huffman-coded block takes at least one bit for its DC difference and, in
        a sequential scan, one more for the end of its AC coefficients; a progressive
        scan that starts with AC coefficients can skip many blocks in a few bits, and
        arithmetic coding can take less than a bit a block, so those need only some
        data at all. The library's warnings cannot tell these cases apart: past the
        end of a scan it pads with zero bits and warns only when a code runs short,
        which a padded stream hardly ever does. */
    bool firstScanCanStartThePicture (const jpeg_decompress_struct& info, const uint8_t* data, size_t size)
    {
        const size_t bytes = firstScanDataBytes (data, size);

        if (bytes == 0)
            return false;

        int bitsPerBlock = 0;

        if (! info.arith_code)
            bitsPerBlock = ! info.progressive_mode ? 2 : (info.Ss == 0 ? 1 : 0);

        uint64_t blocks = 0;

        for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
            if (const auto* component = info.cur_comp_info[i])
                blocks += (uint64_t) component->width_in_blocks
                            * (info.progressive_mode ? (uint64_t) component->height_in_blocks : 1);

        return (uint64_t) bytes * 8 >= blocks * (uint64_t) bitsPerBlock;
    }

    void limitScans (j_common_ptr info)
    {
        if (info->is_decompressor && reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > maxScans)
            errorExit (info);
    }

    void setUpErrors (ErrorManager& errors)
    {
        jpeg_std_error (&errors.pub);
        errors.pub.error_exit = errorExit;
        errors.pub.output_message = silentMessage;
    }

    //==============================================================================
    struct StreamDestination
    {
        jpeg_destination_mgr pub;
        juce::OutputStream* output;
        JOCTET buffer[16384];
    };

    void initDestination (j_compress_ptr info)
    {
        auto* dest = reinterpret_cast<StreamDestination*> (info->dest);
        dest->pub.next_output_byte = dest->buffer;
        dest->pub.free_in_buffer = sizeof (dest->buffer);
    }

    boolean emptyOutputBuffer (j_compress_ptr info)
    {
        auto* dest = reinterpret_cast<StreamDestination*> (info->dest);

        if (! dest->output->write (dest->buffer, sizeof (dest->buffer)))
            errorExit (reinterpret_cast<j_common_ptr> (info));

        dest->pub.next_output_byte = dest->buffer;
        dest->pub.free_in_buffer = sizeof (dest->buffer);
        return TRUE;
    }

    void termDestination (j_compress_ptr info)
    {
        auto* dest = reinterpret_cast<StreamDestination*> (info->dest);
        const size_t used = sizeof (dest->buffer) - dest->pub.free_in_buffer;

        if (used > 0 && ! dest->output->write (dest->buffer, used))
            errorExit (reinterpret_cast<j_common_ptr> (info));
    }

    struct EncodeState
    {
        juce::HeapBlock<uint8_t> row;
        juce::MemoryBlock markerData;
    };

    /** The MemoryBlock base-64 text of a marker's payload; empty when it does not
        decode. The decoder refuses a stated count that the text cannot fill, so a
        damaged count never sizes an allocation. */
    void decodeMarkerData (const juce::String& text, juce::MemoryBlock& out)
    {
        out.reset();

        if (! SxBase64::decode (text, out))
            out.reset();
    }

    bool startsWith (const juce::MemoryBlock& data, const char* text, size_t length)
    {
        return data.getSize() >= length && memcmp (data.getData(), text, length) == 0;
    }
}

//==============================================================================
bool SxJpegImageFormat::canUnderstand (juce::InputStream& input)
{
    uint8_t header[3];
    return input.read (header, 3) == 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF;
}

bool SxJpegImageFormat::usesFileExtension (const juce::File& file)
{
    return file.hasFileExtension ("jpeg;jpg");
}

namespace
{
    /** Where decoded rows go: a framework RGB image (blue, green, red) or the system's
        own image (alpha, red, green, blue), chosen once the size is known. */
    struct RowTarget
    {
        virtual ~RowTarget() = default;
        virtual bool create (int width, int height) = 0;
        virtual uint8_t* line (int y) = 0;
        virtual J_COLOR_SPACE colourSpace() const = 0;
        virtual int pixelBytes() const = 0;
        virtual void setMarkers (jpeg_decompress_struct&) {}

        // Scratch row for CMYK conversion; held here, outside the decoder's frame, so a
        // longjmp out of the library cannot lose it.
        juce::HeapBlock<uint8_t> cmykRow;
    };

    /** Decodes a whole JPEG held in memory into the target; false on any failure. */
    bool decodeJpeg (const juce::MemoryBlock& input, RowTarget& target)
    {
        if (input.getSize() < 4)
            return false;

        jpeg_decompress_struct info {};
        ErrorManager errors;
        jpeg_progress_mgr progress {};
        auto& cmykRow = target.cmykRow;
        setUpErrors (errors);
        info.err = &errors.pub;

        if (setjmp (errors.jump))
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        jpeg_create_decompress (&info);
        progress.progress_monitor = limitScans;
        info.progress = &progress;
        info.mem->max_memory_to_use = maxDecoderMemory;

        jpeg_mem_src (&info, static_cast<const unsigned char*> (input.getData()), (unsigned long) input.getSize());
        jpeg_save_markers (&info, JPEG_COM, 0xFFFF);

        for (int i = 0; i < 16; ++i)
            jpeg_save_markers (&info, JPEG_APP0 + i, 0xFFFF);

        jpeg_read_header (&info, TRUE);

        // Checked before anything of that size is allocated.
        if (! sxIsValidImageSize (info.image_width, info.image_height)
             || ! firstScanCanStartThePicture (info, static_cast<const uint8_t*> (input.getData()), input.getSize()))
            errorExit (reinterpret_cast<j_common_ptr> (&info));

        const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : target.colourSpace();
        jpeg_start_decompress (&info);

        const int width = (int) info.output_width;

        if (! target.create (width, (int) info.output_height))
            errorExit (reinterpret_cast<j_common_ptr> (&info));

        if (cmyk)
            cmykRow.malloc ((size_t) width * 4);

        const bool bgr = target.colourSpace() == JCS_EXT_BGR;
        const int stride = target.pixelBytes();

        while (info.output_scanline < info.output_height)
        {
            uint8_t* dst = target.line ((int) info.output_scanline);
            JSAMPROW row = cmyk ? cmykRow.get() : dst;

            if (jpeg_read_scanlines (&info, &row, 1) != 1)
                errorExit (reinterpret_cast<j_common_ptr> (&info));

            if (cmyk)
            {
                // Adobe writes CMYK inverted; other writers store it plainly.
                const bool inverted = info.saw_Adobe_marker;

                for (int x = 0; x < width; ++x, dst += stride)
                {
                    const uint8_t* s = cmykRow + x * 4;
                    int c = s[0], m = s[1], ye = s[2], k = s[3];

                    if (! inverted) { c = 255 - c; m = 255 - m; ye = 255 - ye; k = 255 - k; }

                    const auto r = (uint8_t) (c * k / 255), g = (uint8_t) (m * k / 255), b = (uint8_t) (ye * k / 255);

                    if (bgr) { dst[0] = b; dst[1] = g; dst[2] = r; }
                    else     { dst[0] = 255; dst[1] = r; dst[2] = g; dst[3] = b; }
                }
            }
        }

        target.setMarkers (info);
        jpeg_destroy_decompress (&info);
        return true;
    }

    /** The properties a decoded image carries: no alpha, the resolution (72 unless the
        header gives dots per inch) and every saved marker, base-64 encoded. */
    void storeJpegProperties (const jpeg_decompress_struct& info, juce::NamedValueSet& properties)
    {
        properties.set ("originalImageHadAlpha", false);
        properties.set ("resX", 72);
        properties.set ("resY", 72);

        int count = 0;

        for (auto* m = info.marker_list; m != nullptr; m = m->next)
            ++count;

        if (count > 0)
        {
            properties.set ("markerCount", count);
            int i = 0;

            for (auto* m = info.marker_list; m != nullptr; m = m->next, ++i)
            {
                properties.set ("Marker" + juce::String (i), (int) m->marker);
                properties.set ("MarkerData" + juce::String (i), SxBase64::encode (m->data, m->data_length));
            }
        }

        if (info.density_unit == 1 && info.X_density != 1 && info.Y_density != 1)
        {
            properties.set ("resX", (int) info.X_density);
            properties.set ("resY", (int) info.Y_density);
        }
    }

    struct FrameworkTarget : RowTarget
    {
        juce::Image image;
        std::unique_ptr<juce::Image::BitmapData> bitmap;

        bool create (int width, int height) override
        {
            image = juce::Image (juce::Image::RGB, width, height, false);
            bitmap = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::writeOnly);
            return true;
        }

        uint8_t* line (int y) override                 { return bitmap->getLinePointer (y); }
        J_COLOR_SPACE colourSpace() const override     { return JCS_EXT_BGR; }
        int pixelBytes() const override                { return 3; }

        void setMarkers (jpeg_decompress_struct& info) override
        {
            bitmap.reset();
            storeJpegProperties (info, *image.getProperties());
        }
    };

    /** The system's own image (alpha, red, green, blue); the decoder writes every pixel,
        so the buffer is not cleared first. */
    struct OwnImageTarget : RowTarget
    {
        explicit OwnImageTarget (juce::NamedValueSet* propertiesToFill) : properties (propertiesToFill) {}

        SxRetained<SxImageRgbaBytes> image;
        juce::NamedValueSet* const properties;

        bool create (int width, int height) override
        {
            image = SxRetained<SxImageRgbaBytes>::adopt (sxCreateUninitialisedImage (width, height));
            return image != nullptr;
        }

        uint8_t* line (int y) override                 { return reinterpret_cast<uint8_t*> (image->getLinePointer (y)); }
        J_COLOR_SPACE colourSpace() const override     { return JCS_EXT_ARGB; }   // the bytes of SxPixel, alpha 255
        int pixelBytes() const override                { return 4; }

        void setMarkers (jpeg_decompress_struct& info) override
        {
            if (properties != nullptr)
                storeJpegProperties (info, *properties);
        }
    };
}

juce::Image SxJpegImageFormat::decodeImage (juce::InputStream& input)
{
    juce::MemoryBlock data;
    input.readIntoMemoryBlock (data);
    FrameworkTarget target;

    if (! decodeJpeg (data, target))
        return {};

    return target.image;
}

SxImageRgbaBytes* SxJpegImageFormat::decodeToRgbaImage (juce::InputStream& input)
{
    return decodeToRgbaImage (input, nullptr);
}

SxImageRgbaBytes* SxJpegImageFormat::decodeToRgbaImage (juce::InputStream& input, juce::NamedValueSet* properties)
{
    juce::MemoryBlock data;
    input.readIntoMemoryBlock (data);
    OwnImageTarget target (properties);

    if (! decodeJpeg (data, target))
        return nullptr;

    return target.image.release();
}

bool SxJpegImageFormat::writeImageToStream (const juce::Image& image, juce::OutputStream& output)
{
    if (! image.isValid())
        return false;

    const int width = image.getWidth(), height = image.getHeight();
    const auto format = image.getFormat();
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const auto* properties = image.getProperties();

    EncodeState state;
    state.row.malloc ((size_t) width * 3);

    jpeg_compress_struct info {};
    ErrorManager errors;
    StreamDestination destination;
    setUpErrors (errors);
    info.err = &errors.pub;

    if (setjmp (errors.jump))
    {
        jpeg_destroy_compress (&info);
        return false;
    }

    jpeg_create_compress (&info);
    destination.output = &output;
    destination.pub.init_destination = initDestination;
    destination.pub.empty_output_buffer = emptyOutputBuffer;
    destination.pub.term_destination = termDestination;
    info.dest = &destination.pub;

    info.image_width = (JDIMENSION) width;
    info.image_height = (JDIMENSION) height;

    // RGB and ARGB rows go to the library as they lie in memory; alpha is dropped
    // (premultiplied colours, as if over black).
    if (format == juce::Image::RGB)           { info.input_components = 3; info.in_color_space = JCS_EXT_BGR; }
    else if (format == juce::Image::ARGB)     { info.input_components = 4; info.in_color_space = JCS_EXT_BGRX; }
    else                                      { info.input_components = 3; info.in_color_space = JCS_RGB; }

    jpeg_set_defaults (&info);
    info.density_unit = 1;
    info.X_density = (UINT16) (int) (double) properties->getWithDefault ("resX", 72);
    info.Y_density = (UINT16) (int) (double) properties->getWithDefault ("resY", 72);
    const bool integer = encoding == Encoding::integerStandard;
    info.dct_method = integer ? JDCT_ISLOW : JDCT_FLOAT;
    info.optimize_coding = integer ? FALSE : TRUE;

    if (quality < 0.0f)
        quality = 0.85f;

    jpeg_set_quality (&info, juce::jlimit (0, 100, juce::roundToInt (quality * 100.0f)), TRUE);
    jpeg_start_compress (&info, TRUE);

    const int markerCount = (int) properties->getWithDefault ("markerCount", 0);

    for (int i = 0; i < markerCount && i < 0x10000; ++i)
    {
        const int code = (int) properties->getWithDefault ("Marker" + juce::String (i), 0);
        decodeMarkerData (properties->getWithDefault ("MarkerData" + juce::String (i), juce::String()).toString(),
                          state.markerData);

        // The library has already written its own JFIF header; a copied one, or an
        // Adobe header (APP0 or APP14) naming another colour transform, would
        // contradict it.
        const bool isJfifOrAdobe = state.markerData.getSize() > 4
                                    && (startsWith (state.markerData, "JFIF\0", 5) || startsWith (state.markerData, "Adobe", 5));

        if ((code == 0xE0 || code == 0xEE) && isJfifOrAdobe)
            continue;

        // Only application and comment markers are copied, and only what fits in one.
        if (! ((code >= 0xE0 && code <= 0xEF) || code == 0xFE) || state.markerData.getSize() > 65533)
            continue;

        if (code == 0xE1)
            setExifOrientationUpright (static_cast<uint8_t*> (state.markerData.getData()), state.markerData.getSize());

        jpeg_write_marker (&info, code, static_cast<const JOCTET*> (state.markerData.getData()),
                           (unsigned int) state.markerData.getSize());
    }

    while (info.next_scanline < info.image_height)
    {
        const int y = (int) info.next_scanline;
        JSAMPROW row;

        if (format == juce::Image::SingleChannel)
        {
            const uint8_t* src = bitmap.getLinePointer (y);

            for (int x = 0; x < width; ++x)
                state.row[x * 3] = state.row[x * 3 + 1] = state.row[x * 3 + 2] = src[x * bitmap.pixelStride];

            row = state.row;
        }
        else
        {
            row = const_cast<JSAMPROW> (bitmap.getLinePointer (y));
        }

        jpeg_write_scanlines (&info, &row, 1);
    }

    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);
    return true;
}
