/*
 * Checks SxLayoutComponent and its SxLayoutController, which stack items vertically below a
 * 10-pixel top margin. Covered: spacing and per-item gaps, column rows, insertion and lookup by
 * name, update propagation, width modes, scrolling, and animated or faded relayout. Item counts
 * its update calls, and Panel gives a full-width 300x400 layout that has already been fitted once.
 * Items made with new are handed to the layout. Only items taken out by clearItems are deleted by
 * the test itself.
 */
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/controls/SxSlider.h"

namespace
{
    /** An item of a given height that counts its updates. */
    struct Item  : SxComponent
    {
        explicit Item (int height, const juce::String& name = {}) : SxComponent (name)  { setSize (200, height); }
        void update() override     { ++updates; }
        int updates = 0;
    };

    /** A layout component sized like a side panel. */
    struct Panel
    {
        Panel()
        {
            layout.setBounds (0, 0, 300, 400);
            layout.resizeToFit();
        }

        SxLayoutComponent layout { true, true };
        SxLayoutController& controller()     { return *layout.getController(); }
    };
}

TEST (LayoutController, StacksItemsWithSpacingMarginAndPerItemGaps)
{
    struct Case { const char* what; int after1, before0, before1; int y0, y1, total, animatedTotal; };

    // Worked plain case: a runs from 10 to 55 and b starts 10 later at 65, so the total is 95.
    // animateItems reports 10 more (105), except when b has a -22 gap before it, which gives 105 -
    // 22 = 83. Spacing of 14 after b or 6 before a moves b down by that much.
    const Case cases[] = {
        { "plain",                    0, 0,   0,   10, 65, 95, 105 },
        { "spacing after 14 on b",   14, 0,   0,   10, 79, 109, 119 },
        { "spacing before 6 on a",    0, 6,   0,   10, 71, 101, 111 },
        { "spacing before -22 last",  0, 0, -22,   10, 65, 95, 83 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Panel p;
        auto* a = new Item (45);
        auto* b = new Item (30);
        p.layout.addItem (a, false);
        p.layout.addItem (b, false);
        p.layout.setSpacingAfter (b, c.after1);
        p.layout.setSpacingBefore (a, c.before0);
        p.layout.setSpacingBefore (b, c.before1);
        p.layout.layoutItems();

        EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (0, c.y0, p.controller().getWidth(), 45));
        EXPECT_EQ (b->getY(), c.y1);
        EXPECT_EQ (p.controller().totalHeight, c.total);
        // The inside component is always 5 taller than the stacked total.
        EXPECT_EQ (p.layout.getInsideComponent()->getHeight(), c.total + 5);

        p.controller().animateItems (0, easeBackIn);
        EXPECT_EQ (p.controller().totalHeight, c.animatedTotal);
    }
}

TEST (LayoutController, HeightsKeptLayoutsAndTransparentItems)
{
    Panel p;
    auto* zero = new Item (0);
    auto* kept = new Item (10);
    auto* hidden = new Item (20);
    auto* last = new Item (30);

    // A zero-height item added full width is laid out 45 high.
    p.layout.addItemFullWidth (zero, false);
    // The relative bounds string gives x -3, width 251 and height 47. The keep flag below
    // preserves all of these, and only y is set by the stack: 10 + 45 + 10 = 65.
    kept->setBounds (juce::String ("-3, 15, left + 251, top + 47"));
    p.layout.addItem (kept, true);
    hidden->setAlpha (0.0f);
    p.layout.addItem (hidden, false);
    p.layout.addItem (last, false);
    p.controller().layoutItems();

    EXPECT_EQ (zero->getBounds(), juce::Rectangle<int> (0, 10, p.controller().getWidth(), 45));
    EXPECT_EQ (kept->getBounds(), juce::Rectangle<int> (-3, 65, 251, 47));
    EXPECT_EQ (hidden->getY(), 122);      // still placed ...
    EXPECT_EQ (last->getY(), 122);        // ... but the next item takes its place
    // 152 = 122 + 30: the transparent item takes no space, so only last counts.
    EXPECT_EQ (p.controller().totalHeight, 152);

    // Measuring again has no alpha test: the transparent item counts.
    p.layout.resizeToFit();
    EXPECT_EQ (p.controller().totalHeight, 182);
}

TEST (LayoutController, InsertsAndFinds)
{
    struct Case { int existing; std::vector<int> expected; };
    // The index vector lists all[] positions in stack order after inserting x (index 3). With cc
    // as the target, x ends up between a and b. With b or a as the target, x goes first. With an
    // item not in the list, x is appended.
    const Case cases[] = { { 2, { 0, 3, 1, 2 } }, { 1, { 3, 0, 1, 2 } }, { 0, { 3, 0, 1, 2 } }, { -1, { 0, 1, 2, 3 } } };

    for (auto& c : cases)
    {
        SxLayoutController controller (10);
        Item a (1), b (1), cc (1), x (1), stranger (1);
        juce::Component* all[] = { &a, &b, &cc, &x };
        controller.addItem (&a);
        controller.addItem (&b);
        controller.addItem (&cc);
        controller.insertItemBefore (&x, c.existing >= 0 ? all[c.existing] : &stranger, false);

        std::vector<int> got;
        for (auto* item : controller.getItems())
            got.push_back ((int) (std::find (std::begin (all), std::end (all), item) - std::begin (all)));

        EXPECT_EQ (got, c.expected) << "existing " << c.existing;
        // The items are stack locals, so the list is emptied before they go out of scope.
        controller.clearItems();
    }

    SxLayoutController controller (10);
    Item a (1), b (1, "Amount label");
    SxSlider notMatching ("radius"), slider ("AMOUNT");
    controller.addItem (&a);
    controller.insertItemAfter (&b, &notMatching, false);    // not listed: appended
    controller.addItem (&notMatching);
    controller.addItem (&slider);
    EXPECT_EQ (controller.getItems().indexOf (&b), 1);
    // "amount" finds "Amount label", so the name match ignores case and needs only part of the
    // name.
    EXPECT_EQ (controller.findItemByName ("amount"), &b);
    // The slider search skips b, which is not an SxSlider, and "radius", and matches "AMOUNT"
    // regardless of case.
    EXPECT_EQ (controller.findSliderByName ("amount"), &slider);
    EXPECT_EQ (controller.findSliderByName ("nothing"), nullptr);
    controller.clearItems();
}

TEST (LayoutController, ColumnRows)
{
    Panel p;
    auto* a = new Item (12);
    auto* b = new Item (50);
    auto* c = new Item (20);
    p.controller().addThreeColumns (a, b, c, false);
    auto* row = p.controller().getItems().getLast();

    // The row takes the height of its tallest item (50). Every item in it is then placed at y 10
    // and 34 high.
    EXPECT_EQ (row->getWidth(), 253);
    EXPECT_EQ (row->getHeight(), 50);

    for (auto* item : { a, b, c })
    {
        EXPECT_EQ (item->getY(), 10);
        EXPECT_EQ (item->getHeight(), 34);
    }

    auto* left = new Item (20);
    auto* right = new Item (40);
    p.controller().addTwoColumns (left, right, false);
    auto* pair = p.controller().getItems().getLast();
    // The two-column row is 40 high, from its taller item. The right item ends flush at 253, about
    // 10 pixels after the left one.
    EXPECT_EQ (pair->getBounds().getWidth(), 253);
    EXPECT_EQ (pair->getHeight(), 40);
    EXPECT_EQ (left->getX(), 0);
    EXPECT_EQ (left->getHeight(), 20);
    EXPECT_NEAR (right->getX() - left->getRight(), 10, 1);
    EXPECT_EQ (right->getRight(), 253);
    EXPECT_EQ (right->getHeight(), 40);
    p.layout.layoutItems();
}

TEST (LayoutComponent, UpdatesRecordedItemsAndForgetsClearedOnes)
{
    Panel p;
    auto* a = new Item (10);
    auto* b = new Item (10);
    auto* c = new Item (10);
    auto* d = new Item (10);
    p.layout.addItem (a, false);
    p.layout.addTwoColumns (b, c, false);
    p.layout.update();
    // One update reaches a plus both items inside the two-column row.
    EXPECT_EQ (a->updates + b->updates + c->updates, 3);

    // Cleared items may be deleted by their owner: update must not reach them.
    p.layout.clearItems();
    delete a;
    delete b;   // removes itself from its row
    p.layout.addItem (d, false);
    p.layout.update();
    EXPECT_EQ (d->updates, 1);
    // c was in the cleared row, so it stays at its single earlier update.
    EXPECT_EQ (c->updates, 1);
    delete c->getParentComponent();   // the cleared row was never stacked
    p.layout.layoutItems();
}

TEST (LayoutComponent, WidthModesAndScrolling)
{
    SxLayoutComponent narrow (false, false);
    narrow.setBounds (0, 0, 300, 200);
    narrow.resizeToFit();
    // With both flags false, the inside is 292 wide and the controller sits at x 5, 279 wide. An
    // empty stack is 15 high, and there is no drag scrolling or scroll bar.
    EXPECT_EQ (narrow.getInsideComponent()->getWidth(), 292);
    EXPECT_EQ (narrow.getController()->getBounds(), juce::Rectangle<int> (5, 0, 279, 15));
    EXPECT_FALSE (narrow.getScroller()->dragScrollingEnabled);
    EXPECT_FALSE (narrow.getScroller()->isVerticalScrollBarShown());

    SxLayoutComponent full (true, true);
    full.setBounds (0, 0, 300, 200);
    full.resizeToFit();
    EXPECT_EQ (full.getController()->getWidth(), 300);
    EXPECT_TRUE (full.getScroller()->dragScrollingEnabled);
}

TEST (LayoutComponent, RefreshAnimatesAShorterStackAndResizesATallerOneAtOnce)
{
    Panel p;
    auto* a = new Item (100);
    auto* b = new Item (100);
    p.layout.addItem (a, false);
    p.layout.addItem (b, false);
    p.layout.layoutItems();
    // 225 = 10 + 100 + 10 + 100 + 5.
    ASSERT_EQ (p.layout.getInsideComponent()->getHeight(), 225);

    p.layout.removeItem (b);
    p.layout.refreshLayout (100, true);
    // A shorter stack shrinks over the 100 ms animation, ending at 115 = 10 + 100 + 5. A taller
    // one jumps straight to 225.
    EXPECT_EQ (p.layout.getInsideComponent()->getHeight(), 225);   // still animating down
    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.layout.getInsideComponent()->getHeight() == 115; }));

    p.layout.addItem (b, false);
    p.layout.refreshLayout (100, true);
    EXPECT_EQ (p.layout.getInsideComponent()->getHeight(), 225);
}

TEST (LayoutController, FadeSchemeHidesAndClearsItsRecords)
{
    Panel p;
    auto* a = new Item (45);
    auto* b = new Item (30);
    p.layout.addItem (a, false);
    p.layout.addItem (b, false);
    p.layout.layoutItems();

    p.controller().setItemVisible (a, false);
    // Hiding is recorded first and applied by the next relayout.
    EXPECT_TRUE (p.controller().isItemBeingHidden (a));
    // With zero duration, a's alpha drops at once and b moves up to 10.
    p.controller().relayoutAnimated (0, true);
    EXPECT_EQ (a->getAlpha(), 0.0f);
    EXPECT_EQ (b->getY(), 10);                 // took a's place at once
    EXPECT_EQ (p.controller().totalHeight, 50);

    p.controller().relayoutAnimated (100, true);
    // After a real fade, the hidden record for a is cleared once the animation ends.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! p.controller().isItemBeingHidden (a); }));
}
