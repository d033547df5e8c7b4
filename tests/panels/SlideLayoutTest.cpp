/*
 * Tests for a slide-out panel that opens from a toggle button in the effect column, slides over
 * the main component and closes again. A 20-item list is scrolled inside it. SlideScene builds the
 * main component with the effect column and preset strip. settle pumps messages until the animator
 * and three of the panel's timers stop. CountingSlide replaces the async update with a counter, so
 * the tests can see when an item click has gone through; the scroll position of that click is kept
 * for the next opening.
 */
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "panels/SxGenericSlideLayoutComponent.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    struct CountingSlide  : SxGenericSlideLayoutComponent
    {
        using SxGenericSlideLayoutComponent::SxGenericSlideLayoutComponent;
        // Counts the updates in place of the base class behaviour.
        void handleAsyncUpdate() override    { ++updates; }
        int updates = 0;
    };

    /** A main component with the effect column and preset strip, and a slide panel with
        twenty items in the column. */
    struct SlideScene
    {
        SlideScene()
        {
            main.setSize (1000, 700);
            effects.setComponentID ("effectControlComponent");
            presets.setComponentID ("presetControlComponent");
            main.addAndMakeVisible (effects);
            main.addAndMakeVisible (presets);
            // The effect column's bounds set where the panel lands when it finishes sliding in.
            effects.setBounds (744, 34, 256, 516);
            presets.setBounds (0, 550, 1000, 150);

            for (int i = 0; i < 20; ++i)
            {
                auto* item = new SxThreeImageButton ("item" + juce::String (i), "Item", false);
                item->setSize (200, 40);
                item->addListener (&slide);
                items.add (item);
                // Each item is both heard by the slide panel and added to its layout controller.
                slide.getLayoutController()->addItem (item);
            }

            effects.addAndMakeVisible (slide);
            slide.setBounds (10, 10, 236, 31);
            // Built while closed, so the container is not yet in any window.
            slide.buildPanel();
        }

        ~SlideScene()
        {
            // Animations are cancelled without moving components to their end positions, and the
            // slide is detached from the column before the scene is torn down.
            slide.getAnimator().cancelAllAnimations (false);
            effects.removeChildComponent (&slide);
        }

        void settle()
        {
            // Waits for up to 5000 ms, until the animator is idle and timers 100, 101 and 103 have
            // stopped.
            pumpMessagesUntil ([this] { return ! slide.getAnimator().isAnimating() && ! slide.isTimerRunning (100)
                                               && ! slide.isTimerRunning (101) && ! slide.isTimerRunning (103); }, 5000);
        }

        FakePanelHost panelHost;
        juce::Component main, effects, presets;
        FakeToolkitHost host { &main };
        CountingSlide slide { "slideLayout", "Frames" };
        juce::Array<SxThreeImageButton*> items;
    };
}

TEST (SlideLayout, BuildsOnceWithTheContainerOutOfTheWindow)
{
    SlideScene s;
    auto* container = s.slide.getPanelContainer();
    ASSERT_NE (container, nullptr);
    EXPECT_EQ (container->getParentComponent(), nullptr);
    EXPECT_EQ (container->getName(), "slideComponent");
    EXPECT_EQ (s.slide.getToggleButton()->getName(), "ImageButtonClosed");
    // The toggle button covers the slide's 236 px width less 8 px on the left, at its 31 px
    // height.
    EXPECT_EQ (s.slide.getToggleButton()->getBounds(), juce::Rectangle<int> (8, 0, 228, 31));
    EXPECT_TRUE (s.slide.getAutoCloseCheckbox()->isChecked());
    EXPECT_EQ (s.slide.getScroller()->getViewedComponent(), s.slide.getInsideComponent());
    EXPECT_EQ (s.slide.getInsideComponent()->getHeight(), s.slide.getLayoutController()->totalHeight);
    EXPECT_FALSE (s.slide.getScroller()->horizontal);

    const auto* scroller = s.slide.getScroller();
    s.slide.buildPanel();
    // A second build keeps the existing scroller, so building happens only once.
    EXPECT_EQ (s.slide.getScroller(), scroller);
}

TEST (SlideLayout, OpensOverTheMainComponentAndClosesAgain)
{
    SlideScene s;
    auto* container = s.slide.getPanelContainer();

    s.slide.clickToggleButton();
    EXPECT_TRUE (s.slide.isOpen());
    EXPECT_EQ (container->getParentComponent(), &s.main);
    EXPECT_EQ (s.slide.getToggleButton()->getName(), "ImageButtonOpened");
    EXPECT_TRUE (container->isCurrentlyModal());
    // The panel starts at x 1001, just right of the 1000 px main component, level with the top of
    // the column.
    EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (1001, 34, 306, 517));

    // A click during the slide does nothing.
    s.slide.clickToggleButton();
    EXPECT_TRUE (s.slide.isOpen());

    s.settle();
    // Once settled, the panel's left edge meets the effect column at x 744.
    EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (744, 34, 306, 517));

    // A click outside closes it; the container leaves the window and the overlay.
    container->mouseUpWhenModal();
    EXPECT_FALSE (s.slide.isOpen());
    // Closing again while the panel slides out leaves it closing as before.
    s.slide.closePanel();    // a second close during the slide-out does nothing
    s.settle();
    EXPECT_EQ (container->getParentComponent(), nullptr);
    EXPECT_FALSE (container->isCurrentlyModal());
    EXPECT_EQ (s.slide.getToggleButton()->getName(), "ImageButtonClosed");
}

TEST (SlideLayout, ItemsCloseThePanelUnlessAutoCloseIsOff)
{
    SlideScene s;
    s.slide.clickToggleButton();
    s.settle();

    s.slide.getScroller()->setViewPosition (0, 120);
    // An item click closes the panel but sends the update only after timer 102 fires, 350 ms
    // later.
    s.slide.buttonClicked (s.items[5]);
    EXPECT_FALSE (s.slide.isOpen());
    EXPECT_EQ (s.slide.updates, 0);
    EXPECT_EQ (s.slide.getTimerInterval (102), 350);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return s.slide.updates == 1; }, 5000));
    s.settle();

    // Reopening restores the position of the last item click.
    s.slide.clickToggleButton();
    // Reopening scrolls back to the position the item click saw.
    EXPECT_EQ (s.slide.getScroller()->getViewPosition().y, 120);
    s.settle();

    // Clearing the box stores false at once; the next item leaves the panel open.
    s.slide.getAutoCloseCheckbox()->buttonClicked (nullptr);
    EXPECT_FALSE (s.slide.getAutoCloseCheckbox()->isChecked());
    EXPECT_FALSE (s.panelHost.settings.getBoolValue (SxGenericSlideLayoutComponent::autoCloseKey, true));

    s.slide.buttonClicked (s.items[2]);
    // With auto close off, an item click still sends its update but leaves the panel open.
    EXPECT_TRUE (s.slide.isOpen());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return s.slide.updates == 2; }, 5000));

    // The close button closes the panel whatever the checkbox holds.
    s.slide.buttonClicked (s.slide.getCloseButton());
    EXPECT_FALSE (s.slide.isOpen());
    s.settle();
}
