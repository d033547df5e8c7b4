/*
 * Tests the plist dictionary, a dict element whose children alternate key and value elements.
 * Setters fill it, getters read it by name or by pair index, and it loads from and saves to text
 * and files. Getters by name scan every child, values included, and return the element after the
 * first match, so duplicate keys and matching values follow that rule. A failed load keeps the
 * previous contents.
 */
#include <gtest/gtest.h>

#include "core/storage/SxPlistDictionary.h"

TEST (PlistDictionary, SettersAppendAndGettersScanEveryChild)
{
    SxPlistDictionary d;
    EXPECT_TRUE (d.isValid());
    // Setting a key again appends a second pair rather than replacing the first.
    d.setString ("a", "x");
    d.setString ("a", "y");
    d.setInt ("i", -12);
    d.setFloat ("f", 0.25f);
    d.setBool ("t", true);
    d.setBool ("n", false);

    EXPECT_EQ (d.getElement().toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<dict><key>a</key><string>x</string><key>a</key><string>y</string>"
               "<key>i</key><integer>-12</integer><key>f</key><float>0.25</float>"
               "<key>t</key><bool>1</bool><key>n</key><bool>0</bool></dict>");

    EXPECT_EQ (d.getString ("a"), "x");               // the first of a key set twice
    EXPECT_EQ (d.getInt ("i"), -12);
    EXPECT_EQ (d.getFloat ("f"), 0.25f);
    EXPECT_TRUE (d.getBool ("t"));
    EXPECT_FALSE (d.getBool ("n"));
    EXPECT_EQ (d.getString ("missing"), "");
    EXPECT_EQ (d.getInt ("missing"), 0);
    EXPECT_EQ (d.getFloat ("missing"), 0.0f);
    EXPECT_FALSE (d.getBool ("missing"));

    // Values are scanned like keys: the value "x" matches, and the key after it is its value.
    EXPECT_EQ (d.getString ("x"), "a");

    // The children here are key k, string v, key v, string w. The search for 'v' stops at the
    // string v and returns the key after it.
    SxPlistDictionary e;
    e.setString ("k", "v");
    e.setString ("v", "w");
    EXPECT_EQ (e.getString ("v"), "v");
    EXPECT_EQ (e.getString ("w"), "");               // last child: no follower
}

TEST (PlistDictionary, BoolValues)
{
    struct Case { const char* xml; bool value; };

    // 'true' and 'TRUE' read as true, and 'false' ends the search as false even when a later pair
    // is true. Any other text skips to the next match, where '1' reads as true.
    const Case cases[] =
    {
        { "<dict><key>b</key><string>true</string></dict>",                              true },
        { "<dict><key>b</key><string>TRUE</string></dict>",                              true },
        { "<dict><key>b</key><string>false</string><key>b</key><string>1</string></dict>", false },
        // Text that is neither moves the search on to the next match.
        { "<dict><key>b</key><string>yes</string><key>b</key><string>1</string></dict>",   true },
        { "<dict><key>b</key><string>maybe</string></dict>",                             false },
    };

    for (auto& c : cases)
    {
        SxPlistDictionary d;
        ASSERT_TRUE (d.loadFromXmlText (c.xml));
        EXPECT_EQ (d.getBool ("b"), c.value) << c.xml;
    }
}

TEST (PlistDictionary, GettersByIndexReachEveryPair)
{
    SxPlistDictionary d;
    d.setString ("a", "first");
    d.setInt ("b", 7);
    d.setString ("c", "TRUE");
    // getNumPairs counts key and value pairs, not child elements.
    EXPECT_EQ (d.getNumPairs(), 3);

    EXPECT_EQ (d.getStringAt (0), "first");
    EXPECT_EQ (d.getIntAt (1), 7);
    EXPECT_EQ (d.getFloatAt (1), 7.0f);
    // getBoolAt accepts the text TRUE, and text such as 'first' reads as false.
    EXPECT_TRUE (d.getBoolAt (2));
    EXPECT_FALSE (d.getBoolAt (0));

    // Negative and past-the-end indexes give each type's default value.
    for (int index : { -1, 3, 100 })
    {
        EXPECT_EQ (d.getStringAt (index), "");
        EXPECT_EQ (d.getIntAt (index), 0);
        EXPECT_EQ (d.getFloatAt (index), 0.0f);
        EXPECT_FALSE (d.getBoolAt (index));
    }
}

TEST (PlistDictionary, LoadingText)
{
    struct Case { const char* text; bool ok; const char* value; };

    // A plist root is searched for its first dict child, skipping others such as an empty array,
    // and the dict tag matches in any case. Text with no dict, or no XML at all, fails to load and
    // leaves 'old' in place.
    const Case cases[] =
    {
        { "<plist version=\"1.0\"><dict><key>k</key><string>from plist</string></dict></plist>", true,  "from plist" },
        { "<DICT><key>k</key><string>root</string></DICT>",                                        true,  "root" },
        { "<plist><array/><Dict><key>k</key><integer>3</integer></Dict></plist>",                  true,  "3" },
        { "<plist><array/></plist>",                                                               false, "old" },
        { "this is not xml",                                                                       false, "old" },
        { "",                                                                                      false, "old" },
    };

    for (auto& c : cases)
    {
        SxPlistDictionary d;
        d.setString ("k", "old");
        EXPECT_EQ (d.loadFromXmlText (c.text), c.ok) << c.text;
        EXPECT_EQ (d.getString ("k"), c.value) << c.text;
    }
}

TEST (PlistDictionary, Files)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto file = folder.getFile().getChildFile ("notification.plist");

    SxPlistDictionary d;
    d.setString ("title", "Hello & welcome");
    d.setInt ("count", 3);
    ASSERT_TRUE (d.saveToFile (file.getFullPathName()));

    const auto text = file.loadFileAsString();
    // The saved text opens with an XML declaration, a plist DOCTYPE and CRLF line ends, and the
    // dict is the root element with no plist wrapper.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n<dict>"));
    EXPECT_FALSE (text.contains ("<plist"));

    SxPlistDictionary back;
    ASSERT_TRUE (back.loadFromFile (file.getFullPathName()));
    EXPECT_EQ (back.getFilePath(), file.getFullPathName());
    // The ampersand survives the save and the load.
    EXPECT_EQ (back.getString ("title"), "Hello & welcome");
    EXPECT_EQ (back.getInt ("count"), 3);

    // A missing file changes nothing but the path; a failed write is reported.
    const auto missing = folder.getFile().getChildFile ("none").getFullPathName();
    EXPECT_FALSE (back.loadFromFile (missing));
    EXPECT_EQ (back.getFilePath(), missing);
    EXPECT_EQ (back.getInt ("count"), 3);
    // A file in a folder that does not exist cannot be written, and saveToFile reports the
    // failure.
    EXPECT_FALSE (d.saveToFile (folder.getFile().getChildFile ("no/such/folder.plist").getFullPathName()));

    // The temporary file was turned into a folder, so it is removed here along with its contents.
    folder.getFile().deleteRecursively();
}
