#include "WindowTimers.h"
#include "GenericAppComponent.h"
#include "DocumentView.h"

void GenericAppTimers::fire (GenericAppComponent& c, int timerId)
{
    c.stopTimer (timerId);

    switch (timerId)
    {
        case hideEffectPanelTimer:      c.getWindowLayout().finishEffectPanelSlide (false); break;
        case showEffectPanelTimer:      c.getWindowLayout().finishEffectPanelSlide (true); break;
        case applyPresetTimer:          c.applyChosenPreset(); break;
        case hostPresetTimer:           break;  // host exchange only
        case rebuildPresetsTimer:       c.getPresets().reloadList(); break;
        case savePresetDialogTimer:     c.showSavePresetDialog(); break;
        case saveLayerPresetDialogTimer: c.showSaveLayerPresetDialog(); break;

        case closePreferencesTimer:     c.getWindowLayout().closePreferences(); break;

        case initialiseCompleteTimer:   c.initialiseComplete(); break;
        case saveImageTimer:            c.saveImage(); break;
        case saveProjectTimer:          c.saveProjectWithChooser(); break;

        case presetPreviewTimer:
            // Products that render preset thumbnails wait for a photograph and a quiet window.
            if (! c.rendersPresetPreviews())
                break;

            if (c.getWorkingImage() == nullptr || ! c.areControlsEnabled() || c.isRenderBusy())
                c.startTimer (presetPreviewTimer, 100);
            else
                c.startPresetPreviewThread();
            break;

        case defaultSettingsTimer:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Default Settings",
                "Your current layers and effects have been saved as a default setting. The next time you "
                "open an image these settings will be applied automatically");
            break;

        case fitImageTimer:
            if (auto* view = c.getDocument())
                view->zoomToFit (true);
            break;
        case hostImageTimer:            c.loadHostImage(); break;
        case repaintDocumentTimer:      c.repaintDocument(); break;
        default:                        break;
    }
}

