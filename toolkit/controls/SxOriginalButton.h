#pragma once

#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    A press-and-hold image button that shows the original picture while held: it
    tells the main component (through the toolkit host's controlChanged) when it is
    pressed, released, and when the mouse leaves it while pressed. The owner reads
    isPressed() to know which of those happened.
*/
class SxOriginalButton  : public juce::ImageButton,
                          public SxUpdateComponent
{
public:
    explicit SxOriginalButton (juce::String name);

    ~SxOriginalButton() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Does nothing. */
    void update() override;

    bool isPressed() const noexcept                         { return pressed; }

private:
    void tellMainComponent();

    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxOriginalButton)
};
