#pragma once

#include "layers/styles/EffectStyle.h"

#include <memory>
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
        int position = 0;           ///< among all presets, in table order
    };

    /** The presets of one table manifest, in its order ("NAME.jpg" then "NAME.pre" per
        preset); false with a message when the manifest does not pair its entries so. */
    bool readPresetManifest (const juce::File& manifest, EffectStyleKind kind, int firstSeedIndex,
                             std::vector<PresetEntry>& out, juce::String& error);

    /** The seed of the preset at a position of all presets. Spread far apart: after a
        small seed the framework generator's first draw is nearly 0, which would give
        no preset a border. */
    int64_t presetSeed (int index) noexcept;

    /** Whether the preset's design carries an old border (positionInStyle counts the
        presets of its style from 0). */
    bool hasBorder (const PresetEntry& entry, int positionInStyle);

    /** False for the looks meant to stay light (their shadows may stay grey). */
    bool wantsDeepShadows (const PresetEntry& entry, int positionInStyle);

    /** True for the one preset whose text is given value by value ("Antique 01"). */
    bool isFixedText (const PresetEntry& entry);

    /** Sets a designed look of a preset on a style: tints, strengths, vignette, merge,
        paper colours, its overlay and its border. Variant 0 is the planned look, the
        others vary the tints, strengths and vignette, and may choose another overlay
        or border (the generator keeps each on at most six presets). withBorderSoFar
        counts the presets before it, in all tables, whose planned look carries a
        border, so the planned borders are shared out evenly; the planned overlays are
        shared out by position. Names come from the open content archive. */
    void applyDesign (EffectStyle& style, const PresetEntry& entry, int positionInStyle, int withBorderSoFar, int variant);

    /** applyDesign with the overlay and border names given (read once for many variants). */
    void applyDesignWith (EffectStyle& style, const PresetEntry& entry, int positionInStyle, int withBorderSoFar, int variant,
                          const std::vector<juce::String>& overlays, const std::vector<juce::String>& borders);

    /** A fresh style of the preset's kind with that designed look. */
    std::unique_ptr<EffectStyle> makeDesignedStyle (const PresetEntry& entry, int positionInStyle, int withBorderSoFar, int variant);

    /** The texts of a preset's designs first..first+count-1 ("Antique 01" has only its
        one fixed text), each with the settings of the style it was written from. */
    std::vector<std::pair<juce::String, EffectStyleSettings>> makeVariantTexts (const PresetEntry& entry, int positionInStyle,
                                                                                 int withBorderSoFar, int first, int count);

    /** The text of a preset from its designed style (the fixed text for "Antique 01"). */
    juce::String makePresetTextOf (const PresetEntry& entry, const EffectStyle& designed);

    /** Writes a style's values in the legacy form: floats with at most 7 significant
        digits, names with ".png", the border line last (empty without a border, so
        the text then ends with a line break) and no contrast line. */
    juce::String legacyTextOf (const EffectStyle& style);
}
