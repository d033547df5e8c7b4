#include "EffectStyleParameters.h"

#include "core/storage/SxPropertySet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
    using Kind = StyleParameterKind;
    using Anchor = StyleLegacyPlace::Anchor;
    using S = EffectStyleSettings;

    constexpr StyleLegacyPlace line (int i)                  { return { Anchor::fixed, i, false, true }; }
    constexpr StyleLegacyPlace keptLine (int i)              { return { Anchor::fixed, i, true, true }; }
    constexpr StyleLegacyPlace afterPaper (int i)            { return { Anchor::afterPaper, i, false, true }; }
    constexpr StyleLegacyPlace keptAfterPaper (int i)        { return { Anchor::afterPaper, i, true, true }; }
    constexpr StyleLegacyPlace unwrittenAfterPaper (int i)   { return { Anchor::afterPaper, i, true, false }; }
    constexpr StyleLegacyPlace noLine()                      { return {}; }

    StyleParameter entry (const char* key, Kind kind)
    {
        StyleParameter p {};
        p.key = key;
        p.kind = kind;
        return p;
    }

    StyleParameter unitFloat (const char* key, float S::* field, float def, StyleLegacyPlace legacy,
                              StyleParameterRow row = {})
    {
        auto p = entry (key, Kind::unitFloat);
        p.defaultValue = def;
        p.floatField = field;
        p.legacy = legacy;
        p.row = row;
        return p;
    }

    StyleParameter colour (const char* key, uint32_t S::* field, uint32_t def, StyleLegacyPlace legacy,
                           const char* rowName = nullptr)
    {
        auto p = entry (key, Kind::colour);
        p.defaultColour = def;
        p.colourField = field;
        p.legacy = legacy;
        p.row.name = rowName;
        return p;
    }

    StyleParameter choice (const char* key, int32_t S::* field, int def, int maximum, StyleLegacyPlace legacy,
                           StyleParameterRow row = {})
    {
        auto p = entry (key, Kind::choice);
        p.maximum = (float) maximum;
        p.defaultValue = (float) def;
        p.choiceField = field;
        p.legacy = legacy;
        p.row = row;
        return p;
    }

    StyleParameter contentName (const char* key, juce::String S::* field, const char* def, StyleLegacyPlace legacy,
                                StyleParameterRow row)
    {
        auto p = entry (key, Kind::contentName);
        p.defaultName = def;
        p.nameField = field;
        p.legacy = legacy;
        p.row = row;
        return p;
    }

    constexpr uint32_t whitePaper = sxPackColour (255, 255, 255, 255);
    constexpr uint32_t clearWhite = sxPackColour (0, 255, 255, 255);
    constexpr uint32_t ageGrey = sxPackColour (255, 125, 125, 125);
    constexpr uint32_t paperAgeOrange = sxPackColour (255, 170, 130, 0);

    //==============================================================================
    // The rows' texts, shared by the styles.
    const char* const ageTooltip = "Change the image age and color.";
    const char* const listTooltip = "Select an Overlay.";
    const char* const chipTooltip = "Select a new color.";
    const char* const tintChipTooltip = "Select a new tint color.";
    const char* const mergeTooltip = "Controls how much the texture bleeds into the image.";
    const char* const fadeOutTooltip = "Controls how the edge of the image fades into the backgound. Move the slider to the right to fade more.";
    const char* const imageStrengthTooltip = "Controls how the image fades into the paper.";
    const char* const enhanceTooltip = "Enhances the image by making it more vibrant and contrasted.";
    const char* const textureTooltip = "Controls how strong the texture is on the paper. Move the slider right for a stronger texture.";

    StyleParameterRow row (int position, StyleRowKind kind, const char* name, const char* caption,
                           const char* tooltip, const char* chip = nullptr)
    {
        return { position, kind, name, caption, tooltip, chip };
    }

    /** The rows every style shows, at their positions counted from first. */
    struct CommonRows
    {
        StyleParameterRow imageAge, fadeOut, imageStrength, enhance, texture, overlay, border;
    };

    CommonRows commonRows (int imageAge, int rest, const char* textureCaption)
    {
        return { row (imageAge, StyleRowKind::colourSlider, "imageAgeSlider", "Image Age", ageTooltip, chipTooltip),
                 row (rest, StyleRowKind::slider, "fadeOutSlider", "Fade Out", fadeOutTooltip),
                 row (rest + 1, StyleRowKind::slider, "imageStrengthSlider", "Image Strength", imageStrengthTooltip),
                 row (rest + 2, StyleRowKind::slider, "imageEnhanceSlider", "Enhance Image", enhanceTooltip),
                 row (rest + 3, StyleRowKind::slider, "textureStrengthSlider", textureCaption, textureTooltip),
                 row (rest + 4, StyleRowKind::overlayList, "ovleryImageList", "Worn Paper", listTooltip),
                 row (rest + 5, StyleRowKind::borderList, "borderImageList", "Old Border", listTooltip) };
    }

    //==============================================================================
    std::vector<StyleParameter> makeAntique()
    {
        const auto rows = commonRows (1, 3, "Texture Strength");

        return {
            contentName ("backGroundFileName", &S::backGroundFileName, "grunge-02", line (6), rows.overlay),
            contentName ("borderFileName", &S::borderFileName, "", keptAfterPaper (6), rows.border),
            colour ("ageColor", &S::ageColor, ageGrey, line (7), "imageAgeSlider"),
            colour ("paperAgeColor", &S::paperAgeColor, paperAgeOrange, afterPaper (1), "paperAgeSlider"),
            unitFloat ("paperAge", &S::paperAge, 0.5f, afterPaper (5),
                       row (2, StyleRowKind::colourSlider, "paperAgeSlider", "Paper Age", ageTooltip, tintChipTooltip)),
            colour ("paperColor", &S::paperColor, whitePaper, keptLine (15), "borderImageList"),
            unitFloat ("paperStrength", &S::paperStrength, 1.0f, line (1)),
            unitFloat ("textureStrength", &S::textureStrength, 0.5f, line (2), rows.texture),
            unitFloat ("strength", &S::strength, 0.5f, line (0), rows.imageAge),
            unitFloat ("imageFadeOut", &S::imageFadeOut, 0.5f, line (3), rows.fadeOut),
            unitFloat ("outlineStrength", &S::outlineStrength, 0.25f, line (4)),
            unitFloat ("imageFade", &S::imageFade, 0.75f, line (5), rows.imageStrength),
            choice ("mergeStyle", &S::mergeStyle, 1, 1, afterPaper (0),
                    row (0, StyleRowKind::segment, "mergeStyleSegment", "Texture Style", mergeTooltip)),
            unitFloat ("contrast", &S::contrast, 0.0f, unwrittenAfterPaper (7), rows.enhance),
        };
    }

    std::vector<StyleParameter> makeFaded()
    {
        const auto rows = commonRows (0, 2, "Texture Strength");

        return {
            contentName ("backGroundFileName", &S::backGroundFileName, "grunge-02", line (6), rows.overlay),
            contentName ("borderFileName", &S::borderFileName, "", keptAfterPaper (5), rows.border),
            colour ("ageColor", &S::ageColor, ageGrey, line (7), "imageAgeSlider"),
            colour ("paperAgeColor", &S::paperAgeColor, paperAgeOrange, afterPaper (0), "paperAgeSlider"),
            unitFloat ("paperAge", &S::paperAge, 0.5f, afterPaper (4),
                       row (1, StyleRowKind::colourSlider, "paperAgeSlider", "Paper Age",
                            "Controls the strength and tint of the paper", tintChipTooltip)),
            colour ("paperColor", &S::paperColor, whitePaper, keptLine (15), "borderImageList"),
            unitFloat ("paperStrength", &S::paperStrength, 1.0f, line (1)),
            unitFloat ("textureStrength", &S::textureStrength, 0.5f, line (2), rows.texture),
            unitFloat ("strength", &S::strength, 0.5f, line (0), rows.imageAge),
            unitFloat ("imageFadeOut", &S::imageFadeOut, 0.5f, line (3), rows.fadeOut),
            unitFloat ("outlineStrength", &S::outlineStrength, 0.25f, line (4)),
            unitFloat ("imageFade", &S::imageFade, 0.75f, line (5), rows.imageStrength),
            // Kept, saved and loaded; neither the page nor the pipeline uses it.
            choice ("mergeStyle", &S::mergeStyle, 1, 1, noLine()),
            unitFloat ("contrast", &S::contrast, 0.0f, unwrittenAfterPaper (6), rows.enhance),
        };
    }

    std::vector<StyleParameter> makePatinelle()
    {
        const auto rows = commonRows (0, 1, "Paper Strength");

        return {
            contentName ("backGroundFileName", &S::backGroundFileName, "grunge-02", line (6), rows.overlay),
            // The older text always clears the border first.
            contentName ("borderFileName", &S::borderFileName, "", afterPaper (1), rows.border),
            colour ("ageColor", &S::ageColor, ageGrey, line (7), "imageAgeSlider"),
            colour ("paperColor", &S::paperColor, clearWhite, keptLine (15), "borderImageList"),
            unitFloat ("paperStrength", &S::paperStrength, 1.0f, line (1)),
            unitFloat ("textureStrength", &S::textureStrength, 0.5f, line (2), rows.texture),
            unitFloat ("strength", &S::strength, 0.5f, line (0), rows.imageAge),
            unitFloat ("imageFadeOut", &S::imageFadeOut, 0.5f, line (3), rows.fadeOut),
            unitFloat ("outlineStrength", &S::outlineStrength, 0.25f, line (4)),
            unitFloat ("imageFade", &S::imageFade, 0.75f, line (5), rows.imageStrength),
            // Present in the older text only when it has 20 lines or more; 0 otherwise.
            choice ("mergeStyle", &S::mergeStyle, 1, 1, afterPaper (0)),
            unitFloat ("contrast", &S::contrast, 0.0f, unwrittenAfterPaper (2), rows.enhance),
        };
    }

    //==============================================================================
    const char* const channelSuffixes[] = { ".red", ".green", ".blue", ".alpha" };

    /** A stored number as the setting's range allows: not finite reads 0. */
    double limited (const StyleParameter& p, double v)
    {
        return std::isfinite (v) ? juce::jlimit ((double) p.minimum, (double) p.maximum, v) : 0.0;
    }

    juce::String withoutImageExtension (const juce::String& name)
    {
        if (name.endsWithIgnoreCase (".jpg") || name.endsWithIgnoreCase (".png"))
            return name.dropLastCharacters (4);

        return name;
    }

    /** The first line of the block after the paper colour. */
    int legacyBase (int lineCount) noexcept       { return lineCount >= 16 ? 19 : 15; }

    int legacyLineOf (const StyleLegacyPlace& place, int base) noexcept
    {
        return place.anchor == Anchor::fixed ? place.offset : base + place.offset;
    }

    /** The lines 11 to 14, which readers discard; writers fill them with the paper-age orange. */
    const char* const discardedLines[] = { "170", "130", "0", "255" };
    constexpr int firstDiscardedLine = 11;
}

//==============================================================================
const std::vector<StyleParameter>& getStyleParameters (EffectStyleKind kind)
{
    static const auto antique = makeAntique();
    static const auto faded = makeFaded();
    static const auto patinelle = makePatinelle();

    switch (kind)
    {
        case EffectStyleKind::antique:    return antique;
        case EffectStyleKind::faded:      return faded;
        case EffectStyleKind::patinelle:  break;
    }

    return patinelle;
}

const StyleParameter* findStyleParameter (EffectStyleKind kind, const juce::String& key)
{
    for (const auto& p : getStyleParameters (kind))
        if (key == p.key)
            return &p;

    return nullptr;
}

const StyleParameter* findRowParameter (EffectStyleKind kind, const juce::String& rowName, bool asColour)
{
    for (const auto& p : getStyleParameters (kind))
        if (p.row.name != nullptr && rowName == p.row.name && (p.row.caption == nullptr) == asColour)
            return &p;

    return nullptr;
}

std::vector<const StyleParameter*> getStyleRows (EffectStyleKind kind)
{
    std::vector<const StyleParameter*> rows;

    for (const auto& p : getStyleParameters (kind))
        if (p.row.position >= 0 && p.row.caption != nullptr)
            rows.push_back (&p);

    std::stable_sort (rows.begin(), rows.end(),
                      [] (const StyleParameter* a, const StyleParameter* b) { return a->row.position < b->row.position; });
    return rows;
}

//==============================================================================
void resetStyleParameters (EffectStyleKind kind, EffectStyleSettings& s)
{
    for (const auto& p : getStyleParameters (kind))
    {
        switch (p.kind)
        {
            case Kind::unitFloat:    s.*p.floatField = p.defaultValue; break;
            case Kind::colour:       s.*p.colourField = p.defaultColour; break;
            case Kind::choice:       s.*p.choiceField = (int32_t) p.defaultValue; break;
            case Kind::contentName:  s.*p.nameField = p.defaultName; break;
        }
    }
}

void saveStyleParameters (EffectStyleKind kind, const EffectStyleSettings& s, SxPropertySet& set)
{
    for (const auto& p : getStyleParameters (kind))
    {
        const juce::String key (p.key);

        switch (p.kind)
        {
            case Kind::unitFloat:
                set.setFloatValue (key, s.*p.floatField);
                break;

            case Kind::colour:
            {
                const auto px = SxPixel::fromWord (s.*p.colourField);
                const int channels[] = { px.r, px.g, px.b, px.a };

                for (int i = 0; i < 4; ++i)
                    set.setIntValue (key + channelSuffixes[i], channels[i]);

                break;
            }

            case Kind::choice:
                set.setIntValue (key, s.*p.choiceField);
                break;

            case Kind::contentName:
                if ((s.*p.nameField).isNotEmpty())
                    set.setStringValue (key, s.*p.nameField);
                break;
        }
    }
}

void loadStyleParameters (EffectStyleKind kind, EffectStyleSettings& s, const SxPropertySet& set)
{
    for (const auto& p : getStyleParameters (kind))
    {
        const juce::String key (p.key);

        switch (p.kind)
        {
            // A key the set lacks (an older or hand-made set) gives the built-in value.
            case Kind::unitFloat:
                s.*p.floatField = (float) limited (p, set.getDoubleValue (key, (double) p.defaultValue));
                break;

            case Kind::colour:
            {
                const auto def = SxPixel::fromWord (p.defaultColour);
                const int defaults[] = { def.r, def.g, def.b, def.a };
                uint8_t channels[4];

                for (int i = 0; i < 4; ++i)
                    channels[i] = (uint8_t) (set.getIntValue (key + channelSuffixes[i], defaults[i]) & 0xff);

                s.*p.colourField = sxPackColour (channels[3], channels[0], channels[1], channels[2]);
                break;
            }

            case Kind::choice:
                s.*p.choiceField = (int32_t) limited (p, (double) set.getIntValue (key, (int) p.defaultValue));
                break;

            // An empty name is left out when saving, so a missing name stays empty.
            case Kind::contentName:
                s.*p.nameField = withoutImageExtension (set.getValue (key, {}));
                break;
        }
    }
}

namespace
{
    /** A whole number as old files wrote it: an optional sign ('+' too, which the
        framework's conversion reads as 0) and digits, saturating at the 32-bit limits
        rather than wrapping. */
    int legacyInteger (const juce::String& text)
    {
        auto t = text.trimStart();
        const bool negative = t.startsWithChar ('-');

        if (negative || t.startsWithChar ('+'))
            t = t.substring (1);

        juce::int64 v = 0;

        for (auto p = t.getCharPointer(); p.isDigit(); ++p)
            v = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, v * 10 + (int) (*p - '0'));

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), negative ? -v : v);
    }
}

void loadStyleLegacyLines (EffectStyleKind kind, EffectStyleSettings& s, const juce::StringArray& lines)
{
    const int n = lines.size();
    const int base = legacyBase (n);

    // The framework's string array answers an empty text beyond its end, so a colour
    // whose first line is present reads its missing channels as 0.
    const auto integer = [&] (int i) { return i < n ? legacyInteger (lines.getReference (i)) : 0; };

    for (const auto& p : getStyleParameters (kind))
    {
        if (p.legacy.anchor == Anchor::none)
            continue;

        const int i = legacyLineOf (p.legacy, base);

        if (i >= n && p.legacy.keepWhenMissing)
            continue;

        switch (p.kind)
        {
            case Kind::unitFloat:
                s.*p.floatField = (float) limited (p, i < n ? lines.getReference (i).getDoubleValue() : 0.0);
                break;

            case Kind::colour:
                s.*p.colourField = sxPackColour ((uint8_t) (integer (i + 3) & 0xff), (uint8_t) (integer (i) & 0xff),
                                                 (uint8_t) (integer (i + 1) & 0xff), (uint8_t) (integer (i + 2) & 0xff));
                break;

            case Kind::choice:
                s.*p.choiceField = (int32_t) limited (p, (double) integer (i));
                break;

            case Kind::contentName:
                s.*p.nameField = i < n ? withoutImageExtension (lines.getReference (i)) : juce::String();
                break;
        }
    }
}

juce::StringArray writeStyleLegacyLines (EffectStyleKind kind, const EffectStyleSettings& s)
{
    constexpr int base = 19;
    juce::StringArray lines;

    const auto put = [&lines] (int i, const juce::String& text)
    {
        while (lines.size() <= i)
            lines.add ({});

        lines.set (i, text);
    };

    for (int i = 0; i < 4; ++i)
        put (firstDiscardedLine + i, discardedLines[i]);

    for (const auto& p : getStyleParameters (kind))
    {
        if (p.legacy.anchor == Anchor::none || ! p.legacy.written)
            continue;

        const int i = legacyLineOf (p.legacy, base);

        switch (p.kind)
        {
            case Kind::unitFloat:
            {
                char text[32];
                std::snprintf (text, sizeof (text), "%.7g", (double) (s.*p.floatField));
                put (i, text);
                break;
            }

            case Kind::colour:
            {
                const auto px = SxPixel::fromWord (s.*p.colourField);
                const int channels[] = { px.r, px.g, px.b, px.a };

                for (int c = 0; c < 4; ++c)
                    put (i + c, juce::String (channels[c]));

                break;
            }

            case Kind::choice:
                put (i, juce::String (s.*p.choiceField));
                break;

            case Kind::contentName:
                put (i, (s.*p.nameField).isEmpty() ? juce::String() : s.*p.nameField + ".png");
                break;
        }
    }

    return lines;
}

juce::String dropStyleImageExtension (const juce::String& name)
{
    return withoutImageExtension (name);
}
