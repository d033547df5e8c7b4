#pragma once

#include "SegmentController.h"
#include "SxLayoutComponent.h"
#include "SxTool.h"

class SxMainTabComponent;
class SxMainTabController;
class SxTabLayer;
class SxSlider;

/** Owner interface of a tab host; nothing calls it. */
class SxMainTabControllerCallback
{
public:
    virtual ~SxMainTabControllerCallback() = default;

    /** Does nothing. */
    virtual void tabControllerChanged() {}
};

//==============================================================================
/**
    One page of a layer's adjustment panel: a scrolling stack of controls with the tab
    button that the tab strip shows for it. A layer makes its pages, the tab host shows
    one at a time.

    The page's name is also its title and its tab button's title. Rows added through
    addItem that show bound values are reloaded by update().

    Tab buttons: the strip deletes the buttons it holds. A button that never reached a
    strip (replaced by setTabButtonImages, or still unused when the page goes) is
    deleted by the page, and a button the strip deleted is never handed on again: the
    page then makes a new default one.
*/
class SxMainTabComponent  : public SxLayoutComponent,
                            public SxToolCallback,
                            public SxControlChangedCallback
{
public:
    /** Pages are never laid out at full width, whatever fullWidth says. */
    SxMainTabComponent (bool fullWidth, bool scrollable);
    ~SxMainTabComponent() override;

    /** The component name, the page title and the tab button's title become newName. */
    void setName (const juce::String& newName) override;

    const juce::String& getTitle() const noexcept     { return title; }
    bool isScrollable() const noexcept                { return scrollable; }

    /** Replaces the tab button by one showing these images (sized to half of normal). */
    virtual void setTabButtonImages (juce::Image normal, juce::Image over, juce::Image selected);

    using SxLayoutComponent::addItem;

    /** Stacks a row with the default options; a row showing bound values is reloaded
        by update(). */
    virtual void addItem (juce::Component* item);

    /** Three rows side by side, each reloaded by update() when it shows bound values. */
    virtual void addThreeColumns (juce::Component* a, juce::Component* b, juce::Component* c, bool keepOwnLayout);

    /** The stacked slider of that name, or null. */
    virtual SxSlider* findSliderByName (juce::String name);

    /** Reloads every remembered row, in the order they were added. */
    void update() override;

    /** Does nothing: a page is never a modal overlay. */
    void mouseUpWhenModal() override;

    /** The button the strip shows for this page; a new default one when the strip
        deleted the previous one. */
    SxTabSegmentButton* getTabButton();

    /** Told when the tab host selects this page (not owned; null for nobody). */
    SxMainTabComponentCallback* callback = nullptr;

    /** The main component, which the layer that makes the page sets; not owned. */
    juce::Component* owner = nullptr;

private:
    void makeDefaultTabButton();
    void replaceTabButton (SxTabSegmentButton* newButton);
    void remember (juce::Component* item);

    juce::Component::SafePointer<SxTabSegmentButton> tabButton;
    juce::String title;
    bool scrollable = false;
    juce::Array<juce::Component::SafePointer<juce::Component>> updateItems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainTabComponent)
};

//==============================================================================
/**
    The tab strip: the pages' tab buttons in a row with the selected one marked. A
    click on another tab shows the tab's name in a bubble and asks the tab host to show
    the page. It owns the buttons it holds.
*/
class SxTabSegmentController  : public SxComponent,
                                public juce::Button::Listener
{
public:
    SxTabSegmentController();

    /** Deletes its tab buttons, then the strip. */
    ~SxTabSegmentController() override;

    /** Takes the button over (it must be an SxTabSegmentButton; others and null are
        ignored); its name becomes its index. */
    virtual void addTabButton (juce::Button* button);

    /** Marks the tab at index; with notifyOwner the tab host shows its page (and
        tells the page's layer when ownerNotifies). An index outside the tabs changes
        nothing. */
    virtual void selectTab (int index, bool notifyOwner, bool ownerNotifies);

    /** Deletes every tab button and the strip; nothing is selected afterwards. */
    virtual void clearTabs();

    /** Puts the tabs into a new strip and selects the first. Nothing without tabs or
        when the strip exists already. */
    virtual void layoutTabs();

    void paint (juce::Graphics&) override;

    /** @internal */
    void buttonClicked (juce::Button*) override;

    bool centred = true;
    int spacing = 14;
    bool severalTabsOnly = true;
    juce::uint32 selectionColour = 0xff343434;    ///< (52, 52, 52), opaque
    juce::uint32 fillColour = 0x00ffffff;         ///< transparent white

    /** The tab host told of a selection (not owned; null for nobody). */
    SxMainTabController* owner = nullptr;

    SxComponent* getStrip() const noexcept                           { return strip; }
    SxTabSegmentButton* getSelectedTab() const noexcept              { return selected; }
    const std::vector<SxTabSegmentButton*>& getTabs() const noexcept { return tabs; }

private:
    SxComponent* strip = nullptr;
    SxTabSegmentButton* selected = nullptr;
    std::vector<SxTabSegmentButton*> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTabSegmentController)
};

//==============================================================================
/**
    The tab host: stacks a layer's pages and shows one at a time (the others at
    alpha 0). The pages belong to the layer: the host only shows them and never
    deletes them, also not in its destructor.
*/
class SxMainTabController  : public SxComponent,
                             public juce::MultiTimer
{
public:
    SxMainTabController();

    /** Takes its pages out without deleting them. */
    ~SxMainTabController() override;

    /** Takes every page out (without deleting it) and clears the strip. */
    virtual void clearTabs();

    /** Shows the page (at alpha 0 until selected) and gives its button to the strip. */
    virtual void addTab (SxMainTabComponent* page);

    /** The strip's layoutTabs. */
    virtual void layoutTabStrip();

    /** Shows the page at index; with notify the layer remembers it. The selected index
        again, or an index outside the pages, changes nothing. */
    virtual void selectTab (int index, bool notify);

    /** Selects the page when it is one of the pages and not the selected one. */
    virtual void selectTabByPage (juce::Component* page);

    /** Does nothing. */
    void timerCallback (int) override;

    /** The layer whose pages are shown (not owned). */
    SxTabLayer* layer = nullptr;

    /** The tab strip (not owned). */
    SxTabSegmentController* strip = nullptr;

    int getSelectedIndex() const noexcept                              { return selectedIndex; }
    const std::vector<SxMainTabComponent*>& getPages() const noexcept  { return pages; }

private:
    int selectedIndex = -1;
    std::vector<SxMainTabComponent*> pages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainTabController)
};
