#pragma once

#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    The toolkit's image-drawn button. Its images are set by the owner with setImages
    (the framework's arguments); subclasses change how the current image is placed
    and read back the opacities and overlay colours given there.
*/
class SxImageButton  : public juce::ImageButton,
                       public SxUpdateComponent
{
public:
    explicit SxImageButton (juce::String name);

    /** Deletes all children (captions that alerts and strips put on it) first. */
    ~SxImageButton() override;

    /** Does nothing. */
    void update() override;

    /** The framework's setImages; the placement flags, opacities and overlays are
        also kept for the subclasses' painting. */
    void setImages (bool resizeButtonNowToFitThisImage, bool rescaleImagesWhenButtonSizeChanges,
                    bool preserveImageProportions,
                    const juce::Image& normalImage, float imageOpacityWhenNormal, juce::Colour overlayColourWhenNormal,
                    const juce::Image& overImage, float imageOpacityWhenOver, juce::Colour overlayColourWhenOver,
                    const juce::Image& downImage, float imageOpacityWhenDown, juce::Colour overlayColourWhenDown,
                    float hitTestAlphaThreshold = 0.0f);

    enum State { normalState, overState, downState };

    /** Opacity and overlay colour of one state, as last given to setImages. */
    struct StateLook
    {
        float opacity = 1.0f;
        juce::Colour overlay;
    };

    /** The image for the current state, as the framework button picks it: the down
        image when pressed or toggled on, else the over image when hovered, else the
        normal image. */
    juce::Image getShownImage() const;

    StateLook getStateLook (State state) const noexcept      { return looks[(size_t) state]; }

    /** Stores whether the images follow the button's size, read by the painting of the
        toolkit's image buttons; nothing else happens (no repaint, no notification). */
    virtual void setImageScaleToFit (bool shouldScale)        { scaleToFit = shouldScale; }

    /** Remember the file names and load both images (loadImagesFromFiles). */
    void setNormalImageFileName (juce::String name);
    void setDownImageFileName (juce::String name);

    /** With both names set and both files loading from the toolkit's image folder,
        makes the first the normal image and the second the over and down images,
        stretched with the button; otherwise the images stay as they were. */
    void loadImagesFromFiles();

    /** Whether images follow the button's size, and keep their proportions doing so. */
    bool scalesImage() const noexcept                        { return scaleToFit; }
    bool preservesProportions() const noexcept               { return keepProportions; }

private:
    StateLook looks[3];
    juce::String normalImageFileName, downImageFileName;
    bool scaleToFit = true, keepProportions = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxImageButton)
};
