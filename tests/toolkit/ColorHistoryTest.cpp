/*
 * Checks ColorHistoryAddon, which keeps twenty-seven colours, most recent first. It stores them
 * per channel under keys such as red0 and alpha26 in a properties file in the home's configuration
 * folder, and also as SxPropertySet project keys such as ColorRed0 and totalColors. The fixture's
 * ScopedHome is declared before the addon, so the settings file resolves inside the temporary
 * home. The tests cover which calls write the file or notify the listener and with which byUser
 * flag, how damaged or unusual files are read and kept aside, and how project counts are bounded.
 * The last test covers splitting and joining comma segment texts.
 */
#include <gtest/gtest.h>

#include "common/ScopedHome.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/ColorHistory.h"
#include "toolkit/controls/SxSegmentText.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    uint32_t packed (int r, int g, int b, int a)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    /** The file's values by key, read with the framework's own properties reader. */
    std::unique_ptr<juce::PropertiesFile> readBack()
    {
        return std::make_unique<juce::PropertiesFile> (ColorHistoryAddon::getSettingsFile(),
                                                       juce::PropertiesFile::Options());
    }

    struct Listener  : ColorHistoryChangedCallback
    {
        // Records each notification's list together with whether the change came from the user.
        void colorHistoryChanged (std::vector<uint32_t> c, bool byUser) override
        {
            lists.push_back (c);
            flags.push_back (byUser);
        }

        std::vector<std::vector<uint32_t>> lists;
        std::vector<bool> flags;
    };

    struct ColorHistoryTest  : ::testing::Test
    {
        ScopedHome home;
        ColorHistoryAddon history;
    };
}

TEST_F (ColorHistoryTest, LoadingCreatesNothingAndAddingWritesTheFileBesideTheSettings)
{
    // With no file, loading leaves twenty-seven zero entries and creates nothing; only a change
    // writes the file.
    history.loadFromSettingsFile();
    const auto file = ColorHistoryAddon::getSettingsFile();
    EXPECT_EQ (file, home.folder.getFolder().getChildFile (".config/Ostrelle/Color History.plist"));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (history.getColors(), std::vector<uint32_t> (27, 0));

    // 0x0000ffff unpacks as alpha 255, red 255, green 0 and blue 0, which gives the expected keys;
    // slots 0 to 26 are all written and none beyond.
    history.addColor (0x0000ffff);
    ASSERT_TRUE (file.existsAsFile());
    auto props = readBack();
    EXPECT_EQ (props->getIntValue ("red0", -1), 255);
    EXPECT_EQ (props->getIntValue ("green0", -1), 0);
    EXPECT_EQ (props->getIntValue ("alpha0", -1), 255);
    EXPECT_TRUE (props->containsKey ("alpha26"));
    EXPECT_FALSE (props->containsKey ("alpha27"));

    // The same colour again: not even the file's time changes.
    const auto before = file.loadFileAsString();
    // A second addon adding the colour that is already first must neither rewrite the text nor
    // touch the back-dated modification time.
    file.setLastModificationTime (juce::Time (2000, 0, 1, 0, 0));
    ColorHistoryAddon again;
    again.loadFromSettingsFile();
    again.addColor (0x0000ffff);
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (file.getLastModificationTime().getYear(), 2000);
}

TEST_F (ColorHistoryTest, AddKeepsTwentySevenMostRecentFirstAndRemoveSkipsTheMovedNeighbour)
{
    Listener listener;
    history.loadFromSettingsFile();
    history.setListener (&listener);

    // Twenty-eight adds into twenty-seven slots drop the oldest, colour 1, leaving 28 first and 2
    // last; each add notifies with byUser true.
    for (int i = 1; i <= 28; ++i)
        history.addColor (packed (i, 0, 0, 255));

    auto colors = history.getColors();
    ASSERT_EQ (colors.size(), 27u);
    EXPECT_EQ (colors[0], packed (28, 0, 0, 255));
    EXPECT_EQ (colors[26], packed (2, 0, 0, 255));
    EXPECT_EQ (listener.lists.size(), 28u);
    EXPECT_TRUE (listener.flags.back());

    history.setColors ({ 1, 2, 3, 7, 7, 7, 8 });
    EXPECT_EQ (listener.lists.size(), 28u);     // setColors tells nobody
    // Of the three adjacent 7s, two are removed and one stays; the list is padded with zeros back
    // to its seven entries.
    history.removeColor (7);
    EXPECT_EQ (history.getColors(), (std::vector<uint32_t> { 1, 2, 3, 7, 8, 0, 0 }));
    history.removeColor (99);
    // setColors added no notification, so the two removals together brought exactly one.
    EXPECT_EQ (listener.lists.size(), 29u);

    history.reset();
    EXPECT_EQ (history.getColors(), std::vector<uint32_t> (27, 0));
    auto props = readBack();
    int keys = 0;

    // Only keys made of channel-name letters and digits are counted: 27 slots times four channels
    // gives 108, and each reads 0 after reset.
    for (auto& key : props->getAllProperties().getAllKeys())
    {
        if (key.containsOnly ("redgreenblualph0123456789"))
        {
            ++keys;
            EXPECT_EQ (props->getValue (key), "0") << key;
        }
    }

    EXPECT_EQ (keys, 108);
}

TEST_F (ColorHistoryTest, DamagedFilesReadAsLowBytesOrZero)
{
    const auto file = ColorHistoryAddon::getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    struct Case { const char* name; const char* text; uint32_t first; };
    // Each case writes raw text and checks slots 0 and 1; numbers keep only their low byte, so 300
    // reads 44, -1 reads 255 and 99999999999 reads 255, while text that is not a number reads 0.
    const Case cases[] = {
        { "not XML", "red0=255", 0 },
        { "out of range and not numbers",
          "<PROPERTIES><VALUE name=\"red0\" val=\"300\"/><VALUE name=\"green0\" val=\"-1\"/>"
          "<VALUE name=\"blue0\" val=\"abc\"/><VALUE name=\"alpha0\" val=\"99999999999\"/></PROPERTIES>",
          packed (300 & 255, 255, 0, (int) (99999999999LL & 255)) },
        { "nested beyond reason", "<PROPERTIES><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
          "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
          "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithText (c.text));
        // The same addon is reloaded on each case and must still yield twenty-seven entries,
        // whatever the previous case left.
        history.loadFromSettingsFile();
        const auto colors = history.getColors();
        ASSERT_EQ (colors.size(), 27u);
        EXPECT_EQ (colors[0], c.first);
        EXPECT_EQ (colors[1], 0u);
    }

    // A save over an unreadable file replaces it with the properties form.
    history.addColor (packed (1, 2, 3, 4));
    // Adding after a damaged load rewrites the file in the properties form the framework reader
    // accepts.
    EXPECT_EQ (readBack()->getIntValue ("alpha0"), 4);
}

TEST_F (ColorHistoryTest, UnreadableFilesAreKeptAsideAndFailedSavesReported)
{
    const auto file = ColorHistoryAddon::getSettingsFile();
    const auto folder = file.getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());

    // A damaged file is moved aside before the next change writes a new one.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"red0\" val=\"1\"/>"));
    // An unclosed file counts as damaged and its kept-aside name is reported at load time; the
    // move itself comes with the next save and keeps the original bytes.
    history.loadFromSettingsFile();
    EXPECT_EQ (history.getKeptAsideFile(), folder.getChildFile ("Color History.plist.bad"));
    history.addColor (packed (1, 2, 3, 4));
    EXPECT_TRUE (history.getLastSaveError().isEmpty());
    EXPECT_EQ (folder.getChildFile ("Color History.plist.bad").loadFileAsString(), "<PROPERTIES><VALUE name=\"red0\" val=\"1\"/>");
    EXPECT_EQ (readBack()->getIntValue ("alpha0"), 4);

    // A FIFO, a link to /dev/zero and a folder in its place: no wait, each kept aside.
    int kept = 1;

    // A FIFO without a writer blocks an open for reading and /dev/zero never ends, so the load
    // must avoid reading either, and the next save must still create a regular file.
    for (const auto make : { 0, 1, 2 })
    {
        SCOPED_TRACE (make);
        ASSERT_TRUE (file.deleteFile());

        if (make == 0)       ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        else if (make == 1)  ASSERT_EQ (::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()), 0);
        else                 ASSERT_TRUE (file.getChildFile ("inside").create());

        const auto started = juce::Time::getMillisecondCounterHiRes();
        history.loadFromSettingsFile();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
        // The plain .bad name is already taken by the first damaged file, so the later ones get
        // the suffixes 1, 2 and 3 in turn.
        EXPECT_EQ (history.getKeptAsideFile().getFileName(), "Color History.plist.bad." + juce::String (kept++));
        EXPECT_EQ (history.getColors(), std::vector<uint32_t> (27, 0));
        history.addColor (packed (9, 9, 9, 9));
        EXPECT_TRUE (file.existsAsFile());
    }

    // 100,000 values: read in linear time, the cells the grids show taken.
    juce::MemoryOutputStream big;
    big << "<PROPERTIES>";

    // 25,000 indices times four channels make 100,000 values; only slots 0 to 26 are taken, and
    // slot 26 reads 26 % 256 = 26 in each channel.
    for (int i = 0; i < 25000; ++i)
        for (auto* channel : { "red", "green", "blue", "alpha" })
            big << "<VALUE name=\"" << channel << i << "\" val=\"" << (i % 256) << "\"/>";

    big << "</PROPERTIES>";
    ASSERT_TRUE (file.replaceWithData (big.getData(), big.getDataSize()));
    history.loadFromSettingsFile();
    EXPECT_EQ (history.getColors()[26], packed (26, 26, 26, 26));

    // Nowhere to write (the application's folder is a file): the failure is told.
    ASSERT_TRUE (folder.deleteRecursively());
    // With a file where the folder should be, the save cannot create the settings file.
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    // The colour must be new, because re-adding the first colour skips the write and no error
    // would appear.
    history.addColor (packed (200, 1, 2, 3));     // a colour the history does not hold yet
    EXPECT_TRUE (history.getLastSaveError().isNotEmpty());
    EXPECT_FALSE (history.saveToSettingsFile());
}

TEST_F (ColorHistoryTest, ProjectKeysRoundTripAndTheCountIsBoundedByTheEntries)
{
    Listener listener;
    history.setListener (&listener);

    SxPropertySet thirty;
    thirty.setIntValue ("totalColors", 30);

    for (int i = 0; i < 30; ++i)
    {
        thirty.setIntValue ("ColorRed" + juce::String (i), i);
        thirty.setIntValue ("ColorAlpha" + juce::String (i), 255);
    }

    struct Case { const char* name; juce::String total; size_t expected; };
    const Case cases[] = { { "absent", {}, 27 }, { "30 with 30 entries", "30", 30 },
                           { "huge", "2147483647", 30 }, { "negative", "-1", 0 }, { "small", "3", 3 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SxPropertySet set (thirty);

        // An empty text in the table stands for removing the key altogether.
        if (c.total.isEmpty())
            set.removeValue ("totalColors");
        else
            set.setValue ("totalColors", c.total);

        history.loadFromPropertySet (set);
        EXPECT_EQ (history.getColors().size(), c.expected);
        // Project loads notify with byUser false; calling back() also requires that a notification
        // arrived.
        EXPECT_FALSE (listener.flags.back());
    }

    // A huge count over a set with no entries stays at the capacity.
    SxPropertySet bare;
    bare.setValue ("totalColors", "2147483647");
    // With no entries at all, a huge count yields the twenty-seven zero slots rather than none.
    history.loadFromPropertySet (bare);
    EXPECT_EQ (history.getColors(), std::vector<uint32_t> (27, 0));

    history.setColors ({ packed (1, 2, 3, 4), packed (250, 251, 252, 253) });
    SxPropertySet saved;
    // Only the two held colours are saved, so totalColors is 2 and ColorBlue1 holds the second
    // colour's 252.
    history.saveToPropertySet (saved);
    EXPECT_EQ (saved.getIntValue ("totalColors"), 2);
    EXPECT_EQ (saved.getIntValue ("ColorBlue1"), 252);
    ColorHistoryAddon other;
    other.loadFromPropertySet (saved);
    EXPECT_EQ (other.getColors(), history.getColors());

    // A 30-entry project leaves keys up to 29 in the file; the next start reads 27.
    history.loadFromPropertySet (thirty);
    EXPECT_TRUE (readBack()->containsKey ("red29"));
    other.loadFromSettingsFile();
    // A settings load reads at most twenty-seven slots, so red26 gives the last entry.
    EXPECT_EQ (other.getColors().size(), 27u);
    EXPECT_EQ (other.getColors()[26], packed (26, 0, 0, 255));
}

TEST (SegmentText, SplitsOnCommaRunsAndPadsShortTexts)
{
    struct Case { juce::String text; juce::StringArray tokens; };
    // A run of commas splits once and a trailing run adds no token, while a leading run gives an
    // empty first token; inner spaces are kept, and some short inputs are padded with single-space
    // tokens as listed.
    const Case cases[] = {
        { "a,b", { "a", "b" } },
        { ",,a,,b,,", { "", "a", "b" } },
        { "solo", { "solo", " ", " " } },
        { "", { " ", " " } },
        { ",,,,", { "", " ", " " } },
        { " x , y", { " x ", " y" } },
    };

    for (auto& c : cases)
        EXPECT_EQ (splitSegmentText (c.text), c.tokens) << c.text;

    // Joining puts a comma between tokens and drops empty ones.
    EXPECT_EQ (joinSegmentTexts ({ "a", "b" }), "a,b");
    EXPECT_EQ (joinSegmentTexts ({ "", "b", "c" }), "b,c");
    // 3334 segments, each ending in a comma, give 3334 tokens and none for the trailing comma.
    EXPECT_EQ (splitSegmentText (juce::String::repeatedString ("ab,", 3334)).size(), 3334);
}
