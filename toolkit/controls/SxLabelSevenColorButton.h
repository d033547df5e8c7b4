#pragma once

#include "SxColorButton.h"

//==============================================================================
/**
    A caption over seven colour cells showing a block of seven packed colours of the
    owner (opaque, alpha ignored). A click on a cell goes to the owner's
    controlChanged with the clicked cell; the row never writes the colours, and
    update() leaves the cells as they are.
*/
class SxLabelSevenColorButton  : public SxComponent,
                                 public juce::Button::Listener
{
public:
    /** colors points at the owner's seven consecutive packed colours. */
    SxLabelSevenColorButton (const juce::String& name, const juce::String& caption, const uint32_t* colors);

    /** Replaces the pointer to colour index (0..6; others are ignored). */
    void setColorPointer (int index, const uint32_t* color) noexcept;

    /** The tooltip of the first cell. */
    void setFirstButtonTooltip (const juce::String& tooltip);

    SxColorButton* getButton (int index) const noexcept      { return buttons[index]; }
    juce::Label* getCaption() const noexcept                 { return caption; }

    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** Told of clicks (not owned). */
    SxControlChangedCallback* owner = nullptr;

private:
    juce::Label* caption = nullptr;
    juce::Array<SxColorButton*> buttons;
    const uint32_t* colorPointers[7] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSevenColorButton)
};
