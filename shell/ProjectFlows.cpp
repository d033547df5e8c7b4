/*
 * Runs GenericAppProjects' flows over the Host, Questions and DocumentSession it was given. open
 * asks about unsaved edits, reads the file whole and builds a working image before it replaces the
 * session's photograph, stack state and style panel and starts a render. saveWithChooser picks a
 * target (the current project path or a chooser), waits out every preview render, writes on a
 * SaveProjectActivityWindow worker and then acts on the pending open. That pending-open key in the
 * user settings is the state open, askBeforeOpeningImage and saveWithChooser share: it is set
 * before a save is asked for and cleared on cancel, on failure, or once read.
 */
#include "ProjectFlows.h"
#include "document/DocumentSession.h"
#include "document/SxSettingsStore.h"
#include "core/util/ColorHistory.h"
#include "DocumentView.h"
#include "SaveProjectActivityWindow.h"
#include "document/SxDocumentFiles.h"
#include "SxFileChoosers.h"
#include "document/SxProjectFiles.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

namespace
{
    // Holds the path (or "newProject") to open once a save succeeds; an empty value means nothing
    // waits.
    const juce::String pendingOpenKey ("NeedsToLoadImagePath");
}

//==============================================================================
int GenericAppProjects::askToSaveChanges (juce::Component* parent)
{
    return juce::NativeMessageBox::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "Save Image?",
                                                       "You have unsaved changes. Would you like to save?", parent, nullptr);
}

juce::File GenericAppProjects::chooseSaveFile (const juce::File& startFile, const juce::String& suffix)
{
    // The filter comes from the suffix: ".proj" gives "*.proj;".
    return SxFileChoosers::browse (SxFileChoosers::makeRequest ("Save Project Location", SxFileDialogFilters::DialogKind::save,
                                                                "*" + suffix + ";", startFile));
}

juce::String GenericAppProjects::write (const juce::File& target)
{
    // Empty on success; the owner's colour history is written along with the session's state.
    return session.saveProject (target, owner.getColorHistory());
}

//==============================================================================
bool GenericAppProjects::open (const juce::File& file)
{
    auto& c = owner;
    auto* user = c.getUserSettings();

    // A false freshProject means edits are unsaved; without user settings no question is asked and
    // the file opens directly.
    if (user != nullptr && ! user->getBoolValue ("freshProject", true))
    {
        // 0 (cancel) stops here; 2 (no) falls through and the open discards the edits.
        const int answer = questions.askToSaveChanges();

        if (answer == 0)
            return false;

        if (answer == 1)
        {
            const auto imagePath = user->getValue ("ImagePath", {});

            // A document whose ImagePath is not a project needs a chooser to be saved, so this
            // open is deferred: the key records the file and saveWithChooser (true) opens it after
            // a good write.
            if (! imagePath.endsWithIgnoreCase (("." + c.getProjectExtension())))
            {
                // The project opens once the edits are written (or not at all).
                user->setValue (pendingOpenKey, file.getFullPathName());
                c.getSettingsStore()->save();

                if (! questions.saveProjectWithChooser (true))
                    return false;

                // True only when ImagePath now names this file, which tells whether the deferred
                // open went through.
                return user->getValue ("ImagePath", {}) == file.getFullPathName();
            }

            // The document is already a project: it is saved to its path and this open then
            // carries on below.
            if (! questions.saveProjectWithChooser (false))
                return false;
        }
    }

    // Read whole into temporaries: a project that cannot be read leaves the document,
    // the settings and the title as they were.
    SxProjectFiles::Project project;
    juce::String reason;

    if (! SxProjectFiles::readProject (file, project, reason))
    {
        questions.reportDocumentError ("Cannot Open Project", SxProjectFiles::openErrorMessage (file, reason));
        return false;
    }

    const auto bounds = c.getPreviewBounds();
    // SxRect takes the edges: a box at 10,20 sized 300x200 gives (10, 20, 310, 220).
    const SxRect previewBounds ((float) bounds.getX(), (float) bounds.getY(), (float) bounds.getRight(), (float) bounds.getBottom());
    std::unique_ptr<SxImageRgbaBytes> working (SxDocumentFiles::createWorkingImage (*project.photograph, previewBounds, c.usesBoxResample()));

    // Both checks run before anything changes, so either failure leaves the document untouched.
    if (working == nullptr || session.layerManager == nullptr)
    {
        questions.reportDocumentError ("Cannot Open Project",
                               SxProjectFiles::openErrorMessage (file, "its photograph cannot be shown at this size"));
        return false;
    }

    // From here on the project replaces the document. The worker reads the images
    // about to go: let it finish first.
    c.finishRunningRender();

    if (user != nullptr)
    {
        DocumentSession::noteOpened (*user, file);
        c.getSettingsStore()->save();
    }

    // The photograph's ownership moves from the read project to the session.
    session.fullSizeImage.reset (project.photograph.release());

    // A project without a stored resolution keeps the session's previous one.
    if (project.hasResolution)
    {
        session.resolutionX = project.resolutionX;
        session.resolutionY = project.resolutionY;
    }

    session.imageProperties.clear();
    session.photographDamaged = false;
    c.photographReplaced (file, session.fullSizeImage.get());

    // The view must not keep showing an image that is about to go.
    session.previewResult = nullptr;
    // The view is pointed at the new working image before the move releases the old one, so it
    // never paints a freed picture.
    c.showRenderedImage (working.get());
    session.workingImage = std::move (working);

    auto* manager = session.layerManager.get();
    // Kept to learn whether loading the project switched the effect layer.
    auto* before = manager->getEffectLayer();
    session.startDocument (c.getAllStyles(), &c.getStyleCallback(), false);

    if (auto* view = c.getDocument())
        view->zoomToFit (false);

    c.toolSelected (nullptr);

    // An empty settings set means the project carried no stack state, so the freshly started
    // document stays as it is.
    if (project.settings.getAllProperties().size() > 0)
    {
        manager->loadState (project.settings, &c.getStyleCallback(), false, false);
        c.getColorHistory()->loadFromPropertySet (project.settings);
    }

    auto* after = manager->getEffectLayer();

    if (after == nullptr)
    {
        // No effect layer: the first style is chosen without rendering; startDocumentRender below
        // renders.
        c.selectEffect (0, false);
    }
    else if (after != before)
    {
        // The project named another style: its panel replaces the old one's.
        if (before != nullptr)
            before->deleteControls();

        // Only the new style keeps its images; the others drop theirs.
        for (auto* style : c.getAllStyles())
            if (style != after)
                style->releaseImages();

        if (c.isHost (0))
            c.showStyleControls (after);
    }
    else
    {
        // Same style as before: its panel stays and only refreshes to the loaded values.
        after->updateControls();
    }

    if (auto* effect = manager->getEffectLayer())
        effect->setNeedsRender (true);

    c.startDocumentRender();
    questions.projectOpened();
    return true;
}

//==============================================================================
void GenericAppProjects::forgetPendingOpen()
{
    if (auto* user = owner.getUserSettings())
    {
        // Clearing and saving at once keeps a stale path from surviving a later start.
        user->setValue (pendingOpenKey, juce::String());
        owner.getSettingsStore()->save();
    }
}

bool GenericAppProjects::saveWithChooser (bool openPending)
{
    auto& c = owner;
    auto* user = c.getUserSettings();
    const auto imagePath = user != nullptr ? user->getValue ("ImagePath", {}) : juce::String();
    juce::File target;

    // An absolute ImagePath that already ends in the project extension is overwritten without
    // asking.
    if (juce::File::isAbsolutePath (imagePath) && imagePath.endsWithIgnoreCase (("." + c.getProjectExtension())))
    {
        target = juce::File (imagePath);
    }
    else
    {
        auto chosen = questions.chooseProjectSaveFile (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                                   .getChildFile ("project" + ("." + c.getProjectExtension())));

        // A default File is the chooser's answer to cancel.
        if (chosen == juce::File())
        {
            // Cancelled: the document stays unsaved and nothing waits to be opened.
            forgetPendingOpen();
            return false;
        }

        // "photo" becomes "photo.<ext>" and "photo.png" has its extension replaced.
        if (! chosen.hasFileExtension (c.getProjectExtension()))
            chosen = chosen.withFileExtension (c.getProjectExtension());

        target = chosen;
    }

    juce::String error;

    {
        // Written now, before anything else can replace the document being saved; the
        // worker renders the preview, so no preview render may run beside it (a finished
        // one may start the request it kept: wait for that too).
        while (c.isRenderRunning())
            c.finishRunningRender();

        SaveProjectActivityWindow window (&c.getProjectWriter(), target);
        // runThread returns only once the writer has run; the error starts non-empty, so a run
        // that never wrote still reads as a failure.
        window.runThread (5);
        error = window.getError();
    }

    if (error.isNotEmpty())
    {
        forgetPendingOpen();
        questions.reportDocumentError ("Cannot Save Project",
                               "The project " + target.getFileName().quoted() + " could not be saved: " + error + ".");
        return false;
    }

    c.markDocumentSaved();

    if (user == nullptr)
        return true;

    // A good write makes the document fresh again and drops its undo marker.
    user->removeValue ("freshProjectUndoCount");
    user->setValue ("freshProject", true);

    // Read and cleared before acting, so an open or save started below cannot find it again.
    const auto pending = user->getValue (pendingOpenKey, {});
    user->setValue (pendingOpenKey, juce::String());
    c.getSettingsStore()->save();

    if (openPending && pending.isNotEmpty())
    {
        // "newProject" starts a new document, an existing project path opens as a project, any
        // other existing file opens as an image; a missing file is ignored.
        if (pending == "newProject")
            c.newProject (true);
        else if (SxProjectFiles::isProjectPath (pending, c.getProjectExtension()) && juce::File (pending).existsAsFile())
            open (juce::File (pending));
        else if (juce::File (pending).existsAsFile())
            c.openImage (juce::File (pending), false);
    }

    return true;
}

//==============================================================================
bool GenericAppProjects::askBeforeOpeningImage (const juce::File& file)
{
    auto& c = owner;
    auto* user = c.getUserSettings();

    // No settings, or no unsaved edits: nothing to ask.
    if (user == nullptr || user->getBoolValue ("freshProject", true))
        return true;

    const int answer = questions.askToSaveChanges();

    if (answer == 0)
        return false;

    if (answer == 1)
    {
        // Only a document that is not yet a project records the image; saveWithChooser (false)
        // clears the key without opening it, and returning true lets the caller open the image.
        if (! SxProjectFiles::isProjectPath (user->getValue ("ImagePath", {}), c.getProjectExtension()))
        {
            user->setValue (pendingOpenKey, file.getFullPathName());
            c.getSettingsStore()->save();
        }

        // A save that was cancelled or failed keeps the edits on screen.
        if (! questions.saveProjectWithChooser (false))
            return false;
    }

    return true;
}

void GenericAppProjects::openWithChooser()
{
    // The window owns this part: while it is there, so is this.
    juce::Component::SafePointer<juce::Component> safe (&owner.getProjectsWindow());

    SxFileChoosers::launch (SxFileChoosers::makeRequest ("Image Selection", SxFileDialogFilters::DialogKind::open,
                                                         "*" + ("." + owner.getProjectExtension()) + ";", juce::File()),
                            [this, safe] (const juce::File& result)
    {
        // The chooser answers later; once the window is gone the SafePointer is null and the
        // answer is dropped.
        if (safe != nullptr && result.existsAsFile())
            open (result);
    });
}
