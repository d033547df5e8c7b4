#include "SxScratch.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined (__linux__)
 #include <sys/mman.h>
#endif

namespace
{
    // Buffers this small come and go cheaply; only big ones are kept.
    constexpr size_t smallestPooled = (size_t) 1 << 20;
    constexpr size_t maxPooledBuffers = 4;
    constexpr size_t alignment = (size_t) 1 << 21;

    struct Pool
    {
        std::mutex lock;
        std::vector<std::pair<void*, size_t>> idle;

        ~Pool()
        {
            for (auto& b : idle)
                std::free (b.first);
        }
    };

    Pool& pool()
    {
        static Pool p;
        return p;
    }

    void* allocateFresh (size_t bytes)
    {
        if (bytes < smallestPooled)
            return std::malloc (std::max<size_t> (bytes, 1));

        const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
        void* p = std::aligned_alloc (alignment, rounded);

       #if defined (__linux__) && defined (MADV_HUGEPAGE)
        if (p != nullptr)
            madvise (p, rounded, MADV_HUGEPAGE);   // fewer, larger page faults
       #endif

        return p;
    }
}

SxScratchBuffer::SxScratchBuffer (size_t bytes)
{
    if (bytes >= smallestPooled)
    {
        auto& p = pool();
        const std::lock_guard<std::mutex> guard (p.lock);
        auto best = p.idle.end();

        for (auto it = p.idle.begin(); it != p.idle.end(); ++it)
            if (it->second >= bytes && (best == p.idle.end() || it->second < best->second))
                best = it;

        if (best != p.idle.end())
        {
            data = best->first;
            size = best->second;
            p.idle.erase (best);
            return;
        }
    }

    data = allocateFresh (bytes);

    if (data == nullptr)
        throw std::bad_alloc();

    size = bytes;
}

SxScratchBuffer::~SxScratchBuffer()
{
    if (size < smallestPooled)
    {
        std::free (data);
        return;
    }

    auto& p = pool();
    const std::lock_guard<std::mutex> guard (p.lock);
    p.idle.emplace_back (data, size);

    // Keep the largest few; a much larger image later simply allocates again.
    if (p.idle.size() > maxPooledBuffers)
    {
        auto smallest = std::min_element (p.idle.begin(), p.idle.end(),
                                          [] (auto& a, auto& b) { return a.second < b.second; });
        std::free (smallest->first);
        p.idle.erase (smallest);
    }
}
