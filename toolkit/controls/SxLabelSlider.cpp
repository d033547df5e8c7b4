/*
 * Builds caption-plus-slider rows on the SxSlider base, which supplies the first slider, the first
 * caption field and the change callback. Layout uses relative bound strings whose expressions
 * refer to the parent's width and, in several rows, to sibling component IDs. This means IDs must
 * be set before any bounds that name them. Multi-slider rows fan setControlEnabled, update and
 * listener registration out to each of their sliders, with update pulling values through
 * refreshFromValuePointer. Rows with buttons forward each click, with the clicked button, to
 * mControlChangedCallback.
 */
#include "SxLabelSlider.h"

#include "SxColorButton.h"
#include "SxImageComponent.h"
#include "SxRoundRectangleButton.h"
#include "SxSliderRowParts.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    using SxSliderRowParts::addCaption;
    using SxSliderRowParts::addExtraSlider;

    // Yields null when no SxToolkitHost instance exists.
    juce::Component* mainComponent()
    {
        auto* host = SxToolkitHost::getInstance();
        return host != nullptr ? host->getMainComponent() : nullptr;
    }
}

//==============================================================================
SxLabelSlider::SxLabelSlider (juce::String name, juce::Component* popupParent, juce::String captionText, bool compact)
    : SxSlider (name, popupParent),
      mIsCompact (compact)
{
    setBounds (juce::String ("0, 0, left + parent.width, top + 44"));

    // Compact rows are 34 px high instead of 44; this call replaces the bounds set just above.
    if (compact)
        setBounds (juce::String ("0, 0, left + parent.width, top + 34"));

    mLabel = addCaption<SxLabel> (*this, "SxLabelSliderLabel", captionText);
    mLabel->setTopLeftPosition (0, compact ? 5 : 0);
    // placeSlider measures the caption's text, so the caption has to be created and positioned
    // first.
    placeSlider();
}

SxLabelSlider::~SxLabelSlider()
{
    // Deletes every child component of the row, caption and slider included.
    deleteAllChildren();
}

void SxLabelSlider::placeSlider()
{
    const int textWidth = mLabel->getTextWidth();

    // Compact: with a 70 px caption text and a 300 px parent, the slider spans x 70 to 300 from y
    // 2. Otherwise, it spans x 5 to 300 from y 10. The height is 34 in both cases.
    if (mIsCompact)
        mSlider->setBounds (juce::String (textWidth) + ", 2, left + parent.width - left, top + 34");
    else
        mSlider->setBounds (juce::String ("5, 10, left + parent.width - 5, top + 34"));
}

void SxLabelSlider::setCompact (bool compact)
{
    // Only the caption and slider move; the row keeps the height given in the constructor.
    mIsCompact = compact;
    mLabel->setTopLeftPosition (0, compact ? 5 : 0);
    placeSlider();
}

//==============================================================================
SxLabelRoundSlider::SxLabelRoundSlider (juce::String name, juce::Component* popupParent, juce::String captionText)
    : SxSlider (name, popupParent)
{
    setBounds (juce::String ("0, 0, left + parent.width - 5, top + 37"));
    mLabel = addCaption<juce::Label> (*this, "SxLabelSliderLabel", captionText);

    // The row's own parent, not the main component, shows this knob's popup.
    mSlider->setSize (getWidth(), getHeight());
    // These bounds only hold while setUpRowSlider runs; the bounds set after the rotary style
    // replace them.
    mSlider->setBounds (juce::String ("0, 0, left + parent.width - 5, top + 20"));
    setUpRowSlider (*mSlider, popupParent);
    mSlider->setSliderStyle (juce::Slider::Rotary);
    mSlider->setBounds (juce::String ("5, 0, left + parent.width - 5, top + 40"));
}

//==============================================================================
SxNegativeToOneLabelSlider::SxNegativeToOneLabelSlider (juce::String name, juce::Component* popupParent,
                                                        juce::String captionText, juce::String secondCaption)
    : SxSlider (name, popupParent)
{
    setBounds (juce::String ("0, 0, left + parent.width - 5, top + 44"));
    mLabel = addCaption<juce::Label> (*this, "SxNegativeToOneLabelSliderLabel", captionText);

    // With an empty second caption, no second label is created.
    if (secondCaption.isNotEmpty())
    {
        mSecondLabel = addCaption<juce::Label> (*this, "SxNegativeToOneLabelSliderLabel2", secondCaption);
        // Starts the second caption 53 px from the row's right edge.
        mSecondLabel->setBounds (juce::String ("parent.width - 53, 0, left + 190, top + 23"));
    }

    // 201 steps from -1 to 1; 0 is set without notification, so building the row fires no
    // listener.
    mSlider->setRange (-1.0, 1.0, 0.01);
    mSlider->setValue (0.0, juce::dontSendNotification);
    mSlider->setBounds (juce::String ("5, 10, left + parent.width - 5, top + 34"));
    mSlider->setComponentID ("sliderControlComponent");

    mCentreMark = new SxImageComponent ({});
    mCentreMark->setImage (SxUiImages::get ("breaker-bar"));
    mCentreMark->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (mCentreMark);
    mCentreMark->setSize (2, 20);
    // The mark sits a little right of centre: with a 300 px parent, 150 - 1 + 3 puts its 2 px
    // strip at x 152, from y 26 down 18 px.
    mCentreMark->setBounds (juce::String ("(parent.width / 2) - (width / 2) + 3, 26, left + 2, top + 18"));
    // Keeps the slider drawn over the mark.
    mCentreMark->toBehind (mSlider);
}

//==============================================================================
SxLabelTwoSliders::SxLabelTwoSliders (juce::String name, juce::Component* popupParent, juce::String caption1,
                                      juce::String caption2)
    : SxSlider (name, popupParent)
{
    setBounds (juce::String ("0, 0, left + parent.width, top + 44"));
    mLabel = addCaption<juce::Label> (*this, "SxLabelTwoSlidersLabel", caption1);
    mSecondLabel = addCaption<juce::Label> (*this, "SxLabelTwoSlidersLabelSecondary", caption2);
    // The second caption starts 5 px before the second slider, which begins at half the width.
    mSecondLabel->setBounds (juce::String ("(parent.width / 2) - 5, 0, left + 190, top + 23"));

    mSecondSlider = addExtraSlider (*this, name, popupParent);
    mSlider->setBounds (juce::String ("5, 10, left + (parent.width / 2) - 5, top + 34"));
    // With a 300 px parent, the first slider spans x 5 to 150 and the second spans 150 to 300.
    mSecondSlider->setBounds (juce::String ("(parent.width / 2), 10, left + (parent.width / 2), top + 34"));
}

void SxLabelTwoSliders::setControlEnabled (bool enabled)
{
    mSlider->setControlEnabled (enabled);
    mSecondSlider->setControlEnabled (enabled);
}

void SxLabelTwoSliders::update()
{
    // Both sliders re-read their value pointers; nobody is notified by this.
    mSlider->refreshFromValuePointer();
    mSecondSlider->refreshFromValuePointer();
}

void SxLabelTwoSliders::setSecondValuePointer (float* value)     { mSecondSlider->setValuePointer (value); }

void SxLabelTwoSliders::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    // A null listener is ignored rather than added to either slider.
    if (listener == nullptr)
        return;

    mSlider->addListener (listener);
    mSecondSlider->addListener (listener);
}

//==============================================================================
SxLabelThreeSliders::SxLabelThreeSliders (juce::String name, juce::Component* popupParent, juce::String caption1,
                                          juce::String caption2, juce::String caption3)
    : SxSlider (name, popupParent)
{
    setBounds (juce::String ("0, 0, left + parent.width, top + 44"));
    mLabel = addCaption<juce::Label> (*this, "buttonLabel", caption1, 80);
    mSecondLabel = addCaption<juce::Label> (*this, "secondaryButtonLabel", caption2);
    mSecondLabel->setBounds (juce::String ("(parent.width / 3)*2 - 5, 0, left + 80, top + 23"));
    mThirdLabel = addCaption<juce::Label> (*this, "thirdButtonLabel", caption3);
    mThirdLabel->setBounds (juce::String ("(parent.width / 3) - 5, 0, left + 80, top + 23"));

    mSecondSlider = addExtraSlider (*this, name, popupParent);
    mThirdSlider = addExtraSlider (*this, name, popupParent);
    // Each ID is referenced by a caption's bounds string below, so the IDs are set before those
    // bounds.
    mSlider->setComponentID ("firstSlider");
    mSecondSlider->setComponentID ("secondSlider");
    mThirdSlider->setComponentID ("thirdSlider");

    // With a 300 px parent, these give x 5 to 105, 105 to 200 and 200 to 300.
    mSlider->setBounds (juce::String ("5, 10, left + parent.width - (parent.width / 3 * 2), top + 34"));
    mSecondSlider->setBounds (juce::String ("5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34"));
    mThirdSlider->setBounds (juce::String ("(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34"));
    // These replace the captions' earlier bounds, anchoring each caption 5 px left of its own
    // slider.
    mLabel->setBounds (juce::String ("firstSlider.left-5, 0, left + 190, top + 23"));
    mSecondLabel->setBounds (juce::String ("secondSlider.left-5, 0, left + 190, top + 23"));
    mThirdLabel->setBounds (juce::String ("thirdSlider.left-5, 0, left + 190, top + 23"));
}

void SxLabelThreeSliders::setControlEnabled (bool enabled)
{
    for (auto* slider : { mSlider, mSecondSlider, mThirdSlider })
        slider->setControlEnabled (enabled);
}

void SxLabelThreeSliders::update()
{
    for (auto* slider : { mSlider, mSecondSlider, mThirdSlider })
        slider->refreshFromValuePointer();
}

void SxLabelThreeSliders::setSecondValuePointer (float* value)   { mSecondSlider->setValuePointer (value); }
void SxLabelThreeSliders::setThirdValuePointer (float* value)    { mThirdSlider->setValuePointer (value); }

void SxLabelThreeSliders::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    // A null listener adds nothing.
    if (listener != nullptr)
        for (auto* slider : { mSlider, mSecondSlider, mThirdSlider })
            slider->addListener (listener);
}

//==============================================================================
SxHueSelectionSlider::SxHueSelectionSlider (juce::String name, juce::Component* popupParent, juce::String captionText)
    : SxSlider (name, popupParent),
      hueLook (std::make_unique<SxHueSelectSliderLookAndFeel>())
{
    // The row owns this look; the destructor hands the slider back the shared look.
    mSlider->setSliderLookAndFeel (hueLook.get());
    setBounds (juce::String ("10, 0, left + parent.width, top + 67"));
    mLabel = addCaption<juce::Label> (*this, "SxHueSelectionSliderLabel", captionText);
    // The slider fills the row below the 19 px caption strip, down to the row's bottom edge.
    mSlider->setBounds (juce::String ("0, 19, left + parent.width, top + parent.height - 19"));
}

SxHueSelectionSlider::~SxHueSelectionSlider()
{
    // The look dies with the row, before the base deletes the slider.
    mSlider->setSliderLookAndFeel (getSharedSliderLookAndFeel());
}

// Draws nothing itself; only the children paint.
void SxHueSelectionSlider::paint (juce::Graphics&) {}

void SxHueSelectionSlider::buttonClicked (juce::Button* button)
{
    // Passes the clicked button, not the row, so the callback can tell which button fired.
    if (mControlChangedCallback != nullptr)
        mControlChangedCallback->controlChanged (button);
}

// Changes reported to this row are ignored.
void SxHueSelectionSlider::controlChanged (juce::Component*) {}

//==============================================================================
SxBlackAndWhiteButtonSlider::SxBlackAndWhiteButtonSlider (juce::String name, juce::Component* popupParent,
                                                          juce::String captionText)
    : SxSlider (name, popupParent)
{
    // An empty caption leaves the row as the base built it: no bounds, caption or colour buttons
    // are set up here.
    if (captionText.isEmpty())
        return;

    setBounds (juce::String ("0, 0, left + parent.width, top + 44"));
    mLabel = addCaption<juce::Label> (*this, "SxLabelSliderLabel", captionText);
    // With a 300 px parent, the slider spans x 5 to 201, the white button 206 to 250 and the black
    // button 255 to 299.
    mSlider->setBounds (juce::String ("5, 10, left + parent.width - 104, top + 34"));

    mWhiteButton = new SxColorButton (name + "white", juce::Colours::white, juce::Colours::black, true);
    addAndMakeVisible (mWhiteButton);
    mWhiteButton->setBounds (juce::String ("parent.width - 94, 12, left + 44, top + 23"));

    mBlackButton = new SxColorButton (name + "black", juce::Colours::black, juce::Colours::white, true);
    addAndMakeVisible (mBlackButton);
    mBlackButton->setBounds (juce::String ("parent.width - 45, 12, left + 44, top + 23"));

    mWhiteButton->addListener (this);
    mBlackButton->addListener (this);
}

void SxBlackAndWhiteButtonSlider::buttonClicked (juce::Button* button)
{
    if (mControlChangedCallback != nullptr)
        mControlChangedCallback->controlChanged (button);
}

//==============================================================================
const juce::uint32 SxLabelSliderButton::outlineColour     = SxRoundRectangleButton::packColour (69, 69, 69);
const juce::uint32 SxLabelSliderButton::outlineColourDown = SxRoundRectangleButton::packColour (129, 129, 129);
const juce::uint32 SxLabelSliderButton::fillColour        = SxRoundRectangleButton::packColour (79, 195, 212);
const juce::uint32 SxLabelSliderButton::fillColourDown    = SxRoundRectangleButton::packColour (59, 59, 59);

SxLabelSliderButton::SxLabelSliderButton (juce::String name, juce::Component* popupParent, juce::String captionText,
                                          juce::String buttonText)
    : SxSlider (name, popupParent)
{
    setBounds (juce::String ("0, 0, left + parent.width, top + 23"));
    mLabel = addCaption<SxLabel> (*this, "SxLabelSliderButton", captionText, 80, juce::Justification::right);
    // The right edge here is absolute: with a 300 px parent, the caption fills x 0 to 80, the
    // slider x 80 to 240 and the button x 245 to 295.
    mSlider->setBounds (juce::String (80) + ", 2, parent.width - 60, top + 23");

    mButton = new SxRoundRectangleButton (name + "Button", buttonText, {}, 3, outlineColour, outlineColourDown,
                                          fillColour, fillColourDown);
    addAndMakeVisible (mButton);
    mButton->setBounds (juce::String ("parent.width - 55, 2, left + 50, top + 21"));
    mButton->addListener (this);
}

void SxLabelSliderButton::buttonClicked (juce::Button* button)
{
    if (mControlChangedCallback != nullptr)
        mControlChangedCallback->controlChanged (button);
}

//==============================================================================
SxRGBSlider::SxRGBSlider (juce::String name, juce::Component*, juce::String, bool shortLabels)
    : SxSlider (name, nullptr)    // every popup of this row opens in the main component
{
    // mainComponent() is null when no host exists, in which case the green and blue sliders get no
    // popup parent either.
    mGreenSlider = addExtraSlider (*this, name + "Green", mainComponent());
    mBlueSlider = addExtraSlider (*this, name + "Blue", mainComponent());

    // Each ID is named in later bounds strings, so they are set before any bounds.
    mSlider->setComponentID ("SxRGBSliderRedSlider");
    mSlider->setTooltip ("Red Filter Strength.");
    mGreenSlider->setComponentID ("SxRGBSliderGreenSlider");
    mGreenSlider->setTooltip ("Green Filter Strength.");
    mBlueSlider->setComponentID ("SxRGBSliderBlueSlider");
    mBlueSlider->setTooltip ("Blue Filter Strength.");

    const auto centred = juce::Justification::centred;

    if (shortLabels)
    {
        mRedLabel = addCaption<juce::Label> (*this, "SxRGBSliderRedLabel", "R", 23, centred);
        mGreenLabel = addCaption<juce::Label> (*this, "SxRGBSliderGreenLabel", "G", 23, centred);
        mBlueLabel = addCaption<juce::Label> (*this, "SxRGBSliderBlueLabel", "B", 23, centred);

        // With a 300 px parent, the sliders span x 15 to 90, 120 to 195 and 225 to 300, each
        // following the one before by 30 px.
        mSlider->setBounds (juce::String ("15, 0, left + (parent.width / 3 - 25), top + 34"));
        mGreenSlider->setBounds (juce::String ("SxRGBSliderRedSlider.right + 30, 0, left + (parent.width / 3) - 25, top +\t34"));
        mBlueSlider->setBounds (juce::String ("SxRGBSliderGreenSlider.right + 30, 0, left + (parent.width / 3) - 25, top + 34"));
        // Each 20 px letter starts 15 px left of its slider, so R sits at x 0, G at 105 and B at
        // 210 for a 300 px parent.
        mRedLabel->setBounds (juce::String ("SxRGBSliderRedSlider.left - 15, 5, left + 20, top + 23"));
        mGreenLabel->setBounds (juce::String ("SxRGBSliderGreenSlider.left - 15, 5, left + 20, top + 23"));
        mBlueLabel->setBounds (juce::String ("SxRGBSliderBlueSlider.left - 15, 5, left + 20, top + 23"));
    }
    else
    {
        mRedLabel = addCaption<juce::Label> (*this, "SxRGBSliderRedLabel", "Red", 190, centred);
        mGreenLabel = addCaption<juce::Label> (*this, "SxRGBSliderGreenLabel", "Green", 190, centred);
        mBlueLabel = addCaption<juce::Label> (*this, "SxRGBSliderBlueLabel", "Blue", 190, centred);

        mSlider->setBounds (juce::String ("5, 10, left + parent.width - (parent.width / 3 * 2), top + 34"));
        mBlueSlider->setBounds (juce::String ("(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34"));
        mGreenSlider->setBounds (juce::String ("5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34"));
        // A 190 px label starting 95 px left of its slider's centre is centred over that slider: a
        // red slider spanning 5 to 105 gives x -40 to 150.
        mRedLabel->setBounds (juce::String ("(SxRGBSliderRedSlider.width / 2) + SxRGBSliderRedSlider.left - 95, 0, left + 190, top + 23"));
        mGreenLabel->setBounds (juce::String ("(SxRGBSliderGreenSlider.width / 2) + SxRGBSliderGreenSlider.left - 95, 0, left + 190, top + 23"));
        mBlueLabel->setBounds (juce::String ("(SxRGBSliderBlueSlider.width / 2) + SxRGBSliderBlueSlider.left - 95, 0, left + 190, top + 23"));
    }
}

void SxRGBSlider::setControlEnabled (bool enabled)
{
    // All three, as the other multi-slider rows do: a half-disabled colour row makes no sense.
    for (auto* slider : { mSlider, mGreenSlider, mBlueSlider })
        slider->setControlEnabled (enabled);
}

void SxRGBSlider::update()
{
    // All three re-read their value pointers; nobody is notified.
    for (auto* slider : { mSlider, mBlueSlider, mGreenSlider })
        slider->refreshFromValuePointer();
}

void SxRGBSlider::setRedValuePointer (float* value)      { mSlider->setValuePointer (value); }
void SxRGBSlider::setGreenValuePointer (float* value)    { mGreenSlider->setValuePointer (value); }
void SxRGBSlider::setBlueValuePointer (float* value)     { mBlueSlider->setValuePointer (value); }

void SxRGBSlider::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    // A null listener adds nothing to any of the three sliders.
    if (listener != nullptr)
        for (auto* slider : { mSlider, mGreenSlider, mBlueSlider })
            slider->addListener (listener);
}
