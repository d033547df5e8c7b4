#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    Parsing XML text that comes from files and sets users and strangers hand us.

    The framework's parser builds and frees elements recursively, one stack frame
    chain per nesting level, and expands entities declared in a document's DTD
    (including ones that refer to themselves). Text nested thousands of levels deep
    or declaring entities would therefore exhaust the stack or memory. Nothing this
    system writes does either, so such text is refused before it is parsed.
*/
struct SxXmlText
{
    /** The deepest nesting accepted; far beyond any property list or set. */
    static constexpr int maxNestingDepth = 512;

    /** False for text that declares entities or nests elements deeper than
        maxNestingDepth, counted the way the framework's parser reads tags. */
    static bool isSafeToParse (const juce::String& text);

    /** The document element of the text, or null when the text is not XML or is
        refused by isSafeToParse. Text elements that hold only white space written
        as character references are kept. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
};
