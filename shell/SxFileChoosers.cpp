/*
 * Wraps the framework's file chooser for the application. A Request carries the filter table that
 * SxFileDialogFilters chose for it. browse waits for the answer, launch reports it through a
 * callback, and both give a save a default extension when the chosen name has none. A test answer
 * set through setAnswerForTesting replaces the dialog on both paths.
 */
#include "SxFileChoosers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace SxFileChoosers
{
    namespace
    {
        // A function-local static, so it is empty until a test sets it; while it is empty the real
        // dialog is used.
        std::function<juce::File (const Request&)>& testAnswer()
        {
            static std::function<juce::File (const Request&)> answer;
            return answer;
        }

        int flagsFor (const Request& request)
        {
            return request.kind == SxFileDialogFilters::DialogKind::save
                     ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting
                     : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        }

        // Only saves get the default extension; an open returns the chosen file as it is, and an
        // empty file stays empty.
        juce::File finished (const Request& request, const juce::File& chosen)
        {
            return request.kind == SxFileDialogFilters::DialogKind::save
                     ? SxFileDialogFilters::withDefaultExtension (chosen, request.table) : chosen;
        }
    }

    Request makeRequest (const juce::String& title, SxFileDialogFilters::DialogKind kind,
                         const juce::String& patternString, const juce::File& startFile)
    {
        Request r;
        r.title = title;
        r.kind = kind;
        r.patternString = patternString;
        r.startFile = startFile;
        // The table is decided once here from the kind, patterns and start file.
        r.table = SxFileDialogFilters::chooseTable (kind, patternString, startFile);
        return r;
    }

    juce::File browse (const Request& request)
    {
        if (auto& answer = testAnswer())
            return finished (request, answer (request));

       #if JUCE_MODAL_LOOPS_PERMITTED
        // The chooser gets the table's patterns joined into one string, with the selected entry's
        // patterns first.
        juce::FileChooser chooser (request.title, request.startFile, SxFileDialogFilters::chooserPatterns (request.table), true);
        const bool chosen = request.kind == SxFileDialogFilters::DialogKind::save ? chooser.browseForFileToSave (true)
                                                                                    : chooser.browseForFileToOpen();
        // A cancelled dialog gives an empty file.
        return chosen ? finished (request, chooser.getResult()) : juce::File();
       #else
        return {};
       #endif
    }

    void launch (const Request& request, std::function<void (const juce::File&)> onChosen)
    {
        if (auto& answer = testAnswer())
        {
            const auto file = finished (request, answer (request));

            // An empty answer counts as a cancel, so onChosen is not called.
            if (file != juce::File())
                onChosen (file);

            return;
        }

        // Held by a shared pointer that the callback captures, so the chooser stays alive until
        // launchAsync reports back.
        auto chooser = std::make_shared<juce::FileChooser> (request.title, request.startFile,
                                                            SxFileDialogFilters::chooserPatterns (request.table), true);

        chooser->launchAsync (flagsFor (request), [chooser, request, onChosen] (const juce::FileChooser& fc)
        {
            const auto file = finished (request, fc.getResult());

            if (file != juce::File())
                onChosen (file);
        });
    }

    void setAnswerForTesting (std::function<juce::File (const Request&)> answer)
    {
        testAnswer() = std::move (answer);
    }
}
