/*
 * Holds named images in one vector under one critical section, so lookups may come from any
 * thread, while a message-thread timer purges the entries that only the cache references and that
 * have sat idle for the hold time. Once purge or clear empties the vector, the timer stops, so an
 * idle cache costs no callbacks.
 */
#include "SxNamedImageCache.h"

SxNamedImageCache::SxNamedImageCache() = default;

SxNamedImageCache::~SxNamedImageCache()
{
    // Stopped before the members go, so no callback purges a vector that is being destroyed.
    stopTimer();
}

juce::Image SxNamedImageCache::getFromName (const juce::String& name)
{
    if (name.isEmpty())
        return {};

    const juce::ScopedLock sl (lock);

    // Walking backwards makes the latest add of a repeated name win.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
    {
        if (e->name == name)
        {
            e->lastUse = juce::Time::getMillisecondCounter();
            return e->image;
        }
    }

    return {};
}

void SxNamedImageCache::add (const juce::Image& image, const juce::String& name)
{
    if (! image.isValid() || name.isEmpty())
        return;

    const juce::ScopedLock sl (lock);
    entries.push_back ({ name, image, juce::Time::getMillisecondCounter() });

    // The async lambda checks again under the lock, because a clear or purge in between may have
    // emptied the cache, or another queued call may already have started the timer.
    if (! isTimerRunning())
    {
        // Timers belong to the message thread; a worker's add leaves the start to it.
        if (juce::MessageManager::existsAndIsCurrentThread())
            startTimer (purgeIntervalMs);
        else
            juce::MessageManager::callAsync ([] { auto& c = getInstance(); const juce::ScopedLock l (c.lock);
                                                  if (! c.entries.empty() && ! c.isTimerRunning()) c.startTimer (purgeIntervalMs); });
    }
}

void SxNamedImageCache::release (const juce::String& name)
{
    if (name.isEmpty())
        return;

    // Declared before the lock, so it is destroyed after the lock is released and the images'
    // pixels are freed outside it.
    std::vector<Entry> released;   // the images die after the lock is let go
    const juce::ScopedLock sl (lock);

    for (auto e = entries.begin(); e != entries.end();)
    {
        if (e->name == name)
        {
            released.push_back (std::move (*e));
            e = entries.erase (e);
        }
        else
        {
            ++e;
        }
    }
}

void SxNamedImageCache::clear()
{
    const juce::ScopedLock sl (lock);
    entries.clear();
    stopTimer();
}

int SxNamedImageCache::size() const
{
    const juce::ScopedLock sl (lock);
    return (int) entries.size();
}

void SxNamedImageCache::setHoldTime (int ms)
{
    const juce::ScopedLock sl (lock);
    holdMs = juce::jmax (0, ms);
}

bool SxNamedImageCache::isPurging() const
{
    const juce::ScopedLock sl (lock);
    return isTimerRunning();
}

void SxNamedImageCache::purge()
{
    const juce::ScopedLock sl (lock);
    const auto now = juce::Time::getMillisecondCounter();

    for (auto e = entries.begin(); e != entries.end();)
    {
        // A reference count of one: only this entry still holds the pixels.
        if (e->image.getReferenceCount() <= 1 && now - e->lastUse >= (juce::uint32) holdMs)
            e = entries.erase (e);
        else
            ++e;
    }

    if (entries.empty())
        stopTimer();
}

void SxNamedImageCache::timerCallback()
{
    purge();
}

namespace
{
    struct NamedImageCacheHolder  : juce::DeletedAtShutdown
    {
        // Clearing the pointer lets the singleton machinery forget the holder being deleted.
        ~NamedImageCacheHolder() override      { clearSingletonInstance(); }

        SxNamedImageCache cache;

        JUCE_DECLARE_SINGLETON (NamedImageCacheHolder, false)
    };

    JUCE_IMPLEMENT_SINGLETON (NamedImageCacheHolder)
}

SxNamedImageCache& SxNamedImageCache::getInstance()
{
    return NamedImageCacheHolder::getInstance()->cache;
}
