/*
 * Parses JSON text into juce::var trees under fixed limits: Parser walks the UTF-8 bytes by
 * recursive descent, counting every value against the caller's element cap, nesting against
 * SxJson::maxDepth, keys per object against maxObjectKeys and distinct key names across the whole
 * document against maxKeyNames. The first problem met is the one reported, and the caller's output
 * is replaced only after the whole document parsed. parseFile reads the file through
 * SxFileRead::readText before parsing; toNumber and toInt accept numeric values only within an
 * inclusive range.
 */
#include "SxJson.h"
#include "SxFileRead.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_set>

namespace
{
    /** Recursive descent over UTF-8 bytes; the depth is checked before each descent,
        so the stack holds at most maxDepth frames of it. */
    class Parser
    {
    public:
        Parser (const char* text, size_t length, size_t cap) : p (text), end (text + length), elementCap (cap) {}

        juce::Result parseDocument (juce::var& out)
        {
            skipBlanks();

            if (! parseValue (out, 0))
                return juce::Result::fail (problem);

            skipBlanks();

            // Anything but blanks after the first complete value fails, so "1 2" or "{} x" is
            // refused.
            if (p != end)
                return juce::Result::fail ("text follows the JSON document");

            return juce::Result::ok();
        }

    private:
        const char* p;
        const char* const end;
        const size_t elementCap;
        size_t elements = 0;
        std::unordered_set<std::string> keyNames;
        juce::String problem;

        // Keeps the first reason only: when parseString fails inside a key, its own message
        // survives the outer "an object's key is not a string" call.
        bool fail (const juce::String& why)
        {
            if (problem.isEmpty())
                problem = why;

            return false;
        }

        void skipBlanks() noexcept
        {
            while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;
        }

        bool literal (const char* word)
        {
            const auto n = std::strlen (word);

            if ((size_t) (end - p) < n || std::memcmp (p, word, n) != 0)
                return fail ("unexpected text");

            p += n;
            return true;
        }

        bool parseValue (juce::var& out, int depth)
        {
            // Counted before the value is read, so the cap bounds every value including
            // containers; object keys are parsed directly and not counted.
            if (++elements > elementCap)
                return fail ("the document holds too many values");

            if (p == end)
                return fail ("the document ends too soon");

            switch (*p)
            {
                // Only containers raise the depth, and they pass their own depth to child values,
                // so "[[1]]" reaches depth 2.
                case '{':   return parseObject (out, depth + 1);
                case '[':   return parseArray (out, depth + 1);
                case '"':
                {
                    juce::String s;

                    if (! parseString (s))
                        return false;

                    out = s;
                    return true;
                }
                // out is set before the spelling is checked; a misspelling still fails, and parse
                // discards the partial result.
                case 't':   out = true;  return literal ("true");
                case 'f':   out = false; return literal ("false");
                case 'n':   out = juce::var(); return literal ("null");
                // Any other first character goes to parseNumber, whose missing digits give the
                // "unexpected text" failure.
                default:    return parseNumber (out);
            }
        }

        bool parseObject (juce::var& out, int depth)
        {
            if (depth > SxJson::maxDepth)
                return fail ("the document is nested too deeply");

            ++p;
            // Attached to out at once, so the object is owned by out while its members are still
            // being read.
            auto* object = new juce::DynamicObject();
            out = object;
            skipBlanks();

            if (p != end && *p == '}')
            {
                ++p;
                return true;
            }

            for (size_t keys = 1;; ++keys)
            {
                skipBlanks();
                juce::String key;

                if (p == end || *p != '"' || ! parseString (key))
                    return fail ("an object's key is not a string");

                // The key is parsed before the count is checked, so an object with maxObjectKeys +
                // 1 keys fails on its last key.
                if (keys > SxJson::maxObjectKeys)
                    return fail ("an object holds too many keys (at most " + juce::String ((int) SxJson::maxObjectKeys) + ")");

                // keyNames spans the whole document: once it holds maxKeyNames names, a repeat of
                // a known name still passes but any new name fails.
                if (keyNames.size() < SxJson::maxKeyNames)
                    keyNames.insert (key.toStdString());
                else if (keyNames.count (key.toStdString()) == 0)
                    return fail ("the document names too many different keys (at most "
                                   + juce::String ((int) SxJson::maxKeyNames) + ")");

                skipBlanks();

                if (p == end || *p != ':')
                    return fail ("a colon is missing after a key");

                ++p;
                skipBlanks();
                juce::var value;

                if (! parseValue (value, depth))
                    return false;

                // A repeated key overwrites the earlier value through setProperty.
                object->setProperty (key, value);
                skipBlanks();

                if (p != end && *p == ',')  { ++p; continue; }
                if (p != end && *p == '}')  { ++p; return true; }

                return fail ("an object is not closed");
            }
        }

        bool parseArray (juce::var& out, int depth)
        {
            if (depth > SxJson::maxDepth)
                return fail ("the document is nested too deeply");

            ++p;
            juce::Array<juce::var> items;
            skipBlanks();

            // An empty array is still assigned, so "[]" yields an empty array var, not void.
            if (p != end && *p == ']')
            {
                ++p;
                out = items;
                return true;
            }

            for (;;)
            {
                skipBlanks();
                juce::var value;

                if (! parseValue (value, depth))
                    return false;

                items.add (std::move (value));
                skipBlanks();

                if (p != end && *p == ',')  { ++p; continue; }

                if (p != end && *p == ']')
                {
                    ++p;
                    out = std::move (items);
                    return true;
                }

                return fail ("an array is not closed");
            }
        }

        static int hexValue (char c) noexcept
        {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        }

        bool readHex4 (uint32_t& value)
        {
            if (end - p < 4)
                return false;

            value = 0;

            for (int i = 0; i < 4; ++i)
            {
                const int h = hexValue (*p++);

                if (h < 0)
                    return false;

                value = (value << 4) | (uint32_t) h;
            }

            return true;
        }

        bool parseString (juce::String& out)
        {
            ++p;    // the opening quote
            // Raw bytes are collected and decoded once as UTF-8 at the end, so multi-byte
            // characters pass through unchanged.
            juce::MemoryOutputStream bytes;

            while (p != end && *p != '"')
            {
                const auto c = (unsigned char) *p++;

                // Raw control bytes below 0x20 must be escaped in JSON; bytes from 0x80 up belong
                // to UTF-8 sequences and pass.
                if (c < 0x20)
                    return fail ("a string holds a control character");

                if (c != '\\')
                {
                    bytes.writeByte ((char) c);
                    continue;
                }

                // A backslash as the last byte leaves the loop with p at end, which then reports
                // the string as not closed.
                if (p == end)
                    break;

                const char e = *p++;
                uint32_t code = 0;

                switch (e)
                {
                    case '"':  code = '"';  break;
                    case '\\': code = '\\'; break;
                    case '/':  code = '/';  break;
                    case 'b':  code = '\b'; break;
                    case 'f':  code = '\f'; break;
                    case 'n':  code = '\n'; break;
                    case 'r':  code = '\r'; break;
                    case 't':  code = '\t'; break;
                    case 'u':
                    {
                        if (! readHex4 (code))
                            return fail ("a \\u escape is not four hexadecimal digits");

                        if (code >= 0xD800 && code < 0xDC00)
                        {
                            uint32_t low = 0;

                            if (end - p >= 6 && p[0] == '\\' && p[1] == 'u')
                            {
                                p += 2;

                                if (! readHex4 (low) || low < 0xDC00 || low > 0xDFFF)
                                    return fail ("a surrogate pair is broken");

                                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                            }
                            else
                            {
                                code = 0xFFFD;
                            }
                        }
                        else if (code >= 0xDC00 && code <= 0xDFFF)
                        {
                            code = 0xFFFD;
                        }

                        break;
                    }
                    default:
                        return fail ("a string holds an unknown escape");
                }

                const juce::String one = juce::String::charToString ((juce::juce_wchar) code);
                bytes << one;
            }

            if (p == end)
                return fail ("a string is not closed");

            ++p;    // the closing quote
            out = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize());
            return true;
        }

        /** Moves past a run of decimal digits; false when there is none. */
        bool skipDigits() noexcept
        {
            const char* start = p;

            while (p != end && *p >= '0' && *p <= '9')
                ++p;

            return p != start;
        }

        bool parseNumber (juce::var& out)
        {
            const char* start = p;
            bool integral = true;

            if (p != end && *p == '-')
                ++p;

            if (! skipDigits())
                return fail ("unexpected text");

            if (p != end && *p == '.')
            {
                integral = false;
                ++p;

                if (! skipDigits())
                    return fail ("a number has no digits after its point");
            }

            if (p != end && (*p == 'e' || *p == 'E'))
            {
                integral = false;
                ++p;

                if (p != end && (*p == '+' || *p == '-'))
                    ++p;

                if (! skipDigits())
                    return fail ("a number has no digits in its exponent");
            }

            // Numbers are short; a longer run is refused rather than copied.
            const auto length = (size_t) (p - start);

            // The digit scan has no bound of its own; capping at 400 keeps the copy inside the
            // buffer with room for the terminator.
            if (length > 400)
                return fail ("a number is too long");

            char text[401];
            std::memcpy (text, start, length);
            text[length] = 0;

            // Up to 18 characters, sign included, always fit in a 64-bit integer, so strtoll
            // cannot overflow: "42" becomes an int, "3000000000" an int64, and a 19-digit integer
            // goes through strtod as a double.
            if (integral && length <= 18)
            {
                const auto value = std::strtoll (text, nullptr, 10);

                if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                    out = (int) value;
                else
                    out = (juce::int64) value;

                return true;
            }

            const double value = std::strtod (text, nullptr);

            // strtod yields infinity for an exponent such as "1e400", which is refused rather than
            // stored.
            if (! std::isfinite (value))
                return fail ("a number is beyond the finite range");

            out = value;
            return true;
        }
    };
}

juce::Result SxJson::parse (const juce::String& text, juce::var& out, size_t elementCap)
{
    // Cleared first and set only on success, so a failed parse leaves out void.
    out = juce::var();
    const char* utf8 = text.toRawUTF8();
    Parser parser (utf8, std::strlen (utf8), elementCap);
    juce::var result;
    const auto status = parser.parseDocument (result);

    if (status.wasOk())
        out = std::move (result);

    return status;
}

juce::Result SxJson::parseFile (const juce::File& file, juce::var& out, juce::int64 maxBytes, size_t elementCap)
{
    out = juce::var();
    juce::String reason;
    const auto text = SxFileRead::readText (file, maxBytes, &reason);

    // readText leaves reason empty exactly when the read succeeded, so a non-empty reason is the
    // refusal.
    if (reason.isNotEmpty())
        return juce::Result::fail (reason);

    return parse (text, out, elementCap);
}

bool SxJson::toNumber (const juce::var& value, double low, double high, double& out)
{
    // Only int, int64 and double vars count; a bool or a numeric string is refused.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return false;

    const double v = (double) value;

    // Both bounds are inclusive; the isfinite test also turns away NaN, which fails neither
    // comparison.
    if (! std::isfinite (v) || v < low || v > high)
        return false;

    out = v;
    return true;
}

bool SxJson::toInt (const juce::var& value, int low, int high, int& out)
{
    double v = 0;

    if (! toNumber (value, (double) low, (double) high, v))
        return false;

    // The range test ran on the double, so the cast cannot overflow; a fraction is cut toward
    // zero, so 2.9 gives 2.
    out = (int) v;
    return true;
}
