#include "SxPixelMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined (__linux__)
 #include <sys/mman.h>
#endif

namespace
{
    // Below this the C library's own free lists serve well.
    constexpr size_t smallestKept = (size_t) 1 << 20;

    // Idle blocks beyond these are given back at once, so a scope never holds much more
    // than the render's own working set.
    constexpr size_t maxIdleBlocks = 6;

    constexpr size_t hugePage = (size_t) 2 << 20;

    struct Pool
    {
        std::mutex lock;
        std::unordered_map<void*, size_t> bigSizes;   // every big block handed out or idle
        std::vector<std::pair<void*, size_t>> idle;
        int scopes = 0;

        void freeBig (void* block) noexcept
        {
            bigSizes.erase (block);
            std::free (block);
        }
    };

    Pool& pool()
    {
        // Never destroyed: images freed by static destructors still find it.
        static Pool* p = new Pool();
        return *p;
    }

    /** Asks for huge pages over the block, so first touches fault once per 2 MB. */
    void adviseHugePages (void* block, size_t bytes) noexcept
    {
       #if defined (__linux__) && defined (MADV_HUGEPAGE)
        const auto start = (reinterpret_cast<uintptr_t> (block) + hugePage - 1) & ~(uintptr_t) (hugePage - 1);
        const auto end = (reinterpret_cast<uintptr_t> (block) + bytes) & ~(uintptr_t) (hugePage - 1);

        if (end > start)
            madvise (reinterpret_cast<void*> (start), end - start, MADV_HUGEPAGE);
       #else
        (void) block; (void) bytes;
       #endif
    }
}

namespace SxPixelMemory
{
    void* allocate (size_t bytes, bool zeroed) noexcept
    {
        bytes = std::max<size_t> (bytes, 1);

        if (bytes < smallestKept)
            return zeroed ? std::calloc (bytes, 1) : std::malloc (bytes);

        auto& p = pool();

        {
            const std::lock_guard<std::mutex> guard (p.lock);
            auto best = p.idle.end();

            for (auto it = p.idle.begin(); it != p.idle.end(); ++it)
                if (it->second >= bytes && (best == p.idle.end() || it->second < best->second))
                    best = it;

            if (best != p.idle.end())
            {
                void* block = best->first;
                p.idle.erase (best);

                if (zeroed)
                    std::memset (block, 0, bytes);

                return block;
            }
        }

        // A fresh block from the system is zero already; calloc knows when it need not fill.
        void* block = zeroed ? std::calloc (bytes, 1) : std::malloc (bytes);

        if (block == nullptr)
            return nullptr;

        // calloc leaves fresh pages from the system untouched, so this still comes first.
        adviseHugePages (block, bytes);

        const std::lock_guard<std::mutex> guard (p.lock);
        p.bigSizes[block] = bytes;
        return block;
    }

    void release (void* block) noexcept
    {
        if (block == nullptr)
            return;

        auto& p = pool();
        const std::lock_guard<std::mutex> guard (p.lock);
        const auto found = p.bigSizes.find (block);

        if (found == p.bigSizes.end())
        {
            std::free (block);
            return;
        }

        if (p.scopes == 0)
        {
            p.freeBig (block);
            return;
        }

        p.idle.emplace_back (block, found->second);

        // The smallest go first: the big ones are what a full-size render asks for again.
        if (p.idle.size() > maxIdleBlocks)
        {
            const auto smallest = std::min_element (p.idle.begin(), p.idle.end(),
                                                    [] (auto& a, auto& b) { return a.second < b.second; });
            p.freeBig (smallest->first);
            p.idle.erase (smallest);
        }
    }

    ReuseScope::ReuseScope() noexcept
    {
        auto& p = pool();
        const std::lock_guard<std::mutex> guard (p.lock);
        ++p.scopes;
    }

    ReuseScope::~ReuseScope()
    {
        auto& p = pool();
        const std::lock_guard<std::mutex> guard (p.lock);

        if (--p.scopes > 0)
            return;

        for (auto& b : p.idle)
            p.freeBig (b.first);

        p.idle.clear();
    }

    size_t getIdleBlockCount() noexcept
    {
        auto& p = pool();
        const std::lock_guard<std::mutex> guard (p.lock);
        return p.idle.size();
    }
}
