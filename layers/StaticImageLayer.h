#pragma once

#include "Layer.h"

//==============================================================================
/**
    The base image layer, index 0 of every stack: hands the photograph into the stack
    unchanged (no copy) and provides the render's mask.

    The owner of the stack points sourceImage at the working image after construction
    and again whenever a new document starts. The class is never saved and never
    registered: stacks are stored from index 1 and the base is rebuilt from the document.
*/
class StaticImageLayer  : public Layer
{
public:
    StaticImageLayer();

    /** Deletes the mask; the source image belongs to someone else. */
    ~StaticImageLayer() override;

    SX_DECLARE_CLASS_NAME ("StaticImageLayer")

    /** A new base layer without a source image. */
    Layer* createInstance() const override;

    /** Keeps a mask of the source's size (remade, all 0, when the size changed), clips
        the dirty area to the source (an empty area becomes the whole source), clears
        that area of the mask, puts the mask into the parameters and returns the source
        image itself. Without a source image it returns null and leaves the mask alone. */
    SxImageRgbaBytes* getRenderedImage (RenderParams& params) override;

    /** The photograph; not owned. */
    SxImageRgbaBytes* sourceImage = nullptr;

    /** One byte per source pixel; made on the first render. */
    SxRetained<SxImageAlphaByte> maskImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StaticImageLayer)
};
