/*
 * Tests of the file-dialog filter helpers, which are called directly without showing any dialog.
 * They cover the fixed open and save tables, and how chooseTable picks a table, a preselected
 * entry and a default extension from a caller's pattern list and initial file. They also check the
 * joined pattern string given to the chooser and how extensions are added to result files. Files
 * are built under a fixed absolute /photos/ folder, so results can be compared as whole paths.
 */
#include <gtest/gtest.h>

#include "shell/SxFileDialogFilters.h"

using namespace SxFileDialogFilters;

namespace
{
    // For both dialog kinds this list resolves to the kind's fixed image table rather than to a
    // single-entry table, as the third test relies on.
    const juce::String imagePatterns ("*.jpg;*.jpeg;*.png;*.tif");

    // An absolute path, so the results of withDefaultExtension and withImagePathExtension can be
    // compared with files built the same way.
    juce::File file (const char* path)     { return juce::File (juce::String ("/photos/") + path); }
}

// Order matters. The open table's entry 0 is "All", which joins every image pattern, and TIFF is
// entry 3. The save table has no "All" entry, so it holds only JPG, PNG and TIFF, in that order.
TEST (FileDialogFilters, FixedTablesInTheirOrder)
{
    const auto open = openTable();
    ASSERT_EQ (open.filters.size(), 4u);
    EXPECT_EQ (open.filters[0].description, "All");
    EXPECT_EQ (open.filters[0].pattern, "*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG;*.tiff;*.tif;*.TIFF");
    EXPECT_EQ (open.filters[3].description, "TIFF");

    const auto save = saveTable();
    ASSERT_EQ (save.filters.size(), 3u);
    EXPECT_EQ (save.filters[0].pattern, "*.jpg;*.JPG;*.JPEG;*.jpeg");
    EXPECT_EQ (save.filters[1].pattern, "*.png;*.PNG");
    EXPECT_EQ (save.filters[2].pattern, "*.tiff;*.tif;*.TIFF");
}

TEST (FileDialogFilters, PreselectionAndDefaultExtension)
{
    // Each row is one chooseTable call. An empty initial name means no file. In image tables the
    // initial file's extension picks the entry, so "photo.TIF" selects TIFF and "photo.gif" or a
    // missing extension falls back to PNG. The default extension stays "png" whichever entry is
    // selected.
    const struct
    {
        DialogKind kind;
        const char* patterns;
        const char* initialFile;
        const char* selected;
        size_t entries;
        const char* defaultExtension;
    } cases[] = {
        { DialogKind::save, "*.jpg;*.jpeg;*.png;*.tif", "photo.TIF",  "TIFF", 3, "png" },
        { DialogKind::save, "*.jpg;*.jpeg;*.png;*.tif", "photo.tiff", "TIFF", 3, "png" },
        { DialogKind::save, "*.jpg;*.jpeg;*.png;*.tif", "photo.JPEG", "JPG",  3, "png" },
        { DialogKind::save, "*.jpg;*.jpeg;*.png;*.tif", "photo.jpg",  "JPG",  3, "png" },
        { DialogKind::save, "*.jpg;*.jpeg;*.png;*.tif", "photo.png",  "PNG",  3, "png" },
        { DialogKind::save, "*.jpg;*.jpeg;*.png;*.tif", "photo",      "PNG",  3, "png" },
        { DialogKind::save, "*.jpg;*.jpeg;*.png;*.tif", "photo.gif",  "PNG",  3, "png" },
        { DialogKind::open, "*.jpg;*.jpeg;*.png;*.tif", "photo.tif",  "All",  4, "png" },
        // Single-entry tables win over the kind's table, first listed text first.
        { DialogKind::open, "*.*",                      "",           "Anything", 1, "png" },
        { DialogKind::save, "*.*",                      "x.tif",      "Anything", 1, "png" },
        { DialogKind::save, "*.vzp;",                   "p.vzp",      "Project", 1, "vzp" },
        { DialogKind::open, "*.vzp;",                   "",           "Project", 1, "png" },
        { DialogKind::save, "*.zwl",                    "",           "Color Palette", 1, "zwl" },
        { DialogKind::save, "*.binproj",                "",           "Bin Project", 1, "binproj" },
        { DialogKind::save, "*.vzp;*.*",                "",           "Project", 1, "vzp" },
        // The text test is case-sensitive.
        { DialogKind::save, "*.VZP",                    "p.png",      "PNG",  3, "VZP" },
        // Patterns of '*' and '.' alone never name an extension.
        { DialogKind::save, "*; ,.",                    "",           "PNG",  3, "png" },
    };

    // The loop has no per-row trace, so each expectation carries the row's patterns and initial
    // name as its label.
    for (auto& c : cases)
    {
        // An empty name becomes a default juce::File rather than the /photos/ folder itself, so
        // chooseTable sees no initial file at all.
        const auto initial = juce::String (c.initialFile).isEmpty() ? juce::File() : file (c.initialFile);
        const auto t = chooseTable (c.kind, c.patterns, initial);
        const auto label = juce::String (c.patterns) + " " + c.initialFile;
        EXPECT_EQ (t.getSelectedDescription(), c.selected) << label;
        EXPECT_EQ (t.filters.size(), c.entries) << label;
        EXPECT_EQ (t.defaultExtension, c.defaultExtension) << label;
    }
}

// chooserPatterns puts the selected entry first. With photo.tif preselecting TIFF, its three
// patterns lead, followed by JPG and PNG in table order. The open table's selected "All" entry is
// already the full list.
TEST (FileDialogFilters, ChooserPatternsAndExtensionsOfResults)
{
    const auto tiff = chooseTable (DialogKind::save, imagePatterns, file ("photo.tif"));
    EXPECT_EQ (chooserPatterns (tiff), "*.tiff;*.tif;*.TIFF;*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG");

    const auto open = chooseTable (DialogKind::open, imagePatterns, {});
    EXPECT_EQ (chooserPatterns (open), "*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG;*.tiff;*.tif;*.TIFF");
    EXPECT_EQ (chooserPatterns (chooseTable (DialogKind::open, "*.*", {})), "*.*");

    // The table's "png" default is added only to a name without an extension, so out.jpg is kept
    // even though TIFF is selected, and an empty file stays empty.
    EXPECT_EQ (withDefaultExtension (file ("out"), tiff), file ("out.png"));
    EXPECT_EQ (withDefaultExtension (file ("out.jpg"), tiff), file ("out.jpg"));
    EXPECT_EQ (withDefaultExtension (juce::File(), tiff), juce::File());

    // The single-entry "*.vzp;" table defaults to vzp, so a bare name gains .vzp.
    const auto project = chooseTable (DialogKind::save, "*.vzp;", {});
    EXPECT_EQ (withDefaultExtension (file ("mine"), project), file ("mine.vzp"));
}

// Folder and base name come from the image path. The extension follows the opened photograph when
// there is one, otherwise the path's own extension. From the rows: gif or bmp becomes png, no
// extension gains .png, and an empty or relative image path gives an empty file.
TEST (FileDialogFilters, ImageSaveStartFile)
{
    const struct { const char* imagePath; const char* opened; const char* start; } cases[] = {
        { "/photos/photo.tif",  "/photos/photo.tif",  "/photos/photo.tif" },
        { "/photos/photo.gif",  "/photos/photo.gif",  "/photos/photo.png" },
        { "/photos/photo.JPG",  "/photos/photo.JPG",  "/photos/photo.JPG" },
        // The start follows the photograph's extension, even after a save elsewhere.
        { "/saved/last.png",    "/photos/photo.jpeg", "/saved/last.jpeg" },
        { "/saved/last.png",    "",                   "/saved/last.png" },
        { "/saved/last.bmp",    "",                   "/saved/last.png" },
        { "/saved/noext",       "",                   "/saved/noext.png" },
        { "",                   "/photos/photo.jpg",  "" },
        { "relative/name.jpg",  "",                   "" },
    };

    for (auto& c : cases)
    {
        const auto opened = juce::String (c.opened).isEmpty() ? juce::File() : juce::File (c.opened);
        const auto start = imageSaveStartFile (c.imagePath, opened);
        EXPECT_EQ (start.getFullPathName(), juce::String (c.start)) << c.imagePath << " " << c.opened;
    }

    // Only an extension-less result gains the image path's extension. An existing extension, or an
    // empty image path, leaves the file unchanged.
    EXPECT_EQ (withImagePathExtension (juce::File ("/out/result"), "/photos/photo.tif"), juce::File ("/out/result.tif"));
    EXPECT_EQ (withImagePathExtension (juce::File ("/out/result.png"), "/photos/photo.tif"), juce::File ("/out/result.png"));
    EXPECT_EQ (withImagePathExtension (juce::File ("/out/result"), ""), juce::File ("/out/result"));
}
