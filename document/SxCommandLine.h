#pragma once

#include <juce_core/juce_core.h>

/**
    The application's command line: the batch request ("-r in,out"), the text a second
    start hands over, and what a path on the command line asks for.

    Everything here is a pure function of its arguments, so the rules are checked
    without a process.
*/
namespace SxCommandLine
{
    /** The batch request read from the argument list (without the program name). */
    struct BatchRequest
    {
        enum class Status
        {
            notBatch,       /**< the first argument does not start with "-r" */
            ready,          /**< input and output are set; the input exists */
            usage,          /**< no comma, or an empty input or output */
            missingInput    /**< the input is not an existing file */
        };

        Status status = Status::notBatch;
        juce::File input, output;

        /** The one line for stderr when the status is an error. */
        juce::String message;

        /** The process exit code for an error status (2 for usage, 1 for a missing
            input); 0 otherwise. */
        int exitCode() const noexcept;
    };

    /** The batch rule: the first argument is "-r" or starts with it; what follows it
        and the further arguments, joined by blanks, lose one pair of surrounding double
        quotes and split once at the first comma; both parts are trimmed and resolved
        against the working folder. */
    BatchRequest parseBatch (const juce::StringArray& arguments, const juce::File& workingFolder);

    /** The usage line printed for a malformed batch request. */
    juce::String usageLine();

    /** The command line text as the framework hands it to the application: the
        arguments joined by blanks, each holding a blank put in double quotes. */
    juce::String joinArguments (const juce::StringArray& arguments);

    /** The same text for a second start: arguments naming an existing file or folder
        relative to the working folder are made absolute first, since the running
        instance has its own working folder. */
    juce::String handOverText (const juce::StringArray& arguments, const juce::File& workingFolder);

    /** Leading double quotes and then leading backslashes go when the text starts
        with a double quote; a closing double quote goes. */
    juce::String stripQuotes (const juce::String& commandLine);

    /** What a command-line path asks for. */
    enum class PathKind { nothing, project, image };

    /** A file ending (ignoring case) in ".vzp", ".vxp" or "." + projectExtension is a
        project; an existing regular file is an image; anything else is nothing. */
    PathKind classifyPath (const juce::String& path, const juce::String& projectExtension);
}
