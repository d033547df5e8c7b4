/*
 * Checks the helpers in SxUtilities: stripping a leading class prefix, the declared class-name
 * macro, a timing log that writes to a file only between startTimingLog and stopTimingLog and
 * leaves no logger installed afterwards, and fixed answers about processors, orientations and
 * memory.
 */
#include <gtest/gtest.h>

#include "core/util/SxUtilities.h"

#if defined (__linux__)
 #include <sched.h>
#endif

TEST (Utilities, StripClassPrefix)
{
    // The cases require the prefix to match regardless of case, a repeated prefix to be removed,
    // and an empty string to stay empty.
    const char* cases[][2] = {
        { "class Antique", "Antique" },
        { "CLASS Antique", "Antique" },
        { "Antique", "Antique" },
        { "class class Faded", "Faded" },
        { "", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (stripClassPrefix (c[0]), juce::String (c[1])) << c[0];
}

TEST (Utilities, DeclaredClassNamesAreBare)
{
    // The macro gives both an instance getClassName and a static getStaticClassName, and each
    // returns the name as written.
    struct Antique { SX_DECLARE_CLASS_NAME ("Antique") virtual ~Antique() = default; };
    Antique a;
    EXPECT_EQ (a.getClassName(), "Antique");
    EXPECT_EQ (Antique::getStaticClassName(), "Antique");
}

TEST (Utilities, TimingLogAndFixedAnswers)
{
    logTimingToFile ("nothing");   // no debug logger: writes nothing, must not crash
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);

    juce::TemporaryFile temp (".log");
    // The log file receives the step and the stop entries, each followed by a colon, and stopping
    // leaves the current logger null again.
    startTimingLog (temp.getFile().getFullPathName());
    logTimingToFile ("step");
    stopTimingLog ("done");
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
    const auto text = temp.getFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("step:"));
    EXPECT_TRUE (text.contains ("done:"));

    EXPECT_GT (getCachedNumCpus(), 0);
    // The count is cached, so repeated calls must agree.
    EXPECT_EQ (getCachedNumCpus(), getCachedNumCpus());

   #if defined (__linux__)
    // No more threads' worth than the processors the process may run on (taskset).
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
    // On Linux the count may not exceed the processors in the process's affinity mask.
    EXPECT_LE (getCachedNumCpus(), CPU_COUNT (&allowed));
   #endif
    EXPECT_FALSE (allowsAllOrientations());
    EXPECT_GT (getSystemMemoryMegabytes(), 0);
}
