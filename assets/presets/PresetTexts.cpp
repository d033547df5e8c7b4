// The framework first: this build tool does not use the shared precompiled header.
#include <juce_graphics/juce_graphics.h>

#include "PresetTexts.h"

#include "core/resources/SxContentArchive.h"
#include "core/util/SxRandom.h"
#include "layers/FactoryPresets.h"
#include "layers/styles/EffectStyleParameters.h"

#include <cmath>

namespace presets
{
    namespace
    {
        /** The one preset whose text is given value by value. */
        const char* const antique01Text =
            "0.7773109\n1\n0.5\n0.5\n0.25\n0.75\ngrunge-02.png\n125\n125\n125\n255\n170\n130\n0\n255\n"
            "0\n0\n0\n255\n1\n170\n130\n0\n255\n0.5\n";

        //==============================================================================
        // The looks are chosen from how prints age, and tuned by measuring renders over
        // generated photographs (sxtool print-check): the photograph's tint is a
        // warm tone (sepia, yellowed, gold, selenium brown, the red-magenta of a colour
        // print that has lost its cyan), never green, teal, blue or purple; most
        // photographs stay opaque enough that their shadows reach a real black.
        struct Rgb { uint8_t r, g, b; };

        constexpr Rgb photoTints[] =
        {
            { 164, 122,  82 },  // sepia
            { 176, 146, 104 },  // light sepia
            { 170, 150,  98 },  // yellowed
            { 134, 112, 102 },  // selenium brown
            { 182, 122, 116 },  // red-magenta dye loss
            { 142, 134, 122 },  // warm grey (a faded silver print)
            { 124,  96,  70 },  // gold-toned chocolate
            { 188, 138,  92 },  // faded orange colour print
            { 172, 128, 124 },  // rose
            { 152, 142, 120 },  // ivory
            { 144,  98,  62 },  // deep sepia
            { 158, 136, 112 },  // tea
            { 198, 172, 118 },  // straw (a yellowed albumen print)
            { 108,  84,  66 },  // umber
            { 196, 112,  92 },  // faded red (cyan and yellow dyes gone)
            { 200, 156, 132 },  // peach
            { 150, 118, 108 },  // mauve-brown
            { 186, 160, 136 },  // bleached cream
        };

        constexpr Rgb paperTints[] =
        {
            { 171, 133,  46 },  // ochre
            { 110,  69,  46 },  // brown
            { 109,  92,  55 },  // khaki
            { 171,  91,  36 },  // rust
            { 190, 160, 110 },  // cream
            { 150, 110,  80 },  // tan
            { 160, 120,  70 },  // amber
            { 130, 100,  84 },  // foxed brown
        };

        /** Values for a preset's variants: SplitMix64 over the preset's seed and the
            variant number, rounded to what the legacy text keeps. */
        struct VariantDraws
        {
            VariantDraws (int64_t seed, int variant) noexcept
                : state ((uint64_t) seed * 0x9E3779B97F4A7C15ull + (uint64_t) variant * 0xD1B54A32D192ED03ull) {}

            uint64_t next() noexcept
            {
                uint64_t z = (state += 0x9E3779B97F4A7C15ull);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                return z ^ (z >> 31);
            }

            /** In [lo, hi], on a grid of hundredths. */
            float range (float lo, float hi) noexcept
            {
                const int steps = (int) std::lround ((hi - lo) * 100.0f);
                return lo + 0.01f * (float) below (steps + 1);
            }

            int below (int n) noexcept     { return n <= 0 ? 0 : (int) (next() % (uint64_t) n); }

            uint64_t state;
        };

        uint32_t opaque (Rgb c) noexcept    { return sxPackColour (255, c.r, c.g, c.b); }

        /** Names of a content group, or empty when the archive is not open. */
        std::vector<juce::String> groupNames (const char* group)
        {
            return getContentImageNames (group, false);
        }

        /** The border of a preset by its position among the presets that have one,
            or a fitting one for the series whose names promise a border. */
        juce::String borderFor (const juce::String& name, int position, int withBorderSoFar,
                                const std::vector<juce::String>& borders)
        {
            if (borders.empty())
                return {};

            auto find = [&borders] (const char* wanted, int fallback)
            {
                for (const auto& b : borders)
                    if (b == wanted)
                        return b;

                return borders[(size_t) fallback % borders.size()];
            };

            if (name.startsWith ("InstaFrame"))
            {
                const char* frames[] = { "whitemargin-01", "rounded-01", "scallop-01" };
                return find (frames[(name.getTrailingIntValue() + 2) % 3], position);
            }

            if (name.startsWith ("Retro Border"))
            {
                const char* frames[] = { "deckle-01", "mounted-01", "scanbed-01" };
                return find (frames[(name.getTrailingIntValue() + 2) % 3], position);
            }

            return borders[(size_t) (withBorderSoFar * 5 + 3) % borders.size()];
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

            out.push_back ({ kind, preset, presetSeed (firstSeedIndex + i / 2), firstSeedIndex + i / 2 });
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

    bool isFixedText (const PresetEntry& entry)
    {
        return entry.kind == EffectStyleKind::antique && entry.name == "Antique 01";
    }

    std::vector<std::pair<juce::String, EffectStyleSettings>> makeVariantTexts (const PresetEntry& entry, int positionInStyle,
                                                                                 int withBorderSoFar, int first, int count)
    {
        std::vector<std::pair<juce::String, EffectStyleSettings>> result;

        if (isFixedText (entry))
            count = first == 0 ? 1 : 0;

        // One style serves every variant: each design sets all it writes, and the rest
        // keeps what the seeded start gave, as a fresh style would.
        auto style = makeDesignedStyle (entry, positionInStyle, withBorderSoFar, 0);
        const auto overlays = groupNames (EffectStyle::overlayGroup);
        const auto borders = groupNames (EffectStyle::borderGroup);

        for (int v = first; v < first + count; ++v)
        {
            applyDesignWith (*style, entry, positionInStyle, withBorderSoFar, v, overlays, borders);

            // The given text's own values (its overlay counts among the uses, and its look is
            // what the others are kept apart from).
            if (isFixedText (entry))
                style->loadLegacySettings (splitLegacyPresetText (antique01Text));

            result.emplace_back (makePresetTextOf (entry, *style), *style);
        }

        return result;
    }

    juce::String makePresetTextOf (const PresetEntry& entry, const EffectStyle& designed)
    {
        return isFixedText (entry) ? juce::String (antique01Text) : legacyTextOf (designed);
    }

    std::unique_ptr<EffectStyle> makeDesignedStyle (const PresetEntry& entry, int positionInStyle, int withBorderSoFar, int variant)
    {
        seedRandomFloat (entry.seed);
        const char* className = entry.kind == EffectStyleKind::antique ? "Antique"
                              : entry.kind == EffectStyleKind::faded   ? "Faded" : "Patinelle";
        std::unique_ptr<EffectStyle> style (createEffectStyle (className));
        applyDesign (*style, entry, positionInStyle, withBorderSoFar, variant);
        return style;
    }

    bool hasBorder (const PresetEntry& entry, int positionInStyle)
    {
        if (entry.name.startsWith ("InstaFrame") || entry.name.startsWith ("Retro Border"))
            return true;

        if (entry.name.startsWith ("Faded Photo") || (entry.kind == EffectStyleKind::antique && entry.name == "Antique 01"))
            return false;

        // About half of the rest, spread so neighbours differ.
        return (positionInStyle * 5 + (int) entry.kind) % 9 < 4;
    }

    bool wantsDeepShadows (const PresetEntry& entry, int positionInStyle)
    {
        // A third of the looks in each style stay light by intent (a faded print whose
        // shadows have gone grey), half of Faded Time's, whose softening lifts the
        // shadows anyway; the rest keep a real black.
        if (entry.kind == EffectStyleKind::faded)
            return positionInStyle % 2 == 0;

        return (positionInStyle + (int) entry.kind) % 3 != 2;
    }

    void applyDesign (EffectStyle& style, const PresetEntry& entry, int k, int withBorderSoFar, int variant)
    {
        applyDesignWith (style, entry, k, withBorderSoFar, variant,
                         groupNames (EffectStyle::overlayGroup), groupNames (EffectStyle::borderGroup));
    }

    void applyDesignWith (EffectStyle& style, const PresetEntry& entry, int k, int withBorderSoFar, int variant,
                          const std::vector<juce::String>& overlays, const std::vector<juce::String>& borders)
    {
        const int g = entry.position;
        const bool faded = entry.kind == EffectStyleKind::faded;

        constexpr float strengths[] = { 0.50f, 0.68f, 0.86f, 0.95f, 0.60f, 0.78f };
        constexpr float fadeOuts[] = { 0.45f, 0.62f, 0.80f, 0.95f, 0.54f, 0.72f, 0.88f };
        constexpr float fades[] = { 0.96f, 0.90f, 0.93f, 0.86f, 0.98f };
        constexpr float fadedFades[] = { 0.94f, 0.80f, 0.90f, 0.70f, 0.97f };
        constexpr float textures[] = { 1.0f, 0.86f, 0.74f };

        const bool light = ! wantsDeepShadows (entry, k);

        if (variant == 0)
        {
            // The planned look: each choice steps through its table by the preset's position.
            style.strength = strengths[(size_t) (k * 5 + 1) % std::size (strengths)];
            style.imageFadeOut = fadeOuts[(size_t) (k * 3 + g) % std::size (fadeOuts)];
            style.imageFade = light ? fadedFades[(size_t) (1 + ((k / 3) % 2) * 2)]
                                    : faded ? fadedFades[(size_t) (k % 3) * 2 % 5] : fades[(size_t) (k * 2) % std::size (fades)];
            style.textureStrength = textures[(size_t) (k + g) % std::size (textures)];
            style.mergeStyle = (((k / 2) + k) % 2) == 0 ? 1 : 0;
            style.ageColor = opaque (photoTints[(size_t) (k * 5 + 2 * (int) entry.kind) % std::size (photoTints)]);
            style.paperAgeColor = opaque (paperTints[(size_t) (k * 3 + (int) entry.kind) % std::size (paperTints)]);
            style.paperAge = 0.35f + 0.1f * (float) ((k * 7) % 5);
            style.paperColor = (k % 4 == 3) ? sxPackColour (255, 0, 0, 0) : sxPackColour (255, 255, 255, 255);
        }
        else
        {
            // The other variants draw every choice afresh from the same warm tables and
            // ranges (a generator of their own, so the styles' shared one is untouched),
            // so the generator has a wide field to pick distinct looks from.
            // Looks that keep a real black draw their Image Strength from the upper
            // part of the range (below about 0.6 the shadows rise to grey), Faded
            // Time's, whose softening lifts them further, from the top.
            VariantDraws draw (entry.seed, variant);
            style.strength = light ? draw.range (0.25f, 1.0f) : faded ? draw.range (0.80f, 1.0f) : draw.range (0.55f, 1.0f);
            style.imageFadeOut = draw.range (0.40f, 1.0f);
            style.imageFade = light ? draw.range (0.55f, 0.86f) : faded ? draw.range (0.96f, 1.0f) : draw.range (0.92f, 1.0f);
            style.textureStrength = draw.range (0.65f, 1.0f);
            style.mergeStyle = draw.below (2);
            style.ageColor = opaque (photoTints[(size_t) draw.below ((int) std::size (photoTints))]);
            style.paperAgeColor = opaque (paperTints[(size_t) draw.below ((int) std::size (paperTints))]);
            style.paperAge = draw.range (0.30f, 0.80f);
            style.paperColor = draw.below (4) == 0 ? sxPackColour (255, 0, 0, 0) : sxPackColour (255, 255, 255, 255);
        }

        // The planned overlay and border share the content out by position. Variants keep
        // them a third of the time and otherwise may take any other overlay, any other
        // border, or (where the name promises nothing) leave the border off or put one on;
        // the generator's picks keep each overlay on at most three presets, each border on six.
        const bool planned = variant == 0;
        VariantDraws content (entry.seed ^ 0x5A17C0DE, variant);
        const bool keepOverlay = planned || content.below (3) == 0;
        const int anyOverlay = content.below ((int) std::max<size_t> (1, overlays.size()));
        const bool keepBorder = planned || content.below (3) == 0;
        const int anyBorder = content.below ((int) std::max<size_t> (1, borders.size()));
        const bool flipBorder = ! planned && content.below (4) == 0;

        if (! overlays.empty())
            style.backGroundFileName = overlays[(size_t) (keepOverlay ? (g * 7 + 3) % (int) overlays.size() : anyOverlay)];

        const bool namedFrame = entry.name.startsWith ("InstaFrame") || entry.name.startsWith ("Retro Border");
        const bool plainByName = entry.name.startsWith ("Faded Photo") || isFixedText (entry);
        const bool withBorder = namedFrame || (! plainByName && (hasBorder (entry, k) != flipBorder));

        if (! withBorder || borders.empty())
            style.borderFileName = {};
        else if (namedFrame || keepBorder)
            style.borderFileName = borderFor (entry.name, g, withBorderSoFar, borders);
        else
            style.borderFileName = borders[(size_t) anyBorder];
    }
}
