/*
 * Reads outside files into memory, a mapping or a stream, all behind one gate: openChecked opens
 * the path without blocking, fstats the opened descriptor, and refuses anything that is not a
 * regular file or is larger than the caller's cap. check closes that descriptor again, readWhole
 * reads through it in bounded pieces, mapWhole maps it, and openFileStream hands it to a
 * DescriptorStream that owns and later closes it. readText and openStream are built on readWhole
 * and so inherit its rule that a refusal leaves no bytes behind. Every failure becomes a Result
 * with an Outcome and a reason a user can read.
 */
#include "SxFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
    // Each read asks for at most this much: a huge file is read in pieces the system
    // can always hand over.
    constexpr size_t readPiece = (size_t) 8 << 20;

    SxFileRead::Result refusal (SxFileRead::Outcome outcome, const juce::String& reason)
    {
        return { outcome, reason };
    }

    juce::String errnoText (int code)
    {
        return juce::String::fromUTF8 (std::strerror (code));
    }
}

namespace
{
    /** Opens and checks the file; the descriptor in fd when the result is ok. */
    SxFileRead::Result openChecked (const char* path, juce::int64 maxBytes, SxFileRead::Links links, int& fd, juce::int64& size)
    {
        using Outcome = SxFileRead::Outcome;
        // Set first so every refusal leaves fd at -1, and callers that test fd >= 0, as check
        // does, never close a descriptor they do not own.
        fd = -1;

        if (path == nullptr || *path == 0)
            return refusal (Outcome::missing, "no file was named");

        // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_CLOEXEC keeps the
        // descriptor out of any child process.
        int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

        if (links == SxFileRead::Links::refuse)
            flags |= O_NOFOLLOW;

        const int opened = ::open (path, flags);

        if (opened < 0)
        {
            const int code = errno;

            if (code == ENOENT)
                return refusal (Outcome::missing, "the file does not exist");

            // With O_NOFOLLOW, a final component that is a symbolic link makes open fail with
            // ELOOP, so under Links::refuse that errno is reported as a link rather than as an
            // open failure.
            if (code == ELOOP && links == SxFileRead::Links::refuse)
                return refusal (Outcome::notRegular, "it is a link, which is not followed here");

            return refusal (Outcome::cannotOpen, "the file cannot be opened (" + errnoText (code) + ")");
        }

        struct stat st {};

        // Checked on the opened descriptor rather than the path, so the file judged here is the
        // file read later even if the name is replaced in between.
        if (::fstat (opened, &st) != 0 || ! S_ISREG (st.st_mode))
        {
            ::close (opened);
            return refusal (Outcome::notRegular, "it is not a regular file");
        }

        // Compared before a byte is read; a sparse file reports its full apparent size, so it is
        // refused by that size, not by what it occupies on disk.
        if ((juce::int64) st.st_size > maxBytes)
        {
            ::close (opened);
            return refusal (Outcome::tooLarge, "the file is too large (" + juce::String ((juce::int64) st.st_size)
                                                   + " bytes, at most " + juce::String (maxBytes) + " are read)");
        }

        // Only a passed check hands the descriptor out; from here the caller owns it and must
        // close it.
        fd = opened;
        size = (juce::int64) st.st_size;
        SxFileRead::Result passed;
        passed.size = size;
        return passed;
    }
}

SxFileRead::Result SxFileRead::check (const juce::File& file, juce::int64 maxBytes, Links links)
{
    return check (file.getFullPathName().toRawUTF8(), maxBytes, links);
}

SxFileRead::Result SxFileRead::check (const char* path, juce::int64 maxBytes, Links links)
{
    int fd = -1;
    juce::int64 size = 0;
    const auto result = openChecked (path, maxBytes, links, fd, size);

    if (fd >= 0)
        ::close (fd);

    return result;
}

SxFileRead::Result SxFileRead::readWhole (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out, Links links)
{
    // Emptied first so a refusal from openChecked returns with out empty rather than holding the
    // caller's earlier bytes.
    out.reset();
    int fd = -1;
    juce::int64 size = 0;
    auto result = openChecked (file.getFullPathName().toRawUTF8(), maxBytes, links, fd, size);

    if (! result.ok())
        return result;

    {
        out.setSize ((size_t) size);
        size_t done = 0;

        // The buffer is sized to what fstat saw, so bytes appended meanwhile are never read; a 20
        // MiB file is read as pieces of 8, 8 and 4 MiB.
        while (done < out.getSize())
        {
            const auto got = ::read (fd, static_cast<char*> (out.getData()) + done, std::min (readPiece, out.getSize() - done));

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
            {
                result = refusal (Outcome::readFailed, "the file cannot be read (" + errnoText (errno) + ")");
                break;
            }

            if (got == 0)
                break;      // shortened meanwhile: what is there is what is read

            done += (size_t) got;
        }

        // Shrinks the block to what actually arrived, which is less than the stated size only when
        // the file was cut short during the read.
        out.setSize (done);
    }

    ::close (fd);

    // On a read error the partly filled block is dropped, so out holds either the whole file or
    // nothing.
    if (! result.ok())
        out.reset();

    return result;
}

//==============================================================================
SxFileRead::Mapping::~Mapping()                         { reset(); }

// The source is left empty, so its destructor does not unmap the region this object now owns.
SxFileRead::Mapping::Mapping (Mapping&& other) noexcept
    : data (std::exchange (other.data, nullptr)), size (std::exchange (other.size, (size_t) 0))
{
}

SxFileRead::Mapping& SxFileRead::Mapping::operator= (Mapping&& other) noexcept
{
    if (this != &other)
    {
        reset();
        data = std::exchange (other.data, nullptr);
        size = std::exchange (other.size, (size_t) 0);
    }

    return *this;
}

void SxFileRead::Mapping::reset() noexcept
{
    if (data != nullptr)
        ::munmap (data, size);

    data = nullptr;
    size = 0;
}

SxFileRead::Result SxFileRead::mapWhole (const juce::File& file, juce::int64 maxBytes, Mapping& out, Links links)
{
    out.reset();
    int fd = -1;
    juce::int64 size = 0;
    auto result = openChecked (file.getFullPathName().toRawUTF8(), maxBytes, links, fd, size);

    if (! result.ok())
        return result;

    // A zero-length mapping cannot be made, so an empty file is refused before mmap; the upper
    // bound keeps the cast to size_t exact.
    if (size <= 0 || (uint64_t) size > (uint64_t) std::numeric_limits<size_t>::max())
    {
        ::close (fd);
        return refusal (Outcome::readFailed, "the file is empty");
    }

    // MAP_PRIVATE with write access gives copy-on-write pages: writes land in this process's copy
    // only.
    void* mapped = ::mmap (nullptr, (size_t) size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    // Saved before close, which could otherwise overwrite errno; the mapping itself stays valid
    // once the descriptor is closed.
    const int code = errno;
    ::close (fd);

    if (mapped == MAP_FAILED)
        return refusal (Outcome::readFailed, "the file cannot be read (" + errnoText (code) + ")");

    out.data = mapped;
    out.size = (size_t) size;
    return result;
}

juce::String SxFileRead::readText (const juce::File& file, juce::int64 maxBytes, juce::String* reason, Links links)
{
    juce::MemoryBlock bytes;
    const auto result = readWhole (file, maxBytes, bytes, links);

    if (reason != nullptr)
        *reason = result.reason;

    if (! result.ok())
        return {};

    juce::MemoryInputStream in (bytes, false);
    return in.readEntireStreamAsString();
}

std::unique_ptr<juce::InputStream> SxFileRead::openStream (const juce::File& file, juce::int64 maxBytes, juce::String* reason, Links links)
{
    juce::MemoryBlock bytes;
    const auto result = readWhole (file, maxBytes, bytes, links);

    if (reason != nullptr)
        *reason = result.reason;

    if (! result.ok())
        return nullptr;

    // The stream takes the bytes by move and owns them from here.
    return std::make_unique<juce::MemoryInputStream> (std::move (bytes));
}

namespace
{
    /** Reads through the descriptor the checks were made on, so the file read is the
        file checked. */
    class DescriptorStream  : public juce::InputStream
    {
    public:
        // Takes ownership of a descriptor that passed openChecked; size is the size fstat saw and
        // marks the stream's end.
        DescriptorStream (int descriptor, juce::int64 bytes) noexcept : fd (descriptor), size (bytes) {}
        ~DescriptorStream() override        { ::close (fd); }

        juce::int64 getTotalLength() override       { return size; }
        juce::int64 getPosition() override          { return position; }
        bool isExhausted() override                 { return position >= size; }

        bool setPosition (juce::int64 newPosition) override
        {
            // Positions past either end are clamped rather than refused, so setPosition always
            // succeeds.
            position = juce::jlimit ((juce::int64) 0, size, newPosition);
            return true;
        }

        int read (void* destination, int maxBytes) override
        {
            // Clamped to what remains before the end and to zero for a negative request: with size
            // 100 and position 90, a request for 50 bytes reads 10.
            const auto wanted = (size_t) juce::jlimit ((juce::int64) 0, size - position, (juce::int64) juce::jmax (0, maxBytes));
            size_t done = 0;

            while (done < wanted)
            {
                // pread reads at an explicit offset, so the descriptor's own offset never moves
                // and position is the stream's only cursor.
                const auto got = ::pread (fd, static_cast<char*> (destination) + done, wanted - done, (off_t) (position + (juce::int64) done));

                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                    break;      // an error, or cut short meanwhile: the stream ends here

                done += (size_t) got;
            }

            position += (juce::int64) done;

            // A short read means the file shrank; moving the end to the current position makes
            // isExhausted true and later reads return 0.
            if (done < wanted)
                size = position;

            return (int) done;
        }

    private:
        const int fd;
        juce::int64 size, position = 0;

        JUCE_DECLARE_NON_COPYABLE (DescriptorStream)
    };
}

std::unique_ptr<juce::InputStream> SxFileRead::openFileStream (const juce::File& file, juce::int64 maxBytes, juce::String* reason, Links links)
{
    int fd = -1;
    juce::int64 size = 0;
    const auto result = openChecked (file.getFullPathName().toRawUTF8(), maxBytes, links, fd, size);

    if (reason != nullptr)
        *reason = result.reason;

    if (! result.ok())
        return nullptr;

    // On success the descriptor passes to the stream, which closes it when destroyed; on refusal
    // openChecked has already closed it.
    return std::make_unique<DescriptorStream> (fd, size);
}

bool SxFileRead::isRegularFile (const juce::File& file)
{
    struct stat st {};
    // stat follows links and opens nothing, so a FIFO or device named here is reported without any
    // wait.
    return ::stat (file.getFullPathName().toRawUTF8(), &st) == 0 && S_ISREG (st.st_mode);
}

juce::Array<juce::File> SxFileRead::listRegularFiles (const juce::File& folder, const juce::String& pattern)
{
    juce::Array<juce::File> files;

    if (! folder.isDirectory())
        return files;

    for (auto& f : folder.findChildFiles (juce::File::findFiles, false, pattern))
        if (isRegularFile (f))
            files.add (f);

    return files;
}
