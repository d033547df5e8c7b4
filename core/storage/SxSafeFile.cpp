#include "SxSafeFile.h"
#include "SxWriteErrors.h"

#include <atomic>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SxSafeFile
{
const char* const temporaryPrefix = ".ostrelle-tmp-";

namespace
{
    //==============================================================================
    /** The temporaries this process has open, kept in plain arrays so that a signal
        handler can remove them without allocating or locking. */
    struct LiveSlot
    {
        std::atomic<int> state { 0 };      // 0 free, 1 being filled, 2 live
        char path[4096] {};
        char notePath[4096] {};
    };

    constexpr int numSlots = 32;
    LiveSlot liveSlots[numSlots];

    int registerLive (const juce::File& file, const juce::File& note)
    {
        const auto path = file.getFullPathName().toStdString();
        const auto notePath = note == juce::File() ? std::string() : note.getFullPathName().toStdString();

        if (path.size() >= sizeof (LiveSlot::path) || notePath.size() >= sizeof (LiveSlot::notePath))
            return -1;

        for (int i = 0; i < numSlots; ++i)
        {
            int expected = 0;

            if (liveSlots[i].state.compare_exchange_strong (expected, 1))
            {
                std::memcpy (liveSlots[i].path, path.c_str(), path.size() + 1);
                std::memcpy (liveSlots[i].notePath, notePath.c_str(), notePath.size() + 1);
                liveSlots[i].state.store (2);
                return i;
            }
        }

        return -1;
    }

    void unregisterLive (int slot) noexcept
    {
        if (slot >= 0 && slot < numSlots)
            liveSlots[slot].state.store (0);
    }

    std::mutex journalLock;
    juce::File journalFolder;

    juce::File getJournalFolder()
    {
        const std::lock_guard<std::mutex> l (journalLock);
        return journalFolder;
    }

    //==============================================================================
    mode_t currentUmask()
    {
        // Reading the mask through umask() would change it for a moment under other
        // threads; the kernel reports it here.
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

        for (auto& line : lines)
            if (line.startsWith ("Umask:"))
                return (mode_t) (std::strtol (line.fromFirstOccurrenceOf (":", false, false).trim().toRawUTF8(), nullptr, 8) & 0777);

        return 022;
    }

    juce::String randomPart()
    {
        return juce::String::toHexString ((juce::int64) (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffLL))
                   .paddedLeft ('0', 10);
    }

    bool syncPath (const juce::File& file, int flags, int& errorOut)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), flags | O_CLOEXEC);

        if (fd < 0)
        {
            errorOut = errno;
            return false;
        }

        const bool ok = ::fsync (fd) == 0;
        errorOut = ok ? 0 : errno;
        ::close (fd);
        return ok;
    }

    void syncFolder (const juce::File& folder)
    {
        // A folder some file systems cannot sync is not a failed save: the file is there.
        int ignored = 0;
        syncPath (folder, O_RDONLY | O_DIRECTORY, ignored);
    }

    /** The test hook that holds a claim just before it is made, so a test can act
        at exactly that point (stop the process, take the name): the file the variable
        names is made, holding the temporary's path, and the write waits until the
        file is removed again (at most a minute). */
    void holdBeforeCommitIfAsked (const juce::File& temporary)
    {
        const char* hold = std::getenv ("OSTRELLE_HOLD_BEFORE_COMMIT");

        if (hold == nullptr || *hold == 0)
            return;

        const juce::File marker (juce::String::fromUTF8 (hold));
        marker.replaceWithText (temporary.getFullPathName());

        for (int i = 0; i < 600 && marker.exists(); ++i)
            juce::Thread::sleep (100);
    }

    bool startsWithPrefix (const char* name) noexcept
    {
        return std::strncmp (name, temporaryPrefix, std::strlen (temporaryPrefix)) == 0;
    }

    /** Whether the process that made a temporary of this name still runs. */
    bool ownerIsAlive (const char* name)
    {
        const char* digits = name + std::strlen (temporaryPrefix);
        char* end = nullptr;
        const long pid = std::strtol (digits, &end, 10);

        if (end == digits || *end != '-' || pid <= 0)
            return false;   // not one of ours in form: treat as stale

        if (pid == (long) ::getpid())
            return true;

        return ::kill ((pid_t) pid, 0) == 0 || errno == EPERM;
    }

    bool isOwnRegularFile (const char* path)
    {
        struct stat info {};
        return ::lstat (path, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::getuid();
    }
}

//==============================================================================
juce::File resolveLinks (const juce::File& path, int* errorNumber)
{
    auto current = path;

    if (errorNumber != nullptr)
        *errorNumber = 0;

    // As the system does, a chain longer than 40 links is a loop: the path stays as it is.
    for (int depth = 0; depth < 40; ++depth)
    {
        const auto name = current.getFullPathName();
        struct stat info {};

        if (::lstat (name.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return current;

        char buffer[4096];
        const auto length = ::readlink (name.toRawUTF8(), buffer, sizeof (buffer) - 1);

        if (length <= 0)
            return current;

        const auto destination = juce::String::fromUTF8 (buffer, (int) length);
        current = current.getParentDirectory().getChildFile (destination);
    }

    if (errorNumber != nullptr)
        *errorNumber = ELOOP;

    return path;
}

namespace
{
    /** What a thing found where something else was wanted is, for a message (found
        through stat, or lstat after links were left aside, so never a link). */
    const char* describeKind (mode_t mode) noexcept
    {
        if (S_ISREG (mode))   return "a file";
        if (S_ISDIR (mode))   return "a folder";
        if (S_ISSOCK (mode))  return "a socket";
        if (S_ISFIFO (mode))  return "a named pipe";
        if (S_ISCHR (mode) || S_ISBLK (mode))  return "a device";
        return "not a file";
    }

    juce::String somethingElseInTheWay (mode_t mode)
    {
        return juce::String ("something other than a file is in the way (") + describeKind (mode) + ")";
    }

    juce::String throughLink (const juce::File& link, const juce::File& target, const juce::String& problem)
    {
        if (target == link)
            return "cannot write through the link " + link.getFullPathName().quoted() + ": " + problem;

        return "cannot write through the link " + link.getFullPathName().quoted() + " to "
                 + target.getFullPathName().quoted() + ": " + problem;
    }
}

Writer::Writer (const juce::File& targetFile, NewFileMode newFileMode, bool followLinks)
    : target (targetFile), mode (newFileMode)
{
    if (followLinks)
    {
        // A link that leads round a loop names no file: written "through" it, the rename
        // would replace the link itself.
        int linkError = 0;
        target = resolveLinks (targetFile, &linkError);

        if (linkError != 0)
        {
            error = throughLink (targetFile, target, SxWriteErrors::describe (linkError));
            return;
        }
    }

    const auto folder = target.getParentDirectory();

    // The rename at the end replaces whatever has the target's name: a device, a FIFO or
    // a socket there (reached through a link, or named outright) is never a file of the
    // user's to replace, and as the administrator the rename would succeed.
    struct stat present {};

    if (::lstat (target.getFullPathName().toRawUTF8(), &present) == 0
         && ! S_ISREG (present.st_mode) && ! S_ISLNK (present.st_mode))
    {
        error = somethingElseInTheWay (present.st_mode);

        if (target != targetFile)
            error = throughLink (targetFile, target, error);

        return;
    }

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = folder.getChildFile (juce::String (temporaryPrefix) + juce::String ((int) ::getpid())
                                                    + "-" + randomPart());
        const int fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            error = SxWriteErrors::describe (errno, target);

            if (target != targetFile)
                error = throughLink (targetFile, target, error);

            return;
        }

        ::fchmod (fd, 0600);
        ::close (fd);
        temporary = candidate;
        break;
    }

    if (temporary == juce::File())
    {
        if (error.isEmpty())
            error = "no temporary file could be made";

        return;
    }

    const auto journal = getJournalFolder();

    if (journal != juce::File() && journal != folder && journal.isDirectory())
    {
        const auto candidate = journal.getChildFile (temporary.getFileName() + ".where");
        const int fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd >= 0)
        {
            const auto text = temporary.getFullPathName().toStdString();
            const bool written = ::write (fd, text.data(), text.size()) == (ssize_t) text.size();
            ::close (fd);

            if (written)
                note = candidate;
            else
                ::unlink (candidate.getFullPathName().toRawUTF8());
        }
    }

    slot = registerLive (temporary, note);
}

Writer::~Writer()
{
    unregisterLive (slot);

    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    if (note != juce::File())
        ::unlink (note.getFullPathName().toRawUTF8());
}

void Writer::finish()
{
    unregisterLive (slot);
    slot = -1;
    temporary = juce::File();

    if (note != juce::File())
        ::unlink (note.getFullPathName().toRawUTF8());

    note = juce::File();
}

bool Writer::prepareCommit (bool replacing)
{
    if (! isOpen())
    {
        if (error.isEmpty())
            error = "nothing was written";

        return false;
    }

    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
    {
        error = describeError (errno);
        return false;
    }

    // The bytes must be on the disk before the name points at them, or a power cut
    // right after the rename leaves an empty file where the old one was.
    if (::fsync (fd) != 0)
    {
        error = SxWriteErrors::describe (errno, target);
        ::close (fd);
        return false;
    }

    struct stat existing {};

    if (replacing && ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0 && S_ISREG (existing.st_mode))
    {
        if (mode == NewFileMode::privateFile)
            existing.st_mode &= ~(mode_t) 07177;   // no wider than 0600, a narrower mode kept

        ::fchmod (fd, existing.st_mode & 07777);

        // Only the owner's own group and user can be given away without privileges;
        // where that fails the file stays the writer's, as any new file would be.
        if (existing.st_uid != ::getuid() || existing.st_gid != ::getgid())
            if (::fchown (fd, existing.st_uid, existing.st_gid) != 0)
                [[maybe_unused]] auto ignored = ::fchown (fd, (uid_t) -1, existing.st_gid);

        // fchown may clear set-id bits; the mode goes on again.
        ::fchmod (fd, existing.st_mode & 07777);
    }
    else
    {
        ::fchmod (fd, mode == NewFileMode::document ? (0666 & ~currentUmask()) : 0600);
    }

    ::close (fd);
    return true;
}

bool Writer::replaceTarget()
{
    if (! prepareCommit (true))
        return false;

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = describeError (errno);
        return false;
    }

    finish();
    syncFolder (target.getParentDirectory());
    return true;
}

bool Writer::claim (const juce::File& name)
{
    taken = false;
    target = name;

    if (! prepared)
    {
        holdBeforeCommitIfAsked (temporary);

        if (! prepareCommit (false))
            return false;

        prepared = true;
    }

    const auto from = temporary.getFullPathName(), to = name.getFullPathName();

    if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) != 0)
    {
        if (errno == EEXIST)
        {
            taken = true;
            return false;
        }

        if (errno != EINVAL && errno != ENOSYS)
        {
            error = describeError (errno);
            return false;
        }

        // File systems without the flag: a hard link is made only where no name is.
        if (::link (from.toRawUTF8(), to.toRawUTF8()) != 0)
        {
            taken = errno == EEXIST;
            error = taken ? juce::String() : describeError (errno);
            return false;
        }

        ::unlink (from.toRawUTF8());
    }

    finish();
    syncFolder (name.getParentDirectory());
    return true;
}

juce::String writeBytes (const juce::File& file, const void* data, size_t size, NewFileMode mode)
{
    Writer writer (file, mode);

    if (! writer.isOpen())
        return writer.getError();

    {
        FileStream out (writer.getFile());

        if (size > 0)
            out.write (data, size);

        if (auto problem = out.finish(); problem.isNotEmpty())
            return problem;
    }

    return writer.replaceTarget() ? juce::String() : writer.getError();
}

//==============================================================================
namespace
{
    std::atomic<juce::int64> diskFullAfter { -1 };

    /** The bytes the test limit lets through of a write of this size (all when it is off). */
    size_t allowedByTestLimit (size_t wanted) noexcept
    {
        for (;;)
        {
            auto left = diskFullAfter.load();

            if (left < 0)
                return wanted;

            const auto allowed = (juce::int64) std::min ((juce::uint64) left, (juce::uint64) wanted);

            if (diskFullAfter.compare_exchange_weak (left, left - allowed))
                return (size_t) allowed;
        }
    }
}

void FileStream::setDiskFullAfterForTests (juce::int64 numBytes) noexcept
{
    diskFullAfter.store (numBytes < 0 ? -1 : numBytes);
}

FileStream::FileStream (const juce::File& f, size_t size)
    : file (f), bufferSize (juce::jmax ((size_t) 1, size))
{
    // The test hook for whole processes: OSTRELLE_TEST_FULL_DISK names a folder whose
    // disk is to be taken as full (every write into it fails with ENOSPC).
    if (const char* full = std::getenv ("OSTRELLE_TEST_FULL_DISK"); full != nullptr && *full != 0)
        diskFull = file.getParentDirectory() == juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (full));

    fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    if (fd < 0)
        fail (errno);
    else
        buffer.malloc (bufferSize);
}

FileStream::~FileStream()
{
    flush();

    if (fd >= 0)
        ::close (fd);
}

juce::String FileStream::getError() const
{
    return errorNumber == 0 ? juce::String() : SxWriteErrors::describe (errorNumber, file);
}

juce::String FileStream::finish()
{
    flush();
    return getError();
}

bool FileStream::writeAll (const char* data, size_t numBytes)
{
    while (numBytes > 0 && errorNumber == 0)
    {
        const auto allowed = diskFull ? (size_t) 0 : allowedByTestLimit (numBytes);
        const auto done = allowed == 0 ? (errno = ENOSPC, (ssize_t) -1) : ::write (fd, data, allowed);

        if (done < 0)
        {
            if (errno != EINTR)
                fail (errno);

            continue;
        }

        if (done == 0)
        {
            fail (ENOSPC);   // a write that takes nothing and names no reason: no room left
            break;
        }

        data += done;
        numBytes -= (size_t) done;
    }

    return errorNumber == 0;
}

void FileStream::flush()
{
    if (buffered > 0 && fd >= 0 && errorNumber == 0)
        writeAll (buffer.get(), buffered);

    buffered = 0;
}

bool FileStream::setPosition (juce::int64 newPosition)
{
    if (newPosition == position)
        return true;

    flush();
    end = juce::jmax (end, position);

    if (fd < 0 || errorNumber != 0)
        return false;

    if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
    {
        fail (errno);
        return false;
    }

    position = newPosition;
    return true;
}

bool FileStream::write (const void* data, size_t numBytes)
{
    if (fd < 0 || errorNumber != 0)
        return false;

    if (buffered + numBytes <= bufferSize)
    {
        std::memcpy (buffer.get() + buffered, data, numBytes);
        buffered += numBytes;
    }
    else
    {
        flush();

        if (numBytes < bufferSize)
        {
            std::memcpy (buffer.get(), data, numBytes);
            buffered = numBytes;
        }
        else if (! writeAll (static_cast<const char*> (data), numBytes))
        {
            return false;
        }
    }

    position += (juce::int64) numBytes;
    return errorNumber == 0;
}

juce::int64 FileStream::readAt (void* dest, size_t numBytes, juce::int64 from)
{
    flush();

    if (fd < 0 || errorNumber != 0)
        return -1;

    return (juce::int64) ::pread (fd, dest, numBytes, (off_t) from);
}

//==============================================================================
juce::String checkFolderWritable (const juce::File& folder)
{
    // Asked of the system itself: the framework's isDirectory also holds for a socket.
    struct stat info {};

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
    {
        // A loop of links or a file on the way: the system's reason, not "missing".
        if (const int reason = errno; reason == ENOTDIR || reason == ELOOP)
            return "the folder " + folder.getFullPathName().quoted() + " cannot be used: " + SxWriteErrors::describe (reason);

        return "the folder " + folder.getFullPathName().quoted() + " does not exist";
    }

    if (! S_ISDIR (info.st_mode))
        return folder.getFullPathName().quoted() + " is not a folder (" + describeKind (info.st_mode) + ")";

    if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return errno == EROFS ? juce::String ("the disk is read-only")
                              : "the folder " + folder.getFullPathName().quoted() + " cannot be written to";

    return {};
}

static juce::String checkWritableTarget (const juce::File& target)
{
    struct stat status {};
    const bool present = ::stat (target.getFullPathName().toRawUTF8(), &status) == 0;
    const int statError = present ? 0 : errno;

    if (present && S_ISDIR (status.st_mode))
        return "a folder of that name is in the way";

    if (present && ! S_ISREG (status.st_mode))
        return somethingElseInTheWay (status.st_mode);

    // A loop of links, or a file where the path needs a folder: the system's reason.
    if (! present && (statError == ELOOP || statError == ENOTDIR))
        return SxWriteErrors::describe (statError, target);

    auto problem = checkFolderWritable (target.getParentDirectory());

    if (problem.isNotEmpty())
        return problem;

    // The administrator may write anything; a file nobody may write is still
    // read-only to the user, who made it so.
    if (present && (::access (target.getFullPathName().toRawUTF8(), W_OK) != 0
                     || (::geteuid() == 0 && (status.st_mode & 0222) == 0)))
        return "the file is read-only";

    return {};
}

juce::String checkWritable (const juce::File& path)
{
    // Through a link, the file it points at is the one written.
    int linkError = 0;
    const auto target = resolveLinks (path, &linkError);

    if (linkError != 0)
        return throughLink (path, target, SxWriteErrors::describe (linkError));

    const auto problem = checkWritableTarget (target);

    if (problem.isEmpty() || target == path)
        return problem;

    return throughLink (path, target, problem);
}

juce::String describeError (int errnoValue)
{
    return SxWriteErrors::describe (errnoValue);
}

juce::String describeStreamFailure (const juce::Result& status)
{
    const auto message = status.getErrorMessage();

    for (int e : { ENOSPC, EDQUOT, EROFS, EACCES, EPERM, ENAMETOOLONG })
        if (message == juce::String (std::strerror (e)))
            return describeError (e);

    return message.isEmpty() ? juce::String ("writing failed") : "writing failed: " + message;
}

//==============================================================================
juce::String makePrivateFolder (const juce::File& folder)
{
    // Every folder made here (parents included) is made 0700 from the start; a folder
    // that was there already is left as it is, except the one asked for, which is
    // narrowed when it is the user's own.
    juce::Array<juce::File> missing;

    for (auto f = folder; ! f.exists() && f.getParentDirectory() != f; f = f.getParentDirectory())
        missing.insert (0, f);

    for (auto& f : missing)
        if (::mkdir (f.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
            return "cannot create " + f.getFullPathName() + ": " + SxWriteErrors::describe (errno, f);

    struct stat info {};

    if (::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
    {
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return folder.getFullPathName() + " is not a folder";

        return {};   // a link to a folder elsewhere: the user's choice, left as it is
    }

    if (info.st_uid == ::getuid() && (info.st_mode & 077) != 0)
        ::chmod (folder.getFullPathName().toRawUTF8(), info.st_mode & 0700);

    return {};
}

void setJournalFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> l (journalLock);
    journalFolder = folder;
}

int removeStaleTemporaries (const juce::File& folder)
{
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return 0;

    juce::StringArray stale;

    while (auto* entry = ::readdir (dir))
        if (startsWithPrefix (entry->d_name) && ! ownerIsAlive (entry->d_name))
            stale.add (juce::String::fromUTF8 (entry->d_name));

    ::closedir (dir);

    int removed = 0;

    for (auto& name : stale)
    {
        const auto path = folder.getChildFile (name).getFullPathName();

        if (! isOwnRegularFile (path.toRawUTF8()))
            continue;

        if (name.endsWith (".where"))
        {
            // A note names a temporary beside some saved image; it goes only when it is
            // still this user's temporary by name and kind.
            const auto named = juce::File (path).loadFileAsString().trim();

            if (juce::File::isAbsolutePath (named)
                 && startsWithPrefix (juce::File (named).getFileName().toRawUTF8())
                 && isOwnRegularFile (named.toRawUTF8())
                 && ::unlink (named.toRawUTF8()) == 0)
                ++removed;
        }

        if (::unlink (path.toRawUTF8()) == 0)
            ++removed;
    }

    return removed;
}

void removeLiveTemporaries() noexcept
{
    for (auto& s : liveSlots)
    {
        if (s.state.load() != 2)
            continue;

        ::unlink (s.path);

        if (s.notePath[0] != 0)
            ::unlink (s.notePath);
    }
}
}
