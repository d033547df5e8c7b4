#include "SxRowBands.h"

#include "SxUtilities.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
    std::atomic<int> requestedThreads { 0 };
}

void setFilterThreadCount (int count) noexcept
{
    requestedThreads = std::max (0, count);
}

int getFilterThreadCount() noexcept
{
    const int n = requestedThreads.load();
    return n > 0 ? n : std::max (1, getCachedNumCpus());
}

void runInRowBands (int rows, int64_t pixelsPerRow, const std::function<void (int, int)>& fn)
{
    if (rows <= 0)
        return;

    constexpr int64_t minimumWorkPerBand = 1 << 18;
    const int64_t total = (int64_t) rows * std::max<int64_t> (1, pixelsPerRow);
    const int64_t byWork = std::max<int64_t> (1, total / minimumWorkPerBand);
    const int bands = byWork <= 1 ? 1 : (int) std::min<int64_t> ({ (int64_t) getFilterThreadCount(), byWork, (int64_t) rows });

    if (bands <= 1)
    {
        fn (0, rows);
        return;
    }

    std::vector<std::thread> workers;
    workers.reserve ((size_t) bands - 1);

    auto bandStart = [rows, bands] (int i) { return (int) ((int64_t) rows * i / bands); };

    for (int i = 0; i < bands - 1; ++i)
        workers.emplace_back ([&fn, a = bandStart (i), b = bandStart (i + 1)] { fn (a, b); });

    fn (bandStart (bands - 1), rows);

    for (auto& t : workers)
        t.join();
}
