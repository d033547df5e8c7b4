#pragma once

#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    The look of every toolkit slider: a thin two-colour track (blue up to the thumb,
    grey after it) and a thumb from the interface image "ui_slider_thumb_phone".

    One instance serves the whole process (getSharedSliderLookAndFeel); it is never
    deleted, so components may keep it installed until they die. Sliders with a text
    box get an SxSliderLabelComp, and the value popup may open on any side of the
    thumb, the bubble picking the side with room.

    Bar styles draw one flat fill up to the thumb position instead of track and
    thumb: a horizontal bar fills from the left, a vertical bar from the bottom.
*/
class SxSliderLookAndFeel  : public juce::LookAndFeel_V2
{
public:
    /** Makes the colour selector's slider captions white. */
    SxSliderLookAndFeel();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Above, below, left and right all allowed. */
    int getSliderPopupPlacement (juce::Slider&) override;

    /** Track colours: filled part and the rest, enabled and disabled. */
    static constexpr juce::uint32 filledColour = 0xff4fc3d4, restColour = 0xffa8adb0,
                                  filledDisabledColour = 0xff1c7083, restDisabledColour = 0xff73787a;

    /** The resource name of the thumb image. */
    static constexpr const char* thumbImageName = "ui_slider_thumb_phone";

    /** The thumb image, decoded on the first paint that finds it and kept, so that
        sliders never decode it again; null while it cannot be found. */
    juce::Image getThumbImage();

private:
    juce::Image thumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSliderLookAndFeel)
};

//==============================================================================
/**
    The hue slider's look: a rainbow track inset by the thumb radius and a thumb of
    two half-transparent triangles pointing at the track from above and below.
*/
class SxHueSelectSliderLookAndFeel  : public SxSliderLookAndFeel
{
public:
    SxHueSelectSliderLookAndFeel();

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;

    /** 10, whatever the slider's size. */
    int getSliderThumbRadius (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxHueSelectSliderLookAndFeel)
};

//==============================================================================
/**
    The slider text box: a label that ignores the mouse wheel, so scrolling over a
    text box never changes the value it shows.
*/
class SxSliderLabelComp  : public juce::Label
{
public:
    SxSliderLabelComp();

    /** Does nothing. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSliderLabelComp)
};

//==============================================================================
/*  Further slider drawings with the look-and-feel's arguments, for looks that want a
    smaller or plainer thumb or a dark recessed track. No look of the toolkit installs
    them. */

/** The standard thumb at a third of the image's size instead of half. */
void drawSliderThumbThirdSize (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               juce::Slider::SliderStyle, juce::Slider&);

/** The "ui_slider-thumb" image at half size, always opaque, its corner offset up and
    left from the thumb centre. */
void drawSliderThumbPlain (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           juce::Slider::SliderStyle, juce::Slider&);

/** A dark grey recessed track, lit from the start up to the thumb. */
void drawSliderTrackDark (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          juce::Slider::SliderStyle, juce::Slider&);
