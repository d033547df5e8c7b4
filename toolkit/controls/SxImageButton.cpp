/*
 * Wraps the framework's image button, keeping the placement flags and per-state opacities and
 * overlays given to setImages so subclasses can read them back. It can also take its images from
 * two file names loaded through the toolkit's image folder.
 */
#include "SxImageButton.h"
#include "SxImageComponent.h"

SxImageButton::SxImageButton (juce::String name)
{
    setName (name);
}

SxImageButton::~SxImageButton()
{
    // Children are owned by the button and freed here.
    deleteAllChildren();
}

void SxImageButton::update() {}

void SxImageButton::setImages (bool resizeNow, bool rescale, bool preserve,
                               const juce::Image& normalImage, float normalOpacity, juce::Colour normalOverlay,
                               const juce::Image& overImage, float overOpacity, juce::Colour overOverlay,
                               const juce::Image& downImage, float downOpacity, juce::Colour downOverlay,
                               float hitTestAlphaThreshold)
{
    // Stored before forwarding so subclasses can read the flags and looks; looks is indexed by the
    // State values.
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
    // Down beats over: a hovered button that is pressed or toggled on shows its down image.
    if (isDown() || getToggleState())
        return getDownImage();

    if (isOver())
        return getOverImage();

    return getNormalImage();
}

void SxImageButton::setNormalImageFileName (juce::String name)
{
    normalImageFileName = name;
    // Each setter reloads, so setting one name alone does nothing until the other is set.
    loadImagesFromFiles();
}

void SxImageButton::setDownImageFileName (juce::String name)
{
    downImageFileName = name;
    loadImagesFromFiles();
}

void SxImageButton::loadImagesFromFiles()
{
    if (normalImageFileName.isEmpty() || downImageFileName.isEmpty())
        return;

    const auto normal = SxImageFileFolder::loadImage (normalImageFileName);
    const auto down = SxImageFileFolder::loadImage (downImageFileName);

    // If either file fails to load, the current images stay.
    if (! normal.isValid() || ! down.isValid())
        return;

    const auto none = juce::Colours::transparentBlack;
    // The down image also serves as the over image; rescale on and proportions off stretch both to
    // the button, fully opaque with no overlay.
    setImages (false, true, false, normal, 1.0f, none, down, 1.0f, none, down, 1.0f, none, 0.0f);
}
