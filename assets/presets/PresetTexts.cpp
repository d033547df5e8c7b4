#include "PresetTexts.h"

#include "core/resources/SxContentArchive.h"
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

    juce::String makePresetText (const PresetEntry& entry, int positionInStyle, int withBorderSoFar, int variant)
    {
        if (isFixedText (entry))
            return antique01Text;

        auto style = makeDesignedStyle (entry, positionInStyle, withBorderSoFar, variant);
        return legacyTextOf (*style);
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
        // A third of the Faded Time looks stay light by intent.
        return entry.kind != EffectStyleKind::faded || positionInStyle % 3 != 2;
    }

    void applyDesign (EffectStyle& style, const PresetEntry& entry, int k, int withBorderSoFar, int variant)
    {
        const auto overlays = groupNames (EffectStyle::overlayGroup);
        const auto borders = groupNames (EffectStyle::borderGroup);
        const int g = entry.position;
        const bool faded = entry.kind == EffectStyleKind::faded;

        constexpr float strengths[] = { 0.50f, 0.68f, 0.86f, 0.95f, 0.60f, 0.78f };
        constexpr float fadeOuts[] = { 0.45f, 0.62f, 0.80f, 0.95f, 0.54f, 0.72f, 0.88f };
        constexpr float fades[] = { 0.96f, 0.90f, 0.93f, 0.86f, 0.98f };
        constexpr float fadedFades[] = { 0.94f, 0.80f, 0.90f, 0.70f, 0.97f };
        constexpr float textures[] = { 1.0f, 0.86f, 0.74f };

        // Variant 0 is the planned look; the others move each choice by its own step,
        // so the generator can pick the one that differs most from the presets before.
        const int v = variant;
        const bool light = ! wantsDeepShadows (entry, k);
        style.strength = strengths[(size_t) (k * 5 + 1 + v * 5) % std::size (strengths)];
        style.imageFadeOut = fadeOuts[(size_t) (k * 3 + g + v * 2) % std::size (fadeOuts)];
        style.imageFade = light ? fadedFades[(size_t) (1 + ((k / 3 + v) % 2) * 2)]
                                : faded ? fadedFades[(size_t) ((k + v) % 3) * 2 % 5] : fades[(size_t) (k * 2 + v * 3) % std::size (fades)];
        style.textureStrength = textures[(size_t) (k + g + v) % std::size (textures)];
        style.mergeStyle = (((k / 2) + k + v) % 2) == 0 ? 1 : 0;
        style.ageColor = opaque (photoTints[(size_t) (k * 5 + 2 * (int) entry.kind + v * 7) % std::size (photoTints)]);
        style.paperAgeColor = opaque (paperTints[(size_t) (k * 3 + (int) entry.kind + v * 5) % std::size (paperTints)]);
        style.paperAge = 0.35f + 0.1f * (float) ((k * 7 + v * 3) % 5);
        style.paperColor = ((k + v) % 4 == 3) ? sxPackColour (255, 0, 0, 0) : sxPackColour (255, 255, 255, 255);

        if (! overlays.empty())
            style.backGroundFileName = overlays[(size_t) (g * 7 + 3) % overlays.size()];

        style.borderFileName = hasBorder (entry, k) ? borderFor (entry.name, g, withBorderSoFar, borders) : juce::String();
    }
}
