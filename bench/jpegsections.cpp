/*
 * Times writing a camera-style JPEG back from parsed sections against a plain file copy, a full
 * read-edit-write cycle, and a turned image draw. CameraFile builds one 5184 x 3456 JPEG whose
 * Exif segment takes the encoder's JFIF header's place, lazily through cameraFile(), and removes
 * its folder at exit. Each file benchmark reads that source and writes a sibling target, and the
 * section read and write calls run under a JpegExifReadLock held for the whole benchmark.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"
#include "core/geometry/SxTransform.h"
#include "core/images/exif/SxJpegSections.h"
#include "core/images/formats/SxImageFormats.h"

#include <cstdio>
#include <vector>

namespace
{
    /** An 18-megapixel camera file (5184 x 3456, Exif first, no JFIF header) made once
        with the project's own encoder, in the system's temporary folder. */
    struct CameraFile
    {
        // The millisecond time in the folder name keeps separate runs apart.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("ostrelle-bench-jpeg-" + juce::String (juce::Time::currentTimeMillis()));
        juce::File source = folder.getChildFile ("camera.jpg");
        juce::File target = folder.getChildFile ("written.jpg");
        size_t size = 0;

        CameraFile()
        {
            folder.createDirectory();
            SxImageRgbaBytes photo (5184, 3456);
            fillPhoto (photo);

            SxJpegImageFormat format;
            format.setQuality (0.92f);
            juce::MemoryOutputStream encoded;
            format.writeImageToStream (photo.toJuceImage(), encoded);
            auto* bytes = static_cast<const uint8_t*> (encoded.getData());

            // A small Exif block in place of the encoder's JFIF header, as cameras write.
            static const uint8_t exif[] = { 0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                            1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0 };
            std::vector<uint8_t> file (bytes, bytes + 2);
            file.insert (file.end(), exif, exif + sizeof (exif));
            size_t pos = 2;

            // After the start-of-image marker, a first segment of type E0 (the JFIF APP0) is
            // skipped by its big-endian length, which counts its own two length bytes; any other
            // first segment is kept.
            if (bytes[pos + 1] == 0xE0)
                pos += 2 + (size_t) ((bytes[pos + 2] << 8) | bytes[pos + 3]);

            file.insert (file.end(), bytes + pos, bytes + encoded.getDataSize());
            source.replaceWithData (file.data(), file.size());
            size = file.size();
        }

        ~CameraFile()   { folder.deleteRecursively(); }
    };

    CameraFile& cameraFile()
    {
        static CameraFile file;
        return file;
    }

    /** A plain copy through a 1 MB buffer: the measure a write-back is compared with. */
    bool copyFile (const char* from, const char* to)
    {
        FILE* in = fopen (from, "rb");
        FILE* out = fopen (to, "wb");
        // If either open fails, ok starts false, the loop never runs, and whatever did open is
        // closed before returning false.
        bool ok = in != nullptr && out != nullptr;
        std::vector<char> buffer (1 << 20);

        while (ok)
        {
            const size_t n = fread (buffer.data(), 1, buffer.size(), in);

            if (n == 0)
                break;

            ok = fwrite (buffer.data(), 1, n, out) == n;
        }

        if (in != nullptr) fclose (in);
        // A failing fclose of the output also fails the copy, since buffered data is flushed
        // there.
        if (out != nullptr) ok = fclose (out) == 0 && ok;
        return ok;
    }
}

static void BM_FileCopy (benchmark::State& state)
{
    auto& f = cameraFile();

    for (auto _ : state)
        if (! copyFile (f.source.getFullPathName().toRawUTF8(), f.target.getFullPathName().toRawUTF8()))
            state.SkipWithError ("copy failed");

    // Each iteration counts the source file's size, so the rate compares directly with the
    // write-back benchmarks.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) f.size);
}
BENCHMARK (BM_FileCopy)->Unit (benchmark::kMillisecond);

/** The write-back alone, of sections already in memory. */
static void BM_WriteJpegFile (benchmark::State& state)
{
    auto& f = cameraFile();
    // The lock spans the read before the loop and every write, since the writes use the sections
    // that read left in memory.
    const JpegExifReadLock lock;

    // The read happens once, outside the loop, so only writeJpegFile is timed.
    if (readJpegFile (f.source.getFullPathName().toRawUTF8(), jpegReadMetadata | jpegReadImage) == 0)
        state.SkipWithError ("read failed");

    for (auto _ : state)
        if (writeJpegFile (f.target.getFullPathName().toRawUTF8()) == 0)
            state.SkipWithError ("write failed");

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) f.size);
}
BENCHMARK (BM_WriteJpegFile)->Unit (benchmark::kMillisecond);

/** Read, edit and write back: what a command-line edit costs beside a copy. */
static void BM_ReadEditWriteJpegFile (benchmark::State& state)
{
    auto& f = cameraFile();
    const JpegExifReadLock lock;

    for (auto _ : state)
    {
        // The || chain stops at the first failure, so a failed read skips the edit and the write.
        if (readJpegFile (f.source.getFullPathName().toRawUTF8(), jpegReadMetadata | jpegReadImage) == 0
             || clearOrientation() == nullptr
             || writeJpegFile (f.target.getFullPathName().toRawUTF8()) == 0)
            state.SkipWithError ("edit failed");
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) f.size);
}
BENCHMARK (BM_ReadEditWriteJpegFile)->Unit (benchmark::kMillisecond);

//==============================================================================
/** A turned transform covering most of a 24-megapixel destination, nearest and bilinear. */
static void BM_DrawImage (benchmark::State& state)
{
    // Statics keep the 3000 x 2000 source across the three runs; only the first run fills it.
    static SxImageRgbaBytes source (3000, 2000);
    static bool filled = false;

    if (! filled)
    {
        fillPhoto (source);
        filled = true;
    }

    SxImageRgbaBytes destination (benchWidth, benchHeight);
    // Centred on the destination with angle argument 0.3 and a size of 90% of each destination
    // side.
    SxTransform transform ({ benchWidth / 2.0f, benchHeight / 2.0f }, 0.3, { benchWidth * 0.9f, benchHeight * 0.9f });
    const bool bilinear = state.range (0) != 0;
    const bool soft = state.range (1) != 0;

    for (auto _ : state)
    {
        transform.drawImage (destination, source, nullptr, soft, bilinear, 1.0f);
        benchmark::ClobberMemory();
    }

    // Items are destination pixels, so the rate is over the whole destination, drawn or not.
    state.SetItemsProcessed ((int64_t) state.iterations() * benchWidth * benchHeight);
}
BENCHMARK (BM_DrawImage)->ArgNames ({ "bilinear", "soft" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 1, 1 })
                        ->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
