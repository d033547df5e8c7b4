#include <benchmark/benchmark.h>

#include "core/images/SxImageLoader.h"
#include "core/images/formats/SxImageFormats.h"

#include <cstdio>
#include <jpeglib.h>
#include <random>

// Loading a 24-megapixel camera-sized JPEG through the loader, against a plain
// libjpeg-turbo decode of the same file into an RGB buffer (the floor).

namespace
{
    constexpr int photoWidth = 6000, photoHeight = 4000;

    /** Exif block with one Orientation entry, little-endian. */
    std::vector<uint8_t> exifSegment (int orientation)
    {
        std::vector<uint8_t> s { 0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, (uint8_t) orientation, 0, 0, 0, 0, 0, 0, 0 };
        return s;
    }

    struct Photo
    {
        juce::File plain, turned;

        Photo()
        {
            juce::Image image (juce::Image::RGB, photoWidth, photoHeight, false);
            std::mt19937 rng (7);

            {
                juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

                for (int y = 0; y < photoHeight; ++y)
                {
                    uint8_t* line = bitmap.getLinePointer (y);

                    for (int x = 0; x < photoWidth; ++x)
                    {
                        const int noise = (int) (rng() % 24);
                        line[x * 3] = (uint8_t) ((x / 24 + noise) & 255);
                        line[x * 3 + 1] = (uint8_t) ((y / 16 + noise) & 255);
                        line[x * 3 + 2] = (uint8_t) (((x + y) / 40) & 255);
                    }
                }
            }

            SxJpegImageFormat jpeg;
            juce::MemoryOutputStream out;
            jpeg.writeImageToStream (image, out);

            auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
            plain = folder.getNonexistentChildFile ("bench_photo", ".jpg");
            turned = folder.getNonexistentChildFile ("bench_photo_turned", ".jpg");

            for (auto [file, orientation] : { std::pair<juce::File, int> { plain, 1 }, { turned, 6 } })
            {
                auto seg = exifSegment (orientation);
                juce::MemoryOutputStream withExif;
                withExif.write (out.getData(), 2);
                withExif.write (seg.data(), seg.size());
                withExif.write (static_cast<const char*> (out.getData()) + 2, out.getDataSize() - 2);
                file.replaceWithData (withExif.getData(), withExif.getDataSize());
            }
        }

        ~Photo()
        {
            plain.deleteFile();
            turned.deleteFile();
        }
    };

    Photo& photo()
    {
        static Photo p;
        return p;
    }

    void plainLibjpegDecode (benchmark::State& state)
    {
        const auto path = photo().plain.getFullPathName();
        std::vector<uint8_t> pixels ((size_t) photoWidth * photoHeight * 3);

        for (auto _ : state)
        {
            FILE* f = fopen (path.toRawUTF8(), "rb");
            jpeg_decompress_struct info;
            jpeg_error_mgr errors;
            info.err = jpeg_std_error (&errors);
            jpeg_create_decompress (&info);
            jpeg_stdio_src (&info, f);
            jpeg_read_header (&info, TRUE);
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress (&info);

            while (info.output_scanline < info.output_height)
            {
                JSAMPROW row = pixels.data() + (size_t) info.output_scanline * photoWidth * 3;
                jpeg_read_scanlines (&info, &row, 1);
            }

            jpeg_finish_decompress (&info);
            jpeg_destroy_decompress (&info);
            fclose (f);
            benchmark::DoNotOptimize (pixels.data());
        }
    }

    /** The same decode with a fresh output buffer each time, as any loader needs. */
    void plainLibjpegDecodeFreshBuffer (benchmark::State& state)
    {
        const auto path = photo().plain.getFullPathName();

        for (auto _ : state)
        {
            std::unique_ptr<uint8_t[]> pixels (new uint8_t[(size_t) photoWidth * photoHeight * 3]);
            FILE* f = fopen (path.toRawUTF8(), "rb");
            jpeg_decompress_struct info;
            jpeg_error_mgr errors;
            info.err = jpeg_std_error (&errors);
            jpeg_create_decompress (&info);
            jpeg_stdio_src (&info, f);
            jpeg_read_header (&info, TRUE);
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress (&info);

            while (info.output_scanline < info.output_height)
            {
                JSAMPROW row = pixels.get() + (size_t) info.output_scanline * photoWidth * 3;
                jpeg_read_scanlines (&info, &row, 1);
            }

            jpeg_finish_decompress (&info);
            jpeg_destroy_decompress (&info);
            fclose (f);
            benchmark::DoNotOptimize (pixels.get());
        }
    }

    void loaderUpright (benchmark::State& state)
    {
        const auto file = state.range (0) == 1 ? photo().plain : photo().turned;

        for (auto _ : state)
        {
            auto* image = loadImageFileWithOrientation (file);
            benchmark::DoNotOptimize (image);

            if (image != nullptr)
                image->release();
        }
    }
}

BENCHMARK (plainLibjpegDecode)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (plainLibjpegDecodeFreshBuffer)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (loaderUpright)->Arg (1)->Arg (6)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
