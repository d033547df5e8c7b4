#include "SxRowBands.h"

#include "SxUtilities.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    std::atomic<int> requestedThreads { 0 };

    /** One call's bands: whoever takes the next index runs that band. */
    struct BandJob
    {
        const std::function<void (int, int)>* fn = nullptr;
        int rows = 0, bands = 0;
        std::atomic<int> next { 0 };
        int finished = 0;                  // guarded by the pool's lock
        std::condition_variable allDone;

        int bandStart (int i) const noexcept     { return (int) ((int64_t) rows * i / bands); }

        /** Takes and runs bands until none is left; returns how many this thread ran. */
        int runBands()
        {
            int ran = 0;

            for (int i = next.fetch_add (1); i < bands; i = next.fetch_add (1))
            {
                (*fn) (bandStart (i), bandStart (i + 1));
                ++ran;
            }

            return ran;
        }
    };

    /**
        Threads kept for the band splitter, so a render of many short steps does not start
        and join threads for every step. The calling thread always takes bands of its own
        call too, and waits only for bands another thread is already running: a band that
        splits its own work again can therefore never wait for a worker that is not coming.
    */
    class BandPool
    {
    public:
        static BandPool& get()
        {
            // Never destroyed: the workers sleep until the process ends.
            static BandPool* pool = new BandPool (std::max (1, getCachedNumCpus()) - 1);
            return *pool;
        }

        void run (int rows, int bands, const std::function<void (int, int)>& fn)
        {
            auto job = std::make_shared<BandJob>();
            job->fn = &fn;
            job->rows = rows;
            job->bands = bands;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                queue.push_back (job);
            }

            // Wake only as many workers as there are bands for them.
            for (int i = std::min (bands - 1, workerCount()); i > 0; --i)
                wake.notify_one();

            const int ran = job->runBands();

            std::unique_lock<std::mutex> lock (mutex);
            forget (job);
            job->finished += ran;
            job->allDone.wait (lock, [&] { return job->finished == job->bands; });
        }

        int workerCount() const noexcept   { return (int) workers.size(); }

    private:
        explicit BandPool (int count)
        {
            for (int i = 0; i < count; ++i)
                workers.emplace_back ([this] { work(); });

            for (auto& t : workers)
                t.detach();
        }

        void forget (const std::shared_ptr<BandJob>& job)
        {
            queue.erase (std::remove (queue.begin(), queue.end(), job), queue.end());
        }

        void work()
        {
            std::unique_lock<std::mutex> lock (mutex);

            for (;;)
            {
                wake.wait (lock, [this] { return ! queue.empty(); });

                auto job = queue.front();

                // Every band of it is taken (or about to be): the others' turn.
                if (job->next.load() >= job->bands)
                {
                    forget (job);
                    continue;
                }

                lock.unlock();
                const int ran = job->runBands();
                lock.lock();

                if (ran > 0)
                {
                    job->finished += ran;

                    if (job->finished == job->bands)
                        job->allDone.notify_all();
                }
            }
        }

        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::shared_ptr<BandJob>> queue;
        std::vector<std::thread> workers;
    };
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

void startRowBandThreads()
{
    if (getFilterThreadCount() > 1)
        BandPool::get();
}

void runInRowBands (int rows, int64_t pixelsPerRow, const std::function<void (int, int)>& fn)
{
    if (rows <= 0)
        return;

    constexpr int64_t minimumWorkPerBand = 1 << 16;
    const int64_t total = (int64_t) rows * std::max<int64_t> (1, pixelsPerRow);
    const int64_t byWork = std::max<int64_t> (1, total / minimumWorkPerBand);
    const int bands = byWork <= 1 ? 1 : (int) std::min<int64_t> ({ (int64_t) getFilterThreadCount(), byWork, (int64_t) rows });

    if (bands <= 1)
    {
        fn (0, rows);
        return;
    }

    BandPool::get().run (rows, bands, fn);
}
