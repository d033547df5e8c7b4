#pragma once

#include <juce_core/juce_core.h>
#include <memory>

//==============================================================================
/**
    A small typed dictionary held as an Apple property-list "dict" element: its
    children alternate between a "key" element and a value element ("string",
    "integer", "float" or "bool", each holding its value as text). It can be loaded
    from text or a file and saved to a file.

    Setters always append, so a key set twice is stored twice and getters by key
    answer the first. Getters by key look at every child, keys and values alike: the
    first child whose whole text equals the key decides, and the child after it is
    the value.
*/
class SxPlistDictionary
{
public:
    /** An empty "dict" element and no path. */
    SxPlistDictionary();
    ~SxPlistDictionary();

    /** True while the dictionary holds its element (always, in this implementation). */
    bool isValid() const noexcept                       { return dictElement != nullptr; }

    //==============================================================================
    /** Takes the root of the XML text when it is named "dict" (ignoring case),
        otherwise the root's first child so named. Text that does not parse (or that
        SxXmlText refuses), or holds no such element, leaves the dictionary as it was
        and gives false. */
    bool loadFromXmlText (const juce::String& text);

    /** Remembers the path, then loads the file as loadFromXmlText does. False, with
        nothing but the path changed, when there is no such file or it holds no dict. */
    bool loadFromFile (const juce::String& path);

    /** The largest dictionary file read (through SxFileRead: regular files only). */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 64 << 20;

    /** Writes the "dict" element itself as the document (no "plist" wrapper) with the
        property-list DOCTYPE, encoding "UTF-8" and line width 60, through a temporary
        file renamed over the target. False when the write failed. */
    bool saveToFile (const juce::String& path) const;

    /** The path given to the last loadFromFile. */
    const juce::String& getFilePath() const noexcept    { return filePath; }

    //==============================================================================
    void setString (const juce::String& key, const juce::String& value);
    void setInt (const juce::String& key, int value);
    void setFloat (const juce::String& key, float value);

    /** Stored as "1" or "0". */
    void setBool (const juce::String& key, bool value);

    //==============================================================================
    /** The value text of the first matching child, or "" when none matches. */
    juce::String getString (const juce::String& key) const;

    /** The value text read as a number, or 0 when none matches. */
    int getInt (const juce::String& key) const;
    float getFloat (const juce::String& key) const;

    /** "1" or "true" (any case) is true, "0" or "false" false; any other value makes
        the search go on to the next matching child. False when none decides. */
    bool getBool (const juce::String& key) const;

    //==============================================================================
    /** The number of key/value pairs (children / 2). */
    int getNumPairs() const noexcept;

    /** The value of pair number index; "", 0, 0.0 or false outside 0..getNumPairs()-1.
        getBoolAt is true for "1" or "true" (any case). */
    juce::String getStringAt (int index) const;
    int getIntAt (int index) const;
    float getFloatAt (int index) const;
    bool getBoolAt (int index) const;

    /** The element itself, for inspection. */
    const juce::XmlElement& getElement() const noexcept  { return *dictElement; }

    /** The DOCTYPE line written by saveToFile. */
    static const char* const plistDoctype;

private:
    bool adoptDictionaryOf (std::unique_ptr<juce::XmlElement> root);
    void append (const juce::String& key, const char* valueTag, const juce::String& text);
    const juce::XmlElement* nextMatch (const juce::String& key, const juce::XmlElement* from) const;
    static juce::String valueAfter (const juce::XmlElement& match);
    const juce::XmlElement* valueAt (int index) const;

    std::unique_ptr<juce::XmlElement> dictElement;
    juce::String filePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPlistDictionary)
};
