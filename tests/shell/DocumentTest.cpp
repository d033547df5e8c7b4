#include "ShellTestSupport.h"

#include "document/DocumentTestSupport.h"

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "shell/OstrelleAppComponent.h"
#include "document/SxDocumentFiles.h"
#include "toolkit/base/SxActivityWindow.h"

#include <algorithm>
#include <atomic>
#include <set>

using namespace document_test;

namespace
{
    /** A style whose output is one flat colour from its value, counting its renders. */
    struct StampStyle  : Layer
    {
        explicit StampStyle (juce::String n) : name (std::move (n)) {}
        juce::String getEffectName() const override   { return name; }

        void render (RenderParams& params) override
        {
            Layer::render (params);
            ++renders;

            if (outputImage != nullptr)
                outputImage->fill (SxPixel { 255, (uint8_t) value.load(), 7, 9 }.toWord());
        }

        juce::String name;
        std::atomic<int> renders { 0 }, value { 0 };
    };

    struct DocumentComponent  : OstrelleAppComponent
    {
        ~DocumentComponent() override
        {
            // The stamps are not registered prototypes: the stack must not delete them.
            abandonRender();

            if (auto* manager = getLayerManager())
                if (auto* effect = manager->getEffectLayer())
                    manager->detachLayer (effect);
        }

        void abandonRender()
        {
            pumpMessagesUntil ([this] { return ! isRenderRunning(); });
        }

        void registerEffects() override
        {
            for (auto& s : styles)
                addEffect (s.get());
        }

        juce::File chooseSaveFile (const juce::File& startFile) override
        {
            offeredStartFile = startFile;
            return chosenSaveFile;
        }

        void reportDocumentError (const juce::String& title, const juce::String& message) override
        {
            ++errors;
            GenericAppComponent::reportDocumentError (title, message);
        }

        /** A full-size photograph without reading one, as the render scale sees it. */
        void setFullSize (int w, int h, bool asRenderSource)
        {
            session.fullSizeImage = std::make_unique<SxImageRgbaBytes> (w, h);
            newProject (false);

            if (asRenderSource)
                getBaseLayer()->sourceImage = session.fullSizeImage.get();
        }

        std::vector<std::unique_ptr<StampStyle>> styles = [] {
            std::vector<std::unique_ptr<StampStyle>> s;
            for (auto n : { "StampA", "StampB", "StampC" })
                s.push_back (std::make_unique<StampStyle> (n));
            return s;
        }();

        int errors = 0;
        juce::File offeredStartFile, chosenSaveFile;
    };

    /** Catches the framework logger's lines while it exists. */
    struct CapturingLogger  : juce::Logger
    {
        CapturingLogger()  { juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override
        {
            const juce::ScopedLock sl (lock);
            lines.add (message);
        }

        juce::StringArray get()    { const juce::ScopedLock sl (lock); return lines; }

        juce::CriticalSection lock;
        juce::StringArray lines;
    };

    struct RenderDelay
    {
        explicit RenderDelay (int ms)   { GenericAppComponent::setRenderDelayForTesting (ms); }
        ~RenderDelay()                  { GenericAppComponent::setRenderDelayForTesting (0); }
    };

    bool settled (DocumentComponent& c)
    {
        return pumpMessagesUntil ([&] { return ! c.isRenderRunning(); });
    }

    /** The component with its panels, filling a window on the desktop. */
    void showInWindow (DocumentComponent& c, DesktopWindow& window)
    {
        c.initialise();
        c.buildUI();
        window.addAndMakeVisible (c);
        c.setBounds (window.getLocalBounds());
    }
}

TEST (Document, OpenBuildsTheWorkingImageAndRendersTheFirstStyle)
{
    TemporaryHome home;
    DocumentComponent c;
    c.initialise();
    CapturingLogger logger;

    EXPECT_FLOAT_EQ (c.getRenderScale(), 1.0f);

    const auto photo = writePhotograph (home.temp.getFolder().getChildFile ("wide.jpg"), 640, 480, 6, 300);
    ASSERT_TRUE (c.getDocuments().open (photo, false)) << c.getDocuments().getLastError();

    // Turned upright by orientation 6: 480 x 640, enlarged into 975 x 1301.
    EXPECT_EQ (c.getFullSizeImage()->width, 480);
    EXPECT_EQ (c.getWorkingImage()->width, 975);
    EXPECT_EQ (c.getWorkingImage()->height, 1301);
    EXPECT_FLOAT_EQ (c.getDocumentResolutionX(), 300.0f);
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), c.styles[0].get());
    EXPECT_EQ (c.getBaseLayer()->sourceImage, c.getWorkingImage());

    auto* user = c.getUserSettings();
    EXPECT_EQ (user->getValue ("ImagePath"), photo.getFullPathName());
    EXPECT_TRUE (user->getBoolValue ("freshProject", false));
    EXPECT_EQ (user->getIntValue ("freshProjectUndoCount", 7), 1);   // the new document's first snapshot
    EXPECT_EQ (c.getUndoHistory().getCurrent(), 0);

    // The swap file holds the unedited photograph.
    SxImageRgbaBytes swapped;
    EXPECT_TRUE (swapped.loadFromDataFile ("origBeforeEdit.tmp", false));
    EXPECT_TRUE (swapped.equals (*c.getFullSizeImage()));

    ASSERT_TRUE (settled (c));
    EXPECT_EQ (c.getCompletedRenderCount(), 1);
    ASSERT_NE (c.getPreviewResult(), nullptr);
    EXPECT_EQ (c.getPreviewResult()->getPixel (10, 10).g, 7);

    const auto lines = logger.get();
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (isRenderTimingLine (lines[0])) << lines[0];

    // A change counts and ends the fresh project; undo and redo walk the styles.
    c.selectEffect (1, true);
    c.saveUndoState();
    EXPECT_EQ (user->getIntValue ("freshProjectUndoCount", 7), 2);
    EXPECT_FALSE (user->getBoolValue ("freshProject", true));
    ASSERT_TRUE (settled (c));
    c.undo();
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), c.styles[0].get());
    ASSERT_TRUE (settled (c));
    c.undo();
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), c.styles[0].get());
    c.redo();
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), c.styles[1].get());
    ASSERT_TRUE (settled (c));

    // Opening a second photograph keeps the chosen style and starts a new history.
    c.selectEffect (2, false);
    ASSERT_TRUE (c.getDocuments().open (writePhotograph (home.temp.getFolder().getChildFile ("b.jpg"), 64, 32), false));
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), c.styles[2].get());
    EXPECT_EQ (c.getWorkingImage()->width, 1301);
    EXPECT_EQ (c.getUndoHistory().getLast(), 0);
    ASSERT_TRUE (settled (c));
}

TEST (Document, AFailedOpenKeepsTheDocumentAndNamesTheFile)
{
    TemporaryHome home;
    DocumentComponent c;
    c.initialise();

    const auto good = writePhotograph (home.temp.getFolder().getChildFile ("good.jpg"), 40, 30);
    ASSERT_TRUE (c.getDocuments().open (good, false));
    ASSERT_TRUE (settled (c));
    auto* working = c.getWorkingImage();
    const auto swap = home.appFolder().getChildFile ("origBeforeEdit.tmp");
    const auto swapBytes = readAll (swap);
    ASSERT_FALSE (swapBytes.empty());

    const auto text = home.temp.getFolder().getChildFile ("notes.jpg");
    text.replaceWithText ("meeting notes, not a photograph");

    for (auto bad : { text, home.temp.getFolder(), home.temp.getFolder().getChildFile ("gone.png") })
    {
        EXPECT_FALSE (c.getDocuments().open (bad, false));
        EXPECT_TRUE (c.getDocuments().getLastError().contains (bad.getFileName())) << c.getDocuments().getLastError();
        EXPECT_EQ (c.getWorkingImage(), working);
        EXPECT_EQ (c.getCurrentFile(), good);
        EXPECT_EQ (c.getUserSettings()->getValue ("ImagePath"), good.getFullPathName());
        EXPECT_EQ (readAll (swap), swapBytes);
    }

    EXPECT_EQ (c.errors, 3);
    EXPECT_FALSE (c.isRenderRunning());
}

TEST (Document, RequestsDuringARenderGiveExactlyOneFollowUpWithTheLastState)
{
    TemporaryHome home;
    DocumentComponent c;
    c.initialise();
    ASSERT_TRUE (c.getDocuments().open (writePhotograph (home.temp.getFolder().getChildFile ("a.jpg"), 64, 48), false));
    ASSERT_TRUE (settled (c));
    const int before = c.getCompletedRenderCount();

    RenderDelay delay (400);
    auto& style = *c.styles[0];
    style.value = 1;
    c.getLayerManager()->invalidateFrom (&style, true);
    ASSERT_TRUE (c.isRenderRunning());

    for (int i = 2; i <= 11; ++i)
    {
        style.value = i * 10;
        c.getLayerManager()->invalidateFrom (&style, true);
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getCompletedRenderCount() == before + 2 && ! c.isRenderRunning(); }, 20000));
    EXPECT_TRUE (pumpPostedMessages());    // a stale completion message would count here
    EXPECT_EQ (c.getCompletedRenderCount(), before + 2);
    EXPECT_EQ (c.getPreviewResult()->getPixel (0, 0).r, 110);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (c.getActivityOverlay(), nullptr);

    // An open arriving during a render waits for it instead of pulling the images away.
    style.value = 3;
    c.getLayerManager()->invalidateFrom (&style, true);
    ASSERT_TRUE (c.isRenderRunning());
    ASSERT_TRUE (c.getDocuments().open (writePhotograph (home.temp.getFolder().getChildFile ("b.jpg"), 30, 60), false));
    EXPECT_TRUE (c.isRenderRunning());   // the new document's own render
    ASSERT_TRUE (settled (c));
    EXPECT_EQ (c.getWorkingImage()->height, 1301);
}

TEST (Document, RenderScaleFollowsTheImageBeingRendered)
{
    TemporaryHome home;
    DocumentComponent c;
    c.initialise();
    EXPECT_FLOAT_EQ (c.getRenderScale(), 1.0f);

    c.setFullSize (4000, 3000, false);
    EXPECT_FLOAT_EQ (c.getRenderScale(), 1301.0f / 1024.0f);
    ASSERT_TRUE (settled (c));

    c.setFullSize (4000, 3000, true);
    EXPECT_FLOAT_EQ (c.getRenderScale(), 3.90625f);
    c.getBaseLayer()->sourceImage = c.getWorkingImage();
    ASSERT_TRUE (settled (c));

    c.setFullSize (1024, 700, false);
    EXPECT_EQ (c.getWorkingImage()->width, 1301);
    c.setFullSize (1024, 700, true);
    EXPECT_FLOAT_EQ (c.getRenderScale(), 1.0f);
    c.getBaseLayer()->sourceImage = c.getWorkingImage();
    ASSERT_TRUE (settled (c));
}

TEST (Document, DropsAcceptPhotographNamesAndOpenTheFirst)
{
    TemporaryHome home;
    DocumentComponent c;
    c.initialise();

    EXPECT_TRUE (c.isInterestedInFileDrag ({ "/x/a.Tiff" }));
    EXPECT_TRUE (c.isInterestedInFileDrag ({ "/x/notes.txt", "/x/b.jpeg" }));
    EXPECT_TRUE (c.isInterestedInFileDrag ({ "/x/project.vzp" }));

    // Other files are taken too, and refused when dropped: a window that turns a drag
    // away is not asked again about the next one over the same spot.
    EXPECT_TRUE (c.isInterestedInFileDrag ({ "/x/notes.txt" }));
    EXPECT_TRUE (c.isInterestedInFileDrag ({ "/x/anim.gif" }));
    EXPECT_FALSE (c.isInterestedInFileDrag ({}));

    const auto first = writePhotograph (home.temp.getFolder().getChildFile ("first.jpg"), 20, 10);
    const auto second = writePhotograph (home.temp.getFolder().getChildFile ("second.jpg"), 10, 20);
    c.filesDropped ({ first.getFullPathName(), second.getFullPathName() }, 5, 5);
    EXPECT_EQ (c.getCurrentFile(), first);
    ASSERT_TRUE (settled (c));

    // A project file reaches the photograph open and fails with a message.
    const auto project = home.temp.getFolder().getChildFile ("p.vzp");
    project.replaceWithText ("VER3");
    c.filesDropped ({ project.getFullPathName() }, 5, 5);
    EXPECT_EQ (c.getCurrentFile(), first);
    EXPECT_TRUE (c.getDocuments().getLastError().contains ("p.vzp"));

    // A GIF is refused with the open error before anything is read.
    const auto gif = home.temp.getFolder().getChildFile ("anim.gif");
    gif.replaceWithText ("GIF89a");
    c.filesDropped ({ gif.getFullPathName() }, 5, 5);
    EXPECT_EQ (c.getCurrentFile(), first);
    EXPECT_TRUE (c.getDocuments().getLastError().contains ("anim.gif"));
    EXPECT_TRUE (c.getDocuments().getLastError().contains ("only JPEG, PNG and TIFF"));
}

TEST (Document, RandomStyleAndEffectSelection)
{
    TemporaryHome home;
    DocumentComponent c;
    c.initialise();

    // Without a photograph there is no base layer: nothing to select.
    c.selectEffect (1, false);
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), nullptr);

    ASSERT_TRUE (c.getDocuments().open (writePhotograph (home.temp.getFolder().getChildFile ("a.jpg"), 40, 30), false));
    ASSERT_TRUE (settled (c));

    // Choosing the active effect again does nothing, not even a render.
    const int renders = c.getCompletedRenderCount();
    c.selectEffect (0, true);
    EXPECT_FALSE (c.isRenderRunning());

    c.selectEffect (1, true);
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), c.styles[1].get());
    EXPECT_TRUE (c.styles[1]->isSelected());
    EXPECT_EQ (c.getLayerManager()->getLayers().size(), 2u);
    ASSERT_TRUE (settled (c));
    EXPECT_EQ (c.getCompletedRenderCount(), renders + 1);

    std::set<int> seen;

    for (int i = 0; i < 200 && seen.size() < 3; ++i)
        seen.insert (c.getRandomEffectIndex());

    EXPECT_EQ (seen, (std::set<int> { 0, 1, 2 }));

    c.randomizeStyle();
    EXPECT_NE (c.getLayerManager()->getEffectLayer(), nullptr);
    ASSERT_TRUE (settled (c));

    c.selectFirstEffect();
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), c.styles[0].get());
    ASSERT_TRUE (settled (c));
}

TEST (Document, AFileDroppedThroughThePeerOpens)
{
    TemporaryHome home;
    DesktopWindow window (900, 600);
    DocumentComponent c;
    showInWindow (c, window);

    const auto photo = writePhotograph (home.temp.getFolder().getChildFile ("dropped.jpg"), 50, 40);
    juce::ComponentPeer::DragInfo info;
    info.files.add (photo.getFullPathName());
    info.position = { 300, 300 };
    EXPECT_TRUE (window.peer().handleDragMove (info));
    EXPECT_TRUE (window.peer().handleDragDrop (info));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getCurrentFile() == photo; }));
    ASSERT_TRUE (settled (c));
    EXPECT_EQ (c.getWorkingImage()->width, 1301);

    // A text file is refused when it is dropped, with a message; the document stays.
    juce::ComponentPeer::DragInfo text;
    text.files.add (home.temp.getFolder().getChildFile ("notes.txt").getFullPathName());
    text.position = { 300, 300 };
    EXPECT_TRUE (window.peer().handleDragMove (text));
    EXPECT_TRUE (window.peer().handleDragDrop (text));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getDocuments().getLastError().contains ("notes.txt"); }));
    EXPECT_EQ (c.getCurrentFile(), photo);
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    juce::Component::getCurrentlyModalComponent()->exitModalState (0);
    pumpPendingMessages();
    window.removeChildComponent (&c);
}

TEST (Document, SaveRendersAtFullSizeAndWritesThroughTheChooser)
{
    TemporaryHome home;
    DocumentComponent c;
    c.initialise();
    const auto photo = writePhotograph (home.temp.getFolder().getChildFile ("photo.jpg"), 120, 80, 1, 200);
    ASSERT_TRUE (c.getDocuments().open (photo, false));
    ASSERT_TRUE (settled (c));
    c.styles[0]->value = 77;
    c.styles[0]->setNeedsRender (true);

    // A chosen name without an extension gets the save chooser's default, PNG.
    c.chosenSaveFile = home.temp.getFolder().getChildFile ("saved");
    c.saveImage();
    EXPECT_EQ (c.offeredStartFile, photo);

    SxDocumentFiles::Photograph saved;
    juce::String error;
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (home.temp.getFolder().getChildFile ("saved.png"), saved, error)) << error;
    EXPECT_EQ (saved.image->width, 120);
    EXPECT_NEAR (saved.image->getPixel (60, 40).r, 77, 3);
    EXPECT_NEAR (saved.resolutionX, 200.0f, 0.01f);     // PNG keeps dots per metre

    // The preview was rendered again at the working size and is shown.
    ASSERT_NE (c.getPreviewResult(), nullptr);
    EXPECT_EQ (c.getPreviewResult()->width, 1301);
    EXPECT_EQ (c.getBaseLayer()->sourceImage, c.getWorkingImage());
    EXPECT_FALSE (c.getLayerManager()->fullSize);

    // A cancelled chooser writes nothing.
    c.chosenSaveFile = juce::File();
    c.saveImage();
    juce::Array<juce::File> files;
    home.temp.getFolder().findChildFiles (files, juce::File::findFiles, false, "*");
    EXPECT_EQ (files.size(), 2);     // photo.jpg and saved.png
}

namespace
{
    /** Watches the document view every millisecond on the message thread (which keeps
        running inside a busy box's loop): which busy-box texts showed, and whether one
        showed while a file of that name existed (a write behind the box). */
    // Watches the view's busy boxes as they come and go (listeners, not sampling, so a box
    // that shows only for a moment is still seen): the messages they showed, and whether
    // one was still up when the given file already existed, i.e. the file was written
    // behind it.
    struct BusyBoxWatcher  : juce::ComponentListener
    {
        BusyBoxWatcher (juce::Component& v, juce::File f) : view (v), written (std::move (f))
        {
            view.addComponentListener (this);
            componentChildrenChanged (view);
        }

        ~BusyBoxWatcher() override
        {
            view.removeComponentListener (this);

            for (auto& box : boxes)
                if (box != nullptr)
                    box->removeComponentListener (this);
        }

        void componentChildrenChanged (juce::Component&) override
        {
            for (auto* child : view.getChildren())
                if (auto* box = dynamic_cast<SxActivityContainer*> (child); box != nullptr && ! watches (box))
                {
                    boxes.push_back (box);
                    box->addComponentListener (this);
                    look (*box);
                }
        }

        void componentVisibilityChanged (juce::Component& box) override    { look (box); }
        void componentBeingDeleted (juce::Component& box) override         { look (box); }

        void look (juce::Component& component)
        {
            auto* box = dynamic_cast<SxActivityContainer*> (&component);

            if (box == nullptr)
                return;

            if ((box->isVisible() || wasVisible.contains (box)) && box->getMessage().isNotEmpty())
                texts.addIfNotAlreadyThere (box->getMessage());

            // Going away (hidden or deleted) after the file was written.
            if (written.existsAsFile() && wasVisible.contains (box))
                showedAfterWriting = true;

            if (box->isVisible())
                wasVisible.addIfNotAlreadyThere (box);
            else
                wasVisible.removeFirstMatchingValue (box);
        }

        bool watches (juce::Component* box) const
        {
            return std::any_of (boxes.begin(), boxes.end(), [box] (const auto& b) { return b.getComponent() == box; });
        }

        juce::Component& view;
        juce::File written;
        juce::StringArray texts;
        bool showedAfterWriting = false;
        std::vector<juce::Component::SafePointer<juce::Component>> boxes;
        juce::Array<juce::Component*> wasVisible;
    };
}

TEST (Document, InTheWindowOpeningAndSavingRunBehindTheBusyBox)
{
    TemporaryHome home;
    DesktopWindow window (900, 600);
    DocumentComponent c;
    showInWindow (c, window);
    auto* view = c.findChildWithID ("documentView");
    ASSERT_NE (view, nullptr);

    const auto photo = writePhotograph (home.temp.getFolder().getChildFile ("photo.jpg"), 320, 200, 6);
    const auto swapFile = SxImageRgbaBytes::getDataFile ("origBeforeEdit.tmp");
    {
        // The swap file is written behind the box too (after the read and the working image).
        BusyBoxWatcher watcher (*view, swapFile);
        ASSERT_TRUE (c.getDocuments().open (photo, false)) << c.getDocuments().getLastError();
        EXPECT_TRUE (watcher.texts.contains ("Opening...")) << watcher.texts.joinIntoString ("|");
        EXPECT_TRUE (watcher.showedAfterWriting);
    }

    // What was read on the worker is the document, turned upright, with its working
    // image and its swap file.
    EXPECT_EQ (c.getCurrentFile(), photo);
    EXPECT_EQ (c.getFullSizeImage()->width, 200);
    EXPECT_EQ (c.getFullSizeImage()->height, 320);
    ASSERT_NE (c.getWorkingImage(), nullptr);
    const auto bounds = c.getPreviewBounds().toFloat();
    std::unique_ptr<SxImageRgbaBytes> working (SxDocumentFiles::createWorkingImage (*c.getFullSizeImage(),
        SxRect (bounds.getX(), bounds.getY(), bounds.getRight(), bounds.getBottom()), c.usesBoxResample()));
    ASSERT_NE (working, nullptr);
    EXPECT_TRUE (c.getWorkingImage()->equals (*working));
    SxImageRgbaBytes kept;
    ASSERT_TRUE (kept.loadFromDataFile ("origBeforeEdit.tmp", false));
    EXPECT_TRUE (kept.equals (*c.getFullSizeImage()));
    ASSERT_TRUE (settled (c));

    const auto saved = home.temp.getFolder().getChildFile ("saved.png");
    {
        BusyBoxWatcher watcher (*view, saved);
        c.chosenSaveFile = saved;
        c.saveImage();
        EXPECT_TRUE (watcher.showedAfterWriting);
        EXPECT_EQ (watcher.texts, juce::StringArray ("Saving..."));
    }

    SxDocumentFiles::Photograph back;
    juce::String error;
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (saved, back, error)) << error;
    EXPECT_EQ (back.image->width, 200);

    // A photograph that cannot be read still says so, and the document stays.
    const auto broken = home.temp.getFolder().getChildFile ("broken.jpg");
    broken.replaceWithText ("not a picture");
    EXPECT_FALSE (c.getDocuments().open (broken, false));
    EXPECT_EQ (c.getCurrentFile(), photo);
    EXPECT_TRUE (c.getDocuments().getLastError().contains ("broken.jpg"));
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    if (auto* alert = juce::Component::getCurrentlyModalComponent())
        alert->exitModalState (0);

    window.removeChildComponent (&c);
}

TEST (Document, ClosingWithUnsavedChangesAsksAndCancelKeepsTheEdits)
{
    TemporaryHome home;
    DesktopWindow window (900, 600);
    DocumentComponent c;
    showInWindow (c, window);

    EXPECT_FALSE (c.getDocuments().hasUnsavedChanges()) << "no document";
    ASSERT_TRUE (c.getDocuments().open (writePhotograph (home.temp.getFolder().getChildFile ("a.jpg"), 40, 30), false));
    ASSERT_TRUE (settled (c));
    EXPECT_FALSE (c.getDocuments().hasUnsavedChanges()) << "just opened";

    c.selectEffect (1, true);
    ASSERT_TRUE (settled (c));
    EXPECT_TRUE (c.getDocuments().hasUnsavedChanges());

    // Cancel: the window stays with the edit.
    int answers = 0;
    bool mayClose = true;
    const auto ask = [&] { c.getDocuments().askAboutUnsavedChanges ([&] (bool may) { ++answers; mayClose = may; }); };

    ask();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    ASSERT_TRUE (answerAlert ("Cancel"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return answers == 1; }));
    EXPECT_FALSE (mayClose);
    EXPECT_EQ (c.getLayerManager()->getEffectLayer(), c.styles[1].get());
    EXPECT_TRUE (c.getDocuments().hasUnsavedChanges());

    // Save whose chooser is cancelled: still not closed.
    c.chosenSaveFile = juce::File();
    ask();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    ASSERT_TRUE (answerAlert ("Save"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return answers == 2; }));
    EXPECT_FALSE (mayClose);

    // Save: written, and the window may close; nothing is unsaved any more.
    c.chosenSaveFile = home.temp.getFolder().getChildFile ("kept.png");
    ask();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    ASSERT_TRUE (answerAlert ("Save"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return answers == 3; }));
    EXPECT_TRUE (mayClose);
    EXPECT_TRUE (c.chosenSaveFile.existsAsFile());
    EXPECT_FALSE (c.getDocuments().hasUnsavedChanges());

    // Back to the state the document had: going there and back again counts as unchanged.
    c.selectEffect (0, true);
    ASSERT_TRUE (settled (c));
    EXPECT_TRUE (c.getDocuments().hasUnsavedChanges());
    c.selectEffect (1, true);
    ASSERT_TRUE (settled (c));
    EXPECT_FALSE (c.getDocuments().hasUnsavedChanges());

    // Discard closes without writing.
    c.selectEffect (2, true);
    ASSERT_TRUE (settled (c));
    ask();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    ASSERT_TRUE (answerAlert ("Discard"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return answers == 4; }));
    EXPECT_TRUE (mayClose);
    window.removeChildComponent (&c);
}

TEST (Document, AHalfCutJpegOpensWithADamagedFileNotice)
{
    TemporaryHome home;
    DocumentComponent c;
    c.initialise();

    // A detailed picture, as photographs are: its second half is far more data than
    // the decoder's check for made-up pictures asks of a file.
    juce::Image noisy (juce::Image::RGB, 200, 160, false);
    juce::Random random (3);

    for (int y = 0; y < noisy.getHeight(); ++y)
        for (int x = 0; x < noisy.getWidth(); ++x)
            noisy.setPixelAt (x, y, juce::Colour ((uint8_t) random.nextInt (256), (uint8_t) random.nextInt (256),
                                                  (uint8_t) random.nextInt (256)));

    const auto whole = home.temp.getFolder().getChildFile ("whole.jpg");
    {
        juce::MemoryOutputStream encoded;
        SxJpegImageFormat jpeg;
        ASSERT_TRUE (jpeg.writeImageToStream (noisy, encoded));
        ASSERT_TRUE (whole.replaceWithData (encoded.getData(), encoded.getDataSize()));
    }

    const auto bytes = readAll (whole);
    const auto cut = home.temp.getFolder().getChildFile ("cut.jpg");
    cut.replaceWithData (bytes.data(), bytes.size() / 2);

    ASSERT_TRUE (c.getDocuments().open (whole, false));
    EXPECT_EQ (c.getDocuments().getLastNotice(), "");
    ASSERT_TRUE (settled (c));

    ASSERT_TRUE (c.getDocuments().open (cut, false));
    EXPECT_EQ (c.getCurrentFile(), cut);
    EXPECT_TRUE (c.getDocuments().getLastNotice().contains ("cut.jpg")) << c.getDocuments().getLastNotice();
    EXPECT_TRUE (c.getDocuments().getLastNotice().contains ("damaged"));
    ASSERT_TRUE (settled (c));
}
