#pragma once

#include "SaveProjectActivityWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ColorHistoryAddon;
class DocumentSession;
class GenericAppDocument;
class Layer;
class LayerCallback;
class SxImageRgbaBytes;
class SxPropertySet;
class SxSettingsStore;
class SxTool;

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
    /** The questions, choosers and reports of the flows: hooks that products and tests
        answer. */
    class Questions
    {
    public:
        virtual ~Questions() = default;

        /** 1 yes, 2 no, 0 cancel. */
        virtual int askToSaveChanges() = 0;
        virtual juce::File chooseProjectSaveFile (const juce::File& startFile) = 0;
        virtual bool saveProjectWithChooser (bool openPending = false) = 0;
        virtual void reportDocumentError (const juce::String& title, const juce::String& message) = 0;
        virtual void projectOpened() = 0;
    };

    /** What a project reads of the window and changes in it. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The window: the chooser's answer is dropped once it has gone. */
        virtual juce::Component& getProjectsWindow() = 0;
        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual SxSettingsStore* getSettingsStore() const noexcept = 0;
        virtual juce::String getProjectExtension() const = 0;
        virtual juce::Rectangle<int> getPreviewBounds() const = 0;
        virtual bool usesBoxResample() const = 0;
        virtual bool isHost (int kind) const = 0;

        virtual void finishRunningRender() = 0;
        virtual bool isRenderRunning() const noexcept = 0;
        virtual void showRenderedImage (SxImageRgbaBytes* image) = 0;
        virtual GenericAppDocument* getDocument() const noexcept = 0;
        virtual void toolSelected (SxTool* tool) = 0;
        virtual ColorHistoryAddon* getColorHistory() = 0;

        /** The styles, whom they report to, choosing one and showing its pages. */
        virtual std::vector<Layer*> getAllStyles() const = 0;
        virtual LayerCallback& getStyleCallback() = 0;
        virtual void selectEffect (int index, bool render) = 0;
        virtual void showStyleControls (Layer* style) = 0;

        /** The document flows a project shares with a photograph. */
        virtual void photographReplaced (const juce::File& file, const SxImageRgbaBytes* keepCopyOf) = 0;
        virtual void startDocumentRender() = 0;
        virtual void markDocumentSaved() = 0;
        virtual void newProject (bool fresh) = 0;
        virtual void openImage (const juce::File& file, bool fitLater) = 0;

        /** Writes the project on the save window's worker. */
        virtual SaveProjectActivityWindow::Host& getProjectWriter() = 0;
    };

    GenericAppProjects (DocumentSession& s, Host& o, Questions& q) noexcept  : session (s), owner (o), questions (q) {}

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
    Host& owner;
    Questions& questions;

    /** Clears the open that waited for a save (cancelled or failed). */
    void forgetPendingOpen();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppProjects)
};
