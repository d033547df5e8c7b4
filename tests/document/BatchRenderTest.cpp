#include "DocumentTestSupport.h"
#include "common/UniqueTempFolder.h"

#include "core/images/SxImage.h"
#include "core/resources/SxContentArchive.h"
#include "core/util/SxRandom.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "layers/styles/EffectStyle.h"
#include "document/BatchRender.h"
#include "document/DocumentSession.h"

#include <gtest/gtest.h>

namespace
{
    juce::File sibling (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
    }

    /** Runs sxtool with the arguments; its exit code (-1 when it did not finish). */
    int runTool (const juce::StringArray& args, juce::String& output)
    {
        juce::StringArray command { sibling ("sxtool").getFullPathName() };
        command.addArray (args);

        juce::ChildProcess tool;

        if (! tool.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;

        output = tool.readAllProcessOutput();
        return tool.waitForProcessToFinish (120000) ? (int) tool.getExitCode() : -1;
    }
}

// sxtool's render and the batch mode run the same steps on one document session: the
// same photograph, style and seed give the same file.
TEST (BatchRender, TheToolAndTheBatchStepsWriteTheSameBytes)
{
    UniqueTempFolder temp ("batchsame");
    const auto& f = temp.getFolder();
    const auto input = document_test::writePhotograph (f.getChildFile ("in.jpg"), 120, 80, 6, 300);
    const auto archive = sibling ("Ostrelle.bin");
    ASSERT_TRUE (archive.existsAsFile());
    setContentArchiveFile (archive);

    for (const char* cls : { "Antique", "Faded", "Patinelle" })
    {
        SCOPED_TRACE (cls);
        const auto viaTool = f.getChildFile (juce::String (cls) + "-tool.png");
        const auto here = f.getChildFile (juce::String (cls) + "-here.png");

        juce::String printed;
        ASSERT_EQ (runTool ({ "render", "--style", cls, "--seed", "11", "--archive", archive.getFullPathName(),
                              input.getFullPathName(), viaTool.getFullPathName() }, printed), 0) << printed;
        EXPECT_TRUE (printed.contains ("width: 80")) << printed;     // turned by its orientation

        seedRandomFloat (11);
        std::unique_ptr<EffectStyle> style (createEffectStyle (cls));
        BatchRender batch (getOstrelleProductAnswers(), {}, nullptr);
        juce::String error;
        ASSERT_TRUE (batch.open (input, error)) << error;
        batch.useStyle (*style);

        seedRandomFloat (11);
        auto* result = batch.render();
        ASSERT_NE (result, nullptr);
        EXPECT_EQ (result->width, 80);
        EXPECT_EQ (batch.save (result, here), juce::String());

        juce::MemoryBlock a, b;
        ASSERT_TRUE (viaTool.loadFileAsData (a));
        ASSERT_TRUE (here.loadFileAsData (b));
        EXPECT_GT (a.getSize(), 100u);
        EXPECT_TRUE (a == b);
    }
}

// The session on its own: a preview of the working image, a full-size render that puts
// the working image back, and an undo history of the style's settings.
TEST (BatchRender, TheSessionRendersPreviewAndFullSizeWithoutAComponent)
{
    UniqueTempFolder temp ("sessionalone");
    const auto input = document_test::writePhotograph (temp.getFolder().getChildFile ("big.jpg"), 2000, 1000);
    setContentArchiveFile (sibling ("Ostrelle.bin"));

    seedRandomFloat (3);
    std::unique_ptr<EffectStyle> style (createEffectStyle ("Faded"));
    BatchRender batch (getOstrelleProductAnswers(), {}, nullptr);
    auto& session = batch.getSession();

    juce::String error;
    EXPECT_FALSE (batch.open (temp.getFolder().getChildFile ("missing.jpg"), error));
    EXPECT_TRUE (error.contains ("missing.jpg")) << error;
    EXPECT_EQ (session.fullSizeImage, nullptr);

    ASSERT_TRUE (batch.open (input, error)) << error;
    batch.useStyle (*style);

    // The working image fits 1301 x 1301 (inclusive preview bounds).
    ASSERT_NE (session.workingImage, nullptr);
    EXPECT_EQ (session.workingImage->width, 1301);
    EXPECT_NEAR (session.workingImage->height, 651, 1);

    auto* preview = session.renderPreview();
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->width, 1301);
    EXPECT_FLOAT_EQ (session.getRenderScale(), 1301.0f / 1024.0f);

    auto* full = session.renderFullSize (false);
    ASSERT_NE (full, nullptr);
    EXPECT_EQ (full->width, 2000);
    EXPECT_EQ (session.getBaseLayer()->sourceImage, session.workingImage.get());
    EXPECT_FALSE (session.layerManager->fullSize);
    full->release();

    // Undo walks back to the settings before a change.
    session.undoHistory.reset();
    session.pushUndoSnapshot (false);
    const float before = style->imageFade;
    style->imageFade = before > 0.5f ? 0.1f : 0.9f;
    session.pushUndoSnapshot (false);
    auto snapshot = session.undoHistory.undo();
    style->loadSettings (snapshot, false);
    EXPECT_FLOAT_EQ (style->imageFade, before);

    // Unsaved changes: a change counts until it is undone or the document is marked saved.
    session.markSaved (false);
    EXPECT_FALSE (session.hasUnsavedChanges (false));
    style->imageFade = before > 0.5f ? 0.1f : 0.9f;
    EXPECT_TRUE (session.hasUnsavedChanges (false));
    style->loadSettings (snapshot, false);
    EXPECT_FALSE (session.hasUnsavedChanges (false));

    // The document properties carry the photograph and its resolution into a project.
    SxPropertySet properties;
    session.resolutionX = 300.0f;
    session.writeDocumentProperties (properties);
    DocumentSession other;
    other.readDocumentProperties (properties);
    ASSERT_NE (other.fullSizeImage, nullptr);
    EXPECT_EQ (other.fullSizeImage->width, 2000);
    EXPECT_FLOAT_EQ (other.resolutionX, 300.0f);
    EXPECT_FALSE (other.hasUnsavedChanges (false));     // no document to change
}

// The batch shows no preview, so it opens without a working image: the full-size render
// of a seed is the same bytes either way, on a photograph smaller and one larger than
// the working image would be.
TEST (BatchRender, AFullSizeOnlyOpenRendersTheSameBytesWithoutAWorkingImage)
{
    UniqueTempFolder temp ("batchnoworking");
    const auto& f = temp.getFolder();
    const auto archive = sibling ("Ostrelle.bin");
    ASSERT_TRUE (archive.existsAsFile());
    setContentArchiveFile (archive);

    for (const auto size : { juce::Point<int> (300, 200), juce::Point<int> (1500, 900) })
    {
        const auto input = document_test::writePhotograph (f.getChildFile ("in" + juce::String (size.x) + ".jpg"),
                                                           size.x, size.y, 1, 300);

        for (const char* cls : { "Antique", "Faded", "Patinelle" })
        {
            SCOPED_TRACE (juce::String (cls) + " " + juce::String (size.x));
            juce::MemoryBlock bytes[2];

            for (const bool withWorkingImage : { true, false })
            {
                seedRandomFloat (23);
                std::unique_ptr<EffectStyle> style (createEffectStyle (cls));
                BatchRender batch (getOstrelleProductAnswers(), {}, nullptr);
                juce::String error;
                ASSERT_TRUE (batch.open (input, error, withWorkingImage)) << error;
                EXPECT_EQ (batch.getSession().workingImage != nullptr, withWorkingImage);
                batch.useStyle (*style);
                batch.drawSettings();

                seedRandomFloat (23);
                std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> result (batch.render(),
                    [] (SxImageRgbaBytes* r) { if (r != nullptr) r->release(); });
                ASSERT_NE (result, nullptr);
                EXPECT_EQ (result->width, size.x);
                EXPECT_EQ (result->height, size.y);
                bytes[withWorkingImage ? 0 : 1].append (result->pixels, (size_t) result->width * (size_t) result->height * 4);
            }

            EXPECT_GT (bytes[0].getSize(), 0u);
            EXPECT_TRUE (bytes[0] == bytes[1]);
        }
    }
}
