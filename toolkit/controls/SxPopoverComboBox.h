#pragma once

#include "toolkit/base/SxComponent.h"

#include <memory>
#include <vector>

class SxCallOutBox;
class SxImageButton;
class SxPopoverComboBox;
class SxScroller;

//==============================================================================
/** Told which row of a popover was chosen, or that it closed without a choice.
    Never deleted through this interface. */
class SxPopoverComboBoxCallback
{
public:
    /** The row at index (in the order of adding) was clicked. Does nothing by default. */
    virtual void itemChosen (SxPopoverComboBox* box, int index);

    /** The popover closed without a choice. Does nothing by default. */
    virtual void popoverClosed (SxPopoverComboBox* box);

protected:
    ~SxPopoverComboBoxCallback() = default;
};

//==============================================================================
/**
    A transient popover menu: text rows (optionally drawn over an image each) in a
    vertically scrolling list inside a call-out that points at the button which
    opened it, modal over the main window.

    Usage: construct, set callback, add the items, disable those not available, then
    showPopover with the clicked button. A choice reports itemChosen and closes the
    popover; Escape or a click outside reports popoverClosed. The owner holds the box
    (no parent does) and deletes it after either report has returned; the box deletes
    its call-out, list and rows.
*/
class SxPopoverComboBox  : public SxComponent,
                           public juce::Button::Listener,
                           public SxControlChangedCallback
{
public:
    SxPopoverComboBox (juce::String name, int popoverWidth, int maxPopoverHeight, int aboveOrBelowOnly);
    ~SxPopoverComboBox() override;

    virtual void setItemHeight (int height);
    virtual void addItem (juce::String text);
    virtual void addItemWithImage (juce::String text, juce::Image image);

    /** Shows the rows in the call-out pointing at the anchor. While a popover of this
        box is shown a second call does nothing; after it closed, the rows are laid out
        afresh. */
    virtual void showPopover (juce::Component* anchor);

    /** Enables or disables every row whose text equals text. */
    virtual void setItemEnabled (juce::String text, bool enabled);

    void buttonClicked (juce::Button*) override;

    /** The call-out closed by itself: reports popoverClosed. */
    void controlChanged (juce::Component* sender) override;

    /** The height of the whole list and of its visible part for the current items. */
    int getListHeight() const noexcept              { return (itemHeight + 3) * (int) items.size(); }
    int getVisibleHeight() const noexcept           { return juce::jmin (getListHeight(), maxPopoverHeight); }

    int getNumItems() const noexcept                { return (int) items.size(); }
    SxImageButton* getItemButton (int index) const { return items[(size_t) index].button; }
    juce::String getItemText (int index) const      { return items[(size_t) index].text; }
    int getItemHeight() const noexcept              { return itemHeight; }
    SxCallOutBox* getCallOut() const noexcept       { return callOut; }
    SxScroller* getScroller() const noexcept        { return scroller; }
    SxComponent* getListComponent() const noexcept  { return listComponent; }

    /** The row pictures and the separator between rows. */
    static constexpr const char* rowImageName = "ShareTableButton_Down";
    static constexpr const char* separatorImageName = "breaker-bar_share";

    SxPopoverComboBoxCallback* callback = nullptr;

private:
    struct Item
    {
        juce::String text;
        SxImageButton* button = nullptr;
    };

    void appendItem (const juce::String& text, const juce::Image& image, float normalOpacity);
    void clearRows();
    void closeCallOut();

    int popoverWidth, maxPopoverHeight, aboveOrBelowOnly;
    int itemHeight = 32;
    std::vector<Item> items;
    SxCallOutBox* callOut = nullptr;
    SxScroller* scroller = nullptr;
    SxComponent* listComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPopoverComboBox)
};
