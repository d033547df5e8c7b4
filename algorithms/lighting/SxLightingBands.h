#pragma once

#include "core/geometry/SxGeometry.h"

#include <functional>
#include <vector>

/**
    The row split of the threaded lighting passes. Each band is computed from shared,
    read-only inputs and writes only its own rows, so the bytes are the same for any
    thread count.

    The split follows the processor count (getFilterThreadCount, so tests can set it):
    three or more give three workers and the caller a quarter of the rows each
    (q = height / 4: rows 0 .. q - 1, q .. 2q - 2, 2q - 1 .. 3q - 3, the caller from 3q - 2),
    two give one worker the top half, one runs everything on the caller. Every band spans
    the whole width and is limited to the image's rows; an empty band does nothing. The
    caller waits for every worker without a time limit.
*/
void runLightingBands (const char* threadName, int width, int height, int workerLimit,
                       const std::function<void (const SxRect&)>& band);

/** The row bands of that split for a thread count: the workers' bands in the order they
    start, then the caller's. Bands may be empty (top above bottom) on very short images. */
struct SxLightingBandSplit
{
    std::vector<SxRect> workers;
    SxRect caller;
};

SxLightingBandSplit getLightingBands (int width, int height, int workerLimit, int threadCount);

/** The processor count the lighting passes split by. */
int getLightingThreadCount() noexcept;
