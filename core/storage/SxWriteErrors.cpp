/*
 * Turns the error numbers of failed writes into the words users read, adding the folder's name for
 * errors that concern the folder, and reports failed writes nobody waits for. describe scans one
 * table of known numbers and falls back to the system's text for any other. The unattended reports
 * share one mutex-guarded state: the set of file paths already told, the current teller, and the
 * messages queued before any teller was set, which setting one hands over.
 */
#include "SxWriteErrors.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace SxWriteErrors
{
bool isDiskFull (int errnoValue) noexcept
{
    return errnoValue == ENOSPC || errnoValue == EDQUOT;
}

namespace
{
    /** Words for the errors a write meets; inFolder: the words name the folder written into. */
    struct Words
    {
        int errnoValue;
        const char* text;
        bool inFolder;
    };

    // Each number appears once; the flag decides whether describe appends the folder.
    constexpr Words knownWords[] = {
        { ENOSPC,        "the disk is full",                                         true },
        { EDQUOT,        "the disk is full",                                         true },
        { EROFS,         "the disk is read-only",                                    true },
        { EACCES,        "no permission to write there",                             true },
        { EPERM,         "no permission to write there",                             true },
        { ENAMETOOLONG,  "the name is too long",                                     false },
        { ENOENT,        "the folder does not exist",                                true },
        { ENOTDIR,       "a part of the folder's path is a file, not a folder",     true },
        { ELOOP,         "too many links: the symbolic links go round in a loop",   false },
        { EISDIR,        "a folder of that name is in the way",                      false },
        { EIO,           "the disk reported an input/output error",                 true },
    };

    juce::String folderNote (const juce::File& folder)
    {
        return " (folder " + folder.getFullPathName().quoted() + ")";
    }
}

juce::String describe (int errnoValue, const juce::File& target)
{
    for (const auto& words : knownWords)
    {
        if (words.errnoValue != errnoValue)
            continue;

        // A default file means no target was given, so describe (ENOSPC) gives just "the disk is
        // full".
        if (! words.inFolder || target == juce::File())
            return words.text;

        return juce::String (words.text) + folderNote (target.getParentDirectory());
    }

    return juce::String (std::strerror (errnoValue));
}

juce::String withoutFolder (const juce::String& reason, const juce::File& folder)
{
    const auto note = folderNote (folder);
    // Strips only a note for exactly this folder, which matches describe's when given the target's
    // parent; any other reason comes back unchanged.
    return reason.endsWith (note) ? reason.dropLastCharacters (note.length()) : reason;
}

std::vector<int> errorNumbersWithWords()
{
    std::vector<int> numbers;

    for (const auto& words : knownWords)
        numbers.push_back (words.errnoValue);

    return numbers;
}
}

namespace SxWriteErrors
{
namespace
{
    std::mutex unattendedLock;
    std::set<juce::String> toldFiles;
    std::function<void (const juce::String&)> unattendedTeller;
    juce::StringArray waiting;   // told before anyone listened
}

void tellUnattendedFailure (const juce::File& file, const juce::String& message)
{
    std::function<void (const juce::String&)> teller;

    {
        const std::lock_guard<std::mutex> l (unattendedLock);

        // The path counts as told even when the message is only queued, so a later failure of the
        // same file is dropped.
        if (! toldFiles.insert (file.getFullPathName()).second)
            return;

        // Copied so the teller runs after the lock is released and may itself call back into this
        // namespace.
        teller = unattendedTeller;

        if (teller == nullptr)
        {
            waiting.add (message);
            return;
        }
    }

    teller (message);
}

void setUnattendedFailureTeller (std::function<void (const juce::String&)> teller)
{
    juce::StringArray toTell;

    {
        const std::lock_guard<std::mutex> l (unattendedLock);
        unattendedTeller = std::move (teller);

        // Clearing the teller leaves queued messages waiting for the next one.
        if (unattendedTeller == nullptr)
            return;

        toTell.swapWith (waiting);
        teller = unattendedTeller;
    }

    for (auto& message : toTell)
        teller (message);
}

void resetUnattendedFailuresForTests()
{
    const std::lock_guard<std::mutex> l (unattendedLock);
    // The teller itself stays set.
    toldFiles.clear();
    waiting.clear();
}
}
