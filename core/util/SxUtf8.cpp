#include "SxUtf8.h"

#include <cstring>

namespace
{
    /** Scans the sequence that starts at p: the bytes it takes (at least 1), and
        whether they form one well-formed character. An ill-formed sequence takes
        its lead byte and the continuation bytes that could still have completed it,
        so each becomes one replacement character. */
    size_t scanSequence (const uint8_t* p, size_t left, bool& wellFormed) noexcept
    {
        const uint8_t lead = p[0];
        wellFormed = lead < 0x80;

        if (wellFormed)
            return 1;

        size_t length = 0;
        uint8_t low = 0x80, high = 0xBF;   // the allowed range of the second byte

        if (lead >= 0xC2 && lead <= 0xDF)       { length = 2; }
        else if (lead == 0xE0)                  { length = 3; low = 0xA0; }    // no overlong forms
        else if (lead >= 0xE1 && lead <= 0xEC)  { length = 3; }
        else if (lead == 0xED)                  { length = 3; high = 0x9F; }   // no surrogates
        else if (lead >= 0xEE && lead <= 0xEF)  { length = 3; }
        else if (lead == 0xF0)                  { length = 4; low = 0x90; }    // no overlong forms
        else if (lead >= 0xF1 && lead <= 0xF3)  { length = 4; }
        else if (lead == 0xF4)                  { length = 4; high = 0x8F; }   // nothing above U+10FFFF
        else                                    { return 1; }                  // 0x80..0xC1, 0xF5..0xFF

        size_t n = 1;

        while (n < length && n < left && p[n] >= (n == 1 ? low : 0x80) && p[n] <= (n == 1 ? high : 0xBF))
            ++n;

        wellFormed = n == length;
        return n;
    }

    size_t lengthUpToZero (const char* data, size_t size) noexcept
    {
        if (data == nullptr)
            return 0;

        const void* zero = std::memchr (data, 0, size);
        return zero != nullptr ? (size_t) (static_cast<const char*> (zero) - data) : size;
    }

    juce::String copyWellFormed (const char* data, size_t size)
    {
        // Sized once and copied, since values are often megabytes of base-64.
        juce::String text;
        text.preallocateBytes (size + 1);
        char* dest = text.getCharPointer().getAddress();
        std::memcpy (dest, data, size);
        dest[size] = 0;
        return text;
    }
}

bool SxUtf8::isValid (const char* data, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const uint8_t*> (data);

    for (size_t i = 0; i < size;)
    {
        if (p[i] < 0x80)
        {
            ++i;
            continue;
        }

        bool wellFormed = false;
        i += scanSequence (p + i, size - i, wellFormed);

        if (! wellFormed)
            return false;
    }

    return true;
}

juce::String SxUtf8::toString (const char* data, size_t size)
{
    size = lengthUpToZero (data, size);

    if (size == 0)
        return {};

    if (isValid (data, size))
        return copyWellFormed (data, size);

    const auto* p = reinterpret_cast<const uint8_t*> (data);
    std::string mended;
    mended.reserve (size + 16);

    for (size_t i = 0; i < size;)
    {
        bool wellFormed = false;
        const auto n = scanSequence (p + i, size - i, wellFormed);

        if (wellFormed)
            mended.append (data + i, n);
        else
            mended.append ("\xEF\xBF\xBD");   // U+FFFD

        i += n;
    }

    return copyWellFormed (mended.data(), mended.size());
}

juce::String SxUtf8::fromLatin1 (const char* data, size_t size)
{
    size = lengthUpToZero (data, size);
    std::string utf8;
    utf8.reserve (size * 2);

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = (uint8_t) data[i];

        if (c < 0x80)
        {
            utf8.push_back ((char) c);
        }
        else
        {
            utf8.push_back ((char) (0xC0 | (c >> 6)));
            utf8.push_back ((char) (0x80 | (c & 0x3F)));
        }
    }

    return copyWellFormed (utf8.data(), utf8.size());
}
