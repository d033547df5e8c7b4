#pragma once

#include <cstddef>

/**
    A large temporary buffer for the blurs, taken from a small process-wide pool and
    given back when it goes out of scope.

    Renders blur images of the same size again and again; keeping the few big scratch
    buffers between calls avoids paying the operating system's page faults (and the
    zero-filling of fresh pages) on every call. The contents are not initialised.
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
