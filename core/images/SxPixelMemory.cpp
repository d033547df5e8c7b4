#include "SxPixelMemory.h"
#include "core/util/SxRowBands.h"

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

#if defined (__GLIBC__)
 #include <malloc.h>
 #include <unistd.h>
#endif

namespace
{
    // Below this the C library's own free lists serve well.
    constexpr size_t smallestKept = (size_t) 1 << 20;

    // Idle blocks beyond these are given back at once, so a scope never holds much more
    // than the render's own working set.
    constexpr size_t maxIdleBlocks = 6;

    constexpr size_t hugePage = (size_t) 2 << 20;

    /** A fresh block from the system: whole 2 MB pages, asked to be backed by huge
        pages. A first touch of a 4 KB page costs a fault each (on virtual machines tens
        of microseconds, seconds over 72 MB); one huge page covers 512 of them. (Committing
        the range at once was tried: it cost more than the faults it saved.) The block is
        zero, as fresh pages are. Returns the size mapped through mappedBytes, null when
        there is no memory. */
    void* mapFreshBlock (size_t bytes, size_t& mappedBytes) noexcept
    {
       #if defined (__linux__)
        mappedBytes = (bytes + hugePage - 1) & ~(hugePage - 1);

        // Over-map by one huge page so the block can start on a huge-page boundary.
        const size_t reserved = mappedBytes + hugePage;
        void* raw = mmap (nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (raw == MAP_FAILED)
            return nullptr;

        const auto start = reinterpret_cast<uintptr_t> (raw);
        const auto aligned = (start + hugePage - 1) & ~(uintptr_t) (hugePage - 1);

        if (aligned > start)
            munmap (raw, aligned - start);

        if (const auto tail = start + reserved - (aligned + mappedBytes); tail > 0)
            munmap (reinterpret_cast<void*> (aligned + mappedBytes), tail);

        auto* block = reinterpret_cast<void*> (aligned);
        #if defined (MADV_HUGEPAGE)
         madvise (block, mappedBytes, MADV_HUGEPAGE);
        #endif
        return block;
       #else
        mappedBytes = bytes;
        return std::calloc (bytes, 1);
       #endif
    }

    void unmapBlock (void* block, size_t mappedBytes) noexcept
    {
       #if defined (__linux__)
        munmap (block, mappedBytes);
       #else
        (void) mappedBytes;
        std::free (block);
       #endif
    }

    // Below this the C library serves big blocks from memory it keeps and reuses once a
    // block of that size was freed (its mapping threshold follows freed blocks up to
    // 32 MB): fresh mappings there would fault in again every time.
    constexpr size_t smallestMapped = (size_t) 32 << 20;

    struct Pool
    {
        std::mutex lock;
        std::unordered_map<void*, size_t> bigSizes;   // every big block handed out or idle
        std::unordered_map<void*, bool> mappedHere;   // mapped by mapFreshBlock, not the C library
        std::vector<std::pair<void*, size_t>> idle;
        int scopes = 0;

        void freeBig (void* block) noexcept
        {
            const auto found = bigSizes.find (block);

            if (mappedHere[block])
                unmapBlock (block, found->second);
            else
                std::free (block);

            mappedHere.erase (block);
            bigSizes.erase (found);
        }
    };

    Pool& pool()
    {
        // Never destroyed: images freed by static destructors still find it.
        static Pool* p = new Pool();
        return *p;
    }

    /** The smallest idle block of at least bytes, taken from the idle list; null when
        there is none. */
    void* takeIdle (Pool& p, size_t bytes) noexcept
    {
        const std::lock_guard<std::mutex> guard (p.lock);
        auto best = p.idle.end();

        for (auto it = p.idle.begin(); it != p.idle.end(); ++it)
            if (it->second >= bytes && (best == p.idle.end() || it->second < best->second))
                best = it;

        if (best == p.idle.end())
            return nullptr;

        void* block = best->first;
        p.idle.erase (best);
        return block;
    }

    /** Notes a big block handed out for the first time: its size, and whether it was
        mapped here (released by unmapping) or came from the C library. */
    void* track (Pool& p, void* block, size_t bytes, bool mappedHere) noexcept
    {
        const std::lock_guard<std::mutex> guard (p.lock);
        p.bigSizes[block] = bytes;
        p.mappedHere[block] = mappedHere;
        return block;
    }
}

namespace SxPixelMemory
{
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

    void* allocate (size_t bytes, bool zeroed) noexcept
    {
        bytes = std::max<size_t> (bytes, 1);

        if (bytes < smallestKept)
            return zeroed ? std::calloc (bytes, 1) : std::malloc (bytes);

        auto& p = pool();

        if (void* block = takeIdle (p, bytes))
        {
            if (zeroed)
                std::memset (block, 0, bytes);

            return block;
        }

        // A fresh block from the system is zero already, whether or not that was asked;
        // calloc knows when it need not fill. A zeroed block is always mapped fresh: the C
        // library would clear memory it hands out again, touching every page of a mask
        // that may never be painted, where fresh pages cost nothing until written.
        const bool mapHere = bytes >= smallestMapped || zeroed;
        size_t kept = bytes;
        void* block = mapHere ? mapFreshBlock (bytes, kept) : (zeroed ? std::calloc (bytes, 1) : std::malloc (bytes));

        if (block == nullptr)
            return nullptr;

        if (! mapHere)
            adviseHugePages (block, bytes);

        return track (p, block, kept, mapHere);
    }

    void* allocateToFill (size_t bytes) noexcept
    {
        bytes = std::max<size_t> (bytes, 1);

        if (bytes < smallestFreshFill)
            return std::malloc (bytes);

        auto& p = pool();

        if (void* block = takeIdle (p, bytes))
            return block;

        size_t kept = bytes;
        void* block = mapFreshBlock (bytes, kept);
        return block != nullptr ? track (p, block, kept, true) : nullptr;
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

    void keepHeapForOneRender() noexcept
    {
       #if defined (__GLIBC__) && defined (__linux__) && ! defined (__SANITIZE_ADDRESS__)
        constexpr size_t reserve = (size_t) 256 << 20;

        mallopt (M_ARENA_MAX, 1);
        mallopt (M_MMAP_THRESHOLD, (int) smallestMapped);
        mallopt (M_TRIM_THRESHOLD, 1 << 30);
        mallopt (M_TOP_PAD, (int) reserve);

        // One block bigger than what is free at the heap's top makes the heap grow by the
        // pad (address space only: pages come when first written); freed, it stays there.
        // Only that new stretch is advised, and only when the heap really grew into it.
        const auto before = reinterpret_cast<uintptr_t> (sbrk (0));

        if (void* grow = std::malloc (hugePage))
            std::free (grow);

        const auto after = reinterpret_cast<uintptr_t> (sbrk (0));

        if (before == (uintptr_t) -1 || after == (uintptr_t) -1 || after < before + reserve)
            return;

        adviseHugePages (reinterpret_cast<void*> (before), after - before);
       #endif
    }

    void touchInParallel (void* block, size_t bytes)
    {
        if (block == nullptr || bytes < smallestKept)
            return;

        // Bands of whole megabytes; runInRowBands counts a quarter of a million units
        // of work per band, so each megabyte is given that weight.
        constexpr size_t chunk = (size_t) 1 << 20;
        const int chunks = (int) ((bytes + chunk - 1) / chunk);
        auto* bytesOf = static_cast<volatile uint8_t*> (block);

        runInRowBands (chunks, 1 << 18, [bytesOf, bytes] (int c0, int c1)
        {
            const size_t end = std::min (bytes, (size_t) c1 * chunk);

            for (size_t i = (size_t) c0 * chunk; i < end; i += 4096)
                bytesOf[i] = 0;
        });
    }

    FaultInFromTheEnd::FaultInFromTheEnd (void* block, size_t bytes)
    {
        if (block == nullptr || bytes < smallestKept)
            return;

       #if defined (__linux__)
        #if ! defined (MADV_POPULATE_WRITE)
         #define MADV_POPULATE_WRITE 23
        #endif

        constexpr uintptr_t pageSize = 4096;
        const auto start = reinterpret_cast<uintptr_t> (block);
        const auto first = (start + pageSize - 1) & ~(pageSize - 1);
        const auto end = (start + bytes) & ~(pageSize - 1);

        // The last page is asked for here: a system without the call says so at once.
        if (end <= first || madvise (reinterpret_cast<void*> (end - pageSize), pageSize, MADV_POPULATE_WRITE) != 0)
        {
            touchInParallel (block, bytes);
            return;
        }

        thread = std::thread ([this, start, first, end]
        {
            // A huge page at a time, down to the first page the caller has not written.
            for (uintptr_t top = end - pageSize;;)
            {
                const auto written = (start + filled.load (std::memory_order_relaxed)) & ~(pageSize - 1);
                const auto floor = std::max (first, written);

                if (top <= floor)
                    break;

                const auto from = std::max ((top - 1) & ~(uintptr_t) (hugePage - 1), floor);

                if (madvise (reinterpret_cast<void*> (from), top - from, MADV_POPULATE_WRITE) != 0)
                    break;

                top = from;
            }
        });
       #else
        touchInParallel (block, bytes);
       #endif
    }

    FaultInFromTheEnd::~FaultInFromTheEnd()
    {
        if (thread.joinable())
            thread.join();
    }

    bool zeroWithoutTouching (void* block) noexcept
    {
       #if defined (__linux__)
        if (block == nullptr)
            return false;

        auto& p = pool();
        const std::lock_guard<std::mutex> guard (p.lock);
        const auto found = p.bigSizes.find (block);

        if (found == p.bigSizes.end() || ! p.mappedHere[block])
            return false;

        // A private anonymous mapping reads as zero again once its pages are dropped.
        return madvise (block, found->second, MADV_DONTNEED) == 0;
       #else
        (void) block;
        return false;
       #endif
    }

    size_t getIdleBlockCount() noexcept
    {
        auto& p = pool();
        const std::lock_guard<std::mutex> guard (p.lock);
        return p.idle.size();
    }
}
