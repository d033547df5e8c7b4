/*
 * Checks the in-memory image caches that sit in front of the content archive. The fixture writes a
 * small two-entry archive to a temporary file, points the content loader at it, and empties both
 * global caches before and after each test. The tests then cover four things: a repeated request
 * is answered by the cache alone, keys built from different group and name splits stay distinct,
 * `add` and `clear` keep their ownership rules, and use restarts the expiry timer while expiry
 * empties the cache.
 */
#include <gtest/gtest.h>

#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "core/resources/SxContentImageCache.h"

namespace
{
    // Builds a 2x2 picture of one colour, encoded as PNG, so each entry can be told apart by its
    // red value (30 or 200).
    juce::MemoryBlock pngOf (juce::Colour c)
    {
        juce::Image image (juce::Image::ARGB, 2, 2, true);
        image.clear (image.getBounds(), c);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    struct ContentCacheTest : ::testing::Test
    {
        juce::TemporaryFile temp { ".bin" };

        void SetUp() override
        {
            SxContentArchiveWriter w;
            // Together with the next entry, "ab"+"c" and "a"+"bc" spell the same characters, so a
            // key that only joined group and name would collide.
            w.addEntry ("ab", "c.png", pngOf (juce::Colour (30, 60, 90)));
            w.addEntry ("a", "bc.png", pngOf (juce::Colour (200, 100, 0)));
            ASSERT_TRUE (w.writeTo (temp.getFile()));
            setContentArchiveFile (temp.getFile());
            // The caches are global, so entries left by an earlier test could otherwise answer
            // this one.
            getContentColorImageCache().clear();
            getContentGrayImageCache().clear();
        }

        void TearDown() override
        {
            getContentColorImageCache().clear();
            getContentGrayImageCache().clear();
            // Cleared so no later test reads this temporary file, which goes away with the
            // fixture.
            setContentArchiveFile ({});
        }
    };
}

TEST_F (ContentCacheTest, SecondRequestComesFromTheCache)
{
    auto* first = loadContentImageCached ("ab", "c");
    ASSERT_NE (first, nullptr);

    // With the archive gone, only the cache can answer.
    setContentArchiveFile (temp.getFile().getSiblingFile ("absent.bin"));
    // The archive now points at a file that does not exist, so an equal pointer can only come from
    // the cache.
    EXPECT_EQ (loadContentImageCached ("ab", "c"), first);
    EXPECT_EQ (getContentColorImageCache().size(), 1);
    // After two lookups the count is still 1, so the cache holds the only reference and the
    // returned pointer is borrowed.
    EXPECT_EQ (first->getReferenceCount(), 1);
    // A miss stores nothing, so the size stays 1.
    EXPECT_EQ (loadContentImageCached ("ab", "missing"), nullptr);
    EXPECT_EQ (getContentColorImageCache().size(), 1);
}

TEST_F (ContentCacheTest, GroupAndNameSplitsDoNotCollide)
{
    auto* abc1 = loadContentImageCached ("ab", "c");
    auto* abc2 = loadContentImageCached ("a", "bc");
    ASSERT_NE (abc1, nullptr);
    ASSERT_NE (abc2, nullptr);
    EXPECT_NE (abc1, abc2);
    EXPECT_EQ (abc1->getPixel (0, 0).r, 30);
    EXPECT_EQ (abc2->getPixel (0, 0).r, 200);
    EXPECT_NE (contentCacheKey ("ab", "c"), contentCacheKey ("a", "bc"));
    // A separator character inside a group or a name must still not make two different pairs
    // produce the same key.
    EXPECT_NE (contentCacheKey ("1:a", "b"), contentCacheKey ("1", ":ab"));

    auto* grey = loadContentAlphaImageCached ("a", "bc");
    ASSERT_NE (grey, nullptr);
    // The alpha loader gives the mean of red, green and blue: (200 + 100 + 0) / 3 = 100.
    EXPECT_EQ (grey->getValue (1, 1), (200 + 100 + 0) / 3);
    EXPECT_EQ (loadContentAlphaImageCached ("a", "bc"), grey);
}

TEST (ContentCacheOwnership, AddKeepsTheFirstAndClearReleasesOnce)
{
    SxColorImageCache cache;
    auto* a = new SxImageRgbaBytes (1, 1);
    auto* b = new SxImageRgbaBytes (1, 1);

    // A second `add` under an existing key is refused and the first image stays listed.
    EXPECT_TRUE (cache.add (a, "k"));
    EXPECT_FALSE (cache.add (b, "k"));
    EXPECT_EQ (cache.find ("k"), a);
    // Keys are compared case by case, so "K" misses.
    EXPECT_EQ (cache.find ("K"), nullptr);
    b->release();   // refused: still the caller's

    // With two holders, `clear` releases only the cache's one, leaving a count of 1.
    a->retain();    // a second holder survives the cache
    cache.clear();
    EXPECT_EQ (cache.size(), 0);
    EXPECT_EQ (cache.find ("k"), nullptr);
    EXPECT_EQ (a->getReferenceCount(), 1);
    a->release();

    // The destructor releases what is still listed (leak checks see the rest).
    SxGrayImageCache grey;
    // Not released here; the cache's destructor releases it.
    EXPECT_TRUE (grey.add (new SxImageAlphaByte (1, 1), "g"));
}

TEST (ContentCacheExpiry, UseRestartsTheTimerAndExpiryEmptiesTheCache)
{
    SxColorImageCache cache;
    EXPECT_TRUE (cache.add (new SxImageRgbaBytes (1, 1), "k"));
    // Without an expiry the timer stays idle even when the cache holds an entry.
    EXPECT_FALSE (cache.isTimerRunning (0));

    cache.setExpiry (true, 10000);
    EXPECT_NE (cache.find ("k"), nullptr);
    EXPECT_TRUE (cache.isTimerRunning (0));
    EXPECT_EQ (cache.getTimerInterval (0), 10000);

    // Calling the callback directly stands in for the timer firing.
    cache.timerCallback (0);
    EXPECT_EQ (cache.size(), 0);
    EXPECT_FALSE (cache.isTimerRunning (0));

    // An `add` after expiry counts as use and starts the timer again; turning expiry off then
    // stops it.
    EXPECT_TRUE (cache.add (new SxImageRgbaBytes (1, 1), "k"));
    EXPECT_TRUE (cache.isTimerRunning (0));
    cache.setExpiry (false, 10000);
    EXPECT_FALSE (cache.isTimerRunning (0));
}
