#include "GenericAppComponent.h"
#include "DocumentFileActivity.h"
#include "GenericAppDocument.h"
#include "SxDocumentFiles.h"
#include "SxProjectFiles.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"


namespace
{
    const juce::String swapFileName ("origBeforeEdit.tmp");
}

//==============================================================================
bool GenericAppComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (isHost (1) || isHost (7))
        return false;

    for (auto& path : files)
        for (auto& ending : { juce::String ("vzp"), juce::String ("JPG"), juce::String ("PNG"), juce::String ("JPEG"),
                              juce::String ("TIF"), juce::String ("TIFF"), getProjectExtension() })
            if (ending.isNotEmpty() && path.endsWithIgnoreCase (ending))
                return true;

    return false;
}

void GenericAppComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    juce::ignoreUnused (x, y);

    if (files.isEmpty())
        return;

    // A project dropped opens as a project (read as a photograph it could only fail).
    if (SxProjectFiles::isProjectPath (files[0], getProjectExtension()))
        openProjectFile (juce::File (files[0]));
    else
        openImage (juce::File (files[0]), false);
}

void GenericAppComponent::openImage (const juce::File& file, bool fitLater)
{
    openImageFile (file, fitLater);
}

bool GenericAppComponent::openImageFile (const juce::File& file, bool fitLater)
{
    // The worker reads the working image and the layers: let it finish first.
    finishRunningRender();

    // Read into temporaries: a photograph that cannot be read leaves the open
    // document, the settings, the title and the swap file as they were.
    juce::String reason;

    // A large photograph takes seconds to decode, resample and keep: the window shows
    // that it is busy while the worker does all three. The swap file keeps the unedited
    // photograph for the crop. Its header holds 16-bit sides: a larger photograph opens
    // without one rather than keeping an old one. (The batch runs on a session of its
    // own and writes none, as it would replace a running window's.)
    // The crop is forgotten with the photograph it was made on (once the crop exists).
    DocumentSession::OpenExtras extras;
    extras.previewBounds = getPreviewBounds();
    extras.boxResample = usesBoxResample();
    extras.withPhotograph = [] (const SxImageRgbaBytes& photograph)
    {
        SxImageRgbaBytes::deleteDataFile (swapFileName);
        SxImageRgbaBytes::getDataFile (swapFileName).getParentDirectory().createDirectory();
        photograph.saveToDataFile (swapFileName);
    };

    if (! session.open (file, reason, DocumentFileActivity::behindBusyBox (documentView, "Opening..."), &extras))
    {
        reportDocumentError ("Cannot Open Photograph", SxDocumentFiles::openErrorMessage (file, reason));
        return false;
    }

    crop.forget();

    if (auto* user = getUserSettings())
        DocumentSession::noteOpened (*user, file);

    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->setName (file.getFileName());

    newProject (false);

    if (fitLater)
        startTimer (fitImageTimer, fitImageDelayMs);

    if (session.photographDamaged)
        reportDamagedPhotograph (file);

    return true;
}

void GenericAppComponent::reportDocumentError (const juce::String& title, const juce::String& message)
{
    lastDocumentError = message;

    if (isShowing())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    else
        juce::Logger::writeToLog (title + ": " + message);
}

void GenericAppComponent::reportDamagedPhotograph (const juce::File& file)
{
    lastDocumentNotice = file.getFileName().quoted() + " is damaged: part of the picture is missing.";

    if (isShowing())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Damaged Photograph",
                                                lastDocumentNotice);
}

//==============================================================================
void GenericAppComponent::newProject (bool fresh)
{
    if (fullSizeImage == nullptr || layerManager == nullptr)
        return;

    finishRunningRender();

    if (fresh)
        if (auto* user = getUserSettings())
            user->setValue ("freshProject", true);

    // The view must not keep showing an image that is about to go: the old working
    // image, or the effect's output, which the new source drops.
    if (session.makeWorkingImage (getPreviewBounds(), usesBoxResample(),
                                  [this] (SxImageRgbaBytes* working) { showRenderedImage (working); }) == nullptr)
        return;

    // Single-effect mode: the base layer with the photograph and one effect above it.
    session.startDocument (getAllEffects(), this, fresh);

    if (auto* effect = layerManager->getEffectLayer())
        effect->setNeedsRender (true);
    else
        selectEffect (0, false);

    showRenderedImage (workingImage.get());

    if (auto* view = getDocument())
        view->zoomToFit (false);

    startDocumentRender();
    startTimer (presetPreviewTimer, 100);
    showNotificationForNewDocument();
}

void GenericAppComponent::startDocumentRender()
{
    // The opened state is the first undo step and counts as saved.
    saveUndoState();
    markDocumentSaved();
    requestRender();

    if (! interfaceRefreshed)
    {
        refreshUI();
        interfaceRefreshed = true;
    }
}

//==============================================================================
void GenericAppComponent::selectEffect (int index, bool render)
{
    if (layerManager == nullptr || getBaseLayer() == nullptr)
        return;

    const auto* group = getCurrentEffectGroup();

    if (group == nullptr || index < 0 || index >= (int) group->effects.size())
        return;

    auto* layer = group->effects[(size_t) index];
    auto* current = layerManager->getEffectLayer();

    if (! isLayerMode() && current == layer)
        return;

    if (current != nullptr)
        current->deleteControls();

    // The view may show the output that the effects are about to release.
    if (previewResult != nullptr)
    {
        previewResult = nullptr;
        showRenderedImage (workingImage.get());
    }

    for (auto& g : effectGroups)
        for (auto* effect : g.effects)
            effect->releaseImages();

    toolSelected (nullptr);
    session.chooseStyle (*layer, this, render);

    if (hostType != 0)
        return;

    showEffectControls (layer);
}

void GenericAppComponent::selectFirstEffect()
{
    selectEffect (0, false);
    requestRender();
}

int GenericAppComponent::getRandomEffectIndex()
{
    const auto* group = getCurrentEffectGroup();

    if (group == nullptr || group->effects.empty())
        return 0;

    juce::Random random;    // seeded from the clock
    return random.nextInt ((int) group->effects.size());
}

void GenericAppComponent::randomizeStyle()
{
    if (isLayerMode())
    {
        loadRandomPreset();
        return;
    }

    if (layerManager == nullptr)
        return;

    selectEffect (getRandomEffectIndex(), false);
    layerManager->randomizeAllLayers();
    layerManager->setAllNeedRender();
    requestRender();
    saveUndoState();
    startTimer (presetPreviewTimer, 2000);
}

//==============================================================================
GenericAppDocument* GenericAppComponent::getDocument() const noexcept
{
    return dynamic_cast<GenericAppDocument*> (documentView);
}

void GenericAppComponent::saveUndoState()
{
    if (workingImage == nullptr || layerManager == nullptr)
        return;

    session.pushUndoSnapshot (isLayerMode());

    if (auto* user = getUserSettings())
        SxUndo::noteSnapshotTaken (*user);
}

void GenericAppComponent::undo()
{
    if (workingImage != nullptr)
        applyUndoSnapshot (undoHistory.undo());
}

void GenericAppComponent::redo()
{
    if (workingImage != nullptr)
        applyUndoSnapshot (undoHistory.redo());
}

void GenericAppComponent::applyUndoSnapshot (SxPropertySet snapshot)
{
    if (snapshot.getAllProperties().size() == 0 || layerManager == nullptr || isLayerMode())
        return;

    const auto* group = getCurrentEffectGroup();

    if (group == nullptr)
        return;

    finishRunningRender();
    selectEffect (SxUndo::findEffectIndex (group->effects, snapshot), false);

    if (auto* effect = layerManager->getEffectLayer())
    {
        effect->loadSettings (snapshot, false);
        effect->setNeedsRender (true);
        effect->updateControls();
    }

    requestRender();
}
