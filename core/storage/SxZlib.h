#pragma once

#include <juce_core/juce_core.h>

/** deflate never packs more than 1032 bytes into one byte of compressed data, so
    a compressed block of n bytes cannot honestly inflate to more than this. Readers
    check a size read from a file against it before allocating. */
inline juce::int64 sxInflateLimit (juce::int64 compressedBytes, juce::int64 cap) noexcept
{
    if (compressedBytes < 0)
        return cap;

    if (compressedBytes > cap / 1032)
        return cap;

    return juce::jmin (cap, compressedBytes * 1032 + 1024);
}
