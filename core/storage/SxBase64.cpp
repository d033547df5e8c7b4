#include "SxBase64.h"

#include <cstring>

namespace
{
    const char encodingTable[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    /** Character to six-bit value, or -1 for characters the decoder skips. The
        framework maps every character from '+' to 'z' through its table, so the few
        punctuation characters in that range that are not part of the alphabet count
        as 0, like '.'; everything outside the range is skipped. */
    struct DecodingTable
    {
        DecodingTable()
        {
            for (auto& v : values)
                v = -1;

            for (int c = '+'; c <= 'z'; ++c)
                values[c] = 0;

            for (int i = 0; i < 64; ++i)
                values[(unsigned char) encodingTable[i]] = (int8_t) i;
        }

        int8_t values[256];
    };

    const DecodingTable& decodingTable()
    {
        static const DecodingTable table;
        return table;
    }
}

juce::String SxBase64::encode (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    const auto prefix = juce::String ((juce::uint64) size) + ".";
    const auto prefixBytes = prefix.getNumBytesAsUTF8();
    const size_t numChars = (size * 8 + 5) / 6;

    // The text is pure ASCII, so it is written straight into the string's own buffer.
    juce::String result (prefix);
    result.preallocateBytes (prefixBytes + numChars + 1);
    char* out = result.getCharPointer().getAddress() + prefixBytes;

    // Three bytes make four characters; each character takes the next six bits
    // counting from the lowest bit of the first byte.
    size_t i = 0;

    for (; i + 3 <= size; i += 3)
    {
        const uint32_t v = (uint32_t) bytes[i] | ((uint32_t) bytes[i + 1] << 8) | ((uint32_t) bytes[i + 2] << 16);
        out[0] = encodingTable[v & 63];
        out[1] = encodingTable[(v >> 6) & 63];
        out[2] = encodingTable[(v >> 12) & 63];
        out[3] = encodingTable[(v >> 18) & 63];
        out += 4;
    }

    if (i < size)
    {
        uint32_t v = bytes[i];

        if (i + 1 < size)
            v |= (uint32_t) bytes[i + 1] << 8;

        const size_t bitsLeft = (size - i) * 8;

        for (size_t bit = 0; bit < bitsLeft; bit += 6)
            *out++ = encodingTable[(v >> bit) & 63];
    }

    *out = 0;
    return result;
}

bool SxBase64::decode (juce::StringRef text, juce::MemoryBlock& out)
{
    const char* const start = text.text.getAddress();

    if (start == nullptr)
        return false;

    const char* dot = std::strchr (start, '.');

    if (dot == nullptr)
        return false;

    // The count as the framework reads it: leading blanks, an optional sign, digits;
    // whatever follows the digits up to the "." is ignored.
    const char* p = start;

    while (p < dot && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;

    if (p < dot && *p == '+')
        ++p;

    if (p == dot || *p < '0' || *p > '9')
        return false;

    uint64_t count = 0;

    for (; p < dot && *p >= '0' && *p <= '9'; ++p)
    {
        count = count * 10 + (uint64_t) (*p - '0');

        if (count > (uint64_t) std::numeric_limits<int>::max())
            return false;
    }

    const char* const chars = dot + 1;
    const uint64_t available = ((uint64_t) std::strlen (chars) * 6 + 7) / 8;

    if (count > available)
        return false;

    juce::MemoryBlock decoded ((size_t) count, true);
    auto* dest = static_cast<uint8_t*> (decoded.getData());
    const auto& table = decodingTable().values;

    uint32_t bits = 0;
    int numBits = 0;
    size_t written = 0;

    const auto* c = reinterpret_cast<const unsigned char*> (chars);

    for (; *c != 0 && written < count; ++c)
    {
        // Whole groups of four valid characters make three bytes at once.
        if (numBits == 0 && written + 3 <= count)
        {
            const int v0 = table[c[0]];
            const int v1 = v0 >= 0 ? table[c[1]] : -1;
            const int v2 = v1 >= 0 ? table[c[2]] : -1;
            const int v3 = v2 >= 0 ? table[c[3]] : -1;

            if (v3 >= 0)
            {
                const uint32_t group = (uint32_t) v0 | ((uint32_t) v1 << 6) | ((uint32_t) v2 << 12) | ((uint32_t) v3 << 18);
                dest[written] = (uint8_t) group;
                dest[written + 1] = (uint8_t) (group >> 8);
                dest[written + 2] = (uint8_t) (group >> 16);
                written += 3;
                c += 3;
                continue;
            }
        }

        const int v = table[*c];

        if (v < 0)
            continue;

        bits |= (uint32_t) v << numBits;
        numBits += 6;

        if (numBits >= 8)
        {
            dest[written++] = (uint8_t) bits;
            bits >>= 8;
            numBits -= 8;
        }
    }

    // A final partial byte still carries its low bits, as the framework writes them.
    if (written < count && numBits > 0)
        dest[written] = (uint8_t) bits;

    out.swapWith (decoded);
    return true;
}
