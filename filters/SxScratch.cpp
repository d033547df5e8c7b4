#include "SxScratch.h"

#include "core/images/SxPixelMemory.h"

#include <new>

// The blocks come from the image types' own pixel memory, so a render that keeps freed
// blocks for reuse hands a blur's scratch on to its next image and back.
SxScratchBuffer::SxScratchBuffer (size_t bytes)
    : data (SxPixelMemory::allocate (bytes, false)), size (bytes)
{
    if (data == nullptr)
        throw std::bad_alloc();
}

SxScratchBuffer::~SxScratchBuffer()
{
    SxPixelMemory::release (data);
}
