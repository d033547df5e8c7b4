/*
 * Turns the bytes of a crash dump back into a Dump: the header's magic and format version are
 * checked, then tagged sections are read in order until the end section or a section cut short,
 * and only a dump with a crash section is accepted. All numbers are read little-endian whatever
 * the host. parseMaps turns the saved memory-map text into address ranges, which topFrames uses to
 * tell code addresses apart while it rebuilds a short backtrace from the saved stack. signalName
 * gives the five fault signals their names for display.
 */
#include "SxCrashDumpFile.h"
#include "core/storage/SxFileRead.h"

#include <csignal>
#include <cstring>
#include <limits>
#include <string>

namespace
{
    std::uint32_t readU32 (const std::uint8_t* p) noexcept
    {
        return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
    }

    std::uint64_t readU64 (const std::uint8_t* p) noexcept
    {
        return (std::uint64_t) readU32 (p) | ((std::uint64_t) readU32 (p + 4) << 32);
    }

    /** The bytes as text; a damaged file's bytes that are not UTF-8 become '?', so no
        malformed text reaches the string functions. */
    juce::String textOf (const std::uint8_t* p, std::uint64_t size)
    {
        const auto* chars = reinterpret_cast<const char*> (p);

        // Text is taken as UTF-8 only when its length fits an int, it is valid UTF-8 and it has no
        // NUL byte; otherwise each byte at or above 0x80 and each NUL becomes '?', so the bytes
        // "ab\xC3" come out as "ab?".
        if (size <= (std::uint64_t) std::numeric_limits<int>::max()
             && juce::CharPointer_UTF8::isValidString (chars, (int) size)
             && std::memchr (chars, 0, (size_t) size) == nullptr)
            return juce::String::fromUTF8 (chars, (int) size);

        std::string ascii (chars, (size_t) size);

        for (auto& c : ascii)
            if ((unsigned char) c >= 0x80 || c == 0)
                c = '?';

        return juce::String (ascii.c_str());
    }

    /** The 8-byte word at the address, when the saved stack holds it. */
    bool stackWord (const SxCrashDumpFile::Dump& dump, std::uint64_t address, std::uint64_t& out)
    {
        // Words are read only at 8-aligned addresses at or above the saved stack's start address.
        if (address < dump.stackStart || (address & 7) != 0)
            return false;

        const auto offset = address - dump.stackStart;

        // Comparing the offset with the size first keeps the subtraction from wrapping; with 16
        // saved bytes, offset 12 leaves 4 bytes and fails.
        if (offset > dump.stack.getSize() || dump.stack.getSize() - offset < 8)
            return false;

        out = readU64 (static_cast<const std::uint8_t*> (dump.stack.getData()) + offset);
        return true;
    }

    bool isCode (const std::vector<SxCrashDumpFile::Mapping>& maps, std::uint64_t address)
    {
        for (auto& m : maps)
            if (m.executable && address >= m.start && address < m.end)
                return true;

        return false;
    }
}

namespace SxCrashDumpFile
{
    bool read (const juce::MemoryBlock& bytes, Dump& out, juce::String& error)
    {
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        const std::uint64_t size = bytes.getSize();

        // The magic sits at offset 0 and the version as a 32-bit number at offset 8.
        if (size < headerSize || std::memcmp (data, magic, sizeof (magic)) != 0)
        {
            error = "not a crash dump";
            return false;
        }

        if (readU32 (data + 8) != formatVersion)
        {
            error = "unknown crash dump version " + juce::String (readU32 (data + 8));
            return false;
        }

        Dump dump;
        bool haveCrash = false;
        std::uint64_t pos = headerSize;

        // The subtraction cannot wrap: pos starts at headerSize, which is at most size, and a
        // section is consumed only when its length fits in what is left.
        while (size - pos >= sectionHeaderSize)
        {
            const auto tag = readU32 (data + pos);
            const auto length = readU64 (data + pos + 8);
            pos += sectionHeaderSize;

            // A section cut short (the process died while writing) ends the reading.
            if (length > size - pos)
                break;

            const auto* p = data + pos;

            switch (tag)
            {
                case crashSection:
                    // A short crash section fails the whole read, while short sections of the
                    // other kinds are just skipped.
                    if (length < crashSectionSize)
                    {
                        error = "crash section too short";
                        return false;
                    }

                    dump.signal = readU32 (p);
                    dump.signalCode = (std::int32_t) readU32 (p + 4);
                    dump.faultAddress = readU64 (p + 8);
                    dump.programCounter = readU64 (p + 16);
                    dump.stackPointer = readU64 (p + 24);
                    dump.framePointer = readU64 (p + 32);
                    dump.processId = readU32 (p + 40);
                    dump.threadId = readU32 (p + 44);
                    dump.writerThreadId = readU32 (p + 48);
                    dump.reason = readU32 (p + 52);
                    dump.timeMs = readU64 (p + 56);
                    haveCrash = true;
                    break;

                case registersSection:
                    if (length >= 8)
                    {
                        dump.machine = readU32 (p);
                        // The stated count is capped by what the length holds: a count of 40 with
                        // a length of 168 gives (168 - 8) / 8 = 20 registers.
                        const std::uint64_t count = juce::jmin<std::uint64_t> (readU32 (p + 4), (length - 8) / 8);
                        // Clearing first means a repeated registers section replaces the earlier
                        // one rather than adding to it.
                        dump.registers.clear();

                        for (std::uint64_t i = 0; i < count; ++i)
                            dump.registers.push_back (readU64 (p + 8 + 8 * i));
                    }
                    break;

                case stackSection:
                case codeSection:
                    if (length >= 8)
                    {
                        // The first 8 bytes hold the block's start address and the rest its bytes;
                        // a later section with the same tag replaces an earlier one.
                        auto& start = tag == stackSection ? dump.stackStart : dump.codeStart;
                        auto& block = tag == stackSection ? dump.stack : dump.code;
                        start = readU64 (p);
                        block.replaceAll (p + 8, (size_t) (length - 8));
                    }
                    break;

                case mapsSection:
                    dump.mapsText = textOf (p, length);
                    dump.mappings = parseMaps (dump.mapsText);
                    break;

                case noteSection:
                    dump.note = textOf (p, length);
                    break;

                case endSection:
                    dump.complete = true;
                    break;

                // Unknown tags are stepped over by their length.
                default:
                    break;
            }

            pos += length;

            // Bytes after the end section are ignored; a dump without one is still returned, with
            // complete left false.
            if (dump.complete)
                break;
        }

        // On any failure out is left unchanged and error holds the reason.
        if (! haveCrash)
        {
            error = "crash dump has no crash section";
            return false;
        }

        out = std::move (dump);
        return true;
    }

    bool readFile (const juce::File& file, Dump& out, juce::String& error)
    {
        // Files over 64 MiB are refused before any parsing.
        constexpr juce::int64 maxSize = 64 * 1024 * 1024;
        juce::MemoryBlock bytes;
        const auto result = SxFileRead::readWhole (file, maxSize, bytes);

        if (! result.ok())
        {
            error = result.outcome == SxFileRead::Outcome::missing ? "no such file: " + file.getFullPathName()
                  : result.outcome == SxFileRead::Outcome::tooLarge ? juce::String ("file too large for a crash dump")
                  : "cannot read " + file.getFullPathName() + ": " + result.reason;
            return false;
        }

        return read (bytes, out, error);
    }

    std::vector<Mapping> parseMaps (const juce::String& text)
    {
        std::vector<Mapping> result;

        for (auto& line : juce::StringArray::fromLines (text))
        {
            auto fields = juce::StringArray::fromTokens (line, " ", "");
            fields.removeEmptyStrings();

            // A line is used only when its first field is a range containing '-' and its second
            // field, the permissions, has at least four characters.
            if (fields.size() < 2 || ! fields[0].containsChar ('-') || fields[1].length() < 4)
                continue;

            Mapping m;
            m.start = (std::uint64_t) fields[0].upToFirstOccurrenceOf ("-", false, false).getHexValue64();
            m.end = (std::uint64_t) fields[0].fromFirstOccurrenceOf ("-", false, false).getHexValue64();

            // Empty or reversed ranges are dropped, including lines whose hex did not parse and so
            // gave 0.
            if (m.end <= m.start)
                continue;

            // The first permission character marks read access and the third marks execute access.
            m.readable = fields[1][0] == 'r';
            m.executable = fields[1][2] == 'x';

            if (fields.size() >= 6)
            {
                // The first five fields are dropped and the rest is joined back with single
                // spaces, so a path containing spaces survives, though runs of spaces shrink to
                // one.
                fields.removeRange (0, 5);
                m.path = fields.joinIntoString (" ");
            }

            result.push_back (m);
        }

        return result;
    }

    std::vector<std::uint64_t> topFrames (const Dump& dump, int maxFrames, juce::String& method)
    {
        std::vector<std::uint64_t> frames;

        if (maxFrames <= 0)
            return frames;

        // The program counter is always the first frame, so the result is empty only when
        // maxFrames is not positive.
        frames.push_back (dump.programCounter);

        // The frame-pointer chain: each frame holds the caller's frame pointer and then
        // the return address; frames lie ever higher on the stack.
        std::vector<std::uint64_t> chain;
        auto fp = dump.framePointer;

        // The chain is capped at maxFrames - 1 so that, together with the program counter, no more
        // than maxFrames addresses are returned.
        while ((int) chain.size() + 1 < maxFrames)
        {
            std::uint64_t next = 0, ret = 0;

            // The walk stops once either word is outside the saved stack or the return address is
            // not in an executable mapping.
            if (! stackWord (dump, fp, next) || ! stackWord (dump, fp + 8, ret) || ! isCode (dump.mappings, ret))
                break;

            chain.push_back (ret);

            // Requiring the next frame pointer to be higher keeps a corrupt chain from looping.
            if (next <= fp)
                break;

            fp = next;
        }

        // A chain of fewer than two return addresses is discarded in favour of the scan.
        if (chain.size() >= 2)
        {
            method = "frame-pointer";
            frames.insert (frames.end(), chain.begin(), chain.end());
            return frames;
        }

        method = "stack-scan";

        // The scan takes each 8-byte word of the saved stack, from its start upward, that points
        // into executable memory, until maxFrames addresses are held in total.
        for (std::uint64_t offset = 0; offset + 8 <= dump.stack.getSize() && (int) frames.size() < maxFrames; offset += 8)
        {
            const auto word = readU64 (static_cast<const std::uint8_t*> (dump.stack.getData()) + offset);

            if (isCode (dump.mappings, word))
                frames.push_back (word);
        }

        return frames;
    }

    juce::String signalName (std::uint32_t signal)
    {
        switch (signal)
        {
            case SIGSEGV: return "SIGSEGV";
            case SIGBUS:  return "SIGBUS";
            case SIGILL:  return "SIGILL";
            case SIGFPE:  return "SIGFPE";
            case SIGABRT: return "SIGABRT";
            // Any other signal is shown as its number.
            default:      return juce::String (signal);
        }
    }
}
