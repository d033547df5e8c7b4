#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The per-user settings file: XML, case-sensitive keys, saved 3000 ms after a change
    (and at once by writers that ask for it).

    Readers and writers use the framework's properties object as before, but the file
    itself is read and written only through SxSettingsFile (the framework's own reader
    and writer are not made for a damaged or hostile file: deep nesting overflowed the
    stack at every start, and values it took for XML grew on every save). The object
    here therefore never touches the disk; this store loads it, watches it for
    changes and saves it.

    A file that cannot be read (damaged, too large, not a regular file, not readable
    by this user) is moved aside to the first free "<name>.bad", "<name>.bad.1", ...
    and the store starts from the defaults; getKeptAsideFile tells where it went, so
    the window can say so once. When it cannot even be moved, the store never writes
    over it. A symbolic link stays a link: its target is read and written, and a link
    to a file not there yet is no damaged file (saves create its target, or fail naming
    the link when the target's folder is missing, told once like any failed save).
*/
class SxSettingsStore  : private juce::ChangeListener,
                         private juce::Timer
{
public:
    /** Opens the store on the file (which need not exist). */
    explicit SxSettingsStore (const juce::File& file);

    /** Saves what is still pending. */
    ~SxSettingsStore() override;

    /** The settings every reader and writer goes through. */
    juce::PropertiesFile& getUserSettings() noexcept     { return *settings; }

    /** Writes pending changes now (temporary file, then rename). False when the file
        could not be written, or must not be (see above). */
    bool save();

    /** The settings file. */
    const juce::File& getFile() const noexcept          { return file; }

    /** Where an unreadable file found at start was kept (a null file when there was
        none), and why it could not be read. */
    const juce::File& getKeptAsideFile() const noexcept     { return keptAside; }
    const juce::String& getUnreadableReason() const noexcept { return unreadableReason; }

    /** True when a file was there that could not be read: the settings were reset. */
    bool wasReset() const noexcept                      { return reset; }

    /** The last save failure, empty after a good save. */
    const juce::String& getLastError() const noexcept   { return lastError; }

    /** The file options: application name and folder, suffix "plist", per user,
        case-sensitive keys, 3000 ms before an automatic save, XML, no process lock. */
    static juce::PropertiesFile::Options makeOptions (const juce::String& applicationName);

    /** Whether the file holds something the store cannot read. Missing is fine. */
    static bool isUnreadable (const juce::File& file);

    static constexpr int saveDelayMs = 3000;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::File file;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::File keptAside;
    juce::String unreadableReason, lastError;
    bool reset = false;
    bool mayWrite = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSettingsStore)
};
