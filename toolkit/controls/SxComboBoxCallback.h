#pragma once

namespace juce { class Component; }

//==============================================================================
/**
    Owner interface of a combo-box control: told after the user picked an entry.
*/
class SxComboBoxCallback
{
public:
    virtual ~SxComboBoxCallback() = default;

    /** The combo box (or the row holding it) that changed. Does nothing by default. */
    virtual void comboBoxChanged (juce::Component* sender)   { (void) sender; }
};
