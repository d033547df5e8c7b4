/*
 * Splits text at commas into segment tokens and joins tokens back with commas; splitting always
 * yields at least two tokens.
 */
#include "SxSegmentText.h"

juce::StringArray splitSegmentText (const juce::String& text)
{
    juce::StringArray tokens;
    auto rest = text.getCharPointer();

    while (! rest.isEmpty())
    {
        auto end = rest;

        while (! end.isEmpty() && *end != ',')
            ++end;

        tokens.add (juce::String (rest, end));
        rest = end;

        while (*rest == ',')
            ++rest;
    }

    // Empty text gives two blanks; "a" gives "a", " ", " ".
    if (tokens.size() < 2)
    {
        tokens.add (" ");
        tokens.add (" ");
    }

    return tokens;
}

juce::String joinSegmentTexts (const juce::StringArray& texts)
{
    juce::String result;

    // An empty leading text leaves result empty, so {"", "a"} joins to "a".
    for (auto& t : texts)
        result = result.isEmpty() ? t : result + "," + t;

    return result;
}
