#include "PresetPictures.h"

#include "core/images/formats/SxImageFormats.h"

#include <sys/stat.h>

namespace PresetPictures
{
    juce::String sourceName (Source source)
    {
        switch (source)
        {
            case Source::preview:   return "preview";
            case Source::embedded:  return "embedded";
            case Source::rendered:  return "rendered";
            case Source::none:      break;
        }

        return "none";
    }

    juce::MemoryBlock findEmbeddedThumbnail (const void* data, size_t size)
    {
        constexpr size_t headerSize = 12;

        if (data == nullptr || size <= headerSize)
            return {};

        const auto* bytes = static_cast<const juce::uint8*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != ver3Tag)
            return {};

        // The length field is not trusted either: the picture runs to the end of the file.
        const auto offset = (juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (offset < headerSize || offset >= (juce::uint64) size)
            return {};

        return juce::MemoryBlock (bytes + offset, size - (size_t) offset);
    }

    juce::Image readEmbeddedThumbnail (const juce::File& presetFile)
    {
        const auto size = presetFile.getSize();

        if (size <= 12 || size > maximumPresetFileSize)
            return {};

        juce::MemoryBlock data;

        if (! presetFile.loadFileAsData (data))
            return {};

        const auto jpeg = findEmbeddedThumbnail (data.getData(), data.getSize());

        if (jpeg.isEmpty())
            return {};

        juce::MemoryInputStream in (jpeg, false);
        SxJpegImageFormat format;

        if (! format.canUnderstand (in))
            return {};

        in.setPosition (0);
        return format.decodeImage (in);
    }

    juce::Image readPreviewFile (const juce::File& previewFile)
    {
        const auto size = previewFile.getSize();

        if (size <= 0 || size > maximumPresetFileSize)
            return {};

        return SxImageFormats::loadFrom (previewFile);
    }

    juce::String baseName (const juce::File& file)
    {
        return file.getFileNameWithoutExtension();
    }

    //==============================================================================
    juce::Image Cache::getPreview (const juce::File& previewFile)     { return get (previewFile, false); }
    juce::Image Cache::getEmbedded (const juce::File& presetFile)     { return get (presetFile, true); }

    juce::Image Cache::get (const juce::File& file, bool embedded)
    {
        const auto key = juce::String (embedded ? "e:" : "p:") + file.getFullPathName();
        // Nanosecond modification times: a preview rewritten within the same second
        // with the same size must still be decoded again.
        juce::int64 size = -1, modified = 0;
        struct stat info {};

        if (stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        {
            size = (juce::int64) info.st_size;
            modified = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
        }

        auto& entry = entries[key];

        if (entry.size != size || entry.modified != modified)
        {
            entry.image = embedded ? readEmbeddedThumbnail (file) : readPreviewFile (file);
            entry.size = size;
            entry.modified = modified;
        }

        entry.used = true;
        return entry.image;
    }

    void Cache::beginPass()
    {
        for (auto& e : entries)
            e.second.used = false;
    }

    void Cache::endPass()
    {
        for (auto it = entries.begin(); it != entries.end();)
            it = it->second.used ? std::next (it) : entries.erase (it);
    }
}
