#pragma once

#include "toolkit/base/SxComponent.h"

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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxImageComponent)
};
