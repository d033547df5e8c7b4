#pragma once

#include "GenericImageList.h"
#include "SxLabelColorPicker.h"

//==============================================================================
/**
    An image list whose panel also holds a colour row (an SxLabelColorPicker bound to
    a packed colour of the owner) above its thumbnails: the border choice with its
    background colour.

    The owner hears of a changed colour through imageListSelectionChanged once the
    panel closes: 350 ms after it was dismissed from outside, at once after "Close" or
    the close of its call-out; it reads the colour from its own bound value. An owner
    that keeps the bound value apart from where the colour is used can listen to the
    colour row as it writes (setColourListener), so a colour picked in a panel that is
    deleted before it closes is not lost.
    The row re-reads the bound colour whenever the panel opens, so changes the owner
    made meanwhile show.
*/
class SxColorPickerImageList  : public GenericImageList
{
public:
    /** The title is the owner's to set on the list afterwards; boundColour must outlive
        the list. */
    SxColorPickerImageList (const juce::String& title, const juce::String& caption, uint32_t* boundColour,
                            bool fullWidth, bool callOutMode, const juce::String& panelBounds);

    /** Closes the panel and reports 350 ms later. */
    void hidePanel() override;

    /** Builds the thumbnails, then (once per panel) the colour row above them. */
    void buildPanel (bool chromeOnly) override;

    /** Forgets the colour row (it goes with the panel), then deletes the panel. */
    void deletePanelComponents() override;

    void buttonClicked (juce::Button*) override;
    void controlChanged (juce::Component* sender) override;

    /** The colour row in the panel, or null before the panel is built. */
    SxLabelColorPicker* getPicker() const noexcept      { return picker.getComponent(); }

    /** Told each time the colour row has written a new colour into the bound value, while
        the panel is still open (not owned; null for nobody). The list's own report still
        comes only when the panel closes. */
    void setColourListener (SxColorPickerCallback* listener);

private:
    juce::String caption;
    uint32_t* boundColour;
    SxColorPickerCallback* colourListener = nullptr;
    juce::Component::SafePointer<SxLabelColorPicker> picker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorPickerImageList)
};

//==============================================================================
/**
    A strip of embedded images along the bottom of the main component: each
    thumbnail is flattened (shadow, image and badge) into one image, and the panel
    opens and closes without animation. Only embedded image tables are supported.
*/
class SxHorizontalMobileImageList  : public GenericImageList
{
public:
    explicit SxHorizontalMobileImageList (const juce::String& name);

    /** Leaves the main component's modal overlay and takes the strip out of it. */
    void closePanel() override;

    void buildPanel (bool chromeOnly) override;
    void buttonClicked (juce::Button*) override;

private:
    void openStrip();
    juce::Image flattenedThumbnail (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxHorizontalMobileImageList)
};

//==============================================================================
/**
    An image list whose thumbnails toggle their names in selectedNames instead of
    choosing one item; the panel stays open and nothing is reported. The panel has no
    auto-close check box.
*/
class MultiSelectionImageList  : public GenericImageList
{
public:
    MultiSelectionImageList (const juce::String& name, bool fullWidth, bool callOutMode,
                             const juce::String& panelBounds);

    void hidePanel() override;
    void buildPanel (bool chromeOnly) override;
    void buttonClicked (juce::Button*) override;
    void controlChanged (juce::Component* sender) override;

    /** The toggled names, in the order they were added. */
    std::vector<juce::String> selectedNames;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSelectionImageList)
};
