/*
 * Keeps one primary instance per runtime folder: an exclusive non-blocking flock on a lock file
 * decides the role, and the holder listens on a Unix socket in the same folder. A secondary
 * connects, sends its text, half-closes and waits for a one-byte acknowledgement, all under one
 * deadline. The primary's receiver thread polls the listening socket and a wake pipe, serves one
 * connection at a time, checks the peer's user id, reads until end of stream and posts the text to
 * the message thread. stopReceiving wakes and joins that thread before the destructor closes the
 * sockets.
 */
#include "SxSingleInstance.h"
#include "SxSpecialFolders.h"

#include <juce_events/juce_events.h>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace
{
    constexpr char acknowledgement = '\x06';

    bool makeAddress (const juce::File& file, sockaddr_un& address)
    {
        const auto path = file.getFullPathName().toStdString();
        std::memset (&address, 0, sizeof (address));
        address.sun_family = AF_UNIX;

        // sun_path needs room for the terminating zero, so a path of exactly sizeof (sun_path)
        // bytes is refused.
        if (path.size() >= sizeof (address.sun_path))
            return false;

        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        return true;
    }

    juce::int64 now()   { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); }

    /** Waits until the descriptor is ready for the events or the deadline passed. */
    bool waitFor (int fd, short events, juce::int64 deadline)
    {
        for (;;)
        {
            // The time left is recomputed on each pass, so an EINTR retry never extends the
            // deadline; false when time runs out or on any other poll error.
            const auto left = deadline - now();

            if (left <= 0)
                return false;

            pollfd p { fd, events, 0 };
            const int r = ::poll (&p, 1, (int) left);

            // Error and hang-up events also count as ready here; the caller's next send or recv
            // reports them.
            if (r > 0)
                return true;

            if (r < 0 && errno != EINTR)
                return false;
        }
    }

    void closeFd (int& fd)
    {
        if (fd >= 0)
            ::close (fd);

        // Marking the descriptor -1 makes a later closeFd on it do nothing.
        fd = -1;
    }
}

SxSingleInstance::SxSingleInstance (const juce::File& runtimeFolder)
    : folder (runtimeFolder)
{
    // Each failure below records a one-line reason in error and returns early.
    error = SxSpecialFolders::prepareRuntimeFolder (folder);

    if (error.isNotEmpty())
        return;

    // O_NOFOLLOW refuses a symbolic link at the lock path and 0600 limits the file to its owner.
    // The descriptor stays open for the object's life because the flock lasts only as long as it.
    lockFd = ::open (getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (lockFd < 0)
    {
        error = "cannot open the instance lock: " + juce::String (std::strerror (errno));
        return;
    }

    // EWOULDBLOCK means another process holds the lock; any other errno is an error and no role is
    // chosen here.
    if (::flock (lockFd, LOCK_EX | LOCK_NB) == 0)
        becomePrimary();
    else if (errno == EWOULDBLOCK)
        role = Role::secondary;
    else
        error = "cannot take the instance lock: " + juce::String (std::strerror (errno));
}

SxSingleInstance::~SxSingleInstance()
{
    stopReceiving();

    if (role == Role::primary)
    {
        // Only the primary removes the socket file, so a secondary ending never takes away the
        // primary's socket.
        closeFd (listenFd);
        ::unlink (getSocketFile().getFullPathName().toRawUTF8());
    }

    closeFd (lockFd);
}

void SxSingleInstance::becomePrimary()
{
    sockaddr_un address;

    if (! makeAddress (getSocketFile(), address))
    {
        error = "the instance socket's path is too long";
        return;
    }

    // Holding the lock means no live primary exists: a socket left here is stale.
    ::unlink (address.sun_path);

    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    // bind creates the socket file and chmod then limits it to the owner; the errno reported is
    // that of whichever step failed.
    if (listenFd < 0
         || ::bind (listenFd, (const sockaddr*) &address, sizeof (address)) != 0
         || ::chmod (address.sun_path, 0600) != 0
         || ::listen (listenFd, SOMAXCONN) != 0)
    {
        error = "cannot listen on the instance socket: " + juce::String (std::strerror (errno));
        closeFd (listenFd);
        return;
    }

    role = Role::primary;
}

bool SxSingleInstance::sendToPrimary (const juce::String& message, int timeoutMs)
{
    if (role != Role::secondary)
        return false;

    sockaddr_un address;

    if (! makeAddress (getSocketFile(), address))
        return false;

    // One deadline covers connecting, sending and waiting for the acknowledgement, so the call
    // takes roughly timeoutMs at most.
    const auto deadline = now() + timeoutMs;
    int fd = -1;

    // The primary may hold the lock a moment before its socket listens.
    for (;;)
    {
        fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd < 0)
            return false;

        // A refused connect, as before the primary listens, is retried every 20 ms until the
        // deadline.
        if (::connect (fd, (const sockaddr*) &address, sizeof (address)) == 0)
            break;

        closeFd (fd);

        if (now() >= deadline)
            return false;

        juce::Thread::sleep (20);
    }

    const auto bytes = message.toStdString();
    // An overlong text is not sent at all and the call returns false; the primary would drop it
    // anyway.
    bool ok = bytes.size() <= maxMessageBytes;
    size_t sent = 0;

    while (ok && sent < bytes.size())
    {
        if (! waitFor (fd, POLLOUT, deadline))
        {
            ok = false;
            break;
        }

        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE; EINTR and EAGAIN loop
        // back to wait again.
        const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        if (n < 0 && errno != EINTR && errno != EAGAIN)
            ok = false;
        else if (n > 0)
            sent += (size_t) n;
    }

    char reply = 0;

    // Half-closing the write side gives the primary its end of stream, which is how it knows the
    // text is complete.
    if (ok)
    {
        ::shutdown (fd, SHUT_WR);
        // True only when one byte arrives before the deadline and it is the acknowledgement byte.
        ok = waitFor (fd, POLLIN, deadline) && ::recv (fd, &reply, 1, 0) == 1 && reply == acknowledgement;
    }

    closeFd (fd);
    return ok;
}

void SxSingleInstance::startReceiving (std::function<void (const juce::String&)> onMessage)
{
    // Only the primary receives, and only once: a second call keeps the first callback.
    if (role != Role::primary || receiver.joinable())
        return;

    if (::pipe2 (wakePipe, O_CLOEXEC) != 0)
        return;

    callback = std::move (onMessage);
    // The thread captures this, so the object must outlive it; the destructor's stopReceiving
    // joins it.
    receiver = std::thread ([this] { receiveLoop(); });
}

void SxSingleInstance::stopReceiving()
{
    if (receiver.joinable())
    {
        const char stop = 1;
        // Any byte on the wake pipe ends the loop; the join also waits out a connection being
        // served, up to receiveTimeoutMs.
        [[maybe_unused]] auto written = ::write (wakePipe[1], &stop, 1);
        receiver.join();
    }

    closeFd (wakePipe[0]);
    closeFd (wakePipe[1]);
}

void SxSingleInstance::receiveLoop()
{
    for (;;)
    {
        pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        // The wake pipe is checked first, so a stop request wins even while a connection waits.
        if (fds[1].revents != 0)
            return;

        if ((fds[0].revents & POLLIN) != 0)
        {
            // Connections are served one at a time on this thread, so a slow client delays the
            // next by up to receiveTimeoutMs.
            const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

            if (fd >= 0)
            {
                serveConnection (fd);
                ::close (fd);
            }
        }
    }
}

void SxSingleInstance::serveConnection (int fd)
{
    ucred peer {};
    socklen_t length = sizeof (peer);

    // Only a peer running as the same user is heard; any other is closed without a reply, so its
    // sendToPrimary returns false.
    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
        return;

    const auto deadline = now() + receiveTimeoutMs;
    std::string text;
    char buffer[4096];

    for (;;)
    {
        if (! waitFor (fd, POLLIN, deadline))
            return;

        const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

        if (n == 0)
            break;

        if (n < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;

            return;
        }

        // Going over maxMessageBytes drops the connection with no acknowledgement.
        if (text.size() + (size_t) n > maxMessageBytes)
            return;

        text.append (buffer, (size_t) n);
    }

    ::send (fd, &acknowledgement, 1, MSG_NOSIGNAL);

    // The acknowledgement only says the bytes arrived; the text is handled later on the message
    // thread.
    auto message = juce::String::fromUTF8 (text.data(), (int) text.size());
    // The callback is copied into the lambda, so the posted call does not read this object's
    // member later.
    auto deliver = callback;
    juce::MessageManager::callAsync ([deliver, message] { deliver (message); });
}
