/*
 * Tests the preset writer end to end: the container it builds in memory, the square preview it
 * makes from a render, the name check that guards saving, and the on-disk save. Helpers build a
 * three-pair property set and a banded render whose colours show which part of the render reached
 * the preview. Another helper reads little-endian header words, and a sorted recursive listing
 * proves nothing stray was written. Each container is read back through PresetFile, so writer and
 * reader are checked against each other.
 */
#include "LayerTestSupport.h"

#include "common/UniqueTempFolder.h"
#include "common/UnprivilegedUser.h"
#include "core/images/formats/SxImageFormats.h"
#include "layers/PresetFile.h"
#include "layers/PresetFileWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Three pairs, so the pair count checked in the header and in the layout is 3.
    SxPropertySet sampleSet()
    {
        SxPropertySet set;
        set.setFloatValue ("strength", 0.25f);
        set.setStringValue ("layerName", "Warm");
        set.setIntValue ("mergeStyle", 1);
        return set;
    }

    /** A render of three bands (red | green | blue), the outer ones a sixteenth each. */
    SxRetained<SxImageRgbaBytes> bands (int w, int h, bool vertical = true)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (w, h));

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // t maps the position along the chosen axis to 0..15. For w = 1301, columns 0..81
                // give t = 0 (red) and 1220..1300 give t = 15 (blue), since 1220 * 16 / 1301 is
                // just over 15.
                const int t = vertical ? x * 16 / w : y * 16 / h;
                image->getLinePointer (y)[x] = t == 0 ? SxPixel { 255, 255, 0, 0 }
                                             : t == 15 ? SxPixel { 255, 0, 0, 255 }
                                                      : SxPixel { 255, 0, 255, 0 };
            }

        return image;
    }

    juce::uint32 intAt (const juce::MemoryBlock& block, size_t offset)
    {
        // Reads four bytes at offset with no size check, so callers keep offset + 4 within the
        // block.
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    juce::StringArray listing (const juce::File& folder)
    {
        juce::StringArray names;

        // The walk is recursive and includes folders, so a stray empty directory would also change
        // the listing.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        // Sorting makes two listings comparable regardless of the order the directory walk
        // returns.
        names.sort (false);
        return names;
    }
}

//==============================================================================
TEST (PresetFileWriter, TheContainerHasItsLocatorPatchedAndReadsBack)
{
    const auto set = sampleSet();
    auto render = bands (1301, 975);
    SxRetained<SxImageRgbaBytes> preview (SxRetained<SxImageRgbaBytes>::adopt (PresetFileWriter::makePreview (*render)));
    ASSERT_NE (preview, nullptr);

    juce::MemoryOutputStream out;
    PresetFileWriter::Layout layout;
    // The writer also reports where it put things, which is checked below against the raw header.
    ASSERT_TRUE (PresetFileWriter::writeContainer (out, set, preview.get(), &layout));
    const auto bytes = out.getMemoryBlock();

    EXPECT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 4), "VER3");
    // The word at byte 4 locates the preview; it must point at a JPEG start-of-image marker (ff
    // d8).
    const auto offset = intAt (bytes, 4);
    ASSERT_LT ((size_t) offset + 2, bytes.getSize());
    EXPECT_EQ ((juce::uint8) bytes[offset], 0xff);
    EXPECT_EQ ((juce::uint8) bytes[offset + 1], 0xd8);
    // The word at byte 8 is the preview length, equal to everything from the locator to the end,
    // so the preview is the last thing in the container.
    EXPECT_EQ (intAt (bytes, 8), bytes.getSize() - offset);
    EXPECT_EQ (intAt (bytes, 12), 3u);     // the pair count starts the set
    EXPECT_EQ (layout.previewOffset, (juce::int64) offset);
    EXPECT_EQ (layout.fileSize, (juce::int64) bytes.getSize());
    EXPECT_EQ (layout.pairCount, 3);

    // The one reader takes it back whole, preview included.
    const auto contents = PresetFile::readFromMemory (bytes.getData(), bytes.getSize());
    EXPECT_EQ (contents.form, PresetFile::Form::ver3);
    auto readSet = contents.settings;
    auto writtenSet = set;
    EXPECT_EQ (readSet.getAllProperties(), writtenSet.getAllProperties());

    juce::int64 start = 0, length = 0;
    ASSERT_TRUE (PresetFile::findEmbeddedPreview (bytes.getData(), bytes.getSize(), start, length));
    juce::MemoryInputStream jpeg (static_cast<const char*> (bytes.getData()) + start, (size_t) length, false);
    const auto picture = PresetFile::decodePreview (jpeg);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 400);
    EXPECT_EQ (picture.getHeight(), 400);

    // Without a preview the locator points at the end and the length is 0.
    juce::MemoryOutputStream bare;
    ASSERT_TRUE (PresetFileWriter::writeContainer (bare, set, nullptr));
    // With no preview, the locator equals the whole data size and the length word is 0.
    EXPECT_EQ (intAt (bare.getMemoryBlock(), 4), bare.getDataSize());
    EXPECT_EQ (intAt (bare.getMemoryBlock(), 8), 0u);
}

TEST (PresetFileWriter, ThePreviewShowsTheMiddleAndGreyWhereTheRenderIsClear)
{
    struct Case { const char* name; int w, h; bool vertical; };
    const Case cases[] = {
        { "landscape: middle at full height", 1301, 975, true },
        { "portrait: middle at full width",   975, 1301, false },
    };

    for (auto& c : cases)
    {
        auto render = bands (c.w, c.h, c.vertical);
        auto preview = SxRetained<SxImageRgbaBytes>::adopt (PresetFileWriter::makePreview (*render));
        ASSERT_NE (preview, nullptr) << c.name;
        EXPECT_EQ (preview->width, 400);
        EXPECT_EQ (preview->height, 400);

        // The outer bands (a sixteenth of the long side) are cut off: only green shows
        // at the edges of the long direction, while the short one is kept whole.
        for (int i : { 0, 200, 399 })
        {
            // Samples run along the long direction through the centre. For 1301 x 975, a centred
            // square crop drops (1301 - 975) / 2 = 163 columns per side, more than the 82 red
            // ones, so even the edges are green.
            const auto along = c.vertical ? preview->getPixel (i, 200) : preview->getPixel (200, i);
            EXPECT_EQ (along.g, 255) << c.name << " at " << i;
            EXPECT_EQ (along.r, 0) << c.name << " at " << i;
        }
    }

    // A transparent render gives the grey ground.
    SxImageRgbaBytes clear (50, 50);
    // A zero fill leaves every pixel fully transparent, so the preview shows only its opaque
    // mid-grey ground.
    clear.fill (0);
    auto preview = SxRetained<SxImageRgbaBytes>::adopt (PresetFileWriter::makePreview (clear));
    ASSERT_NE (preview, nullptr);
    const auto p = preview->getPixel (10, 10);
    EXPECT_EQ (p.a, 255);
    EXPECT_EQ (p.r, 127);
    EXPECT_EQ (p.g, 127);
    EXPECT_EQ (p.b, 127);
}

TEST (PresetFileWriter, TypedNamesThatCouldLeaveTheFolderAreRefused)
{
    UniqueTempFolder temp;
    const auto parent = temp.getFolder();
    const auto folder = parent.getChildFile ("EffectPresets").getChildFile ("Antique Photo");
    ASSERT_TRUE (folder.createDirectory());
    auto render = bands (64, 48);
    // This snapshot is compared at the end, to prove refused names created nothing under the
    // parent, not even outside the preset folder.
    const auto before = listing (parent);

    // Refused names include path separators, a leading dot, "..", blank or whitespace-only text,
    // control characters, and any embedded "..".
    const struct { const char* name; bool ok; } names[] = {
        { "Warm", true }, { "My look 2", true }, { "warm_-1", true },
        { "../evil", false }, { "a/b", false }, { "..", false }, { "", false }, { "   ", false },
        { ".hidden", false }, { "a\\b", false }, { "x\ty", false }, { "line\nbreak", false }, { "x..y", false },
    };

    for (auto& n : names)
    {
        // An empty result from checkName means the name is accepted.
        EXPECT_EQ (PresetFileWriter::checkName (n.name).isEmpty(), n.ok) << n.name;

        if (n.ok)
            continue;

        juce::File written;
        juce::String error;
        // Each refused name must also fail the full save and come back with an error message.
        EXPECT_FALSE (PresetFileWriter::savePreset (folder, n.name, 0, sampleSet(), render.get(), written, error)) << n.name;
        EXPECT_TRUE (error.isNotEmpty()) << n.name;
    }

    // Nothing was written anywhere under the parent.
    EXPECT_EQ (listing (parent), before);
}

TEST (PresetFileWriter, SavingReplacesTheOtherKindAndTheSidecarPicture)
{
    UniqueTempFolder temp;
    const auto folder = temp.getFolder().getChildFile ("Presets");
    auto render = bands (320, 240);

    // The folder is made on the first save.
    juce::File written;
    juce::String error;
    // Kind 1 saves as ".prel". The folder does not exist yet, so this save has to create it.
    ASSERT_TRUE (PresetFileWriter::savePreset (folder, "Warm", 1, sampleSet(), render.get(), written, error)) << error;
    EXPECT_EQ (written, folder.getChildFile ("Warm.prel"));
    EXPECT_TRUE (PresetFileWriter::presetExists (folder, "Warm"));
    EXPECT_FALSE (PresetFileWriter::presetExists (folder, "Cold"));

    folder.getChildFile ("Warm.jpg").replaceWithText ("old sidecar");
    // Saving the same name as kind 0 writes ".pre", deletes the ".prel" of the other kind, and
    // removes the stale "Warm.jpg" sidecar.
    ASSERT_TRUE (PresetFileWriter::savePreset (folder, "Warm", 0, sampleSet(), render.get(), written, error)) << error;
    EXPECT_EQ (written, folder.getChildFile ("Warm.pre"));
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Warm.prel").exists());
    EXPECT_FALSE (folder.getChildFile ("Warm.jpg").exists());

    const auto picture = PresetFile::loadEmbeddedPreview (written);
    EXPECT_EQ (picture.getWidth(), 400);
    EXPECT_EQ (picture.getHeight(), 400);
    EXPECT_EQ (PresetFile::readFile (written).form, PresetFile::Form::ver3);

    // An unknown kind writes nothing.
    EXPECT_FALSE (PresetFileWriter::savePreset (folder, "Other", 2, sampleSet(), render.get(), written, error));
    EXPECT_FALSE (folder.getChildFile ("Other.pre").exists());
}

TEST (PresetFileWriter, AFailedWriteLeavesTheOldFile)
{
    UniqueTempFolder temp;
    const auto folder = temp.getFolder().getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("Warm.pre");
    ASSERT_TRUE (target.replaceWithText ("the user's old preset"));
    auto render = bands (64, 48);

    // Runs as an unprivileged user because the directory permission bits only block writes for
    // non-root processes.
    runAsUnprivilegedUser (temp.getFolder(), [&]
    {
        // A read-only directory stops any temporary or replacement file from being created beside
        // the target.
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
        const auto error = PresetFileWriter::writeFile (target, sampleSet(), render.get());
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_EQ (target.loadFileAsString(), "the user's old preset");
        // A single child file shows that no partial or temporary file was left beside the old
        // preset.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    });
}
