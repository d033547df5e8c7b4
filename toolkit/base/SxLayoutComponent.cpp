/*
 * Stacks components vertically. SxLayoutController keeps the ordered items, per-item extra spacing
 * and a keep-own-layout flag, places the items top to bottom from topMargin, and animates
 * visibility changes through a chain of one-shot timers. SxLayoutComponent puts a controller
 * inside the viewed component of a scroller, forwards item calls to it, and records children that
 * are SxUpdateComponents so that update() reaches them. It sizes the inner component from the
 * controller's totalHeight. The usual call orders are adding items and then layoutItems(), or
 * setItemVisible calls followed by refreshLayout.
 */
#include "SxLayoutComponent.h"

#include "SxScroller.h"
#include "toolkit/controls/SxSlider.h"

namespace
{
    // An animated relayout runs as showTimer, then fadeInTimer, then clearTimer, or as
    // restackTimer followed by clearTimer. Every id is stopped in the destructor and before each
    // new relayout.
    enum TimerIds { unusedTimer = 100, showTimer = 105, fadeInTimer = 106, restackTimer = 110, clearTimer = 120 };
}

SxLayoutControllerCombinedComponent::SxLayoutControllerCombinedComponent() : SxComponent ({}) {}

//==============================================================================
SxLayoutController::SxLayoutController (int gap) : spacing (gap) {}

SxLayoutController::~SxLayoutController()
{
    // Stops the timers before deleting, so no callback runs during destruction. deleteAllChildren
    // removes whichever items the last layoutItems made children.
    for (auto id : { unusedTimer, showTimer, fadeInTimer, restackTimer, clearTimer })
        stopTimer (id);

    deleteAllChildren();
}

// A missing entry reads as 0, so an unset spacing adds nothing and an item without an entry does
// not keep its own layout.
int SxLayoutController::option (const std::map<juce::Component*, int>& map, juce::Component* item)
{
    const auto found = map.find (item);
    return found != map.end() ? found->second : 0;
}

// An item faded to alpha 0 counts as not shown even when it is still visible.
bool SxLayoutController::isShown (juce::Component* item)
{
    return item->isVisible() && item->getAlpha() > 0.0f;
}

void SxLayoutController::addItem (juce::Component* item)
{
    items.add (item);
    marked[item] = 1;
}

// keep tells layoutItems and animateItems to keep the item's own bounds expression and change only
// its top.
void SxLayoutController::addItem (juce::Component* item, bool keep)
{
    items.add (item);

    if (keep)
        keepOwnLayout[item] = 1;
}

void SxLayoutController::removeItem (juce::Component* item)
{
    items.removeAllInstancesOf (item);
}

// Drops any relative positioner, gives a zero-height item 45 px, and stretches it to the
// controller's current width.
void SxLayoutController::addItemFullWidth (juce::Component* item, bool keep)
{
    item->setPositioner (nullptr);

    if (item->getHeight() == 0)
        item->setSize (getWidth(), 45);

    item->setSize (getWidth(), item->getHeight());
    items.add (item);

    if (keep)
        keepOwnLayout[item] = 1;
}

// Wraps both columns in a new row. Each height is read before reparenting, so each column keeps
// its own height through "top + h". The left column ends 5 px before the row's middle and the
// right one starts 5 px after it. The row's width of 253 is replaced when layoutItems stretches
// it.
void SxLayoutController::addTwoColumns (juce::Component* left, juce::Component* right, bool keep)
{
    auto* row = new SxLayoutControllerCombinedComponent();
    row->setSize (253, juce::jmax (left->getHeight(), right->getHeight()));

    const int leftHeight = left->getHeight(), rightHeight = right->getHeight();
    row->addAndMakeVisible (left);
    left->setBounds (juce::String::formatted ("0, 0, left + (parent.width/2) - 5, top + %d", leftHeight));
    row->addAndMakeVisible (right);
    right->setBounds (juce::String::formatted ("(parent.width/2) + 5, 0, left + parent.width - left, top + %d", rightHeight));

    addItem (row, keep);
}

// Places all three children at y 10 with height 34, whatever their own heights. Only the row's
// height uses the tallest child.
void SxLayoutController::addThreeColumns (juce::Component* a, juce::Component* b, juce::Component* c, bool keep)
{
    auto* row = new SxLayoutControllerCombinedComponent();
    row->setSize (253, juce::jmax (a->getHeight(), b->getHeight(), c->getHeight()));

    row->addAndMakeVisible (a);
    a->setBounds (juce::String ("0, 10, left + parent.width - (parent.width / 3 * 2) + 5, top + 34"));
    row->addAndMakeVisible (b);
    b->setBounds (juce::String ("5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34"));
    row->addAndMakeVisible (c);
    c->setBounds (juce::String ("(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34"));

    addItem (row, keep);
}

// If existing is not in the list, the item is appended. Otherwise index + offset is clamped at 0.
// Example: existing at index 3 with offset -1 inserts at 2; with offset 1 it inserts at 4, right
// after existing.
void SxLayoutController::insertRelative (juce::Component* item, juce::Component* existing, int offset, bool keep)
{
    if (keep)
        keepOwnLayout[item] = 1;

    const int index = items.indexOf (existing);

    if (index < 0)
        items.add (item);
    else
        items.insert (juce::jmax (0, index + offset), item);
}

void SxLayoutController::insertItemAfter (juce::Component* item, juce::Component* existing, bool keep)
{
    insertRelative (item, existing, 1, keep);
}

void SxLayoutController::insertItemBefore (juce::Component* item, juce::Component* existing, bool keep)
{
    // Before existing's predecessor, as the panels built on it expect.
    insertRelative (item, existing, -1, keep);
}

void SxLayoutController::insertItemAtTop (juce::Component* item, bool keep)
{
    if (keep)
        keepOwnLayout[item] = 1;

    items.insert (0, item);
}

// Leaves keepOwnLayout and hiddenItems as they are, so a cleared item that is added again keeps
// its flag.
void SxLayoutController::clearItems()
{
    items.clear();
    spacingAfter.clear();
    spacingBefore.clear();
}

void SxLayoutController::setSpacingAfter (juce::Component* item, int pixels)     { spacingAfter[item] = pixels; }
void SxLayoutController::setSpacingBefore (juce::Component* item, int pixels)    { spacingBefore[item] = pixels; }

// Returns the first item, in list order, whose name contains name ignoring case. The children of
// column rows are not searched.
juce::Component* SxLayoutController::findItemByName (juce::String name)
{
    for (auto* item : items)
        if (item->getName().containsIgnoreCase (name))
            return item;

    return nullptr;
}

// A matching name on a non-slider does not end the search; later items are still tried.
SxSlider* SxLayoutController::findSliderByName (juce::String name)
{
    for (auto* item : items)
        if (item->getName().containsIgnoreCase (name))
            if (auto* slider = dynamic_cast<SxSlider*> (item))
                return slider;

    return nullptr;
}

// Rebuilds the children from items on every call. recalculateHeight runs first so that nested
// SxLayoutComponents resize to fit before their heights are read below.
void SxLayoutController::layoutItems()
{
    removeAllChildren();
    totalHeight = 0;
    recalculateHeight (true);

    int y = topMargin;

    for (int i = 0; i < items.size(); ++i)
    {
        auto* item = items.getUnchecked (i);
        const int saved = y;
        addAndMakeVisible (item);

        const int above = option (spacingAfter, item);
        const int below = option (spacingBefore, item);
        const bool keep = option (keepOwnLayout, item) != 0;
        const auto expression = item->getLastLayoutExpression();

        // spacingAfter is added above the item and spacingBefore below it. Example with topMargin
        // 10, spacing 10 and two 45 px items: the first sits at 10, the second at 10 + 45 + 10 =
        // 65, and totalHeight ends at 110.
        y += above;
        item->setTopLeftPosition (0, y);

        if (! keep || expression.isEmpty())
        {
            item->setPositioner (nullptr);

            if (item->getHeight() == 0)
                item->setSize (item->getWidth(), 45);

            // Spans the controller's width with the top at y and the height kept. For y = 65 and
            // height 45 this gives "0, 65, left + parent.width, top + 45".
            item->setBounds (juce::String::formatted ("0, %d, left + parent.width, top + %d", y, item->getHeight()));
        }
        else
        {
            // If the expression does not split into exactly four parts, the item keeps the top
            // position set above and its other bounds as they were.
            const auto parts = juce::StringArray::fromTokens (expression, ",", {});

            // Only the top changes: left, right and bottom (often "top + h") stay.
            if (parts.size() == 4)
                item->setBounds (parts[0] + juce::String::formatted (", %d, ", y) + parts[2] + ", " + parts[3]);
        }

        y += item->getHeight();

        if (i != items.size() - 1)
            y += spacing + below;

        // An item at alpha 0 gives back its space, spacing included, so the next item takes its
        // place. It remains a child.
        if (item->getAlpha() == 0.0f)
            y = saved;
    }

    totalHeight = y;
}

// Uses the same arithmetic as layoutItems without moving anything. It skips the items in
// hiddenItems instead of those at alpha 0. Nested layout components are first resized to fit and
// then measured by their controller's totalHeight. Nested controllers are measured recursively.
void SxLayoutController::recalculateHeight (bool skipHidden)
{
    totalHeight = 0;
    int y = topMargin;

    for (int i = 0; i < items.size(); ++i)
    {
        auto* item = items.getUnchecked (i);

        if (skipHidden && hiddenItems.contains (item))
            continue;

        y += option (spacingAfter, item);

        if (auto* layout = dynamic_cast<SxLayoutComponent*> (item))
        {
            auto* nested = layout->getController();

            if (nested != nullptr && ! nested->getItems().isEmpty())
            {
                layout->resizeToFit();
                y += nested->totalHeight;
            }
            else
            {
                y += item->getHeight();
            }
        }
        else if (auto* nestedController = dynamic_cast<SxLayoutController*> (item))
        {
            nestedController->recalculateHeight (true);
            y += nestedController->totalHeight;
        }
        else
        {
            y += item->getHeight();
        }

        if (i != items.size() - 1)
            y += option (spacingBefore, item) + spacing;
    }

    totalHeight = y;
}

// Uses the full time below 300 ms and 250 ms less from 300 on. For example, 200 gives 200 and 400
// gives 150.
int SxLayoutController::fadeDelay() const noexcept
{
    return animationTime < 300 ? animationTime : animationTime - 250;
}

// Stops all timers first, so a new request replaces a sequence that is still running.
void SxLayoutController::relayoutAnimated (int ms, bool animate)
{
    for (auto id : { unusedTimer, showTimer, fadeInTimer, restackTimer, clearTimer })
        stopTimer (id);

    animationTime = ms;
    const int d = fadeDelay();

    // With nothing queued, it only starts a restack after the delay, and only when animate is set.
    if (visibilityChanges.empty())
    {
        if (animate)
            startTimer (restackTimer, juce::jmax (1, d));

        return;
    }

    fadeInItems.clear();
    fadeOutItems.clear();

    for (auto& change : visibilityChanges)
    {
        // Only changes that differ from the current screen state enter the fade lists. An item
        // about to appear is set to alpha 0 first, so it fades in from nothing.
        const bool shown = isShown (change->item);

        if (change->visible && ! shown)
        {
            fadeInItems.add (change->item);
            change->item->setAlpha (0.0f);
        }
        else if (! change->visible && shown)
        {
            fadeOutItems.add (change->item);
        }
    }

    // 5 ms or less counts as immediate. Alphas jump to their targets and animateItems places the
    // items without tweening.
    if (ms <= 5)
    {
        for (auto& change : visibilityChanges)
            change->item->setAlpha (change->visible ? 1.0f : 0.0f);

        animateItems (0, easeBackIn);
        return;
    }

    const bool somethingHides = ! fadeOutItems.isEmpty();
    const bool somethingShows = ! fadeInItems.isEmpty();

    // Fade-outs start at once. Showing starts 50 ms before they end: 300 ms starts it at 250 ms,
    // and with nothing hiding it starts after 1 ms. Without anything to show, a restack starts at
    // fadeDelay + 5.
    if (somethingHides)
        for (auto& change : visibilityChanges)
            if (! change->visible)
                animator.fadeOut (change->item, ms);

    if (somethingShows)
        startTimer (showTimer, somethingHides ? juce::jmax (1, ms - 50) : 1);
    else
        startTimer (restackTimer, juce::jmax (1, d + 5));
}

// Each timer fires once and stops itself. It then starts the next step after fadeDelay, with a
// minimum of 1 ms.
void SxLayoutController::timerCallback (int timerID)
{
    stopTimer (timerID);
    const int ms = animationTime;
    const int d = juce::jmax (1, fadeDelay());

    switch (timerID)
    {
        case showTimer:
            // Moves items to their new places, with the appearing items counted, before they fade
            // in.
            animateItems (ms, easeBackOut);
            startTimer (fadeInTimer, d);
            break;

        case fadeInTimer:
            for (auto& change : visibilityChanges)
            {
                if (! change->visible)
                    continue;

                if (ms <= 0)
                    change->item->setAlpha (1.0f);
                else
                    animator.fadeIn (change->item, ms);
            }

            startTimer (clearTimer, d);
            break;

        case restackTimer:
            animateItems (ms, easeBackIn);
            startTimer (clearTimer, d);
            break;

        // Forgetting the hidden items ends the sequence. Until then, recalculateHeight keeps
        // leaving them out.
        case clearTimer:
            visibilityChanges.clear();
            hiddenItems.clear();
            break;

        default:
            break;
    }
}

// Moves every item that takes part to its target, tweening over ms with curve when ms is above 5.
// An item takes part when it is shown and not fading out, or when it is fading in. A column row
// also needs some child that meets this rule.
void SxLayoutController::animateItems (int ms, SxEaseCurve curve)
{
    totalHeight = 0;
    recalculateHeight (true);
    int y = topMargin;

    auto takesPart = [this] (juce::Component* c)
    {
        return (isShown (c) && ! fadeOutItems.contains (c)) || fadeInItems.contains (c);
    };

    for (auto* item : items)
    {
        if (auto* row = dynamic_cast<SxLayoutControllerCombinedComponent*> (item))
        {
            bool anyShown = false, anyFadingOut = false, anyFadingIn = false;

            for (auto* child : row->getChildren())
            {
                anyShown = anyShown || isShown (child);
                anyFadingOut = anyFadingOut || fadeOutItems.contains (child);
                anyFadingIn = anyFadingIn || fadeInItems.contains (child);
            }

            if (! ((anyShown && ! anyFadingOut) || anyFadingIn))
                continue;
        }

        if (! takesPart (item))
            continue;

        y += option (spacingAfter, item);

        juce::Rectangle<int> target;

        // Items with keep move only vertically and keep their x, width and height. All others span
        // the parent's width from x 0.
        if (option (keepOwnLayout, item) != 0 && item->getLastLayoutExpression().isNotEmpty())
        {
            target = { item->getX(), y, item->getWidth(), item->getHeight() };
        }
        else
        {
            item->setPositioner (nullptr);

            if (item->getHeight() == 0)
                item->setSize (item->getWidth(), 45);

            auto* parent = item->getParentComponent();
            target = { 0, y, parent != nullptr ? parent->getWidth() : item->getWidth(), item->getHeight() };
        }

        if (ms > 5)
            animator.animateComponent (item, target, item->getAlpha(), ms, false, 0.5, 0.5, curve);
        else
            item->setBounds (target);

        // Unlike layoutItems, this adds spacing after the last placed item too.
        y += item->getHeight() + option (spacingBefore, item) + spacing;
    }

    totalHeight = y;
}

// A hidden item goes into hiddenItems at once, so height calculations skip it before any fade. A
// change is queued only when it differs from the current shown state, and it waits for
// relayoutAnimated.
void SxLayoutController::setItemVisible (juce::Component* item, bool visible)
{
    if (! visible)
        hiddenItems.add (item);

    if (isShown (item) != visible)
        visibilityChanges.push_back (std::make_unique<VisibilityChange> (VisibilityChange { item, visible }));
}

bool SxLayoutController::isItemBeingHidden (juce::Component* item) const
{
    return hiddenItems.contains (item);
}

void SxLayoutController::paint (juce::Graphics&) {}

//==============================================================================
SxLayoutComponent::SxLayoutComponent (bool full, bool canScroll)
    : SxComponent ({}), fullWidth (full), scrollable (canScroll)
{
    // Every instance starts with gap 10 and top margin 10. createLayout can rebuild the layout
    // with other values.
    createLayout (10, 10);
}

// deleteAllChildren removes the scroller, which was given inside with ownership through
// setViewedComponent(inside, true). The members are then nulled.
SxLayoutComponent::~SxLayoutComponent()
{
    deleteAllChildren();
    controller = nullptr;
    scroller = nullptr;
    inside = nullptr;
    updateChildren.clear();
}

// Only SxUpdateComponents are kept for update(); other components are ignored.
void SxLayoutComponent::record (juce::Component* item)
{
    if (auto* updatable = dynamic_cast<SxUpdateComponent*> (item))
        updateChildren.add (updatable);
}

void SxLayoutComponent::forget (juce::Component* item)
{
    if (auto* updatable = dynamic_cast<SxUpdateComponent*> (item))
        updateChildren.removeAllInstancesOf (updatable);
}

// Child components added directly, the scroller included, are recorded the same way as items.
void SxLayoutComponent::addAndMakeVisible (juce::Component* child, int zOrder)
{
    record (child);
    SxComponent::addAndMakeVisible (child, zOrder);
}

void SxLayoutComponent::update()
{
    for (auto* child : updateChildren)
        child->update();
}

// Discards the previous controller, scroller and recorded children before building the chain
// scroller, inside, controller. Items of the old controller are not carried over.
void SxLayoutComponent::createLayout (int gap, int topMargin)
{
    delete controller;
    controller = nullptr;
    delete scroller;
    scroller = nullptr;
    inside = nullptr;
    updateChildren.clear();

    scroller = new SxScroller ("SxLayoutComponentScroller");
    // This component receives the scroller's mouse events, and the scroller receives those of
    // inside and its descendants. This lets drag scrolling act on drags that start over items.
    scroller->addMouseListener (this, true);
    scroller->setInterceptsMouseClicks (true, true);
    addAndMakeVisible (scroller);
    scroller->setBounds (juce::String ("0, 0, left + parent.width, top +parent.height"));

    scroller->horizontal = false;

    if (scrollable)
    {
        scroller->setScrollBarsShown (true, false);
        scroller->setScrollBarThickness (10);
        scroller->dragScrollingEnabled = true;
    }
    else
    {
        scroller->setScrollBarsShown (false, false);
        scroller->dragScrollingEnabled = false;
    }

    inside = new SxComponent ("SxLayoutComponentScrollerInsideComponent");
    scroller->setViewedComponent (inside, true);
    inside->addMouseListener (scroller, true);

    controller = new SxLayoutController (gap);
    controller->topMargin = topMargin;
    inside->addAndMakeVisible (controller);

    resizeToFit();
}

// The inner height is totalHeight plus 5. When not full width, inside is 8 px narrower than the
// scroller and the controller is inset 5 px and 13 px narrower than inside. For example, a
// scroller of 300 gives inside 292 and a controller 279 wide at x 5.
void SxLayoutComponent::layoutScroller()
{
    if (scroller == nullptr)
        return;

    // Clears the bounds expressions so that the explicit sizes set below are not recomputed from
    // them.
    inside->setPositioner (nullptr);
    controller->setPositioner (nullptr);

    const int h = controller->totalHeight + 5;

    if (fullWidth)
    {
        inside->setSize (scroller->getWidth(), h);
        controller->setBounds (0, 0, inside->getWidth(), inside->getHeight());
    }
    else
    {
        inside->setSize (scroller->getWidth() - 8, h);
        controller->setBounds (5, 0, inside->getWidth() - 13, inside->getHeight());
    }
}

// Cancels running animations and starts the controller's sequence. If the content grows, or ms is
// 0, it resizes at once. If it shrinks, the old height is kept and tweened down over ms + 400. For
// example, inside 500 with a total of 300 at ms 300 shrinks to 300 over 700 ms.
void SxLayoutComponent::refreshLayout (int ms, bool animate)
{
    animator.cancelAllAnimations (true);
    controller->relayoutAnimated (ms, animate);

    if (scroller == nullptr)
        return;

    controller->recalculateHeight (true);
    inside->setPositioner (nullptr);
    controller->setPositioner (nullptr);

    const int total = controller->totalHeight + 5;

    if (inside->getHeight() < total || ms == 0)
    {
        resizeToFit();
        return;
    }

    const int keptHeight = inside->getHeight();

    if (fullWidth)
    {
        inside->setSize (scroller->getWidth(), keptHeight);
        controller->setBounds (0, 0, inside->getWidth(), keptHeight);
    }
    else
    {
        inside->setSize (scroller->getWidth() - 8, keptHeight);
        controller->setBounds (5, 0, inside->getWidth() - 13, keptHeight);
    }

    if (ms + 400 > 5)
    {
        animator.animateComponent (inside, inside->getBounds().withHeight (total), 1.0f, ms + 400, false, 0.5, 0.5, easeBackIn);
        animator.animateComponent (controller, controller->getBounds().withHeight (total), 1.0f, ms + 400, false, 0.5, 0.5, easeBackIn);
    }
    else
    {
        inside->setBounds (inside->getBounds().withHeight (total));
        controller->setBounds (controller->getBounds().withHeight (total));
    }
}

void SxLayoutComponent::layoutItems()
{
    controller->layoutItems();
    resizeToFit();
}

// Hidden items are skipped before the scroller's content is sized.
void SxLayoutComponent::resizeToFit()
{
    controller->recalculateHeight (true);
    layoutScroller();
}

void SxLayoutComponent::addItem (juce::Component* item, bool keep)
{
    record (item);
    controller->addItem (item, keep);
}

void SxLayoutComponent::removeItem (juce::Component* item)
{
    forget (item);
    controller->removeItem (item);
}

void SxLayoutComponent::addItemFullWidth (SxComponent* item, bool keep)
{
    record (item);
    controller->addItemFullWidth (item, keep);
}

// Records the two children, not the row, which matches how clearItems forgets row members.
void SxLayoutComponent::addTwoColumns (juce::Component* left, juce::Component* right, bool keep)
{
    record (left);
    record (right);
    controller->addTwoColumns (left, right, keep);
}

void SxLayoutComponent::insertItemAfter (juce::Component* item, juce::Component* existing, bool keep)
{
    record (item);
    controller->insertItemAfter (item, existing, keep);
}

void SxLayoutComponent::insertItemBefore (juce::Component* item, juce::Component* existing, bool keep)
{
    record (item);
    controller->insertItemBefore (item, existing, keep);
}

void SxLayoutComponent::insertItemAtTop (juce::Component* item, bool keep)
{
    record (item);
    controller->insertItemAtTop (item, keep);
}

void SxLayoutComponent::clearItems()
{
    // The owner may delete cleared items: update() must not reach them afterwards,
    // also not the members of multi-column rows.
    for (auto* item : controller->getItems())
    {
        forget (item);

        if (dynamic_cast<SxLayoutControllerCombinedComponent*> (item) != nullptr)
            for (auto* child : item->getChildren())
                forget (child);
    }

    // The cleared items remain children of the controller until the next layoutItems removes them.
    controller->clearItems();
}

void SxLayoutComponent::setSpacingAfter (juce::Component* item, int pixels)     { controller->setSpacingAfter (item, pixels); }
void SxLayoutComponent::setSpacingBefore (juce::Component* item, int pixels)    { controller->setSpacingBefore (item, pixels); }

// The mouse handlers are empty. They receive the scroller's events registered in createLayout
// without acting on them.
void SxLayoutComponent::paint (juce::Graphics&) {}
void SxLayoutComponent::resized() {}
void SxLayoutComponent::mouseDown (const juce::MouseEvent&) {}
void SxLayoutComponent::mouseDrag (const juce::MouseEvent&) {}
void SxLayoutComponent::mouseUp (const juce::MouseEvent&) {}
