#pragma once

#include <cstdint>
#include <functional>

/**
    Splits the rows of an image operation into bands that run on several threads.

    Only operations whose result does not depend on where a band starts use it
    (every row computed from its own inputs, or from sums that are exact), so the
    output is byte for byte the same whatever the number of threads.
*/

/** Sets how many threads the band-splitting filters may use; 0 (the default) means
    one per processor, 1 keeps everything on the calling thread. */
void setFilterThreadCount (int count) noexcept;

/** The thread count in force (at least 1). */
int getFilterThreadCount() noexcept;

/** Starts the worker threads now rather than on the first call that needs them. Starting
    a thread maps its stack, which waits for any thread that is populating memory at that
    moment (a decoder's image being faulted in): a process that knows it will split work
    starts them before it allocates anything big. */
void startRowBandThreads();

/** Calls fn (firstRow, endRow) over [0, rows) in contiguous bands, on the calling thread
    and on worker threads kept for the purpose (started on first use, one fewer than the
    processors), and returns when all are done. A band may split its own work again.
    Work below 2^17 pixels in all (two bands of the least a band is given, 2^16) stays on
    the calling thread, where handing it over would cost more than it saves. */
void runInRowBands (int rows, int64_t pixelsPerRow, const std::function<void (int, int)>& fn);
