/*
 * Tests the crash handler and its dump file format by crashing real child processes. runProbe
 * re-runs this test executable with only the disabled probe test selected and HOME set to a
 * temporary folder, so the handler writes its dump there. The parent then checks the signal the
 * child died of, the notices on its stderr and the dump as parsed back. Further tests parse
 * truncated, altered and randomly damaged dumps, lines of a memory map, and the byte layout of the
 * crash-server message.
 */
#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "platform/SxCrashDump.h"
#include "platform/SxCrashDumpFile.h"
#include "platform/SxCrashServerMessage.h"
#include "platform/SxSpecialFolders.h"

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // Holds the waitpid status (-1 if the spawn failed) and whatever the child wrote to stderr.
    struct ProbeRun
    {
        int status = 0;
        juce::String stderrText;
    };

    /** Runs this test executable's crash probe in a child process with HOME set to
        the folder and OSTRELLE_TEST_CRASH to the kind. */
    ProbeRun runProbe (const juce::File& home, const char* kind)
    {
        const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
        const auto errFile = home.getChildFile ("stderr.txt").getFullPathName().toStdString();

        // The probe test is disabled, so it runs only with --gtest_also_run_disabled_tests, and
        // the filter selects it alone.
        std::vector<std::string> args { exe, "--gtest_also_run_disabled_tests", "--gtest_filter=CrashDumpProbe.DISABLED_CrashAsAsked" };
        std::vector<std::string> env;

        // The environment is copied without HOME, XDG_CONFIG_HOME and the crash variable; the
        // child gets its own HOME and kind, so the dump folder depends only on the temporary HOME.
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "HOME=", 5) != 0 && std::strncmp (*e, "XDG_CONFIG_HOME=", 16) != 0
                 && std::strncmp (*e, "OSTRELLE_TEST_CRASH=", 20) != 0)
                env.push_back (*e);

        env.push_back ("HOME=" + home.getFullPathName().toStdString());
        env.push_back (std::string ("OSTRELLE_TEST_CRASH=") + kind);

        // These pointers point into args and env, which must outlive posix_spawn.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back (a.data());
        for (auto& e : env)  envp.push_back (e.data());
        argv.push_back (nullptr);
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The child's stderr goes to a fresh file that is read after it exits; its stdout is
        // discarded.
        posix_spawn_file_actions_addopen (&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);

        ProbeRun run;
        pid_t pid = 0;

        // Blocks until the child ends; the signal it died of is read from status by the caller.
        if (posix_spawn (&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
            waitpid (pid, &run.status, 0);
        else
            run.status = -1;

        posix_spawn_file_actions_destroy (&actions);
        run.stderrText = juce::File (errFile).loadFileAsString();
        return run;
    }

    /** Whether the name is a lower-case UUID followed by ".dmp". */
    bool isDumpName (const juce::String& name)
    {
        // 36 UUID characters plus ".dmp" make 40. The dashes sit at 8, 13, 18 and 23, and
        // lower-case hex fills the rest.
        if (name.length() != 40 || ! name.endsWith (".dmp"))
            return false;

        for (int i = 0; i < 36; ++i)
        {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;

            if (dash ? name[i] != '-' : ! juce::String ("0123456789abcdef").containsChar (name[i]))
                return false;
        }

        return true;
    }

    juce::Array<juce::File> dumpsIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, false, "*");
    }
}

// Runs only in the child process the tests below start.
TEST (CrashDumpProbe, DISABLED_CrashAsAsked)
{
    // Inside the child, HOME is the temporary folder, so this folder lies within it.
    const auto folder = SxSpecialFolders::crashDumps();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (SxCrashDump::install (folder));

    // Installing again changes nothing; the name was chosen at the first install.
    const auto chosen = SxCrashDump::getDumpFile();
    ASSERT_TRUE (SxCrashDump::install (folder.getChildFile ("elsewhere")));
    ASSERT_EQ (SxCrashDump::getDumpFile(), chosen);
    // No dump file exists until a crash happens.
    ASSERT_FALSE (chosen.exists());
    // Printed so the parent can match this path against the one the handler reports.
    std::cerr << "probe dump: " << chosen.getFullPathName() << std::endl;

    // If this returns, FAIL lets the child exit normally, and the parent's WIFSIGNALED check then
    // fails.
    SxCrashDump::crashIfAsked();
    FAIL() << "no crash was asked for";
}

TEST (CrashDump, EachTestCrashDiesOfItsSignalAndLeavesOneReadableDump)
{
    struct Case { const char* kind; int signal; std::uint32_t reason; const char* stderrHas; };
    // purecall dies of SIGABRT, but the terminate handler is recorded as its reason, and the
    // runtime's message must also appear on stderr.
    const Case cases[] = {
        { "segv",     SIGSEGV, SxCrashDumpFile::faultSignal,      nullptr },
        { "abort",    SIGABRT, SxCrashDumpFile::faultSignal,      nullptr },
        { "purecall", SIGABRT, SxCrashDumpFile::terminateHandler, "pure virtual method called" },
        { "fpe",      SIGFPE,  SxCrashDumpFile::faultSignal,      nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        UniqueTempFolder home ("ostrelle-crash");
        const auto run = runProbe (home.getFolder(), c.kind);

        // Without a signal death, nothing else in this case is worth checking.
        ASSERT_TRUE (WIFSIGNALED (run.status)) << run.stderrText;
        EXPECT_EQ (WTERMSIG (run.status), c.signal);
        EXPECT_TRUE (run.stderrText.contains (juce::String ("Exception: ") + SxCrashDump::notice)) << run.stderrText;

        if (c.stderrHas != nullptr)
        {
            EXPECT_TRUE (run.stderrText.contains (c.stderrHas)) << run.stderrText;
        }

        // The dump folder the handler derives from the temporary HOME.
        const auto dumps = dumpsIn (home.getFolder().getChildFile (".config/QuorvantCommon/CrashDumps"));
        ASSERT_EQ (dumps.size(), 1);
        EXPECT_TRUE (isDumpName (dumps[0].getFileName())) << dumps[0].getFileName();
        // The handler's report and the probe's own line name the same single dump.
        EXPECT_TRUE (run.stderrText.contains ("Crash dump: " + dumps[0].getFullPathName()));
        EXPECT_TRUE (run.stderrText.contains ("probe dump: " + dumps[0].getFullPathName()));

        SxCrashDumpFile::Dump dump;
        juce::String error;
        ASSERT_TRUE (SxCrashDumpFile::readFile (dumps[0], dump, error)) << error;
        EXPECT_TRUE (dump.complete);
        EXPECT_EQ (dump.signal, (std::uint32_t) c.signal);
        EXPECT_EQ (dump.reason, c.reason);
        // The dump is written by a different thread than the one that crashed.
        EXPECT_NE (dump.threadId, dump.writerThreadId);
        EXPECT_NE (dump.programCounter, 0u);
        EXPECT_GT (dump.stack.getSize(), 0u);
        // The saved stack begins at the crashing stack pointer; the saved code is at most 256
        // bytes and begins at or before the program counter.
        EXPECT_EQ (dump.stackStart, dump.stackPointer);
        EXPECT_GT (dump.code.getSize(), 0u);
        EXPECT_LE (dump.codeStart, dump.programCounter);
        EXPECT_LE (dump.code.getSize(), 256u);
        EXPECT_GT (dump.mappings.size(), 3u);
        EXPECT_FALSE (dump.registers.empty());

        juce::String method;
        // At most 8 frames; the first is the program counter itself.
        const auto frames = SxCrashDumpFile::topFrames (dump, 8, method);
        EXPECT_GE (frames.size(), 2u);
        EXPECT_EQ (frames[0], dump.programCounter);

        // Faults the processor raised, not signals sent by the process itself.
        if (c.signal == SIGSEGV || c.signal == SIGFPE)
        {
            EXPECT_GT (dump.signalCode, 0);
        }

        if (c.signal == SIGSEGV)
        {
            EXPECT_EQ (dump.faultAddress, 16u);
        }

        // The program counter lies in code: the dumped bytes around it are the
        // process's own instructions.
        bool inCode = false;
        // Only executable mappings count for the program counter check.
        for (auto& m : dump.mappings)
            inCode = inCode || (m.executable && dump.programCounter >= m.start && dump.programCounter < m.end);
        EXPECT_TRUE (inCode);
    }
}

TEST (CrashDump, DamagedDumpsAreRefusedOrReadAsIncomplete)
{
    UniqueTempFolder home ("ostrelle-crash");
    const auto run = runProbe (home.getFolder(), "segv");
    ASSERT_TRUE (WIFSIGNALED (run.status));

    const auto dumps = dumpsIn (home.getFolder().getChildFile (".config/QuorvantCommon/CrashDumps"));
    ASSERT_EQ (dumps.size(), 1);
    juce::MemoryBlock whole;
    ASSERT_TRUE (dumps[0].loadFileAsData (whole));

    // Cut at every length through the header and crash section, then in coarse steps.
    for (size_t length = 0; length < whole.getSize(); length += (length < 200 ? 1 : 997))
    {
        // Stepping by 1 up to 200 bytes, then by 997.
        SCOPED_TRACE (length);
        juce::MemoryBlock cut (whole.getData(), length);
        SxCrashDumpFile::Dump dump;
        juce::String error;
        const bool ok = SxCrashDumpFile::read (cut, dump, error);

        // Anything shorter than the file header, one section header and the crash record must be
        // refused.
        if (length < SxCrashDumpFile::headerSize + SxCrashDumpFile::sectionHeaderSize + SxCrashDumpFile::crashSectionSize)
        {
            EXPECT_FALSE (ok);
        }

        // A cut that still reads is marked incomplete; a refusal always comes with an error
        // message.
        if (ok)
        {
            EXPECT_FALSE (dump.complete);
        }
        else
        {
            EXPECT_TRUE (error.isNotEmpty());
        }
    }

    struct Bad { const char* name; size_t offset; std::uint8_t value; const char* error; };
    const Bad bad[] = {
        { "magic",   0, 'Z', "not a crash dump" },
        { "version", 8, 9,   "unknown crash dump version" },
    };

    for (auto& b : bad)
    {
        juce::MemoryBlock changed (whole);
        // Byte 0 lies in the magic and byte 8 in the version; each refusal's error starts with its
        // own text.
        changed[b.offset] = (char) b.value;
        SxCrashDumpFile::Dump dump;
        juce::String error;
        EXPECT_FALSE (SxCrashDumpFile::read (changed, dump, error)) << b.name;
        EXPECT_TRUE (error.startsWith (b.error)) << error;
    }

    // Bytes changed anywhere: read or refused, never a crash (the sanitizers watch).
    juce::Random random (48);

    // The Random seed is fixed at 48, so any failing round repeats on the next run.
    for (int round = 0; round < 500; ++round)
    {
        juce::MemoryBlock changed (whole);

        // Half the changes among the headers and the crash record, half anywhere.
        for (int i = 0; i < 8; ++i)
        {
            // Odd i picks among the first 256 bytes, even i anywhere in the dump.
            const int range = (i & 1) != 0 ? 256 : (int) changed.getSize();
            changed[(size_t) random.nextInt (range)] = (char) random.nextInt (256);
        }

        SxCrashDumpFile::Dump dump;
        juce::String error, method;

        if (SxCrashDumpFile::read (changed, dump, error))
        {
            // Whatever a damaged dump reads as, topFrames never returns more frames than the
            // limit.
            EXPECT_LE (SxCrashDumpFile::topFrames (dump, 16, method).size(), 16u);
        }
    }

    // A section claiming more bytes than there are ends the reading, without reading past the end.
    juce::MemoryBlock huge (whole);
    // Sets the 8 bytes from headerSize + 8 to 0xff, the largest length they can hold.
    const size_t firstLength = SxCrashDumpFile::headerSize + 8;
    for (int i = 0; i < 8; ++i)
        huge[firstLength + (size_t) i] = (char) 0xff;
    SxCrashDumpFile::Dump dump;
    juce::String error;
    EXPECT_FALSE (SxCrashDumpFile::read (huge, dump, error));
}

TEST (CrashDump, TestCrashNames)
{
    // Names are matched case-sensitively; an empty name or a null one gives none.
    EXPECT_EQ (SxCrashDump::parseTestCrash ("segv"), SxCrashDump::TestCrash::segv);
    EXPECT_EQ (SxCrashDump::parseTestCrash ("abort"), SxCrashDump::TestCrash::abort);
    EXPECT_EQ (SxCrashDump::parseTestCrash ("purecall"), SxCrashDump::TestCrash::purecall);
    EXPECT_EQ (SxCrashDump::parseTestCrash ("fpe"), SxCrashDump::TestCrash::fpe);
    EXPECT_EQ (SxCrashDump::parseTestCrash ("SEGV"), SxCrashDump::TestCrash::none);
    EXPECT_EQ (SxCrashDump::parseTestCrash (""), SxCrashDump::TestCrash::none);
    EXPECT_EQ (SxCrashDump::parseTestCrash (nullptr), SxCrashDump::TestCrash::none);
    // Nothing is installed in this process, and makeTestCrash with none returns without crashing.
    EXPECT_FALSE (SxCrashDump::isInstalled());
    EXPECT_EQ (SxCrashDump::getDumpFile(), juce::File());
    SxCrashDump::makeTestCrash (SxCrashDump::TestCrash::none);
}

TEST (CrashDump, MemoryMapLinesParse)
{
    const auto maps = SxCrashDumpFile::parseMaps (
        "5581c000-5581d000 r-xp 00001000 08:01 123   /usr/bin/Ostrelle\n"
        "7ffd0000-7ffd2000 rw-p 00000000 00:00 0                          [stack]\n"
        "garbage line\n"
        "9000-8000 r--p 0 0 0\n"
        "a000-b000 ---p 00000000 00:00 0\n");

    // The garbage line and the range whose end lies below its start are dropped, leaving three
    // entries.
    ASSERT_EQ (maps.size(), 3u);
    EXPECT_EQ (maps[0].start, 0x5581c000u);
    EXPECT_EQ (maps[0].end, 0x5581d000u);
    EXPECT_TRUE (maps[0].executable);
    // The path is taken after the inode column, with its surrounding spaces trimmed.
    EXPECT_EQ (maps[0].path, "/usr/bin/Ostrelle");
    EXPECT_EQ (maps[1].path, "[stack]");
    EXPECT_FALSE (maps[1].executable);
    // "---p" is neither readable nor executable, and a line without a path gives an empty one.
    EXPECT_FALSE (maps[2].readable);
    EXPECT_EQ (maps[2].path, "");
}

//==============================================================================
TEST (CrashServerMessage, EveryFieldSitsAtItsOffset)
{
    struct Field { size_t offset, size; void (*set) (SxCrashServerMessage&, std::uint64_t); std::uint64_t (*get) (const SxCrashServerMessage&); };
    // Each field's offset and width. The 4-byte fields end at 12 and the next begins at 16, so
    // bytes 12 to 15 are padding.
    const Field fields[] = {
        {  0, 4, [] (SxCrashServerMessage& m, std::uint64_t v) { m.tag = (std::uint32_t) v; },       [] (const SxCrashServerMessage& m) { return (std::uint64_t) m.tag; } },
        {  4, 4, [] (SxCrashServerMessage& m, std::uint64_t v) { m.processId = (std::uint32_t) v; }, [] (const SxCrashServerMessage& m) { return (std::uint64_t) m.processId; } },
        {  8, 4, [] (SxCrashServerMessage& m, std::uint64_t v) { m.dumpType = (std::uint32_t) v; },  [] (const SxCrashServerMessage& m) { return (std::uint64_t) m.dumpType; } },
        { 16, 8, [] (SxCrashServerMessage& m, std::uint64_t v) { m.threadIdAddress = v; },           [] (const SxCrashServerMessage& m) { return m.threadIdAddress; } },
        { 24, 8, [] (SxCrashServerMessage& m, std::uint64_t v) { m.exceptionPointersAddress = v; },  [] (const SxCrashServerMessage& m) { return m.exceptionPointersAddress; } },
        { 32, 8, [] (SxCrashServerMessage& m, std::uint64_t v) { m.assertionAddress = v; },          [] (const SxCrashServerMessage& m) { return m.assertionAddress; } },
        { 40, 8, [] (SxCrashServerMessage& m, std::uint64_t v) { m.customInfoAddress = v; },         [] (const SxCrashServerMessage& m) { return m.customInfoAddress; } },
        { 48, 8, [] (SxCrashServerMessage& m, std::uint64_t v) { m.customInfoCount = v; },           [] (const SxCrashServerMessage& m) { return m.customInfoCount; } },
        { 56, 8, [] (SxCrashServerMessage& m, std::uint64_t v) { m.dumpRequestEvent = v; },          [] (const SxCrashServerMessage& m) { return m.dumpRequestEvent; } },
        { 64, 8, [] (SxCrashServerMessage& m, std::uint64_t v) { m.dumpDoneEvent = v; },             [] (const SxCrashServerMessage& m) { return m.dumpDoneEvent; } },
        { 72, 8, [] (SxCrashServerMessage& m, std::uint64_t v) { m.serverAliveHandle = v; },         [] (const SxCrashServerMessage& m) { return m.serverAliveHandle; } },
    };

    for (auto& f : fields)
    {
        SCOPED_TRACE (f.offset);
        // Every byte of the value differs, so a field at the wrong offset or in the wrong byte
        // order shows up.
        const std::uint64_t value = f.size == 4 ? 0x0a0b0c0dull : 0x0102030405060708ull;
        SxCrashServerMessage m;
        f.set (m, value);
        const auto bytes = m.encode();

        for (size_t i = 0; i < SxCrashServerMessage::size; ++i)
        {
            // Little-endian: byte i of the field is value >> 8 * (i - offset). Every byte outside
            // the field, padding included, must be zero.
            const auto expected = (i >= f.offset && i < f.offset + f.size) ? (std::uint8_t) (value >> (8 * (i - f.offset))) : 0;
            EXPECT_EQ (bytes[i], expected) << "byte " << i;
        }

        SxCrashServerMessage back;
        // Decoding the bytes back gives the same field value and an equal message.
        ASSERT_TRUE (SxCrashServerMessage::decode (bytes.data(), bytes.size(), back));
        EXPECT_EQ (f.get (back), value);
        EXPECT_TRUE (back == m);
    }

    // The padding is ignored when read; any other length is refused.
    auto padded = SxCrashServerMessage::acknowledgement().encode();
    // Padding bytes 12 and 15 are changed; decode still succeeds and compares equal to the
    // acknowledgement.
    padded[12] = padded[15] = 0xee;
    SxCrashServerMessage ack;
    ASSERT_TRUE (SxCrashServerMessage::decode (padded.data(), padded.size(), ack));
    EXPECT_TRUE (ack == SxCrashServerMessage::acknowledgement());
    EXPECT_EQ (ack.tag, 3u);
    // One byte short, or a null buffer, is refused.
    EXPECT_FALSE (SxCrashServerMessage::decode (padded.data(), 79, ack));
    EXPECT_FALSE (SxCrashServerMessage::decode (nullptr, 80, ack));
}

TEST (CrashServerMessage, ResponseValidity)
{
    // A valid response has tag 2, a nonzero process ID and three nonzero handles.
    auto good = [] { SxCrashServerMessage m; m.tag = 2; m.processId = 77; m.dumpRequestEvent = 1; m.dumpDoneEvent = 2; m.serverAliveHandle = 3; return m; };
    EXPECT_TRUE (good().isValidResponse());

    // Each breaker spoils one of those conditions, and each must make the response invalid on its
    // own.
    void (*breakers[]) (SxCrashServerMessage&) = {
        [] (SxCrashServerMessage& m) { m.tag = 1; },
        [] (SxCrashServerMessage& m) { m.processId = 0; },
        [] (SxCrashServerMessage& m) { m.dumpRequestEvent = 0; },
        [] (SxCrashServerMessage& m) { m.dumpDoneEvent = 0; },
        [] (SxCrashServerMessage& m) { m.serverAliveHandle = 0; },
    };

    for (auto* breakIt : breakers)
    {
        auto m = good();
        breakIt (m);
        EXPECT_FALSE (m.isValidResponse());
    }
}
