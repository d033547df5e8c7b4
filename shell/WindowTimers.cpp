/*
 * Dispatches a fired one-shot timer id to the step the main component supplies for it. The id is
 * stopped first and a switch then picks the handler, so each start runs its handler at most once.
 * The preset-preview case is the one that can start its own id again from inside the handler. Ids
 * without a case fall to the default and are only stopped.
 */
#include "WindowTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

void GenericAppTimers::fire (int timerId)
{
    // Stopping before the switch matters for handlers that restart their own id: a restart made
    // inside the switch stays pending instead of being cancelled afterwards.
    stopTimedStep (timerId);

    switch (timerId)
    {
        case hideEffectPanelTimer:      finishEffectPanelSlide (false); break;
        case showEffectPanelTimer:      finishEffectPanelSlide (true); break;
        case applyPresetTimer:          applyChosenPreset(); break;
        // This id is stopped like the others, but nothing runs for it here.
        case hostPresetTimer:           break;  // host exchange only
        case rebuildPresetsTimer:       reloadPresetList(); break;
        case savePresetDialogTimer:     showSavePresetDialog(); break;
        case saveLayerPresetDialogTimer: showSaveLayerPresetDialog(); break;

        case closePreferencesTimer:     closePreferences(); break;

        case initialiseCompleteTimer:   initialiseComplete(); break;
        case saveImageTimer:            saveImage(); break;
        // Called with openPending left false; the returned success flag is dropped.
        case saveProjectTimer:          saveProjectWithChooser(); break;

        case presetPreviewTimer:
            // Products that render preset thumbnails wait for a photograph and a quiet window.
            if (! rendersPresetPreviews())
                break;

            // Polls every 100 ms until a photograph is open, the controls are enabled and no
            // render runs; only then does the preview thread start. Products that render no
            // previews simply let the id lapse.
            if (! isQuietForPresetPreviews())
                startTimedStep (presetPreviewTimer, 100);
            else
                startPresetPreviewThread();
            break;

        case defaultSettingsTimer:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Default Settings",
                "Your current layers and effects have been saved as a default setting. The next time you "
                "open an image these settings will be applied automatically");
            break;

        case fitImageTimer:
            fitDocumentToView();
            break;
        case hostImageTimer:            loadHostImage(); break;
        case repaintDocumentTimer:      repaintDocument(); break;
        default:                        break;
    }
}

