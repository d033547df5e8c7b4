/*
 * Tests SxSafeFile, which writes through a private temporary file and then replaces or claims the
 * target name. The tests check permissions of temporaries and results, the plain-language problems
 * reported before writing, and claiming without overwriting a file that appeared meanwhile. They
 * also check the clean-up of leftovers from dead processes, both directly and through ".where"
 * notes in a journal folder, and the refusal to replace anything that is not a regular file.
 * Helpers cover reading modes without following links, forking a reaped child for a dead process
 * id, and restoring the umask.
 */
#include <gtest/gtest.h>

#include "common/SpecialFiles.h"
#include "common/UniqueTempFolder.h"
#include "common/UnprivilegedUser.h"
#include "core/storage/SxSafeFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    // lstat does not follow links. The mask keeps the permission bits and the setuid, setgid and
    // sticky bits, and -1 means the path could not be examined.
    int modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    /** The temporaries of the application in the folder. */
    juce::StringArray temporariesIn (const juce::File& folder)
    {
        // Only the folder's direct children whose names start with the application's temporary
        // prefix are collected.
        juce::StringArray names;

        for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (f.getFileName().startsWith (SxSafeFile::temporaryPrefix))
                names.add (f.getFileName());

        return names;
    }

    /** Writes into the temporary itself, as the savers do (the framework's
        replaceWithText would put a new file in its place). */
    bool writeText (SxSafeFile::Writer& writer, const juce::String& text)
    {
        if (! writer.isOpen())
            return false;

        juce::FileOutputStream out (writer.getFile());
        // The comma operator flushes first and then reads the status, so a failed write at flush
        // time counts as failure.
        return out.openedOk() && out.writeText (text, false, false, nullptr) && (out.flush(), out.getStatus().wasOk());
    }

    /** A process id that is certainly not running: a child that has been reaped. */
    pid_t deadProcessId()
    {
        const pid_t child = ::fork();

        // _exit ends the child at once, without running the test framework's exit handlers or
        // flushing inherited stdio buffers.
        if (child == 0)
            ::_exit (0);

        ::waitpid (child, nullptr, 0);
        return child;
    }

    struct ScopedUmask
    {
        // umask returns the mask it replaces. That mask is kept so the destructor can put it back.
        explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
        ~ScopedUmask()  { ::umask (previous); }
        mode_t previous;
    };
}

TEST (SafeFile, PermissionsOfTemporariesReplacedAndNewFiles)
{
    UniqueTempFolder temp ("safefile");
    const auto& f = temp.getFolder();
    // With umask 022 the expected modes do not depend on the environment the tests run in.
    const ScopedUmask mask (022);

    struct Case { const char* name; int existingMode; SxSafeFile::NewFileMode mode; int expected; };
    // The expected modes follow these rules: a new document gets 0666 & ~022 = 0644, and a new
    // private file gets 0600. A replaced document keeps its old mode. A replaced private file
    // keeps its old mode ANDed with 0600, e.g. 0664 & 0600 = 0600 and 0400 & 0600 = 0400.
    const Case cases[] = {
        { "new document",       -1,    SxSafeFile::NewFileMode::document,    0644 },
        { "new private file",   -1,    SxSafeFile::NewFileMode::privateFile, 0600 },
        { "replaced 0640",      0640,  SxSafeFile::NewFileMode::document,    0640 },
        { "replaced 0600",      0600,  SxSafeFile::NewFileMode::document,    0600 },
        // Application data rewritten is no wider than 0600; a narrower mode stays.
        { "replaced 0664 priv", 0664,  SxSafeFile::NewFileMode::privateFile, 0600 },
        { "replaced 0640 priv", 0640,  SxSafeFile::NewFileMode::privateFile, 0600 },
        { "replaced 0400 priv", 0400,  SxSafeFile::NewFileMode::privateFile, 0400 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = f.getChildFile (juce::String (c.name).replaceCharacter (' ', '_'));

        if (c.existingMode >= 0)
        {
            // Creates the file first, and chmod then sets the mode the replacement must respect.
            ASSERT_TRUE (target.replaceWithText ("old"));
            ::chmod (target.getFullPathName().toRawUTF8(), (mode_t) c.existingMode);
        }

        SxSafeFile::Writer writer (target, c.mode);
        ASSERT_TRUE (writeText (writer, "new"));
        EXPECT_EQ (modeOf (writer.getFile()), 0600) << "a temporary is private while it is written";
        // The temporary's name stays short even when the target's name is long.
        EXPECT_EQ (writer.getFile().getFileName().length() < 40, true) << "short whatever the target's name";
        ASSERT_TRUE (writer.replaceTarget()) << writer.getError();
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (modeOf (target), c.expected);
    }

    // Every successful replaceTarget must leave no temporary behind.
    EXPECT_TRUE (temporariesIn (f).isEmpty());

    // A target name at the file-name limit still gets its temporary.
    const auto longName = f.getChildFile (juce::String::repeatedString ("n", 251) + ".jpg");
    EXPECT_EQ (SxSafeFile::writeBytes (longName, "x", 1), "");
    EXPECT_TRUE (longName.existsAsFile());
}

TEST (SafeFile, WhatCannotBeWrittenIsSaidBeforehand)
{
    UniqueTempFolder temp ("safefile");
    const auto& f = temp.getFolder();
    const auto readOnly = f.getChildFile ("ro.jpg");
    readOnly.replaceWithText ("keep me");
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0400);
    f.getChildFile ("dir.jpg").createDirectory();
    const auto lockedFolder = f.getChildFile ("locked");
    lockedFolder.createDirectory();
    ::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0500);

    // A link that goes round a loop, and a socket (which the framework takes for a folder).
    ASSERT_EQ (::symlink ("loop2.jpg", f.getChildFile ("loop.jpg").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("loop.jpg", f.getChildFile ("loop2.jpg").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (specialfiles::makeSocket (f.getChildFile ("socket.jpg")));

    const struct { juce::File target; const char* says; } cases[] = {
        { readOnly,                               "read-only" },
        { f.getChildFile ("dir.jpg"),             "folder of that name" },
        { f.getChildFile ("loop.jpg"),            "too many links" },
        { f.getChildFile ("socket.jpg"),          "(a socket)" },
        { f.getChildFile ("missing/x.jpg"),       "does not exist" },
        { lockedFolder.getChildFile ("x.jpg"),    "cannot be written" },
        { f.getChildFile ("fine.jpg"),            "" },
    };

    // As the administrator only a file nobody may write counts as read-only.
    if (::geteuid() == 0)
    {
        EXPECT_TRUE (SxSafeFile::checkWritable (readOnly).contains ("read-only"));
    }

    // Running unprivileged makes the permission bits take effect. Each case's problem text must
    // contain the listed phrase, or be empty for the one fine target.
    runAsUnprivilegedUser (f, [&]
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (c.target.getFullPathName());
            const auto problem = SxSafeFile::checkWritable (c.target);

            if (juce::String (c.says).isEmpty())
                EXPECT_EQ (problem, "");
            else
                EXPECT_TRUE (problem.contains (c.says)) << problem;
        }
    });

    // Where a folder is wanted, what is there instead is named.
    EXPECT_TRUE (SxSafeFile::checkFolderWritable (readOnly).endsWith ("is not a folder (a file)")) << SxSafeFile::checkFolderWritable (readOnly);
    EXPECT_TRUE (SxSafeFile::checkFolderWritable (f.getChildFile ("socket.jpg")).endsWith ("is not a folder (a socket)"));

    // Checking never touches the target, so the read-only file keeps its text.
    EXPECT_EQ (readOnly.loadFileAsString(), "keep me");
    ::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0700);

    // What a stream or the system reports becomes a sentence the user understands.
    EXPECT_EQ (SxSafeFile::describeError (ENOSPC), "the disk is full");
    EXPECT_EQ (SxSafeFile::describeStreamFailure (juce::Result::fail (std::strerror (ENOSPC))), "the disk is full");
    EXPECT_EQ (SxSafeFile::describeStreamFailure (juce::Result::fail (std::strerror (EROFS))), "the disk is read-only");
}

TEST (SafeFile, ClaimingANameNeverReplacesWhatAppearedMeanwhile)
{
    UniqueTempFolder temp ("safefile");
    const auto& f = temp.getFolder();
    const auto name = f.getChildFile ("out.jpg");

    SxSafeFile::Writer first (name);
    ASSERT_TRUE (writeText (first, "mine"));

    // Another program saves under the name while "mine" is being written.
    name.replaceWithText ("theirs");
    // claim refuses a name that is now taken and reports that through wasTaken. The writer stays
    // usable for another name.
    EXPECT_FALSE (first.claim (name));
    EXPECT_TRUE (first.wasTaken());
    ASSERT_TRUE (first.claim (f.getChildFile ("out (1).jpg"))) << first.getError();
    EXPECT_EQ (name.loadFileAsString(), "theirs");
    EXPECT_EQ (f.getChildFile ("out (1).jpg").loadFileAsString(), "mine");

    // Twelve writers racing for the same names all end up with a file of their own.
    constexpr int writers = 12;
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };

    // All twelve threads start from "race.png" and then try "race (1).png" up to "race (99).png".
    // They keep going until each claim succeeds.
    for (int i = 0; i < writers; ++i)
        threads.emplace_back ([&, i]
        {
            SxSafeFile::Writer w (f.getChildFile ("race.png"));

            if (! writeText (w, juce::String (i)))
            {
                ++failures;
                return;
            }

            for (int n = 0; n < 100; ++n)
                if (w.claim (f.getChildFile (n == 0 ? juce::String ("race.png") : "race (" + juce::String (n) + ").png")))
                    return;

            ++failures;
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (failures.load(), 0);
    juce::StringArray contents;

    for (auto& file : f.findChildFiles (juce::File::findFiles, false, "race*"))
        contents.add (file.loadFileAsString());

    contents.sort (true);
    // Twelve files with twelve distinct contents mean that every claim got a free name and no
    // writer overwrote another's file.
    EXPECT_EQ (contents.size(), writers);
    contents.removeDuplicates (false);
    EXPECT_EQ (contents.size(), writers) << "every result is kept, none replaced another";
    EXPECT_TRUE (temporariesIn (f).isEmpty());
}

TEST (SafeFile, LeftoversOfDeadProcessesGoLiveOnesStay)
{
    UniqueTempFolder temp ("safefile");
    const auto data = temp.getFolder().getChildFile ("data");
    const auto output = temp.getFolder().getChildFile ("pictures");
    // makePrivateFolder returns an empty string on success and creates the folder with mode 0700.
    ASSERT_EQ (SxSafeFile::makePrivateFolder (data), "");
    EXPECT_EQ (modeOf (data), 0700);
    output.createDirectory();

    const juce::String prefix (SxSafeFile::temporaryPrefix);
    const auto dead = juce::String ((int) deadProcessId());
    const auto deadTemp = data.getChildFile (prefix + dead + "-aaaa");
    // The parent of the test process is running, so a temporary named after its id must survive.
    const auto liveTemp = data.getChildFile (prefix + juce::String ((int) ::getppid()) + "-bbbb");
    const auto userFile = data.getChildFile ("Ostrelle.plist");
    const auto farTemp = output.getChildFile (prefix + dead + "-cccc");
    // A note is named after a temporary kept elsewhere, plus ".where". It holds the full path of
    // that temporary, which lets clean-up find temporaries outside the data folder.
    const auto note = data.getChildFile (farTemp.getFileName() + ".where");
    const auto notOurs = output.getChildFile ("holiday.jpg");
    // This note points at an ordinary file. The note is removed, but the file it names is not,
    // because that file is not a temporary.
    const auto decoyNote = data.getChildFile (prefix + dead + "-dddd.where");

    for (auto& file : { deadTemp, liveTemp, userFile, farTemp, notOurs })
        file.replaceWithText ("x");

    note.replaceWithText (farTemp.getFullPathName());
    decoyNote.replaceWithText (notOurs.getFullPathName());   // names a file that is not a temporary

    // Removes temporaries whose process id no longer runs, together with their notes and any
    // temporaries those notes point to.
    SxSafeFile::removeStaleTemporaries (data);

    EXPECT_FALSE (deadTemp.exists());
    EXPECT_FALSE (farTemp.exists()) << "found through its note";
    EXPECT_FALSE (note.exists());
    EXPECT_FALSE (decoyNote.exists());
    EXPECT_TRUE (liveTemp.exists()) << "its process still runs";
    EXPECT_TRUE (userFile.exists());
    EXPECT_TRUE (notOurs.exists());

    // A writer outside the data folder leaves a note there while it is open.
    SxSafeFile::setJournalFolder (data);
    {
        SxSafeFile::Writer writer (output.getChildFile ("new.jpg"));
        ASSERT_TRUE (writer.isOpen());
        EXPECT_TRUE (data.getChildFile (writer.getFile().getFileName() + ".where").existsAsFile());

        // A stop signal's clean-up removes it and its note.
        SxSafeFile::removeLiveTemporaries();
        EXPECT_FALSE (writer.getFile().exists());
        EXPECT_FALSE (data.getChildFile (writer.getFile().getFileName() + ".where").exists());
    }
    // An empty File turns the journal off again for the tests that follow.
    SxSafeFile::setJournalFolder ({});
}

TEST (SafeFile, WhatIsNotAFileIsNeverReplacedDirectlyOrThroughALink)
{
    // As the administrator a rename over a device or a FIFO succeeds: a settings file or
    // a record that is a link to /dev/zero once replaced the device with a file.
    UniqueTempFolder temp ("notafile");
    const auto& f = temp.getFolder();
    const auto fifo = f.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = f.getChildFile ("record.plist");
    ASSERT_EQ (::symlink (fifo.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto folder = f.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // sizeof includes the terminating zero, so 9 bytes are written.
    const char bytes[] = "replaced";

    for (const auto& target : { fifo, link, folder })
    {
        SCOPED_TRACE (target.getFullPathName().toStdString());
        // writeBytes must refuse all three: the FIFO, the link that points to it, and the folder.
        const auto error = SxSafeFile::writeBytes (target, bytes, sizeof (bytes));
        EXPECT_TRUE (error.contains ("something other than a file is in the way")) << error;
    }

    struct stat info {};
    // lstat confirms that each path is still what it was: a FIFO, a link and a folder.
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISDIR (info.st_mode));
    // No temporary is left beside them.
    EXPECT_EQ (f.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}
