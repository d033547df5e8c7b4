#pragma once

#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    Where the toolkit's image loaders (SxImageComponent::setImageFileName,
    SxImageButton::loadImagesFromFiles) find their files: one folder, by default the
    executable's own. Message thread only.
*/
namespace SxImageFileFolder
{
    /** Sets the folder; a default-constructed File restores the default. */
    void set (const juce::File& folder);

    /** The folder the loaders read from. */
    juce::File get();

    /** The image of that file name in the folder, converted for the framework; a null
        image when it does not load. */
    juce::Image loadImage (const juce::String& fileName);
}

//==============================================================================
/**
    The toolkit's decoration image: a framework image component that containers can
    refresh like any other widget (its update does nothing).

    Owners show an image with setImage and usually stretch it to fit
    (setImagePlacement with juce::RectanglePlacement::stretchToFit).
*/
class SxImageComponent  : public juce::ImageComponent,
                          public SxUpdateComponent
{
public:
    explicit SxImageComponent (juce::String name);

    /** Deletes all children (labels that owners put on it) first. */
    ~SxImageComponent() override;

    /** Does nothing. */
    void update() override;

    /** Remembers the name and shows the image file of that name from the toolkit's
        image folder; when it does not load, the shown image stays. */
    void setImageFileName (juce::String name);

    juce::String getImageFileName() const                { return imageFileName; }

private:
    juce::String imageFileName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxImageComponent)
};
