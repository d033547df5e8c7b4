#include "SxSlider.h"

SxSlider::SxSlider (juce::String name)
    : juce::Slider (name)
{
}

// The framework slider owns its text box and buttons itself.
SxSlider::~SxSlider() = default;
