#pragma once

#include <juce_core/juce_core.h>

/**
    Starts another program without a shell and without waiting for it.

    The program gets an argument vector whose first entry is its own path or name, so
    every argument reaches it as it stands whatever characters it holds. A background
    thread reaps the child when it ends, so no zombie is left behind.
*/
namespace SxAppLauncher
{
    /** Starts the program at this absolute path (no search of PATH) with the arguments
        after its own path. False when the path is not absolute or the program could
        not be started. */
    bool launch (const juce::File& program, const juce::StringArray& arguments);

    /** Starts a program of the system found on PATH (a plain name, no '/') with the
        arguments. False when the name is not plain or nothing could be started. */
    bool launchSystemProgram (const juce::String& name, const juce::StringArray& arguments);
}
