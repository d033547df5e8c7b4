/*
 * Caches decoded content images by key behind one lock, holding one reference per listed image,
 * and exposes two process-wide instances through cached loaders. A loader builds a key from group
 * and name, returns a hit from find(), or decodes and offers the result to add(); a duplicate from
 * a concurrent decode is dropped in favour of the listed one. Each find() hit or add() restarts
 * the expiry timer when expiry is on, and the timer's run empties the cache through clear().
 */
#include "SxContentImageCache.h"
#include "SxContentArchive.h"
#include "core/images/SxRetained.h"

template <typename ImageType>
SxContentImageCacheBase<ImageType>::~SxContentImageCacheBase()
{
    clear();
}

template <typename ImageType>
void SxContentImageCacheBase<ImageType>::restartExpiryLocked()
{
    // Restarts the countdown from the full expiryMs, so the cache empties only after that long
    // with no use; with expiry off the timer is left alone.
    if (expiryEnabled != 0)
    {
        stopTimer (0);
        startTimer (0, expiryMs);
    }
}

template <typename ImageType>
ImageType* SxContentImageCacheBase<ImageType>::find (const juce::String& key)
{
    // A linear scan over parallel vectors: names[i] and images[i] always describe the same entry.
    const juce::ScopedLock sl (lock);

    for (size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == key)
        {
            restartExpiryLocked();
            return images[i];
        }
    }

    return nullptr;
}

template <typename ImageType>
bool SxContentImageCacheBase<ImageType>::add (ImageType* image, const juce::String& key)
{
    if (image == nullptr)
        return false;

    const juce::ScopedLock sl (lock);

    // The lock is a recursive CriticalSection, so calling find() while holding it does not
    // deadlock.
    if (find (key) != nullptr)
        return false;

    names.push_back (key);
    images.push_back (image);
    restartExpiryLocked();
    return true;
}

template <typename ImageType>
void SxContentImageCacheBase<ImageType>::clear()
{
    // The vectors are swapped out under the lock and released after it is dropped, so release()
    // never runs while the cache lock is held.
    std::vector<ImageType*> released;

    {
        const juce::ScopedLock sl (lock);
        stopTimer (0);
        released.swap (images);
        names.clear();
    }

    for (auto* image : released)
        image->release();
}

template <typename ImageType>
void SxContentImageCacheBase<ImageType>::setExpiry (bool enabled, int ms)
{
    const juce::ScopedLock sl (lock);
    expiryEnabled = enabled ? 1 : 0;
    // A zero or negative ms becomes 1 ms. Enabling does not start the timer; the next hit or add
    // does.
    expiryMs = juce::jmax (1, ms);

    if (! enabled)
        stopTimer (0);
}

template <typename ImageType>
int SxContentImageCacheBase<ImageType>::size() const
{
    const juce::ScopedLock sl (lock);
    return (int) images.size();
}

template <typename ImageType>
void SxContentImageCacheBase<ImageType>::timerCallback (int timerId)
{
    if (timerId == 0)
        clear();
}

// The template's members are defined here, so these two image types are the only ones it can be
// used with.
template class SxContentImageCacheBase<SxImageRgbaBytes>;
template class SxContentImageCacheBase<SxImageAlphaByte>;

//==============================================================================
namespace
{
    /** Both process-wide caches, deleted with the framework's other singletons. */
    struct ContentCaches : juce::DeletedAtShutdown
    {
        // Resets the singleton pointer, so no later getInstance() returns the deleted object.
        ~ContentCaches() override      { clearSingletonInstance(); }

        SxColorImageCache colour;
        SxGrayImageCache grey;

        JUCE_DECLARE_SINGLETON (ContentCaches, false)
    };

    JUCE_IMPLEMENT_SINGLETON (ContentCaches)

    /** Finds or decodes the image; a concurrent decode of the same key keeps the first. */
    template <typename Cache, typename Loader>
    auto loadCached (Cache& cache, const juce::String& group, const juce::String& name, Loader&& load)
    {
        const auto key = contentCacheKey (group, name);

        if (auto* hit = cache.find (key))
            return hit;

        auto* loaded = load (group, name);
        auto image = SxRetained<std::remove_pointer_t<decltype (loaded)>>::adopt (loaded);

        // When add() accepts, release() hands the reference to the cache. When a concurrent decode
        // listed the key first, add() refuses and the holder drops this decode as it leaves scope.
        if (image == nullptr || cache.add (image.get(), key))
            return image.release();

        return cache.find (key);
    }
}

// For example ("ab", "c") gives "2:abc" and ("a", "bc") gives "1:abc".
juce::String contentCacheKey (const juce::String& group, const juce::String& name)
{
    // The group's length first: where the group ends is then never in doubt.
    return juce::String (group.length()) + ":" + group + name;
}

SxColorImageCache& getContentColorImageCache()     { return ContentCaches::getInstance()->colour; }
SxGrayImageCache& getContentGrayImageCache()       { return ContentCaches::getInstance()->grey; }

SxImageRgbaBytes* loadContentImageCached (const juce::String& group, const juce::String& name)
{
    return loadCached (getContentColorImageCache(), group, name, loadContentImage);
}

SxImageAlphaByte* loadContentAlphaImageCached (const juce::String& group, const juce::String& name)
{
    return loadCached (getContentGrayImageCache(), group, name, loadContentAlphaImage);
}
