#pragma once

#include "EditableNumber.h"

class SxColorComponent;
class SxHorizontalCallOutBox;

//==============================================================================
/**
    A white disc as large as a brush of the given size appears on the document at its
    current zoom (diameter size x zoom x 0.9 - 2), centred in the component. Made
    as a child of the main component; the brush sliders move it into their preview.
*/
class SxBrushPreviewBox  : public SxComponent
{
public:
    explicit SxBrushPreviewBox (int brushSize);

    /** Stores the size; the caller repaints. */
    virtual void setBrushSize (int size);
    int getBrushSize() const noexcept                       { return brushSize; }

    void paint (juce::Graphics&) override;

    /** The document view's zoom (view pixels per image pixel); 1 without a view. */
    static float documentZoom();

protected:
    int brushSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrushPreviewBox)
};

/** The disc of the labelled brush slider: the same drawing. */
class SxBrushSizeComponent  : public SxBrushPreviewBox
{
public:
    using SxBrushPreviewBox::SxBrushPreviewBox;
};

//==============================================================================
/**
    The transient preview shared by the brush sliders: a 150 x 150 black square in a
    call-out beside the slider, holding the disc. Shown on every value change, closed
    one second after the last one and when the slider goes. Not modal.
*/
class SxBrushPreviewCallOut
{
public:
    explicit SxBrushPreviewCallOut (juce::Component& slider) : owner (slider) {}
    ~SxBrushPreviewCallOut()                                { close(); }

    /** Shows the call-out (when not shown) with the disc for this size. */
    void show (int brushSize, bool labelledForm);

    /** Closes and deletes the call-out, the square and the disc. */
    void close();

    /** Notes a change now and (re)starts the owner's closing timer. */
    void restartClosing (juce::MultiTimer& timer);

    /** For the closing timer: closes when a full delay has passed since the last
        change and answers true; otherwise starts the timer for the rest and answers
        false. (The framework's timers may fire early under load.) */
    bool closeIfDue (juce::MultiTimer& timer);

    bool isShown() const noexcept                           { return callOut != nullptr; }
    SxHorizontalCallOutBox* getCallOut() const noexcept     { return callOut; }
    SxBrushPreviewBox* getPreview() const noexcept          { return preview; }

    /** The id of the closing timer and its delay. */
    static constexpr int closeTimerId = 1000;
    static constexpr int closeDelayMs = 1000;

private:
    juce::Component& owner;
    SxHorizontalCallOutBox* callOut = nullptr;
    SxColorComponent* previewBackground = nullptr;
    SxBrushPreviewBox* preview = nullptr;
    double lastChangeMs = 0.0;
};

//==============================================================================
/** A plain 0..1 slider for a brush size that previews the brush while it moves. */
class SxBrushSizeSlider  : public SxSlider,
                           public juce::MultiTimer
{
public:
    explicit SxBrushSizeSlider (juce::String name);
    ~SxBrushSizeSlider() override;

    void addListener (juce::Slider::Listener* listener) override;
    void setControlEnabled (bool enabled) override;

    /** The bound float, then the bound byte, silently. */
    void update() override;

    /** Shows or refreshes the preview. */
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void timerCallback (int timerId) override;

    const SxBrushPreviewCallOut& getPreviewCallOut() const noexcept   { return previewCallOut; }

private:
    SxBrushPreviewCallOut previewCallOut { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrushSizeSlider)
};

//==============================================================================
/** The labelled slider with its editable number, previewing the brush while it moves. */
class SxProBrushSizeSlider  : public SxLabelSliderPro,
                              public juce::MultiTimer
{
public:
    SxProBrushSizeSlider (juce::String name, juce::Component* popupParent, juce::String labelText);
    ~SxProBrushSizeSlider() override;

    /** Shows or refreshes the preview, then the number. */
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void editableNumberReturnKeyPressed (juce::String text, int value) override;
    void editableNumberFocusLost (juce::String text, int value) override;

    void timerCallback (int timerId) override;

    const SxBrushPreviewCallOut& getPreviewCallOut() const noexcept   { return previewCallOut; }

private:
    SxBrushPreviewCallOut previewCallOut { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxProBrushSizeSlider)
};
