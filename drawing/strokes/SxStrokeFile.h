#pragma once

#include "SxStroke.h"

#include <vector>

/**
    A list of strokes kept on its own: a property set holding "strokeCount" and each
    stroke's XML text under "stroke" + i (SxStroke::saveToPropertySet), written as the
    set's XML form. Brush addons keep their strokes this way inside documents; the
    developer tool writes and reads it as a file.

    Everything read is untrusted: the file size is capped before it is read, the count
    is bounded by the stroke keys present, and a failure leaves the caller's list as it
    was.
*/

/** Files larger than this are refused unread. */
constexpr int64_t sxMaxStrokeFileBytes = (int64_t) 64 << 20;

/** Stores the strokes into the set. */
void storeStrokeList (const std::vector<SxStroke>& strokes, juce::PropertySet& set);

/** Reads the strokes back from the set, replacing the list; a stroke key without XML
    text is skipped. */
void restoreStrokeList (std::vector<SxStroke>& strokes, const juce::PropertySet& set);

/** The list as the set's XML text. */
juce::String strokeListToXml (const std::vector<SxStroke>& strokes);

/** Parses the XML text of a stroke list into the list; false (list untouched) when the
    bytes are not a property-set document. */
bool readStrokeList (std::vector<SxStroke>& strokes, const void* data, size_t size);

/** Writes the list beside the target and renames it over the target, so a failure never
    leaves a partial file; false on failure. */
bool saveStrokeListToFile (const std::vector<SxStroke>& strokes, const juce::File& file);

/** Reads a list file; false with a one-line reason when the file is missing, too large
    or not a stroke list. */
bool loadStrokeListFromFile (std::vector<SxStroke>& strokes, const juce::File& file, juce::String& error);
