#pragma once

#include <juce_core/juce_core.h>

/**
    The two serial forms the content archive's index is made of, shared by the archive
    reader and writer: the index itself (a key/value set in binary stream form) and
    each group's entry table (a key/value set in XML form).

    Pairs are kept in order with case-sensitive keys.
*/
namespace SxContentIndexForm
{
    /** Checks that the bytes hold a complete binary stream form: a non-negative pair
        count and that many key and value strings, each ending in a 0 byte inside the
        data. Garbage and truncated indexes fail here before anything is decoded. */
    bool isCompleteStream (const void* data, size_t size) noexcept;

    /** Decodes the binary stream form into pairs (replacing them); false when the bytes
        are not complete (see isCompleteStream). */
    bool readStream (const void* data, size_t size, juce::StringPairArray& pairs);

    /** The binary stream form of the pairs. */
    juce::MemoryBlock writeStream (const juce::StringPairArray& pairs);

    /** Decodes a group's XML text into pairs; false when the text is not XML. */
    bool readXml (const juce::String& text, juce::StringPairArray& pairs);

    /** The XML text of a group's pairs. */
    juce::String writeXml (const juce::StringPairArray& pairs);
}
