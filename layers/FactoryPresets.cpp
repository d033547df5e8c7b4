#include "FactoryPresets.h"

#include "styles/EffectStyle.h"

#include "core/storage/SxSafeFile.h"
#include "core/storage/SxWriteErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "resources/AntiquePresets.h"
#include "resources/FadedPresets.h"
#include "resources/PatinellePresets.h"

SX_RESOURCE_TABLE_LOOKUPS (AntiquePresetResources, antiquePresetResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (FadedPresetResources, fadedPresetResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (PatinellePresetResources, patinellePresetResourcesData)

const SxResourceTableData* getFactoryPresetTable (const Layer& style)
{
    if (auto* effect = dynamic_cast<const EffectStyle*> (&style))
    {
        switch (effect->getStyleKind())
        {
            case EffectStyleKind::antique:    return &AntiquePresetResources::getTable();
            case EffectStyleKind::faded:      return &FadedPresetResources::getTable();
            case EffectStyleKind::patinelle:  return &PatinellePresetResources::getTable();
        }
    }

    return nullptr;
}

namespace
{
    /** One embedded file the install still has to write. */
    struct PendingFile
    {
        juce::String name;
        const char* data;
        int size;
    };

    bool sameBytes (const juce::File& file, const char* data, int size)
    {
        juce::MemoryBlock bytes;
        return file.getSize() == (juce::int64) size && file.loadFileAsData (bytes) && bytes.matches (data, (size_t) size);
    }

    /** Writes a file of the staging folder; false when not every byte reached it. */
    bool writeWhole (const juce::File& file, const char* data, int size)
    {
        SxSafeFile::FileStream out (file);

        if (out.openedOk() && size > 0)
            out.write (data, (size_t) size);

        return out.finish().isEmpty();
    }

    /** The install's message for a file it could not write, with the reason; the
        message names the folder, so the reason need not name it again. */
    juce::String cannotWrite (const juce::String& name, const juce::File& folder, const juce::String& reason)
    {
        const auto why = SxWriteErrors::withoutFolder (reason, folder);
        return "cannot write \"" + name + "\" into " + folder.getFullPathName() + (why.isEmpty() ? juce::String() : ": " + why);
    }

    void noteFailure (FactoryPresetInstall& result, const juce::String& name, const juce::File& folder, const juce::String& reason)
    {
        if (! result.failed)
        {
            result.failed = true;
            result.error = cannotWrite (name, folder, reason);
        }
    }

    /** Syncs the folder, or with wholeFileSystem the file system that holds it; false when it could not. */
    bool syncFileSystem (const juce::File& path, bool wholeFileSystem)
    {
        const int fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return false;

        const bool ok = (wholeFileSystem ? ::syncfs (fd) : ::fsync (fd)) == 0;
        ::close (fd);
        return ok;
    }

    /** Moves a file to a name nothing holds yet; EEXIST in errno when the name is taken. */
    bool moveToFreeName (const juce::File& from, const juce::File& to)
    {
        const auto* a = from.getFullPathName().toRawUTF8();
        const auto* b = to.getFullPathName().toRawUTF8();

        if (::renameat2 (AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE) == 0)
            return true;

        if (errno != EINVAL && errno != ENOSYS)
            return false;

        // A file system without the no-replace rename: a hard link refuses a taken name too.
        if (::link (a, b) != 0)
            return false;

        ::unlink (a);
        return true;
    }

    /** Staging folders of installs whose process is gone (it was stopped part-way). */
    void removeStaleStagingFolders (const juce::File& parent)
    {
        const juce::String prefix (SxSafeFile::temporaryPrefix);

        for (const auto& entry : juce::RangedDirectoryIterator (parent, false, prefix + "*",
                                                                 juce::File::findDirectories))
        {
            const auto name = entry.getFile().getFileName();
            const auto pid = name.substring (prefix.length()).getIntValue();
            const bool alive = pid > 0 && (pid == (int) ::getpid() || ::kill ((pid_t) pid, 0) == 0 || errno == EPERM);

            if (! alive && ! entry.getFile().isSymbolicLink())
                entry.getFile().deleteRecursively();
        }
    }

    /**
        Installs the files through one staging folder beside the preset folder: every file
        is written there without a sync of its own, the file system is synced once, and
        then the folder (when the preset folder does not exist yet) or each file (when it
        does) is renamed into place, never over a file that is there. A sync per file
        made a first start wait for hundreds of disk flushes.

        False when the staging folder could not be used at all (nothing was moved in);
        the caller then writes the files one by one, as it does those in leftOver.
    */
    bool installStaged (const juce::File& folder, const std::vector<PendingFile>& files, FactoryPresetInstall& result,
                        std::vector<PendingFile>& leftOver)
    {
        const auto parent = folder.getParentDirectory();

        // Application data: private like every other folder of the application.
        if (SxSafeFile::makePrivateFolder (parent).isNotEmpty())
            return false;

        removeStaleStagingFolders (parent);

        const auto staging = parent.getChildFile (juce::String (SxSafeFile::temporaryPrefix) + juce::String ((int) ::getpid())
                                                  + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

        if (::mkdir (staging.getFullPathName().toRawUTF8(), 0700) != 0)
            return false;

        const struct Cleanup
        {
            const juce::File& staging;
            ~Cleanup()      { if (staging.isDirectory()) staging.deleteRecursively(); }
        } cleanup { staging };

        // A file that cannot be written here (a full disk) is tried again one by one,
        // which says why when it fails there too.
        for (const auto& f : files)
            if (! writeWhole (staging.getChildFile (f.name), f.data, f.size))
                return false;

        if (! syncFileSystem (staging, true))
            return false;

        if (! folder.exists() && ::rename (staging.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()) == 0)
        {
            syncFileSystem (parent, false);
            result.filesWritten += (int) files.size();
            return true;
        }

        SxSafeFile::makePrivateFolder (folder);

        for (const auto& f : files)
        {
            const auto target = folder.getChildFile (f.name);

            if (folder.isDirectory() && moveToFreeName (staging.getChildFile (f.name), target))
            {
                ++result.filesWritten;
                continue;
            }

            // A file that appeared meanwhile is kept, as at the start of the install; a
            // name nothing holds (a preset folder on another file system, one that could
            // not be made) is left to the caller's file-by-file writing.
            if (target.existsAsFile())
            {
                if (! sameBytes (target, f.data, f.size))
                    ++result.userFilesKept;
            }
            else if (! target.exists())
            {
                leftOver.push_back (f);
            }
            else
            {
                noteFailure (result, f.name, folder, "something other than a file is in the way");
            }
        }

        syncFileSystem (folder, false);
        return true;
    }
}

FactoryPresetInstall installFactoryPresets (Layer& style)
{
    FactoryPresetInstall result;
    const auto* table = getFactoryPresetTable (style);

    if (table == nullptr)
        return result;

    const auto folder = style.getPresetFolder();
    std::vector<PendingFile> pending;

    // Only plain names go through the staging folder; installPresetFile refuses the others.
    bool stageable = folder.getParentDirectory() == Layer::getPresetCategoryFolder ({});

    for (int i = 0; i < table->numEntries; ++i)
    {
        const juce::String name (table->names[i]);
        const int size = table->sizes[i];
        const auto existing = folder.getChildFile (name);

        // A file already there under a factory name is the factory file (then there is
        // nothing to write) or the user's own: a user's preset is never replaced.
        if (size >= 0 && existing.existsAsFile())
        {
            if (! sameBytes (existing, table->data[i], size))
                ++result.userFilesKept;

            continue;
        }

        if (size >= 0)
            pending.push_back ({ name, table->data[i], size });
        else
            noteFailure (result, name, folder, "the application holds no data for it");

        stageable = stageable && existing.getParentDirectory() == folder && ! name.startsWithChar ('.');
    }

    std::vector<PendingFile> leftOver;

    if (! pending.empty() && stageable && installStaged (folder, pending, result, leftOver))
        pending = std::move (leftOver);

    for (const auto& f : pending)
    {
        juce::String reason;

        if (style.installPresetFile (f.name, f.data, (size_t) f.size, {}, &reason))
            ++result.filesWritten;
        else
            noteFailure (result, f.name, folder, reason);
    }

    return result;
}

FactoryPresetInstall installFactoryPresetsAtStartUp (Layer& style, int lastRunVersion, int runningVersion)
{
    const bool reinstall = lastRunVersion < factoryPresetsVersion && lastRunVersion < runningVersion;

    if (! style.hasUserPresets() || reinstall)
        return installFactoryPresets (style);

    return {};
}

juce::StringArray splitLegacyPresetText (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    return lines;
}

//==============================================================================
void EffectStyle::installFactoryPresets()
{
    factoryPresetError = ::installFactoryPresets (*this).error;
}
