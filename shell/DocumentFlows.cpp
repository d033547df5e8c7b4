#include "DocumentFlows.h"
#include "DocumentFileActivity.h"
#include "EffectFlows.h"
#include "WindowTimers.h"
#include "document/DocumentSession.h"
#include "document/PreviewRenderer.h"
#include "DocumentView.h"
#include "document/SxDocumentFiles.h"
#include "SxFileChoosers.h"
#include "document/SxProjectFiles.h"

#include "core/images/SxImage.h"
#include "core/storage/SxWriteErrors.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

#include <utility>

namespace
{
    /** Keeps the unedited photograph for the crop (any thread): in its swap file, or a
        copy in memory (returned) when the file cannot be written, which the user hears
        of once. */
    std::unique_ptr<SxImageRgbaBytes> keepUneditedCopy (const SxImageRgbaBytes& photograph)
    {
        juce::String error;
        auto inMemory = DocumentSession::keepUneditedPhotograph (photograph, error);

        if (error.isNotEmpty())
            SxWriteErrors::tellUnattendedFailure (SxImageRgbaBytes::getDataFile (DocumentSession::uneditedSwapFileName), error);

        return inMemory;
    }

    /** A question that keeps the size its content was laid out at: a window manager
        that hands it a smaller frame (seen as 379 x 106 instead of 379 x 166, its
        buttons cut off) gets the laid-out size back. */
    class QuestionWindow  : public juce::AlertWindow
    {
    public:
        using juce::AlertWindow::AlertWindow;

        /** The size now, once the message and buttons are in, is the one to keep. */
        void keepLaidOutSize()          { laidOut = getBounds().getWidth() > 0 ? getLocalBounds() : juce::Rectangle<int>(); }

        void resized() override
        {
            juce::AlertWindow::resized();

            if (laidOut.isEmpty() || (getWidth() >= laidOut.getWidth() && getHeight() >= laidOut.getHeight()))
                return;

            juce::Component::SafePointer<QuestionWindow> self (this);

            juce::MessageManager::callAsync ([self]
            {
                if (self != nullptr && (self->getWidth() < self->laidOut.getWidth() || self->getHeight() < self->laidOut.getHeight()))
                    self->setBounds (self->getBounds().withSizeKeepingCentre (juce::jmax (self->getWidth(), self->laidOut.getWidth()),
                                                                              juce::jmax (self->getHeight(), self->laidOut.getHeight())));
            });
        }

    private:
        juce::Rectangle<int> laidOut;
    };
}

//==============================================================================
bool GenericAppDocuments::isInterestedInFileDrag (const juce::StringArray& files) const
{
    return ! (owner.isHost (1) || owner.isHost (7)) && ! files.isEmpty();
}

bool GenericAppDocuments::canOpenDropped (const juce::String& path) const
{
    for (auto& ending : { juce::String ("vzp"), juce::String ("JPG"), juce::String ("PNG"), juce::String ("JPEG"),
                          juce::String ("TIF"), juce::String ("TIFF"), owner.getProjectExtension() })
        if (ending.isNotEmpty() && path.endsWithIgnoreCase (ending))
            return true;

    return false;
}

void GenericAppDocuments::filesDropped (const juce::StringArray& files)
{
    if (files.isEmpty())
        return;

    const juce::File file (files[0]);

    if (! canOpenDropped (files[0]))
    {
        questions.reportDocumentError ("Cannot Open Photograph",
                                   SxDocumentFiles::openErrorMessage (file, "only JPEG, PNG and TIFF photographs can be opened here"));
        return;
    }

    // A project dropped opens as a project (read as a photograph it could only fail).
    if (SxProjectFiles::isProjectPath (files[0], owner.getProjectExtension()))
        owner.openProject (file);
    else
        questions.openImage (file, false);
}

void GenericAppDocuments::openWithChooser()
{
    // The window owns this part: while it is there, so is this.
    juce::Component::SafePointer<juce::Component> safe (&owner.getDocumentsWindow());

    SxFileChoosers::launch (SxFileChoosers::makeRequest ("Image Selection", SxFileDialogFilters::DialogKind::open,
                                                         SxFileChoosers::imageOpenPatterns, juce::File()),
                            [this, safe] (const juce::File& result)
    {
        if (safe == nullptr)
            return;

        if (result.existsAsFile())
            questions.openImage (result, false);

        if (safe != nullptr && owner.usesImageLocation())
            if (auto* user = owner.getUserSettings())
                user->setValue ("ImagePath", result.getFullPathName());
    });
}

bool GenericAppDocuments::open (const juce::File& file, bool fitLater)
{
    // Reading and keeping the unedited copy run behind one busy box.
    std::unique_ptr<SxImageRgbaBytes> uneditedInMemory;
    auto photograph = read (file, [&uneditedInMemory] (const SxImageRgbaBytes& p) { uneditedInMemory = keepUneditedCopy (p); });

    return photograph != nullptr && take (std::move (*photograph), std::move (uneditedInMemory), fitLater);
}

std::shared_ptr<DocumentSession::ReadPhotograph> GenericAppDocuments::readAhead (const juce::File& file)
{
    // The swap file still belongs to the open document: it is written once this one is taken.
    return read (file, nullptr);
}

bool GenericAppDocuments::open (std::shared_ptr<DocumentSession::ReadPhotograph> photograph, bool fitLater)
{
    if (photograph == nullptr || photograph->photograph.image == nullptr)
        return false;

    std::unique_ptr<SxImageRgbaBytes> uneditedInMemory;
    const std::function<void()> keep = [&] { uneditedInMemory = keepUneditedCopy (*photograph->photograph.image); };

    if (const auto busy = DocumentFileActivity::behindBusyBox (owner.getDocumentView(), "Opening..."))
        busy (keep);
    else
        keep();

    return take (std::move (*photograph), std::move (uneditedInMemory), fitLater);
}

std::shared_ptr<DocumentSession::ReadPhotograph> GenericAppDocuments::read (const juce::File& file,
                                                                            std::function<void (const SxImageRgbaBytes&)> withPhotograph)
{
    auto& c = owner;

    // The worker reads the working image and the layers: let it finish first.
    c.finishRunningRender();

    // Thumbnails of the photograph about to go are not wanted any more.
    c.stopPresetPreviewThread();

    // Read into temporaries: a photograph that cannot be read leaves the open
    // document, the settings, the title and the swap file as they were.
    juce::String reason;

    // A large photograph takes seconds to decode, resample and keep: the window shows
    // that it is busy while the worker does all three. (The batch runs on a session of
    // its own and writes no swap file, as it would replace a running window's.)
    DocumentSession::OpenExtras extras;
    extras.previewBounds = c.getPreviewBounds();
    extras.boxResample = c.usesBoxResample();
    extras.withPhotograph = std::move (withPhotograph);

    // The busy box runs a nested message loop, where a photograph handed over meanwhile
    // can open and start a preview render of its own: that render must end before this
    // open replaces the working image it reads.
    const auto busy = DocumentFileActivity::behindBusyBox (c.getDocumentView(), "Opening...");
    const DocumentSession::WorkRunner readBehindBusyBox = [&c, busy] (const std::function<void()>& work)
    {
        if (busy)
            busy (work);
        else
            work();

        c.finishRunningRender();
        c.stopPresetPreviewThread();
    };

    auto photograph = std::make_shared<DocumentSession::ReadPhotograph>();

    if (! session.read (file, *photograph, reason, readBehindBusyBox, &extras))
    {
        questions.reportDocumentError ("Cannot Open Photograph", SxDocumentFiles::openErrorMessage (file, reason));
        return nullptr;
    }

    return photograph;
}

bool GenericAppDocuments::take (DocumentSession::ReadPhotograph&& photograph, std::unique_ptr<SxImageRgbaBytes> uneditedInMemory,
                                bool fitLater)
{
    auto& c = owner;

    // A question or busy box may have let a render start since the reading.
    c.finishRunningRender();
    c.stopPresetPreviewThread();

    const auto file = photograph.file;
    session.take (std::move (photograph));
    session.uneditedInMemory = std::move (uneditedInMemory);

    if (auto* user = c.getUserSettings())
        DocumentSession::noteOpened (*user, file);

    photographReplaced (file, nullptr);
    questions.newProject (false);

    if (fitLater)
        c.startTimedStep (GenericAppTimers::fitImageTimer, GenericAppTimers::fitImageDelayMs);

    if (session.photographDamaged)
        reportDamaged (file);

    return true;
}

void GenericAppDocuments::photographReplaced (const juce::File& file, const SxImageRgbaBytes* keepCopyOf)
{
    // The crop is forgotten with the photograph it was made on.
    owner.forgetCrop();

    if (keepCopyOf != nullptr)
        session.uneditedInMemory = keepUneditedCopy (*keepCopyOf);

    auto& windowPart = owner.getDocumentsWindow();

    if (auto* window = windowPart.getTopLevelComponent(); window != nullptr && window != &windowPart)
        window->setName (file.getFileName());
}

void GenericAppDocuments::reportError (const juce::String& title, const juce::String& message)
{
    lastError = message;

    if (owner.getDocumentsWindow().isShowing())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    else
        juce::Logger::writeToLog (title + ": " + message);
}

void GenericAppDocuments::reportDamaged (const juce::File& file)
{
    lastNotice = file.getFileName().quoted() + " is damaged: part of the picture is missing.";

    if (owner.getDocumentsWindow().isShowing())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Damaged Photograph", lastNotice);
}

//==============================================================================
void GenericAppDocuments::newProject (bool fresh)
{
    auto& c = owner;

    if (session.fullSizeImage == nullptr || session.layerManager == nullptr)
        return;

    c.finishRunningRender();

    if (fresh)
        if (auto* user = c.getUserSettings())
            user->setValue ("freshProject", true);

    // The view must not keep showing an image that is about to go: the old working
    // image, or the effect's output, which the new source drops.
    if (session.makeWorkingImage (c.getPreviewBounds(), c.usesBoxResample(),
                                    [this] (SxImageRgbaBytes* working) { questions.showRenderedImage (working); }) == nullptr)
        return;

    // Single-effect mode: the base layer with the photograph and one effect above it.
    session.startDocument (c.getAllStyles(), &c.getStyleCallback(), fresh);

    if (auto* effect = session.layerManager->getEffectLayer())
        effect->setNeedsRender (true);
    else
        questions.selectEffect (0, false);

    questions.showRenderedImage (session.workingImage.get());

    if (auto* view = c.getDocument())
        view->zoomToFit (false);

    startDocumentRender();
    c.startTimedStep (GenericAppTimers::presetPreviewTimer, 100);
    c.showNotificationForNewDocument();
}

void GenericAppDocuments::startDocumentRender()
{
    // The opened state is the first undo step and counts as saved.
    owner.saveUndoState();
    owner.markDocumentSaved();
    owner.requestRender();

    if (! interfaceRefreshed)
    {
        owner.refreshUI();
        interfaceRefreshed = true;
    }
}

//==============================================================================
void GenericAppDocuments::saveUndoState()
{
    if (session.workingImage == nullptr || session.layerManager == nullptr)
        return;

    session.pushUndoSnapshot (owner.isLayerMode());

    if (auto* user = owner.getUserSettings())
        SxUndo::noteSnapshotTaken (*user);
}

void GenericAppDocuments::applyUndoSnapshot (SxPropertySet snapshot)
{
    auto& c = owner;

    if (snapshot.getAllProperties().size() == 0 || session.layerManager == nullptr || c.isLayerMode())
        return;

    const auto* group = c.getCurrentEffectGroup();

    if (group == nullptr)
        return;

    c.finishRunningRender();
    questions.selectEffect (SxUndo::findEffectIndex (group->effects, snapshot), false);

    if (session.loadEffectSnapshot (std::move (snapshot)))
        session.layerManager->getEffectLayer()->updateControls();

    c.requestRender();
}

//==============================================================================
juce::File GenericAppDocuments::chooseSaveFile (const juce::File& startFile)
{
    return SxFileChoosers::browse (SxFileChoosers::makeRequest ("Save Image Location", SxFileDialogFilters::DialogKind::save,
                                                                SxFileChoosers::imageSavePatterns, startFile));
}

void GenericAppDocuments::save()
{
    auto& c = owner;

    if (session.fullSizeImage == nullptr)
        return;

    // The full-size render runs while the user picks the file; the busy box shows only
    // for what is left of it once a file is chosen.
    if (! renderer.beginFullResolution (c.rerendersPreviewAfterFullSizeRender() || c.isLayerMode()))
    {
        questions.reportDocumentError ("Cannot Save Image", "Could not save: the image could not be rendered.");
        return;
    }

    const auto* user = c.getUserSettings();
    const auto startPath = user != nullptr ? DocumentSession::saveStartPath (*user, c.usesImageLocation()) : juce::String();
    const auto output = questions.chooseSaveFile (SxDocumentFiles::saveChooserStartFile (startPath, session.currentFile));
    const bool chosen = output.getFullPathName().isNotEmpty();
    auto* result = renderer.endFullResolution (chosen ? "Saving..." : "Rendering...");

    if (! chosen)
    {
        if (result != nullptr)
            result->release();

        return;
    }

    if (result == nullptr)
    {
        questions.reportDocumentError ("Cannot Save Image", "Could not save: the image could not be rendered.");
        return;
    }

    writeSavedImage (result, output);
}

bool GenericAppDocuments::writeSavedImage (SxImageRgbaBytes* result, juce::File file)
{
    auto& c = owner;

    // A bare name gets the save chooser's default extension (its format with it).
    file = SxFileDialogFilters::withDefaultExtension (file, SxFileChoosers::makeRequest ({}, SxFileDialogFilters::DialogKind::save,
                                                                                          SxFileChoosers::imageSavePatterns, file).table);

    if (auto* user = c.getUserSettings())
        DocumentSession::noteSaved (*user, file, c.usesImageLocation());

    // Encoding 18 megapixels takes seconds (PNG many): the window shows that it is busy.
    const auto error = session.save (result, file, DocumentFileActivity::behindBusyBox (c.getDocumentView(), "Saving..."));

    if (error.isNotEmpty())
    {
        questions.reportDocumentError ("Cannot Save Image", "Could not save " + file.getFileName().quoted() + ": " + error + ".");
        return false;
    }

    c.markDocumentSaved();
    return true;
}

//==============================================================================
bool GenericAppDocuments::hasUnsavedChanges() const
{
    return session.hasUnsavedChanges (owner.isLayerMode());
}

void GenericAppDocuments::leaveDocument (const juce::String& action, std::function<void()> goOn, std::function<void()> onStay)
{
    if (! hasUnsavedChanges())
    {
        goOn();
        return;
    }

    if (askingToLeave)
    {
        // Nothing of this request happens; whoever made it hears so once the open
        // question is answered (a stop signal's quit counts as running until then).
        if (onStay)
            droppedWhileAsking.push_back (std::move (onStay));

        return;
    }

    askingToLeave = true;
    juce::Component::SafePointer<juce::Component> self (&owner.getDocumentsWindow());

    askAboutUnsavedChanges ([this, self, goOn, onStay] (bool mayGo)
    {
        if (self == nullptr)
            return;

        askingToLeave = false;

        for (auto& dropped : std::exchange (droppedWhileAsking, {}))
            dropped();

        if (mayGo)
            goOn();
        else if (onStay)
            onStay();
    }, action);
}

void GenericAppDocuments::askAboutUnsavedChanges (std::function<void (bool mayClose)> onDone, const juce::String& action)
{
    juce::Component::SafePointer<juce::Component> self (&owner.getDocumentsWindow());

    auto* question = new QuestionWindow ("Unsaved Changes",
                                         "The photograph has changes that are not saved. Save them before "
                                           + (action.isNotEmpty() ? action : juce::String ("closing")) + "?",
                                         juce::MessageBoxIconType::QuestionIcon, &owner.getDocumentsWindow());
    question->addButton ("Save", 1, juce::KeyPress ('s', 0, 0));
    question->addButton ("Discard", 2, juce::KeyPress ('d', 0, 0));
    question->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    question->keepLaidOutSize();

    question->enterModalState (true, juce::ModalCallbackFunction::create ([this, self, onDone] (int choice)
    {
        if (self == nullptr)
            return;

        switch (choice)
        {
            case 1:
                // The save may be cancelled or fail: the window then stays with its edits.
                questions.saveImage();

                if (self != nullptr)
                    onDone (! hasUnsavedChanges());

                break;

            case 2:     onDone (true); break;
            default:    onDone (false); break;
        }
    }), true);
}
