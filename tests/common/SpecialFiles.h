#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

/**
    Files no reader should take, made on the spot: a FIFO (whose open and read wait
    for a writer), a link to /dev/zero (read without end) and a sparse file of the
    given size (gigabytes that take no disk).
*/
namespace specialfiles
{
    inline bool makeFifo (const juce::File& f)
    {
        return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    inline bool makeZeroLink (const juce::File& f)
    {
        return ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0;
    }

    /** A Unix socket bound to the name (the socket file stays when it is closed). */
    inline bool makeSocket (const juce::File& f)
    {
        const auto path = f.getFullPathName().toStdString();
        sockaddr_un address {};

        if (path.size() >= sizeof (address.sun_path))
            return false;

        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

        if (fd < 0)
            return false;

        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        const bool bound = ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        ::close (fd);
        return bound;
    }

    /** A sparse file of size bytes starting with the given bytes. */
    inline bool makeSparse (const juce::File& f, juce::int64 size, const void* start = nullptr, size_t startBytes = 0)
    {
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY | O_TRUNC, 0600);

        if (fd < 0)
            return false;

        bool ok = startBytes == 0 || ::write (fd, start, startBytes) == (ssize_t) startBytes;
        ok = ok && ::ftruncate (fd, (off_t) size) == 0;
        ::close (fd);
        return ok;
    }

    /** The kinds above as a table for tests that try each. */
    struct Kind
    {
        const char* name;
        bool (*make) (const juce::File&);
    };

    inline bool makeSparseGigabyte (const juce::File& f)
    {
        return makeSparse (f, (juce::int64) 1 << 30, "<?xml", 5);
    }

    inline const std::vector<Kind>& hostileKinds()
    {
        static const std::vector<Kind> kinds {
            { "a FIFO", makeFifo },
            { "a link to /dev/zero", makeZeroLink },
            { "a sparse gigabyte", makeSparseGigabyte },
        };
        return kinds;
    }
}
