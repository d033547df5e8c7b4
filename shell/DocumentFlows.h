#pragma once

#include "core/storage/SxPropertySet.h"
#include "document/DocumentSession.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

class GenericAppDocument;
class Layer;
class LayerCallback;
class PreviewRenderer;
class SxImageRgbaBytes;
struct GenericAppEffectGroup;

//==============================================================================
/**
    The window's part of the document flows: opening a photograph (behind a busy box,
    with the unedited copy kept for the crop, the title and the new document), a new
    document over the working image, the undo steps, saving (full-size render, the
    chooser, the write), the question about unsaved changes, and telling the
    user about damaged or unreadable files.

    The document itself lives in the component's DocumentSession, the renders in its
    PreviewRenderer; the main component owns one of these and keeps the operations and
    hooks (choosers, reports, questions) that products and tests answer. Message thread.
*/
class GenericAppDocuments
{
public:
    /** The operations of the window that products and tests answer otherwise, which
        the flows go through. */
    class Questions
    {
    public:
        virtual ~Questions() = default;

        /** The save chooser (an empty file when cancelled). */
        virtual juce::File chooseSaveFile (const juce::File& startFile) = 0;
        virtual void reportDocumentError (const juce::String& title, const juce::String& message) = 0;
        virtual void openImage (const juce::File& file, bool fitLater) = 0;
        virtual void newProject (bool fresh) = 0;
        virtual void saveImage() = 0;
        virtual void selectEffect (int index, bool render) = 0;
        virtual void showRenderedImage (SxImageRgbaBytes* image) = 0;
    };

    /** What the flows read of the window and change in it. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The window: titled with the file, parent of the questions; a question's
            answer is dropped once it has gone. */
        virtual juce::Component& getDocumentsWindow() = 0;
        virtual juce::Component* getDocumentView() = 0;
        virtual GenericAppDocument* getDocument() const noexcept = 0;

        virtual bool isHost (int kind) const = 0;
        virtual bool isLayerMode() const = 0;
        virtual juce::String getProjectExtension() const = 0;
        virtual juce::Rectangle<int> getPreviewBounds() const = 0;
        virtual bool usesBoxResample() const = 0;
        virtual bool rerendersPreviewAfterFullSizeRender() const = 0;
        virtual bool usesImageLocation() const noexcept = 0;
        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;

        /** The styles of the current group, all styles and whom they report to. */
        virtual const GenericAppEffectGroup* getCurrentEffectGroup() const = 0;
        virtual std::vector<Layer*> getAllStyles() const = 0;
        virtual LayerCallback& getStyleCallback() = 0;

        virtual void finishRunningRender() = 0;
        virtual void stopPresetPreviewThread() = 0;
        virtual void requestRender() = 0;
        virtual void saveUndoState() = 0;
        virtual void markDocumentSaved() = 0;
        virtual void refreshUI() = 0;
        virtual void startTimedStep (int timerId, int delayMs) = 0;
        virtual void showNotificationForNewDocument() = 0;

        /** A new photograph: the crop's rectangle goes; a dropped project opens. */
        virtual void forgetCrop() = 0;
        virtual void openProject (const juce::File& file) = 0;
    };

    /** The renderer is only kept here; it may be made after this part. */
    GenericAppDocuments (DocumentSession& s, PreviewRenderer& r, Host& o, Questions& q) noexcept
        : session (s), renderer (r), owner (o), questions (q) {}

    /** Opens the photograph: false (reported, the document as it was) when it cannot
        be read. */
    bool open (const juce::File& file, bool fitLater);

    /** Reads the photograph (behind the busy box) without opening it, so that a file
        that cannot be read is reported before anyone is asked about the open document.
        Null (reported) when it cannot be read. */
    std::shared_ptr<DocumentSession::ReadPhotograph> readAhead (const juce::File& file);

    /** Opens a photograph read ahead: its unedited copy is kept, then it replaces the
        document as open does. */
    bool open (std::shared_ptr<DocumentSession::ReadPhotograph> photograph, bool fitLater);

    /** The image chooser ("Image Selection"); a chosen file opens. */
    void openWithChooser();

    /** Every file drag, unless inside a host: what cannot be opened is refused when it
        is dropped, with a message. (A window that turns a drag away is never asked
        again about the next drag over the same spot.) */
    bool isInterestedInFileDrag (const juce::StringArray& files) const;

    /** Photographs and projects by their endings. */
    bool canOpenDropped (const juce::String& path) const;

    /** A dropped project opens as a project, a photograph as a photograph; anything
        else is refused with the open error. */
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

    /** Settings changed since opened or saved. */
    bool hasUnsavedChanges() const;

    /** "Save", "Discard" or "Cancel"; onDone (true) when the window may close. The
        question names what is about to happen ("closing" when empty). */
    void askAboutUnsavedChanges (std::function<void (bool mayClose)> onDone, const juce::String& action = {});

    /** Every way the document goes (quit, close, another photograph): with unsaved
        changes the user is asked first and goOn runs after "Save" (once saved) or
        "Discard"; "Cancel" keeps the edits and runs onStay (when given). Without
        changes goOn runs at once. One question at a time: a request while it is open
        is dropped, its onStay run once that question is answered. */
    void leaveDocument (const juce::String& action, std::function<void()> goOn, std::function<void()> onStay = nullptr);

    /** An alert in the window, a log line without one; the last one is kept. */
    void reportError (const juce::String& title, const juce::String& message);
    void reportDamaged (const juce::File& file);

    /** The last error and the last notice about a file, for tests and tools. */
    const juce::String& getLastError() const noexcept      { return lastError; }
    const juce::String& getLastNotice() const noexcept     { return lastNotice; }

private:
    std::shared_ptr<DocumentSession::ReadPhotograph> read (const juce::File& file,
                                                           std::function<void (const SxImageRgbaBytes&)> withPhotograph);
    bool take (DocumentSession::ReadPhotograph&& photograph, std::unique_ptr<SxImageRgbaBytes> uneditedInMemory, bool fitLater);

    DocumentSession& session;
    PreviewRenderer& renderer;
    Host& owner;
    Questions& questions;
    juce::String lastError, lastNotice;
    bool askingToLeave = false;
    std::vector<std::function<void()>> droppedWhileAsking;     ///< the onStay of requests made meanwhile
    bool interfaceRefreshed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppDocuments)
};
