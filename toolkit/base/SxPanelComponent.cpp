/*
 * Builds the framed panels, slide-down dialogs and small controls of the toolkit. A panel tiles
 * its title, body and bottom strips from UI images inside a container that fills it, and keeps its
 * title label for later setTitle calls. The naming and text-edit dialogs build on it: each is
 * placed just above its parent's top edge, given a caption, an editor and OK/Cancel buttons, slid
 * down and put into the host's overlay. A click slides it back up, and the animator's change
 * message at the end of that slide finishes the dialog. The menu buttons report press and release
 * to the host, the notify button adds a count badge, and the checkbox and dot row redraw from
 * their own state.
 */
#include "SxPanelComponent.h"

#include "SxToolkitHost.h"
#include "SxUiImages.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxRoundRectangleButton.h"

namespace
{
    // Near-white text colour shared by panel titles, dialog captions and the notify badge's count.
    const juce::Colour captionColour (250, 250, 250);

    // Three tiles side by side, left and right ends plus a middle piece, marked opaque so nothing
    // behind them is painted.
    HorizontalTileComponent* makeTiles (const char* left, const char* middle, const char* right)
    {
        auto* tiles = new HorizontalTileComponent();
        tiles->leftImage = SxUiImages::get (left);
        tiles->middleImage = SxUiImages::get (middle);
        tiles->rightImage = SxUiImages::get (right);
        tiles->setOpaque (true);
        return tiles;
    }

    SxImageComponent* makeStretchedImage (const juce::String& name, const char* imageName)
    {
        auto* image = new SxImageComponent (name);
        image->setImage (SxUiImages::get (imageName));
        image->setImagePlacement (juce::RectanglePlacement::stretchToFit);
        return image;
    }

    // Forwards to the button class's own colour packing so the dialog buttons' colours are written
    // as plain RGB triples.
    juce::uint32 packed (juce::uint8 r, juce::uint8 g, juce::uint8 b)
    {
        return SxRoundRectangleButton::packColour (r, g, b);
    }

    /** The OK and Cancel buttons shared by the dialogs, 71 x 22 at y, either side of
        the centre. */
    void addDialogButtons (juce::Component& dialog, juce::Button::Listener* listener, int y,
                           const juce::String& okName, const juce::String& cancelName,
                           SxRoundRectangleButton*& ok, SxRoundRectangleButton*& cancel)
    {
        // OK uses the cyan fill with a darker pressed shade; Cancel is grey, with cyan as its
        // third colour. Both use corner size 3.
        ok = new SxRoundRectangleButton (okName, "Ok", {}, 3, packed (79, 195, 212), packed (79, 195, 212),
                                         packed (81, 196, 212), packed (61, 176, 192));
        cancel = new SxRoundRectangleButton (cancelName, "Cancel", {}, 3, packed (75, 75, 75), packed (75, 75, 75),
                                             packed (79, 195, 212), packed (59, 59, 59));
        ok->addListener (listener);
        cancel->addListener (listener);
        dialog.addAndMakeVisible (ok);
        dialog.addAndMakeVisible (cancel);
        // With the 400 px dialogs, OK starts at 400 / 2 + 5 = 205 and Cancel at 200 - 76 = 124,
        // ending at 195. That leaves a 10 px gap centred on x = 200.
        ok->setBounds (dialog.getWidth() / 2 + 5, y, 71, 22);
        cancel->setBounds (dialog.getWidth() / 2 - 76, y, 71, 22);
    }

    // A fixed 190 x 23 label, centred horizontally and placed so its centre sits at centreY times
    // the dialog's height. It lets clicks pass through to what lies below.
    juce::Label* makeCentredCaption (juce::Component& dialog, const juce::String& text, float centreY)
    {
        auto* label = new juce::Label ("savePresetLabel", text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, captionColour);
        dialog.addAndMakeVisible (label);
        label->setSize (190, 23);
        label->setCentreRelative (0.5f, centreY);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    /** Adds the dialog to its parent just above the parent's top edge and slides it
        down (back-out curve) until 24 px of it remain hidden. */
    void placeDialog (SxPanelComponent& dialog, juce::Component* parent, int height)
    {
        // The dialog must be a child before its bounds expression is set, because the expression
        // reads parent.width. With no parent it stays unparented.
        if (parent != nullptr)
            parent->addAndMakeVisible (&dialog);

        // The expression centres by the dialog's own width, so that is known first.
        dialog.setSize (400, height);
        // For height 150 this puts the top at -151, so the whole dialog starts one pixel above the
        // parent's top edge, horizontally centred.
        dialog.setBounds (juce::String::formatted ("(parent.width / 2) - (width / 2), %d, left+400, top+%d", -height - 1, height));
        dialog.setTitle ({});
        // buildPanel runs after the size is known because its strips are laid out by expressions
        // over the panel's own width and height.
        dialog.buildPanel();
    }

    void startSlideIn (juce::Component& dialog, EaseComponentAnimator& animator)
    {
        // Drops the bounds-expression positioner set in placeDialog, so the animator alone drives
        // the position from here on.
        dialog.setPositioner (nullptr);
        const auto b = dialog.getBounds();
        // For the 150 px naming dialog this moves y from -151 to -151 + 150 - 24 = -25 over 450 ms
        // with full alpha.
        animator.animateComponent (&dialog, b.withY (b.getY() + b.getHeight() - 24), 1.0f, 450, false, 0.0, 0.0, easeBackOut);
    }

    void startSlideOut (juce::Component& dialog, EaseComponentAnimator& animator)
    {
        dialog.setPositioner (nullptr);
        const auto b = dialog.getBounds();
        // Moves up by the height plus 47 px, e.g. from -25 to -222 for a 150 px dialog, over 400
        // ms with the back-in easing.
        animator.animateComponent (&dialog, b.withY (b.getY() - b.getHeight() - 47), 1.0f, 400, false, 0.5, 0.5, easeBackIn);
    }

    // Thin forwards to the host's statics, so the dialogs below call one name each.
    juce::Component* mainComponent()                       { return SxToolkitHost::mainComponent(); }
    void enterOverlay (juce::Component* c, bool sound)     { SxToolkitHost::enterOverlay (c, sound); }
    void exitOverlay (juce::Component* c)                  { SxToolkitHost::exitOverlay (c); }
    void deleteLater (juce::Component* c)                  { SxToolkitHost::deleteLater (c); }
}

//==============================================================================
void SxDialogParts::addButtons (juce::Component& dialog, juce::Button::Listener* listener, int y,
                                const juce::String& okName, const juce::String& cancelName,
                                SxRoundRectangleButton*& ok, SxRoundRectangleButton*& cancel)
{
    addDialogButtons (dialog, listener, y, okName, cancelName, ok, cancel);
}

// Escape maps to Cancel and Return to OK. Both keys count as handled even when that button is
// null, so they never reach other components.
bool SxDialogParts::keyPressed (const juce::KeyPress& key, juce::Button::Listener& dialog,
                                juce::Button* ok, juce::Button* cancel)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (cancel != nullptr)
            dialog.buttonClicked (cancel);

        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (ok != nullptr)
            dialog.buttonClicked (ok);

        return true;
    }

    return false;
}

// Public forwards to the slide helpers, so dialogs outside this file get the same distances and
// timings.
void SxDialogParts::slideIn (juce::Component& dialog, EaseComponentAnimator& animator)    { startSlideIn (dialog, animator); }
void SxDialogParts::slideOut (juce::Component& dialog, EaseComponentAnimator& animator)   { startSlideOut (dialog, animator); }

//==============================================================================
SxPanelComponent::SxPanelComponent (bool noTitle, bool extraMargin)
    : SxComponent ({}), noTitleBar (noTitle), extraBottomMargin (extraMargin)
{
}

// The text is stored even before buildPanel has made the label; createTitleBar later uses the
// stored text.
void SxPanelComponent::setTitle (juce::String newTitle)
{
    title = newTitle;

    if (titleLabel != nullptr)
        titleLabel->setText (title, juce::sendNotification);
}

void SxPanelComponent::buildPanel()
{
    // Everything but the title label goes into this container, so the label added to the panel
    // itself stays above the strips.
    auto* container = new SxComponent ("mainContainer");   // owns the strips it holds
    addAndMakeVisible (container);
    container->setBounds (juce::String ("0,0, left + parent.width, top + parent.height"));

    createTitleBar (container);

    auto* body = makeTiles ("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right");
    container->addAndMakeVisible (body);
    // With a title bar the body runs from y 27 down to the bottom strip: for a 150 px panel, 27 to
    // 123, while the bottom strip fills 123 to 150.
    body->setBounds (juce::String (noTitleBar ? "0, 0, left + parent.width, top + parent.height - 27"
                                              : "0, 27, left + parent.width, top + parent.height - 27 - 27"));

    auto* bottom = makeTiles ("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right");
    container->addAndMakeVisible (bottom);
    bottom->setBounds (juce::String ("0, parent.height - 27, left + parent.width, top+27"));

    auto* topInset = makeStretchedImage ("topInsetImgComp", "ui_inset-rpanel-top");
    container->addAndMakeVisible (topInset);
    topInset->setBounds (juce::String (noTitleBar ? "3, 23, left+parent.width - 6, top+27"
                                                  : "3, 30, left+parent.width - 6, top+27"));

    auto* centreInset = makeStretchedImage ("centerInsetImgComp", "ui_inset-rpanel-center");
    container->addAndMakeVisible (centreInset);

    // The flat dark fill is added after the centre inset, so it paints over it. It sits 2 px
    // inside the inset on each side (x 5 against 3, width -10 against -6).
    auto* bodyColour = new ColorComponent();
    bodyColour->colour = juce::Colour (32, 32, 32);
    bodyColour->setOpaque (true);
    container->addAndMakeVisible (bodyColour);

    // extraBottomMargin is tested first and wins over noTitleBar. For height 150 it ends the body
    // at 27 + 86 = 113, 10 px above the bottom strip.
    if (extraBottomMargin)
    {
        centreInset->setBounds (juce::String ("3, 27, left+parent.width - 6, top+parent.height - 27 - 27 - 10"));
        bodyColour->setBounds (juce::String ("5, 27, left+parent.width - 10, top+parent.height - 27 - 27 - 10"));
    }
    else if (noTitleBar)
    {
        centreInset->setBounds (juce::String ("3, 23, left+parent.width - 6, top+parent.height - 27"));
        bodyColour->setBounds (juce::String ("5, 23, left+parent.width - 10, top+parent.height - 27"));
    }
    else if (! bottomStrip)
    {
        centreInset->setBounds (juce::String ("3, 27, left+parent.width - 6, top+parent.height - 27 - 4"));
        bodyColour->setBounds (juce::String ("5, 27, left+parent.width - 10, top+parent.height - 27 - 4"));
    }
    else
    {
        centreInset->setBounds (juce::String ("3, 27, left+parent.width - 6, top+parent.height - 27 - 27"));
        bodyColour->setBounds (juce::String ("5, 27, left+parent.width - 10, top+parent.height - 27 - 27"));
    }
}

void SxPanelComponent::createTitleBar (juce::Component* container)
{
    if (! noTitleBar)
    {
        auto* strip = makeTiles ("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right");
        container->addAndMakeVisible (strip);
        strip->setBounds (juce::String ("0, 0, left+parent.width, top+27"));
    }

    // The label is made in both modes, so setTitle and deleteAllChildren always have it to work
    // on.
    titleLabel = new juce::Label ("SxPanelComponentTitleLabel", title);
    titleLabel->setColour (juce::Label::textColourId, captionColour);
    titleLabel->setJustificationType (juce::Justification::centred);

    if (! noTitleBar)
    {
        addAndMakeVisible (titleLabel);
        // The size is set first because the centring expression reads the label's own width: for a
        // 400 px panel, x = 200 - 95 = 105.
        titleLabel->setSize (190, 23);
        titleLabel->setBounds (juce::String ("(parent.width / 2) - (width / 2), 3, left + 190, top + 23"));
    }
    else
    {
        addChildComponent (titleLabel);  // kept hidden, but owned like every child
    }
}

// A dialog panel always has a title bar and no extra bottom margin.
SxDialogPanelComponent::SxDialogPanelComponent() : SxPanelComponent (false, false) {}

// This strip goes on the panel itself, not the container, and is tiled from the same inset image
// in all three slots.
void SxDialogPanelComponent::createDialogTitleBar()
{
    auto* strip = makeTiles ("ui_inset-rpanel-center", "ui_inset-rpanel-center", "ui_inset-rpanel-center");
    addAndMakeVisible (strip);
    strip->setBounds (juce::String ("0, 0, left+parent.width, top+27"));
}

//==============================================================================
void SxNamingDialogCallback::namingDialogFinished (juce::String, SxNamingDialog*) {}

// Typing or pasting is limited to ASCII letters, digits, underscore, hyphen and space.
const char* const SxNamingDialog::allowedCharacters
    = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_- ";

SxNamingDialog::SxNamingDialog (juce::String name, SxNamingDialogCallback* callback, juce::String prompt,
                                juce::Component* parent)
    : owner (callback)
{
    setName (name);
    setComponentID (name);

    // Nothing shows below the buttons: no empty strip there.
    bottomStrip = false;
    // Without a given parent the dialog drops onto the host's main component.
    placeDialog (*this, parent != nullptr ? parent : mainComponent(), 150);
    // The prompt's centre sits at 0.3 × 150 = 45 px, above the editor at y 60.
    makeCentredCaption (*this, prompt, 0.3f);

    nameEditor = new juce::TextEditor ("presetNameBox");
    addAndMakeVisible (nameEditor);
    nameEditor->setSize (150, 25);
    nameEditor->setBounds (juce::String ("parent.width / 2 - (width / 2), 60, left+150, top+25"));
    nameEditor->setPopupMenuEnabled (false);
    // At most maxNameLength characters, each from allowedCharacters; others are dropped by the
    // editor.
    nameEditor->setInputRestrictions (maxNameLength, allowedCharacters);
    // Return and Escape go on to the dialog.
    nameEditor->setEscapeAndReturnKeysConsumed (false);

    // The editor ends at 60 + 25 = 85, so both buttons sit at y 97.
    addDialogButtons (*this, this, nameEditor->getBottom() + 12, "savePresetDoneButton", "cancelPresetDoneButton",
                      okButton, cancelButton);

    // Slides in, enters the overlay with sound, then focuses the editor so typing starts at once.
    startSlideIn (*this, animator);
    enterOverlay (this, true);
    nameEditor->grabKeyboardFocus();
}

// Stops listening first so no animator message reaches a half-destroyed dialog.
SxNamingDialog::~SxNamingDialog()
{
    animator.removeChangeListener (this);

    // The overlay is left only when the dialog still holds it, since buttonClicked already left it
    // after a click.
    if (isCurrentlyModal (false))
        exitOverlay (this);

    // The children were made with new and are owned by the dialog, so they are deleted here.
    deleteAllChildren();
}

// Ignores clicks while the slide-in still runs and any click after the first, so the dialog
// finishes only once.
void SxNamingDialog::buttonClicked (juce::Button* button)
{
    if (animator.isAnimating (this) || clickedButton != nullptr)
        return;

    startSlideOut (*this, animator);
    juce::Component::unfocusAllComponents();
    clickedButton = button;
    // The listener is added only now, so changeListenerCallback acts only after a click.
    animator.addChangeListener (this);
    exitOverlay (this);
}

void SxNamingDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The message of the slide-out's start may arrive first.
    if (animator.isAnimating (this) || clickedButton == nullptr)
        return;

    animator.removeChangeListener (this);

    // The typed text is copied before the children are deleted. The pointers are cleared so
    // nothing later reaches the deleted editor or buttons, and the guard above then stops repeated
    // calls.
    if (clickedButton == okButton)
    {
        const auto text = nameEditor->getText();
        deleteAllChildren();
        nameEditor = nullptr;
        okButton = cancelButton = nullptr;
        titleLabel = nullptr;
        clickedButton = nullptr;
        (new SxNameDialogPassMessage (this, text))->post();
    }
    else
    {
        // Cancel only deletes the dialog, later; the owner is not told.
        deleteLater (this);
    }
}

bool SxNamingDialog::keyPressed (const juce::KeyPress& key)
{
    return SxDialogParts::keyPressed (key, *this, okButton, cancelButton);
}

// Carries the dialog and the typed name from the end of the slide-out to a later pass of the
// message loop.
SxNameDialogPassMessage::SxNameDialogPassMessage (SxNamingDialog* d, juce::String t)
    : dialog (d), text (t)
{
}

void SxNameDialogPassMessage::messageCallback()
{
    // A dialog that was already deleted before the message arrived leaves nothing to do.
    if (dialog == nullptr)
        return;

    // Focus goes back to the document view, but only when the host, the view and its showing state
    // all allow it.
    if (auto* host = SxToolkitHost::getInstance())
        if (auto* view = host->getDocumentView())
            if (view->isShowing())
                view->grabKeyboardFocus();

    // The owner gets the dialog while it still exists, then the message deletes it.
    if (auto* callback = dialog->owner)
        callback->namingDialogFinished (text, dialog.getComponent());

    // An owner that deleted the dialog itself leaves nothing to do.
    delete dialog.getComponent();
}

//==============================================================================
void SxTextEditSimpleDialogCallback::textEditDialogFinished (juce::String, SxTextEditSimpleDialog*) {}

// Unlike the naming dialog it always drops onto the main component and is 200 px high.
SxTextEditSimpleDialog::SxTextEditSimpleDialog (juce::String name, SxTextEditSimpleDialogCallback* callback,
                                                juce::String initialText, juce::Font font, bool multiLine)
    : owner (callback)
{
    setName (name);
    placeDialog (*this, mainComponent(), 200);
    makeCentredCaption (*this, "Edit Text", 0.212f);

    editor = new juce::TextEditor ("SxRipTextItemTextEditor");
    addAndMakeVisible (editor);
    // The editor is 370 px wide and centred, so it starts at 15 in the 400 px dialog; it ends at
    // 136, putting the buttons at 148.
    editor->setBounds (juce::String ("parent.width / 2 - (370 / 2), 50, left+370, top+86"));
    editor->setTextToShowWhenEmpty ("Bubble Text....", juce::Colour (105, 105, 105));
    editor->setMultiLine (multiLine, true);
    editor->setText (initialText, false);
    editor->setReturnKeyStartsNewLine (true);
    editor->setTooltip ("Type text here.");
    editor->setFont (font);
    editor->applyFontToAllText (font);
    editor->moveCaretToEnd();
    editorLookAndFeel = std::make_unique<SxScrollerLookAndFeel>();
    // The look-and-feel lives in this dialog, which must outlive the editor's use of it.
    editor->setLookAndFeel (editorLookAndFeel.get());
    editor->setScrollBarThickness (10);
    editor->setEscapeAndReturnKeysConsumed (false);

    addDialogButtons (*this, this, editor->getBottom() + 12, "SxTextEditSimpleDialogDoneButton",
                      "cancelSxTextEditSimpleDialogDoneButton", okButton, cancelButton);

    startSlideIn (*this, animator);
    enterOverlay (this, true);
    editor->grabKeyboardFocus();
}

SxTextEditSimpleDialog::~SxTextEditSimpleDialog()
{
    animator.removeChangeListener (this);

    if (isCurrentlyModal (false))
        exitOverlay (this);

    if (editor != nullptr)
        editor->setLookAndFeel (nullptr);

    deleteAllChildren();
}

// Same guard as the naming dialog: only one click during the dialog's life is acted upon, and none
// during the slide-in.
void SxTextEditSimpleDialog::buttonClicked (juce::Button* button)
{
    if (animator.isAnimating (this) || clickedButton != nullptr)
        return;

    startSlideOut (*this, animator);
    clickedButton = button;
    animator.addChangeListener (this);
    juce::Component::unfocusAllComponents();

    // The owner hears of OK at the click, before the slide-out starts moving, while the editor
    // still holds the text. Cancel tells nobody.
    if (owner != nullptr && button == okButton)
        owner->textEditDialogFinished (editor->getText(), this);
}

// Runs when the slide-out ends. The overlay is left only now, unlike the naming dialog, which
// leaves it at the click.
void SxTextEditSimpleDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (animator.isAnimating (this) || clickedButton == nullptr)
        return;

    animator.removeChangeListener (this);
    exitOverlay (this);
    deleteLater (this);
}

bool SxTextEditSimpleDialog::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        buttonClicked (cancelButton);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        buttonClicked (okButton);
        return true;
    }

    return false;
}

//==============================================================================
SxMainMenuButton::SxMainMenuButton (juce::String name, juce::Image icon, juce::String tooltip)
    : SxImageButton ({})
{
    // The button takes the half size of its background image.
    setSize (SxUiImages::getHalfSize ("butn_tool").getWidth(), SxUiImages::getHalfSize ("butn_tool").getHeight());
    setName (name);
    setBackground (0.0f);
    setTooltip (tooltip);

    auto* iconComponent = new SxImageComponent ({});
    iconComponent->setImage (icon);
    iconComponent->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (iconComponent);
    // The icon is drawn at half its image's size, centred, and lets clicks through to the button.
    iconComponent->setSize (icon.getWidth() / 2, icon.getHeight() / 2);
    iconComponent->setCentrePosition (getWidth() / 2, getHeight() / 2);
    iconComponent->setInterceptsMouseClicks (false, false);
}

// Normal state shows the tool background at normalOpacity, hover at full opacity, and the pressed
// state shows the down image.
void SxMainMenuButton::setBackground (float normalOpacity)
{
    const auto normal = SxUiImages::get ("butn_tool");
    const auto down = SxUiImages::get ("butn_tool-down");
    setImages (false, true, true, normal, normalOpacity, juce::Colours::transparentBlack,
               normal, 1.0f, juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, 0.0f);
}

void SxMainMenuButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    // An unselected button draws no background until hovered; a selected one shows it always.
    setBackground (selected ? 1.0f : 0.0f);
}

namespace
{
    void reportToMain (juce::Component* sender)
    {
        // With no host instance the report is dropped.
        if (auto* host = SxToolkitHost::getInstance())
            host->controlChanged (sender);
    }
}

void SxMainMenuButton::resized()
{
    SxImageButton::resized();

    // Child 0 is the icon added first in the constructor; the notify badge comes later, so it is
    // not moved here.
    if (auto* icon = getChildComponent (0))
        icon->setCentrePosition (getWidth() / 2, getHeight() / 2);
}

// Mouse moves are swallowed, not passed to the image button.
void SxMainMenuButton::mouseMove (const juce::MouseEvent&) {}
void SxMainMenuButton::mouseEnter (const juce::MouseEvent& e)    { SxImageButton::mouseEnter (e); }
void SxMainMenuButton::mouseDrag (const juce::MouseEvent& e)     { SxImageButton::mouseDrag (e); }

void SxMainMenuButton::mouseDown (const juce::MouseEvent& e)
{
    SxImageButton::mouseDown (e);

    // Only buttons set to report presses, and only while enabled, tell the host. pressed marks a
    // press for mouseExit.
    if (reportsPressAndRelease && isEnabled())
    {
        pressed = true;
        reportToMain (this);
    }
}

void SxMainMenuButton::mouseUp (const juce::MouseEvent& e)
{
    SxImageButton::mouseUp (e);

    if (reportsPressAndRelease && isEnabled())
        reportToMain (this);
}

void SxMainMenuButton::mouseExit (const juce::MouseEvent& e)
{
    SxImageButton::mouseExit (e);

    // pressed is cleared only here; mouseUp leaves it set, so the host hears of an exit after a
    // reported press.
    if (reportsPressAndRelease && isEnabled() && pressed)
    {
        pressed = false;
        reportToMain (this);
    }
}

SxNotifyButton::SxNotifyButton (juce::String name, juce::Image icon, juce::String tooltip)
    : SxMainMenuButton (name, icon, tooltip)
{
    badge = new SxImageComponent ({});   // deletes the count label with itself
    badge->setImage (SxUiImages::get ("Notify_Number_Circle"));
    badge->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    // The badge starts hidden and sits 16 × 16 in the bottom-right corner. The label inside it
    // shrinks its text down to 65 % width rather than cut it.
    addChildComponent (badge);
    badge->setBounds (juce::String ("parent.width - 16, parent.height - 16, left + 16, top + 16"));
    badge->setInterceptsMouseClicks (false, false);

    countLabel = new juce::Label ("numberLabel", juce::String (count));
    countLabel->setFont (juce::Font (13.0f));
    countLabel->setColour (juce::Label::textColourId, captionColour);
    badge->addChildComponent (countLabel);
    countLabel->setBounds (juce::String ("0,0,left+parent.width, top+parent.height"));
    countLabel->setMinimumHorizontalScale (0.65f);
    countLabel->setJustificationType (juce::Justification::centred);
    countLabel->setInterceptsMouseClicks (false, false);
}

void SxNotifyButton::setCount (int newCount)
{
    // Clamped to 0 to 9, so 12 shows as 9 and -3 as 0.
    count = juce::jlimit (0, 9, newCount);
    countLabel->setText (juce::String (count), juce::dontSendNotification);
    // Both are switched, because the label was added hidden and would stay hidden inside a visible
    // badge.
    badge->setVisible (count != 0);
    countLabel->setVisible (count != 0);
    repaint();
}

//==============================================================================
SxCheckbox::SxCheckbox (juce::String name, juce::String caption, SxControlChangedCallback* callback)
    : SxComponent ({}), owner (callback)
{
    setName (name);
    // 190 × 31 unless the owner resizes it.
    setBounds (0, 0, 190, 31);

    uncheckedImage = SxUiImages::get ("check_box_square_inactive");
    checkedImage = SxUiImages::get ("check_box_square_active");

    button = new SxCheckboxImageButton (name);
    addAndMakeVisible (button);
    // The image button covers the whole checkbox, so the caption area toggles too. The caption
    // ignores clicks and the button is brought to the front.
    button->setBounds (juce::String ("0,0, parent.width, parent.height"));
    setChecked (false);
    button->addListener (this);

    captionLabel = new juce::Label ("SxPanelComponentTitleLabel", caption);
    captionLabel->setColour (juce::Label::textColourId, juce::Colour (240, 240, 240));
    captionLabel->setFont (juce::Font (11.0f));
    addAndMakeVisible (captionLabel);
    captionLabel->setSize (getWidth(), 23);
    captionLabel->setJustificationType (juce::Justification::centredLeft);
    captionLabel->setInterceptsMouseClicks (false, false);
    // h is 5 by integer division. For height 31 the caption starts at x 32 and y (15.5 - 1) - 26 /
    // 2 = 1.5, and is w narrower than the checkbox.
    const int h = 11 / 2;
    const int w = uncheckedImage.getWidth();
    captionLabel->setBounds ("parent.height +1, (parent.height/2-1) - (parent.height - " + juce::String (h)
                             + ")/2 , parent.width - " + juce::String (w) + ", parent.height");

    button->toFront (false);
    setInterceptsMouseClicks (true, false);
}

bool SxCheckbox::isChecked() const
{
    return checked;
}

void SxCheckbox::setChecked (bool shouldBeChecked)
{
    checked = shouldBeChecked;
    const auto& shown = checked ? checkedImage : uncheckedImage;
    const auto& other = checked ? uncheckedImage : checkedImage;
    const auto none = juce::Colours::transparentBlack;
    // The current image shows normally and on hover; the pressed state shows the other one, so
    // holding the mouse down previews the change.
    button->setImages (false, true, true, shown, 1.0f, none, shown, 1.0f, none, other, 1.0f, none, 0.0f);
}

void SxCheckbox::buttonClicked (juce::Button*)
{
    // The state flips before the owner is told, so the owner reads the new value.
    setChecked (! isChecked());

    if (owner != nullptr)
        owner->controlChanged (this);
}

void SxCheckbox::changeWidthToFitText()
{
    const int h = getHeight();
    // For height 31 the font is min(15, 18.6) = 15, and the width becomes the text's width plus 24
    // for the box plus 8.
    const juce::Font font (juce::jmin (15.0f, (float) h * 0.6f));
    setSize (font.getStringWidth (captionLabel->getText()) + juce::jmin (24, h) + 8, h);
}

//==============================================================================
SxCircleTabsComponent::SxCircleTabsComponent (int n) : SxComponent ({}), count (n) {}

// Nothing is built until the component has a width, so a call before layout makes no dots.
void SxCircleTabsComponent::buildDots()
{
    if (getWidth() == 0)
        return;

    dots.clear();
    holder = new SxComponent ("circleTabHolderComponent");
    addAndMakeVisible (holder);

    const auto active = SxUiImages::get ("swipe_dot_active");
    const auto normal = SxUiImages::get ("swipe_dot_normal");
    const int wa = active.getWidth(), ha = active.getHeight(), hn = normal.getHeight();
    // Each dot is half its image wide with 5 px after it. For 3 dots 20 px wide, W = 3 × 15 = 45
    // and the dots sit at x 0, 15 and 30.
    const int W = count * (wa / 2 + 5), H = hn / 2 + 3;

    holder->setBounds (juce::String::formatted ("(parent.width / 2) - %d, (parent.height / 2) - %d, left + %d, top + %d",
                                                W / 2, H / 2, W, H));

    int x = 0;

    for (int i = 0; i < count; ++i)
    {
        auto* dot = new SxImageComponent ({});
        dot->setImagePlacement (juce::RectanglePlacement::stretchToFit);
        // The first dot starts active.
        dot->setImage (i == 0 ? active : normal);
        holder->addAndMakeVisible (dot);
        dot->setBounds (x, 0, wa / 2, ha / 2);
        x += dot->getWidth() + 5;
        dots.add (dot);
    }
}

void SxCircleTabsComponent::setSelectedIndex (int index)
{
    // An index outside the dots, or any index before the dots exist, is ignored.
    if (! juce::isPositiveAndBelow (index, dots.size()))
        return;

    const auto normal = SxUiImages::get ("swipe_dot_normal");

    // Every dot is reset first, so exactly one shows active afterwards.
    for (auto* dot : dots)
        dot->setImage (normal);

    dots.getUnchecked (index)->setImage (SxUiImages::get ("swipe_dot_active"));
}

void SxCircleTabsComponent::setCount (int n)
{
    // The dots are the holder's children; deleting the holder takes them along.
    dots.clear();
    count = n;
    // Deletes the holder with its dots; buildDots then makes a new holder with count dots, or none
    // while the width is 0.
    deleteAllChildren();
    holder = nullptr;
    buildDots();
}
