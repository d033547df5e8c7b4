#include <benchmark/benchmark.h>

#include "core/images/SxImage.h"
#include "core/storage/SxBase64.h"
#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "shell/OstrelleAppComponent.h"
#include "shell/SxDocumentFiles.h"

#include <cstdlib>
#include <jpeglib.h>

// The document paths: the batch mode on an 18-megapixel JPEG with an Exif block
// (open, working image, seeded style, full-size render, quality-85 encode) against a
// bare libjpeg-turbo decode + encode of the same file, and the preview render of each
// style on the 1301 x 975 working image on one core.
//
// Run from the build's bin folder (the styles read Ostrelle.bin beside the program).

namespace
{
    constexpr int fullWidth = 4900, fullHeight = 3675;   // 18.0 megapixels

    /** A smooth photograph-like picture with some detail. */
    SxRetained<SxImageRgbaBytes> makePhoto (int w, int h)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (w, h));

        for (int y = 0; y < h; ++y)
        {
            auto* p = image->getLinePointer (y);

            for (int x = 0; x < w; ++x)
                p[x] = { 255, (uint8_t) (x * 255 / w), (uint8_t) (y * 255 / h), (uint8_t) ((x * 3 + y * 5) & 0xff) };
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

    /** The 18-megapixel photograph with its Exif block, written once per run. */
    const juce::File& photographFile()
    {
        static const juce::File file = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ostrelle-bench-18mp.jpg");
            auto image = makePhoto (fullWidth, fullHeight)->toJuceImage();
            auto* props = image.getProperties();
            const auto exif = exifBlock();
            props->set ("markerCount", 1);
            props->set ("Marker0", 0xE1);
            props->set ("MarkerData0", SxBase64::encode (exif));
            SxDocumentFiles::writeImage (SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (image)), f,
                                         300.0f, 300.0f, *props);
            return f;
        }();

        return file;
    }

    /** The application's component with the style chosen by the benchmark, settings
        from a seeded generator, and its data under a temporary HOME. */
    struct BatchComponent  : OstrelleAppComponent
    {
        explicit BatchComponent (int s) : style (s) {}
        int getRandomEffectIndex() override   { return style; }
        int style;
    };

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

    void BM_BatchPath (benchmark::State& state)
    {
        static TemporaryHome home;
        const auto& input = photographFile();
        const auto output = home.folder.getChildFile ("bench-out.jpg");

        for (auto _ : state)
        {
            output.deleteFile();
            seedRandomFloat (7);
            BatchComponent component ((int) state.range (0));
            component.initialise();
            component.setCommandLineRender (input, output);
            component.runCommandLineRender();
            benchmark::DoNotOptimize (output.getSize());
        }

        state.counters["out MB"] = (double) output.getSize() / 1.0e6;
    }

    /** The reference: libjpeg-turbo decodes the file and encodes it at quality 85, in memory. */
    void BM_BareDecodeEncode (benchmark::State& state)
    {
        juce::MemoryBlock data;
        photographFile().loadFileAsData (data);

        for (auto _ : state)
        {
            juce::MemoryBlock fileData;
            photographFile().loadFileAsData (fileData);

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
            jpeg_set_quality (&c, 85, TRUE);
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
        }
    }

    /** One style's preview render of the whole 1301 x 975 working image, one core. */
    void BM_PreviewRender (benchmark::State& state)
    {
        static auto working = makePhoto (1301, 975);
        setFilterThreadCount (1);

        auto* style = OstrelleAppComponent::getEffectStyles()[(size_t) state.range (0)];
        LayerManager manager;
        auto* base = new StaticImageLayer();
        base->sourceImage = working.get();
        manager.addLayer (base);
        style->layerManager = &manager;
        manager.setEffectLayer (style, false);
        style->sourceImageChanged (working.get(), true);
        seedRandomFloat (3);
        style->randomize();
        manager.render (nullptr, false, false);   // loads the style's textures once

        for (auto _ : state)
        {
            style->setNeedsRender (true);
            benchmark::DoNotOptimize (manager.render (nullptr, false, false));
        }

        state.SetLabel (style->getEffectName().toStdString());
        manager.detachLayer (style);
        style->releaseImages();
        setFilterThreadCount (0);
    }
}

BENCHMARK (BM_BareDecodeEncode)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_BatchPath)->DenseRange (0, 2)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_PreviewRender)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
