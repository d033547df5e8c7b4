/*
 * Checks SxColorPaletteList, a modal panel that slides into the component with ID
 * effectControlComponent and shows a two-column grid of preview buttons for the palettes in a
 * folder. PaletteScene builds the window and that column, registers the images the panel looks up
 * and saves three palettes. It then deletes one preview, so only two palettes get buttons. show
 * creates the panel with new and waits until it rests; the panel deletes itself after closing, so
 * the tests watch it through a SafePointer. Choosing a preview hands the palette to PaletteOwner,
 * while a click outside or a badge deletion leaves the owner untouched.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/controls/SxColorPaletteList.h"
#include "toolkit/controls/SxColorPalettes.h"

namespace
{
    struct PaletteOwner  : SxColorPaletteListCallback
    {
        void colorPaletteChosen (juce::String name, std::vector<uint32_t> colours) override
        {
            chosen.push_back ({ name, colours });
        }

        std::vector<std::pair<juce::String, std::vector<uint32_t>>> chosen;
    };

    /** A main window with the effect column at the right, a palette folder with the
        palettes "Autumn", "Ocean" and "Plain" ("Plain" has no preview). */
    struct PaletteScene
    {
        PaletteScene() : window (600, 400), host (&window), mouse (window)
        {
            // Images are registered under the names the panel looks up, before any panel is shown;
            // the destructor clears them again.
            registerTestImage (SxColorPaletteList::frameImageName, 108, 108, juce::Colours::white);
            registerTestImage (SxColorPaletteList::badgeImageName, 46, 46, juce::Colours::red);
            registerTestImage ("closeButton", 10, 10);
            column.setComponentID ("effectControlComponent");
            window.addAndMakeVisible (column);
            // The column is 256 px wide at the window's right edge, so a click at x 10 falls
            // outside it.
            column.setBounds (344, 0, 256, 400);
            folder.createDirectory();

            for (auto* name : { "Autumn", "Ocean", "Plain" })
            {
                juce::File a, b;
                juce::String message;
                SxColorPalettes::savePalette (folder, name, { 0xff0000ffu, 0x00ff00ffu }, {}, a, b, message);
            }

            // Without its preview, Plain is listed by name but gets no button.
            folder.getChildFile ("Plain.jpg").deleteFile();
        }

        ~PaletteScene()
        {
            window.removeChildComponent (&column);
            // Removes the palettes and the registered images so later tests start without them.
            folder.deleteRecursively();
            SxUiImages::clearRegisteredImages();
        }

        SxColorPaletteList* show()
        {
            // The panel owns itself from here and deletes itself once closed, so callers must not
            // delete it.
            auto* list = new SxColorPaletteList();
            list->paletteFolder = folder;
            list->showPalettes (&owner);
            // Sliding in, it overshoots and passes x 0 before it rests there.
            pumpMessagesUntil ([list] { return list->getX() == 0 && ! list->isTimerRunning (SxColorPaletteList::slideInTimerId)
                                               && ! list->getAnimator().isAnimating(); }, 3000);
            return list;
        }

        // Converts a point local to c into window coordinates, since MouseDriver clicks in window
        // space, then runs the messages the click queued.
        void click (juce::Component& c, juce::Point<int> at)
        {
            mouse.click (window.getLocalPoint (&c, at));
            pumpPendingMessages();
        }

        DesktopWindow window;
        FakeToolkitHost host;
        MouseDriver mouse;
        juce::Component column;
        juce::File folder { juce::File::createTempFile ("palettes") };
        PaletteOwner owner;
    };
}

TEST (SxColorPaletteList, ShowsEachPaletteWithAPreviewInATwoColumnGrid)
{
    PaletteScene scene;
    juce::Component::SafePointer<SxColorPaletteList> list (scene.show());
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getParentComponent(), &scene.column);
    EXPECT_TRUE (list->isCurrentlyModal (false));
    EXPECT_EQ (list->getNames().size(), 3u);
    // There are three names but only two buttons, because Plain has no preview.
    EXPECT_EQ (list->getPreviewButtons().size(), 2u);
    EXPECT_EQ (list->getScroller()->getWidth(), 250);
    // Cells are 105 px with a 13 px margin, so the second column starts at 13 + 105 + 13 = 131.
    EXPECT_EQ (list->getCellSize(), 105);

    const auto& buttons = list->getPreviewButtons();
    EXPECT_EQ (buttons[0]->getBounds(), juce::Rectangle<int> (13, 10, 105, 105));
    EXPECT_EQ (buttons[1]->getX(), 13 + 105 + 13);

    // A click outside closes it without a choice; it then deletes itself.
    scene.mouse.click ({ 10, 10 });
    // Closing takes effect at once, but deletion comes later from the message loop, hence the wait
    // for the SafePointer to clear.
    EXPECT_FALSE (list->isCurrentlyModal (false));
    EXPECT_TRUE (pumpMessagesUntil ([&list] { return list == nullptr; }, 3000));
    EXPECT_TRUE (scene.owner.chosen.empty());
}

TEST (SxColorPaletteList, AChosenPreviewHandsItsPaletteToTheOwner)
{
    PaletteScene scene;
    juce::Component::SafePointer<SxColorPaletteList> list (scene.show());
    auto* button = list->getPreviewButtons()[1];
    // A button's name holds its index into getNames, so the chosen name is checked through that
    // index.
    const int index = button->getName().getIntValue();
    // A click at the preview's centre chooses it, away from the badge in its corner.
    scene.click (*button, { 60, 60 });

    ASSERT_EQ (scene.owner.chosen.size(), 1u);
    EXPECT_EQ (scene.owner.chosen[0].first, list->getNames()[(size_t) index]);
    EXPECT_EQ (scene.owner.chosen[0].second.size(), 2u);
    // After a choice the panel starts closing and then deletes itself.
    EXPECT_TRUE (list->isClosing());
    EXPECT_TRUE (pumpMessagesUntil ([&list] { return list == nullptr; }, 3000));
}

TEST (SxColorPaletteList, DeletingRemovesExactlyTheShownPalettesFiles)
{
    PaletteScene scene;
    juce::Component::SafePointer<SxColorPaletteList> list (scene.show());
    auto* first = list->getPreviewButtons()[0];
    const auto name = list->getNames()[(size_t) first->getName().getIntValue()];

    // The folder changes after the grid was built: the badge still names its own palette.
    juce::File a, b;
    juce::String message;
    // A palette saved after the grid was built must survive: the badge deletes the palette
    // captured with the grid, not whatever the folder now holds at that position.
    SxColorPalettes::savePalette (scene.folder, "Aardvark", { 0x000000ffu }, {}, a, b, message);

    scene.click (*first, { 8, 8 });   // the badge at the preview's top left
    EXPECT_FALSE (scene.folder.getChildFile (name + ".zwl").exists());
    EXPECT_FALSE (scene.folder.getChildFile (name + ".jpg").exists());
    EXPECT_TRUE (scene.folder.getChildFile ("Aardvark.zwl").existsAsFile());
    // Deleting neither chooses a palette nor closes the panel; the grid drops the name later,
    // hence the wait.
    EXPECT_TRUE (scene.owner.chosen.empty());
    EXPECT_TRUE (pumpMessagesUntil ([&list, &name]
    {
        const auto& names = list->getNames();
        return std::find (names.begin(), names.end(), name) == names.end();
    }, 3000));
    EXPECT_FALSE (list->isClosing());

    // A folder carrying a preview's name is never deleted; the grid then stays as it is.
    auto* next = list->getPreviewButtons()[0];
    const auto nextName = list->getNames()[(size_t) next->getName().getIntValue()];
    auto preview = scene.folder.getChildFile (nextName + ".jpg");
    preview.deleteFile();
    // A directory now stands in place of the next preview file; deletePalette must leave it, and
    // the grid stays as it was.
    preview.createDirectory();
    list->deletePalette (next->getName().getIntValue());
    EXPECT_TRUE (preview.isDirectory());
    // The panel is closed explicitly and awaited, so it is gone before the scene is destroyed.
    list->closePanel();
    pumpMessagesUntil ([&list] { return list == nullptr; }, 3000);
}
