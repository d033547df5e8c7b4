/*
 * Builds a menu of image-button rows with captions and separators inside a scroller and shows it
 * in a modal call-out. Row buttons are named by index, so a click maps back to the item that was
 * added. The box owns the buttons for its lifetime. Captions and separators are rebuilt on each
 * showing, and the scroller, once made, is reused. Closing happens either by a choice, where
 * buttonClicked reports and then deletes the call-out, or by the call-out itself, where
 * controlChanged deletes it and reports popoverClosed.
 */
#include "SxPopoverComboBox.h"

#include "SxImageButton.h"
#include "SxImageComponent.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

void SxPopoverComboBoxCallback::itemChosen (SxPopoverComboBox*, int) {}
void SxPopoverComboBoxCallback::popoverClosed (SxPopoverComboBox*) {}

//==============================================================================
SxPopoverComboBox::SxPopoverComboBox (juce::String name, int width, int maxHeight, int placement)
    : SxComponent ({}),
      popoverWidth (width),
      maxPopoverHeight (maxHeight),
      aboveOrBelowOnly (placement)
{
    setName (name);
}

SxPopoverComboBox::~SxPopoverComboBox()
{
    // The call-out goes first so nothing still shows the scroller.
    closeCallOut();

    // The rows are the items' own: taken out of the list before the scroller deletes
    // the list with its separators.
    for (auto& item : items)
        if (auto* parent = item.button->getParentComponent())
            parent->removeChildComponent (item.button);

    // The scroller was given the list with ownership, so deleting it also deletes the list and the
    // separators left in it.
    if (scroller != nullptr)
    {
        if (auto* parent = scroller->getParentComponent())
            parent->removeChildComponent (scroller);

        delete scroller;
    }

    for (auto& item : items)
        delete item.button;
}

void SxPopoverComboBox::closeCallOut()
{
    if (callOut == nullptr)
        return;

    // The pointer and closeCallback are cleared before deleting, so controlChanged cannot see this
    // call-out and popoverClosed is not sent for a close made here.
    auto* closing = callOut;
    callOut = nullptr;
    closing->closeCallback = nullptr;

    if (closing->isCurrentlyModal (false))
        SxToolkitHost::exitOverlay (closing);

    delete closing;
}

void SxPopoverComboBox::setItemHeight (int height)       { itemHeight = height; }

void SxPopoverComboBox::appendItem (const juce::String& text, const juce::Image& image, float normalOpacity)
{
    // The index is the name; buttonClicked reads it back, e.g. the third row is "2".
    auto* button = new SxImageButton (juce::String ((int) items.size()));
    // The same picture serves normal, hover and pressed states; only the normal state uses
    // normalOpacity.
    button->setImages (false, true, false, image, normalOpacity, {}, image, 1.0f, {}, image, 1.0f, {}, 0.0f);
    button->addListener (this);
    button->setEnabled (true);
    items.push_back ({ text, button });
}

void SxPopoverComboBox::addItem (juce::String text)
{
    // Opacity 0 hides the row picture until the row is hovered or pressed.
    appendItem (text, SxUiImages::get (rowImageName), 0.0f);
}

void SxPopoverComboBox::addItemWithImage (juce::String text, juce::Image image)
{
    appendItem (text, image, 0.9f);
}

void SxPopoverComboBox::setItemEnabled (juce::String text, bool enabled)
{
    for (auto& item : items)
        if (item.text == text)
            item.button->setEnabled (enabled);
}

void SxPopoverComboBox::clearRows()
{
    // Rows keep their buttons; their captions and the separators are made anew.
    for (auto& item : items)
    {
        // Deletes the caption label added inside each button by showPopover.
        for (int i = item.button->getNumChildComponents(); --i >= 0;)
            delete item.button->getChildComponent (i);

        // Detached, not deleted: the button stays in items.
        listComponent->removeChildComponent (item.button);
    }

    // Only separators remain in the list at this point.
    while (listComponent->getNumChildComponents() > 0)
        delete listComponent->getChildComponent (0);
}

void SxPopoverComboBox::showPopover (juce::Component* anchor)
{
    if (callOut != nullptr)
        return;

    // Rows 32 high with 5 items give a list of 175; a maximum of 120 shows 120 and scrolls the
    // rest.
    const int visibleHeight = getVisibleHeight();

    if (scroller == nullptr)
    {
        scroller = new SxScroller ("SxPopoverComponentScroller");
        scroller->addMouseListener (this, true);
        scroller->setInterceptsMouseClicks (true, true);
        addAndMakeVisible (scroller);
        scroller->setBounds (0, 0, popoverWidth, visibleHeight);
        scroller->setScrollBarsShown (true, false);
        scroller->setScrollBarThickness (10);
        scroller->horizontal = false;

        listComponent = new SxComponent ("SxLayoutComponentScrollerInsideComponent");
        scroller->setViewedComponent (listComponent, true);
        // Mouse events on the list also reach the scroller.
        listComponent->addMouseListener (scroller, true);
    }
    else
    {
        clearRows();
        scroller->setSize (popoverWidth, visibleHeight);
    }

    listComponent->setSize (popoverWidth, getListHeight());
    const auto separator = SxUiImages::get (separatorImageName);
    int y = 0;

    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* button = items[i].button;
        listComponent->addAndMakeVisible (button);
        button->setBounds (0, y, listComponent->getWidth(), itemHeight);

        auto* caption = new juce::Label ("popovercomboBoxLabel" + juce::String ((int) i), items[i].text);
        caption->setFont (juce::Font (14.0f));
        caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        button->addAndMakeVisible (caption);
        caption->setJustificationType (juce::Justification::centred);
        caption->setInterceptsMouseClicks (false, false);
        // The caption fills the whole row button and lets clicks through to it.
        caption->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

        auto* line = new SxImageComponent ({});
        line->setImage (separator);
        line->setImagePlacement (juce::RectanglePlacement::stretchToFit);
        listComponent->addAndMakeVisible (line);
        // The separator sits 1 pixel under its row, inset 3 pixels on each side, half the
        // picture's height tall.
        line->setBounds (3, y + button->getHeight() + 1, listComponent->getWidth() - 6, separator.getHeight() / 2);
        line->setInterceptsMouseClicks (false, false);

        // Each row takes its height plus a 3-pixel gap, matching getListHeight.
        y += itemHeight + 3;
    }

    auto* host = SxToolkitHost::getInstance();
    auto* window = host != nullptr ? host->getMainWindow() : nullptr;

    // The call-out is placed in the host's main window when there is one, otherwise in the main
    // component.
    if (window == nullptr)
        window = SxToolkitHost::mainComponent();

    juce::Rectangle<int> target;

    // The anchor's area is converted into the window's coordinates. With no window, its screen
    // bounds are used. A null anchor leaves an empty target.
    if (anchor != nullptr)
        target = window != nullptr ? window->getLocalArea (anchor->getParentComponent(), anchor->getBounds())
                                   : anchor->getScreenBounds();

    callOut = new SxCallOutBox (scroller, target, window, aboveOrBelowOnly != 0);
    callOut->closeCallback = this;
    SxToolkitHost::enterOverlay (callOut, false);
}

void SxPopoverComboBox::buttonClicked (juce::Button* button)
{
    const int index = button->getName().getIntValue();

    // The callback hears of the choice before the call-out closes.
    if (callback != nullptr)
        callback->itemChosen (this, index);

    closeCallOut();
}

void SxPopoverComboBox::controlChanged (juce::Component* sender)
{
    // Reports from other senders, or from a call-out already cleared by closeCallOut, are ignored.
    if (sender == nullptr || sender != callOut)
        return;

    // The call-out has left the overlay and is hidden; it touches nothing of itself
    // after this call, so it goes now and the scroller returns to nobody.
    auto* closed = callOut;
    callOut = nullptr;
    delete closed;

    if (callback != nullptr)
        callback->popoverClosed (this);
}
