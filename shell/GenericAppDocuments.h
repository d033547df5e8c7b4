#pragma once

#include "core/storage/SxPropertySet.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class GenericAppComponent;
class SxImageRgbaBytes;

//==============================================================================
/**
    The window's part of the document flows: opening a photograph (behind a busy box,
    with the unedited copy kept for the crop, the title and the new document), a new
    document over the working image, the undo steps, saving (full-size render, the
    chooser, the write), the batch, the question about unsaved changes, and telling the
    user about damaged or unreadable files.

    The document itself lives in the component's DocumentSession, the renders in its
    PreviewRenderer; the main component owns one of these and keeps the operations and
    hooks (choosers, reports, questions) that products and tests answer. Message thread.
*/
class GenericAppDocuments
{
public:
    explicit GenericAppDocuments (GenericAppComponent& o) noexcept  : owner (o) {}

    /** Opens the photograph: false (reported, the document as it was) when it cannot
        be read. */
    bool open (const juce::File& file, bool fitLater);

    /** The image chooser ("Image Selection"); a chosen file opens. */
    void openWithChooser();

    /** Photographs and projects by their endings, unless inside a host. */
    bool isInterestedInFileDrag (const juce::StringArray& files) const;

    /** A dropped project opens as a project, anything else as a photograph. */
    void filesDropped (const juce::StringArray& files);

    /** A photograph or project replaced the document: the crop forgets its rectangle,
        the unedited copy is kept (when given) and the window is titled with the file. */
    void photographReplaced (const juce::File& file, const SxImageRgbaBytes* keepCopyOf);

    /** Rebuilds the working image from the full-size image and starts a new document. */
    void newProject (bool fresh);

    /** The first undo step, saved state, render and (once) the interface refresh. */
    void startDocumentRender();

    /** Undo steps of the single-effect stack. */
    void saveUndoState();
    void applyUndoSnapshot (SxPropertySet snapshot);

    /** Renders at full size, asks where and writes it. */
    void save();
    bool writeSavedImage (SxImageRgbaBytes* result, juce::File file);
    static juce::File chooseSaveFile (const juce::File& startFile);

    /** The batch, on a session of its own. */
    void runCommandLineRender();

    /** Settings changed since opened or saved; never in batch mode. */
    bool hasUnsavedChanges() const;

    /** "Save", "Discard" or "Cancel"; onDone (true) when the window may close. */
    void askAboutUnsavedChanges (std::function<void (bool mayClose)> onDone);

    /** An alert in the window, a log line without one; the last one is kept. */
    void reportError (const juce::String& title, const juce::String& message);
    void reportDamaged (const juce::File& file);

    /** The last error and the last notice about a file, for tests and tools. */
    const juce::String& getLastError() const noexcept      { return lastError; }
    const juce::String& getLastNotice() const noexcept     { return lastNotice; }

private:
    GenericAppComponent& owner;
    juce::String lastError, lastNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppDocuments)
};
