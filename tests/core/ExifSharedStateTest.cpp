/*
 * Exercises the Exif reader's process-wide state: the sink that receives its listing and message
 * text, the switches that set the trace level, and reading from two threads at once. Each test
 * builds JPEG bytes carrying Exif directories with ExifBuilder and jpegWithExif, writes them into
 * a TempFolder and reads them back through readJpegImageInfo or loadImageFileWithOrientation.
 * setJpegExifSink sets one global target, so every read whose text a test inspects runs inside a
 * ScopedSink. The trace level is global too, so each test sets it back to 0 right after its read.
 */
#include <gtest/gtest.h>

#include "core/images/SxImageLoader.h"
#include "core/images/SxRetained.h"
#include "core/images/exif/SxExifReader.h"
#include "ImageFilesTestHelpers.h"

#include <atomic>
#include <thread>

using namespace imagefiles_test;

namespace
{
    /** Collects what the reader says instead of letting it reach a stream. */
    struct CollectingSink  : public JpegExifSink
    {
        // Both writers append rather than replace, so every text emitted during a read accumulates
        // in order and tests search the whole with contains.
        void writeListing (const char* text) override   { listings += text; }
        void writeMessage (const char* text) override   { messages += text; }

        // listings collects the trace listing and messages the warnings and errors; tests check
        // each one separately.
        std::string listings, messages;
    };

    /** Installs a sink for one test and restores the default afterwards. */
    struct ScopedSink
    {
        // Only the pointer is installed, so the sink must outlive this guard; each test declares
        // its sink first, so the guard is destroyed before the sink.
        explicit ScopedSink (JpegExifSink& s)   { setJpegExifSink (&s); }
        // Passing nullptr restores the default routing, so a later read never writes into a sink
        // that has already been destroyed.
        ~ScopedSink()                            { setJpegExifSink (nullptr); }
    };

    bool contains (const std::string& text, const std::string& part)  { return text.find (part) != std::string::npos; }

    /** A photograph as a camera writes it: make, model, resolution and orientation. */
    Bytes cameraJpeg (int orientation, int width, int height, const std::string& model)
    {
        // Every entry goes into directory 0, the directory that the other tests link their
        // sub-directories from.
        ExifBuilder exif;
        exif.addAscii (0, 271, "Camera Maker");
        exif.addAscii (0, 272, model);
        exif.addShort (0, 274, { orientation });
        exif.addRational (0, 282, { { 300, 1 } });
        exif.addRational (0, 283, { { 300, 1 } });
        exif.addShort (0, 296, { 2 });
        // width and height are the stored pixel size; with orientation 6 the loader turns the
        // picture, so a 40 by 24 file is expected to load as 24 by 40.
        return jpegWithExif (exif, width, height);
    }
}

TEST (ExifSharedState, FormatCodeZeroByDirectoryKind)
{
    // The Exif and interoperability directories take format 0 as a value of no bytes;
    // GPS and maker-note directories accept formats 1 to 12 only.
    struct Case { const char* kind; std::string expectedWarning; };
    // An empty expected warning means no message may mention a number format at all.
    const Case cases[] = {
        { "exif",  "" },
        { "gps",   "Illegal number format 0 for Exif gps tag 0007" },
        { "maker", "Illegal Exif number format 0 for maker tag 0007" },
    };

    for (auto& c : cases)
    {
        ExifBuilder exif;
        const std::string kind = c.kind;
        // For the exif kind, dir stays 0 and the bad entry goes straight into the main directory.
        int dir = 0;

        if (kind == "gps")
        {
            dir = exif.addDirectory();
            // Links the new directory from directory 0, so the reader walks it as the gps kind.
            exif.addLink (0, 34853, dir);
        }
        else if (kind == "maker")
        {
            dir = exif.addDirectory();
            exif.addAscii (0, 271, "Canon");
            exif.addLink (0, 37500, dir, 7, 18);
        }

        // The entry under test is tag 7, printed as 0007 in the expected warnings, with number
        // format 0.
        exif.addRaw (dir, 7, 0, 1, 0);
        // Added after the bad entry: reading orientation 6 back shows that the reader carried on
        // past it in every kind.
        exif.addShort (0, 274, { 6 });

        CollectingSink sink;
        // Declared after the sink, so it is destroyed first and no read can reach a dead sink.
        const ScopedSink scoped (sink);
        TempFolder temp;
        const auto info = readJpegImageInfo (temp.write ("zero.jpg", jpegWithExif (exif)).getFullPathName().toRawUTF8());

        EXPECT_EQ (info.orientation, 6) << kind;

        if (c.expectedWarning.empty())
            EXPECT_FALSE (contains (sink.messages, "number format")) << kind << ": " << sink.messages;
        else
            EXPECT_TRUE (contains (sink.messages, c.expectedWarning)) << kind << ": " << sink.messages;
    }
}

TEST (ExifSharedState, TextsGoToTheChosenSinkUnchanged)
{
    ExifBuilder exif;
    // 9 is a rotation value the reader does not define, which triggers the nonfatal error checked
    // below.
    exif.addShort (0, 274, { 9 });
    TempFolder temp;
    const auto path = temp.write ("bad.jpg", jpegWithExif (exif)).getFullPathName();

    CollectingSink sink;
    {
        const ScopedSink scoped (sink);
        auto& switches = getJpegExifSwitches();
        // Trace level 1 produces the listing lines checked below; it is reset immediately after
        // the read because the switch is global.
        switches.traceLevel = 1;

        // Capturing both streams shows that, with a sink installed, nothing leaks to stdout or
        // stderr.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        readJpegImageInfo (path.toRawUTF8());
        const auto out = testing::internal::GetCapturedStdout();
        const auto err = testing::internal::GetCapturedStderr();
        switches.traceLevel = 0;

        EXPECT_EQ (out, "");
        EXPECT_EQ (err, "");
    }

    // The message reaches the sink with its leading and trailing newlines unchanged.
    EXPECT_TRUE (contains (sink.messages, "\nNonfatal Error : Undefined rotation value 9 in Exif\n")) << sink.messages;
    EXPECT_TRUE (contains (sink.listings, "Exif section in Intel order\n")) << sink.listings;
    EXPECT_TRUE (contains (sink.listings, "    Orientation = 9\n")) << sink.listings;

    // Without a chosen sink, listings are dropped and warnings reach stderr.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    getJpegExifSwitches().traceLevel = 1;
    readJpegImageInfo (path.toRawUTF8());
    getJpegExifSwitches().traceLevel = 0;
    // Listings have no default destination, so stdout stays empty even with tracing on.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE (contains (testing::internal::GetCapturedStderr(), "Undefined rotation value 9 in Exif"));
}

TEST (ExifSharedState, TwoThreadsLoadingPhotographsKeepTheirOwnOrientation)
{
    TempFolder temp;
    const auto turned = temp.write ("turned.jpg", cameraJpeg (6, 40, 24, "Model Six"));
    const auto upright = temp.write ("upright.jpg", cameraJpeg (1, 24, 16, "Model One"));

    struct Expectation { juce::File file; int orientation, width, height; const char* model; };
    // The turned file is stored as 40 by 24 and is expected as 24 by 40 after orientation 6; the
    // upright one keeps 24 by 16.
    const Expectation expectations[] = { { turned, 6, 24, 40, "Model Six" }, { upright, 1, 24, 16, "Model One" } };

    // Atomic because both threads increment it.
    std::atomic<int> failures { 0 };
    // Both threads spin until go is set, so their rounds overlap instead of one finishing before
    // the other starts.
    std::atomic<bool> go { false };
    constexpr int rounds = 300;

    auto work = [&] (const Expectation& e)
    {
        while (! go.load())
            std::this_thread::yield();

        for (int i = 0; i < rounds; ++i)
        {
            // Each round does a metadata read and a full decode, so state leaking between threads
            // would show as a wrong orientation, model or size.
            const auto info = readJpegImageInfo (e.file.getFullPathName().toRawUTF8());
            const auto image = SxRetained<SxImageRgbaBytes>::adopt (loadImageFileWithOrientation (e.file));

            if (info.orientation != e.orientation || std::string (info.cameraModel) != e.model
                  || image == nullptr || image->width != e.width || image->height != e.height)
                ++failures;
        }
    };

    // std::cref hands each thread a reference to the array element instead of a copy.
    std::thread a (work, std::cref (expectations[0]));
    std::thread b (work, std::cref (expectations[1]));
    // Set only after both threads exist, which releases them together.
    go = true;
    a.join();
    b.join();

    EXPECT_EQ (failures.load(), 0);
}
