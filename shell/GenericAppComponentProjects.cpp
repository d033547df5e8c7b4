/*
 * Saves and opens project files for the app component, and swaps a freshly read project in for the
 * open document. Saving goes through saveProjectWithChooser: it picks a target (the current
 * project path, or one from a chooser), drains the preview worker, and writes behind a
 * SaveProjectActivityWindow. After that it may open whatever was left under the pending-open key.
 * Opening first offers to save unsaved edits and reads the whole project into temporaries. It then
 * builds the working image, and only after that waits for the running render and replaces the
 * photograph, resolution, swap file, view, styles and settings. The user settings "freshProject",
 * "ImagePath" and the pending-open key are the state the save and open paths share.
 */
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "SaveProjectActivityWindow.h"
#include "SxDocumentFiles.h"
#include "SxProjectFiles.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"

namespace
{
    // On every project open this data file is deleted and then rewritten with the new full-size
    // photograph, after its directory is created.
    const juce::String projectSwapFileName ("origBeforeEdit.tmp");
    // Settings key holding what to open once a save has finished: a file path, the word
    // "newProject", or an empty string for nothing; saveProjectWithChooser reads it and clears it.
    const juce::String pendingOpenKey ("NeedsToLoadImagePath");
}

//==============================================================================
void GenericAppComponent::writeDocumentProperties (SxPropertySet& set)
{
    SxProjectFiles::writeDocumentProperties (set, fullSizeImage.get(), documentResolutionX, documentResolutionY);
}

void GenericAppComponent::readDocumentProperties (const SxPropertySet& set)
{
    auto properties = SxProjectFiles::readDocumentProperties (set);

    // A set without a photograph keeps the current one, yet the resolution below is overwritten in
    // either case.
    if (properties.photograph != nullptr)
        fullSizeImage.reset (properties.photograph.release());

    documentResolutionX = properties.resolutionX;
    documentResolutionY = properties.resolutionY;
}

juce::String GenericAppComponent::writeProject (const juce::File& target)
{
    // With nothing open a reason text comes back; otherwise the answer is whatever
    // SxProjectFiles::writeProject returns.
    if (layerManager == nullptr || fullSizeImage == nullptr)
        return "no photograph is open";

    // The preview shows the document as it is (an unchanged stack answers its cached
    // outputs).
    const SxImageRgbaBytes* render = nullptr;

    // A preview is rendered only when there is a working image and a base layer; otherwise render
    // stays null and the project is written without a preview. Clearing fullSize first makes the
    // manager render at preview size.
    if (workingImage != nullptr && getBaseLayer() != nullptr)
    {
        layerManager->fullSize = false;
        render = layerManager->render (nullptr, false, false);
    }

    return SxProjectFiles::writeProject (target, *layerManager, this, *fullSizeImage,
                                         documentResolutionX, documentResolutionY, render);
}

int GenericAppComponent::askToSaveChanges()
{
    // JUCE answers 1 for Yes, 2 for No and 0 for Cancel; callers treat 0 as abandon, 1 as save and
    // 2 as discard.
    return juce::NativeMessageBox::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "Save Image?",
                                                       "You have unsaved changes. Would you like to save?", this, nullptr);
}

juce::File GenericAppComponent::chooseProjectSaveFile (const juce::File& startFile)
{
    // The chooser asks before overwriting (browseForFileToSave (true)); an empty File is how
    // callers recognise a cancel.
    juce::FileChooser chooser ("Save Project Location", startFile, "*" + getProjectFileSuffix() + ";", true);

    if (chooser.browseForFileToSave (true))
        return chooser.getResult();

    return {};
}

//==============================================================================
void GenericAppComponent::openProject (const juce::File& file)
{
    // The success flag of openProjectFile is dropped here.
    openProjectFile (file);
}

bool GenericAppComponent::openProjectFile (const juce::File& file)
{
    auto* user = getUserSettings();

    // The question is asked only when the "freshProject" setting exists and is false; with no
    // settings at all the open goes straight ahead.
    if (user != nullptr && ! user->getBoolValue ("freshProject", true))
    {
        const int answer = askToSaveChanges();

        if (answer == 0)
            return false;

        if (answer == 1)
        {
            const auto imagePath = user->getValue ("ImagePath", {});

            // The current document is not a project, so the save goes through the chooser with
            // openPending true. saveProjectWithChooser then opens the requested file itself. This
            // call stops here and reports success only if "ImagePath" now names that file.
            if (! imagePath.endsWithIgnoreCase (getProjectFileSuffix()))
            {
                // The project opens once the edits are written (or not at all).
                user->setValue (pendingOpenKey, file.getFullPathName());
                settings->save();

                if (! saveProjectWithChooser (true))
                    return false;

                return user->getValue ("ImagePath", {}) == file.getFullPathName();
            }

            // The current document is already a project: it is saved in place
            // (saveProjectWithChooser uses ImagePath directly), and the open then continues below.
            if (! saveProjectWithChooser (false))
                return false;
        }
    }

    // Read whole into temporaries: a project that cannot be read leaves the document,
    // the settings and the title as they were.
    SxProjectFiles::Project project;
    juce::String reason;

    if (! SxProjectFiles::readProject (file, project, reason))
    {
        // reason holds the readProject explanation, wrapped into a message naming the file.
        reportDocumentError ("Cannot Open Project", SxProjectFiles::openErrorMessage (file, reason));
        return false;
    }

    const auto bounds = getPreviewBounds();
    // SxRect takes left, top, right and bottom, not a width and height: bounds at (10, 20) sized
    // 300x200 give SxRect (10, 20, 310, 220).
    const SxRect previewBounds ((float) bounds.getX(), (float) bounds.getY(), (float) bounds.getRight(), (float) bounds.getBottom());
    std::unique_ptr<SxImageRgbaBytes> working (SxDocumentFiles::createWorkingImage (*project.photograph, previewBounds, usesBoxResample()));

    // Checked before anything is replaced, so this failure also leaves the document untouched.
    if (working == nullptr || layerManager == nullptr)
    {
        reportDocumentError ("Cannot Open Project",
                             SxProjectFiles::openErrorMessage (file, "its photograph cannot be shown at this size"));
        return false;
    }

    // From here on the project replaces the document. The worker reads the images
    // about to go: let it finish first.
    finishRunningRender();

    if (user != nullptr)
    {
        // The opened file is recorded in the user settings, which are written to disk at once.
        DocumentSession::noteOpened (*user, file);
        settings->save();
    }

    // The photograph's ownership passes from the temporary project to fullSizeImage.
    fullSizeImage.reset (project.photograph.release());

    // A project without a stored resolution keeps the previous document's values.
    if (project.hasResolution)
    {
        documentResolutionX = project.resolutionX;
        documentResolutionY = project.resolutionY;
    }

    imageProperties.clear();
    session.photographDamaged = false;

    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->setName (file.getFileName());

    crop.forget();
    // The photograph as it was when opened is kept in the swap file: the old file is removed, its
    // folder made, and the new image written.
    SxImageRgbaBytes::deleteDataFile (projectSwapFileName);
    SxImageRgbaBytes::getDataFile (projectSwapFileName).getParentDirectory().createDirectory();
    fullSizeImage->saveToDataFile (projectSwapFileName);

    // The view must not keep showing an image that is about to go.
    previewResult = nullptr;
    // The working image is shown before it is moved into workingImage; moving the unique_ptr keeps
    // the same object, so the view's pointer stays valid.
    showRenderedImage (working.get());
    workingImage = std::move (working);

    // Taken before startDocument and loadState, so a change of effect layer caused by the project
    // can be detected below.
    auto* before = layerManager->getEffectLayer();
    session.startDocument (getAllEffects(), this, false);

    if (auto* view = getDocument())
        view->zoomToFit (false);

    toolSelected (nullptr);

    // Settings are applied only when the project holds any; an empty set leaves the style chosen
    // by startDocument.
    if (project.settings.getAllProperties().size() > 0)
    {
        layerManager->loadState (project.settings, this, false, false);
        loadFromPropertySet (project.settings);
    }

    auto* after = layerManager->getEffectLayer();

    // No effect layer after loading: the first effect is selected.
    if (after == nullptr)
    {
        selectEffect (0, false);
    }
    else if (after != before)
    {
        // The project named another style: its panel replaces the old one's.
        if (before != nullptr)
            before->deleteControls();

        // Every style except the newly chosen one drops its images.
        for (auto* style : getAllEffects())
            if (style != after)
                style->releaseImages();

        // Only host type 0 shows the new style's panel.
        if (hostType == 0)
            showEffectControls (after);
    }
    else
    {
        after->updateControls();
    }

    // The effect layer is marked for rendering so outputs cached for the previous document are not
    // reused.
    if (auto* effect = layerManager->getEffectLayer())
        effect->setNeedsRender (true);

    startDocumentRender();

    return true;
}

//==============================================================================
bool GenericAppComponent::saveProjectWithChooser (bool openPending)
{
    auto* user = getUserSettings();
    const auto imagePath = user != nullptr ? user->getValue ("ImagePath", {}) : juce::String();
    juce::File target;

    // An absolute path that already ends with the project suffix is saved in place without asking.
    // Any other path starts the chooser at Documents/"project" plus the suffix.
    if (juce::File::isAbsolutePath (imagePath) && imagePath.endsWithIgnoreCase (getProjectFileSuffix()))
    {
        target = juce::File (imagePath);
    }
    else
    {
        auto chosen = chooseProjectSaveFile (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                                 .getChildFile ("project" + getProjectFileSuffix()));

        if (chosen == juce::File())
        {
            // Cancelled: the document stays unsaved and nothing waits to be opened.
            if (user != nullptr)
            {
                user->setValue (pendingOpenKey, juce::String());
                settings->save();
            }

            return false;
        }

        // A name chosen without the extension gets it: "holiday" becomes "holiday" plus the
        // project extension; a name that has it is kept as chosen.
        if (! chosen.hasFileExtension (getProjectExtension()))
            chosen = chosen.withFileExtension (getProjectExtension());

        target = chosen;
    }

    juce::String error;

    {
        // Written now, before anything else can replace the document being saved; the
        // worker renders the preview, so no preview render may run beside it (a finished
        // one may start the request it kept: wait for that too).
        while (isRenderRunning())
            finishRunningRender();

        // The window's scope ends before the error is reported, so it is gone by then; runThread
        // waits for the write to finish.
        SaveProjectActivityWindow window (this, target);
        window.runThread (5);
        error = window.getError();
    }

    // A failed save also drops the pending open, so no later save opens it unexpectedly.
    if (error.isNotEmpty())
    {
        if (user != nullptr)
        {
            user->setValue (pendingOpenKey, juce::String());
            settings->save();
        }

        reportDocumentError ("Cannot Save Project",
                             "The project " + target.getFileName().quoted() + " could not be saved: " + error + ".");
        return false;
    }

    // Records the current settings snapshot, so hasUnsavedChanges reads false until the next edit.
    markDocumentSaved();

    if (user == nullptr)
        return true;

    // With "freshProject" set, the next open or new document does not ask about saving.
    user->removeValue ("freshProjectUndoCount");
    user->setValue ("freshProject", true);

    // The pending value is read and cleared before anything is opened, so a nested open cannot see
    // it again.
    const auto pending = user->getValue (pendingOpenKey, {});
    user->setValue (pendingOpenKey, juce::String());
    settings->save();

    // Only an openPending save acts on it. "newProject" starts a new document, an existing project
    // path opens as a project, and another existing file opens as an image. A path that no longer
    // exists is dropped.
    if (openPending && pending.isNotEmpty())
    {
        if (pending == "newProject")
            newProject (true);
        else if (SxProjectFiles::isProjectPath (pending, getProjectExtension()) && juce::File (pending).existsAsFile())
            openProjectFile (juce::File (pending));
        else if (juce::File (pending).existsAsFile())
            openImage (juce::File (pending), false);
    }

    return true;
}
