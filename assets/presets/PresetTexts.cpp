#include "PresetTexts.h"

#include "core/util/SxRandom.h"

#include <cstdio>

namespace presets
{
    namespace
    {
        /** The one preset whose text is given value by value. */
        const char* const antique01Text =
            "0.7773109\n1\n0.5\n0.5\n0.25\n0.75\ngrunge-02.png\n125\n125\n125\n255\n170\n130\n0\n255\n"
            "0\n0\n0\n255\n1\n170\n130\n0\n255\n0.5\n";

        juce::String decimal (float value)
        {
            char text[32];
            std::snprintf (text, sizeof (text), "%.7g", (double) value);
            return text;
        }

        void addColour (juce::StringArray& lines, uint32_t colour)
        {
            const auto p = SxPixel::fromWord (colour);

            for (int channel : { (int) p.r, (int) p.g, (int) p.b, (int) p.a })
                lines.add (juce::String (channel));
        }

        juce::String withExtension (const juce::String& name)
        {
            return name.isEmpty() ? juce::String() : name + ".png";
        }
    }

    bool readPresetManifest (const juce::File& manifest, EffectStyleKind kind, int firstSeedIndex,
                             std::vector<PresetEntry>& out, juce::String& error)
    {
        juce::StringArray names;

        for (const auto& line : juce::StringArray::fromLines (manifest.loadFileAsString()))
            if (line.isNotEmpty() && ! line.startsWith ("#"))
                names.add (line.upToFirstOccurrenceOf ("\t", false, false));

        if (names.isEmpty() || names.size() % 2 != 0)
        {
            error = manifest.getFullPathName() + " does not pair previews and texts";
            return false;
        }

        for (int i = 0; i < names.size(); i += 2)
        {
            const auto preset = names[i].dropLastCharacters (4);

            if (! names[i].endsWith (".jpg") || names[i + 1] != preset + ".pre")
            {
                error = manifest.getFullPathName() + ": \"" + names[i] + "\" is not followed by its text";
                return false;
            }

            out.push_back ({ kind, preset, presetSeed (firstSeedIndex + i / 2) });
        }

        return true;
    }

    int64_t presetSeed (int index) noexcept
    {
        // A 31-bit mix of the position: neighbours land far apart.
        uint64_t z = (uint64_t) (index + 1) * 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (int64_t) ((z ^ (z >> 31)) & 0x7fffffff);
    }

    juce::String legacyTextOf (const EffectStyle& style)
    {
        const auto kind = style.getStyleKind();
        juce::StringArray lines;

        lines.add (decimal (style.strength));
        lines.add ("1");                                    // paperStrength
        lines.add (decimal (style.textureStrength));
        lines.add (decimal (style.imageFadeOut));
        lines.add ("0.25");                                 // outlineStrength
        lines.add (decimal (style.imageFade));
        lines.add (withExtension (style.backGroundFileName));
        addColour (lines, style.ageColor);
        lines.addArray ({ "170", "130", "0", "255" });      // read and discarded
        addColour (lines, style.paperColor);

        if (kind != EffectStyleKind::faded)
            lines.add (juce::String (style.mergeStyle));

        if (kind != EffectStyleKind::patinelle)
        {
            addColour (lines, style.paperAgeColor);
            lines.add ("0.5");                              // paperAge
        }

        // Last: an empty border line leaves the text ending with a line break; a named
        // border ends it without one (a final break would add an empty contrast line).
        lines.add (withExtension (style.borderFileName));
        return lines.joinIntoString ("\n");
    }

    juce::String makePresetText (const PresetEntry& entry)
    {
        if (entry.kind == EffectStyleKind::antique && entry.name == "Antique 01")
            return antique01Text;

        seedRandomFloat (entry.seed);
        const char* className = entry.kind == EffectStyleKind::antique ? "Antique"
                              : entry.kind == EffectStyleKind::faded   ? "Faded" : "Patinelle";
        std::unique_ptr<EffectStyle> style (createEffectStyle (className));
        return legacyTextOf (*style);
    }
}
