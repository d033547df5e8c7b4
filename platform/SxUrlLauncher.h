#pragma once

#include <juce_core/juce_core.h>

/**
    Opens web and mail addresses in the user's programs.

    Only http, https and mailto addresses without control characters are opened; the
    address reaches xdg-open as one argument (no shell), and the launcher neither waits
    for it nor leaves a zombie behind.
*/
namespace SxUrlLauncher
{
    /** Whether the address may be opened: http://, https:// (with something after the
        scheme) or mailto: with a recipient; no control characters; at most 8 KiB. */
    bool isAllowedAddress (const juce::String& address);

    /** Launches xdg-open with the address. False when the address is refused or the
        program could not be started. */
    bool openURL (const juce::String& address);

    /** Shows an existing folder in the user's file browser (xdg-open with the absolute
        path as one argument). False for anything but an existing folder, or when the
        program could not be started. */
    bool openFolder (const juce::File& folder);
}
