/*
 * Shows a brush-size preview in a call-out beside a slider while its value changes, and closes it
 * a set delay after the last change. SxBrushPreviewBox draws a white disc sized by the brush and
 * the document's zoom. SxBrushPreviewCallOut builds the call-out on the first show, only updates
 * it while open, and tears it down in close. Both sliders feed it from sliderValueChanged and
 * drive its closing through their own MultiTimer, stopping that timer before closing in their
 * destructors.
 */
#include "SxBrushSizeSlider.h"

#include "SxColorPickerDocument.h"
#include "SxRoundRectangleButton.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"

#include <cmath>

//==============================================================================
SxBrushPreviewBox::SxBrushPreviewBox (int size)
    : SxComponent ({}),
      brushSize (size)
{
    setBounds (0, 0, 0, 0);
    // The box only draws; clicks pass through to what lies beneath.
    setInterceptsMouseClicks (false, false);

    // Without a main component the box stays parentless; show() moves a new preview into the
    // call-out's background.
    if (auto* main = SxToolkitHost::mainComponent())
        main->addAndMakeVisible (this);
}

void SxBrushPreviewBox::setBrushSize (int size)
{
    brushSize = size;
}

float SxBrushPreviewBox::documentZoom()
{
    // The view maps a point to image pixels by dividing by the zoom, so one view
    // pixel spans 1 / zoom image pixels.
    if (auto* document = SxColorPickerDocument::getInstance())
    {
        // Example: at zoom 2 the span is 0.5 image pixels, so 2 is returned; a non-finite or
        // non-positive span falls back to 1.
        const float span = document->viewToImage ({ 1.0f, 0.0f }).x - document->viewToImage ({ 0.0f, 0.0f }).x;

        if (std::isfinite (span) && span > 0.0f)
            return 1.0f / span;
    }

    return 1.0f;
}

void SxBrushPreviewBox::paint (juce::Graphics& g)
{
    // Example: brush 20 at zoom 1 gives 20 * 0.9 - 2 = 16 px; brush 2 gives -0.2, so nothing is
    // drawn.
    const float d = (float) brushSize * documentZoom() * 0.9f - 2.0f;

    if (d <= 0.0f)
        return;

    // Integer halves: a 150 px box puts the centre at 75.
    const float cx = (float) (getWidth() / 2), cy = (float) (getHeight() / 2);
    g.setColour (juce::Colours::white);
    g.fillEllipse (cx - d * 0.5f, cy - d * 0.5f, d, d);
}

//==============================================================================
void SxBrushPreviewCallOut::show (int brushSize, bool labelledForm)
{
    // Only the first show builds the call-out; later shows just resize the disc.
    if (callOut == nullptr)
    {
        auto* main = SxToolkitHost::mainComponent();

        previewBackground = new SxColorComponent();
        previewBackground->setBounds (juce::String ("0,0, 150, 150"));
        previewBackground->setColor (SxRoundRectangleButton::packColour (0, 0, 0));

        if (preview == nullptr)
        {
            // The form is chosen only when the preview is created; later calls keep it.
            if (labelledForm)
                preview = new SxBrushSizeComponent (brushSize);
            else
                preview = new SxBrushPreviewBox (brushSize);

            preview->setBounds (juce::String ("0,0, 150, 150"));
        }

        previewBackground->addAndMakeVisible (preview);

        // The target is in the main component's coordinates when there is one, else in screen
        // coordinates.
        const auto target = main != nullptr ? main->getLocalArea (owner.getParentComponent(), owner.getBounds())
                                            : owner.getScreenBounds();
        callOut = new SxHorizontalCallOutBox (previewBackground, target, main, false);
        callOut->setArrowSize (0.0f);
        callOut->refreshPosition();
    }

    preview->setBrushSize (brushSize);
    preview->repaint();
}

void SxBrushPreviewCallOut::close()
{
    if (callOut == nullptr)
        return;

    callOut->mouseUpWhenModal();
    delete previewBackground;   // with the disc, its child
    delete callOut;
    callOut = nullptr;
    previewBackground = nullptr;
    // The preview was a child of the deleted background, so only its pointer is cleared.
    preview = nullptr;
}

void SxBrushPreviewCallOut::restartClosing (juce::MultiTimer& timer)
{
    // Each change moves the due time, so the call-out closes a full delay after the last change.
    lastChangeMs = juce::Time::getMillisecondCounterHiRes();
    timer.startTimer (closeTimerId, closeDelayMs);
}

bool SxBrushPreviewCallOut::closeIfDue (juce::MultiTimer& timer)
{
    // A tick can arrive early; example: 40.3 ms remaining re-arms the timer for 41 ms instead of
    // closing.
    const double remaining = lastChangeMs + closeDelayMs - juce::Time::getMillisecondCounterHiRes();

    // Less than 1 ms left counts as due.
    if (remaining >= 1.0)
    {
        timer.startTimer (closeTimerId, (int) std::ceil (remaining));
        return false;
    }

    close();
    return true;
}

//==============================================================================
SxBrushSizeSlider::SxBrushSizeSlider (juce::String name)
    : SxSlider (name, nullptr)
{
    mSlider->setRange (0.0, 1.0, 0.01);
    mSlider->setScrollWheelEnabled (false);
    mSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    mSlider->setChangeNotificationOnlyOnRelease (false);
    // Listens to the slider's own mouse events as well; removed again in the destructor.
    mSlider->addMouseListener (this, true);
    mSlider->setPopupDisplayEnabled (true, false, SxToolkitHost::mainComponent());
}

SxBrushSizeSlider::~SxBrushSizeSlider()
{
    // Stopped first so no tick reaches an already closed preview.
    stopTimer (SxBrushPreviewCallOut::closeTimerId);
    previewCallOut.close();
    mSlider->removeMouseListener (this);
    deleteAllChildren();
    mSlider = nullptr;
}

void SxBrushSizeSlider::addListener (juce::Slider::Listener* listener)    { SxSlider::addListener (listener); }
void SxBrushSizeSlider::setControlEnabled (bool enabled)                  { SxSlider::setControlEnabled (enabled); }

void SxBrushSizeSlider::update()
{
    mSlider->refreshFromValuePointer();
}

void SxBrushSizeSlider::sliderValueChanged (juce::Slider*)
{
    // The unlabelled disc form.
    previewCallOut.show ((int) mSlider->getValue(), false);
    previewCallOut.restartClosing (*this);
}

void SxBrushSizeSlider::sliderDragEnded (juce::Slider*) {}

void SxBrushSizeSlider::timerCallback (int timerId)
{
    // Each tick is one-shot; closeIfDue re-arms it when the delay has not yet passed.
    stopTimer (timerId);

    if (timerId == SxBrushPreviewCallOut::closeTimerId)
        previewCallOut.closeIfDue (*this);
}

//==============================================================================
SxProBrushSizeSlider::SxProBrushSizeSlider (juce::String name, juce::Component* popupParent, juce::String labelText)
    : SxLabelSliderPro (name, popupParent, labelText)
{
}

SxProBrushSizeSlider::~SxProBrushSizeSlider()
{
    stopTimer (SxBrushPreviewCallOut::closeTimerId);
    previewCallOut.close();
}

void SxProBrushSizeSlider::sliderValueChanged (juce::Slider*)
{
    // The labelled form, unlike the plain slider.
    previewCallOut.show ((int) mSlider->getValue(), true);
    previewCallOut.restartClosing (*this);
    // Keeps the number box in step with every change.
    updateNumberBox();
}

void SxProBrushSizeSlider::sliderDragEnded (juce::Slider* slider)
{
    SxLabelSliderPro::sliderDragEnded (slider);
}

void SxProBrushSizeSlider::editableNumberReturnKeyPressed (juce::String text, int value)
{
    SxLabelSliderPro::editableNumberReturnKeyPressed (text, value);
}

void SxProBrushSizeSlider::editableNumberFocusLost (juce::String text, int value)
{
    SxLabelSliderPro::editableNumberFocusLost (text, value);
}

void SxProBrushSizeSlider::timerCallback (int timerId)
{
    stopTimer (timerId);

    if (timerId == SxBrushPreviewCallOut::closeTimerId)
        previewCallOut.closeIfDue (*this);
}
