/*
 * Checks the image-file layer: the PNG and JPEG formats' resolution, alpha and marker properties,
 * the direct decoders that fill SxImageRgbaBytes compared with the juce::Image route, the file
 * loader that picks TIFF or JPEG handling by name and turns JPEGs upright, and the handling of
 * damaged input. The helpers in the anonymous namespace encode through a juce::ImageFileFormat and
 * decode through SxImageFormats::loadFrom, so a test can edit the bytes in between. findChunk and
 * fixChunkCrc change PNG chunk fields and keep each CRC valid, so the decoder reaches the changed
 * value instead of rejecting the chunk. Reference files come straight from libpng and libjpeg
 * where a test needs input the encoders under test can't make.
 */
#include <gtest/gtest.h>

#include "core/images/SxImageBridge.h"
#include "core/images/SxImageLoader.h"
#include "core/images/exif/SxExifReader.h"
#include "ImageFilesTestHelpers.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

using namespace imagefiles_test;

namespace
{
    // These images are freed through release() and not delete, so unique_ptr needs this deleter; a
    // null pointer is skipped.
    struct Released
    {
        void operator() (SxImageRgbaBytes* i) const   { if (i != nullptr) i->release(); }
        void operator() (SxImageAlphaByte* i) const   { if (i != nullptr) i->release(); }
    };

    using ImagePtr = std::unique_ptr<SxImageRgbaBytes, Released>;

    // A failed write is reported through EXPECT_TRUE, but the test carries on with whatever bytes
    // were written.
    Bytes encode (juce::ImageFileFormat& format, const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (format.writeImageToStream (image, out));
        auto* p = static_cast<const uint8_t*> (out.getData());
        return Bytes (p, p + out.getDataSize());
    }

    juce::Image decode (const Bytes& bytes)
    {
        return SxImageFormats::loadFrom (bytes.data(), bytes.size());
    }

    // Reads a big-endian 32-bit value, the byte order PNG uses for chunk lengths and pHYs fields.
    uint32_t be32 (const uint8_t* p)    { return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3]; }

    /** Offset of a PNG chunk's type field, or 0. */
    size_t findChunk (const Bytes& png, const char* type)
    {
        // Starts after the 8-byte PNG signature. Each chunk is a 4-byte length, a 4-byte type, its
        // data and a 4-byte CRC, so the next one is 12 + length further on. A type field is never
        // at offset 0, so 0 can mean "not found".
        for (size_t pos = 8; pos + 12 <= png.size(); pos += 12 + be32 (&png[pos]))
            if (memcmp (&png[pos + 4], type, 4) == 0)
                return pos + 4;

        return 0;
    }

    void fixChunkCrc (Bytes& png, size_t typeOffset)
    {
        const uint32_t length = be32 (&png[typeOffset - 4]);
        // PNG computes the CRC over the type and the data. It is stored big-endian right after the
        // data, at typeOffset + 4 + length.
        const uint32_t crc = (uint32_t) crc32 (0, &png[typeOffset], 4 + length);

        for (int i = 0; i < 4; ++i)
            png[typeOffset + 4 + length + (size_t) i] = (uint8_t) (crc >> (24 - 8 * i));
    }

    // juce::Image copies share one set of pixel data, and the properties live there. So the
    // caller's image gets these values even when the returned copy is ignored, as at the resX line
    // in PngResolutionRoundTrips.
    juce::Image withProperties (juce::Image image, std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        for (auto& v : values)
            image.getProperties()->set (v.first, v.second);

        return image;
    }

    /** Colour at a point, compared with a tolerance for JPEG loss. */
    void expectColour (const SxImageRgbaBytes& image, int x, int y, juce::Colour expected, const std::string& what)
    {
        // The tolerance of 40 per channel allows for JPEG loss while still telling the test's pure
        // colours apart.
        const auto p = image.getPixel (x, y);
        EXPECT_NEAR (p.r, expected.getRed(), 40) << what << " at " << x << "," << y;
        EXPECT_NEAR (p.g, expected.getGreen(), 40) << what << " at " << x << "," << y;
        EXPECT_NEAR (p.b, expected.getBlue(), 40) << what << " at " << x << "," << y;
    }
}

//==============================================================================
TEST (ImageFiles, PngResolutionRoundTrips)
{
    SxPngImageFormat png;
    const auto picture = quadrantImage (8, 4);

    struct Case { juce::var resX, resY; uint32_t physX, physY; };
    // pHYs stores pixels per metre, and 1 inch is 39.3701 metres⁻¹… that is, 39.3701 inches per
    // metre. The expected values match dropping the fraction: 300 × 39.3701 = 11811.03 gives
    // 11811, and 150 × 39.3701 = 5905.5 gives 5905. With no resolution the file gets 2834. The
    // third case is 2835 per metre turned to inches in float, which must come back as exactly
    // 2835.
    const Case cases[] = {
        { juce::var(), juce::var(), 2834, 2834 },
        { 300, 150, 11811, 5905 },
        { (double) (2835.0f / 39.3701f), (double) (2835.0f / 39.3701f), 2835, 2835 },
    };

    for (auto& c : cases)
    {
        // A fresh copy for each case, so properties set for one case don't stay on the shared
        // picture.
        auto image = picture.createCopy();

        if (! c.resX.isVoid())
            withProperties (image, { { "resX", c.resX }, { "resY", c.resY } });

        auto bytes = encode (png, image);
        const size_t phys = findChunk (bytes, "pHYs");
        ASSERT_NE (phys, 0u);
        // phys points at the type field. The data follows it: X at +4, Y at +8, then the unit byte
        // at +12, where 1 means metres.
        EXPECT_EQ (be32 (&bytes[phys + 4]), c.physX);
        EXPECT_EQ (be32 (&bytes[phys + 8]), c.physY);
        EXPECT_EQ (bytes[phys + 12], 1);

        auto back = decode (bytes);
        ASSERT_TRUE (back.isValid());
        // The check uses exact equality with float division, so the decoder must compute the
        // resolution in float the same way.
        EXPECT_EQ ((double) back.getProperties()->getWithDefault ("resX", 0), (double) ((float) c.physX / 39.3701f));
        EXPECT_EQ ((double) back.getProperties()->getWithDefault ("resY", 0), (double) ((float) c.physY / 39.3701f));
        EXPECT_FALSE ((bool) back.getProperties()->getWithDefault ("originalImageHadAlpha", true));
        // An opaque PNG decodes to an RGB image, and originalImageHadAlpha is false.
        EXPECT_EQ (back.getFormat(), juce::Image::RGB);
    }

    // 2835 per metre reads as 72.009..., not rounded to 72.
    auto bytes = encode (png, withProperties (picture.createCopy(), { { "resX", 72.009 }, { "resY", 72.009 } }));
    EXPECT_NEAR ((double) decode (bytes).getProperties()->getWithDefault ("resX", 0), 72.009, 0.0005);

    // Unit 0 (no unit) gives no resolution properties.
    const size_t phys = findChunk (bytes, "pHYs");
    // Sets the pHYs unit byte to 0. The CRC is recomputed, or the changed chunk would not be read
    // as valid.
    bytes[phys + 12] = 0;
    fixChunkCrc (bytes, phys);
    auto noUnit = decode (bytes);
    ASSERT_TRUE (noUnit.isValid());
    EXPECT_FALSE (noUnit.getProperties()->contains ("resX"));
    EXPECT_FALSE (noUnit.getProperties()->contains ("resY"));
}

TEST (ImageFiles, PngAlphaIsPremultipliedAndRoundTrips)
{
    // The image is created cleared, so the four pixels not set here are fully transparent.
    juce::Image image (juce::Image::ARGB, 3, 2, true);
    image.setPixelAt (0, 0, juce::Colour ((uint8_t) 200, (uint8_t) 100, (uint8_t) 50, (uint8_t) 128));
    image.setPixelAt (2, 1, juce::Colours::white);

    SxPngImageFormat png;
    auto back = decode (encode (png, image));
    ASSERT_EQ (back.getFormat(), juce::Image::ARGB);
    EXPECT_TRUE ((bool) back.getProperties()->getWithDefault ("originalImageHadAlpha", false));

    // Premultiplied storage loses a little of a half-transparent colour each way.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const auto a = back.getPixelAt (x, y), b = image.getPixelAt (x, y);
            EXPECT_EQ (a.getAlpha(), b.getAlpha()) << x << "," << y;
            EXPECT_NEAR (a.getRed(), b.getRed(), 2) << x << "," << y;
            EXPECT_NEAR (a.getGreen(), b.getGreen(), 2) << x << "," << y;
            EXPECT_NEAR (a.getBlue(), b.getBlue(), 2) << x << "," << y;
        }
}

// Writing SxImageRgbaBytes rows directly must give the same file, byte for byte, as converting
// them to a juce::Image with the same resX and resY and writing that through the format.
TEST (ImageFiles, PngFromTheOwnRowsIsTheFrameworkImagesFile)
{
    // Every alpha with colours across the range, and opaque and transparent pixels.
    SxImageRgbaBytes image (256, 3);

    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 3; ++y)
            image.setPixel (SxPixel { (uint8_t) (y == 2 ? 255 : x), (uint8_t) (255 - x), (uint8_t) (x * 7),
                                      (uint8_t) (y * 100 + x / 3) }.toWord(), x, y);

    juce::NamedValueSet properties;
    properties.set ("resX", 300.0);
    properties.set ("resY", 150.0);

    juce::MemoryOutputStream direct;
    // The properties are passed separately here, while the framework route carries them on the
    // image.
    ASSERT_TRUE (SxPngImageFormat::writeRgbaToStream (image, properties, direct));

    SxImageRgbaBytes copy (image);
    auto framework = copy.toJuceImageInPlace();
    *framework.getProperties() = properties;
    SxPngImageFormat png;
    juce::MemoryOutputStream viaFramework;
    ASSERT_TRUE (png.writeImageToStream (framework, viaFramework));

    EXPECT_TRUE (direct.getMemoryBlock() == viaFramework.getMemoryBlock());
}

TEST (ImageFiles, JpegsDecodeReducedByEighthsToTheSizeAskedFor)
{
    // The helpers build an 800 x 600 picture, so each eighth is 100 x 75.
    const auto bytes = encodeJpeg (quadrantImage (800, 600));
    const auto decode = [&bytes] (int minWidth, int minHeight, int fewest)
    {
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        return std::unique_ptr<SxImageRgbaBytes> (SxJpegImageFormat::decodeToRgbaImageAtLeast (in, minWidth, minHeight, fewest));
    };

    // The smallest eighth holding both sides, rounded up as the library rounds, never
    // below the fewest eighths allowed; a size beyond the picture gets the whole.
    struct Case { int minWidth, minHeight, fewest, width, height; };
    // Example: {100, 76, 1} needs a height of at least 76; one eighth gives 75, so two eighths
    // (200 x 150) are decoded. {64, 36, 7} would fit in one eighth, but fewest raises it to 700 x
    // 525. {701, 1} needs all 8 eighths.
    const Case cases[] = { { 64, 36, 1, 100, 75 }, { 101, 10, 1, 200, 150 }, { 100, 76, 1, 200, 150 },
                           { 700, 10, 1, 700, 525 }, { 701, 1, 1, 800, 600 }, { 64, 36, 7, 700, 525 },
                           { 5000, 5000, 1, 800, 600 } };

    for (const auto& c : cases)
    {
        const auto image = decode (c.minWidth, c.minHeight, c.fewest);
        ASSERT_NE (image, nullptr) << c.minWidth;
        EXPECT_EQ (image->width, c.width) << c.minWidth << "x" << c.minHeight;
        EXPECT_EQ (image->height, c.height) << c.minWidth << "x" << c.minHeight;
    }

    // Whole, it is the ordinary decode's picture.
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    const std::unique_ptr<SxImageRgbaBytes> whole (SxJpegImageFormat::decodeToRgbaImage (in));
    ASSERT_NE (whole, nullptr);
    // The full size through the reduced decoder must equal the ordinary decode pixel for pixel.
    EXPECT_TRUE (decode (800, 600, 1)->equals (*whole));

    // A damaged file gives nothing.
    juce::MemoryInputStream cut (bytes.data(), 40, false);
    // Only the first 40 bytes are given, too few for any scan data.
    EXPECT_EQ (SxJpegImageFormat::decodeToRgbaImageAtLeast (cut, 10, 10), nullptr);
}

TEST (ImageFiles, JpegDensityBecomesResolution)
{
    SxJpegImageFormat jpeg;
    const auto picture = quadrantImage (16, 8);

    struct Case { int resX, resY, units, expectedX, expectedY; };
    // The cases give file density, units byte and expected result. Dots per inch (unit 1) pass
    // through as they are. A density of 1 on either axis gives 72 on both, and so do unit 2 and
    // unit 0.
    const Case cases[] = {
        { 300, 300, 1, 300, 300 },
        { 300, 150, 1, 300, 150 },
        { 96, 1, 1, 72, 72 },
        { 1, 1, 1, 72, 72 },
        { 300, 300, 2, 72, 72 },
        { 300, 300, 0, 72, 72 },
    };

    for (auto& c : cases)
    {
        auto bytes = encode (jpeg, withProperties (picture.createCopy(), { { "resX", c.resX }, { "resY", c.resY } }));
        auto segments = listSegments (bytes);
        ASSERT_EQ (segments[0].marker, 0xE0);
        // The encoder's APP0 (JFIF) segment comes first. Its payload holds X density at bytes 8–9
        // and Y density at 10–11, big-endian.
        EXPECT_EQ ((segments[0].payload[8] << 8) | segments[0].payload[9], c.resX);
        EXPECT_EQ ((segments[0].payload[10] << 8) | segments[0].payload[11], c.resY);

        // Offset 2 skips SOI and 4 skips the APP0 marker and length, so byte 7 of the payload is
        // the JFIF units field. It is changed after encoding, so the decoder sees each unit value
        // with the same densities.
        bytes[2 + 4 + 7] = (uint8_t) c.units;
        auto back = decode (bytes);
        ASSERT_TRUE (back.isValid());
        EXPECT_EQ ((int) back.getProperties()->getWithDefault ("resX", 0), c.expectedX);
        EXPECT_EQ ((int) back.getProperties()->getWithDefault ("resY", 0), c.expectedY);
        EXPECT_FALSE ((bool) back.getProperties()->getWithDefault ("originalImageHadAlpha", true));
    }
}

TEST (ImageFiles, JpegMarkersAreKeptInOrderAndWrittenOnce)
{
    ExifBuilder exif;
    // Tag 274 is the Exif orientation tag, and 6 asks for a quarter turn.
    exif.addShort (0, 274, { 6 });
    const Bytes icc = textBytes (std::string ("ICC_PROFILE") + '\0' + "profile");
    const Bytes comment = textBytes ("a comment");
    const Bytes adobe { 'A', 'd', 'o', 'b', 'e', 0x64, 0, 0, 0, 0, 0, 1 };

    // The encoder's APP0 is removed first, so the decoded markers are exactly the four inserted,
    // in file order.
    auto source = insertSegments (removeSegments (encodeJpeg (quadrantImage (16, 8)), 0xE0),
                                  { { 0xE1, exif.buildPayload() }, { 0xE2, icc }, { 0xEE, adobe }, { 0xFE, comment } });
    auto decoded = decode (source);
    ASSERT_TRUE (decoded.isValid());
    auto& props = *decoded.getProperties();
    // Markers are numbered in file order: 225 = 0xE1 (Exif), 226 = 0xE2 (ICC), 238 = 0xEE (Adobe),
    // 254 = 0xFE (comment). Each payload is kept base64-encoded under MarkerData<n>.
    EXPECT_EQ ((int) props["markerCount"], 4);
    EXPECT_EQ ((int) props["Marker0"], 225);
    EXPECT_EQ ((int) props["Marker1"], 226);
    EXPECT_EQ ((int) props["Marker2"], 238);
    EXPECT_EQ ((int) props["Marker3"], 254);

    juce::MemoryBlock iccBack;
    ASSERT_TRUE (iccBack.fromBase64Encoding (props["MarkerData1"].toString()));
    EXPECT_EQ (Bytes ((const uint8_t*) iccBack.getData(), (const uint8_t*) iccBack.getData() + iccBack.getSize()), icc);

    SxJpegImageFormat jpeg;
    // Saving the decoded image re-emits the stored markers from its properties.
    auto saved = listSegments (encode (jpeg, decoded));
    std::vector<int> order;

    for (auto& s : saved)
        if (s.marker >= 0xE0 || s.marker == 0xFE)
            order.push_back (s.marker);

    // The encoder's own JFIF header, then the copied markers; the Adobe one is left out.
    EXPECT_EQ (order, (std::vector<int> { 0xE0, 0xE1, 0xE2, 0xFE }));

    // The copied Exif block now says upright, since the loader turns the pixels.
    auto exifOut = saved[1].payload;
    auto exifIn = exif.buildPayload();
    ASSERT_EQ (exifOut.size(), exifIn.size());
    // setExifOrientationUpright changes the reference payload in place, and it returns 1 for the
    // one tag changed here. The saved block must match it byte for byte.
    EXPECT_EQ (setExifOrientationUpright (exifIn.data(), exifIn.size()), 1);
    EXPECT_EQ (exifOut, exifIn);
}

TEST (ImageFiles, JpegJfifMarkerIsKeptButNotWrittenTwice)
{
    auto source = encodeJpeg (quadrantImage (16, 8));
    // The encoder's own JFIF header is stored as a marker property like any other.
    auto decoded = decode (source);
    EXPECT_EQ ((int) decoded.getProperties()->getWithDefault ("markerCount", 0), 1);
    EXPECT_EQ ((int) decoded.getProperties()->getWithDefault ("Marker0", 0), 224);

    SxJpegImageFormat jpeg;
    int app0 = 0;

    // Counts APP0 segments. The stored JFIF marker and the encoder's own header must come out as
    // one.
    for (auto& s : listSegments (encode (jpeg, decoded)))
        app0 += s.marker == 0xE0;

    EXPECT_EQ (app0, 1);

    // With no APP0 and nothing else to copy, no markerCount property is set at all.
    auto bare = decode (removeSegments (source, 0xE0));
    ASSERT_TRUE (bare.isValid());
    EXPECT_FALSE (bare.getProperties()->contains ("markerCount"));
}

TEST (ImageFiles, JpegDefaultQualityIsKeptForLaterWrites)
{
    SxJpegImageFormat jpeg;
    const auto picture = quadrantImage (16, 16);
    // Only the first write sets the quality, to 0.85. The second write with that quality must give
    // identical bytes.
    auto first = encode (jpeg, picture);
    EXPECT_EQ (jpeg.getQuality(), 0.85f);
    auto second = encode (jpeg, picture);
    EXPECT_EQ (first, second);

    TempFolder temp;
    resetJpegExifInfo();
    loadJpegExifInfo (temp.write ("q.jpg", second).getFullPathName().toRawUTF8(), 5);
    // The quality guessed from the quantisation tables of the written file is 85, which matches
    // 0.85.
    EXPECT_EQ (getJpegImageInfo().qualityGuess, 85);
}

TEST (ImageFiles, DefaultListFindsFormatsByContentAndExtension)
{
    // The list ends with a null pointer, and it sets the order in which formats are tried.
    auto* const* list = SxImageFormats::getDefaultFormats();
    std::vector<juce::String> names;

    for (auto* const* f = list; *f != nullptr; ++f)
        names.push_back ((*f)->getFormatName());

    EXPECT_EQ (names, (std::vector<juce::String> { "PNG", "JPEG", "GIF", "JRA" }));

    SxPngImageFormat png;
    const auto pngBytes = encode (png, quadrantImage (4, 4));
    const auto jpegBytes = encodeJpeg (quadrantImage (4, 4));

    for (auto [bytes, name] : { std::pair<Bytes, const char*> { pngBytes, "PNG" }, { jpegBytes, "JPEG" } })
    {
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        auto* f = SxImageFormats::findFormatForStream (in);
        ASSERT_NE (f, nullptr);
        EXPECT_EQ (f->getFormatName(), name);
        // Finding a format by content must leave the stream at 0, so that format can then decode
        // from the start.
        EXPECT_EQ (in.getPosition(), 0);
    }

    // Extensions are matched without regard to case; an unknown one gives null.
    EXPECT_EQ (SxImageFormats::findFormatForFileExtension (juce::File ("/x/a.JPEG"))->getFormatName(), "JPEG");
    EXPECT_EQ (SxImageFormats::findFormatForFileExtension (juce::File ("/x/a.jra"))->getFormatName(), "JRA");
    EXPECT_EQ (SxImageFormats::findFormatForFileExtension (juce::File ("/x/a.txt")), nullptr);
}

//==============================================================================
TEST (ImageFiles, TiffRouteIsChosenByTheEndOfTheName)
{
    struct Case { const char* name; bool tiff; bool jpeg; };
    // The match is on the end of the name, without regard to case and with no dot needed, so
    // "phototif" and "xjpg" count. "gif" is not "tif", and ".jpe" is neither.
    const Case cases[] = {
        { "PHOTO.TIF", true, false }, { "photo.tiff", true, false }, { "scan.Tif", true, false },
        { "phototif", true, false }, { "photo.gif", false, false }, { "photo.png", false, false },
        { "a.JPG", false, true }, { "a.jpeg", false, true }, { "photo.jpe", false, false }, { "xjpg", false, true },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (isTiffFileName (c.name), c.tiff) << c.name;
        EXPECT_EQ (isJpegFileName (c.name), c.jpeg) << c.name;
    }
}

TEST (ImageFiles, OrientationTurnsJpegsUpright)
{
    TempFolder temp;
    const int w = 32, h = 16;
    const auto red = juce::Colours::red, green = juce::Colours::lime, blue = juce::Colours::blue, white = juce::Colours::white;

    // Expected colours of the result's quadrants (top-left, top-right, bottom-left, bottom-right).
    struct Case { int orientation; bool turned; bool quarter; juce::Colour tl, tr, bl, br; };
    // The helpers' quadrant picture has red, lime, blue and white from top-left to bottom-right,
    // as in case 1. Only 3 (half turn), 6 and 8 (quarter turns) change the result; the mirrored
    // values 2, 4, 5, 7 and the out-of-range 9 leave the pixels as read. For 6 the old bottom-left
    // (blue) moves to top-left, a clockwise turn.
    const Case cases[] = {
        { 1, false, false, red, green, blue, white },
        { 2, false, false, red, green, blue, white },
        { 3, true, false, white, blue, green, red },
        { 4, false, false, red, green, blue, white },
        { 5, false, false, red, green, blue, white },
        { 6, true, true, blue, red, white, green },
        { 7, false, false, red, green, blue, white },
        { 8, true, true, green, white, red, blue },
        { 9, false, false, red, green, blue, white },
    };

    for (auto& c : cases)
    {
        ExifBuilder exif;
        exif.addShort (0, 274, { c.orientation });
        // Decoder warnings go to stderr. They are captured and thrown away to keep the test output
        // clean.
        testing::internal::CaptureStderr();
        ImagePtr image (loadImageFileWithOrientation (temp.write ("o" + juce::String (c.orientation) + ".jpg", jpegWithExif (exif, w, h))));
        testing::internal::GetCapturedStderr();
        ASSERT_NE (image, nullptr);

        // A quarter turn swaps the sides: 32 x 16 becomes 16 x 32.
        const int rw = c.quarter ? h : w, rh = c.quarter ? w : h;
        ASSERT_EQ (image->width, rw) << c.orientation;
        ASSERT_EQ (image->height, rh) << c.orientation;
        const auto what = "orientation " + std::to_string (c.orientation);
        // Each quadrant is sampled at its centre, away from the edges where JPEG blocks blur
        // colours.
        expectColour (*image, rw / 4, rh / 4, c.tl, what);
        expectColour (*image, rw * 3 / 4, rh / 4, c.tr, what);
        expectColour (*image, rw / 4, rh * 3 / 4, c.bl, what);
        expectColour (*image, rw * 3 / 4, rh * 3 / 4, c.br, what);
    }

    // Only names ending in JPG or JPEG are turned; the content still decides the decoder.
    ExifBuilder six;
    six.addShort (0, 274, { 6 });

    for (auto name : { "photo.png", "photo.jpe" })
    {
        // The same Exif orientation 6 under these names leaves the width at 32, so no turn was
        // made.
        ImagePtr image (loadImageFileWithOrientation (temp.write (name, jpegWithExif (six, w, h))));
        ASSERT_NE (image, nullptr) << name;
        EXPECT_EQ (image->width, w) << name;
    }
}

TEST (ImageFiles, TiffIsReadTopRowFirst)
{
    TempFolder temp;
    const auto file = temp.file ("scan.Tif");

    {
        TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE (tiff, nullptr);
        TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, 2);
        // Four 8-bit samples per pixel. The fourth is marked as associated alpha, which means
        // premultiplied colours.
        TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        uint16_t extra[] = { EXTRASAMPLE_ASSOCALPHA };
        TIFFSetField (tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        uint8_t rows[2][8] = { { 10, 20, 30, 255, 40, 50, 60, 128 }, { 70, 80, 90, 255, 100, 110, 120, 0 } };
        TIFFWriteScanline (tiff, rows[0], 0, 0);
        TIFFWriteScanline (tiff, rows[1], 1, 0);
        TIFFClose (tiff);
    }

    ImagePtr image (loadImageFileWithOrientation (file));
    ASSERT_NE (image, nullptr);
    ASSERT_EQ (image->width, 2);
    ASSERT_EQ (image->height, 2);
    // sxPackColour takes alpha first. The stored samples come through as they are, even the
    // alpha-0 pixel with non-zero colour. Row 0 of the file is the image's top row.
    EXPECT_EQ (image->getPixel (0, 0).toWord(), sxPackColour (255, 10, 20, 30));
    EXPECT_EQ (image->getPixel (1, 0).toWord(), sxPackColour (128, 40, 50, 60));
    EXPECT_EQ (image->getPixel (0, 1).toWord(), sxPackColour (255, 70, 80, 90));
    EXPECT_EQ (image->getPixel (1, 1).toWord(), sxPackColour (0, 100, 110, 120));

    // A PNG named like a TIFF is not given to the framework decoders.
    SxPngImageFormat png;
    EXPECT_EQ (loadImageFileWithOrientation (temp.write ("fake.tif", encode (png, quadrantImage (4, 4)))), nullptr);
}

TEST (ImageFiles, DecodingBytesAndStreams)
{
    SxPngImageFormat png;
    const auto bytes = encode (png, quadrantImage (4, 2));

    // A null pointer, a zero length or unrecognised bytes each give null, not a crash.
    EXPECT_EQ (createRgbaImageFromData (nullptr, 10, nullptr), nullptr);
    EXPECT_EQ (createRgbaImageFromData (bytes.data(), 0, nullptr), nullptr);
    EXPECT_EQ (createAlphaImageFromData (nullptr, 0, nullptr), nullptr);
    EXPECT_EQ (createRgbaImageFromData ("nonsense", 8, nullptr), nullptr);

    ImagePtr fromBytes (createRgbaImageFromData (bytes.data(), (int) bytes.size(), nullptr));
    ASSERT_NE (fromBytes, nullptr);
    // The top-left quadrant of the helper picture is pure red.
    EXPECT_EQ (fromBytes->getPixel (0, 0).toWord(), sxPackColour (255, 255, 0, 0));

    // A stream wins over the bytes.
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    ImagePtr fromStream (createRgbaImageFromData ("nonsense", 8, &stream));
    ASSERT_NE (fromStream, nullptr);
    EXPECT_TRUE (fromStream->equals (*fromBytes));

    // The alpha image keeps one byte per pixel, taken from the decoded colour.
    std::unique_ptr<SxImageAlphaByte, Released> grey (createAlphaImageFromData (bytes.data(), (int) bytes.size(), nullptr));
    ASSERT_NE (grey, nullptr);
    EXPECT_EQ (grey->getValue (0, 0), 85);      // red: (255 + 0 + 0) / 3
    EXPECT_EQ (grey->getValue (3, 1), 255);     // white
}

TEST (ImageFiles, DamagedFilesGiveNoImage)
{
    TempFolder temp;
    SxPngImageFormat png;
    const auto pngBytes = encode (png, quadrantImage (64, 64));
    const auto jpegBytes = encodeJpeg (quadrantImage (64, 64));

    // Oversized headers: PNG IHDR and JPEG frame sizes far beyond the image cap.
    auto hugePng = pngBytes;
    const size_t ihdr = findChunk (hugePng, "IHDR");
    // Sets the IHDR width (data at +4) and height (+8) to 0x00010000, that is 65536 per side.
    for (int i = 0; i < 4; ++i) { hugePng[ihdr + 4 + (size_t) i] = i == 1 ? 0x01 : 0; hugePng[ihdr + 8 + (size_t) i] = i == 1 ? 0x01 : 0; }
    fixChunkCrc (hugePng, ihdr);

    auto hugeJpeg = jpegBytes;
    for (size_t i = 2; i + 9 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0)
        {
            // After an SOF0 marker (0xFF 0xC0) come a 2-byte length and a 1-byte precision, so
            // +5..+8 are the height and width. Each becomes 65535.
            hugeJpeg[i + 5] = hugeJpeg[i + 6] = hugeJpeg[i + 7] = hugeJpeg[i + 8] = 0xFF;
            break;
        }

    // A hand-made TIFF header claiming 100000 x 100000 pixels.
    Bytes hugeTiff { 'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0,
                     0x00, 0x01, 4, 0, 1, 0, 0, 0, 0xA0, 0x86, 0x01, 0,
                     0x01, 0x01, 4, 0, 1, 0, 0, 0, 0xA0, 0x86, 0x01, 0,
                     0, 0, 0, 0 };

    struct Case { const char* name; Bytes bytes; };
    // These cover truncated data, a header with no data, oversized sizes for each format, an empty
    // file and a truncated TIFF header. The loader must return null for every one of them.
    const Case cases[] = {
        { "cut.png", Bytes (pngBytes.begin(), pngBytes.begin() + (long) pngBytes.size() / 2) },
        { "header.png", Bytes (pngBytes.begin(), pngBytes.begin() + 20) },
        { "huge.png", hugePng },
        { "header.jpg", Bytes (jpegBytes.begin(), jpegBytes.begin() + 100) },
        { "huge.jpg", hugeJpeg },
        { "huge.tif", hugeTiff },
        { "empty.jpg", {} },
        { "cut.tiff", Bytes (hugeTiff.begin(), hugeTiff.begin() + 12) },
    };

    for (auto& c : cases)
    {
        testing::internal::CaptureStderr();
        ImagePtr image (loadImageFileWithOrientation (temp.write (c.name, c.bytes)));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ (image, nullptr) << c.name;
    }

    // A file that doesn't exist also gives null, by either route.
    EXPECT_EQ (loadImageFileWithOrientation (temp.file ("missing.jpg")), nullptr);
    EXPECT_EQ (loadImageFileWithOrientation (temp.file ("missing.tif")), nullptr);
}

TEST (ImageFiles, DecodingStraightIntoTheOwnImageKeepsTheFrameworkRoutesPixelsAndProperties)
{
    // Detail in every pixel, an Exif block and a density, so any pixel or property can differ.
    juce::Image picture (juce::Image::RGB, 45, 37, false);

    // The pixels vary with both x and y, so a shifted row or swapped channel shows up.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            picture.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 5), (uint8_t) (y * 7), (uint8_t) ((x * y) & 0xff)));

    picture.getProperties()->set ("resX", 300);
    picture.getProperties()->set ("resY", 150);
    ExifBuilder exif;
    exif.addShort (0, 274, { 6 });
    const auto bytes = insertSegments (encodeJpeg (picture), { { 0xE1, exif.buildPayload() } });

    juce::MemoryInputStream frameworkIn (bytes.data(), bytes.size(), false);
    SxJpegImageFormat jpeg;
    // The framework route decodes into a juce::Image together with its properties.
    const auto framework = jpeg.decodeImage (frameworkIn);
    ASSERT_TRUE (framework.isValid());

    juce::NamedValueSet properties;
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    // The direct route fills the given NamedValueSet. It must equal the framework image's
    // properties: resolution, alpha flag and markers.
    const ImagePtr own (SxJpegImageFormat::decodeToRgbaImage (in, &properties));
    ASSERT_NE (own, nullptr);

    EXPECT_TRUE (own->equals (SxImageRgbaBytes (framework)));
    EXPECT_TRUE (properties == *framework.getProperties());
    EXPECT_EQ ((int) properties["resX"], 300);
    EXPECT_EQ ((int) properties["markerCount"], 2);   // the JFIF header and the Exif block
}

namespace
{
    /** A PNG written by libpng itself in any colour type: rows of raw samples from
        sample (x, y, channel), a palette and a tRNS chunk when given. */
    Bytes writePngWithLibpng (int w, int h, int colourType, int bitDepth, bool interlaced,
                              const std::function<int (int, int, int)>& sample,
                              const std::vector<png_color>& palette = {}, const std::vector<png_byte>& transparency = {})
    {
        // The output callback appends each piece libpng writes to `out`, which is passed as the io
        // pointer.
        Bytes out;
        png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct (png);
        png_set_write_fn (png, &out, [] (png_structp p, png_bytep data, size_t length)
        {
            auto* bytes = static_cast<Bytes*> (png_get_io_ptr (p));
            bytes->insert (bytes->end(), data, data + length);
        }, nullptr);
        png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, bitDepth, colourType,
                      interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

        if (! palette.empty())
            png_set_PLTE (png, info, palette.data(), (int) palette.size());

        if (! transparency.empty())
            png_set_tRNS (png, info, transparency.data(), (int) transparency.size(), nullptr);

        png_write_info (png, info);
        // Read after png_write_info so it reflects the colour type, e.g. 4 channels for RGBA and 1
        // for palette or grey.
        const int channels = png_get_channels (png, info);
        // Rows start zeroed, which the packed-bit case below needs because it ORs samples in.
        std::vector<std::vector<png_byte>> rows ((size_t) h, std::vector<png_byte> (png_get_rowbytes (png, info)));

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c)
                {
                    const int v = sample (x, y, c);
                    auto& row = rows[(size_t) y];

                    if (bitDepth == 16)
                    {
                        // 16-bit samples are stored big-endian, as PNG requires.
                        row[(size_t) ((x * channels + c) * 2)] = (png_byte) (v >> 8);
                        row[(size_t) ((x * channels + c) * 2 + 1)] = (png_byte) v;
                    }
                    else if (bitDepth == 8)
                    {
                        row[(size_t) (x * channels + c)] = (png_byte) v;
                    }
                    else
                    {
                        // For fewer than 8 bits, the leftmost pixel sits in the high bits. Example
                        // at 2 bits: perByte = 4, so x = 0 goes to bit 6 and x = 3 to bit 0 of
                        // byte 0, and x = 4 starts byte 1.
                        const int perByte = 8 / bitDepth, bit = 8 - bitDepth * (x % perByte + 1);
                        row[(size_t) (x / perByte)] = (png_byte) (row[(size_t) (x / perByte)] | (v << bit));
                    }
                }

        std::vector<png_bytep> pointers;

        for (auto& r : rows)
            pointers.push_back (r.data());

        // The rows are written in order; for an Adam7 file libpng interlaces them itself.
        png_write_image (png, pointers.data());
        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        return out;
    }
}

TEST (ImageFiles, PngsDecodedStraightIntoTheOwnImageMatchTheFrameworkRoute)
{
    // Every alpha value meets many colours, so each premultiplication's rounding shows.
    const auto rich = [] (int x, int y, int c) { return (x * 37 + y * 11 + c * 71 + (x * y) % 13) & 0xff; };
    const std::vector<png_color> palette { { 250, 10, 20 }, { 3, 200, 90 }, { 128, 129, 130 }, { 7, 8, 9 } };

    struct Case { const char* name; Bytes bytes; };
    const Case cases[] =
    {
        { "RGBA, every alpha", writePngWithLibpng (64, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, rich) },
        { "RGBA, interlaced", writePngWithLibpng (31, 17, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, rich) },
        { "RGB", writePngWithLibpng (33, 9, PNG_COLOR_TYPE_RGB, 8, false, rich) },
        { "RGB, 16 bits", writePngWithLibpng (20, 7, PNG_COLOR_TYPE_RGB, 16, false,
                                              [] (int x, int y, int c) { return (x * 3001 + y * 977 + c * 20011) & 0xffff; }) },
        { "grey and alpha", writePngWithLibpng (40, 12, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, rich) },
        { "grey, 2 bits", writePngWithLibpng (13, 5, PNG_COLOR_TYPE_GRAY, 2, false, [] (int x, int y, int) { return (x + y) & 3; }) },
        { "palette with transparency", writePngWithLibpng (16, 6, PNG_COLOR_TYPE_PALETTE, 8, false,
                                                           [] (int x, int y, int) { return (x + 2 * y) & 3; },
                                                           palette, { 0, 77, 255 }) },
    };

    SxPngImageFormat format;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryInputStream frameworkIn (c.bytes.data(), c.bytes.size(), false);
        const auto framework = format.decodeImage (frameworkIn);
        ASSERT_TRUE (framework.isValid());

        juce::MemoryInputStream in (c.bytes.data(), c.bytes.size(), false);
        const ImagePtr own (SxPngImageFormat::decodeToRgbaImage (in));
        ASSERT_NE (own, nullptr);
        // Both routes must agree exactly, including premultiplication rounding, 16-bit reduction,
        // grey expansion and palette lookup.
        EXPECT_TRUE (own->equals (SxImageRgbaBytes (framework)));

        // The loader by content takes the same route.
        const ImagePtr loaded (createRgbaImageFromData (c.bytes.data(), (int) c.bytes.size(), nullptr));
        ASSERT_NE (loaded, nullptr);
        EXPECT_TRUE (loaded->equals (*own));
    }

    // A cut-short file gives nothing.
    const auto& whole = cases[0].bytes;
    // Half of the RGBA file: the direct decoder must return null rather than part of an image.
    juce::MemoryInputStream cut (whole.data(), whole.size() / 2, false);
    EXPECT_EQ (SxPngImageFormat::decodeToRgbaImage (cut), nullptr);
}

TEST (ImageFiles, LoaderDecodesJpegsAsTheFrameworkRouteDoes)
{
    // A colour JPEG from the encoder and a greyscale one written with the library itself.
    Bytes grey;
    {
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error (&errors);
        jpeg_create_compress (&info);
        // jpeg_mem_dest allocates the output buffer itself, so it is copied into `grey` and then
        // released with free.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest (&info, &buffer, &size);
        info.image_width = 9;
        info.image_height = 5;
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults (&info);
        jpeg_start_compress (&info, TRUE);
        uint8_t row[9];

        for (int y = 0; y < 5; ++y)
        {
            for (int x = 0; x < 9; ++x)
                row[x] = (uint8_t) (x * 28 + y);

            JSAMPROW r = row;
            jpeg_write_scanlines (&info, &r, 1);
        }

        jpeg_finish_compress (&info);
        jpeg_destroy_compress (&info);
        grey.assign (buffer, buffer + size);
        free (buffer);
    }

    TempFolder temp;

    for (auto& bytes : { encodeJpeg (quadrantImage (33, 17), 0.8f), grey })
    {
        ImagePtr loaded (loadImageFileWithOrientation (temp.write ("same.jpg", bytes)));
        ASSERT_NE (loaded, nullptr);

        SxJpegImageFormat jpeg;
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        // The framework decode, turned into the own image type, is the reference for the loader's
        // output.
        SxImageRgbaBytes viaFramework (jpeg.decodeImage (in));
        EXPECT_TRUE (loaded->equals (viaFramework));
    }
}

TEST (ImageFiles, JpegMarkerPropertiesAreCheckedBeforeUse)
{
    // Properties may come from anywhere: undecodable data gives an empty marker, and
    // codes that are not application or comment markers are not written at all.
    const auto abc = juce::MemoryBlock ("abc", 3).toBase64Encoding();

    struct Case { int code; juce::String data; bool written; size_t payload; };
    // Each case gives a marker code, the stored data, whether the segment is written, and its
    // payload size. 0xD9 (end of image) and 0xF0 are not APPn or comment codes, so they are
    // dropped. Bad data for a valid code still writes the segment, but empty.
    const Case cases[] = {
        { 0xFE, abc, true, 3 },
        { 0xFE, "99999999.abc", true, 0 },
        { 0xFE, "12.a", true, 0 },
        { 0xFE, "no dot", true, 0 },
        { 0xE5, "", true, 0 },
        { 0xD9, abc, false, 0 },
        { 0xF0, abc, false, 0 },
    };

    for (auto& c : cases)
    {
        SxJpegImageFormat jpeg;
        auto image = withProperties (quadrantImage (8, 8), { { "markerCount", 1 }, { "Marker0", c.code }, { "MarkerData0", c.data } });
        auto bytes = encode (jpeg, image);
        auto segments = listSegments (bytes);
        int found = 0;

        for (auto& s : segments)
            if (s.marker == c.code)
            {
                ++found;
                EXPECT_EQ (s.payload.size(), c.payload) << c.data;
            }

        EXPECT_EQ (found, c.written ? 1 : 0) << std::hex << c.code;
        // Whatever the marker properties held, the written file must still decode.
        EXPECT_TRUE (decode (bytes).isValid());
    }
}

TEST (ImageFiles, AJpegLargerThanOneReadPieceDecodesAsTheLibraryDecodesIt)
{
    // Noise codes to far more than the stream is read in at a time, so the entropy
    // decoder asks for more data in the middle of the scan many times.
    constexpr int side = 700;
    // A fixed seed makes the noise, and so the file, the same on every run.
    juce::Random random (7);
    const Bytes bytes = compressWithLibjpeg (side, side, 3, JCS_RGB,
                                             [] (jpeg_compress_struct& info) { jpeg_set_quality (&info, 95, TRUE); },
                                             [&random] (int, uint8_t* row)
    {
        for (size_t i = 0; i < (size_t) side * 3; ++i)
            row[i] = (uint8_t) random.nextInt (256);
    });

    // The file must be over 256 KiB, several times the piece the stream is read in, so the decoder
    // runs out of data mid-scan more than once.
    ASSERT_GT (bytes.size(), (size_t) 4 * 65536);

    // The reference pixels are decoded by libjpeg straight from memory with RGB output, one
    // scanline at a time.
    std::vector<uint8_t> expected ((size_t) side * side * 3);
    {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error (&errors);
        jpeg_create_decompress (&info);
        jpeg_mem_src (&info, bytes.data(), (unsigned long) bytes.size());
        jpeg_read_header (&info, TRUE);
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress (&info);

        while (info.output_scanline < info.output_height)
        {
            JSAMPROW rows[] = { expected.data() + (size_t) info.output_scanline * side * 3 };
            jpeg_read_scanlines (&info, rows, 1);
        }

        jpeg_finish_decompress (&info);
        jpeg_destroy_decompress (&info);
    }

    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    const ImagePtr own (SxJpegImageFormat::decodeToRgbaImage (in));
    ASSERT_NE (own, nullptr);
    ASSERT_EQ (own->width, side);

    int differing = 0;

    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const auto p = own->getPixel (x, y);
            const auto* e = expected.data() + ((size_t) y * side + (size_t) x) * 3;
            // Counts pixels that differ from libjpeg's output in any channel, or that are not
            // fully opaque. The expected count is zero, an exact match.
            differing += (p.r != e[0] || p.g != e[1] || p.b != e[2] || p.a != 255) ? 1 : 0;
        }

    EXPECT_EQ (differing, 0);
}
