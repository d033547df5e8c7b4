/*
 * Runs a mutation fuzz over four seed files built in place: two JPEGs carrying an Exif block, one
 * per byte order and the first with a comment segment too, a JUCE raw image and a PNG. Each of
 * 1500 iterations mutates one seed, reads its headers through readJpegSectionList in two modes,
 * then decodes it with SxImageFormats::loadFrom. Beyond surviving, the checks ask that text fields
 * of the shared Exif record end inside their arrays, orientation stays in 0..8 and a decoded image
 * has positive width and at most sxMaxImagePixels pixels. Output is captured and dropped, and the
 * shared switches and record are reset at the end.
 */
#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/exif/SxExifReader.h"
#include "ImageFilesTestHelpers.h"

#include <random>

using namespace imagefiles_test;

// Mutation runs over a small seed corpus made here: every mutant must pass through the
// Exif reader and the decoders without a crash, a hang or a sanitizer report.

namespace
{
    // Directories get their index from addDirectory; directory 0 reaches sub and gps through link
    // entries and thumb through its next pointer, and sub links to note, so a mutant can break any
    // of these paths. Text, short, rational, long and raw byte entries all appear.
    ExifBuilder richExif (bool bigEndian)
    {
        ExifBuilder exif (bigEndian);
        const int sub = exif.addDirectory();
        const int gps = exif.addDirectory();
        const int note = exif.addDirectory();
        const int thumb = exif.addDirectory();
        exif.addAscii (0, 271, "Canon");
        exif.addAscii (0, 272, "Fuzz Model");
        exif.addShort (0, 274, { 6 });
        exif.addRational (0, 282, { { 300, 1 } });
        exif.addRational (0, 283, { { 300, 1 } });
        exif.addShort (0, 296, { 2 });
        exif.addAscii (0, 306, "2020:01:02 03:04:05");
        exif.addLink (0, 34665, sub);
        exif.addLink (0, 34853, gps);
        exif.setNext (0, thumb);
        exif.addRational (sub, 33434, { { 1, 125 } });
        exif.addRational (sub, 37377, { { 7, 1 } });
        exif.addRational (sub, 37386, { { 35, 1 } });
        exif.addRational (sub, 41486, { { 4000, 1 } });
        exif.addShort (sub, 41488, { 2 });
        exif.addShort (sub, 40962, { 3000 });
        exif.addLink (sub, 37500, note, 7, 30);
        // The length argument keeps the embedded zero bytes; built from the literal alone, the
        // string would stop at the first zero.
        exif.addBytes (sub, 37510, 7, textBytes (std::string ("ASCII\0\0\0comment  ", 18)));
        exif.addBytes (sub, 40092, 1, { 'h', 0, 'i', 0 });
        exif.addShort (note, 1, std::vector<int> (20, 19));
        exif.addShort (note, 4, std::vector<int> (20, 3));
        exif.addAscii (gps, 1, "S");
        exif.addRational (gps, 2, { { 10, 1 }, { 20, 1 }, { 3050, 100 } });
        exif.addBytes (gps, 5, 1, { 0 });
        exif.addRational (gps, 6, { { 1234, 10 } });
        exif.addLong (thumb, 513, 20);
        exif.addLong (thumb, 514, 40);
        return exif;
    }

    std::vector<Bytes> seedCorpus()
    {
        // Both JPEGs are the same 16 × 16 encode with different segments inserted, so they differ
        // only in metadata.
        const auto picture = quadrantImage (16, 16);
        const auto plain = encodeJpeg (picture);
        auto jpeg = insertSegments (plain, { { 0xE1, richExif (false).buildPayload() }, { 0xFE, textBytes ("seed") } });
        auto motorola = insertSegments (plain, { { 0xE1, richExif (true).buildPayload() } });

        juce::RAWJuceImageFormat jra;
        juce::MemoryOutputStream jraOut;
        jra.writeImageToStream (juce::Image (juce::Image::ARGB, 5, 3, true), jraOut);
        // The pointer stays valid while jraOut lives; the copies into Bytes happen in the return
        // statement, before the streams are destroyed.
        auto* p = static_cast<const uint8_t*> (jraOut.getData());

        SxPngImageFormat png;
        juce::MemoryOutputStream pngOut;
        png.writeImageToStream (picture, pngOut);
        auto* q = static_cast<const uint8_t*> (pngOut.getData());

        return { jpeg, motorola, Bytes (p, p + jraOut.getDataSize()), Bytes (q, q + pngOut.getDataSize()) };
    }

    Bytes mutate (Bytes data, std::mt19937& rng)
    {
        // Between 1 and 8 edits per mutant.
        const int count = 1 + (int) (rng() % 8);

        // Truncation can empty the data; the loop then stops, since an empty buffer has no
        // position to edit.
        for (int i = 0; i < count && ! data.empty(); ++i)
        {
            // Mostly the headers, where the parsers live.
            const size_t span = rng() % 4 != 0 ? std::min<size_t> (data.size(), 700) : data.size();
            // at is below span and span is at most the size, so each case indexes inside the data.
            const size_t at = rng() % span;
            static const uint8_t interesting[] = { 0, 1, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x2A };

            switch (rng() % 6)
            {
                case 0: data[at] ^= (uint8_t) (1u << (rng() % 8)); break;
                case 1: data[at] = interesting[rng() % 8]; break;
                case 2: data[at] = (uint8_t) rng(); break;
                case 3: data.resize (at); break;
                case 4: data.insert (data.begin() + (long) at, (uint8_t) rng()); break;
                default:
                {
                    // Clipped so the run of 0xFF ends at the last byte: at size − 2, only 2 bytes
                    // change.
                    const size_t len = std::min<size_t> (4, data.size() - at);
                    for (size_t k = 0; k < len; ++k)
                        data[at + k] = 0xFF;
                    break;
                }
            }
        }

        return data;
    }

    void readHeaders (Bytes& data, int mode)
    {
        // Wraps the bytes in a read-only FILE stream so the reader sees a file; if the stream
        // can't be opened, the headers are not read.
        FILE* f = fmemopen (data.empty() ? nullptr : data.data(), data.size(), "rb");

        if (f == nullptr)
            return;

        // Reset first, so every field checked below comes from this mutant alone.
        resetJpegExifInfo();
        readJpegSectionList (f, mode);
        fclose (f);

        // Everything the record holds must be terminated text.
        auto& info = getJpegImageInfo();
        // strnlen below the array size means a terminating zero lies inside the array.
        EXPECT_LT (strnlen (info.cameraMake, sizeof (info.cameraMake)), sizeof (info.cameraMake));
        EXPECT_LT (strnlen (info.gpsLat, sizeof (info.gpsLat)), sizeof (info.gpsLat));
        EXPECT_LT (strnlen (info.gpsAlt, sizeof (info.gpsAlt)), sizeof (info.gpsAlt));
        EXPECT_LT (strnlen (info.dateTime, sizeof (info.dateTime)), sizeof (info.dateTime));
        EXPECT_GE (info.orientation, 0);
        EXPECT_LE (info.orientation, 8);
    }
}

TEST (ExifFuzz, MutatedFilesPassTheReaderAndDecoders)
{
    const auto seeds = seedCorpus();
    // A fixed seed makes each run produce the same 1500 mutants, so a failure repeats.
    std::mt19937 rng (20261213);
    auto& switches = getJpegExifSwitches();

    // Captured so warnings and trace text from broken files stay out of the test log.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();

    for (int iteration = 0; iteration < 1500; ++iteration)
    {
        // Seeds are taken in turn, and each mutant starts from an unmutated seed, since mutate
        // edits a copy.
        auto data = mutate (seeds[(size_t) iteration % seeds.size()], rng);

        // Now and then with the trace output on, so those paths are read too.
        switches.traceLevel = switches.showMap = (iteration % 16 == 0) ? 1 : 0;
        readHeaders (data, 5);
        readHeaders (data, 7);

        auto image = SxImageFormats::loadFrom (data.data(), data.size());

        if (image.isValid())
        {
            EXPECT_GT (image.getWidth(), 0);
            EXPECT_LE ((int64_t) image.getWidth() * image.getHeight(), sxMaxImagePixels);
        }
    }

    // Restored so later tests read without tracing.
    switches.traceLevel = switches.showMap = 0;
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Releases what the last read left in the shared record.
    discardJpegExifInfo();
}
