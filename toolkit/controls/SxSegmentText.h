#pragma once

#include <juce_core/juce_core.h>

/** The segment texts of a comma-separated text, as the segment rows take them: a run
    of commas separates like one, trailing commas add nothing, leading commas give one
    empty first token, blanks stay part of the tokens; fewer than two tokens get two
    segments of one blank appended. */
juce::StringArray splitSegmentText (const juce::String& text);

/** The texts joined with ",". */
juce::String joinSegmentTexts (const juce::StringArray& texts);
