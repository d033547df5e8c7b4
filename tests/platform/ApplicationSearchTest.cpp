/*
 * Tests the POSIX helpers that list launchable programs in a folder and start them. scan returns
 * one entry for each child of the folder, marked offered or given a reason, and offeredFiles keeps
 * the offered ones. launch starts an existing executable at an absolute path with its arguments
 * passed as they are. launchSystemProgram accepts only a bare name looked up on PATH. The helpers
 * below write scripts with exact permission bits and read /proc to count this process's unreaped
 * children.
 */
#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "platform/SxAppLauncher.h"
#include "platform/SxApplicationSearch.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::File writeProgram (const juce::File& file, const juce::String& script, int mode)
    {
        // chmod runs after the text is written, so the permission bits are exactly the mode given
        // and not whatever the file was created with.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (script, false, false, "\n");
        ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode);
        return file;
    }

    /** A program that writes how many arguments it got and each on a line of its own. */
    juce::String argumentLogger (const juce::File& log)
    {
        // Writes a .tmp file and renames it, so the log appears complete in one step and waitFor
        // never reads half of it.
        return "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
               + log.getFullPathName() + ".tmp\"\nmv \"" + log.getFullPathName() + ".tmp\" \"" + log.getFullPathName() + "\"\n";
    }

    // Polls every 10 ms until done or the deadline passes, then checks once more, so a success
    // right at the deadline still counts.
    bool waitFor (const std::function<bool()>& done, int ms = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (10);

        return done();
    }

    /** Children of this process that ended and were not reaped. */
    int zombieChildren()
    {
        int count = 0;
        // Parent IDs in /proc are decimal, so this process's ID is compared as text.
        const auto self = juce::String ((int) ::getpid());

        for (auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false, "[0-9]*"))
        {
            juce::StringArray lines;
            lines.addLines (entry.getChildFile ("status").loadFileAsString());
            bool zombie = false, mine = false;

            for (auto& line : lines)
            {
                // The check looks for "Z" anywhere in the State line, which marks a zombie.
                if (line.startsWith ("State:"))  zombie = line.contains ("Z");
                if (line.startsWith ("PPid:"))   mine = line.fromFirstOccurrenceOf (":", false, false).trim() == self;
            }

            count += (zombie && mine) ? 1 : 0;
        }

        return count;
    }

    /** The names of this process's unreaped children, to tell whose they are. */
    juce::String zombieNames()
    {
        juce::StringArray names;
        const auto self = juce::String ((int) ::getpid());

        for (auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false, "[0-9]*"))
        {
            juce::StringArray lines;
            lines.addLines (entry.getChildFile ("status").loadFileAsString());
            juce::String name, state, parent;

            for (auto& line : lines)
            {
                if (line.startsWith ("Name:"))   name = line.fromFirstOccurrenceOf (":", false, false).trim();
                if (line.startsWith ("State:"))  state = line;
                if (line.startsWith ("PPid:"))   parent = line.fromFirstOccurrenceOf (":", false, false).trim();
            }

            // Lists each unreaped child as its pid and name, for the failure message.
            if (parent == self && state.contains ("Z"))
                names.add (entry.getFileName() + " " + name);
        }

        return "unreaped children: " + names.joinIntoString (", ");
    }
}

TEST (ApplicationSearch, OnlyExecutablesDirectlyInTheFolderAreOfferedAndTheRestSaysWhy)
{
    UniqueTempFolder temp ("apps");
    const auto folder = temp.getFolder().getChildFile ("Applications");
    const juce::String script ("#!/bin/sh\nexit 0\n");

    // 0755 makes a program executable, 0644 does not, and 0757 also lets others write to it.
    writeProgram (folder.getChildFile ("Viewer"), script, 0755);
    writeProgram (folder.getChildFile ("Viewer.png"), "not really a picture", 0644);
    writeProgram (folder.getChildFile ("notes.txt"), "text", 0644);
    // Nested lies one level down; only Sub appears, as a folder.
    writeProgram (folder.getChildFile ("Sub").getChildFile ("Nested"), script, 0755);
    writeProgram (folder.getChildFile ("Shared"), script, 0757);
    writeProgram (folder.getChildFile (".hidden"), script, 0755);
    const auto own = writeProgram (folder.getChildFile ("Ostrelle"), script, 0755);
    const auto link = folder.getChildFile ("OwnLink");
    // OwnLink points at the program that later stands for the running executable.
    ASSERT_EQ (::symlink (own.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto broken = folder.getChildFile ("Broken");
    ASSERT_EQ (::symlink ("/nonexistent/program", broken.getFullPathName().toRawUTF8()), 0);

    // The application's own path in other letter case is still itself.
    const auto ownInOtherCase = folder.getChildFile ("OSTRELLE");
    // Passing the other-case path as the running executable, scan still refuses the real Ostrelle
    // as itself.
    const auto entries = SxApplicationSearch::scan (folder, ownInOtherCase);

    std::map<juce::String, juce::String> reasons;

    // Maps each name to "offered" or its reason; OwnLink is checked separately below, and Nested
    // never appears.
    for (auto& e : entries)
        reasons[e.file.getFileName()] = e.offered ? juce::String ("offered") : e.reason;

    const std::map<juce::String, juce::String> expected {
        { "Viewer", "offered" }, { "Viewer.png", "not executable" }, { "notes.txt", "not executable" },
        { "Sub", "a folder" }, { "Shared", "writable by others" }, { ".hidden", "hidden" },
        { "Ostrelle", "this application itself" }, { "Broken", "cannot be read (a broken link?)" },
    };

    for (auto& [name, reason] : expected)
        EXPECT_EQ (reasons[name], reason) << name;

    // A link to the running executable is the running executable.
    const auto viaLink = SxApplicationSearch::scan (folder, own);
    // Resolving the link makes OwnLink the running executable itself.
    for (auto& e : viaLink)
    {
        if (e.file.getFileName() == "OwnLink")
        {
            EXPECT_EQ (e.reason, "this application itself");
        }
    }

    // Viewer alone remains once Ostrelle and OwnLink are both recognised as the running program.
    const auto offered = SxApplicationSearch::offeredFiles (viaLink);
    ASSERT_EQ (offered.size(), 1u);
    EXPECT_EQ (offered[0], folder.getChildFile ("Viewer"));

    // A folder that does not exist yields no entries.
    EXPECT_TRUE (SxApplicationSearch::scan (temp.getFolder().getChildFile ("missing"), {}).empty());
    EXPECT_TRUE (SxApplicationSearch::defaultFolder ("Ostrelle").getFullPathName().endsWith ("/Ostrelle/Applications"));
}

TEST (AppLauncher, TheArgumentArrivesAloneAndUnchangedAndNoShellRunsIt)
{
    UniqueTempFolder temp ("launch");
    const auto log = temp.getFolder().getChildFile ("args.log");
    const auto viewer = writeProgram (temp.getFolder().getChildFile ("Viewer"), argumentLogger (log), 0755);

    // The working folder is where an injected "touch pwn" would leave its file.
    const auto savedCwd = juce::File::getCurrentWorkingDirectory();
    // The old working folder is restored further down.
    temp.getFolder().setAsCurrentWorkingDirectory();

    // Other tests of this process may have left children of their own; only ours counts.
    const int zombiesBefore = zombieChildren();

    // Quotes, semicolons, $() and backticks would each run a touch if a shell parsed this
    // argument.
    const juce::String hostile ("/pictures/a b\" ; touch pwn ; \"$(touch pwn2) `touch pwn3`.png");
    ASSERT_TRUE (SxAppLauncher::launch (viewer, juce::StringArray (hostile)));
    ASSERT_TRUE (waitFor ([&] { return log.existsAsFile(); }));

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    ASSERT_GE (lines.size(), 2);
    // The first line is $#: exactly one argument. The second is that argument, character for
    // character.
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], hostile);

    // The child has ended and nobody is left unreaped.
    EXPECT_TRUE (waitFor ([&] { return zombieChildren() <= zombiesBefore; })) << zombieNames();

    // None of the files the injected commands would create exists.
    for (auto name : { "pwn", "pwn2", "pwn3" })
        EXPECT_FALSE (temp.getFolder().getChildFile (name).exists()) << name;

    savedCwd.setAsCurrentWorkingDirectory();

    // Only an absolute path to a program that exists starts anything.
    EXPECT_FALSE (SxAppLauncher::launch (juce::File ("/nonexistent/Viewer"), {}));
    // The file exists but has mode 0644, so it is not executable and nothing starts.
    EXPECT_FALSE (SxAppLauncher::launch (writeProgram (temp.getFolder().getChildFile ("Plain"), "x", 0644), {}));

    // A system program is a plain name looked up on PATH, never a path.
    EXPECT_FALSE (SxAppLauncher::launchSystemProgram (viewer.getFullPathName(), {}));
    EXPECT_FALSE (SxAppLauncher::launchSystemProgram ("", {}));
    // A name that is not on PATH starts nothing.
    EXPECT_FALSE (SxAppLauncher::launchSystemProgram ("no-such-program-on-this-path", {}));
}
