#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    What the panels need of the application beyond the toolkit's host: the user's
    settings file and the web browser.

    The main component implements this and registers itself; tests and the developer
    tool register a fake. Without a host the panels read every key's default, store
    nothing, and links open through the platform's launcher.

    Message thread only.
*/
class SxPanelHost
{
public:
    virtual ~SxPanelHost() = default;

    /** The per-user settings file, or null when there is none. */
    virtual juce::PropertiesFile* getUserSettings() = 0;

    /** Writes the settings file at once. By default the framework's own save. */
    virtual void saveUserSettings();

    /** Opens the address in the user's web browser (http, https and mailto only). */
    virtual void openURL (const juce::String& url);

    /** Reinstalls every effect's factory presets and repaints the document. Does
        nothing by default. */
    virtual void rebuildPresets() {}

    /** Opens the product's information page in the web browser. Does nothing by
        default. */
    virtual void openInfoPage() {}

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (SxPanelHost* host) noexcept;

    /** The registered host, or null. */
    static SxPanelHost* getInstance() noexcept;

    /** The registered host's settings, read with a default when the key or the host is
        missing. */
    static int getIntSetting (const juce::String& key, int defaultValue);
    static bool getBoolSetting (const juce::String& key, bool defaultValue);
    static juce::String getStringSetting (const juce::String& key, const juce::String& defaultValue);

    /** Stores a value (not saved yet); nothing without a host or settings file. */
    static void setSetting (const juce::String& key, const juce::var& value);

    /** Saves the settings file through the host. */
    static void saveSettings();

    /** The host's openURL, or the platform's launcher without a host. */
    static void openLink (const juce::String& url);
};
