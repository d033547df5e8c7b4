#pragma once

#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxSimpleComponents.h"

class SxNewProjectWizard;

/** A colour packed as the toolkit packs them: bytes in memory alpha, red, green, blue. */
constexpr juce::uint32 sxPackColour (int r, int g, int b, int a = 255) noexcept
{
    return (juce::uint32) (a & 255) | ((juce::uint32) (r & 255) << 8) | ((juce::uint32) (g & 255) << 16)
         | ((juce::uint32) (b & 255) << 24);
}

//==============================================================================
/**
    One of the new-project wizard's size choices: a rectangular outline with a centred
    caption. The wizard keeps exactly one of them selected.

    A press darkens it while the mouse stays over it; a release over it selects it and
    tells the owner, which deselects the others. A selected button ignores the mouse.
*/
class SxNewProjectImageSizeButton  : public SxComponent
{
public:
    SxNewProjectImageSizeButton (const juce::String& text, SxControlChangedCallback* changeCallback);

    /** Stores the state; repaints only when asked to. */
    virtual void setSelected (bool shouldBeSelected, bool repaintNow);

    bool isSelected() const noexcept              { return selected; }
    bool isHovered() const noexcept               { return hovered; }
    juce::Label* getCaption() const noexcept      { return caption; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Told when the user selects the button (not owned). */
    SxControlChangedCallback* changeCallback;

    static constexpr juce::uint8 hoverGrey = 80;
    static juce::Colour accentColour()            { return juce::Colour (81, 196, 212); }
    static constexpr float outlineThickness = 3.0f;

private:
    bool isInside (const juce::MouseEvent&) const;

    bool selected = false;
    bool hovered = false;
    juce::Label* caption = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNewProjectImageSizeButton)
};

//==============================================================================
/**
    The wizard's small number box for the custom width or height: it shows its value
    as a label and turns into a text editor (at most four of "0123456789+-") when
    clicked. An edit is reported when the user presses Return or leaves the box.
*/
class SxNewProjectTextBoxItem  : public SxComponent,
                                 public juce::Button::Listener,
                                 public juce::TextEditor::Listener
{
public:
    SxNewProjectTextBoxItem (const juce::String& text, SxControlChangedCallback* changeCallback);
    ~SxNewProjectTextBoxItem() override;

    /** Empty: a subclass may react to buttons. */
    virtual void onButtonClicked (juce::Button*) {}

    /** Creates the children; called once, after the box is named. */
    virtual void buildItem();

    /** Shows the white backdrop and the editor with the label's text, and gives the
        editor the keyboard focus. */
    void startEditing();

    /** The label's text (what the owner reads as the value). */
    juce::String getText() const;

    /** Whether the editor is showing. */
    bool isEditing() const noexcept                { return editor != nullptr && editor->isVisible(); }

    juce::Label* getLabel() const noexcept         { return label; }
    juce::TextEditor* getEditor() const noexcept   { return editor; }
    juce::Component* getBackdrop() const noexcept  { return backdrop; }

    void buttonClicked (juce::Button* b) override  { onButtonClicked (b); }
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    /** Told when an edit ends (not owned). */
    SxControlChangedCallback* changeCallback;

    /** The wizard whose "preset just chosen" flag silences the next focus loss (not
        owned; may be null). */
    SxNewProjectWizard* owningWizard = nullptr;

    /** The characters the box accepts and how many. */
    static constexpr int maxCharacters = 4;
    static constexpr const char* allowedCharacters = "0123456789+-";

private:
    /** Ends the edit: the label takes the editor's text and the editor hides. */
    void finishEditing();

    SxLabel* label = nullptr;
    juce::TextEditor* editor = nullptr;
    SxColorComponent* backdrop = nullptr;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNewProjectTextBoxItem)
};
