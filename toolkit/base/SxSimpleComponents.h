#pragma once

#include "SxComponent.h"
#include "toolkit/controls/SxImageButton.h"

class SxSliderLookAndFeel;

//==============================================================================
/** Fills itself with a packed colour (bytes in memory: alpha, red, green, blue). */
class SxColorComponent  : public SxComponent
{
public:
    SxColorComponent();

    /** Stores the packed colour; the owner repaints. */
    virtual void setColor (juce::uint32 packedColour);

    void paint (juce::Graphics&) override;

protected:
    juce::uint32 colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorComponent)
};

/** A one-pixel vertical line of a packed colour at its left edge. */
class ScColorVerticalBar  : public SxColorComponent
{
public:
    ScColorVerticalBar() = default;
    void paint (juce::Graphics&) override;
};

/** A red badge reading "13+" over a packed-colour ground. */
class SxNotificationCircleComponent  : public SxColorComponent
{
public:
    SxNotificationCircleComponent() = default;
    void paint (juce::Graphics&) override;
};

/** Fills itself with a framework colour that owners write directly. */
class ColorComponent  : public SxComponent
{
public:
    ColorComponent();
    void paint (juce::Graphics&) override;

    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorComponent)
};

/** A 1 px frame of a colour around a 1 px black one. */
class SxBorderComponent  : public SxComponent
{
public:
    explicit SxBorderComponent (juce::Colour borderColour);
    void paint (juce::Graphics&) override;

private:
    juce::Colour borderColour;
};

/** A white frame with a turquoise one inside. */
class WhiteTurquoiseBorderComponent  : public SxComponent
{
public:
    WhiteTurquoiseBorderComponent();
    void paint (juce::Graphics&) override;
};

/** The same with 2 px lines. */
class WhiteTurquoiseThickBorderComponent  : public SxComponent
{
public:
    WhiteTurquoiseThickBorderComponent();
    void paint (juce::Graphics&) override;
};

//==============================================================================
/** Paints an SxPaintComponent. */
class SxPaintComponentCallback
{
public:
    virtual ~SxPaintComponentCallback() = default;
    virtual void paintComponent (juce::Component* component, juce::Graphics& g) = 0;
};

/** A component painted by its owner's callback. */
class SxPaintComponent  : public SxComponent
{
public:
    SxPaintComponent (juce::String name, SxPaintComponentCallback* painter);
    void paint (juce::Graphics&) override;

private:
    SxPaintComponentCallback* painter;
};

//==============================================================================
/**
    The rounded panel background of the about box and similar boxes: a dark rounded
    body with a light outline, optionally a drop shadow, a grey top strip and a lighter
    bottom bar.
*/
class SxRoundedComponent  : public SxComponent
{
public:
    SxRoundedComponent (juce::String name, float value, bool greyTopStrip, bool topCornersOnly,
                        bool shadow, bool bottomBar);

    /** Rebuilds the outline, strip and bar paths for the current size; renders the
        shadow the first time there is a size, and keeps it afterwards. */
    virtual void rebuildPaths();

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    float strokeThickness = 3.0f;
    int bottomBarHeight = 30;
    int value;
    bool greyTopStrip, topCornersOnly, bottomBar;
    bool ellipse = false;
    bool shadow;
    juce::Path outlinePath, topStripPath, bottomBarPath;
    juce::Image shadowImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRoundedComponent)
};

//==============================================================================
/**
    An overlay that is modal from its construction on and closes and deletes itself
    at the first mouse release outside it (the about box is one).
*/
class SxInputCloseComponent  : public SxComponent
{
public:
    explicit SxInputCloseComponent (juce::String name);

    /** Leaves the modal overlay, tells the close listener, then deletes itself. */
    void mouseUpWhenModal() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxInputCloseComponent)
};

//==============================================================================
/** A caption label that can measure its text. */
class SxLabel  : public juce::Label
{
public:
    SxLabel (juce::String name, juce::String text);

    /** Does nothing. */
    virtual void refreshLabel();

    /** The width of the text in one line in the label's font, plus the horizontal
        border. */
    virtual int getTextWidth();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabel)
};

//==============================================================================
/** A strip drawn from a left cap, a stretched middle and a right cap, the caps at
    half their pixel width and everything at the full height. */
class HorizontalTileComponent  : public juce::Component
{
public:
    HorizontalTileComponent() = default;
    void paint (juce::Graphics&) override;

    juce::Image leftImage, middleImage, rightImage;
};

//==============================================================================
/** The square of a check box: fitted into the button at its left edge. */
class SxCheckboxImageButton  : public SxImageButton
{
public:
    explicit SxCheckboxImageButton (juce::String name);
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    /** Where the image is drawn for an image of iw x ih on this button. */
    juce::Rectangle<int> getImageArea (int iw, int ih) const;
};

/** Receives the path of an image file dropped on a thumbnail button. */
class SxFileDropListener
{
public:
    virtual ~SxFileDropListener() = default;
    virtual void fileDropped (const juce::String& fullPath) = 0;
};

/** An image button whose image covers the whole button (overflowing on one axis) and
    that can accept dropped image files. */
class SxScaleToFillImageButton  : public SxImageButton,
                                  public juce::FileDragAndDropTarget
{
public:
    SxScaleToFillImageButton (juce::String name, SxFileDropListener* listener, bool acceptsDrops);

    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    /** Where the image is drawn for an image of iw x ih on this button. */
    juce::Rectangle<int> getImageArea (int iw, int ih) const;

    /** True when drops are accepted and a path ends, in any case, with JPG, PNG,
        JPEG, TIF or TIFF. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** Hands the first accepted path to the listener. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Whether the path ends, in any case, with one of the accepted endings. */
    static bool isAcceptedImagePath (const juce::String& path);

private:
    bool acceptsDrops;
    SxFileDropListener* dropListener;
};

//==============================================================================
/** A text property whose label also accepts dropped files: the first dropped path is
    shown absolute, becomes the property's text, and the label's editor opens. (Drops
    on the label reach this component as its parent.) */
class SxTextPropertyComponent  : public juce::TextPropertyComponent,
                                 public juce::FileDragAndDropTarget
{
public:
    SxTextPropertyComponent (const juce::Value& valueToControl, const juce::String& propertyName,
                             int maxNumChars, bool isMultiLine);

    /** Any files. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** The first path becomes the text; the editor opens. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTextPropertyComponent)
};

//==============================================================================
/** The one shared slider look-and-feel, made on the first call and kept for the
    process's life. */
SxSliderLookAndFeel* getSharedSliderLookAndFeel();

/** Shows the text in white in a bubble over the target (moved by offset) on the main
    component for the given time; a click dismisses it. */
void showBubbleMessage (juce::Component* target, juce::AttributedString text, juce::Point<float> offset,
                        int milliseconds);
