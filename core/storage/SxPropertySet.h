#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

#include "core/images/SxImage.h"

//==============================================================================
/**
    The persistence vocabulary of the whole system: a case-sensitive string
    key/value set on juce::PropertySet that also carries, in memory only, a list of
    colour images and a list of alpha images (each with a path) and a list of named
    child sets.

    Two serial forms:
    - the XML form, "plist" > "dict" > alternating "key" / "string" elements, which
      also carries the images (each stored through its compressed property-set form);
      it is what objects store under a key of another set (saveAsXmlValue);
    - the binary stream form, an int32 little-endian pair count followed by each key
      and value as UTF-8 with a terminating 0 byte, used inside the project container
      and the content archive. It carries the pairs only.
    Child sets travel in neither form.

    Locking: the set's lock guards the framework's single-key operations,
    restoreFromXml and createXml. Copying, assignment, the stream forms and the
    lists take no lock, so a set is shared between threads only for single-key access.

    Saving protocol of every object that persists itself:
    @code
    void Thing::saveToPropertySet (juce::PropertySet& target, const juce::String& key) const
    {
        SxPropertySet set;
        set.setFloatValue ("mPt1.x", pt1.x);
        set.saveAsXmlValue (target, key);
    }

    void Thing::restoreFromPropertySet (const juce::PropertySet& source, const juce::String& key)
    {
        SxPropertySet set;
        if (set.restoreFromXmlValue (source, key))
            pt1.x = (float) set.getDoubleValue ("mPt1.x", 0.0);
    }
    @endcode
*/
class SxPropertySet  : public juce::PropertySet
{
public:
    /** An empty set with case-sensitive keys. */
    SxPropertySet();

    /** Copies the pairs, then the image lists (retaining each image, not copying
        pixels), then deep copies of the child sets. */
    SxPropertySet (const SxPropertySet& other);

    /** Releases this set's images and child sets, copies the other's lists as the
        copy constructor does, then takes its pairs. Self-assignment does nothing. */
    SxPropertySet& operator= (const SxPropertySet& other);

    /** Releases every listed image. */
    ~SxPropertySet() override;

    //==============================================================================
    /** Typed setters; each stores the text of a juce::var through setValue. */
    void setStringValue (const juce::String& key, const juce::String& value);
    void setIntValue (const juce::String& key, int value);

    /** Stored as the text of a var holding the value widened to double. */
    void setFloatValue (const juce::String& key, float value);

    /** Stored as "1" or "0". */
    void setBoolValue (const juce::String& key, bool value);

    /** Four integer keys: key + ".r", ".g", ".b", ".a". */
    void setColourValue (const juce::String& key, SxPixel colour);

    /** Reads the four keys, each with the default's channel as its default, keeping
        the low 8 bits of each. */
    SxPixel getColourValue (const juce::String& key, SxPixel defaultColour) const;

    /** Stores the child's XML form under the key (see saveAsXmlValue). The tag name
        is kept for callers' sake; the root is always "plist". */
    void setPropertySetValue (const juce::String& key, const SxPropertySet& child,
                              const juce::String& tagName = "plist");

    /** A set restored from the XML text under the key; empty when the key is absent
        or its text is not XML. */
    SxPropertySet getPropertySetValue (const juce::String& key) const;

    //==============================================================================
    /** Appends the image with its path and retains it. Every call appends, even for a
        path already listed, so images restored from XML keep their order and index;
        getImage answers the first entry of a path. Null is ignored. */
    void addImage (SxImageRgbaBytes* image, const juce::String& path);
    void addAlphaImage (SxImageAlphaByte* image, const juce::String& path);

    /** Removes the first entry holding this very image and releases it. */
    void removeImage (SxImageRgbaBytes* image);
    void removeAlphaImage (SxImageAlphaByte* image);

    /** The image of the first entry with an equal path (case-sensitive), not
        retained; null when none. */
    SxImageRgbaBytes* getImage (const juce::String& path) const;
    SxImageAlphaByte* getAlphaImage (const juce::String& path) const;

    /** Appends a copy of the set under the name; a name already listed is left as it is. */
    void addChildSet (const SxPropertySet& set, const juce::String& name);

    /** A copy of the first child set of that name, or an empty set. */
    SxPropertySet getChildSet (const juce::String& name) const;

    const std::vector<SxImageRgbaBytes*>& getImages() const noexcept        { return images; }
    const std::vector<juce::String>& getImagePaths() const noexcept         { return imagePaths; }
    const std::vector<SxImageAlphaByte*>& getAlphaImages() const noexcept   { return alphaImages; }
    const std::vector<juce::String>& getAlphaImagePaths() const noexcept    { return alphaImagePaths; }
    const std::vector<SxPropertySet>& getChildSets() const noexcept         { return childSets; }
    const std::vector<juce::String>& getChildSetNames() const noexcept      { return childSetNames; }

    //==============================================================================
    /** The XML form: "plist" with one "dict" holding a "key" and a "string" element per
        pair, in pair order. Images are added to a copy first, as "propertyImageCount",
        "propertyImage" + i + "_data" and "propertyPath" + i (and the alpha twins
        "propertyAlphaImageCount", "propertyAlphaImage" + i + "_data",
        "propertyAlphaPath" + i). The tag name has no effect. */
    std::unique_ptr<juce::XmlElement> createXml (const juce::String& tagName = "plist") const;

    /** Replaces the pairs from the first child element of the element (the "dict"),
        whose children are read two at a time as key and value text whatever their
        names; a last unpaired child sets its key to "". Listed images are then
        rebuilt from their entries, appended to the lists and their entries removed;
        an entry that yields no image is dropped. The count entries stay. */
    void restoreFromXml (const juce::XmlElement& element);

    //==============================================================================
    /** Writes the binary stream form; true when every write succeeded. */
    bool writeToStream (juce::OutputStream& output) const;

    /** Reads the binary stream form and stores its pairs (replacing equal keys;
        empty keys are dropped). Reading stops at the end of the data, keeping the
        pairs read so far; the result is true only when all the pairs the count
        announced were read whole. A negative count reads nothing. On a seekable
        source the position ends just after the last byte used. */
    bool readFromStream (juce::InputStream& input);

    /** The binary stream form as one block. */
    juce::MemoryBlock toBinaryData() const;

    /** Writes the file form: "PROP" and the stream form, or "CPRP" and the stream form
        as one zlib stream (level 9). Written to a temporary file beside the target
        and renamed over it; false when anything failed (the target is then untouched). */
    bool saveAsBinary (const juce::File& file, bool compress) const;

    /** Reads the file form ("CPRP" is inflated, any other 4-byte magic is followed by
        the plain stream form). A missing or unreadable file gives an empty set, and so
        does anything that is not a regular file of at most maxFileBytes (read through
        SxFileRead). */
    static std::unique_ptr<SxPropertySet> loadFromBinaryFile (const juce::File& file);

    /** The largest file form read: sets carry pictures, yet none comes near this. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 256 << 20;

    //==============================================================================
    /** Stores this set's XML form under the key of any property set (for example the
        settings file): the one-line text with the XML declaration that
        storedXmlText gives. */
    void saveAsXmlValue (juce::PropertySet& target, const juce::String& key) const;

    /** Restores this set from the XML text under the key of any property set. False,
        with the set unchanged, when the key is absent or its text is not XML. */
    bool restoreFromXmlValue (const juce::PropertySet& source, const juce::String& key);

    /** The text an element is stored as: the XML declaration with encoding "UTF-8",
        a blank and the element, all on one line. */
    static juce::String storedXmlText (const juce::XmlElement& element);

    /** Parses stored XML text; null when it is not XML or is refused as unsafe
        (see SxXmlText). Readers of untrusted text use this (or restoreFromXmlValue)
        rather than juce::PropertySet::getXmlValue. */
    static std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text);

    /** Limit on what a compressed file form may inflate to. */
    static constexpr juce::int64 maxInflatedFileBytes = (juce::int64) 1 << 30;

private:
    const juce::StringPairArray& allPairs() const noexcept   { return const_cast<SxPropertySet&> (*this).getAllProperties(); }
    void releaseLists();
    void copyListsFrom (const SxPropertySet& other);

    std::vector<SxImageRgbaBytes*> images;
    std::vector<juce::String> imagePaths;
    std::vector<SxImageAlphaByte*> alphaImages;
    std::vector<juce::String> alphaImagePaths;
    std::vector<SxPropertySet> childSets;
    std::vector<juce::String> childSetNames;

    JUCE_LEAK_DETECTOR (SxPropertySet)
};
