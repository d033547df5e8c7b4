/*
 * Keeps byte values in SQLite tables, one row per key, and stores images in them as PNG bytes.
 * Each public call turns a store name into a file through getDatabasePath and opens a Connection,
 * which creates the table when it is missing. It then prepares one Statement with the table name
 * put in, binds the key and value, steps once and closes everything on return, so no state lasts
 * between calls. Values pass through xorBytes with sxContentScrambleKey when written and again
 * when read. Image calls encode with SxPngImageFormat before writeValue and decode with
 * SxImageFormats after readValue.
 */
#include "SxKeyValueStore.h"
#include "core/images/SxImageBridge.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/util/SxUtf8.h"
#include "core/util/SxAppHost.h"

#include <sqlite3.h>

namespace
{
    /** Time a call waits for another connection's lock before giving up. */
    constexpr int busyTimeoutMs = 2000;

    /** One open database with its table made sure of; closed on destruction. */
    class Connection
    {
    public:
        // Every early return leaves ok false, so isOpen fails and the caller stops. A default File
        // or a refused table name never reaches SQLite.
        Connection (const juce::File& file, const juce::String& table)
        {
            if (file == juce::File() || ! SxKeyValueStore::isValidTableName (table))
                return;

            // No folder is made here: a store lives only in an existing application folder.
            if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
                return;

            // A failure here also leaves ok false; the handle is still closed by the destructor.
            if (sqlite3_busy_timeout (db, busyTimeoutMs) != SQLITE_OK)
                return;

            // The name passed isValidTableName, so it holds only letters, digits and underscores,
            // and no quote inside it can end the quoting.
            quotedTable = "\"" + table + "\"";
            const auto create = "CREATE TABLE IF NOT EXISTS " + quotedTable + "(key TEXT PRIMARY KEY, value BLOB)";
            // ok becomes true only once the table exists, whether created now or already there.
            ok = sqlite3_exec (db, create.toRawUTF8(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }

        ~Connection()
        {
            // sqlite3_open_v2 may hand out a handle even when it fails; it is closed either way.
            if (db != nullptr)
                sqlite3_close (db);
        }

        bool isOpen() const noexcept    { return ok; }

        /** Prepares a statement with the quoted table name in place of "%T". */
        sqlite3_stmt* prepare (const char* sql) const
        {
            // %T is the only text put into the statement; keys and values are bound later, never
            // substituted.
            const auto text = juce::String (sql).replace ("%T", quotedTable);
            sqlite3_stmt* stmt = nullptr;

            if (sqlite3_prepare_v2 (db, text.toRawUTF8(), -1, &stmt, nullptr) != SQLITE_OK)
            {
                // sqlite3_finalize accepts a null statement, so it is called whatever prepare
                // left; callers test the null return.
                sqlite3_finalize (stmt);
                return nullptr;
            }

            return stmt;
        }

    private:
        sqlite3* db = nullptr;
        juce::String quotedTable;
        bool ok = false;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };

    /** A prepared statement, finalized on destruction. */
    struct Statement
    {
        explicit Statement (sqlite3_stmt* s) : stmt (s) {}
        // A Statement built over a failed prepare holds null, which sqlite3_finalize accepts.
        ~Statement()                                  { sqlite3_finalize (stmt); }
        // SQLITE_STATIC makes SQLite read the caller's buffer in place, so the string must stay
        // alive until the statement has been stepped.
        bool bindKey (const std::string& utf8)        { return sqlite3_bind_text (stmt, 1, utf8.data(), (int) utf8.size(), SQLITE_STATIC) == SQLITE_OK; }

        sqlite3_stmt* stmt;
        JUCE_DECLARE_NON_COPYABLE (Statement)
    };

    std::string utf8Of (const juce::String& s)   { return s.toStdString(); }

    // Empty bytes, as readValue gives for an absent key, give a null image without calling the
    // loader.
    juce::Image decode (const juce::MemoryBlock& bytes)
    {
        if (bytes.isEmpty())
            return {};

        return SxImageFormats::loadFrom (bytes.getData(), bytes.getSize());
    }

    /** Encodes the image as PNG and stores it; the stream starts at a quarter byte per pixel. */
    bool storeEncoded (const juce::File& database, const juce::String& table, const juce::String& key, const juce::Image& image)
    {
        if (! image.isValid())
            return false;

        // Only a starting capacity: a 1000 x 800 image reserves 200000 bytes, and the stream grows
        // beyond that as needed.
        juce::MemoryOutputStream out ((size_t) image.getWidth() * (size_t) image.getHeight() / 4);

        // writeValue takes an int count, so an encoding larger than int can hold is refused before
        // the cast.
        return SxPngImageFormat().writeImageToStream (image, out)
            && out.getDataSize() <= (size_t) std::numeric_limits<int>::max()
            && SxKeyValueStore::writeValue (database, table, key, out.getData(), (int) out.getDataSize());
    }
}

//==============================================================================
bool SxKeyValueStore::isValidTableName (const juce::String& table)
{
    // For example "_img2" and "Brushes" pass, "2img" fails the leading check, and "img-list" fails
    // the second check.
    if (table.isEmpty() || table.length() > 128)
        return false;

    const juce::String leading ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
    return leading.containsChar (table[0]) && table.containsOnly (leading + "0123456789");
}

bool SxKeyValueStore::isValidStoreName (const juce::String& storeName)
{
    // Together these keep the name a single plain file name: no separator, drive colon, NUL,
    // leading '~', any "..", or "." itself.
    return storeName.isNotEmpty()
        && storeName.length() <= 200
        && ! storeName.containsAnyOf ("/\\:")
        && ! storeName.containsChar (0)
        && ! storeName.startsWithChar ('~')
        && ! storeName.contains ("..")
        && storeName != ".";
}

juce::File SxKeyValueStore::getDatabasePath (const juce::String& storeName)
{
    if (! isValidStoreName (storeName))
        return {};

    const auto folder = SxAppHost::applicationDataFolder();
    const auto file = folder.getChildFile (storeName);

    // The name must have stayed one file inside the application's folder.
    return file.getParentDirectory() == folder ? file : juce::File();
}

//==============================================================================
bool SxKeyValueStore::listKeys (const juce::File& database, const juce::String& table, std::vector<juce::String>& keys)
{
    // Cleared first and filled only by the final swap, so every failure hands the caller an empty
    // list.
    keys.clear();
    Connection c (database, table);

    if (! c.isOpen())
        return false;

    // Insertion order, as a plain scan of the table gives it.
    Statement s (c.prepare ("SELECT key FROM %T ORDER BY rowid"));

    if (s.stmt == nullptr)
        return false;

    std::vector<juce::String> result;
    int rc;

    // Any step result other than a row or the end, such as a lock held past the busy timeout,
    // fails the whole call below.
    while ((rc = sqlite3_step (s.stmt)) == SQLITE_ROW)
    {
        // The length comes from sqlite3_column_bytes, read after the text call, not from a
        // terminator; jmax keeps a negative count from becoming a huge size_t.
        auto* text = reinterpret_cast<const char*> (sqlite3_column_text (s.stmt, 0));
        // Keys come from a file that anybody may have written: checked as UTF-8 first.
        result.push_back (SxUtf8::toString (text, (size_t) juce::jmax (0, sqlite3_column_bytes (s.stmt, 0))));
    }

    if (rc != SQLITE_DONE)
        return false;

    keys.swap (result);
    return true;
}

bool SxKeyValueStore::readValue (const juce::File& database, const juce::String& table, const juce::String& key, juce::MemoryBlock& value)
{
    // Reset first, so an absent key, an empty stored value and every failure all leave value
    // empty; only the return value marks failure.
    value.reset();
    Connection c (database, table);

    if (! c.isOpen())
        return false;

    Statement s (c.prepare ("SELECT value FROM %T WHERE key = ?"));
    const auto k = utf8Of (key);

    if (s.stmt == nullptr || ! s.bindKey (k))
        return false;

    const auto rc = sqlite3_step (s.stmt);

    if (rc == SQLITE_DONE)
        return true;        // absent: an empty value

    if (rc != SQLITE_ROW)
        return false;

    const auto* blob = sqlite3_column_blob (s.stmt, 0);
    const auto size = sqlite3_column_bytes (s.stmt, 0);

    // A NULL or zero-length blob leaves value empty. The bytes are copied before finalize releases
    // SQLite's buffer.
    if (blob != nullptr && size > 0)
    {
        value.replaceAll (blob, (size_t) size);
        // The same xorBytes call with the same key that writeValue applies before storing.
        xorBytes (sxContentScrambleKey, static_cast<uint8_t*> (value.getData()), value.getSize());
    }

    return true;
}

bool SxKeyValueStore::writeValue (const juce::File& database, const juce::String& table, const juce::String& key,
                                  const void* bytes, int byteCount)
{
    // A null pointer is accepted only with a zero count, which stores an empty value.
    if (byteCount < 0 || (bytes == nullptr && byteCount > 0))
        return false;

    Connection c (database, table);

    if (! c.isOpen())
        return false;

    // Scrambles a copy and leaves the caller's bytes unchanged. The copy is declared before the
    // statement, so it outlives the SQLITE_STATIC binding below.
    juce::MemoryBlock scrambled (bytes, (size_t) byteCount);
    xorBytes (sxContentScrambleKey, static_cast<uint8_t*> (scrambled.getData()), scrambled.getSize());

    // An upsert: a new key adds a row, while an existing key keeps its row and only its value
    // changes, so rewriting a key does not move it in listKeys order.
    Statement s (c.prepare ("INSERT INTO %T(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    const auto k = utf8Of (key);

    if (s.stmt == nullptr || ! s.bindKey (k))
        return false;

    // A zero-length blob, not NULL, so an empty value reads back as empty bytes.
    const auto bound = byteCount > 0 ? sqlite3_bind_blob (s.stmt, 2, scrambled.getData(), byteCount, SQLITE_STATIC)
                                     : sqlite3_bind_zeroblob (s.stmt, 2, 0);

    return bound == SQLITE_OK && sqlite3_step (s.stmt) == SQLITE_DONE;
}

bool SxKeyValueStore::removeValue (const juce::File& database, const juce::String& table, const juce::String& key)
{
    Connection c (database, table);

    if (! c.isOpen())
        return false;

    Statement s (c.prepare ("DELETE FROM %T WHERE key = ?"));
    const auto k = utf8Of (key);
    // Deleting a key that is not there still ends in SQLITE_DONE, so it returns true.
    return s.stmt != nullptr && s.bindKey (k) && sqlite3_step (s.stmt) == SQLITE_DONE;
}

bool SxKeyValueStore::storeImage (const juce::File& database, const juce::String& table, const juce::String& key,
                                  const SxImageRgbaBytes& image)
{
    // A null image is refused before any encoding is attempted.
    return ! image.isNull() && storeEncoded (database, table, key, image.toJuceImage());
}

juce::Image SxKeyValueStore::loadJuceImage (const juce::File& database, const juce::String& table, const juce::String& key)
{
    juce::MemoryBlock bytes;
    // A failed read and an absent key both give a null image.
    return readValue (database, table, key, bytes) ? decode (bytes) : juce::Image();
}

//==============================================================================
std::vector<juce::String> SxKeyValueStore::listKeys (const juce::String& table, const juce::String& storeName)
{
    std::vector<juce::String> keys;
    // A refused store name gives a default File, which Connection refuses, so the list stays
    // empty.
    listKeys (getDatabasePath (storeName), table, keys);
    return keys;
}

uint32_t SxKeyValueStore::countKeys (const juce::String& table, const juce::String& storeName)
{
    // Counts by fetching every key; 0 both for an empty table and for a store that cannot be used.
    return (uint32_t) listKeys (table, storeName).size();
}

juce::MemoryBlock SxKeyValueStore::readValue (const juce::String& key, const juce::String& table, const juce::String& storeName)
{
    juce::MemoryBlock value;
    // Returned even when the read failed, in which case it is empty.
    readValue (getDatabasePath (storeName), table, key, value);
    return value;
}

juce::Image SxKeyValueStore::loadJuceImage (const juce::String& key, const juce::String& table, const juce::String& storeName)
{
    return loadJuceImage (getDatabasePath (storeName), table, key);
}

SxImageRgbaBytes* SxKeyValueStore::loadImage (const juce::String& key, const juce::String& table, const juce::String& storeName)
{
    return createImageFromJuceImage (loadJuceImage (key, table, storeName));
}

SxImageAlphaByte* SxKeyValueStore::loadAlphaImage (const juce::String& key, const juce::String& table, const juce::String& storeName)
{
    return createGreyImageFromJuceImage (loadJuceImage (key, table, storeName));
}

bool SxKeyValueStore::storeImage (const SxImageRgbaBytes& image, const juce::String& key, const juce::String& table, const juce::String& storeName)
{
    return storeImage (getDatabasePath (storeName), table, key, image);
}

bool SxKeyValueStore::storeAlphaImage (const SxImageAlphaByte& image, const juce::String& key, const juce::String& table, const juce::String& storeName)
{
    // Stored through the same PNG path as colour images, after conversion to a juce::Image.
    return ! image.isNull() && storeEncoded (getDatabasePath (storeName), table, key, image.toJuceImage());
}

bool SxKeyValueStore::writeValue (const void* bytes, int byteCount, const juce::String& key, const juce::String& table, const juce::String& storeName)
{
    return writeValue (getDatabasePath (storeName), table, key, bytes, byteCount);
}

bool SxKeyValueStore::removeValue (const juce::String& key, const juce::String& table, const juce::String& storeName)
{
    return removeValue (getDatabasePath (storeName), table, key);
}
