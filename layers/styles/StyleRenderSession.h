#pragma once

#include "EffectStyle.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"

//==============================================================================
/**
    Renders photographs through one kept effect style the way the application's
    full-size save does: a LayerManager holding a base image layer and the style,
    rendered at full size with the result detached from the style, and the new photo
    given to the base layer (and the style told of it) before each render.

    The style stays with its owner: the session takes it out of the stack again when
    it goes.
*/
class StyleRenderSession  : private LayerManagerCallback
{
public:
    explicit StyleRenderSession (EffectStyle& style);
    ~StyleRenderSession() override;

    /** Renders the photo (kept by the caller) at the render scale; the result is the
        caller's. Null when the photo has no pixels or nothing could be rendered. */
    SxRetained<SxImageRgbaBytes> render (SxImageRgbaBytes* photo, float scale);

private:
    float getRenderScale() override                      { return renderScale; }

    EffectStyle& style;
    LayerManager manager;
    StaticImageLayer* base = nullptr;
    SxImageRgbaBytes* lastPhoto = nullptr;
    float renderScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleRenderSession)
};
