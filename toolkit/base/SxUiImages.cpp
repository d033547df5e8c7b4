/*
 * Resolves interface pictures by name through three sources, in order: images registered at run
 * time, a replaceable provider of encoded bytes, and the named resources. Decoding goes through
 * the image cache. All state lives in one store created on first use. Replaced or cleared
 * registrations are kept alive there.
 */
#include "SxUiImages.h"

#include "core/resources/SxResourceData.h"
#include "core/resources/SxResourceStore.h"

#include <map>

namespace
{
    struct Store
    {
        SxUiImages::Provider provider;
        // Blocks stay alive after replacement: the image cache may still key on them.
        std::map<juce::String, std::shared_ptr<juce::MemoryBlock>> registered;
        std::vector<std::shared_ptr<juce::MemoryBlock>> retired;
    };

    Store& store()
    {
        static Store s;
        return s;
    }
}

void SxUiImages::setProvider (Provider provider)
{
    store().provider = std::move (provider);
}

void SxUiImages::useResourceStore()
{
    // The provider answers false for a name the resource store lacks, so get falls through to the
    // named resources.
    setProvider ([] (const juce::String& name, const void*& data, size_t& size)
    {
        const auto& resources = SxResourceStore::getInstance();
        const int index = resources.indexOf (name);

        if (index < 0)
            return false;

        data = resources.getData()[(size_t) index];
        size = (size_t) resources.getSizes()[(size_t) index];
        return true;
    });
}

void SxUiImages::registerImage (const juce::String& name, juce::MemoryBlock encodedData)
{
    auto& s = store();
    auto& slot = s.registered[name];

    // The replaced block moves to retired rather than being freed.
    if (slot != nullptr)
        s.retired.push_back (slot);

    slot = std::make_shared<juce::MemoryBlock> (std::move (encodedData));
}

void SxUiImages::registerImage (const juce::String& name, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;

    // An invalid image or a failed PNG write registers nothing and leaves any earlier entry in
    // place.
    if (image.isValid() && png.writeImageToStream (image, out))
        registerImage (name, out.getMemoryBlock());
}

void SxUiImages::clearRegisteredImages()
{
    auto& s = store();

    // Every cleared block joins retired, just as on replacement.
    for (auto& entry : s.registered)
        s.retired.push_back (entry.second);

    s.registered.clear();
}

juce::Image SxUiImages::get (const juce::String& name)
{
    auto& s = store();
    const auto found = s.registered.find (name);

    // An empty registered block falls through to the provider instead of hiding it.
    if (found != s.registered.end() && found->second->getSize() > 0)
        return juce::ImageCache::getFromMemory (found->second->getData(), (int) found->second->getSize());

    const void* data = nullptr;
    size_t size = 0;

    // The size must fit the int the image cache takes; empty or larger data is skipped.
    if (s.provider && s.provider (name, data, size) && data != nullptr
         && size > 0 && size <= (size_t) std::numeric_limits<int>::max())
        return juce::ImageCache::getFromMemory (data, (int) size);

    // The application's icons are named resources, not interface pictures.
    int namedSize = 0;

    if (const char* named = getNamedResource (name.toRawUTF8(), namedSize); named != nullptr && namedSize > 0)
        return juce::ImageCache::getFromMemory (named, namedSize);

    return {};
}

juce::Image SxUiImages::getWithTable (const juce::String& name, const SxResourceTableData& table)
{
    auto image = get (name);

    if (image.isValid())
        return image;

    // Reached only when no source of get knows the name; the first matching entry with data wins.
    for (int i = 0; i < table.numEntries; ++i)
    {
        // The embedded bytes live as long as the process, as the image cache needs.
        if (name == table.names[i] && table.sizes[i] > 0)
            return juce::ImageCache::getFromMemory (table.data[i], table.sizes[i]);
    }

    return {};
}

juce::Rectangle<int> SxUiImages::getHalfSize (const juce::String& name)
{
    const auto image = get (name);
    // Integer halves of the picture's size, placed at the origin: 49 x 31 gives 24 x 15, and a
    // missing picture gives 0 x 0.
    return { image.getWidth() / 2, image.getHeight() / 2 };
}
