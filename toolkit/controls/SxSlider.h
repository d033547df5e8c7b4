#pragma once

#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    The toolkit's slider. Layout containers find sliders among their items by this
    dynamic type.
*/
class SxSlider  : public juce::Slider,
                  public SxUpdateComponent
{
public:
    explicit SxSlider (juce::String name);

    ~SxSlider() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSlider)
};

//==============================================================================
/**
    The look of the toolkit's sliders; one shared instance serves them all
    (getSharedSliderLookAndFeel).
*/
class SxSliderLookAndFeel  : public juce::LookAndFeel_V4
{
public:
    SxSliderLookAndFeel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSliderLookAndFeel)
};
