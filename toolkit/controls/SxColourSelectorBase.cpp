/*
 * Keeps one colour both as packed ARGB and as hue, saturation and brightness, and shows it in
 * channel sliders, a saturation–brightness square, a hue strip, a preview and optional swatches.
 * Every edit, whether from a slider, a point in the square or strip, or a swatch menu, goes
 * through setCurrentColour, setHue or setSV. These clamp the value, drop unchanged values, rebuild
 * the other form of the colour and call update. update pushes the colour back into every view and
 * sends a change message only when asked. Mouse gestures pass notify=false while moving and call
 * update(true) on release, so listeners hear once per gesture.
 */
#include "SxColourSelectorBase.h"

namespace
{
    /** A 0..255 channel slider showing its value in hexadecimal. */
    struct ColourComponentSlider  : juce::Slider
    {
        explicit ColourComponentSlider (const juce::String& name) : juce::Slider (name)
        {
            // Step 1 keeps values whole, which the hex text and the uint8 casts in
            // sliderValueChanged rely on.
            setRange (0.0, 255.0, 1.0);
        }

        juce::String getTextFromValue (double value) override
        {
            // Two uppercase hex digits, e.g. 171 shows as AB and 10 as 0A.
            return juce::String::toHexString ((int) value).toUpperCase().paddedLeft ('0', 2);
        }

        double getValueFromText (const juce::String& text) override
        {
            // Reads the typed text as hexadecimal, so AB and ab both give 171.
            return (double) text.getHexValue32();
        }
    };
}

//==============================================================================
class SxColourSelectorBase::ColourSpaceView  : public juce::Component
{
public:
    ColourSpaceView (SxColourSelectorBase& cs, int edgeSize) : owner (cs), edge (edgeSize)
    {
        addAndMakeVisible (marker);
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
    }

    void paint (juce::Graphics& g) override
    {
        // The gradient is rendered only when the cache was cleared (on a hue change or resize), at
        // half the component's size and at least 1×1, then stretched; e.g. 153×158 renders 76×79.
        // Saturation grows left to right and brightness falls top to bottom, matching mouseDrag
        // and updateMarker.
        if (colours.isNull())
        {
            const int w = juce::jmax (1, getWidth() / 2), ht = juce::jmax (1, getHeight() / 2);
            colours = juce::Image (juce::Image::RGB, w, ht, false);
            juce::Image::BitmapData pixels (colours, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < ht; ++y)
                for (int x = 0; x < w; ++x)
                    pixels.setPixelColour (x, y, juce::Colour (owner.h, (float) x / (float) w,
                                                               1.0f - (float) y / (float) ht, 1.0f));
        }

        g.setOpacity (1.0f);
        // Stretched into the area inside the edge gap, the same area the mouse and the marker map
        // against.
        g.drawImageTransformed (colours, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                             .getTransformToFit (colours.getBounds().toFloat(),
                                                                 getLocalBounds().reduced (edge).toFloat()));
    }

    // A click acts as a one-step drag, so the colour jumps to the clicked point.
    void mouseDown (const juce::MouseEvent& e) override    { mouseDrag (e); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // Maps the point inside the edge gap to saturation and brightness without a message; e.g.
        // width 153 and edge 4 put x = 76 at s = 72/145 ≈ 0.50. setSV clamps points outside, and
        // jmax keeps a view no wider than twice the edge from dividing by zero or a negative.
        owner.setSV ((float) (e.x - edge) / (float) juce::jmax (1, getWidth() - edge * 2),
                     1.0f - (float) (e.y - edge) / (float) juce::jmax (1, getHeight() - edge * 2), false);
    }

    // Release sends the gesture's single change message.
    void mouseUp (const juce::MouseEvent&) override        { owner.update (true); }

    void updateIfNeeded()
    {
        // Only a hue change invalidates the cached gradient; saturation and brightness changes
        // just move the marker.
        if (lastHue != owner.h)
        {
            lastHue = owner.h;
            colours = {};
            repaint();
        }

        updateMarker();
    }

    void resized() override
    {
        // Drops the cache so the next paint renders at the new size.
        colours = {};
        updateMarker();
    }

private:
    struct Marker  : juce::Component
    {
        // Clicks pass through the marker to the view, so dragging over it still picks colours.
        Marker()    { setInterceptsMouseClicks (false, false); }

        void paint (juce::Graphics& g) override
        {
            // A dark ring outside a light one keeps the marker visible on both light and dark
            // colours.
            g.setColour (juce::Colour::greyLevel (0.1f));
            g.drawEllipse (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 1.0f);
            g.setColour (juce::Colour::greyLevel (0.9f));
            g.drawEllipse (2.0f, 2.0f, (float) getWidth() - 4.0f, (float) getHeight() - 4.0f, 1.0f);
        }
    };

    void updateMarker()
    {
        // At least 14 pixels, centred on (s, 1 − v) inside the edge gap, the inverse of
        // mouseDrag's mapping.
        const int size = juce::jmax (14, edge * 2);
        marker.setBounds (juce::Rectangle<int> (size, size)
                              .withCentre (getLocalBounds().reduced (edge).getRelativePoint (owner.s, 1.0f - owner.v)));
    }

    SxColourSelectorBase& owner;
    const int edge;
    float lastHue = 0.0f;
    juce::Image colours;
    Marker marker;
};

//==============================================================================
class SxColourSelectorBase::HueSelectorComp  : public juce::Component
{
public:
    HueSelectorComp (SxColourSelectorBase& cs, int edgeSize) : owner (cs), edge (edgeSize)
    {
        addAndMakeVisible (marker);
    }

    void paint (juce::Graphics& g) override
    {
        juce::ColourGradient cg;
        cg.isRadial = false;
        // Hue runs from 0 at the top to 1 at the bottom, the same direction mouseDrag and resized
        // use.
        cg.point1.setXY (0.0f, (float) edge);
        cg.point2.setXY (0.0f, (float) getHeight());

        // Stops every 0.02 approximate the hue circle with about 50 segments.
        for (float i = 0.0f; i <= 1.0f; i += 0.02f)
            cg.addColour (i, juce::Colour (i, 1.0f, 1.0f, 1.0f));

        g.setGradientFill (cg);
        g.fillRect (getLocalBounds().reduced (edge));
    }

    void resized() override
    {
        // The marker spans the full width and sits at the hue's fraction of the inner height.
        const int size = juce::jmax (14, edge * 2);
        marker.setBounds (juce::Rectangle<int> (getWidth(), size)
                              .withCentre (getLocalBounds().reduced (edge).getRelativePoint (0.5f, owner.h)));
    }

    void mouseDown (const juce::MouseEvent& e) override    { mouseDrag (e); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // The vertical position inside the edge gap becomes the hue; setHue clamps it, and no
        // message goes out until mouseUp.
        owner.setHue ((float) (e.y - edge) / (float) juce::jmax (1, getHeight() - edge * 2), false);
    }

    void mouseUp (const juce::MouseEvent&) override        { owner.update (true); }

    // The strip itself never changes, so only the marker needs moving.
    void updateIfNeeded()                                   { resized(); }

private:
    struct Marker  : juce::Component
    {
        Marker()    { setInterceptsMouseClicks (false, false); }

        void paint (juce::Graphics& g) override
        {
            const auto cw = (float) getWidth(), ch = (float) getHeight();
            juce::Path p;
            // Two inward-pointing triangles at the left and right edges leave the strip visible
            // between them.
            p.addTriangle (1.0f, 1.0f, cw * 0.3f, ch * 0.5f, 1.0f, ch - 1.0f);
            p.addTriangle (cw - 1.0f, 1.0f, cw * 0.7f, ch * 0.5f, cw - 1.0f, ch - 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.75f));
            g.fillPath (p);
            g.setColour (juce::Colours::black.withAlpha (0.75f));
            g.strokePath (p, juce::PathStrokeType (1.2f));
        }
    };

    SxColourSelectorBase& owner;
    const int edge;
    Marker marker;
};

//==============================================================================
SxColourSelectorBase::SwatchComponent::SwatchComponent (SxColourSelectorBase& cs, int itemIndex)
    : owner (cs), index (itemIndex)
{
}

void SxColourSelectorBase::SwatchComponent::paint (juce::Graphics& g)
{
    const auto c = owner.getSwatchColour (index);
    // Painting the colour over a light checkerboard shows its transparency.
    g.fillCheckerBoard (getLocalBounds().toFloat(), 6.0f, 6.0f, juce::Colour (0xffdddddd).overlaidWith (c),
                        juce::Colour (0xffffffff).overlaidWith (c));
}

void SxColourSelectorBase::SwatchComponent::mouseDown (const juce::MouseEvent&)
{
    juce::PopupMenu m;
    m.addItem (1, "Use this swatch as the current colour");
    m.addSeparator();
    m.addItem (2, "Set this swatch to the current colour");

    // The menu answers after mouseDown has returned; the safe pointer drops the answer if the
    // swatch was deleted meanwhile, e.g. by resized rebuilding the swatches.
    juce::Component::SafePointer<SwatchComponent> safe (this);
    m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result)
    {
        if (safe != nullptr)
            safe->chosen (result);
    });
}

void SxColourSelectorBase::SwatchComponent::chosen (int result)
{
    // Taking the swatch's colour sends no message; a dismissed menu (0) matches neither branch and
    // does nothing.
    if (result == 1)
        owner.setCurrentColour (owner.getSwatchColour (index), false);

    // Storing is skipped when the swatch already holds the current colour, so there is no needless
    // setSwatchColour call or repaint.
    if (result == 2 && owner.getSwatchColour (index) != owner.getCurrentColour())
    {
        owner.setSwatchColour (index, owner.getCurrentColour());
        repaint();
    }
}

//==============================================================================
SxColourSelectorBase::SxColourSelectorBase (int sectionsToShow, int edge, int gapAroundColourSpace)
    : flags (sectionsToShow),
      edgeGap (edge)
{
    // Seeds h, s and v from the initial white (s 0, v 1) so the views start in step with colour.
    colour.getHSB (h, s, v);

    if ((flags & showSliders) != 0)
    {
        const char* names[] = { "red", "green", "blue", "alpha" };

        for (int i = 0; i < 4; ++i)
        {
            // All four sliders are created whenever sliders are shown, and alpha is only hidden,
            // so update, paint and sliderValueChanged may use sliders[0..3] once sliders[0]
            // exists.
            sliders[i] = std::make_unique<ColourComponentSlider> (names[i]);
            addChildComponent (sliders[i].get());
            sliders[i]->setVisible (i < 3 || (flags & showAlphaChannel) != 0);
            sliders[i]->addListener (this);
        }
    }

    if ((flags & showColourspace) != 0)
    {
        // The square and the hue strip are created together; update relies on hueSelector existing
        // whenever colourSpace does.
        colourSpace = std::make_unique<ColourSpaceView> (*this, gapAroundColourSpace);
        hueSelector = std::make_unique<HueSelectorComp> (*this, gapAroundColourSpace);
        addAndMakeVisible (colourSpace.get());
        addAndMakeVisible (hueSelector.get());
    }

    alwaysSendChangeMessage = false;
    // Pushes the initial colour into the sliders and views without a message.
    update (false);
}

SxColourSelectorBase::~SxColourSelectorBase()
{
    for (auto& slider : sliders)
        if (slider != nullptr)
            slider->removeListener (this);

    swatchComponents.clear();
}

// The base has no swatches; subclasses override these three to supply and store them, and resized
// makes one SwatchComponent per getNumSwatches.
int SxColourSelectorBase::getNumSwatches()                                { return 0; }
juce::Colour SxColourSelectorBase::getSwatchColour (int)                  { return juce::Colours::black; }
void SxColourSelectorBase::setSwatchColour (int, juce::Colour)            {}

juce::Component* SxColourSelectorBase::getColourSpace() const noexcept    { return colourSpace.get(); }
juce::Component* SxColourSelectorBase::getHueStrip() const noexcept       { return hueSelector.get(); }

juce::Colour SxColourSelectorBase::getCurrentColour() const
{
    // Without the alpha section the colour reported is always opaque.
    return (flags & showAlphaChannel) != 0 ? colour : colour.withAlpha ((juce::uint8) 0xff);
}

void SxColourSelectorBase::setCurrentColour (juce::Colour c, bool notify)
{
    // This check ends the round trip with the sliders: update sets them asynchronously,
    // sliderValueChanged rebuilds the same ARGB from them, and the call returns here before
    // another update.
    if (c == colour)
        return;

    colour = (flags & showAlphaChannel) != 0 ? c : c.withAlpha ((juce::uint8) 0xff);
    colour.getHSB (h, s, v);
    update (notify);
}

void SxColourSelectorBase::setHue (float newHue, bool notify)
{
    newHue = juce::jlimit (0.0f, 1.0f, newHue);

    // An unchanged clamped hue returns without an update or message, e.g. when dragging past
    // either end of the strip.
    if (h == newHue)
        return;

    h = newHue;
    // Saturation, brightness and alpha are kept; only the packed colour is rebuilt.
    colour = juce::Colour (h, s, v, colour.getFloatAlpha());
    update (notify);
}

void SxColourSelectorBase::setSV (float newS, float newV, bool notify)
{
    newS = juce::jlimit (0.0f, 1.0f, newS);
    newV = juce::jlimit (0.0f, 1.0f, newV);

    // Nothing happens when both clamped values are unchanged, so dragging beyond a corner of the
    // square sends nothing.
    if (s == newS && v == newV)
        return;

    s = newS;
    v = newV;
    colour = juce::Colour (h, s, v, colour.getFloatAlpha());
    update (notify);
}

void SxColourSelectorBase::update (bool notify)
{
    // These async slider notifications come back through sliderValueChanged and stop at
    // setCurrentColour's equality check.
    if (sliders[0] != nullptr)
    {
        sliders[0]->setValue ((int) colour.getRed(), juce::sendNotificationAsync);
        sliders[1]->setValue ((int) colour.getGreen(), juce::sendNotificationAsync);
        sliders[2]->setValue ((int) colour.getBlue(), juce::sendNotificationAsync);
        sliders[3]->setValue ((int) colour.getAlpha(), juce::sendNotificationAsync);
    }

    if (colourSpace != nullptr)
    {
        colourSpace->updateIfNeeded();
        hueSelector->updateIfNeeded();
    }

    if ((flags & showColourAtTop) != 0)
        repaint (previewArea);

    // A message goes out whenever notify is set, even if nothing changed, e.g. on each mouseUp or
    // slider release.
    if (notify || alwaysSendChangeMessage)
        sendChangeMessage();
}

void SxColourSelectorBase::sliderValueChanged (juce::Slider*)
{
    // Rebuilds the colour from all four sliders, the hidden alpha one included, without a message;
    // the message waits for sliderDragEnded.
    if (sliders[0] != nullptr)
        setCurrentColour (juce::Colour ((juce::uint8) sliders[0]->getValue(), (juce::uint8) sliders[1]->getValue(),
                                        (juce::uint8) sliders[2]->getValue(), (juce::uint8) sliders[3]->getValue()),
                          false);
}

void SxColourSelectorBase::sliderDragEnded (juce::Slider*)
{
    update (true);
}

void SxColourSelectorBase::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ColourSelector::backgroundColourId));

    if ((flags & showColourAtTop) != 0 && ! previewArea.isEmpty())
    {
        const auto c = getCurrentColour();
        // A 10-pixel checkerboard under the colour shows its alpha; the text colour contrasts with
        // the colour laid over white.
        g.fillCheckerBoard (previewArea.toFloat(), 10.0f, 10.0f, juce::Colour (0xffdddddd).overlaidWith (c),
                            juce::Colour (0xffffffff).overlaidWith (c));
        g.setColour (juce::Colours::white.overlaidWith (c).contrasting());
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        g.drawFittedText (c.toDisplayString ((flags & showAlphaChannel) != 0), previewArea,
                          juce::Justification::centred, 2);
    }

    if ((flags & showSliders) != 0)
    {
        g.setColour (findColour (juce::ColourSelector::labelTextColourId));
        g.setFont (11.0f);

        // Each visible slider's name is drawn right-aligned in the strip to its left, ending 8
        // pixels short of it.
        for (auto& slider : sliders)
            if (slider->isVisible())
                g.drawText (slider->getName() + ":", 0, slider->getY(), slider->getX() - 8, slider->getHeight(),
                            juce::Justification::centredRight, false);
    }
}

void SxColourSelectorBase::resized()
{
    const int swatchesPerRow = 8, swatchHeight = 22;
    const int numSliders = (flags & showAlphaChannel) != 0 ? 4 : 3;
    const int numSwatches = getNumSwatches();
    // Rows are the count divided by 8, rounded up; e.g. 10 swatches make 2 rows of 22, so 44
    // pixels plus edgeGap.
    const int swatchSpace = numSwatches > 0 ? edgeGap + swatchHeight * ((numSwatches + 7) / swatchesPerRow) : 0;
    // Sliders get 22 pixels each plus edgeGap, capped at 30% of the height; e.g. 3 sliders,
    // edgeGap 4 and height 300 give min(70, 90) = 70.
    const int sliderSpace = (flags & showSliders) != 0 ? juce::jmin (22 * numSliders + edgeGap, proportionOfHeight (0.3f)) : 0;
    // Room for the top preview, capped at 20% of the height; without the preview, just the edge
    // gap.
    const int topSpace = (flags & showColourAtTop) != 0 ? juce::jmin (30 + edgeGap * 2, proportionOfHeight (0.2f)) : edgeGap;

    // The preview is inset by edgeGap within the top space; it is replaced below when the colour
    // space is shown.
    previewArea = { edgeGap, edgeGap, getWidth() - edgeGap * 2, topSpace - edgeGap * 2 };
    int y = topSpace;

    if ((flags & showColourspace) != 0)
    {
        // A fixed block whatever the selector's size: the square, the hue strip at the
        // right edge and the preview as a strip at the left.
        colourSpace->setBounds (35, 0, 153, 158);
        hueSelector->setBounds (getWidth() - 40, 0, 40, colourSpace->getHeight());
        previewArea = { 0, 7, 30, colourSpace->getHeight() - 14 };
        // With the colour-space block, the sliders and swatches are stacked upward from the bottom
        // edge instead of starting below topSpace.
        y = getHeight() - edgeGap - sliderSpace - swatchSpace;
    }

    if ((flags & showSliders) != 0)
    {
        // Each slider gets an equal share of at least 4 pixels, minus 2 pixels of gap, spanning
        // 20% to 92% of the width.
        const int sliderHeight = juce::jmax (4, sliderSpace / numSliders);

        for (int i = 0; i < numSliders; ++i)
        {
            sliders[i]->setBounds (proportionOfWidth (0.2f), y, proportionOfWidth (0.72f), sliderHeight - 2);
            y += sliderHeight;
        }
    }

    if (numSwatches > 0)
    {
        const int startX = 8, gap = 4;
        // Eight columns across the width less 8 pixels on each side; e.g. width 200 gives 23-pixel
        // columns, putting swatch 0 at x 10 with size 19×18.
        const int swatchWidth = (getWidth() - startX * 2) / swatchesPerRow;
        y += edgeGap;

        // Swatches are recreated only when the count changes; otherwise the existing components
        // are just moved.
        if (swatchComponents.size() != numSwatches)
        {
            swatchComponents.clear();

            for (int i = 0; i < numSwatches; ++i)
                addAndMakeVisible (swatchComponents.add (new SwatchComponent (*this, i)));
        }

        int x = startX;

        for (int i = 0; i < swatchComponents.size(); ++i)
        {
            swatchComponents.getUnchecked (i)->setBounds (x + gap / 2, y + gap / 2, swatchWidth - gap, swatchHeight - gap);

            // Every eighth swatch ends a row: x returns to the start and y moves down one row.
            if ((i + 1) % swatchesPerRow == 0)
            {
                x = startX;
                y += swatchHeight;
            }
            else
            {
                x += swatchWidth;
            }
        }
    }
}
