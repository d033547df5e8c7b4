/*
 * Draws a flat rounded-rectangle button in one of two colour pairs, normal or pressed, from
 * colours packed as four bytes in memory order alpha, red, green, blue. The constructor stores the
 * colours and, given caption text, adds a centred label that lets clicks through. paintButton
 * unpacks the pair for the current state on each paint. packColour and unpackColour are inverse
 * byte copies, so the integer value depends on the machine's byte order while the memory layout
 * stays fixed.
 */
#include "SxRoundRectangleButton.h"

#include <cstring>

SxRoundRectangleButton::SxRoundRectangleButton (juce::String name, juce::String captionText, juce::String tooltip,
                                                int corner, juce::uint32 outline, juce::uint32 outlineDown,
                                                juce::uint32 background, juce::uint32 backgroundDown)
    : juce::Button (name),
      cornerSize (corner),
      outlineColour (outline), outlineColourDown (outlineDown),
      backgroundColour (background), backgroundColourDown (backgroundDown),
      text (captionText)
{
    setComponentID (name);
    setName (name);
    setTooltip (tooltip);

    if (text.isNotEmpty())
    {
        // Owned through the children list: the destructor's deleteAllChildren frees it.
        label = new juce::Label (name + "label", text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        addAndMakeVisible (label);
        label->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
        label->setJustificationType (juce::Justification::centred);
        // Without this the label would take the clicks and the button would never be pressed.
        label->setInterceptsMouseClicks (false, false);
    }
}

SxRoundRectangleButton::~SxRoundRectangleButton()
{
    deleteAllChildren();
}

void SxRoundRectangleButton::update() {}

juce::Colour SxRoundRectangleButton::unpackColour (juce::uint32 packed) noexcept
{
    juce::uint8 bytes[4];
    std::memcpy (bytes, &packed, 4);
    // Memory bytes {255, 10, 20, 30} give an opaque colour with red 10, green 20, blue 30.
    return juce::Colour (bytes[1], bytes[2], bytes[3], bytes[0]);
}

juce::uint32 SxRoundRectangleButton::packColour (juce::uint8 red, juce::uint8 green, juce::uint8 blue,
                                                 juce::uint8 alpha) noexcept
{
    const juce::uint8 bytes[4] = { alpha, red, green, blue };
    juce::uint32 packed;
    std::memcpy (&packed, bytes, 4);
    return packed;
}

void SxRoundRectangleButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    g.setOpacity (1.0f);
    const auto area = getLocalBounds().toFloat();

    g.setColour (unpackColour (isButtonDown ? backgroundColourDown : backgroundColour));
    g.fillRoundedRectangle (area, (float) cornerSize);
    g.setColour (unpackColour (isButtonDown ? outlineColourDown : outlineColour));
    g.drawRoundedRectangle (area, (float) cornerSize, isButtonDown ? 1.5f : 1.0f);
}
