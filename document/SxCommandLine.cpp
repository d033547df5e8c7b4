/*
 * Reads the application's command line: parseBatch turns a leading "-r" argument into an input and
 * output pair with a status, a message and an exit code, joinArguments and handOverText rebuild
 * the text passed to another start, and stripQuotes and classifyPath judge a single path. No
 * function keeps state; parseBatch, handOverText and classifyPath consult the file system.
 */
#include "document/SxCommandLine.h"

namespace SxCommandLine
{
    int BatchRequest::exitCode() const noexcept
    {
        switch (status)
        {
            case Status::usage:         return 2;
            case Status::missingInput:  return 1;
            // notBatch and ready fall through to the success code 0.
            case Status::notBatch:
            case Status::ready:         break;
        }

        return 0;
    }

    juce::String usageLine()
    {
        return "usage: Ostrelle -r INPUT,OUTPUT";
    }

    BatchRequest parseBatch (const juce::StringArray& arguments, const juce::File& workingFolder)
    {
        BatchRequest request;

        // Without a leading "-r" the request keeps its default notBatch status.
        if (arguments.isEmpty() || ! arguments[0].startsWith ("-r"))
            return request;

        juce::StringArray rest;
        // Dropping the "-r" prefix makes "-ra.jpg,b.png" and "-r a.jpg,b.png" read alike;
        // arguments {"-r", "my a.jpg,", "b.png"} join to "my a.jpg, b.png", giving "my a.jpg" and
        // "b.png".
        rest.add (arguments[0].substring (2));

        for (int i = 1; i < arguments.size(); ++i)
            rest.add (arguments[i]);

        auto text = rest.joinIntoString (" ").trim();

        // The length test keeps a lone double quote, which both starts and ends with one, from
        // being stripped.
        if (text.length() >= 2 && text.startsWithChar ('"') && text.endsWithChar ('"'))
            text = text.substring (1, text.length() - 1);

        // Only the first comma splits, so later commas stay in the output name.
        const int comma = text.indexOfChar (',');
        const auto inputText  = comma < 0 ? juce::String() : text.substring (0, comma).trim();
        const auto outputText = comma < 0 ? juce::String() : text.substring (comma + 1).trim();

        if (inputText.isEmpty() || outputText.isEmpty())
        {
            request.status = BatchRequest::Status::usage;
            request.message = usageLine();
            return request;
        }

        request.input  = workingFolder.getChildFile (inputText);
        request.output = workingFolder.getChildFile (outputText);

        // A folder fails existsAsFile too, so it is told apart only for its message.
        if (! request.input.existsAsFile())
        {
            request.status = BatchRequest::Status::missingInput;
            request.message = request.input.isDirectory()
                                ? "Ostrelle: the input is a folder, not a photograph: " + request.input.getFullPathName()
                                : "Ostrelle: input file not found: " + request.input.getFullPathName();
            return request;
        }

        request.status = BatchRequest::Status::ready;
        return request;
    }

    juce::String joinArguments (const juce::StringArray& arguments)
    {
        juce::String text;

        for (auto& argument : arguments)
            text << (argument.containsChar (' ') && ! argument.isQuotedString() ? argument.quoted ('"') : argument) << ' ';

        return text.trim();
    }

    juce::String handOverText (const juce::StringArray& arguments, const juce::File& workingFolder)
    {
        juce::StringArray absolute;

        for (auto& argument : arguments)
        {
            const auto file = workingFolder.getChildFile (argument);
            // An empty argument would resolve to the working folder itself, which exists, so the
            // emptiness test keeps it empty.
            absolute.add (argument.isNotEmpty() && file.exists() ? file.getFullPathName() : argument);
        }

        return joinArguments (absolute);
    }

    juce::String stripQuotes (const juce::String& commandLine)
    {
        auto p = commandLine;

        // For "\"C:\\x\"" the leading quote goes, then the closing one, leaving C:\x; a lone quote
        // trims to empty and nothing more is dropped.
        if (commandLine.startsWithChar ('"'))
            p = p.trimCharactersAtStart ("\"").trimCharactersAtStart ("\\");

        if (commandLine.endsWithChar ('"') && p.isNotEmpty())
            p = p.dropLastCharacters (1);

        return p;
    }

    PathKind classifyPath (const juce::String& path, const juce::String& projectExtension)
    {
        if (path.isEmpty())
            return PathKind::nothing;

        // Project endings are judged by name alone, while an image must be an absolute path to an
        // existing file, so a relative image path counts as nothing.
        if (path.endsWithIgnoreCase (".vzp") || path.endsWithIgnoreCase (".vxp")
             || (projectExtension.isNotEmpty() && path.endsWithIgnoreCase ("." + projectExtension)))
            return PathKind::project;

        if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            return PathKind::image;

        return PathKind::nothing;
    }
}
