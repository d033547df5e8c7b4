#pragma once

#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    A flat rounded-rectangle button with an optional centred caption: the buttons of
    the top bar and of the dialogs.

    Colours are packed 32-bit values whose bytes in memory are alpha, red, green,
    blue (the toolkit's pixel order). The owner listens with addListener.
*/
class SxRoundRectangleButton  : public juce::Button,
                                public SxUpdateComponent
{
public:
    /** Name and component ID are both set to name. With a non-empty text a caption
        label named name + "label" fills the button; clicks pass through it. */
    SxRoundRectangleButton (juce::String name, juce::String text, juce::String tooltip, int cornerSize,
                            juce::uint32 outlineColour, juce::uint32 outlineColourDown,
                            juce::uint32 backgroundColour, juce::uint32 backgroundColourDown);

    ~SxRoundRectangleButton() override;

    /** Does nothing. */
    void update() override;

    /** Normally the fill with a 1 px outline; pressed, the pressed fill with a 1.5 px
        pressed outline. Hovering changes nothing. */
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    /** The caption, or null without text. */
    juce::Label* getLabel() const noexcept                { return label; }

    /** A framework colour from the toolkit's packed form. */
    static juce::Colour unpackColour (juce::uint32 packed) noexcept;

    /** The packed form of an opaque colour (tests, owners). */
    static juce::uint32 packColour (juce::uint8 red, juce::uint8 green, juce::uint8 blue,
                                    juce::uint8 alpha = 255) noexcept;

private:
    int cornerSize;
    juce::uint32 outlineColour, outlineColourDown, backgroundColour, backgroundColourDown;
    juce::String text;
    juce::Label* label = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRoundRectangleButton)
};
