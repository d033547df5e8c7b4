#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    A process-wide cache of framework images by name, for pictures that several
    controls show at once (the thumbnails and faces of the image lists): an image asked
    for by the same name again is shared, not decoded again.

    Entries are kept in the order they were added; a lookup answers the newest entry of
    that name. Every 2000 ms (the timer runs while the cache holds entries) the entries
    that nobody but the cache still holds, and that were not used for the hold time,
    are let go. Releasing a name removes every entry of it at once.

    Every operation takes the cache's lock, so lookups may come from any thread; the
    purge timer runs on the message thread.
*/
class SxNamedImageCache  : private juce::Timer
{
public:
    /** The purge interval in milliseconds. */
    static constexpr int purgeIntervalMs = 2000;

    SxNamedImageCache();
    ~SxNamedImageCache() override;

    /** The image of the most recently added entry of that name (its use time is
        renewed), or a null image; an empty name always gives a null image. */
    juce::Image getFromName (const juce::String& name);

    /** Appends an entry and starts the purge timer when it is not running. A null
        image or an empty name adds nothing. */
    void add (const juce::Image& image, const juce::String& name);

    /** Removes every entry of that name (the image lives on where it is still shown).
        An empty name does nothing. */
    void release (const juce::String& name);

    /** Removes every entry. */
    void clear();

    /** The number of entries. */
    int size() const;

    /** How long an entry held by nobody else survives without use (default 5000 ms). */
    void setHoldTime (int ms);

    /** Whether the purge timer runs. */
    bool isPurging() const;

    /** One purge pass now: what the timer does. */
    void purge();

    /** The process-wide cache, made on first use and deleted at the framework's shutdown. */
    static SxNamedImageCache& getInstance();

private:
    void timerCallback() override;

    struct Entry
    {
        juce::String name;
        juce::Image image;
        juce::uint32 lastUse = 0;
    };

    juce::CriticalSection lock;
    std::vector<Entry> entries;
    int holdMs = 5000;

    JUCE_DECLARE_NON_COPYABLE (SxNamedImageCache)
};
