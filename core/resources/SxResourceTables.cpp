#include "SxResourceTables.h"
#include "SxResourceStore.h"
#include "core/images/SxImageLoader.h"

#include "resources/UiImages.h"
#include "resources/FunStuffImages.h"

namespace SxResourceTable
{
    void getResource (const SxResourceTableData& table, const juce::String& name, const char*& data, int& size)
    {
        for (int i = 0; i < table.numEntries; ++i)
        {
            if (name == juce::String (table.names[i]))
            {
                data = table.data[i];
                size = table.sizes[i];
                return;
            }
        }

        data = nullptr;
        size = 0;
    }

    /** The entry's bytes when it has any. */
    static bool findBytes (const SxResourceTableData& table, const juce::String& name, const char*& data, int& size)
    {
        getResource (table, name, data, size);
        return data != nullptr && size > 0;
    }

    SxImageRgbaBytes* loadImage (const SxResourceTableData& table, const juce::String& name)
    {
        const char* data = nullptr;
        int size = 0;
        return findBytes (table, name, data, size) ? createRgbaImageFromData (data, size, nullptr) : nullptr;
    }

    SxImageAlphaByte* loadAlphaImage (const SxResourceTableData& table, const juce::String& name)
    {
        const char* data = nullptr;
        int size = 0;
        return findBytes (table, name, data, size) ? createAlphaImageFromData (data, size, nullptr) : nullptr;
    }
}

SX_RESOURCE_TABLE_LOOKUPS (UiImageResources, uiImageResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (FunStuffImageResources, funStuffImageResourcesData)

// The store appends both image tables when it is created; asking for it is all that
// registration needs, and a second call can never add an entry twice.
void UiImageResources::registerAll()        { SxResourceStore::getInstance(); }
void FunStuffImageResources::registerAll()  { SxResourceStore::getInstance(); }
