/*
 * Checks the named image cache: lookup by name, which names and images it accepts, and purging. A
 * purge drops only images that no one else holds and, when a hold time is set, only entries not
 * used within it.
 */
#include <gtest/gtest.h>

#include "core/resources/SxNamedImageCache.h"

namespace
{
    juce::Image solid (juce::Colour c)
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        image.clear (image.getBounds(), c);
        return image;
    }
}

TEST (NamedImageCache, LooksUpTheNewestEntryAndIgnoresNullImagesAndEmptyNames)
{
    SxNamedImageCache cache;
    const auto red = solid (juce::Colours::red), blue = solid (juce::Colours::blue);

    EXPECT_FALSE (cache.getFromName ("a").isValid());
    cache.add (red, "a");
    // Both entries for 'a' are kept, which with 'b' gives the size of 3 below. The null image and
    // the empty name are not added, and lookup returns the newest entry.
    cache.add (blue, "a");
    cache.add (red, "b");
    cache.add ({}, "c");
    cache.add (red, "");

    EXPECT_EQ (cache.size(), 3);
    EXPECT_TRUE (cache.getFromName ("a") == blue);
    EXPECT_TRUE (cache.getFromName ("b") == red);
    EXPECT_FALSE (cache.getFromName ("c").isValid());
    EXPECT_FALSE (cache.getFromName ("").isValid());
    EXPECT_TRUE (cache.isPurging());

    // Releasing a name drops every entry under it, here both 'a' images.
    cache.release ("a");
    cache.release ("");
    EXPECT_EQ (cache.size(), 1);
    EXPECT_FALSE (cache.getFromName ("a").isValid());

    // Released images live on where they are still held.
    EXPECT_EQ (blue.getPixelAt (0, 0), juce::Colours::blue);
}

TEST (NamedImageCache, PurgeLetsGoOnlyOfImagesNobodyElseHolds)
{
    SxNamedImageCache cache;
    cache.setHoldTime (0);

    auto kept = solid (juce::Colours::green);
    cache.add (kept, "shown");
    cache.add (solid (juce::Colours::white), "unused");

    cache.purge();
    EXPECT_EQ (cache.size(), 1);
    EXPECT_TRUE (cache.getFromName ("shown") == kept);

    // Once the last outside holder is gone, the next purge empties the cache and purging stops.
    kept = {};
    cache.purge();
    EXPECT_EQ (cache.size(), 0);
    EXPECT_FALSE (cache.isPurging());
}

TEST (NamedImageCache, EntriesUsedWithinTheHoldTimeSurviveAPurge)
{
    SxNamedImageCache cache;
    cache.setHoldTime (60000);
    cache.add (solid (juce::Colours::white), "recent");
    cache.purge();
    EXPECT_EQ (cache.size(), 1);
    cache.clear();
    EXPECT_EQ (cache.size(), 0);
}
