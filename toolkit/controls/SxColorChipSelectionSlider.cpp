/*
 * Builds the captioned slider row with its chip and keeps the chip in step with the bound colour.
 * A chip change is written through the pointer and reported, and then update() redraws the slider
 * and the chip from the bound values. Every child is placed with a relative-position string, so
 * the layout follows the row's width.
 */
#include "SxColorChipSelectionSlider.h"

SxColorChipSelectionSlider::SxColorChipSelectionSlider (juce::String name, juce::Component* popupParent,
                                                        juce::String captionText, uint32_t* colorValuePointer,
                                                        bool dialogForm, bool compact)
    : SxSlider (name, popupParent),
      mColorValuePointer (colorValuePointer)
{
    // The row reads and writes the bound colour without further tests.
    jassert (colorValuePointer != nullptr);

    // The row's width follows its parent and its height is fixed: the third and fourth values are
    // the right and bottom edges.
    setBounds (juce::String ("0, 0, left + parent.width, top + 44"));

    mLabel = new juce::Label ("SxLabelSliderLabel", captionText);
    mLabel->setFont (juce::Font (12.0f));
    mLabel->setColour (juce::Label::textColourId, juce::Colour (0xfffafafa));
    addAndMakeVisible (mLabel);
    mLabel->setSize (190, 23);
    mLabel->setTopLeftPosition (0, 0);
    mLabel->setJustificationType (juce::Justification::left);
    mLabel->setInterceptsMouseClicks (false, false);

    // Here parent.width is the row's width W. The slider runs from 5 to W - 50, which leaves room
    // for the 44-wide chip at W - 45.
    mSlider->setBounds (juce::String ("5, 10, left + parent.width - 5 - 50, top + 34"));

    mColorPicker = new SxColorPicker (name + "Color", juce::Colours::white, juce::Colours::white, dialogForm);
    addAndMakeVisible (mColorPicker);
    mColorPicker->setBounds (juce::String ("parent.width - 1 - 44, 16, left + 44, top + 23"));
    // Setting the row as owner is what routes the chip's colours to colorPickerChanged.
    mColorPicker->owner = this;
    mColorPicker->setColor (packedFromColour (juce::Colour (135, 206, 250)));

    if (compact)
    {
        mLabel->setTopLeftPosition (0, 5);
        // In the compact form the slider runs from 60 to W - 60, to the right of the caption.
        mSlider->setBounds (juce::String ("60, 0, parent.width - 5 - 55, top + 34"));
        mColorPicker->setBounds (juce::String ("parent.width - 1 - 44, 6, left + 44, top + 23"));
    }
}

SxColorChipSelectionSlider::~SxColorChipSelectionSlider()
{
    deleteAllChildren();
    // The children are already deleted, so both pointers are reset.
    mColorPicker = nullptr;
    mLabel = nullptr;
}

void SxColorChipSelectionSlider::colorPickerChanged (juce::Component*, uint32_t packedColor)
{
    if (mColorValuePointer != nullptr)
        *mColorValuePointer = packedColor;

    if (mControlChangedCallback != nullptr)
        mControlChangedCallback->controlChanged (this);

    // update() runs last, so the chip is reloaded from the value that was just written.
    update();
}

void SxColorChipSelectionSlider::update()
{
    // Both parts are refreshed from the bound values, so no listener or callback hears of it.
    mSlider->refreshFromValuePointer();

    if (mColorValuePointer != nullptr)
        mColorPicker->setColor (*mColorValuePointer);

    mColorPicker->repaint();
}

void SxColorChipSelectionSlider::setColorValuePointer (uint32_t* colorValuePointer)
{
    jassert (colorValuePointer != nullptr);

    // Without assertions a null pointer leaves the old binding in place.
    if (colorValuePointer != nullptr)
        mColorValuePointer = colorValuePointer;
}
