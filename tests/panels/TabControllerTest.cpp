/*
 * Tests SxTabController on a scene of three pages whose item counts differ, so each page reports a
 * different total height. The controller reads the selected index through a pointer to an int:
 * tests write that int, then call update(). The first update only arms the fade-in timer, and a
 * page counts as shown once the message loop fires that timer. Switching hides the old page at
 * once and fades the new one in. The controller's height and its stored layout expression follow
 * the selected page's height.
 */
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "panels/SxTabController.h"
#include "toolkit/base/SxLayoutComponent.h"

namespace
{
    /** Three pages; page i holds i + 1 items 40 px high. */
    struct TabScene
    {
        TabScene()
        {
            // Four comma-separated terms; update() later keeps the first three and rewrites the
            // fourth with the selected page's height.
            tabs.setBounds ("0, 0, left + 230, top + 200");
            tabs.createPages (3, 10, 0);

            for (int p = 0; p < 3; ++p)
            {
                for (int i = 0; i <= p; ++i)
                {
                    auto* item = new juce::Component();
                    item->setSize (200, 40);
                    tabs.getPages()[(size_t) p]->addItem (item, false);
                }

                // Laying out after every item is added gives the page controller the totalHeight
                // that update() sizes the tab controller to.
                tabs.getPages()[(size_t) p]->layoutItems();
            }
        }

        // Declared before tabs, so the int exists when its address is handed to the controller's
        // constructor.
        int selected = 0;
        SxTabController tabs { &selected, "toolEffectTabController" };
    };
}

TEST (TabController, PagesStartInvisibleAndTheFirstUpdateFadesThePageInAfter210Ms)
{
    TabScene s;
    ASSERT_EQ (s.tabs.getPages().size(), 3u);
    EXPECT_EQ (s.tabs.getName(), "toolEffectTabController");

    for (auto* page : s.tabs.getPages())
    {
        EXPECT_EQ (page->getAlpha(), 0.0f);
        EXPECT_EQ (page->getParentComponent(), &s.tabs);
    }

    // The first update does not show page 0 yet: the shown index stays -1, only the 210 ms fade-in
    // timer runs, and nothing animates.
    s.tabs.update();
    EXPECT_EQ (s.tabs.getShownIndex(), -1);
    EXPECT_TRUE (s.tabs.isTimerRunning (SxTabController::fadeInTimerId));
    EXPECT_EQ (s.tabs.getTimerInterval (SxTabController::fadeInTimerId), 210);
    EXPECT_FALSE (s.tabs.getAnimator().isAnimating());

    // The timer fires on the message thread, so messages are pumped until the index changes, for
    // at most 5000 ms.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return s.tabs.getShownIndex() == 0; }, 5000));
    EXPECT_TRUE (s.tabs.getPages()[0]->isVisible());
}

TEST (TabController, SwitchingFadesTheOldPageOutAtOnceAndMinusOneShowsNothing)
{
    TabScene s;
    s.tabs.update();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return s.tabs.getShownIndex() == 0; }, 5000));
    // Finishing page 0's fade now means the animator checks below concern only the page-1 fade.
    s.tabs.getAnimator().cancelAllAnimations (true);

    s.selected = 1;
    s.tabs.update();
    EXPECT_FALSE (s.tabs.getPages()[0]->isVisible());    // faded out at once
    EXPECT_TRUE (s.tabs.isTimerRunning (SxTabController::fadeInTimerId));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return s.tabs.getShownIndex() == 1; }, 5000));
    // Alpha is read only after the animator goes idle, because the fade-in reaches 1.0 only at its
    // end.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! s.tabs.getAnimator().isAnimating(); }, 5000));
    EXPECT_TRUE (s.tabs.getPages()[1]->isVisible());
    EXPECT_EQ (s.tabs.getPages()[1]->getAlpha(), 1.0f);

    // The same index again does nothing.
    s.tabs.showSelectedPage();
    EXPECT_FALSE (s.tabs.isTimerRunning (SxTabController::fadeInTimerId));

    // -1: page 1 fades out, no timer, the shown index stays, the height stays.
    const auto height = s.tabs.getHeight();
    s.selected = -1;
    s.tabs.update();
    EXPECT_FALSE (s.tabs.getPages()[1]->isVisible());
    EXPECT_FALSE (s.tabs.isTimerRunning (SxTabController::fadeInTimerId));
    EXPECT_EQ (s.tabs.getShownIndex(), 1);
    EXPECT_EQ (s.tabs.getHeight(), height);

    // An index past the pages shows nothing either.
    s.selected = 7;
    s.tabs.update();
    // Firing the timer callback by hand checks the out-of-range index without waiting; the shown
    // index stays 1.
    s.tabs.timerCallback (SxTabController::fadeInTimerId);
    EXPECT_EQ (s.tabs.getShownIndex(), 1);
}

TEST (TabController, TheHeightFollowsTheSelectedPageAndKeepsTheExpressionsFirstTerms)
{
    TabScene s;
    s.selected = 2;
    s.tabs.update();

    // Page 2 holds three 40 px items; its reported totalHeight is compared rather than a fixed
    // number.
    const int h = s.tabs.getPages()[2]->getController()->totalHeight;
    EXPECT_GT (h, 100);
    EXPECT_EQ (s.tabs.getHeight(), h);
    EXPECT_EQ (s.tabs.getWidth(), 230);
    // The first three terms lose their inner spaces ("left + 230" becomes "left+230"), and the
    // fourth becomes "top + " followed by the height.
    EXPECT_EQ (s.tabs.getLastLayoutExpression(), "0, 0, left+230, top + " + juce::String (h));

    // Pages follow the controller's size.
    EXPECT_EQ (s.tabs.getPages()[2]->getBounds(), s.tabs.getLocalBounds());

    // Expressions with fewer than four terms, or none at all, yield an empty string; spaces around
    // commas and inside terms are normalised.
    const struct { const char* expression; int height; const char* expected; } cases[] = {
        { "0, 0, left + 230, top + 200", 150, "0, 0, left+230, top + 150" },
        { "5,  6 , parent.width - 2, top + 9", 40, "5, 6, parent.width-2, top + 40" },
        { "0, 0, 10", 40, "" },
        { "", 40, "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (SxTabController::fitExpressionToHeight (c.expression, c.height), juce::String (c.expected)) << c.expression;

    // Without a four-term expression the controller is only resized.
    juce::Component parent;
    int index = 0;
    // No bounds expression is ever set on this controller, so update() has nothing to rewrite.
    SxTabController plain (&index, "plain");
    parent.addAndMakeVisible (plain);
    plain.setSize (100, 10);
    plain.createPages (1, 5, 0);
    auto* item = new juce::Component();
    item->setSize (50, 60);
    plain.getPages()[0]->addItem (item, false);
    plain.getPages()[0]->layoutItems();
    plain.update();
    EXPECT_EQ (plain.getLastLayoutExpression(), "");
    // The height still follows the single page: one 60 px item laid out on it.
    EXPECT_EQ (plain.getHeight(), plain.getPages()[0]->getController()->totalHeight);
}
