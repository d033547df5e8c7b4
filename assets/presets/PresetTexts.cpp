#include "PresetTexts.h"

#include "core/util/SxRandom.h"
#include "layers/styles/EffectStyleParameters.h"

namespace presets
{
    namespace
    {
        /** The one preset whose text is given value by value. */
        const char* const antique01Text =
            "0.7773109\n1\n0.5\n0.5\n0.25\n0.75\ngrunge-02.png\n125\n125\n125\n255\n170\n130\n0\n255\n"
            "0\n0\n0\n255\n1\n170\n130\n0\n255\n0.5\n";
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
        // An empty border line leaves the text ending with a line break; a named border
        // ends it without one (a final break would add an empty contrast line).
        return writeStyleLegacyLines (style.getStyleKind(), style).joinIntoString ("\n");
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
