/*
 * Holds a property-list dictionary as one owned juce::XmlElement named dict, whose children
 * alternate key and value elements. Loading parses text or file bytes through SxXmlText, and
 * adoptDictionaryOf copies the dict element in, replacing the old one only on success. Setters
 * append two children each. Getters by key find a key with nextMatch and read the element after it
 * with valueAfter, while the getters by index count non-text children in pairs.
 */
#include "SxPlistDictionary.h"
#include "SxFileRead.h"
#include "SxXmlText.h"

const char* const SxPlistDictionary::plistDoctype =
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

namespace
{
    // Whole-text matches only: "TRUE" and "False" count, but " 1" or "yes" are neither true nor
    // false.
    bool isTrueText (const juce::String& text)     { return text == "1" || text.equalsIgnoreCase ("true"); }
    bool isFalseText (const juce::String& text)    { return text == "0" || text.equalsIgnoreCase ("false"); }
}

// Starts with an empty dict, so dictElement is never null; getters and setters dereference it
// without checking.
SxPlistDictionary::SxPlistDictionary()
    : dictElement (std::make_unique<juce::XmlElement> ("dict"))
{
}

SxPlistDictionary::~SxPlistDictionary() = default;

//==============================================================================
bool SxPlistDictionary::loadFromXmlText (const juce::String& text)
{
    return adoptDictionaryOf (SxXmlText::parse (text));
}

bool SxPlistDictionary::adoptDictionaryOf (std::unique_ptr<juce::XmlElement> root)
{
    if (root == nullptr)
        return false;

    // The root itself wins. Otherwise only its direct children are searched, and the loop stops at
    // the first dict found.
    const juce::XmlElement* dict = root->getTagName().equalsIgnoreCase ("dict") ? root.get() : nullptr;

    for (auto* child = root->getFirstChildElement(); child != nullptr && dict == nullptr; child = child->getNextElement())
        if (! child->isTextElement() && child->getTagName().equalsIgnoreCase ("dict"))
            dict = child;

    if (dict == nullptr)
        return false;

    // A copy is taken because dict may be a child owned by root, which is freed when this method
    // returns.
    dictElement = std::make_unique<juce::XmlElement> (*dict);
    return true;
}

bool SxPlistDictionary::loadFromFile (const juce::String& path)
{
    // The path is stored before any check, so even a failed load changes getFilePath.
    filePath = path;
    const juce::File file (path);

    if (! file.existsAsFile())
        return false;

    // Parsed from the bytes, so the file's own declaration decides its encoding and
    // no string is built from bytes that are not checked.
    juce::MemoryBlock data;

    // The read is capped at maxFileBytes; a larger or unreadable file fails and leaves the
    // dictionary as it was.
    if (! SxFileRead::readWhole (file, maxFileBytes, data).ok())
        return false;

    return adoptDictionaryOf (SxXmlText::parse (data.getData(), data.getSize()));
}

bool SxPlistDictionary::saveToFile (const juce::String& path) const
{
    juce::XmlElement::TextFormat format;
    format.dtd = plistDoctype;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return dictElement->writeTo (juce::File (path), format);
}

//==============================================================================
void SxPlistDictionary::append (const juce::String& key, const char* valueTag, const juce::String& text)
{
    // Each call adds two children and never replaces an existing key; getters by key see the
    // earliest one.
    dictElement->createNewChildElement ("key")->addTextElement (key);
    dictElement->createNewChildElement (valueTag)->addTextElement (text);
}

void SxPlistDictionary::setString (const juce::String& key, const juce::String& value)   { append (key, "string", value); }
void SxPlistDictionary::setInt (const juce::String& key, int value)                      { append (key, "integer", juce::String (value)); }
void SxPlistDictionary::setFloat (const juce::String& key, float value)                  { append (key, "float", juce::String (value)); }
void SxPlistDictionary::setBool (const juce::String& key, bool value)                    { append (key, "bool", value ? "1" : "0"); }

//==============================================================================
const juce::XmlElement* SxPlistDictionary::nextMatch (const juce::String& key, const juce::XmlElement* from) const
{
    // Compares the whole text of every element, value elements included, so a string value equal
    // to the key also matches. A null from gives null.
    for (auto* child = from; child != nullptr; child = child->getNextElement())
        if (! child->isTextElement() && child->getAllSubText() == key)
            return child;

    return nullptr;
}

juce::String SxPlistDictionary::valueAfter (const juce::XmlElement& match)
{
    // A match on the last child has no follower: its value is "".
    for (auto* next = match.getNextElement(); next != nullptr; next = next->getNextElement())
        if (! next->isTextElement())
            return next->getAllSubText();

    return {};
}

juce::String SxPlistDictionary::getString (const juce::String& key) const
{
    auto* match = nextMatch (key, dictElement->getFirstChildElement());
    return match != nullptr ? valueAfter (*match) : juce::String();
}

int SxPlistDictionary::getInt (const juce::String& key) const      { return getString (key).getIntValue(); }
float SxPlistDictionary::getFloat (const juce::String& key) const  { return getString (key).getFloatValue(); }

bool SxPlistDictionary::getBool (const juce::String& key) const
{
    // Each further search starts after the previous match. For example, the pairs flag "yes" then
    // flag "TRUE" return true from the second pair.
    for (auto* match = nextMatch (key, dictElement->getFirstChildElement()); match != nullptr;
         match = nextMatch (key, match->getNextElement()))
    {
        const auto text = valueAfter (*match);

        if (isTrueText (text))
            return true;

        if (isFalseText (text))
            return false;
    }

    return false;
}

//==============================================================================
int SxPlistDictionary::getNumPairs() const noexcept
{
    int children = 0;

    for (auto* child = dictElement->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement())
            ++children;

    // Integer division ignores an unpaired element at the end: five elements give 2 pairs.
    return children / 2;
}

const juce::XmlElement* SxPlistDictionary::valueAt (int index) const
{
    if (index < 0 || index >= getNumPairs())
        return nullptr;

    int position = 0;

    // Value elements sit at odd positions among the non-text children: index 1 is position 3, the
    // fourth element.
    for (auto* child = dictElement->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement() && position++ == 2 * index + 1)
            return child;

    return nullptr;
}

juce::String SxPlistDictionary::getStringAt (int index) const
{
    auto* value = valueAt (index);
    return value != nullptr ? value->getAllSubText() : juce::String();
}

int SxPlistDictionary::getIntAt (int index) const       { return getStringAt (index).getIntValue(); }
float SxPlistDictionary::getFloatAt (int index) const   { return getStringAt (index).getFloatValue(); }
// Only text that reads as true counts; "false", "0" and any other text all give false.
bool SxPlistDictionary::getBoolAt (int index) const     { return isTrueText (getStringAt (index)); }
