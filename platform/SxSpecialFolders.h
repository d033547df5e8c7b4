#pragma once

#include <juce_core/juce_core.h>

/**
    Where the application keeps its files on this system.

    The per-user application-data folder is JUCE's user application-data folder
    ($XDG_CONFIG_HOME or ~/.config); the application's own files sit in a folder named
    after it there. Nothing here creates a folder except prepareRuntimeFolder.
*/
namespace SxSpecialFolders
{
    /** JUCE's user application-data folder (~/.config). */
    juce::File userApplicationData();

    /** The application's folder: <user application data>/<name>. */
    juce::File applicationData (const juce::String& applicationName);

    /** The settings file: <application folder>/<name>.plist. */
    juce::File settingsFile (const juce::String& applicationName);

    /** The folder of the effect styles' preset folders. */
    juce::File effectPresets (const juce::String& applicationName);

    /** The swap file holding the unedited photograph. */
    juce::File swapFile (const juce::String& applicationName);

    /** The folder crash dumps are written to, shared by the maker's applications. */
    juce::File crashDumps();

    /** The per-user folder of the single-instance lock and socket:
        $XDG_RUNTIME_DIR/<name> when that variable names an absolute folder, else
        /tmp/<name>-<uid>. Not created. */
    juce::File runtimeFolder (const juce::String& applicationName);

    /** Creates the folder with mode 0700 when missing and checks it: it must be a real
        folder (not a link), owned by this user, and neither group nor others may have
        any access. Returns an empty text when the folder is safe to use, otherwise why
        it was refused. */
    juce::String prepareRuntimeFolder (const juce::File& folder);
}
