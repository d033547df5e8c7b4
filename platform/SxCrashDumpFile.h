#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/**
    The crash-dump file: what SxCrashDump writes when the process dies of a fault, and
    the reader the developer tool and the tests use.

    Layout (all numbers little-endian):

        header    8 bytes  magic "SXCRASH" followed by a zero byte
                  4 bytes  format version (1)
                  4 bytes  zero
        sections, each:
                  4 bytes  tag (below)
                  4 bytes  zero
                  8 bytes  payload length in bytes
                  payload

    Sections, in the order they are written:

        1 crash      64 bytes: signal (u32), signal code (i32), fault address (u64),
                     program counter (u64), stack pointer (u64), frame pointer (u64),
                     process id (u32), id of the thread that failed (u32), id of the
                     thread that wrote the dump (u32), reason (u32: 1 a fault signal,
                     2 the C++ terminate handler), wall-clock time in ms since 1970 (u64)
        2 registers  machine (u32: 62 x86-64, 183 AArch64, 0 other), count (u32), then
                     count 64-bit registers in the order of the machine's signal
                     context (x86-64: the general registers of <sys/ucontext.h>)
        3 stack      start address (u64), then the bytes from the stack pointer upward,
                     at most 32 KiB and never past the end of the stack's mapping
        4 code       start address (u64), then up to 128 bytes before and after the
                     program counter, clipped to its mapping (absent when the counter
                     is not in readable memory)
        5 maps       the process's memory map as text, one mapping per line
                     ("start-end perms offset dev inode path", as /proc/self/maps)
        6 note       short text: how the process ended (the uncaught exception's type
                     name when the terminate handler ran)
        7 end        empty; its presence says the dump is complete

    A reader skips sections it does not know, so later versions may add some.
*/
namespace SxCrashDumpFile
{
    constexpr char magic[8] = { 'S', 'X', 'C', 'R', 'A', 'S', 'H', 0 };
    constexpr std::uint32_t formatVersion = 1;
    constexpr std::size_t headerSize = 16, sectionHeaderSize = 16, crashSectionSize = 64;

    enum SectionTag : std::uint32_t
    {
        crashSection = 1,
        registersSection = 2,
        stackSection = 3,
        codeSection = 4,
        mapsSection = 5,
        noteSection = 6,
        endSection = 7
    };

    enum Reason : std::uint32_t
    {
        faultSignal = 1,
        terminateHandler = 2
    };

    /** One line of the memory map. */
    struct Mapping
    {
        std::uint64_t start = 0, end = 0;
        bool readable = false, executable = false;
        juce::String path;
    };

    /** What a dump holds. */
    struct Dump
    {
        std::uint32_t signal = 0, reason = 0, processId = 0, threadId = 0, writerThreadId = 0;
        std::int32_t signalCode = 0;
        std::uint64_t faultAddress = 0, programCounter = 0, stackPointer = 0, framePointer = 0, timeMs = 0;

        std::uint32_t machine = 0;
        std::vector<std::uint64_t> registers;

        std::uint64_t stackStart = 0, codeStart = 0;
        juce::MemoryBlock stack, code;

        juce::String mapsText, note;
        std::vector<Mapping> mappings;

        bool complete = false;
    };

    /** Reads a dump. False with a one-line reason when the bytes are not a dump or are
        damaged; a dump cut short after its crash section still reads, with complete
        false. */
    bool read (const juce::MemoryBlock& bytes, Dump& out, juce::String& error);

    /** Reads the file (at most 64 MiB). */
    bool readFile (const juce::File& file, Dump& out, juce::String& error);

    /** Parses memory-map text; lines that do not parse are skipped. */
    std::vector<Mapping> parseMaps (const juce::String& text);

    /** The program counter and then the return addresses found on the saved stack, at
        most maxFrames: by the frame-pointer chain when it leads through the stack,
        otherwise by words on the stack that point into executable mappings (a guess,
        good enough to find the code near the failure). method says which was used
        ("frame-pointer" or "stack-scan"). */
    std::vector<std::uint64_t> topFrames (const Dump& dump, int maxFrames, juce::String& method);

    /** The signal's short name ("SIGSEGV"), or its number as text. */
    juce::String signalName (std::uint32_t signal);
}
