#pragma once

#include "toolkit/base/SxControlCallbacks.h"
#include "SxScroller.h"
#include "toolkit/controls/SxImageButton.h"

//==============================================================================
/**
    One button of a segment row, drawn from three small bitmap pieces: a left cap, a
    stretched middle and a right cap.

    Its name is its segment index in decimal, which is how the controller knows which
    segment was clicked. It carries one label child, "SxSegmentButtonsLabel", with the
    segment's text, and deletes its children with itself.
*/
class SxSegmentButton  : public juce::Button    // the framework button is already a settable tooltip client
{
public:
    explicit SxSegmentButton (const juce::String& name);
    ~SxSegmentButton() override;

    /** Whether this is the selected segment. The controller sets it and repaints. */
    bool selected = false;

    /** The controller the button belongs to (not owned): the pieces are drawn faded
        while it is disabled in the framework's sense. */
    juce::Component* owningController = nullptr;

protected:
    /** Which caps a variant draws. */
    enum class Variant { left, centre, right };

    /** Draws the pieces of a variant: the "seg_small_" set below 27 px of height, the
        "seg_phone_" set from 27, the active set while down or selected. */
    void paintPieces (juce::Graphics& g, Variant variant, bool isButtonDown);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSegmentButton)
};

/** The first segment of a row: rounded left cap. */
class SxSegmentLeftButton  : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

/** A segment between the first and the last. */
class SxSegmentCenterButton  : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

/** The last segment of a row: rounded right cap. A selected one stays opaque even
    while the controller is disabled. */
class SxSegmentRightButton  : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

//==============================================================================
/**
    A row of joined buttons of which exactly one is selected, spread over the
    controller's whole width.

    Texts are added first, then buildSegments makes the row and selects segment 0. A
    click on another segment selects it and tells the callback; setSelectedSegment
    selects without telling. The row is kept as it is when the controller is resized:
    the owner rebuilds it.
*/
class SegmentController  : public juce::Component,
                           public juce::Button::Listener
{
public:
    /** With fillWidth the segments share the whole width; without it they share the
        width less 10 px and the last one takes the remainder. */
    explicit SegmentController (bool fillWidth);
    ~SegmentController() override;

    /** Appends count texts; an empty text numbers them from the current count + 1. */
    void addSegments (juce::String text, int count);

    /** Appends one tooltip; segments beyond the last tooltip show the default one. */
    void addSegmentTooltip (juce::String tooltip);

    /** Replaces the text of an existing segment and rebuilds the row. An index outside
        the segments changes nothing. */
    void setSegmentText (int index, juce::String text);

    /** Removes every text and button; the tooltips stay. */
    void clearSegments();

    /** Builds the row from the texts and selects segment 0. Without texts the row is
        empty and nothing is selected. */
    void buildSegments();

    /** Selects a segment without telling the callback. An index past the last, or a
        negative one, selects the last; without segments nothing happens. */
    void setSelectedSegment (int index);

    /** The index of the selected segment, -1 when none. */
    int getSelectedSegment() const;

    /** Stores whether clicks select; it leaves the framework's enabled state alone, so
        the segments keep being drawn as they are. */
    void setEnabled (bool shouldBeEnabled) override;
    bool isSelectionEnabled() const noexcept             { return enabled; }

    /** Keeps the row as it is: owners rebuild after a size change. */
    void resized() override;

    /** @internal */
    void buttonClicked (juce::Button*) override;

    /** Told when the user picks another segment (not owned; null for nobody). */
    SegmentControllerCallback* callback = nullptr;

    /** The tooltip of segments without their own. */
    juce::String defaultTooltip;

    /** Font height of the segment labels. */
    int fontHeight = 12;

    /** The buttons of the row, first to last. */
    const std::vector<SxSegmentButton*>& getButtons() const noexcept   { return buttons; }

private:
    void discardRow();

    std::unique_ptr<juce::Component> row;
    bool fillWidth;
    std::vector<SxSegmentButton*> buttons;
    std::vector<juce::String> texts, tooltips;
    SxSegmentButton* selectedButton = nullptr;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentController)
};

//==============================================================================
/**
    Fixed-width segments in a horizontally dragged scroller over a bar background,
    with arrow buttons at the sides while the strip is wider than the space.

    The arrows scroll the strip by one segment width; a click on a segment selects it
    and tells the callback, also when it was selected already. Clicks do nothing until
    the owner enables the controller with setEnabled (true).
*/
class SxScrollingSegmentController  : public juce::Component,
                                      public juce::Button::Listener,
                                      public SxScrollerCallback
{
public:
    /** With centred the strip sits in the middle at its natural width. */
    explicit SxScrollingSegmentController (bool centred);

    /** Deletes every child. */
    ~SxScrollingSegmentController() override;

    /** Appends a segment name. */
    void addSegment (juce::String name);

    /** Builds the bar, the scroller, the arrows and the buttons and selects segment 0
        (nothing without names). A second build replaces the first. */
    void buildSegments();

    /** Selects a segment without telling the callback; an index outside the buttons
        changes nothing. */
    void setSelectedSegment (int index);

    /** The index of the selected segment, -1 when none. */
    int getSelectedSegment() const;

    /** Forgets the names and the buttons (the built strip stays until the next build). */
    void clearSegments();

    /** Stores whether clicks select; the framework's enabled state stays. */
    void setEnabled (bool shouldBeEnabled) override;
    bool isSelectionEnabled() const noexcept             { return enabled; }

    /** Draws nothing: the bar images are children. */
    void paint (juce::Graphics&) override;

    /** Shows the arrows only while the strip is wider than the space. */
    void resized() override;

    /** @internal */
    void buttonClicked (juce::Button*) override;
    /** @internal */
    void scrollerVisibleAreaChanged (SxScroller*, const juce::Rectangle<int>& newVisibleArea) override;

    /** Width of each segment; set before buildSegments. */
    int segmentWidth = 50;

    /** Told when the user clicks a segment (not owned; null for nobody). */
    SegmentControllerCallback* callback = nullptr;

    SxScroller* getScroller() const noexcept              { return scroller; }
    juce::Component* getContent() const noexcept          { return content; }
    SxImageButton* getLeftArrow() const noexcept          { return leftArrow; }
    SxImageButton* getRightArrow() const noexcept         { return rightArrow; }
    const juce::Array<SxSegmentButton*>& getButtons() const noexcept   { return buttons; }

private:
    void updateArrows (juce::Rectangle<int> visibleArea);

    bool centred;
    juce::Array<SxSegmentButton*> buttons;
    juce::StringArray names;
    SxSegmentButton* selectedButton = nullptr;
    juce::Component* content = nullptr;
    juce::Component* container = nullptr;
    SxScroller* scroller = nullptr;
    SxImageButton* leftArrow = nullptr;
    SxImageButton* rightArrow = nullptr;
    bool enabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxScrollingSegmentController)
};

//==============================================================================
/**
    The image button of a tab strip: the tab controllers give it its three images and
    swap the normal and selected ones when its tab is selected.
*/
class SxTabSegmentButton  : public SxImageButton
{
public:
    explicit SxTabSegmentButton (juce::String name);

    juce::Image normalImage, overImage, selectedImage;

    /** The page title the tab-name bubble shows. */
    juce::String title;

    /** Set when a tab strip took the button over: the strip deletes it from then on. */
    bool heldByStrip = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTabSegmentButton)
};
