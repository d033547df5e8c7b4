#pragma once

#include <juce_core/juce_core.h>

/**
    Starts another program without a shell and without waiting for it.

    The program is started directly from its path (no search of PATH, no shell), with
    an argument vector whose first entry is the program's path, so every argument
    reaches it as it stands whatever characters it holds. A background thread reaps
    the child when it ends, so no zombie is left behind.
*/
namespace SxAppLauncher
{
    /** Starts the program with the arguments after its own path. False when the path
        is not absolute or the program could not be started. */
    bool launch (const juce::File& program, const juce::StringArray& arguments);
}
