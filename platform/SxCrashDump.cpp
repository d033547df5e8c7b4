#include "SxCrashDump.h"
#include "SxCrashDumpFile.h"
#include "core/storage/SxWriteErrors.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

namespace SxCrashDump
{
    const char* const notice = "The Application has encountered an error and will now close.";
}

namespace
{
    constexpr int crashSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };

    // How long a failing thread waits for the writer before giving up on the dump.
    constexpr int writerTimeoutMs = 20000;

    constexpr std::size_t maxStackBytes = 32 * 1024, codeBytesEachSide = 128;

#if defined (__SANITIZE_ADDRESS__)
    // The sanitizer's instrumented frames are several times larger.
    constexpr std::size_t writerStackSize = 512 * 1024, alternateStackSize = 256 * 1024;
#else
    constexpr std::size_t writerStackSize = 64 * 1024, alternateStackSize = 64 * 1024;
#endif

    //==========================================================================
    // Everything below is prepared at install; the crash path only reads it.
    std::mutex installLock;
    std::atomic<bool> installed { false };
    char dumpFolderPath[PATH_MAX] = {};
    char dumpPath[PATH_MAX] = {};
    int requestPipe[2] = { -1, -1 };
    int donePipe[2] = { -1, -1 };
    int memoryFd = -1;
    std::atomic<pid_t> writerThreadId { 0 };
    pid_t installingProcess = 0;

    /** The failing thread's request to the writer. */
    struct Request
    {
        std::uint32_t signal = 0, reason = 0, threadId = 0;
        std::int32_t code = 0;
        std::uint64_t faultAddress = 0, pc = 0, sp = 0, fp = 0;
        std::uint32_t machine = 0, registerCount = 0;
        std::uint64_t registers[40] = {};
        const char* exceptionType = nullptr;
    };

    Request request;
    std::atomic<pid_t> handlingThread { 0 };
    std::atomic<bool> terminateRan { false };
    std::atomic<const char*> terminateExceptionType { nullptr };

    /** Where the process's start-up block begins on the main thread's stack: the
        argument and environment strings and the system's random bytes sit above it,
        and none of it is any business of a crash report (the environment may hold
        tokens). A stack section stops below the lowest of these that lies in its
        mapping; zero entries are unused. */
    constexpr int numStackFences = 6;
    std::uint64_t stackFences[numStackFences] = {};

    /** Why the dump could not be written, in the user's words, for the error numbers a
        failed write gives; made at install through the application's one mapping. */
    struct WriteErrorText
    {
        int errnoValue = 0;
        char text[512] = {};
    };

    constexpr int maxWriteErrorTexts = 32;
    WriteErrorText writeErrorTexts[maxWriteErrorTexts];
    int lastWriteErrno = 0;
    std::atomic<int> dumpErrno { 0 };

    // Buffers of the writer: static, so writing a dump allocates nothing.
    std::uint8_t memoryBuffer[maxStackBytes];
    char mapsChunk[4096];

    pid_t currentThreadId() noexcept
    {
        return (pid_t) ::syscall (SYS_gettid);
    }

    //==========================================================================
    // Output helpers: plain system calls, no allocation.
    bool writeAll (int fd, const void* data, std::size_t size) noexcept
    {
        auto* p = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto n = ::write (fd, p, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                lastWriteErrno = n < 0 ? errno : ENOSPC;
                return false;
            }

            p += n;
            size -= (std::size_t) n;
        }

        return true;
    }

    void writeText (int fd, const char* text) noexcept
    {
        writeAll (fd, text, std::strlen (text));
    }

    void put32 (std::uint8_t* p, std::uint32_t v) noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (std::uint8_t) (v >> (8 * i));
    }

    void put64 (std::uint8_t* p, std::uint64_t v) noexcept
    {
        for (int i = 0; i < 8; ++i)
            p[i] = (std::uint8_t) (v >> (8 * i));
    }

    bool writeSectionHeader (int fd, std::uint32_t tag, std::uint64_t length) noexcept
    {
        std::uint8_t header[SxCrashDumpFile::sectionHeaderSize] = {};
        put32 (header, tag);
        put64 (header + 8, length);
        return writeAll (fd, header, sizeof (header));
    }

    //==========================================================================
    /** Finds the mapping that holds the address by reading the memory map in small
        pieces; false when none does. */
    bool findMapping (std::uint64_t address, std::uint64_t& start, std::uint64_t& end, bool& readable) noexcept
    {
        const int fd = ::open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;

        char line[128];
        std::size_t used = 0;
        bool found = false;

        auto parseLine = [&]() noexcept
        {
            line[used] = 0;
            std::uint64_t a = 0, b = 0;
            const char* p = line;

            auto hex = [&p] (std::uint64_t& out) noexcept
            {
                int digits = 0;

                for (;; ++p, ++digits)
                {
                    const char c = *p;
                    const int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;

                    if (v < 0)
                        return digits > 0;

                    out = (out << 4) | (std::uint64_t) v;
                }
            };

            if (! hex (a) || *p++ != '-' || ! hex (b) || *p++ != ' ')
                return;

            if (address >= a && address < b)
            {
                start = a;
                end = b;
                readable = *p == 'r';
                found = true;
            }
        };

        for (;;)
        {
            const auto n = ::read (fd, mapsChunk, sizeof (mapsChunk));

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            for (ssize_t i = 0; i < n && ! found; ++i)
            {
                if (mapsChunk[i] == '\n')
                {
                    parseLine();
                    used = 0;
                }
                else if (used + 1 < sizeof (line))
                {
                    line[used++] = mapsChunk[i];
                }
            }

            if (found)
                break;
        }

        if (! found && used > 0)
            parseLine();

        ::close (fd);
        return found;
    }

    /** Copies process memory through /proc/self/mem, which answers an error for
        memory that is not there instead of faulting. */
    std::size_t readMemory (std::uint64_t address, std::size_t size) noexcept
    {
        if (memoryFd < 0 || size > sizeof (memoryBuffer) || address > (std::uint64_t) LLONG_MAX)
            return 0;

        std::size_t done = 0;

        while (done < size)
        {
            const auto n = ::pread (memoryFd, memoryBuffer + done, size - done, (off_t) (address + done));

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            done += (std::size_t) n;
        }

        return done;
    }

    bool writeMemorySection (int fd, std::uint32_t tag, std::uint64_t from, std::uint64_t to) noexcept
    {
        if (to <= from)
            return true;

        const auto size = readMemory (from, (std::size_t) (to - from));

        if (size == 0)
            return true;

        std::uint8_t start[8];
        put64 (start, from);
        return writeSectionHeader (fd, tag, 8 + size) && writeAll (fd, start, 8) && writeAll (fd, memoryBuffer, size);
    }

    bool writeMapsSection (int fd) noexcept
    {
        const auto headerAt = ::lseek (fd, 0, SEEK_CUR);

        if (headerAt < 0 || ! writeSectionHeader (fd, SxCrashDumpFile::mapsSection, 0))
            return false;

        const int maps = ::open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        std::uint64_t total = 0;

        if (maps >= 0)
        {
            for (;;)
            {
                const auto n = ::read (maps, mapsChunk, sizeof (mapsChunk));

                if (n < 0 && errno == EINTR)
                    continue;

                if (n <= 0 || ! writeAll (fd, mapsChunk, (std::size_t) n))
                    break;

                total += (std::uint64_t) n;
            }

            ::close (maps);
        }

        // The length is known only now: fill it in.
        std::uint8_t length[8];
        put64 (length, total);
        return ::pwrite (fd, length, 8, headerAt + 8) == 8;
    }

    /** Writes the dump of the current request; runs on the writer thread. */
    bool writeDump() noexcept
    {
        constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
        int fd = ::open (dumpPath, flags, 0600);
        int openErrno = errno;

        if (fd < 0 && openErrno == ENOENT && ::mkdir (dumpFolderPath, 0700) == 0)
        {
            fd = ::open (dumpPath, flags, 0600);
            openErrno = errno;
        }

        if (fd < 0)
        {
            dumpErrno = openErrno;
            return false;
        }

        const auto& r = request;
        bool ok = true;

        std::uint8_t header[SxCrashDumpFile::headerSize] = {};
        std::memcpy (header, SxCrashDumpFile::magic, sizeof (SxCrashDumpFile::magic));
        put32 (header + 8, SxCrashDumpFile::formatVersion);
        ok = ok && writeAll (fd, header, sizeof (header));

        timespec now {};
        ::clock_gettime (CLOCK_REALTIME, &now);

        std::uint8_t crash[SxCrashDumpFile::crashSectionSize] = {};
        put32 (crash, r.signal);
        put32 (crash + 4, (std::uint32_t) r.code);
        put64 (crash + 8, r.faultAddress);
        put64 (crash + 16, r.pc);
        put64 (crash + 24, r.sp);
        put64 (crash + 32, r.fp);
        put32 (crash + 40, (std::uint32_t) ::getpid());
        put32 (crash + 44, r.threadId);
        put32 (crash + 48, (std::uint32_t) currentThreadId());
        put32 (crash + 52, r.reason);
        put64 (crash + 56, (std::uint64_t) now.tv_sec * 1000u + (std::uint64_t) now.tv_nsec / 1000000u);
        ok = ok && writeSectionHeader (fd, SxCrashDumpFile::crashSection, sizeof (crash)) && writeAll (fd, crash, sizeof (crash));

        std::uint8_t registers[8 + 8 * 40] = {};
        put32 (registers, r.machine);
        put32 (registers + 4, r.registerCount);

        for (std::uint32_t i = 0; i < r.registerCount; ++i)
            put64 (registers + 8 + 8 * i, r.registers[i]);

        const std::size_t registersSize = 8 + 8 * r.registerCount;
        ok = ok && writeSectionHeader (fd, SxCrashDumpFile::registersSection, registersSize) && writeAll (fd, registers, registersSize);

        std::uint64_t start = 0, end = 0;
        bool readable = false;

        if (ok && findMapping (r.sp, start, end, readable) && readable)
        {
            auto limit = end;

            for (auto fence : stackFences)
                if (fence > start && fence < limit)
                    limit = fence;

            if (r.sp < limit)
                ok = writeMemorySection (fd, SxCrashDumpFile::stackSection, r.sp, r.sp + std::min<std::uint64_t> (maxStackBytes, limit - r.sp));
        }

        if (ok && findMapping (r.pc, start, end, readable) && readable)
        {
            const auto from = r.pc - start > codeBytesEachSide ? r.pc - codeBytesEachSide : start;
            const auto to = end - r.pc > codeBytesEachSide ? r.pc + codeBytesEachSide : end;
            ok = writeMemorySection (fd, SxCrashDumpFile::codeSection, from, to);
        }

        ok = ok && writeMapsSection (fd);

        char note[256] = {};

        if (r.reason == SxCrashDumpFile::terminateHandler)
        {
            const char* prefix = r.exceptionType != nullptr ? "terminate: uncaught exception of type " : "terminate called without an active exception";
            std::strncat (note, prefix, sizeof (note) - 1);

            if (r.exceptionType != nullptr)
                std::strncat (note, r.exceptionType, sizeof (note) - 1 - std::strlen (note));
        }
        else
        {
            std::strncat (note, "fatal signal", sizeof (note) - 1);
        }

        ok = ok && writeSectionHeader (fd, SxCrashDumpFile::noteSection, std::strlen (note)) && writeAll (fd, note, std::strlen (note));
        ok = ok && writeSectionHeader (fd, SxCrashDumpFile::endSection, 0);

        if (::fsync (fd) != 0 && ok)
        {
            lastWriteErrno = errno;
            ok = false;
        }

        ::close (fd);

        if (! ok)
            dumpErrno = lastWriteErrno;

        return ok;
    }

    void* writerThreadMain (void*)
    {
        // Only the failing threads' requests concern this thread: leave every
        // asynchronous signal to the others.
        sigset_t all;
        sigfillset (&all);

        for (int s : crashSignals)
            sigdelset (&all, s);

        ::pthread_sigmask (SIG_BLOCK, &all, nullptr);

        writerThreadId = currentThreadId();
        const char ready = 'r';
        writeAll (donePipe[1], &ready, 1);

        for (;;)
        {
            char byte = 0;
            const auto n = ::read (requestPipe[0], &byte, 1);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return nullptr;

            const char result = writeDump() ? '1' : '0';
            writeAll (donePipe[1], &result, 1);
        }
    }

    //==========================================================================
    void takeRegisters (Request& r, const void* context) noexcept
    {
        if (context == nullptr)
            return;

        const auto* uc = static_cast<const ucontext_t*> (context);

#if defined (__x86_64__)
        r.machine = 62;
        r.registerCount = NGREG;

        for (int i = 0; i < NGREG; ++i)
            r.registers[i] = (std::uint64_t) uc->uc_mcontext.gregs[i];

        r.pc = (std::uint64_t) uc->uc_mcontext.gregs[REG_RIP];
        r.sp = (std::uint64_t) uc->uc_mcontext.gregs[REG_RSP];
        r.fp = (std::uint64_t) uc->uc_mcontext.gregs[REG_RBP];
#elif defined (__aarch64__)
        r.machine = 183;
        r.registerCount = 34;

        for (int i = 0; i < 31; ++i)
            r.registers[i] = uc->uc_mcontext.regs[i];

        r.registers[31] = uc->uc_mcontext.sp;
        r.registers[32] = uc->uc_mcontext.pc;
        r.registers[33] = uc->uc_mcontext.pstate;
        r.pc = uc->uc_mcontext.pc;
        r.sp = uc->uc_mcontext.sp;
        r.fp = uc->uc_mcontext.regs[29];
#else
        (void) uc;
#endif
    }

    /** Lets the signal's default action end the process once the handler returns. */
    void dieOfSignal (int signal) noexcept
    {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset (&action.sa_mask);
        ::sigaction (signal, &action, nullptr);

        // Blocked while its handler runs: delivered, with the default action, on return.
        ::syscall (SYS_tgkill, ::getpid(), currentThreadId(), signal);
    }

    void printNotice (bool written) noexcept
    {
        writeText (2, "Exception: ");
        writeText (2, SxCrashDump::notice);
        writeText (2, "\n");

        if (written)
        {
            writeText (2, "Crash dump: ");
            writeText (2, dumpPath);
            writeText (2, "\n");
        }
        else
        {
            writeText (2, "Crash dump: could not be written");

            const int reason = dumpErrno.load();
            bool told = false;

            for (auto& known : writeErrorTexts)
            {
                if (known.errnoValue != 0 && known.errnoValue == reason && known.text[0] != 0)
                {
                    writeText (2, ": ");
                    writeText (2, known.text);
                    told = true;
                    break;
                }
            }

            // An error the application has no words for still gets the system's own
            // (a static text: nothing is allocated here).
            if (! told && reason != 0)
            {
                if (const char* text = ::strerrordesc_np (reason); text != nullptr && text[0] != 0)
                {
                    const char first[2] = { (char) (text[0] >= 'A' && text[0] <= 'Z' ? text[0] - 'A' + 'a' : text[0]), 0 };
                    writeText (2, ": ");
                    writeText (2, first);
                    writeText (2, text + 1);
                }
            }

            writeText (2, "\n");
        }
    }

    extern "C" void onCrashSignal (int signal, siginfo_t* info, void* context)
    {
        const int savedErrno = errno;
        const auto self = currentThreadId();
        pid_t expected = 0;

        // A child made by fork has no writer thread: it just dies.
        if (::getpid() != installingProcess)
        {
            dieOfSignal (signal);
            errno = savedErrno;
            return;
        }

        if (self == writerThreadId.load() || ! handlingThread.compare_exchange_strong (expected, self))
        {
            // A fault of the writer, or a second one on the thread already handling:
            // no second attempt, end now. Another thread failing meanwhile waits for
            // the first one's dump to end the process.
            if (self != writerThreadId.load() && expected != self)
                for (;;)
                    ::pause();

            dieOfSignal (signal);
            errno = savedErrno;
            return;
        }

        auto& r = request;
        r.signal = (std::uint32_t) signal;
        r.code = info != nullptr ? info->si_code : 0;
        r.faultAddress = info != nullptr ? (std::uint64_t) (std::uintptr_t) info->si_addr : 0;
        r.threadId = (std::uint32_t) self;
        r.reason = (signal == SIGABRT && terminateRan.load()) ? SxCrashDumpFile::terminateHandler : SxCrashDumpFile::faultSignal;
        r.exceptionType = terminateExceptionType.load();
        takeRegisters (r, context);

        // Wake the writer and wait for its answer (bounded, so a stuck writer cannot
        // keep a dead process alive).
        char result = '0';
        const char wake = 'd';

        if (writeAll (requestPipe[1], &wake, 1))
        {
            pollfd waitFor { donePipe[0], POLLIN, 0 };

            while (::poll (&waitFor, 1, writerTimeoutMs) < 0 && errno == EINTR) {}

            if ((waitFor.revents & POLLIN) != 0 && ::read (donePipe[0], &result, 1) != 1)
                result = '0';
        }

        printNotice (result == '1');
        dieOfSignal (signal);
        errno = savedErrno;
    }

    [[noreturn]] void onTerminate() noexcept
    {
        if (auto* type = abi::__cxa_current_exception_type())
            terminateExceptionType = type->name();

        terminateRan = true;
        std::abort();
    }

    //==========================================================================
    bool makeAlternateStack() noexcept
    {
        void* memory = ::mmap (nullptr, alternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (memory == MAP_FAILED)
            return false;

        stack_t stack {};
        stack.ss_sp = memory;
        stack.ss_size = alternateStackSize;
        stack.ss_flags = 0;

        if (::sigaltstack (&stack, nullptr) == 0)
            return true;

        ::munmap (memory, alternateStackSize);
        return false;
    }

    bool startWriter() noexcept
    {
        pthread_attr_t attributes;
        ::pthread_attr_init (&attributes);
        ::pthread_attr_setstacksize (&attributes, std::max<std::size_t> (writerStackSize, (std::size_t) PTHREAD_STACK_MIN));
        ::pthread_attr_setdetachstate (&attributes, PTHREAD_CREATE_DETACHED);

        pthread_t thread;
        const bool started = ::pthread_create (&thread, &attributes, writerThreadMain, nullptr) == 0;
        ::pthread_attr_destroy (&attributes);

        if (! started)
            return false;

        ::pthread_setname_np (thread, "crash-dump");

        // The writer says when it is waiting, so its id is known before any crash.
        char ready = 0;
        return ::read (donePipe[0], &ready, 1) == 1 && ready == 'r';
    }

    void closePipes() noexcept
    {
        for (int* p : { requestPipe, donePipe })
        {
            for (int i = 0; i < 2; ++i)
            {
                if (p[i] >= 0)
                    ::close (p[i]);

                p[i] = -1;
            }
        }
    }

    /** A random (version 4) UUID as 36 lower-case characters. */
    void makeUuidText (char (&text)[37])
    {
        juce::Uuid uuid;
        const auto* b = uuid.getRawData();
        std::snprintf (text, sizeof (text), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                       b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7],
                       b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    }

    //==========================================================================
    // The test crashes are real faults; the sanitizers must not catch them first.
    __attribute__ ((noinline, no_sanitize ("address", "undefined"))) void crashWithSegv()
    {
        static volatile std::uintptr_t badAddress = 16;
        *reinterpret_cast<volatile int*> (badAddress) = 1;
    }

    __attribute__ ((noinline, no_sanitize ("address", "undefined"))) void crashWithFpe()
    {
        // Both operands unknown to the compiler, so a real division instruction runs.
        static volatile int one = 1, zero = 0;
        [[maybe_unused]] volatile int result = one / zero;

        // Integer division by zero does not trap on every machine.
        std::raise (SIGFPE);
    }
}

// The classes of the pure-call test crash have external linkage on purpose: inside an
// anonymous namespace the optimiser sees the whole class tree, concludes that a call
// of the abstract base's function can only reach the one override, and the pure call
// never happens.
struct SxPureCallCrashBase
{
    SxPureCallCrashBase()                  { callThroughVtable(); }
    virtual ~SxPureCallCrashBase() = default;
    virtual void overridden() = 0;

    __attribute__ ((noinline, no_sanitize ("address", "undefined"))) void callThroughVtable()
    {
        // During the base's constructor the object is the base, whose slot
        // is the runtime's pure-virtual-call handler. The optimiser, knowing the
        // type, would drop such a call as unreachable: the barrier hides both the
        // pointer and the object's table from it.
        SxPureCallCrashBase* self = this;
        asm volatile ("" : "+r" (self) : : "memory");
        self->overridden();
    }
};

struct SxPureCallCrashDerived : SxPureCallCrashBase
{
    void overridden() override {}
};

//==============================================================================
namespace SxCrashDump
{
    /** The addresses where the start-up block begins (see stackFences). */
    static void findStackFences()
    {
        int n = 0;
        const auto add = [&n] (std::uint64_t address) { if (address != 0 && n < numStackFences) stackFences[n++] = address; };

        // The kernel's own record of where the argument and environment strings were
        // put (fields 48 and 50 of the status line), whatever became of environ since.
        const auto stat = juce::File ("/proc/self/stat").loadFileAsString();
        auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});

        // Field 3 is the first after the name.
        if (fields.size() >= 50 - 2)
        {
            add ((std::uint64_t) fields[48 - 3].getLargeIntValue());
            add ((std::uint64_t) fields[50 - 3].getLargeIntValue());
        }

        add ((std::uint64_t) ::getauxval (AT_RANDOM));
        add ((std::uint64_t) ::getauxval (AT_PLATFORM));
        add ((std::uint64_t) ::getauxval (AT_EXECFN));
        add ((std::uint64_t) (std::uintptr_t) environ);
    }

    /** The dump folder is made (with any missing parent) 0700; an existing one of the
        user's is narrowed, as is its parent, the family's shared folder. */
    static void makeDumpFolderPrivate (const juce::File& folder)
    {
        juce::Array<juce::File> missing;

        for (auto f = folder; ! f.exists() && f.getParentDirectory() != f; f = f.getParentDirectory())
            missing.insert (0, f);

        for (auto& f : missing)
            ::mkdir (f.getFullPathName().toRawUTF8(), 0700);

        for (const auto& f : { folder.getParentDirectory(), folder })
        {
            const auto path = f.getFullPathName();
            struct stat info {};

            if (::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid()
                 && (info.st_mode & 077) != 0)
                ::chmod (path.toRawUTF8(), info.st_mode & 0700);
        }
    }

    bool install (const juce::File& dumpFolder, const DescribeWriteError& describeWriteError)
    {
        const std::lock_guard<std::mutex> l (installLock);

        if (installed)
            return true;

        const auto folder = dumpFolder.getFullPathName().toStdString();

        if (folder.empty() || folder.size() + 1 + 36 + 4 + 1 > sizeof (dumpPath))
            return false;

        char uuid[37];
        makeUuidText (uuid);
        std::snprintf (dumpFolderPath, sizeof (dumpFolderPath), "%s", folder.c_str());
        std::snprintf (dumpPath, sizeof (dumpPath), "%s/%s.dmp", folder.c_str(), uuid);

        if (::pipe2 (requestPipe, O_CLOEXEC) != 0 || ::pipe2 (donePipe, O_CLOEXEC) != 0)
        {
            closePipes();
            return false;
        }

        installingProcess = ::getpid();
        findStackFences();
        makeDumpFolderPrivate (dumpFolder);

        if (describeWriteError != nullptr)
        {
            // Every error the application's mapping has words for, so no reason reads
            // differently in a dump's line than in any other writer's.
            const auto known = SxWriteErrors::errorNumbersWithWords();

            for (size_t i = 0; i < known.size() && i < (size_t) maxWriteErrorTexts; ++i)
            {
                writeErrorTexts[i].errnoValue = known[i];
                std::snprintf (writeErrorTexts[i].text, sizeof (writeErrorTexts[i].text), "%s",
                               describeWriteError (known[i], juce::File (juce::String::fromUTF8 (dumpPath))).toRawUTF8());
            }
        }

        if (! startWriter())
        {
            closePipes();
            return false;
        }

        // Without it the dump holds no stack or code bytes, but is still written.
        memoryFd = ::open ("/proc/self/mem", O_RDONLY | O_CLOEXEC);

        // A stack overflow leaves no room to run a handler on the thread's own stack.
        makeAlternateStack();

        struct sigaction action {};
        action.sa_sigaction = onCrashSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;

        for (int s : crashSignals)
            ::sigaction (s, &action, nullptr);

        std::set_terminate (onTerminate);
        installed = true;
        return true;
    }

    bool isInstalled() noexcept
    {
        return installed;
    }

    juce::File getDumpFile()
    {
        if (! installed)
            return {};

        return juce::File (juce::String::fromUTF8 (dumpPath));
    }

    TestCrash parseTestCrash (const char* text) noexcept
    {
        if (text == nullptr)
            return TestCrash::none;

        if (std::strcmp (text, "segv") == 0)       return TestCrash::segv;
        if (std::strcmp (text, "abort") == 0)      return TestCrash::abort;
        if (std::strcmp (text, "purecall") == 0)   return TestCrash::purecall;
        if (std::strcmp (text, "fpe") == 0)        return TestCrash::fpe;
        return TestCrash::none;
    }

    void crashIfAsked()
    {
        makeTestCrash (parseTestCrash (std::getenv ("OSTRELLE_TEST_CRASH")));
    }

    void makeTestCrash (TestCrash kind)
    {
        switch (kind)
        {
            case TestCrash::none:      return;
            case TestCrash::segv:      crashWithSegv(); break;
            case TestCrash::abort:     std::abort();
            case TestCrash::purecall:  { SxPureCallCrashDerived object; (void) object; break; }
            case TestCrash::fpe:       crashWithFpe(); break;
        }

        // Not reached when the crash happened; never return as if it had not.
        std::abort();
    }
}
