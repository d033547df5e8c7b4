#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

class SxPropertySet;

//==============================================================================
/**
    Told when the colour history changed: a copy of the list, and whether the change
    came from the user (add, remove, reset: true) or from an opened project (false).
*/
class ColorHistoryChangedCallback
{
public:
    virtual ~ColorHistoryChangedCallback() = default;

    /** Does nothing by default. */
    virtual void colorHistoryChanged (std::vector<uint32_t> colors, bool byUser);
};

//==============================================================================
/**
    The user's recent colours: packed colours (bytes alpha, red, green, blue in
    memory), most recent first, at most 27 of them as the grids show them.

    Kept per user in "Color History.plist" in the application's folder beside the
    settings file, and carried inside projects as "totalColors" and the "ColorRed" +
    i ... "ColorAlpha" + i keys. Transparent black marks an empty cell.

    The main component derives from this. Message thread only.
*/
class ColorHistoryAddon
{
public:
    ColorHistoryAddon() = default;

    /** Replaces the listener (not owned; null for none). */
    void setListener (ColorHistoryChangedCallback* newListener) noexcept   { listener = newListener; }

    /** A copy of the list. */
    std::vector<uint32_t> getColors() const                                { return colors; }

    /** Whether an entry equals the colour in all four bytes. */
    bool containsColor (uint32_t color) const;

    /** Puts a colour not yet listed in front (dropping entries beyond the capacity),
        saves the file and tells the listener. A listed colour changes nothing. */
    void addColor (uint32_t color);

    /** Removes the first entry equal to the colour, and each further one not directly
        behind a removed one, appending transparent black for each so the count stays;
        saves and tells the listener. An absent colour changes nothing. */
    void removeColor (uint32_t color);

    /** The list becomes a copy of the given one, as it is; saves, tells nobody. */
    void setColors (const std::vector<uint32_t>& newColors);

    /** 27 entries of transparent black; tells the listener, then saves. */
    void reset();

    /** Reads the file (a missing or unreadable one reads as empty, an unreadable one
        is moved aside): always exactly 27 entries, missing keys giving 0. Tells nobody
        and saves nothing. */
    void loadFromSettingsFile();

    /** Writes every entry into the file, leaving keys of higher indices as they
        were; the file is replaced through a temporary file. A file that cannot be read
        is kept aside first (see getKeptAsideFile). False when the file could not be
        written: getLastSaveError says why. */
    bool saveToSettingsFile() const;

    /** Why the last save failed; empty after a good one. */
    const juce::String& getLastSaveError() const noexcept     { return lastSaveError; }

    /** Where an unreadable history file was moved ("Color History.plist.bad" and so
        on); a null file when none was. */
    const juce::File& getKeptAsideFile() const noexcept        { return keptAside; }

    /** Writes "totalColors" and each entry's four keys into a project's set. */
    void saveToPropertySet (SxPropertySet& set) const;

    /** Writes "totalColors" and the four keys of each colour of a list into a set. */
    static void writeColorsToPropertySet (const std::vector<uint32_t>& colorList, SxPropertySet& set);

    /** How many entries a stored set names: its "totalColors" (fallback when missing),
        held to 0 .. the larger of the capacity and the indexed keys the set holds, so
        a huge count read from a file invents no entries. */
    static int boundedEntryCount (const SxPropertySet& set, int fallback);

    /** Reads the list from a project's set, tells the listener and rewrites the file.
        The count is "totalColors" (27 when absent) but never more than the entries
        the set can hold: above 27 only up to the highest index that has a colour key,
        and never below 0. */
    void loadFromPropertySet (const SxPropertySet& set);

    /** The file the history is kept in: "Color History.plist" in the application's
        folder under the user application-data folder. */
    static juce::File getSettingsFile();

    /** The number of cells. */
    static constexpr int capacity = 27;

private:
    void notify (bool byUser) const;

    ColorHistoryChangedCallback* listener = nullptr;
    std::vector<uint32_t> colors;
    mutable juce::String lastSaveError;
    mutable juce::File keptAside;

    JUCE_DECLARE_NON_COPYABLE (ColorHistoryAddon)
};
