/*
 * Exercises SxFileRead's refusals and whole reads, its link policy and directory listing, the
 * property-set and dictionary loaders that read through it, and SxJson's bounds. Each file case is
 * timed, and peak resident memory is compared before and after. A reader that blocked on a FIFO,
 * or filled memory from a device or a sparse file, would therefore fail here even if it returned
 * the right outcome. Each test works in its own UniqueTempFolder.
 */
#include <gtest/gtest.h>

#include "common/SpecialFiles.h"
#include "common/UniqueTempFolder.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxJson.h"
#include "core/storage/SxPlistDictionary.h"
#include "core/storage/SxPropertySet.h"

#include <sys/resource.h>

// The one door for outside files: FIFOs, devices, links to them and sparse giants are
// refused at once with a reason, never read; regular files come back whole. And the
// one JSON parser: nesting, size and numbers bounded.

namespace
{
    // The code treats ru_maxrss as kilobytes and scales it to bytes; it is a peak that only grows,
    // so a difference measures a new high-water mark.
    juce::int64 peakResident()
    {
        struct rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        return (juce::int64) usage.ru_maxrss * 1024;
    }

    // Wall-clock milliseconds around one call, taken from the high-resolution counter.
    double millisecondsOf (const std::function<void()>& f)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        f();
        return juce::Time::getMillisecondCounterHiRes() - started;
    }
}

TEST (FileRead, SpecialAndOversizedFilesAreRefusedAtOnceWithAReason)
{
    UniqueTempFolder temp ("sx_fileread");
    const auto dir = temp.getFolder();
    using Outcome = SxFileRead::Outcome;

    struct Case { const char* name; std::function<bool (const juce::File&)> make; Outcome expected; };
    // make builds each case's file, and expected is the outcome that every entry point must report
    // for it.
    const Case cases[] = {
        { "a FIFO",              specialfiles::makeFifo,     Outcome::notRegular },
        { "a link to /dev/zero", specialfiles::makeZeroLink, Outcome::notRegular },
        { "a folder",            [] (const juce::File& f) { return f.createDirectory().wasOk(); }, Outcome::notRegular },
        { "a sparse gigabyte",   specialfiles::makeSparseGigabyte, Outcome::tooLarge },
        { "nothing",             [] (const juce::File&) { return true; }, Outcome::missing },
    };

    // The 64 MiB bound after the loop (64 << 20 = 67,108,864 bytes) shows that no case pulled a
    // large amount into memory.
    const auto before = peakResident();
    int n = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Numbered names give each case a fresh path: case1 to case5.
        const auto file = dir.getChildFile ("case" + juce::String (++n));
        ASSERT_TRUE (c.make (file));

        juce::MemoryBlock bytes;
        SxFileRead::Result result;
        // The limit is 1 << 20 = 1 MiB; the five-second bound catches a read that blocks on a FIFO
        // or drains a device.
        EXPECT_LT (millisecondsOf ([&] { result = SxFileRead::readWhole (file, 1 << 20, bytes); }), 5000.0);
        EXPECT_EQ (result.outcome, c.expected);
        EXPECT_TRUE (result.reason.isNotEmpty());
        // A refused read leaves the output block empty.
        EXPECT_EQ (bytes.getSize(), 0u);
        // check, openStream and readText apply the same refusal as readWhole.
        EXPECT_EQ (SxFileRead::check (file, 1 << 20).outcome, c.expected);
        EXPECT_EQ (SxFileRead::openStream (file, 1 << 20), nullptr);
        EXPECT_TRUE (SxFileRead::readText (file, 1 << 20).isEmpty());
    }

    EXPECT_LT (peakResident() - before, (juce::int64) 64 << 20);
}

TEST (FileRead, RegularFilesComeBackWholeAndLinksOnlyWhereAllowed)
{
    UniqueTempFolder temp ("sx_fileread");
    const auto dir = temp.getFolder();
    const auto file = dir.getChildFile ("a.txt");
    // More than one piece of the reader's loop.
    juce::MemoryBlock content ((size_t) 9 << 20);

    for (size_t i = 0; i < content.getSize(); ++i)
        content[i] = (char) ('a' + i % 23);

    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));

    juce::MemoryBlock bytes;
    EXPECT_TRUE (SxFileRead::readWhole (file, 16 << 20, bytes).ok());
    EXPECT_EQ (bytes, content);
    // A limit one byte short of the size is refused, so the bound is compared against the exact
    // size.
    EXPECT_EQ (SxFileRead::readWhole (file, (juce::int64) content.getSize() - 1, bytes).outcome, SxFileRead::Outcome::tooLarge);
    // check reports the size without returning the content.
    EXPECT_EQ (SxFileRead::check (file, 16 << 20).size, (juce::int64) content.getSize());

    const auto link = dir.getChildFile ("link.txt");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // Links are followed by default; Links::refuse turns the same link into notRegular.
    EXPECT_TRUE (SxFileRead::readWhole (link, 16 << 20, bytes).ok());
    EXPECT_EQ (SxFileRead::readWhole (link, 16 << 20, bytes, SxFileRead::Links::refuse).outcome, SxFileRead::Outcome::notRegular);

    // Listings keep the regular files and the links to them, nothing else.
    ASSERT_TRUE (specialfiles::makeFifo (dir.getChildFile ("fifo.txt")));
    // The FIFO, the device link and the folder all match *.txt, so only the listing's own filter
    // can leave them out.
    ASSERT_TRUE (specialfiles::makeZeroLink (dir.getChildFile ("zero.txt")));
    ASSERT_TRUE (dir.getChildFile ("folder.txt").createDirectory());
    juce::StringArray names;

    for (auto& f : SxFileRead::listRegularFiles (dir, "*.txt"))
        names.add (f.getFileName());

    // A case-sensitive sort gives a fixed order for the comparison.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "a.txt,link.txt");
}

TEST (FileRead, PropertySetAndDictionaryFilesGoThroughTheDoor)
{
    UniqueTempFolder temp ("sx_fileread");
    const auto dir = temp.getFolder();
    const auto before = peakResident();

    int n = 0;

    for (auto& kind : specialfiles::hostileKinds())
    {
        SCOPED_TRACE (kind.name);
        const auto set = dir.getChildFile ("set" + juce::String (++n));
        const auto dict = dir.getChildFile ("dict" + juce::String (n));
        ASSERT_TRUE (kind.make (set));
        ASSERT_TRUE (kind.make (dict));

        // The result is dereferenced unchecked, so a refused file must still yield a set object,
        // only an empty one.
        EXPECT_LT (millisecondsOf ([&] { EXPECT_EQ (SxPropertySet::loadFromBinaryFile (set)->getAllProperties().size(), 0); }), 5000.0);

        SxPlistDictionary plist;
        // The dictionary loader reports a refused file by returning false.
        EXPECT_LT (millisecondsOf ([&] { EXPECT_FALSE (plist.loadFromFile (dict.getFullPathName())); }), 5000.0);
    }

    EXPECT_LT (peakResident() - before, (juce::int64) 64 << 20);

    // A set written by the application still reads.
    SxPropertySet written;
    written.setValue ("k", "v");
    const auto good = dir.getChildFile ("good.prop");
    ASSERT_TRUE (written.saveAsBinary (good, true));
    EXPECT_EQ (SxPropertySet::loadFromBinaryFile (good)->getValue ("k"), "v");
}

//==============================================================================
TEST (Json, NestingElementsAndNumbersAreBounded)
{
    // out is reused by every parse; failed parses are expected to leave it void.
    juce::var out;

    // The event file that overflowed the framework parser's stack: 52,500 brackets.
    const auto deep = juce::String::repeatedString ("[", 52500) + juce::String::repeatedString ("]", 52500);
    const auto deepResult = SxJson::parse (deep, out);
    EXPECT_TRUE (deepResult.failed());
    EXPECT_TRUE (deepResult.getErrorMessage().contains ("nested"));
    EXPECT_TRUE (out.isVoid());

    // Exactly the deepest allowed, and one more.
    const auto nest = [] (int depth)
    {
        // Each opening pair adds two levels, so for an even depth nest(depth) nests exactly that
        // deep; nest(4) is {"a":[{"a":[1]}]}.
        return juce::String::repeatedString ("{\"a\":[", depth / 2) + "1" + juce::String::repeatedString ("]}", depth / 2);
    };
    EXPECT_TRUE (SxJson::parse (nest (SxJson::maxDepth), out).wasOk());
    EXPECT_TRUE (SxJson::parse (nest (SxJson::maxDepth + 2), out).failed());

    // The element cap.
    EXPECT_TRUE (SxJson::parse ("[1,2,3]", out, 4).wasOk());
    EXPECT_TRUE (SxJson::parse ("[1,2,3,4]", out, 4).failed());

    // Overflow to infinity, a dangling dot or minus, a trailing comma, a missing colon, trailing
    // text, an unknown escape and an unterminated string fail; 1e308 still fits a double, and
    // surrounding whitespace is allowed.
    const struct { const char* text; bool ok; } cases[] = {
        { "1e999", false },  { "-1e999", false }, { "[1e308]", true }, { "1.", false }, { "-", false },
        { "[1,]", false },   { "{\"a\" 1}", false }, { "[1] x", false }, { "\"\\x\"", false }, { "\"a", false },
        { "[true,false,null]", true }, { " {\"a\" : [ 1 , 2 ] } ", true },
    };

    for (auto& c : cases)
        EXPECT_EQ (SxJson::parse (c.text, out).wasOk(), c.ok) << c.text;

    // Values come back as the framework's parser gave them.
    ASSERT_TRUE (SxJson::parse ("{\"i\":-7,\"big\":12345678901,\"d\":2.5,\"s\":\"\\u00e9\\ud83d\\ude00\\n\",\"t\":true}", out).wasOk());
    // -7 fits 32 bits and comes back as int; 12345678901 does not and comes back as int64.
    EXPECT_TRUE (out["i"].isInt());
    EXPECT_EQ ((int) out["i"], -7);
    EXPECT_TRUE (out["big"].isInt64());
    EXPECT_EQ ((double) out["d"], 2.5);
    EXPECT_EQ (out["s"].toString(), juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x98\x80\n"));
    EXPECT_TRUE ((bool) out["t"]);

    // Conversions check the range first.
    int i = 0;
    double d = 0;
    // toInt writes i only after the value lies within the given bounds.
    EXPECT_TRUE (SxJson::toInt (out["i"], -10, 10, i));
    EXPECT_EQ (i, -7);
    // 12345678901 exceeds 1 << 30 = 1,073,741,824 and is refused.
    EXPECT_FALSE (SxJson::toInt (out["big"], 0, 1 << 30, i));
    EXPECT_FALSE (SxJson::toNumber (juce::var (1.0e30), -1.0e6, 1.0e6, d));
    // NaN fails every comparison, so the range check must refuse it; a string is refused as not a
    // number.
    EXPECT_FALSE (SxJson::toNumber (juce::var (std::nan ("")), -1.0, 1.0, d));
    EXPECT_FALSE (SxJson::toNumber (out["s"], -1.0, 1.0, d));
}

TEST (Json, KeysOfAnObjectAndKeyNamesOfADocumentAreBounded)
{
    juce::var out;

    // Written through a stream: appending to a String copies it every time.
    const auto object = [] (int keys, const juce::String& prefix)
    {
        juce::MemoryOutputStream text;
        text << "{";

        for (int k = 0; k < keys; ++k)
            text << (k > 0 ? "," : "") << "\"" << prefix << k << "\":" << k;

        text << "}";
        return text.toString();
    };

    // Checks failure, the wording of the reason, and that out was reset to void.
    const auto refused = [&] (const juce::String& text, const char* says)
    {
        const auto result = SxJson::parse (text, out);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (says)) << result.getErrorMessage();
        EXPECT_TRUE (out.isVoid());
    };

    // As many keys as allowed, and one more; a million (the file that took minutes),
    // and a million times the same key.
    ASSERT_TRUE (SxJson::parse (object ((int) SxJson::maxObjectKeys, "k"), out).wasOk());
    EXPECT_EQ ((int) out["k1023"], 1023);
    refused (object ((int) SxJson::maxObjectKeys + 1, "k"), "too many keys");
    refused (object (1000000, "k"), "too many keys");
    // Each entry counts even when the key repeats, so a million copies of one key are refused like
    // a million different keys.
    refused ("{" + juce::String::repeatedString ("\"a\":1,", 999999) + "\"a\":1}", "too many keys");

    // Names shared by many objects count once; more different names than allowed, spread
    // over objects each within its own bound, are refused.
    juce::StringArray same, different;

    // A hundred objects sharing the names k0 to k999: 1,000 different names in the document.
    for (int i = 0; i < 100; ++i)
        same.add (object (1000, "k"));

    // Prefixes k0_ to k4_ give 5,000 different names, although each object alone stays within its
    // bound.
    for (int i = 0; i < 5; ++i)
        different.add (object (1000, "k" + juce::String (i) + "_"));

    ASSERT_TRUE (SxJson::parse ("[" + same.joinIntoString (",") + "]", out).wasOk());
    EXPECT_EQ (out.size(), 100);
    refused ("[" + different.joinIntoString (",") + "]", "different keys");

    // A repeated key keeps its place and takes the last value, as before.
    ASSERT_TRUE (SxJson::parse ("{\"a\":1,\"b\":2,\"a\":3}", out).wasOk());
    EXPECT_EQ ((int) out["a"], 3);
    // Property 0 is still a, so the repeated key stays where it first appeared.
    EXPECT_EQ (out.getDynamicObject()->getProperties().getName (0).toString(), "a");
}
