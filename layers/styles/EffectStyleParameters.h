#pragma once

#include "SxStylePipeline.h"

#include <vector>

class Layer;
class SxPropertySet;

//==============================================================================
/**
    The settings of the effect styles, declared once: one table per style, one entry
    per stored setting, from which the built-in values, randomisation, saving, loading
    (with the steps that bring older saved sets up to date), the older
    one-value-per-line preset text (both ways) and the rows of the "Adjust" page are
    driven. Adding a setting is one entry here plus its use in the pipeline.

    Each style's table is the list of settings all three styles share, with the
    style's own settings after the age colour. Entries come in the order the settings
    are saved (the keys of a saved set keep that order); the page stacks its rows by
    their own position and randomize draws by its own order.
*/

/** What a setting holds, and so how it is stored. */
enum class StyleParameterKind
{
    unitFloat,      ///< a float, limited to [minimum, maximum] on load
    colour,         ///< a packed colour, stored as four channels "key.red" ... "key.alpha"
    choice,         ///< an integer, limited to [minimum, maximum] on load
    contentName     ///< a content-image name, stored without ".jpg"/".png", left out when empty
};

/** The kinds of row on the "Adjust" page. */
enum class StyleRowKind
{
    none,
    segment,        ///< a segment control bound to a choice
    slider,         ///< a labelled slider bound to a float
    colourSlider,   ///< a slider with a colour chip: a float and a colour
    overlayList,    ///< the overlay thumbnails
    borderList      ///< the border thumbnails, with a colour picker
};

/** Where a setting sits in the one-value-per-line preset text. Colours take four lines
    (red, green, blue, alpha); the paper colour block makes the lines after it start at
    b = 19 when the text has at least 16 lines, else at b = 15. */
struct StyleLegacyPlace
{
    enum class Anchor { none, fixed, afterPaper };

    Anchor anchor = Anchor::none;
    int offset = 0;                 ///< the line, or the line counted from b
    bool keepWhenMissing = false;   ///< a text too short for the line keeps the value (else 0 or empty)
    bool written = true;            ///< the preset writer writes it (the text ends at the last written line)
};

/** The page row that shows a setting. A row shows one setting as its value (the entry
    with a caption) and, for colour sliders and the border list, a second one as its
    colour (an entry with the same row name and no caption). */
struct StyleParameterRow
{
    int position = -1;              ///< order on the page; -1: no row
    StyleRowKind kind = StyleRowKind::none;
    const char* name = nullptr;     ///< the row's component name
    const char* caption = nullptr;
    const char* tooltip = nullptr;
    const char* chipTooltip = nullptr;  ///< colour sliders only
};

/** How randomize draws a setting from the shared generator (randomFloat); r is the
    setting's draw. Every draw takes place, in the order of the entries' positions,
    whatever it gives, so a seeded generator always yields the same settings. */
struct StyleRandomDraw
{
    enum class Form
    {
        none,           ///< randomize leaves the setting as it is
        scaled,         ///< a float: r x span + low
        split,          ///< a choice or a colour: the "above" value when r > threshold, else the other
        tint,           ///< a colour: entry trunc (10 r) of the tint table; an index outside it keeps the colour
        contentName     ///< a name of the content group: with a threshold, a first draw r > threshold
                        ///< decides whether there is one (else empty); the name at trunc (r' x n) of the
                        ///< group's n names, n read before r' is drawn
    };

    int position = -1;                  ///< the place among the style's draws; -1: not drawn
    Form form = Form::none;
    float low = 0.0f, span = 0.0f;      ///< scaled
    float threshold = -1.0f;            ///< split; contentName (below 0: always a name)
    int choiceAbove = 0, choiceOtherwise = 0;
    uint32_t colourAbove = 0, colourOtherwise = 0;
    uint32_t (*tint) (int index) noexcept = nullptr;
    const char* group = nullptr;        ///< contentName: the content archive's group
};

/** One stored setting of a style. */
struct StyleParameter
{
    const char* key;                ///< the settings key
    StyleParameterKind kind;
    float minimum = 0.0f, maximum = 1.0f;

    float defaultValue = 0.0f;      ///< floats and choices
    uint32_t defaultColour = 0;     ///< colours
    const char* defaultName = "";   ///< content names

    // The field of the settings record: exactly one is set, matching kind.
    float EffectStyleSettings::* floatField = nullptr;
    uint32_t EffectStyleSettings::* colourField = nullptr;
    int32_t EffectStyleSettings::* choiceField = nullptr;
    juce::String EffectStyleSettings::* nameField = nullptr;

    StyleLegacyPlace legacy;
    StyleParameterRow row;
    StyleRandomDraw random;

    /** Choices: what each value from 0 up is called on the page ("Normal", "Strong"). */
    std::vector<const char*> choiceLabels;
};

/** The settings of one style, in saving order. */
const std::vector<StyleParameter>& getStyleParameters (EffectStyleKind kind);

/** The entry of that key in the style's table, or null. */
const StyleParameter* findStyleParameter (EffectStyleKind kind, const juce::String& key);

/** The entry whose row has that name and that is the row's value (captioned), or, with
    asColour, the row's second (colour) setting; null when there is none. */
const StyleParameter* findRowParameter (EffectStyleKind kind, const juce::String& rowName, bool asColour = false);

/** The entries that make rows, in page order (each row once, by its value entry). */
std::vector<const StyleParameter*> getStyleRows (EffectStyleKind kind);

//==============================================================================
/** Every setting of the style to its built-in value; settings not in its table stay. */
void resetStyleParameters (EffectStyleKind kind, EffectStyleSettings& settings);

/** Draws new settings for the style, each by its entry's form, in the fixed order of
    the draws; settings without a draw keep their values. */
void randomizeStyleParameters (EffectStyleKind kind, EffectStyleSettings& settings);

/** Writes the style's settings under their keys, in table order. */
void saveStyleParameters (EffectStyleKind kind, const EffectStyleSettings& settings, SxPropertySet& set);

/** Reads them back: a missing key reads as the setting's built-in value (a colour
    channel as that channel of it), a missing name as empty (saving leaves empty names
    out); a number that is not finite reads
    as 0 and every number is limited to its range, so stored text cannot steer the
    pipeline out of range; colour channels keep their low eight bits. A set of an older
    form is first brought up to date (see styleSettingsVersion); one of a newer form
    than this code knows gives the settings it recognises. */
void loadStyleParameters (EffectStyleKind kind, EffectStyleSettings& settings, const SxPropertySet& set);

//==============================================================================
/** The form of a style's saved settings that this code writes. A stored set names its
    form under styleSettingsVersionKey; a set without it (written before the key
    existed, or an undo snapshot, which never reaches a file) is of form 1.

    Form 1: content names may end in ".jpg" or ".png", which loading drops.
    Form 2: names as the content archive holds them, without an extension. */
constexpr int styleSettingsVersion = 2;
extern const char* const styleSettingsVersionKey;

/** The form a stored set names (1 when it names none; a value that is not a positive
    whole number reads as 1 too). */
int getStyleSettingsVersion (const SxPropertySet& set);

/** Brings a set of an older form up to the current one, one step at a time (a set of
    the current or a newer form stays as it is); the result names the current form. */
SxPropertySet migrateStyleSettings (const SxPropertySet& set);

/** For settings that go into a file (a preset, a project): when the layer is an effect
    style, the set it saved its settings into is marked with the current form; sets
    of other layers are left alone. Older code reads the marked set as before (it
    passes over the extra key). */
void markStyleSettingsVersion (const Layer& layer, SxPropertySet& set);

/** Reads the one-value-per-line preset text by the table's legacy places. */
void loadStyleLegacyLines (EffectStyleKind kind, EffectStyleSettings& settings, const juce::StringArray& lines);

/** The one-value-per-line text of the settings, in the full form (b = 19), ending
    with the last written setting: floats with seven significant digits, names with
    ".png". */
juce::StringArray writeStyleLegacyLines (EffectStyleKind kind, const EffectStyleSettings& settings);

/** A stored content name without a trailing ".jpg" or ".png" (any case). */
juce::String dropStyleImageExtension (const juce::String& name);
