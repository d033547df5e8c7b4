/*
 * Runs the built application and its developer tool as child processes, each with a chosen
 * environment, working folder and stderr file. The tests check exit codes, stderr lines, the files
 * left behind and the windows shown on an X display. Child wraps posix_spawn and a polling
 * waitpid, XDisplay finds mapped top-level windows by title, and VirtualDisplay starts a private
 * Xvfb. runBatch and HeldBatch wrap the display-less batch mode. Helpers poll against deadlines
 * instead of blocking, so a hung child fails its own test, and any Child still running is killed
 * and reaped when it goes out of scope.
 */
#include "ShellTestSupport.h"
#include "document/DocumentTestSupport.h"

#include "core/images/exif/SxExifReader.h"
#include "platform/SxCrashDumpFile.h"
#include "document/SxDocumentFiles.h"


#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <map>

// The process environment. Child reads it to build each child's environment, and it is passed
// whole to Xvfb.
extern char** environ;

namespace
{
    // Resolves a name beside the test executable, so the application, the tool and the archive
    // must be built into the same folder as the tests.
    juce::File binary (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
    }

    /** A child process of the built application or tool, with its own environment,
        working folder and captured stderr. */
    struct Child
    {
        // Builds argv and envp and spawns at once; there is no separate start call. If the spawn
        // fails, pid is left at -1.
        Child (const juce::File& program, const juce::StringArray& args,
               const std::map<std::string, std::string>& env, const juce::File& workingFolder,
               const juce::File& errorFile)
        {
            std::map<std::string, std::string> merged;

            // Copies the current environment into a map keyed by name. An entry without '='
            // becomes a name with an empty value.
            for (char** e = environ; *e != nullptr; ++e)
            {
                const std::string entry (*e);
                const auto eq = entry.find ('=');
                merged[entry.substr (0, eq)] = eq == std::string::npos ? "" : entry.substr (eq + 1);
            }

            // With XDG_CONFIG_HOME unset, the XDG default of $HOME/.config applies, so the
            // configuration the tests inspect follows the HOME each test passes.
            merged.erase ("XDG_CONFIG_HOME");

            // An empty value removes the variable rather than setting it empty. For example, {
            // "DISPLAY", "" } leaves the child with no DISPLAY at all, which the display-less
            // tests rely on.
            for (auto& [key, value] : env)
            {
                if (value.empty())
                    merged.erase (key);
                else
                    merged[key] = value;
            }

            // envp and argv point into these strings' buffers, so nothing may be added to these
            // vectors after the pointers are taken.
            std::vector<std::string> envText, argText;

            // The map is sorted, so the child's environment comes in name order with one entry per
            // name.
            for (auto& [key, value] : merged)
                envText.push_back (key + "=" + value);

            // argv[0] is the full path and posix_spawn does no PATH search, so the binary beside
            // the tests runs even when the PATH given holds another binary of the same name.
            argText.push_back (program.getFullPathName().toStdString());

            for (auto& a : args)
                argText.push_back (a.toStdString());

            std::vector<char*> envp, argv;

            for (auto& s : envText) envp.push_back (s.data());
            for (auto& s : argText) argv.push_back (s.data());

            envp.push_back (nullptr);
            argv.push_back (nullptr);

            // File actions run in the child in the order they were added: change to the working
            // folder, then point stderr at the error file (created or truncated with mode 0600),
            // then point stdout at /dev/null.
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            // Relative arguments such as "in.jpg,out.jpg" resolve against this folder, which is
            // why the tests pass bare names.
            posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());
            posix_spawn_file_actions_addopen (&actions, 2, errorFile.getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);

            if (::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
                pid = -1;

            posix_spawn_file_actions_destroy (&actions);
        }

        // A child still running when the object goes, for instance after a failed assertion, is
        // killed with SIGKILL and reaped, so no process outlives its test.
        ~Child()
        {
            if (pid > 0 && ! finished)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
            }
        }

        /** Waits for the exit; false when the process still runs after maxMs. */
        bool waitForExit (int maxMs)
        {
            // Polls with WNOHANG every 20 ms until the deadline. Once finished is set, later calls
            // return true at once, and status keeps the raw wait status for WIFSIGNALED and
            // WTERMSIG.
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;

            while (! finished && juce::Time::getMillisecondCounter() < end)
            {
                if (::waitpid (pid, &status, WNOHANG) == pid)
                    finished = true;
                else
                    juce::Thread::sleep (20);
            }

            return finished;
        }

        // Returns -1 both while the child runs and after death by a signal. A process that exits
        // on its own with 128 plus a signal number still reports that number here.
        int exitCode() const    { return finished && WIFEXITED (status) ? WEXITSTATUS (status) : -1; }

        // status holds the raw waitpid value, and finished is set only after waitpid has reaped
        // the process.
        pid_t pid = -1;
        int status = 0;
        bool finished = false;
    };

    /** Looks for a top-level window by its title on an X display. */
    struct XDisplay
    {
        explicit XDisplay (const juce::String& name)
        {
            tolerateXErrors();
            // In Xlib an empty name falls back to the DISPLAY variable. A display that cannot be
            // opened leaves display null, which every test checks before searching.
            display = XOpenDisplay (name.toRawUTF8());
        }

        ~XDisplay()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        /** The size of the first window titled so, or an empty rectangle. */
        juce::Rectangle<int> findWindow (const juce::String& title)
        {
            if (display == nullptr)
                return {};

            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            juce::Rectangle<int> found;

            // Only the root's direct children are asked, so the search finds top-level windows,
            // not windows nested inside them.
            if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
                return {};

            // The loop stops at the first viewable match because found is then no longer empty; a
            // match with zero size would not stop it.
            for (unsigned int i = 0; i < count && found.isEmpty(); ++i)
            {
                XTextProperty text {};

                if (XGetWMName (display, children[i], &text) != 0 && text.value != nullptr)
                {
                    // WM_NAME is read as nitems bytes of UTF-8 and compared exactly, so "a b.jpg"
                    // matches only a window titled exactly that.
                    const juce::String name = juce::String::fromUTF8 ((const char*) text.value, (int) text.nitems);
                    XFree (text.value);
                    XWindowAttributes attributes {};

                    // Only a viewable window counts, so an unmapped window with the right title is
                    // passed over. x and y are relative to the window's parent; width and height
                    // are its own size.
                    if (name == title && XGetWindowAttributes (display, children[i], &attributes) != 0
                         && attributes.map_state == IsViewable)
                        found = { attributes.x, attributes.y, attributes.width, attributes.height };
                }
            }

            // The children list belongs to Xlib and is freed here; each name was already freed as
            // soon as it had been copied.
            if (children != nullptr)
                XFree (children);

            return found;
        }

        // Calls findWindow every 50 ms until the title appears or maxMs runs out. On timeout it
        // returns an empty rectangle, which the tests check with isEmpty.
        juce::Rectangle<int> waitForWindow (const juce::String& title, int maxMs = 30000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;
            juce::Rectangle<int> r;

            while ((r = findWindow (title)).isEmpty() && juce::Time::getMillisecondCounter() < end)
                juce::Thread::sleep (50);

            return r;
        }

        Display* display = nullptr;
    };

    bool waitFor (const std::function<bool()>& done, int maxMs)
    {
        // The condition is asked once more after the deadline, so a state reached during the last
        // sleep still counts.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (20);

        return done();
    }

    // An unset DISPLAY gives an empty name; XDisplay then finds no server and stays null.
    std::string currentDisplay()
    {
        const char* d = std::getenv ("DISPLAY");
        return d != nullptr ? d : "";
    }

    /** A private virtual display of the given size, for as long as this object lives. */
    struct VirtualDisplay
    {
        VirtualDisplay (int width, int height, const juce::File& folder)
        {
            // Xvfb writes the display number it picks, followed by a newline, to the descriptor
            // given with -displayfd. Here that descriptor is a file, so the number can be read
            // back once the line is complete.
            const auto numberFile = folder.getChildFile ("displayfd");
            // The descriptor is opened without close-on-exec, so Xvfb inherits it under the same
            // number. The parent closes its own copy after the spawn.
            const int fd = ::open (numberFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // A 24-bit screen of the requested size: 3400 by 1200 gives "3400x1200x24".
            const auto screen = juce::String (width) + "x" + juce::String (height) + "x24";
            std::vector<std::string> args { "Xvfb", "-displayfd", std::to_string (fd), "-screen", "0",
                                            screen.toStdString(), "-nolisten", "tcp" };
            std::vector<char*> argv;

            for (auto& a : args)
                argv.push_back (a.data());

            argv.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

            // posix_spawnp finds Xvfb on PATH. Its output goes to /dev/null, and it gets the
            // test's environment unchanged.
            if (::posix_spawnp (&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
                pid = -1;

            posix_spawn_file_actions_destroy (&actions);
            ::close (fd);

            // Waits up to ten seconds for the newline. Without it, or if Xvfb did not start, name
            // stays empty and the caller's assertion stops the test. A number 99 would give the
            // name ":99".
            waitFor ([&] { return numberFile.loadFileAsString().containsChar ('\n'); }, 10000);
            const auto number = numberFile.loadFileAsString().trim();

            if (number.isNotEmpty())
                name = ":" + number.toStdString();
        }

        ~VirtualDisplay()
        {
            // Sends SIGTERM and then waits for the server, so it is gone before the temporary
            // folder holding displayfd, declared before it in the test, is removed.
            if (pid > 0)
            {
                ::kill (pid, SIGTERM);
                ::waitpid (pid, nullptr, 0);
            }
        }

        pid_t pid = -1;
        std::string name;
    };

    // Uses lstat, so a link reports its own mode, not its target's. Only the permission bits are
    // kept, and a path that cannot be read gives 0.
    int modeOf (const juce::File& f)
    {
        struct stat info {};
        ::lstat (f.getFullPathName().toRawUTF8(), &info);
        return (int) (info.st_mode & 0777);
    }
}

TEST (AppProcess, MalformedBatchRequestsExitBeforeAnyDisplayIsTouched)
{
    UniqueTempFolder temp ("batch");
    const auto err = temp.getFolder().getChildFile ("stderr");
    // HOME is the temporary folder itself and DISPLAY is removed, so no child can reach a display
    // and the check at the end sees any settings written.
    const std::map<std::string, std::string> env { { "HOME", temp.getFolder().getFullPathName().toStdString() },
                                                   { "DISPLAY", "" } };
    // Errors in the shape of the argument end with status 2; a well-formed pair whose input is
    // missing ends with 1. Either way exactly one stderr line is written.
    const struct { juce::StringArray args; int code; } cases[] = {
        { { "-r" }, 2 },
        { { "-r", "in.jpg" }, 2 },
        { { "-r", "in.jpg," }, 2 },
        { { "-r", "missing.jpg,out.png" }, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        // Every case shares one error file, which each spawn truncates, so each case reads only
        // its own line.
        Child child (binary ("Ostrelle"), c.args, env, temp.getFolder(), err);
        ASSERT_TRUE (child.waitForExit (20000));
        EXPECT_EQ (child.exitCode(), c.code);

        juce::StringArray lines;
        lines.addLines (err.loadFileAsString().trimEnd());
        EXPECT_EQ (lines.size(), 1) << err.loadFileAsString();
    }

    // No settings were made: no window, no store.
    EXPECT_FALSE (temp.getFolder().getChildFile (".config/Ostrelle/Ostrelle.plist").exists());
}

TEST (AppProcess, FirstStartSecondStartHandsOverAndSigtermSavesAndQuits)
{
    UniqueTempFolder temp ("app");
    // Separate home and runtime folders. The runtime folder is made owner-only, as an XDG runtime
    // directory must be.
    const auto home = temp.getFolder().getChildFile ("home");
    const auto runtime = temp.getFolder().getChildFile ("run");
    ASSERT_TRUE (home.createDirectory());
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    const auto photo = temp.getFolder().getChildFile ("a b.jpg");
    document_test::writePhotograph (photo, 64, 48);
    const auto settings = home.getChildFile (".config/Ostrelle/Ostrelle.plist");

    // XDG_RUNTIME_DIR keeps the instance socket, checked at the end under run/, inside this test's
    // folder.
    const std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                   { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() } };
    XDisplay x (currentDisplay());
    ASSERT_NE (x.display, nullptr);

    // Started with the usual umask, which every folder the application makes narrows.
    const auto previousMask = ::umask (022);
    Child first (binary ("Ostrelle"), {}, env, temp.getFolder(), temp.getFolder().getChildFile ("first.err"));
    ::umask (previousMask);
    ASSERT_FALSE (x.waitForWindow ("Ostrelle").isEmpty()) << temp.getFolder().getChildFile ("first.err").loadFileAsString();
    // The saved last-run version shows that the first start has got through its start-up and
    // written its settings. The value is matched exactly as written.
    ASSERT_TRUE (waitFor ([&] { return settings.loadFileAsString().contains ("<VALUE name=\"lastVersionNumber\" val=\"151296\"/>"); }, 30000));
    EXPECT_EQ (modeOf (runtime.getChildFile ("Ostrelle")), 0700);
    EXPECT_TRUE (home.getChildFile (".config/QuorvantCommon/CrashDumps").isDirectory());

    // The first start's folders (the factory presets' among them) are private, as
    // application data is.
    EXPECT_TRUE (home.getChildFile (".config/Ostrelle/EffectPresets").isDirectory());

    // The search is recursive: every folder under .config, whoever made it, must be 0700.
    for (auto& folder : home.getChildFile (".config").findChildFiles (juce::File::findDirectories, true, "*"))
        EXPECT_EQ (modeOf (folder), 0700) << folder.getFullPathName();

    // A second start with a photograph hands it to the running instance and exits 0. The first
    // instance then shows a window titled with the file name, space included.
    Child second (binary ("Ostrelle"), { "a b.jpg" }, env, temp.getFolder(), temp.getFolder().getChildFile ("second.err"));
    ASSERT_TRUE (second.waitForExit (30000));
    EXPECT_EQ (second.exitCode(), 0) << temp.getFolder().getChildFile ("second.err").loadFileAsString();

    ASSERT_FALSE (x.waitForWindow ("a b.jpg", 30000).isEmpty());

    // The photograph's path was written without saving: SIGTERM must still get it to disk.
    // The photograph may still be rendering, its activity window's modal loop running
    // inside a message: the quit it handles must still end the application's loop.
    ::kill (first.pid, SIGTERM);
    ASSERT_TRUE (first.waitForExit (20000)) << temp.getFolder().getChildFile ("first.err").loadFileAsString();
    EXPECT_EQ (first.exitCode(), 0) << temp.getFolder().getChildFile ("first.err").loadFileAsString();
    EXPECT_TRUE (settings.loadFileAsString().contains (photo.getFullPathName())) << settings.loadFileAsString();
    // The instance socket is removed on the way out, so a later start does not find a stale one.
    EXPECT_FALSE (runtime.getChildFile ("Ostrelle/instance.sock").exists());
}

TEST (AppProcess, WindowClientAreaOnAWideDisplay)
{
    UniqueTempFolder temp ("wide");
    // A display much wider than the window. The window's size is checked, not the screen's, and
    // must come out 1024 by 663 here.
    VirtualDisplay wide (3400, 1200, temp.getFolder());
    ASSERT_FALSE (wide.name.empty());

    const auto runtime = temp.getFolder().getChildFile ("run");
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    const std::map<std::string, std::string> env { { "HOME", temp.getFolder().getFullPathName().toStdString() },
                                                   { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
                                                   { "DISPLAY", wide.name } };

    // DISPLAY in env points the child at the private display, and XDisplay opens the same one by
    // name.
    Child app (binary ("Ostrelle"), {}, env, temp.getFolder(), temp.getFolder().getChildFile ("app.err"));
    XDisplay x (wide.name);
    const auto area = x.waitForWindow ("Ostrelle");
    EXPECT_EQ (area.getWidth(), 1024);
    EXPECT_EQ (area.getHeight(), 663);

    ::kill (app.pid, SIGTERM);
    // SIGTERM must end the window cleanly with status 0 on this display as well.
    EXPECT_TRUE (app.waitForExit (20000));
    EXPECT_EQ (app.exitCode(), 0) << temp.getFolder().getChildFile ("app.err").loadFileAsString();
}

TEST (AppProcess, OpenUrlGivesXdgOpenOneArgumentAndRefusesOtherSchemes)
{
    UniqueTempFolder temp ("openurl");
    const auto log = temp.getFolder().getChildFile ("args");
    // A script named xdg-open, placed first on PATH, logs what it receives. It prints the argument
    // count and then each argument on its own line, writing a temporary and renaming it so the log
    // is never seen half-written.
    const auto fake = temp.getFolder().getChildFile ("xdg-open");
    // Writes where OPEN_URL_LOG says, else to the log.
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nout=\"${OPEN_URL_LOG:-" + log.getFullPathName() + "}\"\n"
                                       "printf '%s\\n' \"$#\" \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n", false, false, "\n"));
    ::chmod (fake.getFullPathName().toRawUTF8(), 0755);

    // The fake's folder comes before the inherited PATH, so a launcher searching PATH finds the
    // fake first.
    const std::map<std::string, std::string> env {
        { "PATH", temp.getFolder().getFullPathName().toStdString() + ":" + std::string (std::getenv ("PATH")) } };
    const auto err = temp.getFolder().getChildFile ("stderr");

    // The address carries a space, both kinds of quote, &, $( ) and backticks. Any shell that saw
    // it would split it into more arguments or run touch and leave a file named pwned.
    const juce::String address ("https://example.com/a b?x=\"q\"&y='z' $(touch pwned) `touch pwned`");
    Child ok (binary ("sxtool"), { "open-url", address }, env, temp.getFolder(), err);
    ASSERT_TRUE (ok.waitForExit (20000));
    EXPECT_EQ (ok.exitCode(), 0) << err.loadFileAsString();
    // The log is awaited rather than read at once, so a launch that finishes after the tool has
    // exited still counts.
    ASSERT_TRUE (waitFor ([&] { return log.existsAsFile(); }, 10000));

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    ASSERT_GE (lines.size(), 2);
    // "1" is the count the script wrote, so the whole address arrived as one argument; the next
    // line shows it arrived unchanged.
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], address);
    EXPECT_FALSE (temp.getFolder().getChildFile ("pwned").exists());

    // The log is removed so that any write from the refused runs would bring it back.
    log.deleteFile();

    // file, javascript and ftp addresses are each refused with exit status 1.
    for (auto refused : { "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x" })
    {
        Child no (binary ("sxtool"), { "open-url", refused }, env, temp.getFolder(), err);
        ASSERT_TRUE (no.waitForExit (20000));
        EXPECT_EQ (no.exitCode(), 1) << refused;
    }

    // A launch started after the refused ones has written its log: one of theirs,
    // started earlier, would have by then.
    auto sentinelEnv = env;
    // The sentinel writes to a log of its own, so its launch cannot recreate the log checked
    // below.
    const auto sentinelLog = temp.getFolder().getChildFile ("sentinel-args");
    sentinelEnv["OPEN_URL_LOG"] = sentinelLog.getFullPathName().toStdString();
    Child sentinel (binary ("sxtool"), { "open-url", "https://example.com/after" }, sentinelEnv, temp.getFolder(), err);
    ASSERT_TRUE (sentinel.waitForExit (20000));
    ASSERT_TRUE (waitFor ([&] { return sentinelLog.existsAsFile(); }, 10000));
    EXPECT_FALSE (log.exists());
}

namespace
{
    /** Runs the batch mode without a display, HOME in the folder; returns the exit code
        and fills the stderr lines. */
    int runBatch (const juce::File& folder, const juce::String& argument, juce::StringArray& errorLines, int maxMs = 180000,
                  const std::map<std::string, std::string>& extraEnv = {})
    {
        // Every run in the same folder reuses this home, so settings written by one run are read
        // by the next.
        const auto home = folder.getChildFile ("home");
        home.createDirectory();
        const auto err = folder.getChildFile ("batch.err");
        // Empty values remove DISPLAY and WAYLAND_DISPLAY from the inherited environment, so the
        // batch cannot reach any display.
        std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                 { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } };
        // std::map::insert keeps existing keys, so extraEnv can add variables but cannot replace
        // HOME or the two display variables.
        env.insert (extraEnv.begin(), extraEnv.end());
        Child child (binary ("Ostrelle"), { "-r", argument }, env, folder, err);

        // Returns -2 on a timeout, distinct from the -1 exitCode gives for a signal. The Child
        // destructor then kills the run, and errorLines still hold the previous run's lines.
        if (! child.waitForExit (maxMs))
            return -2;

        // Blank lines are dropped and the error file deleted, so the next run starts clean and a
        // count of lines is a count of messages.
        errorLines.clear();
        errorLines.addLines (err.loadFileAsString().trimEnd());
        errorLines.removeEmptyStrings();
        err.deleteFile();
        return child.exitCode();
    }

    /** The first quantisation table's first entries in file (zig-zag) order. */
    std::vector<int> firstQuantisationEntries (const juce::File& jpeg, size_t count)
    {
        // 0xDB is the JPEG define-quantisation-table marker. Its first payload byte holds the
        // table's precision and number, so entries start one byte in. The size test leaves room
        // for count entries after that byte: count 6 needs at least 7 bytes.
        for (auto& segment : document_test::listSegments (document_test::readAll (jpeg)))
            if (segment.marker == 0xDB && segment.payload.size() > count)
                return std::vector<int> (segment.payload.begin() + 1, segment.payload.begin() + 1 + (long) count);

        // Empty when no such table is found, which makes the comparison fail rather than the read.
        return {};
    }
}

TEST (AppProcess, BatchRendersAPhotographWithoutADisplay)
{
    UniqueTempFolder temp ("batchrun");
    const auto& f = temp.getFolder();
    juce::StringArray lines;

    // The 300 given here is the resolution expected again in the output's EXIF and JFIF fields
    // below.
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 96, 64, 1, 300);
    ASSERT_EQ (runBatch (f, "in.jpg,out.jpg", lines), 0) << lines.joinIntoString ("\n");

    // At least one line must be the render's timing line; other lines may come with it.
    bool timingLine = false;

    for (auto& line : lines)
        timingLine = timingLine || document_test::isRenderTimingLine (line);

    EXPECT_TRUE (timingLine) << lines.joinIntoString ("\n");

    SxDocumentFiles::Photograph in, out;
    juce::String error;
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (f.getChildFile ("in.jpg"), in, error));
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (f.getChildFile ("out.jpg"), out, error)) << error;
    EXPECT_EQ (out.image->width, 96);
    EXPECT_EQ (out.image->height, 64);
    // Same size but different pixels, so the render changed the photograph rather than copying it.
    EXPECT_FALSE (out.image->equals (*in.image));

    const auto info = readJpegImageInfo (f.getChildFile ("out.jpg").getFullPathName().toRawUTF8());
    EXPECT_FLOAT_EQ (info.xResolution, 300.0f);
    EXPECT_EQ (info.jfifXDensity, 300);
    EXPECT_EQ (info.jfifYDensity, 300);
    // The turn is applied to the pixels, so the output carries no rotation: either no tag (0) or
    // the upright value 1.
    EXPECT_TRUE (info.orientation == 0 || info.orientation == 1) << info.orientation;
    EXPECT_EQ (firstQuantisationEntries (f.getChildFile ("out.jpg"), 6), (std::vector<int> { 5, 3, 4, 4, 4, 3 }));  // quality 85

    // Taken names are left alone: the next free one is used.
    ASSERT_TRUE (f.getChildFile ("out.jpg").copyFileTo (f.getChildFile ("out (1).jpg")));
    const auto first = document_test::readAll (f.getChildFile ("out.jpg"));
    ASSERT_EQ (runBatch (f, "in.jpg,out.jpg", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (f.getChildFile ("out (2).jpg").existsAsFile());
    EXPECT_EQ (document_test::readAll (f.getChildFile ("out.jpg")), first);
    EXPECT_EQ (document_test::readAll (f.getChildFile ("out (1).jpg")), first);

    // Orientation 6 comes out turned clockwise: the stored top-left (red) is top-right.
    document_test::writePhotograph (f.getChildFile ("six.jpg"), 96, 64, 6);
    ASSERT_EQ (runBatch (f, "six.jpg,six-out.jpg", lines), 0) << lines.joinIntoString ("\n");
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (f.getChildFile ("six-out.jpg"), out, error)) << error;
    // A 96 by 64 picture turned a quarter comes out 64 by 96.
    EXPECT_EQ (out.image->width, 64);
    EXPECT_EQ (out.image->height, 96);

    // A 16-bit RGBA TIFF at 300 dpi: 8-bit RGBA out, unassociated alpha, transparency kept.
    document_test::write16BitTiff (f.getChildFile ("deep.tif"), 80, 60, 300.0f, RESUNIT_INCH, { 200, 100, 50, 255 }, true);
    ASSERT_EQ (runBatch (f, "deep.tif,deep-out.tif", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_EQ (document_test::describeTiff (f.getChildFile ("deep-out.tif")), "8/4/2/300/300");

    ASSERT_TRUE (SxDocumentFiles::readPhotograph (f.getChildFile ("deep-out.tif"), out, error)) << error;
    EXPECT_EQ (out.image->width, 80);
    // The alpha at (2, 30) must come out 0, so transparency survives the conversion to 8 bits.
    EXPECT_EQ (out.image->getPixel (2, 30).a, 0);

    // No swap file: the batch must not replace a running window's.
    EXPECT_FALSE (f.getChildFile ("home/.config/Ostrelle/origBeforeEdit.tmp").exists());
}

// The batch and sxtool's render run the same session: with the batch's draws fixed by a
// seed (the style at seed mod 3, its settings drawn from the seed), the batch writes the
// bytes the tool writes for that style, seed and drawn settings. (These seeds draw a
// border for every style, the longest road through the render.)
TEST (AppProcess, ASeededBatchWritesTheBytesOfTheToolsRender)
{
    UniqueTempFolder temp ("batchtool");
    const auto& f = temp.getFolder();
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 120, 80, 6, 300);
    juce::StringArray lines;
    // Starts empty, so the first style is compared against nothing and each later style only
    // against the one before it.
    juce::MemoryBlock previous;

    // Each seed goes with the style named beside it. The batch gets the seed through the
    // environment, the tool through --seed and --randomize.
    for (const auto& [seed, style] : { std::pair<int, const char*> { 3000009, "Patinelle" }, { 55555, "Antique" }, { 31337, "Faded" } })
    {
        SCOPED_TRACE (style);
        const auto batchName = juce::String ("batch-") + style + ".jpg";
        const auto toolName = juce::String ("tool-") + style + ".jpg";

        ASSERT_EQ (runBatch (f, "in.jpg," + batchName, lines, 180000, { { "OSTRELLE_BATCH_SEED", std::to_string (seed) } }), 0)
            << lines.joinIntoString ("\n");

        const auto err = f.getChildFile ("tool.err");
        // The tool reads the archive beside the application and uses the same HOME, so both runs
        // start from the same files.
        Child tool (binary ("sxtool"), { "render", "--style", style, "--seed", juce::String (seed), "--randomize",
                                         "--archive", binary ("Ostrelle.bin").getFullPathName(), "in.jpg", toolName },
                    { { "HOME", f.getChildFile ("home").getFullPathName().toStdString() } }, f, err);
        ASSERT_TRUE (tool.waitForExit (180000));
        ASSERT_EQ (tool.exitCode(), 0) << err.loadFileAsString();

        juce::MemoryBlock batchBytes, toolBytes;
        ASSERT_TRUE (f.getChildFile (batchName).loadFileAsData (batchBytes));
        ASSERT_TRUE (f.getChildFile (toolName).loadFileAsData (toolBytes));
        EXPECT_GT (batchBytes.getSize(), 1000u);
        // The whole files are compared, so the metadata must match as well as the pixels.
        EXPECT_TRUE (batchBytes == toolBytes);

        // Each style draws a picture of its own.
        EXPECT_FALSE (batchBytes == previous);
        previous = batchBytes;
    }
}

// The batch reads no preset and so installs none: a first run on an empty home writes
// no preset folder and leaves the last-run version unset, so the window's next start
// still installs them.
TEST (AppProcess, ABatchLeavesTheFactoryPresetsToTheWindow)
{
    UniqueTempFolder temp ("batchpresets");
    const auto& f = temp.getFolder();
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 64, 48);
    const auto config = f.getChildFile ("home/.config/Ostrelle");
    const auto settings = config.getChildFile ("Ostrelle.plist");
    juce::StringArray lines;

    // A first run on an empty home writes settings, but no preset folder and no last-run version.
    ASSERT_EQ (runBatch (f, "in.jpg,first.jpg", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (f.getChildFile ("first.jpg").existsAsFile());
    EXPECT_FALSE (config.getChildFile ("EffectPresets").exists());
    EXPECT_TRUE (settings.existsAsFile());
    EXPECT_FALSE (settings.loadFileAsString().contains ("lastVersionNumber")) << settings.loadFileAsString();

    // Three style folders with two files each stand in for presets already present.
    for (const char* style : { "Antique Photo", "Faded Time", "Ostrelle" })
    {
        const auto folder = config.getChildFile ("EffectPresets").getChildFile (style);
        ASSERT_TRUE (folder.createDirectory());

        for (const char* file : { "a.pre", "b.pre" })
            ASSERT_TRUE (folder.getChildFile (file).replaceWithText ("x"));
    }

    // After an older version the window reinstalls into full folders too: the batch
    // leaves that version as it found it.
    auto older = settings.loadFileAsString().replace ("</PROPERTIES>", "  <VALUE name=\"lastVersionNumber\" val=\"151040\"/>\n</PROPERTIES>");
    // The older version is inserted just before the closing tag, which relies on the first run's
    // file ending its properties with that tag.
    ASSERT_TRUE (settings.replaceWithText (older));
    ASSERT_EQ (runBatch (f, "in.jpg,second.jpg", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (settings.loadFileAsString().contains ("<VALUE name=\"lastVersionNumber\" val=\"151040\"/>"))
        << settings.loadFileAsString();
    // Still two files in the folder, so the batch installed nothing over them.
    EXPECT_EQ (2, config.getChildFile ("EffectPresets/Ostrelle").getNumberOfChildFiles (juce::File::findFiles));
}

TEST (AppProcess, ABatchOverUnreadableSettingsSaysSoOnceAndStillRenders)
{
    UniqueTempFolder temp ("batchreset");
    const auto& f = temp.getFolder();
    const auto settingsFile = f.getChildFile ("home/.config/Ostrelle/Ostrelle.plist");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    // A settings file cut off in the middle of an attribute, which no XML reader accepts.
    ASSERT_TRUE (settingsFile.replaceWithText ("<PROPERTIES><VALUE name="));
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 48, 32);
    juce::StringArray lines;

    ASSERT_EQ (runBatch (f, "in.jpg,out.jpg", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (f.getChildFile ("out.jpg").existsAsFile());

    int resetLines = 0;

    // Exactly one line may report the unreadable file, and that line must also say where the old
    // file was kept.
    for (auto& line : lines)
        if (line.contains ("settings file could not be read"))
        {
            ++resetLines;
            EXPECT_TRUE (line.contains ("The old file was kept as")) << line;
        }

    EXPECT_EQ (resetLines, 1) << lines.joinIntoString ("\n");
}

TEST (AppProcess, BatchFailuresSayWhatAndWriteNothing)
{
    UniqueTempFolder temp ("batchfail");
    const auto& f = temp.getFolder();
    f.getChildFile ("text.jpg").replaceWithText ("this is a letter, not a photograph");
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 32, 16);
    juce::StringArray lines;

    // The cases are an input that is text under a .jpg name, an output type the batch does not
    // write, and an output folder that does not exist. Each line must name the part at fault.
    const struct { const char* argument; const char* mentions; } cases[] = {
        { "text.jpg,out.jpg",        "text.jpg" },
        { "in.jpg,out.gif",          "out.gif" },
        { "in.jpg,no/folder/out.png", "no/folder" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.argument);
        const auto start = juce::Time::getMillisecondCounter();
        // 30 seconds are allowed but under 20 expected, so a hang shows as -2 and a slow failure
        // as a timing failure.
        EXPECT_EQ (runBatch (f, c.argument, lines, 30000), 1);
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 20000u);
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains (c.mentions)) << lines[0];
    }

    // The search is non-recursive and for files only. runBatch deleted its error file and home is
    // a folder, so two files means no output and no temporary was left.
    juce::Array<juce::File> files;
    f.findChildFiles (files, juce::File::findFiles, false, "*");
    EXPECT_EQ (files.size(), 2);    // text.jpg and in.jpg only
}

//==============================================================================
TEST (AppProcess, WithoutADisplayTheWindowEndsWithOneLineAndStatusOne)
{
    UniqueTempFolder temp ("nodisplay");
    const auto home = temp.getFolder().getChildFile ("home");
    home.createDirectory();
    const auto runtime = temp.getFolder().getChildFile ("run");
    runtime.createDirectory();
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    const auto err = temp.getFolder().getChildFile ("stderr");

    // No server listens on display 987 (the suite's own virtual displays count up from 99).
    const struct { const char* display; const char* names; } cases[] = {
        { "",     "DISPLAY is not set" },
        { ":987", "':987'" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.display);
        // DISPLAY is either removed or pointed at a display with no server, and WAYLAND_DISPLAY is
        // removed, so the window has nowhere to open.
        const std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                       { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
                                                       { "DISPLAY", c.display }, { "WAYLAND_DISPLAY", "" } };
        const auto start = juce::Time::getMillisecondCounter();
        Child child (binary ("Ostrelle"), {}, env, temp.getFolder(), err);
        // At most 5 seconds: failing to reach a display must end at once rather than retry.
        ASSERT_TRUE (child.waitForExit (5000));
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
        EXPECT_EQ (child.exitCode(), 1);

        juce::StringArray lines;
        lines.addLines (err.loadFileAsString().trimEnd());
        // The single line must give the problem, the display it concerns, and the batch form as an
        // alternative.
        ASSERT_EQ (lines.size(), 1) << err.loadFileAsString();
        EXPECT_TRUE (lines[0].contains ("cannot open")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.names)) << lines[0];
        EXPECT_TRUE (lines[0].contains ("-r in,out")) << lines[0];
    }

    EXPECT_FALSE (home.getChildFile (".config/Ostrelle").exists()) << "nothing written";
}

namespace
{
    /** A batch run held just before its result is moved into place (the test hook):
        the marker file names the temporary while the run waits. */
    struct HeldBatch
    {
        // marker is declared before child and so is set first. The child's environment names the
        // same file through OSTRELLE_HOLD_BEFORE_COMMIT, and deleting that file lets the held run
        // go on.
        HeldBatch (const juce::File& folder, const juce::String& argument)
            : marker (folder.getChildFile ("held")),
              child (binary ("Ostrelle"), { "-r", argument },
                     { { "HOME", folder.getChildFile ("home").getFullPathName().toStdString() },
                       { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" },
                       { "OSTRELLE_HOLD_BEFORE_COMMIT", folder.getChildFile ("held").getFullPathName().toStdString() } },
                     folder, folder.getChildFile ("held.err"))
        {
            // Waits up to 180 seconds for the run to write the temporary's path into the marker.
            // If it never does, held stays false and temporary is made from an empty string.
            held = waitFor ([&] { return marker.loadFileAsString().isNotEmpty(); }, 180000);
            temporary = juce::File (marker.loadFileAsString().trim());
        }

        // Every HeldBatch in a folder uses the same marker, so it must be deleted before the next
        // one starts; otherwise the next would read the old path at once.
        juce::File marker;
        Child child;
        bool held = false;
        juce::File temporary;
    };

    // Searches the folder recursively, home included, for files whose names start with the batch's
    // temporary prefix, and returns full paths for the failure message.
    juce::StringArray temporariesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            if (f.getFileName().startsWith (".ostrelle-tmp-"))
                names.add (f.getFullPathName());

        return names;
    }
}

TEST (AppProcess, BatchClaimsItsNameAtTheEndAndStopsCleanly)
{
    UniqueTempFolder temp ("batchsafe");
    const auto& f = temp.getFolder();
    f.getChildFile ("home").createDirectory();
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 40, 30);
    const auto out = f.getChildFile ("out.jpg");

    // A file another program saves under the chosen name during the render survives.
    {
        // While the run is held, another writer takes out.jpg. Released afterwards, the run leaves
        // that file alone and writes out (1).jpg, so the name is chosen at commit, not at start.
        HeldBatch batch (f, "in.jpg,out.jpg");
        ASSERT_TRUE (batch.held) << f.getChildFile ("held.err").loadFileAsString();
        ASSERT_TRUE (out.replaceWithText ("saved by someone else meanwhile"));
        batch.marker.deleteFile();
        ASSERT_TRUE (batch.child.waitForExit (60000));
        EXPECT_EQ (batch.child.exitCode(), 0) << f.getChildFile ("held.err").loadFileAsString();
        EXPECT_EQ (out.loadFileAsString(), "saved by someone else meanwhile");
        EXPECT_TRUE (f.getChildFile ("out (1).jpg").existsAsFile());
    }

    // SIGTERM and SIGINT during the write: gone within a second, status not 0, the old
    // output as it was, no temporary left.
    for (int sig : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (sig);
        // Each round holds a fresh run toward out.jpg, which still holds the other writer's text.
        HeldBatch batch (f, "in.jpg,out.jpg");
        ASSERT_TRUE (batch.held);
        // The temporary exists while the run is held, so its absence afterwards shows it was
        // removed on the signal.
        ASSERT_TRUE (batch.temporary.existsAsFile());
        const auto start = juce::Time::getMillisecondCounter();
        ::kill (batch.child.pid, sig);
        ASSERT_TRUE (batch.child.waitForExit (1000));
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
        // The run ends with status 128 plus the signal, 143 for SIGTERM and 130 for SIGINT. It
        // exits rather than dying of the signal, since exitCode would be -1 for the latter.
        EXPECT_EQ (batch.child.exitCode(), 128 + sig);
        EXPECT_FALSE (batch.temporary.exists());
        EXPECT_EQ (out.loadFileAsString(), "saved by someone else meanwhile");
        EXPECT_TRUE (temporariesIn (f).isEmpty()) << temporariesIn (f).joinIntoString ("\n");
        // Deleted after the checks so the next HeldBatch does not read this one's path.
        batch.marker.deleteFile();
    }

    // A kill nobody can catch leaves the temporary; the next start removes it.
    {
        HeldBatch batch (f, "in.jpg,out.jpg");
        ASSERT_TRUE (batch.held);
        ::kill (batch.child.pid, SIGKILL);
        ASSERT_TRUE (batch.child.waitForExit (5000));
        // SIGKILL cannot be handled, so the temporary stays on disk.
        EXPECT_TRUE (batch.temporary.existsAsFile());
        batch.marker.deleteFile();
    }

    juce::StringArray lines;
    // This run's start removes the temporary left by the killed run, and the folder it made must
    // be 0700.
    ASSERT_EQ (runBatch (f, "in.jpg,again.jpg", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (temporariesIn (f).isEmpty()) << temporariesIn (f).joinIntoString ("\n");
    EXPECT_EQ (modeOf (f.getChildFile ("home/.config/Ostrelle")), 0700);
}

TEST (AppProcess, TwelveBatchesTowardOneNameLeaveTwelveFiles)
{
    UniqueTempFolder temp ("batchrace");
    const auto& f = temp.getFolder();
    const auto home = f.getChildFile ("home");
    home.createDirectory();
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 24, 16);

    const std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                   { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } };
    std::vector<std::unique_ptr<Child>> batches;

    // Twelve runs are started at once, each with its own error file and all asking for out.png.
    for (int i = 0; i < 12; ++i)
        batches.push_back (std::make_unique<Child> (binary ("Ostrelle"), juce::StringArray { "-r", "in.jpg,out.png" }, env, f,
                                                    f.getChildFile ("err" + juce::String (i))));

    for (auto& b : batches)
    {
        ASSERT_TRUE (b->waitForExit (300000));
        EXPECT_EQ (b->exitCode(), 0);
    }

    // Twelve distinct files match out*.png, so no run overwrote another's result, whichever name
    // each one got.
    EXPECT_EQ (f.findChildFiles (juce::File::findFiles, false, "out*.png").size(), 12);
    EXPECT_TRUE (temporariesIn (f).isEmpty());
}

TEST (AppProcess, SimultaneousStartsMakeOneWindowAndEveryHandOverIsAnswered)
{
    UniqueTempFolder temp ("tenstarts");
    const auto home = temp.getFolder().getChildFile ("home");
    const auto runtime = temp.getFolder().getChildFile ("run");
    ASSERT_TRUE (home.createDirectory());
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    const std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                   { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() } };
    juce::StringArray names;

    // Ten photographs with different names, so the window title shows which one was opened.
    for (int i = 0; i < 10; ++i)
    {
        names.add ("photo" + juce::String (i) + ".jpg");
        document_test::writePhotograph (temp.getFolder().getChildFile (names[i]), 32, 24);
    }

    std::vector<std::unique_ptr<Child>> starts;

    // All ten are spawned back to back without waiting, so they race for the single instance.
    for (int i = 0; i < 10; ++i)
        starts.push_back (std::make_unique<Child> (binary ("Ostrelle"), juce::StringArray { names[i] }, env, temp.getFolder(),
                                                   temp.getFolder().getChildFile ("start" + juce::String (i) + ".err")));

    // Nine hand over and end with 0; one stays as the window.
    Child* primary = nullptr;
    // waitForExit (1) serves as a quick poll, and a finished child stays finished, so recounting
    // each round keeps the earlier results. Exactly nine must have ended: if all ten end, the
    // count never equals 9 and the wait fails.
    ASSERT_TRUE (waitFor ([&]
    {
        int ended = 0;

        for (auto& s : starts)
            ended += s->waitForExit (1) ? 1 : 0;

        return ended == 9;
    }, 120000));

    // The one still running is the window; every other start must have ended with 0.
    for (size_t i = 0; i < starts.size(); ++i)
    {
        if (! starts[i]->finished)
            primary = starts[i].get();
        else
            EXPECT_EQ (starts[i]->exitCode(), 0) << temp.getFolder().getChildFile ("start" + juce::String ((int) i) + ".err").loadFileAsString();
    }

    ASSERT_NE (primary, nullptr);
    size_t primaryIndex = 0;

    // The index is found only to name the primary's error file.
    while (starts[primaryIndex].get() != primary)
        ++primaryIndex;

    const auto primaryErr = temp.getFolder().getChildFile ("start" + juce::String ((int) primaryIndex) + ".err");
    XDisplay x (currentDisplay());
    ASSERT_NE (x.display, nullptr);

    // The window shows one of the photographs handed over (the last one it opened).
    ASSERT_TRUE (waitFor ([&]
    {
        // Any of the ten titles is accepted, since which photograph was handed over last depends
        // on the race.
        for (auto& n : names)
            if (! x.findWindow (n).isEmpty())
                return true;

        return false;
    }, 30000));

    // The quit itself is quick; a loaded machine running the sanitizer build (its leak
    // check at exit included) can take many seconds to end the process.
    ::kill (primary->pid, SIGTERM);
    ASSERT_TRUE (primary->waitForExit (120000));
    EXPECT_EQ (primary->exitCode(), 0) << primaryErr.loadFileAsString();
}

TEST (AppProcess, TestCrashesDieOfTheirSignalAndLeaveOneReadableDump)
{
    UniqueTempFolder temp ("crash");
    const auto photo = temp.getFolder().getChildFile ("in.jpg");
    document_test::writePhotograph (photo, 32, 24);

    struct Case { const char* kind; int signal; };
    // purecall is expected to end with SIGABRT, as abort does.
    const Case cases[] = { { "segv", SIGSEGV }, { "abort", SIGABRT }, { "purecall", SIGABRT }, { "fpe", SIGFPE } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // Each kind gets its own home, so each case finds exactly its own dump.
        const auto home = temp.getFolder().getChildFile (juce::String ("home-") + c.kind);
        ASSERT_TRUE (home.createDirectory());
        const auto err = temp.getFolder().getChildFile (juce::String (c.kind) + ".err");
        const std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                       { "OSTRELLE_TEST_CRASH", c.kind } };

        Child child (binary ("Ostrelle"), { "-r", "in.jpg,out.png" }, env, temp.getFolder(), err);
        ASSERT_TRUE (child.waitForExit (60000));
        // The process must die of the signal itself rather than exit, so its parent sees a crash.
        ASSERT_TRUE (WIFSIGNALED (child.status)) << err.loadFileAsString();
        EXPECT_EQ (WTERMSIG (child.status), c.signal);
        EXPECT_TRUE (err.loadFileAsString().contains ("Exception: The Application has encountered an error and will now close."));
        EXPECT_FALSE (temp.getFolder().getChildFile ("out.png").exists());

        // Each crash must leave one non-empty dump with a 40-character file name. The tool, run
        // with the test's own environment, must then read it with status 0.
        const auto dumps = home.getChildFile (".config/QuorvantCommon/CrashDumps").findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (dumps.size(), 1);
        EXPECT_EQ (dumps[0].getFileName().length(), 40);
        EXPECT_GT (dumps[0].getSize(), 0);

        // The developer tool reads it.
        Child reader (binary ("sxtool"), { "crash-dump", dumps[0].getFullPathName() }, {}, temp.getFolder(),
                      temp.getFolder().getChildFile ("reader.err"));
        ASSERT_TRUE (reader.waitForExit (20000));
        EXPECT_EQ (reader.exitCode(), 0) << temp.getFolder().getChildFile ("reader.err").loadFileAsString();
    }
}

TEST (AppProcess, ADumpLeftBehindIsOfferedOnceTheWindowIsUp)
{
    UniqueTempFolder temp ("crashoffer");
    const auto home = temp.getFolder().getChildFile ("home");
    const auto runtime = temp.getFolder().getChildFile ("run");
    ASSERT_TRUE (home.getChildFile (".config/QuorvantCommon/CrashDumps").createDirectory());
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    // A dump file is placed before the start; the window must then ask about it.
    ASSERT_TRUE (home.getChildFile (".config/QuorvantCommon/CrashDumps/00000000-0000-4000-8000-000000000001.dmp").replaceWithText ("x"));

    const std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                   { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() } };
    XDisplay x (currentDisplay());
    ASSERT_NE (x.display, nullptr);

    // The child is left running when the test ends, and its destructor kills it.
    Child app (binary ("Ostrelle"), {}, env, temp.getFolder(), temp.getFolder().getChildFile ("app.err"));
    // The question comes as a window of its own, found by its title.
    EXPECT_FALSE (x.waitForWindow ("Send Crash Report?").isEmpty()) << temp.getFolder().getChildFile ("app.err").loadFileAsString();

    // Nothing is recorded before the answer.
    EXPECT_FALSE (home.getChildFile (".config/QuorvantCommon/Crashes.plist").exists());
}

TEST (AppProcess, TheBatchStartsWithEachHostileSettingsFileAndKeepsItAside)
{
    // Settings files that once stopped every start: deep nesting (a stack overflow), a
    // processing instruction (an endless loop), a value whose escapes overflowed the
    // writer, a FIFO (a wait for ever) and a link to an endless device.
    juce::String deep;

    // Thirty thousand unclosed <a> elements under one root, 90,000 characters.
    for (int i = 0; i < 30000; ++i)
        deep << "<a>";

    juce::String escapes = "<PROPERTIES><VALUE name=\"k\" val=\"";

    // Forty thousand escaped pairs at 9 characters each make 360,000 characters in one value.
    for (int i = 0; i < 40000; ++i)
        escapes << "&lt;a&gt;";

    escapes << "\"/></PROPERTIES>";

    // The first two are well-formed and read (a file of no values, a value the writer
    // must escape without recursing); the others are kept aside as damaged.
    const struct { const char* name; bool damaged; std::function<void (const juce::File&)> make; } cases[] = {
        { "processing instruction", false, [] (const juce::File& f) { f.replaceWithText ("<PROPERTIES><?p?>b</PROPERTIES>"); } },
        { "40,000 escapes",         false, [&] (const juce::File& f) { f.replaceWithText (escapes); } },
        // 142 bytes: an element after a text run, its attributes past the wrapping width
        // (writing the value back as text once read a null line break).
        { "mixed content",          false, [] (const juce::File& f) { f.replaceWithText ("<PROPERTIES><VALUE name=\"n\"><a>t<b c=\""
                                                                                          + juce::String::repeatedString ("x", 70)
                                                                                          + "\" d=\"1\"/></a></VALUE></PROPERTIES>"); } },
        { "nesting 30,000 deep",    true,  [&] (const juce::File& f) { f.replaceWithText ("<PROPERTIES>" + deep); } },
        { "a FIFO",                 true,  [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); } },
        { "a link to /dev/zero",    true,  [] (const juce::File& f) { ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh folder per case, so a .bad file or settings from one case cannot affect the
        // next.
        UniqueTempFolder temp ("hostilesettings");
        const auto& f = temp.getFolder();
        const auto settings = f.getChildFile ("home/.config/Ostrelle/Ostrelle.plist");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        c.make (settings);
        // 0 when the settings path is not a regular file; the growth check uses it only for the
        // cases read as they are.
        const auto sizeBefore = settings.existsAsFile() ? settings.getSize() : 0;
        document_test::writePhotograph (f.getChildFile ("in.jpg"), 48, 32);

        juce::StringArray lines;
        const auto started = juce::Time::getMillisecondCounter();
        // 120 seconds are allowed but under 60 expected, so an endless read shows as -2 and a slow
        // one as a timing failure.
        ASSERT_EQ (runBatch (f, "in.jpg,out.jpg", lines, 120000), 0) << lines.joinIntoString ("\n");
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 60000u);
        EXPECT_TRUE (f.getChildFile ("out.jpg").existsAsFile());
        // No temporary may remain in the settings folder, whether the file was reset or rewritten.
        EXPECT_TRUE (temporariesIn (settings.getParentDirectory()).isEmpty());

        const auto said = lines.joinIntoString ("\n").contains ("settings were reset");
        // A damaged file is moved aside to the same name with .bad added.
        const auto keptAside = settings.getSiblingFile ("Ostrelle.plist.bad").exists();

        if (c.damaged)
        {
            // Said once on stderr, and the old file is kept aside under its own name.
            EXPECT_TRUE (said) << lines.joinIntoString ("\n");
            EXPECT_TRUE (keptAside);
        }
        else
        {
            // Read as it is: nothing reset, and saving it again does not make it grow.
            EXPECT_FALSE (said) << lines.joinIntoString ("\n");
            EXPECT_FALSE (keptAside);
            // Growth of up to 4096 bytes is allowed for the values the run itself adds.
            EXPECT_LE (settings.getSize(), sizeBefore + 4096);
        }
    }
}

TEST (AppProcess, TheBatchNamesAnotherNameAFolderInputAndAFailedSettingsWrite)
{
    UniqueTempFolder temp ("batchsays");
    const auto& f = temp.getFolder();
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 40, 30);
    juce::StringArray lines;

    // The second run cannot use out.jpg and says which file it wrote.
    ASSERT_EQ (runBatch (f, "in.jpg,out.jpg", lines), 0) << lines.joinIntoString ("\n");
    // A first run into a free name says nothing about another name.
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("was written to")) << lines.joinIntoString ("\n");
    ASSERT_EQ (runBatch (f, "in.jpg,out.jpg", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (f.getChildFile ("out (1).jpg").existsAsFile());
    // The line quotes the name asked for and the full path of the file actually written.
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("\"out.jpg\" exists; the result was written to \""
                                                       + f.getChildFile ("out (1).jpg").getFullPathName() + "\""))
        << lines.joinIntoString ("\n");

    // An output without an extension takes the input's: the first time nothing was in
    // the way of "outname.jpg" and nothing is said; the second time it was.
    ASSERT_EQ (runBatch (f, "in.jpg,outname", lines), 0) << lines.joinIntoString ("\n");
    // With no extension given, the input's .jpg is added, and outname.jpg then counts as the name
    // asked for.
    EXPECT_TRUE (f.getChildFile ("outname.jpg").existsAsFile());
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("exists")) << lines.joinIntoString ("\n");
    ASSERT_EQ (runBatch (f, "in.jpg,outname", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("\"outname.jpg\" exists; the result was written to \""
                                                       + f.getChildFile ("outname (1).jpg").getFullPathName() + "\""))
        << lines.joinIntoString ("\n");

    // A folder given as the input says so.
    ASSERT_TRUE (f.getChildFile ("folder.jpg").createDirectory());
    // A folder named like a photograph fails with a non-zero status and says it is a folder.
    EXPECT_NE (runBatch (f, "folder.jpg,x.jpg", lines), 0);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("is a folder")) << lines.joinIntoString ("\n");

    // Settings that cannot be written (a full disk under HOME) are told in one line; the
    // photograph was written, so the batch still succeeds.
    const auto settings = f.getChildFile ("home/.config/Ostrelle/Ostrelle.plist");
    // These are the settings left by the earlier runs in this folder; they must be unchanged after
    // the failed write.
    const auto before = settings.loadFileAsString();
    ASSERT_EQ (runBatch (f, "in.jpg,third.jpg", lines, 180000,
                         { { "OSTRELLE_TEST_FULL_DISK", settings.getParentDirectory().getFullPathName().toStdString() } }), 0)
        << lines.joinIntoString ("\n");
    EXPECT_TRUE (f.getChildFile ("third.jpg").existsAsFile());
    EXPECT_EQ (settings.loadFileAsString(), before);
    int told = 0;

    // Exactly one line must carry all three parts: the failure, the settings path and the reason.
    for (auto& line : lines)
        told += line.contains ("The settings could not be saved") && line.contains (settings.getFullPathName())
                  && line.contains ("the disk is full") ? 1 : 0;

    EXPECT_EQ (told, 1) << lines.joinIntoString ("\n");
}

TEST (AppProcess, ASettingsFileBehindALinkStaysALink)
{
    UniqueTempFolder temp ("settingslink");
    const auto& f = temp.getFolder();
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 40, 30);
    // The real file sits outside the configuration folder and holds a value the run does not set.
    const auto kept = f.getChildFile ("dotfiles/Ostrelle.plist");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"mine\" val=\"kept\"/>\n</PROPERTIES>\n"));
    const auto settings = f.getChildFile ("home/.config/Ostrelle/Ostrelle.plist");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    // The settings path is a link to that file. A save that replaced the link with a new file
    // would leave the target unchanged.
    ASSERT_EQ (::symlink (kept.getFullPathName().toRawUTF8(), settings.getFullPathName().toRawUTF8()), 0);

    juce::StringArray lines;
    ASSERT_EQ (runBatch (f, "in.jpg,out.jpg", lines), 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (settings.isSymbolicLink());
    // The target gains the run's ImagePath and keeps the value already there, while the settings
    // path stays a link.
    EXPECT_TRUE (kept.loadFileAsString().contains ("ImagePath")) << kept.loadFileAsString();
    EXPECT_TRUE (kept.loadFileAsString().contains ("kept"));
}

TEST (AppProcess, ACrashDumpHoldsNoEnvironmentAndStaysPrivate)
{
    UniqueTempFolder temp ("crashsecret");
    const auto home = temp.getFolder().getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    document_test::writePhotograph (temp.getFolder().getChildFile ("in.jpg"), 32, 24);
    // The canary is put both in the environment and in the output file name, so the dump must hold
    // neither the environment nor that argument.
    const std::string canary = "x7f3c0ffee5ecre7deadbeef";
    const auto err = temp.getFolder().getChildFile ("crash.err");
    const std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                   { "OSTRELLE_TEST_CRASH", "segv" },
                                                   { "OSTRELLE_SECRET_CANARY", canary } };

    Child child (binary ("Ostrelle"), { "-r", "in.jpg,out-" + canary + ".png" }, env, temp.getFolder(), err);
    ASSERT_TRUE (child.waitForExit (60000));
    ASSERT_TRUE (WIFSIGNALED (child.status)) << err.loadFileAsString();

    const auto common = home.getChildFile (".config/QuorvantCommon");
    const auto dumps = common.getChildFile ("CrashDumps").findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (dumps.size(), 1);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (dumps[0].loadFileAsData (bytes));
    // The dump's raw bytes are searched, whatever its format.
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_EQ (text.find (canary), std::string::npos);
    EXPECT_EQ (text.find ("OSTRELLE_TEST_CRASH"), std::string::npos);
    EXPECT_EQ (text.find ("HOME=" + home.getFullPathName().toStdString()), std::string::npos);

    // The stack is still there, up to where the start-up block begins.
    SxCrashDumpFile::Dump dump;
    juce::String error;
    // Read back with the dump reader, the stack part must not be empty.
    ASSERT_TRUE (SxCrashDumpFile::readFile (dumps[0], dump, error)) << error;
    EXPECT_GT (dump.stack.getSize(), 0u);

    struct stat s {};
    // Every folder the application made (~/.config included: HOME had none).
    for (auto& folder : { common.getParentDirectory(), common, common.getChildFile ("CrashDumps") })
    {
        // ~/.config, the common folder and the dump folder were all made by the run and must each
        // be 0700; the dump itself must be 0600.
        ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &s), 0);
        EXPECT_EQ (s.st_mode & 0777, 0700u) << folder.getFullPathName();
    }

    ASSERT_EQ (::stat (dumps[0].getFullPathName().toRawUTF8(), &s), 0);
    EXPECT_EQ (s.st_mode & 0777, 0600u);

    // A dump that cannot be written says why, in the words every writer uses: the dump
    // folder is a link to a folder whose parent is missing, or is a file.
    const auto plainFile = temp.getFolder().getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("a file, not a folder"));
    // The dump folder is made a link to a path that cannot be a folder: one whose parent does not
    // exist, and one under a plain file. The crash must then name the reason in the given words.
    const struct { const char* name; juce::File dumps; const char* says; } cases[] = {
        { "home2", temp.getFolder().getChildFile ("missing/dumps"), "the folder does not exist" },
        { "home3", plainFile.getChildFile ("dumps"),                "a part of the folder's path is a file, not a folder" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.says);
        const auto otherHome = temp.getFolder().getChildFile (c.name);
        ASSERT_TRUE (otherHome.getChildFile (".config/QuorvantCommon").createDirectory());
        ASSERT_EQ (::symlink (c.dumps.getFullPathName().toRawUTF8(),
                              otherHome.getChildFile (".config/QuorvantCommon/CrashDumps").getFullPathName().toRawUTF8()), 0);
        // Both cases share one error file, which each spawn truncates, so each check reads only
        // its own run.
        Child failing (binary ("Ostrelle"), { "-r", "in.jpg,out.png" },
                       { { "HOME", otherHome.getFullPathName().toStdString() }, { "OSTRELLE_TEST_CRASH", "segv" } },
                       temp.getFolder(), err);
        ASSERT_TRUE (failing.waitForExit (60000));
        EXPECT_TRUE (err.loadFileAsString().contains (juce::String ("Crash dump: could not be written: ") + c.says)) << err.loadFileAsString();
    }

    // The plain file is left as it was, so nothing was written through the link.
    EXPECT_EQ (plainFile.loadFileAsString(), "a file, not a folder");
}

TEST (AppProcess, TheWindowStartsAndAnswersWithAFifoNamedLikeAPreset)
{
    // A FIFO named like a preset (and its preview) once blocked the message thread for
    // good when the style browser listed the folder at start: the window was mapped,
    // then nothing answered.
    UniqueTempFolder temp ("fifopreset");
    const auto home = temp.getFolder().getChildFile ("home");
    const auto runtime = temp.getFolder().getChildFile ("run");
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);

    // Each of three style folders gets a FIFO with the preset extension, a FIFO with the preview's
    // extension, and a link to /dev/zero; reading any of them would block or never end.
    for (auto* style : { "Patinelle", "Antique Photo", "Faded Time" })
    {
        // createDirectory makes the missing parents, home included.
        const auto folder = home.getChildFile (".config/Ostrelle/EffectPresets").getChildFile (style);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.pre").getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.jpg").getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::symlink ("/dev/zero", folder.getChildFile ("Zero.pre").getFullPathName().toRawUTF8()), 0);
    }

    const auto photo = temp.getFolder().getChildFile ("answered.jpg");
    document_test::writePhotograph (photo, 64, 48);
    const std::map<std::string, std::string> env { { "HOME", home.getFullPathName().toStdString() },
                                                   { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() } };
    XDisplay x (currentDisplay());
    ASSERT_NE (x.display, nullptr);

    Child first (binary ("Ostrelle"), {}, env, temp.getFolder(), temp.getFolder().getChildFile ("first.err"));
    ASSERT_FALSE (x.waitForWindow ("Ostrelle").isEmpty()) << temp.getFolder().getChildFile ("first.err").loadFileAsString();

    // A second start hands its photograph over; only a message thread that answers
    // opens it and retitles the window.
    Child second (binary ("Ostrelle"), { "answered.jpg" }, env, temp.getFolder(), temp.getFolder().getChildFile ("second.err"));
    // The hand-over ends the second start with 0, and the retitled window below shows that the
    // first instance's message thread handled it.
    ASSERT_TRUE (second.waitForExit (20000));
    EXPECT_EQ (second.exitCode(), 0) << temp.getFolder().getChildFile ("second.err").loadFileAsString();
    EXPECT_FALSE (x.waitForWindow ("answered.jpg", 20000).isEmpty());
}
