/*
 * Registers four crash-related sxtool commands. The first reads a crash dump file and prints its
 * header fields and stack frames. The second encodes or decodes an 80-byte crash server message
 * written as hex. The third prints the crash-report system description line by line, and the
 * fourth uploads a dump file over HTTP. Each command is a lambda held by a static SxToolCommand:
 * it reports name/value pairs through print and returns 0, or returns fail with a usage or error
 * message.
 */
#include "SxToolCommon.h"

#include "platform/SxCrashDumpFile.h"
#include "platform/SxCrashServerMessage.h"

namespace sxtool
{
    namespace
    {
        // The cast to juce::int64 gives toHexString the raw 64 bits, with no zero padding; for
        // example 4096 prints as "0x1000".
        juce::String hex (std::uint64_t value)
        {
            return "0x" + juce::String::toHexString ((juce::int64) value);
        }

        /** "path+0xOFFSET" for an address inside a mapping with a path. */
        juce::String placeOf (const SxCrashDumpFile::Dump& dump, std::uint64_t address)
        {
            // The first mapping that has a path and whose half-open range [start, end) holds the
            // address wins; for example start 0x400000 and address 0x401234 give "path+0x1234".
            for (auto& m : dump.mappings)
                if (address >= m.start && address < m.end && m.path.isNotEmpty())
                    return m.path + "+" + hex (address - m.start);

            // An empty string means no named mapping covers the address, so pcPlace prints empty
            // and a frame line gets no suffix.
            return {};
        }
    }

    static SxToolCommand crashDump ("crash-dump", "crash-dump FILE [FRAMES]", [] (const Args& a)
    {
        int maxFrames = 16;

        // Rejects no arguments, more than two, or a FRAMES value that does not parse or is below
        // 1; without FRAMES the limit stays at 16.
        if (a.empty() || a.size() > 2 || (a.size() == 2 && (! parseInt (a[1], maxFrames) || maxFrames < 1)))
            return fail ("usage: crash-dump FILE [FRAMES]");

        SxCrashDumpFile::Dump dump;
        juce::String error;

        // FILE is resolved against the current working directory, and readFile's own error text is
        // passed through unchanged.
        if (! SxCrashDumpFile::readFile (juce::File::getCurrentWorkingDirectory().getChildFile (a[0]), dump, error))
            return fail (error);

        print ("signal", juce::String (dump.signal));
        print ("signalName", SxCrashDumpFile::signalName (dump.signal));
        print ("signalCode", juce::String (dump.signalCode));
        // Only the terminateHandler value prints as "terminate"; any other reason prints as
        // "signal".
        print ("reason", dump.reason == SxCrashDumpFile::terminateHandler ? "terminate" : "signal");
        print ("note", dump.note);
        print ("faultAddress", hex (dump.faultAddress));
        print ("pc", hex (dump.programCounter));
        print ("pcPlace", placeOf (dump, dump.programCounter));
        print ("sp", hex (dump.stackPointer));
        print ("fp", hex (dump.framePointer));
        print ("pid", juce::String (dump.processId));
        print ("thread", juce::String (dump.threadId));
        print ("writerThread", juce::String (dump.writerThreadId));
        print ("time", juce::Time ((juce::int64) dump.timeMs).toISO8601 (true));
        print ("machine", juce::String (dump.machine));
        // For registers, stack, code and mappings only the counts and sizes are printed, never
        // their contents.
        print ("registers", juce::String ((int) dump.registers.size()));
        print ("stackBytes", juce::String ((juce::int64) dump.stack.getSize()));
        print ("codeStart", hex (dump.codeStart));
        print ("codeBytes", juce::String ((juce::int64) dump.code.getSize()));
        print ("mapLines", juce::String ((int) dump.mappings.size()));
        print ("complete", dump.complete ? "1" : "0");

        juce::String method;
        // topFrames returns at most maxFrames addresses and reports through method which way it
        // found them.
        const auto frames = SxCrashDumpFile::topFrames (dump, maxFrames, method);
        print ("framesMethod", method);
        print ("frames", juce::String ((int) frames.size()));

        for (size_t i = 0; i < frames.size(); ++i)
        {
            const auto place = placeOf (dump, frames[i]);
            print ("frame." + juce::String ((int) i), hex (frames[i]) + (place.isNotEmpty() ? " " + place : juce::String()));
        }

        return 0;
    });

    static SxToolCommand crashServerMessage ("crash-server-message", "crash-server-message HEX160 | encode TAG PID DUMPTYPE",
                                             [] (const Args& a)
    {
        SxCrashServerMessage m;

        // The encode form needs exactly four arguments with "encode" first; every other shape
        // falls through to the decode checks.
        if (a.size() == 4 && a[0] == "encode")
        {
            int tag = 0, pid = 0, type = 0;

            if (! parseInt (a[1], tag) || ! parseInt (a[2], pid) || ! parseInt (a[3], type))
                return fail ("usage: crash-server-message encode TAG PID DUMPTYPE");

            // Each int is cast to uint32, so -1 becomes 0xffffffff; every other field of m keeps
            // its default from construction.
            m.tag = (std::uint32_t) tag;
            m.processId = (std::uint32_t) pid;
            m.dumpType = (std::uint32_t) type;
            const auto bytes = m.encode();
            // Group size 0 gives one unbroken hex string, which the decode form accepts back
            // because it is 160 digits long.
            print ("bytes", juce::String::toHexString (bytes.data(), (int) bytes.size(), 0));
            return 0;
        }

        juce::MemoryBlock bytes;

        // 160 hex digits make exactly 80 bytes; checking the length and the characters first means
        // the block handed to decode has that exact size.
        if (a.size() != 1 || a[0].length() != 160 || ! a[0].containsOnly ("0123456789abcdefABCDEF"))
            return fail ("usage: crash-server-message HEX160 | encode TAG PID DUMPTYPE");

        bytes.loadFromHexString (a[0]);

        if (! SxCrashServerMessage::decode (bytes.getData(), bytes.getSize(), m))
            return fail ("not an 80-byte message");

        print ("tag", juce::String (m.tag));
        print ("processId", juce::String (m.processId));
        print ("dumpType", juce::String (m.dumpType));
        print ("threadIdAddress", hex (m.threadIdAddress));
        print ("exceptionPointersAddress", hex (m.exceptionPointersAddress));
        print ("assertionAddress", hex (m.assertionAddress));
        print ("customInfoAddress", hex (m.customInfoAddress));
        print ("customInfoCount", juce::String ((juce::int64) m.customInfoCount));
        print ("dumpRequestEvent", hex (m.dumpRequestEvent));
        print ("dumpDoneEvent", hex (m.dumpDoneEvent));
        print ("serverAliveHandle", hex (m.serverAliveHandle));
        print ("validResponse", m.isValidResponse() ? "1" : "0");
        return 0;
    });
}

#include "services/SxCrashReports.h"

namespace sxtool
{
    static SxToolCommand crashSysinfo ("crash-sysinfo", "crash-sysinfo", [] (const Args& a)
    {
        if (! a.empty())
            return fail ("usage: crash-sysinfo");

        // Splits on "\n" only, and the trailing "\r" is trimmed from each line, so CRLF and LF
        // text print the same.
        const auto lines = juce::StringArray::fromTokens (SxCrashReports::systemDescription(), "\n", "");

        // Lines are numbered from 1; the total count is printed after them.
        for (int i = 0; i < lines.size(); ++i)
            print ("line." + juce::String (i + 1), lines[i].trimCharactersAtEnd ("\r"));

        print ("lines", juce::String (lines.size()));
        return 0;
    });

    static SxToolCommand crashUpload ("crash-upload", "crash-upload FILE ADDRESS [APPNAME]", [] (const Args& a)
    {
        if (a.size() < 2 || a.size() > 3)
            return fail ("usage: crash-upload FILE ADDRESS [APPNAME]");

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);

        if (! file.existsAsFile())
            return fail ("no such file: " + file.getFullPathName());

        // The file's name must pass SxCrashReports::isSafeDumpName before anything is sent.
        if (! SxCrashReports::isSafeDumpName (file.getFileName()))
            return fail ("the file name cannot be sent: " + file.getFileName());

        if (! SxHttpRequest::isAllowedAddress (a[1]))
            return fail ("refused address: only http and https");

        // The optional third argument is the app name, otherwise a fixed default is used; run() is
        // called directly, so the command blocks on this thread until the upload ends.
        SxEmailCrashesThread upload (file, a[1], a.size() == 3 ? a[2] : juce::String ("Ostrelle"));
        upload.run();
        const auto& response = upload.getResponse();

        // When completed is false, only the error is shown; status and reply size are printed only
        // for a completed exchange.
        if (! response.completed)
            return fail ("upload failed: " + response.error);

        print ("status", juce::String (response.statusCode));
        print ("replyBytes", juce::String (response.body.getNumBytesAsUTF8()));
        return 0;
    });
}
