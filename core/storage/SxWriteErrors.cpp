#include "SxWriteErrors.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace SxWriteErrors
{
bool isDiskFull (int errnoValue) noexcept
{
    return errnoValue == ENOSPC || errnoValue == EDQUOT;
}

juce::String describe (int errnoValue, const juce::File& target)
{
    const auto folder = target == juce::File() ? juce::String()
                                               : target.getParentDirectory().getFullPathName().quoted();
    const auto inFolder = [&folder] (const juce::String& text)
    {
        return folder.isEmpty() ? text : text + " (folder " + folder + ")";
    };

    switch (errnoValue)
    {
        case ENOSPC:
        case EDQUOT:        return inFolder ("the disk is full");
        case EROFS:         return inFolder ("the disk is read-only");
        case EACCES:
        case EPERM:         return inFolder ("no permission to write there");
        case ENAMETOOLONG:  return "the name is too long";
        case ENOENT:        return inFolder ("the folder does not exist");
        case EISDIR:        return "a folder of that name is in the way";
        case EIO:           return inFolder ("the disk reported an input/output error");
        default:            break;
    }

    return juce::String (std::strerror (errnoValue));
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

        if (! toldFiles.insert (file.getFullPathName()).second)
            return;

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
    toldFiles.clear();
    waiting.clear();
}
}
