/*
 * Writes the project through the host on the activity window's worker; without a host the preset
 * error stays, so the caller sees a failure.
 */
#include "SaveProjectActivityWindow.h"

SaveProjectActivityWindow::SaveProjectActivityWindow (Host* owner, const juce::File& file)
    : ThreadedActivityWindow ("Saving Project...", stopTimeoutMs), appComponent (owner), target (file)
{
}

SaveProjectActivityWindow::~SaveProjectActivityWindow() = default;

void SaveProjectActivityWindow::run()
{
    if (appComponent != nullptr)
        error = appComponent->writeProject (target);
}
