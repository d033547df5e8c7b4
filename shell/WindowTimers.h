#pragma once

//==============================================================================
/**
    The main component's numbered one-shot timers: their ids, their delays and what
    each does when it fires. The main component derives from this for the names,
    answers the steps the handlers run and hands every timer callback to fire().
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

    /** Stops the id, then runs its handler. */
    void fire (int timerId);

protected:
    ~GenericAppTimers() = default;

    // The starting and stopping of the numbered timers.
    virtual void startTimedStep (int timerId, int delayMs) = 0;
    virtual void stopTimedStep (int timerId) = 0;

    // What the handlers run.
    virtual void finishEffectPanelSlide (bool opened) = 0;
    virtual void applyChosenPreset() = 0;
    virtual void reloadPresetList() = 0;
    virtual void showSavePresetDialog() = 0;
    virtual void showSaveLayerPresetDialog() = 0;
    virtual void closePreferences() = 0;
    virtual void initialiseComplete() = 0;
    virtual void saveImage() = 0;
    virtual bool saveProjectWithChooser (bool openPending = false) = 0;
    virtual bool rendersPresetPreviews() const = 0;

    /** A photograph is open, the controls are enabled and no render runs. */
    virtual bool isQuietForPresetPreviews() = 0;
    virtual void startPresetPreviewThread() = 0;
    virtual void fitDocumentToView() = 0;
    virtual void loadHostImage() = 0;
    virtual void repaintDocument() = 0;
};
