#pragma once

#include "SxColorPickerDocument.h"
#include "toolkit/base/SxComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

class SxCallOutBox;
class SxDialogPanelComponent;

//==============================================================================
/** The framework colour of a packed colour (bytes alpha, red, green, blue in memory). */
juce::Colour colourFromPacked (uint32_t packed) noexcept;

/** The packed form of a colour; its alpha byte is the colour's own when withAlpha is
    set, else 255. */
uint32_t packedFromColour (juce::Colour colour, bool withAlpha = true) noexcept;

//==============================================================================
/** Told of a picked colour: the sender (the picker's button, or a composite holding
    it) and the packed colour. Never deleted through this interface. */
class SxColorPickerCallback
{
public:
    /** Does nothing by default. */
    virtual void colorPickerChanged (juce::Component* sender, uint32_t packedColor);

protected:
    ~SxColorPickerCallback() = default;
};

//==============================================================================
/**
    The framework colour selector with captioned sliders: "Red", "Green", "Blue" and
    "Alpha" (each painted with a colon before it), each with an editable 40 x 20 text
    box at its left, showing the value in hexadecimal.
*/
class SxColorSelector  : public juce::ColourSelector
{
public:
    SxColorSelector (int flags, int edgeGap, int gapAroundColourSpace);

    /** The flags it was made with (the framework keeps them to itself). */
    int getFlags() const noexcept      { return flags; }

private:
    int flags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorSelector)
};

//==============================================================================
/**
    The toolkit's colour chip: a small button painting its colour that, when clicked,
    opens a colour selector pointing at it. While the selector's call-out is open the
    picker takes over the document view's mouse, so a release over the photograph
    picks the colour of the rendered image there (eyedropper).

    The plain call-out runs as a nested modal loop inside the click handler. The
    chosen colour reaches the owner through SxColorPickerCallback (with this button as
    sender) and, when a value pointer is set, the bound packed colour. Without alpha
    enabled every colour it reports carries alpha 255.

    The dialog forms put the selector in a dialog panel over the main component
    instead; the application uses neither.
*/
class SxColorPicker  : public GenericAppDocumentMouseInterceptCallback,
                       public juce::Button,
                       public SxUpdateComponent,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       public SxControlChangedCallback,
                       public juce::KeyListener
{
public:
    /** The selector is made here with the shared slider look; its colour is not set
        (owners call setColor right after). */
    SxColorPicker (const juce::String& name, juce::Colour colour, juce::Colour borderColour, bool dialogForm);
    ~SxColorPicker() override;

    /** Sets the chip and the selector (without notification); ignored while disabled. */
    void setColor (uint32_t packedColor);

    /** The selector's colour, packed (alpha 255 unless the selector shows alpha). */
    uint32_t getColor() const;

    void setPickerEnabled (bool shouldBeEnabled);
    bool isPickerEnabled() const noexcept               { return pickerEnabled; }
    void setNotifyOnChange (bool shouldNotify) noexcept { notifyOnChange = shouldNotify; }
    void setNotifyOnClose (bool shouldNotify) noexcept  { notifyOnClose = shouldNotify; }

    /** Whether packed colours carry the selector's alpha; shows or hides the selector's
        alpha slider to match. */
    virtual void setAlphaEnabled (bool on);
    bool isAlphaEnabled() const noexcept                { return alphaEnabled; }

    /** The chip colour as painted. */
    juce::Colour getChipColour() const noexcept         { return colour; }

    /** The selector (made once, re-used by every opening). */
    SxColorSelector* getSelector() const noexcept       { return selector.get(); }

    /** The open call-out, or null. */
    SxCallOutBox* getCallOut() const noexcept           { return callOut; }

    /** Reloads the chip from the value pointer, when one is set. */
    void update() override;

    //==============================================================================
    /** Told of colour changes (not owned). */
    SxColorPickerCallback* owner = nullptr;

    /** The optional bound packed colour (not owned); written on every selector change. */
    uint32_t* valuePointer = nullptr;

    //==============================================================================
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void controlChanged (juce::Component* sender) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    void documentMouseUp (const juce::MouseEvent&) override;

    using juce::Button::keyPressed;

protected:
    /** Makes the selector anew with the flags, keeping the chip colour, the look and
        this picker as its listener. */
    void rebuildSelector (int flags);

    /** The packed colour the owner hears: red, green, blue and, with alpha enabled, the
        colour's alpha (else 255). */
    uint32_t packedForOwner (juce::Colour c) const noexcept  { return packedFromColour (c, alphaEnabled); }

    /** Paints the 2 px checkerboard of a transparent chip. */
    static void paintCheckerboard (juce::Graphics&, int width, int height);

    /** Opens the selector in the plain call-out and runs its loop; true when the
        picker still exists afterwards. */
    bool runPlainCallOut();

    /** Puts the selector in a dialog panel (compact: in a call-out, with a loop). */
    void openDialog();

    /** Takes the selector out of the dialog and deletes dialog, call-out and Done. */
    void closeDialog();

    SxCallOutBox* callOut = nullptr;
    bool pickerEnabled = true;
    bool dialogForm;
    bool notifyOnChange = true;
    bool notifyOnClose = false;
    bool compactDialog = false;
    juce::Colour colour, borderColour;
    std::unique_ptr<SxColorSelector> selector;
    SxDialogPanelComponent* dialog = nullptr;
    juce::ImageButton* doneButton = nullptr;
    bool alphaEnabled = false;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SxColorPicker)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorPicker)
};

//==============================================================================
/**
    A picker whose selector always shows alpha: its chip paints the colour with its
    alpha, transparent colours as a checkerboard, and every selector change reaches
    the owner with the colour's own alpha (nothing is written to a value pointer).
    Closing its plain call-out tells nobody.
*/
class SxTransparentColorPicker  : public SxColorPicker
{
public:
    SxTransparentColorPicker (const juce::String& name, juce::Colour colour, juce::Colour borderColour,
                              bool dialogForm);

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTransparentColorPicker)
};

//==============================================================================
/** The "no colour" cell of the palette grids: a checkerboard of four cells with the
    picker's veils and a black and white frame. */
class SxTransparencyColorButton  : public juce::Button,
                                   public SxUpdateComponent
{
public:
    explicit SxTransparencyColorButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTransparencyColorButton)
};
