#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Named images kept in SQLite database files: one database per store name in the
    application's folder, one table per image list (columns key and value), one row
    per image. Values are PNG bytes scrambled with the content archive's key.

    Stateless: every call opens the database, makes sure the table exists, runs one
    statement and closes it again.

    Names are checked before they reach SQL or the file system: a table name must be a
    plain identifier ([A-Za-z_][A-Za-z0-9_]*) and is quoted besides; a store name becomes
    a file name in the application's folder only, so it may hold no path separator and
    no "..". Keys and values are always bound, never written into statement text.
    Writing under an existing key replaces the value.

    Every operation also has a form taking the database file itself (used by tools).
*/
class SxKeyValueStore
{
public:
    /** Every key of the table (empty when the store or table cannot be used). */
    static std::vector<juce::String> listKeys (const juce::String& table, const juce::String& storeName);

    /** The number of keys of the table. */
    static uint32_t countKeys (const juce::String& table, const juce::String& storeName);

    /** The unscrambled value of the key; empty when absent. */
    static juce::MemoryBlock readValue (const juce::String& key, const juce::String& table, const juce::String& storeName);

    /** The value decoded as an image; null when absent or undecodable. */
    static juce::Image loadJuceImage (const juce::String& key, const juce::String& table, const juce::String& storeName);

    /** A new colour image (reference count 1, owned by the caller), or null. */
    static SxImageRgbaBytes* loadImage (const juce::String& key, const juce::String& table, const juce::String& storeName);

    /** A new grey image, (R + G + B) / 3 of the stored image, or null. */
    static SxImageAlphaByte* loadAlphaImage (const juce::String& key, const juce::String& table, const juce::String& storeName);

    /** Stores the image as PNG; an alpha image is stored as opaque grey. True when stored. */
    static bool storeImage (const SxImageRgbaBytes& image, const juce::String& key, const juce::String& table, const juce::String& storeName);
    static bool storeAlphaImage (const SxImageAlphaByte& image, const juce::String& key, const juce::String& table, const juce::String& storeName);

    /** Scrambles and stores the bytes under the key, replacing any earlier value. */
    static bool writeValue (const void* bytes, int byteCount, const juce::String& key, const juce::String& table, const juce::String& storeName);

    /** Deletes the key's row (nothing when absent). False only when the store cannot be used. */
    static bool removeValue (const juce::String& key, const juce::String& table, const juce::String& storeName);

    //==============================================================================
    /** The database file of a store name; a default File when the name is refused. */
    static juce::File getDatabasePath (const juce::String& storeName);

    /** True for names that may be used as table names. */
    static bool isValidTableName (const juce::String& table);

    /** True for names that may be used as store names. */
    static bool isValidStoreName (const juce::String& storeName);

    //==============================================================================
    // The same operations on a given database file.
    static bool listKeys (const juce::File& database, const juce::String& table, std::vector<juce::String>& keys);
    static bool readValue (const juce::File& database, const juce::String& table, const juce::String& key, juce::MemoryBlock& value);
    static bool writeValue (const juce::File& database, const juce::String& table, const juce::String& key, const void* bytes, int byteCount);
    static bool removeValue (const juce::File& database, const juce::String& table, const juce::String& key);
    static bool storeImage (const juce::File& database, const juce::String& table, const juce::String& key, const SxImageRgbaBytes& image);
    static juce::Image loadJuceImage (const juce::File& database, const juce::String& table, const juce::String& key);
};
