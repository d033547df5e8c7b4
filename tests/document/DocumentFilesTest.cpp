/*
 * Tests SxDocumentFiles: how a photograph is fitted into the preview bounds, reading photographs
 * (orientation, resolution, TIFF depth, damaged or unusable files) and writing them as JPEG, PNG
 * or TIFF. The writing tests check resolution, flattening, file modes and batch names. Each test
 * makes its files in a temporary folder, using helpers from DocumentTestSupport that build JPEGs,
 * Exif blocks and TIFFs byte by byte. Failures must leave a non-empty reason and leave the
 * caller's Photograph or the existing file unchanged. Writing passes through a temporary file that
 * must never be left behind.
 */
#include <gtest/gtest.h>
#include "common/UniqueTempFolder.h"

#include "DocumentTestSupport.h"

#include "core/images/exif/SxExifReader.h"
#include "core/images/exif/SxJpegSections.h"
#include "document/SxDocumentFiles.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace document_test;

namespace
{
    // The bounds are inclusive, so 0 to 1300 spans 1301 pixels; the cases below expect working
    // sizes of 1301.
    const SxRect previewBounds (0.0f, 0.0f, 1300.0f, 1300.0f);

    // Writes arbitrary bytes, so malformed or cut files can be made. The result of replaceWithData
    // is not checked.
    juce::File writeBytes (const juce::File& folder, const char* name, const Bytes& bytes)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }

}

TEST (DocumentFiles, WorkingImageFitsThePreviewBounds)
{
    // For 4000 x 3000 the width fills 0 to 1300 (1301 px). The height is 1301 * 3 / 4 = 975.75,
    // giving 975 px that span 974, centred at (1300 - 974) / 2 = 163. 640 x 480 is enlarged to the
    // same rect. A one-pixel-wide or one-pixel-high photograph keeps its size at the origin.
    const struct { int w, h; SxRect rect; int workingW, workingH; } cases[] = {
        { 4000, 3000, { 0, 163, 1300, 1137 }, 1301, 975 },
        { 3000, 4000, { 163, 0, 1137, 1300 }, 975, 1301 },
        { 640,  480,  { 0, 163, 1300, 1137 }, 1301, 975 },
        { 1301, 1301, { 0, 0, 1300, 1300 },   1301, 1301 },
        { 1,    500,  { 0, 0, 0, 499 },       1, 500 },
        { 500,  1,    { 0, 0, 499, 0 },       500, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        EXPECT_EQ (SxDocumentFiles::workingRectFor (c.w, c.h, previewBounds), c.rect);

        SxImageRgbaBytes photo (c.w, c.h);
        // A single colour means the centre pixel must keep the exact word after any resampling.
        photo.fill (0xff3366ccu);
        // adopt takes ownership of the pointer createWorkingImage returns.
        auto working = SxRetained<SxImageRgbaBytes>::adopt (SxDocumentFiles::createWorkingImage (photo, previewBounds, false));
        ASSERT_NE (working, nullptr);
        EXPECT_EQ (working->width, c.workingW);
        EXPECT_EQ (working->height, c.workingH);
        EXPECT_EQ (working->getPixel (working->width / 2, working->height / 2).toWord(), 0xff3366ccu);
    }
}

TEST (DocumentFiles, JpegOpensUprightWithItsExifResolution)
{
    UniqueTempFolder temp ("docs");
    const auto& folder = temp.getFolder();
    SxDocumentFiles::Photograph p;
    juce::String error;

    // Stored 32 x 16 with red top-left; orientation 6 turns it clockwise, so red is top-right.
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (writePhotograph (folder.getChildFile ("six.jpg"), 32, 16, 6, 300), p, error)) << error;
    EXPECT_EQ (p.image->width, 16);
    EXPECT_EQ (p.image->height, 32);
    // In the turned 16 x 32 image, column 15 of row 0 is the top-right corner: strongly red,
    // little green.
    EXPECT_GT (p.image->getPixel (15, 0).r, 200);
    EXPECT_LT (p.image->getPixel (15, 0).g, 60);
    EXPECT_FLOAT_EQ (p.resolutionX, 300.0f);
    EXPECT_FLOAT_EQ (p.resolutionY, 300.0f);
    // Reading records the JPEG's marker count among the photograph's properties.
    EXPECT_GT ((int) p.properties.getWithDefault ("markerCount", 0), 0);

    // Mirrored orientations stay as stored; no Exif resolution keeps the decoder's.
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (writePhotograph (folder.getChildFile ("five.jpeg"), 32, 16, 5), p, error));
    EXPECT_EQ (p.image->width, 32);
    EXPECT_FLOAT_EQ (p.resolutionX, 72.0f);

    // The same bytes under a name that is not a JPEG name are not turned.
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (writePhotograph (folder.getChildFile ("six.bin"), 32, 16, 6, 300), p, error));
    EXPECT_EQ (p.image->width, 32);
}

TEST (DocumentFiles, BadPhotographsGiveAReasonAndLeaveTheResultAlone)
{
    UniqueTempFolder temp ("docs");
    const auto& folder = temp.getFolder();
    folder.getChildFile ("folder.jpg").createDirectory();
    folder.getChildFile ("empty.png").create();
    folder.getChildFile ("text.jpg").replaceWithText ("just some words, not a picture");
    const auto jpeg = readAll (writePhotograph (folder.getChildFile ("whole.jpg"), 64, 64));
    // A third of the JPEG's bytes is expected to fail outright.
    writeBytes (folder, "cut.jpg", Bytes (jpeg.begin(), jpeg.begin() + (long) jpeg.size() / 3));
    // withDeclaredSize rewrites the header to claim 60000 x 60000, a size the reader must refuse.
    writeBytes (folder, "huge.jpg", withDeclaredSize (jpeg, 60000, 60000));
    // The text begins like a little-endian TIFF header but holds no image.
    folder.getChildFile ("text.tif").replaceWithText ("II*\0 not a real tiff");

    SxDocumentFiles::Photograph kept;
    // Each failing read below must leave this image pointer in place.
    kept.image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (3, 3));

    for (auto name : { "missing.jpg", "folder.jpg", "empty.png", "text.jpg", "cut.jpg", "huge.jpg", "text.tif" })
    {
        SCOPED_TRACE (name);
        juce::String error;
        // Identity, not pixels: the Photograph's image must not even be replaced.
        auto* before = kept.image.get();
        EXPECT_FALSE (SxDocumentFiles::readPhotograph (folder.getChildFile (name), kept, error));
        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_EQ (kept.image.get(), before);
        EXPECT_TRUE (SxDocumentFiles::openErrorMessage (folder.getChildFile (name), error).contains (name));
    }
}

TEST (DocumentFiles, TiffRoundTripKeepsStraightAlphaAndResolution)
{
    UniqueTempFolder temp ("docs");
    const auto& folder = temp.getFolder();

    SxImageRgbaBytes image (5, 4);
    // SxPixel's first field is alpha, as the readback shows: alpha 128 with colour 200, 100, 50.
    image.fill (SxPixel { 128, 200, 100, 50 }.toWord());
    image.setPixel (0, 0, 0);
    const auto out = folder.getChildFile ("half.tif");
    // An empty string means success; 300 and 150 are the x and y resolutions.
    ASSERT_EQ (SxDocumentFiles::writeTiff (image, out, 300.0f, 150.0f), "");

    // What other readers see: 8 bits, 4 samples, unassociated alpha (2), the resolution.
    EXPECT_EQ (describeTiff (out), "8/4/2/300/150");

    SxDocumentFiles::Photograph p;
    juce::String error;
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (out, p, error)) << error;
    // The colour reads back straight (not multiplied by alpha) within 1, even at alpha 128.
    const auto px = p.image->getPixel (2, 2);
    EXPECT_NEAR (px.r, 200, 1);
    EXPECT_NEAR (px.g, 100, 1);
    EXPECT_NEAR (px.b, 50, 1);
    EXPECT_EQ (px.a, 128);
    EXPECT_EQ (p.image->getPixel (0, 0).a, 0);
    EXPECT_FLOAT_EQ (p.resolutionX, 300.0f);
    EXPECT_FLOAT_EQ (p.resolutionY, 150.0f);

    // A 16-bit file in centimetres reads as 8-bit straight colour in inches.
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (write16BitTiff (folder.getChildFile ("deep.tiff"), 6, 6, 100.0f,
                                                                  RESUNIT_CENTIMETER, { 200, 100, 50, 128 }), p, error)) << error;
    EXPECT_NEAR (p.image->getPixel (3, 3).r, 200, 1);
    EXPECT_EQ (p.image->getPixel (3, 3).a, 128);
    // 100 per centimetre is 100 * 2.54 = 254 per inch.
    EXPECT_NEAR (p.resolutionX, 254.0f, 0.01f);
}

TEST (DocumentFiles, SavedFormatsCarryResolutionAndJpegIsFlattenedOnWhite)
{
    UniqueTempFolder temp ("docs");
    const auto& folder = temp.getFolder();

    // A fresh image for each write: opaque colour 10, 120, 230 with one transparent pixel at 0,0.
    const auto make = []
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (16, 8));
        image->fill (SxPixel { 255, 10, 120, 230 }.toWord());
        image->setPixel (0, 0, 0);     // transparent
        return image;
    };

    // JPEG: white where transparent, density from the document resolution.
    const auto jpg = folder.getChildFile ("out.JPG");
    ASSERT_EQ (SxDocumentFiles::writeImage (make(), jpg, 240.0f, 240.0f, {}), "");
    const auto info = readJpegImageInfo (jpg.getFullPathName().toRawUTF8());
    EXPECT_EQ (info.jfifXDensity, 240);
    SxDocumentFiles::Photograph p;
    juce::String error;
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (jpg, p, error));
    // The transparent corner is flattened onto white, so green is near 255. The red channel
    // elsewhere was 10.
    EXPECT_GT (p.image->getPixel (0, 0).g, 235);
    EXPECT_LT (p.image->getPixel (8, 4).r, 40);

    // PNG: alpha stays, pHYs gives the resolution back.
    const auto png = folder.getChildFile ("out.png");
    ASSERT_EQ (SxDocumentFiles::writeImage (make(), png, 300.0f, 300.0f, {}), "");
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (png, p, error));
    EXPECT_EQ (p.image->getPixel (0, 0).a, 0);
    EXPECT_EQ (p.image->getPixel (3, 3).toWord(), (SxPixel { 255, 10, 120, 230 }.toWord()));
    // PNG keeps whole dots per metre: 300 / 0.0254 = 11811.02 is stored as 11811, which reads back
    // as 299.9994.
    EXPECT_NEAR (p.resolutionX, 300.0f, 0.5f);

    // Nothing is written for another extension, a missing folder, or over a folder,
    // and a failed write leaves the old file as it was.
    EXPECT_NE (SxDocumentFiles::writeImage (make(), folder.getChildFile ("out.gif"), 72, 72, {}), "");
    EXPECT_NE (SxDocumentFiles::writeImage (make(), folder.getChildFile ("no/such/out.png"), 72, 72, {}), "");
    folder.getChildFile ("dir.png").createDirectory();
    EXPECT_NE (SxDocumentFiles::writeImage (make(), folder.getChildFile ("dir.png"), 72, 72, {}), "");
    EXPECT_FALSE (folder.getChildFile ("out.gif").exists());

    juce::Array<juce::File> left;
    // findFiles leaves out the dir.png folder, so only plain files are counted.
    folder.findChildFiles (left, juce::File::findFiles, false, "*");
    EXPECT_EQ (left.size(), 2);   // out.JPG and out.png, no temporary files
}

TEST (DocumentFiles, BatchNamesAndTheSaveChoosersStartFile)
{
    UniqueTempFolder temp ("docs");
    const auto& f = temp.getFolder();
    const auto in = f.getChildFile ("in.jpg");

    // Gives the free output name relative to the folder, or "error: " with the reason when no name
    // can be chosen.
    const auto name = [&] (const juce::String& out, const juce::File& input)
    {
        juce::File result;
        juce::String error;
        return SxDocumentFiles::freeBatchOutputFile (f.getChildFile (out), input, result, error)
                 ? result.getFullPathName().fromLastOccurrenceOf (f.getFullPathName() + "/", false, false)
                 : "error: " + error;
    };

    EXPECT_EQ (name ("out.jpg", in), "out.jpg");
    f.getChildFile ("out.jpg").create();
    f.getChildFile ("out (1).jpg").create();
    // out.jpg and out (1).jpg are taken, so the count goes on to (2).
    EXPECT_EQ (name ("out.jpg", in), "out (2).jpg");

    // Only the final extension goes, also when its text appears in a folder name.
    f.getChildFile (".png.d").createDirectory();
    f.getChildFile (".png.d/a.png").create();
    EXPECT_EQ (name (".png.d/a.png", in), ".png.d/a (1).png");

    // A name without an extension takes the input's ".jpg".
    EXPECT_EQ (name ("noext", in), "noext.jpg");
    // GIF and text outputs are refused. So is a missing extension when the input has none to lend.
    EXPECT_TRUE (name ("out.gif", in).startsWith ("error: "));
    EXPECT_TRUE (name ("out.txt", in).startsWith ("error: "));
    EXPECT_TRUE (name ("noext", f.getChildFile ("in")).startsWith ("error: "));

    // start is the file saveChooserStartFile is expected to give for the image path and opened
    // file. An empty opened name is passed as a default File. The GIF row is expected to start at
    // the same name with ".png".
    const struct { const char* imagePath; const char* opened; const char* start; } cases[] = {
        { "/p/photo.tif",  "/p/photo.tif",  "/p/photo.tif" },
        { "/p/photo.gif",  "/p/photo.gif",  "/p/photo.png" },
        { "/p/photo.jpg",  "",              "/p/photo.jpg" },
        { "/p/photo.JPEG", "/p/photo.JPEG", "/p/photo.JPEG" },
        { "",              "",              "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (SxDocumentFiles::saveChooserStartFile (c.imagePath, juce::String (c.opened).isEmpty() ? juce::File() : juce::File (c.opened))
                     .getFullPathName(), juce::String (c.start)) << c.imagePath;
}

namespace
{
    // The permission bits, including setuid, setgid and sticky, or -1 when stat fails.
    int fileMode (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    // Opaque green: alpha 255, colour 20, 200, 40.
    SxRetained<SxImageRgbaBytes> greenImage (int w, int h)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (w, h));
        image->fill (SxPixel { 255, 20, 200, 40 }.toWord());
        return image;
    }
}

TEST (DocumentFiles, SavingOverAFileKeepsItsModeAndRefusesAReadOnlyOne)
{
    UniqueTempFolder temp ("docs");
    const auto& f = temp.getFolder();

    const struct { const char* name; int mode; bool written; } cases[] = {
        { "shared.png",   0640, true },
        { "private.tif",  0600, true },
        { "open.jpg",     0664, true },
        { "locked.png",   0400, false },
        { "locked.jpg",   0444, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        const auto target = f.getChildFile (c.name);
        ASSERT_TRUE (target.replaceWithText ("the user's old file"));
        ::chmod (target.getFullPathName().toRawUTF8(), (mode_t) c.mode);

        const auto error = SxDocumentFiles::writeImage (greenImage (8, 8), target, 72, 72, {});

        if (c.written)
        {
            EXPECT_EQ (error, "");
            EXPECT_NE (target.loadFileAsString(), "the user's old file");
        }
        else
        {
            EXPECT_TRUE (error.contains ("read-only")) << error;
            EXPECT_EQ (target.loadFileAsString(), "the user's old file");
        }

        // Every case keeps its mode, written or refused, so the replacement file takes the old
        // file's mode.
        EXPECT_EQ (fileMode (target), c.mode);
    }

    // A batch never replaces: the name taken meanwhile stays, the next one is used.
    SxDocumentFiles::BatchOutput batch { f.getChildFile ("shared.png"), f.getChildFile ("in.jpg"), {} };
    EXPECT_EQ (SxDocumentFiles::writeImage (greenImage (8, 8), f.getChildFile ("shared.png"), 72, 72, {}, &batch), "");
    EXPECT_EQ (batch.written, f.getChildFile ("shared (1).png"));

    // No temporary file, named with a leading dot, may remain.
    for (auto& file : f.findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_FALSE (file.getFileName().startsWith (".")) << file.getFileName();
}

TEST (DocumentFiles, OnlyRegularFilesOfAPhotographsSizeAreRead)
{
    UniqueTempFolder temp ("docs");
    const auto& f = temp.getFolder();
    const auto fifo = f.getChildFile ("pipe.jpg");
    // Reading a fifo blocks and /dev/zero never ends, so both must be refused before any read.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeroLink = f.getChildFile ("zero.jpg");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeroLink, true));

    // Sparse: as large as it says without taking the disk.
    const auto huge = f.getChildFile ("huge.jpg");
    {
        const auto bytes = jpegWithExif (ExifBuilder(), 8, 8);
        huge.replaceWithData (bytes.data(), bytes.size());
        // truncate extends the file sparsely to one byte over the limit.
        ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) SxDocumentFiles::maximumPhotographFileBytes + 1), 0);
    }

    const struct { juce::File file; const char* says; } cases[] = {
        { fifo,                             "not a regular file" },
        { zeroLink,                         "not a regular file" },
        { juce::File ("/proc/self/mem"),    "empty" },
        { huge,                             "too large" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        // Each refusal must come within a second, so none of these files is read through.
        const auto start = juce::Time::getMillisecondCounter();
        SxDocumentFiles::Photograph p;
        juce::String error;
        EXPECT_FALSE (SxDocumentFiles::readPhotograph (c.file, p, error));
        EXPECT_TRUE (error.contains (c.says)) << error;
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    }
}

TEST (DocumentFiles, ACutJpegOpensMarkedDamagedAndASavedJpegsThumbnailShowsTheResult)
{
    UniqueTempFolder temp ("docs");
    const auto& f = temp.getFolder();

    // A camera file: Exif with a small blue preview at the end of the block.
    const auto blue = [] { juce::Image i (juce::Image::RGB, 16, 12, false); i.clear (i.getBounds(), juce::Colours::blue); return i; }();
    juce::MemoryOutputStream blueJpeg;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (blue, blueJpeg));
    const Bytes thumbnail ((const uint8_t*) blueJpeg.getData(), (const uint8_t*) blueJpeg.getData() + blueJpeg.getDataSize());

    // IFD0 holds orientation (tag 274) = 1. IFD1 holds the thumbnail offset (tag 513, type 4 LONG,
    // count 1) and its length (tag 514).
    const auto makeExif = [&] (uint32_t thumbOffset)
    {
        ExifBuilder exif;
        exif.addShort (0, 274, { 1 });
        const int ifd1 = exif.addDirectory();
        exif.setNext (0, ifd1);
        exif.addRaw (ifd1, 513, 4, 1, thumbOffset);
        exif.addLong (ifd1, 514, (uint32_t) thumbnail.size());
        return exif;
    };

    // The block's size does not depend on the offset's value, so a first build with offset 0 gives
    // the size. The second build uses it, so the thumbnail bytes appended next sit exactly at that
    // offset.
    auto payload = makeExif ((uint32_t) makeExif (0).build().size()).buildPayload();
    payload.insert (payload.end(), thumbnail.begin(), thumbnail.end());
    // The payload goes in as an APP1 (0xE1) segment in an encoded quadrant JPEG.
    const auto camera = writeBytes (f, "camera.jpg", insertSegments (encodeJpeg (quadrantImage (64, 48)), { { 0xE1, payload } }));

    SxDocumentFiles::Photograph photo;
    juce::String error;
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (camera, photo, error)) << error;
    EXPECT_FALSE (photo.damaged);

    // The result is green: the saved file's preview must be green too, not the blue original.
    const auto saved = f.getChildFile ("saved.jpg");
    // The camera's properties go along, so the Exif is carried and its thumbnail must be made from
    // the green result.
    ASSERT_EQ (SxDocumentFiles::writeImage (greenImage (64, 48), saved, 72, 72, photo.properties), "");
    const auto extracted = f.getChildFile ("thumb.jpg");
    {
        // readJpegFile loads the saved file's metadata into state that saveThumbnail then writes
        // out; both run under the lock.
        const JpegExifReadLock lock;
        ASSERT_EQ (readJpegFile (saved.getFullPathName().toRawUTF8(), jpegReadMetadata), 1);
        ASSERT_EQ (saveThumbnail (extracted.getFullPathName().toRawUTF8()), 1);
    }

    const auto preview = juce::ImageFileFormat::loadFrom (extracted);
    ASSERT_TRUE (preview.isValid());
    const auto centre = preview.getPixelAt (preview.getWidth() / 2, preview.getHeight() / 2);
    EXPECT_GT (centre.getGreen(), 150);
    EXPECT_LT (centre.getBlue(), 100);

    // The saved file starts with the JFIF header holding the document's resolution, the
    // camera's Exif after it; also when the picture is big enough to be encoded in strips.
    for (const int width : { 64, 2400 })
    {
        const auto file = f.getChildFile ("dense" + juce::String (width) + ".jpg");
        ASSERT_EQ (SxDocumentFiles::writeImage (greenImage (width, 1800), file, 350, 350, photo.properties), "");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto* d = static_cast<const uint8_t*> (bytes.getData());
        ASSERT_GT (bytes.getSize(), 24u);
        // SOI, then APP0 first. Its two length bytes end at offset 5, and the identifier starts at
        // 6.
        EXPECT_EQ (Bytes (d, d + 4), (Bytes { 0xFF, 0xD8, 0xFF, 0xE0 })) << width;
        EXPECT_EQ (std::string ((const char*) d + 6, 5), std::string ("JFIF\0", 5)) << width;
        EXPECT_EQ (d[13], 1) << width;                               // dots per inch
        // The densities are big-endian words at offsets 14 and 16.
        EXPECT_EQ ((d[14] << 8) | d[15], 350) << width;
        EXPECT_EQ ((d[16] << 8) | d[17], 350) << width;
        // APP0 is 2 marker bytes plus a 16-byte length, so the next marker, at offset 20, must be
        // APP1 with the Exif.
        EXPECT_EQ (Bytes (d + 20, d + 22), (Bytes { 0xFF, 0xE1 })) << width;
        EXPECT_EQ (readJpegImageInfo (file.getFullPathName().toRawUTF8()).jfifXDensity, 350) << width;
    }

    // Cut in half: it still opens, marked damaged; the whole file is not.
    const auto whole = encodeJpeg (quadrantImage (240, 180));
    const auto wholeFile = writeBytes (f, "whole.jpg", whole);
    const auto cut = writeBytes (f, "cut.jpg", Bytes (whole.begin(), whole.begin() + (long) whole.size() / 2));
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (cut, photo, error)) << error;
    EXPECT_TRUE (photo.damaged);
    // Damage is reported by the flag, not by a "truncated" property.
    EXPECT_FALSE (photo.properties.contains ("truncated"));
    // The same Photograph is read again, so damaged must be reset by a whole file.
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (wholeFile, photo, error)) << error;
    EXPECT_FALSE (photo.damaged);
}
