#pragma once

#include "SxHttpRequest.h"

#include <juce_data_structures/juce_data_structures.h>
#include <functional>

/**
    The crash-report check: at start-up, the dumps the crash-dump handler left that
    were never seen before are found; the user is asked once whether to send a
    report, and on yes the first new dump is uploaded with a short description of the
    machine. Every name seen is recorded in "Crashes.plist" (key "crashDumpNames") in
    the maker's common folder, so a dump takes part in at most one question.

    Names are recorded as a list separated by "/" (a character no file name holds)
    and compared whole, ignoring letter case. A name that could not be carried in a
    multipart header (quotes, backslashes, control characters) is recorded but never
    sent.
*/
namespace SxCrashReports
{
    /** Where the upload goes unless the settings say otherwise. */
    extern const char* const defaultUploadAddress;

    /** The settings key of the upload address. */
    extern const char* const uploadAddressKey;

    /** The record of seen dumps: <user application data>/QuorvantCommon/Crashes.plist. */
    juce::File recordFile();

    /** The texts of the question. */
    extern const char* const questionTitle;
    extern const char* const questionMessage;

    /** The whole question for a dump: questionMessage, then what the report holds and
        the file's path, so the user can look at it before answering. */
    juce::String questionFor (const juce::File& dump);

    /** The record's text split into names, and the names joined into it. */
    juce::StringArray splitNames (const juce::String& recordText);
    juce::String joinNames (const juce::StringArray& names);

    /** Whether the name may go into a multipart header as it is. */
    bool isSafeDumpName (const juce::String& name);

    /** The eight "sysinfo" lines joined by "\r\n", without a line end after the last. */
    juce::String systemDescription();

    /** The upload form: "message", "filename" and "sysinfo", then the dump's bytes as
        the "crashdump" file part (no bytes when the file cannot be read or is larger
        than 64 MiB). */
    SxHttpForm makeUploadForm (const juce::File& dump, const juce::String& applicationName);

    //==============================================================================
    /** What one run of the check is given. */
    struct Check
    {
        juce::File dumpFolder, recordFile;

        /** Asks the user the question given (see questionFor); true means send. */
        std::function<bool (const juce::String& question)> askToSend;

        /** Sends the dump (called at most once). */
        std::function<void (const juce::File&)> send;
    };

    /** What the run did. */
    struct CheckResult
    {
        juce::Array<juce::File> newDumps;
        bool asked = false;
        juce::File sent;            ///< a null file when nothing was sent
        bool recorded = false;      ///< the record was written
    };

    /** Runs the check: lists every file under the dump folder (links not followed),
        in name order ignoring case; the new ones are recorded; when there is at least
        one, askToSend is called once and on yes the first new dump with a safe name is
        sent. The record is written before the upload, so a failed or interrupted
        upload does not bring the question back. A record file that cannot be read is
        kept aside as "Crashes.plist.bad" and the check starts from an empty one. */
    CheckResult runCheck (const Check& check);

    /** The check with the real question (a modal OK/Cancel box) and the real upload,
        on the message thread, which waits for the upload. */
    void checkForCrashReports (const juce::File& dumpFolder, const juce::String& applicationName,
                               const juce::String& uploadAddress);

    /** The check at start-up: the address comes from the settings (uploadAddressKey,
        default defaultUploadAddress). */
    void checkAtStart (const juce::File& dumpFolder, juce::PropertiesFile& settings, const juce::String& applicationName);
}

//==============================================================================
/**
    The upload of one dump. A thread object for its name's sake only: the check calls
    run directly and waits for it.
*/
class SxEmailCrashesThread  : public juce::Thread
{
public:
    SxEmailCrashesThread (const juce::File& dump, const juce::String& uploadAddress, const juce::String& applicationName);

    /** Sends the dump as a multipart POST and reads the reply, which is not used. */
    void run() override;

    /** The reply of the last run. */
    const SxHttpRequest::Response& getResponse() const noexcept    { return response; }

private:
    juce::String dumpPath, address, applicationName;
    SxHttpRequest::Response response;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxEmailCrashesThread)
};
