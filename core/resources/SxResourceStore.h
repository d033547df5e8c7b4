#pragma once

#include "SxResourceData.h"
#include "core/images/SxImage.h"

//==============================================================================
/**
    The process-wide list of embedded interface pictures, looked up by name alone:
    the 646 entries of UiImageResources in table order, then the 19 of
    FunStuffImageResources (665 in all). The preset tables are not in it.

    The store fills itself on its first use (thread-safe), so no lookup can see a
    partial list whatever the order of start-up; afterwards it is only read, by any
    thread, without a lock. The data pointers point into the executable's read-only
    data: nothing is copied or freed.
*/
class SxResourceStore
{
public:
    /** The one store, created and filled on the first call. */
    static SxResourceStore& getInstance();

    /** A new colour image for the first entry of that name (exact, case-sensitive),
        decoded anew; null when there is none or it does not decode. */
    SxImageRgbaBytes* loadImage (const juce::String& name) const;

    /** As loadImage, turned grey ((R+G+B)/3). */
    SxImageAlphaByte* loadAlphaImage (const juce::String& name) const;

    /** Index of the first entry of that name, or -1. */
    int indexOf (const juce::String& name) const;

    int size() const noexcept                                { return names.size(); }

    /** Parallel vectors, index i describing one resource. */
    const juce::StringArray& getNames() const noexcept        { return names; }
    const std::vector<int>& getSizes() const noexcept         { return sizes; }
    const std::vector<const char*>& getData() const noexcept  { return data; }

private:
    SxResourceStore();
    void append (const SxResourceTableData& table);

    juce::StringArray names;
    std::vector<int> sizes;
    std::vector<const char*> data;

    JUCE_DECLARE_NON_COPYABLE (SxResourceStore)
};

//==============================================================================
/**
    The named resources (application icons and the entitlements text): the bytes and
    size for that name, or nullptr and 0. The six names are "icon_png",
    "icon_128x128_png", "icon_256x256_png", "icon_512x512_png", "icon_512x5122x_png"
    and "Ostrelle_entitlements".

    The lookup hashes the name (h = h * 31 + signed byte, wrapping in 32 bits) to find
    the candidate, then compares the text as well, so a different name with the same
    hash (such as "icon_poH") finds nothing.
*/
const char* getNamedResource (const char* name, int& size);

/** The store's picture of that name, else the named resource of that name decoded,
    else the name taken as a file path (loadImageFileWithOrientation); null when
    none of them gives an image. A new image owned by the caller. */
SxImageRgbaBytes* loadImageByName (const juce::String& name);

/** The store's grey picture of that name, else the file of that path turned grey. */
SxImageAlphaByte* loadAlphaImageByName (const juce::String& name);

/** loadImageByName without its file step: the store, then the named resources. */
SxImageRgbaBytes* loadImageFromResources (const juce::String& name);
