#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
    /**
        An image cache with two levels, in the style of the framework's ImageCache:
        images stay in memory by name for a short while, and every image added is also
        written to a cache folder as a lossless image file, so an image that has left
        memory is read back from disk later in the same run. Files are recognised by
        their content whatever their extension.

        The folder is "ImageCache" inside the application's own data folder. A name
        becomes a file name only through a reversible mapping (letters, digits, '-' and
        '_' stay, every other byte becomes %XX), so names cannot leave the folder or
        collide; names too long to map are cached in memory only. The cache deletes
        only files of its own naming in its own folder: when it is made (the leftovers
        of an earlier run) and when it is destroyed, removing the folder once empty.

        All operations are static over one process-wide instance, made on first use
        and deleted at the framework's shutdown. They may be called from any thread;
        the expiry timer runs on the message thread.
    */
    class ImageCacheFile
    {
    public:
        /** From memory, else from the cache folder, else the null image. */
        static Image getFromCache (const String& name);

        /** Writes a valid image to the cache folder and keeps it in memory. */
        static void addImageToCache (const Image& image, const String& name);

        /** Milliseconds an image that nothing else holds stays in memory (2000 at first). */
        static void setCacheTimeout (int millisecs);

        /** Drops every memory entry that nothing but the cache holds. */
        static void releaseUnusedImages();

        /** The cache file of a name (the folder is created when missing); a default
            File when the name cannot be mapped to a file name. */
        static File getCacheFile (const String& name);

        /** The cache folder (not created here). */
        static File getCacheFolder();

        /** Deletes the cache's own files and then the folder when it is empty. */
        static void clearCacheFolder();

        /** Destroys the process-wide instance now (its files go with it). */
        static void deleteInstance();

        class Pimpl;

    private:
        ImageCacheFile() = delete;
    };
}
