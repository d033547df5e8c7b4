/*
 * Checks the static palette helpers: saving a palette as a plist file with the .zwl extension plus
 * a JPEG grid preview, checking palette names, asking before an overwrite, and reading missing,
 * short or malformed palette files. Each test works in a PaletteFolder, whose parent lets a test
 * check that nothing was written outside the palette folder. The save helper routes each call
 * through savePalette with a confirmation that returns the given overwrite flag, and it discards
 * the file and message outputs.
 */
#include <gtest/gtest.h>

#include "toolkit/controls/SxColorPalettes.h"

namespace
{
    uint32_t packedRgba (int r, int g, int b, int a = 255)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    /** A fresh palette folder inside a temporary parent, both removed afterwards. */
    struct PaletteFolder
    {
        // The parent comes from a temporary file name, so it is made a directory before the child
        // folder inside it.
        PaletteFolder()     { parent.createDirectory(); folder.createDirectory(); }
        ~PaletteFolder()    { parent.deleteRecursively(); }

        juce::File parent { juce::File::createTempFile ("palettes") };
        juce::File folder { parent.getChildFile ("ColorPalettes") };
    };

    std::vector<uint32_t> sepiaColours()
    {
        // Three colours padded with zeros to 27 slots, so the preview also shows empty cells.
        std::vector<uint32_t> colours { packedRgba (112, 66, 20), packedRgba (200, 150, 90), packedRgba (30, 60, 200) };
        colours.resize (27, 0);
        return colours;
    }

    SxColorPalettes::SaveResult save (const juce::File& folder, const juce::String& name,
                                      const std::vector<uint32_t>& colours, bool overwrite = false)
    {
        juce::File paletteFile, previewFile;
        juce::String message;
        return SxColorPalettes::savePalette (folder, name, colours, [overwrite] { return overwrite; }, paletteFile,
                                             previewFile, message);
    }
}

TEST (SxColorPalettes, SavesTheFileAndAGridPreview)
{
    PaletteFolder dir;
    ASSERT_EQ (save (dir.folder, "Sepia", sepiaColours()), SxColorPalettes::SaveResult::saved);

    const auto file = dir.folder.getChildFile ("Sepia.zwl");
    const auto preview = dir.folder.getChildFile ("Sepia.jpg");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_TRUE (preview.existsAsFile());

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The dict holds 109 key and value pairs, and reading the file back gives the 27 colours
    // unchanged.
    EXPECT_EQ (xml->getChildByName ("dict")->getNumChildElements(), 2 * 109);
    EXPECT_EQ (SxColorPalettes::readPaletteFile (file), sepiaColours());

    const auto picture = juce::ImageFileFormat::loadFrom (preview);
    ASSERT_EQ (picture.getWidth(), 200);
    ASSERT_EQ (picture.getHeight(), 200);
    // 27 colours: 6 rows of 5 cells; cell 0 holds colour 0, the last three are black.
    const auto cell0 = picture.getPixelAt (20, 16);
    EXPECT_NEAR (cell0.getRed(), 112, 10);
    EXPECT_NEAR (cell0.getGreen(), 66, 10);
    EXPECT_NEAR (cell0.getBlue(), 20, 10);

    for (int column : { 2, 3, 4 })
    {
        // Row 5, columns 2 to 4, are cells 27 to 29, past the 27 colours, so they stay near black
        // at y = 5 * 33 + 16 = 181.
        const auto c = picture.getPixelAt (column * 40 + 20, 5 * 33 + 16);
        EXPECT_LT (c.getRed() + c.getGreen() + c.getBlue(), 30) << column;
    }

    // Only the .zwl file is listed, not its .jpg preview.
    EXPECT_EQ (SxColorPalettes::listPaletteFiles (dir.folder).size(), 1);
}

TEST (SxColorPalettes, RefusesNamesThatAreNotPlainNames)
{
    PaletteFolder dir;
    const char* names[] = { "../../escape", "/tmp/absolute", "a/b", "a\\b", ".hidden", "", "  ", "..", "bell\x07" };

    for (auto* name : names)
    {
        juce::String why;
        // Each refused name yields an empty File and a non-empty reason, and save returns refused.
        EXPECT_EQ (SxColorPalettes::paletteFileForName (dir.folder, name, why), juce::File()) << name;
        EXPECT_TRUE (why.isNotEmpty());
        EXPECT_EQ (save (dir.folder, name, sepiaColours()), SxColorPalettes::SaveResult::refused) << name;
    }

    // The parent holds only the palette folder and the folder stays empty, so no refused name
    // wrote anything.
    EXPECT_EQ (dir.parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A name with an extension keeps its base name in the folder.
    juce::String why;
    // The extension is dropped, so Warm.tones maps to Warm.zwl.
    EXPECT_EQ (SxColorPalettes::paletteFileForName (dir.folder, "Warm.tones", why), dir.folder.getChildFile ("Warm.zwl"));
}

TEST (SxColorPalettes, OverwritingAsksAndReplacesBothFiles)
{
    PaletteFolder dir;
    const auto file = dir.folder.getChildFile ("Sepia.zwl");
    ASSERT_EQ (save (dir.folder, "Sepia", sepiaColours()), SxColorPalettes::SaveResult::saved);
    const auto before = file.loadFileAsString();

    auto other = sepiaColours();
    other[0] = packedRgba (1, 2, 3);
    // A declined overwrite returns cancelled and leaves the old file byte for byte.
    EXPECT_EQ (save (dir.folder, "Sepia", other, false), SxColorPalettes::SaveResult::cancelled);
    EXPECT_EQ (file.loadFileAsString(), before);

    EXPECT_EQ (save (dir.folder, "Sepia", other, true), SxColorPalettes::SaveResult::saved);
    EXPECT_EQ (SxColorPalettes::readPaletteFile (file)[0], packedRgba (1, 2, 3));
    // Only two entries remain, the palette and its preview, so the overwrite leaves no temporary
    // files.
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);   // no temporaries left
}

TEST (SxColorPalettes, ReadsMissingAndHostileCountsSafely)
{
    PaletteFolder dir;
    auto write = [&] (const juce::String& name, const juce::String& dict)
    {
        auto f = dir.folder.getChildFile (name);
        f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict>" + dict + "</dict></plist>");
        return f;
    };

    // Without totalColors the reader yields 27 entries, and channels missing from the file read
    // 255, unlike the 0 the history gives for absent project keys.
    const auto noCount = SxColorPalettes::readPaletteFile (write ("a.zwl", "<key>ColorRed0</key><string>10</string>"));
    ASSERT_EQ (noCount.size(), 27u);
    EXPECT_EQ (noCount[0], packedRgba (10, 255, 255));
    EXPECT_EQ (noCount[26], packedRgba (255, 255, 255));

    // A count of 0 gives an empty list, while a count of two billion is capped at 27.
    EXPECT_TRUE (SxColorPalettes::readPaletteFile (write ("b.zwl", "<key>totalColors</key><string>0</string>")).empty());
    EXPECT_EQ (SxColorPalettes::readPaletteFile (write ("c.zwl", "<key>totalColors</key><string>2000000000</string>")).size(),
               27u);
    // Unparseable XML, a file of only comments over a megabyte long, a missing file and a missing
    // folder each read as empty.
    EXPECT_TRUE (SxColorPalettes::readPaletteFile (write ("d.zwl", "<key>oops")).empty());

    auto huge = dir.folder.getChildFile ("e.zwl");
    huge.replaceWithText (juce::String::repeatedString ("<!-- padding -->", 70000));
    EXPECT_TRUE (SxColorPalettes::readPaletteFile (huge).empty());
    EXPECT_TRUE (SxColorPalettes::readPaletteFile (dir.folder.getChildFile ("missing.zwl")).empty());
    EXPECT_TRUE (SxColorPalettes::listPaletteFiles (dir.parent.getChildFile ("nowhere")).isEmpty());
}
