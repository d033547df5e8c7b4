/*
 * Opens the per-user settings file and holds the PropertiesFile every caller uses. Before opening,
 * a file the store cannot parse is set aside as a sibling ".bad" file, so the store starts from
 * defaults. save() writes at once, instead of after the framework's delay.
 */
#include "SxSettingsStore.h"

namespace
{
    // Files larger than this count as unreadable and are never read into memory to be parsed.
    constexpr juce::int64 maximumSettingsBytes = 64 * 1024 * 1024;
}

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

bool SxSettingsStore::isUnreadable (const juce::File& file)
{
    if (! file.exists())
        return false;

    if (file.isDirectory() || file.getSize() > maximumSettingsBytes)
        return true;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return true;

    const auto xml = juce::parseXML (in.readEntireStreamAsString());
    // A file that parses but whose root element is not PROPERTIES also counts as unreadable.
    return xml == nullptr || ! xml->hasTagName ("PROPERTIES");
}

SxSettingsStore::SxSettingsStore (const juce::File& file)
{
    if (isUnreadable (file))
    {
        // Kept for the user before the first save replaces it with the defaults.
        const auto bad = file.getSiblingFile (file.getFileName() + ".bad");
        // Removes any earlier ".bad" first, so only the latest unreadable file is kept. A
        // directory is moved instead of copied, which also frees the path for the new settings
        // file.
        bad.deleteRecursively();

        if (! file.isDirectory())
            file.copyFileTo (bad);
        else
            file.moveFileTo (bad);
    }

    // The application and folder name in the options is the file's name without its extension.
    settings = std::make_unique<juce::PropertiesFile> (file, makeOptions (file.getFileNameWithoutExtension()));
}

bool SxSettingsStore::save()
{
    return settings->save();
}
