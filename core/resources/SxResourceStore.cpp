/*
 * Gathers the two image tables into one process-wide store indexed by name and builds the public
 * loaders on it. loadImageByName tries the store, then the hash-checked named-resource table, then
 * an absolute file path; the grey loader skips the named resources. Every loader decodes anew and
 * hands a new image to the caller.
 */
#include "SxResourceStore.h"
#include "SxResourceTables.h"
#include "SxContentArchive.h"
#include "core/images/SxImageLoader.h"
#include "core/images/formats/SxImageFormats.h"

#include "resources/NamedResources.h"

SxResourceStore::SxResourceStore()
{
    // The order decides duplicates: indexOf returns the first match, so a name found in both
    // tables answers with the UiImageResources entry.
    append (UiImageResources::getTable());
    append (FunStuffImageResources::getTable());
}

SxResourceStore& SxResourceStore::getInstance()
{
    // A function-local static is created once, safely against concurrent first calls.
    static SxResourceStore store;
    return store;
}

void SxResourceStore::append (const SxResourceTableData& table)
{
    for (int i = 0; i < table.numEntries; ++i)
    {
        names.add (juce::String (table.names[i]));
        sizes.push_back (table.sizes[i]);
        data.push_back (table.data[i]);
    }
}

int SxResourceStore::indexOf (const juce::String& name) const
{
    // A linear scan on every lookup, using exact, case-sensitive String comparison.
    for (int i = 0; i < names.size(); ++i)
        if (names.getReference (i) == name)
            return i;

    return -1;
}

namespace
{
    SxImageRgbaBytes* decodeToRgba (const void* bytes, int size)
    {
        if (bytes == nullptr || size <= 0)
            return nullptr;

        return createImageFromJuceImage (SxImageFormats::loadFrom (bytes, (size_t) size));
    }
}

SxImageRgbaBytes* SxResourceStore::loadImage (const juce::String& name) const
{
    const auto index = indexOf (name);

    if (index < 0)
        return nullptr;

    return decodeToRgba (data[(size_t) index], sizes[(size_t) index]);
}

SxImageAlphaByte* SxResourceStore::loadAlphaImage (const juce::String& name) const
{
    const auto index = indexOf (name);

    // The checks come before the call, which also accepts a stream and here is given none.
    if (index < 0 || data[(size_t) index] == nullptr || sizes[(size_t) index] <= 0)
        return nullptr;

    return createAlphaImageFromData (data[(size_t) index], sizes[(size_t) index], nullptr);
}

//==============================================================================
namespace
{
    int32_t hashName (const char* name) noexcept
    {
        uint32_t h = 0;

        // Bytes are added sign-extended; for "ab", h = 97, then 97 * 31 + 98 = 3105.
        for (auto* p = name; *p != 0; ++p)
            h = h * 31u + (uint32_t) (int32_t) (signed char) *p;

        return (int32_t) h;
    }
}

const char* getNamedResource (const char* name, int& size)
{
    // Cleared first, so every failing return leaves size at 0.
    size = 0;

    if (name == nullptr || *name == 0)
        return nullptr;

    const auto h = hashName (name);
    const auto& table = namedResourcesData;

    // Each entry's hash is recomputed on every call; nothing is precomputed.
    for (int i = 0; i < table.numEntries; ++i)
    {
        // The hash picks the candidate; the text must match too, or a colliding name
        // would be handed the icon.
        if (hashName (table.names[i]) == h && std::strcmp (table.names[i], name) == 0)
        {
            size = table.sizes[i];
            return table.data[i];
        }
    }

    return nullptr;
}

SxImageRgbaBytes* loadImageFromResources (const juce::String& name)
{
    if (auto* image = SxResourceStore::getInstance().loadImage (name))
        return image;

    int size = 0;
    const auto* bytes = getNamedResource (name.toRawUTF8(), size);
    return decodeToRgba (bytes, size);
}

SxImageRgbaBytes* loadImageByName (const juce::String& name)
{
    if (auto* image = loadImageFromResources (name))
        return image;

    // Only absolute paths reach the disk, so a resource name that is not found is never resolved
    // against the working directory.
    if (! juce::File::isAbsolutePath (name))
        return nullptr;

    return loadImageFileWithOrientation (juce::File (name));
}

SxImageAlphaByte* loadAlphaImageByName (const juce::String& name)
{
    if (auto* image = SxResourceStore::getInstance().loadAlphaImage (name))
        return image;

    if (! juce::File::isAbsolutePath (name))
        return nullptr;

    // The file is read through the stream, with no bytes given, by the same grey decoder the store
    // uses.
    juce::FileInputStream stream { juce::File (name) };

    if (! stream.openedOk())
        return nullptr;

    return createAlphaImageFromData (nullptr, 0, &stream);
}
