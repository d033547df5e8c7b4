#pragma once

#include "SxResourceData.h"
#include "core/images/SxImage.h"

//==============================================================================
/**
    Lookups shared by every resource table: a table is walked from the first entry to
    the last and the first entry whose name equals the requested one exactly (case
    and whole text; no extension added or stripped) answers.

    The loaders decode anew on every call and return a new image with a reference
    count of 1 that the caller releases, or null for a missing name, an empty entry or
    bytes that do not decode.
*/
namespace SxResourceTable
{
    /** Writes the entry's bytes and size, or nullptr and 0. */
    void getResource (const SxResourceTableData& table, const juce::String& name, const char*& data, int& size);

    /** The entry decoded into a colour image, or null. */
    SxImageRgbaBytes* loadImage (const SxResourceTableData& table, const juce::String& name);

    /** The entry decoded and turned grey ((R+G+B)/3), or null. */
    SxImageAlphaByte* loadAlphaImage (const SxResourceTableData& table, const juce::String& name);
}

/** Defines the lookups of a table class (getTable, getResource, loadImage,
    loadAlphaImage) over the table's data. */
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

//==============================================================================
/** The 646 interface pictures (642 PNG, 4 JPEG), in their fixed order. */
class UiImageResources
{
public:
    static void getResource (const juce::String& name, const char*& data, int& size);
    static SxImageRgbaBytes* loadImage (const juce::String& name);
    static SxImageAlphaByte* loadAlphaImage (const juce::String& name);

    /** Makes sure the process-wide store holds this table's entries (it fills itself
        with both image tables on first use, so calling this is never required). */
    static void registerAll();

    static const SxResourceTableData& getTable() noexcept;
};

/** The 19 PNG pictures of the text and placed-item tools. */
class FunStuffImageResources
{
public:
    static void getResource (const juce::String& name, const char*& data, int& size);
    static SxImageRgbaBytes* loadImage (const juce::String& name);
    static SxImageAlphaByte* loadAlphaImage (const juce::String& name);
    static void registerAll();
    static const SxResourceTableData& getTable() noexcept;
};
