/*
 * Binds framework sliders to outside float or byte storage and wraps one such slider as a laid-out
 * toolkit row. SxSliderBase writes the bound values in valueChanged, which the framework calls
 * only for notifying changes, and reads them back silently in refreshFromValuePointer, so showing
 * a value never writes it. SxSlider owns its inner slider as a child, configures it through
 * setUpRowSlider and forwards update, enabling and listener registration to it.
 */
#include "SxSlider.h"

#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"

#include <cmath>

SxSliderBase::SxSliderBase (juce::String name)
{
    setName (name);
    mLookAndFeel = getSharedSliderLookAndFeel();
    setSliderStyle (juce::Slider::LinearHorizontal);
    setLookAndFeel (mLookAndFeel);
    setScrollWheelEnabled (false);
}

SxSliderBase::~SxSliderBase()
{
    // Uninstalls the look before destruction so the slider holds no reference to it while being
    // torn down.
    setLookAndFeel (nullptr);
}

void SxSliderBase::setSliderLookAndFeel (juce::LookAndFeel* look)
{
    mLookAndFeel = look;
    setLookAndFeel (look);
}

void SxSliderBase::refreshFromValuePointer()
{
    if (mValuePointer != nullptr)
        setValue (*mValuePointer, juce::dontSendNotification);

    if (mByteValuePointer != nullptr)
        setValue (*mByteValuePointer, juce::dontSendNotification);
}

void SxSliderBase::setControlEnabled (bool enabled)
{
    // Reinstalls the stored look, so a look set directly through setLookAndFeel is replaced by the
    // stored one.
    setLookAndFeel (mLookAndFeel);
    setEnabled (enabled);
}

void SxSliderBase::valueChanged()
{
    const double value = getValue();

    // The float takes the value as the nearest float; the byte below takes the truncated value, so
    // 12.9 stores 12 and -3.7 stores 0.
    if (mValuePointer != nullptr)
        *mValuePointer = (float) value;

    // Held to the byte's range rather than wrapped: a 0..300 slider at its end must
    // not store 44.
    if (mByteValuePointer != nullptr)
        *mByteValuePointer = (juce::uint8) juce::jlimit (0.0, 255.0, std::trunc (value));

    juce::Slider::valueChanged();
}

juce::String SxSliderBase::getTextFromValue (double value)
{
    // A 0..1 range shows 0.456 as 46; a 0..100 range shows 45.6 as 46 too, without scaling.
    if (showsPercent())
        value *= 100.0;

    return juce::String (juce::roundToInt (value)) + getTextValueSuffix();
}

double SxSliderBase::getValueFromText (const juce::String& text)
{
    auto t = text.trimStart();
    const auto suffix = getTextValueSuffix();

    if (suffix.isNotEmpty() && t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length());

    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    // With suffix " %" on a 0..1 range, " +45 %" loses its suffix and plus sign, reads 45 and
    // returns 0.45.
    double number = t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue();

    if (showsPercent())
        number /= 100.0;

    return number;
}

void SxSliderBase::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
}

void SxSliderBase::mouseDown (const juce::MouseEvent& e)
{
    // Set before the base call so the flag is in place for the mouse-up that ends the gesture the
    // base starts.
    setSkipMouseListenersOnNextMouseUp (true);
    juce::Slider::mouseDown (e);
}

//==============================================================================
void setUpRowSlider (SxSliderBase& slider, juce::Component* popupParent)
{
    // The range comes before the value so 0.5 is taken within 0..1 and on the 0.01 grid; the
    // silent setValue writes no bound value.
    slider.setRange (0.0, 1.0, 0.01);
    slider.setScrollWheelEnabled (false);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setPopupDisplayEnabled (true, false, popupParent);
    slider.setChangeNotificationOnlyOnRelease (true);
}

SxSlider::SxSlider (juce::String name, juce::Component* popupParent)
    : SxComponent ({})
{
    setName (name);

    mSlider = new SxSliderBase (name);
    mSlider->setSize (getWidth(), getHeight());
    addAndMakeVisible (mSlider);
    // The expression replaces the size set above: full width less 5 pixels and 20 pixels tall,
    // following the row as it is resized.
    mSlider->setBounds (juce::String ("0, 0, left + parent.width - 5, top + 20"));

    if (popupParent == nullptr)
        if (auto* host = SxToolkitHost::getInstance())
            popupParent = host->getMainComponent();

    setUpRowSlider (*mSlider, popupParent);
    mSlider->addListener (this);
}

SxSlider::~SxSlider()
{
    deleteAllChildren();
}

void SxSlider::setValuePointer (float* value)
{
    mSlider->setValuePointer (value);
}

void SxSlider::addListener (juce::Slider::Listener* listener)
{
    if (listener != nullptr)
        mSlider->addListener (listener);
}

void SxSlider::setControlEnabled (bool enabled)
{
    mSlider->setControlEnabled (enabled);
}

void SxSlider::update()
{
    mSlider->refreshFromValuePointer();
}

void SxSlider::sliderValueChanged (juce::Slider*) {}
void SxSlider::sliderDragStarted (juce::Slider*) {}
void SxSlider::sliderDragEnded (juce::Slider*) {}
