#pragma once

#include "SxSlider.h"

/**
    The pieces every captioned slider row is made of, shared by the row families.
*/
namespace SxSliderRowParts
{
    /** The rows' caption colour. */
    inline juce::Colour captionColour()                     { return juce::Colour (0xfffafafa); }

    /** A caption in the rows' style: 12 pt, near white, left-justified, 190 x 23 at the
        origin unless told otherwise, letting clicks through to the row. */
    template <typename LabelType>
    LabelType* addCaption (juce::Component& row, const juce::String& name, const juce::String& text,
                           int width = 190, juce::Justification justification = juce::Justification::left)
    {
        auto* label = new LabelType (name, text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, captionColour());
        row.addAndMakeVisible (label);
        label->setSize (width, 23);
        label->setTopLeftPosition (0, 0);
        label->setJustificationType (justification);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    /** A further slider beside a row's inner one. A null popup parent stays null:
        the framework then shows that popup on the desktop. */
    inline SxSliderBase* addExtraSlider (juce::Component& row, const juce::String& name, juce::Component* popupParent)
    {
        auto* slider = new SxSliderBase (name);
        row.addAndMakeVisible (slider);
        slider->setSize (row.getWidth(), row.getHeight());
        setUpRowSlider (*slider, popupParent);
        return slider;
    }
}
