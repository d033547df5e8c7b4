/*
 * Converts a content archive's key/value sets to and from two forms. The binary form is a
 * little-endian 32-bit pair count followed by alternating zero-terminated UTF-8 keys and values.
 * The XML form is a plist-style root whose first child holds alternating key and string elements.
 * isCompleteStream walks the binary bytes without decoding them, and readStream decodes only after
 * it passes.
 */
#include "SxContentIndexForm.h"

namespace SxContentIndexForm
{
    bool isCompleteStream (const void* data, size_t size) noexcept
    {
        if (data == nullptr || size < 4)
            return false;

        auto* bytes = static_cast<const char*> (data);
        const auto count = (int32_t) juce::ByteOrder::littleEndianInt (bytes);

        if (count < 0)
            return false;

        // Every pair needs at least two terminators, so a count the data cannot hold
        // fails at once instead of after a long walk.
        if ((uint64_t) count * 2 > size - 4)
            return false;

        size_t pos = 4;

        for (int64_t strings = (int64_t) count * 2; strings > 0; --strings)
        {
            // When pos reaches size, memchr searches zero bytes and returns null, so a final
            // string with no terminator fails.
            auto* end = static_cast<const char*> (std::memchr (bytes + pos, 0, size - pos));

            if (end == nullptr)
                return false;

            pos = (size_t) (end - bytes) + 1;
        }

        return true;
    }

    bool readStream (const void* data, size_t size, juce::StringPairArray& pairs)
    {
        if (! isCompleteStream (data, size))
            return false;

        juce::StringPairArray result (false);
        auto* bytes = static_cast<const char*> (data);
        const auto count = (int32_t) juce::ByteOrder::littleEndianInt (bytes);
        size_t pos = 4;

        auto next = [&]
        {
            const auto length = std::strlen (bytes + pos);
            auto s = juce::String::fromUTF8 (bytes + pos, (int) length);
            pos += length + 1;
            return s;
        };

        for (int i = 0; i < count; ++i)
        {
            auto key = next();
            auto value = next();

            // Empty keys are skipped. With a duplicate key the later value replaces the earlier
            // one. Keys compare case-sensitively.
            if (key.isNotEmpty())
                result.set (key, value);
        }

        // The caller's pairs are replaced wholesale, not merged.
        pairs = result;
        return true;
    }

    juce::MemoryBlock writeStream (const juce::StringPairArray& pairs)
    {
        juce::MemoryOutputStream out (256);
        // JUCE writes this count little-endian and each string as UTF-8 with a trailing 0 byte,
        // which is exactly what readStream parses.
        out.writeInt (pairs.size());

        for (int i = 0; i < pairs.size(); ++i)
        {
            out.writeString (pairs.getAllKeys()[i]);
            out.writeString (pairs.getAllValues()[i]);
        }

        return out.getMemoryBlock();
    }

    bool readXml (const juce::String& text, juce::StringPairArray& pairs)
    {
        auto xml = juce::parseXML (text);

        if (xml == nullptr)
            return false;

        juce::StringPairArray result (false);

        // Only the first child element is read, and no element names are checked. An empty root
        // gives an empty set and still returns true.
        if (auto* dict = xml->getFirstChildElement())
        {
            for (auto* child = dict->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            {
                auto key = child->getAllSubText();
                child = child->getNextElement();
                // A key with no following element gets an empty value, and the loop ends there.
                result.set (key, child != nullptr ? child->getAllSubText() : juce::String());

                if (child == nullptr)
                    break;
            }
        }

        pairs = result;
        return true;
    }

    juce::String writeXml (const juce::StringPairArray& pairs)
    {
        juce::XmlElement plist ("plist");
        auto* dict = plist.createNewChildElement ("dict");

        for (int i = 0; i < pairs.size(); ++i)
        {
            dict->createNewChildElement ("key")->addTextElement (pairs.getAllKeys()[i]);
            dict->createNewChildElement ("string")->addTextElement (pairs.getAllValues()[i]);
        }

        return plist.toString (juce::XmlElement::TextFormat().singleLine());
    }
}
