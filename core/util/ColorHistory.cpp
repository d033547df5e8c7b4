#include "core/util/ColorHistory.h"

#include "core/storage/SxPropertySet.h"
#include "core/storage/SxSettingsFile.h"
#include "core/storage/SxWriteErrors.h"
#include "core/util/SxAppHost.h"

#include <algorithm>
#include <cstring>
#include <map>

void ColorHistoryChangedCallback::colorHistoryChanged (std::vector<uint32_t>, bool) {}

namespace
{
    uint32_t packColor (int red, int green, int blue, int alpha) noexcept
    {
        return (uint32_t) (alpha & 0xff) | ((uint32_t) (red & 0xff) << 8)
             | ((uint32_t) (green & 0xff) << 16) | ((uint32_t) (blue & 0xff) << 24);
    }

    int byteOf (uint32_t color, int shift) noexcept     { return (int) ((color >> shift) & 0xff); }

    /** The file's values, read by the settings-file reader (linear in the number of
        values, regular files only, sizes checked before reading). A file that is there
        but cannot be read is moved aside first, so no later save replaces it: kept
        tells where it went (or stays null), and false means it could be neither read
        nor moved, so it must not be written over. */
    bool readSettingsFile (const juce::File& file, std::map<juce::String, juce::String>& values, juce::File& kept)
    {
        juce::StringPairArray read (false);
        const auto status = SxSettingsFile::read (file, read);

        if (status == SxSettingsFile::Status::unreadable)
        {
            kept = SxSettingsFile::keepAside (file);
            return kept != juce::File();
        }

        for (int i = 0; i < read.size(); ++i)
            values[read.getAllKeys()[i]] = read.getAllValues()[i];

        return true;
    }

    /** The low byte of a stored number (0 when it is no number or not there). */
    int storedByte (const std::map<juce::String, juce::String>& values, const juce::String& key)
    {
        const auto found = values.find (key);
        return found != values.end() ? (int) (found->second.getLargeIntValue() & 0xff) : 0;
    }

    const char* const projectKeys[] = { "ColorRed", "ColorGreen", "ColorBlue", "ColorAlpha" };

    /** One more than the highest index i for which the set holds one of the four colour
        keys + i (0 when it holds none). Keys whose suffix is not a plain decimal index
        of a sane size are not entries. */
    int countIndexedEntries (const SxPropertySet& set)
    {
        int highest = -1;
        const auto& keys = const_cast<SxPropertySet&> (set).getAllProperties().getAllKeys();

        for (auto& key : keys)
        {
            for (auto* prefix : projectKeys)
            {
                if (! key.startsWith (prefix))
                    continue;

                const auto suffix = key.substring ((int) std::strlen (prefix));

                // Nine digits stay below the int range; an index that large cannot
                // be backed by entries anyway.
                if (suffix.isEmpty() || suffix.length() > 9 || ! suffix.containsOnly ("0123456789")
                     || (suffix.length() > 1 && suffix[0] == '0'))
                    continue;

                highest = std::max (highest, suffix.getIntValue());
            }
        }

        return highest + 1;
    }
}

//==============================================================================
juce::File ColorHistoryAddon::getSettingsFile()
{
    return SxAppHost::applicationDataFolder().getChildFile ("Color History.plist");
}

bool ColorHistoryAddon::containsColor (uint32_t color) const
{
    return std::find (colors.begin(), colors.end(), color) != colors.end();
}

void ColorHistoryAddon::notify (bool byUser) const
{
    if (listener != nullptr)
        listener->colorHistoryChanged (colors, byUser);
}

void ColorHistoryAddon::addColor (uint32_t color)
{
    if (containsColor (color))
        return;

    colors.insert (colors.begin(), color);

    while ((int) colors.size() > capacity)
        colors.pop_back();

    saveToSettingsFile();
    notify (true);
}

void ColorHistoryAddon::removeColor (uint32_t color)
{
    if (! containsColor (color))
        return;

    // The entry that moves into place i is not looked at again in this pass, so of two
    // equal neighbours only the first goes.
    for (size_t i = 0; i < colors.size(); ++i)
    {
        if (colors[i] == color)
        {
            colors.erase (colors.begin() + (std::ptrdiff_t) i);
            colors.push_back (0);
        }
    }

    saveToSettingsFile();
    notify (true);
}

void ColorHistoryAddon::setColors (const std::vector<uint32_t>& newColors)
{
    colors = newColors;
    saveToSettingsFile();
}

void ColorHistoryAddon::reset()
{
    colors.assign ((size_t) capacity, 0);
    notify (true);
    saveToSettingsFile();
}

//==============================================================================
void ColorHistoryAddon::loadFromSettingsFile()
{
    std::vector<uint32_t> loaded;
    loaded.reserve ((size_t) capacity);

    std::map<juce::String, juce::String> values;
    juce::File kept;
    readSettingsFile (getSettingsFile(), values, kept);

    if (kept != juce::File())
        keptAside = kept;

    // Only the cells the grids show are read, whatever else the file holds.
    for (int i = 0; i < capacity; ++i)
    {
        const juce::String index (i);
        loaded.push_back (packColor (storedByte (values, "red" + index), storedByte (values, "green" + index),
                                     storedByte (values, "blue" + index), storedByte (values, "alpha" + index)));
    }

    colors.swap (loaded);
}

bool ColorHistoryAddon::saveToSettingsFile() const
{
    const auto file = getSettingsFile();
    std::map<juce::String, juce::String> values;
    juce::File kept;

    if (! readSettingsFile (file, values, kept))
    {
        lastSaveError = file.getFullPathName() + " could not be read or moved aside, so it is not replaced";
        return false;
    }

    if (kept != juce::File())
        keptAside = kept;

    bool changed = false;

    const auto store = [&] (const juce::String& key, int value)
    {
        const juce::String text (value);
        const auto found = values.find (key);

        if (found == values.end() || found->second != text)
        {
            values[key] = text;
            changed = true;
        }
    };

    for (size_t i = 0; i < colors.size(); ++i)
    {
        const juce::String index ((int) i);
        store ("red" + index, byteOf (colors[i], 8));
        store ("green" + index, byteOf (colors[i], 16));
        store ("blue" + index, byteOf (colors[i], 24));
        store ("alpha" + index, byteOf (colors[i], 0));
    }

    // An unchanged history leaves the file untouched, byte for byte.
    if (! changed)
    {
        lastSaveError.clear();
        return true;
    }

    juce::StringPairArray all (false);
    all.addMap (values);

    if (! SxSettingsFile::write (file, all, &lastSaveError))
    {
        SxWriteErrors::tellUnattendedFailure (file, "The colour history could not be saved: " + lastSaveError + ".");
        return false;
    }

    lastSaveError.clear();
    return true;
}

//==============================================================================
void ColorHistoryAddon::saveToPropertySet (SxPropertySet& set) const
{
    writeColorsToPropertySet (colors, set);
}

void ColorHistoryAddon::writeColorsToPropertySet (const std::vector<uint32_t>& colorList, SxPropertySet& set)
{
    set.setIntValue ("totalColors", (int) colorList.size());

    for (size_t i = 0; i < colorList.size(); ++i)
    {
        const juce::String index ((int) i);
        set.setIntValue ("ColorRed" + index, byteOf (colorList[i], 8));
        set.setIntValue ("ColorGreen" + index, byteOf (colorList[i], 16));
        set.setIntValue ("ColorBlue" + index, byteOf (colorList[i], 24));
        set.setIntValue ("ColorAlpha" + index, byteOf (colorList[i], 0));
    }
}

int ColorHistoryAddon::boundedEntryCount (const SxPropertySet& set, int fallback)
{
    return juce::jlimit (0, std::max (capacity, countIndexedEntries (set)), set.getIntValue ("totalColors", fallback));
}

void ColorHistoryAddon::loadFromPropertySet (const SxPropertySet& set)
{
    // "totalColors" comes from an opened file: a huge value must not loop and allocate
    // without end, so entries beyond the keys the set holds are not invented.
    const int count = boundedEntryCount (set, capacity);

    std::vector<uint32_t> loaded;
    loaded.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const juce::String index (i);
        loaded.push_back (packColor (set.getIntValue ("ColorRed" + index, 0), set.getIntValue ("ColorGreen" + index, 0),
                                     set.getIntValue ("ColorBlue" + index, 0), set.getIntValue ("ColorAlpha" + index, 0)));
    }

    colors.swap (loaded);
    notify (false);
    saveToSettingsFile();
}
