/*
 * Encodes and decodes the 80-byte registration message field by field at fixed offsets through two
 * little-endian helpers, so the byte order never depends on the host. encode fills a
 * zero-initialised array, which leaves the padding bytes 12 to 15 as zero. decode reads every
 * field into a fresh message and only then assigns it to out. Equality compares the encoded bytes,
 * so two messages are equal exactly when their 80 bytes are.
 */
#include "SxCrashServerMessage.h"

namespace
{
    template <typename Int>
    void putLittleEndian (std::uint8_t* p, Int value) noexcept
    {
        // Byte i takes bits 8i to 8i+7: a u32 of 0x01020304 becomes the bytes 04 03 02 01.
        // Widening to 64 bits first keeps every shift below the operand's width.
        for (std::size_t i = 0; i < sizeof (Int); ++i)
            p[i] = (std::uint8_t) ((std::uint64_t) value >> (8 * i));
    }

    template <typename Int>
    Int getLittleEndian (const std::uint8_t* p) noexcept
    {
        // Assembled in 64 bits and narrowed at the end; only sizeof (Int) bytes are read.
        std::uint64_t value = 0;

        for (std::size_t i = 0; i < sizeof (Int); ++i)
            value |= (std::uint64_t) p[i] << (8 * i);

        return (Int) value;
    }
}

SxCrashServerMessage::Bytes SxCrashServerMessage::encode() const noexcept
{
    Bytes b {};
    putLittleEndian (b.data() + 0, tag);
    putLittleEndian (b.data() + 4, processId);
    putLittleEndian (b.data() + 8, dumpType);
    putLittleEndian (b.data() + 16, threadIdAddress);
    putLittleEndian (b.data() + 24, exceptionPointersAddress);
    putLittleEndian (b.data() + 32, assertionAddress);
    putLittleEndian (b.data() + 40, customInfoAddress);
    putLittleEndian (b.data() + 48, customInfoCount);
    putLittleEndian (b.data() + 56, dumpRequestEvent);
    putLittleEndian (b.data() + 64, dumpDoneEvent);
    putLittleEndian (b.data() + 72, serverAliveHandle);
    return b;
}

bool SxCrashServerMessage::decode (const void* data, std::size_t numBytes, SxCrashServerMessage& out) noexcept
{
    // Any length other than exactly 80 is refused, so a short or overlong read never fills a
    // message partly.
    if (data == nullptr || numBytes != size)
        return false;

    const auto* b = static_cast<const std::uint8_t*> (data);
    SxCrashServerMessage m;
    m.tag = getLittleEndian<std::uint32_t> (b + 0);
    m.processId = getLittleEndian<std::uint32_t> (b + 4);
    m.dumpType = getLittleEndian<std::uint32_t> (b + 8);
    m.threadIdAddress = getLittleEndian<std::uint64_t> (b + 16);
    m.exceptionPointersAddress = getLittleEndian<std::uint64_t> (b + 24);
    m.assertionAddress = getLittleEndian<std::uint64_t> (b + 32);
    m.customInfoAddress = getLittleEndian<std::uint64_t> (b + 40);
    m.customInfoCount = getLittleEndian<std::uint64_t> (b + 48);
    m.dumpRequestEvent = getLittleEndian<std::uint64_t> (b + 56);
    m.dumpDoneEvent = getLittleEndian<std::uint64_t> (b + 64);
    m.serverAliveHandle = getLittleEndian<std::uint64_t> (b + 72);
    out = m;
    return true;
}

bool SxCrashServerMessage::isValidResponse() const noexcept
{
    // A zero handle counts as missing; the dump type and the client addresses are not checked.
    return tag == registrationResponse && processId != 0
        && dumpRequestEvent != 0 && dumpDoneEvent != 0 && serverAliveHandle != 0;
}

SxCrashServerMessage SxCrashServerMessage::acknowledgement() noexcept
{
    SxCrashServerMessage m;
    m.tag = registrationAcknowledgement;
    return m;
}

bool SxCrashServerMessage::operator== (const SxCrashServerMessage& o) const noexcept
{
    // Comparing the bytes covers every field, and the padding is always zero on both sides.
    return encode() == o.encode();
}
