#pragma once

#include "SxFileDialogFilters.h"

#include <functional>

//==============================================================================
/**
    The application's file choosers, each given its filter table: the framework's
    chooser shows the table's patterns (the preselected entry's first) and a chosen
    name without an extension gets the table's default extension. The framework's
    chooser on this platform has one filter line, so no filter can be picked in it:
    the default extension decides the format of a bare name.
*/
namespace SxFileChoosers
{
    /** What a chooser is asked: its title, kind, pattern string, start file and table. */
    struct Request
    {
        juce::String title;
        SxFileDialogFilters::DialogKind kind = SxFileDialogFilters::DialogKind::open;
        juce::String patternString;
        juce::File startFile;
        SxFileDialogFilters::Table table;
    };

    Request makeRequest (const juce::String& title, SxFileDialogFilters::DialogKind kind,
                         const juce::String& patternString, const juce::File& startFile);

    /** The image choosers' pattern strings. */
    inline const char* const imageOpenPatterns = "*.jpg;*.jpeg;*.png;*.tiff;*.tif";
    inline const char* const imageSavePatterns = "*.jpg;*.jpeg;*.png;*.tif";

    /** Runs the chooser and waits (a save warns before overwriting): the chosen file,
        with the default extension when it has none, or an empty file when cancelled. */
    juce::File browse (const Request& request);

    /** Opens the chooser and returns; onChosen gets the file as browse gives it (only
        when one was chosen). */
    void launch (const Request& request, std::function<void (const juce::File&)> onChosen);

    /** Tests answer the choosers instead of a dialog (an empty function: dialogs again). */
    void setAnswerForTesting (std::function<juce::File (const Request&)> answer);
}
