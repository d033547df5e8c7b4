/*
 * Four panel rows, each a slider bound to a float plus one or two colour chips bound to packed
 * colours; some also have a direction pad or a second slider. Two shared helpers create each chip
 * and apply the common change rule: write the bound colour, report it, then call update(). Each
 * update() reloads every part from its bound values without reporting. Constructors place children
 * with relative-position strings, and the dual-picker row places its children by component ID.
 * Each destructor frees every child through deleteAllChildren.
 */
#include "SxColorChipSliderRows.h"

#include "SxOffsetControl.h"
#include "SxSliderRowParts.h"

SxColorPicker* addSliderRowColorChip (juce::Component& row, const juce::String& chipName, SxColorPickerCallback* owner,
                                      bool dialogForm)
{
    // The chip is created with new and added as a child, so the row's deleteAllChildren frees it.
    auto* chip = new SxColorPicker (chipName, juce::Colours::white, juce::Colours::white, dialogForm);
    row.addAndMakeVisible (chip);
    chip->owner = owner;
    chip->setColor (packedFromColour (juce::Colour (135, 206, 250)));
    return chip;
}

// The order matters: the value is written before the callback so the callback reads the new
// colour, and update() comes last so every chip is redrawn from its bound value.
void applySliderRowChipChange (uint32_t* boundColour, uint32_t packedColor, SxControlChangedCallback* callback,
                               juce::Component* sender, SxUpdateComponent& row)
{
    // With a null target nothing is written, but the callback and the update still run.
    if (boundColour != nullptr)
        *boundColour = packedColor;

    if (callback != nullptr)
        callback->controlChanged (sender);

    row.update();
}

namespace
{
    /** The pad of the rotary rows: named after the row, as large as the row to start
        with, showing its degrees in the popup parent while pressed. */
    SxOffsetControl* addRowOffsetControl (juce::Component& row, const juce::String& name,
                                          juce::Component* popupParent)
    {
        auto* pad = new SxOffsetControl (name + "Blue");
        row.addAndMakeVisible (pad);
        // This size is only a start, because each constructor then gives the pad its own bounds.
        pad->setSize (row.getWidth(), row.getHeight());
        pad->showPopup = true;
        pad->popupParent = popupParent;
        return pad;
    }

    void showBoundColour (SxColorPicker* chip, const uint32_t* colour)
    {
        // Without a bound colour the chip keeps its current colour but is still repainted.
        if (colour != nullptr)
            chip->setColor (*colour);

        chip->repaint();
    }
}

//==============================================================================
SxLabelSliderColorPickerRoundSlider::SxLabelSliderColorPickerRoundSlider (juce::String name,
                                                                          juce::Component* popupParent,
                                                                          juce::String caption,
                                                                          uint32_t* colorValuePointer, bool dialogForm)
    : SxSlider (name, popupParent),
      mColorValuePointer (colorValuePointer)
{
    jassert (colorValuePointer != nullptr);
    setBounds (juce::String ("0, 0, left + parent.width - 5, top + 51"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelSliderLabel", caption);

    mOffsetControl = addRowOffsetControl (*this, name, popupParent);
    // Taking W as the row's width, for example 300: the slider covers 5..190, the pad 191..245 and
    // the chip 250..294.
    mOffsetControl->setBounds (juce::String ("parent.width - 54 - 55, 0, left + 54, top + 54"));

    mSlider->setBounds (juce::String ("5, 21, left + parent.width - 10 - 50 - 55, top + 20"));

    mColorPicker = addSliderRowColorChip (*this, name + "Color", this, dialogForm);
    mColorPicker->setBounds (juce::String ("parent.width - 50, 17, left + 44, top + 23"));
}

SxLabelSliderColorPickerRoundSlider::~SxLabelSliderColorPickerRoundSlider()
{
    deleteAllChildren();
}

void SxLabelSliderColorPickerRoundSlider::colorPickerChanged (juce::Component*, uint32_t packedColor)
{
    // The sender passed to the callback is the row itself, not the chip.
    applySliderRowChipChange (mColorValuePointer, packedColor, mControlChangedCallback, this, *this);
}

void SxLabelSliderColorPickerRoundSlider::update()
{
    mSlider->refreshFromValuePointer();
    showBoundColour (mColorPicker, mColorValuePointer);
    // The pad is refreshed last, after the slider and the chip.
    mOffsetControl->update();
}

//==============================================================================
SxLabelSliderDualColorPickerRoundSlider::SxLabelSliderDualColorPickerRoundSlider (
        juce::String name, juce::Component* popupParent, juce::String caption, uint32_t* colorValuePointer,
        uint32_t* secondColorValuePointer, bool dialogForm)
    : SxSlider (name, popupParent),
      mColorValuePointer (colorValuePointer),
      mSecondColorValuePointer (secondColorValuePointer)
{
    jassert (colorValuePointer != nullptr && secondColorValuePointer != nullptr);
    setBounds (juce::String ("0, 0, left + parent.width - 5, top + 51"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelSliderLabel", caption);

    // With W as the row's width, the children are laid out left to right: slider 5..W-158, pad
    // W-153..W-99, first chip W-94..W-50, second chip W-45..W-1.
    mSlider->setBounds (juce::String ("5, 21, left + parent.width - 163, top + 20"));
    // The pad's and the first chip's bounds refer to these IDs. The second chip gets no ID because
    // nothing is placed relative to it.
    mSlider->setComponentID ("slider");

    mOffsetControl = addRowOffsetControl (*this, name, popupParent);
    mOffsetControl->setComponentID ("rotarySlider");
    mOffsetControl->setBounds (juce::String ("slider.right + 5, 0, left + 54, top + 54"));

    mColorPicker = addSliderRowColorChip (*this, name + "Color", this, dialogForm);
    mColorPicker->setComponentID ("colorPicker");
    mColorPicker->setBounds (juce::String ("rotarySlider.right + 5, 17, left + 44, top + 23"));

    mSecondColorPicker = addSliderRowColorChip (*this, name + "Color2", this, dialogForm);
    mSecondColorPicker->setBounds (juce::String ("colorPicker.right + 5, 17, left + 44, top + 23"));
}

SxLabelSliderDualColorPickerRoundSlider::~SxLabelSliderDualColorPickerRoundSlider()
{
    deleteAllChildren();
}

void SxLabelSliderDualColorPickerRoundSlider::colorPickerChanged (juce::Component* sender, uint32_t packedColor)
{
    // The chips are told apart by who they are: their names carry the row's name,
    // which may itself contain "color2".
    uint32_t* target = nullptr;

    // Identity is tried first. The name tests only serve other senders, and "color2" is checked
    // before "color" because any name ending in "color2" also contains "color". For example,
    // "ShadowColor2" goes to the second colour and "ShadowColor" to the first.
    if (sender == mSecondColorPicker)
        target = mSecondColorValuePointer;
    else if (sender == mColorPicker)
        target = mColorValuePointer;
    else if (sender != nullptr && sender->getName().endsWithIgnoreCase ("color2"))
        target = mSecondColorValuePointer;
    else if (sender != nullptr && sender->getName().containsIgnoreCase ("color"))
        target = mColorValuePointer;

    // The chip itself is the reported sender. A sender that matches none of the tests writes
    // nothing but is still reported, and the row still updates.
    applySliderRowChipChange (target, packedColor, mControlChangedCallback, sender, *this);
}

void SxLabelSliderDualColorPickerRoundSlider::update()
{
    mSlider->refreshFromValuePointer();
    showBoundColour (mColorPicker, mColorValuePointer);
    showBoundColour (mSecondColorPicker, mSecondColorValuePointer);
    mOffsetControl->update();
}

//==============================================================================
SxColorChipDualSelectionSlider::SxColorChipDualSelectionSlider (juce::String name, juce::Component* popupParent,
                                                                juce::String caption, juce::String secondCaption,
                                                                uint32_t* colorValuePointer, bool dialogForm)
    : SxSlider (name, popupParent),
      mColorValuePointer (colorValuePointer)
{
    jassert (colorValuePointer != nullptr);
    // The row spans its parent's full width and is 44 high.
    setBounds (juce::String ("0, 0, left + parent.width, top + 44"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelSliderLabel", caption);
    mSecondLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelTwoSlidersLabelSecondary", secondCaption);
    // Every position hangs on half of W - 50. With W = 300, the second caption starts at 125, the
    // first slider covers 5..125, the second slider 130..245 and the chip 250..294.
    mSecondLabel->setBounds (juce::String ("((parent.width - 5 - 45) / 2), 0, left + 190, top + 23"));

    mSecondSlider = SxSliderRowParts::addExtraSlider (*this, name, popupParent);
    mSlider->setBounds (juce::String ("5, 10, left + ((parent.width - 5 - 45) / 2) - 5, top + 34"));
    mSecondSlider->setBounds (juce::String ("((parent.width - 5 - 45) / 2) + 5, 10, "
                                            "left + ((parent.width - 5 - 45) / 2) - 10, top + 34"));

    mColorPicker = addSliderRowColorChip (*this, name + "Color", this, dialogForm);
    mColorPicker->setBounds (juce::String ("parent.width - 5 - 45, 16, left + 44, top + 23"));
}

SxColorChipDualSelectionSlider::~SxColorChipDualSelectionSlider()
{
    deleteAllChildren();
}

void SxColorChipDualSelectionSlider::colorPickerChanged (juce::Component*, uint32_t packedColor)
{
    // As in the single-chip round row, the sender reported is the row.
    applySliderRowChipChange (mColorValuePointer, packedColor, mControlChangedCallback, this, *this);
}

void SxColorChipDualSelectionSlider::update()
{
    mSlider->refreshFromValuePointer();
    mSecondSlider->refreshFromValuePointer();
    showBoundColour (mColorPicker, mColorValuePointer);
}

void SxColorChipDualSelectionSlider::setControlEnabled (bool enabled)
{
    // Only the two sliders are switched; the chip and the captions are left as they are.
    mSlider->setControlEnabled (enabled);
    mSecondSlider->setControlEnabled (enabled);
}

void SxColorChipDualSelectionSlider::setColorValuePointer (uint32_t* colorValuePointer)
{
    // A null pointer is ignored without an assertion and keeps the old binding.
    if (colorValuePointer != nullptr)
        mColorValuePointer = colorValuePointer;
}

// Only the second slider is rebound; the first slider keeps its own pointer.
void SxColorChipDualSelectionSlider::setSecondValuePointer (float* value)   { mSecondSlider->setValuePointer (value); }

void SxColorChipDualSelectionSlider::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    // A null listener is ignored, so neither slider gets it.
    if (listener == nullptr)
        return;

    mSlider->addListener (listener);
    mSecondSlider->addListener (listener);
}

//==============================================================================
SxTwoColorChipSelectionSlider::SxTwoColorChipSelectionSlider (juce::String name, juce::Component* popupParent,
                                                              juce::String caption, uint32_t* colorValuePointer,
                                                              uint32_t* secondColorValuePointer, bool dialogForm)
    : SxSlider (name, popupParent),
      mColorValuePointer (colorValuePointer),
      mSecondColorValuePointer (secondColorValuePointer)
{
    jassert (colorValuePointer != nullptr && secondColorValuePointer != nullptr);
    setBounds (juce::String ("0, 0, left + parent.width - 5, top + 44"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelSliderLabel", caption);
    // With W = 300, the slider covers 5..190 and the chips cover 197..241 and 251..295.
    mSlider->setBounds (juce::String ("5, 10, left + parent.width - 5 - 110, top + 34"));

    mColorPicker = addSliderRowColorChip (*this, name + "Color", this, dialogForm);
    mColorPicker->setBounds (juce::String ("parent.width - 5 - 98, 12, left + 44, top + 23"));
    mSecondColorPicker = addSliderRowColorChip (*this, name + "Color2", this, dialogForm);
    mSecondColorPicker->setBounds (juce::String ("parent.width - 5 - 44, 12, left + 44, top + 23"));
}

SxTwoColorChipSelectionSlider::~SxTwoColorChipSelectionSlider()
{
    deleteAllChildren();
}

void SxTwoColorChipSelectionSlider::colorPickerChanged (juce::Component* sender, uint32_t packedColor)
{
    // Only identity is matched here: a chip's name plays no part, unlike in the dual-picker round
    // row.
    uint32_t* target = sender == mColorPicker ? mColorValuePointer
                     : sender == mSecondColorPicker ? mSecondColorValuePointer : nullptr;
    // The reported sender is always the row, whichever chip changed.
    applySliderRowChipChange (target, packedColor, mControlChangedCallback, this, *this);
}

void SxTwoColorChipSelectionSlider::update()
{
    mSlider->refreshFromValuePointer();
    showBoundColour (mColorPicker, mColorValuePointer);
    showBoundColour (mSecondColorPicker, mSecondColorValuePointer);
}

void SxTwoColorChipSelectionSlider::setColorValuePointer (uint32_t* colorValuePointer)
{
    if (colorValuePointer != nullptr)
        mColorValuePointer = colorValuePointer;
}

void SxTwoColorChipSelectionSlider::setSecondColorValuePointer (uint32_t* colorValuePointer)
{
    // As with the first colour, a null pointer leaves the current binding.
    if (colorValuePointer != nullptr)
        mSecondColorValuePointer = colorValuePointer;
}
