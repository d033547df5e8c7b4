/*
 * Builds the filter tables for the image choosers and the rules for their extensions. chooseTable
 * starts from the open or save table, replaces it with a single-entry table when the pattern
 * string names a known file kind, and sets the default extension, which is png unless a save's
 * pattern string has exactly one real pattern. chooserPatterns turns a table into one pattern
 * string, and the remaining helpers pick or complete file names from the image path.
 */
#include "SxFileDialogFilters.h"

namespace SxFileDialogFilters
{
    namespace
    {
        const Filter jpgFilter  { "JPG",  "*.jpg;*.JPG;*.JPEG;*.jpeg" };
        const Filter pngFilter  { "PNG",  "*.png;*.PNG" };
        const Filter tiffFilter { "TIFF", "*.tiff;*.tif;*.TIFF" };

        /** The single-entry tables, tested in this order; the text test is case-sensitive. */
        const struct { const char* text; Filter filter; } singleEntryTables[] = {
            { "vzp",     { "Project",       "*.vzp" } },
            { "vxp",     { "Project",       "*.vxp" } },
            { "zwl",     { "Color Palette", "*.zwl" } },
            { "vwpp",    { "Project",       "*.vwpp" } },
            { "binproj", { "Bin Project",   "*.binproj" } },
            { "*.*",     { "Anything",      "*.*" } }
        };

        /** The save table's entry for an extension (with its dot, any case). */
        int saveEntryFor (const juce::String& extension)
        {
            const auto e = extension.toLowerCase();

            // The return value is a 1-based index into saveTable's order (jpg, png, tiff),
            // matching Table::selected.
            if (e == ".jpg" || e == ".jpeg")   return 1;
            if (e == ".png")                   return 2;
            if (e == ".tiff" || e == ".tif")   return 3;
            // Any other extension, including an empty one, selects png.
            return 2;
        }

        /** The framework's rule: a pattern string with exactly one real pattern (not made
            of '*' and '.' alone) gives that pattern's extension. */
        juce::String singlePatternExtension (const juce::String& patternString)
        {
            juce::StringArray parts;
            parts.addTokens (patternString, ";,", {});
            parts.trim();
            parts.removeEmptyStrings();

            juce::StringArray real;

            for (auto& p : parts)
                if (! p.containsOnly ("*."))
                    real.add (p);

            // For example, "*.vzp" gives "vzp" and "*.*;*.png" gives "png", because "*.*" is made
            // of '*' and '.' only. "*.jpg;*.png" gives nothing, because it has two real patterns.
            if (real.size() != 1 || ! real[0].containsChar ('.'))
                return {};

            return real[0].fromFirstOccurrenceOf (".", false, false);
        }

        juce::File fileFromPath (const juce::String& path)
        {
            return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        }
    }

    juce::String Table::getSelectedDescription() const
    {
        // selected is 1-based; 0 or a value past the end gives an empty description.
        if (selected < 1 || selected > (int) filters.size())
            return {};

        return filters[(size_t) selected - 1].description;
    }

    Table openTable()
    {
        Table t;
        t.filters = { { "All", jpgFilter.pattern + ";" + pngFilter.pattern + ";" + tiffFilter.pattern },
                      jpgFilter, pngFilter, tiffFilter };
        return t;
    }

    Table saveTable()
    {
        Table t;
        t.filters = { jpgFilter, pngFilter, tiffFilter };
        return t;
    }

    Table chooseTable (DialogKind kind, const juce::String& patternString, const juce::File& initialFile)
    {
        Table t;

        if (kind == DialogKind::open)
        {
            t = openTable();
        }
        else
        {
            t = saveTable();
            t.selected = saveEntryFor (initialFile.getFileExtension());
        }

        for (auto& single : singleEntryTables)
        {
            // This is a substring test, and the first match wins: any pattern string containing
            // "vzp" gets the single Project table, and one containing "*.*" gets "Anything".
            if (patternString.contains (single.text))
            {
                t.filters = { single.filter };
                t.selected = 1;
                break;
            }
        }

        t.defaultExtension = "png";

        // Only a save takes the pattern string's own extension; an open always keeps png.
        if (kind == DialogKind::save)
            if (auto own = singlePatternExtension (patternString); own.isNotEmpty())
                t.defaultExtension = own;

        return t;
    }

    juce::String chooserPatterns (const Table& table)
    {
        juce::StringArray patterns;

        const auto addEntry = [&patterns] (const Filter& f)
        {
            juce::StringArray parts;
            parts.addTokens (f.pattern, ";", {});

            for (auto& p : parts)
                patterns.addIfNotAlreadyThere (p);
        };

        // The selected entry's patterns come first and repeats are dropped. With the save table
        // and png selected, the result starts "*.png;*.PNG" and goes on with the jpg and tiff
        // patterns.
        if (table.selected >= 1 && table.selected <= (int) table.filters.size())
            addEntry (table.filters[(size_t) table.selected - 1]);

        for (auto& f : table.filters)
            addEntry (f);

        patterns.removeEmptyStrings();
        return patterns.joinIntoString (";");
    }

    juce::File withDefaultExtension (const juce::File& chosen, const Table& table)
    {
        // A name that already has an extension is left alone; "/x/photo" with default "png"
        // becomes "/x/photo.png".
        if (chosen == juce::File() || chosen.getFileExtension().isNotEmpty() || table.defaultExtension.isEmpty())
            return chosen;

        return juce::File (chosen.getFullPathName() + "." + table.defaultExtension);
    }

    juce::File imageSaveStartFile (const juce::String& imagePath, const juce::File& openedPhotograph)
    {
        // A relative or empty image path gives an empty start file.
        const auto imagePathFile = fileFromPath (imagePath);
        auto start = imagePathFile;

        // The opened photograph's extension replaces the path's: with "/p/a.vzp" and an opened
        // "b.jpg", the start file is "/p/a.jpg".
        if (openedPhotograph != juce::File() && start != juce::File())
            start = start.withFileExtension (openedPhotograph.getFileExtension());

        const auto e = start.getFileExtension().toLowerCase();

        // An extension that is not an image one falls back to png; with no photograph opened,
        // "/p/a.vzp" becomes "/p/a.png".
        if (e != ".tiff" && e != ".tif" && e != ".jpg" && e != ".jpeg" && e != ".png")
            start = imagePathFile != juce::File() ? imagePathFile.withFileExtension (".png") : juce::File();

        return start;
    }

    juce::File withImagePathExtension (const juce::File& chosen, const juce::String& imagePath)
    {
        if (chosen == juce::File() || chosen.getFileExtension().isNotEmpty())
            return chosen;

        // Appends the image path's extension with its dot; a relative image path has no extension
        // to give, so the name stays as chosen.
        return juce::File (chosen.getFullPathName() + fileFromPath (imagePath).getFileExtension());
    }
}
