#pragma once

#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    A plain colour cell: the cells of the palette grids and of the black-and-white
    slider row. Clicks go to whatever listeners the owner adds.

    At rest it shows the colour with an optional double outline (black inside, white
    outside; a black border colour asks for a single black outline instead). Hovered
    or pressed it shows the colour shifted so the change stays visible on dark and
    light colours alike. A fully transparent colour shows no hover or press.
*/
class SxColorButton  : public juce::Button,
                       public SxUpdateComponent
{
public:
    SxColorButton (juce::String name, juce::Colour colour, juce::Colour borderColour, bool drawBorder);

    /** Does nothing. */
    void update() override;

    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    juce::Colour getColour() const noexcept             { return colour; }

    /** Replace the cell's colour or border colour and repaint. */
    void setCellColour (juce::Colour newColour)         { colour = newColour; repaint(); }
    void setBorderColour (juce::Colour newColour)       { borderColour = newColour; repaint(); }
    juce::Colour getBorderColour() const noexcept       { return borderColour; }
    bool drawsBorder() const noexcept                   { return drawBorder; }

    /** The colour shown while hovered (shift 40) or pressed (shift 90): each of red,
        green and blue above the shift loses it, and then one below 90 gains 90;
        alpha stays. */
    static juce::Colour shiftedColour (juce::Colour colour, bool pressed) noexcept;

private:
    juce::Colour colour, borderColour;
    bool drawBorder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorButton)
};
