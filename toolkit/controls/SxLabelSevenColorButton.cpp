/*
 * Lays out a caption and seven SxColorButton cells in one row, each coloured from one of seven
 * consecutive packed colours passed in by the caller. Each cell reports its clicks through
 * buttonClicked, which hands the clicked cell itself to owner so the owner can tell the cells
 * apart. resized spreads the cells across the row's width.
 */
#include "SxLabelSevenColorButton.h"

#include "SxColorPicker.h"

SxLabelSevenColorButton::SxLabelSevenColorButton (const juce::String& name, const juce::String& text,
                                                  const uint32_t* colors)
    : SxComponent (name)
{
    setBounds ("0, 0, left + parent.width - 10, top + 50");

    caption = new juce::Label ("SxLabelSevenColorButtonsLabel", text);
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption->setJustificationType (juce::Justification::left);
    caption->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);
    caption->setBounds (0, 0, 190, 23);

    for (int i = 0; i < 7; ++i)
    {
        colorPointers[i] = colors != nullptr ? colors + i : nullptr;
        // A null colors pointer gives seven black cells and seven null colour pointers.
        const auto colour = colors != nullptr ? colourFromPacked (colors[i]).withAlpha ((juce::uint8) 255)
                                              : juce::Colours::black;
        auto* button = new SxColorButton (name + juce::String (i), colour, juce::Colours::black, true);
        button->addListener (this);
        addAndMakeVisible (button);
        buttons.add (button);
    }

    // Places the cells at the current width; a width of 0 leaves them unplaced until a later
    // resize.
    resized();
}

void SxLabelSevenColorButton::setColorPointer (int index, const uint32_t* color) noexcept
{
    if (index >= 0 && index < 7)
        colorPointers[index] = color;
}

void SxLabelSevenColorButton::setFirstButtonTooltip (const juce::String& tooltip)
{
    buttons.getFirst()->setTooltip (tooltip);
}

void SxLabelSevenColorButton::buttonClicked (juce::Button* button)
{
    if (owner != nullptr)
        owner->controlChanged (button);
}

void SxLabelSevenColorButton::resized()
{
    const int w = getWidth();

    if (buttons.isEmpty() || w == 0)
        return;

    // With width 291 the step is 20, so cells start at x 11, 54, 97 and so on up to 269. Below 171
    // px the step turns negative and the cells overlap.
    const int step = (w - 171) / 6;

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (11 + i * (23 + step), 25, 23, 23);
}
