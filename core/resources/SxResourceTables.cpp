#include "SxResourceTables.h"
#include "SxResourceStore.h"
#include "core/images/SxImageLoader.h"

#include "resources/UiImages.h"
#include "resources/FunStuffImages.h"
#include "resources/AntiquePresets.h"
#include "resources/FadedPresets.h"
#include "resources/PatinellePresets.h"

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

#define SX_RESOURCE_TABLE_LOOKUPS(TableClass, tableData)                                                    \
    const SxResourceTableData& TableClass::getTable() noexcept { return tableData; }                       \
    void TableClass::getResource (const juce::String& name, const char*& data, int& size)                  \
    {                                                                                                       \
        SxResourceTable::getResource (tableData, name, data, size);                                         \
    }                                                                                                       \
    SxImageRgbaBytes* TableClass::loadImage (const juce::String& name)                                     \
    {                                                                                                       \
        return SxResourceTable::loadImage (tableData, name);                                                \
    }                                                                                                       \
    SxImageAlphaByte* TableClass::loadAlphaImage (const juce::String& name)                                \
    {                                                                                                       \
        return SxResourceTable::loadAlphaImage (tableData, name);                                           \
    }

SX_RESOURCE_TABLE_LOOKUPS (UiImageResources, uiImageResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (FunStuffImageResources, funStuffImageResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (AntiquePresetResources, antiquePresetResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (FadedPresetResources, fadedPresetResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (PatinellePresetResources, patinellePresetResourcesData)

#undef SX_RESOURCE_TABLE_LOOKUPS

// The store appends both image tables when it is created; asking for it is all that
// registration needs, and a second call can never add an entry twice.
void UiImageResources::registerAll()        { SxResourceStore::getInstance(); }
void FunStuffImageResources::registerAll()  { SxResourceStore::getInstance(); }
