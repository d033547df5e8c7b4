#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The one JSON parser for text from files (event files of the tools, addons,
    strokes, canvases and placed items).

    The framework's parser recurses once per nesting level without a bound, so a
    file of fifty thousand brackets overflows the stack. This one holds every
    document to the same rule:
    - nesting deeper than maxDepth (arrays and objects) is refused;
    - more than maxElements values in one document are refused (a format with
      smaller documents passes its own cap);
    - an object of more than maxObjectKeys keys, and a document naming more than
      maxKeyNames different keys, are refused: the framework finds each key of an
      object by a linear search and keeps every name in one sorted pool, so a
      million keys took minutes (every format read here names a handful);
    - numbers must be finite: 1e999 is refused, not turned into infinity; integers
      beyond 64 bits are read as doubles;
    - nothing but white space may follow the document.
    The result is the framework's var tree, so callers read it as before; numbers
    taken from it are converted to int only through toInt, which checks the range.
*/
namespace SxJson
{
    constexpr int maxDepth = 64;
    constexpr size_t maxElements = (size_t) 1 << 20;
    constexpr size_t maxObjectKeys = 1024;
    constexpr size_t maxKeyNames = 4096;

    /** The most bytes of JSON text a file may hold (event files are far smaller). */
    constexpr juce::int64 maxFileBytes = (juce::int64) 32 << 20;

    /** Parses the text into out; fails with a reason (and out void) on anything
        malformed or beyond the limits. */
    juce::Result parse (const juce::String& text, juce::var& out, size_t elementCap = maxElements);

    /** Reads the file through SxFileRead (a regular file of at most maxBytes) and
        parses it. */
    juce::Result parseFile (const juce::File& file, juce::var& out, juce::int64 maxBytes = maxFileBytes,
                            size_t elementCap = maxElements);

    /** The value as a finite number inside [low, high]; false for anything else
        (a string, NaN, infinity, out of range). */
    bool toNumber (const juce::var& value, double low, double high, double& out);

    /** The same for an integer: the value rounded toward zero, checked before the
        conversion. */
    bool toInt (const juce::var& value, int low, int high, int& out);
}
