#include "SxContentPictureCache.h"

#include "core/images/SxPixelMemory.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxAppHost.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <dirent.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // File layout (integers little-endian): the magic, channels (4 colour, 1 grey),
    // width, height, the key's length, the pixels' checksum, the key's UTF-8 bytes; the
    // rows start at headerBytes, without gaps.
    constexpr char magic[8] = { 'O', 'S', 'T', 'R', 'P', 'I', 'X', '1' };
    constexpr size_t headerBytes = 4096;
    constexpr size_t fixedHeaderBytes = 32;
    constexpr size_t maximumKeyBytes = headerBytes - fixedHeaderBytes;

    struct CacheState
    {
        std::mutex lock;
        juce::File folderOverride;
        juce::String sweptFolder;       // where this process last removed abandoned temporaries
        bool enabled = true;
        bool enabledFromEnvironment = false;
    };

    CacheState& state()
    {
        static CacheState s;
        return s;
    }

    uint32_t readLittle32 (const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24;
    }

    uint64_t readLittle64 (const uint8_t* p) noexcept
    {
        return (uint64_t) readLittle32 (p) | (uint64_t) readLittle32 (p + 4) << 32;
    }

    void writeLittle32 (uint8_t* p, uint32_t v) noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (uint8_t) (v >> (8 * i));
    }

    void writeLittle64 (uint8_t* p, uint64_t v) noexcept
    {
        writeLittle32 (p, (uint32_t) v);
        writeLittle32 (p + 4, (uint32_t) (v >> 32));
    }

    /** A checksum of the pixel bytes: four independent multiply-mix lanes over 8-byte
        words (so it runs at memory speed), then the tail, then the lanes folded. It
        catches a file whose pages never reached the disk, not a deliberate forgery (the
        folder is the user's own). Fed in pieces whose sizes are multiples of 32 bytes
        (but the last), it gives what one call over the whole would. */
    class Checksum
    {
    public:
        void add (const uint8_t* bytes, size_t size) noexcept
        {
            size_t i = 0;

            for (; i + 32 <= size; i += 32)
            {
                for (int l = 0; l < 4; ++l)
                {
                    uint64_t w;
                    std::memcpy (&w, bytes + i + 8 * (size_t) l, 8);
                    lane[l] = (lane[l] ^ w) * k;
                    lane[l] ^= lane[l] >> 29;
                }
            }

            for (; i < size; ++i)
                tail = (tail ^ bytes[i]) * 0x100000001B3ull;

            total += size;
        }

        uint64_t result() const noexcept
        {
            uint64_t h = (uint64_t) total * k ^ tail;

            for (auto v : lane)
                h = (h ^ v) * k ^ (h >> 31);

            return h;
        }

    private:
        static constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
        uint64_t lane[4] = { 1, 2, 3, 4 };
        uint64_t tail = 0xCBF29CE484222325ull;
        uint64_t total = 0;
    };

    uint64_t checksumOf (const uint8_t* bytes, size_t size) noexcept
    {
        Checksum sum;
        sum.add (bytes, size);
        return sum.result();
    }

    /** 64-bit FNV-1a of the key's bytes, for the file name. */
    uint64_t nameHash (const juce::String& key) noexcept
    {
        uint64_t h = 0xCBF29CE484222325ull;

        for (auto* p = key.toRawUTF8(); *p != 0; ++p)
            h = (h ^ (uint8_t) *p) * 0x100000001B3ull;

        return h;
    }

    bool cacheEnabled()
    {
        auto& s = state();
        const std::lock_guard<std::mutex> guard (s.lock);

        if (! s.enabledFromEnvironment)
        {
            s.enabledFromEnvironment = true;

            if (const char* value = std::getenv ("OSTRELLE_CONTENT_CACHE"))
                if (std::strcmp (value, "0") == 0)
                    s.enabled = false;
        }

        return s.enabled;
    }

    /** Writes every byte or returns false. */
    bool writeAll (int fd, const uint8_t* bytes, size_t size)
    {
        while (size > 0)
        {
            const auto n = ::write (fd, bytes, std::min (size, (size_t) 8 << 20));

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            bytes += n;
            size -= (size_t) n;
        }

        return true;
    }

    /** Removes the temporaries that no writer holds any more: a writer keeps its
        temporary locked (flock) from just after creating it until it has renamed it, and
        the system lets go of the lock when the writer ends, however it ends. So a
        temporary that can be locked belongs to a run that was killed or ended before
        renaming it, and one being written by a live process (this one, another run, the
        child of finishWritesApart) is left alone. Should a sweep come between a writer's
        create and its lock, that writer's rename fails and its entry is simply not kept.
        Only system calls: the folder is listed as it is, without following links. */
    void removeAbandonedTemporaries (const std::string& folder)
    {
        DIR* listing = ::opendir (folder.c_str());

        if (listing == nullptr)
            return;

        while (const auto* item = ::readdir (listing))
        {
            const std::string name (item->d_name);
            constexpr const char* suffix = ".part";

            if (name.size() <= 5 || name.compare (name.size() - 5, 5, suffix) != 0)
                continue;

            const auto path = folder + "/" + name;
            const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);

            if (fd < 0)
                continue;

            struct stat info {};

            if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && ::flock (fd, LOCK_EX | LOCK_NB) == 0)
                ::unlink (path.c_str());

            ::close (fd);
        }

        ::closedir (listing);
    }

    /** Removes the oldest entries until the folder holds at most maximumFolderBytes, and
        temporaries a dead writer left behind. */
    void keepFolderBounded (const juce::File& folder)
    {
        struct Entry { juce::File file; juce::Time modified; juce::int64 size; };
        std::vector<Entry> entries;
        juce::int64 total = 0;

        removeAbandonedTemporaries (folder.getFullPathName().toStdString());

        for (const auto& f : SxFileRead::listRegularFiles (folder, "*.pix"))
        {

            entries.push_back ({ f, f.getLastModificationTime(), f.getSize() });
            total += entries.back().size;
        }

        if (total <= SxContentPictureCache::maximumFolderBytes)
            return;

        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.modified < b.modified; });

        for (const auto& e : entries)
        {
            if (total <= SxContentPictureCache::maximumFolderBytes)
                break;

            if (e.file.deleteFile())
                total -= e.size;
        }
    }

    /** One entry ready to be written: its names and header worked out, so that writing it
        takes nothing but system calls (a child process may do it, see finishWritesApart). */
    struct PreparedEntry
    {
        std::string temporary, destination, folder;
        std::vector<uint8_t> head;
        const uint8_t* pixels = nullptr;
        size_t pixelBytes = 0;
    };

    /** pixels: the picture's rows, contiguous; checksum: theirs when they were handed over
        (a picture changed since is then stored under a checksum it fails, and never read).
        False when nothing is to be written (the cache is off, or the folder cannot be made). */
    bool prepare (const juce::String& key, uint32_t channels, int width, int height, const uint8_t* pixels,
                  uint64_t checksum, PreparedEntry& entry)
    {
        const auto* keyBytes = key.toRawUTF8();
        const size_t keyLength = std::strlen (keyBytes);

        if (width <= 0 || height <= 0 || keyLength > maximumKeyBytes || ! cacheEnabled())
            return false;

        const auto folder = SxContentPictureCache::getFolder();

        if (folder == juce::File() || SxSafeFile::makePrivateFolder (folder).isNotEmpty())
            return false;

        entry.pixels = pixels;
        entry.pixelBytes = (size_t) width * channels * (size_t) height;
        entry.head.assign (headerBytes, 0);

        auto* head = entry.head.data();
        std::memcpy (head, magic, sizeof (magic));
        writeLittle32 (head + 8, channels);
        writeLittle32 (head + 12, (uint32_t) width);
        writeLittle32 (head + 16, (uint32_t) height);
        writeLittle32 (head + 20, (uint32_t) keyLength);
        writeLittle64 (head + 24, checksum);
        std::memcpy (head + fixedHeaderBytes, keyBytes, keyLength);

        static std::atomic<uint32_t> counter { 0 };
        entry.temporary = folder.getChildFile (juce::String::toHexString ((juce::int64) nameHash (key))
                                               + "-" + juce::String ((int) ::getpid())
                                               + "-" + juce::String ((int) counter.fetch_add (1)) + ".part")
                               .getFullPathName().toStdString();
        entry.destination = SxContentPictureCache::fileFor (key).getFullPathName().toStdString();
        entry.folder = folder.getFullPathName().toStdString();
        return true;
    }

    /** Writes the entry under its temporary name and renames it into place; true when it
        is there. Only system calls: safe in a child process forked from many threads. */
    bool writePrepared (const PreparedEntry& entry)
    {
        const int fd = ::open (entry.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

        if (fd < 0)
            return false;

        // Locked until renamed, so no sweep takes it for one a killed run left (see
        // removeAbandonedTemporaries); the lock goes with the descriptor. Where the
        // system has no such locks, no sweep can lock it either, and it is written all
        // the same. Not synced: a file whose pages were lost fails its checksum and is a
        // miss.
        (void) ::flock (fd, LOCK_EX | LOCK_NB);
        const bool written = writeAll (fd, entry.head.data(), entry.head.size())
                              && writeAll (fd, entry.pixels, entry.pixelBytes);
        const bool renamed = written && std::rename (entry.temporary.c_str(), entry.destination.c_str()) == 0;

        if (! renamed)
            ::unlink (entry.temporary.c_str());

        ::close (fd);
        return renamed;
    }

    void store (const juce::String& key, uint32_t channels, int width, int height, const uint8_t* pixels,
                uint64_t checksum)
    {
        PreparedEntry entry;

        if (prepare (key, channels, width, height, pixels, checksum, entry) && writePrepared (entry))
            keepFolderBounded (juce::File (entry.folder));
    }
}

namespace
{
    /** Stores pictures on a thread of its own, so that a run which decodes a picture for
        the first time does not wait for its copy on disk. Pictures wait in a short queue
        (a longer one drops what comes); what is queued is written before the process
        ends. */
    class BackgroundWriter
    {
    public:
        struct Job
        {
            juce::String key;
            uint32_t channels = 4;
            int width = 0, height = 0;
            const uint8_t* pixels = nullptr;
            uint64_t checksum = 0;                      // of the pixels as handed over
            std::shared_ptr<const void> keepAlive;      // holds the pixels until written
        };

        static BackgroundWriter& get()
        {
            static BackgroundWriter writer;
            return writer;
        }

        ~BackgroundWriter()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                ending = true;
            }

            wake.notify_all();

            if (thread.joinable())
                thread.join();
        }

        void add (Job job)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);

                if (ending || jobs.size() >= maximumQueued)
                    return;

                jobs.push_back (std::move (job));

                if (! thread.joinable())
                    thread = std::thread ([this] { run(); });
            }

            wake.notify_all();
        }

        void waitUntilIdle()
        {
            std::unique_lock<std::mutex> guard (lock);
            idle.wait (guard, [this] { return jobs.empty() && ! busy; });
        }

        /** Takes the pictures not yet begun (the writer finishes the one it is writing
            first), leaving the queue empty; later pictures are still taken as usual. */
        std::deque<Job> takeWaiting()
        {
            std::unique_lock<std::mutex> guard (lock);
            handingOver = true;     // the writer begins no other picture meanwhile
            idle.wait (guard, [this] { return ! busy; });
            std::deque<Job> waiting;
            waiting.swap (jobs);
            handingOver = false;
            return waiting;
        }

    private:
        static constexpr size_t maximumQueued = 8;

        void run()
        {
            std::unique_lock<std::mutex> guard (lock);

            for (;;)
            {
                wake.wait (guard, [this] { return ending || (! jobs.empty() && ! handingOver); });

                if (jobs.empty())
                    break;

                auto job = std::move (jobs.front());
                jobs.pop_front();
                busy = true;
                guard.unlock();

                store (job.key, job.channels, job.width, job.height, job.pixels, job.checksum);
                job.keepAlive.reset();

                guard.lock();
                busy = false;
                idle.notify_all();
            }

            idle.notify_all();
        }

        std::mutex lock;
        std::condition_variable wake, idle;
        std::deque<Job> jobs;
        bool busy = false, ending = false, handingOver = false;
        std::thread thread;
    };

    /** A colour picture whose pixels belong to a shared decoded picture (which the
        background writer may still be storing). */
    class SharedRgbaPicture  : public SxImageRgbaBytes
    {
    public:
        explicit SharedRgbaPicture (std::shared_ptr<SxImageRgbaBytes> p) noexcept
            : SxImageRgbaBytes (p->width, p->height, reinterpret_cast<uint32_t*> (p->getLinePointer (0))),
              owner (std::move (p))
        {
        }

    private:
        std::shared_ptr<SxImageRgbaBytes> owner;
    };
}

//==============================================================================
juce::File SxContentPictureCache::getFolder()
{
    {
        auto& s = state();
        const std::lock_guard<std::mutex> guard (s.lock);

        if (s.folderOverride != juce::File())
            return s.folderOverride;
    }

    juce::File base;

    if (const char* xdg = std::getenv ("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        base = juce::File (juce::CharPointer_UTF8 (xdg));
    else
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");

    const auto name = SxAppHost::applicationName();

    if (base == juce::File() || name.isEmpty())
        return {};

    return base.getChildFile (name).getChildFile ("ContentPictures");
}

void SxContentPictureCache::setFolder (const juce::File& folder)
{
    auto& s = state();
    const std::lock_guard<std::mutex> guard (s.lock);
    s.folderOverride = folder;
}

void SxContentPictureCache::setEnabled (bool enabled)
{
    cacheEnabled();     // the environment's word is taken first, so this one stays

    auto& s = state();
    const std::lock_guard<std::mutex> guard (s.lock);
    s.enabled = enabled;
}

juce::File SxContentPictureCache::fileFor (const juce::String& key)
{
    const auto folder = getFolder();
    return folder == juce::File() ? juce::File()
                                  : folder.getChildFile (juce::String::toHexString ((juce::int64) nameHash (key)).paddedLeft ('0', 16) + ".pix");
}

namespace
{
    /** Once for each folder a process uses, before its first entry is looked up or
        written: temporaries left by killed runs go at the next start. */
    void sweepFolderOnce()
    {
        const auto folder = SxContentPictureCache::getFolder();

        if (folder == juce::File())
            return;

        {
            auto& s = state();
            const std::lock_guard<std::mutex> guard (s.lock);

            if (s.sweptFolder == folder.getFullPathName())
                return;

            s.sweptFolder = folder.getFullPathName();
        }

        removeAbandonedTemporaries (folder.getFullPathName().toStdString());
    }

    /** Each read asks for this much and sums it while it is still in the processor's
        cache (a multiple of 32, as the checksum's pieces must be). */
    constexpr size_t readPiece = (size_t) 256 << 10;

    /** The pixels of the valid entry stored under the key, read into memory of their own
        (from SxPixelMemory::allocateToFill, for the caller to release) and checked there;
        null on a miss. The entry is read, never mapped: what its file goes through
        afterwards (cut short, written over in place, by a cleaner or a sync tool of the
        same user) cannot reach a picture in use, and the bytes checked are the bytes
        used. */
    uint8_t* readEntry (const juce::String& key, uint32_t channels, int& width, int& height)
    {
        if (! cacheEnabled())
            return nullptr;

        sweepFolderOnce();
        const auto file = SxContentPictureCache::fileFor (key);

        if (file == juce::File())
            return nullptr;

        // Bounded by maximumEntryBytes; a link, a FIFO or anything but a regular file is a miss.
        const auto input = SxFileRead::openFileStream (file, SxContentPictureCache::maximumEntryBytes, nullptr,
                                                       SxFileRead::Links::refuse);
        uint8_t head[headerBytes];

        if (input == nullptr || input->read (head, (int) headerBytes) != (int) headerBytes
             || std::memcmp (head, magic, sizeof (magic)) != 0 || readLittle32 (head + 8) != channels)
            return nullptr;

        const auto w = readLittle32 (head + 12), h = readLittle32 (head + 16), keyLength = readLittle32 (head + 20);
        const auto* keyBytes = key.toRawUTF8();

        if (keyLength > maximumKeyBytes || keyLength != (uint32_t) std::strlen (keyBytes)
             || std::memcmp (head + fixedHeaderBytes, keyBytes, keyLength) != 0
             || ! sxIsValidImageSize ((int64_t) w, (int64_t) h))
            return nullptr;

        const uint64_t pixelBytes = (uint64_t) w * (uint64_t) h * channels;

        if ((uint64_t) input->getTotalLength() != headerBytes + pixelBytes)
            return nullptr;

        std::unique_ptr<uint8_t, SxPixelMemory::Release> pixels (static_cast<uint8_t*> (SxPixelMemory::allocateToFill ((size_t) pixelBytes)));

        if (pixels == nullptr)
            return nullptr;

        Checksum sum;

        for (size_t at = 0; at < (size_t) pixelBytes;)
        {
            const auto n = (int) std::min (readPiece, (size_t) pixelBytes - at);

            // Cut short meanwhile: a miss.
            if (input->read (pixels.get() + at, n) != n)
                return nullptr;

            sum.add (pixels.get() + at, (size_t) n);
            at += (size_t) n;
        }

        if (sum.result() != readLittle64 (head + 24))
            return nullptr;

        width = (int) w;
        height = (int) h;
        return pixels.release();
    }
}

SxImageRgbaBytes* SxContentPictureCache::findColour (const juce::String& key)
{
    int w = 0, h = 0;
    auto* pixels = readEntry (key, 4, w, h);

    if (pixels == nullptr)
        return nullptr;

    auto* picture = new SxImageRgbaBytes();
    picture->pixels = reinterpret_cast<SxPixel*> (pixels);
    picture->width = w;
    picture->height = h;
    picture->ownsPixels = true;
    return picture;
}

SxImageAlphaByte* SxContentPictureCache::findGrey (const juce::String& key)
{
    int w = 0, h = 0;
    auto* pixels = readEntry (key, 1, w, h);

    if (pixels == nullptr)
        return nullptr;

    auto* picture = new SxImageAlphaByte();
    picture->data = pixels;
    picture->width = w;
    picture->height = h;
    return picture;
}

SxImageRgbaBytes* SxContentPictureCache::storeColour (const juce::String& key, SxImageRgbaBytes* picture)
{
    if (picture == nullptr || picture->isNull() || key.isEmpty() || ! cacheEnabled())
        return picture;

    std::shared_ptr<SxImageRgbaBytes> shared (picture);
    BackgroundWriter::Job job;
    job.key = key;
    job.channels = 4;
    job.width = picture->width;
    job.height = picture->height;
    job.pixels = reinterpret_cast<const uint8_t*> (picture->getLinePointer (0));
    job.checksum = checksumOf (job.pixels, (size_t) job.width * (size_t) job.height * 4);
    job.keepAlive = shared;
    BackgroundWriter::get().add (std::move (job));
    return new SharedRgbaPicture (std::move (shared));
}

void SxContentPictureCache::storeGrey (const juce::String& key, const SxImageAlphaByte& picture)
{
    if (picture.isNull() || key.isEmpty() || ! cacheEnabled())
        return;

    const size_t bytes = (size_t) picture.width * (size_t) picture.height;
    auto copy = std::shared_ptr<uint8_t> (new uint8_t[bytes], std::default_delete<uint8_t[]>());
    std::memcpy (copy.get(), picture.getLinePointer (0), bytes);

    BackgroundWriter::Job job;
    job.key = key;
    job.channels = 1;
    job.width = picture.width;
    job.height = picture.height;
    job.pixels = copy.get();
    job.checksum = checksumOf (job.pixels, bytes);
    job.keepAlive = std::move (copy);
    BackgroundWriter::get().add (std::move (job));
}

void SxContentPictureCache::waitForWrites()
{
    BackgroundWriter::get().waitUntilIdle();
}

namespace
{
    /** Writes the entries, then keeps their folder within its bound when any was written. */
    void writeAllPrepared (const std::vector<PreparedEntry>& entries)
    {
        bool any = false;

        for (const auto& entry : entries)
            any = writePrepared (entry) || any;

        if (any)
            keepFolderBounded (juce::File (entries.front().folder));
    }
}

int SxContentPictureCache::finishWritesApart()
{
    auto waiting = BackgroundWriter::get().takeWaiting();
    std::vector<PreparedEntry> entries;

    for (auto& job : waiting)
    {
        PreparedEntry entry;

        if (prepare (job.key, job.channels, job.width, job.height, job.pixels, job.checksum, entry))
            entries.push_back (std::move (entry));
    }

    if (entries.empty())
        return 0;

    // The child has this thread only. Everything it writes is worked out above, so the
    // writing itself is system calls alone; only the folder's upkeep at its end lists
    // files through the framework, which holds no lock another thread could have kept.
    const auto child = ::fork();

    if (child == 0)
    {
        // Nothing of the caller's waits on the child: the standard streams (a pipe a
        // script reads to its end) are let go at once, and the child yields to any work.
        const int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

        for (int fd = 0; fd <= 2; ++fd)
            if (devNull >= 0)
                ::dup2 (devNull, fd);

        ::setpriority (PRIO_PROCESS, 0, 10);

        // Never left hanging on a full or stalled disk: it is only a cache.
        ::alarm (120);

        writeAllPrepared (entries);

        ::_exit (0);
    }

    if (child < 0)
    {
        // No process to hand them to: they are written here after all.
        writeAllPrepared (entries);

        return -1;
    }

    return (int) child;
}
