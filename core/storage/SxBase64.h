#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The framework's own base-64 text form of a byte block, as written by
    juce::MemoryBlock::toBase64Encoding: the decimal byte count, a ".", then one
    character per six bits, the bits taken from the least significant bit of the
    first byte upward, each group mapped through
    ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+".
    It is not RFC 4648 base64.

    Images stored in property sets and image metadata travel in this form. The
    decoder accepts exactly what the framework's decoder accepts (characters outside
    its table are skipped), but never trusts the stated count: a count that the
    characters cannot fill, a negative or unparsable count is refused instead of
    allocating what the text claims.
*/
struct SxBase64
{
    /** The text form of size bytes. */
    static juce::String encode (const void* data, size_t size);

    static juce::String encode (const juce::MemoryBlock& block)     { return encode (block.getData(), block.getSize()); }

    /** Decodes text into out (resized to the stated count). False, with out left
        unchanged, when there is no ".", the count is not a number, or the count is
        more than the characters after the "." can hold. Bytes the characters do not
        reach stay 0, as in the framework's decoder. */
    static bool decode (juce::StringRef text, juce::MemoryBlock& out);
};
