#pragma once

#include "toolkit/base/SxComponent.h"
#include "SxSliderLookAndFeel.h"

//==============================================================================
/**
    The toolkit's slider: a framework slider that writes its value straight into a
    float and/or a byte owned by somebody else, shows fractional ranges (below 3.0
    wide) as whole percentages and draws with the shared SxSliderLookAndFeel.

    Writes happen only when the framework reports a change; with change notification
    only on release (as SxSlider sets it up) a drag writes once, at release, before
    the listeners hear of it. Binding never moves the slider: refreshFromValuePointer
    shows the bound value without writing it back.

    The mouse wheel is off, so the wheel over the slider scrolls whatever contains it.
*/
class SxSliderBase  : public juce::Slider
{
public:
    explicit SxSliderBase (juce::String name);

    ~SxSliderBase() override;

    /** Binds the float (null unbinds it); a byte binding stays. Nothing moves. */
    void setValuePointer (float* value) noexcept            { mValuePointer = value; }

    /** Binds the byte (null unbinds it) and drops the float binding. */
    void setByteValuePointer (juce::uint8* value) noexcept  { mValuePointer = nullptr; mByteValuePointer = value; }

    float* getValuePointer() const noexcept                 { return mValuePointer; }
    juce::uint8* getByteValuePointer() const noexcept       { return mByteValuePointer; }

    /** Shows the bound value without notification: the float, then the byte (so with
        both bound the byte wins). Unbound, nothing changes. */
    void refreshFromValuePointer();

    /** Installs the slider's look-and-feel again, then enables or disables it. */
    virtual void setControlEnabled (bool enabled);

    /** The look-and-feel setControlEnabled installs (not owned). Replacing it installs
        the new one at once; the owner keeps it alive as long as the slider. */
    void setSliderLookAndFeel (juce::LookAndFeel* look);
    juce::LookAndFeel* getSliderLookAndFeel() const noexcept { return mLookAndFeel; }

    /** Writes the bound values: the float as the nearest float, the byte as the value
        truncated toward zero and held to 0..255. */
    void valueChanged() override;

    /** Whole number (percent for ranges below 3.0; halves go to the even neighbour),
        then the text-value suffix. */
    juce::String getTextFromValue (double value) override;

    /** Reads a leading number, tolerating blanks, leading plus signs, the suffix and
        trailing words; no number reads 0. Percent for ranges below 3.0. */
    double getValueFromText (const juce::String& text) override;

    void paint (juce::Graphics&) override;

    /** Keeps the coming mouse-up from the slider's own mouse listeners: the slider
        ends its gesture itself, enclosing scrollers still hear of it. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Whether the range is shown as a percentage. */
    bool showsPercent() const                               { return getMaximum() - getMinimum() < 3.0; }

private:
    juce::LookAndFeel* mLookAndFeel;
    float* mValuePointer = nullptr;
    juce::uint8* mByteValuePointer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSliderBase)
};

//==============================================================================
/**
    One SxSliderBase inside a toolkit component, so that it can be laid out by
    expressions, refreshed through update and listened to: the base of every
    captioned slider row.

    The inner slider runs 0..1 in steps of 0.01, starts at 0.5, has no text box, shows
    its value in a popup while dragged (in the popup parent; by default the main
    component) and tells its listeners only when the mouse is released on a value
    other than the one it was pressed on.
*/
class SxSlider  : public SxComponent,
                  public juce::Slider::Listener
{
public:
    SxSlider (juce::String name, juce::Component* popupParent = nullptr);

    /** Deletes all children, the inner slider included. */
    ~SxSlider() override;

    /** Binds the inner slider's float. */
    void setValuePointer (float* value);

    /** Adds a listener to the inner slider; null is ignored. */
    virtual void addListener (juce::Slider::Listener* listener);

    /** Enables or disables the inner slider only; captions keep their state. */
    virtual void setControlEnabled (bool enabled);

    /** Shows the bound value again, silently. */
    void update() override;

    /** The inner slider: owners set its tooltip or range on it. */
    SxSliderBase* getSlider() const noexcept                { return mSlider; }

    // The row registers itself on its slider but leaves reacting to the owner's listeners.
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

protected:
    SxSliderBase* mSlider = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSlider)
};

/** Sets up a slider of a row as the rows want it: 0..1 in steps of 0.01, value 0.5
    without notification, no text box, value popup on in popupParent (null: on the
    desktop), change notification only on release. */
void setUpRowSlider (SxSliderBase& slider, juce::Component* popupParent);
