#include <benchmark/benchmark.h>

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentImageCache.h"
#include "core/storage/SxBase64.h"
#include "core/util/SxRandom.h"
#include "layers/styles/EffectStyle.h"
#include "document/BatchRender.h"
#include "document/SxDocumentFiles.h"
#include "document/SxSettingsStore.h"
#include "document/SxStyleRegistry.h"
#include "platform/SxSpecialFolders.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <map>
#include <string>

// The batch mode ("-r") in-process on a generated 18-megapixel JPEG with an Exif block,
// beside a bare libjpeg-turbo decode + encode of the same file with the settings of
// `djpeg | cjpeg -quality 85 -dct float -optimize` (the encoder the saves use):
//
//   BM_BareDecodeEncode     the floor
//   BM_Batch/S              the application's batch path for style S (0 Patinelle, 1 Antique,
//                           2 Faded), its draws fixed through OSTRELLE_BATCH_SEED (settings
//                           with a border): counters "x floor" (the ratio against the
//                           floor's time in this run), "peak MB" (the process's peak
//                           resident memory during it) and "x RGBA" (that peak over the
//                           photograph's RGBA size)
//   BM_BatchSteps/S         the same steps one by one with a counter per step in ms:
//                           decode, working image, resources, each render step, encode
//   BM_PngLibpngDefault     libpng's default settings writing a Patinelle render (RGBA)
//   BM_PngSave              the application's PNG save of the same pixels ("x libpng")
//   BM_Photo/FILE/S         with OSTRELLE_BENCH_PHOTOS set: the floor and the batch of style
//                           S on each photograph named there, in turn ("x floor", "x RGBA")
//
// Run from the build's bin folder (the styles read Ostrelle.bin beside the program):
//   ./bench_batch --benchmark_min_time=0.01   (one pass each; this Google Benchmark takes seconds, not "1x")

namespace
{
    constexpr int fullWidth = 4900, fullHeight = 3675;   // 18.0 megapixels
    constexpr double rgbaMegabytes = (double) fullWidth * fullHeight * 4.0 / 1.0e6;

    /** Smooth waves with fine noise and some edges: compresses like a photograph. */
    SxRetained<SxImageRgbaBytes> makePhoto (int w, int h)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (w, h));
        uint32_t seed = 12345;

        for (int y = 0; y < h; ++y)
        {
            auto* p = image->getLinePointer (y);
            const double fy = (double) y / h;

            for (int x = 0; x < w; ++x)
            {
                seed = seed * 1664525u + 1013904223u;
                const int n = (int) ((seed >> 24) & 31) - 16;
                const double fx = (double) x / w;
                const double v = 128.0 + 80.0 * std::sin (fx * 9.0 + fy * 3.0) + 40.0 * std::cos (fy * 17.0 - fx * 5.0)
                               + 20.0 * std::sin ((fx * fx + fy) * 60.0);
                const auto clamp = [] (double c) { return (uint8_t) juce::jlimit (0.0, 255.0, c); };
                p[x] = { 255, clamp (v + n), clamp (v * 0.8 + 40.0 * fy + n),
                         clamp (200.0 - v * 0.5 + n + ((x / 300 + y / 300) % 2) * 30) };
            }
        }

        return image;
    }

    /** A little-endian Exif block: orientation 1 and 300 dpi. */
    juce::MemoryBlock exifBlock()
    {
        juce::MemoryOutputStream o;
        o.write ("Exif\0\0", 6);
        o.write ("II", 2);
        o.writeShort (42);
        o.writeInt (8);
        o.writeShort (4);
        const auto entry = [&] (int tag, int type, int count, int value) { o.writeShort ((short) tag); o.writeShort ((short) type); o.writeInt (count); o.writeInt (value); };
        const int dataOffset = 8 + 2 + 4 * 12 + 4;
        entry (274, 3, 1, 1);
        entry (282, 5, 1, dataOffset);
        entry (283, 5, 1, dataOffset + 8);
        entry (296, 3, 1, 2);
        o.writeInt (0);
        o.writeInt (300); o.writeInt (1);
        o.writeInt (300); o.writeInt (1);
        return o.getMemoryBlock();
    }

    /** The photograph with its Exif block at quality 92, written once per run. */
    const juce::File& photographFile()
    {
        static const juce::File file = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ostrelle-bench-batch-18mp.jpg");
            auto image = makePhoto (fullWidth, fullHeight)->toJuceImage();
            auto* props = image.getProperties();
            props->set ("markerCount", 1);
            props->set ("Marker0", 0xE1);
            props->set ("MarkerData0", SxBase64::encode (exifBlock()));
            props->set ("resX", 300);
            props->set ("resY", 300);

            juce::FileOutputStream out (f);
            out.setPosition (0);
            out.truncate();
            SxJpegImageFormat jpeg;
            jpeg.setQuality (0.92f);
            jpeg.writeImageToStream (image, out);
            return f;
        }();

        return file;
    }

    /** Peak resident memory of the process since the last reset, in MB. */
    double peakResidentMegabytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmHWM:", 0) == 0)
                return std::atof (line.c_str() + 6) / 1000.0;

        return 0.0;
    }

    /** Starts the peak over from the present resident size. */
    void resetPeakResident()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    double floorSeconds = 0.0;

    struct TemporaryHome
    {
        TemporaryHome()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ostrelle-bench-home");
            folder.createDirectory();
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            ::unsetenv ("XDG_CONFIG_HOME");
        }

        juce::File folder;
    };

    TemporaryHome& home()
    {
        static TemporaryHome h;
        return h;
    }

    /** libjpeg-turbo alone: the file decoded to RGB and encoded as `cjpeg -quality 85 -dct
        float -optimize` encodes (float DCT, tables optimised for the picture), in memory.
        Returns the seconds. */
    double bareDecodeEncode (const juce::File& file)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::MemoryBlock fileData;
        file.loadFileAsData (fileData);

        jpeg_decompress_struct d {};
        jpeg_error_mgr derr {};
        d.err = jpeg_std_error (&derr);
        jpeg_create_decompress (&d);
        jpeg_mem_src (&d, static_cast<const unsigned char*> (fileData.getData()), (unsigned long) fileData.getSize());
        jpeg_read_header (&d, TRUE);
        d.out_color_space = JCS_RGB;
        jpeg_start_decompress (&d);
        const auto w = d.output_width, h = d.output_height;
        std::vector<unsigned char> pixels ((size_t) w * h * 3);

        while (d.output_scanline < h)
        {
            JSAMPROW row = pixels.data() + (size_t) d.output_scanline * w * 3;
            jpeg_read_scanlines (&d, &row, 1);
        }

        jpeg_finish_decompress (&d);
        jpeg_destroy_decompress (&d);

        jpeg_compress_struct c {};
        jpeg_error_mgr cerr {};
        c.err = jpeg_std_error (&cerr);
        jpeg_create_compress (&c);
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        jpeg_mem_dest (&c, &out, &outSize);
        c.image_width = w;
        c.image_height = h;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults (&c);
        c.dct_method = JDCT_FLOAT;
        c.optimize_coding = TRUE;
        jpeg_set_quality (&c, 85, FALSE);
        jpeg_start_compress (&c, TRUE);

        while (c.next_scanline < h)
        {
            JSAMPROW row = pixels.data() + (size_t) c.next_scanline * w * 3;
            jpeg_write_scanlines (&c, &row, 1);
        }

        jpeg_finish_compress (&c);
        jpeg_destroy_compress (&c);
        benchmark::DoNotOptimize (outSize);
        free (out);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    void BM_BareDecodeEncode (benchmark::State& state)
    {
        double total = 0.0;

        // The photograph is generated on first use: not part of the floor's time.
        const auto file = photographFile();

        for (auto _ : state)
            total += bareDecodeEncode (file);

        floorSeconds = total / (double) state.iterations();
        state.counters["in MB"] = (double) photographFile().getSize() / 1.0e6;
    }

    /** One batch run in this process for style 0, 1 or 2 (seeded, with a border); returns
        the seconds and raises peak to what the run grew the resident size by. */
    double batchOnce (const juce::File& input, const juce::File& output, int style, double& peak)
    {
        output.deleteFile();
        resetPeakResident();
        const double before = peakResidentMegabytes();
        const auto start = std::chrono::steady_clock::now();

        {
            // The batch's own repeatable draw: the style at seed mod 3, with a border.
            const char* seeds[] = { "3000009", "55555", "31337" };
            ::setenv ("OSTRELLE_BATCH_SEED", seeds[style], 1);
            // What `-r` runs: the user's settings and the batch render, no window.
            const auto& product = getOstrelleProductAnswers();
            SxSettingsStore settings (SxSpecialFolders::settingsFile (product.applicationName));
            BatchRender batch (product, getOstrelleEffectStyles(), &settings);
            batch.run (input, output);
            ::unsetenv ("OSTRELLE_BATCH_SEED");
        }

        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        peak = std::max (peak, peakResidentMegabytes() - before);
        benchmark::DoNotOptimize (output.getSize());
        return seconds;
    }

    /** The batch path as the application runs it: open, working image, seeded style,
        full-size render, quality-85 encode. */
    void BM_Batch (benchmark::State& state)
    {
        const auto& input = photographFile();
        const auto output = home().folder.getChildFile ("bench-out.jpg");
        double total = 0.0, peak = 0.0;

        for (auto _ : state)
            total += batchOnce (input, output, (int) state.range (0), peak);

        const double seconds = total / (double) state.iterations();

        if (floorSeconds > 0.0)
            state.counters["x floor"] = seconds / floorSeconds;

        // Grown over what the process held before: the photograph's buffers and the
        // render's, without the benchmark's own start-up.
        state.counters["peak MB"] = peak;
        state.counters["x RGBA"] = peak / rgbaMegabytes;
        state.counters["out MB"] = (double) output.getSize() / 1.0e6;
        state.SetLabel (getOstrelleEffectStyles()[(size_t) state.range (0)]->getEffectName().toStdString());
    }

    /** The steps of the batch path one by one, timed apart. */
    void BM_BatchSteps (benchmark::State& state)
    {
        const auto kinds = { "Patinelle", "Antique", "Faded" };   // the order the application registers them
        const char* name = *(kinds.begin() + state.range (0));
        const auto output = home().folder.getChildFile ("bench-steps-out.jpg");
        std::map<std::string, double> stepSeconds;

        for (auto _ : state)
        {
            auto last = std::chrono::steady_clock::now();
            const auto lap = [&] (const std::string& step)
            {
                const auto now = std::chrono::steady_clock::now();
                stepSeconds[step] += std::chrono::duration<double> (now - last).count();
                last = now;
            };

            SxDocumentFiles::Photograph photo;
            juce::String error;
            SxDocumentFiles::readPhotograph (photographFile(), photo, error);
            lap ("1 decode");

            std::unique_ptr<SxImageRgbaBytes> working (SxDocumentFiles::createWorkingImage (*photo.image, SxRect (0.0f, 0.0f, 1300.0f, 1300.0f), true));
            lap ("2 working image");

            std::unique_ptr<EffectStyle> style (createEffectStyle (name));
            seedRandomFloat (7);
            style->randomize();
            // As a full-size render loads them: the grain stays at its own size (no output
            // image yet), the pipeline enlarges the rows it applies.
            style->loadResources();
            style->outputImage.reset (SxImageRgbaBytes::create (photo.image->width, photo.image->height));
            lap ("3 resources");

            EffectStyleSources sources;
            sources.overlay = style->overlayImage.get();
            sources.border = style->borderImage.get();
            sources.grainRepeat = loadContentAlphaImageCached (EffectStyle::supportGroup, EffectStyle::grainName);
            const float scale = (float) std::max (photo.image->width, photo.image->height) / 1024.0f;
            int stepNumber = 4;

            renderEffectStyle (style->getStyleKind(), *style, sources, *photo.image, *style->outputImage, scale,
                               [&] (const char* step) { lap (std::to_string (stepNumber++) + " " + step); });

            auto result = SxRetained<SxImageRgbaBytes>::adopt (style->outputImage.release());
            photo.image.reset();
            output.deleteFile();
            SxDocumentFiles::writeImage (std::move (result), output, photo.resolutionX, photo.resolutionY, photo.properties);
            lap ("z encode");
        }

        for (const auto& [step, seconds] : stepSeconds)
            state.counters[step + " ms"] = benchmark::Counter (seconds * 1000.0 / (double) state.iterations());

        state.SetLabel (name);
    }
}

namespace
{
    /** A Patinelle render of the photograph at full size (seeded), made once. */
    const SxImageRgbaBytes& renderedPicture()
    {
        static const auto picture = []
        {
            SxDocumentFiles::Photograph photo;
            juce::String error;
            SxDocumentFiles::readPhotograph (photographFile(), photo, error);

            std::unique_ptr<EffectStyle> style (createEffectStyle ("Patinelle"));
            seedRandomFloat (7);
            style->randomize();
            style->outputImage.reset (SxImageRgbaBytes::create (photo.image->width, photo.image->height));
            style->loadResources();

            EffectStyleSources sources;
            sources.overlay = style->overlayImage.get();
            sources.border = style->borderImage.get();
            sources.grain = style->grainImage.get();
            renderEffectStyle (style->getStyleKind(), *style, sources, *photo.image, *style->outputImage,
                               (float) std::max (photo.image->width, photo.image->height) / 1024.0f);
            return SxRetained<SxImageRgbaBytes>::adopt (style->outputImage.release());
        }();

        return *picture;
    }

    double libpngSeconds = 0.0;

    /** libpng with its default settings over the same pixels as straight RGBA rows, to a file. */
    void BM_PngLibpngDefault (benchmark::State& state)
    {
        const auto& picture = renderedPicture();
        const auto file = home().folder.getChildFile ("bench-libpng.png");
        double total = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            FILE* f = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
            auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            auto* info = png_create_info_struct (png);
            png_init_io (png, f);
            png_set_IHDR (png, info, (png_uint_32) picture.width, (png_uint_32) picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                          PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info (png, info);
            std::vector<uint8_t> row ((size_t) picture.width * 4);

            for (int y = 0; y < picture.height; ++y)
            {
                const auto* p = picture.getLinePointer (y);

                for (int x = 0; x < picture.width; ++x)
                {
                    row[(size_t) x * 4] = p[x].r;
                    row[(size_t) x * 4 + 1] = p[x].g;
                    row[(size_t) x * 4 + 2] = p[x].b;
                    row[(size_t) x * 4 + 3] = p[x].a;
                }

                png_write_row (png, row.data());
            }

            png_write_end (png, info);
            png_destroy_write_struct (&png, &info);
            std::fclose (f);
            total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        libpngSeconds = total / (double) state.iterations();
        state.counters["out MB"] = (double) file.getSize() / 1.0e6;
    }

    /** The application's PNG save of the same pixels, as a save writes it. */
    void BM_PngSave (benchmark::State& state)
    {
        const auto& picture = renderedPicture();
        const auto file = home().folder.getChildFile ("bench-save.png");
        double total = 0.0;

        for (auto _ : state)
        {
            auto copy = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (picture));
            file.deleteFile();
            const auto start = std::chrono::steady_clock::now();
            SxDocumentFiles::writeImage (std::move (copy), file, 300.0f, 300.0f, {});
            total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        if (libpngSeconds > 0.0)
            state.counters["x libpng"] = total / (double) state.iterations() / libpngSeconds;

        state.counters["out MB"] = (double) file.getSize() / 1.0e6;
    }

    /** The table over photographs: for each JPEG named in OSTRELLE_BENCH_PHOTOS (paths
        separated by colons; tools/batch-photos.sh makes the set), the floor and the batch
        of each style on it, the two alternating in every iteration so a drifting machine
        moves both. Counters: "x floor" (batch over floor time), "MP", "x RGBA" (peak
        growth over the photograph's RGBA size). */
    void BM_Photo (benchmark::State& state, juce::File photo, int style)
    {
        const auto output = home().folder.getChildFile ("bench-photo-out.jpg");
        double batch = 0.0, floor = 0.0, peak = 0.0;

        for (auto _ : state)
        {
            floor += bareDecodeEncode (photo);
            batch += batchOnce (photo, output, style, peak);
        }

        juce::FileInputStream in (photo);
        SxJpegImageFormat jpeg;
        const auto image = jpeg.decodeImage (in);
        const double rgba = (double) image.getWidth() * image.getHeight() * 4.0 / 1.0e6;
        state.counters["x floor"] = floor > 0.0 ? batch / floor : 0.0;
        state.counters["MP"] = rgba / 4.0;
        state.counters["x RGBA"] = rgba > 0.0 ? peak / rgba : 0.0;
        state.counters["floor ms"] = floor * 1000.0 / (double) state.iterations();
    }

    void registerPhotographs()
    {
        const auto* list = std::getenv ("OSTRELLE_BENCH_PHOTOS");

        if (list == nullptr)
            return;

        juce::StringArray paths;
        paths.addTokens (list, ":", "");
        paths.removeEmptyStrings();

        for (const auto& path : paths)
            for (int style = 0; style < 3; ++style)
                benchmark::RegisterBenchmark (("BM_Photo/" + juce::File (path).getFileName() + "/" + juce::String (style)).toRawUTF8(),
                                              BM_Photo, juce::File (path), style)
                    ->Unit (benchmark::kMillisecond)->UseRealTime();
    }
}

BENCHMARK (BM_BareDecodeEncode)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_Batch)->DenseRange (0, 2)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_BatchSteps)->DenseRange (0, 2)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_PngLibpngDefault)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_PngSave)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    registerPhotographs();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
