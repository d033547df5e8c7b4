/*
 * Keeps the per-user settings in an in-memory properties object and saves them to disk only
 * through SxSettingsFile. The constructor reads the file, moving an unreadable one aside and
 * starting empty. Every change the object broadcasts restarts a timer, and when the timer fires
 * save writes the whole set. The destructor saves whatever is still pending. mayWrite is set false
 * only when an unreadable file could not be moved aside, and it then blocks every save.
 */
#include "document/SxSettingsStore.h"

#include "core/storage/SxWriteErrors.h"

#include "core/storage/SxSettingsFile.h"

juce::PropertiesFile::Options SxSettingsStore::makeOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.folderName = applicationName;
    options.filenameSuffix = "plist";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = saveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// Reads into a throwaway array; only the unreadable status counts.
bool SxSettingsStore::isUnreadable (const juce::File& file)
{
    juce::StringPairArray values;
    return SxSettingsFile::read (file, values) == SxSettingsFile::Status::unreadable;
}

SxSettingsStore::SxSettingsStore (const juce::File& settingsFile)
    : file (settingsFile)
{
    // false makes keys compare case-sensitively, matching ignoreCaseOfKeyNames in makeOptions.
    juce::StringPairArray values (false);
    const auto status = SxSettingsFile::read (file, values, &unreadableReason);

    if (status == SxSettingsFile::Status::unreadable)
    {
        // Kept for the user before the first save could replace it with the defaults.
        reset = true;
        keptAside = SxSettingsFile::keepAside (file);
        // A null keptAside means the move failed; save then refuses to write, so the unread file
        // is never replaced.
        mayWrite = keptAside != juce::File();
    }

    // The framework's object holds the values in memory only: no file of its own (it
    // would read and save it with the framework's parser and writer), no saving.
    auto options = makeOptions (file.getFileNameWithoutExtension());
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    settings = std::make_unique<juce::PropertiesFile> (juce::File(), options);

    // Values are copied in only when the status is ok; otherwise the store starts empty.
    if (status == SxSettingsFile::Status::ok)
        settings->getAllProperties() = values;

    // Loading the values is not counted as a change, so construction schedules no save.
    settings->setNeedsToBeSaved (false);
    settings->addChangeListener (this);
}

SxSettingsStore::~SxSettingsStore()
{
    // The listener goes first; a change still pending is then written at once rather than after
    // the delay.
    settings->removeChangeListener (this);

    if (settings->needsToBeSaved())
        save();
}

bool SxSettingsStore::save()
{
    // A delayed save still waiting is cancelled, since this call writes the current values.
    stopTimer();

    if (! mayWrite)
    {
        lastError = file.getFullPathName() + " could not be read or moved aside, so it is not replaced";
        return false;
    }

    // Held during the write so the values cannot change while they are being saved.
    const juce::ScopedLock lock (settings->getLock());

    if (! SxSettingsFile::write (file, settings->getAllProperties(), &lastError))
    {
        SxWriteErrors::tellUnattendedFailure (file, "The settings could not be saved: " + lastError + ".");
        return false;
    }

    lastError.clear();
    // Cleared only after a good write; a failed one leaves the flag set, so the destructor tries
    // again.
    settings->setNeedsToBeSaved (false);
    return true;
}

void SxSettingsStore::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // startTimer restarts a running timer, so a burst of changes is saved once, 3000 ms after the
    // last one.
    if (settings->needsToBeSaved())
        startTimer (saveDelayMs);
}

void SxSettingsStore::timerCallback()
{
    save();
}
