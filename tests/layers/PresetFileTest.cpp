/*
 * Tests how PresetFile reads preset bytes in each form: VER3 built here as tag, locator, preview
 * length, settings set and JPEG; VER2 as tag then set; XML text; and legacy lines of numbers. The
 * helpers assemble these layouts byte by byte so the tests can cut or falsify any part. One group
 * checks that every readable form applies the same settings to an effect style. Another feeds
 * damaged and malformed inputs and expects no settings, an unchanged style and no preview. The
 * rest check where an embedded preview may lie, the file size cap and the bound on preview
 * dimensions.
 */
#include "LayerTestSupport.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/util/SxRandom.h"
#include "layers/PresetFile.h"
#include "layers/styles/EffectStyle.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    using Form = PresetFile::Form;

    std::unique_ptr<EffectStyle> makeStyle (const char* className = "Antique")
    {
        // Seeds the random float generator first so each style is created from the same random
        // state.
        seedRandomFloat (777);
        return std::unique_ptr<EffectStyle> (createEffectStyle (className));
    }

    juce::StringPairArray settingsOf (EffectStyle& style)
    {
        // Collects all saved key-value pairs, which are compared before and after an apply to show
        // that nothing changed.
        SxPropertySet saved;
        style.saveSettings (saved, false);
        return saved.getAllProperties();
    }

    SxPropertySet sampleSet()
    {
        SxPropertySet set;
        set.setFloatValue ("strength", 0.25f);
        set.setFloatValue ("paperStrength", 0.5f);
        set.setIntValue ("mergeStyle", 1);
        return set;
    }

    void appendInt (juce::MemoryOutputStream& out, juce::int64 value)
    {
        // Writes the low 32 bits through JUCE's little-endian writeInt: 0xffffffff goes out as -1
        // and 0x7fffffff unchanged.
        out.writeInt ((int) (juce::uint32) value);
    }

    juce::MemoryBlock jpegBytes (int w = 24, int h = 16)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        image.clear (image.getBounds(), juce::Colour (200, 120, 40));
        juce::MemoryOutputStream out;
        SxJpegImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** The container as the application writes it: tag, locator, set, JPEG. A
        negative offset stores the true position of the JPEG. */
    juce::MemoryBlock makeVer3 (const SxPropertySet& set, const juce::MemoryBlock& jpeg,
                                juce::int64 offset = -1)
    {
        const auto setBytes = set.toBinaryData();
        // The JPEG follows the header and the set directly, so its true position is their summed
        // size. With the three ints below taking 12 bytes, a 100-byte set puts it at 112.
        const auto truePosition = (juce::int64) PresetFile::ver3HeaderBytes + (juce::int64) setBytes.getSize();

        juce::MemoryOutputStream out;
        appendInt (out, PresetFile::ver3Tag);
        // A given offset is stored as is, so a test can plant a locator that points anywhere.
        appendInt (out, offset < 0 ? truePosition : offset);
        appendInt (out, (juce::int64) jpeg.getSize());
        out.write (setBytes.getData(), setBytes.getSize());
        out.write (jpeg.getData(), jpeg.getSize());
        return out.getMemoryBlock();
    }

    juce::MemoryBlock makeVer2 (const SxPropertySet& set)
    {
        juce::MemoryOutputStream out;
        appendInt (out, PresetFile::ver2Tag);
        const auto setBytes = set.toBinaryData();
        out.write (setBytes.getData(), setBytes.getSize());
        return out.getMemoryBlock();
    }

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::MemoryBlock bytesOf (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
        {
            const char c = (char) v;
            block.append (&c, 1);
        }

        return block;
    }

    juce::MemoryBlock cut (const juce::MemoryBlock& block, size_t size)
    {
        // Keeps at most size bytes; a size past the end keeps the whole block.
        return juce::MemoryBlock (block.getData(), juce::jmin (size, block.getSize()));
    }

    juce::MemoryBlock concat (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        juce::MemoryBlock result (a);
        result.append (b.getData(), b.getSize());
        return result;
    }

    juce::String xmlText (const SxPropertySet& set)
    {
        // The set as stored XML text, which the XML cases feed in directly or after a byte-order
        // mark.
        return SxPropertySet::storedXmlText (*set.createXml());
    }
}

//==============================================================================
TEST (PresetFile, EachFormReadsAndChangesTheStyle)
{
    const auto set = sampleSet();
    const auto jpeg = jpegBytes();

    struct Case { const char* name; juce::MemoryBlock bytes; Form form; };

    const Case cases[] = {
        { "VER3",            makeVer3 (set, jpeg),                                 Form::ver3 },
        { "VER3 bad locator", makeVer3 (set, jpeg, 3),                             Form::ver3 },
        { "VER3 no preview", makeVer3 (set, {}),                                   Form::ver3 },
        { "VER2",            makeVer2 (set),                                       Form::ver2 },
        { "XML",             bytesOf (xmlText (set)),                              Form::xml },
        { "XML with BOM",    concat (bytesOf ({ 0xef, 0xbb, 0xbf }), bytesOf (xmlText (set))), Form::xml },
    };

    // Every form must be detected, yield settings and set the same three values on a fresh Antique
    // style. The VER3 files with a bad locator or with no preview still read as VER3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (PresetFile::detectForm (c.bytes.getData(), c.bytes.getSize()), c.form);

        const auto contents = PresetFile::readFromMemory (c.bytes.getData(), c.bytes.getSize());
        ASSERT_EQ (contents.form, c.form);
        ASSERT_TRUE (contents.hasSettings());

        auto style = makeStyle();
        ASSERT_TRUE (PresetFile::applyTo (*style, contents));
        EXPECT_FLOAT_EQ (style->strength, 0.25f);
        EXPECT_FLOAT_EQ (style->paperStrength, 0.5f);
        EXPECT_EQ (style->mergeStyle, 1);
    }
}

TEST (PresetFile, LegacyTextAppliesWhatItCanRead)
{
    // Three values only: the rest take the legacy reader's defaults.
    const auto bytes = bytesOf (juce::String ("0.3\r\n0.75\n0.5\n"));
    // Lines end in CRLF or LF alike, and the three values land in order on the Faded style's
    // strength, paperStrength and textureStrength.
    const auto contents = PresetFile::readFromMemory (bytes.getData(), bytes.getSize());

    ASSERT_EQ (contents.form, Form::text);
    EXPECT_EQ (PresetFile::getFormName (contents.form), "text");

    auto style = makeStyle ("Faded");
    ASSERT_TRUE (PresetFile::applyTo (*style, contents));
    EXPECT_FLOAT_EQ (style->strength, 0.3f);
    EXPECT_FLOAT_EQ (style->paperStrength, 0.75f);
    EXPECT_FLOAT_EQ (style->textureStrength, 0.5f);
    EXPECT_FLOAT_EQ (style->imageFadeOut, 0.0f);
}

TEST (PresetFile, HostileFilesLeaveTheStyleUnchanged)
{
    const auto set = sampleSet();
    const auto ver3 = makeVer3 (set, jpegBytes());
    const auto ver2 = makeVer2 (set);
    const auto setBytes = set.toBinaryData();

    // Builds a header with a chosen count: VER3 gets a zero locator and zero length after its tag,
    // then the count and a short tail follow.
    auto withCount = [] (juce::uint32 tag, juce::int64 count, const juce::String& tail)
    {
        juce::MemoryOutputStream out;
        appendInt (out, tag);

        if (tag == PresetFile::ver3Tag)
        {
            appendInt (out, 0);
            appendInt (out, 0);
        }

        appendInt (out, count);
        out.write (tail.toRawUTF8(), tail.getNumBytesAsUTF8());
        return out.getMemoryBlock();
    };

    // 4096 bytes from a seeded generator, the same on every run.
    juce::MemoryBlock garbage (4096);
    juce::Random random (99);

    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);

    garbage[0] = 'Q';

    // Entity b expands to three copies of a inside a single value; the case expects no settings
    // from it.
    const juce::String laughs ("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                               "<plist><dict><key>strength</key><string>&b;</string></dict></plist>");

    struct Case { const char* name; juce::MemoryBlock bytes; };

    // Each case damages one part of a layout. Some cut inside the header, the count, a key or the
    // XML. Others declare a count far beyond the bytes present, 0x7fffffff or -1, or a key that
    // never ends. The rest give text that is blank, has no number, holds a NUL or is not UTF-8.
    const Case cases[] = {
        { "empty",                    {} },
        { "tag only",                 cut (ver3, 4) },
        { "VER3 header only",         cut (ver3, 12) },
        { "VER3 cut in the set",      cut (ver3, 12 + setBytes.getSize() - 3) },
        { "VER2 cut in the count",    cut (ver2, 6) },
        { "VER2 cut in a key",        cut (ver2, 10) },
        { "VER3 count beyond file",   withCount (PresetFile::ver3Tag, 1000000, "strength\0") },
        { "VER2 huge count",          withCount (PresetFile::ver2Tag, 0x7fffffff, "a") },
        { "VER2 negative count",      withCount (PresetFile::ver2Tag, 0xffffffff, "") },
        { "VER2 key never ends",      withCount (PresetFile::ver2Tag, 1, "strengthstrengthstrength") },
        { "VER2 empty set",           withCount (PresetFile::ver2Tag, 0, "") },
        { "XML cut short",            cut (bytesOf (xmlText (set)), 60) },
        { "XML not a set",            bytesOf (juce::String ("<plist/>")) },
        { "XML with entities",        bytesOf (laughs) },
        { "binary",                   garbage },
        { "text with NUL",            bytesOf ({ '0', '.', '5', '\n', 0, '1', '\n' }) },
        { "text not UTF-8",           bytesOf ({ '0', '.', '5', '\n', 0xc3 }) },
        { "text without a number",    bytesOf (juce::String ("hello\nworld\n")) },
        { "blank text",               bytesOf (juce::String ("\n\n  \n")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto contents = PresetFile::readFromMemory (c.bytes.getData(), c.bytes.getSize());
        EXPECT_FALSE (contents.hasSettings());

        auto style = makeStyle();
        style->strength = 0.125f;
        const auto before = settingsOf (*style);

        // applyTo must report false and leave every saved key as before. Strength is moved off its
        // default first, so a reset to defaults would also show.
        EXPECT_FALSE (PresetFile::applyTo (*style, contents));
        EXPECT_EQ (settingsOf (*style), before);

        juce::int64 start = 0, length = 0;
        EXPECT_FALSE (PresetFile::findEmbeddedPreview (c.bytes.getData(), c.bytes.getSize(), start, length));
    }
}

TEST (PresetFile, EmbeddedPreviewLiesBetweenHeaderAndEnd)
{
    const auto set = sampleSet();
    const auto jpeg = jpegBytes (40, 30);
    const auto good = makeVer3 (set, jpeg);
    const auto size = (juce::int64) good.getSize();
    // The JPEG fills the file's tail, so its true start is the file size minus its length.
    const auto truePosition = size - (juce::int64) jpeg.getSize();

    struct Case { juce::int64 offset; bool found; };

    // Any locator from 12, just past the 12-byte header, up to size - 1 is accepted, with the
    // length running to the end of the file. Offsets inside the header, or at or past the end, are
    // refused.
    const Case cases[] = {
        { truePosition, true },
        { 12,           true },     // past the header, even though the set lies there
        { size - 1,     true },
        { 0,            false },
        { 4,            false },
        { 11,           false },
        { size,         false },
        { size + 1,     false },
        { 0x7fffffff,   false },
        { 0xffffffff,   false },    // stored as int32 -1
    };

    juce::TemporaryFile temp (".pre");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset);
        // Only the locator changes between cases; header, set and JPEG stay the same.
        const auto bytes = makeVer3 (set, jpeg, c.offset);

        juce::int64 start = -1, length = -1;
        ASSERT_EQ (PresetFile::findEmbeddedPreview (bytes.getData(), bytes.getSize(), start, length), c.found);

        if (c.found)
        {
            EXPECT_EQ (start, c.offset);
            EXPECT_EQ (start + length, size);
        }

        // The same bytes are searched again through a file, and the result must match the
        // in-memory search.
        ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
        juce::int64 fileStart = -1, fileLength = -1;
        EXPECT_EQ (PresetFile::findEmbeddedPreview (temp.getFile(), fileStart, fileLength), c.found);

        // Only the true position holds a JPEG; every other offset gives no picture.
        const auto picture = PresetFile::loadEmbeddedPreview (temp.getFile());
        EXPECT_EQ (picture.isValid(), c.offset == truePosition);

        if (picture.isValid())
        {
            EXPECT_EQ (picture.getWidth(), 40);
            EXPECT_EQ (picture.getHeight(), 30);
        }

        // The settings never depend on the locator.
        EXPECT_EQ (PresetFile::readFile (temp.getFile()).form, Form::ver3);
    }

    // A JPEG cut short is a broken picture, never a crash.
    const auto shortened = cut (good, good.getSize() - jpeg.getSize() / 2);
    ASSERT_TRUE (temp.getFile().replaceWithData (shortened.getData(), shortened.getSize()));
    // Only that the call returns is checked; the picture's validity is left open.
    PresetFile::loadEmbeddedPreview (temp.getFile());

    // Other forms carry no picture.
    const auto ver2 = makeVer2 (set);
    ASSERT_TRUE (temp.getFile().replaceWithData (ver2.getData(), ver2.getSize()));
    EXPECT_FALSE (PresetFile::loadEmbeddedPreview (temp.getFile()).isValid());
}

TEST (PresetFile, FilesAboveTheCapAreRefusedUnread)
{
    const auto set = sampleSet();
    const auto bytes = makeVer3 (set, jpegBytes());

    juce::TemporaryFile temp (".pre");
    const auto& file = temp.getFile();
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    EXPECT_FALSE (PresetFile::isTooLarge (file));
    // Under the cap the file reads as VER3 with a preview that decodes.
    EXPECT_EQ (PresetFile::readFile (file).form, Form::ver3);
    EXPECT_TRUE (PresetFile::loadEmbeddedPreview (file).isValid());

    // Grown (sparsely) to one byte past the cap: the same header is no longer read.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) PresetFile::maxFileBytes + 1), 0);
    // truncate grows the file to maxFileBytes + 1 without writing data, keeping the valid header
    // at its start, yet every reader now refuses it.
    EXPECT_TRUE (PresetFile::isTooLarge (file));
    EXPECT_EQ (PresetFile::readFile (file).form, Form::unreadable);
    juce::int64 start = 0, length = 0;
    EXPECT_FALSE (PresetFile::findEmbeddedPreview (file, start, length));
    EXPECT_FALSE (PresetFile::loadEmbeddedPreview (file).isValid());

    const juce::File missing (file.getSiblingFile ("no-such-preset.pre"));
    // A missing file is not too large but still reads as unreadable.
    EXPECT_FALSE (PresetFile::isTooLarge (missing));
    EXPECT_EQ (PresetFile::readFile (missing).form, Form::unreadable);
}

TEST (PresetFile, PreviewsAreDecodedWithinAPreviewsBounds)
{
    const auto set = sampleSet();
    juce::TemporaryFile temp (".pre");
    const auto& file = temp.getFile();

    // Up to 4096 pixels a side a preview opens; one pixel more and it is refused
    // before its pixels are allocated.
    for (const int width : { 4096, 4097 })
    {
        SCOPED_TRACE (width);
        const auto jpeg = jpegBytes (width, 8);
        const auto bytes = makeVer3 (set, jpeg);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        // The 4096 bound holds both through loadEmbeddedPreview on a file and through
        // decodePreview on a stream.
        EXPECT_EQ (PresetFile::loadEmbeddedPreview (file).isValid(), width == 4096);

        juce::MemoryInputStream in (jpeg, false);
        EXPECT_EQ (PresetFile::decodePreview (in).isValid(), width == 4096);
    }

    // The reproducer: a preset whose preview declares 16384 x 16384 pixels in 2 KB.
    const auto* data = std::getenv ("OSTRELLE_TEST_DATA");
    // The sample file comes from the folder named by an environment variable, so the test fails
    // instead of skipping when it is unset.
    ASSERT_NE (data, nullptr);
    const auto reproducer = juce::File (data).getChildFile ("corpus/preset-preview/ver3-preview-16384.pre");
    ASSERT_TRUE (reproducer.existsAsFile());
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (PresetFile::loadEmbeddedPreview (reproducer).isValid());
    // The 5-second bound checks that the oversized declaration is refused promptly rather than
    // decoded.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
}
