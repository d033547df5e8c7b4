#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

class SxImageRgbaBytes;
class SxImageAlphaByte;

/** A new image whose pixels are left as the allocator hands them over, or nullptr when
    the size is refused: for callers that write every pixel before anything reads one,
    so a big buffer is not filled twice. */
SxImageRgbaBytes* sxCreateUninitialisedImage (int width, int height);

/** The same for a mask. */
SxImageAlphaByte* sxCreateUninitialisedMask (int width, int height);

/**
    Where the pixel buffers of the image types come from.

    A full-size render allocates and frees a handful of buffers of the same few sizes,
    tens of megabytes each. The C library hands blocks that large straight to the
    operating system and takes them back on free, so each new one pays a page fault per
    page and the kernel's zero-filling of every page again. While a ReuseScope is alive,
    big blocks that are freed are kept and handed to the next requests that fit, so a
    render touches its pages once; the last scope to end gives them all back.

    Small blocks go to the C library as usual. Every block from here must be freed here.
*/
namespace SxPixelMemory
{
    /** A block of at least bytes (1 when 0), zero-filled when asked; null when none can be had. */
    void* allocate (size_t bytes, bool zeroed) noexcept;

    /** A block of at least bytes that the caller writes whole before reading any of it
        (a read from a file): its contents start undefined. From smallestFreshFill up it
        is a block kept for reuse or a fresh one of whole huge pages, never a stretch of
        the heap, whose pages may already be split into 4 KB ones: a read of 2 MB into
        those took 6-7 ms on a virtual machine (a fault for every 4 KB), into a fresh
        huge page under 0.5 ms. Smaller blocks come from the C library. Null when none
        can be had; given back with release. */
    void* allocateToFill (size_t bytes) noexcept;

    /** Where allocateToFill starts to map fresh blocks. */
    constexpr size_t smallestFreshFill = (size_t) 256 << 10;

    /** Gives back a block from allocate or allocateToFill (null is ignored). */
    void release (void* block) noexcept;

    /** release for owning pointers (std::unique_ptr<T, SxPixelMemory::Release>). */
    struct Release
    {
        void operator() (void* block) const noexcept   { release (block); }
    };

    /** Asks for huge pages over the 2 MB-aligned inside of a block (nothing where the
        system has none): a block written whole once then takes one fault per 2 MB
        instead of one per 4 KB. */
    void adviseHugePages (void* block, size_t bytes) noexcept;

    /** Keeps freed big blocks for reuse while any scope is alive (scopes may nest and
        live on several threads). */
    struct ReuseScope
    {
        ReuseScope() noexcept;
        ~ReuseScope();

        ReuseScope (const ReuseScope&) = delete;
        ReuseScope& operator= (const ReuseScope&) = delete;
    };

    /** Sets a whole block from allocate to zero without touching its pages, when it is
        one mapped here (the system then hands zero pages back on the next access, and a
        page nobody wrote costs nothing); false, with nothing done, for other blocks. */
    bool zeroWithoutTouching (void* block) noexcept;

    /** Big blocks kept for reuse right now (for tests and benchmarks). */
    size_t getIdleBlockCount() noexcept;

    /** For a process that renders one picture and ends (the batch): from here on the C
        library serves every thread from one heap, keeps what is freed there for reuse
        instead of giving it back, and that heap asks for huge pages. The blocks of a few
        hundred kilobytes that a render takes and frees for every chunk of rows then fault
        in once, 2 MB at a time, instead of 4 KB at a time over and over (each fault costs
        tens of microseconds on a virtual machine). Call before the worker threads start;
        does nothing where the C library is not the GNU one. */
    void keepHeapForOneRender() noexcept;

    /**
        Faults in the pages of a fresh block from its end towards its start on a thread of
        its own, while the caller fills it from the start, one row after another (a
        decoder): neither waits for the other's faults, and a decoder need not wait for the
        whole block before its first row. The system populates the pages without writing
        them, so the two may meet on a page. Where the system cannot do that, the block is
        touched on all threads before the constructor returns (touchInParallel).
        Destroying it waits for its thread.
    */
    class FaultInFromTheEnd
    {
    public:
        FaultInFromTheEnd (void* block, size_t bytes);
        ~FaultInFromTheEnd();

        /** The first this many bytes are written: the thread stops when it reaches them. */
        void filledUpTo (size_t bytes) noexcept     { filled.store (bytes, std::memory_order_relaxed); }

        FaultInFromTheEnd (const FaultInFromTheEnd&) = delete;
        FaultInFromTheEnd& operator= (const FaultInFromTheEnd&) = delete;

    private:
        std::atomic<size_t> filled { 0 };
        std::thread thread;
    };

    /** Writes one zero byte into every 4 KB of the bytes, on several threads at once:
        for a fresh block that one thread is about to fill (a decoder), whose first-touch
        faults would otherwise all be taken, one after the other, on that thread. Only
        for memory whose contents do not matter yet. */
    void touchInParallel (void* block, size_t bytes);
}
