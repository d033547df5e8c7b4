#include "DocumentTestSupport.h"
#include "common/ScopedHome.h"
#include "common/UniqueTempFolder.h"
#include "common/UnprivilegedUser.h"

#include "core/images/SxImage.h"
#include "core/resources/SxContentArchive.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxRandom.h"
#include "layers/EffectStyles.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "layers/StaticImageLayer.h"
#include "layers/styles/EffectStyle.h"
#include "layers/styles/EffectStyleParameters.h"
#include "document/DocumentSession.h"
#include "document/SxProjectFiles.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Opening, saving, undo and projects on a DocumentSession alone: no component, no
// window and no display is made here.

namespace
{
    const juce::Rectangle<int> previewBounds (0, 0, 1300, 1300);

    juce::File archiveFile()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Ostrelle.bin");
    }

    /** The quadrants' colours (red, lime / blue, white) at the quadrants' centres,
        each channel within tolerance. */
    void expectQuadrants (const SxImageRgbaBytes& image, int tolerance)
    {
        const struct { float fx, fy; int r, g, b; } expected[] = {
            { 0.25f, 0.25f, 255, 0, 0 }, { 0.75f, 0.25f, 0, 255, 0 },
            { 0.25f, 0.75f, 0, 0, 255 }, { 0.75f, 0.75f, 255, 255, 255 },
        };

        for (const auto& e : expected)
        {
            const auto p = image.getPixel ((int) (e.fx * (float) image.width), (int) (e.fy * (float) image.height));
            EXPECT_NEAR (p.r, e.r, tolerance) << e.fx << "," << e.fy;
            EXPECT_NEAR (p.g, e.g, tolerance) << e.fx << "," << e.fy;
            EXPECT_NEAR (p.b, e.b, tolerance) << e.fx << "," << e.fy;
            EXPECT_EQ (p.a, 255);
        }
    }

    /** The largest and the mean difference of any channel over the pixels (the sizes
        must match). */
    std::pair<int, double> differences (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        int largest = 0;
        double sum = 0.0;

        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
            {
                const auto p = a.getPixel (x, y), q = b.getPixel (x, y);

                for (const int d : { std::abs (p.r - q.r), std::abs (p.g - q.g), std::abs (p.b - q.b), std::abs (p.a - q.a) })
                {
                    largest = std::max (largest, d);
                    sum += d;
                }
            }

        return { largest, sum / (4.0 * a.width * a.height) };
    }

    /** The settings a stack stores, as one line of text. */
    juce::String stackText (LayerManager& manager)
    {
        SxPropertySet set;
        manager.saveState (set, false);
        return set.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }

    /** What a failed step must leave as it was. */
    struct SessionState
    {
        explicit SessionState (DocumentSession& s)
            : fullSize (s.fullSizeImage.get()), working (s.workingImage.get()), file (s.currentFile),
              resolutionX (s.resolutionX), resolutionY (s.resolutionY), properties (s.imageProperties),
              undoCurrent (s.undoHistory.getCurrent()), undoLast (s.undoHistory.getLast()),
              unsaved (s.hasUnsavedChanges (false)),
              stack (s.layerManager != nullptr ? stackText (*s.layerManager) : juce::String())
        {
            if (fullSize != nullptr)
                pixels.reset (fullSize->createCopy());
        }

        void expectSame (DocumentSession& s) const
        {
            EXPECT_EQ (s.fullSizeImage.get(), fullSize);
            EXPECT_EQ (s.workingImage.get(), working);
            EXPECT_EQ (s.currentFile, file);
            EXPECT_EQ (s.resolutionX, resolutionX);
            EXPECT_EQ (s.resolutionY, resolutionY);
            EXPECT_TRUE (s.imageProperties == properties);
            EXPECT_EQ (s.undoHistory.getCurrent(), undoCurrent);
            EXPECT_EQ (s.undoHistory.getLast(), undoLast);
            EXPECT_EQ (s.hasUnsavedChanges (false), unsaved);

            if (s.layerManager != nullptr)
            {
                EXPECT_EQ (stackText (*s.layerManager), stack);
            }

            if (pixels != nullptr && s.fullSizeImage != nullptr)
            {
                EXPECT_TRUE (s.fullSizeImage->equals (*pixels));
            }
        }

        SxImageRgbaBytes* fullSize;
        SxImageRgbaBytes* working;
        juce::File file;
        float resolutionX, resolutionY;
        juce::NamedValueSet properties;
        int undoCurrent, undoLast;
        bool unsaved;
        juce::String stack;
        std::unique_ptr<SxImageRgbaBytes> pixels;
    };

    /** The application's styles as the registry's kept prototypes, for one test. */
    struct KeptStyles
    {
        KeptStyles()
        {
            clearLayerTypeRegistry();
            owned = registerEffectStyles();

            for (auto& s : owned)
                styles.push_back (s.get());
        }

        ~KeptStyles()                       { clearLayerTypeRegistry(); }

        EffectStyle& style (const char* className)
        {
            return *dynamic_cast<EffectStyle*> (findLayerPrototype (className));
        }

        std::vector<std::unique_ptr<Layer>> owned;
        std::vector<Layer*> styles;
    };

    /** A session over the photograph with the style as its effect (single-effect stack). */
    void startStyledDocument (DocumentSession& session, const juce::File& photograph, KeptStyles& kept, Layer& style)
    {
        juce::String reason;
        ASSERT_TRUE (session.open (photograph, reason)) << reason;
        session.createLayerManager (nullptr, true);
        ASSERT_NE (session.makeWorkingImage (previewBounds, false), nullptr);
        session.startDocument (kept.styles, nullptr, true);
        session.chooseStyle (style, nullptr, false);
    }
}

//==============================================================================
// A photograph of each kind opens with its size, pixels and resolution; the document
// saved in each format reads back the same within what the format keeps.
TEST (DocumentSessionFlows, EachFormatOpensAndSavesAndReadsBack)
{
    UniqueTempFolder temp ("sessionflows");
    const auto& f = temp.getFolder();

    // The inputs: a JPEG with an Exif resolution, a PNG with pHYs, a 16-bit TIFF.
    const auto jpeg = document_test::writePhotograph (f.getChildFile ("in.jpg"), 64, 48, 1, 300);

    const auto png = f.getChildFile ("in.png");
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (document_test::quadrantImage (64, 48)));
        ASSERT_EQ (SxDocumentFiles::writeImage (std::move (image), png, 150.0f, 150.0f, {}), juce::String());
    }

    const auto tiff = document_test::write16BitTiff (f.getChildFile ("in.tif"), 40, 30, 200.0f, RESUNIT_INCH,
                                                     { 10, 200, 90, 255 });

    const struct { juce::File file; int width, height; float dpi; int tolerance; bool quadrants; } inputs[] = {
        { jpeg, 64, 48, 300.0f, 12, true },
        { png, 64, 48, 150.0f, 0, true },
        { tiff, 40, 30, 200.0f, 0, false },
    };

    for (const auto& in : inputs)
    {
        SCOPED_TRACE (in.file.getFileName().toStdString());
        DocumentSession session;
        juce::String reason;
        ASSERT_TRUE (session.open (in.file, reason)) << reason;
        ASSERT_NE (session.fullSizeImage, nullptr);
        EXPECT_EQ (session.fullSizeImage->width, in.width);
        EXPECT_EQ (session.fullSizeImage->height, in.height);
        // PNG keeps dots per metre, JFIF whole dots per inch.
        EXPECT_NEAR (session.resolutionX, in.dpi, 1.0f);
        EXPECT_NEAR (session.resolutionY, in.dpi, 1.0f);
        EXPECT_EQ (session.currentFile, in.file);
        EXPECT_FALSE (session.photographDamaged);

        if (in.quadrants)
        {
            expectQuadrants (*session.fullSizeImage, in.tolerance);
        }
        else
        {
            const auto p = session.fullSizeImage->getPixel (5, 5);
            EXPECT_EQ (p.toWord(), (SxPixel { 255, 10, 200, 90 }.toWord()));
        }

        // Each format: JPEG within its loss, PNG and TIFF exact, the resolution kept.
        for (const char* extension : { "jpg", "png", "tif" })
        {
            SCOPED_TRACE (extension);
            const auto out = f.getChildFile (in.file.getFileNameWithoutExtension() + "-out." + extension);
            std::unique_ptr<SxImageRgbaBytes> expected (session.fullSizeImage->createCopy());
            ASSERT_EQ (session.save (session.fullSizeImage->createCopy(), out), juce::String());

            DocumentSession reread;
            ASSERT_TRUE (reread.open (out, reason)) << reason;
            ASSERT_EQ (reread.fullSizeImage->width, in.width);
            ASSERT_EQ (reread.fullSizeImage->height, in.height);
            const auto [largest, mean] = differences (*reread.fullSizeImage, *expected);

            if (juce::String (extension) == "jpg")
            {
                // The quadrants' sharp edges ring; the picture as a whole stays close.
                EXPECT_LE (mean, 4.0);

                if (in.quadrants)
                    expectQuadrants (*reread.fullSizeImage, in.tolerance + 12);
            }
            else
            {
                EXPECT_EQ (largest, 0);
            }

            EXPECT_NEAR (reread.resolutionX, in.dpi, 1.0f);
            EXPECT_NEAR (reread.resolutionY, in.dpi, 1.0f);
        }
    }
}

//==============================================================================
// A style change and a preset apply each become an undo step: undo walks back through
// both (settings and rendered pixels), redo forward again, and an undo back to the
// saved settings counts as unchanged.
TEST (DocumentSessionFlows, UndoAndRedoAStyleChangeAndAPreset)
{
    UniqueTempFolder temp ("sessionundo");
    const auto& f = temp.getFolder();
    setContentArchiveFile (archiveFile());
    KeptStyles kept;
    auto& style = kept.style ("Antique");
    resetStyleParameters (EffectStyleKind::antique, style);

    DocumentSession session;
    startStyledDocument (session, document_test::writePhotograph (f.getChildFile ("p.jpg"), 96, 64), kept, style);
    ASSERT_EQ (session.layerManager->getEffectLayer(), &style);

    const auto render = [&session]
    {
        seedRandomFloat (5);
        session.layerManager->getEffectLayer()->setNeedsRender (true);
        auto* image = session.renderPreview();
        return std::unique_ptr<SxImageRgbaBytes> (image != nullptr ? image->createCopy() : nullptr);
    };

    const auto original = render();
    ASSERT_NE (original, nullptr);
    const float fadeBefore = style.imageFade;
    session.pushUndoSnapshot (false);
    session.markSaved (false);
    EXPECT_FALSE (session.hasUnsavedChanges (false));

    // A style change.
    style.imageFade = 0.1f;
    style.setNeedsRender (true);
    session.pushUndoSnapshot (false);
    EXPECT_TRUE (session.hasUnsavedChanges (false));
    const auto changed = render();
    EXPECT_FALSE (changed->equals (*original));

    // A preset (an XML property set of the style's settings) applied over it.
    const auto preset = f.getChildFile ("p.pre");
    {
        SxPropertySet set;
        EffectStyleSettings settings;
        resetStyleParameters (EffectStyleKind::antique, settings);
        settings.imageFade = 0.9f;
        settings.contrast = 0.6f;
        saveStyleParameters (EffectStyleKind::antique, settings, set);
        ASSERT_TRUE (set.createXml()->writeTo (preset));
    }

    juce::String reason;
    ASSERT_TRUE (session.applyPreset (preset, reason)) << reason;
    EXPECT_FLOAT_EQ (style.imageFade, 0.9f);
    EXPECT_FLOAT_EQ (style.contrast, 0.6f);
    session.pushUndoSnapshot (false);

    // Undo: the preset goes, then the change.
    ASSERT_TRUE (session.undoHistory.canUndo());
    ASSERT_TRUE (session.loadEffectSnapshot (session.undoHistory.undo()));
    EXPECT_FLOAT_EQ (style.imageFade, 0.1f);
    EXPECT_FLOAT_EQ (style.contrast, 0.0f);
    EXPECT_TRUE (render()->equals (*changed));

    ASSERT_TRUE (session.loadEffectSnapshot (session.undoHistory.undo()));
    EXPECT_FLOAT_EQ (style.imageFade, fadeBefore);
    EXPECT_FALSE (session.hasUnsavedChanges (false));
    EXPECT_TRUE (render()->equals (*original));

    // At the oldest step undo gives nothing to load and changes nothing.
    EXPECT_FALSE (session.undoHistory.canUndo());
    EXPECT_FALSE (session.loadEffectSnapshot (session.undoHistory.undo()));
    EXPECT_FLOAT_EQ (style.imageFade, fadeBefore);

    // Redo: the change, then the preset.
    ASSERT_TRUE (session.loadEffectSnapshot (session.undoHistory.redo()));
    EXPECT_FLOAT_EQ (style.imageFade, 0.1f);
    EXPECT_TRUE (session.hasUnsavedChanges (false));
    ASSERT_TRUE (session.loadEffectSnapshot (session.undoHistory.redo()));
    EXPECT_FLOAT_EQ (style.imageFade, 0.9f);
    EXPECT_FLOAT_EQ (style.contrast, 0.6f);
    EXPECT_FALSE (session.undoHistory.canRedo());

    // A preset that gives nothing leaves the style as it was.
    const auto empty = f.getChildFile ("empty.pre");
    ASSERT_TRUE (empty.replaceWithText ({}));
    EXPECT_FALSE (session.applyPreset (empty, reason));
    EXPECT_TRUE (reason.isNotEmpty());
    EXPECT_FLOAT_EQ (style.imageFade, 0.9f);
}

//==============================================================================
// A project written by the session and opened into another brings back the
// photograph, its resolution and the stack: the same style with the same settings.
TEST (DocumentSessionFlows, AProjectRoundTripsItsLayerStack)
{
    UniqueTempFolder temp ("sessionproject");
    const auto& f = temp.getFolder();
    setContentArchiveFile (archiveFile());
    KeptStyles kept;
    auto& antique = kept.style ("Antique");
    resetStyleParameters (EffectStyleKind::antique, antique);
    antique.imageFade = 0.2f;
    antique.backGroundFileName = "grunge-03";
    antique.ageColor = sxPackColour (255, 1, 2, 3);

    DocumentSession session;
    startStyledDocument (session, document_test::writePhotograph (f.getChildFile ("p.jpg"), 80, 60, 1, 240),
                         kept, antique);
    const auto savedStack = stackText (*session.layerManager);
    const auto project = f.getChildFile ("p.sxp");
    EXPECT_EQ (session.saveProject (project), juce::String());
    ASSERT_TRUE (project.existsAsFile());

    // The kept style changes, and the other session starts on another style.
    antique.imageFade = 0.7f;
    antique.backGroundFileName = {};
    DocumentSession reopened;
    startStyledDocument (reopened, document_test::writePhotograph (f.getChildFile ("q.jpg"), 30, 20), kept,
                         kept.style ("Faded"));

    SxProjectFiles::Project read;
    juce::String reason;
    ASSERT_TRUE (SxProjectFiles::readProject (project, read, reason)) << reason;
    reopened.readDocumentProperties (read.settings);
    ASSERT_NE (reopened.makeWorkingImage (previewBounds, false), nullptr);
    reopened.startDocument (kept.styles, nullptr, false);
    reopened.layerManager->loadState (read.settings, nullptr, false, false);

    ASSERT_NE (reopened.fullSizeImage, nullptr);
    EXPECT_TRUE (reopened.fullSizeImage->equals (*session.fullSizeImage));
    EXPECT_FLOAT_EQ (reopened.resolutionX, 240.0f);
    ASSERT_EQ (reopened.layerManager->getLayers().size(), 2u);
    EXPECT_EQ (reopened.getBaseLayer(), reopened.layerManager->getLayers().front());
    EXPECT_EQ (reopened.layerManager->getEffectLayer(), &antique);
    EXPECT_FLOAT_EQ (antique.imageFade, 0.2f);
    EXPECT_EQ (antique.backGroundFileName, "grunge-03");
    EXPECT_EQ (antique.ageColor, sxPackColour (255, 1, 2, 3));
    EXPECT_EQ (stackText (*reopened.layerManager), savedStack);
    EXPECT_NE (reopened.renderPreview(), nullptr);
}

//==============================================================================
// A missing or corrupt photograph, a corrupt project and a folder that cannot be
// written each give a clear reason and leave the open document as it was.
TEST (DocumentSessionFlows, FailuresLeaveTheDocumentAsItWas)
{
    UniqueTempFolder temp ("sessionfail");
    const auto& f = temp.getFolder();
    setContentArchiveFile (archiveFile());
    KeptStyles kept;
    auto& style = kept.style ("Faded");

    DocumentSession session;
    startStyledDocument (session, document_test::writePhotograph (f.getChildFile ("p.jpg"), 64, 48, 1, 180), kept, style);
    session.pushUndoSnapshot (false);
    session.markSaved (false);
    style.imageFade = 0.33f;
    session.pushUndoSnapshot (false);
    const SessionState before (session);
    ASSERT_TRUE (before.unsaved);

    // Opening.
    const auto corrupt = f.getChildFile ("corrupt.jpg");
    ASSERT_TRUE (corrupt.replaceWithText ("this is not a photograph at all, only some words"));
    const auto truncatedHeader = f.getChildFile ("short.png");
    ASSERT_TRUE (truncatedHeader.replaceWithData ("\x89PNG\r\n\x1a\n", 8));

    for (const auto& file : { f.getChildFile ("missing.jpg"), corrupt, truncatedHeader })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::String reason;
        EXPECT_FALSE (session.open (file, reason));
        EXPECT_TRUE (reason.isNotEmpty());
        EXPECT_TRUE (SxDocumentFiles::openErrorMessage (file, reason).contains (file.getFileName()))
            << SxDocumentFiles::openErrorMessage (file, reason);
        before.expectSame (session);
    }

    // A corrupt project is refused before anything is replaced.
    {
        const auto project = f.getChildFile ("broken.sxp");
        ASSERT_TRUE (project.replaceWithText ("VER3 and then nothing that reads"));
        SxProjectFiles::Project read;
        juce::String reason;
        EXPECT_FALSE (SxProjectFiles::readProject (project, read, reason));
        EXPECT_TRUE (reason.isNotEmpty());
        EXPECT_EQ (read.photograph, nullptr);
        before.expectSame (session);
    }

    // Saving into a folder that cannot be written: under a plain file, and (for a user
    // the folder's mode binds) a read-only folder.
    const auto plainFile = f.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    const auto readOnly = f.getChildFile ("readonly");
    ASSERT_TRUE (readOnly.createDirectory().wasOk());
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0555);

    const auto savesFailInto = [&] (const juce::File& folder)
    {
        for (const char* name : { "out.png", "out.jpg", "out.tif", "out.sxp" })
        {
            SCOPED_TRACE (folder.getChildFile (name).getFullPathName().toStdString());
            const auto target = folder.getChildFile (name);
            const auto error = juce::String (name) == "out.sxp"
                                 ? session.saveProject (target)
                                 : session.save (session.fullSizeImage->createCopy(), target);
            EXPECT_TRUE (error.isNotEmpty());
            EXPECT_FALSE (target.exists());
            before.expectSame (session);
        }
    };

    savesFailInto (plainFile);
    runAsUnprivilegedUser (f, [&] { savesFailInto (readOnly); });

    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A disk that fills up during the write: the reason says so, and nothing is left.
    const auto full = f.getChildFile ("full");
    ASSERT_TRUE (full.createDirectory().wasOk());

    for (const char* name : { "out.png", "out.jpg", "out.tif", "out.sxp" })
    {
        SCOPED_TRACE (name);
        const auto target = full.getChildFile (name);
        SxSafeFile::FileStream::setDiskFullAfterForTests (100);
        const auto error = juce::String (name) == "out.sxp"
                             ? session.saveProject (target)
                             : session.save (session.fullSizeImage->createCopy(), target);
        SxSafeFile::FileStream::setDiskFullAfterForTests (-1);
        EXPECT_TRUE (error.isNotEmpty());
        before.expectSame (session);
    }

    EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// The start-up alert for factory presets that could not be installed gives the system's
// reason, as every other failed write does.
TEST (DocumentSessionFlows, FactoryPresetsOnAFullDiskGiveTheReasonInTheAlert)
{
    ScopedHome home;
    KeptStyles kept;

    SxSafeFile::FileStream::setDiskFullAfterForTests (0);
    const auto notice = DocumentSession::installFactoryPresets (kept.styles, 0, 0x040B00, 0x024F00);
    SxSafeFile::FileStream::setDiskFullAfterForTests (-1);

    EXPECT_TRUE (notice.startsWith ("The factory presets could not be installed: cannot write \"")) << notice;
    EXPECT_TRUE (notice.contains (": the disk is full (and 2 more styles).")) << notice;
}

TEST (DocumentSessionFlows, AnUneditedPhotographItsSwapFileCannotHoldIsKeptInMemory)
{
    ScopedHome home;
    const auto folder = SxImageRgbaBytes::getDataFile (DocumentSession::uneditedSwapFileName).getParentDirectory();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const SxImageRgbaBytes photograph (document_test::quadrantImage (64, 48));
    DocumentSession session;
    juce::String error;

    // Written: nothing kept in memory, the crop reads the file back.
    EXPECT_EQ (DocumentSession::keepUneditedPhotograph (photograph, error), nullptr);
    EXPECT_TRUE (error.isEmpty()) << error;
    auto readBack = session.getUneditedPhotograph();
    ASSERT_NE (readBack, nullptr);
    EXPECT_TRUE (readBack->equals (photograph));

    // A settings folder that cannot be written: a copy comes back with the reason, and
    // the crop takes the copy (not the file an earlier photograph left).
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

    runAsUnprivilegedUser (home.folder.getFolder(), [&]
    {
        const SxImageRgbaBytes next (document_test::quadrantImage (30, 20));
        std::shared_ptr<SxImageRgbaBytes> kept (DocumentSession::keepUneditedPhotograph (next, error));
        ASSERT_NE (kept, nullptr);
        EXPECT_TRUE (kept->equals (next));
        EXPECT_TRUE (error.contains (SxImageRgbaBytes::getDataFile (DocumentSession::uneditedSwapFileName).getFullPathName().quoted())) << error;
        EXPECT_TRUE (error.contains ("no permission to write there")) << error;

        session.uneditedInMemory = kept;
        EXPECT_EQ (session.getUneditedPhotograph(), kept);
    });

    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
}

// The save chooser under "Last Saved Location" starts where the last save went, whether
// the window or the batch saved (both note it the same way), even after later opens.
TEST (DocumentSessionFlows, TheLastSaveOutlivesOpensForTheSaveChooser)
{
    UniqueTempFolder temp ("lastsave");
    const auto& f = temp.getFolder();
    juce::PropertiesFile user (f.getChildFile ("user.settings"), juce::PropertiesFile::Options());
    const auto saved = f.getChildFile ("out/saved.jpg"), opened = f.getChildFile ("in/opened.jpg");

    for (const bool useImageLocation : { false, true })
    {
        SCOPED_TRACE (useImageLocation);
        user.clear();
        DocumentSession::noteSaved (user, saved, useImageLocation);
        EXPECT_EQ (user.getValue ("ImagePath"), useImageLocation ? juce::String() : saved.getFullPathName());

        DocumentSession::noteOpened (user, opened);
        EXPECT_EQ (user.getValue ("ImagePath"), opened.getFullPathName());
        EXPECT_EQ (DocumentSession::saveStartPath (user, false), saved.getFullPathName());
        EXPECT_EQ (DocumentSession::saveStartPath (user, true), opened.getFullPathName());
    }

    // Before any save, "ImagePath" serves either way.
    user.clear();
    DocumentSession::noteOpened (user, opened);
    EXPECT_EQ (DocumentSession::saveStartPath (user, false), opened.getFullPathName());
}
