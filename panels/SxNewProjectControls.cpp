/*
 * Implements two small controls used by the new-project wizard. The size button draws a square
 * outline: a press fills it grey while the mouse stays over it, and a selected button is filled
 * with the accent colour. A release inside an unselected button selects it and reports through its
 * change callback; after that it ignores the mouse until its owner deselects it. The number box
 * shows its value in a label and, when clicked, lays a white backdrop and a restricted text editor
 * over it. Return or a focus loss copies the editor's text back to the label and reports the edit,
 * unless the owning wizard's preset flag silences that focus loss.
 */
#include "SxNewProjectControls.h"

#include "SxNewProjectWizard.h"

namespace
{
    const juce::Colour captionColour (250, 250, 250);

    /** The box's editor: Tab must not move the focus to a sibling, so the box keeps it
        until Return or a click elsewhere ends the edit. */
    class NumberBoxEditor  : public juce::TextEditor
    {
    public:
        using juce::TextEditor::TextEditor;

        // Returning true for Tab marks the key as used, so the base editor never acts on it; every
        // other key gets the standard handling.
        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key.getKeyCode() == juce::KeyPress::tabKey)
                return true;

            return juce::TextEditor::keyPressed (key);
        }
    };
}

//==============================================================================
SxNewProjectImageSizeButton::SxNewProjectImageSizeButton (const juce::String& text,
                                                          SxControlChangedCallback* callback)
    : SxComponent ({}), changeCallback (callback)
{
    caption = new juce::Label ("sxNewProjectImageSizeButtonLabel", text);
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, captionColour);
    caption->setJustificationType (juce::Justification::centred);
    // The label covers the whole button, so without this it would take the clicks and the button's
    // mouse handlers would never run.
    caption->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);
    caption->setBounds ("0, 0, left + parent.width, top + parent.height");
}

void SxNewProjectImageSizeButton::setSelected (bool shouldBeSelected, bool repaintNow)
{
    // The caller decides when to repaint: mouseUp sets the state without repainting and repaints
    // once, after it has also cleared the hover.
    selected = shouldBeSelected;

    if (repaintNow)
        repaint();
}

void SxNewProjectImageSizeButton::paint (juce::Graphics& g)
{
    juce::Path box;
    box.addRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight());

    if (hovered)
    {
        g.setColour (juce::Colour (hoverGrey, hoverGrey, hoverGrey));
        g.fillPath (box);
    }

    // The selected fill is drawn after the hover fill, so it covers the grey when both flags are
    // set.
    if (selected)
    {
        g.setColour (accentColour());
        g.fillPath (box);
    }

    // The outline is stroked on every paint, whatever the state.
    g.setColour (accentColour());
    g.strokePath (box, juce::PathStrokeType (outlineThickness, juce::PathStrokeType::mitered,
                                             juce::PathStrokeType::butt));
}

bool SxNewProjectImageSizeButton::isInside (const juce::MouseEvent& e) const
{
    // Both edges count: a release exactly on the right or bottom edge still selects.
    const auto p = e.position;
    // Worked example for a 55 x 55 button: a release at (55, 20) is inside, and one at (55.5, 20)
    // is not.
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= (float) getWidth() && p.y <= (float) getHeight();
}

void SxNewProjectImageSizeButton::mouseDown (const juce::MouseEvent&)
{
    // A selected button takes no presses, so it can never report itself a second time.
    if (selected)
        return;

    hovered = true;
    repaint();
}

void SxNewProjectImageSizeButton::mouseDrag (const juce::MouseEvent& e)
{
    if (selected)
        return;

    // Dragging off the button clears the highlight and dragging back restores it, so only a
    // release that ends over the button counts.
    hovered = isInside (e);
    repaint();
}

void SxNewProjectImageSizeButton::mouseUp (const juce::MouseEvent& e)
{
    // hovered is set only by a press on this button while it is unselected, so all three
    // conditions must hold before it reports.
    if (selected || ! hovered || ! isInside (e))
        return;

    // The state is set without repainting and the hover is cleared, so the single repaint shows
    // only the accent fill.
    setSelected (true, false);
    hovered = false;
    repaint();

    // The report comes last, once the state is final. The wizard's handler deselects all the
    // buttons and then selects this one again.
    if (changeCallback != nullptr)
        changeCallback->controlChanged (this);
}

//==============================================================================
SxNewProjectTextBoxItem::SxNewProjectTextBoxItem (const juce::String& initialText, SxControlChangedCallback* callback)
    : SxComponent ({}), changeCallback (callback), text (initialText)
{
}

// Unregistering stops the editor and the label from calling back into this box after it is
// destroyed.
SxNewProjectTextBoxItem::~SxNewProjectTextBoxItem()
{
    if (editor != nullptr)
        editor->removeListener (this);

    if (label != nullptr)
        label->removeMouseListener (this);
}

void SxNewProjectTextBoxItem::buildItem()
{
    // A second call returns at once, so the children are built only once.
    if (label != nullptr)
        return;

    const juce::String fill ("0, 0, left + parent.width, top + parent.height");

    // A dark ground lies under the white label text and is always visible.
    auto* ground = new SxColorComponent();
    ground->setColor (sxPackColour (77, 77, 77));
    addAndMakeVisible (ground);
    ground->setBounds (fill);

    // Hidden until an edit starts, when it whitens the box behind the editor.
    backdrop = new SxColorComponent();
    backdrop->setColor (sxPackColour (255, 255, 255));
    addChildComponent (backdrop);
    backdrop->setBounds (fill);

    label = new SxLabel ({}, {});
    label->setText (text, juce::dontSendNotification);
    addAndMakeVisible (label);
    label->setBounds (fill);
    label->setFont (juce::Font (12.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    // A click on the label reaches the box, which starts the edit.
    label->addMouseListener (this, true);

    // The editor is added hidden; it appears only between startEditing and the end of the edit.
    editor = new NumberBoxEditor ("SxNewProjectTextBoxItemTextEditor");
    addChildComponent (editor);
    editor->setBounds (fill);
    editor->setMultiLine (false, true);
    editor->addListener (this);
    editor->setBorder (juce::BorderSize<int> (0));
    editor->setText (text, true);
    editor->setSelectAllWhenFocused (true);
    // At most four characters from the allowed set get through, so typing 12345 leaves 1234 and
    // letters are dropped.
    editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maxCharacters, allowedCharacters), true);
    editor->setFont (juce::Font (12.0f));
    editor->applyFontToAllText (juce::Font (12.0f));
}

juce::String SxNewProjectTextBoxItem::getText() const
{
    // Before buildItem runs, the constructor's text is returned. After it, the label holds the
    // last edit that was typed or finished.
    return label != nullptr ? label->getText() : text;
}

void SxNewProjectTextBoxItem::startEditing()
{
    // Does nothing before buildItem has created the children.
    if (editor == nullptr)
        return;

    // A size preset chosen while no box was being edited must not silence this edit's
    // report later on.
    if (owningWizard != nullptr)
        owningWizard->sizePresetJustChosen = false;

    backdrop->setVisible (true);
    // Each edit starts from the value the label shows now.
    editor->setText (label->getText(), true);
    editor->setVisible (true);
    // Because select-all-when-focused is on, the focus grab selects the whole value, so the first
    // key typed replaces it.
    editor->grabKeyboardFocus();
}

void SxNewProjectTextBoxItem::mouseUp (const juce::MouseEvent&)
{
    startEditing();
}

void SxNewProjectTextBoxItem::finishEditing()
{
    label->setText (editor->getText(), juce::dontSendNotification);
    editor->setVisible (false);
}

void SxNewProjectTextBoxItem::textEditorTextChanged (juce::TextEditor&)
{
    // The label follows every keystroke, and the white backdrop shows only until the first change.
    label->setText (editor->getText(), juce::dontSendNotification);
    backdrop->setVisible (false);
}

void SxNewProjectTextBoxItem::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Hiding the editor takes its focus away; that focus loss finds the edit over and
    // does not report a second time.
    finishEditing();

    // The report comes after finishEditing, so an owner that reads getText gets the new value.
    if (changeCallback != nullptr)
        changeCallback->controlChanged (this);

    // Return can end an edit that startEditing began, so the backdrop is hidden here as well.
    if (backdrop != nullptr)
        backdrop->setVisible (false);
}

void SxNewProjectTextBoxItem::textEditorFocusLost (juce::TextEditor&)
{
    // A hidden editor means Return has already ended and reported the edit, so only the backdrop
    // is cleared.
    if (! editor->isVisible())
    {
        backdrop->setVisible (false);
        return;
    }

    finishEditing();

    // Reporting would make the wizard read both boxes and switch back to the custom size. While
    // the preset flag is set, the edit ends without that report, so the preset size just stored is
    // kept.
    const bool silenced = owningWizard != nullptr && owningWizard->sizePresetJustChosen;

    if (! silenced && changeCallback != nullptr)
    {
        // The callback may delete this box. The safe pointer then becomes null, and the method
        // stops before it touches any member.
        juce::Component::SafePointer<SxNewProjectTextBoxItem> self (this);
        changeCallback->controlChanged (this);

        if (self == nullptr)
            return;
    }

    // The flag is used up here, so it silences only one focus loss.
    if (owningWizard != nullptr)
        owningWizard->sizePresetJustChosen = false;

    backdrop->setVisible (false);
}
