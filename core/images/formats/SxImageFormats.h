#pragma once

#include <functional>

#include <juce_graphics/juce_graphics.h>

class SxImageRgbaBytes;

//==============================================================================
/**
    PNG codec over libpng that keeps a photograph's print resolution.

    The decoder puts "resX" and "resY" (pixels per inch, from a pHYs chunk in metres)
    and "originalImageHadAlpha" into the image's properties; the encoder always writes
    a pHYs chunk from "resX"/"resY" (72 when absent). Images with an alpha channel or a
    transparency chunk decode as premultiplied ARGB, others as RGB.
*/
class SxPngImageFormat : public juce::ImageFileFormat
{
public:
    juce::String getFormatName() override                        { return "PNG"; }
    bool canUnderstand (juce::InputStream&) override;
    bool usesFileExtension (const juce::File&) override;
    juce::Image decodeImage (juce::InputStream&) override;
    bool writeImageToStream (const juce::Image&, juce::OutputStream&) override;

    /** Decodes straight into the system's image type, without a framework image and
        the copy from it: the same pixels as converting decodeImage's result (alpha
        included), no properties. Null when the stream is not a whole PNG. */
    static SxImageRgbaBytes* decodeToRgbaImage (juce::InputStream&);

    /** Encodes the system's image with its alpha, a row at a time, with the density
        of the properties' "resX"/"resY": the bytes writeImageToStream writes for the
        framework image toJuceImageInPlace makes of it, without making that image. */
    static bool writeRgbaToStream (const SxImageRgbaBytes& image, const juce::NamedValueSet& properties,
                                   juce::OutputStream& output);

    /** A whole PNG of 8-bit rows (channels 1: grey, 3: RGB, 4: RGBA), each filtered Sub,
        compressed in bands of rows that can be inflated apart: each band is one IDAT
        chunk ending at a full flush, and a private "stRP" chunk before them gives the
        rows per band. Any PNG reader reads it as one stream; decodeToRgbaImage inflates
        the bands side by side. fillRow (y, row) writes row y unfiltered. Empty when
        the sizes are out of range or the compressor fails. */
    static juce::MemoryBlock encodeInBands (int width, int height, int channels,
                                            const std::function<void (int, uint8_t*)>& fillRow);
};

//==============================================================================
/**
    JPEG codec over libjpeg(-turbo) that keeps print resolution and the application
    and comment markers through a load and a save.

    Decoding stores "resX"/"resY" (the JFIF density in dots per inch, else 72),
    "originalImageHadAlpha" (false), "markerCount" and, per kept marker i in file
    order, "Marker"+i (its code) and "MarkerData"+i (its payload as MemoryBlock
    base-64 text). Encoding writes the density from "resX"/"resY" and the kept markers
    after its own JFIF header, leaving out copied JFIF and Adobe headers (they would
    contradict the new stream) and setting a copied Exif orientation to upright
    (the loader has already turned the pixels).
*/
class SxJpegImageFormat : public juce::ImageFileFormat
{
public:
    SxJpegImageFormat() = default;

    /** Decoding reads the stream a piece at a time. A stream longer than this is
        refused before a byte of it is read. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 1 << 30;

    /** Pictures wider or taller than this are refused by decodeImage before their
        pixels are allocated (0, the default: only the image cap applies). Previews use
        a small bound. */
    void setMaximumSide (int side) noexcept                     { maxSide = side; }

    /** Quality 0..1; below 0 means the default 0.85, which is then kept. */
    void setQuality (float newQuality)                          { quality = newQuality; }
    float getQuality() const noexcept                           { return quality; }

    juce::String getFormatName() override                       { return "JPEG"; }
    bool canUnderstand (juce::InputStream&) override;
    bool usesFileExtension (const juce::File&) override;
    juce::Image decodeImage (juce::InputStream&) override;
    bool writeImageToStream (const juce::Image&, juce::OutputStream&) override;

    /** Writes the system's own image put over white (flattenOntoColour, done row by row
        as the rows are encoded: the image is left flattened), as writeImageToStream writes
        an opaque framework image of the same colours, with the resolution ("resX", "resY")
        and the copied markers taken from properties, as writeImageToStream takes them from
        the image's.

        Both write what the library writes in one pass with its defaults, the floating-point
        transform, Huffman tables optimised for the picture and the quality with baseline
        tables. A big picture is coded in strips of whole MCU rows on the band threads
        (getFilterThreadCount), read back as coefficients and coded as one scan with the
        tables made from the whole picture's counts: the same bytes, whatever the thread
        count. */
    bool writeRgbaToStream (SxImageRgbaBytes& image, const juce::NamedValueSet& properties,
                            juce::OutputStream& output);

    /** Decodes straight into a new image of the system's own type (the same pixels as
        decodeImage followed by the framework bridge, without the intermediate image and
        its properties); null on failure. */
    static SxImageRgbaBytes* decodeToRgbaImage (juce::InputStream&);

    /** As above, with the properties decodeImage gives its image (resolution and
        markers) added to properties when that is not null.

        A big single-scan picture (a megapixel and more, not progressive, not CMYK) is
        decoded in horizontal strips on the band threads (getFilterThreadCount), one
        decoder per strip over the whole file read into memory: each strip's decoder reads
        through the coded data above it and decodes only its own rows. The pixels are
        the same byte for byte; a strip decoder that fails or meets damaged or missing
        data hands the picture back to the one decoder. decodeImage does the same. Strips
        cost more processor time in all, so a machine whose load already fills its
        processors gets the one decoder (see setStripsWhenBusy). */
    static SxImageRgbaBytes* decodeToRgbaImage (juce::InputStream&, juce::NamedValueSet* properties);

    /** Full-size decodes so far that ended in strips (for tests and benchmarks). */
    static int getStripDecodeCount() noexcept;

    /** Decodes in strips whatever the machine's load (for tests and benchmarks, whose
        results must not depend on what else runs). */
    static void setStripsWhenBusy (bool evenWhenBusy) noexcept;

    /** As decodeToRgbaImage, reduced by the library while it decodes to the smallest
        eighth (fewestEighths/8 to 8/8 of each side, rounded up) that keeps at least
        minWidth x minHeight: a picture that will only be shown smaller is never decoded
        whole. */
    static SxImageRgbaBytes* decodeToRgbaImageAtLeast (juce::InputStream&, int minWidth, int minHeight,
                                                       int fewestEighths = 1);

    /** The eighths (fewestEighths to 8) decodeToRgbaImageAtLeast reduces a picture of
        that size to for minWidth x minHeight: the first whose sides, rounded up as the
        library rounds them, still hold that size; 8 when no size is asked for. */
    static int eighthsToKeep (int imageWidth, int imageHeight, int minWidth, int minHeight, int fewestEighths) noexcept;

    /** The picture's size from the frame header among the first bytes of a JPEG, without
        decoding; false when the bytes hold none. */
    static bool readFrameSize (const uint8_t* data, size_t size, int& width, int& height) noexcept;

    /** Whether the stream decodes as a JPEG to its last row with every row coming from
        its data (none made up past an early end). Nothing of the picture's size is
        kept: the rows are decoded into one row and dropped. */
    static bool decodesWhole (juce::InputStream&);

private:
    int qualityPercent();

    float quality = -1.0f;
    int maxSide = 0;
};

//==============================================================================
/**
    GIF decoder over giflib, in place of the framework's own, which trusts the file's
    LZW code size and frame geometry and can be crashed by a few bytes.

    Decodes the first frame as the framework did: an image of the frame's size,
    colours from the frame's own palette or else the global one, RGB unless a
    graphic control extension before the frame names a transparent index (then
    premultiplied ARGB with that index fully transparent, and
    "originalImageHadAlpha" true). A frame cut short keeps the rows decoded so far
    (the rest stays clear); one without a single whole row is refused. Frames over the image cap are refused before any pixel
    memory is allocated. Writing GIF is not supported.
*/
class SxGifImageFormat : public juce::ImageFileFormat
{
public:
    juce::String getFormatName() override                        { return "GIF"; }
    bool canUnderstand (juce::InputStream&) override;
    bool usesFileExtension (const juce::File&) override;
    juce::Image decodeImage (juce::InputStream&) override;
    bool writeImageToStream (const juce::Image&, juce::OutputStream&) override   { return false; }
};

namespace juce
{
    //==============================================================================
    /**
        Uncompressed image file format, used to cache images on disk and read them back
        without decoding cost: "JRA", width, height and an alpha flag (little-endian
        32-bit each), then the rows exactly as the framework's software image lays them
        out (RGB as blue, green, red; ARGB premultiplied as blue, green, red, alpha; rows
        padded to a multiple of 4 bytes).

        Files are recognised by their first three bytes whatever their name. Sizes that
        are zero, negative, over the image cap or longer than the stream are refused,
        and a file must hold all its pixel data. Single-channel images are not written:
        the flag cannot tell them from ARGB, so they would not read back.
    */
    class RAWJuceImageFormat : public ImageFileFormat
    {
    public:
        String getFormatName() override                         { return "JRA"; }
        bool canUnderstand (InputStream&) override;
        bool usesFileExtension (const File&) override;
        Image decodeImage (InputStream&) override;
        bool writeImageToStream (const Image&, OutputStream&) override;

        /** Bytes of one row as the file stores it. */
        static int lineStrideFor (int width, bool hasAlpha) noexcept;
    };
}

//==============================================================================
/**
    The system's default list of image formats, tried in this order: PNG, JPEG, GIF,
    JRA. Every decode "by content" in the system goes through these functions, so raw
    files and the resolution and marker properties are found wherever an image is read.
*/
namespace SxImageFormats
{
    /** The formats in search order, ending with a null entry. Made on first use. */
    juce::ImageFileFormat* const* getDefaultFormats();

    /** The first format that understands the stream (its position is restored), or null. */
    juce::ImageFileFormat* findFormatForStream (juce::InputStream& input);

    /** The first format that uses the file's extension, or null. */
    juce::ImageFileFormat* findFormatForFileExtension (const juce::File& file);

    /** Decodes by content; an invalid image when no format understands it. */
    juce::Image loadFrom (juce::InputStream& input);

    /** Decodes a file through an 8192-byte buffered stream. */
    juce::Image loadFrom (const juce::File& file);

    /** Decodes bytes in memory. */
    juce::Image loadFrom (const void* data, size_t size);
}
