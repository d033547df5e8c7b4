/*
 * Draws toolkit sliders: a thin two-colour track with an image thumb for linear styles, a flat
 * fill for bar styles, a rainbow track with triangle markers for the hue look, and text boxes that
 * swallow the mouse wheel. drawLinearSlider paints the background colour, then either the bar fill
 * or drawLinearSliderBackground followed by drawLinearSliderThumb, so overriding those two (as the
 * hue look does) reshapes the slider without redoing the dispatch. Thumb images come from
 * SxUiImages, with SxSliderLookAndFeel keeping a decoded copy for the scaled-thumb helpers.
 */
#include "SxSliderLookAndFeel.h"

#include "toolkit/base/SxUiImages.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
    // LinearBar and the two- and three-value styles count as horizontal; rotary and other styles
    // match neither, so the track drawers paint nothing for them.
    bool isHorizontalStyle (juce::Slider::SliderStyle style)
    {
        using S = juce::Slider::SliderStyle;
        return style == S::LinearHorizontal || style == S::LinearBar || style == S::TwoValueHorizontal
            || style == S::ThreeValueHorizontal;
    }

    bool isVerticalStyle (juce::Slider::SliderStyle style)
    {
        using S = juce::Slider::SliderStyle;
        return style == S::LinearVertical || style == S::LinearBarVertical || style == S::TwoValueVertical
            || style == S::ThreeValueVertical;
    }

    /** The thumb centre of the two styles that show a thumb; false for the others. */
    bool thumbCentre (int x, int y, int width, int height, float sliderPos, juce::Slider::SliderStyle style,
                      juce::Point<float>& centre)
    {
        // Only these two styles have a single thumb on a centred line: at sliderPos along the
        // slider and midway across it.
        if (style == juce::Slider::LinearHorizontal)
            centre = { sliderPos, (float) y + (float) height * 0.5f };
        else if (style == juce::Slider::LinearVertical)
            centre = { (float) x + (float) width * 0.5f, sliderPos };
        else
            return false;

        return true;
    }

    /** The thumb image scaled down by divisor, centred by an offset taken from its
        height on both axes (the images are square). */
    void drawScaledThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          juce::Slider::SliderStyle style, juce::Slider& slider, int divisor)
    {
        juce::Point<float> centre;

        if (! thumbCentre (x, y, width, height, sliderPos, style, centre))
            return;

        // Uses the look's cached image when the slider's look is an SxSliderLookAndFeel; any other
        // look makes the image be fetched on every paint.
        auto* look = dynamic_cast<SxSliderLookAndFeel*> (&slider.getLookAndFeel());
        const auto image = look != nullptr ? look->getThumbImage() : SxUiImages::get (SxSliderLookAndFeel::thumbImageName);

        if (! image.isValid())
            return;

        // Divides before scaling, so a 45 px square image at divisor 2 draws 22 px square with an
        // 11 px offset, centring it on the thumb.
        const float offset = (float) (image.getHeight() / divisor) * 0.5f;
        // Disabled sliders show the thumb at half opacity.
        g.setOpacity (slider.isEnabled() ? 1.0f : 0.5f);
        g.drawImage (image, (int) (centre.x - offset), (int) (centre.y - offset),
                     image.getWidth() / divisor, image.getHeight() / divisor,
                     0, 0, image.getWidth(), image.getHeight());
    }
}

//==============================================================================
SxSliderLookAndFeel::SxSliderLookAndFeel()
{
    setColour (juce::ColourSelector::labelTextColourId, juce::Colours::white);
}

juce::Image SxSliderLookAndFeel::getThumbImage()
{
    // Retries the lookup on each call while the image is invalid and keeps the first valid one;
    // returned copies share the image data.
    if (! thumb.isValid())
        thumb = SxUiImages::get (thumbImageName);

    return thumb;
}

void SxSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Clears the whole slider area first, so bar and track styles both start from the background
    // colour.
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        const bool enabled = slider.isEnabled();
        // Saturation is scaled twice, by 0.5 when disabled and then always by 0.9, so a disabled
        // bar keeps 45% of the thumb colour's saturation.
        auto colour = slider.findColour (juce::Slider::thumbColourId)
                          .withMultipliedSaturation (enabled ? 1.0f : 0.5f)
                          .withMultipliedSaturation (0.9f);

        // A held mouse button highlights even a disabled slider; hovering highlights only an
        // enabled one.
        if ((enabled && slider.isMouseOverOrDragging()) || slider.isMouseButtonDown())
            colour = colour.contrasting (0.2f);

        g.setColour (colour);

        // Horizontal fills from x to the thumb; vertical from the thumb down to the bottom edge y
        // + height.
        if (style == juce::Slider::LinearBar)
            g.fillRect ((float) x, (float) y, sliderPos - (float) x, (float) height);
        else
            g.fillRect ((float) x, sliderPos, (float) width, (float) (y + height) - sliderPos);

        return;
    }

    // Background first so the thumb paints over the track.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void SxSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float, float,
                                                      juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const float r = (float) (getSliderThumbRadius (slider) - 2);
    const bool enabled = slider.isEnabled();
    const juce::Colour filled (enabled ? filledColour : filledDisabledColour);
    const juce::Colour rest (enabled ? restColour : restDisabledColour);

    if (isHorizontalStyle (style))
    {
        // A 2 px track whose top sits 2 px above the vertical centre, so its lower edge lies on
        // the centre line.
        const float iy = (float) y + (float) height * 0.5f - 2.0f;
        g.setColour (filled);
        // The filled colour covers the whole track, widened by r/2 at each end; the rest colour is
        // painted over it from r/2 past the thumb, so the filled colour shows only up to the
        // thumb.
        g.fillRoundedRectangle ((float) x - r * 0.5f, iy, (float) width + r, 2.0f, 1.0f);
        g.setColour (rest);
        g.fillRoundedRectangle (sliderPos + r * 0.5f, iy, (float) width - (sliderPos - (float) x - r * 0.5f), 2.0f, 1.0f);
    }
    else if (isVerticalStyle (style))
    {
        g.setColour (filled);
        // Vertical tracks get one r-wide bar in the filled colour only, with no split at the
        // thumb.
        g.fillRoundedRectangle ((float) x + (float) width * 0.5f - r * 0.5f, (float) y - r * 0.5f, r,
                                (float) height + r, 2.0f);
    }
}

void SxSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                 float sliderPos, float, float,
                                                 juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The thumb image at half its size, centred on the thumb position.
    drawScaledThumb (g, x, y, width, height, sliderPos, style, slider, 2);
}

juce::Label* SxSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label.
    auto* label = new SxSliderLabelComp();
    label->setFont (juce::Font (11.0f));
    label->setJustificationType (juce::Justification::centred);

    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar
                  || slider.getSliderStyle() == juce::Slider::LinearBarVertical;
    const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    label->setColour (juce::Label::textColourId, text);
    // Bar styles get a transparent label and a 70% opaque editor so the bar fill shows beneath the
    // value.
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::TextEditor::textColourId, text);
    label->setColour (juce::TextEditor::backgroundColourId, background.withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, outline);
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    return label;
}

int SxSliderLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above | juce::BubbleComponent::below
         | juce::BubbleComponent::left | juce::BubbleComponent::right;
}

//==============================================================================
SxHueSelectSliderLookAndFeel::SxHueSelectSliderLookAndFeel()
{
    setColour (juce::ColourSelector::labelTextColourId, juce::Colours::white);
}

int SxHueSelectSliderLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 10;
}

void SxHueSelectSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float, float, float,
                                                               juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Ignores the bounds passed in and works from the slider's whole local area.
    const int r = getSliderThumbRadius (slider);
    juce::ColourGradient rainbow;
    rainbow.point1 = { 0.0f, (float) r };
    // The gradient runs from the left edge at height r to the right edge at height minus r, hue
    // following position, so hue 0.5 (cyan) lands midway.
    rainbow.point2 = { (float) slider.getWidth(), (float) (slider.getHeight() - r) };
    rainbow.isRadial = false;

    // Stepping in single precision, as the stops have always been placed.
    for (float position = 0.0f; position <= 1.0f; position += 0.02f)
        rainbow.addColour (position, juce::Colour::fromHSV (position, 1.0f, 1.0f, 1.0f));

    g.setGradientFill (rainbow);
    // Inset by r on every side, leaving a 10 px margin around the rainbow.
    g.fillRect (slider.getLocalBounds().reduced (r));
}

void SxHueSelectSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int,
                                                          float sliderPos, float, float,
                                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Radius 10 less 2 gives r = 8: each triangle is 16 px wide and 8 px deep.
    const float r = (float) (getSliderThumbRadius (slider) - 2);
    int t = 0, top = 0;

    if (isHorizontalStyle (style))
    {
        // The triangle's left corner sits r before sliderPos, so its tip at tx + r points exactly
        // at the thumb position.
        t = (int) (sliderPos - r);
        top = y;
    }
    else if (isVerticalStyle (style))
    {
        t = (int) ((float) x + (float) width * 0.5f);
        top = (int) sliderPos;
    }
    else
    {
        return;
    }

    const float h = (float) slider.getHeight();
    const float tx = (float) t, ty = (float) top;
    juce::Path triangles;
    triangles.addTriangle (tx, ty, tx + r, ty + r, tx + 2.0f * r, ty);
    // The second triangle rests on the slider's bottom edge whatever the style, pointing up by r.
    triangles.addTriangle (tx, h, tx + r, h - r, tx + 2.0f * r, h);

    // A translucent white fill with a translucent black 1.2 px outline keeps the marker visible
    // over any hue.
    g.setColour (juce::Colour (0xbfffffff));
    g.fillPath (triangles);
    g.setColour (juce::Colour (0xbf000000));
    g.strokePath (triangles, juce::PathStrokeType (1.2f));
}

//==============================================================================
SxSliderLabelComp::SxSliderLabelComp()
    : juce::Label ({}, {})
{
}

// Swallows the event: the default component behaviour passes it to the parent, so neither the
// slider nor any enclosing scroller moves.
void SxSliderLabelComp::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

//==============================================================================
void drawSliderThumbThirdSize (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    drawScaledThumb (g, x, y, width, height, sliderPos, style, slider, 3);
}

void drawSliderThumbPlain (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::Point<float> centre;

    if (! thumbCentre (x, y, width, height, sliderPos, style, centre))
        return;

    // Fetched by its own name on every call, not cached.
    const auto image = SxUiImages::get ("ui_slider-thumb");

    if (! image.isValid())
        return;

    // Offsets come from the look's thumb radius less 2 plus fixed 4 and 6 px; the image draws
    // opaque whether or not the slider is enabled.
    const float inset = (float) (slider.getLookAndFeel().getSliderThumbRadius (slider) - 2);
    g.setOpacity (1.0f);
    g.drawImage (image, (int) (centre.x - inset - 4.0f), (int) (centre.y - inset - 6.0f),
                 image.getWidth() / 2, image.getHeight() / 2, 0, 0, image.getWidth(), image.getHeight());
}

void drawSliderTrackDark (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const float r = (float) (slider.getLookAndFeel().getSliderThumbRadius (slider) - 2);
    const juce::Colour darkTop (44, 44, 44), darkBottom (52, 52, 52);
    const juce::Colour shade (0x4c000000);

    // Vertical tracks are r wide and centred on the slider, with the gradient running across them
    // from left to right and no lit part.
    if (isVerticalStyle (style))
    {
        const juce::Rectangle<float> track ((float) x + (float) width * 0.5f - r * 0.5f, (float) y - r * 0.5f,
                                            r, (float) height + r);
        g.setGradientFill (juce::ColourGradient (darkTop, track.getX(), 0.0f, darkBottom, track.getX() + r, 0.0f, false));
        g.fillRoundedRectangle (track, 5.0f);
        g.setColour (shade);
        g.drawRoundedRectangle (track, 5.0f, 0.5f);
        return;
    }

    const float left = (float) x - r * 0.5f;
    const float top = (float) y + (float) height * 0.5f - r * 0.5f;
    // One pixel shorter than r, so with x = 0 and r = 6 the track spans -3 to width + 3 and is 5
    // px tall.
    const juce::Rectangle<float> track (left, top, (float) width + r, r - 1.0f);
    const juce::ColourGradient dark (darkTop, 0.0f, top, darkBottom, 0.0f, top + r, false);
    g.setGradientFill (dark);
    g.fillRoundedRectangle (track, 5.0f);
    g.drawRoundedRectangle (track, 5.0f, 0.5f);

    // Width is held at zero or more; with x = 0, r = 6 and sliderPos = 50 the lit part runs from
    // -3 to 44.
    const juce::Rectangle<float> lit (left, top, juce::jmax (0.0f, sliderPos - r * 0.5f), r - 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (200, 200, 200), 0.0f, top,
                                             juce::Colour (100, 100, 100), 0.0f, top + r, false));
    g.fillRoundedRectangle (lit, 5.0f);
    g.setColour (shade);
    g.drawRoundedRectangle (lit, 5.0f, 0.5f);
}
