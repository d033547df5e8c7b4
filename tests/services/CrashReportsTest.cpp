/*
 * Checks SxCrashReports' start-up check. It lists the dump files under a folder, subfolders
 * included but links never followed. It compares their names with the names kept in a record file,
 * asks one question when any are new, sends one new dump on a yes, and records every listed name
 * whichever way the question is answered. CheckFixture gives each test a fresh dump folder and
 * record file, and swaps the question and the send for lambdas that count and collect. That way
 * runCheck can be driven with no window and no network. Later tests cover the upload form for
 * special files, a damaged record, and a full checkAtStart against a loopback server.
 */
#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "common/ScopedHome.h"
#include "common/SpecialFiles.h"
#include "common/UniqueTempFolder.h"
#include "core/storage/SxSettingsFile.h"
#include "services/SxCrashReports.h"

#include <X11/Xlib.h>

namespace
{
    // Returning 0 swallows the X error, so a missing window-manager atom on a bare display does
    // not end the test process.
    int ignoreXError (Display*, XErrorEvent*)   { return 0; }

    /** A dump folder and a record file in a fresh folder, with a question that
        counts how often it was asked and a send that records what it got. */
    struct CheckFixture
    {
        UniqueTempFolder root { "ostrelle-crashreports" };
        juce::File dumps = root.getFolder().getChildFile ("CrashDumps");
        // The record sits in a subfolder that does not exist yet, so setRecord creates its parent
        // before writing.
        juce::File record = root.getFolder().getChildFile ("QuorvantCommon/Crashes.plist");
        int questions = 0;
        juce::String lastQuestion;
        // This is the value the stubbed question returns: true means the user agreed to send.
        bool answer = true;
        juce::Array<juce::File> sent;

        CheckFixture()                          { dumps.createDirectory(); }

        void addDump (const juce::String& name)
        {
            dumps.getChildFile (name).replaceWithText ("dump " + name);
        }

        // The whole text goes under one key, so cases can hand the record any separators, or none
        // at all.
        void setRecord (const juce::String& text)
        {
            juce::StringPairArray values;
            values.set ("crashDumpNames", text);
            record.getParentDirectory().createDirectory();
            ASSERT_TRUE (SxSettingsFile::write (record, values));
        }

        juce::String recordText() const
        {
            juce::StringPairArray values;
            SxSettingsFile::read (record, values);
            return values["crashDumpNames"];
        }

        SxCrashReports::CheckResult run()
        {
            SxCrashReports::Check check;
            check.dumpFolder = dumps;
            check.recordFile = record;
            // Both lambdas capture the fixture by pointer, so they are valid only while the
            // fixture lives, which covers the synchronous runCheck call.
            check.askToSend = [this] (const juce::String& question) { ++questions; lastQuestion = question; return answer; };
            check.send = [this] (const juce::File& f) { sent.add (f); };
            return SxCrashReports::runCheck (check);
        }
    };
}

TEST (CrashReports, OneQuestionSendsTheFirstNewDumpAndRecordsEveryName)
{
    CheckFixture f;
    f.setRecord ("abc.dmp");

    for (auto* name : { "abc.dmp", "DEF.DMP", "n1.dmp", "n2.dmp" })
        f.addDump (name);

    // Trace: abc.dmp is already known, so DEF.DMP, n1.dmp and n2.dmp are new (3). One question is
    // asked, DEF.DMP alone is sent, and the record then holds all four names.
    const auto result = f.run();
    EXPECT_EQ (f.questions, 1);
    ASSERT_EQ (f.sent.size(), 1);
    EXPECT_EQ (f.sent[0].getFileName(), "DEF.DMP");

    // The question says what the report holds and where the file is, to be looked at.
    EXPECT_TRUE (f.lastQuestion.startsWith (SxCrashReports::questionMessage));
    EXPECT_TRUE (f.lastQuestion.contains (f.sent[0].getFullPathName())) << f.lastQuestion;
    EXPECT_TRUE (f.lastQuestion.contains ("registers")) << f.lastQuestion;
    EXPECT_TRUE (f.lastQuestion.contains ("without the program's arguments and environment")) << f.lastQuestion;
    EXPECT_EQ (result.newDumps.size(), 3);
    EXPECT_TRUE (result.recorded);
    EXPECT_EQ (SxCrashReports::splitNames (f.recordText()), juce::StringArray ({ "abc.dmp", "DEF.DMP", "n1.dmp", "n2.dmp" }));

    // Nothing new: no question, nothing sent, the record unchanged.
    const auto again = f.run();
    EXPECT_EQ (f.questions, 1);
    EXPECT_EQ (f.sent.size(), 1);
    EXPECT_FALSE (again.asked);
    EXPECT_EQ (SxCrashReports::splitNames (f.recordText()).size(), 4);
}

TEST (CrashReports, CancelRecordsAndSendsNothing)
{
    CheckFixture f;
    f.answer = false;
    f.addDump ("a.dmp");
    f.addDump ("sub/b.dmp");
    f.dumps.getChildFile ("sub").createDirectory();
    f.addDump ("sub/b.dmp");

    const auto result = f.run();
    EXPECT_EQ (f.questions, 1);
    EXPECT_TRUE (f.sent.isEmpty());
    EXPECT_EQ (result.newDumps.size(), 2);   // subfolders are searched too
    // The record keeps bare file names, so the dump in the subfolder is stored as b.dmp.
    EXPECT_EQ (SxCrashReports::splitNames (f.recordText()), juce::StringArray ({ "a.dmp", "b.dmp" }));

    // A refusal still records the names, so the second run sees nothing new and asks nothing.
    f.run();
    EXPECT_EQ (f.questions, 1);
}

TEST (CrashReports, NamesAreComparedWholeIgnoringCase)
{
    struct Case { const char* record; const char* dump; bool isNew; };
    // Each row pairs a record text with one dump name. A name is new only if no whole entry
    // matches it, ignoring case. "/" splits entries, as "x.dmp/abc.dmp" shows, while run-together
    // names stay one entry.
    const Case cases[] = {
        { "ba.dmp",          "a.dmp",   true  },    // inside a longer known name
        { "abc.dmp",         "bc.dmp",  true  },
        { "ABC.DMP",         "abc.dmp", false },    // letter case only
        { "x.dmp/abc.dmp",   "abc.dmp", false },
        { "",                "abc.dmp", true  },
        { "abc.dmpdef.dmp",  "def.dmp", true  },    // not a separated list: one long name
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.record + juce::String (" / ") + c.dump);
        CheckFixture f;
        f.setRecord (c.record);
        f.addDump (c.dump);
        const auto result = f.run();
        EXPECT_EQ (result.asked, c.isNew);
        EXPECT_EQ (f.sent.size(), c.isNew ? 1 : 0);
    }
}

TEST (CrashReports, MissingFolderAsksNothingAndKeepsTheRecord)
{
    CheckFixture f;
    f.setRecord ("old.dmp");
    // With the dump folder gone, the check still reports recorded and leaves the old record text
    // as it was.
    f.dumps.deleteRecursively();

    const auto result = f.run();
    EXPECT_FALSE (result.asked);
    EXPECT_EQ (f.questions, 0);
    EXPECT_TRUE (result.recorded);
    EXPECT_EQ (f.recordText(), "old.dmp");
}

TEST (CrashReports, UnsafeNamesAreRecordedButNeverSent)
{
    CheckFixture f;

    // Quote, backslash, CR and LF make a name unsendable, yet the name is still counted as new and
    // recorded. Only e.dmp goes out.
    for (auto* name : { "a\"x.dmp", "b\\x.dmp", "c\rx.dmp", "d\nx.dmp", "e.dmp" })
        f.addDump (name);

    const auto result = f.run();
    EXPECT_EQ (result.newDumps.size(), 5);
    EXPECT_EQ (f.questions, 1);
    ASSERT_EQ (f.sent.size(), 1);
    EXPECT_EQ (f.sent[0].getFileName(), "e.dmp");
    EXPECT_EQ (SxCrashReports::splitNames (f.recordText()).size(), 5);

    // A UUID-style .dmp name passes. An empty name and a 256-character name do not.
    EXPECT_TRUE (SxCrashReports::isSafeDumpName ("0123abcd-0000-4000-8000-00000000beef.dmp"));
    EXPECT_FALSE (SxCrashReports::isSafeDumpName (""));
    EXPECT_FALSE (SxCrashReports::isSafeDumpName (juce::String::repeatedString ("x", 256)));
}

TEST (CrashReports, LinksInTheFolderAreNotFollowed)
{
    CheckFixture f;
    UniqueTempFolder outside ("ostrelle-outside");
    const auto secret = outside.getFolder().getChildFile ("secret.txt");
    secret.replaceWithText ("private");
    // A link to a file and a link to a folder both sit inside the dump folder. Neither is listed,
    // so there is no question.
    ASSERT_TRUE (secret.createSymbolicLink (f.dumps.getChildFile ("link.dmp"), true));
    ASSERT_TRUE (outside.getFolder().createSymbolicLink (f.dumps.getChildFile ("linkedFolder"), true));

    const auto result = f.run();
    EXPECT_TRUE (result.newDumps.isEmpty());
    EXPECT_EQ (f.questions, 0);
}

TEST (CrashReports, TheUploadCarriesARegularDumpAndNothingOfAPipeADeviceOrAHugeFile)
{
    // A FIFO named like a dump is listed like one: reading it for the upload once
    // waited for a writer for good, and a link to /dev/zero read without end.
    CheckFixture f;
    f.addDump ("plain.dmp");
    ASSERT_TRUE (specialfiles::makeFifo (f.dumps.getChildFile ("pipe.dmp")));
    ASSERT_TRUE (specialfiles::makeZeroLink (f.dumps.getChildFile ("zero.dmp")));
    // A 1 GiB sparse file whose first bytes are "MDMP" stands for an oversized dump.
    ASSERT_TRUE (specialfiles::makeSparse (f.dumps.getChildFile ("huge.dmp"), (juce::int64) 1 << 30, "MDMP", 4));

    // The form always carries one file entry under the dump's name. Only the regular file gives
    // its bytes; the pipe, the link to /dev/zero and the huge file give empty data.
    const struct { const char* name; const char* carries; } cases[] = {
        { "plain.dmp", "dump plain.dmp" },
        { "pipe.dmp",  "" },
        { "zero.dmp",  "" },
        { "huge.dmp",  "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto form = SxCrashReports::makeUploadForm (f.dumps.getChildFile (c.name), "Ostrelle");
        ASSERT_EQ (form.files.size(), 1u);
        EXPECT_EQ (form.files[0].filename, c.name);
        EXPECT_EQ (form.files[0].data.toString(), c.carries);
    }
}

TEST (CrashReports, DamagedRecordIsKeptAsideAndEveryDumpIsNew)
{
    CheckFixture f;
    f.record.getParentDirectory().createDirectory();
    // A cut-off XML record cannot be read. The check moves it aside as Crashes.plist.bad, treats
    // a.dmp as new, and writes a fresh record.
    f.record.replaceWithText ("<PROPERTIES><VALUE name=\"crashDumpNames\" val=\"a.dmp");
    f.addDump ("a.dmp");

    const auto result = f.run();
    EXPECT_TRUE (result.asked);
    EXPECT_TRUE (f.record.getSiblingFile ("Crashes.plist.bad").existsAsFile());
    EXPECT_EQ (f.recordText(), "a.dmp");
}

TEST (CrashReports, TheRealCheckUploadsToTheAddressInTheSettings)
{
    ScopedHome home;
    LoopbackHttpServer server;
    const auto dumps = home.config().getChildFile ("QuorvantCommon/CrashDumps");
    dumps.createDirectory();
    dumps.getChildFile ("11111111-2222-4333-8444-555555555555.dmp").replaceWithText ("dump");

    EXPECT_EQ (SxCrashReports::recordFile(), home.config().getChildFile ("QuorvantCommon/Crashes.plist"));

    // A bare virtual display lacks some window-manager atoms; the framework forgives
    // that only inside an application object.
    XSetErrorHandler (ignoreXError);

    // The question is a modal box: answered here by pressing its OK button as soon as
    // it shows.
    bool pressed = false;
    // The timer fires inside the modal loop of the question box. It finds the AlertWindow on the
    // desktop, checks its title, and closes it with result 1, which stands for OK.
    juce::Timer::callAfterDelay (200, [&pressed]
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            {
                EXPECT_EQ (box->getName(), SxCrashReports::questionTitle);
                box->exitModalState (1);
                pressed = true;
            }
    });

    juce::PropertiesFile::Options options;
    options.applicationName = "test";
    juce::PropertiesFile settings (home.folder.getFolder().getChildFile ("settings.xml"), options);
    // The upload address comes from the settings, so the real check can be pointed at the loopback
    // server.
    settings.setValue (SxCrashReports::uploadAddressKey, juce::String (server.url ("/style/js/emailcrashvtwo.php")));

    // The call returns only after the box is closed and the upload is done. The server should then
    // hold exactly one request naming the dump.
    SxCrashReports::checkAtStart (dumps, settings, "Ostrelle");
    EXPECT_TRUE (pressed);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_NE (requests[0].body.find ("filename=\"11111111-2222-4333-8444-555555555555.dmp\""), std::string::npos);
    EXPECT_TRUE (SxCrashReports::recordFile().existsAsFile());

    // A settings file with no address key falls back to defaultUploadAddress.
    juce::PropertiesFile defaults (home.folder.getFolder().getChildFile ("empty.xml"), options);
    EXPECT_EQ (defaults.getValue (SxCrashReports::uploadAddressKey, SxCrashReports::defaultUploadAddress),
               "https://www.quorvant.com/style/js/emailcrashvtwo.php");
}
