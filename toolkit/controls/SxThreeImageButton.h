#pragma once

#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    A button drawn from three horizontal slices (left cap, stretched middle, right
    cap), with an optional centred caption: the buttons of the preference dialog.

    It holds two slice sets: the plain set and the active set shown while selected,
    hovered with the selection on, or pressed. With the alternate style the plain set
    is the active slices as well while the button is enabled, so the button always
    looks lit; disabled it falls back to the plain slices.

    Slices come from the interface images (SxUiImages) and are drawn at half their
    pixel width over the full height; a missing slice is simply not drawn.
*/
class SxThreeImageButton  : public juce::Button,
                            public SxUpdateComponent
{
public:
    /** With a non-empty text a caption label named name + "label" fills the button;
        clicks pass through it. */
    SxThreeImageButton (juce::String name, juce::String text, bool alternateStyle);

    /** Deletes all children (the caption included). */
    ~SxThreeImageButton() override;

    /** The framework's enable, then the slices again: the alternate style shows the
        active slices as its plain set only while enabled. */
    void setEnabled (bool shouldBeEnabled) override;

    /** Does nothing. */
    void update() override;

    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    /** The caption, or null when the button has no text. */
    virtual juce::Label* getLabel();

    /** Whether the active slices show at rest. Nothing in the application sets it. */
    void setSelected (bool shouldBeSelected)            { selected = shouldBeSelected; repaint(); }
    bool isSelected() const noexcept                    { return selected; }

    bool isAlternateStyle() const noexcept              { return alternateStyle; }

    /** Which set the button shows at paint time and at what opacity, as paintButton
        picks them (for the button's own painting and for tests). */
    struct Look
    {
        bool activeSet;
        float opacity;
    };

    Look chooseLook (bool isMouseOverButton, bool isButtonDown) const noexcept;

    /** True when the plain set currently holds the active slices. */
    bool plainSetIsActive() const noexcept              { return plainIsActive; }

    /** The resource names of the slices. */
    static const char* const plainSliceNames[3];
    static const char* const activeSliceNames[3];

protected:
    /** Draws the three slices of the chosen set at the opacity. */
    void paintSlices (juce::Graphics&, bool isMouseOverButton, bool isButtonDown);

private:
    void loadSlices();

    juce::Image plainSlices[3], activeSlices[3];
    bool selected = false;
    bool plainIsActive = false;
    const bool alternateStyle;
    juce::String text;
    juce::Label* label = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxThreeImageButton)
};

//==============================================================================
/**
    A three-slice button with a right-pointing arrow near its right edge and a
    gold caption shifted left of the arrow. The application builds none; the
    framework's wizards use it as a "next" button.
*/
class SxRightArrowThreeImageButton  : public SxThreeImageButton
{
public:
    SxRightArrowThreeImageButton (juce::String name, juce::String text);

    /** The slices, then the arrow ("buttonArrowR-down" while pressed or selected) at
        half size, dimmed to half while disabled. */
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    /** Where the arrow goes for the button's current size. */
    juce::Rectangle<int> getArrowArea() const;

private:
    juce::Image arrow, arrowDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRightArrowThreeImageButton)
};
