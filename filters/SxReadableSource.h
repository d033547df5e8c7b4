#pragma once

#include "core/images/SxImage.h"
#include "SxScratch.h"

#include <memory>

/**
    The image a filter reads from while it writes its destination: the source itself,
    or, when source and destination share their pixels (a filter run in place), a copy
    that lives until the filter ends. Colour copies use pooled scratch memory.
*/
class SxReadableColourSource
{
public:
    SxReadableColourSource (const SxImageRgbaBytes& source, const SxImageRgbaBytes& destination);

    const SxImageRgbaBytes& get() const noexcept     { return *image; }
    const SxImageRgbaBytes* operator->() const noexcept { return image; }

private:
    std::unique_ptr<SxScratchBuffer> scratch;
    std::unique_ptr<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes* image;
};

class SxReadableAlphaSource
{
public:
    SxReadableAlphaSource (const SxImageAlphaByte& source, const SxImageAlphaByte& destination);

    const SxImageAlphaByte& get() const noexcept     { return *image; }
    const SxImageAlphaByte* operator->() const noexcept { return image; }

private:
    std::unique_ptr<SxImageAlphaByte> copy;
    const SxImageAlphaByte* image;
};
