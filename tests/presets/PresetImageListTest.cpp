/*
 * Drives a preset thumbnail strip through a real window and simulated mouse. StripScene writes a
 * temporary home with an "Antique Photo" preset folder of .pre files and JPEG previews, and
 * optionally stored favourites. It then builds the strip, points its callback at a recorder and
 * reloads it. The tests cover clicks, long presses into modal edit mode, deleting and starring
 * presets, previews embedded in preset files, a hover call-out that exists once at a time, and
 * FIFOs or device links named like presets. Each step pumps the message loop until timers,
 * animations and posted messages have finished, and only then checks the result.
 */
#include "PresetTestSupport.h"

#include "toolkit/base/SxCallOutBox.h"
#include "core/images/SxImage.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A window with a preset strip along its bottom, the settings in the test's home and
        the main component's modal overlay. */
    struct StripScene
    {
        // Images are registered first, then every named preset gets a text body and a 32×32 JPEG
        // preview. Favourites are stored and saved before the strip exists, so its reload already
        // sees them.
        explicit StripScene (std::initializer_list<const char*> presets, const juce::String& favourites = {})
        {
            registerBrowserImages();
            folder = home.config().getChildFile ("Ostrelle/EffectPresets/Antique Photo");
            folder.createDirectory();

            for (auto name : presets)
            {
                folder.getChildFile (juce::String (name) + ".pre").replaceWithText ("0.5\n");
                const auto jpeg = makeJpeg (32, 32, juce::Colours::sandybrown);
                folder.getChildFile (juce::String (name) + ".jpg").replaceWithData (jpeg.getData(), jpeg.getSize());
            }

            if (favourites.isNotEmpty())
            {
                host.settings->setValue ("presetFavString", favourites);
                host.settings->saveIfNeeded();
            }

            list = std::make_unique<PresetImageList> ("presetImageList", false);
            // Hover previews are off by default so that the pointer moves made by clicks open no
            // call-outs; the hover test turns them back on.
            list->hoverPreviewsEnabled = false;
            list->callback = &recorder;
            list->folderName = "Antique Photo";
            // The strip is 113 px tall and runs along the bottom of the 800×420 window, starting
            // at y = 300.
            list->setBounds (0, 300, 800, 113);
            window.addAndMakeVisible (*list);
            list->reload();
        }

        // The strip is detached from the window before it is destroyed. Pending messages are then
        // pumped while the recorder, hosts and window members still exist, because they are
        // destroyed only after this body.
        ~StripScene()
        {
            window.removeChildComponent (list.get());
            list.reset();
            pumpPendingMessages();
        }

        // Finds the button whose preset file name without extension matches and returns its centre
        // in window coordinates, which is what MouseDriver takes. If no button matches it records
        // a test failure and returns (0, 0).
        juce::Point<int> thumbnail (const juce::String& name)
        {
            for (auto* b : list->getButtons())
                if (b->presetFile.getFileNameWithoutExtension() == name)
                    return window.getLocalPoint (b, b->getLocalBounds().getCentre());

            ADD_FAILURE() << "no thumbnail " << name;
            return {};
        }

        juce::Point<int> mark (const juce::String& name)
        {
            // Delete marks are named by their preset's index, so the name's integer value indexes
            // getPresetFiles to find the file.
            for (auto* m : list->getDeleteMarks())
                if (list->getPresetFiles()[m->getName().getIntValue()].getFileNameWithoutExtension() == name)
                    return window.getLocalPoint (m, m->getLocalBounds().getCentre());

            ADD_FAILURE() << "no delete mark " << name;
            return {};
        }

        /** Presses for the long-press time and releases. */
        void longPress (juce::Point<int> p)
        {
            mouse.move (p, 1000);
            mouse.down (p);
            waitForLongPress();
            mouse.up (p);
        }

        /** Waits until the press's long-press timer has run (entering edit mode or not). */
        void waitForLongPress()
        {
            // The press's own timer stopping shows the long press was decided; posted messages are
            // drained afterwards so that edit-mode changes made from the timer callback are
            // visible.
            EXPECT_TRUE (pumpMessagesUntil ([this] { return ! list->isTimerRunning (PresetImageList::longPressTimerId); }));
            EXPECT_TRUE (pumpPostedMessages());
        }

        void settle()       { EXPECT_TRUE (waitUntilIdle (*list)); }

        // Declaration order matters: home must exist before host reads its plist path, and window
        // before toolkit and mouse, which take it.
        ScopedHome home;
        juce::File folder;
        DesktopWindow window { 800, 420 };
        FakeToolkitHost toolkit { &window };
        FakePresetHost host { home.config().getChildFile ("Ostrelle/Ostrelle.plist") };
        RecordingBrowserHost recorder;
        MouseDriver mouse { window };
        std::unique_ptr<PresetImageList> list;
    };
}

TEST (PresetImageList, ClickAppliesLongPressEntersEditModeDragCancels)
{
    StripScene scene ({ "Amber", "Bronze", "Copper" });
    ASSERT_EQ (3u, scene.list->getButtons().size());

    // A few thumbnails sit centred in the strip.
    EXPECT_EQ ((800 - scene.list->getInsideComponent()->getWidth()) / 2, scene.list->getScroller()->getX());
    EXPECT_EQ (76, (int) scene.list->getThumbnailSize());

    scene.mouse.click (scene.thumbnail ("Bronze"));
    ASSERT_EQ (1, scene.recorder.clicked.size());
    EXPECT_EQ (juce::String ("Bronze.pre"), scene.recorder.clicked[0].getFileName());
    EXPECT_FALSE (scene.list->isEditModeOn());

    scene.longPress (scene.thumbnail ("Amber"));
    EXPECT_TRUE (scene.list->isEditModeOn());
    // The long press that enters edit mode does not also apply a preset, so the click count stays
    // at one.
    EXPECT_EQ (1, scene.recorder.clicked.size());
    // Edit mode makes the strip the modal component, so clicks outside it reach the strip first.
    EXPECT_EQ (scene.list.get(), juce::Component::getCurrentlyModalComponent());

    // A click in edit mode leaves it and applies.
    scene.mouse.click (scene.thumbnail ("Copper"));
    EXPECT_FALSE (scene.list->isEditModeOn());
    ASSERT_EQ (2, scene.recorder.clicked.size());
    EXPECT_EQ (juce::String ("Copper.pre"), scene.recorder.clicked[1].getFileName());
    EXPECT_EQ (0, juce::Component::getNumCurrentlyModalComponents());

    // A 9-px drag cancels both the press and the click.
    const auto p = scene.thumbnail ("Amber");
    scene.mouse.move (p, 1000);
    scene.mouse.down (p);
    scene.mouse.drag (p + juce::Point<int> (9, 0));
    scene.waitForLongPress();
    scene.mouse.up (p + juce::Point<int> (9, 0));
    EXPECT_FALSE (scene.list->isEditModeOn());
    EXPECT_EQ (2, scene.recorder.clicked.size());

    // Without a photograph the press does not enter edit mode.
    scene.host.sourceImage = false;
    scene.longPress (scene.thumbnail ("Amber"));
    EXPECT_FALSE (scene.list->isEditModeOn());
}

TEST (PresetImageList, DeletingRemovesPresetAndPreviewReportsOnceAndKeepsEditMode)
{
    // Favourites are stored as names each ending in ";", so removing Bronze from "Bronze;Amber;"
    // leaves "Amber;".
    StripScene scene ({ "Amber", "Bronze", "Copper" }, "Bronze;Amber;");
    scene.longPress (scene.thumbnail ("Amber"));
    ASSERT_TRUE (scene.list->isEditModeOn());
    // Waits for the strip to go idle after entering edit mode, so the delete marks are in place
    // before one is clicked.
    scene.settle();

    scene.mouse.click (scene.mark ("Bronze"));
    EXPECT_FALSE (scene.folder.getChildFile ("Bronze.pre").exists());
    EXPECT_FALSE (scene.folder.getChildFile ("Bronze.jpg").exists());
    // Only the deleted preset's preview goes; the other presets' pictures stay.
    EXPECT_TRUE (scene.folder.getChildFile ("Amber.jpg").exists());
    ASSERT_EQ (1, scene.recorder.deleted.size());
    EXPECT_EQ (juce::String ("Bronze.pre"), scene.recorder.deleted[0].getFileName());
    // A delete-mark click is reported as a deletion only, never as a preset click.
    EXPECT_TRUE (scene.recorder.clicked.isEmpty());

    // The deleted favourite is gone from the stored list at once.
    EXPECT_EQ (juce::String ("Amber;"), scene.host.storedValue ("presetFavString"));

    // Still in edit mode, with working delete marks on the rebuilt strip.
    EXPECT_TRUE (scene.list->isEditModeOn());
    EXPECT_EQ (2u, scene.list->getButtons().size());
    EXPECT_EQ (1.0f, scene.list->getDeleteMarks()[0]->getAlpha());
    EXPECT_EQ (scene.list.get(), juce::Component::getCurrentlyModalComponent());
    // Lets the rebuild after the first delete finish before the next mark is located and clicked.
    pumpPendingMessages();

    scene.mouse.click (scene.mark ("Copper"));
    EXPECT_EQ (2, scene.recorder.deleted.size());
    EXPECT_TRUE (scene.list->isEditModeOn());

    // Deleting the last preset ends edit mode and the overlay.
    scene.mouse.click (scene.mark ("Amber"));
    EXPECT_EQ (3, scene.recorder.deleted.size());
    EXPECT_FALSE (scene.list->isEditModeOn());
    EXPECT_TRUE (scene.list->getButtons().empty());
    EXPECT_EQ (0, juce::Component::getNumCurrentlyModalComponents());
    // With every favourite deleted, the stored string is empty rather than holding a stray
    // separator.
    EXPECT_EQ (juce::String (""), scene.host.storedValue ("presetFavString"));
}

TEST (PresetImageList, FavouriteStarMovesThePresetToTheFrontAfterLeavingEditMode)
{
    StripScene scene ({ "Amber", "Bronze", "Copper" });
    scene.longPress (scene.thumbnail ("Amber"));
    ASSERT_TRUE (scene.list->isEditModeOn());
    scene.settle();

    // Stars are named by preset index in name order, so "2" is Copper's.
    juce::Button* copperStar = nullptr;
    for (auto* star : scene.list->getFavouriteStars())
        if (star->getName() == "2")
            copperStar = star;
    ASSERT_NE (nullptr, copperStar);
    EXPECT_EQ (1.0f, copperStar->getAlpha());

    scene.mouse.click (scene.window.getLocalPoint (copperStar, copperStar->getLocalBounds().getCentre()));
    // The favourite is stored at once, but the strip's order stays as it was while edit mode
    // lasts.
    EXPECT_EQ (juce::String ("Copper;"), scene.host.storedValue ("presetFavString"));
    EXPECT_TRUE (scene.list->isEditModeOn());
    EXPECT_EQ (juce::String ("Amber.pre"), scene.list->getButtons().front()->presetFile.getFileName());

    scene.list->toggleEditMode();
    // Leaving edit mode is what moves the favourite to the front; the loop pumps messages until
    // Copper leads or the wait runs out.
    pumpMessagesUntil ([&] { return scene.list->getButtons().front()->presetFile.getFileName() == "Copper.pre"; }, 2000);
    EXPECT_EQ (juce::String ("Copper.pre"), scene.list->getButtons().front()->presetFile.getFileName());
    EXPECT_TRUE (scene.recorder.clicked.isEmpty());
}

TEST (PresetImageList, DeleteOnlyModeShowsNoStarsAndEndsWithEditMode)
{
    StripScene scene ({ "Amber", "Bronze" });
    // deleteOnlyMode is set before edit mode is entered, so the stars come up invisible (alpha 0).
    scene.list->deleteOnlyMode = true;
    scene.list->toggleEditMode();
    scene.settle();

    EXPECT_TRUE (scene.list->isEditModeOn());
    for (auto* star : scene.list->getFavouriteStars())
        EXPECT_EQ (0.0f, star->getAlpha());

    // A release outside the modal strip leaves edit mode.
    scene.mouse.click ({ 400, 50 });
    EXPECT_FALSE (scene.list->isEditModeOn());
    // Leaving edit mode also resets deleteOnlyMode, so the next edit mode shows stars again.
    EXPECT_FALSE (scene.list->deleteOnlyMode);
    EXPECT_EQ (0, juce::Component::getNumCurrentlyModalComponents());
}

TEST (PresetImageList, EmbeddedPictureShowsWhenThereIsNoPreview)
{
    // The folder starts empty, so the only presets are the two version-3 files written below,
    // neither of which has a JPEG beside it.
    StripScene scene ({});
    const auto jpeg = makeJpeg (48, 48, juce::Colours::teal);
    const auto data = makeVer3 (jpeg);
    scene.folder.getChildFile ("Inside.pre").replaceWithData (data.getData(), data.getSize());
    // Broken.pre is built the same way with an extra argument and is expected to yield no picture.
    const auto broken = makeVer3 (jpeg, 1 << 24);
    scene.folder.getChildFile ("Broken.pre").replaceWithData (broken.getData(), broken.getSize());
    scene.list->reload();

    ASSERT_EQ (2, scene.list->getPresetFiles().size());
    // Broken.pre sorts before Inside.pre by name, which gives indices 0 and 1.
    EXPECT_EQ (juce::String ("Broken.pre"), scene.list->getPresetFiles()[0].getFileName());
    EXPECT_EQ (PresetPictures::Source::none, scene.list->getPictureSource (0));
    EXPECT_EQ (PresetPictures::Source::embedded, scene.list->getPictureSource (1));

    // A rendered preview replaces the picture and survives a rebuild.
    SxImageRgbaBytes rendered (10, 10);
    scene.list->setRenderedPreview (scene.list->getPresetFiles()[0], &rendered);
    EXPECT_EQ (PresetPictures::Source::rendered, scene.list->getPictureSource (0));
    scene.list->reload();
    EXPECT_EQ (PresetPictures::Source::rendered, scene.list->getPictureSource (0));
    // clear() drops the rendered preview, so the next reload falls back to what the file gives,
    // which is none here.
    scene.list->clear();
    scene.list->reload();
    EXPECT_EQ (PresetPictures::Source::none, scene.list->getPictureSource (0));
}

TEST (PresetImageList, HoverOpensOnePreviewAtATime)
{
    StripScene scene ({ "Amber", "Bronze" });
    scene.list->hoverPreviewsEnabled = true;

    scene.mouse.move (scene.thumbnail ("Amber"), 100);
    // The open call-out is tracked in one static place shared by every button, and it is parented
    // to the window rather than to the strip.
    auto* first = PresetImageListButton::getOpenHoverCallOut();
    ASSERT_NE (nullptr, first);
    EXPECT_EQ (&scene.window, first->getParentComponent());

    // Moving to the window's far corner, away from every thumbnail, closes the preview.
    scene.mouse.move ({ 790, 410 }, 100);
    EXPECT_EQ (nullptr, PresetImageListButton::getOpenHoverCallOut());

    scene.mouse.move (scene.thumbnail ("Bronze"), 100);
    auto* second = PresetImageListButton::getOpenHoverCallOut();
    ASSERT_NE (nullptr, second);

    // Entering another thumbnail replaces the open preview: only one is ever open.
    scene.list->getButtons().front()->mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
        {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, scene.list->getButtons().front(), scene.list->getButtons().front(),
        juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    // mouseEnter is called directly on the first button while Bronze's preview is open; the
    // window's child count then proves that the old call-out went away instead of piling up.
    EXPECT_NE (nullptr, PresetImageListButton::getOpenHoverCallOut());
    EXPECT_EQ (2, scene.window.getNumChildComponents());     // the strip and one call-out

    PresetImageListButton::closeHoverPreview();
    EXPECT_EQ (nullptr, PresetImageListButton::getOpenHoverCallOut());

    // A closing window may delete the open call-out before the thumbnails: the strip then
    // goes without touching it when the scene ends (the sanitizer build catches a stale pointer).
    scene.mouse.move (scene.thumbnail ("Amber"), 100);
    ASSERT_NE (nullptr, PresetImageListButton::getOpenHoverCallOut());
    // Deleting the call-out from outside clears the static pointer, so the strip must not close it
    // again later.
    delete PresetImageListButton::getOpenHoverCallOut();
    EXPECT_EQ (nullptr, PresetImageListButton::getOpenHoverCallOut());
}

TEST (PresetImageList, AFifoOrDeviceNamedLikeAPresetIsLeftOutWithoutWaiting)
{
    // The strip the window lists at start: a FIFO named like a preset once blocked its
    // message thread for good (the preview read waited for a writer).
    StripScene scene ({ "Real" });
    // Pipe.pre is a FIFO named like a preset, and Real2.jpg is a FIFO in place of a real preset's
    // preview.
    ASSERT_EQ (::mkfifo (scene.folder.getChildFile ("Pipe.pre").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (scene.folder.getChildFile ("Real2.jpg").getFullPathName().toRawUTF8(), 0600), 0);
    // Symbolic links to /dev/zero stand as a preset and as a file named after Real's preview with
    // an extra suffix.
    ASSERT_EQ (::symlink ("/dev/zero", scene.folder.getChildFile ("Zero.pre").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/dev/zero", scene.folder.getChildFile ("Real.jpg.zero").getFullPathName().toRawUTF8()), 0);
    // Real2.pre is a regular file and must still be listed even though its preview name is a FIFO.
    scene.folder.getChildFile ("Real2.pre").replaceWithText ("0.5\n");

    scene.list->reload();
    scene.settle();

    juce::StringArray names;

    for (auto& f : scene.list->getPresetFiles())
        names.add (f.getFileName());

    // Sorted case-sensitively so that the joined order is the same however the strip ordered its
    // files.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Real.pre,Real2.pre");
}
