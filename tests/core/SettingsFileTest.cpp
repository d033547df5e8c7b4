#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "common/UnprivilegedUser.h"
#include "core/storage/SxSettingsFile.h"
#include "core/storage/SxSafeFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The per-user settings files: what comes back equals what went in, damaged or
// hostile files are refused without hanging and kept aside under numbered names.

namespace
{
    using Status = SxSettingsFile::Status;

    struct Folder
    {
        UniqueTempFolder unique { "sx_settings" };
        juce::File dir = unique.getFolder();

        juce::File file (const char* name) const    { return dir.getChildFile (name); }

        int countNamesStartingWith (const juce::String& prefix) const
        {
            int n = 0;

            for (auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
                n += f.getFileName().startsWith (prefix) ? 1 : 0;

            return n;
        }

        bool hasTemporaryFiles() const
        {
            for (auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false))
                if (f.getFileName().startsWith (SxSafeFile::temporaryPrefix))
                    return true;

            return false;
        }
    };

    const juce::File corpusFolder (const char* family)
    {
        const auto* data = std::getenv ("OSTRELLE_TEST_DATA");
        return data != nullptr ? juce::File (data).getChildFile ("corpus").getChildFile (family) : juce::File();
    }
}

TEST (SettingsFile, EveryKeyAndValueComesBackByteForByteAndSavingNeverGrows)
{
    Folder folder;
    const auto file = folder.file ("Ostrelle.plist");

    juce::String long100k;

    for (int i = 0; i < 10000; ++i)
        long100k << "0123456789";

    juce::String escapedMarkup;

    for (int i = 0; i < 40000; ++i)
        escapedMarkup << "<a>";

    const struct { const char* key; juce::String value; } cases[] = {
        { "empty",            "" },
        { "blanks",           "  leading and trailing  " },
        { "lineBreaks",       "one\ntwo\r\nthree\rfour\tfive" },
        { "markup",           "<a><b x=\"1\"/></a>" },
        { "entities",         "&amp; &lt; & < > \" ' ]]>" },
        { "control",          juce::String::fromUTF8 ("bell\x07 nul-free \x01\x1f") },
        { "nonCharacter",     juce::String::fromUTF8 ("\xef\xbf\xbe and \xef\xbf\xbf") },
        { "unicode",          juce::String::fromUTF8 ("caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\xb7") },
        { "windowSavedState", "fs 0 0 1024 601" },
        { "long",             long100k },
        { "deepMarkup",       escapedMarkup },
        { "key with spaces & <marks>", "v" },
        { "startupLayerSettings", "<?xml version=\"1.0\"?>\n<SET><VALUE name=\"a\" val=\"1\"/></SET>" },
    };

    juce::StringPairArray values (false);

    for (auto& c : cases)
        values.set (c.key, c.value);

    ASSERT_TRUE (SxSettingsFile::write (file, values));
    const auto firstBytes = file.getSize();

    juce::StringPairArray read (false);
    ASSERT_EQ (SxSettingsFile::read (file, read), Status::ok);
    ASSERT_EQ (read.size(), values.size());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        ASSERT_TRUE (read.containsKey (c.key));
        EXPECT_EQ (std::string (read[c.key].toRawUTF8()), std::string (c.value.toRawUTF8()));
    }

    // A file holding a value of 40,000 escaped tags (the framework took it for XML and
    // overflowed its stack saving it) reads and saves as the text it is.
    juce::StringPairArray markup (false);
    ASSERT_EQ (SxSettingsFile::read (corpusFolder ("settings").getChildFile ("valid-escaped-markup-40000.plist"), markup), Status::ok);
    EXPECT_EQ (markup["k"], escapedMarkup);
    const auto copy = folder.file ("markup.plist");
    ASSERT_TRUE (SxSettingsFile::write (copy, markup));
    EXPECT_LE (copy.getSize(), corpusFolder ("settings").getChildFile ("valid-escaped-markup-40000.plist").getSize() + 64);

    // Saved again and again: the same bytes, never more.
    for (int round = 0; round < 3; ++round)
    {
        juce::StringPairArray again (false);
        ASSERT_EQ (SxSettingsFile::read (file, again), Status::ok);
        ASSERT_TRUE (SxSettingsFile::write (file, again));
        EXPECT_EQ (file.getSize(), firstBytes);
    }

    // Private to the user, and no temporary file left behind.
    struct stat st {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0600u);
    EXPECT_FALSE (folder.hasTemporaryFiles());
}

TEST (SettingsFile, ReadsWhatTheFrameworkWroteAndManyValuesInLinearTime)
{
    Folder folder;
    const auto file = folder.file ("framework.plist");

    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile framework (file, options);
        framework.setValue ("plain", "text & <marks>");
        framework.setValue ("number", 42);
        framework.setValue ("xml", "<SET><VALUE name=\"a\" val=\"1\"/></SET>");   // saved as a child element
        ASSERT_TRUE (framework.save());
    }

    juce::StringPairArray read (false);
    ASSERT_EQ (SxSettingsFile::read (file, read), Status::ok);
    EXPECT_EQ (read["plain"], "text & <marks>");
    EXPECT_EQ (read["number"], "42");
    EXPECT_EQ (read["xml"], "<SET><VALUE name=\"a\" val=\"1\"/></SET>");

    // 300,000 values (about 10 MB): read, written and read again. Adding them one by
    // one, as before, took minutes.
    juce::MemoryOutputStream big;
    big << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    for (int i = 0; i < 300000; ++i)
        big << "  <VALUE name=\"key" << i << "\" val=\"value " << i << "\"/>\n";

    big << "</PROPERTIES>\n";
    ASSERT_LT ((juce::int64) big.getDataSize(), SxSettingsFile::maxFileBytes);
    ASSERT_EQ (SxSettingsFile::parse (big.getData(), big.getDataSize(), read), Status::ok);
    EXPECT_EQ (read.size(), 300000);
    EXPECT_EQ (read["key299999"], "value 299999");
}

TEST (SettingsFile, AValueHoldingMixedContentIsWrittenBackAsText)
{
    // An element after a text run, with attributes past the wrapping width: the
    // framework's single-line format wrote a null line break for it.
    const juce::String text = "<PROPERTIES><VALUE name=\"n\"><a>t<b c=\"" + juce::String::repeatedString ("x", 70)
                              + "\" d=\"1\"/></a></VALUE><VALUE name=\"m\"><SET a=\"1\"><V/></SET></VALUE></PROPERTIES>";
    juce::StringPairArray read (false);
    ASSERT_EQ (SxSettingsFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), read), Status::ok);

    const auto value = juce::parseXML (read["n"]);
    ASSERT_NE (value, nullptr);
    ASSERT_NE (value->getChildByName ("b"), nullptr);
    EXPECT_EQ (value->getChildByName ("b")->getStringAttribute ("d"), "1");
    EXPECT_EQ (read["m"], "<SET a=\"1\"><V/></SET>");
}

TEST (SettingsFile, HostileFilesAreRefusedWithoutHangingAndKeptAsideUnderNewNames)
{
    Folder folder;
    const auto file = folder.file ("Ostrelle.plist");

    struct Case { juce::String name; std::function<void()> make; };
    std::vector<Case> cases;

    // The reproducers: deep nesting and values nested deeper than any settings file
    // holds. (The processing instruction the framework's parser looped on is a
    // well-formed document without values: it reads as empty settings.)
    for (auto& reproducer : corpusFolder ("settings").findChildFiles (juce::File::findFiles, false, "*.plist"))
        if (! reproducer.getFileName().startsWith ("valid"))
            cases.push_back ({ reproducer.getFileName(), [=] { ASSERT_TRUE (reproducer.copyFileTo (file)); } });

    ASSERT_GE (cases.size(), 2u);

    cases.push_back ({ "empty", [=] { ASSERT_TRUE (file.replaceWithText ("")); } });
    cases.push_back ({ "cut short", [=] { ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=")); } });
    cases.push_back ({ "another document", [=] { ASSERT_TRUE (file.replaceWithText ("<SET/>")); } });
    cases.push_back ({ "bad base-64", [=] { ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"k\" val64=\"x\"/></PROPERTIES>")); } });
    cases.push_back ({ "a FIFO", [=] { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); } });
    cases.push_back ({ "a link to /dev/zero", [=] { ASSERT_EQ (::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()), 0); } });
    cases.push_back ({ "a link to itself", [=] { ASSERT_EQ (::symlink ("Ostrelle.plist", file.getFullPathName().toRawUTF8()), 0); } });
    cases.push_back ({ "a folder", [=] { ASSERT_TRUE (file.getChildFile ("inside").create()); } });
    cases.push_back ({ "larger than the cap (sparse)", [=]
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::ftruncate (fd, (off_t) 1 << 30), 0);
        ::close (fd);
    } });

    int kept = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        c.make();

        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::StringPairArray values (false);
        values.set ("untouched", "yes");
        juce::String reason;
        EXPECT_EQ (SxSettingsFile::read (file, values, &reason), Status::unreadable);
        EXPECT_TRUE (reason.isNotEmpty());
        EXPECT_EQ (values["untouched"], "yes");
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);

        // Each one gets a name of its own: none replaces an earlier kept copy.
        const auto aside = SxSettingsFile::keepAside (file);
        const auto expected = file.getFullPathName() + ".bad" + (kept == 0 ? juce::String() : "." + juce::String (kept));
        EXPECT_EQ (aside.getFullPathName(), expected);
        EXPECT_FALSE (file.exists() || file.isSymbolicLink());
        ++kept;
    }

    EXPECT_EQ (folder.countNamesStartingWith ("Ostrelle.plist.bad"), kept);
    juce::StringPairArray none;
    EXPECT_EQ (SxSettingsFile::read (file, none), Status::missing);
}

TEST (SettingsFile, AFailedWriteLeavesWhatWasThereAndNoTemporaryFile)
{
    Folder folder;
    juce::StringPairArray values (false);
    values.set ("k", "v");

    // A folder in the file's place is not replaced.
    const auto blocked = folder.file ("blocked.plist");
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("keep.txt").replaceWithText ("keep"));
    juce::String error;
    EXPECT_FALSE (SxSettingsFile::write (blocked, values, &error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ (blocked.getChildFile ("keep.txt").loadFileAsString(), "keep");

    // A folder that cannot be written: the old file stays as it was.
    const auto file = folder.file ("settings.plist");
    ASSERT_TRUE (file.replaceWithText ("old"));
    ASSERT_EQ (::chmod (folder.dir.getFullPathName().toRawUTF8(), 0500), 0);

    runAsUnprivilegedUser (folder.dir, [&]
    {
        juce::String reason;
        EXPECT_FALSE (SxSettingsFile::write (file, values, &reason));
        EXPECT_TRUE (reason.isNotEmpty());
        EXPECT_EQ (file.loadFileAsString(), "old");
    });

    ::chmod (folder.dir.getFullPathName().toRawUTF8(), 0700);
    EXPECT_FALSE (folder.hasTemporaryFiles());
}

TEST (SettingsFile, ADanglingLinkIsWrittenThroughOrRefusedNamingItAndAlwaysStaysALink)
{
    Folder folder;
    juce::StringPairArray values (false);
    values.set ("k", "v");

    const auto readLink = [] (const juce::File& link)
    {
        char buffer[1024];
        const auto n = ::readlink (link.getFullPathName().toRawUTF8(), buffer, sizeof (buffer));
        return n > 0 ? juce::String::fromUTF8 (buffer, (int) n) : juce::String();
    };

    // The settings kept elsewhere, their copy not there (yet): nothing to read or keep
    // aside, and the first save makes the file the link names, private, the link kept.
    ASSERT_TRUE (folder.file ("dotfiles").createDirectory());
    const auto link = folder.file ("Ostrelle.plist");
    ASSERT_EQ (::symlink ("dotfiles/Ostrelle.plist", link.getFullPathName().toRawUTF8()), 0);

    juce::StringPairArray read (false);
    juce::String reason;
    EXPECT_EQ (SxSettingsFile::read (link, read, &reason), Status::missing) << reason;
    ASSERT_TRUE (SxSettingsFile::write (link, values));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (readLink (link), "dotfiles/Ostrelle.plist");

    const auto target = folder.file ("dotfiles/Ostrelle.plist");
    struct stat st {};
    ASSERT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE (S_ISREG (st.st_mode));
    EXPECT_EQ (st.st_mode & 0777, 0600u);
    ASSERT_EQ (SxSettingsFile::read (link, read), Status::ok);
    EXPECT_EQ (read["k"], "v");

    // A link into a folder that is not there (an unmounted disk, a removed folder): no
    // folder is made there and the link is not replaced; the write is refused, naming
    // the link, and nothing is left beside it.
    const auto lost = folder.file ("Lost.plist");
    ASSERT_EQ (::symlink ("/nowhere/at/all/Lost.plist", lost.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (SxSettingsFile::read (lost, read), Status::missing);
    juce::String error;
    EXPECT_FALSE (SxSettingsFile::write (lost, values, &error));
    EXPECT_TRUE (error.contains (lost.getFullPathName())) << error;
    EXPECT_TRUE (lost.isSymbolicLink());
    EXPECT_EQ (readLink (lost), "/nowhere/at/all/Lost.plist");
    EXPECT_FALSE (juce::File ("/nowhere").exists());
    EXPECT_FALSE (folder.hasTemporaryFiles());
}
