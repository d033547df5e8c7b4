#pragma once

#include <atomic>

/* Builds for the baseline x86-64 processor compile the AVX2 forms of their hot row loops
   beside the baseline ones (functions with the avx2 target) and choose between them at
   run time with sxProcessorHasAvx2. A build for AVX2 itself needs no second form. */
#if defined (__GNUC__) && defined (__SSE2__) && ! defined (__AVX2__)
 #include <immintrin.h>
 #define SX_RUNTIME_AVX2 1
#endif

namespace sxprocessor
{
    inline std::atomic<bool>& avx2Allowed() noexcept
    {
        static std::atomic<bool> allowed { true };
        return allowed;
    }
}

/** Whether the row loops compiled for AVX2 beside their baseline forms may take the wider
    one: the processor running this has it (asked once), and it is not switched off. */
inline bool sxProcessorHasAvx2() noexcept
{
   #if defined (__GNUC__) && (defined (__x86_64__) || defined (__i386__))
    static const bool has = __builtin_cpu_supports ("avx2") != 0;
    return has && sxprocessor::avx2Allowed().load (std::memory_order_relaxed);
   #else
    return false;
   #endif
}

/** Switches the AVX2 loops off (false) or back on: for tests that check both forms give
    the same bytes. */
inline void sxAllowAvx2 (bool allowed) noexcept
{
    sxprocessor::avx2Allowed().store (allowed, std::memory_order_relaxed);
}
