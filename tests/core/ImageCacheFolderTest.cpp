/*
 * Checks the on-disk image cache kept in the "ImageCache" folder under the test's app folder. An
 * added image is held in memory and also written to "<name>.jpg", which holds JRA-format data.
 * Once nothing else holds an image, releaseUnusedImages drops it from memory and the next
 * getFromCache reads it back from its file. The tests also check how names become file names, and
 * that creating or deleting the singleton removes only the cache's own files. Each test ends by
 * deleting the singleton, so the next test starts with a new instance.
 */
#include <gtest/gtest.h>

#include "core/resources/ImageCacheFile.h"
#include "TempAppFolderHost.h"

using juce::ImageCacheFile;

namespace
{
    struct ImageCacheFolderTest : TempAppFolderHost
    {
        // Only the path of the cache folder; the fixture doesn't create it, and several tests
        // check whether it exists.
        juce::File folder = appFolder.getChildFile ("ImageCache");

        // The singleton is deleted before the base teardown. That runs the instance's own cleanup
        // while its folder still exists, and the next test gets a new instance.
        void TearDown() override
        {
            ImageCacheFile::deleteInstance();
            TempAppFolderHost::TearDown();
        }

        // The image is created uncleared and then filled with c, so every pixel has a known
        // colour, e.g. solid (4, 3, …) gives 12 equal pixels.
        static juce::Image solid (int w, int h, juce::Colour c)
        {
            juce::Image image (juce::Image::ARGB, w, h, false);
            image.clear (image.getBounds(), c);
            return image;
        }
    };
}

TEST_F (ImageCacheFolderTest, AddedImageComesBackFromMemoryThenFromItsFile)
{
    {
        auto image = solid (4, 3, juce::Colour (10, 20, 30));
        // Adding stores the image in memory and writes its file straight away, as the next check
        // expects.
        ImageCacheFile::addImageToCache (image, "photo");
        EXPECT_TRUE (ImageCacheFile::getCacheFile ("photo").existsAsFile());
        EXPECT_EQ (ImageCacheFile::getCacheFile ("photo"), folder.getChildFile ("photo.jpg"));
        // The file holds raw-format data despite its name.
        EXPECT_TRUE (ImageCacheFile::getCacheFile ("photo").loadFileAsString().startsWith ("JRA"));

        // Same pixel data: it came from memory.
        EXPECT_EQ (ImageCacheFile::getFromCache ("photo"), image);
    }

    // Nothing else holds it now: it leaves memory and is read back from its file.
    ImageCacheFile::releaseUnusedImages();
    // Nothing holds the image any more, so releaseUnusedImages removed it from memory and this
    // image is decoded from photo.jpg.
    auto back = ImageCacheFile::getFromCache ("photo");
    ASSERT_TRUE (back.isValid());
    EXPECT_EQ (back.getWidth(), 4);
    EXPECT_EQ (back.getHeight(), 3);
    // (3, 2) is the last pixel of the 4 x 3 image. The check uses exact equality, so the file
    // format must keep pixels without loss.
    EXPECT_EQ (back.getPixelAt (3, 2), juce::Colour (10, 20, 30));
}

TEST_F (ImageCacheFolderTest, ImagesStillHeldElsewhereStayInMemory)
{
    auto image = solid (2, 2, juce::Colours::red);
    ImageCacheFile::addImageToCache (image, "held");
    // With the file gone, only the in-memory copy is left. The image survives release because the
    // local `image` still holds it.
    ImageCacheFile::getCacheFile ("held").deleteFile();
    ImageCacheFile::releaseUnusedImages();
    EXPECT_EQ (ImageCacheFile::getFromCache ("held"), image);
}

TEST_F (ImageCacheFolderTest, UnknownAndEmptyNamesGiveTheNullImage)
{
    EXPECT_FALSE (ImageCacheFile::getFromCache ("never-added").isValid());
    EXPECT_FALSE (ImageCacheFile::getFromCache ("").isValid());

    // A null image writes no file and leaves nothing to look up.
    ImageCacheFile::addImageToCache (juce::Image(), "invalid");
    EXPECT_FALSE (ImageCacheFile::getCacheFile ("invalid").existsAsFile());
    EXPECT_FALSE (ImageCacheFile::getFromCache ("invalid").isValid());
}

TEST_F (ImageCacheFolderTest, AForeignJpegUnderACacheNameLoads)
{
    ImageCacheFile::setCacheTimeout (2000);   // made first: creation wipes the folder
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (solid (5, 5, juce::Colours::white), jpeg);
    // Real JPEG bytes are put under the file name the cache would use for "external". Loading goes
    // by the content, not by the JRA format the cache writes itself.
    ImageCacheFile::getCacheFile ("external").replaceWithData (jpeg.getData(), jpeg.getDataSize());

    auto image = ImageCacheFile::getFromCache ("external");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 5);
}

TEST_F (ImageCacheFolderTest, NamesMapToSafeDistinctFilesInsideTheFolder)
{
    // These cover path separators of both kinds, dot names, a home prefix, a space, an
    // already-escaped name, case variants and non-ASCII text.
    const char* names[] = { "../escape", "a/b", "a\\b", "..", ".", "~home", "a b", "a%2Fb", "A", "a", "ümlaut" };
    juce::StringArray fileNames;

    for (auto* n : names)
    {
        // Each name must map to a real file directly inside the folder, never to the null File.
        const auto f = ImageCacheFile::getCacheFile (juce::String::fromUTF8 (n));
        ASSERT_NE (f, juce::File()) << n;
        EXPECT_EQ (f.getParentDirectory(), folder) << n;
        fileNames.addIfNotAlreadyThere (f.getFileName());
    }

    // Every name maps to a different file name. So "a/b" and the literal "a%2Fb" don't collide,
    // and "A" and "a" stay apart even on a file system that ignores case.
    EXPECT_EQ (fileNames.size(), (int) std::size (names));
    EXPECT_EQ (ImageCacheFile::getCacheFile ("a/b").getFileName(), "a%2Fb.jpg");

    // A name too long for a file name stays in memory only.
    const auto longName = juce::String::repeatedString ("x", 300);
    // A 300-character name gives the null File. Its image is kept in memory only, as the next
    // lines check.
    EXPECT_EQ (ImageCacheFile::getCacheFile (longName), juce::File());
    auto image = solid (1, 1, juce::Colours::blue);
    ImageCacheFile::addImageToCache (image, longName);
    EXPECT_EQ (ImageCacheFile::getFromCache (longName), image);

    // The escaped name keeps the write inside the folder, so no "escape.jpg" appears one or two
    // levels up.
    ImageCacheFile::addImageToCache (solid (1, 1, juce::Colours::green), "../escape");
    EXPECT_FALSE (appFolder.getChildFile ("escape.jpg").exists());
    EXPECT_FALSE (root.getChildFile ("escape.jpg").exists());
}

TEST_F (ImageCacheFolderTest, OnlyItsOwnFilesAreDeletedAtCreationAndDestruction)
{
    // Leftovers of an earlier run, and files the cache never writes.
    ASSERT_TRUE (folder.createDirectory());
    // A stale cache file and a file beside the folder that the cache must not touch.
    ASSERT_TRUE (folder.getChildFile ("stale.jpg").replaceWithText ("old"));
    ASSERT_TRUE (appFolder.getChildFile ("settings.plist").replaceWithText ("keep"));

    // This first call creates the instance. Creation deletes the stale file, so it is not served
    // as an image.
    EXPECT_FALSE (ImageCacheFile::getFromCache ("stale").isValid());
    EXPECT_FALSE (folder.getChildFile ("stale.jpg").exists());

    ImageCacheFile::addImageToCache (solid (2, 2, juce::Colours::red), "fresh");
    ASSERT_TRUE (folder.getChildFile ("fresh.jpg").existsAsFile());

    // Deleting the instance removes its own files and then the folder, which is empty by then;
    // settings.plist outside the folder survives.
    ImageCacheFile::deleteInstance();
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (appFolder.getChildFile ("settings.plist").existsAsFile());

    // A foreign file keeps the folder (and itself) alive.
    ImageCacheFile::addImageToCache (solid (2, 2, juce::Colours::red), "again");
    // A file the cache never wrote: deleteInstance removes again.jpg but leaves notes.txt, so the
    // folder stays too.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("mine"));
    ImageCacheFile::deleteInstance();
    EXPECT_FALSE (folder.getChildFile ("again.jpg").exists());
    EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());
}
