#pragma once

#include "layers/PresetFile.h"

#include <juce_graphics/juce_graphics.h>
#include <map>

//==============================================================================
/**
    The picture a preset thumbnail shows, and where it comes from: the preview file of
    the same name beside the preset, else the JPEG stored inside a "VER3" preset
    container.

    Preset files are untrusted: the container's thumbnail offset must lie past its
    12-byte header and before the end of the file, the JPEG is decoded from there to
    the end, and files above maximumPresetFileSize are not read at all. Anything else
    gives no picture (a button without one), never a crash.
*/
namespace PresetPictures
{
    /** Preset files larger than this are refused unread (64 MB). */
    constexpr juce::int64 maximumPresetFileSize = PresetFile::maxFileBytes;

    /** Where a picture came from. */
    enum class Source { none, preview, embedded, rendered };

    /** "preview", "embedded", "rendered" or "none". */
    juce::String sourceName (Source source);

    /** The bytes of the JPEG thumbnail inside a "VER3" container held in memory: from
        the offset to the end. Empty when the data is not such a container or the offset
        lies in the header or past the end. */
    juce::MemoryBlock findEmbeddedThumbnail (const void* data, size_t size);

    /** Decodes the container file's embedded JPEG thumbnail through the preset file
        reader (which refuses files above the cap); a null image when there is none. */
    juce::Image readEmbeddedThumbnail (const juce::File& presetFile);

    /** Decodes a preview picture file by content (refusing files above the cap); a null
        image when it does not decode. */
    juce::Image readPreviewFile (const juce::File& previewFile);

    /** The file name without its last extension, as previews are matched to presets. */
    juce::String baseName (const juce::File& file);

    //==============================================================================
    /**
        Decoded pictures kept between rebuilds of the thumbnail list, keyed by full
        path, size and modification time: a file that changed on disk is decoded again.
        beginPass and endPass drop what a rebuild no longer asked for, so the cache
        holds at most one folder's pictures.
    */
    class Cache
    {
    public:
        Cache() = default;

        /** The preview file's picture (decoded now unless cached unchanged). */
        juce::Image getPreview (const juce::File& previewFile);

        /** The container's embedded thumbnail (decoded now unless cached unchanged). */
        juce::Image getEmbedded (const juce::File& presetFile);

        /** Marks every entry unused; endPass then drops the ones still unused. */
        void beginPass();
        void endPass();

        void clear()                                    { entries.clear(); }
        size_t size() const noexcept                    { return entries.size(); }

    private:
        struct Entry
        {
            juce::int64 size = -2, modified = 0, inode = 0;
            juce::Image image;
            bool used = false;
        };

        juce::Image get (const juce::File& file, bool embedded);

        std::map<juce::String, Entry> entries;

        JUCE_DECLARE_NON_COPYABLE (Cache)
    };
}
