#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    Finds the maker's other applications installed for this user: the programs
    directly in one folder (sub-folders are not searched).

    A file is offered only when it is a regular file (a link counts as what it points
    at), executable by this user, and not writable by others; the running
    application's own executable is never offered, whether named in other letter case
    or reached through a link. Everything else in the folder is listed with the reason
    it was left out.
*/
namespace SxApplicationSearch
{
    /** One entry of the folder. */
    struct Entry
    {
        juce::File file;
        bool offered = false;
        juce::String reason;        ///< why it was left out; empty when offered
    };

    /** The folder searched by default: "Applications" in the application's folder
        under the user's application-data folder. */
    juce::File defaultFolder (const juce::String& applicationName);

    /** Every entry directly in the folder, sorted by name, offered or not. Empty when
        the folder does not exist. */
    std::vector<Entry> scan (const juce::File& folder, const juce::File& ownExecutable);

    /** The offered files of a scan, in its order. */
    std::vector<juce::File> offeredFiles (const std::vector<Entry>& entries);
}
