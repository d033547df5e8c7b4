#pragma once

//==============================================================================
/**
    The plain data behind the embedded resources, shared by the generated table
    sources (which need nothing else) and the lookups.

    Every pointer points into the executable's read-only data: the bytes are exactly
    those of the file the build embedded, never copied and never freed.
*/

/** One embedded file: its bytes and their count, for juce::ImageCache::getFromMemory. */
struct SxResourceBytes
{
    const char* data;
    int size;
};

/** A resource table: three parallel arrays of numEntries items in a fixed order. */
struct SxResourceTableData
{
    int numEntries;
    const char* const* names;   // NUL-terminated ASCII, unique within the table
    const char* const* data;
    const int* sizes;
};
