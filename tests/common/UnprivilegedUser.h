#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <iostream>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/**
    Runs checks of file permissions as a user the permissions bind. Root reads and writes
    anything, and CI runs as root: there the checks run in a child process that first
    gives the test's folder (and everything in it) to the user "nobody" and then drops to
    that user for good. For any other user they run here. The test log says which user
    ran them.

    The child reports its failed expectations as they happen; its exit status fails the
    test. What the checks change in memory stays in the child, so they come last, or keep
    to the files.
*/
inline void runAsUnprivilegedUser (const juce::File& folder, const std::function<void()>& checks)
{
    if (::geteuid() != 0)
    {
        std::cout << "[ permissions checked as uid " << ::geteuid() << " ]" << std::endl;
        checks();
        return;
    }

    const auto* nobody = ::getpwnam ("nobody");
    ASSERT_NE (nobody, nullptr) << "no user 'nobody' to check permissions as";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    const auto giveAll = [&folder] (uid_t owner, gid_t group)
    {
        bool ok = ::lchown (folder.getFullPathName().toRawUTF8(), owner, group) == 0;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                 juce::File::FollowSymlinks::no))
            ok = ::lchown (entry.getFile().getFullPathName().toRawUTF8(), owner, group) == 0 && ok;

        return ok;
    };

    ASSERT_TRUE (giveAll (uid, gid)) << folder.getFullPathName();
    std::cout << "[ permissions checked as nobody (uid " << uid << "): the test process is root ]" << std::endl;
    std::fflush (stdout);
    std::fflush (stderr);

    const pid_t pid = ::fork();
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        if (::setgroups (0, nullptr) != 0 || ::setresgid (gid, gid, gid) != 0 || ::setresuid (uid, uid, uid) != 0
             || ::geteuid() != uid)
        {
            std::cerr << "could not become the user nobody" << std::endl;
            ::_exit (3);
        }

        checks();
        std::cout.flush();
        std::fflush (stdout);
        ::_exit (::testing::Test::HasFailure() ? 1 : 0);
    }

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    EXPECT_TRUE (giveAll (0, 0));
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        << "the checks run as nobody failed (see above); wait status " << status;
}
