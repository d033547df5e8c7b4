/*
 * Exercises the runtime folder helpers and the single-instance socket on a POSIX system.
 * SxSpecialFolders picks and prepares the private folder. SxSingleInstance takes the primary role
 * there, or connects as secondary and hands text over. The primary's receiver must post each
 * accepted message to the message thread, reject oversized, unfinished or foreign-user peers, and
 * free its lock when destroyed. sendRaw talks to the socket directly, byte by byte, so the
 * receiver's limits can be probed without the class's own sender.
 */
#include <gtest/gtest.h>

#include "common/MessagePumps.h"
#include "common/UniqueTempFolder.h"
#include "platform/SxSingleInstance.h"
#include "platform/SxSpecialFolders.h"

#include <juce_events/juce_events.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>

namespace
{
    // Reads the permission bits of a path without following a symlink.
    int modeOf (const juce::File& f)
    {
        struct stat info {};
        ::lstat (f.getFullPathName().toRawUTF8(), &info);
        // Masking with 0777 drops the file-type bits and the setuid, setgid and sticky bits, so a
        // private folder compares equal to exactly 0700.
        return (int) (info.st_mode & 0777);
    }

    /** Connects to the socket and writes the bytes; answers the byte the receiver sent
        back, or -1 when it closed without one. */
    int sendRaw (const std::string& socketPath, const std::string& bytes, bool closeWriting)
    {
        // Answers -2 when connect fails, so a refused connection is told apart from a receiver
        // that accepted and then closed silently (-1).
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy (address.sun_path, socketPath.c_str());
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

        if (::connect (fd, (const sockaddr*) &address, sizeof (address)) != 0)
        {
            ::close (fd);
            return -2;
        }

        size_t sent = 0;

        while (sent < bytes.size())
        {
            // MSG_NOSIGNAL makes a peer that closed early return an error here instead of raising
            // SIGPIPE in the test process; the loop resends after partial writes.
            const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

            if (n <= 0)
                break;

            sent += (size_t) n;
        }

        // Shutting down the writing side is the receiver's end-of-message; with closeWriting false
        // the peer never sees it and can only be cut off by the receiver's time-out.
        if (closeWriting)
            ::shutdown (fd, SHUT_WR);

        char reply = 0;
        // The reply is widened through unsigned char so a byte of 128 or more stays non-negative
        // and cannot be mistaken for -1.
        const int result = ::recv (fd, &reply, 1, 0) == 1 ? (int) (unsigned char) reply : -1;
        ::close (fd);
        return result;
    }
}

TEST (SpecialFolders, RuntimeFolderIsPrivateAndRefusedWhenLooserOrForeign)
{
    UniqueTempFolder temp ("runtime");
    const auto folder = temp.getFolder().getChildFile ("Ostrelle");

    // An empty answer means the folder is ready; any other answer is the reason it was refused.
    EXPECT_EQ (SxSpecialFolders::prepareRuntimeFolder (folder), "");
    EXPECT_EQ (modeOf (folder), 0700);

    ::chmod (folder.getFullPathName().toRawUTF8(), 0750);
    // Group read and execute (0750) is looser than 0700, so the folder is refused.
    EXPECT_NE (SxSpecialFolders::prepareRuntimeFolder (folder), "");

    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    // Only root can give the folder to another uid, so this part runs only as root.
    if (::getuid() == 0)
    {
        ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        EXPECT_TRUE (SxSpecialFolders::prepareRuntimeFolder (folder).contains ("another user"));
    }

    const auto link = temp.getFolder().getChildFile ("link");
    ASSERT_EQ (::symlink (temp.getFolder().getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // The link's target is a real folder, but the link itself is refused.
    EXPECT_NE (SxSpecialFolders::prepareRuntimeFolder (link), "");
}

TEST (SpecialFolders, RuntimeFolderFollowsXdgRuntimeDir)
{
    // The variable is kept so it can be restored; when it was unset it stays unset after the test.
    const juce::String saved (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}));
    const bool had = saved.isNotEmpty();

    ::setenv ("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ (SxSpecialFolders::runtimeFolder ("Ostrelle").getFullPathName(), "/run/user/4242/Ostrelle");

    ::unsetenv ("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR the folder falls back to /tmp, suffixed with the name and the
    // caller's uid, so two users never share it.
    EXPECT_EQ (SxSpecialFolders::runtimeFolder ("Ostrelle").getFullPathName(),
               "/tmp/Ostrelle-" + juce::String ((int) ::getuid()));

    if (had)
        ::setenv ("XDG_RUNTIME_DIR", saved.toRawUTF8(), 1);
}

TEST (SingleInstance, SecondHandsOverAndFirstReceivesOnTheMessageThread)
{
    UniqueTempFolder temp ("instance");
    const auto folder = temp.getFolder().getChildFile ("Ostrelle");

    // A stale socket from a crashed run is replaced.
    ASSERT_EQ (SxSpecialFolders::prepareRuntimeFolder (folder), "");
    // A regular file where the socket goes stands in for one left by a crash; the first instance
    // must still become primary.
    ASSERT_TRUE (folder.getChildFile ("instance.sock").replaceWithText ("stale"));

    SxSingleInstance first (folder);
    ASSERT_EQ (first.getRole(), SxSingleInstance::Role::primary) << first.getError();

    juce::StringArray received;
    bool onMessageThread = true;
    first.startReceiving ([&] (const juce::String& text)
    {
        // ANDing keeps the flag false once any delivery arrives off the message thread.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        received.add (text);
    });

    {
        // The inner scope destroys the secondary before messages are pumped, so delivery cannot
        // depend on the sender staying alive.
        SxSingleInstance second (folder);
        ASSERT_EQ (second.getRole(), SxSingleInstance::Role::secondary);
        EXPECT_TRUE (second.sendToPrimary ("\"/tmp/a b.jpg\""));
        // An empty message is still delivered, as an empty string.
        EXPECT_TRUE (second.sendToPrimary (""));
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return received.size() == 2; }));
    EXPECT_EQ (received[0], "\"/tmp/a b.jpg\"");
    EXPECT_EQ (received[1], "");
    EXPECT_TRUE (onMessageThread);
}

TEST (SingleInstance, OversizedSlowAndForeignPeersAreDropped)
{
    UniqueTempFolder temp ("instance");
    const auto folder = temp.getFolder().getChildFile ("Ostrelle");
    SxSingleInstance first (folder);
    ASSERT_EQ (first.getRole(), SxSingleInstance::Role::primary);

    int received = 0;
    first.startReceiving ([&] (const juce::String&) { ++received; });
    const auto socketFile = first.getSocketFile();
    const auto socketPath = socketFile.getFullPathName().toStdString();

    // Exactly the limit is taken; one byte more is dropped without an answer.
    EXPECT_EQ (sendRaw (socketPath, std::string (SxSingleInstance::maxMessageBytes, 'x'), true), 6);
    EXPECT_EQ (sendRaw (socketPath, std::string (SxSingleInstance::maxMessageBytes + 1, 'x'), true), -1);

    // A peer that never finishes is cut off after the time-out.
    EXPECT_EQ (sendRaw (socketPath, "slow", false), -1);

    if (::getuid() == 0)
    {
        // Another user's process: the folder keeps it out, and even with the folder
        // opened to it the receiver drops it by its credentials.
        ::chmod (temp.getFolder().getFullPathName().toRawUTF8(), 0711);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0711);
        ::chmod (socketFile.getFullPathName().toRawUTF8(), 0666);
        const pid_t child = ::fork();

        if (child == 0)
        {
            // The group is dropped before the user, because after setuid the process could no
            // longer change its gid; exit 3 means the drop failed.
            if (::setgid (65534) != 0 || ::setuid (65534) != 0)
                ::_exit (3);

            ::_exit (sendRaw (socketPath, "/etc/passwd", true) == -1 ? 0 : 4);
        }

        // Exit status 0 means the child's message got no reply; 4 means it was answered.
        int status = 0;
        ::waitpid (child, &status, 0);
        EXPECT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 0);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    }

    // Each peer was done with before the next began, and an accepted message is posted
    // before the next is read: everything it let through is queued by now.
    pumpMessagesUntil ([&] { return received >= 1; }, 5000);
    EXPECT_TRUE (pumpPostedMessages());
    EXPECT_EQ (received, 1);
}

TEST (SingleInstance, LockIsFreedWhenThePrimaryGoes)
{
    UniqueTempFolder temp ("instance");
    const auto folder = temp.getFolder().getChildFile ("Ostrelle");

    {
        // Leaving this scope destroys the primary, which must free its lock so the next instance
        // can become primary.
        SxSingleInstance first (folder);
        ASSERT_EQ (first.getRole(), SxSingleInstance::Role::primary);
        EXPECT_EQ (modeOf (folder), 0700);
        EXPECT_EQ (modeOf (first.getSocketFile()), 0600);
    }

    SxSingleInstance next (folder);
    EXPECT_EQ (next.getRole(), SxSingleInstance::Role::primary);

    // The folder cannot be made under /proc, so the instance takes neither role and refuses to
    // send.
    SxSingleInstance nowhere (juce::File ("/proc/no-such-folder/Ostrelle"));
    EXPECT_EQ (nowhere.getRole(), SxSingleInstance::Role::unavailable);
    EXPECT_FALSE (nowhere.sendToPrimary ("x"));
}
