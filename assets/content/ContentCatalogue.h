#pragma once

#include "ContentProcedures.h"

#include <functional>

class SxContentArchiveWriter;

/**
    Everything the shipped content archive holds: one list of entries, each with its
    group, stored name, encoding and the procedure that draws it. Thumbnail groups are
    derived from the same list, so a thumbnail group can never list other names, or
    the same names in another order, than its full-size group.
*/
namespace content
{
    enum class Encoding { jpeg, fineJpeg, png, greyPng };

    struct CatalogueEntry
    {
        juce::String group;
        juce::String name;                      // stored name, with its extension
        Encoding encoding;
        juce::String thumbnailGroup;            // empty: no thumbnail
        std::function<SxImageRgbaBytes()> draw;
    };

    /** The whole catalogue in archive order (group by group, names sorted as the
        archive writer stores them). */
    std::vector<CatalogueEntry> makeCatalogue();

    /** The long side of every thumbnail: twice the 68-pixel cell of the image lists. */
    constexpr int thumbnailLongSide = 136;

    /** Draws and encodes every entry on up to threads threads and fills the writer;
        false with a message when an entry fails or the thumbnail groups would not
        match their full-size groups name for name and in order. */
    bool buildArchive (SxContentArchiveWriter& writer, int threads, juce::String& error,
                       const juce::File& previewFolder = {});
}
