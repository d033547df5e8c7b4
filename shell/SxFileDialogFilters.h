#pragma once

#include <juce_core/juce_core.h>
#include <vector>

//==============================================================================
/**
    The filter lists of the application's file choosers, as pure functions: which
    fixed table a chooser shows, which entry is preselected, and the default
    extension, together with the two small file-name rules around the image save
    chooser (its start file, and the extension a bare result gets).

    The framework's chooser takes one pattern string and no descriptions, so the
    chosen table is handed to it through chooserPatterns(); the default extension is
    applied to the result by withDefaultExtension() rather than by the dialog.
*/
namespace SxFileDialogFilters
{
    /** One line of a filter table: what the dialog shows and the patterns it matches. */
    struct Filter
    {
        juce::String description, pattern;
    };

    /** A chooser's filters: the entries, the 1-based preselected entry and the
        extension (without a dot) a result without one gets. */
    struct Table
    {
        std::vector<Filter> filters;
        int selected = 1;
        juce::String defaultExtension { "png" };

        /** The preselected entry's description, or "" for an empty table. */
        juce::String getSelectedDescription() const;
    };

    enum class DialogKind { open, save };

    /** The fixed tables. */
    Table openTable();
    Table saveTable();

    /** The table for a chooser: the open or save table (a save preselects the entry of
        the initial file's extension, PNG when it has no known one), replaced by a
        single-entry table when the pattern string names a project, palette or "*.*";
        the default extension is "png", or for a save whose pattern string holds
        exactly one real pattern, that pattern's extension. */
    Table chooseTable (DialogKind kind, const juce::String& patternString, const juce::File& initialFile);

    /** The pattern string to give the framework's chooser for the table: the
        preselected entry's patterns first, then the other entries', without repeats. */
    juce::String chooserPatterns (const Table& table);

    /** The chosen file, with ".ext" of the table's default extension appended when it
        has no extension (an empty file stays empty). */
    juce::File withDefaultExtension (const juce::File& chosen, const Table& table);

    /** The start file of the image save chooser: the "ImagePath" file, given the
        extension of the photograph opened (when one was); when the extension is not
        one the save can write (.tiff, .tif, .jpg, .jpeg, .png in any case), the
        "ImagePath" file with ".png". */
    juce::File imageSaveStartFile (const juce::String& imagePath, const juce::File& openedPhotograph);

    /** A save result without an extension gets the extension of the "ImagePath" file
        appended to its path; anything else is returned as it is. */
    juce::File withImagePathExtension (const juce::File& chosen, const juce::String& imagePath);
}
