#pragma once

#include "core/images/SxImage.h"

/**
    Content pictures kept decoded on disk, in the user's cache folder, so that a run
    whose picture was decoded before does not decode it again.

    Each entry is one file named after a hash of its key; the key (the archive's
    identity, the entry, the size it was decoded at) is stored in the file and compared
    on reading, with the pixels' checksum, so an entry of another archive, a cut or
    damaged file or one of a hash collision is never taken: it is a miss, and the
    picture is decoded as if nothing were cached. An entry is read into memory of its
    own and checked there, never mapped: another process of the user (a cleaner, a sync
    tool) may cut a file short or write over it at any moment, and a mapped file cut
    short kills the process that touches it, written over it changes the picture under
    the render. Files are written 0600 under a temporary name, locked while written,
    and renamed into place; a temporary that nobody holds locked was left by a killed
    run and is removed when a later process first uses the folder. The folder is made
    0700 and kept below maximumFolderBytes by removing the oldest entries.
*/
namespace SxContentPictureCache
{
    /** What the folder may hold in all; older entries go first. */
    constexpr juce::int64 maximumFolderBytes = (juce::int64) 384 << 20;

    /** The largest entry read back: a picture of the image cap's order. */
    constexpr juce::int64 maximumEntryBytes = (juce::int64) 512 << 20;

    /** $XDG_CACHE_HOME (when an absolute path), else ~/.cache, then the application's
        name and "ContentPictures"; an empty File when the cache is switched off. */
    juce::File getFolder();

    /** Tests and tools: another folder, or an empty File to go back to the usual one. */
    void setFolder (const juce::File& folder);

    /** Switches the cache on or off for the whole process (on by default, off when the
        environment variable OSTRELLE_CONTENT_CACHE is "0"). */
    void setEnabled (bool enabled);

    /** The colour picture stored under the key (read from its file, owned by the
        caller), or null. */
    SxImageRgbaBytes* findColour (const juce::String& key);

    /** The grey picture stored under the key (owned by the caller), or null. */
    SxImageAlphaByte* findGrey (const juce::String& key);

    /** Stores the picture under the key on a background thread; failures are silent (it
        is only a cache). Takes the picture and returns the one to use in its place (the
        same pixels, kept alive until they are written), or the picture itself when
        nothing is stored. The pixels' checksum is taken here: should the caller draw on
        the picture before it is written, the entry fails its check and is never read. */
    SxImageRgbaBytes* storeColour (const juce::String& key, SxImageRgbaBytes* picture);

    /** Stores a copy of the grey picture under the key on the background thread. */
    void storeGrey (const juce::String& key, const SxImageAlphaByte& picture);

    /** Waits until every picture handed to the store so far is on disk (or failed). The
        process waits for them at its end anyway. */
    void waitForWrites();

    /** For a process about to end: the pictures whose copies are not yet on disk are
        written by a child process of low priority, and this returns at once (the caller
        may exit; the child lets go of its standard streams). A picture being written when
        this is called is finished first. Returns the child's process id, 0 when nothing
        was waiting, -1 when no child could be made (they were written here). */
    int finishWritesApart();

    /** The file an entry of that key lives in (whether or not it exists). */
    juce::File fileFor (const juce::String& key);
}
