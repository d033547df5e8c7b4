/*
 * Builds the colour-chip composites: a caption with one chip, a bare chip, and captioned rows of
 * five or six chips, each bound to packed colours the owner keeps behind raw pointers. Each
 * composite makes itself its chips' owner, so a chip edit lands in its colorPickerChanged. That
 * method writes the bound value, tells the composite's own owner with the composite as sender,
 * then calls update to reload the chips from the bound values. Rows place their chips in resized
 * through the subclasses' pickerX and narrowestWidth.
 */
#include "SxLabelColorPicker.h"

namespace
{
    /** The caption of the composite rows: plain 12 px, light, letting clicks through. */
    juce::Label* makeCaption (juce::Component& parent, const juce::String& name, const juce::String& text,
                              juce::Justification justification)
    {
        auto* label = new juce::Label (name, text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (justification);
        // Neither the label nor its children take clicks, so presses on the caption reach the
        // composite beneath.
        label->setInterceptsMouseClicks (false, false);
        parent.addAndMakeVisible (label);
        return label;
    }

    SxColorPicker* makePicker (juce::Component& parent, const juce::String& name, SxColorPickerCallback* owner,
                               bool dialogForm)
    {
        auto* picker = new SxColorPicker (name + "Color", juce::Colours::white, juce::Colours::white, dialogForm);
        picker->owner = owner;
        parent.addAndMakeVisible (picker);
        return picker;
    }

    /** The composites' change rule: an unchanged value ends here; otherwise the value
        is written and the owner told, with the composite as sender. */
    bool writeIfChanged (uint32_t* value, uint32_t packed)
    {
        // A null pointer ends here too, so a single-chip composite with no bound value never
        // reports an edit; the rows do not use this helper and do report in that case.
        if (value == nullptr || *value == packed)
            return false;

        *value = packed;
        return true;
    }

    // The lowest byte holds 0xff, then 135, 206 and 250 going upward; the rows show this on every
    // chip until update loads the bound values.
    const uint32_t lightSkyBlue = 0xffu | (135u << 8) | (206u << 16) | (250u << 24);
}

//==============================================================================
SxLabelColorPicker::SxLabelColorPicker (const juce::String& name, const juce::String& text, uint32_t* value,
                                        bool tall, bool dialogForm)
    : SxComponent (name),
      valuePointer (value)
{
    setBounds (tall ? "0, 0, left + parent.width, top + 60" : "0, 0, left + parent.width, top + 35");

    // The caption's top-aligned text sits level with the top of the chip.
    caption = makeCaption (*this, "SxLabelColorPickerLabel", text,
                           juce::Justification::right | juce::Justification::top);
    // In the normal form at a parent width of 300, the caption spans x 83 to 273 and the chip 276
    // to 299, 3 px apart; the tall caption ends 60 px from the right, 9 px before its chip.
    caption->setBounds (tall ? "parent.width - 50 - 10 - 150, (parent.height / 2) - 5, left + 150, top + 23"
                             : "parent.width - (23  - 1) - 5 - 190, 0, left + 190, top + 23");

    picker = makePicker (*this, name, this, dialogForm);
    picker->setBounds (tall ? "parent.width - 50 - 1, 10, left + 50, top + 50"
                            : "parent.width - 23 - 1, 0, left + 23, top + 23");

    if (valuePointer != nullptr)
        picker->setColor (*valuePointer);
}

void SxLabelColorPicker::colorPickerChanged (juce::Component*, uint32_t packed)
{
    if (! writeIfChanged (valuePointer, packed))
        return;

    // The owner is told before update, so a value it writes back into the bound colour during the
    // callback is what the chip ends up showing.
    if (owner != nullptr)
        owner->colorPickerChanged (this, packed);

    update();
}

void SxLabelColorPicker::update()
{
    if (valuePointer != nullptr)
        picker->setColor (*valuePointer);

    picker->repaint();
}

//==============================================================================
SxColorPickerStandAlone::SxColorPickerStandAlone (const juce::String& name, const juce::String&, uint32_t* value,
                                                  bool dialogForm)
    : SxComponent (name),
      valuePointer (value)
{
    setBounds ("0, 0, left + parent.width, top + parent.height");
    picker = makePicker (*this, name, this, dialogForm);
    picker->setBounds ("0, 0, left + parent.width, top + parent.height");

    if (valuePointer != nullptr)
        picker->setColor (*valuePointer);
}

void SxColorPickerStandAlone::colorPickerChanged (juce::Component*, uint32_t packed)
{
    if (! writeIfChanged (valuePointer, packed))
        return;

    if (owner != nullptr)
        owner->colorPickerChanged (this, packed);

    update();
}

void SxColorPickerStandAlone::update()
{
    if (valuePointer != nullptr)
        picker->setColor (*valuePointer);

    picker->repaint();
}

//==============================================================================
SxLabelColorPickerRow::SxLabelColorPickerRow (const juce::String& name, const juce::String& text,
                                              const juce::String& captionName, std::vector<uint32_t*> values,
                                              bool dialogForm, const juce::String& layout)
    : SxComponent (name),
      valuePointers (std::move (values))
{
    // Chip bounds wait for resized, which must run from the subclass constructor because pickerX
    // and narrowestWidth are pure virtual here.
    setBounds (layout);
    caption = makeCaption (*this, captionName, text, juce::Justification::left);
    caption->setBounds (0, 0, 190, 23);

    // There is one chip per bound value, null ones included, so chip i matches valuePointers[i];
    // setValuePointer never changes the count.
    for (size_t i = 0; i < valuePointers.size(); ++i)
    {
        auto* picker = makePicker (*this, name, this, dialogForm);
        picker->setColor (lightSkyBlue);
        pickers.add (picker);
    }
}

void SxLabelColorPickerRow::setValuePointer (int index, uint32_t* value) noexcept
{
    if (index >= 0 && index < (int) valuePointers.size())
        valuePointers[(size_t) index] = value;
}

void SxLabelColorPickerRow::colorPickerChanged (juce::Component* sender, uint32_t packed)
{
    // A sender that is none of the chips writes nothing but still reaches the owner.
    const int index = pickers.indexOf (dynamic_cast<SxColorPicker*> (sender));

    // A sender that is a chip but has a null bound value writes nothing and still reaches the
    // owner.
    if (index >= 0)
    {
        auto* value = valuePointers[(size_t) index];

        if (value != nullptr && *value == packed)
            return;

        if (value != nullptr)
            *value = packed;
    }

    if (owner != nullptr)
        owner->colorPickerChanged (this, packed);

    update();
}

void SxLabelColorPickerRow::update()
{
    // Chips with a null bound value keep their current colour; nothing is repainted here.
    for (int i = 0; i < pickers.size(); ++i)
        if (auto* value = valuePointers[(size_t) i])
            pickers[i]->setColor (*value);
}

void SxLabelColorPickerRow::resized()
{
    const int w = getWidth();

    if (pickers.isEmpty() || w == 0)
        return;

    // Integer division shares the width beyond the narrowest among the gaps and drops the
    // remainder; a narrower row makes step negative. With five chips at width 213, step is (213 -
    // 125) / 4 = 22 and x is 11, 55, 99, 143, 187.
    const int step = (w - narrowestWidth()) / (pickers.size() - 1);

    for (int i = 0; i < pickers.size(); ++i)
        pickers[i]->setBounds (pickerX (i, step), 25, 23, 23);
}

//==============================================================================
SxLabelFiveColorPickers::SxLabelFiveColorPickers (const juce::String& name, const juce::String& text, uint32_t* v0,
                                                  uint32_t* v1, uint32_t* v2, uint32_t* v3, uint32_t* v4,
                                                  bool dialogForm)
    : SxLabelColorPickerRow (name, text, "SxLabelFiveColorPickersLabel", { v0, v1, v2, v3, v4 }, dialogForm,
                             "0, 0, left + parent.width - 10, top + 50")
{
    // Only here do pickerX and narrowestWidth dispatch to this class.
    resized();
}

SxLabelSixColorPickers::SxLabelSixColorPickers (const juce::String& name, const juce::String& text, uint32_t* v0,
                                                uint32_t* v1, uint32_t* v2, uint32_t* v3, uint32_t* v4, uint32_t* v5,
                                                bool dialogForm)
    : SxLabelColorPickerRow (name, text, "SxLabelFiveColorPickersLabel", { v0, v1, v2, v3, v4, v5 }, dialogForm,
                             "0, 0, left + parent.width - 6, top + 50")
{
    resized();
}

int SxLabelSixColorPickers::pickerX (int index, int step) const
{
    // The sixth chip sits 2 px left of where the even spacing would put it.
    return index < 5 ? 11 + index * (23 + step) : 5 * step + 124;
}

void SxLabelSixColorPickers::setPickersTooltip (const juce::String& tooltip)
{
    for (int i = 0; i < getNumPickers(); ++i)
        getPicker (i)->setTooltip (tooltip);
}
