/*
 * Provides colour swatch buttons that open a juce::ColourSelector in a call-out box or in a dialog
 * panel and report colours to an owner in the packed format (alpha low byte, then red, green,
 * blue). Each picker owns its selector through a unique_ptr and only lends it to the call-out or
 * dialog, taking it back before either is deleted. While a plain call-out is open the picker
 * becomes the mouse interceptor of the one registered document, so a release over the rendered
 * image samples that pixel into the selector and a release elsewhere closes the box.
 * SxTransparentColorPicker always edits alpha and reports every change; SxTransparencyColorButton
 * only draws a checkerboard swatch.
 */
#include "SxColorPicker.h"

#include "SxSlider.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

#include <cmath>

//==============================================================================
void GenericAppDocumentMouseInterceptCallback::documentMouseUp (const juce::MouseEvent&) {}
// Each default ignores the event, so an interceptor overrides only the events it needs.
void GenericAppDocumentMouseInterceptCallback::documentMouseMove (const juce::MouseEvent&) {}
void GenericAppDocumentMouseInterceptCallback::documentMouseDown (const juce::MouseEvent&) {}
void GenericAppDocumentMouseInterceptCallback::documentMouseDrag (const juce::MouseEvent&) {}
void GenericAppDocumentMouseInterceptCallback::documentMouseEnter (const juce::MouseEvent&) {}
void GenericAppDocumentMouseInterceptCallback::documentMouseExit (const juce::MouseEvent&) {}

namespace
{
    // Set through SxColorPickerDocument::setInstance. While it is null, setDocumentInterceptor and
    // documentMouseUp do nothing.
    SxColorPickerDocument* registeredDocument = nullptr;

    constexpr int plainFlags = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders
                             | juce::ColourSelector::showColourspace;
    // The same layout as plainFlags, plus the alpha slider.
    constexpr int alphaFlags = plainFlags | juce::ColourSelector::showAlphaChannel;

    const juce::Colour dimGrey (105, 105, 105);
    const juce::Colour captionColour (250, 250, 250);

    void setDocumentInterceptor (GenericAppDocumentMouseInterceptCallback* interceptor)
    {
        if (auto* document = SxColorPickerDocument::getInstance())
            document->setMouseInterceptor (interceptor);
    }

    juce::Component* mainComponent()
    {
        auto* host = SxToolkitHost::getInstance();
        return host != nullptr ? host->getMainComponent() : nullptr;
    }

    /** The component's bounds in the coordinates of another (its own bounds when
        there is no other). */
    juce::Rectangle<int> boundsIn (juce::Component* target, const juce::Component& c)
    {
        if (target == nullptr)
            return c.getBounds();

        return target->getLocalArea (c.getParentComponent(), c.getBounds());
    }

    /** The veil over a pressed or hovered chip. */
    void paintVeil (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
    {
        // Pressed darkens, hovered lightens, otherwise nothing is drawn.
        if (isButtonDown)
            g.fillAll (juce::Colour::fromFloatRGBA (0.2f, 0.2f, 0.2f, 0.35f));
        else if (isMouseOver)
            g.fillAll (juce::Colours::white.withAlpha (0.35f));
    }

    /** The dialog forms' Done button with its caption. */
    juce::ImageButton* makeDoneButton (juce::Component& dialog, juce::Button::Listener& listener,
                                       const juce::String& caption, bool centredLayout)
    {
        auto* done = new juce::ImageButton ("sxAlertDoneButton");
        const auto normal = SxUiImages::get ("butn_blu-dialog-r");
        const auto down = SxUiImages::get ("butn_blu-dialog-r-down");
        const auto half = SxUiImages::getHalfSize ("butn_blu-dialog-r");
        done->setImages (true, true, true, normal, 0.9f, {}, normal, 1.0f, {}, down, 1.0f, {});
        done->setSize (half.getWidth(), half.getHeight());
        dialog.addAndMakeVisible (done);

        // The centred form sits 36 pixels above the dialog's bottom edge; the other form centres
        // the button at 90 % of the dialog's height.
        if (centredLayout)
            done->setBounds ("(parent.width / 2) - (width / 2), parent.height - " + juce::String (half.getHeight())
                             + " - 36, left + " + juce::String (half.getWidth()) + ", top + "
                             + juce::String (half.getHeight()));
        else
            done->setCentreRelative (0.5f, 0.9f);

        done->addListener (&listener);

        // The caption is a child of the button and ignores clicks, so pressing over the text still
        // presses the button.
        auto* label = new juce::Label ("doneLabel", caption);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, captionColour);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setSize (190, 23);
        done->addAndMakeVisible (label);
        label->setCentreRelative (0.5f, centredLayout ? 0.47f : 0.45f);
        return done;
    }
}

void SxColorPickerDocument::setInstance (SxColorPickerDocument* document) noexcept   { registeredDocument = document; }
SxColorPickerDocument* SxColorPickerDocument::getInstance() noexcept                 { return registeredDocument; }

void SxColorPickerCallback::colorPickerChanged (juce::Component*, uint32_t) {}

// Reverses the palette packing: 0x0000FFFF gives red 255, green 0, blue 0, alpha 255.
juce::Colour colourFromPacked (uint32_t packed) noexcept
{
    return juce::Colour ((juce::uint8) (packed >> 8), (juce::uint8) (packed >> 16), (juce::uint8) (packed >> 24),
                         (juce::uint8) packed);
}

uint32_t packedFromColour (juce::Colour c, bool withAlpha) noexcept
{
    // Without alpha the colour is reported fully opaque, whatever the selector holds.
    const uint32_t alpha = withAlpha ? c.getAlpha() : 255u;
    return alpha | ((uint32_t) c.getRed() << 8) | ((uint32_t) c.getGreen() << 16) | ((uint32_t) c.getBlue() << 24);
}

//==============================================================================
SxColorSelector::SxColorSelector (int f, int edgeGap, int gapAroundColourSpace)
    : juce::ColourSelector (f, edgeGap, gapAroundColourSpace),
      flags (f)
{
    // The framework names its sliders in lower case and sizes their boxes for itself;
    // its sliders are its only slider children, in the order red, green, blue, alpha.
    static const char* const names[] = { "Red", "Green", "Blue", "Alpha" };
    int index = 0;

    for (auto* child : getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && index < 4)
        {
            slider->setName (names[index++]);
            slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
        }
    }

    setColour (backgroundColourId, juce::Colour (46, 46, 46));
    setColour (labelTextColourId, captionColour);
}

//==============================================================================
SxColorPicker::SxColorPicker (const juce::String& name, juce::Colour c, juce::Colour border, bool dialog_)
    : juce::Button (name),
      dialogForm (dialog_),
      colour (c),
      borderColour (border)
{
    // No selector exists yet, so this always builds one with the plain flags.
    setName (name);
    addListener (this);
    rebuildSelector (plainFlags);
    repaint();
}

SxColorPicker::~SxColorPicker()
{
    setDocumentInterceptor (nullptr);

    if (callOut != nullptr)
    {
        callOut->closeCallback = nullptr;

        if (auto* host = SxToolkitHost::getInstance(); host != nullptr && callOut->isCurrentlyModal (false))
            host->exitModalOverlay (callOut);

        delete callOut;
    }

    if (dialog != nullptr)
    {
        if (selector != nullptr)
            dialog->removeChildComponent (selector.get());

        delete dialog;
    }

    selector.reset();
}

// The old selector's bounds carry over, or 300 x 300 on the first build. The colour is copied
// without notification, so building a selector never reaches the owner.
void SxColorPicker::rebuildSelector (int flags)
{
    if (selector != nullptr && selector->getFlags() == flags)
        return;

    auto* parent = selector != nullptr ? selector->getParentComponent() : nullptr;
    const auto bounds = selector != nullptr ? selector->getBounds() : juce::Rectangle<int> (0, 0, 300, 300);

    // While the selector is shown it stays; the next opening uses the new flags.
    if (parent != nullptr)
        return;

    selector = std::make_unique<SxColorSelector> (flags, 4, 7);
    selector->setLookAndFeel (getSharedSliderLookAndFeel());
    selector->setCurrentColour (colour, juce::dontSendNotification);
    selector->setBounds (bounds);
    selector->addChangeListener (this);
}

void SxColorPicker::setColor (uint32_t packed)
{
    // A disabled picker ignores set colours. Because of dontSendNotification, this never writes
    // valuePointer or calls the owner.
    if (! pickerEnabled)
        return;

    const auto c = colourFromPacked (packed);
    selector->setCurrentColour (c, juce::dontSendNotification);
    colour = c;
    repaint();
}

uint32_t SxColorPicker::getColor() const
{
    // Reads the selector rather than the painted colour.
    return packedFromColour (selector->getCurrentColour());
}

void SxColorPicker::setPickerEnabled (bool shouldBeEnabled)
{
    pickerEnabled = shouldBeEnabled;
    repaint();
}

void SxColorPicker::setAlphaEnabled (bool on)
{
    alphaEnabled = on;
    rebuildSelector (on ? alphaFlags : plainFlags);
}

void SxColorPicker::update()
{
    if (valuePointer != nullptr)
        setColor (*valuePointer);
}

//==============================================================================
void SxColorPicker::paintCheckerboard (juce::Graphics& g, int width, int height)
{
    // 2-pixel squares, with the area started one pixel outside the top-left corner.
    g.fillCheckerBoard (juce::Rectangle<float> (-1.0f, -1.0f, (float) width + 1.0f, (float) height + 1.0f), 2.0f,
                        2.0f, juce::Colours::white, juce::Colours::black);
}

void SxColorPicker::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();
    // Without alpha the swatch is always drawn opaque, and a fully transparent colour shows the
    // checkerboard only when alpha is enabled. dimGrey replaces the fill only in the filled
    // branch.
    auto fill = alphaEnabled ? colour : colour.withAlpha ((juce::uint8) 255);

    if (colour.getAlpha() != 0 || ! alphaEnabled)
    {
        if (! pickerEnabled)
            fill = dimGrey;

        g.setColour (fill);
        g.fillAll();
    }
    else
    {
        paintCheckerboard (g, w, h);
    }

    paintVeil (g, isMouseOver, isButtonDown);

    // A black inner line is added under any non-black border; the border colour is drawn
    // outermost.
    if (borderColour != juce::Colours::black)
    {
        g.setColour (juce::Colours::black);
        g.drawRect (1, 1, w - 2, h - 2, 1);
    }

    g.setColour (borderColour);
    g.drawRect (0, 0, w, h, 1);
}

//==============================================================================
void SxColorPicker::buttonClicked (juce::Button* button)
{
    // Done: the interceptor is dropped and the compact dialog's call-out leaves the modal overlay
    // before closeDialog deletes the dialog; then the owner gets the selector's colour.
    if (button == doneButton && doneButton != nullptr)
    {
        setDocumentInterceptor (nullptr);

        if (compactDialog && callOut != nullptr)
            if (auto* host = SxToolkitHost::getInstance())
                host->exitModalOverlay (callOut);

        closeDialog();

        if (owner != nullptr)
            owner->colorPickerChanged (this, packedForOwner (selector->getCurrentColour()));

        return;
    }

    // Opening needs a click on the picker itself, no dialog open (doneButton null), an enabled
    // picker and no open call-out.
    if (button != this || doneButton != nullptr || ! pickerEnabled || callOut != nullptr)
        return;

    selector->addChangeListener (this);

    if (! dialogForm)
    {
        selector->setBounds (0, 0, 300, 300);
        // The picker can be deleted while the modal call-out runs; self is checked before any
        // member is touched.
        const juce::WeakReference<SxColorPicker> self (this);

        if (! runPlainCallOut())
            return;

        if (self == nullptr)
            return;

        if (notifyOnClose && owner != nullptr)
            owner->colorPickerChanged (this, packedForOwner (colour));
    }
    else
    {
        openDialog();
    }
}

// Returns false when there is no main window or when the picker was deleted during the loop. The
// box is anchored on the picker's bounds in window coordinates.
bool SxColorPicker::runPlainCallOut()
{
    auto* host = SxToolkitHost::getInstance();
    auto* window = host != nullptr ? host->getMainWindow() : nullptr;

    if (window == nullptr)
        return false;

    callOut = new SxCallOutBox (selector.get(), boundsIn (window, *this), window, false);
    callOut->passThrough = true;
    setDocumentInterceptor (this);
    host->enterModalOverlay (callOut, false);

    const juce::WeakReference<SxColorPicker> self (this);
    juce::Component::SafePointer<SxCallOutBox> box (callOut);

   #if JUCE_MODAL_LOOPS_PERMITTED
    // When modal loops are permitted, this blocks until the box closes.
    callOut->runModalLoop();
   #endif

    if (self == nullptr)
        return false;

    setDocumentInterceptor (nullptr);
    callOut = nullptr;

    // The box may still be on its way out of the event that closed it: it goes from the
    // message queue, without the selector, which stays with the picker.
    if (box != nullptr)
    {
        box->removeChildComponent (selector.get());
        box->closeCallback = nullptr;
        box->deleteLater();
    }

    return true;
}

// Main components wider than 320 get a compact 320 x 405 dialog inside a call-out, closed through
// controlChanged with the Done button hidden. Narrower ones get a dialog covering the whole main
// component that listens for Escape. For example, 1024 x 768 is compact and 300 x 500 is full
// size.
void SxColorPicker::openDialog()
{
    auto* main = mainComponent();

    if (main == nullptr)
        return;

    int w = main->getWidth(), h = main->getHeight();
    // These margins are replaced below by relative bounds once the selector is inside the dialog.
    selector->setBounds (15, 15, w - 30, h - 30);
    compactDialog = w > 320;

    if (compactDialog)
    {
        w = 320;
        h = 405;
    }

    dialog = new SxDialogPanelComponent();

    if (! compactDialog)
        main->addAndMakeVisible (dialog);

    dialog->setBounds (0, 0, w, h);
    dialog->setTitle ("Select Color");
    dialog->buildPanel();
    dialog->addAndMakeVisible (selector.get());
    selector->setBounds (compactDialog ? "15, 45, left + parent.width - 30, top + parent.height - 85"
                                       : "15, 45, left + parent.width - 30, top + parent.height - 140");

    doneButton = makeDoneButton (*dialog, *this, "Done", true);

    if (compactDialog)
    {
        doneButton->setVisible (false);
        auto* window = SxToolkitHost::getInstance()->getMainWindow();
        callOut = new SxCallOutBox (dialog, boundsIn (window, *this), main, false);
        callOut->closeCallback = this;
        SxToolkitHost::getInstance()->enterModalOverlay (callOut, false);

       #if JUCE_MODAL_LOOPS_PERMITTED
        callOut->runModalLoop();
       #endif
    }
    else
    {
        dialog->addKeyListener (this);
        dialog->setWantsKeyboardFocus (true);
        dialog->grabKeyboardFocus();
    }
}

// The call-out pointer is cleared before deleteLater so nothing else reaches the dying box, and
// the dialog is removed from it first so deleting the box does not delete the dialog.
void SxColorPicker::closeDialog()
{
    if (callOut != nullptr)
    {
        auto* box = callOut;
        callOut = nullptr;
        box->closeCallback = nullptr;

        if (dialog != nullptr)
            box->removeChildComponent (dialog);

        box->deleteLater();
    }

    if (dialog != nullptr)
    {
        // The selector is taken back and its positioner cleared before the dialog goes, because
        // its relative bounds refer to the dialog. doneButton dies with the dialog, which lets the
        // picker open again.
        dialog->removeChildComponent (selector.get());
        selector->setPositioner (nullptr);
        dialog->removeKeyListener (this);
        delete dialog;
    }

    dialog = nullptr;
    doneButton = nullptr;
}

void SxColorPicker::controlChanged (juce::Component* sender)
{
    // Only this picker's own call-out closing counts.
    if (sender == nullptr || sender != callOut)
        return;

    setDocumentInterceptor (nullptr);
    closeDialog();

    if (owner != nullptr && notifyOnClose)
        owner->colorPickerChanged (this, packedForOwner (selector->getCurrentColour()));
}

bool SxColorPicker::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey || doneButton == nullptr)
        return false;

    // Escape acts as the Done button.
    buttonClicked (doneButton);
    return true;
}

//==============================================================================
void SxColorPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Follows every selector change, mirrors it into valuePointer, and tells the owner only when
    // notifyOnChange is set.
    if (! pickerEnabled)
        return;

    colour = selector->getCurrentColour();
    repaint();

    if (valuePointer != nullptr)
        *valuePointer = packedFromColour (colour);

    if (owner != nullptr && notifyOnChange)
        owner->colorPickerChanged (this, packedForOwner (colour));
}

void SxColorPicker::documentMouseUp (const juce::MouseEvent& e)
{
    auto* document = SxColorPickerDocument::getInstance();

    if (document == nullptr)
        return;

    const juce::Point<float> viewPoint ((float) e.x, (float) e.y);
    // Converts the release point from view to image coordinates before testing it against the
    // rendered image size.
    const auto p = document->viewToImage (viewPoint);
    int width = 0, height = 0;

    // Before the first render there is no image to test against, and a zero zoom
    // gives no finite point: both count as a release outside the image.
    const bool outside = ! document->getRenderedImageSize (width, height)
                      || ! std::isfinite (p.x) || ! std::isfinite (p.y)
                      || p.x < 0.0f || p.y < 0.0f || p.x >= (float) width || p.y >= (float) height;

    if (outside)
    {
        if (callOut != nullptr && ! callOut->isClosed())
            callOut->mouseUpWhenModal();

        return;
    }

    const auto pixel = document->getPixelAtViewPoint (viewPoint);

    // Fully transparent pixels (alpha byte 0) are ignored. sendNotification sends the change
    // through changeListenerCallback, which repaints and reports it.
    if ((pixel & 0xff) != 0)
        selector->setCurrentColour (colourFromPacked (pixel), juce::sendNotification);
}

//==============================================================================
SxTransparentColorPicker::SxTransparentColorPicker (const juce::String& name, juce::Colour c, juce::Colour border,
                                                    bool dialog_)
    : SxColorPicker (name, c, border, dialog_)
{
    // The selector built by the base constructor has no parent yet, so it is replaced by one with
    // alpha.
    rebuildSelector (alphaFlags);
    repaint();
}

// Unlike the base class, it always shows alpha (checkerboard at alpha 0) and always draws the
// inner black line.
void SxTransparentColorPicker::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();

    if (colour.getAlpha() != 0)
    {
        g.setColour (pickerEnabled ? colour : dimGrey);
        g.fillAll();
    }
    else
    {
        paintCheckerboard (g, w, h);
    }

    paintVeil (g, isMouseOver, isButtonDown);
    g.setColour (juce::Colours::black);
    g.drawRect (1, 1, w - 2, h - 2, 1);
    g.setColour (borderColour);
    g.drawRect (0, 0, w, h, 1);
}

void SxTransparentColorPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! pickerEnabled)
        return;

    colour = selector->getCurrentColour();
    repaint();

    // Reports every change, without the notifyOnChange test, and does not write valuePointer.
    if (owner != nullptr)
        owner->colorPickerChanged (this, packedFromColour (colour));
}

void SxTransparentColorPicker::buttonClicked (juce::Button* button)
{
    // The Done path here does not leave a modal overlay, because this dialog is never placed in a
    // call-out.
    if (button == doneButton && doneButton != nullptr)
    {
        setDocumentInterceptor (nullptr);
        closeDialog();

        if (owner != nullptr)
            owner->colorPickerChanged (this, packedFromColour (selector->getCurrentColour()));

        return;
    }

    if (button != this || doneButton != nullptr || ! pickerEnabled || callOut != nullptr)
        return;

    selector->addChangeListener (this);

    // The plain call-out reports nothing on close; the owner hears only the changes made while it
    // was open.
    if (! dialogForm)
    {
        selector->setBounds (0, 0, 300, 300);
        runPlainCallOut();
        return;
    }

    auto* main = mainComponent();

    if (main == nullptr)
        return;

    // The dialog always covers the main component, and the selector fills it except for a
    // 100-pixel strip for the OK button.
    selector->setBounds (0, 0, main->getWidth(), main->getHeight());
    dialog = new SxDialogPanelComponent();
    main->addAndMakeVisible (dialog);
    dialog->setBounds ("0, 0, left + parent.width, top + parent.height");
    dialog->setTitle ("Select Color");
    dialog->buildPanel();
    dialog->addAndMakeVisible (selector.get());
    selector->setBounds ("0, 0, left + parent.width, top + parent.height - 100");
    doneButton = makeDoneButton (*dialog, *this, "OK", false);
}

bool SxTransparentColorPicker::keyPressed (const juce::KeyPress& key)
{
    // Any other key, or any key while no dialog is open, goes to the button's usual handling.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || doneButton == nullptr)
        return juce::Button::keyPressed (key);

    buttonClicked (doneButton);
    return true;
}

//==============================================================================
SxTransparencyColorButton::SxTransparencyColorButton (const juce::String& name)
    : juce::Button (name)
{
    setName (name);
    repaint();
}

void SxTransparencyColorButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();
    // Each cell is half the button, truncated: 25 x 17 gives 12 x 8 cells. Buttons under 2 pixels
    // in either direction get no checkerboard.
    const auto cellW = (float) (int) ((float) w * 0.5f), cellH = (float) (int) ((float) h * 0.5f);

    if (cellW > 0.0f && cellH > 0.0f)
        g.fillCheckerBoard (getLocalBounds().toFloat(), cellW, cellH, juce::Colours::white, juce::Colours::black);

    paintVeil (g, isMouseOver, isButtonDown);
    g.setColour (juce::Colours::black);
    g.drawRect (1, 1, w - 2, h - 2, 1);
    g.setColour (juce::Colours::white);
    g.drawRect (0, 0, w, h, 1);
}
