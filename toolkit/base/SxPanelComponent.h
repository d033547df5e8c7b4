#pragma once

#include "SxSimpleComponents.h"
#include "EaseComponentAnimator.h"
#include "SxScroller.h"

class SxRoundRectangleButton;
class SxImageComponent;

//==============================================================================
/**
    The chrome of side panels and dialogs: a dark body framed by image strips and,
    unless switched off, a 27 px title bar with a centred light title.

    The owner sizes or places the panel, then calls buildPanel once.
*/
class SxPanelComponent  : public SxComponent
{
public:
    SxPanelComponent (bool noTitleBar, bool extraBottomMargin);

    /** Stores the title and shows it when the title label exists. */
    void setTitle (juce::String title);

    /** Builds the strips, insets, body colour and title bar. */
    virtual void buildPanel();

    /** Adds the title strip to the container and the title label to the panel. */
    virtual void createTitleBar (juce::Component* container);

    juce::Label* getTitleLabel() const noexcept     { return titleLabel; }

protected:
    bool noTitleBar, extraBottomMargin;

    /** Off: the body runs down over the bottom strip (a dialog with nothing to show
        there), leaving only the strip's rounded rim. Set before buildPanel. */
    bool bottomStrip = true;

    juce::String title;
    juce::Label* titleLabel = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPanelComponent)
};

/** A panel for dialogs: always with a title bar and no extra margin. */
class SxDialogPanelComponent  : public SxPanelComponent
{
public:
    SxDialogPanelComponent();

    /** Adds a flat title strip of the centre inset image. */
    virtual void createDialogTitleBar();
};

/** The parts every sliding dialog of the application shares. */
namespace SxDialogParts
{
    /** The OK ("Ok") and Cancel buttons, 71 x 22 at y either side of the dialog's
        centre, in the dialogs' colours, with the listener added. */
    void addButtons (juce::Component& dialog, juce::Button::Listener* listener, int y,
                     const juce::String& okName, const juce::String& cancelName,
                     SxRoundRectangleButton*& ok, SxRoundRectangleButton*& cancel);

    /** Escape acts as a click on Cancel and Return as one on OK (both used, even
        when the button is gone); other keys are not used. */
    bool keyPressed (const juce::KeyPress& key, juce::Button::Listener& dialog,
                     juce::Button* ok, juce::Button* cancel);

    /** Drops the layout expression and slides the dialog down (back-out, 450 ms) until
        24 px of it remain hidden above its parent's top edge. */
    void slideIn (juce::Component& dialog, EaseComponentAnimator& animator);

    /** Drops the layout expression and slides the dialog up and out of sight
        (back-in, 400 ms). */
    void slideOut (juce::Component& dialog, EaseComponentAnimator& animator);
}

//==============================================================================
class SxNamingDialog;

/** The owner of a naming dialog. */
class SxNamingDialogCallback
{
public:
    /** The text as typed (possibly empty) after OK; the dialog is deleted after this
        returns. Does nothing by default. */
    virtual void namingDialogFinished (juce::String name, SxNamingDialog* dialog);

protected:
    ~SxNamingDialogCallback() = default;
};

/**
    The modal dialog that asks for a name (of a preset, a project): slides down from
    the top of the main component, takes at most 20 letters, digits, underscores,
    hyphens and blanks, and hands the text to its owner after OK or Return once it
    has slid out. Cancel and Escape close it without telling the owner.

    It deletes itself when done; callers keep at most a non-owning pointer.
*/
class SxNamingDialog  : public SxDialogPanelComponent,
                        public juce::Button::Listener,
                        public juce::ChangeListener
{
public:
    /** The name is also the component ID. A null parent means the main component. */
    SxNamingDialog (juce::String name, SxNamingDialogCallback* owner, juce::String prompt,
                    juce::Component* parent = nullptr);
    ~SxNamingDialog() override;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    bool keyPressed (const juce::KeyPress&) override;

    static constexpr int maxNameLength = 20;
    static const char* const allowedCharacters;

    juce::TextEditor* getEditor() const noexcept                { return nameEditor; }
    SxRoundRectangleButton* getOkButton() const noexcept        { return okButton; }
    SxRoundRectangleButton* getCancelButton() const noexcept    { return cancelButton; }
    EaseComponentAnimator& getAnimator() noexcept               { return animator; }

private:
    friend class SxNameDialogPassMessage;

    SxNamingDialogCallback* owner;
    EaseComponentAnimator animator;
    juce::TextEditor* nameEditor = nullptr;
    SxRoundRectangleButton* okButton = nullptr;
    SxRoundRectangleButton* cancelButton = nullptr;
    juce::Component* clickedButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNamingDialog)
};

/** Hands a naming dialog's text to its owner from the message queue, then deletes
    the dialog; nothing happens when the dialog was deleted meanwhile. */
class SxNameDialogPassMessage  : public juce::CallbackMessage
{
public:
    SxNameDialogPassMessage (SxNamingDialog* dialog, juce::String text);
    void messageCallback() override;

private:
    juce::Component::SafePointer<SxNamingDialog> dialog;
    juce::String text;
};

//==============================================================================
class SxTextEditSimpleDialog;

/** The owner of a text dialog. */
class SxTextEditSimpleDialogCallback
{
public:
    /** The text after OK, told at once (before the slide-out). */
    virtual void textEditDialogFinished (juce::String text, SxTextEditSimpleDialog* dialog);

protected:
    ~SxTextEditSimpleDialogCallback() = default;
};

/** A 400 x 200 modal dialog for a multi-line text, built like the naming dialog. */
class SxTextEditSimpleDialog  : public SxDialogPanelComponent,
                                public juce::Button::Listener,
                                public juce::ChangeListener
{
public:
    SxTextEditSimpleDialog (juce::String name, SxTextEditSimpleDialogCallback* owner, juce::String initialText,
                            juce::Font font, bool multiLine);
    ~SxTextEditSimpleDialog() override;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::TextEditor* getEditor() const noexcept                { return editor; }
    SxRoundRectangleButton* getOkButton() const noexcept        { return okButton; }
    SxRoundRectangleButton* getCancelButton() const noexcept    { return cancelButton; }

private:
    SxTextEditSimpleDialogCallback* owner;
    EaseComponentAnimator animator;
    juce::TextEditor* editor = nullptr;
    SxRoundRectangleButton* okButton = nullptr;
    SxRoundRectangleButton* cancelButton = nullptr;
    juce::Component* clickedButton = nullptr;
    std::unique_ptr<SxScrollerLookAndFeel> editorLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTextEditSimpleDialog)
};

//==============================================================================
/**
    A top-bar button: an icon on a background that shows only on hover and press.
    With press-and-release reporting on, press, release and leaving while pressed are
    each reported to the main component.
*/
class SxMainMenuButton  : public SxImageButton
{
public:
    SxMainMenuButton (juce::String name, juce::Image icon, juce::String tooltip);

    /** Sets the background again, shown also when idle when selected. */
    void setSelected (bool selected);

    void setReportsPressAndRelease (bool shouldReport) noexcept    { reportsPressAndRelease = shouldReport; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Keeps the icon centred whatever size the layout gives the button. */
    void resized() override;

protected:
    bool reportsPressAndRelease = false;
    bool selected = false;
    bool pressed = false;

private:
    void setBackground (float normalOpacity);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainMenuButton)
};

/** A top-bar button with a count badge (1..9; 0 hides it). */
class SxNotifyButton  : public SxMainMenuButton
{
public:
    SxNotifyButton (juce::String name, juce::Image icon, juce::String tooltip);

    virtual void setCount (int count);

    int getCount() const noexcept                       { return count; }
    juce::ImageComponent* getBadge() const noexcept     { return badge; }
    juce::Label* getCountLabel() const noexcept         { return countLabel; }

private:
    int count = 0;
    juce::ImageComponent* badge = nullptr;
    juce::Label* countLabel = nullptr;
};

//==============================================================================
/** A check box: a square image and a caption, toggled by a click anywhere on it. */
class SxCheckbox  : public SxComponent,
                    public juce::Button::Listener
{
public:
    SxCheckbox (juce::String name, juce::String caption, SxControlChangedCallback* owner);

    bool isChecked() const;
    /** No notification. */
    void setChecked (bool checked);
    /** Toggles and tells the owner. */
    void buttonClicked (juce::Button*) override;
    /** Width to fit the caption, the framework toggle button's rule. */
    void changeWidthToFitText();

    SxCheckboxImageButton* getButton() const noexcept    { return button; }

private:
    juce::Image uncheckedImage, checkedImage;
    SxCheckboxImageButton* button = nullptr;
    SxControlChangedCallback* owner;
    juce::Label* captionLabel = nullptr;
    // Kept as well as the images: with missing art both images are null and could
    // not tell the states apart.
    bool checked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCheckbox)
};

//==============================================================================
/** A centred row of page dots, one of them highlighted. */
class SxCircleTabsComponent  : public SxComponent
{
public:
    explicit SxCircleTabsComponent (int count);

    /** Highlights dot index; out of range changes nothing. */
    virtual void setSelectedIndex (int index);
    virtual void buildDots();
    virtual void setCount (int count);

    const juce::Array<SxImageComponent*>& getDots() const noexcept     { return dots; }
    SxComponent* getHolder() const noexcept                             { return holder; }

private:
    int count;
    SxComponent* holder = nullptr;
    juce::Array<SxImageComponent*> dots;
};
