/*
 * Tests SxPropertySet's stored forms and ownership rules. The binary stream is a pair count
 * written by writeInt, followed by each key and value as writeString output, and hex literals pin
 * it byte for byte. The XML form is plist text that also carries image lists, which are restored
 * as images rather than pairs. Binary files add a four-byte magic, with gzip for the compressed
 * variant. Other tests cover reference-counted images shared by copies, child sets copied by
 * value, typed and nested values, and XML refused for depth or entity declarations before it is
 * parsed.
 */
#include <gtest/gtest.h>

#include "core/storage/SxPropertySet.h"

namespace
{
    juce::String hexOf (const juce::MemoryBlock& block)
    {
        // Group size 0 gives one unbroken hex string, matching the test literals.
        return juce::String::toHexString (block.getData(), (int) block.getSize(), 0);
    }

    juce::MemoryBlock bytesFromHex (const juce::String& hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    }

    SxPropertySet setOf (std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        // Pairs are inserted in list order, and that order shows in both pairsText and the stream
        // bytes.
        SxPropertySet set;

        for (auto& p : pairs)
            set.setStringValue (juce::String::fromUTF8 (p.first), juce::String::fromUTF8 (p.second));

        return set;
    }

    juce::String pairsText (SxPropertySet& set)
    {
        juce::StringArray lines;
        auto& pairs = set.getAllProperties();

        // Keys and values share indices, so pairs are listed in stored order.
        for (int i = 0; i < pairs.size(); ++i)
            lines.add (pairs.getAllKeys()[i] + "=" + pairs.getAllValues()[i]);

        return lines.joinIntoString (";");
    }

    SxImageRgbaBytes* smallColourImage (uint32_t seed)
    {
        // Returned with one reference, which belongs to the caller. Each test later calls release
        // on it.
        auto* image = SxImageRgbaBytes::create (3, 2);

        for (int i = 0; i < 6; ++i)
            image->pixels[i] = SxPixel::fromWord (seed * 2654435761u + (uint32_t) i * 40503u);

        return image;
    }

    SxImageAlphaByte* smallAlphaImage()
    {
        auto* image = SxImageAlphaByte::create (2, 2);

        // Values 7, 67, 127 and 187.
        for (int i = 0; i < 4; ++i)
            image->data[i] = (uint8_t) (i * 60 + 7);

        return image;
    }
}

//==============================================================================
TEST (PropertySet, StreamFormBytes)
{
    struct Case { SxPropertySet set; const char* hex; };

    const Case cases[] =
    {
        { setOf ({}),                              "00000000" },
        { setOf ({ { "a", "1" } }),                "0100000061003100" },
        { setOf ({ { "b", "" }, { "a", "x" } }),   "020000006200006100" "7800" },
        // UTF-8 bytes, no length prefixes.
        { setOf ({ { "\xc3\xa9", "\xe2\x82\xac" } }), "01000000c3a900e282ac00" },
    };

    for (auto& c : cases)
    {
        // toBinaryData and writeToStream must produce identical bytes.
        EXPECT_EQ (hexOf (c.set.toBinaryData()), c.hex);

        juce::MemoryOutputStream out;
        EXPECT_TRUE (c.set.writeToStream (out));
        EXPECT_EQ (hexOf (out.getMemoryBlock()), c.hex);
    }

    // Setting an existing key replaces its value in place.
    auto set = setOf ({ { "a", "1" }, { "b", "2" } });
    set.setStringValue ("a", "3");
    // Key a keeps its first position after its value is replaced.
    EXPECT_EQ (hexOf (set.toBinaryData()), "02000000610033006200320" "0");
}

TEST (PropertySet, ReadingTheStreamForm)
{
    // complete is the expected return of readFromStream. pairs is what the set holds even after a
    // failed read.
    struct Case { const char* hex; const char* pairs; bool complete; };

    const Case cases[] =
    {
        { "00000000",                                 "",                true  },
        { "0100000061003100",                         "a=1",             true  },
        { "02000000003100620000",                     "b=",              true  },  // empty key dropped, empty value kept
        { "050000006100310062003200",                 "a=1;b=2",         false },  // count 5, two pairs
        { "ffffffff61003100",                         "",                false },  // negative count
        { "0100",                                     "",                false },  // no whole count
        { "01000000610031",                           "a=1",             false },  // last string ends with the data
        { "0100000061",                               "a=",              false },
        { "ffffff7f",                                 "",                false },  // huge count, no data
        { "01000000c3a900e282ac00",                   "\xc3\xa9=\xe2\x82\xac", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.hex);
        SxPropertySet set;
        // The true argument makes the stream keep its own copy, since the block from bytesFromHex
        // is a temporary.
        juce::MemoryInputStream in (bytesFromHex (c.hex), true);
        // A read that runs out early returns false but keeps every pair read so far, including a
        // key whose value was cut short.
        EXPECT_EQ (set.readFromStream (in), c.complete);
        EXPECT_EQ (pairsText (set), juce::String::fromUTF8 (c.pairs));
    }
}

TEST (PropertySet, StreamReadingKeepsPairsAndStopsAtItsEnd)
{
    // Existing pairs stay; equal keys are replaced.
    auto set = setOf ({ { "a", "old" }, { "z", "kept" } });
    juce::MemoryOutputStream out;
    setOf ({ { "a", "new" }, { "b", "2" } }).writeToStream (out);
    // A trailing word, used to show where reading stops.
    out.writeInt (0x12345678);

    // No copy is needed here because out outlives in.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    EXPECT_TRUE (set.readFromStream (in));
    // Merging keeps z, replaces a in place and appends b.
    EXPECT_EQ (pairsText (set), "a=new;z=kept;b=2");

    // The source is left just after the set, so what follows can be read.
    EXPECT_EQ (in.readInt(), 0x12345678);

    // Values much longer than the read chunk arrive whole.
    SxPropertySet big;
    // One million characters.
    const auto longValue = juce::String::repeatedString ("0123456789", 100000);
    big.setStringValue ("long", longValue);
    big.setStringValue ("after", "x");
    const auto data = big.toBinaryData();

    SxPropertySet back;
    juce::MemoryInputStream bigIn (data, false);
    EXPECT_TRUE (back.readFromStream (bigIn));
    EXPECT_EQ (back.getValue ("long"), longValue);
    EXPECT_EQ (back.getValue ("after"), "x");
    // Nothing past the set remains unread.
    EXPECT_TRUE (bigIn.isExhausted());
}

TEST (PropertySet, InvalidUtf8IsReadWithoutHarm)
{
    SxPropertySet set;
    juce::MemoryInputStream in (bytesFromHex ("01000000f0006bffc3"), true);
    // Invalid bytes make the read report failure, yet one pair still lands in the set.
    EXPECT_FALSE (set.readFromStream (in));
    EXPECT_EQ (set.getAllProperties().size(), 1);
}

//==============================================================================
TEST (PropertySet, XmlFormText)
{
    struct Case { SxPropertySet set; const char* text; };

    const Case cases[] =
    {
        { setOf ({}),                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict/></plist>" },
        { setOf ({ { "a", "1" } }),     "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict><key>a</key><string>1</string></dict></plist>" },
        { setOf ({ { "k", "" }, { "b", "<&>\"" } }),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict><key>k</key><string></string><key>b</key><string>&lt;&amp;&gt;&quot;</string></dict></plist>" },
        { setOf ({ { "\xc3\xa9", "\xe2\x82\xac" } }),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict><key>&#233;</key><string>&#8364;</string></dict></plist>" },
    };

    for (auto& c : cases)
    {
        // The element name passed here does not appear in the stored text.
        auto xml = c.set.createXml ("ignored");
        // A declaration, one space, then the plist on a single line. Markup characters are escaped
        // as entities, and non-ASCII characters as numeric references.
        EXPECT_EQ (SxPropertySet::storedXmlText (*xml), c.text);

        juce::PropertySet target;
        // Stores that same text as one value inside a juce::PropertySet.
        c.set.saveAsXmlValue (target, "child");
        EXPECT_EQ (target.getValue ("child"), c.text);

        SxPropertySet back;
        ASSERT_TRUE (back.restoreFromXmlValue (target, "child"));
        // const_cast only because pairsText takes a non-const reference.
        EXPECT_EQ (pairsText (back), pairsText (const_cast<SxPropertySet&> (c.set)));
    }
}

TEST (PropertySet, RestoringFromXml)
{
    struct Case { const char* xml; const char* pairs; };

    const Case cases[] =
    {
        { "<plist><dict><key>a</key><string>1</string><key>b</key></dict></plist>",            "a=1;b=" },
        // Element names play no part; Apple-style values are read as text.
        { "<plist><dict><key>n</key><integer>5</integer><key>t</key><true>1</true></dict></plist>", "n=5;t=1" },
        { "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n  <dict>\n    <key>a</key>\n    <string>x y</string>\n  </dict>\n</plist>\n", "a=x y" },
        { "<plist><dict><key>w</key><string> x </string></dict></plist>",                      "w= x " },
        { "<plist><dict><key>a</key><string>1</string><key>a</key><string>2</string></dict></plist>", "a=2" },
        { "<plist/>",                                                                          "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        // The old pair is gone after every case below, so restoring replaces the pairs rather than
        // merging into them.
        auto set = setOf ({ { "old", "gone" } });
        auto xml = SxPropertySet::parseStoredXml (c.xml);
        ASSERT_NE (xml, nullptr);
        // Each key takes the next sibling as its value, whatever its element name. A key with no
        // following value gets an empty value, whitespace inside a value is kept, and a repeated
        // key keeps the last value.
        set.restoreFromXml (*xml);
        EXPECT_EQ (pairsText (set), c.pairs);
    }

    // Text that is not XML, or a missing key, changes nothing.
    juce::PropertySet source;
    source.setValue ("bad", "not xml at all");
    auto set = setOf ({ { "kept", "1" } });
    // Both failures return false and leave the existing pair untouched.
    EXPECT_FALSE (set.restoreFromXmlValue (source, "bad"));
    EXPECT_FALSE (set.restoreFromXmlValue (source, "absent"));
    EXPECT_EQ (pairsText (set), "kept=1");
}

TEST (PropertySet, ImagesTravelInTheXmlForm)
{
    auto* colour = smallColourImage (1);
    auto* alpha = smallAlphaImage();

    auto set = setOf ({ { "k", "v" } });
    set.addImage (colour, "p");
    set.addAlphaImage (alpha, "q");
    // The set holds a reference of its own alongside the caller's.
    EXPECT_EQ (colour->getReferenceCount(), 2);

    auto xml = set.createXml();
    auto* dict = xml->getFirstChildElement();
    juce::StringArray keys;

    // Keys are every other child of the dict, so each step skips over a value element.
    for (auto* e = dict->getFirstChildElement(); e != nullptr; e = e->getNextElement()->getNextElement())
        keys.add (e->getAllSubText());

    EXPECT_EQ (keys.joinIntoString (","), "k,propertyImageCount,propertyImage0_data,propertyPath0,"
                                          "propertyAlphaImageCount,propertyAlphaImage0_data,propertyAlphaPath0");
    // Child 3 is the value of propertyImageCount. The children run key k, value v, then the count
    // key and its value.
    EXPECT_EQ (dict->getChildElement (3)->getAllSubText(), "1");
    EXPECT_EQ (dict->getChildElement (7)->getAllSubText(), "p");

    // Writing the form does not touch the set itself, and the copy it used is gone.
    EXPECT_EQ (pairsText (set), "k=v");
    // The count is back to 2 after writing, so any reference taken while building the XML was
    // dropped again.
    EXPECT_EQ (colour->getReferenceCount(), 2);

    SxPropertySet back;
    back.restoreFromXml (*xml);
    // Count entries come back as pairs, but data and path entries are consumed into the image
    // lists.
    EXPECT_EQ (pairsText (back), "k=v;propertyImageCount=1;propertyAlphaImageCount=1");
    ASSERT_EQ (back.getImages().size(), 1u);
    ASSERT_EQ (back.getAlphaImages().size(), 1u);
    EXPECT_EQ (back.getImagePaths()[0], "p");
    EXPECT_EQ (back.getAlphaImagePaths()[0], "q");
    EXPECT_TRUE (back.getImage ("p")->equals (*colour));
    EXPECT_EQ (std::memcmp (back.getAlphaImage ("q")->data, alpha->data, 4), 0);
    // The restored image is a new object held only by back.
    EXPECT_EQ (back.getImage ("p")->getReferenceCount(), 1);

    // Child sets are not written.
    set.addChildSet (setOf ({ { "c", "1" } }), "child");
    // Neither form includes child sets. The binary form is just k=v.
    EXPECT_EQ (SxPropertySet::storedXmlText (*set.createXml()), SxPropertySet::storedXmlText (*xml));
    EXPECT_EQ (hexOf (set.toBinaryData()), "010000006b007600");

    colour->release();
    alpha->release();
}

TEST (PropertySet, ImagesWithTheSamePathKeepTheirOrder)
{
    auto* first = smallColourImage (1);
    auto* second = smallColourImage (2);

    SxPropertySet set;
    set.addImage (first, "");
    set.addImage (second, "");
    ASSERT_EQ (set.getImages().size(), 2u);
    // Lookup by a shared path returns the first image added.
    EXPECT_EQ (set.getImage (""), first);

    SxPropertySet back;
    back.restoreFromXml (*set.createXml());
    ASSERT_EQ (back.getImages().size(), 2u);
    // Restoring keeps images with equal paths in their original order.
    EXPECT_TRUE (back.getImages()[0]->equals (*first));
    EXPECT_TRUE (back.getImages()[1]->equals (*second));

    first->release();
    second->release();
}

TEST (PropertySet, ForgedImageEntriesInXml)
{
    // A huge count with no entries, and an entry whose data is not an image.
    auto xml = SxPropertySet::parseStoredXml (
        "<plist><dict><key>propertyImageCount</key><string>2000000000</string>"
        "<key>propertyAlphaImageCount</key><string>2</string>"
        "<key>propertyAlphaImage0_data</key><string>5.ABCDEFG</string><key>propertyAlphaPath0</key><string>x</string>"
        "<key>keep</key><string>1</string></dict></plist>");

    SxPropertySet set;
    set.restoreFromXml (*xml);
    // A huge count with no entries creates nothing, and undecodable image data is dropped.
    EXPECT_TRUE (set.getImages().empty());
    EXPECT_TRUE (set.getAlphaImages().empty());
    // The count entries stay as plain pairs, while the bad data entry and its path entry do not.
    EXPECT_EQ (pairsText (set), "propertyImageCount=2000000000;propertyAlphaImageCount=2;keep=1");
}

//==============================================================================
TEST (PropertySet, CopiesShareImagesAndCopyChildSets)
{
    auto* image = smallColourImage (3);
    auto* alpha = smallAlphaImage();

    {
        SxPropertySet set = setOf ({ { "a", "1" } });
        set.addImage (image, "p");
        set.addAlphaImage (alpha, "q");
        set.addChildSet (setOf ({ { "c", "1" } }), "child");
        EXPECT_EQ (image->getReferenceCount(), 2);

        {
            // Copying shares the images, adding one reference to each. Child sets come along as
            // copies.
            SxPropertySet copy (set);
            EXPECT_EQ (image->getReferenceCount(), 3);
            EXPECT_EQ (alpha->getReferenceCount(), 3);
            EXPECT_EQ (copy.getImage ("p"), image);
            EXPECT_EQ (copy.getChildSet ("child").getValue ("c"), "1");
            EXPECT_EQ (pairsText (copy), "a=1");
        }

        // Destroying the copy returns its references.
        EXPECT_EQ (image->getReferenceCount(), 2);

        SxPropertySet other = setOf ({ { "b", "2" } });
        auto* otherImage = smallColourImage (4);
        other.addImage (otherImage, "o");
        // From here the set other holds the only reference to otherImage.
        otherImage->release();

        // Assignment replaces the target's pairs and images entirely and shares the source's
        // images.
        other = set;
        EXPECT_EQ (image->getReferenceCount(), 3);
        EXPECT_EQ (other.getImages().size(), 1u);
        EXPECT_EQ (pairsText (other), "a=1");
        EXPECT_EQ (other.getChildSet ("child").getValue ("c"), "1");

        auto& self = other;
        // Self-assignment leaves reference counts unchanged.
        other = self;
        EXPECT_EQ (image->getReferenceCount(), 3);

        // Assigning one of its own child sets to a set.
        auto parent = setOf ({ { "p", "1" } });
        // The child is a copy of set, so image gains a fourth reference.
        parent.addChildSet (set, "inner");
        // The source is the target's own child, and it must still be read intact while the target
        // is replaced.
        parent = parent.getChildSets()[0];
        EXPECT_EQ (pairsText (parent), "a=1");
        EXPECT_EQ (parent.getChildSet ("child").getValue ("c"), "1");
        EXPECT_EQ (image->getReferenceCount(), 4);
        // Clearing parent drops only its own reference, and other is unaffected.
        parent = SxPropertySet();
        EXPECT_EQ (image->getReferenceCount(), 3);
        EXPECT_EQ (pairsText (other), "a=1");
        EXPECT_EQ (other.getChildSets().size(), 1u);
    }

    // Only the test's own references remain after every set has gone.
    EXPECT_EQ (image->getReferenceCount(), 1);
    EXPECT_EQ (alpha->getReferenceCount(), 1);
    image->release();
    alpha->release();
}

TEST (PropertySet, Lists)
{
    auto* a = smallColourImage (5);
    auto* b = smallColourImage (6);
    auto* c = smallColourImage (7);

    SxPropertySet set;
    set.addImage (a, "a");
    set.addImage (b, "b");
    set.addImage (c, "c");
    // A null image is not added, as the size of 2 after one removal shows.
    set.addImage (nullptr, "none");

    set.removeImage (b);
    // Removal releases the set's reference.
    EXPECT_EQ (b->getReferenceCount(), 1);
    ASSERT_EQ (set.getImages().size(), 2u);
    EXPECT_EQ (set.getImagePaths()[0], "a");
    EXPECT_EQ (set.getImagePaths()[1], "c");
    // Removing an image no longer in the set changes nothing.
    set.removeImage (b);
    EXPECT_EQ (set.getImages().size(), 2u);
    EXPECT_EQ (set.getImage ("c"), c);
    // Path lookup is case-sensitive and returns null when nothing matches.
    EXPECT_EQ (set.getImage ("C"), nullptr);

    auto* alpha = smallAlphaImage();
    set.addAlphaImage (alpha, "m");
    EXPECT_EQ (set.getAlphaImage ("m"), alpha);
    set.removeAlphaImage (alpha);
    EXPECT_EQ (set.getAlphaImage ("m"), nullptr);
    EXPECT_EQ (alpha->getReferenceCount(), 1);

    set.addChildSet (setOf ({ { "x", "1" } }), "n");
    set.addChildSet (setOf ({ { "x", "2" } }), "n");
    // A second child with an existing name is ignored, and the first is kept.
    EXPECT_EQ (set.getChildSets().size(), 1u);
    EXPECT_EQ (set.getChildSet ("n").getValue ("x"), "1");
    // A missing name returns an empty set, not an error.
    EXPECT_EQ (set.getChildSet ("missing").getAllProperties().size(), 0);

    for (auto* i : { a, b, c })
        i->release();

    alpha->release();
}

TEST (PropertySet, TypedValues)
{
    SxPropertySet set;
    set.setIntValue ("i", -5);
    set.setFloatValue ("f", 0.5f);
    set.setFloatValue ("g", 0.1f);
    set.setFloatValue ("w", 3.0f);
    set.setBoolValue ("t", true);
    set.setBoolValue ("n", false);
    // As the expectations show, the braces list alpha first. The colour is stored as four separate
    // keys, c.r, c.g, c.b and c.a.
    set.setColourValue ("c", SxPixel { 4, 1, 2, 3 });

    // Floats go through a double conversion, so 0.1f shows its full double digits, 3.0f prints as
    // 3.0, and bools as 1 or 0.
    EXPECT_EQ (pairsText (set), "i=-5;f=0.5;g=" + juce::var ((double) 0.1f).toString()
                                  + ";w=3.0;t=1;n=0;c.r=1;c.g=2;c.b=3;c.a=4");
    EXPECT_EQ ((float) set.getDoubleValue ("g", 0.0), 0.1f);

    set.setIntValue ("c.g", 300);
    set.removeValue ("c.b");
    // Each channel is read on its own. A missing channel falls back to the default's channel, and
    // a large value keeps only its low byte.
    const auto c = set.getColourValue ("c", SxPixel { 40, 10, 20, 30 });
    EXPECT_EQ (c.r, 1);
    EXPECT_EQ (c.g, 44);     // low 8 bits of 300
    EXPECT_EQ (c.b, 30);     // the default's channel
    EXPECT_EQ (c.a, 4);

    // Keys are case-sensitive.
    EXPECT_EQ (set.getIntValue ("I", 7), 7);
}

TEST (PropertySet, NestedSets)
{
    auto inner = setOf ({ { "mPt1.x", "1.5" } });
    SxPropertySet outer;
    // The child is stored as its XML text. The third argument does not show in that text.
    outer.setPropertySetValue ("child", inner, "anything");
    EXPECT_TRUE (outer.getValue ("child").startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist>"));
    EXPECT_EQ (outer.getPropertySetValue ("child").getValue ("mPt1.x"), "1.5");
    EXPECT_EQ (outer.getPropertySetValue ("missing").getAllProperties().size(), 0);

    // A set nested twice still reads back.
    SxPropertySet top;
    // Two levels of nesting means XML escaped inside XML, and both levels must still parse.
    top.setPropertySetValue ("outer", outer);
    EXPECT_EQ (top.getPropertySetValue ("outer").getPropertySetValue ("child").getValue ("mPt1.x"), "1.5");
}

//==============================================================================
TEST (PropertySet, FileForms)
{
    // The temporary file serves only as a unique path, turned into a folder and removed at the
    // end.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto file = folder.getFile().getChildFile ("set.bin");
    const auto set = setOf ({ { "a", "1" }, { "long", juce::String::repeatedString ("ab", 5000).toRawUTF8() } });

    ASSERT_TRUE (set.saveAsBinary (file, false));
    juce::MemoryBlock content;
    file.loadFileAsData (content);
    // The plain file is the four-byte magic followed by exactly the binary form.
    EXPECT_EQ (content.getSize(), 4 + set.toBinaryData().getSize());
    EXPECT_EQ (std::memcmp (content.getData(), "PROP", 4), 0);
    EXPECT_EQ (std::memcmp (content.begin() + 4, set.toBinaryData().getData(), content.getSize() - 4), 0);
    EXPECT_EQ (pairsText (*SxPropertySet::loadFromBinaryFile (file)), pairsText (const_cast<SxPropertySet&> (set)));

    ASSERT_TRUE (set.saveAsBinary (file, true));
    content.reset();
    file.loadFileAsData (content);
    EXPECT_EQ (std::memcmp (content.getData(), "CPRP", 4), 0);
    // The repeated value compresses well, so the gzip body stays small.
    EXPECT_LT (content.getSize(), 200u);
    {
        juce::MemoryInputStream zipped (content.begin() + 4, content.getSize() - 4, false);
        juce::GZIPDecompressorInputStream inflated (zipped);
        juce::MemoryBlock plain;
        inflated.readIntoMemoryBlock (plain);
        EXPECT_EQ (plain, set.toBinaryData());
    }
    EXPECT_EQ (pairsText (*SxPropertySet::loadFromBinaryFile (file)), pairsText (const_cast<SxPropertySet&> (set)));

    // Any other magic is followed by the plain form.
    file.replaceWithData ("XXXX\x01\0\0\0k\0v\0", 12);
    EXPECT_EQ (pairsText (*SxPropertySet::loadFromBinaryFile (file)), "k=v");

    // Damaged compressed data and missing files give what could be read, or nothing.
    file.replaceWithData ("CPRP\x78\x9c\x01\x02", 8);
    // Loading never returns null: damaged or missing files give an empty set.
    EXPECT_EQ (SxPropertySet::loadFromBinaryFile (file)->getAllProperties().size(), 0);
    EXPECT_EQ (SxPropertySet::loadFromBinaryFile (folder.getFile().getChildFile ("none"))->getAllProperties().size(), 0);

    // A write that cannot happen reports false and leaves nothing behind.
    EXPECT_FALSE (set.saveAsBinary (folder.getFile().getChildFile ("missing").getChildFile ("x.bin"), false));
    folder.getFile().deleteRecursively();
}

//==============================================================================
TEST (PropertySet, HostileXmlIsRefusedBeforeParsing)
{
    // depth copies of the opening tag, then as many closings.
    const auto nested = [] (int depth, const juce::String& open)
    {
        return juce::String::repeatedString (open, depth) + juce::String::repeatedString ("</a>", depth);
    };

    const auto plistWith = [] (const juce::String& inner)
    {
        return "<plist><dict><key>k</key><string>v</string>" + inner + "</dict></plist>";
    };

    struct Case { const char* name; juce::String text; bool parses; };

    const Case cases[] =
    {
        // The framework's parser runs out of stack on these.
        { "deep nesting",                 nested (200000, "<a>"),                               false },
        { "deep nesting, fake closings",  nested (200000, "<a x=\"/>\">"),                      false },
        { "just deep enough",             plistWith (nested (500, "<a>")),                      true  },
        { "one level too deep",           nested (513, "<a>"),                                  false },
        { "many siblings",                plistWith (juce::String::repeatedString ("<true/>", 5000)), true },
        { "markup in comments and CDATA", plistWith ("<!--" + nested (2000, "<a>") + "--><![CDATA[" + nested (2000, "<a>") + "]]>"), true },
        { "self-referring entity",        "<!DOCTYPE p [<!ENTITY a \"&a;\">]><plist><dict><key>&a;</key></dict></plist>", false },
        { "entity expansion",             "<!DOCTYPE p [<!eNtItY a \"xxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;\">]><p>&b;</p>", false },
        { "Apple plist",                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict><key>k</key><string>v</string></dict></plist>", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SxPropertySet::parseStoredXml (c.text) != nullptr, c.parses);

        juce::PropertySet source;
        source.setValue ("set", c.text);
        auto set = setOf ({ { "kept", "1" } });
        // restoreFromXmlValue gives the same verdict as the parser, and refused text leaves the
        // set's pairs untouched.
        EXPECT_EQ (set.restoreFromXmlValue (source, "set"), c.parses);

        if (! c.parses)
            EXPECT_EQ (pairsText (set), "kept=1");
        else
            EXPECT_EQ (set.getValue ("k"), "v");
    }
}

TEST (PropertySet, ManyPairsAndImageEntries)
{
    // Files from elsewhere may hold a great many pairs; they are read in one pass.
    constexpr int numPairs = 20000;
    juce::MemoryOutputStream stream;
    // Built with the same calls as writeToStream: the count first, then key and value strings.
    stream.writeInt (numPairs);
    juce::MemoryOutputStream xml;
    // A forged count with no image data, followed by 20000 path entries without data.
    xml << "<plist><dict><key>propertyImageCount</key><string>2000000000</string>";

    for (int i = 0; i < numPairs; ++i)
    {
        stream.writeString ("k" + juce::String (i));
        stream.writeString (juce::String (i));
        xml << "<key>propertyPath" << i << "</key><string>p</string>";
    }

    xml << "<key>propertyImage7_data</key><string>1.A</string><key>keep</key><string>1</string></dict></plist>";

    SxPropertySet set;
    juce::MemoryInputStream in (stream.getData(), stream.getDataSize(), false);
    EXPECT_TRUE (set.readFromStream (in));
    EXPECT_EQ (set.getAllProperties().size(), numPairs);
    EXPECT_EQ (set.getValue ("k19999"), "19999");

    SxPropertySet restored;
    // Stray path entries and the lone data entry are dropped. Only the count key and keep remain
    // as pairs.
    restored.restoreFromXml (*SxPropertySet::parseStoredXml (xml.toString()));
    EXPECT_TRUE (restored.getImages().empty());
    EXPECT_EQ (pairsText (restored), "propertyImageCount=2000000000;keep=1");
}
