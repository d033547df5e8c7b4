#pragma once

#include "SxColorPicker.h"
#include "SxSlider.h"

class SxOffsetControl;

/** A row's colour chip: named chipName, white until the first update shows the bound
    colour (it starts as light sky blue), telling the row of every colour. */
SxColorPicker* addSliderRowColorChip (juce::Component& row, const juce::String& chipName,
                                      SxColorPickerCallback* owner, bool dialogForm);

/** The chip rule of the colour rows: the colour goes into the bound colour (when
    there is one), the callback (when set) hears of the sender, then the row updates. */
void applySliderRowChipChange (uint32_t* boundColour, uint32_t packedColor, SxControlChangedCallback* callback,
                               juce::Component* sender, SxUpdateComponent& row);

//==============================================================================
/**
    A caption, a slider, a direction pad (an SxOffsetControl named after the row with
    "Blue", showing its degrees while pressed) and a colour chip bound to a packed
    colour of the owner (bytes alpha, red, green, blue in memory). 51 pixels high.

    A chip change writes the bound colour, tells mControlChangedCallback (sender: the
    row), then updates the row. The colour must outlive the row.
*/
class SxLabelSliderColorPickerRoundSlider  : public SxSlider,
                                            public SxColorPickerCallback
{
public:
    SxLabelSliderColorPickerRoundSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                         uint32_t* colorValuePointer, bool dialogForm);
    ~SxLabelSliderColorPickerRoundSlider() override;

    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;

    /** Slider, chip, then the pad, silently. */
    void update() override;

    SxOffsetControl* getOffsetControl() const noexcept      { return mOffsetControl; }
    juce::Label* getLabel() const noexcept                  { return mLabel; }

    SxColorPicker* mColorPicker = nullptr;
    uint32_t* mColorValuePointer;
    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    juce::Label* mLabel = nullptr;
    SxOffsetControl* mOffsetControl = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSliderColorPickerRoundSlider)
};

//==============================================================================
/**
    The same row with two chips, each bound to its own packed colour. A chip's change
    goes to the colour of the chip that sent it, then the callback hears of it with
    the chip itself as sender.
*/
class SxLabelSliderDualColorPickerRoundSlider  : public SxSlider,
                                                public SxColorPickerCallback
{
public:
    SxLabelSliderDualColorPickerRoundSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                             uint32_t* colorValuePointer, uint32_t* secondColorValuePointer,
                                             bool dialogForm);
    ~SxLabelSliderDualColorPickerRoundSlider() override;

    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    void update() override;

    SxOffsetControl* getOffsetControl() const noexcept      { return mOffsetControl; }

    SxColorPicker* mColorPicker = nullptr;
    SxColorPicker* mSecondColorPicker = nullptr;
    uint32_t* mColorValuePointer;
    uint32_t* mSecondColorValuePointer;
    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    juce::Label* mLabel = nullptr;
    SxOffsetControl* mOffsetControl = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSliderDualColorPickerRoundSlider)
};

//==============================================================================
/** Two captioned sliders side by side and a colour chip at the right; 44 high. */
class SxColorChipDualSelectionSlider  : public SxSlider,
                                       public SxColorPickerCallback
{
public:
    SxColorChipDualSelectionSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                    juce::String secondCaption, uint32_t* colorValuePointer, bool dialogForm);
    ~SxColorChipDualSelectionSlider() override;

    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;

    /** Both sliders and the chip, silently. */
    void update() override;

    /** Both sliders. */
    void setControlEnabled (bool enabled) override;

    void setColorValuePointer (uint32_t* colorValuePointer);
    void setSecondValuePointer (float* value);
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    SxSliderBase* getSecondSlider() const noexcept          { return mSecondSlider; }

    SxColorPicker* mColorPicker = nullptr;
    uint32_t* mColorValuePointer;
    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    juce::Label* mLabel = nullptr;
    juce::Label* mSecondLabel = nullptr;
    SxSliderBase* mSecondSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorChipDualSelectionSlider)
};

//==============================================================================
/** A captioned slider and two colour chips at the right; 44 high. A change from a
    sender that is neither chip writes nothing but still reports and updates. */
class SxTwoColorChipSelectionSlider  : public SxSlider,
                                      public SxColorPickerCallback
{
public:
    SxTwoColorChipSelectionSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                   uint32_t* colorValuePointer, uint32_t* secondColorValuePointer, bool dialogForm);
    ~SxTwoColorChipSelectionSlider() override;

    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    void update() override;

    void setColorValuePointer (uint32_t* colorValuePointer);
    void setSecondColorValuePointer (uint32_t* colorValuePointer);

    SxColorPicker* mColorPicker = nullptr;
    SxColorPicker* mSecondColorPicker = nullptr;
    uint32_t* mColorValuePointer;
    uint32_t* mSecondColorValuePointer;
    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    juce::Label* mLabel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTwoColorChipSelectionSlider)
};
