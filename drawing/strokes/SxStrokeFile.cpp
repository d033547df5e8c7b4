/*
 * Moves stroke lists between memory, property sets, XML text and files. Saving numbers each stroke
 * under "stroke" + i beside "strokeCount" and writes the set's XML through a temporary file.
 * Loading reads the file under a size cap, parses it, and requires a "plist" root holding
 * "strokeCount". It then rebuilds the strokes into a local list that is swapped in only at the
 * end, so every failing path returns before the caller's list is touched.
 */
#include "SxStrokeFile.h"
#include "core/storage/SxFileRead.h"

#include "core/storage/SxPropertySet.h"
#include "core/storage/SxXmlText.h"

void storeStrokeList (const std::vector<SxStroke>& strokes, juce::PropertySet& set)
{
    set.setValue ("strokeCount", (int) strokes.size());

    for (size_t i = 0; i < strokes.size(); ++i)
        strokes[i].saveToPropertySet (set, "stroke" + juce::String ((int) i));
}

void restoreStrokeList (std::vector<SxStroke>& strokes, const juce::PropertySet& set)
{
    // Each stroke is one stored pair: a larger count is damage, not empty strokes.
    const int stored = const_cast<juce::PropertySet&> (set).getAllProperties().size();   // only read
    // The count is clamped between 0 and the number of stored properties, which includes
    // "strokeCount" itself: a set claiming 1000 strokes with 4 properties tries at most 4 keys.
    const int count = juce::jlimit (0, stored, set.getIntValue ("strokeCount", 0));
    std::vector<SxStroke> read;

    for (int i = 0; i < count; ++i)
    {
        const auto key = "stroke" + juce::String (i);

        // A skipped key shrinks the result, so later strokes move down one index.
        if (set.getValue (key).isEmpty())
            continue;

        SxStroke s;
        s.restoreFromPropertySet (set, key);
        read.push_back (std::move (s));
    }

    strokes.swap (read);
}

juce::String strokeListToXml (const std::vector<SxStroke>& strokes)
{
    SxPropertySet set;
    storeStrokeList (strokes, set);
    return set.createXml()->toString();
}

bool readStrokeList (std::vector<SxStroke>& strokes, const void* data, size_t size)
{
    if (data == nullptr || (int64_t) size > sxMaxStrokeFileBytes)
        return false;

    auto xml = SxXmlText::parse (data, size);

    if (xml == nullptr || ! xml->hasTagName ("plist"))
        return false;

    SxPropertySet set;
    set.restoreFromXml (*xml);

    // A plist without "strokeCount" is refused rather than read as an empty list.
    if (! set.containsKey ("strokeCount"))
        return false;

    restoreStrokeList (strokes, set);
    return true;
}

bool saveStrokeListToFile (const std::vector<SxStroke>& strokes, const juce::File& file)
{
    juce::TemporaryFile temp (file);

    if (! temp.getFile().replaceWithText (strokeListToXml (strokes)))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

bool loadStrokeListFromFile (std::vector<SxStroke>& strokes, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock bytes;
    const auto result = SxFileRead::readWhole (file, sxMaxStrokeFileBytes, bytes);

    if (! result.ok())
    {
        // The message is chosen by the read outcome: missing, over the size cap, or any other
        // failure with the reader's reason.
        error = result.outcome == SxFileRead::Outcome::missing
                    ? "no such file '" + file.getFullPathName() + "'"
                    : result.outcome == SxFileRead::Outcome::tooLarge
                          ? "'" + file.getFullPathName() + "' is larger than " + juce::String (sxMaxStrokeFileBytes) + " bytes"
                          : "'" + file.getFullPathName() + "' cannot be read: " + result.reason;
        return false;
    }

    if (! readStrokeList (strokes, bytes.getData(), bytes.getSize()))
    {
        error = "'" + file.getFullPathName() + "' is not a stroke list";
        return false;
    }

    return true;
}
