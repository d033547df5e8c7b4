#include "GenericAppComponent.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/PresetFile.h"
#include "layers/PresetFileWriter.h"
#include "GenericAppDocument.h"
#include "core/util/SxAppHost.h"
#include "presets/PresetManager.h"
#include "presets/SavePresetActivityWindow.h"

namespace
{
    /** Presets below this many whole kilobytes are applied within the click; larger
        ones get the "Loading Preset" overlay painted first. */
    constexpr juce::int64 immediateApplyKilobytes = 5000;
}

//==============================================================================
void GenericAppComponent::presetChosen (const juce::File& presetFile)
{
    stopTimer (applyPresetTimer);

    // A choice made while a render runs is kept (the last one wins) and applied when
    // the render has been shown; dropping it would lose the user's click.
    if (renderBusy)
    {
        chosenPresetFile = presetFile;
        presetWaitingForRender = workingImage != nullptr;
        return;
    }

    chosenPresetFile = presetFile;
    presetWaitingForRender = false;

    if (workingImage == nullptr)
        return;

    if (PresetFile::isTooLarge (presetFile))
    {
        reportPresetTooLarge (presetFile);
        return;
    }

    const auto size = juce::jmax ((juce::int64) 0, presetFile.getSize());

    if (! isLayerMode() && size / 1024 < immediateApplyKilobytes)
    {
        timerCallback (applyPresetTimer);
        return;
    }

    if (shouldShowRenderOverlay())
        showActivityOverlay ("Loading Preset", true, true);

    startTimer (applyPresetTimer, applyPresetDelayMs);
}

void GenericAppComponent::applyChosenPreset()
{
    if (renderBusy)
    {
        presetWaitingForRender = true;
        return;
    }

    auto* layer = layerManager != nullptr ? layerManager->getEffectLayer() : nullptr;

    if (layer == nullptr || workingImage == nullptr || isLayerMode())
    {
        hideActivityOverlay();
        return;
    }

    if (PresetFile::isTooLarge (chosenPresetFile))
    {
        hideActivityOverlay();
        reportPresetTooLarge (chosenPresetFile);
        return;
    }

    juce::String reason;

    if (! session.applyPreset (chosenPresetFile, reason))
    {
        // Nothing readable: the style stays as it was, with no snapshot and no render.
        hideActivityOverlay();
        return;
    }

    saveUndoState();
    requestRender (true, nullptr);
}

void GenericAppComponent::holdPresetForRender()
{
    if (isTimerRunning (applyPresetTimer))
    {
        stopTimer (applyPresetTimer);
        presetWaitingForRender = true;
    }
}

void GenericAppComponent::applyPresetWaitingForRender()
{
    if (! presetWaitingForRender || renderBusy)
        return;

    presetWaitingForRender = false;
    presetChosen (chosenPresetFile);
}

void GenericAppComponent::reportPresetTooLarge (const juce::File& file)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset Too Large",
        "The preset \"" + file.getFileNameWithoutExtension() + "\" is larger than 64 MB and cannot be loaded.");
}

void GenericAppComponent::presetsChanged (const juce::File&)
{
    stopPresetPreviewWorker();
    startTimer (presetPreviewTimer, 1000);
}

void GenericAppComponent::randomizeEffect()
{
    if (layerManager == nullptr || isLayerMode())
        return;

    auto* layer = layerManager->getEffectLayer();

    if (layer == nullptr)
        return;

    layer->randomize();
    layerManager->invalidateFrom (layer, true);
    saveUndoState();
}

void GenericAppComponent::effectChosen (int effectIndex)
{
    stopPresetPreviewWorker();

    const auto* group = getCurrentEffectGroup();

    if (group == nullptr || layerManager == nullptr
         || effectIndex < 0 || effectIndex >= (int) group->effects.size())
        return;

    auto* chosen = group->effects[(size_t) effectIndex];

    // The active style again: no render, no snapshot.
    if (! isLayerMode() && layerManager->getEffectLayer() == chosen)
        return;

    selectEffect (effectIndex, true);

    // selectEffect refuses without a photograph's base layer; nothing changed then.
    if (! isLayerMode() && layerManager->getEffectLayer() != chosen)
        return;

    saveUndoState();
    startTimer (presetPreviewTimer, 2000);
}

//==============================================================================
void GenericAppComponent::showSavePresetDialog()
{
    // Nothing to save without a style, and one naming dialog at a time.
    if (layerManager == nullptr || layerManager->getEffectLayer() == nullptr || namingDialog != nullptr)
        return;

    namingDialog = new SxNamingDialog ("PresetSaveDialog", this, "Save Preset");
}

void GenericAppComponent::showSaveLayerPresetDialog()
{
    if (layerManager == nullptr || namingDialog != nullptr)
        return;

    namingDialog = new SxNamingDialog ("PresetLayersSaveDialog", this, "Save selected Layer(s) as Preset");
}

juce::File GenericAppComponent::getPresetSaveFolder()
{
    if (presetManager != nullptr)
    {
        const auto path = presetManager->getPresetFolder();
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    auto* effect = layerManager != nullptr ? layerManager->getEffectLayer() : nullptr;
    return effect != nullptr && effect->getPresetFolderName().isNotEmpty() ? effect->getPresetFolder() : juce::File();
}

void GenericAppComponent::namingDialogFinished (juce::String name, SxNamingDialog* dialog)
{
    if (dialog == nullptr || dialog != namingDialog.getComponent() || name.isEmpty())
        return;

    const int kind = dialog->getComponentID() == "PresetLayersSaveDialog" ? 1 : 0;

    // A name that cannot be a file is told at once; nothing is asked or written.
    if (auto refused = PresetFileWriter::checkName (name); refused.isNotEmpty())
    {
        reportPresetSaveError (name, refused);
        return;
    }

    if (PresetFileWriter::presetExists (getPresetSaveFolder(), name))
    {
        if (auto* view = getDocument())
            view->setMouseCursor (juce::MouseCursor::NormalCursor);

        if (! confirmReplacePreset (name))
        {
            // Nothing on disk changes; the dialog comes back for another name.
            startTimer (kind == 1 ? saveLayerPresetDialogTimer : savePresetDialogTimer, namingDialogDelayMs);
            return;
        }
    }

    if (isLayerMode())
    {
        // The worker reports through safe pointers to this component: their shared
        // reference is made here, on the message thread.
        const juce::Component::SafePointer<GenericAppComponent> self (this);

        while (isRenderRunning())
            finishRunningRender();

        auto window = std::make_unique<SavePresetActivityWindow>();
        window->appComponent = this;
        window->presetName = name;
        window->presetKind = kind == 1;
        window->runThread (5);
        return;
    }

    savePreset (name, kind);
}

bool GenericAppComponent::confirmReplacePreset (const juce::String& name)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Replace Preset?",
                                               "You already have a preset named \"" + name + "\". Would you like to replace it?",
                                               {}, {}, this, nullptr);
}

bool GenericAppComponent::savePreset (const juce::String& name, int kind)
{
    stopPresetPreviewWorker();

    if (layerManager == nullptr || PresetFileWriter::extensionForKind (kind).isEmpty())
        return false;

    SxPropertySet set;

    if (kind == 1)
        layerManager->saveSelectedLayers (set);
    else if (isLayerMode())
        layerManager->saveState (set, false);
    else if (auto* effect = layerManager->getEffectLayer())
        effect->saveSettings (set, false);
    else
        return false;

    // The preview shows the document as it is now (the cached outputs of an unchanged
    // stack); without a photograph the preset carries none.
    const SxImageRgbaBytes* render = nullptr;

    if (workingImage != nullptr && getBaseLayer() != nullptr)
    {
        // The stack must not be rendered from two threads at once.
        // (A finished render may start the request it kept: wait for that too.)
        if (juce::MessageManager::existsAndIsCurrentThread())
            while (isRenderRunning())
                finishRunningRender();

        layerManager->fullSize = false;
        render = layerManager->render (nullptr, false, false);
    }

    juce::File written;
    juce::String error;
    const bool saved = PresetFileWriter::savePreset (getPresetSaveFolder(), name, kind, set, render, written, error);

    if (! saved)
        reportPresetSaveError (name, error);

    juce::Component::SafePointer<GenericAppComponent> safe (this);
    juce::MessageManager::callAsync ([safe, saved]
    {
        if (safe != nullptr && saved)
        {
            safe->startTimer (rebuildPresetsTimer, rebuildPresetsDelayMs);
            safe->startTimer (presetPreviewTimer, 2000);
        }
    });

    return saved;
}

void GenericAppComponent::reportPresetSaveError (const juce::String& name, const juce::String& reason)
{
    const auto message = "The preset \"" + name + "\" could not be saved: " + reason + ".";
    juce::Component::SafePointer<GenericAppComponent> safe (this);

    // A save on the activity window's worker tells the user from the message thread.
    auto tell = [safe, message]
    {
        if (safe != nullptr)
            safe->reportDocumentError ("Preset Not Saved", message);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        tell();
    else
        juce::MessageManager::callAsync (tell);
}

void GenericAppComponent::rebuildPresetList()
{
    if (presetManager != nullptr)
        if (auto* list = presetManager->getPresetList())
            list->reload();
}

//==============================================================================
void GenericAppComponent::rebuildPresets()
{
    stopPresetPreviewWorker();

    if (isLayerMode())
    {
        rebuildDefaultPresets (true);
    }
    else
    {
        juce::StringArray failures;

        for (auto* style : getAllEffects())
        {
            style->installFactoryPresets();

            if (style->getFactoryPresetInstallError().isNotEmpty())
                failures.add (style->getFactoryPresetInstallError());
        }

        if (! failures.isEmpty())
            reportDocumentError ("Presets Not Installed", "The factory presets could not be installed: " + failures[0] + ".");
    }

    rebuildPresetList();
}

bool GenericAppComponent::clearAppData()
{
    const auto folder = SxAppHost::applicationDataFolder();
    const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    // Only the application's own folder directly under the data root, never the root
    // itself or a folder an empty name would give.
    if (getApplicationName().trim().isEmpty() || folder == juce::File() || folder == root
         || folder.getParentDirectory() != root || folder.getFileName() != getApplicationName()
         || ! folder.isDirectory())
        return false;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (entry.getFile().isAChildOf (folder) && ! entry.isHidden())
            entry.getFile().deleteFile();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories | juce::File::ignoreHiddenFiles))
        if (entry.getFile().isAChildOf (folder) && ! entry.isHidden())
            entry.getFile().deleteRecursively (false);

    return true;
}

void GenericAppComponent::saveStartupLayerSettings()
{
    stopPresetPreviewWorker();

    if (layerManager == nullptr || settings == nullptr)
        return;

    SxPropertySet set;

    if (isLayerMode())
        layerManager->saveState (set, false);
    else if (auto* effect = layerManager->getEffectLayer())
        effect->saveSettings (set, false);
    else
        return;

    if (auto* user = getUserSettings())
    {
        user->setValue ("startupLayerSettings", SxPropertySet::storedXmlText (*set.createXml()));
        user->saveIfNeeded();
    }

    startTimer (defaultSettingsTimer, defaultSettingsDelayMs);
}
