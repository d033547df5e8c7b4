#pragma once

#include "SxSlider.h"

class SxColorComponent;
class SxLabel;

//==============================================================================
/** Told when an editable number's field is committed. Never deleted through the
    number. */
class EditableNumberCallback
{
public:
    virtual ~EditableNumberCallback() = default;

    /** Return was pressed in the field: the typed text and its value held to the range. */
    virtual void editableNumberReturnKeyPressed (juce::String text, int value);

    /** The field lost the keyboard focus while editing: as above. */
    virtual void editableNumberFocusLost (juce::String text, int value);

    /** Not called by the number; for owners that share this interface with others. */
    virtual void editableNumberEditingStarted();
    virtual void editableNumberEditingCancelled();
};

//==============================================================================
/**
    A whole number in a small dark box that turns into a text field when clicked.
    The field takes at most 4 characters of "0123456789+-"; Return or leaving the
    field commits it once: the display takes the typed text and the owner hears the
    text and its value held to the range (an empty field is 0, held to the range).
    Escape alone does not end editing.
*/
class EditableNumber  : public SxComponent,
                        public juce::Button::Listener,
                        public juce::TextEditor::Listener
{
public:
    EditableNumber (juce::String text, EditableNumberCallback* owner);
    ~EditableNumber() override;

    /** The bounds for getValue, each truncated to a whole number. */
    virtual void setRange (double minimum, double maximum);

    /** Does nothing: the number listens to no button. */
    void buttonClicked (juce::Button*) override;

    /** The field's text as a whole number, held to the range. */
    virtual int getValue();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    /** Starts editing: highlight, field with the shown text, keyboard focus. */
    void mouseUp (const juce::MouseEvent&) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    bool isEditing() const noexcept                         { return editing; }
    int getMinimum() const noexcept                         { return minimum; }
    int getMaximum() const noexcept                         { return maximum; }

    SxColorComponent* getBackground() const noexcept        { return background; }
    SxColorComponent* getEditHighlight() const noexcept     { return editHighlight; }
    SxLabel* getDisplay() const noexcept                    { return display; }
    juce::TextEditor* getEditor() const noexcept            { return editor; }

    /** The characters and length the field accepts. */
    static constexpr const char* allowedCharacters = "0123456789+-";
    static constexpr int maxCharacters = 4;

protected:
    juce::String text;
    EditableNumberCallback* owner;

private:
    /** Ends editing; false when it had already ended (so a commit is reported once). */
    bool finishEditing();

    SxColorComponent* background = nullptr;
    SxColorComponent* editHighlight = nullptr;
    SxLabel* display = nullptr;
    juce::TextEditor* editor = nullptr;
    int minimum = -100, maximum = 100;
    bool editing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableNumber)
};

//==============================================================================
/** The same box, never editable. */
class NonEditableNumber  : public EditableNumber
{
public:
    using EditableNumber::EditableNumber;

    /** Does nothing. */
    void mouseUp (const juce::MouseEvent&) override;
};

//==============================================================================
/**
    A caption, a slider and an editable number kept in step: dragging shows the value
    in the number at every step, a committed number moves the slider. In percent mode
    (ranges up to 1) the number is the value times 100.

    The owner's slider listener (one, set with addListener) hears only at the end of
    a drag and when a typed number is committed by leaving the field.
*/
class SxLabelSliderPro  : public SxSlider,
                          public EditableNumberCallback
{
public:
    SxLabelSliderPro (juce::String name, juce::Component* popupParent, juce::String labelText);
    ~SxLabelSliderPro() override;

    /** Stores the listener (a later call replaces it); it is not put on the slider. */
    void addListener (juce::Slider::Listener* listener) override;

    /** The slider's setValue, then the number. */
    virtual void setValue (double value, juce::NotificationType notification);

    /** The slider's range, then the number's (percent for a maximum up to 1). The
        slider keeps interval 0: the number range sets its range again. */
    virtual void setRange (double minimum, double maximum, double interval);

    /** The number's range: the bounds truncated, or in percent mode times 100 and
        rounded (so 0..0.5 gives 0..50). */
    virtual void setNumberRange (double minimum, double maximum, bool percent);

    /** Shows the slider's value (times 100, rounded, in percent mode) in the number. */
    virtual void updateNumberBox();

    /** The bound value again, then the number. */
    void update() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void editableNumberReturnKeyPressed (juce::String text, int value) override;
    void editableNumberFocusLost (juce::String text, int value) override;

    SxLabel* getCaption() const noexcept                    { return caption; }
    EditableNumber* getNumberBox() const noexcept           { return numberBox; }
    bool isPercentMode() const noexcept                     { return percentMode; }
    int getNumberMinimum() const noexcept                   { return numberMinimum; }
    int getNumberMaximum() const noexcept                   { return numberMaximum; }

protected:
    SxLabel* caption = nullptr;
    EditableNumber* numberBox = nullptr;
    int numberMinimum = -100, numberMaximum = 100;
    bool percentMode = true;
    juce::Slider::Listener* sliderListener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSliderPro)
};
