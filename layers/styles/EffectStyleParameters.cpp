/*
 * Describes each effect style's stored settings as a table of entries, built once per style, and
 * drives every generic operation from those tables: reset to built-in values, seeded
 * randomisation, saving to and loading from a property set, bringing older saved forms up to date,
 * and reading and writing the one-value-per-line preset text. The tables come from
 * sharedParameters, which places the settings the three styles share around each style's own
 * settings, using a SharedShape. Each operation walks getStyleParameters and reads or writes the
 * settings record through the member pointer that matches the entry's kind. Page rows and the
 * order of random draws come from the same entries, sorted by their own positions.
 */
#include "EffectStyleParameters.h"

#include "EffectStyle.h"

#include "core/resources/SxContentArchive.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace
{
    using Kind = StyleParameterKind;
    using Anchor = StyleLegacyPlace::Anchor;
    using S = EffectStyleSettings;

    // The fields are anchor, offset, keepWhenMissing and written, in that order. The "kept" places
    // leave the setting alone when the text is too short for them, and the unwritten place is read
    // but never written.
    constexpr StyleLegacyPlace line (int i)                  { return { Anchor::fixed, i, false, true }; }
    constexpr StyleLegacyPlace keptLine (int i)              { return { Anchor::fixed, i, true, true }; }
    constexpr StyleLegacyPlace afterPaper (int i)            { return { Anchor::afterPaper, i, false, true }; }
    constexpr StyleLegacyPlace keptAfterPaper (int i)        { return { Anchor::afterPaper, i, true, true }; }
    constexpr StyleLegacyPlace unwrittenAfterPaper (int i)   { return { Anchor::afterPaper, i, true, false }; }
    constexpr StyleLegacyPlace noLine()                      { return {}; }

    // Value-initialises the entry so that row, draw, legacy place and the other kinds' fields
    // start unset before each builder fills in its own kind.
    StyleParameter entry (const char* key, Kind kind)
    {
        StyleParameter p {};
        p.key = key;
        p.kind = kind;
        return p;
    }

    // Floats keep StyleParameter's range of 0 to 1, which limited applies on load.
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

    // The maximum becomes the upper bound that limited applies on load, and the minimum stays 0,
    // so a choice loads as 0 up to maximum.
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

    // The default name is what reset applies; loading a missing key gives the empty name instead.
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

    // sxPackColour takes alpha first, then red, green and blue, as loading packs channels[3] ahead
    // of the other channels; clearWhite is therefore white with zero alpha.
    constexpr uint32_t whitePaper = sxPackColour (255, 255, 255, 255);
    constexpr uint32_t clearWhite = sxPackColour (0, 255, 255, 255);
    constexpr uint32_t blackPaper = sxPackColour (255, 0, 0, 0);
    constexpr uint32_t ageGrey = sxPackColour (255, 125, 125, 125);
    constexpr uint32_t paperAgeOrange = sxPackColour (255, 170, 130, 0);

    //==============================================================================
    // The draws of randomize, by position.
    StyleParameter drawn (StyleParameter p, StyleRandomDraw draw)
    {
        p.random = draw;
        return p;
    }

    // A threshold below 0 is what a contentName draw treats as "always a name". Split draws always
    // pass a threshold.
    StyleRandomDraw draw (int position, StyleRandomDraw::Form form, float threshold = -1.0f)
    {
        StyleRandomDraw d;
        d.position = position;
        d.form = form;
        d.threshold = threshold;
        return d;
    }

    StyleRandomDraw scaledDraw (int position, float low, float span)
    {
        auto d = draw (position, StyleRandomDraw::Form::scaled);
        d.low = low;
        d.span = span;
        return d;
    }

    StyleRandomDraw choiceDraw (int position, float threshold, int above, int otherwise)
    {
        auto d = draw (position, StyleRandomDraw::Form::split, threshold);
        d.choiceAbove = above;
        d.choiceOtherwise = otherwise;
        return d;
    }

    StyleRandomDraw colourDraw (int position, float threshold, uint32_t above, uint32_t otherwise)
    {
        auto d = draw (position, StyleRandomDraw::Form::split, threshold);
        d.colourAbove = above;
        d.colourOtherwise = otherwise;
        return d;
    }

    // The table function is called with trunc (10 r), and only an index from 0 to 10 reaches it.
    StyleRandomDraw tintDraw (int position, uint32_t (*table) (int) noexcept)
    {
        auto d = draw (position, StyleRandomDraw::Form::tint);
        d.tint = table;
        return d;
    }

    StyleRandomDraw nameDraw (int position, const char* group, float threshold = -1.0f)
    {
        auto d = draw (position, StyleRandomDraw::Form::contentName, threshold);
        d.group = group;
        return d;
    }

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

    // The brace order matches StyleParameterRow: position, kind, name, caption, tooltip, chip
    // tooltip.
    StyleParameterRow row (int position, StyleRowKind kind, const char* name, const char* caption,
                           const char* tooltip, const char* chip = nullptr)
    {
        return { position, kind, name, caption, tooltip, chip };
    }

    //==============================================================================
    /** Where the styles differ in the settings they share. */
    struct SharedShape
    {
        int imageAgeRow;                ///< the page position of "Image Age"
        int restRow;                    ///< of "Fade Out", the rows after it following
        // The texture slider's caption, which Patinelle sets to "Paper Strength".
        const char* textureCaption;
        uint32_t paperColour;           ///< the built-in paper colour
        uint32_t (*ageTint) (int) noexcept;  ///< the table the age colour is drawn from
        bool mergeLine;                 ///< the older text holds mergeStyle, first after the paper colour
        // The merge segment's row; an empty row (position -1) gives mergeStyle no page row.
        StyleParameterRow mergeRow;
        int ownLines;                   ///< lines of the style's own settings in the older text, after mergeStyle's
        bool keepBorder;                ///< a text without the border line keeps the border
    };

    /** The settings every style has, in saving order; the style's own come after the age colour. */
    std::vector<StyleParameter> sharedParameters (const SharedShape& shape, const std::vector<StyleParameter>& own)
    {
        // Counts page positions from restRow. With Antique's restRow of 3, Fade Out is at 3, Image
        // Strength at 4, Enhance at 5, Texture at 6, Worn Paper at 7 and Old Border at 8.
        const auto at = [&shape] (int i) { return shape.restRow + i; };
        const int border = (shape.mergeLine ? 1 : 0) + shape.ownLines;

        // Split at 0.5: a draw above it gives 0 ("Normal") and anything else gives 1 ("Strong").
        // Without a merge line the entry is still reset, saved and loaded through its key.
        auto merge = drawn (choice ("mergeStyle", &S::mergeStyle, 1, 1, shape.mergeLine ? afterPaper (0) : noLine(),
                                    shape.mergeRow),
                            choiceDraw (6, 0.5f, 0, 1));
        merge.choiceLabels = { "Normal", "Strong" };

        // The overlay, border and age colour come first because saving order is table order. The
        // border's draw needs a first draw above 0.65 before a name is drawn; otherwise the border
        // is cleared.
        std::vector<StyleParameter> table {
            drawn (contentName ("backGroundFileName", &S::backGroundFileName, "grunge-02", line (6),
                                row (at (4), StyleRowKind::overlayList, "ovleryImageList", "Worn Paper", listTooltip)),
                   nameDraw (1, EffectStyle::overlayGroup)),
            drawn (contentName ("borderFileName", &S::borderFileName, "",
                                shape.keepBorder ? keptAfterPaper (border) : afterPaper (border),
                                row (at (5), StyleRowKind::borderList, "borderImageList", "Old Border", listTooltip)),
                   nameDraw (0, EffectStyle::borderGroup, 0.65f)),
            drawn (colour ("ageColor", &S::ageColor, ageGrey, line (7), "imageAgeSlider"),
                   tintDraw (9, shape.ageTint)),
        };

        // The style's own settings go right after the age colour, which makes them the middle of
        // the saving order.
        table.insert (table.end(), own.begin(), own.end());

        const std::vector<StyleParameter> rest {
            drawn (colour ("paperColor", &S::paperColor, shape.paperColour, keptLine (15), "borderImageList"),
                   colourDraw (8, 0.75f, blackPaper, whitePaper)),
            unitFloat ("paperStrength", &S::paperStrength, 1.0f, line (1)),
            drawn (unitFloat ("textureStrength", &S::textureStrength, 0.5f, line (2),
                              row (at (3), StyleRowKind::slider, "textureStrengthSlider", shape.textureCaption, textureTooltip)),
                   scaledDraw (5, 0.75f, 0.25f)),
            drawn (unitFloat ("strength", &S::strength, 0.5f, line (0),
                              row (shape.imageAgeRow, StyleRowKind::colourSlider, "imageAgeSlider", "Image Age",
                                   ageTooltip, chipTooltip)),
                   scaledDraw (2, 0.45f, 0.45f)),
            drawn (unitFloat ("imageFadeOut", &S::imageFadeOut, 0.5f, line (3),
                              row (at (0), StyleRowKind::slider, "fadeOutSlider", "Fade Out", fadeOutTooltip)),
                   scaledDraw (3, 0.45f, 0.45f)),
            unitFloat ("outlineStrength", &S::outlineStrength, 0.25f, line (4)),
            drawn (unitFloat ("imageFade", &S::imageFade, 0.75f, line (5),
                              row (at (1), StyleRowKind::slider, "imageStrengthSlider", "Image Strength", imageStrengthTooltip)),
                   scaledDraw (4, 0.4f, 0.55f)),
            merge,
            drawn (unitFloat ("contrast", &S::contrast, 0.0f, unwrittenAfterPaper (border + 1),
                              row (at (2), StyleRowKind::slider, "imageEnhanceSlider", "Enhance Image", enhanceTooltip)),
                   scaledDraw (7, 0.0f, 0.75f)),
        };

        table.insert (table.end(), rest.begin(), rest.end());
        return table;
    }

    /** The paper age of Antique and Faded: the colour block starts at firstLine after the
        paper colour and the amount follows it; drawn after everything shared. */
    std::vector<StyleParameter> paperAgeParameters (int firstLine, int rowPosition, const char* tooltip)
    {
        // The colour at afterPaper (firstLine) takes four lines, so the amount at firstLine + 4
        // comes right after it. Antique uses 1, the line after mergeStyle, and Faded uses 0.
        return {
            drawn (colour ("paperAgeColor", &S::paperAgeColor, paperAgeOrange, afterPaper (firstLine), "paperAgeSlider"),
                   tintDraw (10, &EffectStyle::paperTint)),
            unitFloat ("paperAge", &S::paperAge, 0.5f, afterPaper (firstLine + 4),
                       row (rowPosition, StyleRowKind::colourSlider, "paperAgeSlider", "Paper Age", tooltip, tintChipTooltip)),
        };
    }

    //==============================================================================
    std::vector<StyleParameter> makeAntique()
    {
        // Antique puts Image Age at row 1 and Fade Out from row 3. It has a merge line and a
        // segment at row 0, five own lines, and keeps the border when the text lacks its line.
        SharedShape shape { 1, 3, "Texture Strength", whitePaper, &EffectStyle::ageTint, true,
                            row (0, StyleRowKind::segment, "mergeStyleSegment", "Texture Style", mergeTooltip), 5, true };

        return sharedParameters (shape, paperAgeParameters (1, 2, ageTooltip));
    }

    std::vector<StyleParameter> makeFaded()
    {
        // Faded keeps, saves and loads mergeStyle; neither the page nor the pipeline uses it.
        SharedShape shape { 0, 2, "Texture Strength", whitePaper, &EffectStyle::ageTint, false, {}, 5, true };

        // Paper Age sits at row 1, between Image Age (0) and Fade Out (2). Its colour starts right
        // at b because Faded has no merge line.
        return sharedParameters (shape, paperAgeParameters (0, 1, "Controls the strength and tint of the paper"));
    }

    std::vector<StyleParameter> makePatinelle()
    {
        // mergeStyle is in the older text only when it has 20 lines or more (0 otherwise);
        // the older text always clears the border first. The age colour is drawn from
        // the paper tints.
        SharedShape shape { 0, 1, "Paper Strength", clearWhite, &EffectStyle::paperTint, true, {}, 0, false };

        // With no own settings, the border is at b + 1 and contrast at b + 2, and there is no
        // paper-age draw, so Patinelle's draws end at position 9.
        return sharedParameters (shape, {});
    }

    //==============================================================================
    const char* const channelSuffixes[] = { ".red", ".green", ".blue", ".alpha" };

    /** A stored number as the setting's range allows: not finite reads 0. */
    double limited (const StyleParameter& p, double v)
    {
        // For a unitFloat, NaN reads as 0, 1.7 reads as 1 and -3 reads as 0.
        return std::isfinite (v) ? juce::jlimit ((double) p.minimum, (double) p.maximum, v) : 0.0;
    }

    juce::String withoutImageExtension (const juce::String& name)
    {
        // Only one trailing extension is dropped: "Paper.PNG" gives "Paper", while "a.png.jpg"
        // gives "a.png".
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
    // Function-local statics build each table once, on the first call. The references and the
    // entry pointers handed out by the find and row functions therefore stay valid for the rest of
    // the program.
    static const auto antique = makeAntique();
    static const auto faded = makeFaded();
    static const auto patinelle = makePatinelle();

    switch (kind)
    {
        case EffectStyleKind::antique:    return antique;
        case EffectStyleKind::faded:      return faded;
        // Patinelle breaks out of the switch, so any unmatched value also falls through to the
        // Patinelle table.
        case EffectStyleKind::patinelle:  break;
    }

    return patinelle;
}

// Linear search in table order; the first entry whose key matches is returned.
const StyleParameter* findStyleParameter (EffectStyleKind kind, const juce::String& key)
{
    for (const auto& p : getStyleParameters (kind))
        if (key == p.key)
            return &p;

    return nullptr;
}

// A row's value entry has a caption, and its colour entry carries only the row name, so asColour
// selects by the caption being absent. For example, "imageAgeSlider" finds strength, or ageColor
// with asColour.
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

    // Only entries with both a caption and a position make rows. Colour entries, which carry only
    // a row name, are never listed.
    for (const auto& p : getStyleParameters (kind))
        if (p.row.position >= 0 && p.row.caption != nullptr)
            rows.push_back (&p);

    // stable_sort keeps table order for equal positions. For Antique the page runs: merge segment,
    // Image Age, Paper Age, Fade Out, Image Strength, Enhance, Texture, Worn Paper, Old Border.
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const StyleParameter* a, const StyleParameter* b) { return a->row.position < b->row.position; });
    return rows;
}

//==============================================================================
void resetStyleParameters (EffectStyleKind kind, EffectStyleSettings& s)
{
    // The switch writes the default through the member pointer that matches the entry's kind,
    // which is the one the builders set.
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

namespace
{
    /** The table entry for a draw; an index trunc (10 r) outside the table leaves the colour. */
    void pickTint (uint32_t (*table) (int) noexcept, float r, uint32_t& colour) noexcept
    {
        // Truncates 10 r: a draw of 0.37 picks entry 3. Index 10 is still looked up, while a
        // negative or larger index keeps the colour.
        const int index = (int) (r * 10.0f);

        if (index >= 0 && index <= 10)
            colour = table (index);
    }

    /** trunc (r x n) of a group's names, n read before r is drawn. An empty or missing
        group still takes its draw, so the draws after it keep their order, and gives
        the empty name. */
    juce::String drawContentName (const char* group)
    {
        // The count is read before the draw, and the draw is taken whether or not the group holds
        // names. With a count of 8 and r = 0.3, the index is 2. An index beyond the names list
        // gives the empty name.
        const int count = getContentImageCount (group);
        const float r = randomFloat();
        const auto names = getContentImageNames (group, false);
        const int index = (int) (r * (float) count);

        return index >= 0 && index < (int) names.size() ? names[(size_t) index] : juce::String();
    }

    void drawSetting (const StyleParameter& p, EffectStyleSettings& s)
    {
        using Form = StyleRandomDraw::Form;
        const auto& d = p.random;

        switch (d.form)
        {
            case Form::none:
                break;

            case Form::scaled:
                // For strength, r = 0.5 gives 0.5 × 0.45 + 0.45 = 0.675; the result is not limited
                // here.
                s.*p.floatField = randomFloat() * d.span + d.low;
                break;

            case Form::split:
            {
                // The comparison is strict, so a draw equal to the threshold gives the "otherwise"
                // value. The entry's kind, not the draw, picks which field is written.
                const bool above = randomFloat() > d.threshold;

                if (p.kind == Kind::colour)
                    s.*p.colourField = above ? d.colourAbove : d.colourOtherwise;
                else
                    s.*p.choiceField = above ? d.choiceAbove : d.choiceOtherwise;

                break;
            }

            case Form::tint:
                pickTint (d.tint, randomFloat(), s.*p.colourField);
                break;

            case Form::contentName:
                // With a threshold, the first draw decides. Against the border's 0.65, r = 0.7
                // goes on to a second draw for the name, while 0.6 clears the name without a
                // second draw.
                if (d.threshold < 0.0f || randomFloat() > d.threshold)
                    s.*p.nameField = drawContentName (d.group);
                else
                    s.*p.nameField = {};

                break;
        }
    }

    /** The style's drawn entries in the order of their draws. */
    std::vector<const StyleParameter*> drawOrder (EffectStyleKind kind)
    {
        std::vector<const StyleParameter*> order;

        // Entries without a draw are left out, so randomize never changes them.
        for (const auto& p : getStyleParameters (kind))
            if (p.random.position >= 0 && p.random.form != StyleRandomDraw::Form::none)
                order.push_back (&p);

        // The comparator orders entries only by draw position.
        std::sort (order.begin(), order.end(),
                   [] (const StyleParameter* a, const StyleParameter* b) { return a->random.position < b->random.position; });
        return order;
    }
}

void randomizeStyleParameters (EffectStyleKind kind, EffectStyleSettings& s)
{
    // The order of the draws is part of the behaviour: a seeded generator must give
    // the same settings on every run.
    static const std::vector<const StyleParameter*> orders[] = { drawOrder (EffectStyleKind::antique),
                                                                 drawOrder (EffectStyleKind::faded),
                                                                 drawOrder (EffectStyleKind::patinelle) };

    // Index 0 is Antique, 1 is Faded, and any other kind is Patinelle, matching
    // getStyleParameters' fallback.
    for (const auto* p : orders[kind == EffectStyleKind::antique ? 0 : kind == EffectStyleKind::faded ? 1 : 2])
        drawSetting (*p, s);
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
                // Colours go out as four integers. For example, ageGrey writes ageColor.red,
                // .green and .blue as 125 and ageColor.alpha as 255.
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
                // An empty name writes no key; loading reads the missing key as empty, so the
                // empty name survives the round trip.
                if ((s.*p.nameField).isNotEmpty())
                    set.setStringValue (key, s.*p.nameField);
                break;
        }
    }
}

//==============================================================================
const char* const styleSettingsVersionKey = "styleSettingsVersion";

int getStyleSettingsVersion (const SxPropertySet& stored)
{
    // Read as a number first: text such as "1e9" or "nan" must not reach an int
    // conversion unchecked.
    const double v = stored.getDoubleValue (styleSettingsVersionKey, 1.0);

    // "2.5", "0", "-1", "nan" and 3e10 all read as form 1, while "2" or "2.0" read as form 2.
    if (! std::isfinite (v) || v < 1.0 || v > (double) std::numeric_limits<int>::max() || v != std::floor (v))
        return 1;

    return (int) v;
}

namespace
{
    /** Form 1 to 2: content names lose a trailing ".jpg" or ".png" (any case). */
    void migrateFrom1 (SxPropertySet& set)
    {
        // Only keys already present are rewritten, so a set without a name does not gain an empty
        // one.
        for (const char* key : { "backGroundFileName", "borderFileName" })
            if (set.containsKey (key))
                set.setStringValue (key, withoutImageExtension (set.getValue (key, {})));
    }

    /** The step that brings a set of form n (1 ..) to form n + 1, at index n - 1. */
    using MigrationStep = void (*) (SxPropertySet&);
    // Each step sits at index form − 1, so a form-1 set runs migrateFrom1 and no other step.
    const MigrationStep migrationSteps[] = { migrateFrom1 };

    // Compilation fails if styleSettingsVersion grows without a matching step.
    static_assert (std::size (migrationSteps) == (size_t) styleSettingsVersion - 1,
                   "one migration step per older form");
}

SxPropertySet migrateStyleSettings (const SxPropertySet& stored)
{
    // The steps work on a copy, so the caller's set is left unchanged.
    SxPropertySet set (stored);
    const int found = getStyleSettingsVersion (stored);

    // A set at or beyond the current form runs no step; a form-n set runs steps n up to current −
    // 1, in order.
    for (int form = found; form < styleSettingsVersion; ++form)
        migrationSteps[form - 1] (set);

    // The set is stamped only when a step ran, so a newer form keeps its own number.
    if (found < styleSettingsVersion)
        set.setIntValue (styleSettingsVersionKey, styleSettingsVersion);

    return set;
}

void markStyleSettingsVersion (const Layer& layer, SxPropertySet& set)
{
    // Only layers that are effect styles get the key; the set of any other layer is untouched.
    if (dynamic_cast<const EffectStyle*> (&layer) != nullptr)
        set.setIntValue (styleSettingsVersionKey, styleSettingsVersion);
}

void loadStyleParameters (EffectStyleKind kind, EffectStyleSettings& s, const SxPropertySet& stored)
{
    // A set of a newer form is read for the keys this code knows.
    const bool current = getStyleSettingsVersion (stored) >= styleSettingsVersion;
    // A current set is read in place. The empty set only fills the unused branch, so the copy made
    // by migration is taken only for older sets.
    const SxPropertySet migrated = current ? SxPropertySet() : migrateStyleSettings (stored);
    const SxPropertySet& set = current ? stored : migrated;

    for (const auto& p : getStyleParameters (kind))
    {
        const juce::String key (p.key);

        switch (p.kind)
        {
            // A key the set lacks (an older or hand-made set) gives the built-in value.
            case Kind::unitFloat:
                // A stored "1.7" reads as 1.0 and "nan" as 0.0; a missing key reads as the
                // default, which is already in range.
                s.*p.floatField = (float) limited (p, set.getDoubleValue (key, (double) p.defaultValue));
                break;

            case Kind::colour:
            {
                const auto def = SxPixel::fromWord (p.defaultColour);
                const int defaults[] = { def.r, def.g, def.b, def.a };
                uint8_t channels[4];

                // Each channel keeps its low eight bits, so 300 reads as 44 and -1 as 255. A
                // missing channel falls back to that channel of the built-in colour.
                for (int i = 0; i < 4; ++i)
                    channels[i] = (uint8_t) (set.getIntValue (key + channelSuffixes[i], defaults[i]) & 0xff);

                // Packs alpha first, as sxPackColour expects.
                s.*p.colourField = sxPackColour (channels[3], channels[0], channels[1], channels[2]);
                break;
            }

            case Kind::choice:
                // A stored mergeStyle of 5 reads as 1, and -2 reads as 0.
                s.*p.choiceField = (int32_t) limited (p, (double) set.getIntValue (key, (int) p.defaultValue));
                break;

            // An empty name is left out when saving, so a missing name stays empty.
            case Kind::contentName:
                // The name is not checked against the content archive here.
                s.*p.nameField = set.getValue (key, {});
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
        // "  -12abc" gives -12, "+7" gives 7 and "abc" gives 0.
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
    // A text of 20 lines gives b = 19; a text of 15 lines gives b = 15.
    const int base = legacyBase (n);

    // The framework's string array answers an empty text beyond its end, so a colour
    // whose first line is present reads its missing channels as 0.
    const auto integer = [&] (int i) { return i < n ? legacyInteger (lines.getReference (i)) : 0; };

    // Entries without a legacy place, such as Faded's mergeStyle and the paper strength on no
    // line, keep their values.
    for (const auto& p : getStyleParameters (kind))
    {
        if (p.legacy.anchor == Anchor::none)
            continue;

        // For Antique's border in a 20-line text, the line is 19 + 6 = 25, which is at or past 20;
        // the border is kept when missing, so it stays as it is.
        const int i = legacyLineOf (p.legacy, base);

        // Without keepWhenMissing, a line beyond the text reads as 0 for numbers and as empty for
        // names, and the reset values do not apply.
        if (i >= n && p.legacy.keepWhenMissing)
            continue;

        switch (p.kind)
        {
            case Kind::unitFloat:
                // Text that does not read as a number gives 0 from getDoubleValue, and limited
                // then clamps the value to the setting's range.
                s.*p.floatField = (float) limited (p, i < n ? lines.getReference (i).getDoubleValue() : 0.0);
                break;

            case Kind::colour:
                // Lines i to i + 3 are red, green, blue and alpha, each keeping its low eight
                // bits. If only the first lines are present, the missing channels read as 0.
                s.*p.colourField = sxPackColour ((uint8_t) (integer (i + 3) & 0xff), (uint8_t) (integer (i) & 0xff),
                                                 (uint8_t) (integer (i + 1) & 0xff), (uint8_t) (integer (i + 2) & 0xff));
                break;

            case Kind::choice:
                s.*p.choiceField = (int32_t) limited (p, (double) integer (i));
                break;

            case Kind::contentName:
                // A stored ".jpg" or ".png" ending is dropped, so the name matches the form-2
                // saved sets.
                s.*p.nameField = i < n ? withoutImageExtension (lines.getReference (i)) : juce::String();
                break;
        }
    }
}

juce::StringArray writeStyleLegacyLines (EffectStyleKind kind, const EffectStyleSettings& s)
{
    // Always writes the full form, so text written here is read back with b = 19, because it holds
    // at least 16 lines.
    constexpr int base = 19;
    juce::StringArray lines;

    // Pads the array with empty lines up to i. Lines that nothing writes stay empty, and the text
    // ends at the highest line written.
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
                // Seven significant digits: 0.5 writes "0.5" and 0.675 writes "0.675".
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
                // Every non-empty name gets ".png", whatever image the archive holds; loading
                // strips either extension again.
                put (i, (s.*p.nameField).isEmpty() ? juce::String() : s.*p.nameField + ".png");
                break;
        }
    }

    return lines;
}

juce::String dropStyleImageExtension (const juce::String& name)
{
    // Exposes the same rule that loading and migration apply to stored names.
    return withoutImageExtension (name);
}
