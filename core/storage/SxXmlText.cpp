#include "SxXmlText.h"

#include <cstring>

namespace
{
    bool isIdentifierByte (unsigned char c) noexcept
    {
        // Bytes of multi-byte characters count as name characters: counting a tag the
        // parser would refuse only makes the depth estimate larger, never smaller.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.' || c >= 0x80;
    }

    bool isBlank (unsigned char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    const char* skipBlanks (const char* p) noexcept
    {
        while (isBlank ((unsigned char) *p))
            ++p;

        return p;
    }

    const char* skipIdentifier (const char* p) noexcept
    {
        while (isIdentifierByte ((unsigned char) *p))
            ++p;

        return p;
    }

    /** Just past the terminator, or null when the text ends first. */
    const char* skipPast (const char* p, const char* terminator) noexcept
    {
        const char* found = std::strstr (p, terminator);
        return found != nullptr ? found + std::strlen (terminator) : nullptr;
    }

    bool startsWith (const char* p, const char* prefix) noexcept
    {
        return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
    }

    bool declaresEntities (const char* text) noexcept
    {
        // Any case, as the framework matches it.
        for (const char* p = std::strchr (text, '<'); p != nullptr; p = std::strchr (p + 1, '<'))
            if (p[1] == '!' && juce::CharacterFunctions::compareIgnoreCaseUpTo (juce::CharPointer_ASCII (p + 2),
                                                                              juce::CharPointer_ASCII ("entity"), 6) == 0)
                return true;

        return false;
    }

    /** Reads one start tag from just after its "<" the way the framework does;
        opens is set when the tag has content (and so one more level of nesting). */
    const char* readStartTag (const char* p, bool& opens) noexcept
    {
        opens = false;
        p = skipBlanks (p);

        if (! isIdentifierByte ((unsigned char) *p))
            return p;                       // no name: the parser gives up here

        p = skipIdentifier (p);

        for (;;)
        {
            p = skipBlanks (p);

            if (p[0] == '/' && p[1] == '>')
                return p + 2;

            if (p[0] == '>')
            {
                opens = true;
                return p + 1;
            }

            if (! isIdentifierByte ((unsigned char) *p))
                return p;                   // the parser ends the element here, without content

            p = skipBlanks (skipIdentifier (p));

            if (*p != '=')
                return p;

            p = skipBlanks (p + 1);

            if (*p != '"' && *p != '\'')
                return p;

            const char* close = std::strchr (p + 1, *p);

            if (close == nullptr)
                return p + std::strlen (p);

            p = close + 1;
        }
    }
}

bool SxXmlText::isSafeToParse (const juce::String& text)
{
    const char* p = text.toRawUTF8();

    if (declaresEntities (p))
        return false;

    int depth = 0;

    while (p != nullptr && *p != 0)
    {
        if (*p != '<')
        {
            p = std::strchr (p, '<');
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            p = skipPast (p + 4, "-->");
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p = skipPast (p + 9, "]]>");
        }
        else if (p[1] == '?')
        {
            p = skipPast (p + 2, "?>");
        }
        else if (p[1] == '!')
        {
            // A declaration: skipped up to its balanced ">".
            int open = 0;

            for (; *p != 0; ++p)
            {
                if (*p == '<')
                    ++open;
                else if (*p == '>' && --open == 0)
                    break;
            }

            if (*p != 0)
                ++p;
        }
        else if (p[1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
            p += 2;
        }
        else
        {
            bool opens = false;
            p = readStartTag (p + 1, opens);

            if (opens && ++depth > maxNestingDepth)
                return false;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> SxXmlText::parse (const juce::String& text)
{
    if (text.isEmpty() || ! isSafeToParse (text))
        return nullptr;

    juce::XmlDocument document (text);
    document.setEmptyTextElementsIgnored (false);
    return document.getDocumentElement();
}
