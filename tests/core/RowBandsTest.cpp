/*
 * Tests runInRowBands, which splits a range of rows into bands and calls a function on each band,
 * possibly on several threads. Every row must be visited exactly once, whatever thread count is
 * set with setFilterThreadCount. The same must hold when a band calls runInRowBands again, and
 * when several threads call it at the same time. The visit counts are atomics because bands may
 * run on different threads.
 */
#include <gtest/gtest.h>

#include "core/util/SxRowBands.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    /** Restores the default thread count when a test ends. */
    struct ThreadCount
    {
        explicit ThreadCount (int n)    { setFilterThreadCount (n); }
        // Setting the count back to 0 happens even when an assertion ends the test early.
        ~ThreadCount()                  { setFilterThreadCount (0); }
    };

    /** How often each row of [0, rows) was visited by one runInRowBands. */
    std::vector<int> visits (int rows, int64_t pixelsPerRow)
    {
        // One atomic counter per row. Bands running on different threads may increment their rows
        // at the same time.
        std::vector<std::atomic<int>> counts ((size_t) rows);
        runInRowBands (rows, pixelsPerRow, [&] (int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
                ++counts[(size_t) y];
        });

        std::vector<int> result;
        for (auto& c : counts)
            result.push_back (c.load());
        return result;
    }
}

TEST (RowBands, EveryRowOnceForAnyThreadCountAndSize)
{
    for (int threads : { 1, 2, 3, 8, 13 })
    {
        const ThreadCount count (threads);

        // The sizes range from one huge row to many cheap rows, and one case has zero rows. Zero
        // rows must produce an empty result with no visits.
        const std::pair<int, int64_t> sizes[] = { { 1, 1 << 20 }, { 7, 1 << 20 }, { 975, 1301 },
                                                  { 3172, 5640 }, { 100, 10 }, { 0, 100 } };

        for (auto [rows, perRow] : sizes)
        {
            const auto v = visits (rows, perRow);
            // Each row must be visited exactly once: no row skipped and no row counted twice
            // across bands.
            EXPECT_EQ (v, std::vector<int> ((size_t) rows, 1)) << threads << " threads, " << rows << " rows";
        }
    }
}

TEST (RowBands, BandsMaySplitTheirWorkAgainAndCallersMayRunAtOnce)
{
    const ThreadCount count (8);
    constexpr int outer = 64, inner = 200;
    // 64 * 200 = 12800 cells, one for each combination of an outer row and an inner row.
    std::vector<std::atomic<int>> cells ((size_t) (outer * inner));

    // Each outer band runs a full inner runInRowBands for every one of its rows, so work is split
    // again from inside a band.
    auto nested = [&]
    {
        runInRowBands (outer, 1 << 20, [&] (int a0, int a1)
        {
            for (int a = a0; a < a1; ++a)
                runInRowBands (inner, 1 << 16, [&] (int b0, int b1)
                {
                    for (int b = b0; b < b1; ++b)
                        ++cells[(size_t) (a * inner + b)];
                });
        });
    };

    // Several callers at once, each splitting inside its bands.
    std::vector<std::thread> callers;

    for (int i = 0; i < 3; ++i)
        callers.emplace_back (nested);

    // The main thread is a fourth caller. With the three threads, that makes four nested runs at
    // once.
    nested();

    for (auto& t : callers)
        t.join();

    // Each of the four runs adds exactly 1 to every cell, so every cell must end at 4.
    for (size_t i = 0; i < cells.size(); ++i)
        ASSERT_EQ (cells[i].load(), 4) << "cell " << i;
}
