#include "DocumentTestSupport.h"
#include "common/UniqueTempFolder.h"

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/util/SxRandom.h"
#include "document/BatchRender.h"
#include "document/DocumentSession.h"
#include "document/SxStyleRegistry.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <thread>

namespace
{
    /** The batch's draw for a seed: the style at seed mod the styles, its settings drawn
        from the seed, then the full-size render (as BatchRender::run takes them). With
        asTheWindow the document is opened with its working image, the preview rendered
        again after the full size, and the file written on another thread, as the
        window's save does. */
    juce::String renderAndSave (const juce::File& input, juce::int64 seed, const juce::File& output, bool asTheWindow)
    {
        const auto& styles = getOstrelleEffectStyles();
        BatchRender batch (getOstrelleProductAnswers(), styles, nullptr);
        juce::String error;

        if (! batch.open (input, error, asTheWindow))
            return error;

        seedRandomFloat (seed);
        batch.chooseStyle ((int) (seed % (juce::int64) styles.size()), true);
        seedRandomFloat (seed);

        if (! asTheWindow)
            return batch.save (batch.render(), output);

        auto& session = batch.getSession();
        return session.save (session.renderFullSize (true), output, [] (const std::function<void()>& work)
        {
            std::thread writer (work);
            writer.join();
        });
    }

    std::vector<uint8_t> bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        auto* p = static_cast<const uint8_t*> (block.getData());
        return std::vector<uint8_t> (p, p + block.getSize());
    }
}

// A JPEG save is one file whichever road writes it: the batch and the window's save of
// the same document write the same bytes, and they decode to the pixels of `cjpeg
// -quality 85 -dct float -optimize` of the batch's PNG of that draw (flat over white, as
// a JPEG save puts it), in a file at most 0.5 % larger. The photograph is big enough for
// the encoder's strips and carries an Exif block, which the save copies (a few bytes).
TEST (JpegSave, TheBatchAndTheWindowWriteTheFileCjpegWouldOfTheSamePixels)
{
    UniqueTempFolder temp ("jpegsave");
    const auto& f = temp.getFolder();
    const auto input = document_test::writePhotograph (f.getChildFile ("in.jpg"), 1500, 1000, 1, 300);
    const auto archive = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Ostrelle.bin");
    ASSERT_TRUE (archive.existsAsFile());
    setContentArchiveFile (archive);

    constexpr juce::int64 seed = 3000009;      // a style with a border: the longest road
    const auto batchJpeg = f.getChildFile ("batch.jpg");
    const auto batchPng = f.getChildFile ("batch.png");
    const auto windowJpeg = f.getChildFile ("window.jpg");

    ASSERT_EQ (renderAndSave (input, seed, batchJpeg, false), juce::String());
    ASSERT_EQ (renderAndSave (input, seed, batchPng, false), juce::String());
    ASSERT_EQ (renderAndSave (input, seed, windowJpeg, true), juce::String());

    const auto saved = bytesOf (batchJpeg);
    ASSERT_GT (saved.size(), 1000u);
    EXPECT_TRUE (saved == bytesOf (windowJpeg));

    juce::FileInputStream pngStream (batchPng);
    std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> pixels (SxPngImageFormat::decodeToRgbaImage (pngStream),
                                                                              [] (SxImageRgbaBytes* p) { if (p != nullptr) p->release(); });
    ASSERT_NE (pixels, nullptr);
    pixels->flattenOntoColour (0xffffffffu);

    const auto cjpeg = imagefiles_test::cjpegFloatOptimised (*pixels);

    const auto ours = SxImageFormats::loadFrom (saved.data(), saved.size());
    const auto theirs = SxImageFormats::loadFrom (cjpeg.data(), cjpeg.size());
    ASSERT_TRUE (ours.isValid());
    ASSERT_EQ (ours.getWidth(), theirs.getWidth());
    ASSERT_EQ (ours.getHeight(), theirs.getHeight());

    const juce::Image::BitmapData a (ours, juce::Image::BitmapData::readOnly), b (theirs, juce::Image::BitmapData::readOnly);
    int differingRows = 0;

    for (int y = 0; y < ours.getHeight(); ++y)
        if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) ours.getWidth() * (size_t) a.pixelStride) != 0)
            ++differingRows;

    EXPECT_EQ (differingRows, 0);
    EXPECT_LE ((double) saved.size(), (double) cjpeg.size() * 1.005);
}
