#pragma once

#include "toolkit/base/SxPanelComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;

//==============================================================================
/**
    The main component's presets: applying the preset chosen in the style browser
    (at once when small, behind "Loading Preset" otherwise, or once a running render
    has been shown, the last choice winning), saving the document as a preset through
    the naming dialog ("Replace Preset?" first when the name is taken), installing the
    factory presets again, clearing the application's data and storing start-up
    settings.

    The main component owns one and keeps the operations, the timers and the
    questions (which products and tests answer) and forwards here. Message thread,
    except save (any thread; its reports come back on the message thread).
*/
class GenericAppPresets
{
public:
    explicit GenericAppPresets (GenericAppComponent& o) noexcept  : owner (o) {}

    void chosen (const juce::File& presetFile);
    void applyChosen();

    /** The presets or their folder changed: previews are looked at after the delay. */
    void previewsChanged (int delayMs);

    /** A render is starting: a pending apply waits for its end. */
    void holdForRender();

    /** Applies the preset that waited for the render just shown. */
    void applyWaitingForRender();

    /** The naming dialog (kind 0 effect, 1 layers); one at a time. */
    void showNamingDialog (int kind);
    void namingDialogFinished (const juce::String& name, SxNamingDialog* dialog);
    bool save (const juce::String& name, int kind);
    juce::File getSaveFolder() const;

    void rebuildPresets();
    void reloadList();
    bool clearAppData();
    void saveStartupSettings();

    juce::File chosenPresetFile;                                ///< the last preset chosen
    bool waitingForRender = false;                              ///< apply it when the render is shown
    juce::Component::SafePointer<SxNamingDialog> namingDialog;  ///< the last naming dialog made

private:
    GenericAppComponent& owner;

    void reportTooLarge (const juce::File& file);
    void reportSaveError (const juce::String& name, const juce::String& reason);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppPresets)
};
