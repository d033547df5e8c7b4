/*
 * Carries out the preset work the main component forwards to it. A chosen file is deferred through
 * the host's numbered timers and applied by applyChosen. A name from the naming dialog passes its
 * checks into save, which writes the settings together with a preview render when there is a
 * photograph. Rebuilding, clearing the application data and storing start-up settings run on
 * request. Across calls it keeps the last chosen file, the waitingForRender flag (set by chosen
 * and holdForRender, cleared by applyWaitingForRender) and the one naming dialog. Decisions that
 * products or tests make go to Questions, and window work goes to Host.
 */
#include "PresetFlows.h"
#include "WindowTimers.h"
#include "document/DocumentSession.h"
#include "document/SxSettingsStore.h"
#include "DocumentView.h"

#include "core/util/SxAppHost.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/PresetFile.h"
#include "layers/PresetFileWriter.h"
#include "layers/styles/EffectStyleParameters.h"
#include "presets/PresetManager.h"
#include "presets/RenderPresetImagePreviewsThread.h"
#include "presets/SavePresetActivityWindow.h"

namespace
{
    /** Presets below this many whole kilobytes are applied within the click; larger
        ones get the "Loading Preset" overlay painted first. */
    constexpr juce::int64 immediateApplyKilobytes = 5000;
}

//==============================================================================
void GenericAppPresets::chosen (const juce::File& presetFile)
{
    auto& c = owner;
    // Any apply already scheduled is cancelled first, so only this choice can be applied; the
    // branches below may schedule it again.
    c.stopTimedStep (GenericAppTimers::applyPresetTimer);

    // A choice made while a render runs is kept (the last one wins) and applied when
    // the render has been shown; dropping it would lose the user's click.
    chosenPresetFile = presetFile;
    // The flag is set only when a photograph exists, so a choice made without a working image is
    // remembered but is not replayed by applyWaitingForRender.
    waitingForRender = c.isRenderBusy() && session.workingImage != nullptr;

    if (c.isRenderBusy() || session.workingImage == nullptr)
        return;

    // Checked before anything is scheduled, so the user hears of it now rather than after the
    // delay.
    if (PresetFile::isTooLarge (presetFile))
    {
        reportTooLarge (presetFile);
        return;
    }

    // A failed size read (negative) counts as zero bytes and takes the immediate path. Example:
    // 3,000,000 bytes is 2,929 whole kilobytes, which is under 5,000, so the preset is applied at
    // once.
    const auto size = juce::jmax ((juce::int64) 0, presetFile.getSize());

    // Layer mode always takes the overlay and delayed path, whatever the file's size.
    if (! c.isLayerMode() && size / 1024 < immediateApplyKilobytes)
    {
        // Firing runs the timer's step, applyChosen, within this call instead of after a delay.
        c.fireTimedStep (GenericAppTimers::applyPresetTimer);
        return;
    }

    if (c.shouldShowRenderOverlay())
        c.showActivityOverlay ("Loading Preset", true, true);

    // The delay gives the overlay time to be painted before the apply blocks the message thread.
    c.startTimedStep (GenericAppTimers::applyPresetTimer, GenericAppTimers::applyPresetDelayMs);
}

void GenericAppPresets::applyChosen()
{
    auto& c = owner;

    // This runs after a delay, so every condition is checked again. A render that started
    // meanwhile turns the apply into a wait for that render's end.
    if (c.isRenderBusy())
    {
        waitingForRender = true;
        return;
    }

    auto* layer = session.layerManager != nullptr ? session.layerManager->getEffectLayer() : nullptr;

    // In layer mode nothing is applied here; the overlay that chosen showed is only taken down.
    if (layer == nullptr || session.workingImage == nullptr || c.isLayerMode())
    {
        c.hideActivityOverlay();
        return;
    }

    // Checked again because the file on disk may have changed since it was chosen.
    if (PresetFile::isTooLarge (chosenPresetFile))
    {
        c.hideActivityOverlay();
        reportTooLarge (chosenPresetFile);
        return;
    }

    juce::String reason;

    if (! session.applyPreset (chosenPresetFile, reason))
    {
        // Nothing readable: the style stays as it was, with no snapshot and no render.
        c.hideActivityOverlay();
        return;
    }

    // The undo snapshot is taken once the preset is in the style and before the render that shows
    // it.
    c.saveUndoState();
    c.requestRender (true, nullptr);
}

void GenericAppPresets::previewsChanged (int delayMs)
{
    // A running thumbnail pass would work from the old list, so it is stopped before the delayed
    // restart.
    owner.stopPresetPreviewThread();
    owner.startTimedStep (GenericAppTimers::presetPreviewTimer, delayMs);
}

void GenericAppPresets::holdForRender()
{
    // Only an apply still waiting on its timer is held. An apply that has already run is
    // unaffected, and nothing is marked when none is pending.
    if (owner.isTimedStepPending (GenericAppTimers::applyPresetTimer))
    {
        owner.stopTimedStep (GenericAppTimers::applyPresetTimer);
        waitingForRender = true;
    }
}

void GenericAppPresets::applyWaitingForRender()
{
    if (! waitingForRender || owner.isRenderBusy())
        return;

    waitingForRender = false;
    // The choice goes back through the Questions hand-over, not straight to applyChosen, so
    // whoever answers decides how it is applied.
    questions.presetChosen (chosenPresetFile);
}

void GenericAppPresets::reportTooLarge (const juce::File& file)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset Too Large",
        "The preset \"" + file.getFileNameWithoutExtension() + "\" is larger than 64 MB and cannot be loaded.");
}

//==============================================================================
void GenericAppPresets::showNamingDialog (int kind)
{
    auto* manager = session.layerManager.get();

    // Nothing to save without a style (or layers), and one naming dialog at a time.
    if (manager == nullptr || namingDialog != nullptr || (kind == 0 && manager->getEffectLayer() == nullptr))
        return;

    // Kind 1 makes the layers dialog, and any other kind makes the preset dialog. The component ID
    // set here is what namingDialogFinished reads back to recover the kind.
    namingDialog = kind == 1 ? new SxNamingDialog ("PresetLayersSaveDialog", &owner.getNamingCallback(), "Save selected Layer(s) as Preset")
                             : new SxNamingDialog ("PresetSaveDialog", &owner.getNamingCallback(), "Save Preset");
}

juce::File GenericAppPresets::getSaveFolder() const
{
    // With a style browser its folder is used, but only when it is an absolute path; otherwise an
    // empty File is returned rather than one relative to the working directory.
    if (auto* browser = owner.getPresetManager())
    {
        const auto path = browser->getPresetFolder();
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    auto* effect = session.layerManager != nullptr ? session.layerManager->getEffectLayer() : nullptr;
    // Without a browser, the effect layer's own preset folder is used, provided the layer names
    // one.
    return effect != nullptr && effect->getPresetFolderName().isNotEmpty() ? effect->getPresetFolder() : juce::File();
}

void GenericAppPresets::namingDialogFinished (const juce::String& name, SxNamingDialog* dialog)
{
    auto& c = owner;

    // Only the dialog made last counts. A report from an older or foreign dialog, or one with an
    // empty name, is ignored.
    if (dialog == nullptr || dialog != namingDialog.getComponent() || name.isEmpty())
        return;

    const int kind = dialog->getComponentID() == "PresetLayersSaveDialog" ? 1 : 0;

    // A name that cannot be a file is told at once; nothing is asked or written.
    if (auto refused = PresetFileWriter::checkName (name); refused.isNotEmpty())
    {
        reportSaveError (name, refused);
        return;
    }

    if (PresetFileWriter::presetExists (getSaveFolder(), name))
    {
        if (auto* view = c.getDocument())
            view->setMouseCursor (juce::MouseCursor::NormalCursor);

        if (! questions.confirmReplacePreset (name))
        {
            // Nothing on disk changes; the dialog comes back for another name.
            c.startTimedStep (kind == 1 ? GenericAppTimers::saveLayerPresetDialogTimer : GenericAppTimers::savePresetDialogTimer,
                          GenericAppTimers::namingDialogDelayMs);
            return;
        }
    }

    if (c.isLayerMode())
    {
        // The running render is driven to its end, in a loop because finishing one may start a
        // kept request; the layer save must not render alongside it.
        while (c.isRenderRunning())
            c.finishRunningRender();

        // The window's worker hands the name, and whether it is a layers preset, to the host's
        // preset saver.
        auto window = std::make_unique<SavePresetActivityWindow>();
        window->appComponent = &c.getPresetSaver();
        window->presetName = name;
        window->presetKind = kind == 1;
        window->runThread (5);
        return;
    }

    // Outside layer mode the save is handed to Questions.
    questions.savePreset (name, kind);
}

bool GenericAppPresets::save (const juce::String& name, int kind)
{
    auto& c = owner;
    auto* manager = session.layerManager.get();
    // Thumbnails are stopped first because the save renders the same stack below.
    c.stopPresetPreviewThread();

    // An empty extension means the kind is not known, so nothing is written.
    if (manager == nullptr || PresetFileWriter::extensionForKind (kind).isEmpty())
        return false;

    SxPropertySet set;

    // Kind 1 stores only the selected layers. Otherwise layer mode stores the whole stack, and
    // effect mode stores the effect's settings tagged with its settings version.
    if (kind == 1)
        manager->saveSelectedLayers (set);
    else if (c.isLayerMode())
        manager->saveState (set, false);
    else if (auto* effect = manager->getEffectLayer())
    {
        effect->saveSettings (set, false);
        markStyleSettingsVersion (*effect, set);
    }
    else
        return false;

    // The preview shows the document as it is now (the cached outputs of an unchanged
    // stack); without a photograph the preset carries none.
    const SxImageRgbaBytes* render = nullptr;

    if (session.workingImage != nullptr && session.getBaseLayer() != nullptr)
    {
        // The stack must not be rendered from two threads at once.
        // (A finished render may start the request it kept: wait for that too.)
        if (juce::MessageManager::existsAndIsCurrentThread())
            while (c.isRenderRunning())
                c.finishRunningRender();

        // fullSize is cleared so that the preview-size stack is rendered, not the full-size
        // photograph.
        manager->fullSize = false;
        render = manager->render (nullptr, false, false);
    }

    juce::File written;
    juce::String error;
    // written receives the file and error receives the reason; only the reason is used here, for
    // the report.
    const bool saved = PresetFileWriter::savePreset (getSaveFolder(), name, kind, set, render, written, error);

    if (! saved)
        reportSaveError (name, error);

    // The window owns this part: while it is there, so is this.
    juce::Component::SafePointer<juce::Component> safe (&c.getPresetsWindow());
    // Posted even from the message thread, so the rebuild and the thumbnail pass start after this
    // call has returned. Both are skipped when the save failed or the window has gone.
    juce::MessageManager::callAsync ([this, safe, saved]
    {
        if (safe != nullptr && saved)
        {
            owner.startTimedStep (GenericAppTimers::rebuildPresetsTimer, GenericAppTimers::rebuildPresetsDelayMs);
            // Thumbnails are looked at again 2000 ms later.
            owner.startTimedStep (GenericAppTimers::presetPreviewTimer, 2000);
        }
    });

    return saved;
}

void GenericAppPresets::reportSaveError (const juce::String& name, const juce::String& reason)
{
    // Example: the name Warm with the reason folder missing gives: The preset "Warm" could not be
    // saved: folder missing.
    const auto message = "The preset \"" + name + "\" could not be saved: " + reason + ".";
    juce::Component::SafePointer<juce::Component> safe (&owner.getPresetsWindow());

    // A save on the activity window's worker tells the user from the message thread.
    auto tell = [this, safe, message]
    {
        if (safe != nullptr)
            questions.reportDocumentError ("Preset Not Saved", message);
    };

    // On the message thread the report is shown before save returns.
    if (juce::MessageManager::existsAndIsCurrentThread())
        tell();
    else
        juce::MessageManager::callAsync (tell);
}

void GenericAppPresets::reloadList()
{
    if (auto* browser = owner.getPresetManager())
        if (auto* list = browser->getPresetList())
            list->reload();
}

//==============================================================================
void GenericAppPresets::rebuildPresets()
{
    // Thumbnails stop first because the presets are about to be written again.
    owner.stopPresetPreviewThread();

    if (owner.isLayerMode())
    {
        // Layer mode hands the reinstall to Questions instead of installing per style.
        questions.rebuildDefaultPresets (true);
    }
    else
    {
        juce::StringArray failures;

        // Every style is tried even after one fails, but only the first failure's text reaches the
        // user.
        for (auto* style : owner.getAllStyles())
        {
            style->installFactoryPresets();

            if (style->getFactoryPresetInstallError().isNotEmpty())
                failures.add (style->getFactoryPresetInstallError());
        }

        if (! failures.isEmpty())
            questions.reportDocumentError ("Presets Not Installed", "The factory presets could not be installed: " + failures[0] + ".");
    }

    // The browser list is reloaded in both modes, including after failures.
    reloadList();
}

bool GenericAppPresets::clearAppData()
{
    const auto name = owner.getApplicationName();
    const auto folder = SxAppHost::applicationDataFolder();
    const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    // Only the application's own folder directly under the data root, never the root
    // itself or a folder an empty name would give.
    if (name.trim().isEmpty() || folder == juce::File() || folder == root
         || folder.getParentDirectory() != root || folder.getFileName() != name || ! folder.isDirectory())
        return false;

    // The first pass removes every non-hidden file at any depth. The second removes the top-level
    // folders left, without following symbolic links. Hidden entries are skipped in both passes,
    // and the folder itself stays.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (entry.getFile().isAChildOf (folder) && ! entry.isHidden())
            entry.getFile().deleteFile();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories | juce::File::ignoreHiddenFiles))
        if (entry.getFile().isAChildOf (folder) && ! entry.isHidden())
            entry.getFile().deleteRecursively (false);

    // true means only that the folder qualified; deletions that fail are not reported.
    return true;
}

void GenericAppPresets::saveStartupSettings()
{
    auto* manager = session.layerManager.get();
    owner.stopPresetPreviewThread();

    // Nothing is stored without a settings store, even though the value itself goes into the user
    // settings file.
    if (manager == nullptr || owner.getSettingsStore() == nullptr)
        return;

    SxPropertySet set;

    if (owner.isLayerMode())
        manager->saveState (set, false);
    else if (auto* effect = manager->getEffectLayer())
        effect->saveSettings (set, false);
    else
        return;

    if (auto* user = owner.getUserSettings())
    {
        // The whole set is stored as XML text under startupLayerSettings, and the file is written
        // now if it changed.
        user->setValue ("startupLayerSettings", SxPropertySet::storedXmlText (*set.createXml()));
        user->saveIfNeeded();
    }

    // The default-settings step is scheduled even when there are no user settings to write.
    owner.startTimedStep (GenericAppTimers::defaultSettingsTimer, GenericAppTimers::defaultSettingsDelayMs);
}

//==============================================================================
GenericAppPresets::GenericAppPresets (DocumentSession& s, Host& o, Questions& q) noexcept  : session (s), owner (o), questions (q) {}

GenericAppPresets::~GenericAppPresets()
{
    // The worker is stopped before the host is let go, so it cannot ask a host that is being
    // removed.
    stopPreviewThread();

    // Thumbnails still on their way find no browser rather than a deleted one.
    if (PresetPreviewHost::getInstance() == &previewHost)
        PresetPreviewHost::setInstance (nullptr);
}

// Both answers are read from the host on each call, so the worker sees the current browser and
// photograph.
PresetManager* GenericAppPresets::PreviewHost::getStyleBrowser()    { return component.getPresetManager(); }
SxImageRgbaBytes* GenericAppPresets::PreviewHost::getWorkingImage() { return component.getWorkingImage(); }

void GenericAppPresets::startPreviewThread()
{
    // Stopping first keeps at most one worker. Setting the instance before the start lets the new
    // worker find this host.
    stopPreviewThread();

    PresetPreviewHost::setInstance (&previewHost);
    previewThread = std::make_unique<RenderPresetImagePreviewsThread>();

    // A worker whose start fails is dropped, so isPreviewThreadRunning then reads false.
    if (! previewThread->start())
        previewThread.reset();
}

void GenericAppPresets::stopPreviewThread()
{
    if (previewThread == nullptr)
        return;

    // -1 waits without a time limit for the worker to leave.
    previewThread->stopThread (-1);
    previewThread.reset();
}

bool GenericAppPresets::isPreviewThreadRunning() const
{
    return previewThread != nullptr && previewThread->isThreadRunning();
}

SxPropertySet GenericAppPresets::parsePropertySetXml (const juce::File& file)
{
    auto contents = PresetFile::readFile (file);
    // Any other form gives an empty set.
    return contents.form == PresetFile::Form::xml ? contents.settings : SxPropertySet();
}
