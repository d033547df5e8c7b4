/*
 * Runs one savePreset on the activity window's worker thread and stores its answer in saved;
 * presetKind true is passed as 1, false as 0.
 */
#include "SavePresetActivityWindow.h"
#include "PresetBrowserHost.h"

SavePresetActivityWindow::SavePresetActivityWindow()
    : ThreadedActivityWindow ("Saving Preset...", stopTimeoutMs)
{
}

SavePresetActivityWindow::~SavePresetActivityWindow()
{
    presetName = {};
}

void SavePresetActivityWindow::run()
{
    if (appComponent != nullptr)
        saved = appComponent->savePreset (presetName, presetKind ? 1 : 0);
}
