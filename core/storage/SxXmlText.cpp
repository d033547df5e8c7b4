#include "SxXmlText.h"

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
    /** Builds the element tree from expat's events. Children wait in their parent's
        frame and are linked when the parent closes, each in constant time (the
        framework appends by walking the list, which many siblings make quadratic). */
    class TreeBuilder
    {
    public:
        TreeBuilder (XML_Parser p, const SxXmlText::Limits& l)  : parser (p), limits (l)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characterData);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
            XML_SetEntityDeclHandler (parser, entityDeclaration);
            XML_SetSkippedEntityHandler (parser, skippedEntity);
            XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        }

        bool feed (const char* data, size_t size)
        {
            if (size > limits.maxTextBytes)
                return false;

            // expat takes int lengths; the text goes in large pieces.
            constexpr size_t piece = (size_t) 1 << 24;

            for (size_t done = 0; ; done += piece)
            {
                const auto length = std::min (piece, size - done);
                const bool last = done + length >= size;

                // The piece goes into expat's own buffer, where text runs can be read
                // in place (see characterData).
                auto* buffer = static_cast<char*> (XML_GetBuffer (parser, (int) length));

                if (buffer == nullptr)
                    return false;

                std::memcpy (buffer, data + done, length);
                pieceStart = buffer;
                pieceEnd = buffer + length;
                const auto status = XML_ParseBuffer (parser, (int) length, last ? XML_TRUE : XML_FALSE);

                // expat may move its buffer before the next piece.
                keepPendingText();

                if (status != XML_STATUS_OK)
                {
                    // Text after the document element plays no part, as before.
                    return ! refused && root != nullptr && XML_GetErrorCode (parser) == XML_ERROR_JUNK_AFTER_DOC_ELEMENT;
                }

                if (last)
                    return ! refused && root != nullptr;
            }
        }

        std::unique_ptr<juce::XmlElement> takeRoot()   { return std::move (root); }

    private:
        struct Frame
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        static TreeBuilder& of (void* userData)   { return *static_cast<TreeBuilder*> (userData); }

        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        bool countNode()
        {
            if (++nodes <= limits.maxNodes)
                return true;

            refuse();
            return false;
        }

        /** Tag names repeat; one shared string per name keeps the tree small. */
        const juce::String& tagName (const XML_Char* name)
        {
            auto found = tagNames.find (name);

            if (found == tagNames.end())
                found = tagNames.emplace (name, juce::String::fromUTF8 (name)).first;

            return found->second;
        }

        static bool isBlankOnly (const char* run, size_t size) noexcept
        {
            for (size_t i = 0; i < size; ++i)
                if (run[i] != ' ' && run[i] != '\t' && run[i] != '\r' && run[i] != '\n')
                    return false;

            return true;
        }

        /** Copies a text run still held only in expat's buffer into our own. */
        void keepPendingText()
        {
            if (pendingText != nullptr)
                text.append (pendingText, pendingSize);

            pendingText = nullptr;
            pendingSize = 0;
        }

        /** Ends the current text run. A run of blanks beside child elements is layout
            and is dropped; one that is an element's whole content is a value. */
        void flushText (bool elementCloses)
        {
            const char* run = pendingText != nullptr ? pendingText : text.data();
            const size_t size = pendingText != nullptr ? pendingSize : text.size();

            if (size > 0 && ! frames.empty())
            {
                const bool layout = isBlankOnly (run, size) && (! elementCloses || ! frames.back().children.empty());

                if (! layout && countNode())
                    frames.back().children.emplace_back (juce::XmlElement::createTextElement (juce::String::fromUTF8 (run, (int) size)));
            }

            pendingText = nullptr;
            pendingSize = 0;
            text.clear();
        }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& b = of (userData);
            b.flushText (false);

            if (b.refused)
                return;

            if ((int) b.frames.size() >= b.limits.maxNestingDepth || ! b.countNode())
                return b.refuse();

            auto element = std::make_unique<juce::XmlElement> (b.tagName (name));
            int count = 0;

            for (auto* a = attributes; a[0] != nullptr; a += 2)
                if (++count > b.limits.maxAttributes)
                    return b.refuse();

            for (auto* a = attributes; a[0] != nullptr; a += 2)
                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));

            b.frames.push_back ({ std::move (element), {} });
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& b = of (userData);
            b.flushText (true);

            if (b.refused || b.frames.empty())
                return;

            auto frame = std::move (b.frames.back());
            b.frames.pop_back();

            for (auto child = frame.children.rbegin(); child != frame.children.rend(); ++child)
                frame.element->prependChildElement (child->release());

            if (b.frames.empty())
                b.root = std::move (frame.element);
            else
                b.frames.back().children.push_back (std::move (frame.element));
        }

        static void XMLCALL characterData (void* userData, const XML_Char* s, int length)
        {
            auto& b = of (userData);

            // The document's size limit already bounds this; the run is kept whole.
            // A run that comes in one piece (as a long value usually does) is read
            // straight from expat's buffer: copying it into a growing string of our
            // own first made the parse many times slower than the framework's (a
            // fresh multi-megabyte allocation on every parse). Only text lying in the
            // piece being parsed stays put until the run ends; what expat hands over
            // from elsewhere (decoded references, converted encodings) is copied.
            const std::less<const char*> before;
            const bool inPiece = ! before (s, b.pieceStart) && ! before (b.pieceEnd, s + length);

            if (inPiece && b.text.empty() && b.pendingText == nullptr)
            {
                b.pendingText = s;
                b.pendingSize = (size_t) length;
                return;
            }

            b.keepPendingText();
            b.text.append (s, (size_t) length);
        }

        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int hasInternalSubset)
        {
            // An internal subset is where entities are declared; nothing this system
            // reads has one.
            if (hasInternalSubset)
                of (userData).refuse();
        }

        static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            of (userData).refuse();
        }

        static void XMLCALL skippedEntity (void* userData, const XML_Char*, int)
        {
            // A reference to an entity of a DTD that is never read: the text cannot be
            // read as written.
            of (userData).refuse();
        }

        XML_Parser parser;
        const SxXmlText::Limits limits;
        std::vector<Frame> frames;
        std::unique_ptr<juce::XmlElement> root;
        std::unordered_map<std::string, juce::String> tagNames;
        std::string text;
        const char* pieceStart = nullptr;       // the piece being parsed, in expat's buffer
        const char* pieceEnd = nullptr;
        const char* pendingText = nullptr;      // a run not yet copied, inside that piece
        size_t pendingSize = 0;
        size_t nodes = 0;
        bool refused = false;
    };

    /** The caller's bounds, none looser than the defaults. */
    SxXmlText::Limits withinDefaults (const SxXmlText::Limits& l) noexcept
    {
        SxXmlText::Limits d;
        d.maxNestingDepth = std::min (l.maxNestingDepth, d.maxNestingDepth);
        d.maxTextBytes    = std::min (l.maxTextBytes, d.maxTextBytes);
        d.maxAttributes   = std::min (l.maxAttributes, d.maxAttributes);
        d.maxNodes        = std::min (l.maxNodes, d.maxNodes);
        return d;
    }

    std::unique_ptr<juce::XmlElement> parseWith (const char* forcedEncoding, const void* data, size_t size,
                                                 const SxXmlText::Limits& requested)
    {
        const auto limits = withinDefaults (requested);

        if (data == nullptr || size == 0 || size > limits.maxTextBytes)
            return nullptr;

        XML_Parser parser = XML_ParserCreate (forcedEncoding);

        if (parser == nullptr)
            return nullptr;

        std::unique_ptr<juce::XmlElement> root;

        {
            TreeBuilder builder (parser, limits);

            if (builder.feed (static_cast<const char*> (data), size))
                root = builder.takeRoot();
        }

        XML_ParserFree (parser);
        return root;
    }
}

std::unique_ptr<juce::XmlElement> SxXmlText::parse (const juce::String& text)
{
    return parse (text, Limits());
}

std::unique_ptr<juce::XmlElement> SxXmlText::parse (const juce::String& text, const Limits& limits)
{
    // The text is already UTF-8 in memory, whatever its declaration says.
    // The framework keeps strings as null-terminated UTF-8, so their length in bytes
    // is found without decoding every character.
    const char* utf8 = text.toRawUTF8();
    return parseWith ("UTF-8", utf8, std::strlen (utf8), limits);
}

std::unique_ptr<juce::XmlElement> SxXmlText::parse (const void* data, size_t size)
{
    return parse (data, size, Limits());
}

std::unique_ptr<juce::XmlElement> SxXmlText::parse (const void* data, size_t size, const Limits& limits)
{
    return parseWith (nullptr, data, size, limits);
}

namespace
{
    /** True when some element below holds an element after a text run, which the
        framework's single-line format cannot write. Iterative: the tree may be as
        deep as the parser allows. */
    bool hasMixedContent (const juce::XmlElement& root)
    {
        std::vector<const juce::XmlElement*> pending { &root };

        while (! pending.empty())
        {
            const auto* e = pending.back();
            pending.pop_back();
            bool afterText = false;

            for (auto* child = e->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            {
                if (child->isTextElement())
                {
                    afterText = true;
                    continue;
                }

                if (afterText)
                    return true;

                pending.push_back (child);
            }
        }

        return false;
    }
}

juce::String SxXmlText::toSingleLine (const juce::XmlElement& element, bool withHeader)
{
    auto format = juce::XmlElement::TextFormat().singleLine();

    if (hasMixedContent (element))
    {
        format.newLineChars = "\n";
        format.lineWrapLength = std::numeric_limits<int>::max();
    }

    if (! withHeader)
        format = format.withoutHeader();

    return element.toString (format);
}
