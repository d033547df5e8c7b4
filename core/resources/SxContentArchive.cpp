#include "SxContentArchive.h"
#include "SxContentPictureCache.h"
#include "core/images/SxImageBridge.h"
#include "core/images/SxImageLoader.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxAppHost.h"

#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace
{
    /** Offsets and lengths are 32-bit signed: the archive stays below 2 GB. */
    constexpr int64_t maxArchiveOffset = std::numeric_limits<int32_t>::max();

    /** An index is names and numbers; anything larger is damage, not content. */
    constexpr int64_t maxIndexLength = 64 * 1024 * 1024;

    /** The read index, shared by every reader until the next re-read. */
    struct ArchiveIndex
    {
        juce::File file;
        juce::String identity;      // the file as read: device, inode, size and change time
        int version = 0;
        std::vector<ContentGroup> groups;
        std::vector<std::vector<juce::String>> baseNames;   // names without extension, per group
    };

    enum class IndexState { unread, missing, damaged, read };

    struct ArchiveState
    {
        std::mutex lock;
        juce::File overrideFile;
        IndexState state = IndexState::unread;
        std::shared_ptr<const ArchiveIndex> index;
    };

    ArchiveState& archiveState()
    {
        static ArchiveState s;
        return s;
    }

    juce::File archiveFileLocked (const ArchiveState& s)
    {
        if (s.overrideFile != juce::File())
            return s.overrideFile;

        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                 .getParentDirectory()
                 .getChildFile (SxAppHost::contentName() + ".bin");
    }

    /** Parses a whole decimal text as a 32-bit offset or length; false when it is not one. */
    bool parseOffset (const juce::String& text, int64_t& out)
    {
        const auto t = text.trim();

        if (t.isEmpty() || t.length() > 12 || ! t.containsOnly ("0123456789"))
            return false;

        out = t.getLargeIntValue();
        return out <= maxArchiveOffset;
    }

    /** Builds one group from its index pair; false when its entry table is damaged. */
    bool parseGroup (const SxPropertySet& index, const juce::String& key, int64_t fileSize,
                     ContentGroup& group, std::vector<juce::String>& baseNames)
    {
        group.groupName = key;
        SxPropertySet entries;

        if (! entries.restoreFromXmlValue (index, key))
        {
            group.text = index.getValue (key, {});
            return true;
        }

        const auto& table = entries.getAllProperties();
        const auto count = table.getValue ("Count", "0").getLargeIntValue();

        // Every entry brings its own keys, so a count above the number of pairs
        // cannot be honest; it would also drive a loop of billions of steps.
        if (count > table.size())
            return false;

        for (int j = 0; j < (int) count; ++j)
        {
            const auto n = juce::String (j);
            int64_t location = 0, size = 0;

            if (! parseOffset (table.getValue ("Location" + n, "0"), location)
                 || ! parseOffset (table.getValue ("Size" + n, "0"), size)
                 || location + size > fileSize)
                return false;

            group.names.push_back (table.getValue ("Name" + n, {}));
            baseNames.push_back (stripContentNameExtension (group.names.back()));
            group.locations.push_back ((int) location);
            group.sizes.push_back ((int) size);
        }

        group.count = (int) group.names.size();
        return true;
    }

    /** Reads and checks the whole index; null when the file is missing or damaged. */
    std::shared_ptr<const ArchiveIndex> readIndexFrom (const juce::File& file, IndexState& state)
    {
        // A FIFO or device in its place would block the open or read without end.
        const auto checked = SxFileRead::check (file, maxArchiveOffset);

        if (checked.outcome == SxFileRead::Outcome::missing)
        {
            state = IndexState::missing;
            return {};
        }

        if (! checked.ok())
        {
            state = IndexState::damaged;
            return {};
        }

        juce::FileInputStream in (file);

        if (in.failedToOpen())
        {
            state = IndexState::missing;
            return {};
        }

        state = IndexState::damaged;
        const auto fileSize = in.getTotalLength();
        const auto position = (int64_t) in.readInt64();

        if (fileSize < 20 || fileSize > maxArchiveOffset || position < 8 || position > fileSize - 8
             || ! in.setPosition (position))
            return {};

        const auto length = (int64_t) in.readInt64();

        if (length < 4 || length > maxIndexLength || length > fileSize - position - 8)
            return {};

        juce::MemoryBlock bytes;

        if (in.readIntoMemoryBlock (bytes, (ssize_t) length) != (size_t) length)
            return {};

        // A truncated or garbage index does not hold the pairs its count announces.
        SxPropertySet set;
        juce::MemoryInputStream indexStream (bytes, false);

        if (! set.readFromStream (indexStream))
            return {};

        auto index = std::make_shared<ArchiveIndex>();
        index->file = file;

        // Pictures decoded from this archive and kept on disk are known by it: a rebuilt
        // or replaced archive is a new file, with another inode or change time.
        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
            index->identity = juce::String ((juce::int64) info.st_dev) + ":" + juce::String ((juce::int64) info.st_ino)
                              + ":" + juce::String ((juce::int64) info.st_size)
                              + ":" + juce::String ((juce::int64) info.st_mtim.tv_sec) + "." + juce::String ((juce::int64) info.st_mtim.tv_nsec)
                              + ":" + juce::String ((juce::int64) info.st_ctim.tv_sec) + "." + juce::String ((juce::int64) info.st_ctim.tv_nsec);
        index->version = juce::jmax (0, set.getIntValue (sxContentVersionKey, 0));

        const auto keys = set.getAllProperties().getAllKeys();

        for (const auto& key : keys)
        {
            ContentGroup group;
            std::vector<juce::String> baseNames;

            if (! parseGroup (set, key, fileSize, group, baseNames))
                return {};

            index->groups.push_back (std::move (group));
            index->baseNames.push_back (std::move (baseNames));
        }

        state = IndexState::read;
        return index;
    }

    /** Reads the index into the shared state; call with the lock held. */
    void readIndexLocked (ArchiveState& s)
    {
        const auto file = archiveFileLocked (s);
        s.index = readIndexFrom (file, s.state);

        if (s.state == IndexState::damaged)
            juce::Logger::writeToLog ("Content archive is damaged and was not read: " + file.getFullPathName());
    }

    /** The index, read first when it is unread or was missing (a damaged archive waits
        for an explicit re-read, so it warns once). Null when there is none. */
    std::shared_ptr<const ArchiveIndex> currentIndex()
    {
        auto& s = archiveState();
        const std::lock_guard<std::mutex> guard (s.lock);

        if (s.state == IndexState::unread || s.state == IndexState::missing)
            readIndexLocked (s);

        return s.index;
    }

    /** Finds the first entry of that group matching name; false when there is none. */
    bool findEntry (const ArchiveIndex& index, const juce::String& group, const juce::String& name,
                    int& location, int& size, juce::String* storedName = nullptr)
    {
        for (size_t g = 0; g < index.groups.size(); ++g)
        {
            const auto& cg = index.groups[g];

            if (cg.groupName != group)
                continue;

            for (size_t j = 0; j < cg.names.size(); ++j)
            {
                if (name == cg.names[j] || name == index.baseNames[g][j])
                {
                    location = cg.locations[j];
                    size = cg.sizes[j];

                    if (storedName != nullptr)
                        *storedName = cg.names[j];

                    return true;
                }
            }
        }

        return false;
    }
}

//==============================================================================
void readContentArchiveIndex()
{
    auto& s = archiveState();
    const std::lock_guard<std::mutex> guard (s.lock);
    readIndexLocked (s);
}

namespace
{
    /** The first count bytes of the blob at location (all of it when count is its
        length), unscrambled; false when they cannot be read. */
    bool readBlobBytes (const ArchiveIndex& index, int location, int count,
                        SxContentBytes& data)
    {
        // Blobs come from the file whose index was read, so offsets and file agree even
        // when the archive or the content name changes afterwards.
        juce::FileInputStream in (index.file);

        if (in.failedToOpen() || ! in.setPosition (location))
            return false;

        SxContentBytes bytes (static_cast<uint8_t*> (SxPixelMemory::allocateToFill ((size_t) juce::jmax (1, count))));

        if (bytes == nullptr || in.read (bytes.get(), count) != count)
            return false;

        if (index.version > 0)
            xorBytes (sxContentScrambleKey, bytes.get(), (size_t) count);

        data = std::move (bytes);
        return true;
    }
}

bool readContentBlob (const juce::String& group, const juce::String& name,
                      SxContentBytes& data, int& size)
{
    data.reset();
    size = 0;

    auto index = currentIndex();
    int location = 0, length = 0;

    if (index == nullptr || ! findEntry (*index, group, name, location, length)
         || ! readBlobBytes (*index, location, length, data))
        return false;

    size = length;
    return true;
}

int getContentImageCount (const juce::String& group)
{
    if (auto index = currentIndex())
        for (const auto& g : index->groups)
            if (g.groupName == group)
                return g.count;

    return 0;
}

std::vector<juce::String> getContentImageNames (const juce::String& group, bool withExtension)
{
    std::vector<juce::String> result;

    if (auto index = currentIndex())
        for (size_t g = 0; g < index->groups.size(); ++g)
            if (index->groups[g].groupName == group)
                for (const auto& n : withExtension ? index->groups[g].names : index->baseNames[g])
                    result.push_back (n);

    return result;
}

juce::Image loadContentJuceImage (const juce::String& group, const juce::String& name)
{
    SxContentBytes data;
    int size = 0;

    if (! readContentBlob (group, name, data, size) || size == 0)
        return {};

    return SxImageFormats::loadFrom (data.get(), (size_t) size);
}

namespace
{
    /** The entry's bytes through the decoder; null when the entry is missing or empty. */
    template <typename Decoded>
    Decoded* decodeContentBlob (const juce::String& group, const juce::String& name,
                                Decoded* (*decode) (const void*, int, juce::InputStream*))
    {
        SxContentBytes data;
        int size = 0;

        if (! readContentBlob (group, name, data, size) || size == 0)
            return nullptr;

        return decode (data.get(), size, nullptr);
    }
}

namespace
{
    /** Not below seven eighths: the styles sample content bilinearly, so a picture reduced
        further renders visibly smoother than the whole one sampled (up to 32 levels apart
        at six eighths, 49 at half size); at seven eighths a render stays within 21 levels
        of it, 0.2 on average. */
    constexpr int fewestEighths = 7;

    /** The bytes of a blob's start that hold a JPEG's frame header in any file the
        archive's writer makes (a larger header only means the picture is not cached). */
    constexpr int headBytes = 65536;

    bool isJpeg (const uint8_t* data, int size) noexcept
    {
        return size > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    }

    /** Where a decoded picture of an entry is kept on disk: the archive as read, the entry,
        and how it was decoded. Empty when the entry is not there. */
    juce::String cacheKeyFor (const ArchiveIndex& index, const juce::String& group, const juce::String& name,
                              const juce::String& decoding, int& location, int& size)
    {
        juce::String storedName;

        if (index.identity.isEmpty() || ! findEntry (index, group, name, location, size, &storedName) || size <= 0)
            return {};

        return index.file.getFullPathName() + "|" + index.identity + "|" + group + "|" + storedName
                 + "|" + juce::String (location) + "+" + juce::String (size) + "|" + decoding;
    }
}

// The styles decode 1800-pixel pictures from here at every new render: straight into
// the system's images, without a framework image in between (the same pixels). A
// picture decoded once is kept in the user's cache folder and mapped from there after.
SxImageRgbaBytes* loadContentImage (const juce::String& group, const juce::String& name)
{
    auto index = currentIndex();
    int location = 0, size = 0;
    const auto key = index != nullptr ? cacheKeyFor (*index, group, name, "colour", location, size) : juce::String();

    if (key.isNotEmpty())
        if (auto* kept = SxContentPictureCache::findColour (key))
            return kept;

    auto* decoded = decodeContentBlob (group, name, createRgbaImageFromData);
    return key.isNotEmpty() ? SxContentPictureCache::storeColour (key, decoded) : decoded;
}

SxImageRgbaBytes* loadContentImageAtLeast (const juce::String& group, const juce::String& name,
                                           int minWidth, int minHeight)
{
    if (minWidth <= 0 || minHeight <= 0)
        return loadContentImage (group, name);

    auto index = currentIndex();
    int location = 0, size = 0;

    if (index == nullptr || ! findEntry (*index, group, name, location, size) || size <= 0)
        return nullptr;

    // The start of the blob tells its kind and, for a JPEG, the size it will be decoded at.
    SxContentBytes head;

    if (! readBlobBytes (*index, location, juce::jmin (size, headBytes), head))
        return nullptr;

    if (! isJpeg (head.get(), juce::jmin (size, headBytes)))
        return loadContentImage (group, name);

    int pictureWidth = 0, pictureHeight = 0;
    int eighths = 0;
    juce::String key;

    if (SxJpegImageFormat::readFrameSize (head.get(), (size_t) juce::jmin (size, headBytes), pictureWidth, pictureHeight))
    {
        eighths = SxJpegImageFormat::eighthsToKeep (pictureWidth, pictureHeight, minWidth, minHeight, fewestEighths);
        key = cacheKeyFor (*index, group, name, "jpeg eighths " + juce::String (eighths), location, size);

        if (auto* kept = SxContentPictureCache::findColour (key))
            return kept;
    }

    head.reset();
    SxContentBytes data;

    if (! readBlobBytes (*index, location, size, data))
        return nullptr;

    juce::MemoryInputStream stream (data.get(), (size_t) size, false);
    auto* decoded = SxJpegImageFormat::decodeToRgbaImageAtLeast (stream, minWidth, minHeight, fewestEighths);

    // Kept only when the decode reduced the picture as its header said it would, so the
    // key always names what the decoder makes.
    if (decoded != nullptr && key.isNotEmpty()
         && (int64_t) decoded->width == ((int64_t) pictureWidth * eighths + 7) / 8
         && (int64_t) decoded->height == ((int64_t) pictureHeight * eighths + 7) / 8)
        return SxContentPictureCache::storeColour (key, decoded);

    return decoded;
}

SxImageAlphaByte* loadContentAlphaImage (const juce::String& group, const juce::String& name)
{
    auto index = currentIndex();
    int location = 0, size = 0;
    const auto key = index != nullptr ? cacheKeyFor (*index, group, name, "grey", location, size) : juce::String();

    if (key.isNotEmpty())
        if (auto* kept = SxContentPictureCache::findGrey (key))
            return kept;

    auto* decoded = decodeContentBlob (group, name, createAlphaImageFromData);

    if (decoded != nullptr && key.isNotEmpty())
        SxContentPictureCache::storeGrey (key, *decoded);

    return decoded;
}

bool loadContentData (const juce::String& group, const juce::String& name, juce::MemoryBlock& out)
{
    SxContentBytes data;
    int size = 0;

    if (! readContentBlob (group, name, data, size))
        return false;

    out.replaceAll (data.get(), (size_t) size);
    return true;
}

juce::String getContentOption (const juce::String& group, const juce::String& key)
{
    auto index = currentIndex();

    if (index == nullptr)
        return {};

    const auto optionGroup = group + sxContentOptionSuffix;

    for (const auto& g : index->groups)
    {
        if (g.groupName != optionGroup)
            continue;

        juce::StringArray words;
        words.addTokens (g.text, " \n\r\t", "\"");
        words.removeEmptyStrings();

        for (int i = 0; i < words.size(); ++i)
            if (words[i] == key)
                return words[i + 1];
    }

    return {};
}

void xorBytes (uint8_t key, uint8_t* bytes, size_t count) noexcept
{
    // Eight bytes at a time: a border's blob is megabytes, unscrambled on every miss.
    const uint64_t wide = 0x0101010101010101ull * key;
    size_t i = 0;

    for (; i + 8 <= count; i += 8)
    {
        uint64_t w;
        std::memcpy (&w, bytes + i, 8);
        w ^= wide;
        std::memcpy (bytes + i, &w, 8);
    }

    for (; i < count; ++i)
        bytes[i] ^= key;
}

//==============================================================================
juce::File getContentArchiveFile()
{
    auto& s = archiveState();
    const std::lock_guard<std::mutex> guard (s.lock);
    return archiveFileLocked (s);
}

void setContentArchiveFile (const juce::File& file)
{
    auto& s = archiveState();
    const std::lock_guard<std::mutex> guard (s.lock);
    s.overrideFile = file;
    s.state = IndexState::unread;
    s.index.reset();
}

bool isContentArchiveDamaged()
{
    auto& s = archiveState();
    const std::lock_guard<std::mutex> guard (s.lock);
    return s.state == IndexState::damaged;
}

int getContentArchiveVersion()
{
    auto index = currentIndex();
    return index != nullptr ? index->version : 0;
}

std::vector<ContentGroup> getContentGroups()
{
    auto index = currentIndex();
    return index != nullptr ? index->groups : std::vector<ContentGroup>();
}

juce::String stripContentNameExtension (const juce::String& name)
{
    // Stored names use the backslash as their only separator, whatever the platform
    // reading the archive: a '/' is part of the name.
    const auto start = name.lastIndexOfChar ('\\') + 1;
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= start ? name.substring (start, dot) : name.substring (start);
}
