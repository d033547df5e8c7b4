/*
 * Implements an editable whole-number box and a slider that pairs it with a caption. The box
 * stacks four children over its whole area: a grey background, a white highlight shown while
 * editing, a label showing the value, and a hidden text field. A mouse up opens the field. Return
 * or focus loss closes it once through finishEditing and reports the typed text and its range-held
 * value to the owner. SxLabelSliderPro owns one such box and mirrors the slider's value into it,
 * as percent when the maximum is at most 1. It moves the slider when a number is committed and
 * tells its one stored listener only at drag end and on focus loss.
 */
#include "EditableNumber.h"

#include "SxRoundRectangleButton.h"
#include "toolkit/base/SxSimpleComponents.h"

namespace
{
    const juce::Colour proCaptionColour (250, 250, 250);
    const juce::Colour proCaptionHoverColour (87, 195, 211);
    // Relative bounds "x, y, right, bottom" that make a child fill its parent and follow its size.
    const char* const wholeAreaBounds = "0, 0, left + parent.width, top + parent.height";
}

//==============================================================================
void EditableNumberCallback::editableNumberReturnKeyPressed (juce::String, int) {}
void EditableNumberCallback::editableNumberFocusLost (juce::String, int) {}
void EditableNumberCallback::editableNumberEditingStarted() {}
void EditableNumberCallback::editableNumberEditingCancelled() {}

//==============================================================================
EditableNumber::EditableNumber (juce::String initialText, EditableNumberCallback* numberOwner)
    : SxComponent ({}),
      text (initialText),
      owner (numberOwner)
{
    background = new SxColorComponent();
    addAndMakeVisible (background);
    background->setColor (SxRoundRectangleButton::packColour (65, 65, 65));
    // Opaque, so nothing behind the box needs painting.
    background->setOpaque (true);
    background->setBounds (juce::String (wholeAreaBounds));

    editHighlight = new SxColorComponent();
    addAndMakeVisible (editHighlight);
    editHighlight->setColor (SxRoundRectangleButton::packColour (255, 255, 255));
    editHighlight->setBounds (juce::String (wholeAreaBounds));
    editHighlight->setVisible (false);

    display = new SxLabel ({}, {});
    display->setText (text, juce::dontSendNotification);
    display->setBounds (juce::String (wholeAreaBounds));
    addAndMakeVisible (display);
    display->setFont (juce::Font (12.0f));
    display->setJustificationType (juce::Justification::right);
    display->setColour (juce::Label::textColourId, juce::Colours::white);
    // Listening to the label and its children lets a click on the shown text reach mouseUp and
    // start editing.
    display->addMouseListener (this, true);

    editor = new juce::TextEditor ("EditableNumberTextEditor", 0);
    addAndMakeVisible (editor);
    editor->setBounds (juce::String (wholeAreaBounds));
    editor->setMultiLine (false, true);
    editor->addListener (this);
    editor->setBorder (juce::BorderSize<int> (0));
    editor->setText (text, false);
    editor->setVisible (false);
    editor->applyFontToAllText (juce::Font (12.0f));
    // Selecting all on focus lets a typed value replace the old one at once.
    editor->setSelectAllWhenFocused (true);
    // Four characters of the allowed set fit values such as "+100" or "-100", the ends of the
    // default range.
    editor->setInputRestrictions (maxCharacters, allowedCharacters);
}

EditableNumber::~EditableNumber()
{
    // Listeners are removed before deleteAllChildren destroys the field and label.
    editor->removeListener (this);
    display->removeMouseListener (this);
    deleteAllChildren();
}

void EditableNumber::setRange (double newMinimum, double newMaximum)
{
    // Truncates toward zero: 0.9 gives 0 and -2.5 gives -2.
    minimum = (int) newMinimum;
    maximum = (int) newMaximum;
}

void EditableNumber::buttonClicked (juce::Button*) {}

// jmin and jmax accept reversed bounds: after setRange (100, -100), the text "150" still gives
// 100.
int EditableNumber::getValue()
{
    // A bare sign or an empty field reads 0; the range then holds it.
    return juce::jlimit (juce::jmin (minimum, maximum), juce::jmax (minimum, maximum),
                         editor->getText().getIntValue());
}

void EditableNumber::mouseDown (const juce::MouseEvent&) {}
void EditableNumber::mouseDrag (const juce::MouseEvent&) {}

void EditableNumber::mouseUp (const juce::MouseEvent&)
{
    editing = true;
    editHighlight->setVisible (true);
    // The change message this sends reaches textEditorTextChanged, which ignores it.
    editor->setText (display->getText(), true);
    editor->setVisible (true);
    editor->grabKeyboardFocus();
}

bool EditableNumber::finishEditing()
{
    // Hiding the field takes its focus away, which would report the same commit a
    // second time: only the first of Return and focus loss counts.
    if (! editing)
        return false;

    editing = false;
    display->setText (editor->getText(), juce::dontSendNotification);
    editor->setVisible (false);
    return true;
}

void EditableNumber::textEditorTextChanged (juce::TextEditor&) {}
void EditableNumber::textEditorEscapeKeyPressed (juce::TextEditor&) {}

void EditableNumber::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Text and value are read before finishEditing hides the field. With range -100..100, a typed
    // "250" reports the text "250" and the value 100.
    const auto typed = editor->getText();
    const int value = getValue();

    if (! finishEditing())
        return;

    if (owner != nullptr)
        owner->editableNumberReturnKeyPressed (typed, value);

    editHighlight->setVisible (false);
}

void EditableNumber::textEditorFocusLost (juce::TextEditor&)
{
    const auto typed = editor->getText();
    const int value = getValue();

    if (! finishEditing())
        return;

    if (owner != nullptr)
        owner->editableNumberFocusLost (typed, value);

    editHighlight->setVisible (false);
}

void NonEditableNumber::mouseUp (const juce::MouseEvent&) {}

//==============================================================================
SxLabelSliderPro::SxLabelSliderPro (juce::String name, juce::Component* popupParent, juce::String labelText)
    : SxSlider (name, popupParent)
{
    // Fills the parent's width and is 34 pixels tall.
    setBounds (juce::String ("0, 0, left + parent.width, top + 34"));

    caption = new SxLabel ("SxLabelSliderProLabel", labelText);
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, proCaptionColour);
    addAndMakeVisible (caption);
    caption->setSize (80, 23);
    caption->setTopLeftPosition (0, 0);
    caption->setJustificationType (juce::Justification::right);
    caption->setInterceptsMouseClicks (false, false);
    caption->addMouseListener (this, false);

    // The slider starts right of the 80-pixel caption and ends 41 pixels short of the right edge,
    // leaving room for the 36-pixel number box.
    mSlider->setBounds (juce::String (caption->getWidth()) + ", -4, parent.width - 41, top + 34");

    numberBox = new EditableNumber ("+0", this);
    addAndMakeVisible (numberBox);
    // Right-aligned 1 pixel from the edge: x is width minus 37, 36 wide and 18 tall.
    numberBox->setBounds (juce::String ("parent.width - 1 - 36, 2, left + 36, top + 18"));
    // The box's background stays hidden until the mouse moves over the control, in mouseMove.
    numberBox->getBackground()->setVisible (false);
    // Mouse moves over the number's parts and the slider come here, so hovering any of them lights
    // the caption.
    numberBox->getEditor()->addMouseListener (this, true);
    numberBox->getDisplay()->addMouseListener (this, true);
    mSlider->addMouseListener (this, true);

    mSlider->setChangeNotificationOnlyOnRelease (false);
    mSlider->setPopupDisplayEnabled (false, false, nullptr);
}

SxLabelSliderPro::~SxLabelSliderPro()
{
    caption->removeMouseListener (this);
    numberBox->getEditor()->removeMouseListener (this);
    numberBox->getDisplay()->removeMouseListener (this);
    mSlider->removeMouseListener (this);
    deleteAllChildren();
}

void SxLabelSliderPro::addListener (juce::Slider::Listener* listener)
{
    sliderListener = listener;
}

void SxLabelSliderPro::setValue (double value, juce::NotificationType notification)
{
    mSlider->setValue (value, notification);
    updateNumberBox();
}

void SxLabelSliderPro::setRange (double minimum, double maximum, double interval)
{
    mSlider->setRange (minimum, maximum, interval);
    // Percent mode is chosen from the maximum alone: a 0..1 range counts as percent, a 0..2 range
    // does not.
    setNumberRange (minimum, maximum, maximum <= 1.0);
    updateNumberBox();
}

void SxLabelSliderPro::setNumberRange (double minimum, double maximum, bool percent)
{
    percentMode = percent;

    // Fractional bounds in percent mode are scaled before rounding, so a 0..0.5
    // slider takes the numbers 0..50 that it shows.
    if (percentMode)
    {
        numberMinimum = juce::roundToInt (minimum * 100.0);
        numberMaximum = juce::roundToInt (maximum * 100.0);
    }
    else
    {
        numberMinimum = (int) minimum;
        numberMaximum = (int) maximum;
    }

    mSlider->setRange (minimum, maximum, 0.0);
    numberBox->setRange (numberMinimum, numberMaximum);
}

void SxLabelSliderPro::updateNumberBox()
{
    // numberBox is null until the constructor creates it.
    if (mSlider == nullptr || numberBox == nullptr)
        return;

    double v = mSlider->getValue();

    // For example, 0.456 becomes 46. Outside percent mode, the int cast shows 12.7 as 12.
    if (percentMode)
        v = (double) juce::roundToInt (v * 100.0);

    const auto shown = juce::String::formatted ("%d", (int) v);
    numberBox->getDisplay()->setText (shown, juce::dontSendNotification);
    // Display and field both get the text, so the next edit starts from the current value.
    numberBox->getEditor()->setText (shown, false);
}

void SxLabelSliderPro::update()
{
    SxSlider::update();
    updateNumberBox();
}

void SxLabelSliderPro::mouseMove (const juce::MouseEvent&)
{
    caption->setColour (juce::Label::textColourId, proCaptionHoverColour);
    numberBox->getBackground()->setVisible (true);
}

void SxLabelSliderPro::mouseExit (const juce::MouseEvent&)
{
    numberBox->getBackground()->setVisible (false);
    caption->setColour (juce::Label::textColourId, proCaptionColour);
}

void SxLabelSliderPro::mouseEnter (const juce::MouseEvent&) {}
void SxLabelSliderPro::mouseDown (const juce::MouseEvent&) {}
void SxLabelSliderPro::mouseDrag (const juce::MouseEvent&) {}
void SxLabelSliderPro::mouseUp (const juce::MouseEvent&) {}

void SxLabelSliderPro::sliderValueChanged (juce::Slider*)
{
    updateNumberBox();
}

void SxLabelSliderPro::sliderDragEnded (juce::Slider*)
{
    if (sliderListener != nullptr)
        sliderListener->sliderValueChanged (mSlider);
}

void SxLabelSliderPro::editableNumberReturnKeyPressed (juce::String, int value)
{
    // In percent mode a committed 50 sets 0.5. The notification is async, so update() is what
    // refreshes the number straight away.
    mSlider->setValue (percentMode ? value / 100.0 : (double) value, juce::sendNotificationAsync);
    update();
}

void SxLabelSliderPro::editableNumberFocusLost (juce::String text, int value)
{
    // Focus loss commits as Return does, and it also tells the stored listener, which Return alone
    // does not.
    editableNumberReturnKeyPressed (text, value);

    if (sliderListener != nullptr)
        sliderListener->sliderValueChanged (mSlider);
}
