/*
 * Tests image-list variants through a real desktop window, clicking with a MouseDriver at window
 * coordinates. ColourListTest puts a labelled colour-picker image list in a holder. It opens the
 * list's sliding panel by clicking its face and waits for the slide to end before checking
 * reports. These tests check the reports that ImageListReportLog records and when they arrive: one
 * report 350 ms after a release outside the panel, and one at once from the cancel button. They
 * also check how the picker survives a rebuild. The multi-selection and horizontal mobile lists
 * are built by hand, filled from the archive or embedded PNGs, and driven the same way.
 */
#include <gtest/gtest.h>

#include "ImageListTestSupport.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/controls/SxColorPickerImageList.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxLabelImageList.h"

using namespace imagelisttest;

namespace
{
    const juce::Colour red (220, 30, 30), green (30, 200, 60), blue (40, 60, 230);

    /** Waits until the list's panel stopped sliding. */
    void waitForSlide (GenericImageList& list)
    {
        // Done when there is no panel, or when the animator no longer moves it. Pumping posted
        // messages afterwards delivers what the slide's end queued.
        pumpMessagesUntil ([&] { return list.getSlidePanel() == nullptr
                                     || ! list.getAnimator().isAnimating (list.getSlidePanel()); });
        pumpPostedMessages();
    }

    /** Makes the picker's selector broadcast a colour, as a drag in it would. */
    void broadcastColour (SxLabelColorPicker& row, juce::Colour c)
    {
        auto* selector = row.getPicker()->getSelector();
        // The colour is set silently and then broadcast by hand, so the row sees exactly one
        // change message.
        selector->setCurrentColour (c, juce::dontSendNotification);
        selector->sendChangeMessage();
        pumpPendingMessages();
    }

    struct ColourListTest  : ::testing::Test
    {
        ColourListTest()
        {
            // The holder lies inside the 600 by 400 window, left of the effect panel that starts
            // at x 344.
            holder.setBounds (300, 50, 256, 60);
            scene.window.addAndMakeVisible (holder);
            holder.addAndMakeVisible (row);
            list = row.getImageList();
            // Every selection report of the list goes into log, which stores its index and arrival
            // time.
            list->callback = &log;
        }

        ~ColourListTest() override
        {
            // The row is detached from the holder before the members are torn down.
            holder.removeChildComponent (&row);
        }

        void openPanel()
        {
            scene.click (*list->getFace());
            waitForSlide (*list);
            ASSERT_TRUE (list->isOpen());
            // The open panel must be modal, so that clicks outside it reach the list rather than
            // the components under it.
            ASSERT_TRUE (list->getSlidePanel()->isCurrentlyModal());
        }

        ImageListScene scene;
        ImageListTestArchive archive { { { "ilv-frames", { { "01.png", red }, { "02.png", green } } } } };
        // This value is both the starting colour and the storage that the row's picker writes
        // through.
        uint32_t colour = packedFromColour (juce::Colour (10, 20, 30));
        juce::Component holder;
        SxLabelImageListWithColorPickerInImageList row { "x", "Old Border", "Background Color", &colour,
                                                         "ilv-frames", "Borders", false, false, {} };
        SxColorPickerImageList* list = nullptr;
        ImageListReportLog log;
    };
}

TEST_F (ColourListTest, AColourChangeAndAReleaseOutsideReportOnce350msLater)
{
    openPanel();
    auto* picker = list->getPicker();
    ASSERT_NE (picker, nullptr);
    // The picker sits inside the sliding panel, not in the row.
    EXPECT_EQ (picker->getParentComponent(), list->getSlidePanel());

    broadcastColour (*picker, juce::Colour (200, 0, 0));
    // The colour is written at once, but the selection report waits until the panel is left.
    EXPECT_EQ (colour, packedFromColour (juce::Colour (200, 0, 0)));
    EXPECT_TRUE (log.indices.empty());

    // A click well left of the panel.
    const auto released = juce::Time::getMillisecondCounter();
    // (20, 300) lies far left of the panel, so the click is a release outside it.
    scene.mouse.click ({ 20, 300 });
    pumpMessagesUntil ([&] { return ! log.indices.empty(); }, 2000);
    EXPECT_TRUE (waitUntilIdle (*list));

    ASSERT_EQ (log.indices.size(), 1u);
    // The name says 350 ms, and the bound of 340 ms allows for timer slack.
    EXPECT_GE (log.times[0] - released, 340u);
    EXPECT_FALSE (list->isOpen());
}

TEST_F (ColourListTest, CloseReportsAtOnceAndAReopenedPanelShowsTheOwnersColour)
{
    openPanel();
    ASSERT_NE (list->getCancelButton(), nullptr);
    // The cancel button reports during pumpPendingMessages, without the 350 ms delay.
    scene.click (*list->getCancelButton());
    pumpPendingMessages();
    ASSERT_EQ (log.indices.size(), 1u);

    waitForSlide (*list);
    EXPECT_TRUE (waitUntilIdle (*list));
    // After the slide and all timers have finished, there is still one report, so closing adds
    // none.
    EXPECT_EQ (log.indices.size(), 1u);

    colour = packedFromColour (juce::Colour (0, 90, 180));
    // The owner changes the colour while the panel is closed, and reopening must show it.
    openPanel();
    EXPECT_EQ (list->getPicker()->getPicker()->getColor(), colour);
    scene.click (*list->getCancelButton());
    // The panel is closed again and the slide awaited, so the test ends idle.
    waitForSlide (*list);
}

TEST_F (ColourListTest, APickedThumbnailReportsItsIndexAndTheRowKeepsThePicker)
{
    openPanel();
    auto* picker = list->getPicker();
    ASSERT_EQ (list->getItemButtons().size(), 2u);
    scene.click (*list->getItemButtons()[1]);
    pumpMessagesUntil ([&] { return ! log.indices.empty(); }, 2000);
    ASSERT_EQ (log.indices.size(), 1u);
    // The index is the position of the clicked thumbnail, so the second button reports 1.
    EXPECT_EQ (log.indices[0], 1);

    // Rebuilding keeps one picker; deleting the panel forgets it.
    list->rebuild();
    EXPECT_EQ (list->getPicker(), picker);
    // Deleting the panel components drops the picker, and the next rebuild creates a new one.
    list->deletePanelComponents();
    EXPECT_EQ (list->getPicker(), nullptr);
    list->rebuild();
    EXPECT_NE (list->getPicker(), nullptr);
}

//==============================================================================
TEST (MultiSelectionImageList, TogglesNamesWithoutAutoCloseAcrossOpenings)
{
    ImageListScene scene;
    ImageListTestArchive archive ({ { "ilv-multi", { { "a.png", red }, { "b.png", green }, { "c.png", blue } } } });
    ImageListReportLog log;

    juce::Component holder;
    holder.setBounds (300, 50, 60, 60);
    scene.window.addAndMakeVisible (holder);
    auto list = std::make_unique<MultiSelectionImageList> ("multi", false, false, juce::String());
    list->hasFace = true;
    list->columns = 3;
    list->callback = &log;
    // The entries "a.png", "b.png" and "c.png" appear in selectedNames as "a", "b" and "c".
    list->setImageSource ("ilv-multi", {});
    list->setSize (50, 50);
    holder.addAndMakeVisible (*list);
    list->rebuild();

    EXPECT_EQ (list->getAutoCloseCheckbox(), nullptr);

    // Two rounds show that the selection and the open/close cycle behave the same on a second
    // opening.
    for (int round = 0; round < 2; ++round)
    {
        scene.click (*list->getFace());
        waitForSlide (*list);
        ASSERT_TRUE (list->isOpen());
        ASSERT_EQ (list->getItemButtons().size(), 3u);

        scene.click (*list->getItemButtons()[2]);
        scene.click (*list->getItemButtons()[0]);
        // Clicks on c, a and c toggle c on and off, which leaves only a selected, and the panel
        // stays open.
        scene.click (*list->getItemButtons()[2]);
        pumpPendingMessages();
        EXPECT_EQ (list->selectedNames, std::vector<juce::String> { "a" });
        EXPECT_TRUE (list->isOpen());

        scene.click (*list->getItemButtons()[0]);
        EXPECT_TRUE (list->selectedNames.empty());

        // Without auto-close the panel closes only when the button is clicked.
        list->clickButton();
        waitForSlide (*list);
        EXPECT_FALSE (list->isOpen());
    }

    EXPECT_TRUE (waitUntilIdle (*list));
    // Toggling names sends no index reports at all.
    EXPECT_TRUE (log.indices.empty());
    holder.removeChildComponent (list.get());
}

//==============================================================================
TEST (HorizontalMobileImageList, WithAFaceBuildsAStripOpensItAtTheBottomAndChooses)
{
    ImageListScene scene;
    ImageListReportLog log;
    const juce::MemoryBlock pngs[] = { solidPng (20, 20, red), solidPng (20, 20, green), solidPng (20, 20, blue) };
    // The pointers point into pngs, which must outlive the list that reads them.
    const char* data[] = { (const char*) pngs[0].getData(), (const char*) pngs[1].getData(), (const char*) pngs[2].getData() };
    const int sizes[] = { (int) pngs[0].getSize(), (int) pngs[1].getSize(), (int) pngs[2].getSize() };

    juce::Component holder;
    holder.setBounds (300, 50, 60, 60);
    scene.window.addAndMakeVisible (holder);
    auto list = std::make_unique<SxHorizontalMobileImageList> ("strip");
    list->hasFace = true;
    list->callback = &log;
    list->setEmbeddedSource (data, sizes, 3, { "r", "g", "b" });
    list->setSize (50, 50);
    holder.addAndMakeVisible (*list);
    list->rebuild();

    EXPECT_GE (list->getRows(), 1);
    ASSERT_EQ (list->getItemButtons().size(), 3u);
    // The face shows the first item (red) before anything is chosen.
    EXPECT_EQ (centreColour (list->getFace()->getNormalImage()), red);

    // One row of thumbnails, each a flattened picture of its item.
    const auto* first = list->getItemButtons()[0];
    const auto* second = list->getItemButtons()[1];
    EXPECT_EQ (first->getY(), second->getY());
    // Thumbnails are placed itemSize plus a 15 px gap apart in one row.
    EXPECT_EQ (second->getX() - first->getX(), list->itemSize + 15);
    EXPECT_EQ (centreColour (list->getItemButtons()[1]->getNormalImage()), green);

    scene.click (*list->getFace());
    auto* strip = list->getSlidePanel();
    ASSERT_NE (strip, nullptr);
    EXPECT_TRUE (list->isOpen());
    EXPECT_EQ (strip->getParentComponent(), &scene.window);
    // The open strip is a full-width child of the window, 10 px above its bottom.
    EXPECT_EQ (strip->getBottom(), scene.window.getHeight() - 10);
    EXPECT_EQ (strip->getWidth(), scene.window.getWidth());
    EXPECT_TRUE (strip->isCurrentlyModal());

    scene.click (*list->getItemButtons()[2]);
    // Choosing an item removes the strip and updates the face at once, and the report follows
    // later through the message loop.
    EXPECT_EQ (strip->getParentComponent(), nullptr);
    EXPECT_FALSE (list->isOpen());
    EXPECT_EQ (centreColour (list->getFace()->getNormalImage()), blue);
    pumpMessagesUntil ([&] { return ! log.indices.empty(); }, 2000);
    ASSERT_EQ (log.indices.size(), 1u);
    EXPECT_EQ (log.indices[0], 2);

    // Opened again, then dismissed by a release outside it.
    scene.click (*list->getFace());
    EXPECT_TRUE (list->isOpen());
    // (20, 20) is outside the strip, so the release closes it and leaves no modal component.
    scene.mouse.click ({ 20, 20 });
    EXPECT_FALSE (list->isOpen());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    holder.removeChildComponent (list.get());
}

TEST (HorizontalMobileImageList, WithoutAFaceFillsTheListInOneRow)
{
    const auto png = solidPng (20, 20, red);
    // Both entries share one PNG, so the two pointers are equal.
    const char* data[] = { (const char*) png.getData(), (const char*) png.getData() };
    const int sizes[] = { (int) png.getSize(), (int) png.getSize() };

    SxHorizontalMobileImageList list ("strip");
    list.setEmbeddedSource (data, sizes, 2, {});
    list.setSize (300, 100);
    list.rebuild();

    EXPECT_EQ (list.getRows(), 1);
    // With no face the list fills its own 300 by 100 bounds, and the items come out 80 px wide.
    EXPECT_EQ (list.itemSize, 80);
    ASSERT_EQ (list.getItemButtons().size(), 2u);
    // A 15 px margin, the first 80 px item and a 15 px gap place the second item at x 110.
    EXPECT_EQ (list.getItemButtons()[1]->getX(), 15 + 80 + 15);
}
