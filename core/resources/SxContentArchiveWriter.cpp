/*
 * Builds a content archive in the layout SxContentArchive reads. Entries and text groups are
 * collected per group; a group holds either entries or text, never both. writeToStream builds the
 * whole file in memory: an 8-byte header, the blobs (XOR-scrambled when version > 0), the index
 * length, then the index; it finally fills the header with the index position. writeTo streams
 * that through a temporary file, so the target is replaced only by a complete archive.
 */
#include "SxContentArchiveWriter.h"
#include "SxContentArchive.h"
#include "core/storage/SxPropertySet.h"

namespace
{
    bool isStorableText (const juce::String& s)
    {
        // Group and entry names must be non-empty and free of NUL characters.
        return s.isNotEmpty() && ! s.containsChar (0);
    }

    void writeInt64At (juce::MemoryBlock& block, size_t offset, int64_t value)
    {
        // Stored little-endian whatever the host, as the reader's readInt64 expects.
        const auto le = juce::ByteOrder::swapIfBigEndian ((uint64_t) value);
        block.copyFrom (&le, (int) offset, sizeof (le));
    }
}

SxContentArchiveWriter::SxContentArchiveWriter (int v) : version (juce::jmax (0, v)) {}

bool SxContentArchiveWriter::addEntry (const juce::String& group, const juce::String& name, const juce::MemoryBlock& data)
{
    // The version key is reserved because the reader takes every other index key as a group.
    // Adding an existing name again replaces its data.
    if (! isStorableText (group) || ! isStorableText (name) || group == sxContentVersionKey || textGroups.count (group) != 0)
        return false;

    groups[group][name] = data;
    return true;
}

bool SxContentArchiveWriter::setGroupText (const juce::String& group, const juce::String& text)
{
    if (! isStorableText (group) || text.containsChar (0) || group == sxContentVersionKey || groups.count (group) != 0)
        return false;

    textGroups[group] = text;
    return true;
}

juce::MemoryBlock SxContentArchiveWriter::toMemoryBlock() const
{
    juce::MemoryOutputStream out;

    if (! writeToStream (out))
        return {};

    return out.getMemoryBlock();
}

bool SxContentArchiveWriter::writeToStream (juce::OutputStream& out) const
{
    // The layout needs the index position before the blobs, so the archive is built
    // in memory: header placeholder, blobs, then the index.
    juce::MemoryBlock archive (8, true);
    SxPropertySet index;
    index.setIntValue (sxContentVersionKey, version);

    // Text groups go in first; the entry groups' XML tables are then added to the same map of
    // index values.
    std::map<juce::String, juce::String> values (textGroups);

    for (const auto& [group, entries] : groups)
    {
        SxPropertySet table;
        table.setIntValue ("Count", (int) entries.size());
        int j = 0;

        for (const auto& [name, data] : entries)
        {
            const auto location = (int64_t) archive.getSize();

            // The reader parses offsets and sizes as 32-bit signed values, so an archive reaching
            // past 2^31 - 1 bytes is refused.
            if (location + (int64_t) data.getSize() > std::numeric_limits<int32_t>::max())
                return false;

            const auto start = archive.getSize();
            archive.append (data.getData(), data.getSize());

            if (version > 0)
                xorBytes (sxContentScrambleKey, static_cast<uint8_t*> (archive.getData()) + start, data.getSize());

            table.setStringValue ("Name" + juce::String (j), name);
            table.setIntValue ("Location" + juce::String (j), (int) location);
            table.setIntValue ("Size" + juce::String (j), (int) data.getSize());
            ++j;
        }

        values[group] = SxPropertySet::storedXmlText (*table.createXml());
    }

    for (const auto& [group, value] : values)
        index.setStringValue (group, value);

    const auto indexBytes = index.toBinaryData();
    const auto position = (int64_t) archive.getSize();

    if (position + 8 + (int64_t) indexBytes.getSize() > std::numeric_limits<int32_t>::max())
        return false;

    writeInt64At (archive, 0, position);
    // Grows the block by 8 zeroed bytes to hold the index length. With 100 blob bytes, position is
    // 108: the length sits at 108 and the index starts at 116.
    archive.setSize (archive.getSize() + 8, true);
    writeInt64At (archive, (size_t) position, (int64_t) indexBytes.getSize());
    archive.append (indexBytes.getData(), indexBytes.getSize());

    return out.write (archive.getData(), archive.getSize());
}

bool SxContentArchiveWriter::writeTo (const juce::File& target) const
{
    juce::TemporaryFile temp (target);

    {
        auto out = temp.getFile().createOutputStream();

        if (out == nullptr || ! writeToStream (*out))
            return false;

        // Flushes before checking the status, so a failed write is reported and the target is left
        // unchanged.
        out->flush();

        if (out->getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}
