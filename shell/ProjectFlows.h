#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DocumentSession;
class GenericAppComponent;
class SxPropertySet;

//==============================================================================
/**
    The main component's projects: opening one (after the unsaved-changes question,
    read whole into temporaries first so a bad file changes nothing), writing the
    document as one, the project save flow with its chooser and the open that waited
    for it, and the question before a photograph replaces unsaved edits.

    The main component owns one and keeps the operations, the questions and the
    choosers (which products and tests answer) as hooks; this runs the flows between
    them. Message thread, except write (any thread).
*/
class GenericAppProjects
{
public:
    GenericAppProjects (DocumentSession& s, GenericAppComponent& o) noexcept  : session (s), owner (o) {}

    /** False (nothing opened, the reason reported) when the file cannot be read. */
    bool open (const juce::File& file);

    /** Empty on success, otherwise the reason. */
    juce::String write (const juce::File& target);

    /** The project save flow; then opens what waited for it when openPending. */
    bool saveWithChooser (bool openPending);

    /** Before a photograph opens over an edited document (products that ask):
        false when the user cancelled or the save failed. */
    bool askBeforeOpeningImage (const juce::File& file);

    /** The project chooser; the chosen file opens as a project. */
    void openWithChooser();

    /** The default questions and chooser: 1 yes, 2 no, 0 cancel; a null file when
        cancelled. */
    static int askToSaveChanges (juce::Component* parent);
    static juce::File chooseSaveFile (const juce::File& startFile, const juce::String& suffix);

private:
    DocumentSession& session;
    GenericAppComponent& owner;

    /** Clears the open that waited for a save (cancelled or failed). */
    void forgetPendingOpen();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppProjects)
};
