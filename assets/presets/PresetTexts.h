#pragma once

#include "layers/styles/EffectStyle.h"

#include <vector>

/**
    The factory preset texts: the names and order the preset tables give, one fixed
    seed per preset, and the one-value-per-line form the styles read back with
    loadLegacySettings.
*/
namespace presets
{
    struct PresetEntry
    {
        EffectStyleKind kind;
        juce::String name;          ///< without extension
        int64_t seed = 0;           ///< seeds randomFloat before the style is made
    };

    /** The presets of one table manifest, in its order ("NAME.jpg" then "NAME.pre" per
        preset); false with a message when the manifest does not pair its entries so. */
    bool readPresetManifest (const juce::File& manifest, EffectStyleKind kind, int firstSeedIndex,
                             std::vector<PresetEntry>& out, juce::String& error);

    /** The seed of the preset at a position of all presets. Spread far apart: after a
        small seed the framework generator's first draw is nearly 0, which would give
        no preset a border. */
    int64_t presetSeed (int index) noexcept;

    /** The text of a preset: the one fixed text for "Antique 01", else the values a
        style made with the preset's seed draws, written in the legacy form. */
    juce::String makePresetText (const PresetEntry& entry);

    /** Writes a style's values in the legacy form: floats with at most 7 significant
        digits, names with ".png", the border line last (empty without a border, so
        the text then ends with a line break) and no contrast line. */
    juce::String legacyTextOf (const EffectStyle& style);
}
