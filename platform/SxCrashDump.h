#pragma once

#include <juce_core/juce_core.h>

/**
    The crash-dump handler: when the process dies of a fault (SIGSEGV, SIGBUS, SIGILL,
    SIGFPE, SIGABRT) or the C++ terminate handler runs, it writes a dump (the format
    of SxCrashDumpFile) to "<folder>/<uuid>.dmp", prints a notice on stderr, and then
    lets the signal's default action end the process, so whoever started it still sees
    the signal.

    The dump is not written from the failing thread, whose stack may be what failed:
    a writer thread, started at install with a small stack of its own, waits on a pipe
    and is woken by one byte. Everything the crash path needs (the file's name, the
    pipes, an alternate signal stack for the installing thread, a descriptor of the
    process's memory) is prepared at install; once a crash is being handled nothing is
    allocated and no lock is taken. The dump file is created new-only: an existing file
    is never overwritten. The name is chosen once, so a process writes at most one dump.

    A second fault while the dump is written (in the writer or in the failing thread)
    ends the process at once; another thread failing meanwhile waits for the first.
*/
namespace SxCrashDump
{
    using DescribeWriteError = std::function<juce::String (int errnoValue, const juce::File& target)>;

    /** Installs the handlers for the process (once; later calls answer true and change
        nothing). The folder is made private (0700, with any missing parent) when it is
        not there; the dump's name is chosen now. False, with
        nothing installed, when the folder's path is too long or the writer thread,
        pipes or alternate stack could not be made.

        describeWriteError (the application's mapping from a write's error number to the
        user's words) gives the reason printed when the dump cannot be written; the texts
        are made now, as nothing may be allocated once a crash is handled. */
    bool install (const juce::File& dumpFolder, const DescribeWriteError& describeWriteError = nullptr);

    /** Whether install succeeded. */
    bool isInstalled() noexcept;

    /** The file the dump of this process would be written to (a null file before
        install). */
    juce::File getDumpFile();

    /** The notice printed on stderr after a crash. */
    extern const char* const notice;

    /** Test crashes, chosen by the environment variable OSTRELLE_TEST_CRASH. */
    enum class TestCrash { none, segv, abort, purecall, fpe };

    /** "segv", "abort", "purecall" or "fpe"; anything else is none. */
    TestCrash parseTestCrash (const char* text) noexcept;

    /** Makes the crash asked for by OSTRELLE_TEST_CRASH, if any; returns otherwise. */
    void crashIfAsked();

    /** Makes that crash (returns only for none). */
    void makeTestCrash (TestCrash kind);
}
