#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <vector>

class Layer;

//==============================================================================
/**
    What the style browser and its thumbnail list need of the main component beyond
    the toolkit's host (SxToolkitHost: main component, modal overlay, quit flag) and the
    application host (SxAppHost: name and data folder): the settings file, whether a
    photograph is loaded, the current effect group and effect layer, and a few product
    answers.

    The main component implements it and registers itself at construction; tests
    register a fake. With nothing registered the static helpers answer as a window
    without a photograph would: no settings, no source image, no effects, no layer
    mode, no host kind.

    Every call runs on the message thread.
*/
class PresetBrowserHost
{
public:
    virtual ~PresetBrowserHost() = default;

    /** The per-user settings file ("PresetManagerOpened", "presetFavString"); null
        when there is none. Writers save it at once after a write. */
    virtual juce::PropertiesFile* getPresetSettings() = 0;

    /** Saves the settings at once after a write. By default the settings object saves
        itself; a host whose settings are saved by a store of its own does it there. */
    virtual void savePresetSettings()                       { if (auto* s = getPresetSettings()) s->saveIfNeeded(); }

    /** Whether a working (preview-size) source image exists, i.e. a photograph is
        loaded (LayerCallback::getSourceImage is not null). */
    virtual bool hasSourceImage() = 0;

    /** Whether the document view holds a document image. */
    virtual bool hasDocumentImage() = 0;

    /** The effect styles of the current effect group, in group order (not owned). */
    virtual std::vector<Layer*> getCurrentGroupEffects() = 0;

    /** The layer stack's effect layer (LayerManager::getEffectLayer); may be null. */
    virtual Layer* getEffectLayer() = 0;

    /** Whether the application works on a stack of layers (no in this application). */
    virtual bool isLayerMode() const                        { return false; }

    /** Host-kind test (always false in this application). */
    virtual bool isHost (int kind) const                    { juce::ignoreUnused (kind); return false; }

    /** Opens the save-preset naming dialog. */
    virtual void showSavePresetDialog()                     {}

    /** Writes the preset of that name and kind (0: effect preset ".pre", 1: layer preset
        ".prel") with its preview; false when nothing was written. May run on a worker
        (SavePresetActivityWindow) while the message thread waits. */
    virtual bool savePreset (const juce::String& name, int kind)  { juce::ignoreUnused (name, kind); return false; }

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (PresetBrowserHost* host) noexcept;

    /** The registered host, or null. */
    static PresetBrowserHost* getInstance() noexcept;

    /** The registered host's answers, or the fallbacks named above. */
    static juce::PropertiesFile* settings();
    static bool sourceImage();
    static bool documentImage();
    static std::vector<Layer*> currentGroupEffects();
    static Layer* effectLayer();
    static bool layerMode();
    static bool hostKind (int kind);

    /** Writes a setting and saves the file at once; nothing without settings. */
    static void writeSetting (const juce::String& key, const juce::var& value);
};
