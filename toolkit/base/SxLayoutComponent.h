#pragma once

#include "SxComponent.h"
#include "EaseComponentAnimator.h"

#include <map>

class SxScroller;
class SxSlider;

//==============================================================================
/** One row of two or three side-by-side items of a layout controller. */
class SxLayoutControllerCombinedComponent  : public SxComponent
{
public:
    SxLayoutControllerCombinedComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLayoutControllerCombinedComponent)
};

//==============================================================================
/**
    Stacks items top to bottom with a gap between them and per-item extra gaps.

    Items are full-width rows, items that keep their own horizontal layout
    expression, or rows of two or three items. The item list does not own the items;
    they become children (and so are owned) once layoutItems stacks them. Re-stacking
    can be animated, and items whose visibility changes can fade in and out (timers
    100 to 120 run that scheme).
*/
class SxLayoutController  : public juce::Component,
                            public juce::MultiTimer
{
public:
    explicit SxLayoutController (int spacing);

    /** Stops the timers and deletes the stacked items. */
    ~SxLayoutController() override;

    virtual void addItem (juce::Component* item);
    virtual void addItem (juce::Component* item, bool keepOwnLayout);
    /** Removes every occurrence from the list; options and the child relation stay. */
    virtual void removeItem (juce::Component* item);
    virtual void addItemFullWidth (juce::Component* item, bool keepOwnLayout);
    virtual void addTwoColumns (juce::Component* left, juce::Component* right, bool keepOwnLayout);
    virtual void addThreeColumns (juce::Component* a, juce::Component* b, juce::Component* c, bool keepOwnLayout);
    virtual void insertItemAfter (juce::Component* item, juce::Component* existing, bool keepOwnLayout);
    /** Lands before existing's predecessor (at the top before the first two items);
        appends when existing is not listed. */
    virtual void insertItemBefore (juce::Component* item, juce::Component* existing, bool keepOwnLayout);
    virtual void insertItemAtTop (juce::Component* item, bool keepOwnLayout);
    /** Empties the list and the two spacing maps. */
    virtual void clearItems();
    /** Extra pixels above the item (any int). */
    virtual void setSpacingAfter (juce::Component* item, int pixels);
    /** Extra pixels below the item, before the next one (any int). */
    virtual void setSpacingBefore (juce::Component* item, int pixels);
    /** The first listed slider whose name contains the text, ignoring case. */
    virtual SxSlider* findSliderByName (juce::String name);
    /** The first listed item whose name contains the text, ignoring case. */
    virtual juce::Component* findItemByName (juce::String name);
    /** The stacking pass: the items become children placed top to bottom. */
    virtual void layoutItems();
    /** Recomputes the total height (resizing nested layouts) without moving items. */
    virtual void recalculateHeight (bool skipHidden);

    /** Starts the animated re-layout (and any recorded fades). */
    void relayoutAnimated (int ms, bool animate);
    /** The animated stacking pass along the given curve. */
    void animateItems (int ms, SxEaseCurve curve);
    /** Records that the item is to fade in or out at the next relayoutAnimated. */
    void setItemVisible (juce::Component* item, bool visible);
    bool isItemBeingHidden (juce::Component* item) const;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    int topMargin = 0;
    int spacing;
    int totalHeight = 0;

    const juce::Array<juce::Component*>& getItems() const noexcept    { return items; }
    EaseComponentAnimator& getAnimator() noexcept                       { return animator; }

private:
    struct VisibilityChange
    {
        juce::Component* item;
        bool visible;
    };

    /** Inserts at existing's index + offset (at least 0); appends when existing is
        not listed. */
    void insertRelative (juce::Component* item, juce::Component* existing, int offset, bool keep);
    static int option (const std::map<juce::Component*, int>& map, juce::Component* item);
    static bool isShown (juce::Component* item);
    int fadeDelay() const noexcept;

    juce::Array<juce::Component*> items;
    // Keyed by the item object itself.
    std::map<juce::Component*, int> spacingAfter, spacingBefore, keepOwnLayout, marked;
    EaseComponentAnimator animator;
    std::vector<std::unique_ptr<VisibilityChange>> visibilityChanges;
    int animationTime = 300;
    juce::Array<juce::Component*> fadeInItems, fadeOutItems, hiddenItems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLayoutController)
};

//==============================================================================
/**
    A vertical stack of controls that scrolls when it is taller than the panel: effect
    panels, tab pages and side panels are built on it.

    It owns a scroller, the inside component the scroller shows and, in that, the
    stacking controller. The owner adds items and then calls layoutItems (or
    refreshLayout); nothing re-stacks by itself.
*/
class SxLayoutComponent  : public SxComponent
{
public:
    SxLayoutComponent (bool fullWidth, bool scrollable);
    ~SxLayoutComponent() override;

    using juce::Component::addAndMakeVisible;
    /** Records the child for update() when it is an SxUpdateComponent. */
    void addAndMakeVisible (juce::Component* child, int zOrder = -1) override;

    /** Updates the recorded children in the order they were added. */
    void update() override;

    virtual void layoutScroller();
    virtual void refreshLayout (int ms, bool animate);
    /** Replaces scroller, inside component and controller (and with the old controller
        its stacked items); forgets the recorded children. */
    virtual void createLayout (int spacing, int topMargin);
    virtual void layoutItems();
    virtual void resizeToFit();
    virtual void addItem (juce::Component* item, bool keepOwnLayout);
    virtual void removeItem (juce::Component* item);
    virtual void addItemFullWidth (SxComponent* item, bool keepOwnLayout);
    virtual void addTwoColumns (juce::Component* left, juce::Component* right, bool keepOwnLayout);
    virtual void insertItemAfter (juce::Component* item, juce::Component* existing, bool keepOwnLayout);
    virtual void insertItemBefore (juce::Component* item, juce::Component* existing, bool keepOwnLayout);
    virtual void insertItemAtTop (juce::Component* item, bool keepOwnLayout);
    /** The controller's clearItems; the cleared items also leave the update list, so
        an owner may delete them afterwards. */
    virtual void clearItems();
    virtual void setSpacingAfter (juce::Component* item, int pixels);
    virtual void setSpacingBefore (juce::Component* item, int pixels);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    SxLayoutController* getController() const noexcept     { return controller; }
    SxScroller* getScroller() const noexcept                { return scroller; }
    SxComponent* getInsideComponent() const noexcept        { return inside; }

private:
    void record (juce::Component* item);
    void forget (juce::Component* item);

    bool fullWidth;
    EaseComponentAnimator animator;
    juce::Array<SxUpdateComponent*> updateChildren;
    SxLayoutController* controller = nullptr;
    SxScroller* scroller = nullptr;
    SxComponent* inside = nullptr;
    bool scrollable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLayoutComponent)
};
