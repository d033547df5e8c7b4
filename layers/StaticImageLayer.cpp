#include "StaticImageLayer.h"
#include "core/images/SxPixelMemory.h"

#include <algorithm>
#include <cstring>

namespace
{
    /** Sets every byte of the mask to 0, writing only blocks that hold something else:
        a mask nobody painted since it was made or last cleared is only read, so a
        full-size render does not touch (and fault in) megabytes that are zero already. */
    void clearWhereSet (SxImageAlphaByte& mask) noexcept
    {
        constexpr size_t block = 65536;
        const size_t total = (size_t) mask.width * (size_t) mask.height;
        uint8_t* bytes = mask.getLinePointer (0);

        for (size_t start = 0; start < total; start += block)
        {
            const size_t n = std::min (block, total - start);
            uint8_t any = 0;

            for (size_t i = 0; i < n; ++i)
                any |= bytes[start + i];

            if (any != 0)
                std::memset (bytes + start, 0, n);
        }
    }
}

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
    {
        if (params.dirtyArea == SxRect (0.0f, 0.0f, (float) (w - 1), (float) (h - 1)))
        {
            if (! SxPixelMemory::zeroWithoutTouching (maskImage->getLinePointer (0)))
                clearWhereSet (*maskImage);
        }
        else
        {
            maskImage->fillRect (params.dirtyArea, 0);
        }
    }

    params.mask = maskImage.get();
    return sourceImage;
}
