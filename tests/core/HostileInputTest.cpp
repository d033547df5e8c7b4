/*
 * Feeds malformed, oversized and deliberately awkward input to the XML parser, the property-set
 * and plist loaders, the content archive index, the GIF decoder, the UTF-8 converter and every
 * reader family, and expects each to refuse it or read it correctly. Local helpers build the
 * inputs: bytes from hex, element strings nested to any depth, an archive whose index holds one
 * group, and GIFs written with giflib so the decoder's pixels can be compared with the framework's
 * decoder. The archive test changes the globally selected archive file and resets it at the end.
 * The corpus test reads its files from a folder named by an environment variable and fails if that
 * variable is unset.
 */
#include <gtest/gtest.h>

#include "core/images/exif/SxExifReader.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/storage/SxPlistDictionary.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxXmlText.h"
#include "core/util/SxUtf8.h"
#include "fuzz/SxReaderFamilies.h"
#include "ImageFilesTestHelpers.h"

#include <gif_lib.h>

using namespace imagefiles_test;

// Files a stranger can hand the user: every reader refuses or reads them, without a
// crash, a hang or a sanitizer report.

namespace
{
    Bytes bytesFromHex (const char* hex)
    {
        // loadFromHexString turns the text into bytes, which are then copied out of the block into
        // a Bytes vector.
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        auto* p = static_cast<const uint8_t*> (block.getData());
        return Bytes (p, p + block.getSize());
    }

    juce::String nested (int depth, const juce::String& open, const juce::String& content = {})
    {
        // Builds depth copies of open, then content, then depth closing tags; for example nested
        // (2, "<a>", "x") gives "<a><a>x</a></a>". The closers are always "</a>", so open must
        // start an a element for the result to balance.
        return juce::String::repeatedString (open, depth) + content + juce::String::repeatedString ("</a>", depth);
    }

    std::string pairsOf (SxPropertySet& set)
    {
        std::string text;
        auto& pairs = set.getAllProperties();

        // Joins every pair as key=value; in the set's own order, so two sets compare equal only
        // with the same pairs in the same order.
        for (int i = 0; i < pairs.size(); ++i)
            text += (pairs.getAllKeys()[i] + "=" + pairs.getAllValues()[i] + ";").toStdString();

        return text;
    }

    /** Restores a set from XML text stored under a key; the pairs, or "refused" with
        the set's old pair untouched. */
    std::string readXmlForm (const juce::String& text)
    {
        juce::PropertySet source;
        source.setValue ("set", text);
        SxPropertySet set;
        // The "kept" pair acts as a sentinel: after a refusal the set must still hold exactly that
        // one pair, so a failed restore that cleared or partly filled the set is reported as
        // "damaged" rather than "refused".
        set.setValue ("kept", "1");

        if (! set.restoreFromXmlValue (source, "set"))
            return set.getValue ("kept") == "1" && set.getAllProperties().size() == 1 ? "refused" : "damaged";

        return pairsOf (set);
    }

    /** A content archive whose index holds one group with this value. */
    juce::MemoryBlock archiveWithGroup (const juce::String& value)
    {
        SxPropertySet index;
        index.setValue ("binaryFileVersion", "1");
        index.setValue ("Group", value);
        // The index carries the binaryFileVersion pair and the one group, serialised with
        // toBinaryData.
        const auto stream = index.toBinaryData();

        juce::MemoryOutputStream out;
        // The header is two 64-bit values, the constant 8 and then the length of the index,
        // followed by the index bytes themselves.
        out.writeInt64 (8);
        out.writeInt64 ((juce::int64) stream.getSize());
        out.write (stream.getData(), stream.getSize());
        return out.getMemoryBlock();
    }

    //==============================================================================
    /** Writes GIFs with giflib, so the decoder meets files made by another hand. */
    struct GifWriter
    {
        struct Frame
        {
            // indices holds width times height palette indices, row after row; an empty
            // localPalette means the image carries no local colour table.
            int width = 0, height = 0;
            std::vector<uint8_t> indices;
            bool interlaced = false;
            std::vector<GifColorType> localPalette;
        };

        std::vector<GifColorType> globalPalette;
        // A negative index means no graphics control extension is written, so the file has no
        // transparency.
        int transparentIndex = -1;

        Bytes write (const Frame& frame) const
        {
            Bytes out;
            int error = 0;
            // The captureless lambda converts to giflib's output function pointer; giflib passes
            // back the UserData given to EGifOpen, here the address of out, so every block is
            // appended to that vector.
            GifFileType* gif = EGifOpen (&out, [] (GifFileType* g, const GifByteType* data, int length)
            {
                auto* bytes = static_cast<Bytes*> (g->UserData);
                bytes->insert (bytes->end(), data, data + length);
                return length;
            }, &error);

            EXPECT_NE (gif, nullptr);
            // Marks the file as GIF89, the version that defines the graphics control extension
            // written below.
            EGifSetGifVersion (gif, true);

            auto mapOf = [] (const std::vector<GifColorType>& colours) -> ColorMapObject*
            {
                // An empty palette gives a null map, so the descriptor that receives it carries no
                // colour table.
                return colours.empty() ? nullptr : GifMakeMapObject ((int) colours.size(), colours.data());
            };

            ColorMapObject* global = mapOf (globalPalette);
            ColorMapObject* local = mapOf (frame.localPalette);
            // The logical screen is exactly the frame's size, with colour resolution 8 and
            // background index 0.
            EGifPutScreenDesc (gif, frame.width, frame.height, 8, 0, global);

            if (transparentIndex >= 0)
            {
                // The four bytes of a GIF graphics control block: flags with only the transparency
                // bit set, a delay of zero in two bytes, then the transparent index.
                const GifByteType control[4] = { 1, 0, 0, (GifByteType) transparentIndex };
                EGifPutExtension (gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
            }

            // The single frame sits at the origin and covers the whole screen; the interlace flag
            // only marks the descriptor, and rows must still be handed over in pass order.
            EGifPutImageDesc (gif, 0, 0, frame.width, frame.height, frame.interlaced, local);
            std::vector<int> rows;

            if (frame.interlaced)
            {
                // The four GIF interlace passes: every eighth row from 0, every eighth from 4,
                // every fourth from 2, then every second from 1; for a height of 19 the first pass
                // writes rows 0, 8 and 16.
                const int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };

                for (int pass = 0; pass < 4; ++pass)
                    for (int y = starts[pass]; y < frame.height; y += steps[pass])
                        rows.push_back (y);
            }
            else
            {
                for (int y = 0; y < frame.height; ++y)
                    rows.push_back (y);
            }

            for (int y : rows)
                EGifPutLine (gif, const_cast<GifPixelType*> (frame.indices.data() + (size_t) y * (size_t) frame.width), frame.width);

            // Closing writes the trailer through the output function; only after that are the two
            // maps freed.
            EGifCloseFile (gif, &error);
            GifFreeMapObject (global);
            GifFreeMapObject (local);
            return out;
        }
    };

    std::vector<GifColorType> rampPalette (int count, int seed)
    {
        std::vector<GifColorType> colours ((size_t) count);

        for (int i = 0; i < count; ++i)
            colours[(size_t) i] = { (GifByteType) (i * 7 + seed), (GifByteType) (255 - i * 3), (GifByteType) (i * 13 + seed * 5) };

        return colours;
    }

    juce::Image decodeGif (juce::ImageFileFormat& format, const Bytes& bytes)
    {
        // The stream reads the vector in place without copying it, so bytes must outlive the
        // decode.
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        return format.decodeImage (in);
    }

    void expectSamePixels (const juce::Image& a, const juce::Image& b)
    {
        // These ASSERTs return from this helper only; the calling test goes on after a failure.
        ASSERT_TRUE (a.isValid());
        ASSERT_TRUE (b.isValid());
        ASSERT_EQ (a.getFormat(), b.getFormat());
        ASSERT_EQ (a.getBounds(), b.getBounds());

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB()) << x << "," << y;
    }
}

//==============================================================================
TEST (HostileXml, ReproducersAreRefusedQuickly)
{
    // A processing instruction inside an element followed by text made the framework's
    // parser loop for ever; a form feed before ">" slipped past the old depth pre-scan
    // and overflowed the stack.
    const juce::String cases[] = {
        "<a><?p?>b",
        nested (100000, "<a\f>"),
        "<plist><dict><key>k</key><string>v</string>" + nested (100000, "<a\f>") + "</dict></plist>",
    };

    // Each text goes through all three entry points: the parser must return null, a property-set
    // restore must leave the set untouched, and a plist load must fail and keep its old value.
    for (auto& text : cases)
    {
        EXPECT_EQ (SxXmlText::parse (text), nullptr);
        EXPECT_EQ (readXmlForm (text), "refused");

        SxPlistDictionary plist;
        plist.setString ("k", "old");
        EXPECT_FALSE (plist.loadFromXmlText (text));
        EXPECT_EQ (plist.getString ("k"), "old");
    }

    // The same nesting as a group of the content archive's index.
    juce::TemporaryFile temp (".bin");
    const auto archive = archiveWithGroup (nested (100000, "<a\f>"));
    ASSERT_TRUE (temp.getFile().replaceWithData (archive.getData(), archive.getSize()));
    // The archive file is global state: select it, read its index, expect no images in the group,
    // then select an empty file so later tests see no archive.
    setContentArchiveFile (temp.getFile());
    readContentArchiveIndex();
    EXPECT_EQ (getContentImageCount ("Group"), 0);
    setContentArchiveFile ({});
}

TEST (HostileXml, DeepNestingWithEveryBlankAndMarkupInContent)
{
    struct Case { juce::String name, text; bool reads; };
    std::vector<Case> cases;

    for (auto blank : { " ", "\t", "\r", "\n", "\f" })
    {
        const auto open = juce::String ("<a") + blank + ">";
        // The case name carries the blank's code in hex, for example 9 for a tab.
        cases.push_back ({ "deep, blank " + juce::String::toHexString ((int) blank[0]), nested (100000, open), false });
        cases.push_back ({ "shallow, blank " + juce::String::toHexString ((int) blank[0]),
                           nested (500, open, "x"), blank[0] != '\f' });    // a form feed is no XML blank
    }

    const juce::String markup = "<?p x?>t<!-- <a> --><![CDATA[<a><b>]]>&amp;";
    cases.push_back ({ "markup at every level",           nested (100000, "<a>" + markup), false });
    cases.push_back ({ "markup, shallow",                 nested (500, "<a>" + markup), true });
    // The depth bound is exact: 512 nested elements are read and 513 are refused.
    cases.push_back ({ "one level too deep",              nested (513, "<a>"), false });
    cases.push_back ({ "just deep enough",                nested (512, "<a>"), true });
    cases.push_back ({ "unclosed comment",                "<a><!-- " + nested (1000, "<a>"), false });
    cases.push_back ({ "unclosed CDATA",                  "<a><![CDATA[" + nested (1000, "<a>"), false });
    cases.push_back ({ "unclosed processing instruction", "<a><?p " + juce::String::repeatedString ("?", 100000), false });
    // A document type that declares entities is refused outright, whether the entity refers to
    // itself or expands many times, and so is a reference to an entity that was never declared.
    cases.push_back ({ "declared entities",               "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", false });
    cases.push_back ({ "billion laughs",                  "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;\">]><a>&y;</a>", false });
    cases.push_back ({ "undeclared entity",               "<a>&nope;</a>", false });
    cases.push_back ({ "encoding declaration",            juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa9</a>"), true });
    // An encoding the parser does not know is still accepted when the text is given as a string.
    cases.push_back ({ "unknown encoding",                "<?xml version=\"1.0\" encoding=\"x-none\"?><a/>", true });
    const auto attributes = [] (int count) { juce::String s; for (int i = 0; i < count; ++i) s << "n" << i << "=\"v\" "; return "<a " + s + "/>"; };
    // The parser's own maxAttributes is accepted exactly, and one more is refused.
    cases.push_back ({ "allowed attributes",              attributes (SxXmlText::maxAttributes), true });
    cases.push_back ({ "one attribute too many",          attributes (SxXmlText::maxAttributes + 1), false });
    cases.push_back ({ "too many attributes",             attributes (1000), false });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SxXmlText::parse (c.text) != nullptr, c.reads);
    }

    // Text given as a string is UTF-8 whatever it declares.
    EXPECT_EQ (SxXmlText::parse (juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa9</a>"))->getAllSubText(),
               juce::String::fromUTF8 ("\xc3\xa9"));
}

TEST (HostileXml, BytesFromFilesFollowTheirDeclaration)
{
    struct Case { std::string bytes; const char* text; };

    const Case cases[] = {
        { "<a>\xc3\xa9</a>",                                                        "\xc3\xa9" },
        { "\xef\xbb\xbf<a>x</a>",                                                   "x" },
        { "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>",             "\xc3\xa9" },
        { std::string ("\xff\xfe<\0a\0>\0y\0<\0/\0a\0>\0", 18),                     "y" },
        { "<a>\xc3</a>",                                                            nullptr },    // not UTF-8
        { "<a>\xed\xa0\x80</a>",                                                    nullptr },    // a surrogate
    };

    for (auto& c : cases)
    {
        auto xml = SxXmlText::parse (c.bytes.data(), c.bytes.size());

        // A null expected text means the bytes must be refused rather than read with replacements.
        if (c.text == nullptr)
        {
            EXPECT_EQ (xml, nullptr);
        }
        else
        {
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getAllSubText(), juce::String::fromUTF8 (c.text));
        }
    }
}

TEST (HostileXml, WrittenFormsReadBackIdentically)
{
    // Every form the system writes: parse, write again, same text.
    std::vector<juce::String> written;

    const std::vector<std::vector<std::pair<const char*, const char*>>> sets = {
        {},
        { { "a", "1" } },
        { { "k", "" }, { "b", "<&>\"'" }, { "mPt1.x", "0.25" } },
        { { "\xc3\xa9", "\xe2\x82\xac \xf0\x9f\x93\xb7" } },
        { { "blank", " " }, { "tab", "\t" }, { "line", "\n" }, { "spaced", "  x  " } },
    };

    for (auto& pairs : sets)
    {
        SxPropertySet set;

        for (auto& [k, v] : pairs)
            set.setValue (juce::String::fromUTF8 (k), juce::String::fromUTF8 (v));

        // Each set is written on its own and again as the child of another set, so nested sets are
        // covered too.
        written.push_back (SxPropertySet::storedXmlText (*set.createXml()));

        SxPropertySet outer;
        outer.setPropertySetValue ("child", set);
        outer.setValue ("plain", "x");
        written.push_back (SxPropertySet::storedXmlText (*outer.createXml()));
    }

    {
        auto* image = SxImageRgbaBytes::create (5, 3);
        // One pixel is given a distinct value so the stored image data is not uniform.
        image->getLinePointer (1)[2] = { 255, 1, 2, 3 };
        SxPropertySet set;
        set.addImage (image, "path/one.png");
        set.setValue ("after", "y");
        written.push_back (SxPropertySet::storedXmlText (*set.createXml()));
        // The test drops its own reference once the text has been written.
        image->release();
    }

    for (auto& text : written)
    {
        SCOPED_TRACE (text.toStdString());
        juce::PropertySet source;
        source.setValue ("set", text);
        SxPropertySet back;
        ASSERT_TRUE (back.restoreFromXmlValue (source, "set"));
        // Restoring and writing again must give back the very same text, character for character.
        EXPECT_EQ (SxPropertySet::storedXmlText (*back.createXml()), text);
    }

    // The plist file form, written with its document type and line wrapping.
    juce::TemporaryFile temp (".plist");
    SxPlistDictionary plist;
    plist.setString ("title", juce::String::fromUTF8 ("Hello & welcome \xe2\x82\xac"));
    plist.setInt ("count", 3);
    plist.setBool ("on", true);
    plist.setFloat ("f", 0.5f);
    plist.setString ("blank", " ");
    ASSERT_TRUE (plist.saveToFile (temp.getFile().getFullPathName()));

    SxPlistDictionary back;
    ASSERT_TRUE (back.loadFromFile (temp.getFile().getFullPathName()));
    EXPECT_EQ (back.getString ("title"), juce::String::fromUTF8 ("Hello & welcome \xe2\x82\xac"));
    juce::TemporaryFile again (".plist");
    ASSERT_TRUE (back.saveToFile (again.getFile().getFullPathName()));
    // Saving the reloaded plist must produce a file identical to the first, including its document
    // type and line wrapping.
    EXPECT_EQ (again.getFile().loadFileAsString(), temp.getFile().loadFileAsString());
    EXPECT_EQ (back.getString ("blank"), " ");
    // Exactly the five pairs set above come back, with none added.
    EXPECT_EQ (back.getNumPairs(), 5);
}

TEST (HostileXml, WhiteSpaceOnlyValuesSurvive)
{
    // Values made only of blanks must come back untouched rather than trimmed, and the pair after
    // them must be intact.
    for (auto value : { " ", "   ", "\t", "\n", " \t\n " })
    {
        SxPropertySet set;
        set.setValue ("v", value);
        set.setValue ("after", "x");

        juce::PropertySet target;
        set.saveAsXmlValue (target, "set");
        SxPropertySet back;
        ASSERT_TRUE (back.restoreFromXmlValue (target, "set"));
        EXPECT_EQ (back.getValue ("v"), value);
        EXPECT_EQ (back.getValue ("after"), "x");
    }
}

TEST (HostileXml, TextRunsComeOutWholeHoweverTheParserHandsThemOver)
{
    // A run in one piece is read where it lies; references, line ends, CDATA, markup
    // inside it and other encodings arrive in several pieces from elsewhere.
    const std::string big (1 << 20, 'Q');

    struct Case { std::string document; std::string text; };
    const Case cases[] = {
        { "<a>plain</a>",                                                "plain" },
        { "<a>x&amp;y&lt;z&#233;!</a>",                                  "x&y<z\xc3\xa9!" },
        { "<a>&amp;tail</a>",                                            "&tail" },
        { "<a>one\ntwo\r\nthree\r</a>",                                  "one\ntwo\nthree\n" },
        { "<a>p<![CDATA[<q>&]]>r</a>",                                   "p<q>&r" },
        { "<a>be<!-- note -->fore<?pi x?>after</a>",                     "beforeafter" },
        { "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9 au lait</a>", "caf\xc3\xa9 au lait" },
        { "<a>" + big + "&amp;\n" + big + "</a>",                       big + "&\n" + big },
        { "<a><b>" + big + "</b><b>x</b></a>",                           big + "x" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.document.substr (0, 80));
        auto xml = SxXmlText::parse (c.document.data(), c.document.size());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->getAllSubText() == juce::String::fromUTF8 (c.text.data(), (int) c.text.size()));

        // The same through a framework string.
        auto fromString = SxXmlText::parse (juce::String::fromUTF8 (c.document.data(), (int) c.document.size()));

        // The Latin-1 document's byte is not valid UTF-8, so the string form reads differently and
        // is skipped here.
        if (c.document.find ("ISO-8859-1") == std::string::npos)
        {
            ASSERT_NE (fromString, nullptr);
            EXPECT_TRUE (fromString->getAllSubText() == xml->getAllSubText());
        }
    }
}

TEST (HostileXml, TextSizeNodeCountAndAttributeBoundsAreHeldExactly)
{
    // The default bounds are far too large to reach in a unit test; the same checks
    // run with small ones passed in.
    SxXmlText::Limits small;
    small.maxTextBytes = 200;
    small.maxNodes = 20;
    small.maxAttributes = 3;
    small.maxNestingDepth = 8;

    const auto repeated = [] (const juce::String& s, int n) { return juce::String::repeatedString (s, n); };
    const auto withAttributes = [] (int count) { juce::String s; for (int i = 0; i < count; ++i) s << " n" << i << "=\"v\""; return "<a" + s + "/>"; };
    // The wrapping tags take 7 bytes, so the whole document is exactly the given size: padded
    // (200) is 3 + 193 + 4 bytes, which shows maxTextBytes bounds the whole document.
    const auto padded = [] (int bytes) { return "<a>" + juce::String::repeatedString ("x", bytes - 7) + "</a>"; };

    struct Case { const char* name; juce::String text; bool reads; };
    // Node counts include the root: 19 b elements plus a make 20; ten "t<b/>" make 1 + 20 = 21;
    // nine of them plus a final t make 20; runs of only blanks are not counted.
    const Case cases[] = {
        { "text at the size bound",           padded (200),                                 true  },
        { "text one byte over",               padded (201),                                 false },
        { "nodes at the bound",               "<a>" + repeated ("<b/>", 19) + "</a>",       true  },
        { "one element too many",             "<a>" + repeated ("<b/>", 20) + "</a>",       false },
        { "text runs count as nodes",         "<a>" + repeated ("t<b/>", 10) + "</a>",      false },
        { "text runs at the bound",           "<a>" + repeated ("t<b/>", 9) + "t</a>",      true  },
        { "layout blanks are not nodes",      "<a>" + repeated (" <b/>", 19) + " </a>",     true  },
        { "attributes at the bound",          withAttributes (3),                           true  },
        { "one attribute too many",           withAttributes (4),                           false },
        { "nesting at the bound",             nested (8, "<a>"),                            true  },
        { "one level too deep",               nested (9, "<a>"),                            false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case must give the same answer from the string parser and from the byte parser
        // under the same limits.
        EXPECT_EQ (SxXmlText::parse (c.text, small) != nullptr, c.reads);

        const auto bytes = c.text.toStdString();
        EXPECT_EQ (SxXmlText::parse (bytes.data(), bytes.size(), small) != nullptr, c.reads);

        // Every case is within the default bounds.
        EXPECT_NE (SxXmlText::parse (c.text), nullptr);
    }

    // What is read within the bounds is what the defaults read.
    const juce::String text = "<a k=\"1\"> <b>t</b> <c/></a>";
    // Small limits that a document fits within produce exactly the tree the defaults produce.
    EXPECT_EQ (SxXmlText::parse (text, small)->toString(), SxXmlText::parse (text)->toString());

    // Bounds looser than the defaults are not honoured.
    SxXmlText::Limits loose;
    loose.maxNestingDepth = 100000;
    loose.maxAttributes = 100000;
    // Limits looser than the defaults are capped at them, so one level or attribute past a default
    // is still refused.
    EXPECT_EQ (SxXmlText::parse (nested (SxXmlText::maxNestingDepth + 1, "<a>"), loose), nullptr);
    EXPECT_EQ (SxXmlText::parse (withAttributes (SxXmlText::maxAttributes + 1), loose), nullptr);
}

//==============================================================================
TEST (HostileGif, ReproducersAreRefused)
{
    // A 1 x 1 GIF whose LZW minimum code size is 20 (the framework's decoder wrote
    // far outside its tables).
    const Bytes codeSize20 = bytesFromHex ("47494638396101000100800000000000ffffff2c000000000100010000" "14" "02ffff00" "3b");
    // Checks the length of the assembled literal, so a typing slip in the hex shows up here.
    ASSERT_EQ (codeSize20.size(), 35u);

    // Frames far larger than the logical screen or the image cap, and frames placed
    // outside the screen.
    const Bytes huge = bytesFromHex ("47494638396101000100800000000000ffffff2c00000000ffffffff00" "02024401003b");
    const Bytes outside = bytesFromHex ("47494638396101000100800000000000ffffff2cf0fff0ff0200020000" "02024401003b");

    // Each file must go through both the decoder and format detection without failing; any image
    // that does come out must stay within the pixel cap.
    for (auto& bytes : { codeSize20, huge, outside })
    {
        SxGifImageFormat gif;
        const auto image = decodeGif (gif, bytes);

        if (image.isValid())
        {
            EXPECT_LE ((juce::int64) image.getWidth() * image.getHeight(), sxMaxImagePixels);
        }

        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        SxImageFormats::loadFrom (in);
    }

    SxGifImageFormat gif;
    // The first two files must be refused outright, while the file placed outside the screen only
    // has to respect the pixel cap.
    EXPECT_FALSE (decodeGif (gif, codeSize20).isValid());
    EXPECT_FALSE (decodeGif (gif, huge).isValid());
}

TEST (HostileGif, WellFormedFilesDecodeAsTheFrameworkDecodedThem)
{
    struct Case { const char* name; int width, height; bool interlaced; int transparent; bool local; };

    // A height of 19 gives every interlace pass some rows, the last pass left incomplete; the
    // local-map case replaces the global colours with a different ramp.
    const Case cases[] = {
        { "plain",       7, 5,  false, -1, false },
        { "interlaced",  9, 19, true,  -1, false },
        { "transparent", 6, 4,  false, 3,  false },
        { "local map",   5, 6,  true,  -1, true  },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GifWriter writer;
        writer.globalPalette = rampPalette (16, 1);
        writer.transparentIndex = c.transparent;

        GifWriter::Frame frame;
        frame.width = c.width;
        frame.height = c.height;
        frame.interlaced = c.interlaced;

        if (c.local)
            frame.localPalette = rampPalette (16, 9);

        for (int i = 0; i < c.width * c.height; ++i)
            frame.indices.push_back ((uint8_t) ((i * 5 + i / c.width) % 16));

        const auto bytes = writer.write (frame);
        SxGifImageFormat ours;
        juce::GIFImageFormat framework;
        const auto image = decodeGif (ours, bytes);
        expectSamePixels (image, decodeGif (framework, bytes));
        // The alpha property must be set exactly when a transparent index was written.
        EXPECT_EQ ((bool) image.getProperties()->getWithDefault ("originalImageHadAlpha", false), c.transparent >= 0);

        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        // Detection from the stream must choose this decoder for files written by giflib.
        EXPECT_NE (dynamic_cast<SxGifImageFormat*> (SxImageFormats::findFormatForStream (in)), nullptr);

        // Every cut keeps the rows before it or refuses; none crashes.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            decodeGif (ours, Bytes (bytes.begin(), bytes.begin() + (std::ptrdiff_t) cut));
    }
}

//==============================================================================
TEST (HostileText, Utf8IsCheckedBeforeItBecomesAString)
{
    struct Case { const char* name; std::string bytes; std::string text; };
    const std::string r = "\xef\xbf\xbd";   // U+FFFD

    // The expectations show how each invalid byte is replaced: an overlong or surrogate form gives
    // one replacement per byte, a sequence cut off at the end gives a single one, and a sequence
    // cut by a new lead gives one before the lead is read afresh.
    const Case cases[] = {
        { "plain",                    "abc",                        "abc" },
        { "valid multi-byte",         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\xb7", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\xb7" },
        { "lone continuation",        "a\x80" "b",                  "a" + r + "b" },
        { "lead byte at the end",     "ab\xe2",                     "ab" + r },
        { "two bytes of three at end","ab\xe2\x82",                 "ab" + r },
        { "four-byte lead at end",    "\xf0",                       r },
        { "overlong slash",           "\xc0\xaf",                   r + r },
        { "overlong three bytes",     "\xe0\x80\xaf",               r + r + r },
        { "surrogate",                "\xed\xa0\x80",               r + r + r },
        { "above U+10FFFF",           "\xf4\x90\x80\x80",           r + r + r + r },
        { "F5 and above",             "\xf5\x80\xfe\xff",           r + r + r + r },
        { "cut by a new lead",        "\xe2\x82\xc3\xa9",           r + "\xc3\xa9" },
        { "stops at a zero byte",     std::string ("a\0\xc3", 3),  "a" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = SxUtf8::toString (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (text.toStdString(), c.text);
        // The result must be valid UTF-8 in every case, and isValid must hold exactly when no byte
        // needed replacing.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
        EXPECT_EQ (SxUtf8::isValid (c.bytes.data(), c.bytes.size()), c.text == c.bytes);

        // The same bytes as a key and a value of the stream form, and as a JPEG comment.
        juce::MemoryOutputStream stream;
        // The stream form is written by hand: an int 1, then the same bytes as a key and as a
        // value, each ended by a zero byte.
        stream.writeInt (1);
        stream.write (c.bytes.data(), c.bytes.size());
        stream.writeByte (0);
        stream.write (c.bytes.data(), c.bytes.size());
        stream.writeByte (0);
        SxPropertySet set;
        juce::MemoryInputStream in (stream.getMemoryBlock(), true);
        set.readFromStream (in);

        // (A zero byte ends a key or value of the stream form, so that case reads otherwise.)
        if (c.bytes.find ('\0') == std::string::npos)
        {
            for (auto& key : set.getAllProperties().getAllKeys())
                EXPECT_EQ (key.toStdString(), c.text);

            for (auto& value : set.getAllProperties().getAllValues())
                EXPECT_EQ (value.toStdString(), c.text);
        }

        // The same bytes go into a JPEG comment segment and through the exif reader family; only
        // the absence of a crash is checked there.
        const auto jpeg = insertSegments (encodeJpeg (quadrantImage (8, 8)), { { 0xFE, Bytes (c.bytes.begin(), c.bytes.end()) } });
        sxreaders::runFamily ("exif", jpeg.data(), jpeg.size());
    }

    // Each Latin-1 byte becomes the character with the same code, written as UTF-8.
    EXPECT_EQ (SxUtf8::fromLatin1 ("caf\xe9", 4), juce::String::fromUTF8 ("caf\xc3\xa9"));
}

//==============================================================================
TEST (HostileFiles, RegressionCorpusPassesEveryReader)
{
    // Each file of tests/data/corpus/FAMILY/ goes through every reader family, not
    // only its own: a file mistaken for another format must be harmless too.
    const auto* dataFolder = std::getenv ("OSTRELLE_TEST_DATA");
    // The test fails at once when the data folder variable is not set.
    ASSERT_NE (dataFolder, nullptr);
    const juce::File corpus = juce::File (dataFolder).getChildFile ("corpus");
    ASSERT_TRUE (corpus.isDirectory());

    int files = 0;

    for (auto& family : sxreaders::familyNames())
    {
        const auto folder = corpus.getChildFile (family);
        // Every family must have its own corpus folder, even an empty one.
        EXPECT_TRUE (folder.isDirectory()) << family;

        for (auto& file : folder.findChildFiles (juce::File::findFiles, false))
        {
            SCOPED_TRACE (file.getFullPathName().toStdString());
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            ++files;

            for (auto& reader : sxreaders::familyNames())
                EXPECT_TRUE (sxreaders::runFamily (reader, static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()));
        }
    }

    // Only the total is checked: at least as many files as there are families, not one in each
    // folder.
    EXPECT_GE (files, (int) sxreaders::familyNames().size());
}
