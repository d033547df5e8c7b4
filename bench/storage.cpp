/*
 * Times the ways a 1301 x 975 image is stored and restored: into and out of a property set, a set
 * holding the image turned into XML text and read back, the XML parse alone by SxXmlText and by
 * the framework's XmlDocument, the set's stream form written and read, a base64 round trip of a
 * buffer the size of the pixels, and the image's own stream form. One shared fixture builds the
 * image and every stored form once, so each benchmark times only its own direction of the work.
 */
#include <benchmark/benchmark.h>

#include "core/storage/SxBase64.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxXmlText.h"

#include <cmath>

// The working image of a document (1301 x 975). The project file path stores the
// full-size photograph the same way.
namespace
{
    /** Smooth photograph-like content with a little grain, so compression works as
        hard as on a real picture (neither pure noise nor flat colour). */
    SxImageRgbaBytes* makePhotoLikeImage()
    {
        // The image comes back as a raw pointer, and the fixture's destructor releases it.
        auto* image = SxImageRgbaBytes::create (1301, 975);
        uint32_t v = 12345;

        for (int y = 0; y < image->height; ++y)
        {
            auto* line = image->getLinePointer (y);

            for (int x = 0; x < image->width; ++x)
            {
                v = v * 1103515245u + 12345u;
                // Bits 16 to 18 of the sequence, minus 3, give grain from -3 to +4.
                const int grain = (int) ((v >> 16) & 7) - 3;
                // The sum is clamped to 0..255 before the narrowing cast, so a dark base plus
                // negative grain cannot wrap around.
                const auto channel = [grain] (double base) { return (uint8_t) juce::jlimit (0, 255, (int) base + grain); };
                line[x].a = 255;
                // Before grain, red spans 28..228, green 30..190 and blue 30..150: smooth waves
                // away from both ends of the range.
                line[x].r = channel (128.0 + 100.0 * std::sin (x * 0.01) * std::cos (y * 0.013));
                line[x].g = channel (110.0 + 80.0 * std::sin ((x + y) * 0.007));
                line[x].b = channel (90.0 + 60.0 * std::cos (x * 0.004 - y * 0.009));
            }
        }

        return image;
    }

    struct Fixture
    {
        Fixture() : image (makePhotoLikeImage())
        {
            // The stored forms are made in order and read by later benchmarks: stored feeds the
            // read and stream tests, xmlText the XML parses, and streamForm the stream read.
            image->saveToPropertySet (stored, "ORIG_IMAGE", false);
            withImage.addImage (image, "photo");
            withImage.setStringValue ("ClassName", "Antique");
            // The XML text comes from withImage, which holds the image together with a string
            // value, not from stored.
            xmlText = SxPropertySet::storedXmlText (*withImage.createXml());
            stored.writeToStream (streamForm);
        }

        // The image is released rather than deleted, matching how it was created.
        ~Fixture()  { image->release(); }

        SxImageRgbaBytes* image;
        SxPropertySet stored, withImage;
        juce::String xmlText;
        juce::MemoryOutputStream streamForm;
    };

    Fixture& fixture()
    {
        // The fixture is built on the first call only and shared by every benchmark in this file.
        static Fixture f;
        return f;
    }
}

static void BM_StoreImageInPropertySet (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
    {
        SxPropertySet set;
        f.image->saveToPropertySet (set, "ORIG_IMAGE", false);
        benchmark::DoNotOptimize (set.getAllProperties().size());
    }

    // The counter reports the text size of the "ORIG_IMAGE_data" property in the fixture's set,
    // not in the set built by the loop.
    state.counters["textBytes"] = (double) f.stored.getValue ("ORIG_IMAGE_data").getNumBytesAsUTF8();
}
BENCHMARK (BM_StoreImageInPropertySet)->Unit (benchmark::kMillisecond);

static void BM_ReadImageFromPropertySet (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
    {
        auto* image = SxImageRgbaBytes::createFromPropertySet (f.stored, "ORIG_IMAGE", false);
        benchmark::DoNotOptimize (image->pixels);
        // Releasing each image inside the loop keeps memory flat across iterations.
        image->release();
    }
}
BENCHMARK (BM_ReadImageFromPropertySet)->Unit (benchmark::kMillisecond);

static void BM_SetWithImageToXmlText (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
        benchmark::DoNotOptimize (SxPropertySet::storedXmlText (*f.withImage.createXml()));
}
BENCHMARK (BM_SetWithImageToXmlText)->Unit (benchmark::kMillisecond);

static void BM_SetWithImageFromXmlText (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
    {
        SxPropertySet set;
        // The parse and the restore are timed together, as a full reading of the text.
        set.restoreFromXml (*SxPropertySet::parseStoredXml (f.xmlText));
        benchmark::DoNotOptimize (set.getImages().size());
    }
}
BENCHMARK (BM_SetWithImageFromXmlText)->Unit (benchmark::kMillisecond);

// The parse alone, by the hardened parser and (for comparison in the same run) by the
// framework's own parser it replaced.
static void BM_ParseXmlText (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
        benchmark::DoNotOptimize (SxXmlText::parse (f.xmlText));

    state.counters["textBytes"] = (double) f.xmlText.getNumBytesAsUTF8();
}
BENCHMARK (BM_ParseXmlText)->Unit (benchmark::kMillisecond);

static void BM_ParseXmlTextWithFramework (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
    {
        juce::XmlDocument document (f.xmlText);
        // Empty text elements are kept, where XmlDocument skips them by default.
        document.setEmptyTextElementsIgnored (false);
        benchmark::DoNotOptimize (document.getDocumentElement());
    }
}
BENCHMARK (BM_ParseXmlTextWithFramework)->Unit (benchmark::kMillisecond);

static void BM_StreamFormWrite (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        f.stored.writeToStream (out);
        benchmark::DoNotOptimize (out.getDataSize());
    }
}
BENCHMARK (BM_StreamFormWrite)->Unit (benchmark::kMillisecond);

static void BM_StreamFormRead (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
    {
        // With false, the stream reads the fixture's buffer in place instead of copying it first.
        juce::MemoryInputStream in (f.streamForm.getData(), f.streamForm.getDataSize(), false);
        SxPropertySet set;
        set.readFromStream (in);
        benchmark::DoNotOptimize (set.getAllProperties().size());
    }
}
BENCHMARK (BM_StreamFormRead)->Unit (benchmark::kMillisecond);

static void BM_Base64EncodeDecode (benchmark::State& state)
{
    // 1301 * 975 * 4 is 5,073,900 bytes.
    juce::MemoryBlock block ((size_t) 1301 * 975 * 4);

    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = (char) (i * 2654435761u >> 24);

    for (auto _ : state)
    {
        const auto text = SxBase64::encode (block);
        juce::MemoryBlock back;
        SxBase64::decode (text, back);
        benchmark::DoNotOptimize (back.getData());
    }
}
BENCHMARK (BM_Base64EncodeDecode)->Unit (benchmark::kMillisecond);

static void BM_TaggedStreamForm (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        // Writing and reading back are both timed, and a new image is created and released each
        // iteration.
        f.image->writeToStream (out);
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        auto* image = SxImageRgbaBytes::createFromStream (in);
        benchmark::DoNotOptimize (image->pixels);
        image->release();
    }
}
BENCHMARK (BM_TaggedStreamForm)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
