#include "PresetPictures.h"

#include "core/storage/SxFileRead.h"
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
        juce::int64 start = 0, length = 0;

        if (data == nullptr || ! PresetFile::findEmbeddedPreview (data, size, start, length))
            return {};

        return juce::MemoryBlock (static_cast<const char*> (data) + start, (size_t) length);
    }

    juce::Image readEmbeddedThumbnail (const juce::File& presetFile)
    {
        return PresetFile::loadEmbeddedPreview (presetFile);
    }

    juce::Image readPreviewFile (const juce::File& previewFile)
    {
        const auto stream = SxFileRead::openStream (previewFile, maximumPresetFileSize);

        if (stream == nullptr || stream->getTotalLength() <= 0)
            return {};

        auto& buffered = *stream;
        auto* format = SxImageFormats::findFormatForStream (buffered);

        if (format == nullptr)
            return {};

        // A JPEG preview goes through the bounded preview decoder; the other formats
        // have their own caps, and their result is held to a preview's size as well.
        if (dynamic_cast<SxJpegImageFormat*> (format) != nullptr)
            return PresetFile::decodePreview (buffered);

        const auto image = format->decodeImage (buffered);

        if (image.getWidth() > PresetFile::maxPreviewSide || image.getHeight() > PresetFile::maxPreviewSide)
            return {};

        return image;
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
        // with the same size must still be decoded again. The file system's clock ticks
        // in milliseconds, so two writes can still share a time: a file replaced by a
        // rename (as every writer here does) is also told apart by its inode.
        juce::int64 size = -1, modified = 0, inode = 0;
        struct stat info {};

        if (stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        {
            size = (juce::int64) info.st_size;
            modified = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
            inode = (juce::int64) info.st_ino;
        }

        auto& entry = entries[key];

        if (entry.size != size || entry.modified != modified || entry.inode != inode)
        {
            entry.image = embedded ? readEmbeddedThumbnail (file) : readPreviewFile (file);
            entry.size = size;
            entry.modified = modified;
            entry.inode = inode;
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
