#pragma once

#include <cstddef>

/**
    A large temporary buffer for the blurs, taken from the image types' pixel memory
    and given back when it goes out of scope.

    Renders blur images of the same size again and again; inside a
    SxPixelMemory::ReuseScope (every style render holds one) a freed buffer is handed to
    the next request instead of paying the operating system's page faults again. The
    contents are not initialised.
*/
class SxScratchBuffer
{
public:
    /** At least the given number of bytes; throws std::bad_alloc when none can be had. */
    explicit SxScratchBuffer (size_t bytes);
    ~SxScratchBuffer();

    void* getData() const noexcept       { return data; }

    template <typename T>
    T* as() const noexcept               { return static_cast<T*> (data); }

private:
    void* data = nullptr;
    size_t size = 0;

    SxScratchBuffer (const SxScratchBuffer&) = delete;
    SxScratchBuffer& operator= (const SxScratchBuffer&) = delete;
};
