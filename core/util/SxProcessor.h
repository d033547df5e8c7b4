#pragma once

#include <atomic>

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
