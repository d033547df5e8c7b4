/*
 * Tests the disk cache that keeps decoded content pictures as ".pix" files. Each test measures the
 * cached results against pictures decoded with the cache turned off. The fixture puts the archive
 * and the cache folder inside a unique temporary folder. `writeArchive` builds an archive holding
 * one JPEG and one PNG and rereads its index. `loadAll` asks for pictures in every way the loaders
 * offer, and `expectSame` compares them pixel by pixel. Writes happen in the background, so tests
 * call `waitForWrites` before they inspect files or change settings. The tests check permissions,
 * unchanged inodes on read-back, writes left to a child process, damaged or foreign entries,
 * rebuilt archives, entries changed while in use, and cleanup of abandoned temporaries. The last
 * two tests cover `SxFileRead::mapWhole` outcomes and the JPEG frame-size and eighths helpers.
 */
#include <gtest/gtest.h>

#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "core/resources/SxContentPictureCache.h"
#include "core/storage/SxFileRead.h"
#include "core/util/SxAppHost.h"
#include "../common/UniqueTempFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    /** A picture with detail everywhere (so a decode at another size, or a damaged byte,
        shows) and soft alpha when asked. */
    juce::Image noisyPicture (int w, int h, bool alpha, int seed)
    {
        // Passing true clears the image first, so the RGB case starts from known pixels.
        juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, w, h, true);
        // Seeded, so the same seed always rebuilds the same picture; tests use a different seed
        // when they need a rebuilt archive to differ.
        juce::Random random (seed);

        // Alpha, when asked for, ramps across the width as x*255/w; for example w = 300 and x =
        // 150 gives 127.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colour ((uint8_t) random.nextInt (256), (uint8_t) random.nextInt (256),
                                                      (uint8_t) random.nextInt (256),
                                                      alpha ? (uint8_t) ((x * 255) / w) : (uint8_t) 255));

        return image;
    }

    // Taking the format by rvalue reference lets callers pass a temporary such as
    // `juce::JPEGImageFormat()`.
    juce::MemoryBlock encoded (juce::ImageFileFormat&& format, const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    struct ContentPictureCacheTest : ::testing::Test
    {
        UniqueTempFolder temp { "ostrelle-picture-cache" };
        juce::File archive = temp.getFolder().getChildFile ("content.bin");
        // Two levels below the temporary folder and not created here, so a test can check whether
        // the cache made it.
        juce::File cacheFolder = temp.getFolder().getChildFile ("cache").getChildFile ("ContentPictures");

        void SetUp() override
        {
            setContentArchiveFile (archive);
            SxContentPictureCache::setFolder (cacheFolder);
        }

        void TearDown() override
        {
            // Waits for pending background writes before the cache is turned off and its folder
            // setting cleared.
            SxContentPictureCache::waitForWrites();
            SxContentPictureCache::setEnabled (false);
            SxContentPictureCache::setFolder ({});
            setContentArchiveFile ({});
        }

        void writeArchive (int seed)
        {
            SxContentArchiveWriter w;
            // A 400x240 JPEG, so a request for a reduced decode lands on a visible fraction of its
            // width.
            w.addEntry ("Patinelle_Overlays", "paper.jpg", encoded (juce::JPEGImageFormat(), noisyPicture (400, 240, false, seed)));
            w.addEntry ("Patinelle_OldBorders", "edge.png", encoded (juce::PNGImageFormat(), noisyPicture (300, 200, true, seed + 1)));
            ASSERT_TRUE (w.writeTo (archive));
            // The index is reread so the loader sees the entries that were just written.
            readContentArchiveIndex();
        }

        /** Every way the styles load content, as pictures to compare. */
        struct Loaded
        {
            std::unique_ptr<SxImageRgbaBytes> reduced, whole, border, borderAtLeast;
            std::unique_ptr<SxImageAlphaByte> grey;
        };

        static Loaded loadAll()
        {
            Loaded l;
            // A 64x36 request permits a reduced decode, which comes out at 350 of 400 columns.
            l.reduced.reset (loadContentImageAtLeast ("Patinelle_Overlays", "paper", 64, 36));
            // 390 columns is more than the 350 of a seven-eighths decode, so this request needs
            // the full-size picture.
            l.whole.reset (loadContentImageAtLeast ("Patinelle_Overlays", "paper", 390, 100));
            l.border.reset (loadContentImage ("Patinelle_OldBorders", "edge"));
            // The PNG is asked for by its full file name and at a size; the later file count shows
            // it shares an entry with the plain request.
            l.borderAtLeast.reset (loadContentImageAtLeast ("Patinelle_OldBorders", "edge.png", 64, 36));
            l.grey.reset (loadContentAlphaImage ("Patinelle_Overlays", "paper"));
            return l;
        }

        static void expectSame (const Loaded& a, const Loaded& b, const juce::String& when)
        {
            // `ASSERT_*` inside this helper returns only from the helper, and the `when` text
            // names the step that failed.
            for (auto [x, y] : { std::pair (a.reduced.get(), b.reduced.get()), std::pair (a.whole.get(), b.whole.get()),
                                 std::pair (a.border.get(), b.border.get()), std::pair (a.borderAtLeast.get(), b.borderAtLeast.get()) })
            {
                ASSERT_NE (x, nullptr) << when;
                ASSERT_NE (y, nullptr) << when;
                EXPECT_TRUE (x->equals (*y)) << when;
            }

            ASSERT_NE (a.grey, nullptr) << when;
            ASSERT_NE (b.grey, nullptr) << when;
            ASSERT_EQ (a.grey->width, b.grey->width) << when;
            ASSERT_EQ (a.grey->height, b.grey->height) << when;
            EXPECT_EQ (std::memcmp (a.grey->getLinePointer (0), b.grey->getLinePointer (0),
                                    (size_t) a.grey->width * (size_t) a.grey->height), 0) << when;
        }

        /** Writes the archive, stores every picture in the cache and returns them as
            decoded without it. */
        Loaded storeAll (int seed)
        {
            // The pictures decoded with the cache off are returned; the second `loadAll` exists
            // only to fill the cache.
            writeArchive (seed);
            SxContentPictureCache::setEnabled (false);
            auto decoded = loadAll();
            SxContentPictureCache::setEnabled (true);
            loadAll();
            SxContentPictureCache::waitForWrites();
            return decoded;
        }

        juce::Array<juce::File> entries() const
        {
            // Lists files only, without descending into subfolders.
            return cacheFolder.findChildFiles (juce::File::findFiles, false, "*");
        }

        // `lstat` gives the link's own inode rather than its target's, and 0 when the path is
        // missing; comparing inodes shows whether an entry was replaced.
        static ino_t inodeOf (const juce::File& f)
        {
            struct stat info {};
            return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
        }
    };
}

TEST_F (ContentPictureCacheTest, KeptPicturesAreTheDecodedOnesAndAreReadBackUnchanged)
{
    writeArchive (1);
    SxContentPictureCache::setEnabled (false);
    const auto decoded = loadAll();
    EXPECT_EQ (decoded.reduced->width, 350);     // seven eighths, as without a cache
    // With the cache off, nothing creates the folder.
    EXPECT_FALSE (cacheFolder.exists());

    SxContentPictureCache::setEnabled (true);
    const auto first = loadAll();
    // Pictures handed out while they are being stored already match the plain decode.
    expectSame (decoded, first, "while being stored");
    SxContentPictureCache::waitForWrites();

    // One file per picture and decoding (the PNG asked for at any size is the whole one),
    // private to the user, with no temporary left.
    const auto files = entries();
    // Five loads give four files, because both PNG requests map to one entry.
    EXPECT_EQ (files.size(), 4);

    for (const auto& f : files)
    {
        EXPECT_EQ (f.getFileExtension(), ".pix");
        struct stat info {};
        ASSERT_EQ (::stat (f.getFullPathName().toRawUTF8(), &info), 0);
        // Entries must be readable and writable by the owner only; the folder is checked next for
        // 0700.
        EXPECT_EQ (info.st_mode & 0777, 0600u) << f.getFileName();
    }

    struct stat folderInfo {};
    ASSERT_EQ (::stat (cacheFolder.getFullPathName().toRawUTF8(), &folderInfo), 0);
    EXPECT_EQ (folderInfo.st_mode & 0777, 0700u);

    std::map<juce::String, ino_t> inodes;

    for (const auto& f : files)
        inodes[f.getFileName()] = inodeOf (f);

    // Read back from the files: the same pixels, and nothing written again (a miss would
    // have stored a new file under each name).
    const auto second = loadAll();
    // The read-back pictures match, and the inode check that follows shows that no entry was
    // rewritten.
    expectSame (decoded, second, "read back");
    SxContentPictureCache::waitForWrites();

    for (const auto& f : entries())
        EXPECT_EQ (inodes[f.getFileName()], inodeOf (f)) << f.getFileName();

    // A kept picture can be written to like any other; its file stays as it was.
    second.border->fill (0xff123456);
    // The fill on `second` did not reach the stored file, so this load still matches the decode.
    const auto third = loadAll();
    expectSame (decoded, third, "after a kept picture was drawn on");
}

TEST_F (ContentPictureCacheTest, CopiesLeftToAChildProcessAreWrittenWholeAndReadBack)
{
    writeArchive (6);
    SxContentPictureCache::setEnabled (false);
    const auto decoded = loadAll();
    SxContentPictureCache::setEnabled (true);

    {
        // Handed over and at once left to a child (those the writer thread has not begun).
        const auto first = loadAll();
        // A child to wait for; or none: nothing was left, or they were written here.
        const int child = SxContentPictureCache::finishWritesApart();

        // A positive result is a child process that finishes the writes; it must exit with status
        // 0.
        if (child > 0)
        {
            int status = 0;
            ASSERT_EQ (::waitpid (child, &status, 0), child);
            EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
        }

        // Nothing is left waiting: a second call has nothing to hand over.
        EXPECT_EQ (SxContentPictureCache::finishWritesApart(), 0);
    }

    const auto files = entries();
    // Whether the child or this process wrote them, all four entries exist with the ".pix"
    // extension.
    EXPECT_EQ (files.size(), 4);

    for (const auto& f : files)
        EXPECT_EQ (f.getFileExtension(), ".pix");

    std::map<juce::String, ino_t> inodes;

    for (const auto& f : files)
        inodes[f.getFileName()] = inodeOf (f);

    // Read back, not decoded and stored again.
    expectSame (decoded, loadAll(), "written by the child");
    // The inode check after this load shows the entries were read back, not stored again.
    SxContentPictureCache::waitForWrites();

    for (const auto& f : entries())
        EXPECT_EQ (inodes[f.getFileName()], inodeOf (f)) << f.getFileName();
}

TEST_F (ContentPictureCacheTest, APictureDrawnOnBeforeItIsStoredIsNeverReadBack)
{
    writeArchive (5);
    SxContentPictureCache::setEnabled (false);
    const auto decoded = loadAll();
    SxContentPictureCache::setEnabled (true);

    // Drawn on at once, while (or before) the background thread writes it.
    {
        // The pictures are drawn on while their writes may still be pending, and the later
        // comparison shows the stored copies still hold the decoded pixels.
        auto first = loadAll();
        first.border->fill (0xff654321);
        first.reduced->fill (0xff000000);
        SxContentPictureCache::waitForWrites();
    }

    // Only the stored entries could make this load differ from the decode.
    expectSame (decoded, loadAll(), "after pictures being stored were drawn on");
}

TEST_F (ContentPictureCacheTest, DamagedForeignOrStrangeEntriesAreMissesAndAreReplaced)
{
    // The `damage` lambda below changes every entry one way, then checks that loads still match
    // the decode, are stored again, and leave regular files behind.
    const auto decoded = storeAll (2);

    const auto files = entries();
    ASSERT_EQ (files.size(), 4);

    const auto damage = [&] (const juce::String& what, const std::function<void (const juce::File&, juce::MemoryBlock&)>& change)
    {
        for (const auto& f : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (f.loadFileAsData (bytes));
            change (f, bytes);
        }

        const auto loaded = loadAll();
        expectSame (decoded, loaded, what);
        SxContentPictureCache::waitForWrites();

        // Stored again, whole.
        const auto again = loadAll();
        expectSame (decoded, again, what + ", stored again");
        SxContentPictureCache::waitForWrites();

        for (const auto& f : files)
            EXPECT_TRUE (SxFileRead::isRegularFile (f)) << what;
    };

    damage ("one pixel byte changed", [] (const juce::File& f, juce::MemoryBlock& b)
    {
        // Flips one bit in the third-to-last byte, inside the pixel data.
        b[b.getSize() - 3] = (char) (b[b.getSize() - 3] ^ 0x40);
        f.replaceWithData (b.getData(), b.getSize());
    });
    damage ("cut one byte short", [] (const juce::File& f, juce::MemoryBlock& b) { f.replaceWithData (b.getData(), b.getSize() - 1); });
    damage ("one byte too many", [] (const juce::File& f, juce::MemoryBlock& b) { b.append ("x", 1); f.replaceWithData (b.getData(), b.getSize()); });
    // Keeps only the first 4096 bytes.
    damage ("only the header", [] (const juce::File& f, juce::MemoryBlock& b) { f.replaceWithData (b.getData(), 4096); });
    damage ("empty", [] (const juce::File& f, juce::MemoryBlock&) { f.replaceWithData ("", 0); });
    damage ("another key", [] (const juce::File& f, juce::MemoryBlock& b)
    {
        // Flips one bit at offset 40, which the label names as another key.
        b[40] = (char) (b[40] ^ 1);
        f.replaceWithData (b.getData(), b.getSize());
    });
    damage ("a size that overflows", [] (const juce::File& f, juce::MemoryBlock& b)
    {
        // Sets bytes 12 to 19 to 0xff, which the label names as a size that overflows.
        for (int i = 12; i < 20; ++i)
            b[i] = (char) 0xff;

        f.replaceWithData (b.getData(), b.getSize());
    });
    damage ("a FIFO", [] (const juce::File& f, juce::MemoryBlock&)
    {
        f.deleteFile();
        // A FIFO in place of an entry must be treated as a miss and replaced by a regular file.
        ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
    });
    damage ("a link to a valid entry", [this] (const juce::File& f, juce::MemoryBlock& b)
    {
        const auto elsewhere = temp.getFolder().getChildFile (f.getFileName() + ".elsewhere");
        elsewhere.replaceWithData (b.getData(), b.getSize());
        f.deleteFile();
        // The entry becomes a symbolic link to a copy of its own valid bytes; afterwards it must
        // again be a regular file.
        ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0);
    });
}

TEST_F (ContentPictureCacheTest, ARebuiltArchiveIsNotAnsweredFromTheOldOnesPictures)
{
    SxContentPictureCache::setEnabled (true);
    writeArchive (3);
    loadAll();
    SxContentPictureCache::waitForWrites();

    // Other pictures of the same sizes under the same names.
    writeArchive (4);

    // The second archive uses the same names and sizes with different pixels, so the cache must
    // tell the two archives apart by more than names and sizes.
    SxContentPictureCache::setEnabled (false);
    const auto decoded = loadAll();
    SxContentPictureCache::setEnabled (true);
    expectSame (decoded, loadAll(), "after the rebuild");
}

TEST_F (ContentPictureCacheTest, EntriesCutShortOrWrittenOverWhilePicturesAreInUseChangeNothing)
{
    const auto decoded = storeAll (7);

    const auto files = entries();
    ASSERT_EQ (files.size(), 4);

    // What another process of the user may do to a file at any moment after it was
    // checked: cut it short, or write other bytes over its pixels in place.
    const auto cutShort = [] (const juce::File& f)
    {
        // Keeps only the first 4096 bytes of the entry.
        ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 4096), 0);
    };
    const auto writtenOver = [] (const juce::File& f)
    {
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_WRONLY);
        ASSERT_GE (fd, 0);
        // Overwrites every byte after offset 4096 in place, so the file keeps its size and inode.
        const std::vector<char> other ((size_t) f.getSize() - 4096, (char) 0x5a);
        EXPECT_EQ (::pwrite (fd, other.data(), other.size(), 4096), (ssize_t) other.size());
        ::close (fd);
    };

    for (auto& [what, change] : { std::pair<const char*, std::function<void (const juce::File&)>> ("cut short", cutShort),
                                  std::pair<const char*, std::function<void (const juce::File&)>> ("written over", writtenOver) })
    {
        SCOPED_TRACE (what);
        // Taken from valid entries before each change, so the check that follows shows these
        // pictures do not follow later changes to their files.
        const auto inUse = loadAll();

        for (const auto& f : files)
            change (f);

        // The pictures taken before are the decoded ones, every pixel of them.
        expectSame (decoded, inUse, juce::String (what) + " while in use");

        // Taken again: a miss, decoded afresh, and stored whole again.
        expectSame (decoded, loadAll(), juce::String (what) + ", taken again");
        // After the miss has been stored again, the next load reads back the fresh entry.
        SxContentPictureCache::waitForWrites();
        expectSame (decoded, loadAll(), juce::String (what) + ", stored again");
    }
}

TEST_F (ContentPictureCacheTest, TemporariesOfKilledRunsGoAtTheNextStartButNotThoseBeingWritten)
{
    ASSERT_TRUE (cacheFolder.createDirectory());
    // Temporaries follow the shape `<key>-<number>-<number>.part`; the last file is not a
    // temporary at all.
    const auto abandoned = cacheFolder.getChildFile ("00000000000000aa-4242-0.part");
    const auto beingWritten = cacheFolder.getChildFile ("00000000000000bb-4243-0.part");
    const auto notATemporary = cacheFolder.getChildFile ("notes.txt");

    for (const auto& f : { abandoned, beingWritten, notATemporary })
        ASSERT_TRUE (f.replaceWithText ("half a picture"));

    // A writer that is alive holds its temporary locked.
    const int held = ::open (beingWritten.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (held, 0);
    // The exclusive lock stands in for a writer that is still alive; `LOCK_NB` makes the test fail
    // instead of waiting.
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);

    // A process's first look into the folder, whatever it finds, clears what killed runs
    // left, and only that.
    SxContentPictureCache::setEnabled (true);
    // A lookup that finds nothing still triggers the first look into the folder.
    EXPECT_EQ (SxContentPictureCache::findColour ("nothing stored under this"), nullptr);
    EXPECT_FALSE (abandoned.exists());
    EXPECT_TRUE (beingWritten.existsAsFile());
    EXPECT_TRUE (notATemporary.existsAsFile());

    // Its writer gone, the next upkeep of the folder takes it.
    ::close (held);
    // Storing new pictures runs the folder upkeep, which now finds the temporary unlocked and
    // removes it.
    writeArchive (8);
    loadAll();
    SxContentPictureCache::waitForWrites();
    EXPECT_FALSE (beingWritten.exists());
    // Four pictures plus "notes.txt", which the upkeep leaves alone.
    EXPECT_EQ (entries().size(), 5);
}

TEST (FileReadMapping, MapsRegularFilesOnlyWithTheReadersChecks)
{
    UniqueTempFolder temp { "ostrelle-map" };
    const auto file = temp.getFolder().getChildFile ("bytes");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    SxFileRead::Mapping mapping;
    // 100 is the size cap, and the 10-byte file lies under it.
    const auto mapped = SxFileRead::mapWhole (file, 100, mapping);
    ASSERT_TRUE (mapped.ok()) << mapped.reason;
    EXPECT_EQ (mapped.size, 10);
    ASSERT_EQ (mapping.getSize(), 10u);
    EXPECT_EQ (std::memcmp (mapping.getData(), "0123456789", 10), 0);

    // Written in this process only.
    mapping.getData()[0] = 'x';
    // The write to the mapping above stays in this process; the file keeps its bytes.
    EXPECT_EQ (file.loadFileAsString(), "0123456789");

    auto moved = std::move (mapping);
    // A moved-from mapping is left empty.
    EXPECT_TRUE (mapping.isEmpty());
    EXPECT_EQ (moved.getData()[0], 'x');

    const auto fifo = temp.getFolder().getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto empty = temp.getFolder().getChildFile ("empty");
    ASSERT_TRUE (empty.create().wasOk());
    const auto link = temp.getFolder().getChildFile ("link");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    struct Case { juce::File file; juce::int64 cap; SxFileRead::Links links; SxFileRead::Outcome outcome; };
    // Each case gives the outcome expected from a FIFO, a folder, a cap below the file size (9 <
    // 10), an empty file, a link when links are refused, and a missing file.
    const Case refused[] = {
        { fifo, 100, SxFileRead::Links::follow, SxFileRead::Outcome::notRegular },
        { temp.getFolder(), 100, SxFileRead::Links::follow, SxFileRead::Outcome::notRegular },
        { file, 9, SxFileRead::Links::follow, SxFileRead::Outcome::tooLarge },
        { empty, 100, SxFileRead::Links::follow, SxFileRead::Outcome::readFailed },
        { link, 100, SxFileRead::Links::refuse, SxFileRead::Outcome::notRegular },
        { temp.getFolder().getChildFile ("absent"), 100, SxFileRead::Links::follow, SxFileRead::Outcome::missing },
    };

    for (const auto& c : refused)
    {
        SxFileRead::Mapping m;
        // Every refusal must carry a reason and leave the mapping empty.
        const auto r = SxFileRead::mapWhole (c.file, c.cap, m, c.links);
        EXPECT_EQ (r.outcome, c.outcome) << c.file.getFileName();
        EXPECT_FALSE (r.reason.isEmpty()) << c.file.getFileName();
        EXPECT_TRUE (m.isEmpty()) << c.file.getFileName();
    }

    SxFileRead::Mapping throughLink;
    // Following links is the default, so the same link maps when no `Links` value is passed.
    EXPECT_TRUE (SxFileRead::mapWhole (link, 100, throughLink).ok());
}

TEST (JpegFrameSize, ReadFromTheHeaderAsTheDecoderSeesIt)
{
    for (auto [w, h] : { std::pair (1, 1), std::pair (401, 239), std::pair (1800, 1013) })
    {
        const auto bytes = encoded (juce::JPEGImageFormat(), noisyPicture (w, h, false, 5));
        int width = 0, height = 0;
        // Sizes include 1x1 and odd sides, which must read back exactly as encoded.
        ASSERT_TRUE (SxJpegImageFormat::readFrameSize (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), width, height));
        EXPECT_EQ (width, w);
        EXPECT_EQ (height, h);

        // Cut before the frame header: no size.
        EXPECT_FALSE (SxJpegImageFormat::readFrameSize (static_cast<const uint8_t*> (bytes.getData()), 20, width, height));
    }

    // Only the PNG signature's start, so it is not a JPEG and no size is read.
    const uint8_t notJpeg[] = { 0x89, 'P', 'N', 'G', 0, 0, 0, 0 };
    int width = 0, height = 0;
    EXPECT_FALSE (SxJpegImageFormat::readFrameSize (notJpeg, sizeof (notJpeg), width, height));

    // The eighths the decoder keeps: never below seven, never smaller than asked.
    EXPECT_EQ (SxJpegImageFormat::eighthsToKeep (1800, 1800, 64, 36, 7), 7);
    // 1800 * 7 / 8 = 1575, so a request for 1575 still fits seven eighths, while 1576 in the next
    // line needs all eight.
    EXPECT_EQ (SxJpegImageFormat::eighthsToKeep (1800, 1800, 1575, 10, 7), 7);
    EXPECT_EQ (SxJpegImageFormat::eighthsToKeep (1800, 1800, 1576, 10, 7), 8);
    // A zero request gives eight eighths, the whole picture.
    EXPECT_EQ (SxJpegImageFormat::eighthsToKeep (1800, 1800, 0, 0, 7), 8);
    // With a minimum of one, 800 / 8 = 100 still covers both 64 and 36, so one eighth is enough.
    EXPECT_EQ (SxJpegImageFormat::eighthsToKeep (800, 800, 64, 36, 1), 1);
}
