/*
 * Tests the thumbnail picker: its grid layout, selection by index and by name, the panel that
 * slides in or pops up from its face, the saved auto-close setting, sharing of decoded images, and
 * its behaviour on missing or broken data and on deletion while busy. TestArchive writes a private
 * content archive of PNG entries and makes it the current archive for its lifetime. Scene puts a
 * list with a face inside an effect panel at the right of an 800x600 window, with a host that
 * saves settings to a real XML file. facelessList builds a bare 256-wide list. Tests drive real
 * mouse and key events and pump the message loop until timers and animations finish.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "ImageListTestSupport.h"
#include "../common/UniqueTempFolder.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/controls/GenericImageList.h"

namespace
{
    // Encodes a square of one solid colour as PNG bytes, 24 px per side unless told otherwise.
    juce::MemoryBlock pngOf (juce::Colour colour, int side = 24)
    {
        juce::Image image (juce::Image::ARGB, side, side, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** A content archive of its own for the test: groups of small PNG thumbnails. */
    struct TestArchive
    {
        TestArchive()
        {
            // Thirty items, so the panel scrolls; names in archive order.
            for (int i = 1; i <= 30; ++i)
                writer.addEntry ("Thumbs", juce::String (i).paddedLeft ('0', 2) + ".png",
                                 pngOf (juce::Colour::fromHSV ((float) i / 30.0f, 0.6f, 0.8f, 1.0f)));

            // Two names differ only in extension, so a search for "a" matches both. The layout
            // places grunge-02 third, in column 2.
            writer.addEntry ("Names", "a.jpg", pngOf (juce::Colours::red));
            writer.addEntry ("Names", "a.png", pngOf (juce::Colours::green));
            writer.addEntry ("Names", "grunge-02.jpg", pngOf (juce::Colours::blue));
            writer.addEntry ("Broken", "00.png", pngOf (juce::Colours::red));
            // These bytes are not an image, so the second Broken thumbnail decodes to an invalid
            // image while the first stays valid.
            writer.addEntry ("Broken", "01.png", juce::MemoryBlock ("not a picture", 13));

            // The archive lives in a unique temporary folder. It is made current only after it has
            // been written and its index read, and the destructor clears the setting before the
            // folder goes away.
            file = folder.getFolder().getChildFile ("test.bin");
            EXPECT_TRUE (writer.writeTo (file));
            setContentArchiveFile (file);
            readContentArchiveIndex();
        }

        ~TestArchive()
        {
            setContentArchiveFile ({});
        }

        UniqueTempFolder folder;
        SxContentArchiveWriter writer;
        juce::File file;
    };

    /** The main component's settings: a real properties file, saved on every write. */
    struct SettingsHost  : FakeToolkitHost
    {
        // A negative millisecondsBeforeSaving disables JUCE's delayed save, so the explicit save()
        // in setSettingBool is the only thing that writes the file. That is why a test can reread
        // the file right after a click.
        explicit SettingsHost (juce::Component* main, const juce::File& file)
            : FakeToolkitHost (main), settings (file, options())
        {
        }

        static juce::PropertiesFile::Options options()
        {
            juce::PropertiesFile::Options o;
            o.storageFormat = juce::PropertiesFile::storeAsXML;
            o.millisecondsBeforeSaving = -1;
            return o;
        }

        bool getSettingBool (const juce::String& key, bool fallback) override   { return settings.getBoolValue (key, fallback); }
        void setSettingBool (const juce::String& key, bool value) override
        {
            settings.setValue (key, value);
            settings.save();
        }

        juce::PropertiesFile settings;
    };

    // Each report stores the list, the index and the millisecond counter, so tests can check which
    // list reported, what it reported and how long after the click.
    struct Recorder  : GenericImageListCallback
    {
        void imageListSelectionChanged (GenericImageList* list, int index) override
        {
            lists.add (list);
            indices.add (index);
            times.add (juce::Time::getMillisecondCounter());
        }

        juce::Array<GenericImageList*> lists;
        juce::Array<int> indices;
        juce::Array<juce::uint32> times;
    };

    /** A main window with an effect panel on the right that holds one labelled face. */
    struct Scene
    {
        // host is declared after settingsFolder and window, so both exist when this initialiser
        // uses them. The effect panel covers x 544..800 of the 800-wide window, and the open slide
        // panel is expected to end at x 544 = 800 - 256.
        explicit Scene (const juce::String& group = "Thumbs")
            : host (&window, settingsFolder.getFolder().getChildFile ("settings.xml"))
        {
            effectPanel.setComponentID ("effectControlComponent");
            window.addAndMakeVisible (effectPanel);
            effectPanel.setBounds (544, 33, 256, 567);

            list = std::make_unique<GenericImageList> (false, false, juce::String(), false);
            list->hasFace = true;
            list->columns = 3;
            list->title = "Worn Paper";
            list->callback = &recorder;
            list->setImageSource (group, {});
            effectPanel.addAndMakeVisible (*list);
            list->setBounds (180, 67, 50, 50);
            list->rebuild();
        }

        // The list is destroyed and messages are pumped while the recorder, host and window still
        // exist, so anything the list posted is delivered or dropped before they go.
        ~Scene()
        {
            list.reset();
            pumpPendingMessages();
        }

        juce::Point<int> centreOf (juce::Component& c)
        {
            // Converts the component's bounds into window coordinates, because MouseDriver
            // positions are relative to the window.
            return window.getLocalArea (&c, c.getLocalBounds()).getCentre();
        }

        void clickFace()     { mouse.click (centreOf (*list)); }

        // Open means the slide animation has stopped, the opened timer has stopped and the panel
        // rests at x 544. The wait gives up after 3000 ms.
        bool waitUntilOpen()
        {
            return pumpMessagesUntil ([this] { return ! list->getAnimator().isAnimating()
                                                      && ! list->isTimerRunning (GenericImageList::openedTimerId)
                                                      && list->getSlidePanel()->getX() == 800 - 256; }, 3000);
        }

        // Closed means the panel has been removed from its parent and the exit overlay timer has
        // stopped.
        bool waitUntilClosed()
        {
            return pumpMessagesUntil ([this] { return list->getSlidePanel()->getParentComponent() == nullptr
                                                      && ! list->isTimerRunning (GenericImageList::exitOverlayTimerId); }, 3000);
        }

        TestArchive archive;
        UniqueTempFolder settingsFolder;
        DesktopWindow window { 800, 600 };
        SettingsHost host;
        MouseDriver mouse { window };
        juce::Component effectPanel;
        Recorder recorder;
        std::unique_ptr<GenericImageList> list;
    };

    /** A faceless list 256 wide over a group. */
    std::unique_ptr<GenericImageList> facelessList (const juce::String& group, const juce::String& store = {})
    {
        auto list = std::make_unique<GenericImageList> (false, false, juce::String(), false);
        list->columns = 3;
        list->setImageSource (group, store);
        list->setSize (256, 400);
        list->rebuild();
        return list;
    }
}

//==============================================================================
TEST (GenericImageListLayout, ThreeColumnsInA256PixelScrollerPlaceThumbnailsOnTheGrid)
{
    TestArchive archive;
    const auto list = facelessList ("Thumbs");

    ASSERT_EQ (list->count, 30);
    EXPECT_EQ (list->itemSize, 68);

    const struct { int index, x, y; } expected[] = {
        { 0, 13, 5 }, { 1, 94, 5 }, { 2, 175, 5 }, { 3, 13, 86 }, { 6, 13, 167 }, { 29, 175, 734 }
    };

    for (auto e : expected)
    {
        const auto* b = list->getItemButtons()[(size_t) e.index];
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (e.x, e.y, 68, 68)) << "item " << e.index;
        EXPECT_EQ (b->getName(), juce::String (e.index));
    }

    // The badge and number sit on the thumbnail.
    const auto* first = list->getItemButtons()[0];
    // Each thumbnail has two children: a 20 px wide badge first, then a component named
    // "numberLabel".
    ASSERT_EQ (first->getNumChildComponents(), 2);
    EXPECT_EQ (first->getChildComponent (0)->getWidth(), 20);
    EXPECT_EQ (first->getChildComponent (1)->getName(), "numberLabel");

    // Frame around item 0; the inside ends one spacing below the last row.
    EXPECT_EQ (list->getSelectionFrame()->getBounds(), juce::Rectangle<int> (10, 2, 74, 74));
    // The frame is 3 px larger on each side than item 0 (74 = 68 + 6). The scrolled content is 734
    // + 68 + 13 = 815 px high.
    EXPECT_EQ (list->getScroller()->getViewedComponent()->getHeight(), 734 + 68 + 13);
}

// The frame is always 3 px up and left of the item: item 4 at (94, 86) puts it at (91, 83). The
// saved view position is the item's y minus 102 (1.5 rows of 68) once the item lies further down
// than that.
TEST (GenericImageListLayout, SelectingAnItemRemembersAViewOneAndAHalfRowsAboveIt)
{
    TestArchive archive;
    const auto list = facelessList ("Thumbs");

    const struct { int index, frameX, frameY, viewY; } cases[] = {
        { 0, 10, 2, 0 },          // first row: from the top
        { 4, 91, 83, 86 },        // y 86 is not beyond 1.5 rows (102): kept
        { 12, 10, 326, 227 },     // fifth row: 329 - 102
    };

    for (auto c : cases)
    {
        list->selectItem (c.index);
        EXPECT_EQ (list->getSelectedIndex(), c.index);
        EXPECT_EQ (list->getSelectionFrame()->getPosition(), juce::Point<int> (c.frameX, c.frameY)) << c.index;
        EXPECT_EQ (list->getSavedScrollPosition(), juce::Point<int> (0, c.viewY)) << c.index;
    }
}

// A name that matches nothing, or an empty name, falls back to index 0 with the frame on item 0.
// With noSelectionForm set, the same cases give -1 and the frame is parked at (-200, -200).
// grunge-02 is the third item, so its frame sits at 175 - 3.
TEST (GenericImageListSelect, NamesMatchWithoutExtensionAndTheLastMatchWins)
{
    TestArchive archive;

    struct Case { const char* name; bool noSelectionForm; int index; juce::Point<int> frame; };
    const Case cases[] = {
        { "grunge-02.jpg", false, 2, { 175 - 3, 2 } },
        { "grunge-02", false, 2, { 175 - 3, 2 } },
        { "GRUNGE-02.JPG", false, 0, { 10, 2 } },     // names compare exactly; the extension in any case
        { "a", false, 1, { 91, 2 } },                 // "a.jpg" and "a.png": the last
        { "missing.jpg", false, 0, { 10, 2 } },
        { "", false, 0, { 10, 2 } },
        { "missing.jpg", true, -1, { -200, -200 } },
        { "", true, -1, { -200, -200 } },
        { "a.png", true, 1, { 91, 2 } },
    };

    for (const auto& c : cases)
    {
        const auto list = facelessList ("Names");
        list->noSelectionForm = c.noSelectionForm;
        list->selectItemByName (c.name);
        EXPECT_EQ (list->getSelectedIndex(), c.index) << c.name;
        EXPECT_EQ (list->getSelectionFrame()->getPosition(), c.frame) << c.name;
    }
}

// With noSelectionForm set, an unknown name clears an earlier selection to -1. The face then shows
// the registered "drag-image-here_smaller" image, or noSelectionFace when one is set. Neither a
// column change nor opening the panel brings back a selection. Only a click on an item does, and
// that click is reported.
TEST (GenericImageListSelect, NoSelectionFormStaysHiddenThroughRebuildsUntilTheUserChooses)
{
    Scene scene ("Names");
    auto& list = *scene.list;
    list.noSelectionForm = true;

    list.selectItem (1);
    list.selectItemByName ("unknown");
    EXPECT_EQ (list.getSelectedIndex(), -1);

    // Back to the placeholder face.
    registerTestImage ("drag-image-here_smaller", 100, 100);
    list.selectItemByName ("unknown");
    EXPECT_TRUE (list.getFace()->getNormalImage().isValid());
    EXPECT_TRUE (list.getFace()->getNormalImage() == SxUiImages::get ("drag-image-here_smaller"));
    SxUiImages::clearRegisteredImages();

    // A list where nothing chosen means "none" shows its own face for it.
    juce::Image none (juce::Image::ARGB, 20, 20, true);
    list.noSelectionFace = none;
    list.selectItemByName ("unknown");
    EXPECT_TRUE (list.getFace()->getNormalImage() == none);
    list.noSelectionFace = {};

    list.setNumberOfColumns (3);
    EXPECT_EQ (list.getSelectedIndex(), -1);
    EXPECT_EQ (list.getSelectionFrame()->getPosition(), juce::Point<int> (-200, -200));

    scene.clickFace();
    ASSERT_TRUE (scene.waitUntilOpen());
    EXPECT_EQ (list.getSelectionFrame()->getPosition(), juce::Point<int> (-200, -200));

    scene.mouse.click (scene.centreOf (*list.getItemButtons()[2]));
    EXPECT_EQ (list.getSelectedIndex(), 2);
    // In the opened panel the scroller is 254 px wide and items are 67 px, so column 2 starts at x
    // 173 instead of 175.
    EXPECT_EQ (list.getSelectionFrame()->getPosition(), juce::Point<int> (173 - 3, 2));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return scene.recorder.indices.size() == 1; }, 2000));
}

// With a store file as the source, each of these table names leaves the list with no items.
// Selecting by name then gives -1, where a missing archive group gives 0.
TEST (GenericImageListSelect, AStoreSourceWithAnUnsafeTableNameStaysEmpty)
{
    TestArchive archive;

    for (auto table : { "x; DROP TABLE t", "a b", "" })
    {
        const auto list = facelessList (table, "ImageListTest.sqlite");
        EXPECT_EQ (list->count, 0) << table;
        EXPECT_TRUE (list->getItemButtons().empty());

        list->selectItemByName ("anything");
        EXPECT_EQ (list->getSelectedIndex(), -1);
    }
}

//==============================================================================
TEST (GenericImageListPanel, FaceSlidesThePanelInAndASecondClickWhileSlidingDoesNothing)
{
    Scene scene;
    auto& list = *scene.list;
    auto* panel = list.getSlidePanel();

    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_EQ (list.getFace()->getName(), "ImageButtonClosed");

    scene.clickFace();
    EXPECT_TRUE (list.isOpen());
    EXPECT_EQ (panel->getParentComponent(), &scene.window);
    EXPECT_TRUE (panel->isCurrentlyModal());
    EXPECT_FALSE (scene.host.controlsEnabled);
    EXPECT_EQ (list.getFace()->getName(), "ImageButtonOpened");
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (801, 33, 306, 567));

    scene.clickFace();
    EXPECT_TRUE (list.isOpen());
    EXPECT_EQ (list.getFace()->getName(), "ImageButtonOpened");

    ASSERT_TRUE (scene.waitUntilOpen());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (544, 33, 306, 567));
    EXPECT_EQ (list.getScroller()->getBounds(), juce::Rectangle<int> (2, 35, 254, 461));
    EXPECT_EQ (list.itemSize, 67);
    EXPECT_TRUE (panel->isCurrentlyModal());
    EXPECT_TRUE (scene.recorder.indices.isEmpty());
}

// Releasing on an item closes the panel and sets the selection at once, but the report comes at
// least 350 ms after the press and under 1000 ms. Only then is the panel detached, no longer
// modal, and the host's controls enabled again. The face takes the chosen item's image, and idling
// afterwards adds no second report.
TEST (GenericImageListPanel, AChoiceClosesThePanelAndReportsItsIndexOnce350msLater)
{
    Scene scene;
    auto& list = *scene.list;
    scene.clickFace();
    ASSERT_TRUE (scene.waitUntilOpen());

    // The pointer is moved onto the item before the press, and the press time is taken between
    // down and up, so the measured delay starts at the click.
    scene.mouse.move (scene.centreOf (*list.getItemButtons()[4]), 1000);
    scene.mouse.down (scene.centreOf (*list.getItemButtons()[4]));
    const auto clickTime = juce::Time::getMillisecondCounter();
    scene.mouse.up (scene.centreOf (*list.getItemButtons()[4]));

    EXPECT_FALSE (list.isOpen());
    EXPECT_EQ (list.getSelectedIndex(), 4);
    EXPECT_TRUE (scene.recorder.indices.isEmpty());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! scene.recorder.indices.isEmpty(); }, 3000));
    const auto delay = scene.recorder.times[0] - clickTime;
    EXPECT_GE (delay, 350u);
    EXPECT_LT (delay, 1000u);
    EXPECT_EQ (scene.recorder.indices[0], 4);
    EXPECT_EQ (scene.recorder.lists[0], &list);
    EXPECT_EQ (list.getSlidePanel()->getParentComponent(), nullptr);
    EXPECT_FALSE (list.getSlidePanel()->isCurrentlyModal());
    EXPECT_TRUE (scene.host.controlsEnabled);

    // The face shows the chosen item.
    EXPECT_EQ (list.getFace()->getNormalImage().getPixelAt (2, 2),
               list.getItemButtons()[4]->getNormalImage().getPixelAt (2, 2));

    EXPECT_TRUE (imagelisttest::waitUntilIdle (list));
    EXPECT_EQ (scene.recorder.indices.size(), 1);
}

// Escape only reaches the panel once it has keyboard focus. (100, 300) lies left of the panel,
// which spans x 544 to 850, so releasing there counts as outside. Neither way of closing reports a
// selection.
TEST (GenericImageListPanel, EscapeAndAReleaseOutsideClose)
{
    Scene scene;
    auto& list = *scene.list;

    scene.clickFace();
    ASSERT_TRUE (scene.waitUntilOpen());
    ASSERT_TRUE (focusForTyping (*list.getSlidePanel()));
    pressKey (scene.window, juce::KeyPress::escapeKey);
    EXPECT_FALSE (list.isOpen());
    EXPECT_EQ (list.getFace()->getName(), "ImageButtonClosed");
    ASSERT_TRUE (scene.waitUntilClosed());

    scene.clickFace();
    ASSERT_TRUE (scene.waitUntilOpen());
    scene.mouse.click ({ 100, 300 });
    EXPECT_FALSE (list.isOpen());
    ASSERT_TRUE (scene.waitUntilClosed());
    EXPECT_TRUE (scene.recorder.indices.isEmpty());
}

// Auto-close starts ticked. Unticking writes false to the settings file at once, under
// "shouldCloseImageList". With auto-close off, a choice is reported on the next pump without the
// delay, and the panel stays in the window. Ticking it again writes true.
TEST (GenericImageListPanel, UntickingAutoCloseSavesAtOnceAndKeepsThePanelOpen)
{
    Scene scene;
    auto& list = *scene.list;
    const auto settingsFile = scene.host.settings.getFile();

    scene.clickFace();
    ASSERT_TRUE (scene.waitUntilOpen());

    auto* checkbox = list.getAutoCloseCheckbox();
    ASSERT_NE (checkbox, nullptr);
    EXPECT_TRUE (checkbox->isChecked());
    scene.mouse.click (scene.centreOf (*checkbox));
    EXPECT_FALSE (checkbox->isChecked());

    {
        juce::PropertiesFile reread (settingsFile, SettingsHost::options());
        EXPECT_TRUE (reread.containsKey ("shouldCloseImageList"));
        EXPECT_FALSE (reread.getBoolValue ("shouldCloseImageList", true));
    }

    scene.mouse.click (scene.centreOf (*list.getItemButtons()[1]));
    EXPECT_TRUE (scene.recorder.indices.isEmpty());
    pumpPendingMessages();
    ASSERT_EQ (scene.recorder.indices.size(), 1);
    EXPECT_EQ (scene.recorder.indices[0], 1);
    EXPECT_TRUE (list.isOpen());
    EXPECT_EQ (list.getSlidePanel()->getParentComponent(), &scene.window);

    // Ticking it again writes true.
    scene.mouse.click (scene.centreOf (*checkbox));
    juce::PropertiesFile reread (settingsFile, SettingsHost::options());
    EXPECT_TRUE (reread.getBoolValue ("shouldCloseImageList", false));
}

// On every reopen the chosen item 12 sits 1.5 rows (itemSize + itemSize / 2) below the top of the
// scroller's view. Neither two open and close rounds nor a second list over the same group raises
// the source load count.
TEST (GenericImageListPanel, ReopeningShowsTheChosenRowOneAndAHalfRowsDownAndDecodesNothing)
{
    Scene scene;
    auto& list = *scene.list;

    list.selectItem (12);
    const int loads = GenericImageList::getSourceLoadCount();

    for (int round = 0; round < 2; ++round)
    {
        scene.clickFace();
        ASSERT_TRUE (scene.waitUntilOpen());

        const auto* chosen = list.getItemButtons()[12];
        const int fromTop = chosen->getY() - list.getScroller()->getViewPosition().y;
        EXPECT_EQ (fromTop, list.itemSize + list.itemSize / 2);

        scene.mouse.click ({ 100, 300 });   // a release outside the modal panel closes it
        ASSERT_TRUE (scene.waitUntilClosed());
        list.selectItem (12);
    }

    // A second list over the same group shares the images too.
    GenericImageList other (false, false, {}, false);
    other.setImageSource ("Thumbs", {});
    other.setSize (256, 300);
    other.rebuild();
    other.selectItemByName ("05");

    EXPECT_EQ (GenericImageList::getSourceLoadCount(), loads);
}

//==============================================================================
TEST (GenericImageListSafety, MissingGroupAndBrokenEntriesGiveChromeAndEmptyThumbnails)
{
    Scene missing ("NoSuchGroup");
    EXPECT_EQ (missing.list->count, 0);
    missing.clickFace();
    ASSERT_TRUE (missing.waitUntilOpen());
    EXPECT_TRUE (missing.list->getItemButtons().empty());
    EXPECT_NE (missing.list->getCancelButton()->getParentComponent(), nullptr);
    missing.list->selectItemByName ("x");
    EXPECT_EQ (missing.list->getSelectedIndex(), 0);
    EXPECT_FALSE (missing.list->getFace()->getNormalImage().isValid());

    const auto broken = facelessList ("Broken");
    ASSERT_EQ (broken->count, 2);
    EXPECT_TRUE (broken->getItemButtons()[0]->getNormalImage().isValid());
    EXPECT_FALSE (broken->getItemButtons()[1]->getNormalImage().isValid());
    EXPECT_TRUE (missing.recorder.indices.isEmpty());
}

// Deleting the list mid-slide leaves the window unblocked by any modal component, and pumping past
// the slide time calls nothing. Deleting it while a report timer runs stops the report and leaves
// no modal component behind.
TEST (GenericImageListSafety, DeletedWhileSlidingOrWithAReportPendingCallsNothing)
{
    {
        Scene scene;
        scene.clickFace();
        scene.list.reset();
        EXPECT_FALSE (scene.window.isCurrentlyBlockedByAnotherModalComponent());
        EXPECT_TRUE (pumpPastTimer (GenericImageList::slideMs));     // the slide's end would have come
    }

    Scene scene;
    scene.clickFace();
    ASSERT_TRUE (scene.waitUntilOpen());
    scene.mouse.click (scene.centreOf (*scene.list->getItemButtons()[3]));
    EXPECT_TRUE (scene.list->isTimerRunning (GenericImageList::reportTimerId));
    scene.list.reset();
    EXPECT_TRUE (pumpPastTimer (GenericImageList::reportDelayMs));    // the report would have come
    EXPECT_TRUE (scene.recorder.indices.isEmpty());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (GenericImageListFiles, JpegFilesBesideTheExecutableMatchInAnyLetterCase)
{
    // A random folder name keeps runs from colliding with each other or with existing files beside
    // the executable.
    const auto folderName = "ImageListTest-" + juce::String (juce::Random::getSystemRandom().nextInt64());
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory().getChildFile (folderName);
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());

    for (auto name : { "a.jpg", "b.JPG", "sub/c.Jpg", "d.png", "e.jpeg", "jpg" })
        folder.getChildFile (name).replaceWithText ("x");

    GenericImageList list (false, false, {}, false);
    auto found = list.listJpegFilesBesideExecutable (folderName);
    juce::StringArray names;

    for (auto& f : found)
        names.add (f.getFileName());

    names.sort (true);
    // The search includes the subfolder and matches only names ending in ".jpg" in any letter
    // case. "d.png", "e.jpeg" and a file named just "jpg" are left out, and a missing folder gives
    // an empty result.
    EXPECT_EQ (names.joinIntoString (","), "a.jpg,b.JPG,c.Jpg");
    EXPECT_TRUE (list.listJpegFilesBesideExecutable ("no-such-folder-here").isEmpty());
    folder.deleteRecursively();
}

//==============================================================================
TEST (GenericImageListModes, CallOutModeOpensACallOutAndAChoiceClosesItAndReports)
{
    TestArchive archive;
    DesktopWindow window (800, 600);
    FakeToolkitHost host (&window);
    host.mainWindow = &window;
    MouseDriver mouse (window);
    Recorder recorder;

    GenericImageList list (false, true, "0, 0, 300, 400", false);
    list.hasFace = true;
    list.columns = 3;
    list.callback = &recorder;
    list.setImageSource ("Thumbs", {});
    window.addAndMakeVisible (list);
    list.setBounds (100, 100, 50, 50);
    list.rebuild();

    ASSERT_NE (list.getCallOutContent(), nullptr);
    EXPECT_EQ (list.getSlidePanel(), nullptr);
    EXPECT_EQ (list.getCancelButton()->getParentComponent(), nullptr);

    mouse.click ({ 125, 125 });
    ASSERT_NE (list.getCallOut(), nullptr);
    EXPECT_TRUE (list.getCallOut()->isCurrentlyModal());

    auto* thumb = list.getItemButtons()[2];
    mouse.click (window.getLocalArea (thumb, thumb->getLocalBounds()).getCentre());
    EXPECT_FALSE (list.isOpen());
    EXPECT_FALSE (list.getCallOut()->isCurrentlyModal());
    pumpPendingMessages();
    ASSERT_EQ (recorder.indices.size(), 1);
    EXPECT_EQ (recorder.indices[0], 2);
}

// Hovering a thumbnail opens a preview call-out 300 px wide and starts the button's timer 1.
// Moving the pointer away closes it. Because the open preview is held statically on
// ImageListButton, deletePanel must also close a preview still open after a rebuild.
TEST (GenericImageListModes, HoverPreviewsOpenOnEnterAndCloseOnExit)
{
    TestArchive archive;
    DesktopWindow window (800, 600);
    FakeToolkitHost host (&window);
    MouseDriver mouse (window);

    GenericImageList list (false, false, {}, false);
    list.columns = 3;
    list.setHoverPreviews (true);
    list.setImageSource ("Thumbs", {});
    window.addAndMakeVisible (list);
    list.setBounds (0, 0, 256, 400);
    list.rebuild();

    auto* button = dynamic_cast<ImageListButton*> (list.getItemButtons()[1]);
    ASSERT_NE (button, nullptr);

    mouse.move (window.getLocalArea (button, button->getLocalBounds()).getCentre(), 1000);
    ASSERT_NE (ImageListButton::getOpenHoverCallOut(), nullptr);
    ASSERT_NE (button->getHoverComponent(), nullptr);
    EXPECT_EQ (button->getHoverComponent()->getBounds().getWidth(), 300);
    EXPECT_TRUE (button->isTimerRunning (1));

    mouse.move ({ 700, 550 });
    EXPECT_EQ (ImageListButton::getOpenHoverCallOut(), nullptr);
    EXPECT_EQ (button->getHoverComponent(), nullptr);

    // A list deleted with its preview open leaves nothing behind.
    mouse.move (window.getLocalArea (button, button->getLocalBounds()).getCentre());
    ASSERT_NE (ImageListButton::getOpenHoverCallOut(), nullptr);
    list.rebuild();
    list.deletePanel();
    EXPECT_EQ (ImageListButton::getOpenHoverCallOut(), nullptr);
}
