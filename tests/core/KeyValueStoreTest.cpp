/*
 * Exercises the key-value store through its static calls, each of which names a key, a table and a
 * store file inside the fixture's temporary application folder. Values are byte blocks. Images go
 * in as scrambled PNG and come back as new objects that the caller owns. rawValue opens the
 * database with SQLite directly to see the stored bytes. The later tests check that keys of any
 * text stay apart and are removed exactly, and that table and store names outside a narrow set are
 * refused without touching any files.
 */
#include <gtest/gtest.h>

#include "core/resources/SxContentArchive.h"
#include "core/storage/SxKeyValueStore.h"
#include "TempAppFolderHost.h"

#include <sqlite3.h>

namespace
{
    struct KeyValueStoreTest : TempAppFolderHost
    {
        using S = SxKeyValueStore;
    };

    // Returns an opaque image that the caller owns. Pixel (x, y) has colour channels x * 40, y *
    // 50 and x + y, so (4, 2) holds 160, 100 and 6.
    SxImageRgbaBytes* makeImage (int w, int h)
    {
        auto* image = new SxImageRgbaBytes (w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->setPixel (sxPackColour (255, (uint8_t) (x * 40), (uint8_t) (y * 50), (uint8_t) (x + y)), x, y);
        return image;
    }

    /** The raw stored bytes of a row, read past the store. */
    juce::MemoryBlock rawValue (const juce::File& db, const char* table, const char* key)
    {
        // Goes around the store: opens the file, selects the value for the key through a bound
        // parameter, and returns an empty block when no row matches.
        sqlite3* h = nullptr;
        sqlite3_open (db.getFullPathName().toRawUTF8(), &h);
        sqlite3_stmt* s = nullptr;
        const auto sql = juce::String ("SELECT value FROM ") + table + " WHERE key = ?";
        sqlite3_prepare_v2 (h, sql.toRawUTF8(), -1, &s, nullptr);
        sqlite3_bind_text (s, 1, key, -1, SQLITE_TRANSIENT);
        juce::MemoryBlock result;
        if (sqlite3_step (s) == SQLITE_ROW)
            result.replaceAll (sqlite3_column_blob (s, 0), (size_t) sqlite3_column_bytes (s, 0));
        sqlite3_finalize (s);
        sqlite3_close (h);
        return result;
    }
}

TEST_F (KeyValueStoreTest, NewStoreAndTableAreEmpty)
{
    EXPECT_TRUE (S::listKeys ("Thumbs", "store.db").empty());
    // Listing a new store creates its database file.
    EXPECT_TRUE (appFolder.getChildFile ("store.db").existsAsFile());
    EXPECT_EQ (S::countKeys ("Thumbs", "store.db"), 0u);
    EXPECT_TRUE (S::readValue ("k", "Thumbs", "store.db").isEmpty());
    EXPECT_FALSE (S::loadJuceImage ("k", "Thumbs", "store.db").isValid());
    EXPECT_EQ (S::loadImage ("k", "Thumbs", "store.db"), nullptr);
}

TEST_F (KeyValueStoreTest, MissingApplicationFolderIsNotCreated)
{
    appFolder.deleteRecursively();
    // When the folder is missing, the write fails rather than creating it.
    EXPECT_FALSE (S::writeValue ("x", 1, "k", "T", "store.db"));
    EXPECT_TRUE (S::listKeys ("T", "store.db").empty());
    EXPECT_FALSE (appFolder.exists());
}

TEST_F (KeyValueStoreTest, ImagesRoundTripAsScrambledPng)
{
    std::unique_ptr<SxImageRgbaBytes> image (makeImage (5, 3));
    ASSERT_TRUE (S::storeImage (*image, "first", "Thumbs", "store.db"));

    std::unique_ptr<SxImageRgbaBytes> back (S::loadImage ("first", "Thumbs", "store.db"));
    ASSERT_NE (back, nullptr);
    // The loaded image is a fresh object, and the unique_ptr now owns its single reference.
    EXPECT_EQ (back->getReferenceCount(), 1);
    EXPECT_TRUE (back->equals (*image));

    // Unscrambled, the stored bytes are a PNG file.
    auto raw = rawValue (appFolder.getChildFile ("store.db"), "Thumbs", "first");
    ASSERT_GT (raw.getSize(), 8u);
    xorBytes (sxContentScrambleKey, static_cast<uint8_t*> (raw.getData()), raw.getSize());
    EXPECT_EQ (std::memcmp (raw.getData(), "\x89PNG\r\n\x1a\n", 8), 0);
    // readValue undoes the scrambling, so it returns the same bytes just unscrambled by hand.
    EXPECT_EQ (raw, S::readValue ("first", "Thumbs", "store.db"));

    // Grey from the stored colour: (R + G + B) / 3, stored alpha ignored.
    std::unique_ptr<SxImageAlphaByte> grey (S::loadAlphaImage ("first", "Thumbs", "store.db"));
    ASSERT_NE (grey, nullptr);
    // Pixel (4, 2), stored as 160, 100 and 6, gives 266 / 3 = 88.
    EXPECT_EQ (grey->getValue (4, 2), (160 + 100 + 6) / 3);

    // An alpha image is stored as opaque grey.
    SxImageAlphaByte mask (2, 2);
    // In the 2 by 2 mask, read row by row, index 3 is pixel (1, 1).
    mask.data[3] = 77;
    ASSERT_TRUE (S::storeAlphaImage (mask, "mask", "Thumbs", "store.db"));
    std::unique_ptr<SxImageRgbaBytes> maskBack (S::loadImage ("mask", "Thumbs", "store.db"));
    ASSERT_NE (maskBack, nullptr);
    EXPECT_EQ (maskBack->getPixel (1, 1).toWord(), sxPackColour (255, 77, 77, 77));

    // Keys come back in the order they were stored.
    EXPECT_EQ (S::listKeys ("Thumbs", "store.db"), (std::vector<juce::String> { "first", "mask" }));
}

TEST_F (KeyValueStoreTest, WritingAnExistingKeyReplacesTheValue)
{
    ASSERT_TRUE (S::writeValue ("one", 3, "k", "T", "store.db"));
    ASSERT_TRUE (S::writeValue ("second", 6, "k", "T", "store.db"));
    EXPECT_EQ (S::readValue ("k", "T", "store.db").toString(), "second");
    EXPECT_EQ (S::countKeys ("T", "store.db"), 1u);

    // An empty value is stored and reads back empty.
    ASSERT_TRUE (S::writeValue (nullptr, 0, "empty", "T", "store.db"));
    EXPECT_TRUE (S::readValue ("empty", "T", "store.db").isEmpty());
    EXPECT_EQ (S::countKeys ("T", "store.db"), 2u);
    EXPECT_FALSE (S::writeValue ("x", -1, "bad", "T", "store.db"));
}

TEST_F (KeyValueStoreTest, KeysWithAnyTextAreRemovedExactly)
{
    // Quotes and SQL-like text must be stored as plain keys, and 'plain' and 'Plain' are different
    // keys.
    const char* keys[] = { "plain", "with blanks", "it's \"quoted\"", "x'; DROP TABLE T; --", "Plain", "ümlaut" };

    for (auto* k : keys)
        ASSERT_TRUE (S::writeValue (k, (int) std::strlen (k), juce::String::fromUTF8 (k), "T", "store.db")) << k;

    for (auto* k : keys)
        EXPECT_EQ (S::readValue (juce::String::fromUTF8 (k), "T", "store.db").toString(), juce::String::fromUTF8 (k)) << k;

    ASSERT_TRUE (S::removeValue ("it's \"quoted\"", "T", "store.db"));
    ASSERT_TRUE (S::removeValue ("x'; DROP TABLE T; --", "T", "store.db"));
    // Removing a key that is not there still reports success.
    ASSERT_TRUE (S::removeValue ("absent", "T", "store.db"));
    // The remaining keys stay in the order they were written, and the key that differs only by
    // case is kept.
    EXPECT_EQ (S::listKeys ("T", "store.db"), (std::vector<juce::String> { "plain", "with blanks", "Plain", juce::String::fromUTF8 ("ümlaut") }));
}

TEST_F (KeyValueStoreTest, TablesAndStoresAreSeparate)
{
    ASSERT_TRUE (S::writeValue ("a", 1, "k", "T1", "one.db"));
    ASSERT_TRUE (S::writeValue ("b", 1, "k", "T2", "one.db"));
    ASSERT_TRUE (S::writeValue ("c", 1, "k", "T1", "two.db"));
    EXPECT_EQ (S::readValue ("k", "T1", "one.db").toString(), "a");
    EXPECT_EQ (S::readValue ("k", "T2", "one.db").toString(), "b");
    EXPECT_EQ (S::readValue ("k", "T1", "two.db").toString(), "c");
}

TEST_F (KeyValueStoreTest, HostileTableAndStoreNamesAreRefused)
{
    ASSERT_TRUE (S::writeValue ("keep", 4, "k", "T", "store.db"));

    // Every accepted name below starts with an ASCII letter or underscore and holds only ASCII
    // letters, digits and underscores. Each refused name breaks that rule with a leading digit, a
    // blank, punctuation or a non-ASCII letter, or by being empty.
    const char* badTables[] = { "", "1abc", "a b", "T; DROP TABLE T", "T\"", "T--", "a.b", "ümlaut", "[T]" };

    for (auto* t : badTables)
    {
        EXPECT_FALSE (S::isValidTableName (t)) << t;
        EXPECT_FALSE (S::writeValue ("x", 1, "k", t, "store.db")) << t;
        EXPECT_TRUE (S::listKeys (t, "store.db").empty()) << t;
        EXPECT_FALSE (S::removeValue ("k", t, "store.db")) << t;
    }

    for (auto* t : { "T", "_t", "Table_2", "abc123" })
        EXPECT_TRUE (S::isValidTableName (t)) << t;

    // The refused store names cover the empty name, dot names, path separators, a tilde, an
    // absolute path and a name holding two dots in a row.
    const char* badStores[] = { "", "..", ".", "../escape.db", "a/b", "a\\b", "~evil", "/tmp/abs.db", "x..y" };

    for (auto* s : badStores)
    {
        EXPECT_FALSE (S::isValidStoreName (s)) << s;
        EXPECT_EQ (S::getDatabasePath (s), juce::File()) << s;
        EXPECT_FALSE (S::writeValue ("x", 1, "k", "T", s)) << s;
    }

    EXPECT_EQ (S::getDatabasePath ("store.db"), appFolder.getChildFile ("store.db"));
    EXPECT_FALSE (root.getChildFile ("escape.db").exists());
    EXPECT_EQ (S::readValue ("k", "T", "store.db").toString(), "keep");
    // Only store.db exists, so no refused name created a file or folder.
    EXPECT_EQ (appFolder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}
