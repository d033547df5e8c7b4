/*
 * Picks the image a filter reads from. That is the source itself, or a private copy when the
 * source and destination point at the same pixels. The copy is kept alive by the holder object for
 * the filter's duration.
 */
#include "SxReadableSource.h"

#include <cstring>

SxReadableColourSource::SxReadableColourSource (const SxImageRgbaBytes& source, const SxImageRgbaBytes& destination)
    : image (&source)
{
    // A separate destination, or a source with no pixels, is read directly and nothing is copied.
    if (source.pixels == nullptr || source.pixels != destination.pixels)
        return;

    const size_t bytes = (size_t) source.width * (size_t) source.height * sizeof (SxPixel);
    scratch = std::make_unique<SxScratchBuffer> (bytes);
    std::memcpy (scratch->getData(), source.pixels, bytes);
    // The copy wraps the scratch memory. scratch is declared before copy, so it is destroyed after
    // the copy that points into it.
    copy = std::make_unique<SxImageRgbaBytes> (source.width, source.height, scratch->as<uint32_t>());
    image = copy.get();
}

SxReadableAlphaSource::SxReadableAlphaSource (const SxImageAlphaByte& source, const SxImageAlphaByte& destination)
    : image (&source)
{
    if (source.data == nullptr || source.data != destination.data)
        return;

    copy = std::make_unique<SxImageAlphaByte> (source);
    image = copy.get();
}
