#include "SxImageButton.h"

SxImageButton::SxImageButton (juce::String name)
{
    setName (name);
}

SxImageButton::~SxImageButton()
{
    deleteAllChildren();
}

void SxImageButton::update() {}

void SxImageButton::setImages (bool resizeNow, bool rescale, bool preserve,
                               const juce::Image& normalImage, float normalOpacity, juce::Colour normalOverlay,
                               const juce::Image& overImage, float overOpacity, juce::Colour overOverlay,
                               const juce::Image& downImage, float downOpacity, juce::Colour downOverlay,
                               float hitTestAlphaThreshold)
{
    scaleToFit = rescale;
    keepProportions = preserve;
    looks[normalState] = { normalOpacity, normalOverlay };
    looks[overState] = { overOpacity, overOverlay };
    looks[downState] = { downOpacity, downOverlay };

    juce::ImageButton::setImages (resizeNow, rescale, preserve, normalImage, normalOpacity, normalOverlay,
                                  overImage, overOpacity, overOverlay, downImage, downOpacity, downOverlay,
                                  hitTestAlphaThreshold);
}

juce::Image SxImageButton::getShownImage() const
{
    if (isDown() || getToggleState())
        return getDownImage();

    if (isOver())
        return getOverImage();

    return getNormalImage();
}
