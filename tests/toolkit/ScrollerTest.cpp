#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "toolkit/base/SxScroller.h"

namespace
{
    /** A 200 x 200 scroller over content 1000 long along its axis, in a desktop
        window, with a button on the content; drags reach it through the window's peer. */
    struct ScrollerRig
    {
        explicit ScrollerRig (bool horizontal)
        {
            scroller->horizontal = horizontal;
            scroller->setBounds (0, 0, 200, 200);
            window.addAndMakeVisible (scroller.get());

            content->setSize (horizontal ? 1000 : 200, horizontal ? 200 : 1000);
            scroller->setViewedComponent (content, true);
            content->addMouseListener (scroller.get(), true);

            button->setBounds (100, 10, 80, 80);
            button->onClick = [this] { ++clicks; };
            content->addAndMakeVisible (button);
        }

        /** The view position along the scroll axis. */
        int along() const
        {
            return scroller->horizontal ? scroller->getViewPositionX() : scroller->getViewPositionY();
        }

        /** A point of the scroller at `a` along the scroll axis and 50 across. */
        juce::Point<int> at (int a) const
        {
            return scroller->horizontal ? juce::Point<int> (a, 50) : juce::Point<int> (50, a);
        }

        void setAlong (int a)
        {
            scroller->setViewPosition (scroller->horizontal ? juce::Point<int> (a, 0) : juce::Point<int> (0, a));
        }

        DesktopWindow window;
        std::unique_ptr<SxScroller> scroller = std::make_unique<SxScroller> ("strip");
        juce::Component* content = new juce::Component();
        juce::TextButton* button = new juce::TextButton ("button");
        int clicks = 0;
        MouseDriver mouse { window };
    };
}

TEST (SxScroller, ViewFollowsTheMouseOutsideTheDeadZone)
{
    struct Step { int mouse; int view; };

    // Pressed at 150: the view moves only while the mouse is more than 8 px away, by
    // the distance from where it last moved.
    const Step steps[] =
    {
        { 145, 0 }, { 142, 0 }, { 141, 9 }, { 130, 20 }, { 145, 20 }, { 158, 20 }, { 160, 0 },
    };

    for (bool horizontal : { true, false })
    {
        SCOPED_TRACE (horizontal ? "horizontal" : "vertical");
        ScrollerRig rig (horizontal);
        rig.mouse.move (rig.at (150), 1000);
        rig.mouse.down (rig.at (150));

        for (const auto& s : steps)
        {
            rig.mouse.drag (rig.at (s.mouse));
            EXPECT_EQ (rig.along(), s.view) << "mouse at " << s.mouse;
        }

        rig.mouse.up (rig.at (160));
    }
}

TEST (SxScroller, QuickReleaseGlidesAndSlowsDown)
{
    struct Case { bool horizontal; int start; int drag1, drag2; int viewAtRelease; int firstGlide, secondGlide; };

    // Steps of 20 px then 10 px, 20 ms each: speed 0.5 px/ms at the release; the first
    // glide step adds (0.5 - 0.035) x 30 = 13.95 px, the second 0.43245 x 30 = 12.97 px.
    const Case cases[] =
    {
        { true,    0, 130, 120,  30,  43,  55 },
        { false,   0, 130, 120,  30,  43,  55 },
        { true,  400, 170, 180, 370, 356, 343 },   // backwards: 370 - 13.95, then - 12.97
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start + c.drag1);
        ScrollerRig rig (c.horizontal);
        rig.setAlong (c.start);

        rig.mouse.move (rig.at (150), 1000);
        rig.mouse.down (rig.at (150));
        rig.mouse.drag (rig.at (c.drag1), 20);
        rig.mouse.drag (rig.at (c.drag2), 20);
        rig.mouse.up (rig.at (c.drag2), 5);

        EXPECT_EQ (rig.along(), c.viewAtRelease);
        EXPECT_FLOAT_EQ (rig.scroller->getSpeed(), 0.5f);
        ASSERT_TRUE (rig.scroller->isTimerRunning (SxScroller::glideTimerId));

        rig.scroller->timerCallback (SxScroller::glideTimerId);
        EXPECT_EQ (rig.along(), c.firstGlide);
        rig.scroller->timerCallback (SxScroller::glideTimerId);
        EXPECT_EQ (rig.along(), c.secondGlide);

        int steps = 2;

        while (rig.scroller->isTimerRunning (SxScroller::glideTimerId) && steps < 1000)
        {
            rig.scroller->timerCallback (SxScroller::glideTimerId);
            ++steps;
        }

        EXPECT_FLOAT_EQ (rig.scroller->getSpeed(), 0.0f);
        EXPECT_LT (steps, 1000);
    }
}

TEST (SxScroller, SlowReleaseDoesNotGlide)
{
    struct Case { int lastStep; int lastStepMs; };

    const Case cases[] =
    {
        { 1, 20 },     // 0.05 px/ms
        { 7, 100 },    // exactly 0.07 px/ms
        { 20, 0 },     // fast, but the last drag event did not move the view
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lastStep);
        ScrollerRig rig (true);
        rig.mouse.move (rig.at (150), 1000);
        rig.mouse.down (rig.at (150));
        rig.mouse.drag (rig.at (130), 20);

        // Without a time, the last step goes back inside the dead zone.
        const int last = c.lastStepMs > 0 ? 130 - c.lastStep : 145;
        rig.mouse.drag (rig.at (last), c.lastStepMs > 0 ? c.lastStepMs : 20);
        rig.mouse.up (rig.at (last), 5);
        EXPECT_FALSE (rig.scroller->isTimerRunning (SxScroller::glideTimerId));
    }
}

TEST (SxScroller, DragThatMovedTheViewDoesNotClickTheButtonItStartedOn)
{
    for (bool drag : { false, true })
    {
        SCOPED_TRACE (drag ? "dragged" : "clicked");
        ScrollerRig rig (true);
        rig.mouse.move (rig.at (140), 1000);
        rig.mouse.down (rig.at (140));

        if (drag)
            rig.mouse.drag (rig.at (100));   // the view moves 40 px: the mouse stays over the button

        rig.mouse.up (rig.at (drag ? 100 : 140));

        EXPECT_EQ (rig.clicks, drag ? 0 : 1);
        EXPECT_EQ (rig.along(), drag ? 40 : 0);

        bool clicks = false, childClicks = false;
        rig.scroller->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_TRUE (clicks && childClicks);
    }
}

TEST (SxScroller, DragScrollingCanBeSwitchedOff)
{
    ScrollerRig rig (true);
    rig.scroller->dragScrollingEnabled = false;
    rig.mouse.move (rig.at (150), 1000);
    rig.mouse.down (rig.at (150));
    rig.mouse.drag (rig.at (100));
    rig.mouse.up (rig.at (100));
    EXPECT_EQ (rig.along(), 0);
}

TEST (SxScroller, ScrollToAnimatedEasesToTheClampedTarget)
{
    ScrollerRig rig (true);

    EXPECT_FALSE (rig.scroller->scrollToAnimated ({ 0, 0 }, false, false));
    EXPECT_FALSE (rig.scroller->scrollToAnimated ({ -50, 0 }, false, false));   // clamps to where it is
    EXPECT_FALSE (rig.scroller->isTimerRunning (SxScroller::easedScrollTimerId));

    EXPECT_TRUE (rig.scroller->scrollToAnimated ({ 5000, 0 }, false, false));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! rig.scroller->isTimerRunning (SxScroller::easedScrollTimerId); }));
    EXPECT_EQ (rig.along(), 800);

    EXPECT_FALSE (rig.scroller->scrollToAnimated ({ 900, 0 }, false, false));
    EXPECT_TRUE (rig.scroller->scrollToAnimated ({ 300, 0 }, false, false));

    // A press stops the eased scroll where it is.
    rig.mouse.move (rig.at (50), 1000);
    rig.mouse.down (rig.at (50));
    EXPECT_FALSE (rig.scroller->isTimerRunning (SxScroller::easedScrollTimerId));
    rig.mouse.up (rig.at (50));
}

TEST (SxScroller, TellsItsCallbackOfTheVisibleArea)
{
    struct Recorder  : SxScrollerCallback
    {
        void scrollerVisibleAreaChanged (SxScroller* s, const juce::Rectangle<int>& area) override
        {
            scroller = s;
            areas.add (area);
        }

        SxScroller* scroller = nullptr;
        juce::Array<juce::Rectangle<int>> areas;
    } recorder;

    ScrollerRig rig (true);
    rig.scroller->callback = &recorder;
    rig.scroller->setViewPosition (120, 0);

    EXPECT_EQ (recorder.scroller, rig.scroller.get());
    ASSERT_FALSE (recorder.areas.isEmpty());
    EXPECT_EQ (recorder.areas.getLast(), juce::Rectangle<int> (120, 0, 200, 200));
}

TEST (SxScroller, ScrollBarsOnlyWithAThickness)
{
    ScrollerRig rig (true);
    EXPECT_NE (dynamic_cast<SxScrollerLookAndFeel*> (&rig.scroller->getLookAndFeel()), nullptr);
    EXPECT_EQ (rig.scroller->getScrollBarThickness(), 0);
    EXPECT_EQ (rig.scroller->getHorizontalScrollBar().getHeight(), 0);

    rig.scroller->setScrollBarThickness (6);
    EXPECT_EQ (rig.scroller->getHorizontalScrollBar().getHeight(), 6);
    EXPECT_TRUE (rig.scroller->getHorizontalScrollBar().isVisible());
}

TEST (SxScroller, DeletesTheViewedComponentsChildren)
{
    struct Counted  : juce::Component
    {
        explicit Counted (int& n) : deletions (n) {}
        ~Counted() override   { ++deletions; }
        int& deletions;
    };

    int deletions = 0;
    Counted content (deletions);

    {
        SxScroller scroller ("list");
        scroller.setViewedComponent (&content, false);
        content.addAndMakeVisible (new Counted (deletions));
        content.addAndMakeVisible (new Counted (deletions));
    }

    EXPECT_EQ (deletions, 2);
    EXPECT_EQ (content.getNumChildComponents(), 0);
}

//==============================================================================
TEST (SxScrollerLookAndFeel, SizesAndThumb)
{
    SxScrollerLookAndFeel look;
    juce::ScrollBar vertical (true), horizontal (false);
    vertical.setBounds (0, 0, 12, 100);
    horizontal.setBounds (0, 0, 100, 8);

    EXPECT_EQ (look.getDefaultScrollbarWidth(), 0);
    EXPECT_EQ (look.getMinimumScrollbarThumbSize (vertical), 24);
    EXPECT_EQ (look.getMinimumScrollbarThumbSize (horizontal), 16);
    EXPECT_EQ (look.getScrollbarButtonSize (vertical), 14);
    EXPECT_EQ (look.getScrollbarButtonSize (horizontal), 10);

    vertical.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::red);
    vertical.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white);

    juce::Image image (juce::Image::ARGB, 12, 100, true);
    {
        juce::Graphics g (image);
        look.drawScrollbar (g, vertical, 0, 0, 12, 100, true, 20, 40, false, false);
    }

    // Thumb (1, 21, 10, 38): plain on its left half, faintly shaded on its right half.
    EXPECT_EQ (image.getPixelAt (6, 5), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (6, 95), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (3, 40), juce::Colours::white);

    const auto shaded = image.getPixelAt (9, 40);
    EXPECT_LT (shaded.getRed(), 255);
    EXPECT_GT (shaded.getRed(), 240);

    juce::Image untouched (juce::Image::ARGB, 12, 100, true);
    {
        juce::Graphics g (untouched);
        look.drawScrollbarButton (g, vertical, 12, 12, 0, true, false, false);
    }
    EXPECT_EQ (untouched.getPixelAt (6, 6).getAlpha(), 0);
}

TEST (SxScroller, ChildSkippingItsListenersStillEndsTheScrollerDrag)
{
    // A child that keeps its next mouse-up from its own listeners (as toolkit controls
    // do during a press) must not keep it from the scroller listening to the content:
    // otherwise the scroller stays click-through and the buttons inside stop working.
    struct OwnListener  : juce::MouseListener
    {
        void mouseUp (const juce::MouseEvent&) override   { ++ups; }
        int ups = 0;
    };

    struct SkippingChild  : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override   { setSkipMouseListenersOnNextMouseUp (true); }
        void mouseUp (const juce::MouseEvent&) override     { ++ups; }
        int ups = 0;
    };

    ScrollerRig rig (true);
    auto* child = new SkippingChild();
    child->setBounds (300, 10, 80, 80);
    rig.content->addAndMakeVisible (child);
    OwnListener own;
    child->addMouseListener (&own, false);

    rig.setAlong (200);                  // the child now sits at 100..180 of the scroller
    rig.mouse.move (rig.at (140), 1000);
    rig.mouse.down (rig.at (140));
    rig.mouse.drag (rig.at (100), 200);  // slow: the view moves 40 px and does not glide
    rig.mouse.up (rig.at (100), 200);

    EXPECT_EQ (rig.along(), 240);
    EXPECT_EQ (child->ups, 1);
    EXPECT_EQ (own.ups, 0);              // the child's own listeners are still skipped

    bool clicks = false, childClicks = false;
    rig.scroller->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks && childClicks);

    // A button inside the scroller responds to the next click.
    rig.setAlong (0);
    rig.mouse.click (rig.at (140));
    EXPECT_EQ (rig.clicks, 1);
}
