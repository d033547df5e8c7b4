#include "SxDataHousekeeping.h"

#include "core/storage/SxSafeFile.h"
#include "document/DocumentSession.h"

namespace SxDataHousekeeping
{
    void prepare (const juce::File& applicationData, bool windowStart)
    {
        // The folder holds the user's photograph (the swap file) and settings.
        if (SxSafeFile::makePrivateFolder (applicationData).isNotEmpty())
            return;

        SxSafeFile::setJournalFolder (applicationData);
        SxSafeFile::removeStaleTemporaries (applicationData);

        // Preset installs write beside the presets, two levels down.
        for (auto& level1 : applicationData.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
        {
            SxSafeFile::removeStaleTemporaries (level1);

            for (auto& level2 : level1.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
                SxSafeFile::removeStaleTemporaries (level2);
        }

        // Only a killed window session leaves its swap file at start-up: the running
        // window is the one being started.
        if (windowStart)
            applicationData.getChildFile (DocumentSession::uneditedSwapFileName).deleteFile();
    }

    void removeLiveTemporaries() noexcept
    {
        SxSafeFile::removeLiveTemporaries();
    }
}
