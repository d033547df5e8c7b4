#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/**
    The 80-byte message of the crash-server registration, in its byte layout: the same
    layout serves the client's request, the server's response and the client's
    acknowledgement. Little-endian throughout; bytes 12 to 15 are padding, written as
    zero and ignored when read.

        offset size field
         0      4  tag (1 request, 2 response, 3 acknowledgement)
         4      4  process id (the client's in a request, the server's in a response)
         8      4  dump type flags
        12      4  padding
        16      8  address, in the client, of the requesting thread id
        24      8  address, in the client, of the exception record pointer
        32      8  address, in the client, of the assertion record
        40      8  address, in the client, of the custom information entries
        48      8  number of custom information entries
        56      8  dump-request event handle (response)
        64      8  dump-done event handle (response)
        72      8  server-alive handle (response)

    Only the encoding lives here: this system runs no crash server, and on this
    platform the dump is written in process (SxCrashDump).
*/
struct SxCrashServerMessage
{
    enum Tag : std::uint32_t
    {
        registrationRequest = 1,
        registrationResponse = 2,
        registrationAcknowledgement = 3
    };

    static constexpr std::size_t size = 80;
    using Bytes = std::array<std::uint8_t, size>;

    std::uint32_t tag = 0;
    std::uint32_t processId = 0;
    std::uint32_t dumpType = 0;
    std::uint64_t threadIdAddress = 0;
    std::uint64_t exceptionPointersAddress = 0;
    std::uint64_t assertionAddress = 0;
    std::uint64_t customInfoAddress = 0;
    std::uint64_t customInfoCount = 0;
    std::uint64_t dumpRequestEvent = 0;
    std::uint64_t dumpDoneEvent = 0;
    std::uint64_t serverAliveHandle = 0;

    /** The message's 80 bytes. */
    Bytes encode() const noexcept;

    /** Reads a message; false (out untouched) unless exactly 80 bytes are given. */
    static bool decode (const void* data, std::size_t numBytes, SxCrashServerMessage& out) noexcept;

    /** A response the client may use: tag 2, a server process id, all three handles. */
    bool isValidResponse() const noexcept;

    /** The acknowledgement the client sends after a valid response: tag 3, all else 0. */
    static SxCrashServerMessage acknowledgement() noexcept;

    bool operator== (const SxCrashServerMessage& other) const noexcept;
};
