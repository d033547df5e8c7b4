/*
 * Judges what sits directly in one folder. scan lists the children without following links while
 * listing and sorts them by file name. It then asks whyNotOffered for each, where the first
 * failing check supplies the reason. offeredFiles keeps, in scan order, the entries whose reason
 * was empty. The own executable is recognised by its path in any letter case or by device and
 * inode, so a link to it is left out too.
 */
#include "SxApplicationSearch.h"
#include "SxSpecialFolders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace SxApplicationSearch
{
    juce::File defaultFolder (const juce::String& applicationName)
    {
        return SxSpecialFolders::applicationData (applicationName).getChildFile ("Applications");
    }

    namespace
    {
        // Device plus inode names one file, so a link or hard link to the same program matches.
        bool sameFile (const struct stat& a, const struct stat& b)
        {
            return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        }

        juce::String whyNotOffered (const juce::File& file, const juce::File& ownExecutable)
        {
            const auto path = file.getFullPathName();

            // Checked on the name before stat, so a hidden broken link reads as hidden.
            if (file.getFileName().startsWithChar ('.'))
                return "hidden";

            struct stat info {};

            // stat follows links, so a link whose target is gone fails here.
            if (::stat (path.toRawUTF8(), &info) != 0)
                return "cannot be read (a broken link?)";

            if (S_ISDIR (info.st_mode))
                return "a folder";

            if (! S_ISREG (info.st_mode))
                return "not a regular file";

            if (::access (path.toRawUTF8(), X_OK) != 0)
                return "not executable";

            // Anyone could put other code in its place.
            if ((info.st_mode & S_IWOTH) != 0)
                return "writable by others";

            // A default-constructed File means there is no own executable to compare against.
            if (ownExecutable != juce::File())
            {
                struct stat own {};

                // The path is compared first; if the own executable cannot be stat'ed, only the
                // name check applies.
                if (path.equalsIgnoreCase (ownExecutable.getFullPathName())
                     || (::stat (ownExecutable.getFullPathName().toRawUTF8(), &own) == 0 && sameFile (info, own)))
                    return "this application itself";
            }

            // An empty reason means the file is offered.
            return {};
        }
    }

    std::vector<Entry> scan (const juce::File& folder, const juce::File& ownExecutable)
    {
        std::vector<Entry> entries;

        if (! folder.isDirectory())
            return entries;

        auto children = folder.findChildFiles (juce::File::findFilesAndDirectories,
                                               false, "*", juce::File::FollowSymlinks::no);
        // Sorted by name alone, so the order does not depend on how the directory lists its
        // entries.
        std::sort (children.begin(), children.end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

        for (auto& child : children)
        {
            Entry entry;
            entry.file = child;
            entry.reason = whyNotOffered (child, ownExecutable);
            // offered is derived from the reason, so the two always agree.
            entry.offered = entry.reason.isEmpty();
            entries.push_back (entry);
        }

        return entries;
    }

    std::vector<juce::File> offeredFiles (const std::vector<Entry>& entries)
    {
        std::vector<juce::File> files;

        for (auto& e : entries)
            if (e.offered)
                files.push_back (e.file);

        return files;
    }
}
