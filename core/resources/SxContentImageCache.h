#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    A small cache of images decoded from the content archive, by key, so a picture
    asked for again is neither read nor decoded a second time.

    Ownership: the cache holds one reference to every image it lists. add() takes over
    the caller's reference when it accepts the image; find() hands out the cached
    pointer without a reference of its own, so a caller that keeps an image beyond the
    next clear() retains it. clear(), the expiry timer and the destructor release
    every listed image exactly once.

    When expiry is enabled, each use restarts a timer; when it runs out the cache
    empties itself. Expiry is off after construction.

    All operations take the cache's lock, so cached loaders may run on several threads.
*/
template <typename ImageType>
class SxContentImageCacheBase : public juce::MultiTimer
{
public:
    SxContentImageCacheBase() = default;
    ~SxContentImageCacheBase() override;

    /** The image stored under key, or null; a hit restarts the expiry timer. */
    ImageType* find (const juce::String& key);

    /** Lists the image under key and takes over the caller's reference. When the key is
        already present nothing changes, the image stays with the caller, and the
        result is false. */
    bool add (ImageType* image, const juce::String& key);

    /** Stops the timer and releases every image. */
    void clear();

    /** Enables or disables emptying after ms milliseconds without use. */
    void setExpiry (bool enabled, int ms);

    /** The number of images listed. */
    int size() const;

    /** Timer 0 is the expiry timer: it empties the cache. */
    void timerCallback (int timerId) override;

private:
    void restartExpiryLocked();

    juce::CriticalSection lock;
    int expiryEnabled = 0;
    int expiryMs = 10000;
    std::vector<juce::String> names;
    std::vector<ImageType*> images;

    JUCE_DECLARE_NON_COPYABLE (SxContentImageCacheBase)
};

/** Cache of colour images. */
class SxColorImageCache : public SxContentImageCacheBase<SxImageRgbaBytes> {};

/** Cache of grey images. */
class SxGrayImageCache : public SxContentImageCacheBase<SxImageAlphaByte> {};

//==============================================================================
/** The cache key of a group and entry name, unambiguous for every pair of texts
    (("ab", "c") and ("a", "bc") differ). */
juce::String contentCacheKey (const juce::String& group, const juce::String& name);

/** The colour image of a content entry from the process-wide colour cache, decoded
    and cached on the first request; null when there is none. The image belongs to
    the cache (see SxContentImageCacheBase). */
SxImageRgbaBytes* loadContentImageCached (const juce::String& group, const juce::String& name);

/** The grey image ((R + G + B) / 3) of a content entry from the process-wide grey cache. */
SxImageAlphaByte* loadContentAlphaImageCached (const juce::String& group, const juce::String& name);

/** The process-wide caches behind the cached loaders, made on first use and released
    at the framework's shutdown. */
SxColorImageCache& getContentColorImageCache();
SxGrayImageCache& getContentGrayImageCache();
