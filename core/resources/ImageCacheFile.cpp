/*
 * Keeps named images in a process-wide memory cache, backed by one file per name in an
 * application-data folder. A name becomes a file name by percent-encoding every byte that is not a
 * letter, digit, '-' or '_', then adding ".jpg". The files themselves hold the raw JRA format and
 * are recognised by content when read. A singleton Pimpl, created on first use, holds the
 * in-memory items under a lock, and its timer drops items nothing else references once they have
 * been idle past the timeout. getFromCache tries memory first, then the file, and puts a decoded
 * file image back into memory; cache files are deleted when the singleton is created and again
 * when it is destroyed.
 */
#include "ImageCacheFile.h"
#include "core/storage/SxSafeFile.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/util/SxAppHost.h"

namespace juce
{
    namespace
    {
        constexpr const char* cacheExtension = ".jpg";
        constexpr int maxMappedNameLength = 200;
        constexpr int cacheTimerPeriodMs = 2000;

        bool isKeptCharacter (juce_wchar c) noexcept
        {
            // Only ASCII letters and digits pass, so every non-ASCII byte gets encoded.
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        }

        /** The reversible file-name form of a cache name; empty when there is none. */
        String fileNameFor (const String& name)
        {
            if (name.isEmpty())
                return {};

            String mapped;
            const char* hex = "0123456789ABCDEF";

            // This walks UTF-8 bytes, so a multi-byte character becomes several %XX groups; for
            // example, "a b" maps to "a%20b.jpg".
            for (auto* p = name.toRawUTF8(); *p != 0; ++p)
            {
                const auto byte = (uint8) *p;

                if (isKeptCharacter (byte))
                    mapped << (char) byte;
                else
                    mapped << '%' << hex[byte >> 4] << hex[byte & 15];

                // A stem longer than 200 characters yields an empty result, so that name gets no
                // file and lives in memory only.
                if (mapped.length() > maxMappedNameLength)
                    return {};
            }

            return mapped + cacheExtension;
        }

        /** True for file names that fileNameFor can produce. */
        bool isCacheFileName (const String& fileName)
        {
            if (! fileName.endsWith (cacheExtension))
                return false;

            const auto stem = fileName.dropLastCharacters ((int) strlen (cacheExtension));
            // Only characters that fileNameFor can emit are accepted, which keeps clearCacheFolder
            // from deleting files that are not cache files. The digits after '%' are not checked.
            return stem.isNotEmpty() && stem.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_%");
        }

        /** Writes the image in the raw format (fast, lossless, recognised by content when
            read back); false when it could not be written. */
        bool writeCacheFile (const Image& image, const File& file)
        {
            bool ok = false;

            {
                // Application data: private (0600), and a full disk is a failed write.
                SxSafeFile::FileStream out (file, 16384);
                ok = out.openedOk() && RAWJuceImageFormat().writeImageToStream (image, out);
                // finish() is evaluated before ok, so it runs even when the write failed; an empty
                // result counts as success.
                ok = out.finish().isEmpty() && ok;
            }

            if (! ok)
                file.deleteFile();      // no half-written file to be read back later

            return ok;
        }

        Image readCacheFile (const File& file)
        {
            return SxImageFormats::loadFrom (file);
        }
    }

    //==============================================================================
    class ImageCacheFile::Pimpl : private Timer, private DeletedAtShutdown
    {
    public:
        Pimpl()
        {
            // Leftover cache files from an earlier instance are removed so stale images are never
            // read.
            ImageCacheFile::clearCacheFolder();
        }

        ~Pimpl() override
        {
            stopTimer();
            ImageCacheFile::clearCacheFolder();

            const ScopedLock sl (instanceLock());

            // The pointer may already be null because destroy() cleared it. When deletion comes
            // through DeletedAtShutdown instead, this line is what clears it.
            if (instance == this)
                instance = nullptr;
        }

        static Pimpl& getInstance()
        {
            const ScopedLock sl (instanceLock());

            if (instance == nullptr)
                instance = new Pimpl();

            return *instance;
        }

        static void destroy()
        {
            Pimpl* p = nullptr;

            {
                const ScopedLock sl (instanceLock());
                // The pointer is detached under the lock and deleted outside it, so the
                // destructor's folder clearing does not run while this function holds
                // instanceLock.
                std::swap (p, instance);
            }

            delete p;
        }

        Image getFromMemory (const String& name)
        {
            const ScopedLock sl (lock);

            // The search runs newest first, because addToMemory does not remove duplicates and the
            // latest item added for a name should win.
            for (int i = images.size(); --i >= 0;)
                if (images.getUnchecked (i)->name == name)
                    return images.getUnchecked (i)->image;

            return {};
        }

        void addToMemory (const Image& image, const String& name)
        {
            const ScopedLock sl (lock);

            // The timer runs only while items exist; timerCallback stops it once the list is
            // empty.
            if (! isTimerRunning())
                startTimer (cacheTimerPeriodMs);

            images.add (new Item { image, 0, Time::getApproximateMillisecondCounter(), name });
        }

        void releaseUnused()
        {
            const ScopedLock sl (lock);

            for (int i = images.size(); --i >= 0;)
            {
                const auto& image = images.getUnchecked (i)->image;

                // A reference count of 1 or less means only this cache holds the image.
                if (! image.isValid() || image.getReferenceCount() <= 1)
                    images.remove (i);
            }
        }

        void setTimeout (int ms)
        {
            const ScopedLock sl (lock);
            cacheTimeout = ms;
        }

        struct Item
        {
            Image image;
            int64 hashCode;
            uint32 lastUseTime;
            String name;
        };

    private:
        void timerCallback() override
        {
            const ScopedLock sl (lock);
            const auto now = Time::getApproximateMillisecondCounter();

            for (int i = images.size(); --i >= 0;)
            {
                // With the default 2000 ms timeout, an item last used at 10000 is dropped once now
                // exceeds 12000. Images still referenced elsewhere get their time refreshed, so
                // idleness counts from roughly when the last outside reference went away.
                auto* item = images.getUnchecked (i);

                if (item->image.getReferenceCount() > 1)
                    item->lastUseTime = now;
                else if (now > item->lastUseTime + (uint32) cacheTimeout || now < item->lastUseTime - 1000)
                    images.remove (i);      // idle long enough, or the counter has wrapped
            }

            if (images.isEmpty())
                stopTimer();
        }

        static CriticalSection& instanceLock()
        {
            static CriticalSection l;
            return l;
        }

        // The idle time in milliseconds before an unreferenced item is dropped; setTimeout changes
        // it.
        int cacheTimeout = 2000;
        OwnedArray<Item> images;
        CriticalSection lock;

        static Pimpl* instance;

        JUCE_DECLARE_NON_COPYABLE (Pimpl)
    };

    ImageCacheFile::Pimpl* ImageCacheFile::Pimpl::instance = nullptr;

    //==============================================================================
    File ImageCacheFile::getCacheFolder()
    {
        return SxAppHost::applicationDataFolder().getChildFile ("ImageCache");
    }

    File ImageCacheFile::getCacheFile (const String& name)
    {
        const auto fileName = fileNameFor (name);

        if (fileName.isEmpty())
            return {};

        const auto folder = getCacheFolder();

        // A non-empty result is an error message, and in that case the name gets no file.
        if (SxSafeFile::makePrivateFolder (folder).isNotEmpty())
            return {};

        return folder.getChildFile (fileName);
    }

    void ImageCacheFile::clearCacheFolder()
    {
        const auto folder = getCacheFolder();

        if (! folder.isDirectory())
            return;

        // Only names in the cache-file form are deleted, and symlinks are not followed. The folder
        // itself is removed only if nothing is left inside it.
        for (const auto& f : folder.findChildFiles (File::findFiles, false, "*", File::FollowSymlinks::no))
            if (isCacheFileName (f.getFileName()))
                f.deleteFile();

        if (folder.findChildFiles (File::findFilesAndDirectories, false, "*", File::FollowSymlinks::no).isEmpty())
            folder.deleteFile();
    }

    void ImageCacheFile::addImageToCache (const Image& image, const String& name)
    {
        if (! image.isValid())
            return;

        auto& pimpl = Pimpl::getInstance();
        const auto file = getCacheFile (name);

        if (file != File())
        {
            // The old file is removed first so a stale image for this name cannot outlive a failed
            // write.
            file.deleteFile();
            writeCacheFile (image, file);   // a failed write leaves the image in memory only
        }

        // The image goes into memory whether or not the file was written.
        pimpl.addToMemory (image, name);
    }

    Image ImageCacheFile::getFromCache (const String& name)
    {
        if (name.isEmpty())
            return {};

        auto& pimpl = Pimpl::getInstance();
        auto image = pimpl.getFromMemory (name);

        if (image.isValid())
            return image;

        const auto file = getCacheFile (name);

        // An empty File means the name has no file form or the folder could not be made.
        if (file == File() || ! file.existsAsFile())
            return {};

        // The format is chosen by content, so the ".jpg" extension plays no part in decoding.
        image = readCacheFile (file);

        if (image.isValid())
            pimpl.addToMemory (image, name);

        return image;
    }

    // Each of these three calls creates the singleton if it does not exist yet, except
    // deleteInstance, which only destroys an existing one.
    void ImageCacheFile::setCacheTimeout (int millisecs)     { Pimpl::getInstance().setTimeout (millisecs); }
    void ImageCacheFile::releaseUnusedImages()                { Pimpl::getInstance().releaseUnused(); }
    void ImageCacheFile::deleteInstance()                     { Pimpl::destroy(); }
}
