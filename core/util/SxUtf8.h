#pragma once

#include <juce_core/juce_core.h>

/**
    Turning bytes from files into text.

    The framework's string classes trust that UTF-8 handed to them is well formed:
    a lead byte at the very end of a buffer, or one announcing more continuation
    bytes than follow, makes them read past the buffer. Every place that builds a
    string from bytes a file supplied goes through these functions instead.
*/
namespace SxUtf8
{
    /** True when the bytes are well-formed UTF-8: no stray continuation bytes, no
        truncated sequences, no overlong forms, no surrogates, nothing above U+10FFFF.
        A 0 byte counts as well formed (it ends the text where strings are built). */
    bool isValid (const char* data, size_t size) noexcept;

    /** Text from UTF-8 bytes, up to the first 0 byte or the end (so a 0-terminated
        text in a fixed-size field is read with the field's size). Each ill-formed
        sequence (as much of it as could start a valid one) becomes U+FFFD, so the
        result is always safe to use. Well-formed bytes are copied unchanged. */
    juce::String toString (const char* data, size_t size);

    /** Text from bytes that are Latin-1 by the rules of their format (every byte is
        one character), up to the first 0 byte or the end. */
    juce::String fromLatin1 (const char* data, size_t size);
}
