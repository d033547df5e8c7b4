#pragma once

#include "toolkit/base/SxActivityWindow.h"

class PresetBrowserHost;

//==============================================================================
/**
    Saves a preset on a worker thread while the interface waits behind the busy box
    "Saving Preset...": its work is one call of the main component's savePreset.

    The creator sets the three members, calls runThread and deletes the window when
    it returned. The worker touches no component; savePreset shows its own failures
    on the message thread.
*/
class SavePresetActivityWindow  : public ThreadedActivityWindow
{
public:
    SavePresetActivityWindow();
    ~SavePresetActivityWindow() override;

    /** One savePreset with the name and kind. */
    void run() override;

    /** false: an effect preset (".pre"); true: a layer preset (".prel"). */
    bool presetKind = false;

    /** The name the user entered. */
    juce::String presetName;

    /** The main component (not owned). */
    PresetBrowserHost* appComponent = nullptr;

    /** What savePreset answered (false until it ran). */
    bool saved = false;

    static constexpr int stopTimeoutMs = 10000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetActivityWindow)
};
