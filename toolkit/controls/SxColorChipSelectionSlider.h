#pragma once

#include "SxSlider.h"
#include "SxColorPicker.h"

//==============================================================================
/**
    One panel row adjusting two values of its owner: a captioned slider bound to a
    float and, at the right end, a colour chip bound to a packed colour (bytes alpha,
    red, green, blue in memory).

    The slider reports through the listeners added with addListener, on release; the
    chip through mControlChangedCallback, at every colour the chip broadcasts (the row
    writes the bound colour first, so the callback already reads it). The row is 44
    pixels high in both forms; the compact form moves the slider to start at x 60.
*/
class SxColorChipSelectionSlider  : public SxSlider,
                                    public SxColorPickerCallback
{
public:
    /** The colour pointer must be valid for the row's lifetime (a null one is refused).
        Until the first update the chip shows light sky blue and the slider 0.5. */
    SxColorChipSelectionSlider (juce::String name, juce::Component* popupParent, juce::String captionText,
                                uint32_t* colorValuePointer, bool dialogForm, bool compact);

    /** Deletes caption, slider and chip. */
    ~SxColorChipSelectionSlider() override;

    /** Writes the bound colour, tells mControlChangedCallback (when set), then updates. */
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;

    /** Shows the bound float and the bound colour, without any report. */
    void update() override;

    /** Replaces the bound colour; a null pointer is ignored. */
    void setColorValuePointer (uint32_t* colorValuePointer);

    uint32_t* getColorValuePointer() const noexcept     { return mColorValuePointer; }
    juce::Label* getLabel() const noexcept              { return mLabel; }

    /** The chip (owned child); owners give it its tooltip. */
    SxColorPicker* mColorPicker = nullptr;

    /** Told after every colour change (not owned; null for nobody). */
    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    juce::Label* mLabel = nullptr;
    uint32_t* mColorValuePointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorChipSelectionSlider)
};
