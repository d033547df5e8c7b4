/*
 * Finds crash dumps not yet recorded, asks once whether to send one, records every one of them and
 * uploads the chosen one. runCheck reads the known dump names from a settings file and lists the
 * dump folder in a fixed order. It collects the files that are neither symbolic links nor already
 * known; the first of these with an acceptable name is the one offered. The record is rewritten
 * before any upload. The upload is a blocking HTTP form post run on the calling thread through
 * SxEmailCrashesThread::run.
 */
#include "SxCrashReports.h"

#include "core/storage/SxFileRead.h"
#include "core/storage/SxSettingsFile.h"
#include "platform/SxSpecialFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Its value holds every known dump name, joined with '/'.
    const char* const recordKey = "crashDumpNames";
    /** A dump larger than this is sent without its contents (the report still says it
        happened); a pipe or device named like a dump sends none either. */
    constexpr juce::int64 maxUploadBytes = 64 * 1024 * 1024;

    // The true argument makes the match ignore case: a dump that differs from a known name only in
    // case counts as known.
    bool containsName (const juce::StringArray& names, const juce::String& name)
    {
        return names.contains (name, true);
    }
}

namespace SxCrashReports
{
    const char* const defaultUploadAddress = "https://www.quorvant.com/style/js/emailcrashvtwo.php";
    // A settings value under this key replaces the default upload address in checkAtStart.
    const char* const uploadAddressKey = "crashReportAddress";
    const char* const questionTitle = "Send Crash Report?";
    const char* const questionMessage = "We detected that a Quorvant App crashed the last time it ran. Would you like to send the crash report?";

    juce::String questionFor (const juce::File& dump)
    {
        juce::String text (questionMessage);
        text << "\n\nThe report holds only what is needed to find the fault: the processor's registers, "
                "the last few kilobytes of the failing thread's stack (without the program's arguments "
                "and environment), the machine code around the failure and the list of loaded libraries, "
                "with the application's name, the operating system's name and the processor and memory sizes.";

        // An empty File means no new dump had an acceptable name, so the question carries no path.
        if (dump != juce::File())
            text << " It is the file\n" << dump.getFullPathName() << "\nwhich you can look at before answering.";

        return text;
    }

    juce::File recordFile()
    {
        return SxSpecialFolders::userApplicationData().getChildFile ("QuorvantCommon").getChildFile ("Crashes.plist");
    }

    juce::StringArray splitNames (const juce::String& recordText)
    {
        // "a.dmp//b.dmp/" becomes two names, because removeEmptyStrings drops the empty tokens.
        auto names = juce::StringArray::fromTokens (recordText, "/", "");
        names.removeEmptyStrings (false);
        return names;
    }

    juce::String joinNames (const juce::StringArray& names)
    {
        return names.joinIntoString ("/");
    }

    bool isSafeDumpName (const juce::String& name)
    {
        // Accepts names of at most 255 UTF-8 bytes with no control characters, DEL, double quote
        // or backslash.
        if (name.isEmpty() || name.getNumBytesAsUTF8() > 255)
            return false;

        for (auto c : name)
            if (c < 0x20 || c == 0x7f || c == '"' || c == '\\')
                return false;

        return true;
    }

    juce::String systemDescription()
    {
        using juce::SystemStats;

        juce::StringArray lines;
        // The architecture line always reads x64, whatever the build.
        lines.add ("App Architecture : x64");
        lines.add ("CPU Vendor : " + SystemStats::getCpuVendor());
        lines.add ("CPU Speed : " + juce::String (SystemStats::getCpuSpeedInMegahertz()) + " mhz");
        lines.add ("CPU Num of Cores/Threads : " + juce::String (SystemStats::getNumCpus()));
        lines.add ("Memory Size : " + juce::String (SystemStats::getMemorySizeInMegabytes()) + " mbs");
        lines.add ("OS Name : " + SystemStats::getOperatingSystemName());
        lines.add (juce::String ("OS Architecture : ") + (SystemStats::isOperatingSystem64Bit() ? "x64" : "x32"));
        lines.add ("OS Type : " + juce::String ((int) SystemStats::getOperatingSystemType()));
        return lines.joinIntoString ("\r\n");
    }

    SxHttpForm makeUploadForm (const juce::File& dump, const juce::String& applicationName)
    {
        SxHttpForm form;
        form.addParameter ("message", applicationName);
        form.addParameter ("filename", dump.getFileName());
        form.addParameter ("sysinfo", systemDescription());

        juce::MemoryBlock bytes;

        // The read's result is ignored, so an oversized or unreadable dump is sent with empty
        // contents.
        SxFileRead::readWhole (dump, maxUploadBytes, bytes);

        // Declared as text/plain whatever the dump holds.
        form.addFile ("crashdump", dump.getFileName(), "text/plain", std::move (bytes));
        return form;
    }

    CheckResult runCheck (const Check& check)
    {
        CheckResult result;

        juce::StringPairArray record;
        bool mayWrite = true;

        // An unreadable record is cleared and set aside. If setting it aside fails, mayWrite stays
        // false, so that file is never overwritten. Any other status keeps writing allowed.
        if (SxSettingsFile::read (check.recordFile, record) == SxSettingsFile::Status::unreadable)
        {
            record.clear();
            mayWrite = SxSettingsFile::keepAside (check.recordFile) != juce::File();
        }

        auto known = splitNames (record.getValue (recordKey, {}));

        // Recursive, without following symbolic links; a missing folder gives no files.
        auto listed = check.dumpFolder.isDirectory()
                        ? check.dumpFolder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no)
                        : juce::Array<juce::File>();

        // Sorts by name ignoring case, then by full path, so the same folder always yields the
        // same order and the same offered dump: "a.dmp" comes before "B.dmp".
        std::sort (listed.begin(), listed.end(), [] (const juce::File& a, const juce::File& b)
        {
            const auto byName = a.getFileName().compareIgnoreCase (b.getFileName());
            return byName != 0 ? byName < 0 : a.getFullPathName() < b.getFullPathName();
        });

        for (auto& file : listed)
        {
            const auto name = file.getFileName();

            // known grows inside this loop, so of two same-named files in different subfolders
            // only the first in sorted order is new.
            if (file.isSymbolicLink() || containsName (known, name))
                continue;

            result.newDumps.add (file);
            known.add (name);
        }

        bool send = false;
        juce::File toSend;

        for (auto& dump : result.newDumps)
        {
            if (isSafeDumpName (dump.getFileName()))
            {
                toSend = dump;
                break;
            }
        }

        // The question is asked only when there are new dumps; without askToSend the answer is no.
        if (! result.newDumps.isEmpty())
        {
            result.asked = true;
            send = check.askToSend != nullptr && check.askToSend (questionFor (toSend));
        }

        // Recorded before anything is sent: whatever becomes of the upload, these
        // dumps are not offered again.
        if (mayWrite)
        {
            record.set (recordKey, joinNames (known));
            result.recorded = SxSettingsFile::write (check.recordFile, record);
        }

        // Sending needs both a yes and a dump with an acceptable name.
        if (send && toSend != juce::File())
        {
            result.sent = toSend;

            if (check.send != nullptr)
                check.send (toSend);
        }

        return result;
    }

    void checkForCrashReports (const juce::File& dumpFolder, const juce::String& applicationName,
                               const juce::String& uploadAddress)
    {
        Check check;
        check.dumpFolder = dumpFolder;
        check.recordFile = recordFile();
        // A modal native box; OK answers true.
        check.askToSend = [] (const juce::String& question)
        {
            return juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::NoIcon,
                                                            questionTitle, question, nullptr, nullptr);
        };
        // Captures by reference and calls run directly, so the upload blocks the caller and no
        // thread is started.
        check.send = [&] (const juce::File& dump)
        {
            SxEmailCrashesThread upload (dump, uploadAddress, applicationName);
            upload.run();
        };

        runCheck (check);
    }

    void checkAtStart (const juce::File& dumpFolder, juce::PropertiesFile& settings, const juce::String& applicationName)
    {
        checkForCrashReports (dumpFolder, applicationName, settings.getValue (uploadAddressKey, defaultUploadAddress));
    }
}

//==============================================================================
SxEmailCrashesThread::SxEmailCrashesThread (const juce::File& dump, const juce::String& uploadAddress, const juce::String& appName)
    : juce::Thread ("SxInfoWizardControllerEmailThread"),
      dumpPath (dump.getFullPathName()), address (uploadAddress), applicationName (appName)
{
}

// The response is kept in response but never shown.
void SxEmailCrashesThread::run()
{
    // Neither success nor failure is shown: the user asked for nothing more than the send.
    response = SxHttpRequest::post (address, SxCrashReports::makeUploadForm (juce::File (dumpPath), applicationName));
}
