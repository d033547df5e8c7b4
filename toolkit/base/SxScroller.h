#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SxScroller;

//==============================================================================
/**
    Implemented by owners that follow what a scroller shows.
*/
class SxScrollerCallback
{
public:
    /** The scroller's visible area changed. Does nothing by default. */
    virtual void scrollerVisibleAreaChanged (SxScroller* scroller, const juce::Rectangle<int>& newVisibleArea);

protected:
    ~SxScrollerCallback() = default;
};

//==============================================================================
/**
    Thin rounded scroll-bar thumbs without arrow buttons, on no track. Its default
    scroll-bar width is 0, so bars show only where the owner sets a thickness.
*/
class SxScrollerLookAndFeel  : public juce::LookAndFeel_V2
{
public:
    SxScrollerLookAndFeel() = default;

    /** Draws nothing: the arrow buttons stay invisible. */
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;

    /** The bar's background, then the thumb in the thumb colour with a faint shade on
        its right (or lower) half and a thin dark outline. */
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    /** Twice the bar's thickness. */
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;

    /** 0: no bars unless the owner sets a thickness. */
    int getDefaultScrollbarWidth() override;

    /** The bar's thickness + 2. */
    int getScrollbarButtonSize (juce::ScrollBar&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxScrollerLookAndFeel)
};

//==============================================================================
/**
    The toolkit's scrolling view, scrolled by dragging its content along one axis.

    The view follows the mouse once it is more than 8 px from the press point along
    the scroll axis; after a quick drag it glides on and slows down by itself;
    scrollToAnimated eases to a position. For drags that start on the content, the
    owner registers the scroller as a mouse listener of the viewed component with its
    nested children; a drag that moved the view then does not click the button it
    started on.
*/
class SxScroller  : public juce::Viewport,
                    private juce::MultiTimer
{
public:
    /** Whether the glide or the eased scroll is running (timer ids below). */
    using juce::MultiTimer::isTimerRunning;

    /** Timer ids: the glide after a drag and the eased scroll. */
    enum { glideTimerId = 100, easedScrollTimerId = 1000 };

    explicit SxScroller (juce::String name);

    /** Deletes the viewed component's children, stops the timers and lets go of its
        look-and-feel before the viewport goes. */
    ~SxScroller() override;

    /** Eases the view to target within 400 ms (sine out); a kept axis repeats the
        previous scroll's motion along it. Returns false and starts nothing when the
        view is already at the target (after clamping to the content). */
    bool scrollToAnimated (juce::Point<int> target, bool keepX, bool keepY);

    /** Told of every change of the visible area; not owned, null for nobody. */
    SxScrollerCallback* callback = nullptr;

    /** Drags scroll along x when true, along y when false. */
    bool horizontal = true;

    /** Whether dragging scrolls at all. */
    bool dragScrollingEnabled = true;

    /** Pixels per millisecond of the last drag step (what a glide starts from). */
    float getSpeed() const noexcept                              { return speed; }

    //==============================================================================
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    /** One glide step (glideTimerId) or eased-scroll step (easedScrollTimerId). */
    void timerCallback (int timerID) override;

private:
    juce::Point<int> clampViewPosition (juce::Point<int> position) const;
    void glideStep();
    void easedScrollStep();

    std::unique_ptr<SxScrollerLookAndFeel> ownLookAndFeel;

    bool moved = false;
    float speed = 0.0f, lastStep = 0.0f, lastStepTime = 0.0f;
    juce::int64 lastEventTime = 0;
    int direction = 1;
    std::optional<juce::Point<int>> dragAnchor;

    float scrollStartX = 0.0f, scrollChangeX = 0.0f, scrollStartY = 0.0f, scrollChangeY = 0.0f;
    juce::uint32 scrollStartTime = 0;
    int scrollElapsed = 0, scrollDuration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxScroller)
};
