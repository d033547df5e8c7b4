#include "ColorHistory.h"

#include "core/storage/SxPropertySet.h"
#include "core/storage/SxXmlText.h"
#include "core/util/SxAppHost.h"

#include <algorithm>
#include <cstring>

void ColorHistoryChangedCallback::colorHistoryChanged (std::vector<uint32_t>, bool) {}

namespace
{
    uint32_t packColor (int red, int green, int blue, int alpha) noexcept
    {
        return (uint32_t) (alpha & 0xff) | ((uint32_t) (red & 0xff) << 8)
             | ((uint32_t) (green & 0xff) << 16) | ((uint32_t) (blue & 0xff) << 24);
    }

    int byteOf (uint32_t color, int shift) noexcept     { return (int) ((color >> shift) & 0xff); }

    /** The framework's per-user XML properties form ("PROPERTIES" holding one "VALUE"
        element with "name" and "val" per key), read with the parser made for untrusted
        text: the file is the user's, but anything may have been put there. A missing,
        oversized or unreadable file reads as empty. */
    juce::StringPairArray readSettingsFile (const juce::File& file)
    {
        juce::StringPairArray values (false);
        constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;
        juce::MemoryBlock data;

        if (! file.existsAsFile() || file.getSize() > maxFileBytes || ! file.loadFileAsData (data))
            return values;

        SxXmlText::Limits limits;
        limits.maxNestingDepth = 64;
        const auto xml = SxXmlText::parse (static_cast<const char*> (data.getData()), data.getSize(), limits);

        if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
            return values;

        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        {
            const auto name = e->getStringAttribute ("name");

            if (name.isEmpty())
                continue;

            // A value stored as XML sits in a child element; it is kept as text.
            if (auto* child = e->getFirstChildElement())
                values.set (name, child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
            else
                values.set (name, e->getStringAttribute ("val"));
        }

        return values;
    }

    /** Writes the values in the same form, through a temporary file beside the target
        renamed over it, so a failed write leaves the old file as it was. */
    bool writeSettingsFile (const juce::File& file, const juce::StringPairArray& values)
    {
        juce::XmlElement doc ("PROPERTIES");

        for (int i = 0; i < values.size(); ++i)
        {
            auto* e = doc.createNewChildElement ("VALUE");
            e->setAttribute ("name", values.getAllKeys()[i]);
            e->setAttribute ("val", values.getAllValues()[i]);
        }

        return file.getParentDirectory().createDirectory().wasOk() && doc.writeTo (file, {});
    }

    /** The low byte of a stored number (0 when it is no number). */
    int storedByte (const juce::StringPairArray& values, const juce::String& key)
    {
        return (int) (values[key].getLargeIntValue() & 0xff);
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

    const auto values = readSettingsFile (getSettingsFile());

    for (int i = 0; i < capacity; ++i)
    {
        const juce::String index (i);
        loaded.push_back (packColor (storedByte (values, "red" + index), storedByte (values, "green" + index),
                                     storedByte (values, "blue" + index), storedByte (values, "alpha" + index)));
    }

    colors.swap (loaded);
}

void ColorHistoryAddon::saveToSettingsFile() const
{
    const auto file = getSettingsFile();
    auto values = readSettingsFile (file);
    bool changed = false;

    const auto store = [&] (const juce::String& key, int value)
    {
        const juce::String text (value);

        if (! values.containsKey (key) || values[key] != text)
        {
            values.set (key, text);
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
    if (changed)
        writeSettingsFile (file, values);
}

//==============================================================================
void ColorHistoryAddon::saveToPropertySet (SxPropertySet& set) const
{
    set.setIntValue ("totalColors", (int) colors.size());

    for (size_t i = 0; i < colors.size(); ++i)
    {
        const juce::String index ((int) i);
        set.setIntValue ("ColorRed" + index, byteOf (colors[i], 8));
        set.setIntValue ("ColorGreen" + index, byteOf (colors[i], 16));
        set.setIntValue ("ColorBlue" + index, byteOf (colors[i], 24));
        set.setIntValue ("ColorAlpha" + index, byteOf (colors[i], 0));
    }
}

void ColorHistoryAddon::loadFromPropertySet (const SxPropertySet& set)
{
    // "totalColors" comes from an opened file: a huge value must not loop and allocate
    // without end, so entries beyond the keys the set holds are not invented.
    const int requested = set.getIntValue ("totalColors", capacity);
    const int count = juce::jlimit (0, std::max (capacity, countIndexedEntries (set)), requested);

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
