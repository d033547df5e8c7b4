#pragma once

#include "SxSlider.h"

class SxLabel;
class SxColorButton;
class SxRoundRectangleButton;
class SxImageComponent;

//==============================================================================
/**
    The captioned slider: a caption over a horizontal slider, one row of a panel.

    The full row is 44 pixels high, caption on top, slider from (5, 10) to the right
    edge, 34 high. The compact row is 34 high with the slider to the right of the
    caption text.
*/
class SxLabelSlider  : public SxSlider
{
public:
    SxLabelSlider (juce::String name, juce::Component* popupParent, juce::String captionText, bool compact);

    ~SxLabelSlider() override;

    /** Moves caption and slider to the other form; the row's height stays. */
    void setCompact (bool compact);

    bool isCompact() const noexcept                         { return mIsCompact; }
    SxLabel* getLabel() const noexcept                      { return mLabel; }

private:
    void placeSlider();

    SxLabel* mLabel = nullptr;
    bool mIsCompact;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSlider)
};

//==============================================================================
/** A caption beside a rotary knob drawn by the framework. */
class SxLabelRoundSlider  : public SxSlider
{
public:
    SxLabelRoundSlider (juce::String name, juce::Component* popupParent, juce::String captionText);

private:
    juce::Label* mLabel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelRoundSlider)
};

//==============================================================================
/** A -1..1 slider (shown as -100..100) with a mark at its centre and an optional
    second caption at the right. */
class SxNegativeToOneLabelSlider  : public SxSlider
{
public:
    SxNegativeToOneLabelSlider (juce::String name, juce::Component* popupParent, juce::String captionText,
                                juce::String secondCaption);

private:
    juce::Label* mLabel = nullptr;
    juce::Label* mSecondLabel = nullptr;
    SxImageComponent* mCentreMark = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNegativeToOneLabelSlider)
};

//==============================================================================
/** Two captioned sliders side by side, each half the row. */
class SxLabelTwoSliders  : public SxSlider
{
public:
    SxLabelTwoSliders (juce::String name, juce::Component* popupParent, juce::String caption1, juce::String caption2);

    void setControlEnabled (bool enabled) override;
    void update() override;

    void setSecondValuePointer (float* value);
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    SxSliderBase* getSecondSlider() const noexcept          { return mSecondSlider; }

private:
    juce::Label* mLabel = nullptr;
    juce::Label* mSecondLabel = nullptr;
    SxSliderBase* mSecondSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelTwoSliders)
};

//==============================================================================
/** Three captioned sliders in thirds of the row. */
class SxLabelThreeSliders  : public SxSlider
{
public:
    SxLabelThreeSliders (juce::String name, juce::Component* popupParent, juce::String caption1,
                         juce::String caption2, juce::String caption3);

    void setControlEnabled (bool enabled) override;
    void update() override;

    void setSecondValuePointer (float* value);
    void setThirdValuePointer (float* value);
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    SxSliderBase* getSecondSlider() const noexcept          { return mSecondSlider; }
    SxSliderBase* getThirdSlider() const noexcept           { return mThirdSlider; }

private:
    juce::Label* mLabel = nullptr;
    juce::Label* mSecondLabel = nullptr;
    juce::Label* mThirdLabel = nullptr;
    SxSliderBase* mSecondSlider = nullptr;
    SxSliderBase* mThirdSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelThreeSliders)
};

//==============================================================================
/** A captioned hue slider: rainbow track, triangle thumb. The row owns the hue look
    and takes it off the slider before deleting it. */
class SxHueSelectionSlider  : public SxSlider,
                              public juce::Button::Listener,
                              public SxControlChangedCallback
{
public:
    SxHueSelectionSlider (juce::String name, juce::Component* popupParent, juce::String captionText);

    ~SxHueSelectionSlider() override;

    /** Draws nothing: the track is the slider's. */
    void paint (juce::Graphics&) override;

    /** Tells mControlChangedCallback, when set, with the button as sender. */
    void buttonClicked (juce::Button*) override;

    /** Does nothing. */
    void controlChanged (juce::Component*) override;

    /** Told of the row's button clicks (not owned; null for nobody). */
    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    std::unique_ptr<SxHueSelectSliderLookAndFeel> hueLook;
    juce::Label* mLabel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxHueSelectionSlider)
};

//==============================================================================
/** A captioned slider with a white and a black colour cell at its right, e.g. to
    pick the end a black-and-white mix leans to. With an empty caption the row stays
    a bare SxSlider. */
class SxBlackAndWhiteButtonSlider  : public SxSlider,
                                     public juce::Button::Listener
{
public:
    SxBlackAndWhiteButtonSlider (juce::String name, juce::Component* popupParent, juce::String captionText);

    /** Tells mControlChangedCallback, when set, with the cell as sender (told apart by
        the names: the row's name followed by "white" or "black"). */
    void buttonClicked (juce::Button*) override;

    SxControlChangedCallback* mControlChangedCallback = nullptr;

    SxColorButton* getWhiteButton() const noexcept          { return mWhiteButton; }
    SxColorButton* getBlackButton() const noexcept          { return mBlackButton; }

private:
    juce::Label* mLabel = nullptr;
    SxColorButton* mWhiteButton = nullptr;
    SxColorButton* mBlackButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBlackAndWhiteButtonSlider)
};

//==============================================================================
/** A one-line row: right-aligned caption, slider, small rounded button. */
class SxLabelSliderButton  : public SxSlider,
                             public juce::Button::Listener
{
public:
    SxLabelSliderButton (juce::String name, juce::Component* popupParent, juce::String captionText,
                         juce::String buttonText);

    /** Tells mControlChangedCallback, when set, with the button as sender. */
    void buttonClicked (juce::Button*) override;

    SxControlChangedCallback* mControlChangedCallback = nullptr;

    SxRoundRectangleButton* getButton() const noexcept      { return mButton; }

    /** The button's colours, packed. */
    static const juce::uint32 outlineColour, outlineColourDown, fillColour, fillColourDown;

private:
    SxLabel* mLabel = nullptr;
    SxRoundRectangleButton* mButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSliderButton)
};

//==============================================================================
/** Red, green and blue sliders with short ("R") or long ("Red") captions; all show
    their popups in the main component. */
class SxRGBSlider  : public SxSlider
{
public:
    SxRGBSlider (juce::String name, juce::Component* popupParent, juce::String captionText, bool shortLabels);

    /** All three sliders. */
    void setControlEnabled (bool enabled) override;

    /** Red, blue and green refreshed. */
    void update() override;

    void setRedValuePointer (float* value);
    void setGreenValuePointer (float* value);
    void setBlueValuePointer (float* value);
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    SxSliderBase* getGreenSlider() const noexcept           { return mGreenSlider; }
    SxSliderBase* getBlueSlider() const noexcept            { return mBlueSlider; }

private:
    juce::Label* mRedLabel = nullptr;
    juce::Label* mGreenLabel = nullptr;
    juce::Label* mBlueLabel = nullptr;
    SxSliderBase* mGreenSlider = nullptr;
    SxSliderBase* mBlueSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRGBSlider)
};
