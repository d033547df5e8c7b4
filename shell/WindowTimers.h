#pragma once

class GenericAppComponent;

//==============================================================================
/**
    The main component's numbered one-shot timers: their ids, their delays and what
    each does when it fires. The main component derives from this for the names and
    hands every timer callback to fire().
*/
class GenericAppTimers
{
public:
    /** The numbered one-shot timers and their delays in milliseconds. Starting an id
        that is pending restarts its delay; each handler runs once per start. */
    enum TimerIds
    {
        hideEffectPanelTimer        = 100,
        showEffectPanelTimer        = 101,
        applyPresetTimer            = 300,
        layerProjectSaveTimer       = 303,
        hostPresetTimer             = 304,
        rebuildPresetsTimer         = 500,
        savePresetDialogTimer       = 512,
        saveLayerPresetDialogTimer  = 513,
        closePreferencesTimer       = 601,
        initialiseCompleteTimer     = 1000,
        saveImageTimer              = 1100,
        saveProjectTimer            = 1101,
        presetPreviewTimer          = 3005,
        defaultSettingsTimer        = 4001,
        fitImageTimer               = 8200,
        hostImageTimer              = 8300,
        repaintDocumentTimer        = 9000
    };

    enum TimerDelays
    {
        panelSlideDelayMs           = 150,
        applyPresetDelayMs          = 100,
        layerProjectSaveDelayMs     = 75,
        hostPresetDelayMs           = 100,
        rebuildPresetsDelayMs       = 400,
        namingDialogDelayMs         = 400,
        closePreferencesDelayMs     = 300,
        initialiseCompleteDelayMs   = 100,
        saveChoiceDelayMs           = 100,
        defaultSettingsDelayMs      = 200,
        fitImageDelayMs             = 1500,
        hostImageDelayMs            = 325,
        repaintDocumentDelayMs      = 600
    };

    /** Stops the id, then runs its handler on the component. */
    static void fire (GenericAppComponent& component, int timerId);

protected:
    ~GenericAppTimers() = default;
};
