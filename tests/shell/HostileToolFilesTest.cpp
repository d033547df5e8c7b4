#include <gtest/gtest.h>

#include "document/DocumentTestSupport.h"
#include "common/SpecialFiles.h"
#include "common/UniqueTempFolder.h"

// Hostile files through the built tool and application, each run in a process of its
// own: every one ends (a run still going after the limit is killed and fails the
// test), without a sanitizer report (which fails the exit status), and a refusal says
// why.

namespace
{
    juce::File binary (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
    }

    struct Run
    {
        int exitCode = -1;
        juce::String output;
        bool ended = false;
    };

    /** Runs the program with HOME in the folder; a run past maxSeconds is killed.
        (timeout stays in the foreground: otherwise it kills itself with its group and
        the framework reads a killed process as exit code 0.) */
    Run run (const juce::File& folder, const char* program, const juce::StringArray& args, int maxSeconds = 60)
    {
        const auto home = folder.getChildFile ("home");
        home.createDirectory();

        juce::StringArray command { "env", "HOME=" + home.getFullPathName(), "DISPLAY=",
                                    "timeout", "--foreground", "-s", "KILL", juce::String (maxSeconds),
                                    binary (program).getFullPathName() };
        command.addArray (args);

        juce::ChildProcess child;
        Run result;

        if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;

        result.output = child.readAllProcessOutput();
        child.waitForProcessToFinish (10000);
        result.exitCode = (int) child.getExitCode();
        result.ended = result.exitCode != 137 && result.exitCode != 124;
        return result;
    }

    juce::String nested (const char* open, const char* close, int depth)
    {
        return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
    }
}

TEST (HostileToolFiles, DeepJsonIsRefusedByEveryCommandThatReadsEvents)
{
    UniqueTempFolder temp ("hostiletool");
    const auto& f = temp.getFolder();
    const auto deep = f.getChildFile ("deep.json");
    ASSERT_TRUE (deep.replaceWithText (nested ("[", "]", 52500)));
    document_test::writePhotograph (f.getChildFile ("in.jpg"), 32, 24);
    const auto p = [&] (const char* name) { return f.getChildFile (name).getFullPathName(); };

    const juce::StringArray commands[] = {
        { "tool-replay", "--tool", "brush", "--events", p ("deep.json"), "--out", p ("o.png") },
        { "addon-replay", "--addon", "brush", "--events", p ("deep.json"), "--image", p ("in.jpg"), "--out", p ("o.png") },
        { "stroke-render", p ("deep.json"), p ("o.png"), "--mask" },
        { "stroke-save", p ("deep.json"), p ("o.xml") },
        { "canvas-replay", p ("deep.json"), "64", "64", p ("o.pgm") },
        { "placed-save", p ("deep.json"), p ("o.xml") },
    };

    for (auto& args : commands)
    {
        SCOPED_TRACE (args[0].toStdString());
        const auto r = run (f, "sxtool", args);
        EXPECT_TRUE (r.ended);
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_TRUE (r.output.contains ("nested too deeply")) << r.output;
    }
}

TEST (HostileToolFiles, EllipseFilesThatNeverEndOrHoldNoNumbersAreRefused)
{
    UniqueTempFolder temp ("hostiletool");
    const auto& f = temp.getFolder();
    const auto p = [&] (const char* name) { return f.getChildFile (name).getFullPathName(); };

    // Nine bytes the framework's parser looped on for ever, and nesting that overflowed
    // its stack.
    ASSERT_TRUE (f.getChildFile ("nine.xml").replaceWithText ("<a><?p?>b"));
    ASSERT_TRUE (f.getChildFile ("deep.xml").replaceWithText (nested ("<a>", "</a>", 29218)));

    for (auto* name : { "nine.xml", "deep.xml" })
    {
        SCOPED_TRACE (name);
        const auto r = run (f, "sxtool", { "ellipse-load", p (name), "--size", "64x48" });
        EXPECT_TRUE (r.ended);
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_TRUE (r.output.contains ("not XML")) << r.output;
    }

    // A stored ellipse, then the same with a radius of 1e308 and of NaN: left out.
    auto saved = run (f, "sxtool", { "ellipse-save", "--size", "64x48", "--ellipse", "32,24,10,8", p ("good.xml") });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    const auto good = f.getChildFile ("good.xml").loadFileAsString();
    const auto loaded = run (f, "sxtool", { "ellipse-load", p ("good.xml"), "--size", "64x48" });
    EXPECT_TRUE (loaded.output.contains ("numberEllipses: 1")) << loaded.output;

    for (auto* radius : { "1e308", "nan" })
    {
        SCOPED_TRACE (radius);
        // The value after the radius key, whatever the writer's layout.
        const auto at = good.indexOf ("ellipseRadiusXValue");
        ASSERT_GE (at, 0) << good;
        const auto begin = good.indexOf (at, "<string>") + 8;
        const auto end = good.indexOf (begin, "</string>");
        ASSERT_GT (begin, at + 8) << good;
        ASSERT_GT (end, begin) << good;
        const auto bad = good.substring (0, begin) + radius + good.substring (end);
        ASSERT_TRUE (f.getChildFile ("bad.xml").replaceWithText (bad));

        const auto r = run (f, "sxtool", { "ellipse-load", p ("bad.xml"), "--size", "64x48" });
        EXPECT_TRUE (r.ended);
        EXPECT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("numberEllipses: 0")) << r.output;
        EXPECT_TRUE (r.output.contains ("refusedEllipses: 1")) << r.output;
    }
}

TEST (HostileToolFiles, CanvasEventsFarAwayOrBeyondAnyNumberAreRefused)
{
    UniqueTempFolder temp ("hostiletool");
    const auto& f = temp.getFolder();
    const auto events = f.getChildFile ("events.json");

    for (auto* far : { "1e7", "1e30", "-1e30" })
    {
        SCOPED_TRACE (far);
        ASSERT_TRUE (events.replaceWithText (juce::String ("[{\"type\":\"down\",\"x\":1,\"y\":1},{\"type\":\"drag\",\"x\":") + far
                                             + ",\"y\":2},{\"type\":\"up\"}]"));
        const auto r = run (f, "sxtool", { "canvas-replay", events.getFullPathName(), "64", "64", f.getChildFile ("o.pgm").getFullPathName() });
        EXPECT_TRUE (r.ended);
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_TRUE (r.output.contains ("must be a number within")) << r.output;
    }

    // A point beyond the finite range is no number at all.
    ASSERT_TRUE (events.replaceWithText ("[{\"type\":\"down\",\"x\":1e999,\"y\":1}]"));
    const auto r = run (f, "sxtool", { "canvas-replay", events.getFullPathName(), "64", "64", f.getChildFile ("o.pgm").getFullPathName() });
    EXPECT_EQ (r.exitCode, 1) << r.output;
    EXPECT_TRUE (r.output.contains ("finite")) << r.output;
}

TEST (HostileToolFiles, SpecialFilesAreRefusedByEveryReaderWithoutWaiting)
{
    UniqueTempFolder temp ("hostiletool");
    const auto& f = temp.getFolder();

    int n = 0;

    for (auto& kind : specialfiles::hostileKinds())
    {
        SCOPED_TRACE (kind.name);
        const auto dir = f.getChildFile ("kind" + juce::String (++n));
        ASSERT_TRUE (dir.createDirectory());
        const auto p = [&] (const char* name) { return dir.getChildFile (name).getFullPathName(); };

        // Named as each reader's own files; the folders hold one of them.
        for (auto* name : { "x.pre", "x.zwl", "x.dmp", "x.xml", "x.prop", "shading.xml", "x.jpg", ".QuorImg.dat" })
            ASSERT_TRUE (kind.make (dir.getChildFile (name)));

        const bool sparse = kind.make == specialfiles::makeSparseGigabyte;
        struct Case { juce::StringArray args; int exitCode; const char* says; };
        const Case cases[] = {
            { { "preset-list", dir.getFullPathName() }, 0, nullptr },    // the listing leaves it out
            { { "preset-thumb", p ("x.pre"), p ("o.png") }, 1, nullptr },
            // Special files are not listed; the sparse one is, and gives no colours.
            { { "palettes", dir.getFullPathName() }, 0, sparse ? "palette: 0 " : "palettes: 0" },
            { { "crash-dump", p ("x.dmp") }, 1, nullptr },
            { { "stroke-load", p ("x.xml") }, 1, nullptr },
            { { "propset-read", p ("x.prop") }, -1, nullptr },
            { { "shading-load", p ("shading.xml") }, 1, "cannot read" },
            { { "load", p ("x.jpg") }, 1, nullptr },
            { { "color-history", "load-set", p ("x.xml") }, 1, sparse ? "too large" : "not a regular file" },
            // The exchange's request file in the folder.
            { { "host-decode", dir.getFullPathName() }, 1, sparse ? nullptr : "not a regular file" },
            // The document's reader (the window's and the batch's) names the reason.
            { { "open", p ("x.jpg") }, 1, sparse ? "Could not open" : "not a regular file" },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.args[0].toStdString());
            const auto r = run (f, "sxtool", c.args, 30);
            EXPECT_TRUE (r.ended) << r.output;

            // Never a crash or a sanitizer's report (exit codes above 1).
            if (c.exitCode >= 0)
            {
                EXPECT_EQ (r.exitCode, c.exitCode) << r.output;
            }
            else
            {
                EXPECT_LE (r.exitCode, 1) << r.output;
            }

            if (c.says != nullptr)
            {
                EXPECT_TRUE (r.output.contains (c.says)) << r.output;
            }
        }

        // The batch refuses it as its photograph, says why, and writes nothing.
        const auto batch = run (f, "Ostrelle", { "-r", p ("x.jpg") + "," + p ("out.jpg") }, 30);
        EXPECT_TRUE (batch.ended) << batch.output;
        EXPECT_EQ (batch.exitCode, 1) << batch.output;
        EXPECT_TRUE (batch.output.contains (sparse ? "Could not open" : "not a regular file")) << batch.output;
        EXPECT_FALSE (dir.getChildFile ("out.jpg").exists());
    }
}

TEST (HostileToolFiles, ProgressiveJpegsWithoutDcAreRefusedAndCmykIsEdited)
{
    UniqueTempFolder temp ("hostiletool");
    const auto& f = temp.getFolder();
    const auto* data = std::getenv ("OSTRELLE_TEST_DATA");
    ASSERT_NE (data, nullptr);
    const auto corpus = juce::File (data).getChildFile ("corpus/jpeg");

    for (auto* name : { "progressive-ac-first-13000.jpg", "progressive-ac-first-11585.jpg" })
    {
        SCOPED_TRACE (name);
        const auto in = corpus.getChildFile (name);
        ASSERT_TRUE (in.copyFileTo (f.getChildFile ("in.jpg")));

        const auto loaded = run (f, "sxtool", { "load", in.getFullPathName() });
        EXPECT_TRUE (loaded.ended);
        EXPECT_EQ (loaded.exitCode, 1) << loaded.output;

        const auto batch = run (f, "Ostrelle", { "-r", f.getChildFile ("in.jpg").getFullPathName() + "," + f.getChildFile ("out.jpg").getFullPathName() });
        EXPECT_TRUE (batch.ended);
        EXPECT_NE (batch.exitCode, 0) << batch.output;
        EXPECT_LE (batch.exitCode, 2) << batch.output;
        EXPECT_FALSE (f.getChildFile ("out.jpg").exists());
        EXPECT_TRUE (batch.output.isNotEmpty());
    }

    // A valid 1 x 1 CMYK picture with an Adobe marker: its whole-file check once wrote
    // past its row.
    const auto strip = run (f, "sxtool", { "jpeg-edit", corpus.getChildFile ("valid-cmyk-adobe-1x1.jpg").getFullPathName(),
                                           f.getChildFile ("stripped.jpg").getFullPathName(), "strip" });
    EXPECT_EQ (strip.exitCode, 0) << strip.output;
    EXPECT_TRUE (f.getChildFile ("stripped.jpg").existsAsFile());
}
