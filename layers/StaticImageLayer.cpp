#include "StaticImageLayer.h"

StaticImageLayer::StaticImageLayer() = default;

StaticImageLayer::~StaticImageLayer()
{
    maskImage.reset();
}

Layer* StaticImageLayer::createInstance() const
{
    return new StaticImageLayer();
}

SxImageRgbaBytes* StaticImageLayer::getRenderedImage (RenderParams& params)
{
    renderNeeded = false;

    // Without a photograph there is nothing to hand up; the manager then renders
    // nothing above it.
    if (sourceImage == nullptr || sourceImage->isNull())
        return nullptr;

    const int w = sourceImage->width;
    const int h = sourceImage->height;

    bool cleared = false;

    if (maskImage == nullptr || maskImage->width != w || maskImage->height != h)
    {
        maskImage.reset();
        maskImage.reset (SxImageAlphaByte::create (w, h));
        cleared = true;     // a new mask starts zero-filled: its pages need not be touched yet
    }

    params.dirtyArea.clipTo (SxRect (0.0f, 0.0f, (float) (w - 1), (float) (h - 1)));

    if (maskImage != nullptr && ! cleared)
        maskImage->fillRect (params.dirtyArea, 0);

    params.mask = maskImage.get();
    return sourceImage;
}
