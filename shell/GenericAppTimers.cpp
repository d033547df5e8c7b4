/*
 * Dispatches the main component's one-shot timers. Each timer is stopped first, so it fires once
 * unless its case starts it again, and its id picks the component operation to run.
 */
#include "GenericAppTimers.h"
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"

void GenericAppTimers::fire (GenericAppComponent& c, int timerId)
{
    c.stopTimer (timerId);

    switch (timerId)
    {
        case hideEffectPanelTimer:      c.windowLayout.finishEffectPanelSlide (false); break;
        case showEffectPanelTimer:      c.windowLayout.finishEffectPanelSlide (true); break;
        case applyPresetTimer:          c.applyChosenPreset(); break;
        case hostPresetTimer:           break;  // host exchange only
        case rebuildPresetsTimer:       c.rebuildPresetList(); break;
        case savePresetDialogTimer:     c.showSavePresetDialog(); break;
        case saveLayerPresetDialogTimer: c.showSaveLayerPresetDialog(); break;

        case closePreferencesTimer:
            // The dialog leaves the modal overlay, its children are deleted, then it is deleted
            // and nulled, so a repeated firing does nothing.
            if (c.preferencesDialog != nullptr)
            {
                c.exitModalOverlay (c.preferencesDialog);
                c.preferencesDialog->deleteAllChildren();
                delete c.preferencesDialog;
                c.preferencesDialog = nullptr;
            }
            break;

        case initialiseCompleteTimer:   c.initialiseComplete(); break;
        case saveImageTimer:            c.saveImage(); break;
        case saveProjectTimer:          c.saveProjectWithChooser(); break;

        case presetPreviewTimer:
            // Products that render preset thumbnails wait for a photograph and a quiet window.
            if (! c.rendersPresetPreviews())
                break;

            // The timer polls every 100 ms while there is no photograph, the controls are disabled
            // or a render is busy. The preview thread starts only on a quiet firing.
            if (c.session.workingImage == nullptr || ! c.controlsEnabled || c.renderBusy)
                c.startTimer (presetPreviewTimer, 100);
            else
                c.startPresetPreviewThread();
            break;

        case defaultSettingsTimer:
            // This case only shows the message; nothing is saved here.
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Default Settings",
                "Your current layers and effects have been saved as a default setting. The next time you "
                "open an image these settings will be applied automatically");
            break;

        case fitImageTimer:
            // Skipped when there is no document view.
            if (auto* view = c.getDocument())
                view->zoomToFit (true);
            break;
        case hostImageTimer:            c.loadHostImage(); break;
        case repaintDocumentTimer:      c.repaintDocument(); break;
        default:                        break;
    }
}

