/*
 * Keeps a case-sensitive string key/value set on juce::PropertySet, plus parallel image/path lists
 * and named child sets, and turns it into and out of an XML plist and a binary stream. Pairs read
 * from either form are first gathered in a PairList, which keeps later duplicates in the first
 * key's place, and are then merged into the framework's pair array. For XML, createXml writes the
 * images into a copy's pairs before emitting "key"/"string" elements, and restoreFromXml rebuilds
 * images from those pairs and strips them again. The binary path goes through ChunkedReader, which
 * reads the source in large chunks and can put a seekable source back just after the last byte it
 * used. Each image vector must stay the same length as its path vector, and each listed image
 * holds one retain taken by addImage and given back through release.
 */
#include "SxPropertySet.h"
#include "SxFileRead.h"
#include "SxSafeFile.h"
#include "SxXmlText.h"
#include "SxZlib.h"
#include "core/images/SxRetained.h"
#include "core/util/SxUtf8.h"

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

namespace
{
    // Image entries are keyed as prefix plus a decimal index; restoreFromXml looks for prefix +
    // number + "_data" for the image and path prefix + number for its path, while the count keys
    // bound which numbers are accepted.
    const char* const imageCountKey      = "propertyImageCount";
    const char* const imagePrefix        = "propertyImage";
    const char* const imagePathPrefix    = "propertyPath";
    const char* const alphaCountKey      = "propertyAlphaImageCount";
    const char* const alphaPrefix        = "propertyAlphaImage";
    const char* const alphaPathPrefix    = "propertyAlphaPath";

    /** Large values (base-64 images of several megabytes) are the normal case, so
        the stream is read in big chunks and scanned for the terminating zeros. */
    constexpr int streamChunkSize = 231072;

    /** No key or value may be longer than this; a longer one counts as damage. */
    constexpr size_t maxStringBytes = (size_t) 1 << 30;

    /** Pairs gathered from a file before they go into a set. A file may hold a great
        many pairs, and one juce::StringPairArray::set per pair would cost time
        quadratic in their number; this keeps an index so gathering and merging stay
        linear. Later equal keys replace earlier values in place, as set does. */
    class PairList
    {
    public:
        void set (const juce::String& key, const juce::String& value)
        {
            // try_emplace stores the next list index only for a new key, so found.second tells a
            // new key from a repeat; set("a","1"), set("b","2"), set("a","3") leaves keys [a, b]
            // and values [3, 2].
            const auto found = index.try_emplace (key, keys.size());

            if (found.second)
            {
                keys.add (key);
                values.add (value);
            }
            else
            {
                // A repeated key overwrites its value at the first key's position, so the order of
                // first appearance is kept.
                values.getReference (found.first->second) = value;
            }
        }

        /** Adds the pairs to a set's pairs (case-sensitive keys), replacing equal keys. */
        void mergeInto (juce::StringPairArray& target) const
        {
            // The pair array offers no bulk insertion; its two arrays are extended
            // together here, keeping them the same length as it requires.
            auto& targetKeys = const_cast<juce::StringArray&> (target.getAllKeys());
            auto& targetValues = const_cast<juce::StringArray&> (target.getAllValues());

            // Maps each key already in the target to its index; when the target holds a key twice,
            // try_emplace keeps the first index, so that entry is the one replaced.
            std::unordered_map<juce::String, int> existing;

            for (int i = 0; i < targetKeys.size(); ++i)
                existing.try_emplace (targetKeys[i], i);

            // Pairs are taken in list order; new keys go after the target's existing keys, and
            // equal keys overwrite in place.
            for (int i = 0; i < keys.size(); ++i)
            {
                const auto found = existing.find (keys[i]);

                if (found != existing.end())
                {
                    targetValues.getReference (found->second) = values[i];
                }
                else
                {
                    targetKeys.add (keys[i]);
                    targetValues.add (values[i]);
                }
            }
        }

    private:
        std::unordered_map<juce::String, int> index;
        juce::StringArray keys, values;
    };

    /** Reads int32 and zero-terminated strings from a stream in large chunks, and
        knows how many bytes it really used. */
    class ChunkedReader
    {
    public:
        // The start position is recorded so restoreSourcePosition can work out an absolute offset,
        // even though reading runs ahead by whole chunks.
        explicit ChunkedReader (juce::InputStream& in)  : input (in), startPosition (in.getPosition()) {}

        /** True when no byte is left. */
        bool isExhausted()
        {
            // A refill is tried only once the current chunk is used up; true means no chunk is
            // left and the source gave nothing more.
            return position >= available && ! refill();
        }

        /** Reads a little-endian int32; false when fewer than 4 bytes remain. */
        bool readInt32 (int& value)
        {
            uint8_t bytes[4];

            for (auto& b : bytes)
            {
                if (isExhausted())
                    return false;

                // Bytes are taken one at a time, so an int32 split across two chunks still reads
                // correctly.
                b = (uint8_t) buffer[position++];
            }

            // Assembled little-endian, low byte first: bytes 03 00 00 00 give 3, and FF FF FF FF
            // give -1 after the cast to int.
            value = (int) ((uint32_t) bytes[0] | ((uint32_t) bytes[1] << 8)
                            | ((uint32_t) bytes[2] << 16) | ((uint32_t) bytes[3] << 24));
            return true;
        }

        /** Reads up to and including the next 0 byte into text (without the 0). False
            when the data ended first (text then holds what was there) or the string
            is longer than maxStringBytes. */
        bool readString (std::string& text)
        {
            text.clear();

            while (! isExhausted())
            {
                const char* from = buffer.get() + position;
                // The unread bytes of the current chunk, scanned for a terminating zero.
                const auto length = (size_t) (available - position);

                // With a zero in this chunk, the text up to it is appended and the position moves
                // past the zero, so the next read starts at the following string.
                if (auto* zero = static_cast<const char*> (std::memchr (from, 0, length)))
                {
                    text.append (from, (size_t) (zero - from));
                    position += (int) (zero - from) + 1;
                    return true;
                }

                // Before the rest of a chunk that has no terminator is appended, the total is
                // checked against maxStringBytes; going over it ends the read with false.
                if (text.size() + length > maxStringBytes)
                    return false;

                text.append (from, length);
                // The whole chunk has gone into the text; the loop refills and keeps looking for
                // the zero in the next chunk.
                position = available;
            }

            return false;
        }

        /** Leaves a seekable source just after the last byte used. */
        void restoreSourcePosition()
        {
            // Bytes used = start + sizes of earlier chunks + position in this one; for start 100,
            // one earlier chunk of 231072 and position 5, that is 231177.
            const auto used = startPosition + consumedBeforeBuffer + position;

            if (input.getPosition() != used)
                input.setPosition (used);
        }

    private:
        bool refill()
        {
            if (endReached)
                return false;

            // The size of the finished chunk is added before the counters are reset, which keeps
            // the offset computed by restoreSourcePosition right.
            consumedBeforeBuffer += available;
            position = available = 0;

            // The buffer is allocated on the first refill and reused for every later chunk.
            if (buffer == nullptr)
                buffer.malloc (streamChunkSize);

            const int n = input.read (buffer.get(), streamChunkSize);

            // Zero or a failed read marks the end, so later calls do not read the source again.
            if (n <= 0)
            {
                endReached = true;
                return false;
            }

            available = n;
            return true;
        }

        juce::InputStream& input;
        const juce::int64 startPosition;
        juce::int64 consumedBeforeBuffer = 0;
        juce::HeapBlock<char> buffer;
        int available = 0, position = 0;
        bool endReached = false;
    };

    /** Text from the bytes of a key or value; ill-formed UTF-8 is mended, never
        handed to the framework's string classes, which would read past it. */
    juce::String stringFromUtf8 (const std::string& bytes)
    {
        return SxUtf8::toString (bytes.data(), bytes.size());
    }

    /** The stream form's pairs, read into a temporary list. */
    bool readPairs (juce::InputStream& input, PairList& pairs, bool restorePosition)
    {
        ChunkedReader reader (input);
        int count = 0;
        // A short header or a negative count leaves complete false and skips the loop, so no pair
        // is read.
        bool complete = reader.readInt32 (count) && count >= 0;

        if (complete)
        {
            std::string key, value;
            key.reserve (256);

            // The count is not trusted: the loop ends with the data, and nothing is
            // allocated from it.
            for (int i = 0; i < count; ++i)
            {
                // Data that ends exactly between pairs stops the loop here, before fewer pairs
                // than announced are stored.
                if (reader.isExhausted())
                {
                    complete = false;
                    break;
                }

                const bool keyWhole = reader.readString (key);
                // The value is read only when the key ended with its zero.
                const bool valueWhole = keyWhole && reader.readString (value);

                // A cut-off key must not be paired with the previous pair's value still held in
                // value.
                if (! keyWhole)
                    value.clear();

                // Empty keys are dropped; a cut-off key or value is still stored with the text
                // that was there before the loop stops.
                if (! key.empty())
                    pairs.set (stringFromUtf8 (key), stringFromUtf8 (value));

                if (! valueWhole)
                {
                    complete = false;
                    break;
                }
            }
        }

        // readFromStream asks for the position to be put back; loadFromBinaryFile does not, since
        // it discards its stream.
        if (restorePosition)
            reader.restoreSourcePosition();

        return complete;
    }

    /** The children of an element that are elements (text between them plays no part). */
    juce::Array<const juce::XmlElement*> childElementsOf (const juce::XmlElement& parent)
    {
        juce::Array<const juce::XmlElement*> children;

        for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (! child->isTextElement())
                children.add (child);

        return children;
    }

    template <typename ImageType>
    void releaseAll (std::vector<ImageType*>& list)
    {
        for (auto* image : list)
            image->release();

        list.clear();
    }

    template <typename ImageType>
    void removeFirst (std::vector<ImageType*>& list, std::vector<juce::String>& paths, ImageType* image)
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            // Matches by pointer identity and removes only the first match; the path at the same
            // index goes with it, so both vectors stay parallel.
            if (list[i] == image)
            {
                list.erase (list.begin() + (std::ptrdiff_t) i);
                paths.erase (paths.begin() + (std::ptrdiff_t) i);
                image->release();
                return;
            }
        }
    }

    template <typename ImageType>
    ImageType* findByPath (const std::vector<ImageType*>& list, const std::vector<juce::String>& paths,
                           const juce::String& path)
    {
        // Linear scan with case-sensitive String equality; the first entry of a repeated path
        // wins.
        for (size_t i = 0; i < list.size(); ++i)
            if (paths[i] == path)
                return list[i];

        return nullptr;
    }
}

//==============================================================================
SxPropertySet::SxPropertySet()
    : juce::PropertySet (false)
{
}

SxPropertySet::SxPropertySet (const SxPropertySet& other)
    : juce::PropertySet (other)
{
    // addImage retains each image, so both sets hold their own reference to the same pixels.
    copyListsFrom (other);
}

SxPropertySet& SxPropertySet::operator= (const SxPropertySet& other)
{
    if (this == &other)
        return *this;

    // Copied first: the source may be one of this set's own child sets.
    SxPropertySet source (other);

    // This set's images are released before the swap, so the source copy is left holding only
    // empty vectors when it is destroyed.
    releaseLists();
    images.swap (source.images);
    imagePaths.swap (source.imagePaths);
    alphaImages.swap (source.alphaImages);
    alphaImagePaths.swap (source.alphaImagePaths);
    childSets.swap (source.childSets);
    childSetNames.swap (source.childSetNames);
    // Pairs are assigned last, from the copy, which is still valid even if other was a child of
    // this set.
    juce::PropertySet::operator= (source);
    return *this;
}

SxPropertySet::~SxPropertySet()
{
    releaseLists();
}

void SxPropertySet::releaseLists()
{
    releaseAll (images);
    imagePaths.clear();
    releaseAll (alphaImages);
    alphaImagePaths.clear();
    // Child sets are held by value, so clearing destroys them and their destructors release their
    // own images.
    childSets.clear();
    childSetNames.clear();
}

void SxPropertySet::copyListsFrom (const SxPropertySet& other)
{
    for (size_t i = 0; i < other.images.size(); ++i)
        addImage (other.images[i], other.imagePaths[i]);

    for (size_t i = 0; i < other.alphaImages.size(); ++i)
        addAlphaImage (other.alphaImages[i], other.alphaImagePaths[i]);

    // Copying the vector copy-constructs each child, so each child is deep-copied with its images
    // retained again.
    childSets = other.childSets;
    childSetNames = other.childSetNames;
}

//==============================================================================
void SxPropertySet::setStringValue (const juce::String& key, const juce::String& value)   { setValue (key, juce::var (value)); }
void SxPropertySet::setIntValue (const juce::String& key, int value)                      { setValue (key, juce::var (value)); }
void SxPropertySet::setFloatValue (const juce::String& key, float value)                  { setValue (key, juce::var ((double) value)); }
void SxPropertySet::setBoolValue (const juce::String& key, bool value)                    { setValue (key, juce::var (value)); }

// Each channel becomes its own integer key; key "bg" yields "bg.r", "bg.g", "bg.b" and "bg.a".
void SxPropertySet::setColourValue (const juce::String& key, SxPixel colour)
{
    setIntValue (key + ".r", colour.r);
    setIntValue (key + ".g", colour.g);
    setIntValue (key + ".b", colour.b);
    setIntValue (key + ".a", colour.a);
}

SxPixel SxPropertySet::getColourValue (const juce::String& key, SxPixel defaultColour) const
{
    SxPixel c;
    // The cast keeps the low 8 bits, so a stored 300 reads back as 44.
    c.r = (uint8_t) getIntValue (key + ".r", defaultColour.r);
    c.g = (uint8_t) getIntValue (key + ".g", defaultColour.g);
    c.b = (uint8_t) getIntValue (key + ".b", defaultColour.b);
    c.a = (uint8_t) getIntValue (key + ".a", defaultColour.a);
    return c;
}

void SxPropertySet::setPropertySetValue (const juce::String& key, const SxPropertySet& child, const juce::String&)
{
    child.saveAsXmlValue (*this, key);
}

SxPropertySet SxPropertySet::getPropertySetValue (const juce::String& key) const
{
    SxPropertySet result;
    // When restoring fails, the result stays an empty set.
    result.restoreFromXmlValue (*this, key);
    return result;
}

//==============================================================================
void SxPropertySet::addImage (SxImageRgbaBytes* image, const juce::String& path)
{
    if (image == nullptr)
        return;

    // The retain taken here is given back in removeFirst or releaseAll.
    image->retain();
    images.push_back (image);
    imagePaths.push_back (path);
}

void SxPropertySet::addAlphaImage (SxImageAlphaByte* image, const juce::String& path)
{
    if (image == nullptr)
        return;

    image->retain();
    alphaImages.push_back (image);
    alphaImagePaths.push_back (path);
}

void SxPropertySet::removeImage (SxImageRgbaBytes* image)          { removeFirst (images, imagePaths, image); }
void SxPropertySet::removeAlphaImage (SxImageAlphaByte* image)     { removeFirst (alphaImages, alphaImagePaths, image); }

SxImageRgbaBytes* SxPropertySet::getImage (const juce::String& path) const        { return findByPath (images, imagePaths, path); }
SxImageAlphaByte* SxPropertySet::getAlphaImage (const juce::String& path) const   { return findByPath (alphaImages, alphaImagePaths, path); }

void SxPropertySet::addChildSet (const SxPropertySet& set, const juce::String& name)
{
    // Linear name check; adding a second set under an existing name has no effect.
    for (auto& existing : childSetNames)
        if (existing == name)
            return;

    childSets.push_back (set);
    childSetNames.push_back (name);
}

SxPropertySet SxPropertySet::getChildSet (const juce::String& name) const
{
    for (size_t i = 0; i < childSetNames.size(); ++i)
        if (childSetNames[i] == name)
            return childSets[i];

    return {};
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SxPropertySet::createXml (const juce::String&) const
{
    // The image entries go into a copy, so this set's own pairs are left unchanged.
    SxPropertySet copy (*this);

    if (! images.empty())
    {
        copy.setIntValue (imageCountKey, (int) images.size());

        for (size_t i = 0; i < images.size(); ++i)
        {
            images[i]->saveToPropertySet (copy, imagePrefix + juce::String ((int) i), false);
            copy.setStringValue (imagePathPrefix + juce::String ((int) i), imagePaths[i]);
        }
    }

    if (! alphaImages.empty())
    {
        copy.setIntValue (alphaCountKey, (int) alphaImages.size());

        for (size_t i = 0; i < alphaImages.size(); ++i)
        {
            alphaImages[i]->saveToPropertySet (copy, alphaPrefix + juce::String ((int) i), false);
            copy.setStringValue (alphaPathPrefix + juce::String ((int) i), alphaImagePaths[i]);
        }
    }

    const juce::ScopedLock sl (getLock());

    auto plist = std::make_unique<juce::XmlElement> ("plist");
    auto* dict = plist->createNewChildElement ("dict");
    auto& pairs = copy.getAllProperties();

    // Each pair becomes two siblings, "key" then "string", which restoreFromXml reads back two at
    // a time.
    for (int i = 0; i < pairs.size(); ++i)
    {
        dict->createNewChildElement ("key")->addTextElement (pairs.getAllKeys()[i]);
        dict->createNewChildElement ("string")->addTextElement (pairs.getAllValues()[i]);
    }

    return plist;
}

void SxPropertySet::restoreFromXml (const juce::XmlElement& element)
{
    const juce::ScopedLock sl (getLock());

    PairList pairs;
    const juce::XmlElement* dict = nullptr;

    // The first non-text child is taken as the dict whatever its name, and the loop stops there.
    for (auto* child = element.getFirstChildElement(); child != nullptr && dict == nullptr; child = child->getNextElement())
        if (! child->isTextElement())
            dict = child;

    if (dict != nullptr)
    {
        const auto children = childElementsOf (*dict);

        // Steps two children at a time; children k1, v1, k2 give {k1: v1, k2: ""}.
        for (int i = 0; i < children.size(); i += 2)
            pairs.set (children[i]->getAllSubText(),
                       i + 1 < children.size() ? children[i + 1]->getAllSubText() : juce::String());
    }

    // All existing pairs are replaced; repeated keys in the dict have already been merged into one
    // entry by PairList.
    getAllProperties().clear();
    pairs.mergeInto (getAllProperties());

    // Image entries are found in one pass over the pairs, so a forged count or a great
    // many entries cost time in proportion to the pairs, not their square.
    const auto restoreImages = [this] (const char* countKey, const juce::String& prefix, const juce::String& pathPrefix,
                                       auto create, auto add)
    {
        // Read from the pairs just restored; a missing, zero or negative count skips image
        // rebuilding for this kind.
        const int count = getIntValue (countKey, 0);

        if (count <= 0)
            return;

        // The image number of a key prefix + decimal + suffix, when below the count.
        const auto imageNumber = [count] (const juce::String& key, const juce::String& start, const char* end, int& number)
        {
            if (! key.startsWith (start) || ! key.endsWith (end))
                return false;

            const auto digits = key.substring (start.length(), key.length() - (int) std::strlen (end));

            // Accepts at most 10 digits, keeps numbers below the count and rejects any text that
            // does not round-trip, so "01" (which reads back as "1") and numbers of 11 or more
            // digits are refused.
            if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
                return false;

            const auto value = digits.getLargeIntValue();
            number = (int) value;
            return value < count && juce::String (number) == digits;
        };

        const auto& keys = getAllProperties().getAllKeys();
        const auto& values = getAllProperties().getAllValues();
        // std::map keeps data entries in ascending number order, so images are appended in index
        // order; paths are only looked up.
        std::map<int, int> dataPair;
        std::unordered_map<int, int> pathPair;

        for (int p = 0; p < keys.size(); ++p)
        {
            int number = 0;

            // The data suffix is tested first; a key matching neither pattern stays an ordinary
            // pair.
            if (imageNumber (keys[p], prefix, "_data", number))
                dataPair[number] = p;
            else if (imageNumber (keys[p], pathPrefix, "", number))
                pathPair[number] = p;
        }

        if (dataPair.empty() && pathPair.empty())
            return;

        // Marks the entries to drop once images are rebuilt.
        std::vector<bool> consumed ((size_t) keys.size(), false);

        for (auto& [number, p] : dataPair)
        {
            SxPropertySet entry;
            entry.getAllProperties().set ("image_data", values[p]);
            const auto path = pathPair.find (number);

            // The image is rebuilt from a one-pair set that holds its data under "image_data",
            // read with name "image".
            auto* loaded = create (entry, "image", false);

            if (const auto image = SxRetained<std::remove_pointer_t<decltype (loaded)>>::adopt (loaded))
                add (image.get(), path != pathPair.end() ? values[path->second] : juce::String());

            // The data entry is dropped whether or not an image was created.
            consumed[(size_t) p] = true;
        }

        // Accepted path entries are dropped even when no data entry shares their number.
        for (auto& [number, p] : pathPair)
            consumed[(size_t) p] = true;

        // The remaining pairs keep their order; the count entries are not consumed, so they stay.
        PairList kept;

        for (int p = 0; p < keys.size(); ++p)
            if (! consumed[(size_t) p])
                kept.set (keys[p], values[p]);

        getAllProperties().clear();
        kept.mergeInto (getAllProperties());
    };

    // Colour images first; the alpha pass then scans pairs already cleared of colour entries.
    restoreImages (imageCountKey, imagePrefix, imagePathPrefix,
                   &SxImageRgbaBytes::createFromPropertySet,
                   [this] (SxImageRgbaBytes* image, const juce::String& path) { addImage (image, path); });

    restoreImages (alphaCountKey, alphaPrefix, alphaPathPrefix,
                   &SxImageAlphaByte::createFromPropertySet,
                   [this] (SxImageAlphaByte* image, const juce::String& path) { addAlphaImage (image, path); });

    // Listeners are told only when some pair remains.
    if (getAllProperties().size() > 0)
        propertyChanged();
}

//==============================================================================
bool SxPropertySet::writeToStream (juce::OutputStream& output) const
{
    const auto& pairs = allPairs();
    const auto& keys = pairs.getAllKeys();
    const auto& values = pairs.getAllValues();

    // Writes the count, then each key and value with its zero terminator (the + 1 on the UTF-8
    // size); "ab" and "1" become 61 62 00 31 00.
    bool ok = output.writeInt (pairs.size());

    // Stops at the first failed write and returns false.
    for (int i = 0; i < pairs.size() && ok; ++i)
        ok = output.write (keys[i].toRawUTF8(), keys[i].getNumBytesAsUTF8() + 1)
              && output.write (values[i].toRawUTF8(), values[i].getNumBytesAsUTF8() + 1);

    return ok;
}

bool SxPropertySet::readFromStream (juce::InputStream& input)
{
    PairList pairs;
    // Merged without clearing first, so existing keys absent from the stream keep their values.
    const bool complete = readPairs (input, pairs, true);
    pairs.mergeInto (getAllProperties());
    return complete;
}

juce::MemoryBlock SxPropertySet::toBinaryData() const
{
    juce::MemoryOutputStream out (256);
    writeToStream (out);
    return out.getMemoryBlock();
}

bool SxPropertySet::saveAsBinary (const juce::File& file, bool compress) const
{
    // The data is written to a temporary file, and the target is replaced only at the end.
    SxSafeFile::Writer temp (file);
    bool ok = false;

    if (! temp.isOpen())
        return false;

    {
        SxSafeFile::FileStream out (temp.getFile(), 32768);

        if (! out.openedOk())
            return false;

        if (compress)
        {
            ok = out.write ("CPRP", 4);
            // The magic is flushed before the compressor wraps the stream.
            out.flush();

            if (ok)
            {
                juce::GZIPCompressorOutputStream zipped (out, 9);
                ok = writeToStream (zipped);
                // Flushing the compressor pushes its last data into out before finish.
                zipped.flush();
            }
        }
        else
        {
            ok = out.write ("PROP", 4) && writeToStream (out);
        }

        // finish reports an error as text, so empty means success; it runs even after a failed
        // write.
        ok = out.finish().isEmpty() && ok;
    }

    // The target is replaced only when every step succeeded.
    return ok && temp.replaceTarget();
}

std::unique_ptr<SxPropertySet> SxPropertySet::loadFromBinaryFile (const juce::File& file)
{
    auto set = std::make_unique<SxPropertySet>();
    const auto stream = SxFileRead::openStream (file, maxFileBytes);

    // A file that could not be opened gives an empty set.
    if (stream == nullptr)
        return set;

    auto& in = *stream;

    char magic[4] = {};

    // Fewer than 4 bytes give an empty set.
    if (in.read (magic, 4) != 4)
        return set;

    PairList pairs;

    if (std::memcmp (magic, "CPRP", 4) == 0)
    {
        // What the file may inflate to is bounded by deflate's best ratio and a cap.
        juce::GZIPDecompressorInputStream inflated (in);
        // The subregion ends reading at the limit, which readPairs treats as the end of data.
        juce::SubregionStream limited (&inflated, 0, sxInflateLimit (in.getNumBytesRemaining(), maxInflatedFileBytes), false);
        readPairs (limited, pairs, false);
    }
    else
    {
        // Any magic other than "CPRP" is followed by the plain stream form.
        readPairs (in, pairs, false);
    }

    // Whatever pairs were read are kept, even when the data was cut short.
    pairs.mergeInto (set->getAllProperties());
    return set;
}

//==============================================================================
void SxPropertySet::saveAsXmlValue (juce::PropertySet& target, const juce::String& key) const
{
    // createXml ignores its tag argument; the XML is stored as one line of text.
    if (auto xml = createXml ("plist"))
        target.setValue (key, juce::var (storedXmlText (*xml)));
}

bool SxPropertySet::restoreFromXmlValue (const juce::PropertySet& source, const juce::String& key)
{
    // When the text under the key does not parse, the result is false and the set is left
    // untouched.
    auto xml = parseStoredXml (source.getValue (key, {}));

    if (xml == nullptr)
        return false;

    restoreFromXml (*xml);
    return true;
}

juce::String SxPropertySet::storedXmlText (const juce::XmlElement& element)
{
    return SxXmlText::toSingleLine (element, true);
}

std::unique_ptr<juce::XmlElement> SxPropertySet::parseStoredXml (const juce::String& text)
{
    return SxXmlText::parse (text);
}
