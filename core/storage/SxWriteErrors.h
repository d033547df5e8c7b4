#pragma once

#include <juce_core/juce_core.h>

#include <vector>

//==============================================================================
/**
    The one place where a failed write's error number becomes the words a user reads.

    Every writer (photographs, presets, projects, settings, colour history, the swap file,
    crash dumps) reports through here, so a full disk reads "the disk is full" whichever
    file it hit, and a refused write says whether it was the permission or a read-only disk.
*/
namespace SxWriteErrors
{
    /** The reason for the error number as a user reads it. Given the file that was being
        written, a full disk and a refused folder name the folder ("the disk is full
        (folder "/home/a/Pictures")"). */
    juce::String describe (int errnoValue, const juce::File& target = {});

    /** The reason with the folder that describe names in it left out, for a message that
        names the folder itself. */
    juce::String withoutFolder (const juce::String& reason, const juce::File& folder);

    /** The error numbers describe has words of its own for (any other gets the system's
        text); for writers that must prepare their texts ahead, as the crash dump does. */
    std::vector<int> errorNumbersWithWords();

    /** Whether the error number means there is no room left (full disk or quota). */
    bool isDiskFull (int errnoValue) noexcept;

    //==============================================================================
    /** A write nobody waits for failed (the settings, the colour history, the swap file
        of the unedited photograph): the message (naming the file and the reason) is told
        once per file for the life of the process, through the teller. Any thread. */
    void tellUnattendedFailure (const juce::File& file, const juce::String& message);

    /** Where unattended failures are told: the window shows an alert, the batch prints a
        line on stderr. Messages told before one is set wait for it. The teller may be
        called on any thread. */
    void setUnattendedFailureTeller (std::function<void (const juce::String& message)> teller);

    /** Forgets which files were told (for tests). */
    void resetUnattendedFailuresForTests();
}
