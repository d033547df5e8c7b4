/*
 * Registers command-line subcommands that build, list, extract and decode entries of a content
 * archive, and that put images into and get images out of a key-value database. Most archive
 * commands go through openContentArchive, which resolves the path, points the shared archive state
 * at the file, reads its index and reports a damaged file. Only after that do getContentGroups,
 * loadContentData and loadContentImage work on that state, so the open must come first.
 * archive-build walks a folder one level deep: each subfolder becomes a group and each file in it
 * becomes an entry, both taken in name order.
 */
#include "SxToolCommon.h"
#include "core/storage/SxFileRead.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "core/storage/SxKeyValueStore.h"

namespace sxtool
{
    namespace
    {
        // Relative paths resolve against the current working directory, while absolute paths are
        // taken as given by getChildFile.
        juce::File argFile (const juce::String& path)
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        /** Writes bytes beside the target and renames them over it. */
        bool writeBytes (const juce::File& target, const void* data, size_t size)
        {
            // The bytes go to a temporary file beside the target, so a failed write leaves the
            // target as it was. On an early return the temporary goes away with this object.
            juce::TemporaryFile temp (target);

            {
                // The stream has its own scope so it is closed before the temporary is moved over
                // the target.
                juce::FileOutputStream out (temp.getFile());

                if (! out.openedOk() || ! out.write (data, size))
                    return false;

                // Buffered data can fail only on flush, so the status is checked after it and not
                // just after write.
                out.flush();

                if (out.getStatus().failed())
                    return false;
            }

            // The rename can still fail, and that result is the caller's success flag.
            return temp.overwriteTargetFileWithTemporary();
        }

        // Lists only direct children, without following symlinks, and sorts them by file name so
        // groups and entries keep the same order on every run. `what` chooses folders or files.
        juce::Array<juce::File> sortedChildren (const juce::File& folder, int what)
        {
            auto children = folder.findChildFiles (what, false, "*", juce::File::FollowSymlinks::no);
            std::sort (children.begin(), children.end(),
                       [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
            return children;
        }
    }

    // Returns an empty string on success, otherwise a message for fail. The shared archive file is
    // set even when the index turns out damaged.
    juce::String openContentArchive (const juce::String& path)
    {
        const auto file = argFile (path);

        if (! file.existsAsFile())
            return "no archive '" + path + "'";

        // The file must be set before the index is read, and the damage flag is only meaningful
        // after that read.
        setContentArchiveFile (file);
        readContentArchiveIndex();

        if (isContentArchiveDamaged())
            return "'" + path + "' is damaged";

        return {};
    }

    // The argument count must match exactly, and the archive path is always the first argument.
    juce::String openContentArchiveArgs (const Args& a, size_t count, const juce::String& usage)
    {
        if (a.size() != count)
            return "usage: " + usage;

        return openContentArchive (a[0]);
    }

    static SxToolCommand archiveBuild ("archive-build", "archive-build DIR OUT.bin [VERSION]", [] (const Args& a)
    {
        // VERSION defaults to 1. For example "archive-build assets out.bin 7" stores 7, while "-1"
        // or "x" gives the usage error.
        int version = 1;

        if (a.size() < 2 || a.size() > 3 || (a.size() == 3 && (! parseInt (a[2], version) || version < 0)))
            return fail ("usage: archive-build DIR OUT.bin [VERSION] (VERSION a non-negative integer)");

        const auto dir = argFile (a[0]);

        if (! dir.isDirectory())
            return fail ("'" + a[0] + "' is not a folder");

        SxContentArchiveWriter writer (version);
        // groups counts every subfolder, including empty ones.
        int entries = 0, groups = 0;

        for (const auto& groupDir : sortedChildren (dir, juce::File::findDirectories))
        {
            ++groups;

            for (const auto& f : sortedChildren (groupDir, juce::File::findFiles))
            {
                juce::MemoryBlock data;

                // Each file is read whole, with 1 << 30 passed as the size argument to readWhole.
                // One unreadable file ends the whole build before anything is written.
                if (! SxFileRead::readWhole (f, (juce::int64) 1 << 30, data).ok())
                    return fail ("cannot read '" + f.getFullPathName() + "'");

                // The group is the subfolder's name and the entry is the file's name.
                if (! writer.addEntry (groupDir.getFileName(), f.getFileName(), data))
                    return fail ("cannot store '" + f.getFullPathName() + "' under its group and name");

                ++entries;
            }
        }

        // The output is written only here, so any earlier failure leaves OUT untouched.
        if (! writer.writeTo (argFile (a[1])))
            return fail ("cannot write '" + a[1] + "' (at most 2 GB in all)");

        print ("groups", juce::String (groups));
        print ("entries", juce::String (entries));
        print ("version", juce::String (version));
        return 0;
    });

    static SxToolCommand archiveList ("archive-list", "archive-list FILE", [] (const Args& a)
    {
        const auto error = openContentArchiveArgs (a, 1, "archive-list FILE");

        if (error.isNotEmpty())
            return fail (error);

        // Prints one line per entry, with the group as the label and the entry's name and stored
        // size as the value.
        for (const auto& g : getContentGroups())
            for (int j = 0; j < g.count; ++j)
                print (g.groupName, g.names[(size_t) j] + " " + juce::String (g.sizes[(size_t) j]));

        return 0;
    });

    static SxToolCommand archiveGet ("archive-get", "archive-get FILE GROUP NAME OUT", [] (const Args& a)
    {
        if (a.size() != 4)
            return fail ("usage: archive-get FILE GROUP NAME OUT");

        // The archive is opened directly here rather than through openContentArchive.
        // loadContentData below relies on this index read.
        setContentArchiveFile (argFile (a[0]));
        readContentArchiveIndex();

        juce::MemoryBlock data;

        if (! loadContentData (a[1], a[2], data))
            return fail ("no entry '" + a[2] + "' in group '" + a[1] + "'");

        // Written through writeBytes, so OUT is replaced only once all bytes are on disk.
        if (! writeBytes (argFile (a[3]), data.getData(), data.getSize()))
            return fail ("cannot write '" + a[3] + "'");

        print ("size", juce::String ((int64_t) data.getSize()));
        return 0;
    });

    static SxToolCommand archiveLoad ("archive-load", "archive-load FILE GROUP NAME", [] (const Args& a)
    {
        const auto error = openContentArchiveArgs (a, 3, "archive-load FILE GROUP NAME");

        if (error.isNotEmpty())
            return fail (error);

        // Decoded as the styles decode content pictures (through the picture cache
        // unless OSTRELLE_CONTENT_CACHE is 0).
        SxImageRgbaBytes* image = nullptr;
        // Only the decode is timed. A non-null result is a reference that must be released.
        timed ([&] { image = loadContentImage (a[1], a[2]); });

        if (image == nullptr)
            return fail ("entry '" + a[2] + "' of group '" + a[1] + "' is missing or cannot be decoded");

        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        // Gives back the reference returned by loadContentImage once the sizes are printed.
        image->release();
        return 0;
    });

    static SxToolCommand kvPut ("kv-put", "kv-put DB TABLE KEY IN.png", [] (const Args& a)
    {
        if (a.size() != 4)
            return fail ("usage: kv-put DB TABLE KEY IN.png");

        // The table name is checked before the image or database is touched.
        if (! SxKeyValueStore::isValidTableName (a[1]))
            return fail ("table names are letters, digits and underscores, not starting with a digit");

        auto image = loadImage (a[3]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[3] + "'");

        if (! SxKeyValueStore::storeImage (argFile (a[0]), a[1], a[2], *image))
            return fail ("cannot store into '" + a[0] + "'");

        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        return 0;
    });

    static SxToolCommand kvGet ("kv-get", "kv-get DB TABLE KEY OUT.png", [] (const Args& a)
    {
        if (a.size() != 4)
            return fail ("usage: kv-get DB TABLE KEY OUT.png");

        if (! SxKeyValueStore::isValidTableName (a[1]))
            return fail ("table names are letters, digits and underscores, not starting with a digit");

        const auto db = argFile (a[0]);

        // kv-get requires an existing database file. kv-put does not check this.
        if (! db.existsAsFile())
            return fail ("no database '" + a[0] + "'");

        auto decoded = SxKeyValueStore::loadJuceImage (db, a[1], a[2]);

        if (! decoded.isValid())
            return fail ("no image under '" + a[2] + "' in table '" + a[1] + "'");

        // Converts the framework image to RGBA bytes for saveImage. isNull catches a failed
        // conversion.
        SxImageRgbaBytes image (decoded);

        if (image.isNull() || ! saveImage (image, a[3]))
            return fail ("cannot write '" + a[3] + "'");

        print ("width", juce::String (image.width));
        print ("height", juce::String (image.height));
        return 0;
    });
}
