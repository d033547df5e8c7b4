#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    Parsing XML text that comes from files and sets users and strangers hand us
    (property sets, plist dictionary files, the content archive's index, and the
    presets, projects and settings stored through them).

    The framework's own parser is not made for hostile text: it recurses once per
    nesting level, loops on some processing instructions and expands entities
    declared in a document's DTD. This one drives expat, a parser built for
    untrusted input, and builds the framework's element tree from its events:
    - a document type declaration may name an external DTD (plist files do), which
      is never loaded; one with an internal subset (where entities are declared) is
      refused, so no entity is ever expanded;
    - elements nested deeper than maxNestingDepth, text longer than maxTextBytes,
      more than maxNodes elements and text runs or more than maxAttributes attributes
      on one element are refused;
    - text runs are kept as they are, including an element's whole content that
      holds only white space; blanks between child elements are layout and dropped.
    Each refusal gives null, so callers leave what they hold untouched.
*/
struct SxXmlText
{
    /** The deepest nesting accepted; far beyond any property list or set. */
    static constexpr int maxNestingDepth = 512;

    /** The longest text accepted (images travel inside sets as base-64 text). */
    static constexpr size_t maxTextBytes = (size_t) 1 << 30;

    /** The most attributes one element may carry (the framework's element adds each
        by searching those it has, and names them through a process-wide pool). */
    static constexpr int maxAttributes = 64;

    /** The most elements and text runs one document may make, which bounds the
        memory of the tree to a small multiple of the text. */
    static constexpr size_t maxNodes = (size_t) 1 << 22;

    /** The bounds one parse holds the text to; the defaults are the ones above.
        Smaller bounds suit callers that know their documents are small, and let the
        refusals be exercised without building gigabytes of text. Larger ones than the
        defaults are not honoured. */
    struct Limits
    {
        int maxNestingDepth  = SxXmlText::maxNestingDepth;
        size_t maxTextBytes  = SxXmlText::maxTextBytes;
        int maxAttributes    = SxXmlText::maxAttributes;
        size_t maxNodes      = SxXmlText::maxNodes;
    };

    /** The document element of the text, or null when the text is not well-formed
        XML or is refused. Anything after the document element is ignored, as
        the framework's parser did. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits);

    /** The same for bytes read from a file, whose encoding is taken from a byte order
        mark or the XML declaration (UTF-8 when neither says otherwise). */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size);
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits);

    /** An element written back as one line of text (without the XML declaration
        unless asked). The framework's single-line format holds no line-break text, yet
        writes one for an element that follows a text run (a null pointer read); such
        mixed content is written with real line breaks instead, everything else exactly
        as the single-line format writes it. */
    static juce::String toSingleLine (const juce::XmlElement& element, bool withHeader = false);
};
