#include "GenericAppComponent.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/PresetFile.h"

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
