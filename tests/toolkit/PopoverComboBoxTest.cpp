/*
 * Checks SxPopoverComboBox: how its rows are laid out and scrolled inside a modal call-out shown
 * from an anchor button, and how choosing an item, Escape and clicks outside reach its callback.
 * PopoverScene supplies a window that a fake toolkit host treats as the main window, the row and
 * separator pictures, and a callback that records every itemChosen and popoverClosed call. Each
 * test makes a box with make(), shows it with showPopover and pumps messages before it looks at
 * the call-out.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "OverlayTestSupport.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxPopoverComboBox.h"

namespace
{
    struct PopoverOwner  : SxPopoverComboBoxCallback
    {
        // Both lists keep call order, so tests can check counts and arguments.
        void itemChosen (SxPopoverComboBox* box, int index) override      { chosen.push_back ({ box, index }); }
        void popoverClosed (SxPopoverComboBox* box) override              { closed.push_back (box); }

        std::vector<std::pair<SxPopoverComboBox*, int>> chosen;
        std::vector<SxPopoverComboBox*> closed;
    };

    /** A desktop window as main window and main component, an anchor button at its top. */
    struct PopoverScene
    {
        PopoverScene() : window (400, 400), host (&window), mouse (window)
        {
            registerTestImage (SxPopoverComboBox::rowImageName, 516, 72, juce::Colour (60, 140, 160));
            registerTestImage (SxPopoverComboBox::separatorImageName, 294, 2, juce::Colours::grey);
            host.mainWindow = &window;
            window.addAndMakeVisible (anchor);
            anchor.setBounds (150, 20, 40, 24);
        }

        ~PopoverScene()
        {
            // The box is destroyed first, while the anchor it was shown from is still in the
            // window.
            box.reset();
            window.removeChildComponent (&anchor);
            SxUiImages::clearRegisteredImages();
        }

        SxPopoverComboBox& make (int items, int maxHeight)
        {
            // 150 is the row width the layout test expects; maxHeight caps the visible height of
            // the list.
            box = std::make_unique<SxPopoverComboBox> ("layerActions", 150, maxHeight, 1);
            box->callback = &owner;

            for (int i = 0; i < items; ++i)
                box->addItem ("Item " + juce::String (i));

            return *box;
        }

        void clickRow (int index)
        {
            auto* row = box->getItemButton (index);
            // Row bounds are converted to window coordinates, so the click lands on the row's
            // centre wherever the list sits.
            mouse.click (window.getLocalArea (row, row->getLocalBounds()).getCentre());
            pumpPendingMessages();
        }

        DesktopWindow window;
        FakeToolkitHost host;
        MouseDriver mouse;
        juce::TextButton anchor;
        PopoverOwner owner;
        std::unique_ptr<SxPopoverComboBox> box;
    };
}

TEST (SxPopoverComboBox, ListAndVisibleHeights)
{
    struct Case { int items, maxHeight, list, visible; bool scrolls; };
    // Rows sit 35 px apart: four make a 140-pixel list that fits under 150, while five make 175,
    // which the scroller shows at 150 with a scroll bar.
    const Case cases[] = { { 0, 150, 0, 0, false }, { 4, 150, 140, 140, false }, { 5, 150, 175, 150, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.items);
        PopoverScene scene;
        auto& box = scene.make (c.items, c.maxHeight);
        box.showPopover (&scene.anchor);
        pumpPendingMessages();

        EXPECT_EQ (box.getListComponent()->getHeight(), c.list);
        EXPECT_EQ (box.getScroller()->getHeight(), c.visible);
        EXPECT_EQ (box.getScroller()->getVerticalScrollBar().isVisible(), c.scrolls);
        ASSERT_NE (box.getCallOut(), nullptr);
        EXPECT_TRUE (box.getCallOut()->isCurrentlyModal (false));

        for (int i = 0; i < c.items; ++i)
        {
            auto* row = box.getItemButton (i);
            // Each row is 150 by 32 at y = 35 * i, named by its index, with a label child named
            // after the index.
            EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 35 * i, 150, 32));
            EXPECT_EQ (row->getName(), juce::String (i));
            EXPECT_EQ (row->getChildComponent (0)->getName(), "popovercomboBoxLabel" + juce::String (i));
        }
    }
}

TEST (SxPopoverComboBox, ChoosingReportsTheAddingOrderAndCloses)
{
    PopoverScene scene;
    auto& box = scene.make (0, 150);
    box.addItem ("Duplicate");
    box.addItem ("Merge");
    box.addItem ("Merge");
    box.addItem ("Delete");
    // Both rows named Merge are disabled; a name that matches no item changes nothing.
    box.setItemEnabled ("Merge", false);
    box.setItemEnabled ("No such item", false);
    EXPECT_FALSE (box.getItemButton (1)->isEnabled());
    EXPECT_FALSE (box.getItemButton (2)->isEnabled());
    EXPECT_TRUE (box.getItemButton (3)->isEnabled());

    box.showPopover (&scene.anchor);
    pumpPendingMessages();
    // A click on a disabled row neither chooses nor closes the call-out.
    scene.clickRow (1);   // disabled: nothing
    EXPECT_TRUE (scene.owner.chosen.empty());

    scene.clickRow (3);
    ASSERT_EQ (scene.owner.chosen.size(), 1u);
    EXPECT_EQ (scene.owner.chosen[0].first, &box);
    // The reported index is the row's position in adding order, 3 for Delete, duplicates counted.
    EXPECT_EQ (scene.owner.chosen[0].second, 3);
    EXPECT_EQ (box.getCallOut(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    // A choice closes the call-out and its modal state without any popoverClosed call.
    EXPECT_TRUE (scene.owner.closed.empty());
}

TEST (SxPopoverComboBox, EscapeOrAClickOutsideClosesWithoutAChoice)
{
    for (bool escape : { true, false })
    {
        SCOPED_TRACE (escape ? "escape" : "click outside");
        PopoverScene scene;
        auto& box = scene.make (3, 150);
        box.showPopover (&scene.anchor);
        pumpPendingMessages();

        // Escape goes straight to the call-out; the other path clicks a window corner far from the
        // anchor and the list.
        if (escape)
            box.getCallOut()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            scene.mouse.click ({ 390, 390 });

        pumpPendingMessages();
        // Exactly one popoverClosed, naming this box, and no choice.
        ASSERT_EQ (scene.owner.closed.size(), 1u);
        EXPECT_EQ (scene.owner.closed[0], &box);
        EXPECT_TRUE (scene.owner.chosen.empty());
        EXPECT_EQ (box.getCallOut(), nullptr);
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

        // Shown again after closing: the rows are laid out afresh.
        box.showPopover (&scene.anchor);
        pumpPendingMessages();
        // Showing again leaves one label per row and six children in the list of three items, so
        // the earlier showing's children are not kept alongside the new ones.
        EXPECT_EQ (box.getItemButton (2)->getNumChildComponents(), 1);
        EXPECT_EQ (box.getListComponent()->getNumChildComponents(), 6);
    }
}
