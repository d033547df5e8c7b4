#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The per-user settings file: XML, case-sensitive keys, saved by the framework 3000 ms
    after a change (and at once by writers that ask for it).

    The file is named explicitly (the framework's own default on this system would be
    a folder in the home folder). A file that cannot be read or is not a settings XML
    document is copied to "<name>.bad" before anything can overwrite it, and the store
    starts from the defaults.
*/
class SxSettingsStore
{
public:
    /** Opens the store on the file (which need not exist). */
    explicit SxSettingsStore (const juce::File& file);

    /** The settings every reader and writer goes through. */
    juce::PropertiesFile& getUserSettings() noexcept     { return *settings; }

    /** Writes pending changes now (temporary file, then rename). */
    bool save();

    /** The file options: application name and folder, suffix "plist", per user,
        case-sensitive keys, 3000 ms before an automatic save, XML, no process lock. */
    static juce::PropertiesFile::Options makeOptions (const juce::String& applicationName);

    /** Whether the file holds something the store cannot read. Missing is fine. */
    static bool isUnreadable (const juce::File& file);

    static constexpr int saveDelayMs = 3000;

private:
    std::unique_ptr<juce::PropertiesFile> settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSettingsStore)
};
