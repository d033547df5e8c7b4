#pragma once

#include "toolkit/base/SxComponent.h"

#include <memory>

//==============================================================================
/**
    The toolkit's colour selector: preview, colour-space square, hue strip, red, green,
    blue (and alpha) sliders and optional swatches, as the framework's selector has
    them, but telling its listeners once per finished gesture: at the release of a
    slider or of the mouse in the colour space or hue strip, not at every step.
    alwaysSendChangeMessage brings back one message per change.

    The colour-space block has a fixed layout: the square at (35, 0) 153 x 158, the hue
    strip 40 wide at the right edge, the preview a 30-pixel strip at the left.
*/
class SxColourSelectorBase  : public juce::Component,
                              public juce::ChangeBroadcaster,
                              public juce::Slider::Listener
{
public:
    /** The sections shown, as the framework's flags. */
    enum Flags { showAlphaChannel = 1, showColourAtTop = 2, showSliders = 4, showColourspace = 8 };

    SxColourSelectorBase (int flags, int edgeGap, int gapAroundColourSpaceComponent);
    ~SxColourSelectorBase() override;

    /** Swatches: none by default. */
    virtual int getNumSwatches();
    virtual juce::Colour getSwatchColour (int index);
    virtual void setSwatchColour (int index, juce::Colour colour);

    /** The colour, opaque unless the alpha channel is shown. */
    juce::Colour getCurrentColour() const;

    void setCurrentColour (juce::Colour colour, bool notify);
    void setHue (float hue, bool notify);
    void setSV (float saturation, float brightness, bool notify);

    /** Sliders and views show the colour; a change message goes out when notify is set
        or alwaysSendChangeMessage is. */
    void update (bool notify);

    int getFlags() const noexcept                           { return flags; }
    juce::Slider* getSlider (int index) const               { return sliders[index].get(); }
    juce::Component* getColourSpace() const noexcept;
    juce::Component* getHueStrip() const noexcept;
    juce::Rectangle<int> getPreviewArea() const noexcept    { return previewArea; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    bool alwaysSendChangeMessage = false;

    class ColourSpaceView;
    class HueSelectorComp;

    /** One swatch: its menu takes the swatch's colour or stores the current one. */
    class SwatchComponent  : public juce::Component
    {
    public:
        SwatchComponent (SxColourSelectorBase& owner, int index);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

        /** The menu's answer: 1 takes the swatch's colour (without a message), 2 stores
            the current colour in the swatch. */
        void chosen (int result);

    private:
        SxColourSelectorBase& owner;
        const int index;
    };

private:
    juce::Colour colour { juce::Colours::white };
    float h = 0.0f, s = 0.0f, v = 0.0f;
    std::unique_ptr<juce::Slider> sliders[4];
    std::unique_ptr<ColourSpaceView> colourSpace;
    std::unique_ptr<HueSelectorComp> hueSelector;
    juce::OwnedArray<SwatchComponent> swatchComponents;
    const int flags;
    int edgeGap;
    juce::Rectangle<int> previewArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColourSelectorBase)
};
