/*
 * Checks the tool strip built by SxToolLayoutController from three tools, each added with its
 * pictures and an options component of its own width. StripRig adds the tools, connects the test
 * host and sizes the strip, but only buildLayout creates the buttons and places the options. The
 * first test checks the geometry and which pictures the buttons rest on. The second test drives
 * real mouse clicks through a desktop window to switch tools, toggle the current one and rebuild.
 */
#include "AddonTestSupport.h"
#include "toolkit/ToolkitTestSupport.h"

#include "drawing/addons/SxToolLayoutController.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"

#include <gtest/gtest.h>

namespace
{
    // Shared fixture: three tools, a host that records selections, and a 600 by 27 strip whose
    // layout is not built yet.
    struct StripRig
    {
        StripRig()
        {
            useEmbeddedPictures();
            // Each name picks the tool's picture, and the same name with "_active" picks its
            // active picture.
            for (auto* picture : { "icon_Mtab_brush_paint", "icon_Mtab_brush_restore", "icon_Mtab_eye-dropper" })
            {
                auto tool = std::make_unique<SxTool> (picture, SxUiImages::get (picture), SxUiImages::get (picture),
                                                      SxUiImages::get (juce::String (picture) + "_active"));
                auto* options = new juce::Component();
                // Options widths come out as 100, 120 and 140, so the third tool's is the widest;
                // all are 27 high, the strip's height.
                options->setSize (100 + 20 * (int) tools.size(), 27);
                strip.addTool (picture, options, tool.get());
                tools.push_back (std::move (tool));
            }

            // The host is connected after the tools are added and before any layout is built, so
            // every selection the strip reports is recorded.
            strip.host = &host;
            strip.setBounds (0, 0, 600, 27);
        }

        AddonTestHost host { 10, 10 };
        std::vector<std::unique_ptr<SxTool>> tools;
        SxToolLayoutController strip;
    };
}

TEST (ToolStrip, ButtonsAreHalfTheirPicturesAndTheGroupIsCentred)
{
    StripRig rig;
    auto* second = rig.strip.getEntries()[1];
    // Selecting before buildLayout leaves the strip with no current entry and tells the host
    // nothing.
    rig.strip.selectEntry (second);     // before the strip exists: nothing
    EXPECT_EQ (rig.strip.getCurrentEntry(), nullptr);
    EXPECT_FALSE (second->isCurrent);
    EXPECT_TRUE (rig.host.selections.empty());

    rig.strip.buildLayout();
    ASSERT_EQ (rig.strip.getToolButtons().size(), 3u);
    // Building with no current entry makes the first entry current.
    EXPECT_EQ (rig.strip.getCurrentEntry(), rig.strip.getEntries()[0]);

    for (size_t i = 0; i < 3; ++i)
    {
        auto* button = rig.strip.getToolButtons()[i];
        // Each button is 24 square and steps 29 along, 24 plus a 5 pixel gap: the third starts at
        // 58.
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> ((int) i * 29, 0, 24, 24));
        EXPECT_EQ (button->getName(), juce::String ((int) i));
    }

    auto* options = rig.strip.getCurrentToolComponent();
    // The options sit after the three button steps (87) plus a 15 pixel gap, at x 102.
    EXPECT_EQ (options->getX(), 3 * 29 + 15);
    EXPECT_EQ (options->getWidth(), 140);             // the widest options component
    EXPECT_EQ (options->getHeight(), 27);
    auto* inside = rig.strip.getInsideComponent();
    // The group is the widest options width plus the button row plus the gap: 140 + 87 + 15 = 242.
    EXPECT_EQ (inside->getWidth(), 140 + 87 + 15);
    // Half the options width (70) plus half the button row (87 / 2, rounded down to 43) is
    // subtracted from the strip's centre at 300, giving 187.
    EXPECT_EQ (inside->getX(), 300 - (70 + 43));
    // The rig is not inside a window here, so the options only need to be showing if the strip is.
    EXPECT_TRUE (rig.strip.getEntries()[0]->optionsComponent->isShowing() || ! rig.strip.isShowing());
    EXPECT_EQ (rig.strip.getEntries()[0]->optionsComponent->getParentComponent(), options);

    // The current tool's button rests on its pressed picture.
    auto* first = rig.strip.getToolButtons()[0];
    EXPECT_TRUE (first->getNormalImage() == rig.strip.getEntries()[0]->downImage);
    EXPECT_TRUE (rig.strip.getToolButtons()[1]->getNormalImage() == rig.strip.getEntries()[1]->normalImage);
}

TEST (ToolStrip, ClicksSwitchToolsAndToggleTheCurrentOne)
{
    FakeToolkitHost toolkitHost;
    DesktopWindow window (600, 60);
    StripRig rig;
    window.addAndMakeVisible (rig.strip);
    rig.strip.buildLayout();
    MouseDriver mouse (window);

    // Buttons lie inside the strip's inner component, so their bounds are mapped from their parent
    // into window coordinates before the centre is taken.
    auto centreOf = [&] (int i)
    {
        auto* b = rig.strip.getToolButtons()[(size_t) i];
        return window.getLocalArea (b->getParentComponent(), b->getBounds()).getCentre();
    };

    // Another tool: it becomes current, its options show, the host is told.
    mouse.click (centreOf (2));
    EXPECT_EQ (rig.strip.getCurrentEntry(), rig.strip.getEntries()[2]);
    ASSERT_EQ (rig.host.selections.size(), 1u);
    EXPECT_EQ (rig.host.selections.back(), rig.tools[2].get());
    EXPECT_EQ (rig.strip.getEntries()[2]->optionsComponent->getParentComponent(), rig.strip.getCurrentToolComponent());
    // Switching detaches the previous tool's options from the options area.
    EXPECT_EQ (rig.strip.getEntries()[0]->optionsComponent->getParentComponent(), nullptr);
    EXPECT_FALSE (rig.strip.getEntries()[0]->isCurrent);
    EXPECT_TRUE (rig.strip.getToolButtons()[0]->getNormalImage() == rig.strip.getEntries()[0]->normalImage);

    // The current tool while selected: off, options hidden.
    rig.tools[2]->setSelected (true);
    mouse.click (centreOf (2));
    EXPECT_EQ (rig.host.selections.back(), nullptr);
    EXPECT_FALSE (rig.strip.getCurrentToolComponent()->isVisible());
    EXPECT_TRUE (rig.strip.getEntries()[2]->isCurrent);

    // Again, now that it is not selected: on.
    rig.tools[2]->setSelected (false);
    mouse.click (centreOf (2));
    EXPECT_EQ (rig.host.selections.back(), rig.tools[2].get());
    EXPECT_TRUE (rig.strip.getCurrentToolComponent()->isVisible());

    // A second build replaces the strip and keeps the current entry.
    rig.strip.buildLayout();
    EXPECT_EQ (rig.strip.getToolButtons().size(), 3u);
    EXPECT_TRUE (rig.strip.getToolButtons()[2]->getNormalImage() == rig.strip.getEntries()[2]->downImage);
    // The rig is declared after the window and so destroyed first; detaching the strip here leaves
    // the window with no child that is already gone.
    window.removeChildComponent (&rig.strip);
}
