/*
 * Runs every document writer (JPEG, PNG and TIFF saves, a preset file, a settings file) through a
 * full disk, targets that are not files, symbolic links and file modes, and checks that unattended
 * failures are told once per file. everyWriter gives each writer as a function that returns an
 * empty string on success and the error text otherwise, so each test loops over the same set.
 * DiskFullAfter sets a limit that applies to every write in the process; it must wrap only the
 * write under test. The stat helpers use lstat, so a link is examined itself rather than followed.
 */
#include <gtest/gtest.h>
#include "common/SpecialFiles.h"
#include "common/UniqueTempFolder.h"

#include "core/storage/SxSafeFile.h"
#include "core/storage/SxSettingsFile.h"
#include "core/storage/SxWriteErrors.h"
#include "layers/PresetFileWriter.h"
#include "document/SxDocumentFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A noisy picture, so the encoders' output is large enough to be cut anywhere. */
    SxRetained<SxImageRgbaBytes> noisyImage (int w, int h)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (w, h));
        // A fixed seed gives the same picture on every run. The noise keeps the compressed output
        // large enough for the size check further down, which needs more than 4096 bytes.
        juce::Random random (7);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->setPixel (SxPixel { 255, (uint8_t) random.nextInt (256), (uint8_t) random.nextInt (256),
                                           (uint8_t) random.nextInt (256) }.toWord(), x, y);

        return image;
    }

    /** Every write of the process after this many bytes finds the disk full, until the
        scope ends. */
    struct DiskFullAfter
    {
        // The limit holds for the whole process, not only for one stream.
        explicit DiskFullAfter (juce::int64 bytes)  { SxSafeFile::FileStream::setDiskFullAfterForTests (bytes); }
        // Passing -1 turns the limit off, so the next write in the test runs normally again.
        ~DiskFullAfter()                            { SxSafeFile::FileStream::setDiskFullAfterForTests (-1); }
    };

    // Keeps the permission bits only, for example 0644 out of a full mode of 0100644. Returns -1
    // when the path cannot be stat'ed.
    int modeOf (const juce::File& f)
    {
        struct stat s {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &s) == 0 ? (int) (s.st_mode & 07777) : -1;
    }

    // True only for the link itself. A file reached through a link does not count.
    bool isLink (const juce::File& f)
    {
        struct stat s {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &s) == 0 && S_ISLNK (s.st_mode);
    }

    SxPropertySet presetSet()
    {
        SxPropertySet set;
        set.setFloatValue ("strength", 0.25f);
        set.setStringValue ("layerName", "Warm");
        return set;
    }

    using WriteFn = std::function<juce::String (const juce::File&)>;

    struct Writer { const char* name; WriteFn write; };

    // The same photo function serves three names, so the format written follows the target's
    // extension.
    std::vector<Writer> everyWriter()
    {
        // A picture of its own for every write: the PNG save turns its picture into the
        // framework's form in place.
        const auto photo = [] (const juce::File& f) { return SxDocumentFiles::writeImage (noisyImage (160, 120), f, 72, 72, {}); };

        return {
            { "photo.jpg", photo },
            { "photo.png", photo },
            { "photo.tif", photo },
            { "look.pre",  [] (const juce::File& f)
                           { return PresetFileWriter::writeFile (f, presetSet(), noisyImage (160, 120).get(), nullptr,
                                                                 SxSafeFile::NewFileMode::privateFile); } },
            { "Ostrelle.plist", [] (const juce::File& f)
                           {
                               juce::StringPairArray values;
                               // Writes 400 long entries, so the settings file also passes the
                               // 4096-byte minimum that the full-disk test asserts.
                               for (int i = 0; i < 400; ++i)
                                   values.set ("key" + juce::String (i), "a value long enough to fill a few blocks " + juce::String (i));
                               juce::String error;
                               // Converts the bool result to the same convention as the other
                               // writers: an empty string on success.
                               return SxSettingsFile::write (f, values, &error) ? juce::String() : error;
                           } },
        };
    }
}

TEST (WriteFailures, AFullDiskIsToldAsSuchWhereverTheWriteStopsAndTheOldFileStays)
{
    UniqueTempFolder temp ("fulldisk");
    const auto& folder = temp.getFolder();

    for (auto& w : everyWriter())
    {
        SCOPED_TRACE (w.name);
        const auto target = folder.getChildFile (w.name);

        // The whole file's size, so the disk can fill at its start, middle and end.
        ASSERT_EQ (w.write (target), "");
        // The size of the full write, taken from a run without a limit, sets where the disk may
        // fill up.
        const auto size = target.getSize();
        ASSERT_GT (size, 4096);

        // The limits fail the write at its first byte, just after it, one byte short of a 4096
        // block, a third of the way in and one byte before the end. For a 30000-byte file the last
        // two limits are 10000 and 29999.
        for (auto limit : { (juce::int64) 0, (juce::int64) 1, (juce::int64) 4095, size / 3, size - 1 })
        {
            SCOPED_TRACE (limit);
            // Restores the old content before each limit, so every failed write is checked against
            // the same original.
            ASSERT_TRUE (target.replaceWithText ("the user's old file"));

            juce::String error;
            {
                // The inner scope lifts the limit before the checks and before the next
                // replaceWithText.
                const DiskFullAfter full (limit);
                error = w.write (target);
            }

            EXPECT_TRUE (error.contains ("the disk is full")) << error;
            // The message also names the folder that was being written to.
            EXPECT_TRUE (error.contains (folder.getFullPathName())) << error;
            EXPECT_EQ (target.loadFileAsString(), "the user's old file");
        }

        // No temporary is left behind by any of the failed writes.
        for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            EXPECT_FALSE (file.getFileName().startsWith (SxSafeFile::temporaryPrefix)) << file.getFileName();
    }
}

TEST (WriteFailures, ErrorNumbersReadAsWhatTheyAre)
{
    const juce::File target ("/home/someone/Pictures/out.jpg");
    // When a file is given, its parent folder is added in quotes after the words.
    EXPECT_EQ (SxWriteErrors::describe (ENOSPC, target), "the disk is full (folder \"/home/someone/Pictures\")");
    EXPECT_EQ (SxWriteErrors::describe (EDQUOT, target), "the disk is full (folder \"/home/someone/Pictures\")");
    EXPECT_TRUE (SxWriteErrors::describe (EROFS, target).startsWith ("the disk is read-only"));
    EXPECT_TRUE (SxWriteErrors::describe (EACCES, target).startsWith ("no permission to write there"));
    EXPECT_TRUE (SxWriteErrors::describe (EPERM, target).startsWith ("no permission to write there"));
    // Without a file, no folder is named.
    EXPECT_EQ (SxWriteErrors::describe (ENOSPC), "the disk is full");
    EXPECT_EQ (SxWriteErrors::describe (ENOTDIR, target),
               "a part of the folder's path is a file, not a folder (folder \"/home/someone/Pictures\")");
    EXPECT_TRUE (SxWriteErrors::describe (ELOOP).startsWith ("too many links"));

    // Every number with words of its own reads in them, not in the system's text (the
    // crash dump prepares its texts from this list).
    for (int e : SxWriteErrors::errorNumbersWithWords())
        EXPECT_NE (SxWriteErrors::describe (e), juce::String (std::strerror (e))) << e;

    // These numbers must have words of their own.
    for (int e : { ENOTDIR, ELOOP, ENOENT, ENOSPC })
        EXPECT_NE (std::find (SxWriteErrors::errorNumbersWithWords().begin(), SxWriteErrors::errorNumbersWithWords().end(), e),
                   SxWriteErrors::errorNumbersWithWords().end()) << e;
}

// A link that leads round a loop once saved "through" itself, replacing the link with a
// file, and a socket read as a folder in the way: each writer refuses what is not a
// file with what it is, and leaves it as it was.
TEST (WriteFailures, ALinkLoopASocketOrAFileOnThePathIsRefusedByEveryWriterAndStays)
{
    UniqueTempFolder temp ("notfiles");
    const auto& folder = temp.getFolder();
    const auto plainFile = folder.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("a file, not a folder"));

    // The file-type bits, read without following a link; -1 when nothing is there.
    const auto kindOf = [] (const juce::File& f)
    {
        struct stat s {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &s) == 0 ? (int) (s.st_mode & S_IFMT) : -1;
    };

    // A relative link target is resolved against the link's own folder.
    const auto link = [] (const juce::String& to, const juce::File& at)
    {
        return ::symlink (to.toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0;
    };

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        const char* says;
    };

    // "loop" points f at loop2-f and loop2-f back at f. "link through a file" uses the regular
    // file "plain" as a folder on the path.
    const Case cases[] = {
        { "loop", [&] (const juce::File& f) { return link ("loop2-" + f.getFileName(), f)
                                                       && link (f.getFileName(), f.getSiblingFile ("loop2-" + f.getFileName())); },
          "too many links" },
        { "socket", [] (const juce::File& f) { return specialfiles::makeSocket (f); }, "(a socket)" },
        { "link to a socket", [&] (const juce::File& f) { return specialfiles::makeSocket (f.getSiblingFile ("sock-" + f.getFileName()))
                                                                   && link ("sock-" + f.getFileName(), f); },
          "(a socket)" },
        { "link through a file", [&] (const juce::File& f) { return link ("plain/" + f.getFileName(), f); },
          "is a file, not a folder" },
    };

    for (auto& c : cases)
    {
        for (auto& w : everyWriter())
        {
            SCOPED_TRACE (juce::String (c.name) + " " + w.name);
            // Gives each case and writer its own name, with spaces turned into dashes.
            const auto target = folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + "-" + w.name);
            ASSERT_TRUE (c.make (target));
            // Records the kind of object before the write, so the check afterwards can show the
            // object was left as it was.
            const int kindBefore = kindOf (target);

            const auto error = w.write (target);
            EXPECT_TRUE (error.contains (c.says)) << error;
            // The refusal must not be reported as a folder that has the target's name.
            EXPECT_FALSE (error.contains ("folder of that name")) << error;
            EXPECT_EQ (kindOf (target), kindBefore);
        }
    }

    // The file used as a path component was not written through.
    EXPECT_EQ (plainFile.loadFileAsString(), "a file, not a folder");

    for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_FALSE (file.getFileName().startsWith (SxSafeFile::temporaryPrefix)) << file.getFileName();
}

TEST (WriteFailures, SavingThroughALinkWritesItsTargetAndKeepsTheLink)
{
    UniqueTempFolder temp ("links");
    const auto& folder = temp.getFolder();
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    for (auto& w : everyWriter())
    {
        for (bool dangling : { false, true })
        {
            SCOPED_TRACE (juce::String (w.name) + (dangling ? " dangling" : ""));
            // A dangling link points at a file that does not exist yet, so the write has to create
            // it.
            const auto name = juce::String (dangling ? "new-" : "") + w.name;
            const auto target = elsewhere.getChildFile (name);
            const auto link = folder.getChildFile (name);

            if (! dangling)
            {
                // An existing target gets a mode of its own before the write.
                ASSERT_TRUE (target.replaceWithText ("the old target"));
                ::chmod (target.getFullPathName().toRawUTF8(), 0640);
            }

            // A relative link, as a user makes one.
            ASSERT_EQ (::symlink (("elsewhere/" + name).toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

            // The write goes through the link path.
            ASSERT_EQ (w.write (link), "");
            // The link is still a link; the file it points to was written.
            EXPECT_TRUE (isLink (link));
            EXPECT_TRUE (target.existsAsFile());
            EXPECT_GT (target.getSize(), 100);

            // Nothing was left in the link's folder but the link.
            for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
                EXPECT_FALSE (file.getFileName().startsWith (SxSafeFile::temporaryPrefix)) << file.getFileName();
        }
    }

    // A link whose target's folder can take no temporary is refused, naming the link,
    // and stays as it was.
    const auto refused = folder.getChildFile ("refused.png");
    ASSERT_EQ (::symlink ("/proc/self/refused.png", refused.getFullPathName().toRawUTF8()), 0);
    const auto error = SxDocumentFiles::writeImage (noisyImage (8, 8), refused, 72, 72, {});
    // The error names the link the caller gave, not the path it points to.
    EXPECT_TRUE (error.contains (refused.getFullPathName())) << error;
    EXPECT_TRUE (isLink (refused));
}

TEST (WriteFailures, ApplicationFilesAndFoldersArePrivateAndARewriteNarrowsAWideMode)
{
    UniqueTempFolder temp ("modes");
    const auto& folder = temp.getFolder();

    // A preset saved into folders that are not there yet.
    const auto presets = folder.getChildFile ("config/Ostrelle/Presets/Mine");
    juce::File written;
    juce::String error;
    // The Presets/Mine folders are created by the save. On success, written receives the new
    // file's path.
    ASSERT_TRUE (PresetFileWriter::savePreset (presets, "Warm", 0, presetSet(), noisyImage (40, 30).get(), written, error)) << error;
    EXPECT_EQ (modeOf (written), 0600);

    // Every folder created up to the temporary folder, but not including it, is private to the
    // owner.
    for (auto f = presets; f != folder; f = f.getParentDirectory())
        EXPECT_EQ (modeOf (f), 0700) << f.getFullPathName();

    // A settings or preset file rewritten keeps no wider mode than 0600; a narrower one stays.
    const struct { int before, after; } cases[] = { { 0644, 0600 }, { 0666, 0600 }, { 0640, 0600 }, { 0600, 0600 }, { 0400, 0400 } };

    for (auto& c : cases)
    {
        // The trace shows the starting mode in hex.
        SCOPED_TRACE (juce::String::toHexString (c.before));
        const auto settings = folder.getChildFile ("Ostrelle.plist");
        ASSERT_TRUE (settings.replaceWithText ("<PROPERTIES/>"));
        ::chmod (settings.getFullPathName().toRawUTF8(), (mode_t) c.before);
        juce::StringPairArray values;
        values.set ("ImagePath", "/tmp/x.jpg");
        ASSERT_TRUE (SxSettingsFile::write (settings, values, &error)) << error;
        EXPECT_EQ (modeOf (settings), c.after);

        // (A preset the user made read-only is refused, not rewritten.)
        if ((c.before & 0200) == 0)
            continue;

        ::chmod (written.getFullPathName().toRawUTF8(), (mode_t) c.before);
        // Rewrites the existing preset, this time without a picture.
        ASSERT_TRUE (PresetFileWriter::savePreset (presets, "Warm", 0, presetSet(), nullptr, written, error)) << error;
        EXPECT_EQ (modeOf (written), c.after);
    }

    // A photograph is the user's document: its mode is kept.
    const auto photo = folder.getChildFile ("photo.png");
    ASSERT_TRUE (photo.replaceWithText ("old"));
    ::chmod (photo.getFullPathName().toRawUTF8(), 0644);
    ASSERT_EQ (SxDocumentFiles::writeImage (noisyImage (8, 8), photo, 72, 72, {}), "");
    // The document's own mode is kept.
    EXPECT_EQ (modeOf (photo), 0644);
}

TEST (WriteFailures, AnUnattendedFailureIsToldOncePerFile)
{
    // The teller and the record of what has been told are shared across the process, so both are
    // cleared first.
    SxWriteErrors::setUnattendedFailureTeller (nullptr);
    SxWriteErrors::resetUnattendedFailuresForTests();
    juce::StringArray told;
    const juce::File settings ("/x/Ostrelle.plist"), history ("/x/Color History.plist");

    // Told before the window listens: it waits for the teller.
    SxWriteErrors::tellUnattendedFailure (settings, "settings: the disk is full");
    SxWriteErrors::setUnattendedFailureTeller ([&told] (const juce::String& m) { told.add (m); });

    SxWriteErrors::tellUnattendedFailure (settings, "settings: the disk is full");
    SxWriteErrors::tellUnattendedFailure (history, "history: the disk is full");
    // A second message for the same settings file.
    SxWriteErrors::tellUnattendedFailure (settings, "settings: again");

    // Three calls for the settings file yield one message from it, and the other file is told
    // separately.
    EXPECT_EQ (told, juce::StringArray ({ "settings: the disk is full", "history: the disk is full" }));
    // Leaves the process-wide state cleared for the tests that follow.
    SxWriteErrors::setUnattendedFailureTeller (nullptr);
    SxWriteErrors::resetUnattendedFailuresForTests();
}
