#pragma once

#include "SxColorPicker.h"

//==============================================================================
/**
    A caption and a colour chip in one row, bound to one packed colour of the owner.

    The owner hears of a change (with this row as sender) only when the bound value
    really changed; the row writes the bound value first, then reloads its chip
    without a further report. The bound value must outlive the row.
*/
class SxLabelColorPicker  : public SxComponent,
                            public juce::Button::Listener,
                            public SxColorPickerCallback
{
public:
    /** The chip is named name + "Color", white on white, and shows the bound value at
        once. The tall form is 60 px high with a 50 px chip, the normal 35 px with a
        23 px one. */
    SxLabelColorPicker (const juce::String& name, const juce::String& caption, uint32_t* valuePointer, bool tall,
                        bool dialogForm);

    /** Reloads the chip from the bound value. */
    void update() override;

    /** Replaces the bound value (the chip shows it after the next update). */
    void setValuePointer (uint32_t* newValuePointer) noexcept    { valuePointer = newValuePointer; }

    SxColorPicker* getPicker() const noexcept                     { return picker; }
    juce::Label* getCaption() const noexcept                      { return caption; }

    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    void buttonClicked (juce::Button*) override {}

    /** Told of real changes of the bound value (not owned). */
    SxColorPickerCallback* owner = nullptr;

private:
    juce::Label* caption = nullptr;
    SxColorPicker* picker = nullptr;
    uint32_t* valuePointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelColorPicker)
};

//==============================================================================
/** One chip filling its whole component, bound to one packed colour; reports as
    SxLabelColorPicker does. */
class SxColorPickerStandAlone  : public SxComponent,
                                 public juce::Button::Listener,
                                 public SxColorPickerCallback
{
public:
    SxColorPickerStandAlone (const juce::String& name, const juce::String& ignoredText, uint32_t* valuePointer,
                             bool dialogForm);

    void update() override;
    void setValuePointer (uint32_t* newValuePointer) noexcept    { valuePointer = newValuePointer; }
    SxColorPicker* getPicker() const noexcept                     { return picker; }

    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    void buttonClicked (juce::Button*) override {}

    SxColorPickerCallback* owner = nullptr;

private:
    SxColorPicker* picker = nullptr;
    uint32_t* valuePointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorPickerStandAlone)
};

//==============================================================================
/**
    A caption over a row of chips, each bound to a packed colour of the owner; the
    chips spread over the row's width as it is resized. The five- and six-chip rows
    are this class with their own spacing.
*/
class SxLabelColorPickerRow  : public SxComponent,
                               public juce::Button::Listener,
                               public SxColorPickerCallback
{
public:
    /** Sets every chip from its bound value. */
    void update() override;

    /** Replaces the bound value of chip index (0-based; others are ignored). */
    void setValuePointer (int index, uint32_t* newValuePointer) noexcept;

    int getNumPickers() const noexcept                        { return pickers.size(); }
    SxColorPicker* getPicker (int index) const noexcept      { return pickers[index]; }
    juce::Label* getCaption() const noexcept                  { return caption; }

    /** Writes the sending chip's bound value when it really changed, then tells the
        owner and reloads the chips. */
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    void buttonClicked (juce::Button*) override {}
    void resized() override;

    SxColorPickerCallback* owner = nullptr;

protected:
    SxLabelColorPickerRow (const juce::String& name, const juce::String& caption, const juce::String& captionName,
                           std::vector<uint32_t*> valuePointers, bool dialogForm, const juce::String& layout);

    /** The x of chip index in a row whose chips are step pixels further apart than
        their narrowest spacing. */
    virtual int pickerX (int index, int step) const = 0;

    /** The row width at which the chips sit at their narrowest spacing, and the
        number of gaps that share what is left over. */
    virtual int narrowestWidth() const = 0;

private:
    juce::Label* caption = nullptr;
    juce::Array<SxColorPicker*> pickers;
    std::vector<uint32_t*> valuePointers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelColorPickerRow)
};

/** Five chips, 22 px apart at a width of 125 px. */
class SxLabelFiveColorPickers  : public SxLabelColorPickerRow
{
public:
    SxLabelFiveColorPickers (const juce::String& name, const juce::String& caption, uint32_t* v0, uint32_t* v1,
                             uint32_t* v2, uint32_t* v3, uint32_t* v4, bool dialogForm);

protected:
    int pickerX (int index, int step) const override      { return 11 + index * (22 + step); }
    int narrowestWidth() const override                   { return 125; }
};

/** Six chips; at a width of 148 px the sixth sits at 124. */
class SxLabelSixColorPickers  : public SxLabelColorPickerRow
{
public:
    SxLabelSixColorPickers (const juce::String& name, const juce::String& caption, uint32_t* v0, uint32_t* v1,
                            uint32_t* v2, uint32_t* v3, uint32_t* v4, uint32_t* v5, bool dialogForm);

    /** One tooltip for all six chips. */
    void setPickersTooltip (const juce::String& tooltip);

protected:
    int pickerX (int index, int step) const override;
    int narrowestWidth() const override                   { return 148; }
};
