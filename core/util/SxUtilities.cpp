/*
 * Keeps three millisecond clocks for timing lines. A and B write to whichever logger the framework
 * has current, while C stamps lines in a debug file logger that startTimingLog creates and
 * stopTimingLog closes. Because logTimingToFile makes that file logger current, it must be
 * detached before it is replaced or destroyed. The file also caches the processor count and strips
 * "Class " from stored type names.
 */
#include "SxUtilities.h"

#include <atomic>

#if defined (__linux__)
 #include <sched.h>
#endif

namespace
{
    std::atomic<juce::int64> clockA { 0 }, clockB { 0 }, clockC { 0 };
    std::atomic<int> cachedCpus { -1 };
    std::unique_ptr<juce::FileLogger> debugLogger;

    juce::int64 now()                                  { return juce::Time::currentTimeMillis(); }
    double secondsSince (juce::int64 start)            { return (double) (now() - start) / 1000.0; }
}

void startTimingA()                                    { clockA = now(); }
void startTimingB()                                    { clockB = now(); }

void logTimingA (const juce::String& message)
{
    juce::Logger::writeToLog (message + "Total : " + juce::String (secondsSince (clockA)));
}

void logTimingB (const juce::String& message)
{
    juce::Logger::writeToLog (message + "Total : " + juce::String (secondsSince (clockB)));
}

void logTimingNowhere (const juce::String&)
{
    juce::ignoreUnused (now());
}

void startTimingLog (const juce::String& path)
{
    // Detach the old file logger first, so the framework is never left pointing at a destroyed
    // one.
    if (debugLogger != nullptr && juce::Logger::getCurrentLogger() == debugLogger.get())
        juce::Logger::setCurrentLogger (nullptr);

    debugLogger = std::make_unique<juce::FileLogger> (juce::File (path), juce::String(), 0x20000);
    clockC = now();
}

void logTimingToFile (const juce::String& message)
{
    if (debugLogger == nullptr)
        return;

    // Every call reinstalls the file as the current logger, so lines written afterwards by
    // logTimingA and logTimingB land in it too.
    juce::Logger::setCurrentLogger (debugLogger.get());
    juce::Logger::writeToLog (message + ":" + juce::String (secondsSince (clockC)));
}

void stopTimingLog (const juce::String& message)
{
    logTimingToFile (message);

    if (debugLogger != nullptr)
    {
        juce::Logger::setCurrentLogger (nullptr);
        debugLogger.reset();
    }
}

int getCachedNumCpus()
{
    // -1 means the count has not been asked yet; the check takes no lock, so two first callers may
    // each query and store a count.
    int n = cachedCpus.load();

    if (n < 0)
    {
        n = juce::SystemStats::getNumCpus();

       #if defined (__linux__)
        // The processors this process may run on: a process pinned to two of eight (taskset,
        // a container's CPU set) that splits work eight ways only makes its threads queue.
        cpu_set_t allowed;
        CPU_ZERO (&allowed);

        // A failing call or an empty set leaves the system's count, so n is never cut to 0 here.
        if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0 && CPU_COUNT (&allowed) > 0)
            n = juce::jmin (n, (int) CPU_COUNT (&allowed));
       #endif

        cachedCpus = n;
    }

    return n;
}

juce::String stripClassPrefix (const juce::String& name)
{
    juce::String result (name);

    // Rescans from the start after each cut and ignores letter case: "class Antique" gives
    // "Antique".
    for (int i = result.indexOfIgnoreCase ("Class "); i >= 0; i = result.indexOfIgnoreCase ("Class "))
        result = result.replaceSection (i, 6, {});

    return result;
}

int getSystemMemoryMegabytes()                         { return juce::SystemStats::getMemorySizeInMegabytes(); }
bool allowsAllOrientations()                           { return false; }
