/*
 * Renders photos through a LayerManager that holds a base image layer and the caller's style, at
 * full size.
 */
#include "StyleRenderSession.h"

StyleRenderSession::StyleRenderSession (EffectStyle& s)
    : style (s)
{
    base = new StaticImageLayer();
    manager.callback = this;
    manager.fullSize = true;
    manager.addLayer (base);
    manager.addLayer (&style);
}

StyleRenderSession::~StyleRenderSession()
{
    // The style is only detached, since its owner keeps it. Its manager pointer is cleared so it
    // does not point at the manager being destroyed.
    manager.detachLayer (&style);
    style.layerManager = nullptr;
}

SxRetained<SxImageRgbaBytes> StyleRenderSession::render (SxImageRgbaBytes* photo, float scale)
{
    if (photo == nullptr || photo->isNull())
        return {};

    // sourceImageChanged runs only when the photo differs from the last one, so rendering the same
    // photo again reuses the style's state.
    if (photo != lastPhoto || base->sourceImage != photo)
    {
        base->sourceImage = photo;
        style.sourceImageChanged (photo, true);
        lastPhoto = photo;
    }

    renderScale = scale;
    style.setNeedsRender (true);
    return SxRetained<SxImageRgbaBytes>::adopt (manager.render (nullptr, false, true));
}
